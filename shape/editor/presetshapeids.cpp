#include "shape/editor/presetshapeids.h"

#include <iterator>

namespace Qel::Shape {

namespace {

// The preset ids of each gallery category: the first and last id shown and
// the index of the first one (the basic shapes start at 300 but sit after
// the text box tools, at index 2).
struct CategoryRange
{
    int first;
    int last;
    int firstIndex;
};

constexpr CategoryRange kCategories[] = {
    {200, 208, 0}, // 1 lines and connectors
    {300, 348, 2}, // 2 basic shapes
    {400, 431, 0}, // 3 block arrows
    {500, 505, 0}, // 4 equation shapes
    {600, 627, 0}, // 5 flowchart
    {700, 719, 0}, // 6 stars and banners
    {800, 815, 0}, // 7 callouts
    {900, 911, 0}, // 8 action buttons
};

} // namespace

GalleryPosition DecodePresetShapeId(int state, int presetId)
{
    if (state >= 1 && state <= 12) return {0, state - 1};
    if (state == 13 || state == 14) return {2, state - 13};
    if (state != 15) return {};
    for (int c = 0; c < int(std::size(kCategories)); ++c) {
        const CategoryRange& range = kCategories[c];
        if (presetId >= range.first && presetId <= range.last)
            return {c + 1, presetId - range.first + range.firstIndex};
    }
    return {};
}

int EncodePresetShapeId(int index, int category)
{
    if (category < 1 || category > int(std::size(kCategories))) return 0;
    const CategoryRange& range = kCategories[category - 1];
    return index + range.first - range.firstIndex;
}

int PresetShapeIdFromGroup(int index, int group)
{
    if (group < 0 || group > 7) return 0;
    return index + 200 + 100 * group;
}

int LinePresetId(int kind, bool first, bool second)
{
    if (kind < 0 || kind > 2) return 0;
    return 1 + 3 * kind + int(first) + int(second);
}

} // namespace Qel::Shape

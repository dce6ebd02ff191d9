// The colour stops of a gradient fill: each stop a colour and a position
// along the gradient (0 at the start, 1 at the end), held in insertion order
// through shared handles. Positions may repeat; nothing sorts the list.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/style/color.h"

#include <memory>
#include <vector>

namespace Qel::Shape {

class ColorContext;

struct GradientStop
{
    Color color;
    float position = 0.0f;

    // A stop with a copy of the colour and the position kept in [0, 1] (a NaN
    // position is 0); null when memory runs out.
    [[nodiscard]] static std::unique_ptr<GradientStop> Create(const Color& color, float position);
};

class GradientStops
{
public:
    using StopPtr = Memory::SharePtr<GradientStop>;

    // An empty list with room for 20 stops.
    GradientStops();
    // Copies every stop (new stops with copied colours).
    GradientStops(const GradientStops& other);
    GradientStops& operator=(const GradientStops& other);
    ~GradientStops();

    // A new empty list; null when memory runs out.
    [[nodiscard]] static std::unique_ptr<GradientStops> Create();

    // Appends an owned stop; a null stop is ignored.
    void Add(std::unique_ptr<GradientStop> stop);
    // A new stop before the one at the index, or at the end when the index is
    // not below the count.
    void Insert(size_t index, const Color& color, float position);

    size_t GetCount() const { return m_stops.size(); }
    // The stop at the index; null past the end (or for an empty handle).
    const GradientStop* GetStop(size_t index) const;

    // Every stop's colour: the placeholder colour takes the given colour.
    void ReplacePlaceholder(const Color& color);
    // Every stop's colour resolved to its sRGB value.
    void ResolveToRgb(const ColorContext* context);

    bool operator==(const GradientStops& other) const;
    bool operator!=(const GradientStops& other) const { return !(*this == other); }
    // Lexicographic over the stops; a prefix orders first, an empty handle
    // before a stop, stops by colour and then position.
    bool operator<(const GradientStops& other) const;

private:
    // The stop at the index for changing (the list is its only holder).
    GradientStop* MutableStop(size_t index);

    std::vector<StopPtr> m_stops;
};

} // namespace Qel::Shape

/*
 * Replaces scheme colour indices through a small map that starts with four entries, and translates
 * black-and-white display modes into output modes. The fill and outline translations differ in
 * just three modes.
 */
#include "shape/core/colormap.h"

#include <new>

namespace Qel::Shape {

ColorMap::ColorMap() : m_entries{{12, 1}, {13, 0}, {14, 3}, {15, 2}} {}

std::unique_ptr<ColorMap> ColorMap::Create()
{
    // Gives null when the object cannot be allocated, so callers have to test the result.
    return std::unique_ptr<ColorMap>(new (std::nothrow) ColorMap());
}

void ColorMap::Set(int index, int target)
{
    m_entries[index] = target;
}

int ColorMap::Map(int index) const
{
    // One step only: 12 gives 1, and an entry for 1 would not be followed. Unlike Set, a lookup
    // adds no entry.
    const auto it = m_entries.find(index);
    return it == m_entries.end() ? index : it->second;
}

ColorOutputMode BlackWhiteModeToColorMode(int mode)
{
    switch (mode) {
    case BlackWhiteGray:
        return kColorOutputGray;
    case BlackWhiteLightGray:
        return kColorOutputLightGray;
    case BlackWhiteInverseGray:
        return kColorOutputInverseGray;
    case BlackWhiteGrayOutline:
        return kColorOutputGray160;
    case BlackWhiteGrayWhite:
        return kColorOutputWhite;
    case BlackWhiteBlackGray:
        return kColorOutputGray;
    case BlackWhiteBlackWhite:
        return kColorOutputWhite;
    case BlackWhiteBlack:
        return kColorOutputBlack;
    case BlackWhiteWhite:
        return kColorOutputWhite;
    // The unset, automatic, hidden and colour modes end here along with unknown numbers, so this
    // result does not tell that a form is hidden.
    default:
        return kColorOutputAsIs;
    }
}

ColorOutputMode BlackWhiteModeToLineColorMode(int mode)
{
    switch (mode) {
    case BlackWhiteGray:
        return kColorOutputGray;
    case BlackWhiteLightGray:
        return kColorOutputLightGray;
    case BlackWhiteInverseGray:
        return kColorOutputInverseGray;
    case BlackWhiteGrayOutline:
        return kColorOutputGray160;
    // The first of the three modes whose outline differs from the fill: the fill is white here,
    // and grey and white for the two black outlines below.
    case BlackWhiteGrayWhite:
        return kColorOutputGray160;
    case BlackWhiteBlackGray:
        return kColorOutputBlack;
    case BlackWhiteBlackWhite:
        return kColorOutputBlack;
    case BlackWhiteBlack:
        return kColorOutputBlack;
    case BlackWhiteWhite:
        return kColorOutputWhite;
    default:
        return kColorOutputAsIs;
    }
}

} // namespace Qel::Shape

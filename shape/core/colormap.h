// The page's colour map (scheme-colour index to scheme-colour index) and the
// black-and-white display modes of forms with the colour output modes they
// select.
#pragma once

#include "shape/core/coloroutputmode.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Qel::Shape {

class ColorMap
{
public:
    // The default map: 12 -> 1, 13 -> 0, 14 -> 3, 15 -> 2 (backgrounds and
    // texts onto the light and dark colours).
    ColorMap();
    [[nodiscard]] static std::unique_ptr<ColorMap> Create();

    // Inserts the pair, or replaces the target of a present index.
    void Set(int index, int target);
    // The target, or the index itself when it has no entry.
    int Map(int index) const;
    const std::map<int, int>& GetEntries() const { return m_entries; }

    bool operator==(const ColorMap& other) const { return m_entries == other.m_entries; }
    bool operator!=(const ColorMap& other) const { return !(*this == other); }

private:
    std::map<int, int> m_entries;
};

// A form's black-and-white display mode.
enum BlackWhiteMode : int32_t
{
    BlackWhiteUnset = 0,
    BlackWhiteAuto = 1,
    BlackWhiteGray = 2,
    BlackWhiteLightGray = 3,
    BlackWhiteInverseGray = 4,
    BlackWhiteGrayOutline = 5,
    BlackWhiteGrayWhite = 6,
    BlackWhiteBlackGray = 7,
    BlackWhiteBlackWhite = 8,
    BlackWhiteBlack = 9,
    BlackWhiteWhite = 10,
    BlackWhiteHidden = 11,
    BlackWhiteColor = 12,
};

// The colour output mode for fills and all other colours, and for outlines.
ColorOutputMode BlackWhiteModeToColorMode(int mode);
ColorOutputMode BlackWhiteModeToLineColorMode(int mode);

} // namespace Qel::Shape

// The colour keywords of CSS ("aliceblue" to "yellowgreen"), one table for
// every reader of style text: the HTML reader's CSS values and the colour
// mapping of SVG pictures.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct QelCssColourKeyword
{
    std::string_view name; // lower case
    uint32_t rgb;          // 0xRRGGBB
    // Added by the fourth level of CSS colours (rebeccapurple alone); the
    // HTML reader follows the older list of 147 and does not know it.
    bool level4;
};

// The 148 keywords, sorted by name.
std::span<const QelCssColourKeyword> QelCssColourKeywords();
// The keyword the name spells, in any case of its ASCII letters; null when
// it spells none.
const QelCssColourKeyword* QelFindCssColourKeyword(std::string_view name);
const QelCssColourKeyword* QelFindCssColourKeyword(std::u16string_view name);

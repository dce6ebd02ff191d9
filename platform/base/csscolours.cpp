/*
 * Looks up CSS colour names in a fixed table by binary search. The order, spelling and size of the
 * table are checked while compiling, so a bad edit to it stops the build instead of making lookups
 * miss. Both public lookups, for 8-bit and for UTF-16 text, share one template that lowers the
 * ASCII letters into a small local array and searches for that key. The results point into the
 * table itself, so there is nothing to free and no state that changes.
 */
#include "platform/base/csscolours.h"

#include <algorithm>
#include <array>

namespace {

// Keep the rows sorted by name, since the lookup halves the table by comparing names. Synonyms
// have rows of their own with equal values, such as aqua and cyan (0x00FFFF) or gray and grey
// (0x808080), so a colour value does not lead back to a single name.
constexpr QelCssColourKeyword kKeywords[] = {
    {"aliceblue", 0xF0F8FF, false},
    {"antiquewhite", 0xFAEBD7, false},
    {"aqua", 0x00FFFF, false},
    {"aquamarine", 0x7FFFD4, false},
    {"azure", 0xF0FFFF, false},
    {"beige", 0xF5F5DC, false},
    {"bisque", 0xFFE4C4, false},
    {"black", 0x000000, false},
    {"blanchedalmond", 0xFFEBCD, false},
    {"blue", 0x0000FF, false},
    {"blueviolet", 0x8A2BE2, false},
    {"brown", 0xA52A2A, false},
    {"burlywood", 0xDEB887, false},
    {"cadetblue", 0x5F9EA0, false},
    {"chartreuse", 0x7FFF00, false},
    {"chocolate", 0xD2691E, false},
    {"coral", 0xFF7F50, false},
    {"cornflowerblue", 0x6495ED, false},
    {"cornsilk", 0xFFF8DC, false},
    {"crimson", 0xDC143C, false},
    {"cyan", 0x00FFFF, false},
    {"darkblue", 0x00008B, false},
    {"darkcyan", 0x008B8B, false},
    {"darkgoldenrod", 0xB8860B, false},
    {"darkgray", 0xA9A9A9, false},
    {"darkgreen", 0x006400, false},
    {"darkgrey", 0xA9A9A9, false},
    {"darkkhaki", 0xBDB76B, false},
    {"darkmagenta", 0x8B008B, false},
    {"darkolivegreen", 0x556B2F, false},
    {"darkorange", 0xFF8C00, false},
    {"darkorchid", 0x9932CC, false},
    {"darkred", 0x8B0000, false},
    {"darksalmon", 0xE9967A, false},
    {"darkseagreen", 0x8FBC8F, false},
    {"darkslateblue", 0x483D8B, false},
    {"darkslategray", 0x2F4F4F, false},
    {"darkslategrey", 0x2F4F4F, false},
    {"darkturquoise", 0x00CED1, false},
    {"darkviolet", 0x9400D3, false},
    {"deeppink", 0xFF1493, false},
    {"deepskyblue", 0x00BFFF, false},
    {"dimgray", 0x696969, false},
    {"dimgrey", 0x696969, false},
    {"dodgerblue", 0x1E90FF, false},
    {"firebrick", 0xB22222, false},
    {"floralwhite", 0xFFFAF0, false},
    {"forestgreen", 0x228B22, false},
    {"fuchsia", 0xFF00FF, false},
    {"gainsboro", 0xDCDCDC, false},
    {"ghostwhite", 0xF8F8FF, false},
    {"gold", 0xFFD700, false},
    {"goldenrod", 0xDAA520, false},
    {"gray", 0x808080, false},
    {"green", 0x008000, false},
    {"greenyellow", 0xADFF2F, false},
    {"grey", 0x808080, false},
    {"honeydew", 0xF0FFF0, false},
    {"hotpink", 0xFF69B4, false},
    {"indianred", 0xCD5C5C, false},
    {"indigo", 0x4B0082, false},
    {"ivory", 0xFFFFF0, false},
    {"khaki", 0xF0E68C, false},
    {"lavender", 0xE6E6FA, false},
    {"lavenderblush", 0xFFF0F5, false},
    {"lawngreen", 0x7CFC00, false},
    {"lemonchiffon", 0xFFFACD, false},
    {"lightblue", 0xADD8E6, false},
    {"lightcoral", 0xF08080, false},
    {"lightcyan", 0xE0FFFF, false},
    {"lightgoldenrodyellow", 0xFAFAD2, false},
    {"lightgray", 0xD3D3D3, false},
    {"lightgreen", 0x90EE90, false},
    {"lightgrey", 0xD3D3D3, false},
    {"lightpink", 0xFFB6C1, false},
    {"lightsalmon", 0xFFA07A, false},
    {"lightseagreen", 0x20B2AA, false},
    {"lightskyblue", 0x87CEFA, false},
    {"lightslategray", 0x778899, false},
    {"lightslategrey", 0x778899, false},
    {"lightsteelblue", 0xB0C4DE, false},
    {"lightyellow", 0xFFFFE0, false},
    {"lime", 0x00FF00, false},
    {"limegreen", 0x32CD32, false},
    {"linen", 0xFAF0E6, false},
    {"magenta", 0xFF00FF, false},
    {"maroon", 0x800000, false},
    {"mediumaquamarine", 0x66CDAA, false},
    {"mediumblue", 0x0000CD, false},
    {"mediumorchid", 0xBA55D3, false},
    {"mediumpurple", 0x9370DB, false},
    {"mediumseagreen", 0x3CB371, false},
    {"mediumslateblue", 0x7B68EE, false},
    {"mediumspringgreen", 0x00FA9A, false},
    {"mediumturquoise", 0x48D1CC, false},
    {"mediumvioletred", 0xC71585, false},
    {"midnightblue", 0x191970, false},
    {"mintcream", 0xF5FFFA, false},
    {"mistyrose", 0xFFE4E1, false},
    {"moccasin", 0xFFE4B5, false},
    {"navajowhite", 0xFFDEAD, false},
    {"navy", 0x000080, false},
    {"oldlace", 0xFDF5E6, false},
    {"olive", 0x808000, false},
    {"olivedrab", 0x6B8E23, false},
    {"orange", 0xFFA500, false},
    {"orangered", 0xFF4500, false},
    {"orchid", 0xDA70D6, false},
    {"palegoldenrod", 0xEEE8AA, false},
    {"palegreen", 0x98FB98, false},
    {"paleturquoise", 0xAFEEEE, false},
    {"palevioletred", 0xDB7093, false},
    {"papayawhip", 0xFFEFD5, false},
    {"peachpuff", 0xFFDAB9, false},
    {"peru", 0xCD853F, false},
    {"pink", 0xFFC0CB, false},
    {"plum", 0xDDA0DD, false},
    {"powderblue", 0xB0E0E6, false},
    {"purple", 0x800080, false},
    {"rebeccapurple", 0x663399, true},
    {"red", 0xFF0000, false},
    {"rosybrown", 0xBC8F8F, false},
    {"royalblue", 0x4169E1, false},
    {"saddlebrown", 0x8B4513, false},
    {"salmon", 0xFA8072, false},
    {"sandybrown", 0xF4A460, false},
    {"seagreen", 0x2E8B57, false},
    {"seashell", 0xFFF5EE, false},
    {"sienna", 0xA0522D, false},
    {"silver", 0xC0C0C0, false},
    {"skyblue", 0x87CEEB, false},
    {"slateblue", 0x6A5ACD, false},
    {"slategray", 0x708090, false},
    {"slategrey", 0x708090, false},
    {"snow", 0xFFFAFA, false},
    {"springgreen", 0x00FF7F, false},
    {"steelblue", 0x4682B4, false},
    {"tan", 0xD2B48C, false},
    {"teal", 0x008080, false},
    {"thistle", 0xD8BFD8, false},
    {"tomato", 0xFF6347, false},
    {"turquoise", 0x40E0D0, false},
    {"violet", 0xEE82EE, false},
    {"wheat", 0xF5DEB3, false},
    {"white", 0xFFFFFF, false},
    {"whitesmoke", 0xF5F5F5, false},
    {"yellow", 0xFFFF00, false},
    {"yellowgreen", 0x9ACD32, false},
};

// Also the size of the array the lookup writes to. A longer keyword needs a larger number here,
// otherwise the check below fails the build.
constexpr size_t kLongestName = 20; // lightgoldenrodyellow

// Verifies what the lookup relies on: names that fit its array, letters a to z alone (it rejects
// other characters before searching), and rising order.
constexpr bool SortedUniqueAndLowerCase()
{
    for (size_t i = 0; i < std::size(kKeywords); ++i) {
        if (kKeywords[i].name.size() > kLongestName) return false;
        for (char c : kKeywords[i].name)
            if (c < 'a' || c > 'z') return false;
        // The comparison is strict, so a name entered twice fails just as a misplaced one does.
        if (i > 0 && !(kKeywords[i - 1].name < kKeywords[i].name)) return false;
    }
    return true;
}
// Adding or removing a row means changing this count too, along with the number given in the
// header.
static_assert(std::size(kKeywords) == 148);
static_assert(SortedUniqueAndLowerCase());

// Returns the row whose name equals the given one apart from ASCII case, or null. Null is the sign
// of failure because a value could not be: black is 0x000000.
template <class Char>
const QelCssColourKeyword* Find(std::basic_string_view<Char> name)
{
    // The upper limit protects the writes to the array below. Surrounding blanks are not trimmed,
    // so " red" is not found.
    if (name.empty() || name.size() > kLongestName) return nullptr;
    std::array<char, kLongestName> lower{};
    for (size_t i = 0; i < name.size(); ++i) {
        // Widened before the range tests, so nothing is cut off: U+0141 stays 0x141 and is not
        // mistaken for 'A' (0x41). A negative char becomes a huge number and is rejected as well.
        const auto c = static_cast<char32_t>(name[i]);
        if (c >= U'a' && c <= U'z')
            lower[i] = static_cast<char>(c);
        else if (c >= U'A' && c <= U'Z')
            lower[i] = static_cast<char>(c - U'A' + U'a');
        else
            return nullptr; // no keyword holds anything but letters
    }
    // The length comes from name, as the array need not end in a zero: a name of 20 letters fills
    // it completely.
    const std::string_view key(lower.data(), name.size());
    const auto* end = std::end(kKeywords);
    // Finds the first row not below the key, in about eight comparisons for 148 rows.
    const auto* found =
        std::lower_bound(std::begin(kKeywords), end, key,
                         [](const QelCssColourKeyword& k, std::string_view n) { return k.name < n; });
    // That row may be just a neighbour: "bluegreen" lands on blueviolet and gives null. A key
    // behind every row, such as "zinc", lands on end, which must be tested before the row is read.
    return found != end && found->name == key ? found : nullptr;
}

} // namespace

std::span<const QelCssColourKeyword> QelCssColourKeywords()
{
    // A view of the static table, valid as long as the program runs.
    return kKeywords;
}

const QelCssColourKeyword* QelFindCssColourKeyword(std::string_view name)
{
    // rebeccapurple is found like the other names; a caller that follows the older list has to
    // test level4 itself.
    return Find(name);
}

const QelCssColourKeyword* QelFindCssColourKeyword(std::u16string_view name)
{
    return Find(name);
}

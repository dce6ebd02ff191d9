// Private to the drawing layer: the faces text is drawn with. fontconfig
// (with the program's font rules) picks the font file for a family and a
// style, FreeType opens it for metrics, tables and outlines, HarfBuzz shapes
// text in it and cairo draws its glyphs. Faces are opened once and kept for
// the life of the process.
#pragma once

#include "platform/base/wintypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
struct hb_font_t;
struct _cairo_font_face;

namespace Qel::Gdiplus::Detail {

// Design metrics of a face in its own units.
struct FaceMetrics
{
    int unitsPerEm = 2048;
    // The cell above and below the baseline (the Windows ascent and descent
    // of the face, which fonts made for Windows size their glyphs to).
    int cellAscent = 0;
    int cellDescent = 0;
    // The typographic line values of the horizontal header.
    int lineAscender = 0;
    int lineDescender = 0; // negative below the baseline
    int lineGap = 0;
    int averageWidth = 0;
    int maxAdvance = 0;
    int weight = 400;
    bool italic = false;
    bool fixedPitch = false;

    // Leading the face asks for beyond its cell.
    int ExternalLeading() const;
    // Cell height plus external leading: the distance between baselines.
    int LineSpacing() const;
};

// A glyph outline in font units, y up: contours of points, each point a line
// end (onCurve) or a cubic control point (two of them before each curve end).
struct GlyphOutline
{
    struct Point
    {
        double x = 0;
        double y = 0;
        bool onCurve = true;
    };
    std::vector<std::vector<Point>> contours;
    double advance = 0;
};

// One glyph of shaped text, its values in font units as HarfBuzz gives them.
struct ShapedGlyph
{
    unsigned index = 0;
    unsigned cluster = 0;
    int32_t xAdvance = 0;
    int32_t yAdvance = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
};

// The glyphs of a text shaped in a face: one list for each of its runs of
// one direction, in order.
using ShapedText = std::vector<std::vector<ShapedGlyph>>;

// Texts shaped in one face, kept so that drawing the same text again does
// not shape it again. Shaping depends on the face, the text units and the
// line's orientation only. Bounded: it forgets everything once it holds too
// many units. Safe to use from several threads.
class ShapedTextCache
{
public:
    // How the text stands: 0 horizontal, 1 vertical (East Asian characters
    // upright, others turned), 2 vertical with every character upright.
    static constexpr int kOrientations = 3;
    std::shared_ptr<const ShapedText> Find(std::u16string_view text, int orientation) const;
    void Keep(std::u16string_view text, int orientation, std::shared_ptr<const ShapedText> shaped);

private:
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
    };
    using Map = std::unordered_map<std::u16string, std::shared_ptr<const ShapedText>, Hash, std::equal_to<>>;
    mutable std::mutex m_lock;
    Map m_texts[kOrientations];
    size_t m_units = 0;
};

// How far a face's kerning moves the second of two characters, by the pair,
// in font units, kept once asked. Bounded: it forgets everything once it
// holds too many pairs. Safe to use from several threads.
class PairKerningCache
{
public:
    bool Find(char16_t first, char16_t second, int32_t& units) const;
    void Keep(char16_t first, char16_t second, int32_t units);

private:
    static uint32_t Key(char16_t first, char16_t second) { return (uint32_t(first) << 16) | second; }
    mutable std::mutex m_lock;
    std::unordered_map<uint32_t, int32_t> m_pairs;
};

class FontFace
{
public:
    FontFace() = default;
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The glyph of a code point, 0 when the face has none. A symbol face
    // drawn by a substitute maps its codes (0x20-0xFF and U+F020-F0FF) to
    // the characters they stand for first.
    unsigned Glyph(char32_t code) const;
    // The character a code stands for in the face (the symbol mapping), or
    // the code itself.
    char32_t MapCode(char32_t code) const;
    bool IsSymbolMapped() const { return symbolMap != nullptr; }
    // Horizontal advance of a glyph in font units (a synthesised bold face
    // is wider by a 24th of the em).
    double Advance(unsigned glyph) const;
    // The outline of a glyph in font units with the synthesised styles
    // applied; false when the glyph cannot be loaded.
    bool Outline(unsigned glyph, GlyphOutline& out) const;
    // A table of the font file ('cmap', 'head' ...), or the whole file for
    // tag 0. False when the face has no such table.
    bool Table(uint32_t tag, std::vector<BYTE>& out) const;
    // Size of a table in bytes, 0 when absent.
    size_t TableSize(uint32_t tag) const;
    // Reads size bytes of a table from offset into buffer; false when the
    // range lies outside the table.
    bool ReadTable(uint32_t tag, size_t offset, void* buffer, size_t size) const;

    FT_FaceRec_* ft = nullptr;
    hb_font_t* hb = nullptr; // scaled to units per em
    _cairo_font_face* cairo = nullptr;
    FaceMetrics metrics;
    std::u16string family; // the face's own family name
    std::string file;
    int index = 0;
    bool boldSynthetic = false;
    bool italicSynthetic = false;
    bool symbolCmap = false; // the face has a symbol character map only
    bool ownsFt = false;     // else cairo's font face closes ft
    const char32_t* symbolMap = nullptr;
    // The face a symbol-mapped face shares its font with.
    std::shared_ptr<const FontFace> owner;
    // Texts already shaped in the face.
    mutable ShapedTextCache shaped;
    // Kerning pairs already asked of the face.
    mutable PairKerningCache kerning;
};

using FacePtr = std::shared_ptr<const FontFace>;

// The face fontconfig draws the family with in the style: the family itself,
// the face the font rules or the system put in its place, or the system's
// default face. Null only when the font system cannot open any face.
FacePtr MatchFace(const std::u16string& family, bool bold, bool italic);

// The weight and width that a family's name gives by its words after the
// first ("Arial Black": black, "Arial Narrow": condensed), as fontconfig
// values; -1 where the name says nothing.
namespace FaceStyleNames {
struct NamedStyle
{
    int weight = -1;
    int width = -1;
};
NamedStyle StyleOfFamily(const std::string& family);
} // namespace FaceStyleNames

// Forgets every face (the layer's caches are released; no face may be in
// use).
void ReleaseFaces();

// The table of the characters the codes 0x00-0xFF of a symbol face stand
// for (0 where a code stands for nothing), or null when the family is no
// symbol face the layer knows.
const char32_t* SymbolFaceMap(const std::u16string& family);

// Big-endian table tags.
constexpr uint32_t TableTag(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

} // namespace Qel::Gdiplus::Detail

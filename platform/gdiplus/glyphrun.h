// Private to the drawing layer: text turned into placed glyphs. Text is
// shaped with HarfBuzz (joining scripts, combining marks, conjoining jamo,
// ligatures and vertical forms come out as the face means them) and each
// cluster of glyphs is put where the caller's positions say: the first unit
// of a cluster gives its place. Right-to-left runs are shaped as a whole and
// laid out leftwards from the leftmost position of the run.
#pragma once

#include "platform/gdiplus/fontface.h"
#include "platform/gdiplus/types.h"

#include <vector>

namespace Qel::Gdiplus {
class GraphicsPath;
}

namespace Qel::Gdiplus::Detail {

enum class GlyphTurn : int
{
    Upright = 0,  // horizontal text, or vertical text standing upright
    Vertical = 1, // upright in a vertical line (East Asian characters)
    Rotated = 2,  // turned a quarter clockwise in a vertical line
};

struct PlacedGlyph
{
    unsigned index = 0;
    double x = 0; // the glyph's origin (on its baseline), in the caller's units
    double y = 0;
    GlyphTurn turn = GlyphTurn::Upright;
    double advance = 0; // along the line
    int unit = 0;       // the first text unit of its cluster
};

// The options of Graphics::DrawDriverString.
constexpr int kDriverCmapLookup = 0x1;
constexpr int kDriverVertical = 0x2;
constexpr int kDriverRealizedAdvance = 0x4;
constexpr int kDriverUpright = 0x10; // with kDriverVertical: every character upright

struct GlyphCell
{
    double ascent = 0; // above the baseline, at the em
    double descent = 0;
};

// Places the glyphs of the values (characters with kDriverCmapLookup, else
// glyph indices of the face) at the positions (one per value, or only the
// first with kDriverRealizedAdvance), the face drawn at em units. end gets
// where a following value would go. False when memory ran out.
bool PlaceGlyphs(const FontFace& face, double em, const WORD* text, int length, const PointF* positions,
                 int flags, std::vector<PlacedGlyph>& out, PointF* end = nullptr);

// How far the face's kerning moves the second of two characters set side by
// side across a line, from where their advances put it, at the em (negative:
// closer together); 0 when the face does not kern the pair or they do not
// stand as two characters of left-to-right text.
double PairKerning(const FontFace& face, double em, char16_t first, char16_t second);

// The cell of the face at the em.
GlyphCell CellOf(const FontFace& face, double em);

// Adds the outline of a placed glyph to the path, as it is drawn: turned
// glyphs turned a quarter clockwise about their origin. False when the face
// has no outline for it.
bool AddGlyphOutline(GraphicsPath& path, const FontFace& face, double em, const PlacedGlyph& glyph);

// The bounding box of the glyph cells.
RectF CellBounds(const FontFace& face, double em, const std::vector<PlacedGlyph>& glyphs);

} // namespace Qel::Gdiplus::Detail

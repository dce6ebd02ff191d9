// GraphicsPath::AddString: the outlines of a text's glyphs as path figures.
// The text is shaped with HarfBuzz (through the glyph runs of the drawing
// layer) and every glyph's FreeType outline is added at its place: lines
// break at line feeds, each line's cell top lies at the origin's y plus the
// lines above it.
#include "platform/gdiplus/glyphrun.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/text.h"

#include <algorithm>

namespace Qel::Gdiplus {

namespace {

// One contour in path points: starts at an on-curve point; two control
// points and an end make a cubic curve.
void AppendContour(GraphicsPath& path, const std::vector<Detail::GlyphOutline::Point>& contour, double scale,
                   double x0, double y0, bool turned = false)
{
    const size_t n = contour.size();
    size_t start = 0;
    while (start < n && !contour[start].onCurve)
        ++start;
    if (start == n) return;
    auto at = [&](size_t i) {
        const Detail::GlyphOutline::Point& p = contour[(start + i) % n];
        // Turned a quarter clockwise: the glyph's up points right.
        if (turned) return PointF{float(x0 + p.y * scale), float(y0 + p.x * scale)};
        return PointF{float(x0 + p.x * scale), float(y0 - p.y * scale)};
    };
    std::vector<PointF> points{at(0)};
    std::vector<BYTE> types{BYTE(PathPointTypeStart)};
    for (size_t i = 1; i <= n;) {
        const Detail::GlyphOutline::Point& p = contour[(start + i) % n];
        if (p.onCurve) {
            if (i < n) {
                points.push_back(at(i));
                types.push_back(BYTE(PathPointTypeLine));
            }
            ++i;
        } else if (i + 2 <= n) {
            for (size_t k = 0; k < 3; ++k) {
                points.push_back(at(i + k));
                types.push_back(BYTE(PathPointTypeBezier));
            }
            i += 3;
        } else {
            break;
        }
    }
    types.back() |= BYTE(PathPointTypeCloseSubpath);
    GraphicsPath figure(points.data(), types.data(), INT(points.size()));
    path.AddPath(&figure, false);
}

} // namespace

bool Detail::AddGlyphOutline(GraphicsPath& path, const FontFace& face, double em, const PlacedGlyph& glyph)
{
    Detail::GlyphOutline outline;
    if (!face.Outline(glyph.index, outline)) return false;
    const double scale = em / std::max(1, face.metrics.unitsPerEm);
    for (const auto& contour : outline.contours)
        AppendContour(path, contour, scale, glyph.x, glyph.y, glyph.turn == GlyphTurn::Rotated);
    return true;
}

Status GraphicsPath::AddString(const WCHAR* text, INT length, const FontFamily* family, INT style,
                               float emSize, const PointF& origin)
{
    if (!text || !family || emSize <= 0) return setStatus(Status::InvalidArgument);
    if (length < 0) {
        length = 0;
        while (text[length])
            ++length;
    }
    const Detail::FacePtr face =
        Detail::MatchFace(family->Name(), (style & FontStyleBold) != 0, (style & FontStyleItalic) != 0);
    if (!face) return setStatus(Status::FontFamilyNotFound);
    const double scale = emSize / std::max(1, face->metrics.unitsPerEm);
    const double ascent = Detail::CellOf(*face, emSize).ascent;
    const double lineHeight = face->metrics.LineSpacing() * scale;
    double top = origin.Y;
    for (INT begin = 0; begin <= length;) {
        INT end = begin;
        while (end < length && text[end] != u'\n')
            ++end;
        INT stop = end;
        if (stop > begin && text[stop - 1] == u'\r') --stop;
        if (stop > begin) {
            const PointF start{origin.X, float(top + ascent)};
            std::vector<Detail::PlacedGlyph> glyphs;
            if (!Detail::PlaceGlyphs(*face, emSize, reinterpret_cast<const WORD*>(text + begin), stop - begin,
                                     &start, Detail::kDriverCmapLookup | Detail::kDriverRealizedAdvance,
                                     glyphs))
                return setStatus(Status::OutOfMemory);
            for (const Detail::PlacedGlyph& glyph : glyphs) {
                Detail::GlyphOutline outline;
                if (!face->Outline(glyph.index, outline)) continue;
                for (const auto& contour : outline.contours)
                    AppendContour(*this, contour, scale, glyph.x, glyph.y);
            }
        }
        top += lineHeight;
        begin = end + 1;
    }
    return Status::Ok;
}

} // namespace Qel::Gdiplus

// The painter's text: strings, positioned strings and laid-out runs drawn as
// driver strings at the layout's positions, old-Hangul syllables composed
// from the face's table, and glyph outlines of a GDI font where the drawing
// layer has no family for a face.
#include "platform/base/jamo.h"
#include "platform/gdiplus/pen.h"
#include "shape/core/penstyles.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/oldhangul.h"
#include "text/fonts/textstrings.h"
#include "text/paint/painterimpl.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Qel::Gdiplus;

namespace {

// Cmap lookup makes the drawing layer read the words handed over as characters. The composed
// old-Hangul calls below pass glyph indexes instead, so they build their own options without this
// flag.
constexpr int kNormalOptions = DriverStringOptionsCmapLookup | DriverStringOptionsLimitSubpixel;
constexpr int kVerticalOptions = kNormalOptions | DriverStringOptionsVertical;
constexpr int kStackedOptions = kVerticalOptions | DriverStringOptionsUpright;

// The options of a run drawn in the painter's line direction.
int RunOptions(int vertical)
{
    // Stacked is tested before the general case, because the next line gives every other nonzero
    // direction the turned options.
    if (vertical == ZorPainterStacked) return kStackedOptions;
    return vertical ? kVerticalOptions : kNormalOptions;
}

std::vector<PointF> ToPoints(const TextPointF* positions, int count)
{
    // A negative count becomes an empty vector here; cast straight to size_t it would ask for an
    // enormous one. The loop below then does not run either.
    std::vector<PointF> points(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        points[size_t(i)] = PointF{positions[i].x, positions[i].y};
    return points;
}

// Units drawn in the face of the text before them: low surrogates,
// combining marks, joiners and variation selectors belong to their
// character, and spaces and punctuation go with the words around them (so
// that a right-to-left phrase is shaped as one).
bool ContinuesPiece(WCHAR u)
{
    // DrawSegment asks this only of units after the first of a piece. In "abc, def" the comma and
    // space stay in the piece of "abc" even if face choice would name another face for them, while
    // a space that opens a run starts a piece in its own face.
    return (u >= 0xDC00 && u <= 0xDFFF) || (u >= 0x0300 && u <= 0x036F) || (u >= 0x1AB0 && u <= 0x1AFF) ||
           (u >= 0x1DC0 && u <= 0x1DFF) || (u >= 0x20D0 && u <= 0x20FF) || (u >= 0xFE00 && u <= 0xFE0F) ||
           (u >= 0xFE20 && u <= 0xFE2F) || (u >= 0x2000 && u <= 0x200F) || u == 0x20 || u == 0xA0 ||
           u == u'.' || u == u',' || u == u'!' || u == u'?' || u == u':' || u == u';';
}

// Whether a unit is a conjoining jamo, asked of IsHangulJamo only inside
// the three jamo blocks.
bool MayBeJamo(WCHAR u)
{
    // The first comparison turns away Latin text at once. Precomposed syllables from 0xAC00 lie
    // between the second and third block, so ordinary Korean text does not count as jamo and takes
    // the plain path in DrawRun.
    return u >= 0x1100 && ((u < 0x1200) || (u >= 0xA960 && u < 0xA980) || (u >= 0xD7B0 && u < 0xD800)) &&
           IsHangulJamo(u);
}

const CQelStringW& OldHangulFace()
{
    // The name is read at the first call and kept for the life of the process, so the returned
    // reference stays valid and a later change of the string is not picked up.
    static const CQelStringW face = TextEngineString(IDS_TEXT_FACE_OLD_HANGUL);
    return face;
}

// The key of a GDI font's glyph outlines: its description, then the character.
CQelStringW GlyphKeyPrefix(const LOGFONTW& lf)
{
    // Every number gets a comma in front, so neighbouring fields cannot run together: 1 then 23
    // gives ",1,23" and 12 then 3 gives ",12,3". Two fonts share outlines only when all fields
    // listed here and the face name agree.
    std::u16string key(lf.lfFaceName);
    for (long v :
         {long(lf.lfHeight), long(lf.lfCharSet), long(lf.lfWeight), long(lf.lfItalic), long(lf.lfUnderline),
          long(lf.lfWidth), long(lf.lfEscapement), long(lf.lfOrientation), long(lf.lfStrikeOut),
          long(lf.lfOutPrecision), long(lf.lfClipPrecision), long(lf.lfQuality), long(lf.lfPitchAndFamily)}) {
        key += u',';
        // to_string yields only ASCII digits and a minus sign, so widening char by char is exact.
        for (char c : std::to_string(v))
            key += char16_t(c);
    }
    return CQelStringW(key.c_str(), int(key.size()));
}

double FixedToFloat(const FIXED& f)
{
    // The whole part is signed and the fraction is an unsigned count of 65536ths added to it. So
    // -1.25 is held as value -2 and fract 49152, and comes out as -2 + 0.75.
    return double(f.value) + double(f.fract) / 65536.0;
}

} // namespace

// Appends the outline of one character to the path, with the baseline origin at (0, 0), and
// returns a Status as an int. GDI is asked twice, first for the size and then for the data, and
// the buffer is walked as polygons holding line and curve records. Figures added before a failure
// stay in the path. The font remains the caller's.
int AddGlyphOutlineToPath(HFONT font, WCHAR character, GraphicsPath* path)
{
    if (!path) return int(Status::InvalidArgument);
    HDC dc = QelGetScreenDC();
    if (!dc) return int(Status::SystemError);
    // Without a font, or when selecting fails, old stays null. The size request is then skipped
    // and the result remains SystemError.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    int result = int(Status::SystemError);
    // GDI outlines have y growing upwards and the drawing layer has it growing downwards, so the
    // last entry is -1: a point at (5, 12) arrives as (5, -12). Each FIXED here lists its fraction
    // first, so {0, 1} is 1.0.
    const MAT2 flip{{0, 1}, {0, 0}, {0, 0}, {0, -1}};
    GLYPHMETRICS gm;
    const DWORD size =
        old ? GetGlyphOutlineW(dc, character, GGO_BEZIER | GGO_UNHINTED, &gm, 0, nullptr, &flip) : GDI_ERROR;
    std::vector<BYTE> buffer;
    // A size of 0 is not an error: a blank glyph has no outline, the result becomes Ok and the
    // path gets nothing.
    if (size != GDI_ERROR) {
        try {
            buffer.resize(size);
            result = int(Status::Ok);
        } catch (const std::bad_alloc&) {
            result = int(Status::OutOfMemory);
        }
    }
    // The second call must fill exactly the size the first one announced; any other answer means
    // the buffer cannot be relied on. It is skipped for size 0, where there is nothing to fetch.
    if (result == int(Status::Ok) && size > 0 &&
        GetGlyphOutlineW(dc, character, GGO_BEZIER | GGO_UNHINTED, &gm, size, buffer.data(), &flip) != size)
        result = int(Status::SystemError);
    if (result == int(Status::Ok)) {
        // Polygon by polygon; every record is checked against the polygon's
        // and the buffer's size.
        auto point = [](const POINTFX& p) {
            return PointF{float(FixedToFloat(p.x)), float(FixedToFloat(p.y))};
        };
        size_t at = 0;
        while (at < buffer.size() && result == int(Status::Ok)) {
            TTPOLYGONHEADER header;
            if (buffer.size() - at < sizeof header) {
                result = int(Status::NotImplemented);
                break;
            }
            // Headers, counts and points are copied out with memcpy, since the byte buffer
            // promises no alignment for these structures at an arbitrary offset.
            std::memcpy(&header, buffer.data() + at, sizeof header);
            // Requiring cb to cover at least the header also guarantees that the outer loop moves
            // forward; a cb of 0 would keep it at the same polygon for good.
            if (header.dwType != TT_POLYGON_TYPE || header.cb < sizeof header ||
                header.cb > buffer.size() - at) {
                result = int(Status::NotImplemented);
                break;
            }
            const size_t end = at + header.cb;
            // Each record continues from the last point of the one before it, and the first record
            // from the header's start point, so current is carried across records.
            PointF current = point(header.pfxStart);
            path->StartFigure();
            size_t rec = at + sizeof header;
            // Goes on while there is room for a record's type and count, which are two WORDs;
            // fewer bytes than that at the end of the polygon are ignored.
            while (rec + 2 * sizeof(WORD) <= end) {
                WORD type, count;
                std::memcpy(&type, buffer.data() + rec, sizeof type);
                std::memcpy(&count, buffer.data() + rec + sizeof type, sizeof count);
                const size_t points = rec + 2 * sizeof(WORD);
                // A count reaching past the polygon ends its records. What was read up to there is
                // kept and the figure is still closed. Subtracting points from end cannot wrap, as
                // the loop condition keeps points at or below end.
                if (size_t(count) * sizeof(POINTFX) > end - points) break;
                auto pointAt = [&](size_t i) {
                    POINTFX p;
                    std::memcpy(&p, buffer.data() + points + i * sizeof(POINTFX), sizeof p);
                    return point(p);
                };
                if (type == TT_PRIM_LINE) {
                    for (size_t i = 0; i < count; ++i) {
                        const PointF next = pointAt(i);
                        path->AddLine(current.X, current.Y, next.X, next.Y);
                        current = next;
                    }
                } else if (type == TT_PRIM_CSPLINE) {
                    // Cubic curves come as triples of two control points and an end point. A count
                    // of 6 gives curves at i = 0 and i = 3; one or two points left over are not
                    // used.
                    for (size_t i = 0; i + 2 < count; i += 3) {
                        const PointF c1 = pointAt(i), c2 = pointAt(i + 1), to = pointAt(i + 2);
                        if (path->AddBezier(current, c1, c2, to) != Status::Ok) break;
                        current = to;
                    }
                }
                // Steps over the record by its own count, whatever its type, so a type not handled
                // above adds nothing but does not upset the walk.
                rec = points + size_t(count) * sizeof(POINTFX);
            }
            // The status of closing becomes the result, so a failure here also stops the outer
            // loop before the next polygon.
            result = int(path->CloseFigure());
            at = end;
        }
    }
    // The previous font goes back before the DC is released, so that the caller's font is not left
    // selected and can be deleted.
    if (old) SelectObject(dc, old);
    QelReleaseScreenDC(dc);
    return result;
}

// Fills characters from GDI outlines where GetFontForChar gives no device font. One GDI font, that
// of the first character, serves the whole call, which suits DrawSegment's pieces of one face.
// Outlines are kept in glyphPaths by font description and character, so a repeated character needs
// no further GDI outline call.
void CZorTextGdiplusPainter::DrawGlyphPaths(const WCHAR* text, int count, const TextPointF* positions)
{
    Graphics* g = m_impl->graphics;
    // The count is tested first so that text[0] is not read from an empty piece.
    HFONT font = count > 0 ? GetGdiFontForChar(text[0]) : nullptr;
    if (!g || !font || !m_impl->brush) return;
    LOGFONTW lf;
    if (GetObjectW(font, sizeof lf, &lf) != int(sizeof lf)) return;
    const CQelStringW prefix = GlyphKeyPrefix(lf);
    const bool stacked = m_impl->vertical == ZorPainterStacked;
    float shift = 0, drop = 0;
    // Empty unless the text is stacked, which also keeps the width loop below from running for
    // turned text.
    std::vector<float> halfWidths(stacked ? size_t(count) : 0, 0.0f);
    // Only vertical text needs metrics. For turned text with an ascent of 20 and an internal
    // leading of 4 the shift is -8, half the height without leading. If no DC can be had, both
    // offsets stay 0.
    if (m_impl->vertical) {
        HDC dc = QelGetScreenDC();
        if (dc) {
            HGDIOBJ old = SelectObject(dc, font);
            TEXTMETRICW tm;
            if (old && GetTextMetricsW(dc, &tm)) {
                // Stacked letters stand upright, centred on the position
                // with their cell's top at it; turned ones lie centred.
                if (stacked)
                    drop = float(tm.tmAscent);
                else
                    shift = -float(tm.tmAscent - tm.tmInternalLeading) * 0.5f;
            }
            for (int k = 0; old && k < int(halfWidths.size()); ++k) {
                SIZE extent;
                if (GetTextExtentPoint32W(dc, text + k, 1, &extent))
                    halfWidths[size_t(k)] = float(extent.cx) * 0.5f;
            }
            if (old) SelectObject(dc, old);
            QelReleaseScreenDC(dc);
        }
    }
    for (int k = 0; k < count; ++k) {
        const CQelStringW key = prefix + u"," + text[k];
        auto it = m_impl->glyphPaths.find(key);
        if (it == m_impl->glyphPaths.end()) {
            // Winding fill keeps overlapping contours of a glyph solid; alternate fill would leave
            // holes where they cross.
            auto path = std::make_unique<GraphicsPath>(FillMode::Winding);
            AddGlyphOutlineToPath(font, text[k], path.get());
            it = m_impl->glyphPaths.emplace(key, std::move(path)).first;
        }
        // Only one kind of offset applies at a time: stacked letters move left by half their width
        // and down by the ascent, turned ones by shift alone, and horizontal ones not at all.
        const float dx = shift - (stacked ? halfWidths[size_t(k)] : 0.0f);
        // Prepending makes the move act in text coordinates, ahead of the stretch, rotation and
        // origin already in the transform. After the fill the moves are undone in reverse order,
        // so the next glyph starts from the same transform.
        g->TranslateTransform(positions[k].x, positions[k].y, MatrixOrder::Prepend);
        if (dx != 0 || drop != 0) g->TranslateTransform(dx, drop, MatrixOrder::Prepend);
        g->SetSmoothingMode(SmoothingMode::HighQuality);
        g->FillPath(m_impl->brush.get(), it->second.get());
        if (dx != 0 || drop != 0) g->TranslateTransform(-dx, -drop, MatrixOrder::Prepend);
        g->TranslateTransform(-positions[k].x, -positions[k].y, MatrixOrder::Prepend);
    }
}

// Draws the whole text in the font of its first character. The position is given for zoom 100 and
// scaled here: x = 50 at zoom 200 becomes 100. Returns 0 for empty text or when the graphics or a
// usable font is missing, otherwise 1; the status of the drawing call itself is not passed on.
int CZorTextGdiplusPainter::DrawString(int x, int y, const CQelStringW& text)
{
    if (text.IsEmpty()) return 0;
    Font* font = GetFontForChar(text[0]);
    const float zoom = float(m_impl->zoom);
    const PointF origin{float(x) * zoom / 100.0f, float(y) * zoom / 100.0f};
    Graphics* g = m_impl->graphics;
    if (!g || !font || font->GetLastStatus() != Status::Ok) return 0;
    // What ApplyTextTransform returns has to reach RestoreTransform, so the early returns stand
    // before this line.
    const std::optional<Matrix> saved = ApplyTextTransform();
    if (m_impl->brush)
        g->DrawString(text.GetString(), text.GetLength(), font, RectF{origin.X, origin.Y, 0, 0},
                      m_impl->format.get(), m_impl->brush.get());
    RestoreTransform(saved);
    return 1;
}

// Places each character at its own x on one shared y, both scaled by the zoom. The first
// character's font decides the route for the whole string: driver string if there is one, glyph
// outlines if not.
void CZorTextGdiplusPainter::DrawPositionedString(int x, int y, const std::vector<TextXPosition>* positions,
                                                  const CQelStringW& text)
{
    if (text.IsEmpty()) return;
    if (!positions || positions->empty()) {
        DrawString(x, y, text);
        return;
    }
    const float zoom = float(m_impl->zoom);
    // Only characters that have a position are drawn: five characters with three positions give
    // three.
    const int count = std::min(text.GetLength(), int(positions->size()));
    std::vector<TextPointF> points(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        points[size_t(i)] =
            TextPointF{float((*positions)[size_t(i)].x) * zoom / 100.0f, float(y) * zoom / 100.0f};
    const std::optional<Matrix> saved = ApplyTextTransform();
    Font* font = GetFontForChar(text[0]);
    if (font) {
        if (m_impl->graphics && m_impl->brush) {
            const std::vector<PointF> at = ToPoints(points.data(), count);
            m_impl->graphics->DrawDriverString(reinterpret_cast<const WORD*>(text.GetString()), count, font,
                                               m_impl->brush.get(), at.data(), kNormalOptions);
        }
    } else {
        DrawGlyphPaths(text.GetString(), count, points.data());
    }
    RestoreTransform(saved);
}

// Draws units of one run in pieces of one face each: every piece with the
// device font of its first unit, or from glyph outlines.
void CZorTextGdiplusPainter::DrawSegment(const WCHAR* text, int count, const TextPointF* positions,
                                         bool unpainted)
{
    // With unpainted set, pieces that have a device font go to DrawDriverStringUnpainted, which
    // takes no brush, and pieces without one are left out, since glyph outlines could only be
    // painted.
    Impl& d = *m_impl;
    // Faces are compared by their places among the face names; characters
    // named already are found without a call.
    auto faceOf = [&](WCHAR u) {
        // Without a face table every unit gets the same -1, so the whole segment becomes one
        // piece.
        if (!d.table) return -1;
        if (d.charFaces) {
            // The slot is the low byte of the unit, so 0x0041 and 0x0141 share one. That is why
            // the stored character is compared as well, and named is checked because an entry can
            // exist before its face name is known.
            const std::pair<WCHAR, TextPainterCharFace*>& recent = d.charFaces->recent[u & 0xFF];
            if (recent.second && recent.first == u && recent.second->named) return recent.second->nameId;
        }
        return NamedCharFace(u).nameId;
    };
    for (int start = 0; start < count;) {
        const int face = faceOf(text[start]);
        // A piece takes its first unit unconditionally, which keeps the outer loop moving even
        // when that unit is one ContinuesPiece accepts.
        int end = start + 1;
        while (end < count && (faceOf(text[end]) == face || ContinuesPiece(text[end])))
            ++end;
        Font* font = GetFontForChar(text[start]);
        if (font) {
            if (d.graphics) {
                // The painter's own vector is reused, so its memory is not allocated anew for
                // every piece; its contents are good only until the next piece.
                std::vector<PointF>& at = d.points;
                at.resize(size_t(end - start));
                for (int i = start; i < end; ++i)
                    at[size_t(i - start)] = PointF{positions[i].x, positions[i].y};
                if (unpainted)
                    d.graphics->DrawDriverStringUnpainted(reinterpret_cast<const WORD*>(text + start),
                                                          end - start, font, at.data(),
                                                          RunOptions(d.vertical));
                else
                    d.graphics->DrawDriverString(reinterpret_cast<const WORD*>(text + start), end - start,
                                                 font, d.brush.get(), at.data(), RunOptions(d.vertical));
            }
        } else if (!unpainted) {
            DrawGlyphPaths(text + start, end - start, positions + start);
        }
        start = end;
    }
}

namespace {

// A glyph outline's pen: round joins, and the stripes of a compound line
// (the same as a shape's outline of that kind draws).
void SetOutlinePen(Pen& pen, int compound)
{
    pen.SetLineJoin(LineJoin::Round);
    if (compound == Qel::Shape::Render::CompoundSingle) return;
    int count = 0;
    const float* stripes = Qel::Shape::Render::GetCompoundArray(compound, count);
    // The array holds a start and an end for each stripe, so two entries are a single stripe and
    // the pen stays plain; compound lines begin at four.
    if (count > 2) pen.SetCompoundArray(stripes, count);
}

} // namespace

// Strokes the outlines of part of a run without filling them. Vertical runs are stroked glyph by
// glyph through the driver string; horizontal ones are gathered into one path and stroked once,
// after the same units went through DrawSegment unpainted.
void CZorTextGdiplusPainter::DrawRunOutline(const CQelStringW& run, int start, int count,
                                            const TextPointF* positions, Brush* brush, float width,
                                            int compound)
{
    // Writing the width test as a negation also refuses NaN. The count is compared with what is
    // left after start, as the sum of start and count could overflow.
    if (!positions || !brush || !(width > 0) || start < 0 || count <= 0 || start > run.GetLength() ||
        count > run.GetLength() - start)
        return;
    Graphics* g = m_impl->graphics;
    // While ink is being collected nothing may be drawn, and outlines add nothing to the box: only
    // DrawRun feeds it.
    if (!g || m_impl->inkOnly) return;
    const std::optional<Matrix> saved = ApplyTextTransform();
    if (m_impl->vertical) {
        // Vertical runs: each glyph's outline where the vertical run draws
        // it (turned or upright as its script stands in the line, upright
        // throughout in stacked lines).
        Pen pen(brush, width);
        SetOutlinePen(pen, compound);
        // The smoothing mode is put back after the strokes, because the graphics outlives this
        // call and may belong to the caller.
        const SmoothingMode smoothing = g->GetSmoothingMode();
        g->SetSmoothingMode(SmoothingMode::HighQuality);
        const WCHAR* text = run.GetString() + start;
        for (int i = 0; i < count; ++i) {
            if (text[i] == u' ' || text[i] == 0xA0 || text[i] == 0x3000) continue;
            Font* font = GetFontForChar(text[i]);
            if (!font) continue;
            const PointF at{positions[i].x, positions[i].y};
            g->DrawDriverStringOutline(reinterpret_cast<const WORD*>(text + i), 1, font, &pen, &at,
                                       RunOptions(m_impl->vertical));
        }
        g->SetSmoothingMode(smoothing);
        RestoreTransform(saved);
        return;
    }
    // The words under the outlines, for readers of a PDF.
    const WCHAR* text = run.GetString() + start;
    DrawSegment(text, count, positions, true);
    // Each glyph's outline from its face at the run's pixel size, its cell
    // top an ascent above the baseline point the layout gives.
    GraphicsPath path(FillMode::Winding);
    for (int i = 0; i < count; ++i) {
        if (text[i] == u' ' || text[i] == 0xA0) continue;
        Font* font = GetFontForChar(text[i]);
        FontFamily family;
        if (!font || font->GetFamily(&family) != Status::Ok) continue;
        const INT style = font->GetStyle();
        const WORD em = family.GetEmHeight(style);
        // Guards the division below; a family that reports no em height leaves its character
        // without an outline.
        if (em == 0) continue;
        const float size = font->GetSize();
        // AddString wants the top of the cell while the layout gives the baseline. With size 20,
        // cell ascent 1600 and em 2000 the ascent is 16, so a baseline at y = 100 puts the cell
        // top at 84.
        const float ascent = size * float(family.GetCellAscent(style)) / float(em);
        path.AddString(text + i, 1, &family, style, size, PointF{positions[i].x, positions[i].y - ascent});
    }
    Pen pen(brush, width);
    SetOutlinePen(pen, compound);
    const SmoothingMode smoothing = g->GetSmoothingMode();
    g->SetSmoothingMode(SmoothingMode::HighQuality);
    g->DrawPath(&pen, &path);
    g->SetSmoothingMode(smoothing);
    RestoreTransform(saved);
}

// Widens the painter's ink box by the glyphs of one horizontal run and draws nothing. Vertical
// runs, blanks and characters without a device font add nothing.
void CZorTextGdiplusPainter::AddRunInk(const WCHAR* text, int count, const TextPointF* positions)
{
    Impl& d = *m_impl;
    Graphics* g = d.graphics;
    if (!g || d.vertical) return;
    // The glyphs' outlines placed as DrawRunOutline places them, mapped to
    // the device by the transform the run would be drawn under (its origin
    // included, no stretch and no rotation).
    GraphicsPath path(FillMode::Winding);
    for (int i = 0; i < count; ++i) {
        if (text[i] == u' ' || text[i] == 0xA0) continue;
        Font* font = GetFontForChar(text[i]);
        FontFamily family;
        if (!font || font->GetFamily(&family) != Status::Ok) continue;
        const INT style = font->GetStyle();
        const WORD em = family.GetEmHeight(style);
        if (em == 0) continue;
        const float size = font->GetSize();
        const float ascent = size * float(family.GetCellAscent(style)) / float(em);
        path.AddString(text + i, 1, &family, style, size, PointF{positions[i].x, positions[i].y - ascent});
    }
    Matrix m;
    if (g->GetTransform(&m) != Status::Ok) return;
    // Prepended, so that the origin is added in text coordinates before the graphics' own
    // transform maps them to the device.
    if (d.origin[0] != 0 || d.origin[1] != 0) m.Translate(d.origin[0], d.origin[1], MatrixOrder::Prepend);
    RectF box;
    // The bounds are taken through the matrix and so are in device pixels. The negated tests drop
    // a run without ink and also a box with NaN sizes.
    if (path.GetBounds(&box, &m) != Status::Ok || !(box.Width > 0) || !(box.Height > 0)) return;
    const float edges[4] = {box.X, box.Y, box.X + box.Width, box.Y + box.Height};
    // The first box is copied instead of merged: ink may still hold zeros, and a minimum with
    // those would stretch the box to the device's corner.
    if (!d.inkFound) {
        std::copy(std::begin(edges), std::end(edges), d.ink);
        d.inkFound = true;
        return;
    }
    // Grows the box to the union of both. {10, 5, 30, 20} joined with {25, 3, 50, 18} gives {10,
    // 3, 50, 20}.
    d.ink[0] = std::min(d.ink[0], edges[0]);
    d.ink[1] = std::min(d.ink[1], edges[1]);
    d.ink[2] = std::max(d.ink[2], edges[2]);
    d.ink[3] = std::max(d.ink[3], edges[3]);
}

// Entry point for a laid-out run, with one position per unit counted from start. Text without
// conjoining jamo goes to DrawSegment whole; otherwise the checker cuts it into stretches that go
// to DrawOldHangulRun or DrawSegment in turn.
void CZorTextGdiplusPainter::DrawRun(const CQelStringW& run, int start, int count,
                                     const TextPointF* positions)
{
    if (!positions || start < 0 || count <= 0 || start > run.GetLength() || count > run.GetLength() - start)
        return;
    if (count == 1 && run[start] == u' ') return;
    Graphics* g = m_impl->graphics;
    if (!g) return;
    // Ink collection branches off before the hint and the transform are touched, because AddRunInk
    // works out its own matrix from the untouched one.
    if (m_impl->inkOnly) {
        AddRunInk(run.GetString() + start, count, positions);
        return;
    }
    bool hinted = false;
    // Small text is switched to grid-fitted ClearType unless the option bit forbids it or it is
    // set already; hinted records that the switch was made here.
    if (!(m_impl->options[0] & ZorPainterKeepTextHint) && m_impl->runFont->GetSize() < 16 &&
        g->GetTextRenderingHint() != TextRenderingHint::ClearTypeGridFit) {
        g->SetTextRenderingHint(TextRenderingHint::ClearTypeGridFit);
        hinted = true;
    }
    const std::optional<Matrix> saved = ApplyTextTransform();
    const WCHAR* text = run.GetString() + start;
    bool jamo = false;
    // The scan stops at the first jamo. With old Hangul switched off it does not run at all, and
    // jamo are drawn like other text.
    if (!IsOldHangulOff())
        for (int i = 0; i < count && !jamo; ++i)
            jamo = MayBeJamo(text[i]);
    if (!jamo) {
        // No syllables to compose: one segment.
        DrawSegment(text, count, positions);
    } else {
        // The checker is a shared object holding its place in the text: SetText must come before
        // the first NextRun, and ResetScan ends the scan once the loop is done.
        CZorTextOldHangulChecker& checker = *CZorTextOldHangulChecker::Instance();
        checker.SetText(text, count);
        CQelStringW segment;
        int p = 0;
        while (checker.NextRun(segment) > 0) {
            if (IsHangulJamo(segment[0]))
                DrawOldHangulRun(checker, segment, positions + p);
            else
                DrawSegment(segment.GetString(), segment.GetLength(), positions + p);
            // Updated only after drawing, so that during a pass p is still the index of the
            // segment's first unit and positions + p matches segment[0].
            p = checker.GetScanPosition();
        }
        checker.ResetScan();
    }
    RestoreTransform(saved);
    if (hinted) g->SetTextRenderingHint(TextRenderingHint::AntiAliasGridFit);
}

// Draws a stretch of jamo, preferably as composed syllables: each block is turned into three
// glyphs through the checker's table for this font. Without a font, a table or a composition, the
// units are drawn as plain characters instead.
void CZorTextGdiplusPainter::DrawOldHangulRun(CZorTextOldHangulChecker& checker, const CQelStringW& segment,
                                              const TextPointF* positions)
{
    Graphics* g = m_impl->graphics;
    if (!g || segment.IsEmpty() || !positions) return;
    // No cmap lookup here, since ComposeGlyphs delivers glyph indexes and not characters.
    const int options = m_impl->vertical ? (DriverStringOptionsVertical | DriverStringOptionsLimitSubpixel)
                                         : DriverStringOptionsLimitSubpixel;
    Font* font = GetFontForFace(OldHangulFace(), segment[0]);
    Brush* brush = m_impl->brush.get();
    bool composed = false;
    if (font) {
        LOGFONTW lf;
        // Whether a table is held shows in IsLoaded: a face held already
        // answers 1 whether its table was read or not.
        if (font->GetLogFontW(g, &lf) == Status::Ok) static_cast<void>(checker.LoadCompositionTable(lf));
        if (checker.IsLoaded()) {
            composed = true;
            const WCHAR* at = segment.GetString();
            const WCHAR* end = at + segment.GetLength();
            while (at < end && composed) {
                WCHAR parts[3];
                const int n = QelGetJamoBlock(at, int(end - at), &parts[0], &parts[1], &parts[2]);
                // No block starts at this unit; stepping over it keeps the loop from standing
                // still.
                if (n == 0) {
                    ++at;
                    continue;
                }
                WORD glyphs[3];
                if (!checker.ComposeGlyphs(parts[0], parts[1], parts[2], glyphs)) {
                    composed = false;
                    break;
                }
                const PointF first{positions[0].x, positions[0].y};
                if (m_impl->vertical) {
                    // Only the width and height of the measured box are used. With a box of 20 by
                    // 24 at position (100, 50), the origin becomes x = 100 - 10 - 3 = 87 and y =
                    // 12 + 50 + 6 = 68.
                    RectF box;
                    MeasureOldHangulRun(checker, at, n, font, positions,
                                        options | DriverStringOptionsRealizedAdvance, &box);
                    const PointF origin{positions[0].x - box.Width * 0.5f - 3,
                                        box.Height * 0.5f + positions[0].y + 6};
                    // The vertical flag is left out of this call, unlike the measuring one, so the
                    // syllable's glyphs are not turned.
                    g->DrawDriverString(glyphs, 3, font, brush, &origin,
                                        DriverStringOptionsRealizedAdvance |
                                            DriverStringOptionsLimitSubpixel);
                } else {
                    // Realized advance lets a single point serve three glyphs, as the others
                    // follow by their advances. Without that flag the call would read a position
                    // for each glyph.
                    g->DrawDriverString(glyphs, 3, font, brush, &first,
                                        options | DriverStringOptionsRealizedAdvance);
                }
                at += n;
            }
        }
    }
    if (composed) return;
    // No table, or a block it cannot compose: the jamo as they are, in the
    // old-Hangul face, whose shaping joins them into one syllable; the face
    // of the first unit when that face cannot be had.
    Font* plain = font ? font : GetFontForChar(segment[0]);
    if (!plain) return;
    // Plain drawing does not use realized advances, so every unit needs its own point.
    const std::vector<PointF> at = ToPoints(positions, segment.GetLength());
    g->DrawDriverString(reinterpret_cast<const WORD*>(segment.GetString()), segment.GetLength(), plain, brush,
                        at.data(), RunOptions(m_impl->vertical));
}

// Measures composed syllables by their glyphs. Each block that can be measured replaces the result
// of the one before, so a caller wanting a certain syllable passes just that block, as
// DrawOldHangulRun does.
void CZorTextGdiplusPainter::MeasureOldHangulRun(CZorTextOldHangulChecker& checker, const WCHAR* text,
                                                 int count, Font* font, const TextPointF* positions,
                                                 int flags, RectF* out)
{
    // Character input is not handled here, and this return leaves the caller's rectangle
    // untouched; the later ones leave it empty.
    if (flags & DriverStringOptionsCmapLookup) return;
    if (!out) return;
    *out = RectF{};
    Graphics* g = m_impl->graphics;
    if (!g || !text || !font || !positions) return;
    Matrix world;
    g->GetTransform(&world);
    const PointF first{positions[0].x, positions[0].y};
    for (int i = 0; i < count;) {
        WCHAR parts[3];
        const int n = QelGetJamoBlock(text + i, count - i, &parts[0], &parts[1], &parts[2]);
        if (n == 0) {
            ++i;
            continue;
        }
        WORD glyphs[3];
        if (checker.ComposeGlyphs(parts[0], parts[1], parts[2], glyphs)) {
            RectF box;
            if (g->MeasureDriverString(glyphs, 3, font, &first, DriverStringOptionsRealizedAdvance, &world,
                                       &box) == Status::Ok) {
                // For vertical lines the box is moved to be centred on the position with its top
                // there: a width of 20 at x = 100 gives X = 90. The size stays as measured.
                if (flags & DriverStringOptionsVertical) {
                    box.X = positions[0].x - box.Width * 0.5f;
                    box.Y = positions[0].y;
                }
                *out = box;
            }
        }
        i += n;
    }
}

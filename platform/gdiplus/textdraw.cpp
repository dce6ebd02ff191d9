// Text of Graphics: plain strings laid out in lines, and driver strings of
// glyphs placed one by one. Glyphs come from the faces of fontface.h, shaped
// and placed by glyphrun.h, and are drawn by cairo.
#include "platform/base/convert.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/fontcache.h"
#include "platform/gdiplus/fontface.h"
#include "platform/gdiplus/glyphrun.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/internal.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace Qel::Gdiplus {

namespace {

using Detail::FacePtr;
using Detail::GlyphTurn;
using Detail::PlacedGlyph;

// Fonts beyond this many device pixels to the em are not drawn: the font
// system cannot make them.
constexpr double kMaxDeviceEm = 32768;

bool EmDrawable(cairo_t* cr, double em)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double device = em * std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
    return std::isfinite(device) && device <= kMaxDeviceEm;
}

FacePtr TextDrawFaceOf(const Font& font)
{
    const bool bold = (font.GetStyle() & FontStyleBold) != 0,
               italic = (font.GetStyle() & FontStyleItalic) != 0;
    // The faces matched last, answered again while the font set stays and
    // the faces live on (text switches among a few faces string by string).
    struct Matched
    {
        std::u16string family;
        bool bold = false, italic = false;
        uint64_t generation = 0;
        std::weak_ptr<const Detail::FontFace> face;
    };
    thread_local std::array<Matched, 4> matched;
    thread_local size_t next = 0;
    const uint64_t generation = Detail::FontSetGeneration();
    for (const Matched& m : matched)
        if (m.generation == generation && m.bold == bold && m.italic == italic &&
            m.family == font.FamilyName())
            if (FacePtr face = m.face.lock()) return face;
    FacePtr face = Detail::MatchFace(font.FamilyName(), bold, italic);
    if (face) {
        matched[next] = Matched{font.FamilyName(), bold, italic, generation, face};
        next = (next + 1) % matched.size();
    }
    return face;
}

// The font options of a text hint.
cairo_font_options_t* MakeTextOptions(bool mono, bool gridFit)
{
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, mono ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    // The caller's positions place the glyphs: metrics are never rounded.
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, gridFit ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_NONE);
    return fo;
}

void SetTextOptions(cairo_t* cr, TextRenderingHint hint)
{
    const bool mono =
        hint == TextRenderingHint::SingleBitPerPixel || hint == TextRenderingHint::SingleBitPerPixelGridFit;
    const bool gridFit = hint == TextRenderingHint::AntiAliasGridFit ||
                         hint == TextRenderingHint::ClearTypeGridFit ||
                         hint == TextRenderingHint::SingleBitPerPixelGridFit;
    // Made once for each kind, and kept: the options are only copied in.
    struct Options
    {
        cairo_font_options_t* kinds[2][2];
        Options()
        {
            for (int m = 0; m < 2; ++m)
                for (int g = 0; g < 2; ++g)
                    kinds[m][g] = MakeTextOptions(m != 0, g != 0);
        }
        ~Options()
        {
            for (auto& row : kinds)
                for (cairo_font_options_t* fo : row)
                    cairo_font_options_destroy(fo);
        }
    };
    static const Options options;
    cairo_set_font_options(cr, options.kinds[mono][gridFit]);
}

// The characters of placed glyphs, for targets that keep text (PDF): the
// glyphs' units as UTF-8 in clusters, each cluster the units from its
// glyphs' first unit to the next cluster's, surrogate pairs as the one
// character they make. False when the glyphs do not follow their units in
// one direction (the glyphs are then drawn without their text).
struct GlyphText
{
    std::string utf8;
    std::vector<cairo_text_cluster_t> clusters;
    bool backward = false;
};

bool MapGlyphText(std::u16string_view units, const std::vector<PlacedGlyph>& glyphs, GlyphText& out)
{
    out.utf8.clear();
    out.clusters.clear();
    out.backward = false;
    if (glyphs.empty() || units.empty()) return false;
    bool forward = true, backward = true;
    for (size_t i = 1; i < glyphs.size(); ++i) {
        forward = forward && glyphs[i].unit >= glyphs[i - 1].unit;
        backward = backward && glyphs[i].unit <= glyphs[i - 1].unit;
    }
    if (!forward && !backward) return false;
    for (const PlacedGlyph& g : glyphs)
        if (g.unit < 0 || size_t(g.unit) >= units.size()) return false;
    out.backward = !forward;
    // A low surrogate goes with the high one before it: a cluster edge
    // between them moves past the pair.
    const auto edge = [&](size_t u) {
        return u > 0 && u < units.size() && units[u] >= 0xDC00 && units[u] <= 0xDFFF &&
                       units[u - 1] >= 0xD800 && units[u - 1] <= 0xDBFF
                   ? u + 1
                   : u;
    };
    // Clusters in glyph order; forwards each runs up to the next cluster's
    // first unit (the first from unit 0), backwards down from the one before.
    size_t g = 0;
    while (g < glyphs.size()) {
        size_t next = g + 1;
        while (next < glyphs.size() && glyphs[next].unit == glyphs[g].unit)
            ++next;
        size_t from = size_t(glyphs[g].unit), to;
        if (forward) {
            if (g == 0) from = 0;
            to = next < glyphs.size() ? size_t(glyphs[next].unit) : units.size();
        } else {
            to = g == 0 ? units.size() : size_t(glyphs[g - 1].unit);
            if (next == glyphs.size()) from = 0;
        }
        from = edge(from);
        to = edge(to);
        const std::string bytes = QelUtf16ToUtf8(units.substr(from, to - from));
        out.clusters.push_back(cairo_text_cluster_t{int(bytes.size()), int(next - g)});
        if (out.backward)
            out.utf8.insert(0, bytes);
        else
            out.utf8 += bytes;
        g = next;
    }
    return true;
}

// Draws placed glyphs with the current source: upright ones at the em,
// turned ones with the em turned a quarter clockwise. The characters they
// show (units, when given) go with them to targets that keep text.
void ShowGlyphs(cairo_t* cr, const Detail::FontFace& face, double em, const std::vector<PlacedGlyph>& glyphs,
                std::u16string_view units = {})
{
    if (!face.cairo || glyphs.empty()) return;
    cairo_set_font_face(cr, face.cairo);
    const bool anyTurned = std::any_of(glyphs.begin(), glyphs.end(),
                                       [](const PlacedGlyph& g) { return g.turn == GlyphTurn::Rotated; });
    // Kept from string to string: most strings need no new memory.
    thread_local std::vector<cairo_glyph_t> batch;
    batch.reserve(glyphs.size());
    // A string drawn in one pass keeps its text on vector targets (pixels
    // hold none).
    thread_local GlyphText text;
    const bool withText =
        !anyTurned && !units.empty() && !IsPixelTarget(cr) && MapGlyphText(units, glyphs, text);
    // Upright glyphs first, then turned ones (a pass of its own only when
    // there are some).
    for (int pass = 0; pass < (anyTurned ? 2 : 1); ++pass) {
        const bool turned = pass == 1;
        batch.clear();
        for (const PlacedGlyph& g : glyphs)
            if ((g.turn == GlyphTurn::Rotated) == turned) batch.push_back(cairo_glyph_t{g.index, g.x, g.y});
        if (batch.empty()) continue;
        cairo_matrix_t fm;
        cairo_matrix_init_scale(&fm, em, em);
        if (turned) cairo_matrix_rotate(&fm, M_PI / 2);
        cairo_set_font_matrix(cr, &fm);
        if (withText)
            cairo_show_text_glyphs(cr, text.utf8.data(), int(text.utf8.size()), batch.data(),
                                   int(batch.size()), text.clusters.data(), int(text.clusters.size()),
                                   text.backward ? CAIRO_TEXT_CLUSTER_FLAG_BACKWARD
                                                 : cairo_text_cluster_flags_t(0));
        else
            cairo_show_glyphs(cr, batch.data(), int(batch.size()));
    }
}

// The characters of a driver string; none when its values are glyph indices.
std::u16string_view CharactersOf(const WORD* text, INT length, INT flags)
{
    if (!(flags & DriverStringOptionsCmapLookup) || length <= 0) return {};
    return std::u16string_view(reinterpret_cast<const char16_t*>(text), size_t(length));
}

// Whether glyphs drawn otherwise (as outlines) are written as words too: on
// vector targets (PDF) only, pixels hold no words.
bool WritesWords(cairo_t* cr, double em)
{
    return !IsPixelTarget(cr) && EmDrawable(cr, em);
}

// Writes placed glyphs as text that paints nothing.
void ShowUnpainted(cairo_t* cr, const Detail::FontFace& face, double em,
                   const std::vector<PlacedGlyph>& glyphs, TextRenderingHint hint, std::u16string_view units)
{
    cairo_save(cr);
    // A clear source draws nothing under OVER, and cairo leaves such drawing
    // out; under a separable blend mode the clear source is written as text
    // and leaves what lies below it as it was.
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    SetTextOptions(cr, hint);
    ShowGlyphs(cr, face, em, glyphs, units);
    cairo_restore(cr);
}

// Underline and strike-out of a run of glyphs on one baseline.
void DecorateRun(cairo_t* cr, INT style, double em, const std::vector<PlacedGlyph>& glyphs)
{
    if (!(style & (FontStyleUnderline | FontStyleStrikeout)) || glyphs.empty()) return;
    double x0 = glyphs.front().x, x1 = x0;
    for (const PlacedGlyph& g : glyphs) {
        x0 = std::min(x0, g.x);
        x1 = std::max(x1, g.x + g.advance);
    }
    const double y = glyphs.front().y, thick = std::max(em / 14.0, 0.5);
    if (style & FontStyleUnderline) cairo_rectangle(cr, x0, y + em / 10.0, x1 - x0, thick);
    if (style & FontStyleStrikeout) cairo_rectangle(cr, x0, y - em * 0.3, x1 - x0, thick);
    cairo_fill(cr);
}

// Whether a driver string can be placed: its arguments, the font's family.
Status DriverArgs(const WORD* text, INT length, const Font* font, const PointF* positions, INT flags,
                  const Matrix* matrix)
{
    if (!text || length < 0 || !font || !positions || (matrix && !matrix->IsFinite()))
        return Status::InvalidArgument;
    const INT count = (flags & DriverStringOptionsRealizedAdvance) ? std::min(length, 1) : length;
    for (INT i = 0; i < count; ++i)
        if (!std::isfinite(positions[i].X) || !std::isfinite(positions[i].Y)) return Status::InvalidArgument;
    return font->IsAvailable() ? Status::Ok : Status::FontFamilyNotFound;
}

// The face of a font drawn at the em.
Status FaceAt(const Font& font, double em, FacePtr& face)
{
    if (!(em > 0) || !std::isfinite(em)) return Status::InvalidArgument;
    face = TextDrawFaceOf(font);
    return face ? Status::Ok : Status::FontFamilyNotFound;
}

// The face of a driver string's font at the em and its glyphs placed at
// their positions.
Status DriverGlyphs(const Font& font, double em, const WORD* text, INT length, const PointF* positions,
                    INT flags, FacePtr& face, std::vector<PlacedGlyph>& glyphs)
{
    if (const Status checked = FaceAt(font, em, face); checked != Status::Ok) return checked;
    if (!Detail::PlaceGlyphs(*face, em, text, length, positions, flags, glyphs)) return Status::OutOfMemory;
    return Status::Ok;
}

// One line of a plain string, shaped from the origin.
struct Line
{
    std::u16string text;
    std::vector<PlacedGlyph> glyphs;
    double extent = 0; // along the line, trailing spaces counted or not as asked
};

// Places the first n units of a line from the origin; returns its extent.
double PlaceLine(const Detail::FontFace& face, double em, const std::u16string& text, size_t n, bool vertical,
                 std::vector<PlacedGlyph>& out)
{
    const PointF origin{0, 0};
    PointF end{};
    int flags = DriverStringOptionsCmapLookup | DriverStringOptionsRealizedAdvance;
    if (vertical) flags |= DriverStringOptionsVertical;
    if (!Detail::PlaceGlyphs(face, em, reinterpret_cast<const WORD*>(text.data()), int(n), &origin, flags,
                             out, &end))
        throw std::bad_alloc();
    return vertical ? end.Y : end.X;
}

// The extent of a line, trailing spaces counted only when asked; glyphs,
// when given, get the whole line placed.
double Extent(const Detail::FontFace& face, double em, const std::u16string& text, bool trailingSpaces,
              bool vertical, std::vector<PlacedGlyph>* glyphs)
{
    size_t n = text.size();
    if (!trailingSpaces)
        while (n > 0 && text[n - 1] == u' ')
            --n;
    std::vector<PlacedGlyph> placed;
    const double extent = PlaceLine(face, em, text, n, vertical, placed);
    if (glyphs) {
        if (n == text.size())
            *glyphs = std::move(placed);
        else
            PlaceLine(face, em, text, text.size(), vertical, *glyphs);
    }
    return extent;
}

// Breaks the text into lines at line feeds and, within a width, at spaces.
std::vector<Line> LayOut(const Detail::FontFace& face, double em, const std::u16string& text, double width,
                         bool wrap, bool trailingSpaces, bool vertical)
{
    std::vector<Line> lines;
    auto add = [&](const std::u16string& s) {
        Line l;
        l.text = s;
        l.extent = Extent(face, em, s, trailingSpaces, vertical, &l.glyphs);
        lines.push_back(std::move(l));
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string para = text.substr(start, end - start);
        if (!para.empty() && para.back() == u'\r') para.pop_back();
        if (!wrap || width <= 0) {
            add(para);
        } else {
            // Greedy: words separated by spaces; a word wider than the line stays whole.
            std::u16string line;
            size_t pos = 0;
            while (pos <= para.size()) {
                size_t sp = para.find(u' ', pos);
                if (sp == std::u16string::npos) sp = para.size();
                const std::u16string word = para.substr(pos, sp - pos);
                const std::u16string candidate = line.empty() ? word : line + u" " + word;
                if (!line.empty() && Extent(face, em, candidate, false, vertical, nullptr) > width) {
                    add(line);
                    line = word;
                } else {
                    line = candidate;
                }
                pos = sp + 1;
            }
            add(line);
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

double AlignOffset(StringAlignment a, double box, double size)
{
    if (a == StringAlignment::Center) return (box - size) / 2;
    if (a == StringAlignment::Far) return box - size;
    return 0;
}

} // namespace

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush)
{
    if (!text || !font || !brush || !IsFinite(layout)) return setStatus(Status::InvalidArgument);
    if (!font->IsAvailable()) return setStatus(Status::FontFamilyNotFound);
    const double em = fontEm(*font);
    FacePtr face;
    if (const Status checked = FaceAt(*font, em, face); checked != Status::Ok) return setStatus(checked);
    cairo_t* cr = beginDrawing();
    const PointF origin{layout.X, layout.Y};
    if (!cr || !EmDrawable(cr, em) || !withinReach(&origin, 1)) return Status::Ok;
    const std::u16string s = length < 0 ? std::u16string(text) : std::u16string(text, size_t(length));
    const INT flags = format ? format->GetFormatFlags() : 0;
    const bool vertical = (flags & StringFormatFlagsDirectionVertical) != 0;
    Status st = Status::Ok;
    cairo_save(cr);
    try {
        const double lineBox = vertical ? layout.Height : layout.Width;
        const std::vector<Line> lines =
            LayOut(*face, em, s, lineBox, !(flags & StringFormatFlagsNoWrap),
                   (flags & StringFormatFlagsMeasureTrailingSpaces) != 0, vertical);
        if (layout.Width > 0 && layout.Height > 0 && !(flags & StringFormatFlagsNoClip)) {
            cairo_rectangle(cr, layout.X, layout.Y, layout.Width, layout.Height);
            cairo_clip(cr);
        }
        SetTextOptions(cr, GetTextRenderingHint());
        st = brush->SetSource(cr);
        if (st == Status::Ok) {
            const double k = em / face->metrics.unitsPerEm;
            const double lineHeight = face->metrics.LineSpacing() * k, ascent = face->metrics.cellAscent * k;
            const StringAlignment align = format ? format->GetAlignment() : StringAlignment::Near;
            const StringAlignment valign = format ? format->GetLineAlignment() : StringAlignment::Near;
            const double total = lineHeight * double(lines.size());
            for (size_t i = 0; i < lines.size(); ++i) {
                const Line& line = lines[i];
                std::vector<PlacedGlyph> glyphs = line.glyphs;
                double dx, dy;
                if (vertical) {
                    // Lines run downwards; the first line is the rightmost.
                    const double across = layout.X + AlignOffset(valign, layout.Width, total);
                    dx = across + (double(lines.size() - 1 - i) + 0.5) * lineHeight;
                    dy = layout.Y + AlignOffset(align, layout.Height, line.extent);
                } else {
                    dx = layout.X + AlignOffset(align, layout.Width, line.extent);
                    dy = layout.Y + AlignOffset(valign, layout.Height, total) + double(i) * lineHeight +
                         ascent;
                }
                for (PlacedGlyph& g : glyphs) {
                    g.x += dx;
                    g.y += dy;
                }
                ShowGlyphs(cr, *face, em, glyphs, line.text);
                if (!vertical) DecorateRun(cr, font->GetStyle(), em, glyphs);
            }
            st = endDrawing();
        }
    } catch (const std::bad_alloc&) {
        st = Status::OutOfMemory;
    }
    cairo_restore(cr);
    return setStatus(st);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* bounds, INT* codepointsFitted,
                               INT* linesFilled) const
{
    if (!text || !font || !bounds || !IsFinite(layout)) return setStatus(Status::InvalidArgument);
    if (!font->IsAvailable()) return setStatus(Status::FontFamilyNotFound);
    const double em = fontEm(*font);
    FacePtr face;
    if (const Status checked = FaceAt(*font, em, face); checked != Status::Ok) return setStatus(checked);
    const std::u16string s = length < 0 ? std::u16string(text) : std::u16string(text, size_t(length));
    const INT flags = format ? format->GetFormatFlags() : 0;
    const bool vertical = (flags & StringFormatFlagsDirectionVertical) != 0;
    try {
        const std::vector<Line> lines =
            LayOut(*face, em, s, vertical ? layout.Height : layout.Width, !(flags & StringFormatFlagsNoWrap),
                   (flags & StringFormatFlagsMeasureTrailingSpaces) != 0, vertical);
        double along = 0;
        for (const Line& l : lines)
            along = std::max(along, l.extent);
        const double across =
            face->metrics.LineSpacing() * em / face->metrics.unitsPerEm * double(lines.size());
        const double width = vertical ? across : along, height = vertical ? along : across;
        const StringAlignment align = format ? format->GetAlignment() : StringAlignment::Near;
        const StringAlignment valign = format ? format->GetLineAlignment() : StringAlignment::Near;
        const StringAlignment alignX = vertical ? valign : align, alignY = vertical ? align : valign;
        *bounds =
            RectF{float(layout.X + AlignOffset(alignX, layout.Width, width)),
                  float(layout.Y + AlignOffset(alignY, layout.Height, height)), float(width), float(height)};
        if (codepointsFitted) *codepointsFitted = INT(s.size());
        if (linesFilled) *linesFilled = INT(lines.size());
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }
    return Status::Ok;
}

Status Graphics::DrawDriverString(const WORD* text, INT length, const Font* font, const Brush* brush,
                                  const PointF* positions, INT flags, const Matrix* matrix)
{
    Status checked =
        brush ? DriverArgs(text, length, font, positions, flags, matrix) : Status::InvalidArgument;
    if (checked != Status::Ok) return setStatus(checked);
    if (length == 0) return Status::Ok;
    const double em = fontEm(*font);
    FacePtr face;
    if ((checked = FaceAt(*font, em, face)) != Status::Ok) return setStatus(checked);
    cairo_t* cr = beginDrawing();
    if (!cr) return Status::Ok;
    cairo_save(cr);
    Status st = Status::Ok;
    if (matrix) {
        float e[6];
        matrix->GetElements(e);
        cairo_matrix_t m;
        cairo_matrix_init(&m, e[0], e[1], e[2], e[3], e[4], e[5]);
        if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) {
            cairo_restore(cr);
            return Status::Ok;
        }
        cairo_matrix_init(&m, e[0], e[1], e[2], e[3], e[4], e[5]);
        cairo_transform(cr, &m);
    }
    const size_t placed = (flags & DriverStringOptionsRealizedAdvance) ? 1 : size_t(length);
    if (EmDrawable(cr, em) && withinReach(positions, placed)) {
        // Kept from string to string: most strings need no new memory.
        thread_local std::vector<PlacedGlyph> glyphs;
        if (!Detail::PlaceGlyphs(*face, em, text, length, positions, flags, glyphs)) st = Status::OutOfMemory;
        if (st == Status::Ok && !glyphs.empty()) st = brush->SetSource(cr);
        if (st == Status::Ok && !glyphs.empty()) {
            SetTextOptions(cr, GetTextRenderingHint());
            ShowGlyphs(cr, *face, em, glyphs, CharactersOf(text, length, flags));
            if (!(flags & DriverStringOptionsVertical)) DecorateRun(cr, font->GetStyle(), em, glyphs);
            st = endDrawing();
        }
    }
    cairo_restore(cr);
    return setStatus(st);
}

Status Graphics::DrawDriverStringOutline(const WORD* text, INT length, const Font* font, const Pen* pen,
                                         const PointF* positions, INT flags)
{
    Status checked =
        pen ? DriverArgs(text, length, font, positions, flags, nullptr) : Status::InvalidArgument;
    if (checked != Status::Ok) return setStatus(checked);
    if (length == 0) return Status::Ok;
    const double em = fontEm(*font);
    FacePtr face;
    std::vector<PlacedGlyph> glyphs;
    if ((checked = DriverGlyphs(*font, em, text, length, positions, flags, face, glyphs)) != Status::Ok)
        return setStatus(checked);
    GraphicsPath path(FillMode::Winding);
    for (const PlacedGlyph& glyph : glyphs)
        Detail::AddGlyphOutline(path, *face, em, glyph);
    if (path.Points().empty()) return Status::Ok;
    // The words under their outlines, for readers of a PDF.
    if (cairo_t* cr = beginDrawing(); cr && WritesWords(cr, em)) {
        ShowUnpainted(cr, *face, em, glyphs, GetTextRenderingHint(), CharactersOf(text, length, flags));
        if (const Status written = endDrawing(); written != Status::Ok) return setStatus(written);
    }
    return strokePath(pen, path);
}

Status Graphics::DrawDriverStringUnpainted(const WORD* text, INT length, const Font* font,
                                           const PointF* positions, INT flags)
{
    Status checked = DriverArgs(text, length, font, positions, flags, nullptr);
    if (checked != Status::Ok) return setStatus(checked);
    if (length == 0) return Status::Ok;
    const double em = fontEm(*font);
    FacePtr face;
    std::vector<PlacedGlyph> glyphs;
    if ((checked = DriverGlyphs(*font, em, text, length, positions, flags, face, glyphs)) != Status::Ok)
        return setStatus(checked);
    cairo_t* cr = beginDrawing();
    const size_t placed = (flags & DriverStringOptionsRealizedAdvance) ? 1 : size_t(length);
    if (!cr || !WritesWords(cr, em) || !withinReach(positions, placed)) return Status::Ok;
    ShowUnpainted(cr, *face, em, glyphs, GetTextRenderingHint(), CharactersOf(text, length, flags));
    return setStatus(endDrawing());
}

Status Graphics::MeasureDriverString(const WORD* text, INT length, const Font* font, const PointF* positions,
                                     INT flags, const Matrix* matrix, RectF* bounds) const
{
    Status checked =
        bounds ? DriverArgs(text, length, font, positions, flags, matrix) : Status::InvalidArgument;
    if (checked != Status::Ok) return setStatus(checked);
    *bounds = RectF{};
    if (length == 0) return Status::Ok;
    const double em = fontEm(*font);
    FacePtr face;
    std::vector<PlacedGlyph> glyphs;
    if ((checked = DriverGlyphs(*font, em, text, length, positions, flags, face, glyphs)) != Status::Ok)
        return setStatus(checked);
    RectF box = Detail::CellBounds(*face, em, glyphs);
    if (matrix && !glyphs.empty()) {
        PointF corners[4] = {{box.X, box.Y},
                             {box.X + box.Width, box.Y},
                             {box.X, box.Y + box.Height},
                             {box.X + box.Width, box.Y + box.Height}};
        matrix->TransformPoints(corners, 4);
        float x0 = corners[0].X, y0 = corners[0].Y, x1 = x0, y1 = y0;
        for (const PointF& p : corners) {
            x0 = std::min(x0, p.X);
            y0 = std::min(y0, p.Y);
            x1 = std::max(x1, p.X);
            y1 = std::max(y1, p.Y);
        }
        box = RectF{x0, y0, x1 - x0, y1 - y0};
    }
    *bounds = box;
    return Status::Ok;
}

Status Graphics::MeasureKerning(WCHAR first, WCHAR second, const Font* font, float* adjustment) const
{
    if (!font || !adjustment) return setStatus(Status::InvalidArgument);
    *adjustment = 0;
    if (!font->IsAvailable()) return setStatus(Status::FontFamilyNotFound);
    const double em = fontEm(*font);
    FacePtr face;
    if (const Status checked = FaceAt(*font, em, face); checked != Status::Ok) return setStatus(checked);
    *adjustment = float(Detail::PairKerning(*face, em, first, second));
    return Status::Ok;
}

} // namespace Qel::Gdiplus

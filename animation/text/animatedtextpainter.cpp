/*
 * Turns one piece of animated text into GDI+ calls. A picture piece is drawn as an image; a text
 * piece gets a face, a size and a style, and from these either a GDI+ font or, when GDI+ does not
 * have the family, a GDI font description. DrawPieceText then picks the road by what it is given:
 * a font with leading jamo, any other font, or no font at all. The last road fills paths that
 * AddGlyphOutline reads from GDI and that stay in one static map until the hook set by
 * RegisterTextPieceRelease clears it.
 */
#include "animation/text/animatedtextpainter.h"

#include "animation/core/ruzutext.h"
#include "platform/base/jamo.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/gdi.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/imageattributes.h"
#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "platform/gdiplus/text.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/facetablekey.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/oldhangul.h"
#include "text/fonts/textstrings.h"
#include "text/model/textbulletpicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Stsa {

namespace TextPiecePainterImpl {

using namespace Qel::Gdiplus;

// Glyph outlines by font description and character. Emptied with the pieces
// (a slide's text) and at exit; used on the show window's thread only.
std::map<std::u16string, std::unique_ptr<GraphicsPath>>& OutlineCache()
{
    // Built at the first call. A null entry stands for an outline not read yet: operator[] in
    // DrawOutlineText inserts it and the path is filled in at once.
    static std::map<std::u16string, std::unique_ptr<GraphicsPath>> cache;
    return cache;
}

// Writes the description field by field instead of copying its bytes, because whatever lies behind
// the face name's terminating zero would make two equal fonts look different. Each LONG becomes
// two units, the low half first: -16 gives 0xFFF0, 0xFFFF.
std::u16string OutlineKey(const LOGFONTW& lf, WCHAR character)
{
    std::u16string key;
    const auto add = [&key](LONG v) {
        key += char16_t(DWORD(v) & 0xFFFF);
        key += char16_t((DWORD(v) >> 16) & 0xFFFF);
    };
    add(lf.lfHeight), add(lf.lfWidth), add(lf.lfEscapement), add(lf.lfOrientation), add(lf.lfWeight);
    for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                   lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
        key += char16_t(b);
    const WCHAR* face = lf.lfFaceName;
    // Stops at the array's end too, so a name that fills all LF_FACESIZE units without a zero is
    // not read past.
    for (UINT i = 0; i < LF_FACESIZE && face[i]; ++i)
        key += face[i];
    key += char16_t(0);
    key += character;
    return key;
}

// a x b / c, rounded half away from zero.
LONG MulDivRound(LONG a, LONG b, LONG c)
{
    // The same answer as the Win32 MulDiv gives for a zero divisor.
    if (c == 0) return -1;
    // The product of two LONGs may need more than 32 bits, so it is formed in 64.
    const long long n = static_cast<long long>(a) * b;
    // Works on the magnitudes and puts the sign back afterwards, which makes halves go away from
    // zero on both sides: 11 x 96 / 72 is (1056 + 36) / 72 = 15, and -5 x 1 / 2 is -3.
    const long long q = (n >= 0) == (c > 0) ? (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c)
                                            : -((std::llabs(n) + std::llabs(c) / 2) / std::llabs(c));
    return LONG(q);
}

// Swaps red and blue between the two layouts and sets full alpha: 0x00112233 becomes 0xFF332211.
ARGB Opaque(COLORREF c)
{
    return 0xFF000000u | (DWORD(c & 0xFF) << 16) | (DWORD(c) & 0xFF00) | ((DWORD(c) >> 16) & 0xFF);
}

float FixedToFloat(const FIXED& f)
{
    // The whole part is signed and the fraction is added to it, so -0.25 arrives as value -1 with
    // fract 49152.
    return float(f.value) + float(f.fract) / 65536.0f;
}

PointF FixedPoint(const POINTFX& p)
{
    return PointF{FixedToFloat(p.x), FixedToFloat(p.y)};
}

// A screen device context with a font selected, given back on every path.
class ScreenFontDc
{
public:
    explicit ScreenFontDc(HFONT font) : m_dc(QelGetScreenDC())
    {
        // The font selected before doubles as the proof of success: it stays null when the context
        // or the selection fails, and the destructor then has nothing to put back.
        if (m_dc && font) m_old = SelectObject(m_dc, font);
    }
    ~ScreenFontDc()
    {
        // GDI does not delete a font while it is selected in a context, so the old one goes back
        // here and the object must end before its font is deleted.
        if (m_dc && m_old) SelectObject(m_dc, m_old);
        if (m_dc) QelReleaseScreenDC(m_dc);
    }
    ScreenFontDc(const ScreenFontDc&) = delete;
    ScreenFontDc& operator=(const ScreenFontDc&) = delete;
    // Null unless the font really is selected, so one test covers both failures and nothing is
    // measured with the context's default font.
    HDC Dc() const { return m_old ? m_dc : nullptr; }

private:
    HDC m_dc;
    HGDIOBJ m_old = nullptr;
};

// Draws every unit at the same point, so that the jamo of a block lie over each other. The options
// must leave out 4 (realized advance), since GDI+ would otherwise read the first position alone
// and advance from it.
void DrawAsCharacters(Graphics& g, const WCHAR* text, int count, const Font* font, const Brush* brush,
                      const PointF& position, INT options)
{
    // A negative count would turn into a huge size in the vectors below.
    if (count <= 0) return;
    std::vector<WORD> units(text, text + count);
    const std::vector<PointF> positions(size_t(count), position);
    g.DrawDriverString(units.data(), INT(count), font, brush, positions.data(), options);
}

int Length(const WCHAR* text)
{
    int n = 0;
    while (text && text[n])
        ++n;
    return n;
}

void DrawPicturePiece(Graphics& g, const CZorTextAnimationPiece& piece, float offsetX, float offsetY)
{
    // Decoded for the pixels its box covers.
    const float x = float(int(std::trunc(piece.originX)) + int(std::trunc(offsetX)));
    // Origin and offset are truncated one by one, which keeps the picture on whole pixels: 10.6
    // with an offset of 0.6 gives 10, not 11.
    const float y = float(int(std::trunc(piece.originY)) + int(std::trunc(offsetY)));
    const RectF dest{x, y, float(piece.width), float(piece.height)};
    UINT w = 0, h = 0;
    // Each side is capped before it becomes a signed LONG; when the raster size cannot be had, 0 x
    // 0 is passed on.
    const SIZE drawn = g.GetRasterSize(dest, w, h)
                           ? SIZE{LONG(std::min<UINT>(w, 32767)), LONG(std::min<UINT>(h, 32767))}
                           : SIZE{0, 0};
    std::shared_ptr<Image> picture;
    // Without a picture the piece stays undrawn. The shared pointer holds the picture until the
    // drawing below is done.
    if (!GetBulletPicture(piece.bullet, picture, drawn) || !picture) return;
    ImageAttributes attributes;
    if (!piece.keepColours) {
        // Every output colour is 0.59 red + 0.3 green + 0.11 blue.
        ColorMatrix grey;
        // Rows are the input channels and columns the output channels, so equal weights in three
        // columns make red, green and blue come out the same. The weights add up to 1, which
        // leaves white white.
        for (int out = 0; out < 3; ++out) {
            grey.m[0][out] = 0.59f;
            grey.m[1][out] = 0.3f;
            grey.m[2][out] = 0.11f;
        }
        // Passes alpha through, so the transparent parts of a picture stay transparent in grey.
        grey.m[3][3] = 1.0f;
        grey.m[4][4] = 1.0f;
        attributes.SetColorMatrix(&grey);
    }
    const RectF source{0, 0, float(picture->GetWidth()), float(picture->GetHeight())};
    g.DrawImage(picture.get(), dest, source, Unit::Pixel, &attributes);
}

void DrawTextLine(Graphics& g, const RuzuTextLine& line, Qel::Gdiplus::ARGB colour, float offsetX,
                  float offsetY)
{
    Pen pen(colour, 1.0f);
    pen.SetWidth(float(line.width));
    const SmoothingMode kept = g.GetSmoothingMode();
    // Without smoothing a thin line is not spread over neighbouring pixel rows. The mode is put
    // back afterwards, because the caller's drawing relies on it.
    g.SetSmoothingMode(SmoothingMode::None);
    g.DrawLine(&pen, float(line.x1) + offsetX, float(line.y1) + offsetY, float(line.x2) + offsetX,
               float(line.y2) + offsetY);
    g.SetSmoothingMode(kept);
}

} // namespace TextPiecePainterImpl

// Draws from back to front: the shadow, the letters, then underline and strike. Exactly one of
// font and lf gets filled, and a null font is what tells the later calls to use lf. The smoothing
// mode and the text hint set here remain on the graphics, so a caller that minds them has to save
// its state.
void DrawTextPiece(Qel::Gdiplus::Graphics* graphics, CZorTextAnimationPiece* piece, int, int fontScale,
                   COLORREF overrideColour, int useOverride, const FaceTableKey& faceKey, float offsetX,
                   float offsetY)
{
    using namespace TextPiecePainterImpl;
    if (!graphics || !piece) return;
    Graphics& g = *graphics;
    // Tested before the text, since a picture is drawn from its bullet and needs no text.
    if (piece->kind == 3) {
        DrawPicturePiece(g, *piece, offsetX, offsetY);
        return;
    }
    if (piece->text.IsEmpty()) return;
    g.SetSmoothingMode(SmoothingMode::AntiAlias);
    g.SetTextRenderingHint(TextRenderingHint::AntiAliasGridFit);

    // The face the text engine chooses for the first unit, or the face an
    // animation put in its place (with the engine's fallback for a face that
    // cannot draw the unit's script).
    const WCHAR first = piece->text[0];
    CQelStringW face;
    // Without a manager the face stays empty unless the override below replaces it.
    if (CZorTextFontManager* manager = TextFontManagerObject())
        RunFaceNameForChar(face, piece->font, manager->GetFaceNameTable(), first, faceKey);
    // A piece of kind 2 keeps the engine's face even when an override is flagged.
    if (piece->kind != 2 && piece->faceFlag) {
        face = piece->overrideFace;
        ReplaceFaceForChar(first, face);
    }

    // In points: 20 at a scale of 90 percent gives 18, and as superscript or subscript 12.
    float size = piece->font.GetSize() * float(fontScale) / 100.0f;
    if (piece->font.IsSuperscript() || piece->font.IsSubscript()) size = size * 2.0f / 3.0f;
    INT style = 0;
    // The flag says that an animation has set the value. It is asked first, so a set value of 0
    // also takes bold away from a run that has it.
    if (piece->boldFlag ? piece->boldValue : piece->font.IsBold()) style |= FontStyleBold;
    if (piece->italicFlag ? piece->italicValue : piece->font.IsItalic()) style |= FontStyleItalic;

    const FontFamily family(face.IsEmpty() ? u"" : face.GetString());
    std::unique_ptr<Font> font;
    LOGFONTW lf{};
    if (family.GetLastStatus() == Status::FontFamilyNotFound || !family.IsAvailable()) {
        // A negative height asks GDI for the em height rather than the cell height. The size loses
        // its fraction first: 11.5 points at 96 dpi gives 11 x 96 / 72, so -15.
        lf.lfHeight = -MulDivRound(LONG(std::trunc(size)), LONG(g.GetDpiY()), 72);
        lf.lfWeight = (style & FontStyleBold) ? 700 : 0;
        lf.lfItalic = (style & FontStyleItalic) ? 1 : 0;
        lf.lfCharSet = 1;
        lf.lfOutPrecision = 0;
        lf.lfQuality = 4;
        // A vertical line turns the font; stacked letters stand upright in it.
        const bool turned = piece->vertical && piece->vertical != kPieceStacked;
        // The @ picks GDI's vertical form of the face, whose East Asian letters lie turned; the
        // 2700 tenths of a degree below then lead the line downward and bring those letters
        // upright.
        std::u16string name = turned ? std::u16string(u"@") : std::u16string();
        name += face.IsEmpty() ? u"" : face.GetString();
        // One unit less than the array holds, so the zero from lf{} stays as the end. With the @
        // in front, a name of 31 units loses its last one.
        name.resize(std::min<size_t>(name.size(), LF_FACESIZE - 1));
        std::copy(name.begin(), name.end(), lf.lfFaceName);
        if (turned) lf.lfEscapement = lf.lfOrientation = 2700;
    } else if (!IsOldHangulOff() && IsHangulJamo(first)) {
        const CQelStringW oldHangul = TextEngineString(IDS_TEXT_FACE_OLD_HANGUL);
        const FontFamily hangul(oldHangul.IsEmpty() ? u"" : oldHangul.GetString());
        font = std::make_unique<Font>(hangul.IsAvailable() ? &hangul : &family, size, style, Unit::Point);
    } else {
        font = std::make_unique<Font>(&family, size, style, Unit::Point);
    }

    // Stacked is asked first, because its value is nonzero too and would pass for plain vertical.
    const INT options = piece->vertical == kPieceStacked ? kPieceStackedTextOptions
                        : piece->vertical                ? kPieceVerticalTextOptions
                                                         : kPieceTextOptions;
    const PointF at{piece->originX + offsetX, piece->originY + offsetY};
    const WCHAR* text = piece->text.GetString();
    const int count = piece->text.GetLength();
    if (piece->effect.kind == 1) {
        // Takes the alpha from the piece, so the shadow fades with its text: colour 0x80FF0000
        // with value 0x404040 gives 0x80404040. The override colour does not reach it.
        const ARGB shadow = (piece->colour & 0xFF000000u) | (piece->effect.value & 0x00FFFFFFu);
        const SolidBrush brush(shadow);
        const PointF moved{at.X + piece->effect.amount, at.Y + piece->effect.amount};
        DrawPieceText(&g, moved, text, font ? nullptr : &lf, count, options, &brush, shadow, font.get(),
                      piece->vertical);
    }
    // The override wins over the effect, and both are opaque; only the piece's own colour brings
    // its alpha along.
    const ARGB main = useOverride               ? Opaque(overrideColour)
                      : piece->effect.kind == 2 ? 0xFFFFFFFFu
                                                : piece->colour;
    // Brush and plain colour are both handed on, since the outline road makes its own brush from
    // the colour.
    const SolidBrush brush(main);
    DrawPieceText(&g, at, text, font ? nullptr : &lf, count, options, &brush, main, font.get(),
                  piece->vertical);

    // The text lines are drawn in the piece's colour (or their own), never
    // in the override colour.
    const bool underline = piece->underlineFlag ? piece->underlineValue != 0 : piece->runUnderline != 0;
    const bool strike = piece->strikeFlag ? piece->strikeValue != 0 : piece->runStrike != 0;
    if (underline)
        DrawTextLine(g, piece->lines[0], piece->underlineColourFlag ? piece->underlineColour : piece->colour,
                     offsetX, offsetY);
    if (strike)
        DrawTextLine(g, piece->lines[1], piece->strikeColourFlag ? piece->strikeColour : piece->colour,
                     offsetX, offsetY);
}

// The options matter to the driver string alone: the jamo road works out its own from the line
// direction, and the outline road needs neither options nor brush.
void DrawPieceText(Qel::Gdiplus::Graphics* graphics, const Qel::Gdiplus::PointF& position, const WCHAR* text,
                   const LOGFONTW* logFont, int count, INT options, const Qel::Gdiplus::Brush* brush,
                   Qel::Gdiplus::ARGB colour, const Qel::Gdiplus::Font* font, int vertical)
{
    using namespace TextPiecePainterImpl;
    if (!graphics || !text || count <= 0) return;
    // This road is not told the count and reads up to the terminating zero, so the text has to be
    // terminated.
    if (!IsOldHangulOff() && font && IsHangulJamo(text[0])) {
        DrawJamoText(CZorTextOldHangulChecker::Instance(), brush, position, graphics, font, text, vertical);
        return;
    }
    if (font) {
        // One position: the glyphs' own advances place the others.
        std::vector<WORD> units(text, text + count);
        // The options must contain 4 (realized advance), as all three kPiece option sets do:
        // without it GDI+ would read one position per unit, beyond the single point passed.
        graphics->DrawDriverString(units.data(), INT(count), font, brush, &position, options);
        return;
    }
    // Every unit of a piece stands at its one position (a piece is one
    // letter or one syllable block).
    const std::vector<PointF> positions(size_t(count), position);
    DrawOutlineText(colour, graphics, logFont, text, count, positions.data(), vertical);
}

// Splits the text into syllable blocks, has the checker turn each into at most three glyph indices
// and draws them as one driver string. Where the table cannot be loaded or a block cannot be
// composed, the text is drawn by character codes instead.
void DrawJamoText(CZorTextOldHangulChecker* checker, const Qel::Gdiplus::Brush* brush,
                  const Qel::Gdiplus::PointF& position, Qel::Gdiplus::Graphics* graphics,
                  const Qel::Gdiplus::Font* font, const WCHAR* text, int vertical)
{
    using namespace TextPiecePainterImpl;
    if (!checker || !graphics || !font || !text) return;
    const INT options = vertical == kPieceStacked ? 2 | 16 : vertical ? 2 : 0;
    const int count = Length(text);
    LOGFONTW lf{};
    if (font->GetLogFontW(graphics, &lf) != Status::Ok || FAILED(checker->LoadCompositionTable(lf)) ||
        !checker->IsLoaded()) {
        // Adds 1 (character map) and 8 to options that hold 2 and 16 at most, so adding equals
        // setting the bits; stacked text gets 27. The 1 is needed because these are characters,
        // not glyph indices.
        DrawAsCharacters(*graphics, text, count, font, brush, position, options + 9);
        return;
    }
    for (int at = 0; at < count;) {
        WCHAR leading = 0, vowel = 0, trailing = 0;
        const int k = QelGetJamoBlock(text + at, count - at, &leading, &vowel, &trailing);
        // A unit that starts no block is stepped over, which also keeps the loop moving.
        if (k <= 0) {
            ++at;
            continue;
        }
        WORD glyphs[3] = {};
        if (!checker->ComposeGlyphs(leading, vowel, trailing, glyphs)) {
            DrawAsCharacters(*graphics, text, count, font, brush, position, options + 9);
            return;
        }
        PointF where = position;
        if (vertical) {
            RectF box;
            // For a box of 20 x 24 at (100, 50) the block is drawn from (87, 68). If it cannot be
            // measured, it is drawn at the position itself.
            if (MeasureJamoText(font, &box, graphics, checker, text + at, k, position, 4))
                where = PointF{position.X - box.Width / 2 - 3, position.Y + box.Height / 2 + 6};
        }
        // 12 leaves out the character map, since the values are glyph indices already. The array
        // holds three, whatever length the block reports.
        graphics->DrawDriverString(glyphs, INT(std::min(k, 3)), font, brush, &where, 12);
        at += k;
    }
}

// Each block measured replaces the box, so the last success stands; when the result is false the
// box is untouched.
bool MeasureJamoText(const Qel::Gdiplus::Font* font, Qel::Gdiplus::RectF* box,
                     Qel::Gdiplus::Graphics* graphics, CZorTextOldHangulChecker* checker, const WCHAR* text,
                     int count, const Qel::Gdiplus::PointF& position, INT options)
{
    using namespace Qel::Gdiplus;
    if (!font || !box || !graphics || !checker || !text) return false;
    Matrix world;
    graphics->GetTransform(&world);
    bool measured = false;
    for (int at = 0; at < count;) {
        WCHAR leading = 0, vowel = 0, trailing = 0;
        const int k = QelGetJamoBlock(text + at, count - at, &leading, &vowel, &trailing);
        if (k <= 0) {
            ++at;
            continue;
        }
        WORD glyphs[3] = {};
        RectF bounds;
        if (checker->ComposeGlyphs(leading, vowel, trailing, glyphs) &&
            graphics->MeasureDriverString(glyphs, INT(std::min(k, 3)), font, &position, options, &world,
                                          &bounds) == Status::Ok) {
            // Only the measured width and height survive: a width of 20 at x 100 gives a left edge
            // of 90, and the top is the position's y.
            bounds.X = position.X - bounds.Width / 2;
            bounds.Y = position.Y;
            *box = bounds;
            measured = true;
        }
        at += k;
    }
    return measured;
}

void DrawOutlineText(Qel::Gdiplus::ARGB colour, Qel::Gdiplus::Graphics* graphics, const LOGFONTW* logFont,
                     const WCHAR* text, int count, const Qel::Gdiplus::PointF* positions, int vertical)
{
    using namespace TextPiecePainterImpl;
    // The call that empties the cache. It has to stand before the guard below, which would turn
    // the same arguments away.
    if (!graphics && !logFont && !positions && (!text || count <= 0)) {
        OutlineCache().clear();
        return;
    }
    if (!graphics || !logFont || !text || !positions || count <= 0) return;
    HFONT font = CreateFontIndirectW(logFont);
    if (!font) return;
    TEXTMETRICW metrics{};
    const bool stacked = vertical == kPieceStacked;
    // Stacked letters stand upright, each centred on its position with its
    // cell's top at it: half its width to the left, its ascent down.
    std::vector<float> halfWidths(stacked ? size_t(count) : 0, 0.0f);
    // The inner scope gives the context back before the font is deleted at the end. If no context
    // can be had, the metrics and half widths stay 0 and the letters are not shifted.
    if (vertical) {
        ScreenFontDc dc(font);
        if (dc.Dc()) {
            (void)GetTextMetricsW(dc.Dc(), &metrics);
            for (int i = 0; i < int(halfWidths.size()); ++i) {
                SIZE extent{};
                if (GetTextExtentPoint32W(dc.Dc(), text + i, 1, &extent))
                    halfWidths[size_t(i)] = float(extent.cx) / 2.0f;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        // The outline is kept relative to the glyph's own origin, so one path serves every
        // position. A blank glyph keeps its empty path and GDI is not asked for it again.
        std::unique_ptr<GraphicsPath>& path = OutlineCache()[OutlineKey(*logFont, text[i])];
        if (!path) {
            // Winding fill keeps overlapping contours solid, where alternate fill would leave
            // holes.
            path = std::make_unique<GraphicsPath>(FillMode::Winding);
            AddGlyphOutline(text[i], path.get(), font);
        }
        graphics->TranslateTransform(positions[i].X, positions[i].Y);
        const SolidBrush brush(colour);
        // In a turned line the ascent points to the right, so half of it, less the internal
        // leading, is taken off to centre the letter: ascent 20 with leading 4 gives -8.
        const float dx = stacked    ? -halfWidths[size_t(i)]
                         : vertical ? -float(metrics.tmAscent - metrics.tmInternalLeading) / 2.0f
                                    : 0.0f;
        const float dy = stacked ? float(metrics.tmAscent) : 0.0f;
        if (vertical) graphics->TranslateTransform(dx, dy);
        graphics->SetSmoothingMode(SmoothingMode::HighQuality);
        graphics->FillPath(&brush, path.get());
        // The shifts are undone by their opposites, so each unit starts from the transform that
        // the caller set.
        if (vertical) graphics->TranslateTransform(-dx, -dy);
        graphics->TranslateTransform(-positions[i].X, -positions[i].Y);
    }
    DeleteObject(font);
}

int GlyphOutlineCacheSize()
{
    return int(TextPiecePainterImpl::OutlineCache().size());
}

// Asks GDI for the size and then for the data, and walks the buffer contour by contour; each
// contour becomes one closed figure. Contours added before an error stay in the path.
int AddGlyphOutline(WCHAR character, Qel::Gdiplus::GraphicsPath* path, HFONT font)
{
    using namespace TextPiecePainterImpl;
    if (!path || !font) return 1;
    ScreenFontDc dc(font);
    if (!dc.Dc()) return 1;
    MAT2 flip{};
    flip.eM11.value = 1;
    flip.eM22.value = -1; // y grows downward
    GLYPHMETRICS metrics{};
    // Cubic curves can go to AddBezier as they are. Both calls must use the same format and
    // matrix, or the size asked for would not fit the data.
    const UINT format = GGO_BEZIER | GGO_UNHINTED;
    const DWORD size = GetGlyphOutlineW(dc.Dc(), character, format, &metrics, 0, nullptr, &flip);
    // GDI_ERROR is the largest DWORD, so it has to be caught before the value is used as a size.
    if (size == GDI_ERROR) return 1;
    if (size == 0) return 0; // a blank glyph has no contour
    std::vector<BYTE> buffer;
    try {
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        return 3;
    }
    if (GetGlyphOutlineW(dc.Dc(), character, format, &metrics, size, buffer.data(), &flip) == GDI_ERROR)
        return 1;
    size_t at = 0;
    while (at + sizeof(TTPOLYGONHEADER) <= size) {
        TTPOLYGONHEADER header;
        // Copied out, since a byte buffer promises no alignment for the structure.
        std::memcpy(&header, buffer.data() + at, sizeof header);
        if (header.dwType != TT_POLYGON_TYPE) return 6;
        // cb counts the header and its curves. A value below the header's size could keep the loop
        // on the spot, and one past the end would read beyond the buffer.
        if (header.cb < sizeof header || at + header.cb > size) return 1;
        const size_t end = at + header.cb;
        path->StartFigure();
        PointF current = FixedPoint(header.pfxStart);
        size_t record = at + sizeof header;
        // The structure declares one point of its own, so its full size would count a point too
        // many; the head is just the two WORDs.
        constexpr size_t kCurveHead = offsetof(TTPOLYCURVE, apfx);
        while (record + kCurveHead <= end) {
            WORD type = 0, points = 0;
            std::memcpy(&type, buffer.data() + record, sizeof type);
            std::memcpy(&points, buffer.data() + record + sizeof(WORD), sizeof points);
            const size_t next = record + kCurveHead + size_t(points) * sizeof(POINTFX);
            // A record that runs past its contour ends the contour, which is still closed below.
            if (next > end) break;
            std::vector<PointF> p(points);
            for (WORD i = 0; i < points; ++i) {
                POINTFX fx;
                std::memcpy(&fx, buffer.data() + record + kCurveHead + i * sizeof(POINTFX), sizeof fx);
                p[i] = FixedPoint(fx);
            }
            bool failed = false;
            if (type == TT_PRIM_LINE) {
                for (WORD i = 0; i < points && !failed; ++i) {
                    failed = path->AddLine(current.X, current.Y, p[i].X, p[i].Y) != Status::Ok;
                    // The end point carries over into the next segment, and into the next record
                    // as well.
                    current = p[i];
                }
            } else if (type == TT_PRIM_CSPLINE) {
                // Each curve takes two control points and an end point and starts where the last
                // one ended: 6 points give two curves.
                for (WORD i = 0; i + 2 < points + 0 && !failed; i += 3) {
                    failed = path->AddBezier(current, p[i], p[i + 1], p[i + 2]) != Status::Ok;
                    current = p[i + 2];
                }
            }
            record = next;
        }
        // GDI does not repeat the start point at the end, so closing draws the last side.
        path->CloseFigure();
        at = end;
    }
    return 0;
}

void RegisterTextPieceRelease()
{
    // Goes through the all-null call that DrawOutlineText answers by clearing its cache.
    SetTextPieceReleaseHook([] { DrawOutlineText(0, nullptr, nullptr, nullptr, 0, nullptr, 0); });
}

} // namespace Stsa

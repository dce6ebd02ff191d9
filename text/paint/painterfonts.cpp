// The painter's fonts, metrics and measuring: the device font of a character
// (kept with its metrics by face, style and size), the GDI font it falls back
// to, character widths and the metrics the layout asks for.
#include "platform/base/error.h"
#include "platform/base/nodestructor.h"
#include "platform/gdiplus/fontcache.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/paint/painterimpl.h"
#include "text/paint/stringboxcache.h"
#include "text/paint/textmetriccache.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Qel::Gdiplus;

namespace {

// One measured face and height. If the font could not be made or read, the metrics are all zero,
// and they are kept like that so the attempt is not repeated for each character.
struct MetricRecord
{
    TEXTMETRICW metrics;
    CQelStringW face;
    // The height as passed to CreateFontW, sign included. GDI takes a positive value as the cell
    // height and a negative one as the character height, so the two are different entries.
    LONG height;
};

std::vector<MetricRecord>& MetricRecords()
{
    // One list for the whole process and without a lock, unlike the widths below, which are kept
    // per thread.
    static QelNoDestructor<std::vector<MetricRecord>> records;
    return *records;
}

// The size is tested with "greater than" before a record is added, so the list can reach 1001
// records. The next request then empties it, even if its record was in there.
constexpr size_t kMaxMetricRecords = 1000;

// The GDI width of one character in a device font, kept per thread by the
// font's family, size, style and unit, the pixel size it is scaled to and
// the font set's generation: each text object measures with a painter of its
// own, and every title of a deck asks for the same bold characters again.
struct GdiWidthKey
{
    std::u16string family;
    float size = 0, pixels = 0;
    INT style = 0;
    int unit = 0;
    WCHAR ch = 0;
    uint64_t generation = 0;
    bool operator==(const GdiWidthKey& o) const
    {
        // The cheap number comparisons come first and the family string last. The sizes are
        // compared exactly, so a zoom that changes the pixel size even slightly gives a new entry.
        return ch == o.ch && size == o.size && pixels == o.pixels && style == o.style && unit == o.unit &&
               generation == o.generation && family == o.family;
    }
};

struct GdiWidthKeyHash
{
    size_t operator()(const GdiWidthKey& k) const
    {
        // The fields that equality compares are mixed in one after the other. Narrowing the
        // generation to size_t can at worst make more collisions, since equality still compares it
        // in full.
        size_t h = std::hash<std::u16string>()(k.family);
        for (const size_t v :
             {size_t(k.ch), size_t(std::hash<float>()(k.size)), size_t(std::hash<float>()(k.pixels)),
              size_t(uint32_t(k.style)), size_t(uint32_t(k.unit)), size_t(k.generation)})
            h = h * 1000003u ^ v;
        return h;
    }
};

std::unordered_map<GdiWidthKey, float, GdiWidthKeyHash>& GdiWidths()
{
    // Kept per thread, so no lock is needed. A thread starts with an empty map.
    thread_local std::unordered_map<GdiWidthKey, float, GdiWidthKeyHash> widths;
    return widths;
}

// When the map is full, GetGdiCharWidth empties it as a whole before adding the next width; there
// is no ageing of single entries.
constexpr size_t kMaxGdiWidths = 4096;

// A GDI font made on the screen's device context, given back on every path.
class ScreenFont
{
public:
    // The class selects the font but does not own it. The caller deletes the font after this
    // object is gone.
    explicit ScreenFont(HFONT font) : m_dc(QelGetScreenDC()), m_font(font)
    {
        if (m_dc && m_font) m_old = SelectObject(m_dc, m_font);
    }
    ~ScreenFont()
    {
        // The old font goes back before the device context is released. GDI does not delete a font
        // that is still selected, so the callers close the scope of this object before
        // DeleteObject.
        if (m_dc && m_old) SelectObject(m_dc, m_old);
        if (m_dc) QelReleaseScreenDC(m_dc);
    }
    ScreenFont(const ScreenFont&) = delete;
    ScreenFont& operator=(const ScreenFont&) = delete;
    // Null when there is no device context or the font could not be selected, so callers need just
    // this one test.
    HDC Dc() const { return m_old ? m_dc : nullptr; }

private:
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_old = nullptr;
};

HFONT MakeMetricFont(LONG height, const CQelStringW& face)
{
    // The height is passed on with its sign. TextMetricCache gets positive heights from this file,
    // so its metrics belong to a font whose whole cell has that height.
    return CreateFontW(height, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.GetString());
}

} // namespace

// ---- TextMetricCache ----

TEXTMETRICW TextMetricCache::Get(const CQelStringW& face, LONG height)
{
    std::vector<MetricRecord>& records = MetricRecords();
    if (records.size() > kMaxMetricRecords) records.clear();
    // Searched from the newest record back, since neighbouring characters tend to ask for the same
    // face and height.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->height == height && it->face == face) return it->metrics;
    MetricRecord record{TEXTMETRICW{}, face, height};
    if (HFONT font = MakeMetricFont(height, face)) {
        {
            // The inner block ends before DeleteObject, so the font is no longer selected when it
            // is deleted.
            ScreenFont screen(font);
            if (screen.Dc()) (void)GetTextMetricsW(screen.Dc(), &record.metrics);
        }
        DeleteObject(font);
    }
    records.push_back(record);
    return record.metrics;
}

size_t TextMetricCache::Size()
{
    return MetricRecords().size();
}

void TextMetricCache::Clear()
{
    MetricRecords().clear();
}

// ---- sizes ----

float CZorTextGdiplusPainter::GetEffectiveFontSize()
{
    Impl& d = *m_impl;
    const RunFontValues& values = RunValues();
    // The zoom is a percentage. An 18 point run at zoom 50 gives 9 points, and 6 if it is
    // superscript or subscript.
    float size = values.size * float(uint32_t(d.zoom)) / 100.0f;
    if (values.raised) size = size * 2.0f / 3.0f;
    return size;
}

float CZorTextGdiplusPainter::GetPixelFontSize()
{
    // Points to pixels at the painter's resolution: 12 points at 96 dpi are 16 pixels. The result
    // keeps its fraction, and callers that need whole pixels cut it off.
    return float(GetDpi()) * GetEffectiveFontSize() / 72.0f;
}

INT CZorTextGdiplusPainter::GetFontStyle()
{
    return RunValues().style;
}

TextPainterRunValues RunValuesOf(const CZorTextFont& font)
{
    TextPainterRunValues values;
    if (font.IsBold()) values.style |= FontStyleBold;
    if (font.IsItalic()) values.style |= FontStyleItalic;
    if (font.IsUnderline()) values.style |= FontStyleUnderline;
    if (font.IsStrikeout()) values.style |= FontStyleStrikeout;
    values.size = font.GetSize();
    // Superscript and subscript share one flag because both shrink the text by the same factor.
    // Which way the text moves is not recorded here.
    values.raised = font.IsSuperscript() || font.IsSubscript();
    return values;
}

const CZorTextGdiplusPainter::RunFontValues& CZorTextGdiplusPainter::RunValues()
{
    // The run font changes only in SetFont, which counts it: its values are
    // read once for every character measured and drawn in it.
    Impl& d = *m_impl;
    RunFontValues& values = d.runValues;
    if (values.known && values.serial == d.runFontSerial) return values;
    // When the values were handed over with the run they are used directly, otherwise they are
    // read from the run font. The serial stored below makes them valid until the next font change.
    const TextPainterRunValues read = d.runKnown ? d.runFontValues : RunValuesOf(*d.runFont);
    values.style = read.style;
    values.size = read.size;
    values.raised = read.raised;
    values.serial = d.runFontSerial;
    values.known = true;
    return values;
}

// ---- font choice ----

TextPainterCharFace& CZorTextGdiplusPainter::CharFace(WCHAR ch)
{
    Impl& d = *m_impl;
    if (!d.charFaces) SelectRunFaces();
    // A small front table of 256 places indexed by the low byte. U+0041 and U+0141 share a place
    // and push each other out; the full map behind it keeps both.
    std::pair<WCHAR, TextPainterCharFace*>& recent = d.charFaces->recent[ch & 0xFF];
    // The pointer is tested first, so that an unused place, whose character is 0, does not match a
    // request for character 0.
    if (recent.second && recent.first == ch) return *recent.second;
    TextPainterCharFace& face = d.charFaces->faces[ch];
    // The place keeps the address of the map's value. The map must therefore leave its values
    // where they are when it grows, as node-based maps do.
    recent = {ch, &face};
    return face;
}

TextPainterCharFace& CZorTextGdiplusPainter::NamedCharFace(WCHAR ch)
{
    Impl& d = *m_impl;
    TextPainterCharFace& face = CharFace(ch);
    if (!face.named) {
        // Without a face table the name stays empty, but it still counts as looked up.
        if (d.table) RunFaceNameForChar(face.name, d.ChoiceRun(), *d.table, ch);
        face.named = true;
        const auto known = std::find(d.faceNames.begin(), d.faceNames.end(), face.name);
        // The id is the position of the name in the painter's list, so characters with equal names
        // get equal ids. It is computed before the append, which may invalidate the iterator; for
        // a new name it equals the old size, which is where the append puts it.
        face.nameId = int(known - d.faceNames.begin());
        if (known == d.faceNames.end()) d.faceNames.push_back(face.name);
    }
    return face;
}

const CQelStringW& CZorTextGdiplusPainter::RunFaceName(WCHAR ch)
{
    return NamedCharFace(ch).name;
}

const TextPainterCharFace* CZorTextGdiplusPainter::TestedCharFace(WCHAR ch)
{
    Impl& d = *m_impl;
    if (!d.table) return nullptr;
    TextPainterCharFace& face = CharFace(ch);
    if (!face.tested) {
        face.fallback = RunNeedsFallback(d.ChoiceRun(), *d.table, ch, face.drawn);
        face.tested = true;
    }
    return &face;
}

bool CZorTextGdiplusPainter::RunFaceBoldStandIn(WCHAR ch)
{
    Impl& d = *m_impl;
    if (!d.table) return false;
    // This also fills in the name on the character's entry; CharFace then returns that same entry
    // for the bold test.
    const CQelStringW& name = RunFaceName(ch);
    TextPainterCharFace& face = CharFace(ch);
    if (!face.boldTested) {
        face.boldStandIn = RunFaceWantsBoldStandIn(d.ChoiceRun(), *d.table, ch, name);
        face.boldTested = true;
    }
    return face.boldStandIn;
}

const TextPainterFamily& CZorTextGdiplusPainter::FamilyNamed(const CQelStringW& name)
{
    auto& families = m_impl->families;
    // Linear search over at most 16 families. The returned reference lasts only until a later call
    // adds a family, since erasing and appending both move the elements.
    for (const TextPainterFamily& known : families)
        if (known.name == name) return known;
    constexpr size_t kMostFamilies = 16;
    if (families.size() >= kMostFamilies) families.erase(families.begin());
    auto family = std::make_unique<FontFamily>(name.IsEmpty() ? u"" : name.GetString());
    // Read while the local pointer still owns the family; the next line moves it into the record.
    const Status status = family->GetLastStatus();
    families.push_back(TextPainterFamily{name, std::move(family), status, {}, Detail::FontSetGeneration()});
    return families.back();
}

namespace {

// Device fonts a painter keeps: the faces of a few scripts, a bullet's face
// and the bold, italic and sized variants of a text's runs.
constexpr size_t kDeviceFonts = 8;

} // namespace

void CZorTextGdiplusPainter::ApplyFormatDirection()
{
    Impl& d = *m_impl;
    // The flags are touched only when the direction has changed since the last call, so this can
    // be called for each character.
    if (d.formatVertical == d.vertical) return;
    INT flags = d.format->GetFormatFlags() & ~StringFormatFlagsDirectionVertical;
    // Both turned and stacked lines set the flag. Code that must tell them apart also compares the
    // painter's direction with the stacked value.
    if (d.vertical) flags |= StringFormatFlagsDirectionVertical;
    d.format->SetFormatFlags(flags);
    d.formatVertical = d.vertical;
}

TextPainterDeviceFont& CZorTextGdiplusPainter::DeviceFontForChar(WCHAR ch)
{
    Impl& d = *m_impl;
    ApplyFormatDirection();
    static const CQelStringW kNoFace;
    const CQelStringW* name = &kNoFace;
    // Underline and strikeout are left out, so an underlined run shares the device font of a plain
    // one.
    INT style = GetFontStyle() & (FontStyleBold | FontStyleItalic);
    if (d.table) {
        TextPainterCharFace& face = NamedCharFace(ch);
        // A missing face whose name gives a heavy weight keeps it in its
        // stand-in.
        if (!face.boldTested) {
            face.boldStandIn = RunFaceWantsBoldStandIn(d.ChoiceRun(), *d.table, ch, face.name);
            face.boldTested = true;
        }
        if (face.boldStandIn) style |= FontStyleBold;
        name = &face.name;
    }
    const float pixels = GetPixelFontSize();
    const uint64_t fontSet = Detail::FontSetGeneration();
    auto& fonts = d.deviceFonts;
    for (size_t i = 0; i < fonts.size(); ++i) {
        TextPainterDeviceFont& kept = *fonts[i];
        // A font built for an earlier font set no longer matches and drops out as newer ones push
        // it back.
        if (kept.style == style && kept.pixels == pixels && kept.fontSet == fontSet && kept.face == *name) {
            // A hit moves to the front and the ones before it move back by one: with A, B, C and a
            // hit on C the order becomes C, A, B. The list thus stays sorted by last use.
            if (i != 0)
                std::rotate(fonts.begin(), fonts.begin() + ptrdiff_t(i), fonts.begin() + ptrdiff_t(i) + 1);
            return *fonts.front();
        }
    }
    auto made = std::make_unique<TextPainterDeviceFont>();
    made->face = *name;
    made->style = style;
    made->pixels = pixels;
    made->fontSet = fontSet;
    // Private faces come from the private-font provider, which this build
    // has none of; every face is an installed one. Without a family of the
    // name the GDI path draws the character (no device font).
    const TextPainterFamily& named = FamilyNamed(made->face);
    // There are three outcomes. A family that is not found leaves the font null, an available one
    // makes the font, and one that exists but is not available is replaced by the generic sans
    // serif.
    if (named.status != Status::FontFamilyNotFound) {
        const FontFamily& family = *named.family;
        if (family.IsAvailable()) {
            made->font = std::make_unique<Font>(&family, pixels, style, Unit::Pixel);
        } else {
            const FontFamily sans = FontFamily::GenericSansSerif();
            made->font = std::make_unique<Font>(&sans, pixels, style, Unit::Pixel);
        }
    }
    // The font used longest ago is destroyed. References and Font pointers from earlier calls stay
    // valid while their entry is kept, since the list holds pointers, but may dangle after a call
    // that makes a new font.
    if (fonts.size() >= kDeviceFonts) fonts.pop_back();
    fonts.insert(fonts.begin(), std::move(made));
    return *fonts.front();
}

Font* CZorTextGdiplusPainter::GetFontForChar(WCHAR ch)
{
    return DeviceFontForChar(ch).font.get();
}

Font* CZorTextGdiplusPainter::GetFontForFace(const CQelStringW& name, WCHAR ch)
{
    Impl& d = *m_impl;
    const int slot = ch == 0xFFFF ? 0 : TextFontSlotOf(ch);
    ApplyFormatDirection();
    // A single font is kept here. The run font serial stands for size and style, so a font change
    // or a new zoom makes it again. The painter owns the result, which lasts until a call with
    // another key.
    if (d.faceFont && name == d.faceFontFace && slot == d.faceFontSlot &&
        d.runFontSerial == d.faceFontRunFontSerial && d.zoom == d.faceFontZoom &&
        d.vertical == d.faceFontVertical)
        return d.faceFont.get();
    const INT style = GetFontStyle() & (FontStyleBold | FontStyleItalic);
    const FontFamily family(name.IsEmpty() ? u"" : name.GetString());
    const FontFamily sans = FontFamily::GenericSansSerif();
    // An unavailable family gives the sans serif font, so unlike GetFontForChar this does not
    // return null for an unknown name.
    d.faceFont = std::make_unique<Font>(family.IsAvailable() ? &family : &sans, GetPixelFontSize(), style,
                                        Unit::Pixel);
    d.faceFontSlot = slot;
    d.faceFontRunFontSerial = d.runFontSerial;
    d.faceFontZoom = d.zoom;
    d.faceFontVertical = d.vertical;
    d.faceFontFace = name;
    return d.faceFont.get();
}

HFONT CZorTextGdiplusPainter::GetGdiFontForChar(WCHAR ch)
{
    Impl& d = *m_impl;
    const int slot = ch == 0xFFFF ? 0 : TextFontSlotOf(ch);
    if (d.gdiFont) {
        const TextPainterCharFace* face = TestedCharFace(ch);
        if (face && !face->fallback && face->drawn == d.gdiFace && slot == d.gdiSlot &&
            d.runFontSerial == d.gdiRunFontSerial && d.zoom == d.gdiZoom && d.vertical == d.gdiVertical)
            return d.gdiFont;
        // The handle given out by an earlier call ends here, so it must no longer be selected in a
        // device context.
        DeleteObject(d.gdiFont);
        d.gdiFont = nullptr;
    }
    LOGFONTW lf{};
    const LONG pixels = LONG(GetPixelFontSize());
    // A negative height asks GDI for the character height without internal leading. The fraction
    // is cut off, so 16.7 becomes -16. Zero would let GDI choose its default size, hence -1 for
    // tiny text.
    lf.lfHeight = pixels != 0 ? -pixels : -1;
    const INT style = GetFontStyle();
    lf.lfWeight = (style & FontStyleBold) ? FW_BOLD : 0;
    lf.lfItalic = (style & FontStyleItalic) ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = 0;
    lf.lfQuality = ANTIALIASED_QUALITY;
    CQelStringW face;
    if (d.table) face = RunFaceName(ch);
    if (d.table && RunFaceBoldStandIn(ch)) lf.lfWeight = FW_BOLD;
    // Kept without the "@" added below, because the next call compares it with the plain name of
    // the character's face.
    const CQelStringW chosen = face;
    // Vertical lines turn the font; stacked letters stand upright in it.
    if ((d.format->GetFormatFlags() & StringFormatFlagsDirectionVertical) &&
        d.vertical != ZorPainterStacked) {
        // On Windows a leading "@" names the vertical variant of a face. The angles are in tenths
        // of a degree, so 2700 turns the line by 270 degrees.
        face = CQelStringW(u"@") + face;
        lf.lfEscapement = lf.lfOrientation = 2700;
    }
    // At most 31 characters are copied. The structure was zeroed, so the last place remains the
    // terminator.
    const int n = std::min(face.GetLength(), int(LF_FACESIZE) - 1);
    std::copy(face.GetString(), face.GetString() + n, lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    // The old font is already gone and the member is null, so a failure leaves no stale handle and
    // the next call tries again.
    if (!font) return nullptr;
    // The GDI font keeps its own key: a device font built since for another
    // character must not make it look current.
    d.gdiFont = font;
    d.gdiSlot = slot;
    d.gdiRunFontSerial = d.runFontSerial;
    d.gdiZoom = d.zoom;
    d.gdiVertical = d.vertical;
    d.gdiFace = chosen;
    return font;
}

// ---- widths ----

int CZorTextGdiplusPainter::GetGdiCharWidth(Font* font, WCHAR first, WCHAR last, float* width)
{
    // The range is inclusive and width must have room for last - first + 1 values. The result is 0
    // on failure, and the output is then not written.
    if (!font || !width || last < first) return 0;
    GdiWidthKey key;
    // Only requests for a single character go through the width cache; ranges are measured each
    // time.
    if (first == last) {
        key = GdiWidthKey{font->FamilyName(),
                          font->GetSize(),
                          GetPixelFontSize(),
                          font->GetStyle(),
                          int(font->GetUnit()),
                          first,
                          uint64_t(Detail::FontSetGeneration())};
        const auto known = GdiWidths().find(key);
        if (known != GdiWidths().end()) {
            *width = known->second;
            return 1;
        }
    }
    HDC dc = QelGetScreenDC();
    if (!dc) return 0;
    int result = 0;
    std::unique_ptr<Graphics> graphics(Graphics::FromHDC(dc));
    LOGFONTW lf{};
    if (graphics && font->GetLogFontW(graphics.get(), &lf) == Status::Ok) {
        // Only a bold font keeps its weight. Otherwise the choice of weight is left to GDI.
        if (!(font->GetStyle() & FontStyleBold)) lf.lfWeight = FW_DONTCARE;
        const LONG h = lf.lfHeight;
        // The device font's GDI font at ten times the height is made once;
        // a font the painter does not keep has one for this call.
        HFONT ownWidthFont = nullptr;
        // Points at the place where the font handle lives: the field of a kept device font if this
        // is one, else the local variable. Creating the font through the pointer then stores it
        // with the right owner.
        HFONT* widthFont = &ownWidthFont;
        for (const auto& kept : m_impl->deviceFonts)
            if (kept->font.get() == font) widthFont = &kept->widthFont;
        if (!*widthFont) {
            LOGFONTW tall = lf;
            // GDI gives whole pixels. Measuring at ten times the height and dividing by ten keeps
            // one decimal place.
            tall.lfHeight = h * 10;
            *widthFont = CreateFontIndirectW(&tall);
        }
        // A height of zero is left out because the scale below divides by it.
        if (*widthFont && h != 0) {
            HGDIOBJ old = SelectObject(dc, *widthFont);
            if (old) {
                std::vector<INT> widths(size_t(last - first) + 1);
                result = GetCharWidthW(dc, first, last, widths.data());
                if (result) {
                    // Makes up for the whole-pixel height of the GDI font. With h at -20, a pixel
                    // size of 20.5 and a measured width of 123, the scale is 1.025 and the result
                    // about 12.6.
                    const float scale = GetPixelFontSize() / float(std::abs(h));
                    for (size_t i = 0; i < widths.size(); ++i)
                        width[i] = scale * (float(widths[i]) / 10.0f);
                    if (first == last) {
                        auto& kept = GdiWidths();
                        if (kept.size() >= kMaxGdiWidths) kept.clear();
                        kept.emplace(std::move(key), width[0]);
                    }
                }
                SelectObject(dc, old);
            }
        }
        // Only the font made for this call is deleted. The width font of a kept device font stays
        // with that device font.
        if (ownWidthFont) DeleteObject(ownWidthFont);
    }
    // The graphics object was made on this device context and has to go before the context is
    // released.
    graphics.reset();
    QelReleaseScreenDC(dc);
    return result;
}

int GetCharWidthFromLogFont(const LOGFONTW& logFont, WCHAR first, WCHAR last, float* width)
{
    if (!width || last < first) return 0;
    LOGFONTW tall = logFont;
    tall.lfHeight = logFont.lfHeight * 10;
    HFONT font = CreateFontIndirectW(&tall);
    if (!font) return 0;
    int result = 0;
    {
        ScreenFont screen(font);
        if (screen.Dc()) {
            std::vector<INT> widths(size_t(last - first) + 1);
            result = GetCharWidthW(screen.Dc(), first, last, widths.data());
            // Measured at ten times the height like GetGdiCharWidth, but rounded to whole pixels:
            // 74 gives 7 and 75 gives 8.
            if (result)
                for (size_t i = 0; i < widths.size(); ++i)
                    width[i] = std::floor(float(widths[i]) / 10.0f + 0.5f);
        }
    }
    DeleteObject(font);
    return result;
}

LONG CZorTextGdiplusPainter::GetInternalLeading(WCHAR ch)
{
    CQelStringW name;
    if (m_impl->table) name = RunFaceName(ch);
    // The height is positive, so it is the cell height, and the leading is that of a font whose
    // cell, not its letters, has the pixel size.
    return TextMetricCache::Get(name, LONG(GetPixelFontSize())).tmInternalLeading;
}

// ---- measuring ----

int CZorTextGdiplusPainter::MeasureCharWithGdi(const WCHAR* text, unsigned count, float size[2])
{
    HFONT font = GetGdiFontForChar(text[0]);
    if (!font) return 0;
    ScreenFont screen(font);
    if (!screen.Dc()) return 0;
    SIZE extent;
    if (!GetTextExtentPoint32W(screen.Dc(), text, int(count), &extent)) return 0;
    LOGFONTW lf;
    // The description is read back from the font itself, so the width below is measured with the
    // same face, weight and angles.
    if (GetObjectW(font, sizeof lf, &lf) != int(sizeof lf)) return 0;
    float width = 0;
    // The width is that of the first character alone; count affects only the extent. If it cannot
    // be measured, the width stays 0 and the call still succeeds.
    GetCharWidthFromLogFont(lf, text[0], text[0], &width);
    size[0] = width;
    // A turned font's extent runs across its height; an upright one's
    // (stacked letters) is its height.
    const bool turned = (m_impl->format->GetFormatFlags() & StringFormatFlagsDirectionVertical) &&
                        m_impl->vertical != ZorPainterStacked;
    size[1] = float(turned ? extent.cx : extent.cy);
    return 1;
}

int CZorTextGdiplusPainter::MeasureCharWithFont(Font* font, const WCHAR* text, unsigned count, float size[2])
{
    // A null font means that no device font exists for the face, and GDI measures instead.
    if (!font) return MeasureCharWithGdi(text, count, size);
    Graphics* g = m_impl->graphics;
    RectF box;
    if (m_impl->vertical == ZorPainterStacked) {
        // Stacked letters advance down the line by their upright cells, as
        // the run draws them: size[1] is the advance, size[0] the width.
        const PointF origin{0, 0};
        constexpr INT kStacked = DriverStringOptionsCmapLookup | DriverStringOptionsVertical |
                                 DriverStringOptionsUpright | DriverStringOptionsRealizedAdvance;
        if (!g || g->MeasureDriverString(reinterpret_cast<const WORD*>(text), INT(count), font, &origin,
                                         kStacked, nullptr, &box) != Status::Ok)
            return 0;
        size[0] = box.Width;
        size[1] = box.Height;
        return 1;
    }
    if (!g || MeasureStringBox(*g, text, INT(count), *font, m_impl->format.get(), box) != Status::Ok)
        return 0;
    float width = box.Width;
    const WCHAR ch = text[0];
    if (count <= 1 && ch == u' ' && (font->GetStyle() & FontStyleBold)) {
        // A bold space advances as a regular one.
        FontFamily family;
        font->GetFamily(&family);
        // Only the bold flag is removed, so a bold italic space is measured in italic. If that
        // fails, the width of the bold space stays.
        const Font regular(&family, font->GetSize(), font->GetStyle() & ~FontStyleBold, font->GetUnit());
        RectF plain;
        if (MeasureStringBox(*g, text, 1, regular, m_impl->format.get(), plain) == Status::Ok)
            width = plain.Width;
    } else if (count <= 1 && ch != u' ' && font->GetStyle() == FontStyleBold) {
        // Reached only when bold is the sole style flag; bold italic keeps the width of the string
        // box, as does a character GDI cannot measure. The height comes from the string box either
        // way.
        float gdi = 0;
        if (GetGdiCharWidth(font, ch, ch, &gdi)) width = gdi;
    }
    size[0] = width;
    size[1] = box.Height;
    return 1;
}

int CZorTextGdiplusPainter::MeasureChars(const WCHAR* text, unsigned count, float size[2])
{
    if (!text || !size || count == 0) return 0;
    // The first character chooses the font for the whole text. A text that mixes faces has to be
    // split by the caller if each part is to be measured in its own.
    Font* font = GetFontForChar(text[0]);
    return MeasureCharWithFont(font, text, count, size);
}

bool CZorTextGdiplusPainter::GetMeasureContext(TextMeasureContext& out)
{
    // The measures read the run font, the face choice of its characters
    // (table, font set, language, key), the zoom, the line direction and
    // the format's flags, and the graphics' units and resolution.
    static const char kGdiplusMeasures = 0;
    const Impl& d = *m_impl;
    if (!d.graphics || !d.format) return false;
    const FaceChoiceStamp stamp = FaceChoiceStamp::Of(d.table);
    // The address of the static serves as a unique mark for measures from this painter; the
    // character stored there is not read.
    out.kind = &kGdiplusMeasures;
    out.table = stamp.table;
    out.generation = stamp.generation;
    out.fontSet = stamp.fontSet;
    out.language = stamp.language;
    out.key = d.key;
    out.zoom = d.zoom;
    out.vertical = d.vertical;
    // The vertical flag is masked out because ApplyFormatDirection sets it only when a font is
    // asked for, so it can lag behind. The direction itself is already in the field above.
    out.formatFlags = d.format->GetFormatFlags() & ~StringFormatFlagsDirectionVertical;
    out.pageUnit = int(d.graphics->GetPageUnit());
    out.pageScale = d.graphics->GetPageScale();
    out.dpiX = d.graphics->GetDpiX();
    out.dpiY = d.graphics->GetDpiY();
    return true;
}

int CZorTextGdiplusPainter::MeasureString(const CQelStringW& text, float size[2])
{
    return MeasureChars(text.GetString(), unsigned(text.GetLength()), size);
}

int CZorTextGdiplusPainter::MeasureBounds(const WCHAR* text, unsigned count, float size[2])
{
    if (!text || !size || count == 0) return 0;
    Font* font = GetFontForChar(text[0]);
    Graphics* g = m_impl->graphics;
    RectF box;
    // The plain string box, without the bold corrections of MeasureCharWithFont. There is no GDI
    // fallback either, so a character without a device font gives 0.
    if (!font || !g || MeasureStringBox(*g, text, INT(count), *font, m_impl->format.get(), box) != Status::Ok)
        return 0;
    size[0] = box.Width;
    size[1] = box.Height;
    return 1;
}

float CZorTextGdiplusPainter::MeasureKerning(WCHAR first, WCHAR second)
{
    Graphics* g = m_impl->graphics;
    if (!g || m_impl->vertical != ZorPainterHorizontal) return 0;
    // Both characters in one face: the first's face and style, then the
    // second's font (asking for it may make it and retire the first's).
    const TextPainterDeviceFont& one = DeviceFontForChar(first);
    // Copied, not referenced: if the list is full, the next call can destroy the entry this name
    // belongs to.
    const CQelStringW face = one.face;
    const INT style = one.style;
    const TextPainterDeviceFont& other = DeviceFontForChar(second);
    // Characters that end up in different faces or styles, or without a device font, get no
    // kerning.
    if (!other.font || other.face != face || other.style != style) return 0;
    float adjustment = 0;
    return g->MeasureKerning(first, second, other.font.get(), &adjustment) == Status::Ok ? adjustment : 0;
}

int CZorTextGdiplusPainter::MeasureGlyphBox(Font* font, RectF* out, WCHAR ch, const PointF& position,
                                            int flags)
{
    if (!out) return 0;
    if (font) {
        Graphics* g = m_impl->graphics;
        // The driver string call reads this value as a character only if flags contain the
        // character map lookup; otherwise it is taken as a glyph index.
        const WORD glyph = ch;
        return g && g->MeasureDriverString(&glyph, 1, font, &position, flags, nullptr, out) == Status::Ok ? 1
                                                                                                          : 0;
    }
    HFONT gdi = GetGdiFontForChar(ch);
    if (!gdi) return 0;
    ScreenFont screen(gdi);
    if (!screen.Dc()) return 0;
    TEXTMETRICW tm;
    SIZE extent;
    if (!GetTextMetricsW(screen.Dc(), &tm) || !GetTextExtentPoint32W(screen.Dc(), &ch, 1, &extent)) return 0;
    // Upright letters in a vertical line are centred on x. Turned ones swap width and height and
    // move left by half the ascent without leading: ascent 13 and leading 3 give 5. In a
    // horizontal line y is the baseline, so y 100 and ascent 12 put the top at 88.
    if ((flags & DriverStringOptionsVertical) && (flags & DriverStringOptionsUpright))
        *out = RectF{position.X - float(extent.cx) * 0.5f, position.Y, float(extent.cx), float(extent.cy)};
    else if (flags & DriverStringOptionsVertical)
        *out = RectF{position.X - float(tm.tmAscent - tm.tmInternalLeading) * 0.5f, position.Y,
                     float(extent.cy), float(extent.cx)};
    else
        *out = RectF{position.X, position.Y - float(tm.tmAscent), float(extent.cx), float(extent.cy)};
    return 1;
}

// ---- metrics ----

WORD CZorTextGdiplusPainter::GetFontPixelHeight()
{
    // The fraction is cut off and not rounded, so 16.7 pixels give 16.
    return WORD(LONG(GetPixelFontSize()));
}

float CZorTextGdiplusPainter::GetLineHeight()
{
    // A fixed ratio of about 1.2 that does not depend on the face: 20 pixels give a line of about
    // 24.02.
    return GetPixelFontSize() * 2460.0f / 2048.0f;
}

namespace {

// The family a metric comes from: the installed family of the name, else
// the family the font was made with.
FontFamily MetricFamily(const CQelStringW& name, const Font* font)
{
    FontFamily family(name.IsEmpty() ? u"" : name.GetString());
    // If the name is not installed and there is no font either, the returned family is
    // unavailable, so callers must test it before they rely on its values.
    if (!family.IsAvailable() && font) font->GetFamily(&family);
    return family;
}

const TextPainterFamily::Cell& CellOf(const TextPainterFamily& named, INT style)
{
    // The design values of a family are read once per style and kept with it. The family pointer
    // must not be null, and the returned reference lasts only until another style is added.
    for (const TextPainterFamily::Cell& cell : named.cells)
        if (cell.style == style) return cell;
    const FontFamily& family = *named.family;
    named.cells.push_back(TextPainterFamily::Cell{style, family.GetEmHeight(style),
                                                  family.GetCellAscent(style), family.GetCellDescent(style)});
    return named.cells.back();
}

} // namespace

SHORT CZorTextGdiplusPainter::CellMetric(WCHAR ch, bool ascent)
{
    CQelStringW name;
    if (m_impl->table) name = RunFaceName(ch);
    const INT style = GetFontStyle();
    Font* font = GetFontForChar(ch);
    const FontFamily family = MetricFamily(name, font);
    const WORD em = family.GetEmHeight(style);
    // An em height of zero would be the divisor below, so the metric is given as 0.
    if (family.IsAvailable() && em == 0) return 0;
    // Scales design units to the font's size and cuts off the fraction: size 20, cell ascent 1854
    // and em 2048 give 18.1, returned as 18.
    if (font && family.IsAvailable())
        return SHORT(font->GetSize() * (ascent ? family.GetCellAscent(style) : family.GetCellDescent(style)) /
                     em);
    // Without a device font or an available family the value comes from GDI. The negative height
    // asks for the character height. The metrics start at zero, so a failed read gives 0.
    HFONT gdi = CreateFontW(-LONG(GetPixelFontSize()), 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                            0, name.GetString());
    if (!gdi) return 0;
    TEXTMETRICW tm{};
    {
        ScreenFont screen(gdi);
        if (screen.Dc()) (void)GetTextMetricsW(screen.Dc(), &tm);
    }
    DeleteObject(gdi);
    return SHORT(ascent ? tm.tmAscent : tm.tmDescent);
}

SHORT CZorTextGdiplusPainter::GetAscent(WCHAR ch)
{
    return CellMetric(ch, true);
}

SHORT CZorTextGdiplusPainter::GetDescent(WCHAR ch)
{
    return CellMetric(ch, false);
}

int CZorTextGdiplusPainter::GetFontMetrics(WCHAR ch, float* ascent, float* descent, float* lineHeight)
{
    // The metrics of a device font are read once for the run font's style
    // flags: the layout asks for every character it places.
    const INT style = GetFontStyle();
    TextPainterDeviceFont& device = DeviceFontForChar(ch);
    // The device font ignores underline and strikeout, but the style used for the metrics includes
    // them. The values are therefore read again when only those flags differ.
    if (!device.metricsKnown || device.metricsStyle != style) {
        const CQelStringW& name = device.face;
        Font* font = device.font.get();
        const LONG h = LONG(device.pixels);
        device.cellKnown = false;
        if (font) {
            // The installed family of the name, else the font's own.
            const TextPainterFamily& named = FamilyNamed(name);
            if (named.family && named.family->IsAvailable()) {
                const TextPainterFamily::Cell& cell = CellOf(named, style);
                // With an em height of zero cellKnown stays false, and the end of the method then
                // works with the caller's values.
                if (cell.em != 0) {
                    device.ascent = cell.ascent * font->GetSize() / cell.em;
                    device.descent = cell.descent * font->GetSize() / cell.em;
                    device.cellKnown = true;
                }
            } else {
                const FontFamily family = MetricFamily(name, font);
                const WORD em = family.GetEmHeight(style);
                if (em != 0) {
                    device.ascent = family.GetCellAscent(style) * font->GetSize() / em;
                    device.descent = family.GetCellDescent(style) * font->GetSize() / em;
                    device.cellKnown = true;
                }
            }
            // Height and name are those of the device font, so the leading comes from the same
            // shared cache that GetInternalLeading uses.
            device.leading = TextMetricCache::Get(name, h).tmInternalLeading;
        } else {
            // No device font exists, so all the values come from one GDI font with h as its cell
            // height. If it cannot be made or read, they are zero and count as known.
            HFONT gdi =
                CreateFontW(h, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, name.GetString());
            TEXTMETRICW tm{};
            if (gdi) {
                {
                    ScreenFont screen(gdi);
                    if (screen.Dc()) (void)GetTextMetricsW(screen.Dc(), &tm);
                }
                DeleteObject(gdi);
            }
            device.ascent = float(tm.tmAscent);
            device.descent = float(tm.tmDescent);
            device.cellKnown = true;
            device.leading = tm.tmInternalLeading;
        }
        device.metricsStyle = style;
        device.metricsKnown = true;
    }
    // Ascent and descent are inputs as well as outputs. When the cell is not known, the caller's
    // values are used, so they must be set before the call.
    float a = ascent ? *ascent : 0, dsc = descent ? *descent : 0;
    if (device.cellKnown) {
        a = device.ascent;
        dsc = device.descent;
    }
    const LONG leading = device.leading;
    if (lineHeight) *lineHeight = GetLineHeight();
    // The leading is taken off the ascent only. An ascent of 18.1 with a leading of 3 is reported
    // as 15.1, and the returned leading lets the caller add it back.
    if (ascent) *ascent = a - float(leading);
    if (descent) *descent = dsc;
    return int(leading);
}

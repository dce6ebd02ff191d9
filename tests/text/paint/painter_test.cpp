// The text painter on bitmaps of the drawing layer, with faces the font
// rules map: Arial (drawn by Liberation Sans, the same metrics), Malgun
// Gothic (NanumGothic), MS Gothic (Noto Sans CJK JP).
#include "text/paint/textgdipluspainter.h"

#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/fontcache.h"
#include "platform/gdiplus/gdi.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/text.h"
#include "platform/win/dc.h"
#include "shape/style/shapesurface.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/oldhangul.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"
#include "text/model/textparadata.h"
#include "text/paint/textmetriccache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Qel::Gdiplus;

namespace {

// Opens the protected font and drawing operations to the tests.
class TestPainter : public CZorTextGdiplusPainter
{
public:
    using CZorTextGdiplusPainter::CZorTextGdiplusPainter;
    using CZorTextGdiplusPainter::DrawGlyphPaths;
    using CZorTextGdiplusPainter::GetFontForChar;
    using CZorTextGdiplusPainter::GetGdiFontForChar;
};

struct Faces
{
    const char16_t* latin = u"Arial";
    const char16_t* eastAsian = u"";
    const char16_t* complex = u"";
    const char16_t* symbol = u"";
};

class Painter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        key.values[0] = 0x7E57;
        table.EnsureKey(key);
        Reset(0);
    }
    void TearDown() override
    {
        painter.reset();
        graphics.reset();
        table.RemoveKey(key);
    }
    void Reset(DWORD options)
    {
        painter.reset();
        graphics.reset(Graphics::FromImage(&bitmap));
        graphics->Clear(0xFFFFFFFF);
        painter = std::make_unique<TestPainter>(graphics.get(), &table, options, 0);
        painter->SetFaceTableKey(key);
        painter->SetBrush(new SolidBrush(0xFF000000));
    }
    CZorTextFont RunFont(float points, Faces faces = {})
    {
        CZorTextFont font;
        font.SetFaceIndex(
            WORD(InternFaceNames(CQelStringW(faces.symbol), CQelStringW(faces.latin),
                                 CQelStringW(faces.eastAsian), CQelStringW(faces.complex), table, key)));
        font.SetSize(points);
        return font;
    }
    ARGB At(int x, int y)
    {
        graphics->Flush();
        ARGB c = 0;
        bitmap.GetPixel(x, y, &c);
        return c;
    }
    // Dark pixels in the columns [x0, x1).
    int Ink(int x0, int x1)
    {
        int n = 0;
        for (int y = 0; y < int(bitmap.GetHeight()); ++y)
            for (int x = x0; x < x1; ++x)
                n += RedOf(At(x, y)) < 128;
        return n;
    }
    std::vector<ARGB> Pixels()
    {
        std::vector<ARGB> out;
        for (int y = 0; y < int(bitmap.GetHeight()); ++y)
            for (int x = 0; x < int(bitmap.GetWidth()); ++x)
                out.push_back(At(x, y));
        return out;
    }
    void Draw(const std::u16string& text, const std::vector<TextPointF>& at)
    {
        painter->DrawRun(CQelStringW(text.c_str()), 0, int(text.size()), at.data());
    }

    FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
    FaceTableKey key;
    Bitmap bitmap{200, 60};
    std::unique_ptr<Graphics> graphics;
    std::unique_ptr<TestPainter> painter;
};

} // namespace

TEST_F(Painter, SizesAndMetricsFollowTheRunFontAndTheZoom)
{
    // Arial's design: em 2048, cell ascent 1854, descent 434, line spacing
    // 2355, "A" advancing 1366.
    struct Case
    {
        float points;
        int zoom;
        bool superscript;
        WORD pixels;
        float lineHeight;
        SHORT ascent, descent;
    } cases[] = {
        {12, 100, false, 16, 19.21875f, 14, 3},
        {12, 200, false, 32, 38.4375f, 28, 6},
        {18, 100, true, 16, 19.21875f, 14, 3}, // two thirds of the size
        {10, 150, false, 20, 24.0234375f, 18, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points * 1000 + float(c.zoom));
        CZorTextFont font = RunFont(c.points);
        if (c.superscript) font.SetSuperscript(true, 30);
        painter->SetFont(font);
        painter->SetZoom(c.zoom);
        EXPECT_EQ(painter->GetFontPixelHeight(), c.pixels);
        EXPECT_FLOAT_EQ(painter->GetLineHeight(), c.lineHeight);
        EXPECT_EQ(painter->GetAscent(u'A'), c.ascent);
        EXPECT_EQ(painter->GetDescent(u'A'), c.descent);
        float size[2];
        ASSERT_EQ(painter->MeasureChars(u"A", 1, size), 1);
        EXPECT_NEAR(size[0], 1366.0 * c.pixels / 2048, 1e-3);
        EXPECT_NEAR(size[1], 2355.0 * c.pixels / 2048, 1e-3);
    }
    // Metrics without the internal leading, which comes from the GDI font of
    // a 16-pixel cell (its em is 14 pixels).
    painter->SetFont(RunFont(12));
    painter->SetZoom(100);
    float ascent = 0, descent = 0, line = 0;
    EXPECT_EQ(painter->GetFontMetrics(u'A', &ascent, &descent, &line), 2);
    EXPECT_NEAR(ascent, 1854.0 * 16 / 2048 - 2, 1e-4);
    EXPECT_NEAR(descent, 434.0 * 16 / 2048, 1e-4);
    EXPECT_FLOAT_EQ(line, 19.21875f);
    float box[2];
    ASSERT_EQ(painter->MeasureBounds(u"AA", 2, box), 1);
    EXPECT_NEAR(box[0], 2 * 1366.0 * 16 / 2048, 1e-3);
}

TEST_F(Painter, MetricsStayTheFacesOwnFromPainterToPainter)
{
    // A painter takes over the families the one before it made while the
    // installed fonts stay, else makes them anew; whichever made them, a
    // run's metrics and measures are its face's.
    struct Metrics
    {
        float ascent = 0, descent = 0, line = 0, advance = 0;
        bool operator==(const Metrics&) const = default;
    };
    auto metricsOf = [&](const Faces& faces) {
        painter->SetFont(RunFont(12, faces));
        Metrics m;
        painter->GetFontMetrics(u'A', &m.ascent, &m.descent, &m.line);
        float size[2] = {0, 0};
        EXPECT_EQ(painter->MeasureChars(u"A", 1, size), 1);
        m.advance = size[0];
        return m;
    };
    Faces gothic;
    gothic.latin = u"MS Gothic";
    const Metrics arial = metricsOf({});
    const Metrics other = metricsOf(gothic);
    // Arial's design: em 2048, cell ascent 1854 (less the internal leading),
    // descent 434, "A" advancing 1366, on a 16-pixel em.
    EXPECT_NEAR(arial.ascent, 1854.0 * 16 / 2048 - 2, 1e-4);
    EXPECT_NEAR(arial.descent, 434.0 * 16 / 2048, 1e-4);
    EXPECT_NEAR(arial.advance, 1366.0 * 16 / 2048, 1e-3);
    ASSERT_FALSE(arial == other);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The last round's painter comes after the installed fonts changed.
        if (round == 2) Qel::Gdiplus::Detail::FontSetChanged();
        Reset(0);
        EXPECT_TRUE(metricsOf(gothic) == other);
        EXPECT_TRUE(metricsOf({}) == arial);
    }
}

TEST_F(Painter, BoldCharactersMeasureAsTheirFacesAdvance)
{
    // DejaVu Sans: a regular space advances 651 units, a bold one wider.
    CZorTextFont font = RunFont(12, Faces{u"DejaVu Sans"});
    font.SetBold(true);
    painter->SetFont(font);
    float size[2];
    ASSERT_EQ(painter->MeasureChars(u" ", 1, size), 1);
    EXPECT_NEAR(size[0], 651.0 * 16 / 2048, 1e-3);
    // Bold "A" of Arial: the GDI width at ten times the size (1479 units to
    // 116 at 160 pixels), scaled back; bold italic: the measured box.
    font = RunFont(12);
    font.SetBold(true);
    painter->SetFont(font);
    ASSERT_EQ(painter->MeasureChars(u"A", 1, size), 1);
    EXPECT_NEAR(size[0], 11.6f, 1e-4);
    font.SetItalic(true);
    painter->SetFont(font);
    ASSERT_EQ(painter->MeasureChars(u"A", 1, size), 1);
    EXPECT_NEAR(size[0], 1479.0 * 16 / 2048, 1e-3);
}

TEST_F(Painter, AMissingFaceKeepsTheWeightItsNameGives)
{
    // "Arial Black" is not installed and falls back to the face the desktop
    // draws for it: it is drawn bold, as wide as that face in bold and wider
    // than it plain.
    const auto width = [&](const CZorTextFont& font) {
        painter->SetFont(font);
        float size[2] = {0, 0};
        EXPECT_EQ(painter->MeasureChars(u"m", 1, size), 1);
        return size[0];
    };
    const auto standIn = [](const char16_t* face) {
        CQelStringW out;
        FaceFallbackName(FontSlotLatin, CQelStringW(face), out);
        return std::u16string(out.GetString(), size_t(out.GetLength()));
    };
    const std::u16string blackStandIn = standIn(u"Arial Black");
    ASSERT_FALSE(blackStandIn.empty());
    const float black = width(RunFont(24, Faces{u"Arial Black"}));
    const float plain = width(RunFont(24, Faces{blackStandIn.c_str()}));
    CZorTextFont bold = RunFont(24, Faces{blackStandIn.c_str()});
    bold.SetBold(true);
    EXPECT_GT(black, plain);
    EXPECT_NEAR(black, width(bold), 0.5f);
    // A face whose name gives no weight is drawn as its run says.
    const std::u16string unknownStandIn = standIn(u"Unknown Face Sans");
    EXPECT_NEAR(width(RunFont(24, Faces{u"Unknown Face Sans"})),
                width(RunFont(24, Faces{unknownStandIn.c_str()})), 0.5f);
}

TEST_F(Painter, TheDeviceFontIsReusedWhileFaceRunFontAndZoomStay)
{
    painter->SetFont(RunFont(12, Faces{u"Arial", u"Malgun Gothic"}));
    Font* a = painter->GetFontForChar(u'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(painter->GetFontForChar(u'B'), a);
    EXPECT_EQ(a->FamilyName(), u"Arial");
    Font* hangul = painter->GetFontForChar(0xAC00);
    ASSERT_NE(hangul, nullptr);
    EXPECT_EQ(hangul->FamilyName(), u"Malgun Gothic");
    painter->SetZoom(200);
    Font* zoomed = painter->GetFontForChar(0xAC00);
    ASSERT_NE(zoomed, nullptr);
    EXPECT_FLOAT_EQ(zoomed->GetSize(), 32);
}

TEST_F(Painter, TheDeviceFontFollowsEveryChangeOfTheRunFont)
{
    // Back and forth between two sizes and two faces: each device font is of
    // the run font set last, also when an earlier run font comes back.
    struct Case
    {
        float points;
        const char16_t* face;
        float pixels;
    } cases[] = {
        {12, u"Arial", 16}, {18, u"Arial", 24},           {12, u"Arial", 16},
        {12, u"Arial", 16}, {12, u"Times New Roman", 16}, {18, u"Arial", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        painter->SetFont(RunFont(c.points, Faces{c.face}));
        Font* font = painter->GetFontForChar(u'A');
        ASSERT_NE(font, nullptr);
        EXPECT_FLOAT_EQ(font->GetSize(), c.pixels);
        EXPECT_EQ(font->FamilyName(), c.face);
    }
}

TEST_F(Painter, KeptDeviceFontsAndTheirMetricsStayThoseOfTheirFaceStyleAndSize)
{
    // Back and forth between faces, scripts, styles, sizes and zooms in one
    // painter: each character's device font and metrics are those a new
    // painter gives it, and a combination met again gets its font back.
    struct Step
    {
        float points;
        bool bold;
        int zoom;
        WCHAR ch;
        const char16_t* family;
        float pixels;
    } steps[] = {
        {12, false, 100, u'A', u"Arial", 16},
        {12, false, 100, 0xAC00, u"Malgun Gothic", 16},
        {12, true, 100, u'A', u"Arial", 16},
        {18, false, 100, u'A', u"Arial", 24},
        {12, false, 200, u'A', u"Arial", 32},
        {12, false, 100, u'B', u"Arial", 16},
        {12, false, 100, 0xAC01, u"Malgun Gothic", 16},
        {12, true, 100, u'B', u"Arial", 16},
        {18, false, 100, 0xAC00, u"Malgun Gothic", 24},
    };
    const Faces faces{u"Arial", u"Malgun Gothic"};
    const auto fontOf = [&](const Step& step) {
        CZorTextFont font = RunFont(step.points, faces);
        font.SetBold(step.bold);
        return font;
    };
    struct Metrics
    {
        float ascent = 0, descent = 0, line = 0;
        int leading = 0;
        bool operator==(const Metrics&) const = default;
    };
    const auto metricsOf = [](TestPainter& p, WCHAR ch) {
        Metrics m;
        m.leading = p.GetFontMetrics(ch, &m.ascent, &m.descent, &m.line);
        return m;
    };
    std::vector<Metrics> fresh;
    for (const Step& step : steps) {
        TestPainter other(graphics.get(), &table, 0, 0);
        other.SetFaceTableKey(key);
        other.SetFont(fontOf(step));
        other.SetZoom(step.zoom);
        fresh.push_back(metricsOf(other, step.ch));
    }
    std::vector<Font*> fonts;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(i);
        painter->SetFont(fontOf(step));
        painter->SetZoom(step.zoom);
        Font* font = painter->GetFontForChar(step.ch);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->FamilyName(), step.family);
        EXPECT_FLOAT_EQ(font->GetSize(), step.pixels);
        EXPECT_EQ((font->GetStyle() & FontStyleBold) != 0, step.bold);
        EXPECT_TRUE(metricsOf(*painter, step.ch) == fresh[i]);
        fonts.push_back(font);
    }
    // "B" in Arial at 16 plain and bold, "\uAC01" in Malgun Gothic at 16:
    // the fonts made for "A" and "\uAC00" earlier.
    EXPECT_EQ(fonts[5], fonts[0]);
    EXPECT_EQ(fonts[6], fonts[1]);
    EXPECT_EQ(fonts[7], fonts[2]);
}

TEST_F(Painter, RunFontsMeasureAlikeWhetherSetFirstBackAgainOrHandedToTheNextPainter)
{
    // Fonts that differ in each value the painter reads, and one that differs
    // only in a value it does not (the spacing): going back and forth in one
    // painter, then in the next painter (which starts with the run fonts the
    // one before set), each measures as in a painter it is the only font of.
    const auto variant = [&](int i) {
        CZorTextFont font = RunFont(i == 5 ? 18.0f : 12.0f, i == 8 ? Faces{u"Times New Roman"} : Faces{});
        if (i == 1) font.SetBold(true);
        if (i == 2) font.SetItalic(true);
        if (i == 3) font.SetSuperscript(true, 30);
        if (i == 4) font.SetSubscript(true, -25);
        if (i == 6) font.SetLanguage(u"ja-JP");
        if (i == 7) font.SetCharSpacing(300); // read by the layout only
        return font;
    };
    constexpr int kVariants = 9;
    struct Measures
    {
        float width = 0, height = 0, ascent = 0, descent = 0, line = 0;
        int leading = 0;
        WORD pixels = 0;
        bool operator==(const Measures&) const = default;
    };
    const auto measure = [](TestPainter& p) {
        Measures m;
        float size[2] = {0, 0};
        EXPECT_EQ(p.MeasureChars(u"Ag", 2, size), 1);
        m.width = size[0];
        m.height = size[1];
        m.leading = p.GetFontMetrics(u'A', &m.ascent, &m.descent, &m.line);
        m.pixels = p.GetFontPixelHeight();
        return m;
    };
    std::vector<Measures> alone;
    for (int i = 0; i < kVariants; ++i) {
        TestPainter only(graphics.get(), &table, 0, 0);
        only.SetFaceTableKey(key);
        only.SetFont(variant(i));
        alone.push_back(measure(only));
    }
    EXPECT_FALSE(alone[1] == alone[0]);
    EXPECT_FALSE(alone[3] == alone[0]);
    EXPECT_FALSE(alone[5] == alone[0]);
    EXPECT_TRUE(alone[7] == alone[0]);
    const int order[] = {0, 1, 0, 2, 3, 0, 4, 5, 7, 6, 0, 8, 1, 7, 3, 8, 2, 6, 4, 5, 0};
    for (int round = 0; round < 2; ++round) {
        Reset(0); // the next painter
        for (const int i : order) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", variant " << i);
            painter->SetFont(variant(i));
            EXPECT_TRUE(measure(*painter) == alone[size_t(i)]);
        }
    }
    // The spacing changes nothing the painter keeps: the device font stays.
    painter->SetFont(variant(0));
    Font* plain = painter->GetFontForChar(u'A');
    painter->SetFont(variant(7));
    EXPECT_EQ(painter->GetFontForChar(u'A'), plain);
}

TEST_F(Painter, AFontNamingNoFaceSetKeepsItsOwnFacesBesideOneNamingTheFirst)
{
    // A font without a face-set index is drawn in the default face; one
    // naming set 0 (its other indexes read the same) in that set's faces.
    // Their characters' faces are found apart, in one painter and in the
    // next one it hands them to.
    const CZorTextFont named = RunFont(40, Faces{u"DejaVu Serif"});
    if (named.GetFaceIndex() != 0) GTEST_SKIP() << "the key's first face set was interned elsewhere";
    CZorTextFont unnamed = named;
    unnamed.Remove(ZorFontKey::FaceIndex);
    const auto width = [&](const CZorTextFont& font) {
        painter->SetFont(font);
        float size[2] = {0, 0};
        EXPECT_EQ(painter->MeasureChars(u"imWa", 4, size), 1);
        return size[0];
    };
    const float namedWidth = width(named);
    Reset(0);
    const float unnamedWidth = width(unnamed);
    ASSERT_NE(namedWidth, unnamedWidth);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(width(named), namedWidth);
        EXPECT_EQ(width(unnamed), unnamedWidth);
        EXPECT_EQ(width(named), namedWidth);
        Reset(0);
    }
}

TEST_F(Painter, AShortRunAfterALongOneDrawsOnlyItsOwnGlyphs)
{
    painter->SetFont(RunFont(12));
    std::vector<TextPointF> at;
    for (float x = 10; x < 190; x += 20)
        at.push_back(TextPointF{x, 40});
    Draw(std::u16string(at.size(), u'I'), at);
    EXPECT_GT(Ink(150, 200), 0);
    graphics->Clear(0xFFFFFFFF);
    Draw(u"II", {{10, 40}, {30, 40}});
    EXPECT_GT(Ink(10, 40), 0);
    EXPECT_EQ(Ink(45, 200), 0);
}

TEST_F(Painter, GdiFallbackFontsAndGlyphOutlines)
{
    painter->SetFont(RunFont(12));
    for (int vertical : {0, 1}) {
        painter->SetVertical(vertical);
        painter->GetFontForChar(u'A'); // sets the format's direction
        HFONT font = painter->GetGdiFontForChar(u'A');
        ASSERT_NE(font, nullptr);
        LOGFONTW lf;
        ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), int(sizeof lf));
        EXPECT_EQ(lf.lfHeight, -16);
        EXPECT_EQ(std::u16string(lf.lfFaceName), vertical ? u"@Arial" : u"Arial");
        EXPECT_EQ(lf.lfEscapement, vertical ? 2700 : 0);
    }
    painter->SetVertical(0);
    painter->GetFontForChar(u'I');

    // An outline of "I": one figure filling the stem, from the cap height
    // (above the baseline, y up to -11.5 at 16 pixels) down to it.
    HFONT gdi = painter->GetGdiFontForChar(u'I');
    GraphicsPath path(FillMode::Winding);
    ASSERT_EQ(AddGlyphOutlineToPath(gdi, u'I', &path), 0);
    RectF bounds;
    path.GetBounds(&bounds);
    EXPECT_NEAR(bounds.Y, -1409.0 * 16 / 2048, 0.1);
    EXPECT_NEAR(bounds.Y + bounds.Height, 0, 0.1);
    EXPECT_GT(bounds.Width, 1);
    EXPECT_EQ(AddGlyphOutlineToPath(gdi, u'I', nullptr), 2);

    // Filled at the positions, twice (the outlines are kept).
    const TextPointF at[] = {{20, 30}, {60, 30}};
    painter->DrawGlyphPaths(u"II", 2, at);
    painter->DrawGlyphPaths(u"II", 2, at);
    EXPECT_GT(Ink(20, 26), 10);
    EXPECT_GT(Ink(60, 66), 10);
    EXPECT_EQ(Ink(30, 56), 0);
}

TEST_F(Painter, TextMetricCacheEmptiesWhenItOutgrowsAThousandRecords)
{
    TextMetricCache::Clear();
    for (LONG h = 1; h <= 1001; ++h)
        TextMetricCache::Get(CQelStringW(u"Arial"), h);
    EXPECT_EQ(TextMetricCache::Size(), 1001u);
    EXPECT_EQ(TextMetricCache::Get(CQelStringW(u"Arial"), 16).tmHeight, 16);
    EXPECT_EQ(TextMetricCache::Size(), 1u);
    TextMetricCache::Clear();
}

TEST_F(Painter, BrushesTakeThePaintersTransparency)
{
    struct Case
    {
        int transparency;
        ARGB colour;
        ARGB expected;
    } cases[] = {
        {0, 0x80FF0000, 0x80FF0000},
        {100, 0x80FF0000, 0x4EFF0000}, // alpha 128 x 155 / 255 = 78
        {100, 0xFF00FF00, 0x9B00FF00}, // opaque: 155
        {255, 0xFF0000FF, 0x000000FF},
    };
    for (const Case& c : cases) {
        painter->SetTransparency(c.transparency);
        painter->SetBrush(new SolidBrush(c.colour));
        auto* solid = dynamic_cast<SolidBrush*>(painter->GetBrush());
        ASSERT_NE(solid, nullptr);
        EXPECT_EQ(solid->GetColor(), c.expected) << c.transparency;
    }
    // A null brush leaves the brush; a gradient keeps its colours.
    Brush* current = painter->GetBrush();
    painter->SetBrush(nullptr);
    EXPECT_EQ(painter->GetBrush(), current);
    auto* gradient = new LinearGradientBrush(PointF{0, 0}, PointF{10, 0}, 0x80FF0000, 0x800000FF);
    painter->SetBrush(gradient);
    EXPECT_EQ(painter->GetBrush(), gradient);
}

TEST_F(Painter, ClipRectanglesIntersectUntilNothingIsLeft)
{
    const RECT a{0, 0, 10, 10}, b{20, 20, 30, 30}, c{40, 0, 50, 10};
    painter->SetClipRect(&a);
    painter->SetClipRect(&b);
    EXPECT_TRUE(graphics->IsClipEmpty());
    painter->SetClipRect(&c);
    RectF bounds;
    graphics->GetClipBounds(&bounds);
    EXPECT_FLOAT_EQ(bounds.X, 40);
    EXPECT_FLOAT_EQ(bounds.Width, 10);
    painter->ResetClip();
    EXPECT_FALSE(graphics->IsClipEmpty());
}

TEST_F(Painter, InkOutsideTheClipRectangleIsCutUntilTheClipIsRestored)
{
    // Which of the points the fill reached (black) and which it did not.
    const auto expectInk = [&](std::initializer_list<std::pair<POINT, bool>> probes) {
        for (const auto& [at, ink] : probes)
            EXPECT_EQ(At(at.x, at.y), ink ? 0xFF000000u : 0xFFFFFFFFu) << at.x << "," << at.y;
    };
    painter->SaveClip();
    const RECT clip{10, 10, 20, 20};
    painter->SetClipRect(&clip);
    painter->FillRectangle(0, 0, 30, 30, 0xFF000000, 0);
    expectInk({{{15, 15}, true}, {{5, 15}, false}, {{25, 15}, false}, {{15, 25}, false}});
    painter->RestoreClip();
    painter->FillRectangle(0, 0, 30, 30, 0xFF000000, 0);
    EXPECT_EQ(At(25, 25), 0xFF000000u);

    // The rectangle turns with the text: a quarter turn about (40, 15) puts
    // (30..50, 10..20) on the columns 35..45 and the rows 5..25.
    graphics->Clear(0xFFFFFFFF);
    const POINT centre{40, 15};
    painter->SetRotation(90, &centre);
    painter->SaveClip();
    const RECT wide{30, 10, 50, 20};
    painter->SetClipRect(&wide);
    painter->ResetRotations();
    painter->FillRectangle(0, 0, 80, 40, 0xFF000000, 0);
    expectInk({{{40, 7}, true}, {{40, 23}, true}, {{32, 15}, false}, {{48, 15}, false}});
    painter->RestoreClip();
}

TEST_F(Painter, FilledRectanglesRoundZoomedCoordinatesAwayFromZero)
{
    // Zoom 150: -3 becomes -4.5, drawn from -5; 3 becomes 4.5, drawn from 5.
    painter->SetZoom(150);
    painter->SetOriginF(20, 0);
    painter->FillRectangle(-3, 0, 2, 2, 0xFF000000, 0);
    painter->FillRectangle(3, 0, 2, 2, 0xFF000000, 0);
    EXPECT_EQ(At(14, 1), 0xFFFFFFFFu);
    EXPECT_EQ(At(15, 1), 0xFF000000u);
    EXPECT_EQ(At(17, 1), 0xFF000000u);
    EXPECT_EQ(At(18, 1), 0xFFFFFFFFu);
    EXPECT_EQ(At(24, 1), 0xFFFFFFFFu);
    EXPECT_EQ(At(25, 1), 0xFF000000u);
    EXPECT_EQ(At(27, 1), 0xFF000000u);
    EXPECT_EQ(At(28, 1), 0xFFFFFFFFu);
    EXPECT_EQ(graphics->GetSmoothingMode(), SmoothingMode::AntiAlias); // restored

    // The underline goes through the same zoom and origin.
    painter->SetZoom(200);
    painter->SetOriginF(0, 0);
    const POINT from{10, 20}, to{50, 20};
    SolidBrush black(0xFF000000);
    painter->DrawUnderline(&from, &to, &black, 1);
    EXPECT_LT(std::min(RedOf(At(60, 39)), RedOf(At(60, 40))), 128);
    EXPECT_EQ(At(60, 20), 0xFFFFFFFFu);
}

TEST_F(Painter, RotationsTurnTheBaseFirstThenTheRotation)
{
    // A 4-pixel square at (10, 10); turned a quarter about (30, 30), then a
    // quarter about (60, 20): its centre (12, 12) goes to (48, 12), then to
    // (68, 8).
    const POINT base{30, 30}, centre{60, 20};
    painter->SetBaseRotation(90, &base);
    painter->SetRotation(90, &centre);
    EXPECT_EQ(painter->GetRotation(), 90);
    POINT got;
    EXPECT_EQ(painter->GetRotationCentre(&got)->x, 60);
    painter->FillRectangle(10, 10, 4, 4, 0xFF000000, 0);
    EXPECT_EQ(At(68, 8), 0xFF000000u);
    EXPECT_EQ(At(12, 12), 0xFFFFFFFFu);
    EXPECT_EQ(painter->ResetRotations(), 0);
    painter->FillRectangle(10, 10, 4, 4, 0xFF000000, 0);
    EXPECT_EQ(At(12, 12), 0xFF000000u);
    // The device's own offset is replaced, and given back.
    POINT old;
    painter->SetDeviceOffset(&old, 7, 9);
    EXPECT_EQ(old.x, 0);
    painter->GetDeviceOffset(&got);
    EXPECT_EQ(got.x, 7);
    EXPECT_EQ(got.y, 9);
}

TEST_F(Painter, PicturesDrawInGreyByLuminanceAndZeroSizedOnesNotAtAll)
{
    Bitmap green(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            green.SetPixel(x, y, 0xFF00FF00);
    Image* holder = &green;
    graphics->SetPixelOffsetMode(PixelOffsetMode::HighQuality);
    const RECT rect{0, 0, 10, 10};
    painter->DrawImage(&holder, &rect, 1);
    // Green weighs 0.59.
    const ARGB grey = At(5, 5);
    EXPECT_NEAR(RedOf(grey), 150, 2);
    EXPECT_NEAR(GreenOf(grey), 150, 2);
    EXPECT_EQ(graphics->GetPixelOffsetMode(), PixelOffsetMode::HighQuality);
    EXPECT_EQ(graphics->GetTextRenderingHint(), TextRenderingHint::AntiAliasGridFit);

    Bitmap empty(0, 0);
    Image* none = &empty;
    graphics->SetInterpolationMode(InterpolationMode::NearestNeighbor);
    const RECT other{20, 0, 30, 10};
    painter->DrawImage(&none, &other, 0);
    EXPECT_EQ(At(25, 5), 0xFFFFFFFFu);
    EXPECT_EQ(graphics->GetInterpolationMode(), InterpolationMode::NearestNeighbor);
}

// A picture bullet is drawn from the picture the source gives, as DrawImage
// draws it; without a source (or a picture) nothing is drawn.
TEST_F(Painter, BulletPicturesComeFromTheSourceAndWithoutOneNothingDraws)
{
    struct Restore
    {
        TextBulletPictureSource source = GetTextBulletPictureSource();
        ~Restore() { SetTextBulletPictureSource(source); }
    } restore;
    const CZorTextBulletRecord bullet;
    const RECT rect{0, 0, 10, 10};
    SetTextBulletPictureSource(nullptr);
    painter->DrawPicture(bullet, &rect, 0);
    EXPECT_EQ(At(5, 5), 0xFFFFFFFFu);

    SetTextBulletPictureSource(
        [](const CZorTextBulletRecord&, const SIZE&, std::shared_ptr<Image>&) { return false; });
    painter->DrawPicture(bullet, &rect, 0);
    EXPECT_EQ(At(5, 5), 0xFFFFFFFFu);

    SetTextBulletPictureSource([](const CZorTextBulletRecord&, const SIZE&, std::shared_ptr<Image>& out) {
        auto blue = std::make_shared<Bitmap>(2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                blue->SetPixel(x, y, 0xFF0000FF);
        out = std::move(blue);
        return true;
    });
    painter->DrawPicture(bullet, &rect, 0);
    EXPECT_EQ(At(5, 5), 0xFF0000FFu);
    // Grey draws it by luminance, as DrawImage does.
    const RECT other{20, 0, 30, 10};
    painter->DrawPicture(bullet, &other, 1);
    EXPECT_EQ(RedOf(At(25, 5)), GreenOf(At(25, 5)));
    EXPECT_LT(RedOf(At(25, 5)), 128);
}

TEST_F(Painter, InvertedMarksUndoThemselves)
{
    const RECT box{10, 10, 20, 20};
    EXPECT_EQ(painter->InvertRectangle(&box), 0);
    EXPECT_EQ(At(10, 10), 0xFF000000u);
    EXPECT_EQ(At(19, 19), 0xFF000000u);
    EXPECT_EQ(At(20, 20), 0xFFFFFFFFu);
    painter->InvertRectangle(&box);
    EXPECT_EQ(At(15, 15), 0xFFFFFFFFu);
    // Without a pen: a pixel less on the right and bottom.
    painter->InvertRectangleInterior(&box);
    EXPECT_EQ(At(10, 10), 0xFF000000u);
    EXPECT_EQ(At(19, 15), 0xFFFFFFFFu);
    painter->InvertRectangleInterior(&box);
    const POINT from{30, 5}, to{40, 5};
    EXPECT_EQ(painter->InvertLine(&from, &to), 1);
    EXPECT_EQ(At(30, 5), 0xFF000000u);
    EXPECT_EQ(At(40, 5), 0xFFFFFFFFu);
    const POINT dots{30, 8}, dotsEnd{40, 8};
    painter->DrawDottedXorLine(&dots, &dotsEnd);
    EXPECT_EQ(At(30, 8), 0xFF5A5A5Au);
    EXPECT_EQ(At(31, 8), 0xFFFFFFFFu);
}

// The selection of turned text turns with it: a wide flat mark turned a
// quarter about its centre stands tall, and a second inversion undoes it.
TEST_F(Painter, InvertedMarksOfTurnedTextTurnWithIt)
{
    const RECT box{20, 20, 60, 30};
    const POINT centre{40, 25};
    painter->SetRotation(90, &centre);
    painter->InvertRectangle(&box);
    // Turned, the mark covers x 35..45 and y 5..45.
    EXPECT_EQ(At(40, 8), 0xFF000000u);
    EXPECT_EQ(At(40, 42), 0xFF000000u);
    EXPECT_EQ(At(25, 25), 0xFFFFFFFFu);
    EXPECT_EQ(At(50, 25), 0xFFFFFFFFu);
    painter->InvertRectangle(&box);
    EXPECT_EQ(At(40, 8), 0xFFFFFFFFu);
    EXPECT_EQ(At(40, 25), 0xFFFFFFFFu);
    // A base rotation turns it too.
    painter->ResetRotations();
    painter->SetBaseRotation(90, &centre);
    painter->InvertRectangleInterior(&box);
    EXPECT_EQ(At(40, 8), 0xFF000000u);
    EXPECT_EQ(At(25, 25), 0xFFFFFFFFu);
    painter->ResetRotations();
}

TEST_F(Painter, SmallTextIsDrawnWithTheClearTypeHintAndLeavesTheUsualOne)
{
    const std::vector<TextPointF> at = {{10, 40}};
    struct Case
    {
        float points;
        DWORD options;
        TextRenderingHint after;
    } cases[] = {
        {12, 0, TextRenderingHint::AntiAliasGridFit},
        {16, 0, TextRenderingHint::SingleBitPerPixel},
        {12, ZorPainterKeepTextHint, TextRenderingHint::SingleBitPerPixel},
    };
    for (const Case& c : cases) {
        Reset(c.options);
        painter->SetFont(RunFont(c.points));
        graphics->SetTextRenderingHint(TextRenderingHint::SingleBitPerPixel);
        Draw(u"A", at);
        EXPECT_EQ(graphics->GetTextRenderingHint(), c.after) << c.points;
        EXPECT_GT(Ink(10, 30), 0);
    }
}

TEST_F(Painter, ABackslashIsDrawnAsABackslash)
{
    // Arial draws a yen sign too; the backslash stays what it is.
    painter->SetFont(RunFont(20, Faces{u"Arial", u"MS Gothic"}));
    const std::vector<TextPointF> at = {{10, 40}};
    Draw(u"\\", at);
    const std::vector<ARGB> backslash = Pixels();
    Reset(0);
    painter->SetFont(RunFont(20, Faces{u"Arial", u"MS Gothic"}));
    Draw(u"\u00A5", at);
    EXPECT_NE(Pixels(), backslash);
    Reset(0);
    const FontFamily arial(u"Arial");
    const Font font(&arial, 20.0f * 96 / 72, FontStyleRegular, Unit::Pixel);
    const PointF point{10, 40};
    SolidBrush black(0xFF000000);
    const WORD slash = u'\\';
    graphics->SetTextRenderingHint(TextRenderingHint::AntiAliasGridFit);
    graphics->DrawDriverString(&slash, 1, &font, &black, &point, DriverStringOptionsCmapLookup);
    EXPECT_EQ(Pixels(), backslash);
}

TEST_F(Painter, ACharacterTheRunsFaceLacksIsDrawnByACoveringFace)
{
    // The run names only Arial, which has no Hangul.
    painter->SetFont(RunFont(12));
    CQelStringW face;
    RunFaceNameForChar(face, RunFont(12), table, 0xAC00, key);
    EXPECT_FALSE(face.IsEqual(u"Arial"));
    float size[2];
    ASSERT_EQ(painter->MeasureChars(u"\uAC00", 1, size), 1);
    EXPECT_GT(size[0], 12);
    Draw(u"A\uAC00", {{10, 40}, {60, 40}});
    EXPECT_GT(Ink(10, 22), 5);
    EXPECT_GT(Ink(60, 76), 20);
}

TEST_F(Painter, AMissingFaceIsSubstitutedOnceNotForEveryCharacter)
{
    // Measuring and drawing text in a face that is not installed asks the
    // font rules for its stand-in as often for 20,000 characters as for 20.
    const std::u16string words = u"The quick brown fox ";
    const auto substitutions = [&](const char16_t* face, int repeats) {
        std::u16string text;
        for (int i = 0; i < repeats; ++i)
            text += words;
        const uint64_t before = FontSubstitutionCount();
        painter->SetFont(RunFont(12, Faces{face}));
        float size[2];
        EXPECT_EQ(painter->MeasureChars(text.c_str(), int(text.size()), size), 1);
        Draw(text, std::vector<TextPointF>(text.size(), TextPointF{10, 40}));
        return FontSubstitutionCount() - before;
    };
    substitutions(u"Painter Test Absent Face Zero", 1); // what any first text asks
    const uint64_t shortText = substitutions(u"Painter Test Absent Face One", 1);
    const uint64_t longText = substitutions(u"Painter Test Absent Face Two", 1000);
    EXPECT_GT(shortText, 0u);
    EXPECT_LE(shortText, 8u);
    EXPECT_EQ(longText, shortText);
    EXPECT_GT(Ink(0, 200), 0);
}

// A painter hands the faces it found for characters to the next painter of
// the key; a face set changed in place between them is seen by the next.
TEST_F(Painter, FacesFoundGoToTheNextPainterOnlyWhileTheTableStays)
{
    const CZorTextFont serif = RunFont(40, Faces{u"DejaVu Serif"});
    const CZorTextFont sans = RunFont(40, Faces{u"DejaVu Sans"});
    const auto width = [&](const CZorTextFont& font) {
        painter->SetFont(font);
        float size[2] = {0, 0};
        EXPECT_EQ(painter->MeasureChars(u"imWa", 4, size), 1);
        return size[0];
    };
    const float serifWidth = width(serif), sansWidth = width(sans);
    ASSERT_NE(serifWidth, sansWidth);
    Reset(0);
    EXPECT_EQ(width(serif), serifWidth);

    Reset(0);
    table.EntryAt(serif.GetFaceIndex(), key)->faces[FontSlotLatin] = CQelStringW(u"DejaVu Sans");
    EXPECT_EQ(width(serif), sansWidth);
    // The same within one painter: a change after it found the faces.
    table.EntryAt(serif.GetFaceIndex(), key)->faces[FontSlotLatin] = CQelStringW(u"DejaVu Serif");
    EXPECT_EQ(width(serif), serifWidth);
}

TEST_F(Painter, AnOldHangulBlockStaysWholeAtItsPosition)
{
    if (IsOldHangulOff()) GTEST_SKIP() << "the old-Hangul face is not installed";
    painter->SetFont(RunFont(14, Faces{u"Arial", u"Malgun Gothic"}));
    // Its three jamo are given far apart: the syllable is drawn at the
    // first position, nothing at the others.
    Draw(u"x\u1112\u119E\u11AB", {{5, 40}, {30, 40}, {90, 40}, {150, 40}});
    EXPECT_GT(Ink(5, 15), 0);
    EXPECT_GT(Ink(30, 55), 20);
    EXPECT_EQ(Ink(60, 200), 0);
}

TEST_F(Painter, StringsAndPositionedStringsGoThroughTheZoom)
{
    painter->SetFont(RunFont(12));
    painter->SetZoom(200);
    EXPECT_EQ(painter->DrawString(5, 5, CQelStringW(u"I")), 1); // drawn from (10, 10)
    EXPECT_EQ(Ink(0, 10), 0);
    EXPECT_GT(Ink(10, 20), 10);
    EXPECT_EQ(painter->DrawString(5, 5, CQelStringW(u"")), 0);
    const std::vector<TextXPosition> xs = {{40, 0}, {70, 0}};
    painter->DrawPositionedString(0, 20, &xs, CQelStringW(u"II")); // at 80 and 140
    EXPECT_GT(Ink(80, 90), 10);
    EXPECT_GT(Ink(140, 150), 10);
    EXPECT_EQ(Ink(100, 130), 0);
}

namespace {

// A window layer whose windows draw into one bitmap.
int g_gets = 0, g_releases = 0;
Graphics* g_window = nullptr;

HDC FakeGetDC(HWND window)
{
    if (!window) return nullptr;
    ++g_gets;
    return g_window->GetHDC();
}

int FakeReleaseDC(HWND, HDC dc)
{
    ++g_releases;
    g_window->ReleaseHDC(dc);
    return 1;
}

} // namespace

TEST_F(Painter, PaintersGiveBackWhatTheirDeviceKindHolds)
{
    g_gets = g_releases = 0;
    Bitmap windowBitmap(20, 20);
    std::unique_ptr<Graphics> windowGraphics(Graphics::FromImage(&windowBitmap));
    g_window = windowGraphics.get();
    QelSetWindowDCProvider(FakeGetDC, FakeReleaseDC);
    const HWND window = reinterpret_cast<HWND>(std::uintptr_t(0x1000));
    std::unique_ptr<CZorTextGdiplusPainter> onWindow = CreateWindowTextPainter(window, &table);
    ASSERT_NE(onWindow, nullptr);
    EXPECT_EQ(onWindow->GetDeviceKind(), ZorPainterOnWindow);
    EXPECT_EQ(g_gets, 1);
    EXPECT_EQ(g_releases, 0);
    onWindow.reset();
    EXPECT_EQ(g_releases, 1);
    QelSetWindowDCProvider(nullptr, nullptr);
    g_window = nullptr;

    // The screen's painter measures.
    std::unique_ptr<CZorTextGdiplusPainter> screen = CreateWindowTextPainter(nullptr, &table);
    ASSERT_NE(screen, nullptr);
    screen->SetFaceTableKey(key);
    screen->SetFont(RunFont(12));
    float size[2];
    EXPECT_EQ(screen->MeasureChars(u"A", 1, size), 1);
    screen.reset();
    EXPECT_EQ(CreateDcTextPainter(nullptr, &table), nullptr);

    // A surface's painter borrows its graphics.
    Qel::Shape::Surface surface(Qel::Shape::Render::SizeI{20, 20}, Qel::Shape::PointF{0, 0}, nullptr,
                                nullptr);
    std::unique_ptr<CZorTextGdiplusPainter> onSurface = CreateSurfaceTextPainter(surface, &table, 0, 0);
    ASSERT_NE(onSurface, nullptr);
    EXPECT_EQ(onSurface->GetDeviceKind(), ZorPainterOnSurface);
    onSurface.reset();
    ASSERT_NE(surface.GetImpl(), nullptr);
    Qel::Shape::Render::SolidBrush red(Qel::Shape::Render::ResolvedColor::FromRgb(255, 0, 0));
    EXPECT_TRUE(surface.GetImpl()->FillRect(Qel::Shape::OptRect{1, 0, 0, 5, 5}, red.GetImpl()));
}

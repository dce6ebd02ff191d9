// The drawing pass on a painter that records what it is asked to draw, over
// text laid out with exact metrics (12 points: Latin 8 pixels, East-Asian 16,
// lines 20).
#include "text/edit/textdrawer.h"

#include "platform/gdiplus/brush.h"
#include "shape/form/formsloader.h"
#include "shape/form/shapeengine.h"
#include "shape/style/theme.h"
#include "tests/text/layout/layoutfixture.h"
#include "text/model/texteffective.h"
#include "text/model/texthyperlink.h"
#include "text/model/textrangedata.h"

#include <gtest/gtest.h>

namespace {

struct DrawnRun
{
    std::u16string text;
    std::vector<TextPointF> at;
    DWORD argb = 0;
    CZorTextFont font;
};

struct DrawnLine
{
    POINT from, to;
    int width;
    bool strike;
};

struct DrawerRecordingPainter final : FixedMetricsPainter
{
    std::unique_ptr<Qel::Gdiplus::Brush> brush;
    float origin[2] = {0, 0};
    std::vector<DrawnRun> runs;
    std::vector<DrawnLine> lines;
    std::vector<RECT> inverted;
    std::vector<RECT> clips;
    int savedClips = 0;

    void SetClipRect(const RECT* rect) override { clips.push_back(*rect); }
    void SaveClip() override { ++savedClips; }
    void RestoreClip() override { --savedClips; }
    void SetBrush(Qel::Gdiplus::Brush* b) override { brush.reset(b); }
    void SetOriginF(float x, float y) override
    {
        origin[0] = x;
        origin[1] = y;
    }
    DWORD BrushColour() const
    {
        const auto* solid = dynamic_cast<const Qel::Gdiplus::SolidBrush*>(brush.get());
        return solid ? solid->GetColor() : 0;
    }
    void DrawRun(const CQelStringW& run, int start, int count, const TextPointF* positions) override
    {
        DrawnRun r{std::u16string(run.GetString() + start, size_t(count)), {}, BrushColour(), font};
        for (int i = 0; i < count; ++i)
            r.at.push_back({positions[i].x + origin[0], positions[i].y + origin[1]});
        runs.push_back(r);
    }
    void DrawUnderline(const POINT* from, const POINT* to, Qel::Gdiplus::Brush*, int width) override
    {
        lines.push_back({*from, *to, width, false});
    }
    void DrawStrikethrough(const POINT* from, const POINT* to, Qel::Gdiplus::Brush*, int width) override
    {
        lines.push_back({*from, *to, width, true});
    }
    int InvertRectangle(const RECT* rect) override
    {
        inverted.push_back(*rect);
        return 0;
    }
};

// The shape engine and its default theme for the time of a test.
struct ScopedShapeEngine
{
    ScopedShapeEngine()
    {
        Qel::Shape::ShapeEngine::Instance()->Initialize(Qel::Memory::SharePtr<Qel::Shape::FormsLoader>(),
                                                        914400.0f, CQelStringW(), nullptr);
    }
    ~ScopedShapeEngine() { Qel::Shape::ShapeEngine::Instance()->Uninitialize(); }
};

// A laid-out text drawn on a recording painter.
struct DrawnText : LaidOutText
{
    ScopedShapeEngine engine;
    DrawerRecordingPainter drawing;
    Qel::Memory::SharePtr<Qel::Shape::Theme> theme = Qel::Shape::GetDefaultTheme();

    void Draw(const CZorTextSelection* selection = nullptr, DWORD flags = 0,
              const TextSingleColour& single = TextSingleColour())
    {
        drawing.runs.clear();
        drawing.lines.clear();
        drawing.inverted.clear();
        TextDrawColours colours;
        colours.theme = theme.Get();
        DrawTextObject(*text, *CZorTextDrawer::Instance(), drawing, selection, colours, 0, flags, nullptr,
                       single);
    }
    std::vector<std::u16string> Texts() const
    {
        std::vector<std::u16string> out;
        for (const DrawnRun& r : drawing.runs)
            out.push_back(r.text);
        return out;
    }
};

CZorTextFont Coloured(CZorTextFont font, bool underline = false)
{
    if (underline) font.SetInt(ZorFontKey::Underline, 1, PARAM_LONG);
    return font;
}

TEST(TextDrawer, CapitalsAreDrawnAsTheLayoutMeasuredThem)
{
    const auto locale = UsEnglish();
    DrawnText t;
    t.Set(u"Big cat|all caps");
    CZorTextFont small = RunFont(12);
    small.SetCaps(ZorCapsSmall);
    t.SetFont(0, 7, small);
    CZorTextFont all = RunFont(12);
    all.SetCaps(ZorCapsAll);
    t.SetFont(8, 8, all);
    t.Format(400);
    t.Draw();
    // Small capitals: capitals at full size, the other letters as capitals
    // at four fifths of it, in pieces of one size; all capitals in one piece.
    EXPECT_EQ(t.Texts(), (std::vector<std::u16string>{u"B", u"IG", u" ", u"CAT", u"ALL CAPS"}));
    ASSERT_EQ(t.drawing.runs.size(), 5u);
    EXPECT_FLOAT_EQ(t.drawing.runs[0].font.GetSize(), 12.0f);
    EXPECT_FLOAT_EQ(t.drawing.runs[1].font.GetSize(), 12.0f * ZorSmallCapsScale);
    EXPECT_FLOAT_EQ(t.drawing.runs[4].font.GetSize(), 12.0f);
    // Each at the box the layout gave it: B 8 wide, I and G 6.4.
    EXPECT_FLOAT_EQ(t.drawing.runs[1].at[0].x, 8.0f);
    EXPECT_FLOAT_EQ(t.drawing.runs[1].at[1].x, 14.4f);
    EXPECT_FLOAT_EQ(t.drawing.runs[2].at[0].x, 20.8f);
    EXPECT_FLOAT_EQ(t.drawing.runs[3].at[0].x, 28.8f);
    EXPECT_FLOAT_EQ(t.drawing.runs[3].font.GetSize(), 12.0f * ZorSmallCapsScale);
}

TEST(TextDrawer, RunsFollowFormatsTabsAndLines)
{
    const auto locale = UsEnglish();
    DrawnText t;
    t.Set(u"ab\tcd ef\u000Bgh");
    CZorTextFont bold = RunFont(12);
    bold.SetBold(true);
    t.SetFont(3, 1, bold); // "c"
    t.Format(400);
    t.Draw();
    // Tabs are drawn as spaces and end a run; a format change starts one; a
    // line break ends its line and is not drawn.
    EXPECT_EQ(t.Texts(), (std::vector<std::u16string>{u"ab", u" ", u"c", u"d ef", u"gh"}));
    // Glyphs stand at their boxes on the baseline (0.85 of the line height),
    // placed in the frame: the text origin is the frame's corner.
    EXPECT_EQ(t.drawing.runs[0].at[1].x, 8.0f);
    EXPECT_EQ(t.drawing.runs[0].at[1].y, 17.0f);
    EXPECT_EQ(t.drawing.runs[2].at[0].x, 94.0f); // after the tab stop
    EXPECT_TRUE(t.drawing.runs[2].font.IsBold());
    EXPECT_EQ(t.drawing.runs[4].at[0].y, 37.0f); // the second line
    // Text is black by default.
    EXPECT_EQ(t.drawing.runs[0].argb, 0xFF000000u);

    // Moved with the frame and its anchoring.
    t.Body(ZorBodyKey::Anchor, ZorAnchorBottom);
    t.text->GetDrawAttribute()->pixelFrame = RECT{100, 50, 500, 450};
    CZorTextFormater::Instance()->Format(t.text.get(), &t.painter, 1, 1, 0);
    t.Draw();
    EXPECT_EQ(t.drawing.runs[0].at[0].x, 100.0f);
    EXPECT_EQ(t.drawing.runs[0].at[0].y, 450.0f - 40 + 17);
}

TEST(TextDrawer, UnderlinesJoinAndHyperlinksAreUnderlined)
{
    const auto locale = UsEnglish();
    DrawnText t;
    t.Set(u"abcdef");
    CZorTextFont under = Coloured(RunFont(12), true);
    t.SetFont(0, 4, under);
    t.text->GetString()->At(2).SetBrush(CZorTextBrush(Qel::Shape::Color::FromRgb(200, 0, 0)));
    t.text->GetString()->At(3).SetBrush(CZorTextBrush(Qel::Shape::Color::FromRgb(200, 0, 0)));
    t.Format(400);
    t.Draw();
    // Two underlined runs of two colours make one unbroken underline at 0.95
    // of the line height; thickness 1 + 20 / 40.
    ASSERT_EQ(t.drawing.lines.size(), 2u);
    EXPECT_EQ(t.drawing.lines[0].from.x, 0);
    EXPECT_EQ(t.drawing.lines[0].to.x, 16);
    EXPECT_EQ(t.drawing.lines[1].from.x, 16);
    EXPECT_EQ(t.drawing.lines[1].to.x, 32);
    EXPECT_EQ(t.drawing.lines[0].from.y, 19);
    EXPECT_EQ(t.drawing.lines[0].width, 1);
    EXPECT_EQ(t.drawing.runs[1].argb, 0xFFC80000u);

    // A hyperlink is underlined whatever its font says, in the theme's
    // hyperlink colour; a strike-through runs at 0.6 of the line height.
    t.Set(u"ab cd");
    CZorTextFont strike = RunFont(12);
    strike.SetInt(ZorFontKey::Strikeout, 1, PARAM_LONG);
    t.SetFont(0, 2, strike);
    t.text->GetDocument()->RangeDatas().Add(std::make_unique<CZorTextHyperLink>(3, 5));
    t.Format(400);
    t.Draw();
    ASSERT_EQ(t.drawing.lines.size(), 2u);
    EXPECT_TRUE(t.drawing.lines[0].strike);
    EXPECT_EQ(t.drawing.lines[0].from.y, 12);
    EXPECT_FALSE(t.drawing.lines[1].strike);
    EXPECT_EQ(t.drawing.lines[1].from.x, 24); // a new underline, not joined to the strike-through
    EXPECT_NE(t.drawing.runs.back().argb, 0xFF000000u);
    // Once followed, the link takes the theme's followed-link colour.
    const auto unvisited = t.drawing.runs.back().argb;
    auto* link = dynamic_cast<CZorTextHyperLink*>(
        t.text->GetDocument()->RangeDatas().FindOfTypeAt(3, ZorRangeHyperlink));
    ASSERT_NE(link, nullptr);
    link->SetVisited(true);
    t.Draw();
    EXPECT_NE(t.drawing.runs.back().argb, unvisited);
    EXPECT_NE(t.drawing.runs.back().argb, 0xFF000000u);
    // A copy of the range keeps the flag.
    EXPECT_TRUE(static_cast<CZorTextHyperLink&>(*link->Clone()).IsVisited());

    EXPECT_EQ(TextLineThickness(80, 100), 3);
    EXPECT_FLOAT_EQ(ShadowOffset(t.drawing, RunFont(24)), 24.0f * 96 / 72 / 24);
}

TEST(TextDrawer, BulletsAndNumbers)
{
    const auto locale = UsEnglish();
    DrawnText t;
    t.Set(u"a|b||c");
    CZorTextFont bold = RunFont(12);
    bold.SetBold(true);
    t.SetFont(0, 1, bold);
    for (int p = 0; p < 4; ++p) {
        t.Data(p).SetLeftMargin(457200);
        t.Data(p).SetIndent(-457200);
    }
    t.Data(0).SetBulletKind(ZorBulletCharacter);
    t.Data(0).SetBulletCode(0x2022);
    for (int p = 1; p < 4; ++p) {
        t.Data(p).SetBulletKind(ZorBulletAutoNumber);
        t.Data(p).SetBulletCode(0x0002);
    }
    t.Format(400);
    t.Draw();
    // The character bullet of a bold run is regular; numbers count the
    // numbered paragraphs with characters; empty paragraphs show no bullet.
    EXPECT_EQ(t.Texts(), (std::vector<std::u16string>{u"\u2022", u"a", u"1)", u"b", u"2)", u"c"}));
    EXPECT_FALSE(t.drawing.runs[0].font.IsBold());
    EXPECT_TRUE(t.drawing.runs[1].font.IsBold());
    EXPECT_EQ(t.drawing.runs[0].at[0].x, 0.0f);
    EXPECT_EQ(t.drawing.runs[1].at[0].x, 47.0f);

    // A switched-off bullet draws nothing.
    t.Data(0).SetBulletKind(ZorBulletCharacter | ZorBulletOff);
    t.Dirty();
    t.Format(400);
    t.Draw();
    EXPECT_EQ(t.Texts().front(), u"a");
}

// Paragraphs of one run font whose bullets take their own sizes and faces:
// each bullet is drawn in the font of its own settings, and the run's text
// keeps the run's font.
TEST(TextDrawer, EachBulletIsDrawnInTheFontOfItsSettings)
{
    const auto locale = UsEnglish();
    DrawnText t;
    t.Set(u"a|b|c|d");
    CZorTextFont bold = RunFont(12);
    bold.SetBold(true);
    t.SetFont(0, 7, bold);
    const WORD sizes[] = {100, 200, 100, 200};
    for (int p = 0; p < 4; ++p) {
        t.Data(p).SetLeftMargin(457200);
        t.Data(p).SetIndent(-457200);
        t.Data(p).SetBulletKind(ZorBulletCharacter);
        t.Data(p).SetBulletCode(0x2022);
        t.Data(p).SetBulletSizeFollowsText(false);
        t.Data(p).SetBulletSize(sizes[p]);
    }
    t.Data(3).SetBulletFontFollowsText(false);
    t.Data(3).SetBulletFont(5);
    t.Format(400);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        t.Draw();
        ASSERT_EQ(t.Texts(), (std::vector<std::u16string>{u"\u2022", u"a", u"\u2022", u"b", u"\u2022", u"c",
                                                          u"\u2022", u"d"}));
        for (int p = 0; p < 4; ++p) {
            const CZorTextFont& bullet = t.drawing.runs[size_t(2 * p)].font;
            const CZorTextFont& text = t.drawing.runs[size_t(2 * p + 1)].font;
            EXPECT_EQ(bullet.GetSize(), 12.0f * float(sizes[p]) / 100.0f) << p;
            EXPECT_FALSE(bullet.IsBold()) << p;
            EXPECT_EQ(bullet.Has(ZorFontKey::FaceIndex) && bullet.GetFaceIndex() == 5, p == 3) << p;
            EXPECT_EQ(text.GetSize(), 12.0f) << p;
            EXPECT_TRUE(text.IsBold()) << p;
            EXPECT_FALSE(text.Has(ZorFontKey::FaceIndex) && text.GetFaceIndex() == 5) << p;
        }
    }
}

// The drawer keeps the bullet fonts it made from draw to draw and text to
// text: a bullet still follows its run's font, and the text's override font
// while the text has one.
TEST(TextDrawer, BulletFontsFollowTheRunAndOverrideFontsFromDrawToDraw)
{
    const auto locale = UsEnglish();
    DrawnText t;
    t.Set(u"a|b");
    for (int p = 0; p < 2; ++p) {
        t.Data(p).SetLeftMargin(457200);
        t.Data(p).SetIndent(-457200);
        t.Data(p).SetBulletKind(ZorBulletCharacter);
        t.Data(p).SetBulletCode(0x2022);
        t.Data(p).SetBulletSizeFollowsText(false);
        t.Data(p).SetBulletSize(200);
    }
    CZorTextDrawAttribute& attribute = *t.text->GetDrawAttribute();
    struct Case
    {
        float run, override, bullet; // override 0: none
    };
    const Case cases[] = {{12, 0, 24}, {10, 0, 20}, {10, 30, 30}, {10, 18, 18}, {10, 0, 20}, {12, 0, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.run << " " << c.override);
        t.SetFont(0, 3, RunFont(c.run));
        attribute.useOverrideFont = c.override > 0 ? 1 : 0;
        attribute.overrideFont = c.override > 0 ? RunFont(c.override) : CZorTextFont();
        t.Format(400);
        t.Draw();
        ASSERT_EQ(t.Texts(), (std::vector<std::u16string>{u"\u2022", u"a", u"\u2022", u"b"}));
        EXPECT_EQ(t.drawing.runs[0].font.GetSize(), c.bullet);
        EXPECT_EQ(t.drawing.runs[2].font.GetSize(), c.bullet);
    }
}

TEST(TextDrawer, TheTextIsClippedToItsWholeRectangleInItsOwnPixels)
{
    const auto locale = UsEnglish();
    DrawnText t;
    t.Set(u"abc|def|ghi");
    t.Format(400);
    CZorTextDrawAttribute* attribute = t.text->GetDrawAttribute();
    RECT extent;
    t.text->GetDocumentSite()->GetExtentRect(extent);
    const POINT origin = TextOrigin(*t.text);
    ASSERT_GT(extent.bottom - extent.top, 20);
    // A frame round the whole text is the clip as it stands: the runs are
    // drawn in the text's pixels, whatever the zoom and the device offset.
    attribute->layoutRect = RECT{origin.x - 40, origin.y - 40, origin.x + 500, origin.y + extent.bottom + 40};
    attribute->zoomX = 200;
    attribute->zoomY = 50;
    const POINT offset{5, 7};
    TextDrawColours colours;
    colours.theme = t.theme.Get();
    DrawTextObject(*t.text, *CZorTextDrawer::Instance(), t.drawing, nullptr, colours, 0, 0, &offset,
                   TextSingleColour());
    ASSERT_EQ(t.drawing.clips.size(), 1u);
    EXPECT_EQ(t.drawing.clips[0].left, attribute->layoutRect.left);
    EXPECT_EQ(t.drawing.clips[0].top, attribute->layoutRect.top);
    EXPECT_EQ(t.drawing.clips[0].right, attribute->layoutRect.right);
    EXPECT_EQ(t.drawing.clips[0].bottom, attribute->layoutRect.bottom);
    EXPECT_EQ(t.drawing.savedClips, 0); // the caller's clip is given back
    EXPECT_EQ(t.Texts().size(), 3u);

    // Lines that run out of a frame too low for them are part of the text:
    // the clip reaches down past the body's last line by a quarter of a
    // line, where its descenders reach.
    attribute->layoutRect = RECT{origin.x, origin.y, origin.x + 500, origin.y + 5};
    t.drawing.clips.clear();
    t.Draw();
    ASSERT_EQ(t.drawing.clips.size(), 1u);
    EXPECT_EQ(t.drawing.clips[0].right, origin.x + 500);
    EXPECT_NEAR(float(t.drawing.clips[0].bottom - (origin.y + extent.bottom)),
                float(extent.bottom - extent.top) / 12.0f, 2.0f);
    EXPECT_EQ(t.drawing.savedClips, 0);
}

// Runs of brushes that come back after others are drawn in their own
// colours; a run without a brush takes the theme's text colour.
TEST(TextDrawer, EachRunIsDrawnInTheColourOfItsBrush)
{
    const auto locale = UsEnglish();
    DrawnText t;
    t.Set(u"abcdefg");
    const CZorTextBrush red(Qel::Shape::Color::FromRgb(200, 0, 0)),
        green(Qel::Shape::Color::FromRgb(0, 200, 0));
    const CZorTextBrush* brushes[] = {nullptr, nullptr, &red, &red, &green, &red, nullptr};
    for (int i = 0; i < 7; ++i)
        if (brushes[i]) t.text->GetString()->At(i).SetBrush(*brushes[i]);
    t.Format(400);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        t.Draw();
        ASSERT_EQ(t.Texts(), (std::vector<std::u16string>{u"ab", u"cd", u"e", u"f", u"g"}));
        EXPECT_EQ(t.drawing.runs[1].argb, 0xFFC80000u);
        EXPECT_EQ(t.drawing.runs[2].argb, 0xFF00C800u);
        EXPECT_EQ(t.drawing.runs[3].argb, 0xFFC80000u);
        EXPECT_EQ(t.drawing.runs[4].argb, t.drawing.runs[0].argb);
        EXPECT_EQ(t.drawing.runs[0].argb & 0xFF000000u, 0xFF000000u);
        EXPECT_NE(t.drawing.runs[0].argb, 0xFFC80000u);
    }
}

// Embossed text: a light copy up-left and a dark copy down-right of the
// background's colour (its lightness 15 up and 40 down on a scale of 0 to
// 100, white and black beyond it), then the text in the background colour.
TEST(TextDrawer, ShadowsTakeTheDrawAttributesColourAndSwitch)
{
    // A shadowed black run: its shadow is the contrast of the text colour
    // with the host's background, without one with the draw attribute's
    // shadow colour; the shadow-off switch draws the run alone.
    const auto locale = UsEnglish();
    DrawnText t;
    CZorTextFont font = RunFont(24);
    font.SetInt(ZorFontKey::Shadow, 1, PARAM_LONG);
    t.Set(u"ab", font);
    t.Format(400);
    CZorTextDrawAttribute& attribute = *t.text->GetDrawAttribute();
    const DWORD black = 0xFF000000;
    t.Draw();
    ASSERT_EQ(t.drawing.runs.size(), 2u);
    EXPECT_EQ(t.drawing.runs[0].argb, ContrastColour(black, 0xFFFFFFFF));
    attribute.shadowColour = 0xFF203040;
    t.Draw();
    ASSERT_EQ(t.drawing.runs.size(), 2u);
    EXPECT_EQ(t.drawing.runs[0].argb, ContrastColour(black, 0xFF203040));
    EXPECT_NE(ContrastColour(black, 0xFF203040), ContrastColour(black, 0xFFFFFFFF));
    t.host.background.set = true;
    t.host.background.color = Qel::Shape::Color::FromRgb(0, 0, 200);
    t.Draw();
    ASSERT_EQ(t.drawing.runs.size(), 2u);
    EXPECT_EQ(t.drawing.runs[0].argb, ContrastColour(black, 0xFF0000C8));
    attribute.shadowOff = 1;
    t.Draw();
    ASSERT_EQ(t.drawing.runs.size(), 1u);
    EXPECT_EQ(t.drawing.runs[0].argb, black);
}

TEST(TextDrawer, EmbossedTextIsDrawnInItsBackgroundsShades)
{
    const auto locale = UsEnglish();
    DrawnText t;
    CZorTextFont font = RunFont(24);
    font.SetInt(ZorFontKey::Embossed, 1, PARAM_LONG);
    t.Set(u"ab", font);
    t.Format(400);
    struct Case
    {
        bool set;
        BYTE r, g, b;
        DWORD light, dark, ground;
    };
    const Case cases[] = {
        {false, 0, 0, 0, 0xFFFFFFFF, 0xFF999999, 0xFFFFFFFF}, // no background: white
        {true, 0, 0, 200, 0xFF1414FF, 0xFF000000, 0xFF0000C8},
        {true, 60, 120, 200, 0xFF78A3D9, 0xFF0D1A2B, 0xFF3C78C8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ground);
        t.host.background.set = c.set;
        if (c.set) t.host.background.color = Qel::Shape::Color::FromRgb(c.r, c.g, c.b);
        t.Draw();
        ASSERT_EQ(t.drawing.runs.size(), 3u);
        EXPECT_EQ(t.drawing.runs[0].argb, c.light);
        EXPECT_EQ(t.drawing.runs[1].argb, c.dark);
        EXPECT_EQ(t.drawing.runs[2].argb, c.ground);
        // A 24th of the font's pixel size up-left, then down-right.
        const float offset = 24.0f * 96.0f / 72.0f / 24.0f;
        EXPECT_NEAR(t.drawing.runs[0].at[0].x, t.drawing.runs[2].at[0].x - offset, 0.01f);
        EXPECT_NEAR(t.drawing.runs[1].at[0].y, t.drawing.runs[2].at[0].y + offset, 0.01f);
    }
}

TEST(TextDrawer, SelectionsInvertTheirPartOfEachLine)
{
    const auto locale = UsEnglish();
    DrawnText t;
    t.Set(u"aaaa bbbb cccc");
    t.Data(0).SetLatinLineBreak(false);
    t.Format(45); // three lines of five characters
    ASSERT_EQ(t.Lines(), "0+5 5+5 10+4");
    CZorTextSelection selection;
    selection.SetStart(ZorSelectionKind::Text, TextPosition(0, 12));
    selection.SetEnd(ZorSelectionKind::Text, TextPosition(0, 2));
    t.Draw(&selection);
    ASSERT_EQ(t.drawing.inverted.size(), 3u);
    EXPECT_EQ(t.drawing.inverted[0].left, 16);
    EXPECT_EQ(t.drawing.inverted[0].top, 0);
    EXPECT_EQ(t.drawing.inverted[0].bottom, 20);
    EXPECT_EQ(t.drawing.inverted[2].left, 0);
    EXPECT_EQ(t.drawing.inverted[2].right, 16);
    EXPECT_EQ(t.drawing.inverted[2].top, 40);

    // An empty selection inverts nothing; a find match is inverted like one.
    CZorTextSelection empty;
    empty.SetStart(ZorSelectionKind::Text, TextPosition(0, 3));
    t.Draw(&empty);
    EXPECT_TRUE(t.drawing.inverted.empty());
    empty.SetStart(ZorSelectionKind::FindMatch, TextPosition(0, 5));
    empty.SetEnd(ZorSelectionKind::FindMatch, TextPosition(0, 9));
    t.Draw(&empty);
    ASSERT_EQ(t.drawing.inverted.size(), 1u);
    EXPECT_EQ(t.drawing.inverted[0].right - t.drawing.inverted[0].left, 32);
}

TEST(TextDrawer, AnEmptyParagraphsSelectionStartsWhereItsEmptyLineDoes)
{
    // A centred empty paragraph: its selected span runs from the middle
    // of its box, where its empty line (and a caret on it) stands.
    const auto locale = UsEnglish();
    DrawnText t;
    t.Set(u"ab||cd");
    t.WordWrapOnly(ZorAlignCentre);
    t.Format(200);
    const float emptyStart = t.Site(1).firstLineStart;
    ASSERT_GT(emptyStart, 50.0f);
    CZorTextSelection selection;
    selection.SetStart(ZorSelectionKind::Text, TextPosition(0, 0));
    selection.SetEnd(ZorSelectionKind::Text, TextPosition(0, 5));
    t.Draw(&selection);
    ASSERT_EQ(t.drawing.inverted.size(), 3u);
    EXPECT_EQ(t.drawing.inverted[1].left, LONG(emptyStart));
    EXPECT_EQ(t.drawing.inverted[1].right, LONG(t.Site(1).box.right));
}

TEST(TextDrawer, HiddenTextAndSyllableBlocks)
{
    const auto locale = UsEnglish();
    DrawnText t;
    // A conjoining jamo syllable stays in one run whatever its formats.
    t.Set(u"a\u1100\u1161\u11A8b", RunFont(12, u"ko-KR"));
    t.SetFont(1, 4, RunFont(13, u"ko-KR"));
    t.SetFont(2, 1, RunFont(14, u"ko-KR"));
    t.Format(400);
    t.Draw();
    EXPECT_EQ(t.Texts(), (std::vector<std::u16string>{u"a", u"\u1100\u1161\u11A8b"}));

    // A host hidden in the black-and-white view: nothing is drawn.
    t.host.grayMode = Qel::Shape::BlackWhiteHidden;
    t.Draw(nullptr, 0x80);
    EXPECT_TRUE(t.drawing.runs.empty());
}

// The text drawn in one colour (a highlight): of every paragraph or of one,
// the others drawn in their own colours or, alone, not at all; the colour
// wins over a run's own and a link's.
TEST(TextDrawer, OneColourForAllOrOneParagraph)
{
    const auto locale = UsEnglish();
    DrawnText t;
    t.Set(u"ab|cd|ef");
    t.text->GetString()->At(0).SetBrush(CZorTextBrush(Qel::Shape::Color::FromRgb(0, 200, 0)));
    t.text->GetDocument()->RangeDatas().Add(std::make_unique<CZorTextHyperLink>(3, 5));
    t.Format(400);
    constexpr DWORD kRed = 0xFFFF0000u;
    struct Case
    {
        TextSingleColour single;
        std::vector<std::u16string> texts;
        std::vector<bool> red;
    };
    const Case cases[] = {
        {TextSingleColour{1, -1, kRed, true}, {u"a", u"b", u"cd", u"ef"}, {true, true, true, true}},
        {TextSingleColour{1, 1, kRed, true}, {u"cd"}, {true}},
        {TextSingleColour{1, 2, kRed, true}, {u"ef"}, {true}},
        {TextSingleColour{1, 1, kRed, false}, {u"a", u"b", u"cd", u"ef"}, {false, false, true, false}},
        {TextSingleColour{1, 5, kRed, true}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.single.paragraph);
        t.Draw(nullptr, 0, c.single);
        EXPECT_EQ(t.Texts(), c.texts);
        for (size_t i = 0; i < t.drawing.runs.size() && i < c.red.size(); ++i)
            EXPECT_EQ(t.drawing.runs[i].argb == kRed, c.red[i]) << i;
    }
}

TEST(TextEditorModel, SelectionAndCaret)
{
    const auto locale = UsEnglish();
    CZorTextSelection selection;
    EXPECT_EQ(selection.SetEnd(ZorSelectionKind::Text, TextPosition(0, 3)), 0); // absent: nothing
    selection.SetStart(ZorSelectionKind::Text, TextPosition(0, 12));
    selection.SetEnd(ZorSelectionKind::Text, TextPosition(0, 3));
    TextRange range;
    ASSERT_EQ(selection.Get(ZorSelectionKind::Text, range), 1);
    EXPECT_EQ(range.start, TextPosition(0, 3)); // ordered
    EXPECT_EQ(range.end, TextPosition(0, 12));
    selection.SetStart(ZorSelectionKind::FindMatch, TextPosition(0, 1));
    EXPECT_EQ(selection.KindAt(0), ZorSelectionKind::Text);
    EXPECT_EQ(TextPosition::FromValue(TextPosition(2, 7).Value()), TextPosition(2, 7));

    LaidOutText t;
    t.Set(u"ab|cd");
    CZorTextFont italic = RunFont(12);
    italic.SetItalic(true);
    t.SetFont(3, 2, italic);
    CZorTextEditor editor;
    editor.SetTextObject(t.text.get());
    // An offset past the end goes to the final mark.
    editor.PlaceCaret(editor.CaretHolder(), TextPosition(0, 40));
    EXPECT_EQ(editor.CaretHolder()->position.offset, 5);
    EXPECT_TRUE(editor.CaretHolder()->typingFormat.GetFont().IsItalic());
    // At a paragraph's start the typing format is the character's at the caret.
    editor.PlaceCaret(editor.CaretHolder(), TextPosition(0, 3));
    EXPECT_TRUE(editor.CaretHolder()->typingFormat.GetFont().IsItalic());
    editor.PlaceCaret(editor.CaretHolder(), TextPosition(0, 2));
    EXPECT_FALSE(editor.CaretHolder()->typingFormat.GetFont().IsItalic());
    EXPECT_EQ(editor.CaretHolder()->dirty, 1);

    // Releasing the caret drops its hold on the format.
    const CZorTextFormats::CZorTextFormat* format = editor.CaretHolder()->typingFormat.GetFormat();
    const int count = format->count;
    CZorTextCaret::Release(editor.CaretHolder());
    EXPECT_EQ(editor.CaretHolder(), nullptr);
    EXPECT_EQ(format->count, count - 1);
}

TEST(TextEditorModel, TypingFormatOfTheCaret)
{
    const auto locale = UsEnglish();
    LaidOutText t;
    t.Set(u"ab");
    CZorTextEditor editor;
    editor.SetTextObject(t.text.get());
    editor.PlaceCaret(editor.CaretHolder(), TextPosition(0, 1));
    CZorTextCaret& caret = *editor.CaretHolder();
    const size_t formats = CZorTextFormats::Instance()->GetCount();

    // A brush set twice leaves only the caret's format behind; the flag says
    // the brush was set.
    caret.SetTypingBrush(CZorTextBrush(Qel::Shape::Color::FromRgb(200, 0, 0)));
    caret.SetTypingBrush(CZorTextBrush(Qel::Shape::Color::FromRgb(0, 0, 200)));
    EXPECT_EQ(CZorTextFormats::Instance()->GetCount(), formats + 1);
    EXPECT_EQ(caret.typingFormat.GetFormat()->count, 1);
    EXPECT_EQ(caret.typingFormat.GetFont(), t.text->GetString()->At(0).GetRunFormat().GetFont());
    EXPECT_TRUE(caret.characterFlags & CZorTextCaret::kTypingBrushSet);

    // A font keeps the typing brush.
    CZorTextFont bold = RunFont(12);
    bold.SetBold(true);
    caret.SetTypingFont(bold);
    EXPECT_TRUE(caret.typingFormat.GetFont().IsBold());
    EXPECT_EQ(caret.typingFormat.GetBrush(), CZorTextBrush(Qel::Shape::Color::FromRgb(0, 0, 200)));
    EXPECT_EQ(CZorTextFormats::Instance()->GetCount(), formats + 1);

    // Moving the caret takes format and flags from the text again; the
    // format nothing holds any more leaves the table.
    editor.PlaceCaret(editor.CaretHolder(), TextPosition(0, 2));
    EXPECT_FALSE(caret.characterFlags & CZorTextCaret::kTypingBrushSet);
    EXPECT_EQ(CZorTextFormats::Instance()->GetCount(), formats);

    CZorTextCaret other;
    other.AssignTypingFormat(caret.typingFormat);
    EXPECT_EQ(other.typingFormat, caret.typingFormat);
}

} // namespace

// Line breaking with exact metrics: a 12-point character cell is 16 pixels;
// Latin characters advance 8, East-Asian characters 16; lines are 20 high.
#include "tests/text/layout/layoutfixture.h"
#include "text/layout/linebreakrule.h"

#include <gtest/gtest.h>

namespace {

TEST(LineBreak, LatinWordWrap)
{
    const auto locale = UsEnglish();
    struct Case
    {
        const char16_t* text;
        LONG width;
        const char* lines;
    } cases[] = {
        {u"the quick brown fox", 100, "0+10 10+9"},
        // Trailing spaces never overflow: the space after twelve letters
        // stays on the line although it ends at 104.
        {u"aaaaaaaaaaaa bb", 100, "0+13 13+2"},
        // A word longer than the line breaks where it overflows.
        {u"abcdefghijklmno", 100, "0+12 12+3"},
        // A line never breaks before its first character.
        {u"ab", 5, "0+1 1+1"},
        // A hyphen is a break opportunity.
        {u"well-known words", 60, "0+5 5+6 11+5"},
    };
    for (const Case& c : cases) {
        LaidOutText t;
        t.Set(c.text);
        t.WordWrapOnly();
        EXPECT_EQ(t.Format(c.width), 1);
        EXPECT_EQ(t.Lines(), c.lines)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }

    // A paragraph that says nothing about Latin line break ends its lines at
    // words, as the files mean it; with the flag on, any character may.
    LaidOutText t;
    t.Set(u"keep resources whole");
    t.Format(100);
    EXPECT_EQ(t.Lines(), "0+5 5+10 15+5");
    t.Set(u"the quick brown fox");
    t.Data(0).SetLatinLineBreak(true);
    t.Format(100);
    EXPECT_EQ(t.Lines(), "0+12 12+7");
}

// A run kerned from a size at or below its own moves the characters of its
// kerned pairs closer (the fixture's "AV" by a quarter of the em); a run
// kerned only from a larger size, or not at all, keeps its advances, and
// so does a pair whose characters belong to different runs.
TEST(LineBreak, KernedRunsSetTheirPairsCloser)
{
    const auto locale = UsEnglish();
    const auto kerned = [](float size, LONG from) {
        CZorTextFont font = RunFont(size);
        font.SetKerningFrom(from);
        return font;
    };
    struct Case
    {
        const char* name;
        float size;
        LONG from;
        float v; // where the first V is drawn
    } cases[] = {
        {"from 12 points", 12, 1200, 4},
        {"from its own size", 18, 1800, 12 - 6},
        {"from a larger size", 12, 1400, 8},
        {"off", 12, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaidOutText t;
        t.Set(u"AVAV", kerned(c.size, c.from));
        t.Format(200);
        EXPECT_EQ(t.X(0, 1), c.v);
        EXPECT_EQ(t.X(0, 3) - t.X(0, 2), c.v);
    }

    // The second V begins a run of its own: only the first pair is kerned.
    LaidOutText runs;
    runs.Set(u"AVAV", kerned(12, 1200));
    CZorTextFont bold = kerned(12, 1200);
    bold.SetBold(true);
    runs.SetFont(3, 1, bold);
    runs.Format(200);
    EXPECT_EQ(runs.X(0, 1), 4.0f);
    EXPECT_EQ(runs.X(0, 3), 20.0f);

    // The room kerning saves keeps six letters (48 pixels unkerned, 36
    // kerned) on a line of 40; each pair is asked about once a layout.
    LaidOutText line;
    line.Set(u"AVAVAV", kerned(12, 1200));
    line.WordWrapOnly();
    line.Format(40);
    EXPECT_EQ(line.Lines(), "0+6");
    EXPECT_EQ(line.painter.kernings, 2);
    line.Set(u"AVAVAV", RunFont(12));
    line.WordWrapOnly();
    line.Format(40);
    EXPECT_EQ(line.Lines(), "0+5 5+1");
}

TEST(LineBreak, BoxesLinesAndHeights)
{
    const auto locale = UsEnglish();
    LaidOutText t;
    t.Set(u"ab cd|ef");
    t.WordWrapOnly();
    t.Data(0).SetLineSpacing(-50);
    t.Data(1).SetLineSpacing(-50);
    t.SetFont(3, 1, RunFont(24)); // a 24-point "c"
    t.Format(30);
    const CZorTextParagraphSite& first = t.Site(0);
    ASSERT_EQ(t.Lines(0), "0+3 3+2");
    // Negative spacing: the first paragraph's first line still starts at 0.
    EXPECT_EQ(first.LineAt(0)->top, 0.0f);
    EXPECT_EQ(first.LineAt(0)->height, 20.0f);
    EXPECT_EQ(first.LineAt(1)->height, 40.0f); // the tallest cell of the line
    EXPECT_EQ(first.LineAt(1)->top, 20.0f - 20.0f);
    EXPECT_FLOAT_EQ(first.LineAt(1)->ascent, 38.0f);
    EXPECT_EQ(t.Site(1).LineAt(0)->top, -10.0f);
    // Boxes: left, right, first on its line; the mark after the last one.
    EXPECT_EQ(first.CharBoxAt(1).left, 8.0f);
    EXPECT_EQ(first.CharBoxAt(3).firstOnLine, 1);
    EXPECT_EQ(first.CharBoxAt(4).left, 16.0f);
    EXPECT_EQ(first.CharBoxAt(5).left, 24.0f);
    EXPECT_EQ(first.CharBoxAt(5).right, 27.0f);
    // Paragraphs stack downwards.
    EXPECT_EQ(t.Site(1).box.top, first.box.bottom);
}

// A character's measure and face are found once per layout and kept; what
// they are kept under must still tell every font and level apart.
TEST(LineBreak, MeasuresFollowEachCharactersFontAndLevel)
{
    const auto locale = UsEnglish();
    LaidOutText t;
    t.Set(u"abababab|abab|abab");
    CZorTextString& string = *t.text->GetString();
    // Blue runs share the black runs' font; the third pair is 24 points.
    for (int i : {2, 3})
        string.At(i).SetRunFormat(RunFont(12), CZorTextBrush(Qel::Shape::Color::FromRgb(0, 0, 255)));
    for (int i : {4, 5})
        string.At(i).SetRunFormat(RunFont(24), CZorTextBrush());
    // The other paragraphs' runs have no size: their levels give it.
    CZorTextFont unsized;
    unsized.SetLanguage(u"en-US");
    for (int i = 9; i < string.Length(); ++i)
        string.At(i).SetRunFormat(unsized, CZorTextBrush());
    for (const auto& [key, size] : {std::pair{1, 24.0f}, std::pair{2, 18.0f}}) {
        CZorTextFont level;
        level.SetSize(size);
        level.Save(t.host.levelFonts[key]);
    }
    t.Data(2).SetLevel(1);
    t.Dirty();
    t.Format(400);
    const float first[] = {0, 8, 16, 24, 32, 48, 64, 72, 80};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t.X(0, i), first[i]) << i;
    EXPECT_EQ(t.X(1, 1), 16.0f); // 24 points at level 1
    EXPECT_EQ(t.X(1, 3), 48.0f);
    EXPECT_EQ(t.X(2, 1), 12.0f); // 18 points at level 2
    EXPECT_EQ(t.X(2, 3), 36.0f);

    // Laid out again after the fonts changed, nothing of the last layout
    // is taken for the new one.
    t.SetFont(0, 8, RunFont(24));
    t.Format(400);
    EXPECT_EQ(t.X(0, 1), 16.0f);
    EXPECT_EQ(t.X(0, 8), 128.0f);
}

// A painter that gives its measure context: its advances are scaled, and it
// counts the characters it measures (and may fail some).
struct ContextPainter : FixedMetricsPainter
{
    TextMeasureContext context;
    float scale = 1;
    WCHAR failing = 0;
    int measured = 0;
    bool GetMeasureContext(TextMeasureContext& out) override
    {
        out = context;
        return true;
    }
    int MeasureChars(const WCHAR* text, unsigned count, float size[2]) override
    {
        ++measured;
        if (text[0] == failing) return 0;
        FixedMetricsPainter::MeasureChars(text, count, size);
        size[0] *= scale;
        return 1;
    }
};

// Measures are kept from one layout call for the next only while the
// painter's measure context stays the same; a painter without one, or a
// measure that failed, is measured again in the next call.
TEST(LineBreak, MeasuresKeptAcrossCallsUnderTheirContext)
{
    const auto locale = UsEnglish();
    static const char kKind = 0;
    LaidOutText t;
    t.Set(u"abcabc");
    auto layOut = [&](IZorTextPainter& painter) {
        t.Dirty();
        t.Format(400, 400, 1, 1, 0, &painter);
        return t.X(0, 4);
    };
    ContextPainter first;
    first.context.kind = &kKind;
    first.context.zoom = 100;
    EXPECT_EQ(layOut(first), 32.0f);
    EXPECT_EQ(first.measured, 3); // a, b and c once each

    // Another painter of the same context measures nothing.
    ContextPainter same = first;
    same.measured = 0;
    EXPECT_EQ(layOut(same), 32.0f);
    EXPECT_EQ(same.measured, 0);

    // Another context (here the zoom) measures again and lays out with its
    // own measures, as do painters without a context.
    ContextPainter zoomed = first;
    zoomed.measured = 0;
    zoomed.context.zoom = 200;
    zoomed.scale = 2;
    EXPECT_EQ(layOut(zoomed), 64.0f);
    EXPECT_EQ(zoomed.measured, 3);
    FixedMetricsPainter plain;
    EXPECT_EQ(layOut(plain), 32.0f);
    EXPECT_EQ(layOut(zoomed), 64.0f);
    EXPECT_EQ(zoomed.measured, 6);

    // A measure that failed stands in with the advance before it for the
    // call only.
    ContextPainter failing = first;
    failing.context.zoom = 300;
    failing.failing = u'b';
    failing.measured = 0;
    layOut(failing);
    EXPECT_EQ(failing.measured, 3);
    failing.failing = 0;
    failing.measured = 0;
    EXPECT_EQ(layOut(failing), 32.0f);
    EXPECT_EQ(failing.measured, 3);

    // Bullets are kept too, each of its own size.
    t.Set(u"ab|ab");
    for (int p = 0; p < 2; ++p) {
        t.Data(p).SetLeftMargin(457200);
        t.Data(p).SetIndent(-457200);
        t.Data(p).SetBulletKind(ZorBulletCharacter);
        t.Data(p).SetBulletCode(0x2022);
        t.Data(p).SetBulletSize(WORD(100 * (p + 1)));
    }
    ContextPainter bullets = first;
    bullets.context.zoom = 400;
    for (int round = 0; round < 2; ++round) {
        bullets.measured = 0;
        layOut(bullets);
        EXPECT_EQ(bullets.measured, round == 0 ? 4 : 0); // a, b and the two bullets
        EXPECT_EQ(t.Site(0).bulletBoundaries, (std::vector<float>{0, 8}));
        EXPECT_EQ(t.Site(1).bulletBoundaries, (std::vector<float>{0, 16}));
    }
}

// A backslash is measured as what it is: a face that draws a yen sign as
// well does not turn the one into the other (the drawing keeps it too).
TEST(LineBreak, ABackslashIsMeasuredAsABackslash)
{
    const auto locale = UsEnglish();
    struct CodesPainter : FixedMetricsPainter
    {
        std::u16string codes;
        int MeasureChars(const WCHAR* text, unsigned count, float size[2]) override
        {
            codes.append(text, count);
            return FixedMetricsPainter::MeasureChars(text, count, size);
        }
    } painter;
    LaidOutText t;
    t.Set(u"C:\\x");
    t.Format(400, 400, 1, 1, 0, &painter);
    EXPECT_NE(painter.codes.find(u'\\'), std::u16string::npos);
    EXPECT_EQ(painter.codes.find(char16_t(0x00A5)), std::u16string::npos);
}

TEST(LineBreak, ForcedLineBreaks)
{
    const auto locale = UsEnglish();
    LaidOutText t;
    t.Set(u"ab\u000Bcd");
    t.Format(200);
    EXPECT_EQ(t.Lines(), "0+3 3+2");
    EXPECT_EQ(t.Site(0).CharBoxAt(3).left, 0.0f);

    // A paragraph ending in a line break gets a final empty line as tall as
    // the text.
    t.Set(u"ab\u000B");
    t.Format(200);
    EXPECT_EQ(t.Lines(), "0+3 3+0");
    EXPECT_EQ(t.Site(0).LineAt(1)->height, 20.0f);
    EXPECT_EQ(t.Site(0).LineAt(1)->top, 20.0f);
}

TEST(LineBreak, LanguageRules)
{
    const auto locale = UsEnglish();
    struct Case
    {
        const char16_t* text;
        const WCHAR* language;
        bool latin;
        LONG width;
        const char* lines;
    } cases[] = {
        // Korean with Latin line break: syllables may end a line, Latin words
        // inside Korean runs stay whole.
        {u"가 abcdefg", u"ko-KR", true, 50, "0+2 2+6 8+1"},
        {u"가나다라마 바", u"ko-KR", true, 50, "0+3 3+3 6+1"},
        // Korean without it wraps at spaces.
        {u"가나 다라마", u"ko-KR", false, 60, "0+3 3+3"},
        // English with Latin line break breaks inside the word.
        {u"가 abcdefg", u"en-US", true, 50, "0+5 5+4"},
        // Japanese breaks between ideographs without Latin line break too.
        {u"漢字かな漢字", u"ja-JP", false, 50, "0+3 3+3"},
    };
    for (const Case& c : cases) {
        LaidOutText t;
        t.Set(c.text, RunFont(12, c.language));
        t.Data(0).SetLatinLineBreak(c.latin);
        t.Format(c.width);
        EXPECT_EQ(t.Lines(), c.lines) << c.width;
    }
}

TEST(LineBreak, ProhibitedAndHangingCharacters)
{
    const auto locale = UsEnglish();
    LineBreakRuleRecord rule; // the default sets
    struct Case
    {
        const char16_t* text;
        bool eastAsian;
        bool hanging;
        bool withRule;
        LONG width;
        const char* lines;
    } cases[] = {
        // An ideographic full stop may not begin a line: the ideograph before
        // it goes along.
        {u"漢字漢字漢。", true, false, true, 80, "0+4 4+2"},
        // Without the presentation's rule object nothing is adjusted.
        {u"漢字漢字漢。", true, false, false, 80, "0+5 5+1"},
        // Hanging punctuation: the last full stop hangs into the margin.
        {u"漢字漢字漢。", true, true, true, 80, "0+6"},
        // An opening bracket may not end a line.
        {u"漢字漢字「漢", true, false, true, 80, "0+4 4+2"},
        // East-Asian line break off: one closing mark stays on the line...
        {u"漢字漢字漢)a", false, false, true, 90, "0+6 6+1"},
        // ... and with it on, it takes the ideograph before it along.
        {u"漢字漢字漢)a", true, false, true, 90, "0+4 4+3"},
    };
    for (const Case& c : cases) {
        LaidOutText t;
        t.Set(c.text, RunFont(12, u"ja-JP"));
        t.text->SetOwnerObject(c.withRule ? &rule : nullptr);
        t.Data(0).SetLatinLineBreak(false);
        t.Data(0).SetEastAsianLineBreak(c.eastAsian);
        t.Data(0).SetHangingPunctuation(c.hanging);
        t.Format(c.width);
        EXPECT_EQ(t.Lines(), c.lines) << c.width << " " << c.eastAsian << c.hanging << c.withRule;
    }

    // The presentation's own sets replace the defaults.
    rule.ownSets = 1;
    rule.lineStartProhibited = CQelStringW(u"字");
    LaidOutText t;
    t.Set(u"漢字漢字漢字", RunFont(12, u"ja-JP"));
    t.text->SetOwnerObject(&rule);
    t.Data(0).SetLatinLineBreak(false);
    t.Format(80);
    EXPECT_EQ(t.Lines(), "0+4 4+2");
}

TEST(LineBreak, TabStops)
{
    const auto locale = UsEnglish();
    // Default stops every 2.5 cm: 94, 189, 283 ... pixels.
    struct Case
    {
        const char16_t* text;
        ZorTabStop stop; // kind 0: no explicit stop
        int index;       // the character checked
        float x;
    } cases[] = {
        {u"a\tb", {0, 0}, 2, 94},      {u"a\tb", {20, 1}, 2, 188}, // an explicit left stop
        {u"a\tb\tc", {20, 1}, 4, 283},                             // then the default stops beyond it
        {u"\tabc", {40, 4}, 1, 353},                               // right: "abc" ends at the stop (377)
        {u"\tabcdefgh", {5, 4}, 1, 0},                             // right, already past the stop: not moved
        {u"\tab", {40, 3}, 1, 369},                                // centre: "ab" centred on 377
        {u"\t12.5", {40, 5}, 3, 373},                              // decimal: the point centred on 377
        {u"\t125", {40, 5}, 1, 0},                                 // decimal without a point: not moved
    };
    for (const Case& c : cases) {
        LaidOutText t;
        t.Set(c.text);
        if (c.stop.kind) {
            t.text->GetDocument()->TabStops()[0] = c.stop;
            t.text->GetDocument()->SetTabCount(1);
        }
        t.Format(500);
        EXPECT_EQ(t.X(0, c.index), c.x) << c.stop.position << " " << c.stop.kind;
    }

    // Interval 0 without explicit stops: the TAB does nothing.
    LaidOutText t;
    t.Set(u"a\tb");
    ParamSetFloat(t.Data(0).Set(), ZorParaKey::DefaultTabInterval, 0.0f);
    t.Format(500);
    EXPECT_EQ(t.X(0, 2), 8.0f);

    // Past the last default stop within the line, a TAB advances one interval.
    t.Set(u"aaaaaaaaaaaa\tb");
    t.Body(ZorBodyKey::WordWrap, 0);
    t.Format(100);
    EXPECT_EQ(t.X(0, 13), 190.0f);
}

} // namespace

namespace {

struct Factory final : IZorTextContentsFactory
{
    int mode = 0;
    int GetHostObjectLineBreakMode() const override { return mode; }
};

struct ScopedFactory
{
    Factory factory;
    explicit ScopedFactory(int mode)
    {
        factory.mode = mode;
        CZorTextFormater::Instance()->SetContentsFactory(&factory);
    }
    ~ScopedFactory() { CZorTextFormater::Instance()->SetContentsFactory(nullptr); }
};

TEST(LineBreak, HostLineBreakModes)
{
    const auto locale = UsEnglish();
    EXPECT_EQ(GetHostLineBreakMode(nullptr), 0);
    for (const auto& [mode, lines] : {std::pair{2, "0+4 4+4"}, {4, "0+4 4+4"}, {1, "0+5 5+3"}}) {
        // The Western rule breaks after a comma and never inside a word.
        ScopedFactory scoped(mode);
        LaidOutText t;
        t.Set(u"abc,defg");
        t.Format(40);
        EXPECT_EQ(t.Lines(), lines) << mode;
    }

    // A first TAB of a hanging paragraph without bullet goes to the left
    // margin, where the other lines start, while the host uses the normal rule.
    ScopedFactory scoped(1);
    LaidOutText t;
    t.Set(u"\tab");
    t.Data(0).SetLeftMargin(914400 * 2);
    t.Data(0).SetIndent(-914400 * 2);
    t.Format(400);
    EXPECT_EQ(t.X(0, 1), 188.0f); // two inches: 20 quarter-centimetres, not the first default stop
}

} // namespace

// Paragraph layout with exact metrics (12 points: Latin characters 8 pixels,
// East-Asian characters 16, lines 20): alignment, indents and bullets,
// vertical text, anchoring, spacing and shrinking on overflow.
#include "formats/engine/optionkeys.h"
#include "tests/text/layout/layoutfixture.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/scriptclass.h"
#include "text/layout/axisformater.h"
#include "text/model/textformats.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(TextLayout, LineAlignment)
{
    const auto locale = UsEnglish();
    struct Case
    {
        const char16_t* text;
        int alignment;
        LONG width;
        int index; // the character checked
        float x;   // where it is drawn
    } cases[] = {
        {u"ab cd", ZorAlignRight, 100, 0, 60},
        {u"ab cd", ZorAlignCentre, 100, 0, 30},
        // A right-aligned line ends with its last visible character; its break
        // space hangs beyond the line length.
        {u"aaaa bbbbbbbbb", ZorAlignRight, 100, 0, 68},
        {u"aaaa bbbbbbbbb", ZorAlignRight, 100, 4, 100},
        // Justified: the slack goes to the two inner spaces and the break
        // space, so "f" ends at 72; the last line is left alone.
        {u"ab cd ef gh", ZorAlignJustify, 72, 7, 64},
        {u"ab cd ef gh", ZorAlignJustify, 72, 9, 0},
        // A distributed line of one character centres it.
        {u"a", ZorAlignDistribute, 100, 0, 46},
        // A line that overflows has a negative slack.
        {u"a", ZorAlignRight, 5, 0, -3},
    };
    for (const Case& c : cases) {
        LaidOutText t;
        t.Set(c.text);
        t.WordWrapOnly(c.alignment);
        t.Format(c.width);
        EXPECT_EQ(t.X(0, c.index), c.x) << c.alignment << " " << c.index;
    }

    // An ideographic justified line spreads its slack between all characters;
    // the first keeps its place.
    LaidOutText cjk;
    cjk.Set(u"漢字漢字漢字", RunFont(12, u"ja-JP"));
    cjk.WordWrapOnly(ZorAlignJustify);
    cjk.Format(88);
    EXPECT_EQ(cjk.X(0, 0), 0.0f);
    EXPECT_EQ(cjk.X(0, 1), 18.0f);
    EXPECT_EQ(cjk.X(0, 4), 72.0f);
    EXPECT_EQ(cjk.Site(0).LineAt(0)->contentEnd, 80.0f);

    // The mark of a right-aligned paragraph follows its text; the box
    // spans the aligned text.
    LaidOutText right;
    right.Set(u"ab cd");
    right.WordWrapOnly(ZorAlignRight);
    right.Format(100);
    EXPECT_EQ(right.Site(0).CharBoxAt(5).left, 100.0f);
    EXPECT_EQ(right.Site(0).box.left, 60.0f);
    EXPECT_EQ(right.Site(0).box.right, 100.0f);
}

// A justified line takes its room at the spaces between its words: numbers,
// words and their punctuation stay whole, so a reader (and a PDF's text)
// sees the words as typed; East-Asian text takes room between characters,
// and next to the Latin text it holds, but not inside a number.
TEST(TextLayout, JustifiedLinesTakeRoomBetweenWordsOnly)
{
    const auto locale = UsEnglish();
    LaidOutText t;
    const std::u16string text =
        u"Around 300BC, the Greek Euclid\u2019s 465 proofs. Thanks to Ki-Yung Ahn, Barry Anderson, and "
        u"all of 13 books be developed. Indeed";
    t.Set(text);
    t.WordWrapOnly(ZorAlignJustify);
    const LONG width = 203;
    t.Format(width);
    const CZorTextParagraphSite& site = t.Site(0);
    ASSERT_GT(site.LineCount(), 3);
    for (int l = 0; l + 1 < site.LineCount(); ++l) {
        SCOPED_TRACE(l);
        const int q = int(site.LineAt(l)->firstChar);
        int last = int(site.LineAt(l + 1)->firstChar) - 1;
        while (text[size_t(last)] == u' ')
            --last;
        int spaces = 0;
        for (int i = q + 1; i <= last; ++i)
            spaces += text[size_t(i)] == u' ';
        ASSERT_GT(spaces, 0);
        // The last letter ends at the line's end; every space takes an equal
        // share of the room, every other character follows the one before.
        const float room = float(width) - float(last - q + 1) * 8.0f;
        EXPECT_FLOAT_EQ(t.X(0, last) + 8.0f, float(width));
        for (int i = q + 1; i <= last; ++i)
            EXPECT_NEAR(t.X(0, i) - t.X(0, i - 1) - 8.0f,
                        text[size_t(i)] == u' ' ? room / float(spaces) : 0.0f, 1e-3f)
                << "before " << i << " '" << char(text[size_t(i)]) << "'";
    }

    // After a TAB only the spaces that follow it take room: "a b" keeps its
    // place and "cd" stays at the stop (94); the line ends at 150.
    LaidOutText tab;
    tab.Set(u"a b\tcd ef gh");
    tab.WordWrapOnly(ZorAlignJustify);
    tab.Format(150);
    ASSERT_EQ(tab.Lines(), "0+10 10+2");
    EXPECT_EQ(tab.X(0, 2), 16.0f);
    EXPECT_EQ(tab.X(0, 4), 94.0f);
    EXPECT_EQ(tab.X(0, 8) + 8, 150.0f);

    // Ideographs with a number: "漢字300漢字漢" fills the first line of 110
    // pixels to 104; its 6 go before 字, before 3 and before the last three
    // ideographs, none between the digits.
    LaidOutText cjk;
    cjk.Set(u"漢字300漢字漢字漢字", RunFont(12, u"ja-JP"));
    cjk.WordWrapOnly(ZorAlignJustify);
    cjk.Format(110);
    ASSERT_EQ(cjk.Lines(), "0+8 8+3");
    const float step = 6.0f / 5.0f;
    const float expected[] = {0,
                              16 + step,
                              32 + 2 * step,
                              40 + 2 * step,
                              48 + 2 * step,
                              56 + 3 * step,
                              72 + 4 * step,
                              88 + 5 * step};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(cjk.X(0, i), expected[i], 1e-3f) << i;
}

// A frame without room along its lines (a box narrower than its insets)
// holds its text unwrapped, every line centred on the frame whatever the
// paragraphs' alignment.
TEST(TextLayout, TextWithoutRoomStandsCentredOnItsFrame)
{
    const auto locale = UsEnglish();
    for (const int alignment : {ZorAlignLeft, ZorAlignRight, ZorAlignJustify}) {
        SCOPED_TRACE(alignment);
        LaidOutText t;
        t.Set(u"ab cd|abcdefgh");
        t.WordWrapOnly(alignment);
        t.Format(0);
        EXPECT_EQ(t.Lines(0), "0+5");
        EXPECT_EQ(t.Lines(1), "0+8");
        const float offset = t.text->GetDrawAttribute()->offsetX;
        // 40 and 64 pixels long, each centred on the frame's start.
        EXPECT_EQ(offset + t.X(0, 0), -20.0f);
        EXPECT_EQ(offset + t.X(0, 4) + 8, 20.0f);
        EXPECT_EQ(offset + t.X(1, 0), -32.0f);
    }
}

TEST(TextLayout, EmptyParagraphsAndTextWithoutWrap)
{
    const auto locale = UsEnglish();
    LaidOutText t;
    t.Set(u"ab||cd");
    t.WordWrapOnly(ZorAlignRight);
    t.Format(100);
    EXPECT_EQ(t.Site(1).box.left, 99.0f); // one pixel before the line end
    EXPECT_EQ(t.Site(1).LineCount(), 1);
    EXPECT_EQ(t.Site(1).LineAt(0)->height, 20.0f);
    EXPECT_EQ(t.Site(2).box.top, 40.0f);
    t.WordWrapOnly(ZorAlignCentre);
    t.Dirty();
    t.Format(100);
    EXPECT_EQ(t.Site(1).box.left, 50.0f);

    // Left-aligned text without wrap starts at 0; right-aligned text without
    // wrap aligns against the text's own extent (the longest line).
    LaidOutText free;
    free.Set(u"ab|abcd");
    free.Body(ZorBodyKey::WordWrap, 0);
    free.Format(20);
    EXPECT_EQ(free.Lines(1), "0+4");
    EXPECT_EQ(free.X(0, 0), 0.0f);
    free.WordWrapOnly(ZorAlignRight);
    free.Dirty();
    free.Format(20);
    EXPECT_EQ(free.X(0, 0), 16.0f);
}

TEST(TextLayout, IndentsAndBullets)
{
    const auto locale = UsEnglish();
    // Half an inch of left margin, hanging by half an inch: 47 pixels.
    auto hanging = [](LaidOutText& t, int kind, WORD code) {
        t.Set(u"abc def ghi");
        CZorTextParaData& data = t.Data(0);
        data.SetLatinLineBreak(false);
        data.SetLeftMargin(457200);
        data.SetIndent(-457200);
        data.SetBulletKind(kind);
        data.SetBulletCode(code);
    };

    // A bullet narrower than the hanging space sits at the first-line indent,
    // the text at the left margin.
    LaidOutText narrow;
    hanging(narrow, ZorBulletCharacter, 0x2022);
    narrow.Format(100);
    EXPECT_EQ(narrow.Site(0).bulletBoundaries, (std::vector<float>{0, 8}));
    EXPECT_EQ(narrow.X(0, 0), 47.0f);
    EXPECT_EQ(narrow.Lines(), "0+4 4+4 8+3");
    EXPECT_EQ(narrow.X(0, 4), 47.0f);
    EXPECT_EQ(narrow.Site(0).box.left, 0.0f);

    // A wider bullet pushes the first line's text to its end.
    LaidOutText wide;
    hanging(wide, ZorBulletCharacter, 0x2022);
    wide.Data(0).SetBulletSize(800);
    wide.Format(200);
    EXPECT_EQ(wide.Site(0).bulletBoundaries, (std::vector<float>{0, 64}));
    EXPECT_EQ(wide.X(0, 0), 64.0f);

    // A picture bullet is three quarters of the font's pixel height wide.
    LaidOutText picture;
    hanging(picture, ZorBulletPicture, 0);
    picture.Format(100);
    EXPECT_EQ(picture.Site(0).bulletBoundaries, (std::vector<float>{0, 12}));
    EXPECT_EQ(picture.Site(0).bulletHeight, 12);

    // A switched-off bullet takes no room.
    LaidOutText off;
    hanging(off, ZorBulletCharacter | ZorBulletOff, 0x2022);
    off.Format(100);
    EXPECT_TRUE(off.Site(0).bulletBoundaries.empty());
    EXPECT_EQ(off.X(0, 0), 0.0f);
}

// Paragraphs of one run font with bullets of their own sizes: each bullet is
// measured in its own size, whichever bullet of the same font came before;
// the text keeps the run's size.
TEST(TextLayout, EachBulletIsMeasuredInItsOwnSize)
{
    const auto locale = UsEnglish();
    LaidOutText t;
    t.Set(u"a|b|c|d|e|f|g");
    t.SetFont(8, 1, RunFont(24)); // the fifth paragraph's character
    const WORD sizes[] = {100, 200, 100, 50, 100, 100, 100};
    // The sixth bullet is an East-Asian character, as wide as the font is
    // high; the seventh the first one again.
    const WORD codes[] = {0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x3042, 0x2022};
    for (int p = 0; p < 7; ++p) {
        t.Data(p).SetLeftMargin(457200);
        t.Data(p).SetIndent(-457200);
        t.Data(p).SetBulletKind(ZorBulletCharacter);
        t.Data(p).SetBulletCode(codes[p]);
        t.Data(p).SetBulletSize(sizes[p]);
    }
    t.Format(400);
    const float ends[] = {8, 16, 8, 4, 16, 16, 8};
    const LONG heights[] = {16, 32, 16, 8, 32, 16, 16};
    for (int p = 0; p < 7; ++p) {
        EXPECT_EQ(t.Site(p).bulletBoundaries, (std::vector<float>{0, ends[p]})) << p;
        EXPECT_EQ(t.Site(p).bulletHeight, heights[p]) << p; // the bullet font's pixel height
        EXPECT_EQ(t.X(p, 0), 47.0f) << p;
    }
    // Laid out again (the bullet fonts of a call go with it): the same.
    t.Dirty();
    t.Format(400);
    for (int p = 0; p < 7; ++p)
        EXPECT_EQ(t.Site(p).bulletBoundaries, (std::vector<float>{0, ends[p]})) << p;
}

TEST(TextLayout, AutomaticNumbering)
{
    const auto locale = UsEnglish();
    struct Para
    {
        int level;
        int kind;
        SHORT start;
    };
    struct Case
    {
        const char16_t* text;
        std::vector<Para> paragraphs;
        std::vector<std::u16string> numbers; // the bullets measured, in order
    } cases[] = {
        {u"a|b|c", {{0, 32, 0}, {0, 32, 0}, {0, 32, 0}}, {u"1.", u"2.", u"3."}},
        // A deeper level starts over; the outer level goes on.
        {u"a|b|c", {{0, 32, 0}, {1, 32, 0}, {0, 32, 0}}, {u"1.", u"1.", u"2."}},
        // Another bullet kind in between starts the numbering over.
        {u"a|b|c", {{0, 32, 0}, {0, 16, 0}, {0, 32, 0}}, {u"1.", u"1."}},
        // A start value, kept while it stays the same.
        {u"a|b", {{0, 32, 5}, {0, 32, 5}}, {u"5.", u"6."}},
        // Levels 9 and deeper share one counter (a deeper level than the
        // previous paragraph's would start over).
        {u"a|b", {{12, 32, 0}, {9, 32, 0}}, {u"1.", u"2."}},
    };
    for (const Case& c : cases) {
        LaidOutText t;
        t.Set(c.text);
        for (size_t p = 0; p < c.paragraphs.size(); ++p) {
            CZorTextParaData& data = t.Data(int(p));
            data.SetLevel(SHORT(c.paragraphs[p].level));
            data.SetBulletKind(c.paragraphs[p].kind);
            data.SetBulletCode(c.paragraphs[p].kind == 32 ? 0x0001 : 0x2022);
            if (c.paragraphs[p].start) data.SetNumberStart(c.paragraphs[p].start);
        }
        t.Format(200);
        EXPECT_EQ(t.painter.multiples, c.numbers);
    }

    // An empty numbered paragraph shows the next number but does not use it.
    LaidOutText t;
    t.Set(u"a||b");
    for (int p = 0; p < 3; ++p) {
        t.Data(p).SetBulletKind(32);
        t.Data(p).SetBulletCode(0x0001);
    }
    t.Format(200);
    EXPECT_EQ(t.painter.multiples.front(), u"1.");
    EXPECT_EQ(t.painter.multiples.back(), u"2.");

    // The number of a superscript run sits on the normal baseline.
    CZorTextFont raised = RunFont(12);
    raised.SetSuperscript(true, 30);
    t.SetFont(0, 1, raised);
    t.painter.bulletFonts.clear();
    t.Format(200);
    ASSERT_FALSE(t.painter.bulletFonts.empty());
    EXPECT_FALSE(t.painter.bulletFonts.front().IsSuperscript());
    EXPECT_EQ(t.painter.bulletFonts.front().GetBaselineOffset(), 0);
}

TEST(TextLayout, VerticalText)
{
    const auto locale = UsEnglish();
    LaidOutText t;
    t.Set(u"漢字漢字漢|漢", RunFont(12, u"ja-JP"));
    t.Data(0).SetLatinLineBreak(false);
    t.Body(ZorBodyKey::Vertical, 1);
    t.Format(100, 60);
    // Lines run down the frame's height; they stack from the right.
    EXPECT_EQ(t.Lines(0), "0+3 3+2");
    const CZorTextParagraphSite& first = t.Site(0);
    EXPECT_EQ(first.CharBoxAt(2).left, 32.0f); // along y
    EXPECT_EQ(first.LineAt(0)->top, 40.0f);    // the right edge of each line
    EXPECT_EQ(first.LineAt(1)->top, 20.0f);
    EXPECT_EQ(first.box.top, 0.0f);
    EXPECT_EQ(first.box.bottom, 48.0f);
    // The last paragraph is leftmost.
    EXPECT_EQ(t.Site(1).box.left, 0.0f);
    EXPECT_EQ(first.box.left, 20.0f);
    EXPECT_EQ(first.box.right, 60.0f);
    // Anchored at the top of vertical text: on the right of the frame.
    EXPECT_EQ(t.text->GetDrawAttribute()->offsetX, 40.0f);
    EXPECT_EQ(t.painter.vertical, 0); // the painter's flag is reset after the layout
}

TEST(TextLayout, AnchoringAndFitting)
{
    const auto locale = UsEnglish();
    for (const auto& [anchor, dy] :
         {std::pair{ZorAnchorTop, 0.0f}, {ZorAnchorMiddle, 40.0f}, {ZorAnchorBottom, 80.0f}}) {
        LaidOutText t;
        t.Set(u"ab");
        t.Body(ZorBodyKey::Anchor, anchor);
        t.Format(100, 100);
        EXPECT_EQ(t.text->GetDrawAttribute()->offsetY, dy) << anchor;
        EXPECT_EQ(t.text->GetDrawAttribute()->offsetX, 0.0f);
    }

    // Without wrap a centred text block is centred in its frame, and the
    // text rectangle fits the text.
    LaidOutText t;
    t.Set(u"ab");
    t.Data(0).SetAlignment(ZorAlignCentre);
    t.Body(ZorBodyKey::WordWrap, 0);
    t.Format(100, 100);
    EXPECT_EQ(t.text->GetDrawAttribute()->offsetX, 42.0f);
    const RECT& rect = t.text->GetDrawAttribute()->layoutRect;
    EXPECT_EQ(rect.right - rect.left, 16);
    EXPECT_EQ(rect.bottom - rect.top, 20);

    // Nothing dirty and no fitting asked: nothing is laid out or changed.
    const int fonts = t.painter.fonts;
    EXPECT_EQ(CZorTextFormater::Instance()->Format(t.text.get(), &t.painter, 0, 1, 0), 0);
    EXPECT_EQ(t.painter.fonts, fonts);
    EXPECT_FALSE(CZorTextFormater::Instance()->IsBusy());
}

TEST(TextLayout, SpaceBeforeAndAfter)
{
    const auto locale = UsEnglish();
    LaidOutText t;
    t.Set(u"ab|cd|ef");
    t.Data(0).SetSpaceBefore(100, true); // the first paragraph gets none
    t.Data(1).SetSpaceBefore(12, false); // 12 points on a 20-pixel line: 16 pixels
    t.Data(1).SetSpaceAfter(50, true);   // half a line
    t.Data(2).SetSpaceAfter(100, true);  // the last paragraph gets none
    t.Format(100);
    EXPECT_EQ(t.Site(1).box.top, 20.0f);
    EXPECT_EQ(t.Site(1).spaceBefore, 16);
    EXPECT_EQ(t.Site(2).box.top, 20.0f + 16 + 20 + 10);
    EXPECT_EQ(t.Site(2).box.bottom, t.Site(2).box.top + 20);
    // The points become a percentage of the first line, once, in the
    // paragraph's own data and its effective data.
    EXPECT_EQ(t.Data(1).GetSpaceBefore(), 80);
    EXPECT_EQ(ParamGetInt(t.Data(1).Spacing().Set(), ZorSpacingKey::BeforeInPercent), 1);
    const CZorTextParaData& effective = t.text->GetDocument()->ParagraphAt(1)->GetResolvedData();
    EXPECT_EQ(effective.GetSpaceBefore(), 80);
    EXPECT_EQ(ParamGetInt(effective.Spacing().Set(), ZorSpacingKey::BeforeInPercent), 1);
    // Laid out again, the same.
    t.Dirty();
    t.Format(100);
    EXPECT_EQ(t.Site(2).box.top, 66.0f);
    // The space then follows the text's size: twice the line, twice the
    // space.
    t.SetFont(3, 2, RunFont(24));
    t.Format(100);
    EXPECT_EQ(t.Site(1).spaceBefore, 32);
}

// The global settings' autofit options.
struct Options final : IZorTextGlobalOptions
{
    int title = 1;
    int body = 1;
    int GetOption(DWORD setId, DWORD key, int& value) const override
    {
        if (setId != kOptionGroupEdit || (key != ZorEditOption::AutoTitle && key != ZorEditOption::AutoBody))
            return 0;
        value = key == ZorEditOption::AutoTitle ? title : body;
        return 1;
    }
};

struct ScopedOptions
{
    Options options;
    ScopedOptions() { CZorTextFormater::Instance()->SetGlobalOptions(&options); }
    ~ScopedOptions() { CZorTextFormater::Instance()->SetGlobalOptions(nullptr); }
};

// Four 28-point lines (47 pixels each) in a placeholder 100 pixels high.
void Overflowing(LaidOutText& t, int placeholderType)
{
    t.host.placeholderType = placeholderType;
    t.Set(u"ab|ab|ab|ab", RunFont(28));
    t.Body(ZorBodyKey::AutofitKind, ZorAutofitShrink, PARAM_ULONG);
}

float EffectiveSize(const LaidOutText& t, int index)
{
    return t.text->GetString()->At(index).GetEffectiveFormat().GetFont().GetSize();
}

TEST(TextLayout, ShrinkOnOverflowAndGrowBack)
{
    const auto locale = UsEnglish();
    ScopedOptions scoped;
    LaidOutText t;
    Overflowing(t, 1);
    t.Format(400, 100);
    // A body text takes the largest ladder size whose factor does not exceed
    // the exact fit: 14 points.
    EXPECT_EQ(t.text->GetDocument()->GetFontScale(), 5000);
    EXPECT_EQ(EffectiveSize(t, 0), 14.0f);
    EXPECT_EQ(t.text->GetString()->At(0).GetRunFormat().GetFont().GetSize(), 28.0f); // the run keeps its size
    EXPECT_LE(t.text->GetDocumentSite()->extentBottom, 100.0f);

    // Room comes free (the frame grew): the text grows back ladder step by
    // ladder step to exactly its own sizes.
    std::vector<int> scales;
    for (int i = 0; i < 10 && t.text->GetDocument()->GetFontScale() != 10000; ++i) {
        t.text->GetDocument()->LayoutValue(1) = 0;
        t.Format(400, 400);
        scales.push_back(t.text->GetDocument()->GetFontScale());
    }
    EXPECT_EQ(scales, (std::vector<int>{5714, 6428, 7142, 8570, 10000}));
    EXPECT_EQ(EffectiveSize(t, 0), 28.0f);

    // Text that was not deleted does not grow: the natural size stands.
    Overflowing(t, 1);
    t.Format(400, 100);
    t.Format(400, 400);
    EXPECT_EQ(t.text->GetDocument()->GetFontScale(), 5000);

    // With the option off, the text is back at its own sizes.
    scoped.options.body = 0;
    t.Format(400, 100);
    EXPECT_EQ(t.text->GetDocument()->GetFontScale(), 10000);
    EXPECT_EQ(EffectiveSize(t, 0), 28.0f);
}

TEST(TextLayout, ShrinkRules)
{
    const auto locale = UsEnglish();
    ScopedOptions scoped;
    // A title shrinks one ladder step per layout, once.
    LaidOutText title;
    Overflowing(title, 0);
    title.Format(400, 100);
    EXPECT_EQ(title.text->GetDocument()->GetFontScale(), 8571);
    EXPECT_EQ(EffectiveSize(title, 0), 24.0f); // 28 x 0.8571, in tenths of a point
    title.Format(400, 100);
    EXPECT_EQ(title.text->GetDocument()->GetFontScale(), 8571);

    // The overflow-off flag turns autofit off instead; fonts stay.
    LaidOutText off;
    Overflowing(off, 1);
    off.Format(400, 100, 1, 1, 1);
    EXPECT_EQ(off.text->GetDocument()->GetAutofitKind(), ZorAutofitNone);
    EXPECT_EQ(off.text->GetDocument()->GetFontScale(), 10000);
    EXPECT_EQ(EffectiveSize(off, 0), 28.0f);

    // Text that is no placeholder keeps a stored scale and is not shrunk
    // further.
    LaidOutText box;
    Overflowing(box, -1);
    box.Body(ZorBodyKey::FontScale, 8000);
    box.text->GetDocument()->storedScalePending = 1;
    box.Format(400, 100);
    EXPECT_EQ(box.text->GetDocument()->GetFontScale(), 8000);
    EXPECT_FLOAT_EQ(EffectiveSize(box, 0), 22.4f);

    // Text that resizes its shape shrinks too when it overflows, and takes
    // its stored scale; text without autofit does neither.
    LaidOutText resizing;
    Overflowing(resizing, 1);
    resizing.Body(ZorBodyKey::AutofitKind, ZorAutofitShape, PARAM_ULONG);
    resizing.Format(400, 100);
    EXPECT_EQ(resizing.text->GetDocument()->GetFontScale(), 5000);
    EXPECT_EQ(EffectiveSize(resizing, 0), 14.0f);
    LaidOutText stored;
    Overflowing(stored, -1);
    stored.Body(ZorBodyKey::AutofitKind, ZorAutofitShape, PARAM_ULONG);
    stored.Body(ZorBodyKey::FontScale, 8000);
    stored.text->GetDocument()->storedScalePending = 1;
    stored.Format(400, 100);
    EXPECT_FLOAT_EQ(EffectiveSize(stored, 0), 22.4f);
    LaidOutText fixed;
    Overflowing(fixed, 1);
    fixed.Body(ZorBodyKey::AutofitKind, ZorAutofitNone, PARAM_ULONG);
    fixed.Format(400, 100);
    EXPECT_EQ(fixed.text->GetDocument()->GetFontScale(), 10000);
    EXPECT_EQ(EffectiveSize(fixed, 0), 28.0f);

    // Without the global settings nothing shrinks.
    CZorTextFormater::Instance()->SetGlobalOptions(nullptr);
    LaidOutText plain;
    Overflowing(plain, 1);
    plain.Format(400, 100);
    EXPECT_EQ(plain.text->GetDocument()->GetFontScale(), 10000);
}

} // namespace

namespace {

TEST(TextLayout, AxisFormatersFitFrames)
{
    const auto locale = UsEnglish();
    const CZorTextHorizontalFormater horizontal;
    const CZorTextVerticalFormater vertical;
    const RECT text{0, 0, 60, 40};
    // The horizontal formater fits the height both ways; the vertical one
    // only ever grows the width.
    RECT frame{10, 10, 110, 110};
    EXPECT_FALSE(horizontal.GrowFrameToText(text, ZorAnchorTop, frame));
    EXPECT_EQ(frame.bottom, 50);
    frame = {10, 10, 110, 110};
    EXPECT_FALSE(vertical.GrowFrameToText(text, ZorAnchorTop, frame));
    EXPECT_EQ(frame.left, 10);
    frame = {10, 10, 40, 110};
    EXPECT_TRUE(vertical.GrowFrameToText(text, ZorAnchorTop, frame));
    EXPECT_EQ(frame.left, -20); // vertical text grows to the left
    frame = {10, 10, 110, 110};
    EXPECT_TRUE(horizontal.FitFrameToText(text, ZorAnchorMiddle, ZorAlignLeft, 1, frame));
    EXPECT_EQ(frame.top, 40);
    EXPECT_EQ(frame.bottom, 80);

    // A middle-anchored text taller than its table cell is not moved up.
    LaidOutText t;
    t.Body(ZorBodyKey::Anchor, ZorAnchorMiddle);
    float offsets[2];
    horizontal.GetAnchorOffsets(RECT{0, 0, 100, 20}, text, *t.text->GetDocument(), offsets,
                                CZorTextParaData(), true);
    EXPECT_EQ(offsets[1], 0.0f);
    horizontal.GetAnchorOffsets(RECT{0, 0, 100, 20}, text, *t.text->GetDocument(), offsets,
                                CZorTextParaData(), false);
    EXPECT_EQ(offsets[1], -10.0f);
}

// The extent of a text is the union of its paragraph boxes; a box without
// width (here made so on a laid-out paragraph) adds nothing to it, whatever
// its height.
TEST(TextLayout, TheExtentLeavesOutBoxesWithoutWidth)
{
    const auto locale = UsEnglish();
    LaidOutText t;
    t.Set(u"ab||cd|");
    t.Format(200, 200);
    const CZorTextDocumentSite& site = *t.text->GetDocumentSite();
    EXPECT_EQ(site.extentBottom, t.Site(3).box.bottom);
    CZorTextParagraphSite::BoxF& last = const_cast<CZorTextParagraphSite&>(t.Site(3)).box;
    last.right = last.left;
    const_cast<CZorTextParagraphSite&>(t.Site(0)).dirty = 1; // laid out again, the others kept
    t.Format(200, 200);
    ASSERT_EQ(t.Site(3).box.right, t.Site(3).box.left);
    EXPECT_EQ(site.extentBottom, t.Site(2).box.bottom);
    EXPECT_EQ(site.extentRight, t.Site(0).box.right);
}

// The faces of a pass answer what the font rules answer for each format and
// character, however the lookups of several formats interleave, and again
// after the pass is cleared.
TEST(TextLayout, PassFacesFollowTheirFormatAndCharacter)
{
    const auto locale = UsEnglish();
    FaceNameTable table;
    const FaceTableKey key;
    // Formats enough that some share a slot of the recent lookups: three
    // faces, in turn, at forty sizes.
    const char16_t* names[3] = {u"DejaVu Sans", u"Liberation Serif", u"NanumGothic"};
    std::vector<CZorTextFormatRef> formats;
    for (int k = 0; k < 40; ++k) {
        CZorTextFont font;
        font.SetSize(float(10 + k));
        font.SetFaceIndex(WORD(InternFaceName(CQelStringW(names[k % 3]), table, key)));
        formats.push_back(CZorTextFormats::Instance()->FindOrAdd(font, CZorTextBrush()));
    }
    TextFaceCache faces;
    bool differ = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (int round = 0; round < 2; ++round)
            for (WCHAR c : {WCHAR(0x20), WCHAR(0x41), WCHAR(0x3042), WCHAR(0xAC00)})
                for (int step = 0; step < 300; step += 23)
                    for (const CZorTextFormatRef& format : formats) {
                        const WCHAR code = WCHAR(c + step);
                        const int expected = RunFaceIndexForChar(format.GetFont(), table, code, key);
                        EXPECT_EQ(faces.FaceFor(format, code, table, key), expected) << int(code);
                        differ =
                            differ || expected != RunFaceIndexForChar(formats[0].GetFont(), table, code, key);
                    }
        faces.Clear();
    }
    EXPECT_TRUE(differ); // the formats do choose different faces
}

// Faces found in one pass are kept for the next (a page of many text objects
// asks for the same characters in each), but only under the table and key
// they were found under: a pass under another table or key finds its own.
TEST(TextLayout, PassFacesKeptOnlyUnderTheirTableAndKey)
{
    const auto locale = UsEnglish();
    FaceTableKey keys[2];
    keys[1].values[0] = 7;
    // Face set 0 names another face in each table and under each key.
    FaceNameTable tables[2];
    const char16_t* names[2][2] = {{u"DejaVu Sans", u"Liberation Serif"}, {u"NanumGothic", u"DejaVu Serif"}};
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 2; ++k)
            ASSERT_EQ(InternFaceName(CQelStringW(names[t][k]), tables[t], keys[k]), 0);
    CZorTextFont font;
    font.SetFaceIndex(0);
    const CZorTextFormatRef format = CZorTextFormats::Instance()->FindOrAdd(font, CZorTextBrush());

    TextFaceCache faces;
    std::set<int> answers;
    for (int round = 0; round < 2; ++round)
        for (FaceNameTable& table : tables)
            for (const FaceTableKey& key : keys) {
                const int expected = RunFaceIndexForChar(font, table, u'A', key);
                EXPECT_EQ(faces.FaceFor(format, u'A', table, key), expected);
                EXPECT_EQ(faces.FaceFor(format, u'A', table, key), expected);
                faces.EndPass();
                answers.insert(expected);
            }
    EXPECT_EQ(answers.size(), 4u); // each table and key does choose another face

    // Face sets changed in the table: the face is found again.
    const int before = faces.FaceFor(format, u'A', tables[0], keys[0]);
    faces.EndPass();
    tables[0].ForEachFaceSet([](const FaceTableKey&, FaceSet& set) {
        set.faces[FontSlotLatin] = CQelStringW(u"Liberation Mono");
    });
    const int after = RunFaceIndexForChar(font, tables[0], u'A', keys[0]);
    EXPECT_NE(after, before);
    EXPECT_EQ(faces.FaceFor(format, u'A', tables[0], keys[0]), after);
}

} // namespace

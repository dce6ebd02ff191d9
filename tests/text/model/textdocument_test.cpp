#include "text/model/textdocument.h"

#include "tests/text/model/textbody.h"
#include "tests/text/textenv.h"
#include "text/model/textsite.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

constexpr char16_t TextDocumentM = 0xFFFF;

TEST(TextDocument, NewDocumentAndParagraphLookup)
{
    Body empty;
    EXPECT_EQ(empty.Layout(), "0+0");
    int index = -1;
    EXPECT_EQ(empty.document.ParagraphOfChar(0, index), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(empty.document.ParagraphOfChar(5, index), 1);
    EXPECT_EQ(index, 0);

    Body two(u"abc|de");
    EXPECT_EQ(two.Layout(), "0+3 4+2");
    EXPECT_EQ(two.Raw(), std::u16string(u"abc") + TextDocumentM + u"de" + TextDocumentM);
    for (auto [offset, expected] : {std::pair{3, 0}, {4, 1}, {6, 1}, {40, 1}}) {
        ASSERT_EQ(two.document.ParagraphOfChar(offset, index), 1);
        EXPECT_EQ(index, expected) << offset;
    }
    EXPECT_EQ(two.document.ParagraphAt(2), nullptr);
}

TEST(TextDocument, SplittingAndJoiningKeepTheParagraphsOnTheString)
{
    const auto locale = UsEnglish();
    Body body(u"hello world");
    CZorTextDocumentSite site;
    body.document.RangeDatas().Append(std::make_unique<CZorTextWrongSpell>());
    body.document.RangeDatas().GetAt(0)->SetStart(6);
    body.document.RangeDatas().GetAt(0)->SetEnd(11);
    CZorTextParaData numbered;
    numbered.SetNumberStart(5);
    body.document.ParagraphAt(0)->SetParaData(numbered);

    CZorTextParagraph* q = body.document.SplitParagraph(0, 5, &site, false);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(body.Raw(), std::u16string(u"hello") + TextDocumentM + u" world" + TextDocumentM);
    EXPECT_EQ(body.Layout(), "0+5 6+6");
    EXPECT_EQ(site.ParagraphSiteCount(), 2);
    EXPECT_EQ(body.document.ParagraphAt(1)->GetParaData().GetNumberStart(),
              0);                                                  // a split never restarts numbering
    EXPECT_EQ(body.document.RangeDatas().GetAt(0)->GetStart(), 7); // follows its characters

    // Split at the end of the text: an empty last paragraph.
    body.document.SplitParagraph(1, 12, nullptr, true);
    EXPECT_EQ(body.Layout(), "0+5 6+6 13+0");

    // Join: the caller erases the mark and moves later starts.
    ASSERT_EQ(body.document.JoinWithNext(0), 1);
    body.string.Erase(5, 1);
    body.document.ShiftStarts(1, -1);
    EXPECT_EQ(body.Layout(), "0+11 12+0");
    EXPECT_EQ(body.Raw(), std::u16string(u"hello world") + TextDocumentM + TextDocumentM);
}

TEST(TextDocument, LengthsAndStartsNeverGoNegative)
{
    Body body(u"abc|de|f");
    body.document.ShiftStarts(1, -100);
    EXPECT_EQ(body.Layout(), "0+3 0+2 0+1");

    // A delta larger than the paragraph moves later starts by the real change.
    Body other(u"abc|de|f");
    ASSERT_EQ(other.document.AdjustLength(0, -10), 1);
    EXPECT_EQ(other.Layout(), "0+0 1+2 4+1");
    EXPECT_EQ(other.document.AdjustLength(7, 1), 0);

    other.document.RemoveParagraph(0);
    other.document.RemoveParagraph(0);
    other.document.RemoveParagraph(0);
    EXPECT_EQ(other.document.ParagraphCount(), 1); // one fresh paragraph
    EXPECT_EQ(other.document.ParagraphAt(0)->GetString(), &other.string);
}

TEST(TextDocument, BodySettingsAndTheOverride)
{
    CZorTextString string;
    CZorTextDocument doc(&string);
    EXPECT_EQ(doc.GetRotation(), 0);
    EXPECT_EQ(doc.GetAnchor(), ZorAnchorTop);
    EXPECT_EQ(doc.GetVertical(), 0);
    EXPECT_EQ(doc.GetWordWrap(), 1);
    EXPECT_EQ(doc.GetAutofitKind(), 0);
    EXPECT_EQ(doc.GetFontScale(), 10000);
    EXPECT_FLOAT_EQ(doc.GetLeftInset(), 91440.0f);
    EXPECT_FLOAT_EQ(doc.GetTopInset(), 45720.0f);
    ParamSetInt(doc.BaseSet(), ZorBodyKey::Anchor, 77, PARAM_LONG);
    EXPECT_EQ(doc.GetAnchor(), ZorAnchorTop); // an unknown anchor reads as top

    ParamSetInt(doc.BaseSet(), ZorBodyKey::WordWrap, 0, PARAM_LONG);
    ParamSetInt(doc.BaseSet(), ZorBodyKey::FontScale, 9000, PARAM_LONG);
    doc.SetUseOverride(true); // no override set yet: defaults, except the font scale
    EXPECT_EQ(doc.GetWordWrap(), 1);
    EXPECT_EQ(doc.GetFontScale(), 9000);
    doc.SetUseOverride(false);

    CQelParameterSet host;
    host.Attach(CreateParameterSet(ZorTextClass::Document));
    ParamSetInt(host, ZorBodyKey::Anchor, ZorAnchorBottom, PARAM_LONG);
    ParamSetInt(host, ZorBodyKey::HasTextSpacing, 1, PARAM_LONG);
    ASSERT_EQ(doc.BuildOverrideSettings(host), 1);
    EXPECT_TRUE(doc.IsOverrideValid());
    const CQelParameterSet& over = doc.OverrideSet();
    EXPECT_EQ(ParamGetInt(over, ZorBodyKey::WordWrap), 0); // own values first
    EXPECT_TRUE(over->HasItem(ZorBodyKey::HasTextSpacing));
    EXPECT_FALSE(over->HasItem(ZorBodyKey::FlatTextDepth));
    doc.SetUseOverride(true);
    EXPECT_EQ(doc.GetAnchor(), ZorAnchorTop); // the own anchor (77) wins and reads as top
    doc.SetUseOverride(false);
    ParamSetInt(doc.BaseSet(), ZorBodyKey::Vertical, 0, PARAM_LONG);
    ParamSetInt(host, ZorBodyKey::Vertical, 1, PARAM_LONG);
    CZorTextDocument fresh(&string);
    fresh.BuildOverrideSettings(host);
    EXPECT_TRUE(fresh.IsVertical()); // read from the override whatever use override says
    EXPECT_FALSE(fresh.GetUseOverride());
}

// Stacked letters go with the direction that names them: a text takes them
// from its host only when it names no direction of its own, and horizontal
// text has none.
TEST(TextDocument, StackedLettersFollowTheirDirection)
{
    CZorTextString string;
    CQelParameterSet host;
    host.Attach(CreateParameterSet(ZorTextClass::Document));
    ParamSetInt(host, ZorBodyKey::Vertical, 1, PARAM_LONG);
    ParamSetInt(host, ZorBodyKey::StackedLetters, ZorStackedLeftward, PARAM_LONG);
    struct Case
    {
        const char* what;
        int ownVertical; // -1: none of its own
        int ownStacked;  // -1: none of its own
        int expected;
    };
    const Case cases[] = {
        {"inherited with the direction", -1, -1, ZorStackedLeftward},
        {"own direction, letters of its own", 1, ZorStackedRightward, ZorStackedRightward},
        {"own vertical kind of the turned letters", 1, -1, ZorStackedNone},
        {"own horizontal text", 0, -1, ZorStackedNone},
        {"stacked key of horizontal text", 0, ZorStackedRightward, ZorStackedNone},
        {"an unknown kind", 1, 7, ZorStackedNone},
    };
    for (const Case& c : cases) {
        for (const bool filled : {false, true}) {
            CZorTextDocument doc(&string);
            if (c.ownVertical >= 0)
                ParamSetInt(doc.BaseSet(), ZorBodyKey::Vertical, c.ownVertical, PARAM_LONG);
            if (c.ownStacked >= 0)
                ParamSetInt(doc.BaseSet(), ZorBodyKey::StackedLetters, c.ownStacked, PARAM_LONG);
            if (filled)
                doc.FillMissingSettings(host);
            else
                doc.BuildOverrideSettings(host);
            EXPECT_EQ(doc.GetStackedLetters(), c.expected)
                << c.what << (filled ? " (filled)" : " (override)");
        }
    }
}

TEST(TextDocument, SaveLoadAndCopy)
{
    const auto locale = UsEnglish();
    Body body(u"ab|cd");
    body.document.TabStops()[0] = {120, 2};
    body.document.SetTabCount(1);
    body.document.LevelRanges()[8] = {1, 2};
    body.document.SetPlaceholderTextFlag(0x101);
    ParamSetInt(body.document.BaseSet(), ZorBodyKey::Rotation, 90, PARAM_INT16);

    CQelParameterSet set;
    ASSERT_EQ(body.document.Save(set), 1);
    CZorTextString string2(body.string);
    CZorTextDocument loaded(&string2);
    ASSERT_EQ(loaded.Load(set), 1);
    EXPECT_EQ(loaded.ParagraphCount(), 2);
    EXPECT_EQ(loaded.ParagraphAt(1)->GetStart(), 3u);
    EXPECT_EQ(loaded.ParagraphAt(1)->GetString(), &string2);
    EXPECT_EQ(loaded.TabStops()[0].position, 120);
    EXPECT_EQ(loaded.GetTabCount(), 1);
    EXPECT_EQ(loaded.LevelRanges()[8].last, 2);
    EXPECT_EQ(loaded.GetPlaceholderTextFlag(), 1); // its low byte
    EXPECT_EQ(loaded.GetRotation(), 90);
    EXPECT_FALSE(loaded.BaseSet()->HasItem(ZorBodyKey::Paragraphs)); // settings only

    // A tab-stop array of five elements leaves the others at 0.
    IQelParameterArray* tabs = set->GetArray(ZorBodyKey::TabStops);
    EXPECT_TRUE(tabs->SetCount(5));
    loaded.TabStops()[10] = {9, 9};
    loaded.Load(set);
    EXPECT_EQ(loaded.TabStops()[10].position, 0);

    // A tab count from another process never exceeds the twenty stops.
    ParamSetInt(set, ZorBodyKey::TabCount, 0xFFFF, PARAM_UINT16);
    loaded.Load(set);
    EXPECT_EQ(loaded.GetTabCount(), ZorTabStopCount);

    CZorTextString string3(body.string);
    const CZorTextDocument copy(body.document, &string3);
    for (int i = 0; i < copy.ParagraphCount(); ++i)
        EXPECT_EQ(copy.ParagraphAt(i)->GetString(), &string3);
    EXPECT_FALSE(copy.IsOverrideValid());
    // The copy's tab stops are its own.
    EXPECT_EQ(copy.TabStops()[0].position, 120);
    body.document.TabStops()[0].position = 240;
    EXPECT_EQ(copy.TabStops()[0].position, 120);

    // A body that never wrote a tab stop reads twenty empty ones, saves them
    // and copies them; loading them into a body with stops empties its stops.
    Body plain(u"ef");
    const CZorTextDocument& reading = plain.document;
    for (int i = 0; i < ZorTabStopCount; ++i)
        EXPECT_EQ(reading.TabStops()[i].position | reading.TabStops()[i].kind, 0) << i;
    CQelParameterSet plainSet;
    ASSERT_EQ(plain.document.Save(plainSet), 1);
    ASSERT_NE(plainSet->GetArray(ZorBodyKey::TabStops), nullptr);
    EXPECT_EQ(plainSet->GetArray(ZorBodyKey::TabStops)->GetCount(), ZorTabStopCount);
    CZorTextString string4(plain.string);
    const CZorTextDocument plainCopy(plain.document, &string4);
    EXPECT_EQ(plainCopy.TabStops()[0].position, 0);
    ASSERT_EQ(body.document.Load(plainSet), 1);
    EXPECT_EQ(std::as_const(body.document).TabStops()[0].position, 0);
    EXPECT_EQ(body.document.GetTabCount(), 0);
}

TEST(TextDocument, RepairMakesParagraphsTileTheString)
{
    Body body(u"ab|cd");
    // Paragraphs that disagree with the string, as a hostile set could give.
    body.document.ParagraphAt(0)->SetStart(500);
    body.document.ParagraphAt(1)->SetLength(40000);
    body.document.InsertParagraphAt(2, CZorTextParagraph(&body.string));
    body.document.RangeDatas().Append(std::make_unique<CZorTextWrongSpell>());
    body.document.RangeDatas().GetAt(0)->SetEnd(60000);
    body.document.RepairAgainstString();
    EXPECT_EQ(body.Layout(), "0+2 3+2");
    EXPECT_EQ(body.document.RangeDatas().GetAt(0)->GetEnd(), 6);

    // A string without a final mark gets one, and a paragraph per mark.
    body.string.InsertText(body.string.Length(), u"x|", 2, CZorTextFont(), CZorTextBrush(), 0);
    body.string.At(body.string.Length() - 1).SetCode(ZorParagraphMark);
    body.string.InsertText(body.string.Length(), u"y", 1, CZorTextFont(), CZorTextBrush(), 0);
    body.document.RepairAgainstString();
    EXPECT_EQ(body.Raw(), std::u16string(u"ab") + TextDocumentM + u"cd" + TextDocumentM + u"x" +
                              TextDocumentM + u"y" + TextDocumentM);
    EXPECT_EQ(body.Layout(), "0+2 3+2 6+1 8+1");
}

} // namespace

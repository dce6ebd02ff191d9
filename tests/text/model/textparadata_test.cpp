/*
 * Checks the values a paragraph holds and how paragraphs share them. The first tests work on plain
 * paragraph data: defaults, limits on what setters accept, indents computed from margins, and
 * inheritance that fills in only what was not set. The later ones wrap such data in a paragraph,
 * which keeps its own data and, separately, resolved data for layout. Both are shared between
 * paragraphs until one writes, so reading goes through the Get accessors, while ParaData and
 * ResolvedData give a paragraph its own copy to change. Saving and loading must carry the own
 * data, and a load must not disturb data that other paragraphs still share.
 */
#include "text/model/textparagraph.h"

#include "shape/style/color.h"
#include "tests/text/textenv.h"

#include <gtest/gtest.h>

namespace {

TEST(TextParaData, DefaultsOfANewParagraphData)
{
    const CZorTextParaData data;
    EXPECT_EQ(data.GetAlignment(), ZorAlignLeft);
    EXPECT_EQ(data.GetLevel(), 0);
    EXPECT_EQ(data.GetIndent(), 0.0f);
    EXPECT_EQ(data.GetLeftMargin(), 0.0f);
    EXPECT_FALSE(data.GetLatinLineBreak()); // words stay whole unless a file says otherwise
    EXPECT_TRUE(data.GetEastAsianLineBreak());
    EXPECT_FALSE(data.GetHangingPunctuation());
    EXPECT_EQ(data.GetDefaultTabInterval(), 10.0f);
    EXPECT_FALSE(data.HasBullet());
    EXPECT_EQ(data.GetBulletSize(), 100);
    EXPECT_TRUE(data.GetBulletColourFollowsText());
    EXPECT_TRUE(data.GetBulletFontFollowsText());
    EXPECT_TRUE(data.Bullet().GetSizeFollowsText());
    WORD face = 7;
    // With no bullet font set the call reports 0, so a caller has to test the result before using
    // the face.
    EXPECT_EQ(data.GetBulletFont(face), 0);
}

TEST(TextParaData, BulletKindsSizesAndFaces)
{
    CZorTextParaData data;
    for (int kind : {ZorBulletCharacter, ZorBulletAutoNumber, ZorBulletPicture}) {
        data.SetBulletKind(kind);
        EXPECT_TRUE(data.HasBullet()) << kind;
    }
    data.SetBulletKind(0x8010); // switched off
    EXPECT_FALSE(data.HasBullet());
    // Sizes have a lower limit of 25, so 10 is stored as 25. Setting a size also ends following
    // the text's size.
    data.SetBulletSize(10);
    EXPECT_EQ(data.GetBulletSize(), 25);
    EXPECT_FALSE(data.Bullet().GetSizeFollowsText());
    data.SetBulletFont(3);
    WORD face = 0;
    EXPECT_EQ(data.GetBulletFont(face), 1);
    EXPECT_EQ(face, 3);
    EXPECT_FALSE(data.GetBulletFontFollowsText());
    // Negative line spacing is limited too: -250 is held as -100.
    data.SetLineSpacing(-250);
    EXPECT_EQ(data.GetLineSpacing(), -100);
    // Only no fill or a solid fill colours a bullet.
    data.Bullet().SetColour(CZorTextBrush(Qel::Shape::Color::FromRgb(1, 2, 3)));
    EXPECT_FALSE(data.GetBulletColourFollowsText());
    EXPECT_EQ(data.UseTextColourForBullet(CZorTextBrush()), 1);
}

TEST(TextParaData, IndentsInQuarterCentimetres)
{
    struct Case
    {
        float margin, indent;
        int left, first;
    };
    // Margins are in EMU, 360000 to the centimetre, so a quarter centimetre is 90000. 914400 /
    // 90000 = 10.16 gives 10. The first line adds the indent to the margin: 457200 gives 5 and
    // 1371600 gives 15, while the negative sum of the third case stops at 0.
    const Case cases[] = {
        {914400, 0, 10, 10}, {914400, -457200, 10, 5}, {914400, -1828800, 10, 0}, {914400, 457200, 10, 15}};
    for (const Case& c : cases) {
        CZorTextParaData data;
        data.SetLeftMargin(c.margin);
        data.SetIndent(c.indent);
        // The setters only store the EMU values. The two positions are read after this call, which
        // derives them from margin and indent together.
        data.ComputeIndents();
        EXPECT_EQ(data.leftPosition, c.left);
        EXPECT_EQ(data.firstLinePosition, c.first) << c.indent;
    }
}

TEST(TextParaData, InheritanceKeepsOwnValues)
{
    CZorTextParaData base;
    base.SetAlignment(ZorAlignCentre);
    base.SetLevel(2);
    base.SetSpaceBefore(12, false);
    base.Bullet().SetColour(CZorTextBrush(Qel::Shape::Color::FromRgb(9, 9, 9)));
    // Nothing is set here, so although the alignment already reads as left, it counts as missing
    // and the base's centre replaces it.
    CZorTextParaData own;
    own.InheritFrom(base);
    EXPECT_EQ(own.GetAlignment(), ZorAlignCentre);
    EXPECT_EQ(own.GetSpaceBefore(), 12);
    EXPECT_TRUE(own.Bullet().colour == base.Bullet().colour);
    CZorTextParaData right;
    // An alignment set explicitly survives inheritance, while the level, which was not set, still
    // comes from the base.
    right.SetAlignment(ZorAlignRight);
    right.InheritFrom(base);
    EXPECT_EQ(right.GetAlignment(), ZorAlignRight);
    EXPECT_EQ(right.GetLevel(), 2);
}

TEST(TextParaData, AutoNumberLevelsIndexTheCountersSafely)
{
    // The index is the level limited to 0 through 9. The two extreme values are the ends of a
    // signed 16-bit level, so no level can index outside ten counters.
    for (auto [level, index] : {std::pair{0, 0}, {8, 8}, {9, 9}, {12, 9}, {-1, 0}, {-32768, 0}, {32767, 9}})
        EXPECT_EQ(AutoNumberCounterIndex(level), index) << level;
}

TEST(TextParagraph, SavesItsDataMarkAndRange)
{
    const auto locale = UsEnglish();
    CZorTextString string;
    CZorTextParagraph paragraph(&string);
    paragraph.SetStart(4);
    paragraph.SetLength(2);
    CZorTextParaData data;
    data.SetAlignment(ZorAlignJustify);
    data.SetBulletKind(ZorBulletCharacter);
    data.Bullet().SetColour(CZorTextBrush(Qel::Shape::Color::FromRgb(200, 0, 0)));
    paragraph.SetParaData(data);
    // The paragraph starts at 4 and has 2 characters, at 4 and 5. Position 6 is its mark, which
    // still belongs to it, and 7 is the first position outside.
    EXPECT_TRUE(paragraph.Contains(6));
    EXPECT_FALSE(paragraph.Contains(7));

    CQelParameterSet set;
    ASSERT_EQ(paragraph.Save(set), 1);
    // The bullet colour is a nested brush set under the bullet record's key 0x7002.
    IQelParameterSet* bullet = set->GetSubSet(ZorParagraphKey::Data)->GetSubSet(ZorParaKey::BulletRecord);
    // These assertions stop the test before a null subset would be dereferenced.
    ASSERT_NE(bullet, nullptr);
    ASSERT_NE(bullet->GetSubSet(ZorBulletKey::HasColour), nullptr);
    EXPECT_EQ(bullet->GetSubSet(ZorBulletKey::HasColour)->GetSetId(), ZorTextClass::Brush);

    CZorTextParagraph loaded(&string);
    ASSERT_EQ(loaded.Load(set), 1);
    EXPECT_EQ(loaded.GetStart(), 4u);
    EXPECT_EQ(loaded.GetLength(), 2u);
    EXPECT_EQ(loaded.GetParaData().GetAlignment(), ZorAlignJustify);
    EXPECT_TRUE(loaded.GetParaData().HasBullet());
    EXPECT_TRUE(loaded.GetParaData().Bullet().colour == data.Bullet().colour);
    // A parameter set with nothing attached is refused with 0.
    EXPECT_EQ(loaded.Load(CQelParameterSet()), 0);
}

// Copies of a paragraph, and paragraphs given no data, share their data until
// one of them changes it: a change reaches that paragraph only, and a record
// taken of the data keeps the values it had.
TEST(TextParagraph, SharedDataChangesOnlyTheParagraphThatChangesIt)
{
    CZorTextString string;
    CZorTextParagraph first(&string);
    CZorTextParagraph untouched(&string);
    // This first write has to separate the paragraph from the default data. Otherwise the change
    // would show in the untouched paragraph and in each one constructed later, which the next
    // checks look for.
    first.ParaData().SetAlignment(ZorAlignRight);
    EXPECT_EQ(first.GetParaData().GetAlignment(), ZorAlignRight);
    EXPECT_EQ(untouched.GetParaData().GetAlignment(), ZorAlignLeft);
    EXPECT_EQ(CZorTextParagraph(&string).GetParaData().GetAlignment(), ZorAlignLeft);

    // Holding this pointer keeps the present values alive: a later write through the paragraph
    // must make a new copy, even though the record itself is read-only.
    const std::shared_ptr<const CZorTextParaData> record = first.SharedParaData();
    // Copy construction, assignment and ShareParaData are the three ways to share checked here.
    // Each result is then written to once, and the source is written to last, so a leak in either
    // direction would show.
    CZorTextParagraph copy(first);
    CZorTextParagraph assigned(&string);
    assigned = first;
    CZorTextParagraph sharing(&string);
    sharing.ShareParaData(first);
    copy.ParaData().SetAlignment(ZorAlignCentre);
    assigned.ParaData().SetLevel(3);
    sharing.ParaData().SetBulletKind(ZorBulletCharacter);
    first.ParaData().SetAlignment(ZorAlignJustify);

    EXPECT_EQ(record->GetAlignment(), ZorAlignRight);
    EXPECT_EQ(first.GetParaData().GetAlignment(), ZorAlignJustify);
    EXPECT_EQ(copy.GetParaData().GetAlignment(), ZorAlignCentre);
    // Only the level was changed here, so the alignment is still the one shared at the time of
    // assignment, not the source's later one.
    EXPECT_EQ(assigned.GetParaData().GetAlignment(), ZorAlignRight);
    EXPECT_EQ(assigned.GetParaData().GetLevel(), 3);
    EXPECT_EQ(first.GetLevel(), 0);
    EXPECT_TRUE(sharing.GetParaData().HasBullet());
    EXPECT_FALSE(first.GetParaData().HasBullet());
    EXPECT_FALSE(copy.GetParaData().HasBullet());

    // Loading gives the paragraph data of its own too.
    CQelParameterSet set;
    ASSERT_EQ(first.Save(set), 1);
    CZorTextParagraph loaded(&string);
    ASSERT_EQ(loaded.Load(set), 1);
    EXPECT_EQ(loaded.GetParaData().GetAlignment(), ZorAlignJustify);
    // Loading into shared default data would have changed these two paragraphs as well.
    EXPECT_EQ(untouched.GetParaData().GetAlignment(), ZorAlignLeft);
    EXPECT_EQ(CZorTextParagraph(&string).GetParaData().GetAlignment(), ZorAlignLeft);
}

// Resolved data is made when a layout asks for it and read as empty data
// once it is let go; copies take their own.
TEST(TextParagraph, ResolvedDataIsMadeOnDemandAndLetGo)
{
    CZorTextString string;
    CZorTextParagraph paragraph(&string);
    // Reading before anything was resolved yields empty data and needs no allocation by the
    // caller.
    EXPECT_EQ(paragraph.GetResolvedData().GetAlignment(), ZorAlignLeft);
    paragraph.ResolvedData().SetAlignment(ZorAlignRight);
    paragraph.ResolvedData().SetSpaceBefore(6, false);
    // The flag is set apart from the data; writing resolved values is not relied on to mark the
    // paragraph as resolved.
    paragraph.SetResolved(true);
    EXPECT_EQ(paragraph.GetResolvedData().GetAlignment(), ZorAlignRight);

    CZorTextParagraph copy(paragraph);
    EXPECT_TRUE(copy.IsResolved());
    EXPECT_EQ(copy.GetResolvedData().GetSpaceBefore(), 6);
    copy.ResolvedData().SetAlignment(ZorAlignCentre);
    EXPECT_EQ(paragraph.GetResolvedData().GetAlignment(), ZorAlignRight);

    paragraph.ReleaseResolvedData();
    EXPECT_EQ(paragraph.GetResolvedData().GetAlignment(), ZorAlignLeft);
    EXPECT_EQ(paragraph.GetResolvedData().GetSpaceBefore(), 0);
    // Releasing lets go of this paragraph's hold only, so the copy keeps its centre alignment.
    EXPECT_EQ(copy.GetResolvedData().GetAlignment(), ZorAlignCentre);
    paragraph.ResetResolved(); // without resolved data of its own
    EXPECT_FALSE(paragraph.IsResolved());
    EXPECT_EQ(CZorTextParagraph(&string).GetResolvedData().GetAlignment(), ZorAlignLeft);
}

// Paragraphs that resolve to the same values hold one resolved data (a long
// pasted text has few kinds); writing through one of them, or taking a
// bullet's code from it, leaves the others as they were.
TEST(TextParagraph, ResolvedDataOfTheSameValuesIsSharedUntilWritten)
{
    CZorTextString string;
    // Each call builds a separate object, so equal addresses later can only come from matching the
    // values, not from copying one paragraph to another.
    const auto resolved = [](SHORT spaceBefore) {
        CZorTextParaData data;
        data.SetSpaceBefore(spaceBefore, false);
        data.SetBulletKind(ZorBulletCharacter);
        data.SetBulletCode(0x2022);
        return data;
    };
    CZorTextParagraph first(&string), second(&string), other(&string);
    first.TakeResolvedData(resolved(6));
    other.TakeResolvedData(resolved(12));
    // Data with other values was taken in between, so a comparison with the most recently taken
    // data alone would not find the match.
    second.TakeResolvedData(resolved(6));
    EXPECT_EQ(&first.GetResolvedData(), &second.GetResolvedData());
    EXPECT_NE(&first.GetResolvedData(), &other.GetResolvedData());
    EXPECT_EQ(other.GetResolvedData().GetSpaceBefore(), 12);

    CZorTextParagraph copy(first);
    EXPECT_EQ(&copy.GetResolvedData(), &first.GetResolvedData());
    // The write has to detach this paragraph first; the first one still reads left afterwards.
    second.ResolvedData().SetAlignment(ZorAlignRight);
    EXPECT_NE(&first.GetResolvedData(), &second.GetResolvedData());
    EXPECT_EQ(second.GetResolvedData().GetAlignment(), ZorAlignRight);
    EXPECT_EQ(first.GetResolvedData().GetAlignment(), ZorAlignLeft);

    // Resetting clears the bullet code. The copy still shares the data at this point, so the reset
    // must detach before clearing or the copy would lose its code too.
    first.ResetResolved();
    EXPECT_EQ(first.GetResolvedData().GetBulletCode(), 0);
    EXPECT_EQ(copy.GetResolvedData().GetBulletCode(), 0x2022);
    EXPECT_EQ(second.GetResolvedData().GetBulletCode(), 0x2022);
    EXPECT_EQ(copy.GetResolvedData().GetSpaceBefore(), 6);
}

} // namespace

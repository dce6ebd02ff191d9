/*
 * Exercises the one process-wide table that stores each font and brush pair once and hands out
 * counted references to it. Adding a format either finds an equal entry or creates one, copying or
 * assigning a reference moves the counts, and the entry goes when its last reference does, except
 * for the default format at index 0. Saving and loading pass through a parameter set and end in
 * the same lookup by value. Because the tests share the table, each looks up sizes of its own.
 */
#include "text/model/textformats.h"

#include "shape/style/color.h"
#include "tests/text/textenv.h"

#include <gtest/gtest.h>

namespace {

// Differs from a default font in its size alone, so the size decides which table entry a test
// gets.
CZorTextFont FontOfSize(float size)
{
    CZorTextFont font;
    font.SetSize(size);
    return font;
}

TEST(TextFormats, EqualFormatsAreStoredOnce)
{
    const auto locale = UsEnglish();
    CZorTextFormats& table = *CZorTextFormats::Instance();
    EXPECT_EQ(table.DefaultRef().GetIndex(), 0);
    EXPECT_EQ(table.FindOrAdd(CZorTextFont(), CZorTextBrush()).GetIndex(), 0); // the default format

    // Counted relative to this point, since the table already holds the default format and may
    // hold others.
    const size_t before = table.GetCount();
    const CZorTextBrush red(Qel::Shape::Color::FromRgb(255, 0, 0));
    const CZorTextFormatRef a = table.FindOrAdd(FontOfSize(31), red);
    const CZorTextFormatRef b =
        table.FindOrAdd(FontOfSize(31), CZorTextBrush(Qel::Shape::Color::FromRgb(255, 0, 0)));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(table.GetCount(), before + 1);
    // One count each for a and b; the second lookup raised the count of the existing entry instead
    // of adding another.
    EXPECT_EQ(a.GetFormat()->count, 2);

    // An empty brush equals only an empty brush.
    const CZorTextFormatRef noFill = table.FindOrAdd(FontOfSize(31), CZorTextBrush());
    EXPECT_FALSE(noFill == a);
}

TEST(TextFormats, LastReferenceRemovesTheEntryAndIndexesAreNotReused)
{
    const auto locale = UsEnglish();
    CZorTextFormats& table = *CZorTextFormats::Instance();
    int index = 0;
    {
        const CZorTextFormatRef ref = table.FindOrAdd(FontOfSize(33), CZorTextBrush());
        index = ref.GetIndex();
        EXPECT_TRUE(table.FindByIndex(index) != table.End());
    }
    EXPECT_TRUE(table.FindByIndex(index) == table.End());
    // The size 33 entry went with ref at the end of the block, so this lookup makes a new entry
    // under a higher index. An index kept from before therefore cannot come to name a different
    // format.
    EXPECT_GT(table.FindOrAdd(FontOfSize(33), CZorTextBrush()).GetIndex(), index);

    // Releasing every reference to the default format keeps it.
    {
        const CZorTextFormatRef def = table.DefaultRef();
    }
    EXPECT_TRUE(table.FindByIndex(0) != table.End());
    // Removing the default reports 1 although the entry stays, while an index with no entry
    // reports 0.
    EXPECT_EQ(table.Remove(0), 1);
    EXPECT_TRUE(table.FindByIndex(0) != table.End());
    EXPECT_EQ(table.Remove(1 << 30), 0);
}

TEST(TextFormats, AssignmentMovesTheCount)
{
    const auto locale = UsEnglish();
    CZorTextFormats& table = *CZorTextFormats::Instance();
    CZorTextFormatRef ref = table.FindOrAdd(FontOfSize(35), CZorTextBrush());
    const int index = ref.GetIndex();
    // The assignment drops the only reference to the size 35 entry, which leaves the table at
    // once.
    ref = table.DefaultRef();
    EXPECT_TRUE(table.FindByIndex(index) == table.End());
    const auto& sameRef = ref;
    ref = sameRef; // self-assignment changes nothing
    EXPECT_EQ(ref.GetIndex(), 0);
}

TEST(TextFormats, LoadedReferencesAreInternedByValue)
{
    const auto locale = UsEnglish();
    CZorTextFormats& table = *CZorTextFormats::Instance();
    const CZorTextBrush blue(Qel::Shape::Color::FromRgb(0, 0, 255));
    CZorTextFormatRef ref = table.FindOrAdd(FontOfSize(37), blue);
    CQelParameterSet set;
    ASSERT_EQ(ref.Save(set), 1);
    EXPECT_TRUE(set->GetSubSet(ZorTextFormatRefKey::Format)->GetSubSet(ZorTextFormatKey::Brush) !=
                nullptr); // the brush is saved

    // A set written by another process: its index names nothing here.
    ParamSetInt(set, ZorTextFormatRefKey::Index, 7777, PARAM_ULONG);
    CZorTextFormatRef loaded;
    ASSERT_EQ(loaded.Load(set), 1);
    // The 7777 is ignored: size 37 and blue lead back to the existing entry and its index.
    EXPECT_TRUE(loaded == ref);
    EXPECT_EQ(loaded.GetIndex(), ref.GetIndex());

    // Without its format the reference keeps its format and its own index,
    // so releasing it can never remove another entry.
    CQelParameterSet indexOnly;
    indexOnly.Attach(CreateParameterSet(ZorTextClass::FormatRef));
    ParamSetInt(indexOnly, ZorTextFormatRefKey::Index, ref.GetIndex(), PARAM_ULONG);
    {
        CZorTextFormatRef other = table.DefaultRef();
        ASSERT_EQ(other.Load(indexOnly), 1);
        EXPECT_EQ(other.GetIndex(), 0);
    }
    EXPECT_TRUE(table.FindByIndex(ref.GetIndex()) != table.End());

    // A format without a brush keeps the starting copy's brush; the default
    // format is never changed by loading.
    CQelParameterSet fontOnly;
    fontOnly.Attach(CreateParameterSet(ZorTextClass::FormatRef));
    CQelParameterSet format(fontOnly->CreateSubSet(ZorTextFormatRefKey::Format, ZorTextClass::Format));
    CZorTextFont size39 = FontOfSize(39);
    SaveTextMember(format, ZorTextFormatKey::Font, ZorTextClass::Font, size39);
    // Starts as size 37 with blue; loading a set that holds only a size 39 font gives size 39 with
    // blue.
    CZorTextFormatRef withBlue = ref;
    ASSERT_EQ(withBlue.Load(fontOnly), 1);
    EXPECT_EQ(withBlue.GetFont().GetSize(), 39.0f);
    EXPECT_TRUE(withBlue.GetBrush() == blue);
    EXPECT_EQ(table.DefaultRef().GetFont().GetSize(), 18.0f);
}

} // namespace

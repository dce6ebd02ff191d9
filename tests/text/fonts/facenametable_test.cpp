#include "text/fonts/facenametable.h"

#include <gtest/gtest.h>

namespace {

FaceTableKey Key(DWORD first)
{
    FaceTableKey key;
    key.values[0] = first;
    return key;
}

TEST(FaceNameTable, FaceSetsAreInternedPerKey)
{
    FaceNameTable table;
    const FaceMap latin{{1, CQelStringW(u"Arial")}};
    const FaceMap korean{{0, CQelStringW(u"Gulim")}, {1, CQelStringW(u"Arial")}};
    EXPECT_EQ(table.AddEntry(latin, Key(1)), 0);
    EXPECT_EQ(table.AddEntry(korean, Key(1)), 1);
    EXPECT_EQ(table.AddEntry(FaceMap{{1, CQelStringW(u"Arial")}}, Key(1)), 0);
    EXPECT_EQ(table.AddEntry(korean, Key(2)), 0); // each key has its own list

    FaceMap out{{3, CQelStringW(u"kept")}};
    EXPECT_FALSE(table.GetEntry(2, out, Key(1)));
    EXPECT_FALSE(table.GetEntry(0, out, Key(9)));
    EXPECT_TRUE(out[3].IsEqual(u"kept"));
    ASSERT_TRUE(table.GetEntry(1, out, Key(1)));
    EXPECT_TRUE(out == korean);

    FaceSet set;
    set.faces = {{2, CQelStringW(u"Tahoma")}};
    set.flag = 5;
    EXPECT_EQ(table.AddEntryToKey(set, Key(3)), 0); // no list: nothing added
    EXPECT_FALSE(table.HasKey(Key(3)));
    EXPECT_EQ(table.AddEntryToKey(set, Key(1)), 2);
    EXPECT_EQ(table.EntryAt(2, Key(1))->flag, 0);
}

TEST(FaceNameTable, KeysAreCopiedAndRemovedWithTheirMasters)
{
    FaceNameTable table;
    table.AddEntry({{1, CQelStringW(u"A")}}, Key(1));
    EXPECT_EQ(table.CopyKey(Key(2), Key(5)), 0);
    EXPECT_EQ(table.CopyKey(Key(2), Key(1)), 1);
    FaceMap out;
    EXPECT_TRUE(table.GetEntry(0, out, Key(2)));
    table.RemoveKey(Key(1));
    EXPECT_FALSE(table.GetEntry(0, out, Key(1)));
    EXPECT_TRUE(table.GetEntry(0, out, Key(2)));
    EXPECT_EQ(table.EnsureKey(Key(7)), 1);
    EXPECT_TRUE(table.HasKey(Key(7)));

    // Keys order as byte strings.
    FaceTableKey low, high;
    low.values[0] = 0x00000100;  // first byte 0x00
    high.values[0] = 0x00000001; // first byte 0x01
    EXPECT_TRUE(low < high);
}

TEST(FaceNameTable, ThemeFontReferences)
{
    for (const WCHAR* ref : {u"+mn-lt", u"+mn-ea", u"+mn-cs", u"+mn-sym", u"+mn-sys", u"+mj-lt", u"+mj-ea",
                             u"+mj-cs", u"+mj-sym", u"+mj-sys"})
        EXPECT_TRUE(IsThemeFontRef(ref));
    for (const WCHAR* name : {u"Arial", u"+MN-LT", u"+mn-lt ", u"", u"+"})
        EXPECT_FALSE(IsThemeFontRef(name));
    EXPECT_FALSE(IsThemeFontRef(nullptr));
    EXPECT_EQ(ThemeFontRefSlot(u"+mj-ea"), 0);
    EXPECT_EQ(ThemeFontRefSlot(u"+mn-cs"), 2);
    EXPECT_EQ(ThemeFontRefSlot(u"+mn-sys"), 3);
}

} // namespace

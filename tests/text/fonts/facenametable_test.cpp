/*
 * Checks a table that keeps, for each key, a list of face sets and hands out indexes into it.
 * Adding a set equal to one already in the key's list returns the existing index, so an index
 * means something only together with its key. Lists can be copied to another key and removed, and
 * the copy lives on without its source. The last test covers the recognition of theme font
 * references and the slot each one stands for.
 */
#include "text/fonts/facenametable.h"

#include <gtest/gtest.h>

namespace {

FaceTableKey KeyFaceTable(DWORD first)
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
    EXPECT_EQ(table.AddEntry(latin, KeyFaceTable(1)), 0);
    EXPECT_EQ(table.AddEntry(korean, KeyFaceTable(1)), 1);
    EXPECT_EQ(table.AddEntry(FaceMap{{1, CQelStringW(u"Arial")}}, KeyFaceTable(1)), 0);
    EXPECT_EQ(table.AddEntry(korean, KeyFaceTable(2)), 0); // each key has its own list

    // The entry in slot 3 is a marker: failed lookups must leave the output map alone, while a
    // successful one replaces it entirely, so the marker is gone when the map equals the Korean
    // set.
    FaceMap out{{3, CQelStringW(u"kept")}};
    EXPECT_FALSE(table.GetEntry(2, out, KeyFaceTable(1)));
    EXPECT_FALSE(table.GetEntry(0, out, KeyFaceTable(9)));
    EXPECT_TRUE(out[3].IsEqual(u"kept"));
    ASSERT_TRUE(table.GetEntry(1, out, KeyFaceTable(1)));
    EXPECT_TRUE(out == korean);

    FaceSet set;
    set.faces = {{2, CQelStringW(u"Tahoma")}};
    set.flag = 5;
    // The 0 returned here is also a valid index, so only HasKey shows that no list was made.
    EXPECT_EQ(table.AddEntryToKey(set, KeyFaceTable(3)), 0); // no list: nothing added
    EXPECT_FALSE(table.HasKey(KeyFaceTable(3)));
    EXPECT_EQ(table.AddEntryToKey(set, KeyFaceTable(1)), 2);
    // The set went in with flag 5, but the stored entry has 0: only its faces are taken over.
    EXPECT_EQ(table.EntryAt(2, KeyFaceTable(1))->flag, 0);
}

TEST(FaceNameTable, KeysAreCopiedAndRemovedWithTheirMasters)
{
    FaceNameTable table;
    table.AddEntry({{1, CQelStringW(u"A")}}, KeyFaceTable(1));
    // The destination comes first, then the source; a source without a list gives 0.
    EXPECT_EQ(table.CopyKey(KeyFaceTable(2), KeyFaceTable(5)), 0);
    EXPECT_EQ(table.CopyKey(KeyFaceTable(2), KeyFaceTable(1)), 1);
    FaceMap out;
    EXPECT_TRUE(table.GetEntry(0, out, KeyFaceTable(2)));
    table.RemoveKey(KeyFaceTable(1));
    EXPECT_FALSE(table.GetEntry(0, out, KeyFaceTable(1)));
    EXPECT_TRUE(table.GetEntry(0, out, KeyFaceTable(2)));
    EXPECT_EQ(table.EnsureKey(KeyFaceTable(7)), 1);
    EXPECT_TRUE(table.HasKey(KeyFaceTable(7)));

    // Keys order as byte strings.
    FaceTableKey low, high;
    low.values[0] = 0x00000100;  // first byte 0x00
    high.values[0] = 0x00000001; // first byte 0x01
    // As numbers the order would be the reverse, since 0x100 is greater than 1.
    EXPECT_TRUE(low < high);
}

TEST(FaceNameTable, ThemeFontReferences)
{
    for (const WCHAR* ref : {u"+mn-lt", u"+mn-ea", u"+mn-cs", u"+mn-sym", u"+mn-sys", u"+mj-lt", u"+mj-ea",
                             u"+mj-cs", u"+mj-sym", u"+mj-sys"})
        EXPECT_TRUE(IsThemeFontRef(ref));
    // The match is exact: capitals or a trailing blank make it an ordinary name.
    for (const WCHAR* name : {u"Arial", u"+MN-LT", u"+mn-lt ", u"", u"+"})
        EXPECT_FALSE(IsThemeFontRef(name));
    EXPECT_FALSE(IsThemeFontRef(nullptr));
    EXPECT_EQ(ThemeFontRefSlot(u"+mj-ea"), 0);
    EXPECT_EQ(ThemeFontRefSlot(u"+mn-cs"), 2);
    EXPECT_EQ(ThemeFontRefSlot(u"+mn-sys"), 3);
}

} // namespace

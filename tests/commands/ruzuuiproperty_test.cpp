// The list of shows in a parameter set: what a save writes, what a load
// keeps, and a round trip through a set.
#include "commands/ruzuuiproperty.h"

#include "foundation/params/qelparameterset.h"

#include <gtest/gtest.h>

#include <string>

using Stsa::CZorRuzuUIShowsConfig;
using Stsa::CZorRuzuUIShowsItem;

namespace {

CQelParameterSet NewShowsSet()
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(12469));
    return set;
}

int ArrayCount(const CQelParameterSet& set, DWORD id)
{
    CQelParameterArrayPtr array;
    return ParamGetArray(set, id, array) && array ? array->GetCount() : -1;
}

} // namespace

TEST(RuzuShowsList, ARoundTripKeepsTheEntriesInOrder)
{
    CZorRuzuUIShowsConfig list;
    list.AddEntry(CZorRuzuUIShowsItem(CQelStringW(u"Überblick 2024.pptx"), 1));
    list.AddEntry(CZorRuzuUIShowsItem(CQelStringW(u"発表.pptx"), 2));
    list.AddEntry(CZorRuzuUIShowsItem(CQelStringW(u"last.pptx"), 0xFFFFFFFFu));
    list.SetFlag(-3);
    list.SetValues({7, -1});
    const CQelParameterSet set = NewShowsSet();
    ASSERT_TRUE(list.SaveTo(set));

    // The format: the flag, one nested set of id 12470 per entry, the integers.
    ParameterItem flag;
    ASSERT_TRUE(set->GetItem(Stsa::ZorRuzuShowsKey::Flag, &flag));
    EXPECT_EQ(flag.type, PARAM_INT8);
    CQelParameterArrayPtr entries;
    ASSERT_TRUE(ParamGetArray(set, Stsa::ZorRuzuShowsKey::Entries, entries) && entries);
    ASSERT_EQ(entries->GetCount(), 3);
    const CQelParameterSet second(entries->GetSubSetAt(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetSetId(), 12470u);
    EXPECT_EQ(std::u16string(ParamGetString(second, Stsa::ZorRuzuShowsEntryKey::Name)), u"発表.pptx");
    ParameterItem handle;
    ASSERT_TRUE(second->GetItem(Stsa::ZorRuzuShowsEntryKey::Document, &handle));
    EXPECT_EQ(handle.type, PARAM_UINT32);
    EXPECT_EQ(ArrayCount(set, Stsa::ZorRuzuShowsKey::Values), 2);

    CZorRuzuUIShowsConfig loaded;
    ASSERT_TRUE(loaded.LoadFrom(set));
    ASSERT_EQ(loaded.GetEntries().size(), 3u);
    EXPECT_EQ(std::u16string(loaded.GetEntries()[0].GetName().GetString()), u"Überblick 2024.pptx");
    EXPECT_EQ(loaded.GetEntries()[0].GetDocument(), 1u);
    EXPECT_EQ(std::u16string(loaded.GetEntries()[1].GetName().GetString()), u"発表.pptx");
    EXPECT_EQ(loaded.GetEntries()[2].GetDocument(), 0xFFFFFFFFu);
    EXPECT_EQ(loaded.GetFlag(), -3);
    EXPECT_EQ(loaded.GetValues(), (std::vector<int32_t>{7, -1}));
}

TEST(RuzuShowsList, SavingSizesTheArraysAndLoadingKeepsWhatTheSetLacks)
{
    // An empty list writes empty arrays.
    const CQelParameterSet set = NewShowsSet();
    ASSERT_TRUE(CZorRuzuUIShowsConfig().SaveTo(set));
    EXPECT_EQ(ArrayCount(set, Stsa::ZorRuzuShowsKey::Entries), 0);
    EXPECT_EQ(ArrayCount(set, Stsa::ZorRuzuShowsKey::Values), 0);

    // A longer array already in the set is cut to the entries.
    CZorRuzuUIShowsConfig three;
    for (DWORD i = 1; i <= 3; ++i)
        three.AddEntry(CZorRuzuUIShowsItem(CQelStringW(u"deck.pptx"), i));
    ASSERT_TRUE(three.SaveTo(set));
    CZorRuzuUIShowsConfig one;
    one.AddEntry(CZorRuzuUIShowsItem(CQelStringW(u"one.pptx"), 9));
    ASSERT_TRUE(one.SaveTo(set));
    EXPECT_EQ(ArrayCount(set, Stsa::ZorRuzuShowsKey::Entries), 1);
    CZorRuzuUIShowsConfig reread;
    ASSERT_TRUE(reread.LoadFrom(set));
    ASSERT_EQ(reread.GetEntries().size(), 1u);
    EXPECT_EQ(reread.GetEntries()[0].GetDocument(), 9u);

    // A set without the arrays leaves the entries as they are.
    CZorRuzuUIShowsConfig kept = three;
    kept.SetValues({5});
    ASSERT_TRUE(kept.LoadFrom(NewShowsSet()));
    EXPECT_EQ(kept.GetEntries().size(), 3u);
    EXPECT_EQ(kept.GetValues(), std::vector<int32_t>{5});

    // Without a set nothing is written or read.
    EXPECT_FALSE(three.SaveTo(CQelParameterSet()));
    EXPECT_FALSE(kept.LoadFrom(CQelParameterSet()));
}

/*
 * Tests the reference-counted parameter sets and arrays: how they store, walk, copy, compare and
 * merge items, and what they leave behind when memory runs out. Tests build sets with makeSet,
 * change them through the Param helpers or the interface, and compare the text from dump, which is
 * sorted by id; where the walk order itself matters they collect ids with GetNextId instead. The
 * fixture compares the module lock count before and after each test, so a leaked reference fails
 * the test that leaked it. IntHandler does the same for custom values, and ForwardingSet wraps a
 * set so that operations meet an implementation they don't recognise.
 */
#include "foundation/params/qelparameterset.h"

#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/win/refcounted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Allocation failures on demand: the parameter set allocates through the
// non-throwing operator new, which this test program replaces. While
// t_allocsLeft is not negative, that many allocations succeed and the rest fail.
namespace {
// Counts down per thread. With 2, two calls succeed and bring it to 0, where it stays, so the
// third call and those after it fail until it is negative again.
thread_local int t_allocsLeft = -1;
bool allocationFails()
{
    if (t_allocsLeft < 0) return false;
    if (t_allocsLeft == 0) return true;
    --t_allocsLeft;
    return false;
}
// Starts failures for its own scope. The destructor sets -1 rather than the earlier value, so
// scopes must not be nested: the inner one's end would switch failures off for the outer one too.
struct FailAllocations
{
    explicit FailAllocations(int succeeding = 0) { t_allocsLeft = succeeding; }
    ~FailAllocations() { t_allocsLeft = -1; }
};
} // namespace

// Takes its memory from the ordinary operator new, so the ordinary delete can free it. Throwing
// allocations are not counted, which lets std::string and the test framework go on working while a
// FailAllocations is in scope.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    if (allocationFails()) return nullptr;
    try {
        return ::operator new(n);
    } catch (...) {
        // The function is noexcept, so an exception that got out would end the program; a real
        // shortage is reported as null, just like a simulated one.
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    if (allocationFails()) return nullptr;
    try {
        return ::operator new[](n);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// Attach takes over the first reference that CreateParameterSet returns without adding another, so
// a fresh set has a count of 1 and goes with its last holder.
CQelParameterSet makeSet(DWORD setId, std::initializer_list<std::pair<DWORD, LONG>> ints = {})
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(setId));
    for (auto [id, v] : ints)
        EXPECT_TRUE(ParamSetInt(set, id, v, PARAM_INT32));
    return set;
}

// Reads the count from what Release returns. The AddRef before it keeps the object alive and
// cancels the Release, so a set with one holder goes 1, 2, 1 and gives 1.
ULONG refs(IUnknown* p)
{
    p->AddRef();
    return p->Release();
}

// Declared ahead because dump and dumpItem call each other: a set's text needs its items, and an
// item may hold a set.
std::string dumpItem(const ParameterItem& item);

// The set's items sorted by id, e.g. "1:5 2:- 3:'a' 4:{7|1:1} 5:[1,2]".
std::string dump(IQelParameterSet* set)
{
    // The map puts the ids in order, so two sets that store the same items in different bucket
    // orders give the same text. A walk that returned an id twice would show here only once.
    std::map<DWORD, std::string> items;
    for (ParamPosition pos = set->GetStartPosition(); pos;) {
        ParameterItem item;
        // GetNextItem returns the item at pos and moves pos on; pos becomes 0 with the last item,
        // which ends the loop. An empty set starts at 0 and gives an empty string.
        const DWORD id = set->GetNextItem(pos, &item);
        items[id] = dumpItem(item);
    }
    std::string out;
    for (auto& [id, text] : items)
        out += (out.empty() ? "" : " ") + std::to_string(id) + ":" + text;
    return out;
}

std::string dumpItem(const ParameterItem& item)
{
    switch (item.type) {
    case PARAM_EMPTY:
        return "-";
    case PARAM_STRING:
        return "'" + QelUtf16ToUtf8(item.value.bstrVal) + "'";
    case PARAM_SET:
        // Recurses into nested sets with no depth limit, so a set that contained itself would
        // never finish.
        return "{" + std::to_string(item.value.pSet->GetSetId()) + "|" + dump(item.value.pSet) + "}";
    case PARAM_ARRAY: {
        std::string out = "[";
        for (int i = 0; i < item.value.pArray->GetCount(); ++i) {
            ParameterItem e;
            EXPECT_TRUE(item.value.pArray->GetAt(i, &e));
            out += (i ? "," : "") + dumpItem(e);
        }
        return out + "]";
    }
    case PARAM_CUSTOM:
        // Reads the value as an int, which holds for values stored with IntHandler; a custom value
        // of another type can't be dumped this way.
        return "c" + (item.value.pCustom ? std::to_string(*static_cast<int*>(item.value.pCustom)) : "null");
    default:
        // The remaining types are printed as the raw integer in the union. A float thus shows its
        // bits: 2.5f is 0x40200000 and prints as 1075838976.
        return std::to_string(item.value.lVal);
    }
}

// Custom values are heap ints; the handler counts the copies alive.
struct IntHandler : IQelParameterValueHandler
{
    // Goes up with each copy made and down with each one released. A value freed twice or not at
    // all leaves it off the expected number.
    int live = 0;
    int failCloneOf = -1; // a value whose copy fails
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Nothing is counted and Release deletes nothing: the handler is a local variable of the test.
    // It must therefore still exist when the last value stored with it is released.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Reads the value first, so it must not be null. A refused copy returns before live is raised,
    // which keeps the count right when a copy fails.
    void* CloneValue(void* value) override
    {
        const int v = *static_cast<int*>(value);
        if (v == failCloneOf) return nullptr;
        ++live;
        return new int(v);
    }
    void ReleaseValue(void* value) override
    {
        --live;
        delete static_cast<int*>(value);
    }
    // Two null values are equal, a null and a number are not; the pointers are followed only when
    // both are there.
    BOOL CompareValues(void* a, void* b) override
    {
        return a && b ? *static_cast<int*>(a) == *static_cast<int*>(b) : a == b;
    }
};

class ParameterSetTest : public ::testing::Test
{
protected:
    // Keeps the count from before the test, so that TearDown compares against it and objects that
    // already existed don't matter. Sets held by local variables of the test body are released
    // before TearDown runs.
    void SetUp() override { m_locks = QelModuleLockCount(); }
    // Every set and array made by a test is gone at its end.
    void TearDown() override { EXPECT_EQ(QelModuleLockCount(), m_locks); }
    LONG m_locks = 0;
};

// With bucket (id >> 4) % 17, id 1 falls in bucket 0 and both 17 and 16 in bucket 1. 16 is stored
// last and so comes before 17: the walk gives 1, 16, 17.
TEST_F(ParameterSetTest, IterationOrderFollowsBucketsAndInsertion)
{
    CQelParameterSet set = makeSet(7);
    EXPECT_EQ(set->GetStartPosition(), 0);
    EXPECT_EQ(set->GetCount(), 0);
    for (DWORD id : {1u, 17u, 16u})
        ParamSetInt(set, id, static_cast<LONG>(id), PARAM_INT32);
    EXPECT_EQ(set->GetCount(), 3);

    std::vector<DWORD> order;
    ParamPosition pos = set->GetStartPosition();
    EXPECT_EQ(pos, PARAM_POS_START);
    std::vector<BOOL> more;
    while (pos) {
        DWORD id = 0;
        // The result says whether another item follows, not whether this id is valid: the last
        // call returns FALSE and still delivers 17. A loop that stopped on FALSE before using the
        // id would lose the last item.
        more.push_back(set->GetNextId(pos, &id));
        order.push_back(id);
    }
    EXPECT_EQ(order, (std::vector<DWORD>{1, 16, 17}));
    EXPECT_EQ(more, (std::vector<BOOL>{TRUE, TRUE, FALSE}));

    // Replacing keeps the item's place.
    ParamSetString(set, 17, u"x");
    // The string went into the item 17 already there; had it been removed and stored anew, 17
    // would now come before 16.
    pos = set->GetStartPosition();
    ParameterItem item;
    EXPECT_EQ(set->GetNextItem(pos, &item), 1u);
    EXPECT_EQ(set->GetNextItem(pos, &item), 16u);
    EXPECT_EQ(set->GetNextItem(pos, &item), 17u);
    EXPECT_EQ(item.type, PARAM_STRING);
    // The item from a walk points at the string the set owns, so it must not be used after that
    // item is replaced or removed.
    EXPECT_TRUE(item.IsBorrowed());
    EXPECT_EQ(pos, 0);
}

// A small set keeps its items in one list and makes its table of buckets
// when it grows: the order of iteration is the same either way (bucket by
// bucket, the newest first in each), through removals and re-insertions.
TEST_F(ParameterSetTest, IterationOrderIsKeptAsTheSetGrowsAndShrinks)
{
    // Repeats the set's own placing of ids so that the test can predict the order. For example 700
    // >> 4 is 43 and 43 % 17 is 9. If the set's formula changes, this one must change with it.
    const auto bucketOf = [](DWORD id) { return (id >> 4) % 17; };
    // Ids in a scrambled order, several in one bucket (0, 272 and 544 share
    // bucket 0; 16, 288 and 31 bucket 1).
    const std::vector<DWORD> ids = {288, 5,  544, 16,  700, 31,  0,   1000, 272, 64, 3,
                                    97,  48, 130, 999, 600, 222, 111, 4096, 80,  17};
    for (size_t count : {size_t(1), size_t(7), size_t(8), size_t(9), ids.size()}) {
        SCOPED_TRACE(count);
        CQelParameterSet set = makeSet(3);
        std::vector<DWORD> model; // newest first
        // Sorts by bucket alone; the stable sort keeps ids of one bucket newest first, as they
        // stand in model. After storing 288, 5, 544, 16 the model is 16, 544, 5, 288 and the
        // expected walk 544, 5, 16, 288.
        const auto expected = [&] {
            std::vector<DWORD> order = model;
            std::stable_sort(order.begin(), order.end(),
                             [&](DWORD a, DWORD b) { return bucketOf(a) < bucketOf(b); });
            return order;
        };
        const auto visited = [&] {
            std::vector<DWORD> order;
            for (ParamPosition pos = set->GetStartPosition(); pos;) {
                DWORD id = 0;
                set->GetNextId(pos, &id);
                order.push_back(id);
            }
            return order;
        };
        for (size_t i = 0; i < count; ++i) {
            // The value is the id plus one, so id 0 holds 1. ParamGetInt gives 0 for a missing id,
            // and a plain 0 could not be told from that.
            ASSERT_TRUE(ParamSetInt(set, ids[i], LONG(ids[i]) + 1, PARAM_INT32));
            model.insert(model.begin(), ids[i]);
            // Checked after each store, so a wrong order is caught at the very item that causes
            // it, including the one that makes the table.
            ASSERT_EQ(visited(), expected());
        }
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(ParamGetInt(set, ids[i]), LONG(ids[i]) + 1);
        EXPECT_FALSE(set->HasItem(12345));

        // Every other item removed, then put back: each goes to the front of
        // its bucket again.
        for (size_t i = 0; i < count; i += 2) {
            ASSERT_TRUE(set->RemoveItem(ids[i]));
            // Taking an id out leaves the others in their relative order, in the model as in the
            // set.
            model.erase(std::find(model.begin(), model.end(), ids[i]));
            ASSERT_EQ(visited(), expected());
        }
        for (size_t i = 0; i < count; i += 2) {
            ASSERT_TRUE(ParamSetInt(set, ids[i], 9, PARAM_INT32));
            model.insert(model.begin(), ids[i]);
        }
        EXPECT_EQ(visited(), expected());
        EXPECT_EQ(set->GetCount(), int(count));

        // A copy holds the same items.
        CQelParameterSet copy;
        copy.Attach(set->Clone());
        ASSERT_NE(copy.Get(), nullptr);
        EXPECT_TRUE(copy->IsEqual(set, nullptr));
        // The dump is sorted by id, so this compares contents; the order of a clone's walk may
        // differ from the original's and has a test of its own.
        EXPECT_EQ(dump(copy), dump(set));
    }
}

// A clone holds the items in the walk order that storing the original's
// items one by one, in its walk order, gives (each goes first in its
// bucket), as a list or a table alike; the two sets never see each other's
// later changes.
TEST_F(ParameterSetTest, CloneKeepsTheOrderOfStoringOneByOneAndStaysApart)
{
    // Gives the ids in the order of the walk, which dump hides by sorting.
    const auto walk = [](IQelParameterSet* set) {
        std::vector<DWORD> order;
        for (ParamPosition pos = set->GetStartPosition(); pos;) {
            DWORD id = 0;
            set->GetNextId(pos, &id);
            order.push_back(id);
        }
        return order;
    };
    // Several ids per bucket (0, 272 and 544 share bucket 0).
    const std::vector<DWORD> ids = {288, 5,   544, 16,  700, 31,   0,  1000, 272,  64,   3,    97,   48,
                                    130, 999, 600, 222, 111, 4096, 80, 17,   2000, 2001, 2002, 2003, 2004};
    for (size_t count : {size_t(1), size_t(2), size_t(3), size_t(8), size_t(9), size_t(20), ids.size()}) {
        SCOPED_TRACE(count);
        CQelParameterSet set = makeSet(4);
        for (size_t i = 0; i < count; ++i) {
            // Every third item is a string, starting with ids[1], so the copies include values
            // that own memory and not just numbers. The check of string pointers below relies on
            // ids[1] being one of them.
            if (i % 3 == 1)
                ASSERT_TRUE(ParamSetString(set, ids[i], u"s"));
            else
                ASSERT_TRUE(ParamSetInt(set, ids[i], LONG(i), PARAM_INT16));
        }
        // A table whose set shrank back to a few items.
        if (count == ids.size()) {
            // Keeps just the first three ids, 288, 5 and 544, after the set has held all 26.
            // Cloning thus meets a table with few items as well as a set that never grew.
            for (size_t i = 3; i < count; ++i)
                ASSERT_TRUE(set->RemoveItem(ids[i]));
        }
        // Storing in walk order turns each bucket round. With 288, 5 and 544 the original walks
        // 544, 5, 288; stored in that order, 5 goes before 544, and byOne walks 5, 544, 288. The
        // clone has to match this order, not the original's.
        CQelParameterSet byOne = makeSet(4);
        for (ParamPosition pos = set->GetStartPosition(); pos;) {
            ParameterItem item, copy;
            const DWORD id = set->GetNextItem(pos, &item);
            // The walk's item only borrows its value from the set, so byOne is given a copy of it.
            ASSERT_TRUE(CopyParameterItem(item, copy));
            ASSERT_TRUE(byOne->SetItem(id, &copy));
        }
        CQelParameterSet clone;
        clone.Attach(set->Clone());
        ASSERT_NE(clone.Get(), nullptr);
        EXPECT_EQ(walk(clone), walk(byOne));
        EXPECT_EQ(dump(clone), dump(set));
        EXPECT_TRUE(clone->IsEqual(set, nullptr));
        // Merged into an empty set: the same again.
        CQelParameterSet merged = makeSet(9);
        // The target has another set id, 9 against 4; Merge takes the items all the same.
        ASSERT_TRUE(merged->Merge(set));
        EXPECT_EQ(walk(merged), walk(byOne));

        // Later changes stay on their side; the strings are the clone's own.
        const std::string before = dump(set);
        const DWORD first = walk(set).front();
        const WCHAR* text = ParamGetString(set, ids[1]);
        // With a count of 1 there is no ids[1], the read gives null and there are no pointers to
        // compare.
        if (text) {
            EXPECT_NE(ParamGetString(clone, ids[1]), text);
        }
        // The clone goes through each kind of change: a value replaced, an id added, an item
        // removed. 77777 falls in bucket 4861 % 17 = 16, the last one, so it ends the walk and is
        // the item removed again.
        ASSERT_TRUE(ParamSetInt(clone, first, 1234, PARAM_INT32));
        ASSERT_TRUE(ParamSetInt(clone, 77777, 1, PARAM_INT32));
        ASSERT_TRUE(clone->RemoveItem(walk(clone).back()));
        EXPECT_EQ(dump(set), before);
        const std::string cloned = dump(clone);
        // The same the other way round: the original changes, and the clone must still give the
        // text taken just before.
        ASSERT_TRUE(ParamSetString(set, first, u"changed"));
        ASSERT_TRUE(ParamSetInt(set, 88888, 1, PARAM_INT32));
        EXPECT_EQ(dump(clone), cloned);
        EXPECT_FALSE(clone->HasItem(88888));
        EXPECT_FALSE(set->HasItem(77777));
    }
}

// A clone that runs out of memory part of the way gives nothing and leaves
// nothing behind (the fixture counts the sets alive).
TEST_F(ParameterSetTest, CloneFailingPartOfTheWayLeavesNothing)
{
    // Numbers, strings and a nested set together, so that a failure can strike while any of these
    // kinds is being copied.
    CQelParameterSet set = makeSet(1);
    for (DWORD id = 0; id < 30; ++id) {
        if (id % 4 == 0)
            ASSERT_TRUE(ParamSetString(set, id, u"text"));
        else
            ASSERT_TRUE(ParamSetInt(set, id, LONG(id), PARAM_INT32));
    }
    // CreateSubSet returns a pointer the parent set owns. The temporary holder adds a reference
    // for the duration of the call and gives it back at the end of the statement.
    ParamSetInt(CQelParameterSet(set->CreateSubSet(100, 2)), 1, 1, PARAM_INT32);
    const std::string before = dump(set);
    // Each round lets one more allocation through, so the failure moves step by step through the
    // clone. When there are enough, Clone succeeds, and the result must then be complete.
    for (int succeeding = 0; succeeding < 16; ++succeeding) {
        SCOPED_TRACE(succeeding);
        IQelParameterSet* clone = nullptr;
        {
            // The scope ends right after the clone, so the checks below run with normal
            // allocation.
            FailAllocations fail(succeeding);
            clone = set->Clone();
        }
        if (clone) {
            EXPECT_EQ(dump(clone), before);
            // The raw pointer holds the clone's one reference; without this Release the fixture
            // would count a set too many.
            clone->Release();
        }
    }
    EXPECT_EQ(dump(set), before);
}

TEST_F(ParameterSetTest, NodeBlocksAndTableAreReusedAndFreed)
{
    CQelParameterSet set = makeSet(1);
    ParamSetInt(set, 5, 1, PARAM_INT8);
    // Removing the last item must bring the set back to the empty state: no start position, and a
    // second removal finds nothing.
    EXPECT_TRUE(set->RemoveItem(5));
    EXPECT_FALSE(set->RemoveItem(5));
    EXPECT_EQ(set->GetStartPosition(), 0);
    EXPECT_FALSE(set->HasItem(5));

    // More items than one node block, removed and stored again in a mixed order.
    for (DWORD id = 0; id < 35; ++id)
        ASSERT_TRUE(ParamSetInt(set, id * 3, static_cast<LONG>(id), PARAM_UINT32));
    // Removes the 18 items with even id, from key 0 to key 102, and leaves 17 with keys 3, 9 and
    // so on to 99.
    for (DWORD id = 0; id < 35; id += 2)
        ASSERT_TRUE(set->RemoveItem(id * 3));
    // Key 102 is in this range but was removed above, so all ten ids are new and the count is 17 +
    // 10. The removed nodes are free to be used for them.
    for (DWORD id = 100; id < 110; ++id)
        ASSERT_TRUE(ParamSetInt(set, id, 7, PARAM_UINT32));
    EXPECT_EQ(set->GetCount(), 17 + 10);
    for (DWORD id = 1; id < 35; id += 2)
        EXPECT_EQ(ParamGetInt(set, id * 3), static_cast<LONG>(id));
    int visited = 0;
    for (ParamPosition pos = set->GetStartPosition(); pos; ++visited)
        set->GetNextItem(pos, nullptr);
    EXPECT_EQ(visited, 27);

    // Reset drops the items and gives the set a new id; the same object can then be filled again.
    set->Reset(99);
    EXPECT_EQ(set->GetSetId(), 99u);
    EXPECT_EQ(set->GetCount(), 0);
    EXPECT_TRUE(ParamSetInt(set, 3, 3, PARAM_INT32));
    EXPECT_EQ(dump(set), "3:3");
}

TEST_F(ParameterSetTest, TypedAccess)
{
    CQelParameterSet set = makeSet(1);
    ASSERT_TRUE(ParamSetString(set, 1, u"text"));
    ASSERT_TRUE(ParamSetInt(set, 2, -3, PARAM_INT16));
    ASSERT_TRUE(ParamSetAnsiString(set, 3, "caf\xC3\xA9"));
    // Reading with the wrong type doesn't convert. A string read as an integer gives 0, and an
    // integer read as a string gives an empty string, whereas a missing id gives null: a caller
    // can tell the two cases apart for strings but not for integers.
    EXPECT_EQ(ParamGetInt(set, 1), 0);
    EXPECT_EQ(ParamGetInt(set, 2), -3);
    EXPECT_EQ(std::u16string(ParamGetString(set, 2)), u"");
    EXPECT_EQ(ParamGetString(set, 4), nullptr);
    // The two bytes C3 A9 became the one character U+00E9, so ParamSetAnsiString reads its text as
    // UTF-8.
    EXPECT_EQ(std::u16string(ParamGetString(set, 3)), u"caf\u00E9");

    // Only integer codes go through the integer setters.
    EXPECT_FALSE(ParamSetInt(set, 5, 1, PARAM_EMPTY));
    EXPECT_FALSE(ParamSetInt(set, 5, 1, PARAM_SET));
    EXPECT_FALSE(ParamSetString(set, 5, nullptr));
    // A refused store must not leave an empty item under the id.
    EXPECT_FALSE(set->HasItem(5));

    // GetItem of a missing id leaves the item alone.
    ParameterItem item;
    // Filled beforehand so that a failed GetItem that cleared or overwrote the item would show.
    item.type = PARAM_INT32;
    item.value.lVal = 42;
    EXPECT_FALSE(set->GetItem(9, &item));
    EXPECT_EQ(item.value.lVal, 42);

    // A holder without a set fails or reads nothing.
    CQelParameterSet none;
    EXPECT_FALSE(ParamSetInt(none, 1, 1, PARAM_INT32));
    EXPECT_EQ(ParamGetInt(none, 1), 0);
    EXPECT_EQ(ParamGetString(none, 1), nullptr);
}

TEST_F(ParameterSetTest, NestedSetsArraysAndReferences)
{
    // Any keys serve; the dump below writes them in decimal (28672 is 0x7000).
    constexpr DWORD kChildItem = 0x7000;
    constexpr DWORD kAbsentItem = 0x7001;
    constexpr DWORD kCreatedItem = 0x7002;
    constexpr DWORD kArrayItem = 0x7003;
    CQelParameterSet set = makeSet(1);
    CQelParameterSet child = makeSet(0x10, {{1, 1}});
    // The helper takes a reference of its own, so the child now has two owners. The interface
    // method SetSubSet differs: it takes over the reference it is given.
    ASSERT_TRUE(ParamSetSubSet(set, kChildItem, child));
    EXPECT_EQ(refs(child), 2u); // the caller keeps its own reference
    // GetSubSet lends its pointer without adding a reference, as the count of 3 below shows: the
    // set, child and got. To keep the nested set beyond the next change, put the pointer in a
    // holder.
    EXPECT_EQ(set->GetSubSet(kChildItem), child.Get());
    // Asking for an array where a set is stored gives null, not the set under the wrong type.
    EXPECT_EQ(set->GetArray(kChildItem), nullptr);

    CQelParameterSet got;
    EXPECT_TRUE(ParamGetSubSet(set, kChildItem, got));
    EXPECT_EQ(refs(child), 3u);
    EXPECT_FALSE(ParamGetSubSet(set, kAbsentItem, got)); // the holder drops what it held
    EXPECT_EQ(got.Get(), nullptr);
    EXPECT_EQ(refs(child), 2u);

    // Replacing the item releases the nested set.
    ParamSetInt(set, kChildItem, 0, PARAM_INT32);
    EXPECT_EQ(refs(child), 1u);

    CQelParameterSet created;
    ASSERT_TRUE(ParamCreateSubSet(set, kCreatedItem, 0x20, created));
    EXPECT_EQ(created->GetSetId(), 0x20u);
    // One reference belongs to the parent set and one to the holder.
    EXPECT_EQ(refs(created), 2u);
    CQelParameterArrayPtr array;
    ASSERT_TRUE(ParamCreateArray(set, kArrayItem, 2, array));
    // Index 1 is filled before index 0; the array has its two places from the start, so the order
    // of filling doesn't matter.
    EXPECT_TRUE(ParamArraySetString(array, 1, u"b"));
    EXPECT_TRUE(ParamArraySetInt(array, 0, 9, PARAM_UINT8));
    CQelParameterArrayPtr again;
    EXPECT_TRUE(ParamGetArray(set, kArrayItem, again));
    EXPECT_EQ(again.Get(), array.Get());
    EXPECT_EQ(dump(set), "28672:0 28674:{32|} 28675:[9,'b']");

    // QueryInterface answers IUnknown and its own interface only.
    void* p = nullptr;
    // A successful answer adds a reference, which the Release below gives back. A refusal must
    // clear p, since the old pointer left from the first call could otherwise be taken for an
    // answer.
    EXPECT_EQ(set->QueryInterface(IID_IQelParameterSet, &p), S_OK);
    static_cast<IUnknown*>(p)->Release();
    EXPECT_EQ(set->QueryInterface(IID_IQelParameterArray, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(array->QueryInterface(IID_IQelParameterArray, &p), S_OK);
    static_cast<IUnknown*>(p)->Release();
}

TEST_F(ParameterSetTest, CustomValuesAreCopiedAndReleasedThroughTheHandler)
{
    // Declared outside the block, so that the sets holding its values are gone before live is
    // checked and before the handler itself goes.
    IntHandler handler;
    {
        CQelParameterSet set = makeSet(1);
        int v = 5;
        ASSERT_TRUE(ParamSetCustom(set, 1, &handler, &v));
        EXPECT_EQ(handler.live, 1);
        // The set keeps a copy, so the caller's v may go out of scope.
        EXPECT_NE(ParamGetCustom(set, 1), &v);
        EXPECT_EQ(ParamGetItemHandler(set, 1), &handler);
        // A null value is accepted as long as there is a handler, and no copy is made for it; a
        // value without a handler is refused, since nothing could copy or release it.
        EXPECT_TRUE(ParamSetCustom(set, 2, &handler, nullptr));
        EXPECT_EQ(ParamGetCustom(set, 2), nullptr);
        EXPECT_FALSE(ParamSetCustom(set, 3, nullptr, &v));
        handler.failCloneOf = 6;
        int bad = 6;
        EXPECT_FALSE(ParamSetCustom(set, 3, &handler, &bad));
        EXPECT_FALSE(set->HasItem(3));

        CQelParameterSet copy;
        copy.Attach(set->Clone());
        // One copy of 5 in each set; the null value under id 2 adds nothing.
        EXPECT_EQ(handler.live, 2);
        EXPECT_EQ(dump(copy), "1:c5 2:cnull");
        EXPECT_TRUE(set->IsEqual(copy, nullptr));
        int other = 8;
        EXPECT_TRUE(ParamSetCustom(copy, 1, &handler, &other));
        EXPECT_FALSE(set->IsEqual(copy, nullptr));
        // Replacing makes a copy of 8 and releases the copy of 5, so the number stays at two.
        EXPECT_EQ(handler.live, 2);
    }
    EXPECT_EQ(handler.live, 0);
}

TEST_F(ParameterSetTest, DefaultComparator)
{
    auto intItem = [](ParameterItem& item, WORD type, LONG v) {
        item.type = type;
        item.value.lVal = v;
    };
    ParameterItem a, b, s5, s5b, empty1, empty2;
    intItem(a, PARAM_INT32, 5);
    intItem(b, PARAM_UINT32, 5);
    EXPECT_TRUE(s5.InitString(u"5"));
    EXPECT_TRUE(s5b.InitString(u"5"));
    // Integer types are compared by value, so signed 5 equals unsigned 5. A string is never
    // matched with a number, even "5" with 5, in either order.
    EXPECT_TRUE(CompareParameterItems(0, 0, &a, &b));
    EXPECT_FALSE(CompareParameterItems(0, 0, &a, &s5));
    EXPECT_FALSE(CompareParameterItems(0, 0, &s5, &a));
    EXPECT_TRUE(CompareParameterItems(0, 0, &s5, &s5b));
    EXPECT_TRUE(CompareParameterItems(0, 0, &empty1, &empty2));
    intItem(b, PARAM_UINT32, 0);
    // An empty item has no value and so differs from a stored 0.
    EXPECT_FALSE(CompareParameterItems(0, 0, &empty1, &b));
    ParameterItem longer;
    EXPECT_TRUE(longer.InitString(u"55"));
    EXPECT_FALSE(CompareParameterItems(0, 0, &s5, &longer));
}

TEST_F(ParameterSetTest, EqualityAndOneSidedComparison)
{
    EXPECT_FALSE(makeSet(1)->IsEqual(makeSet(2), nullptr));
    EXPECT_TRUE(makeSet(1)->IsEqual(makeSet(1), nullptr));

    CQelParameterSet a = makeSet(1, {{1, 5}, {2, 6}});
    CQelParameterSet b = makeSet(1, {{2, 6}, {3, 7}});
    // Mode 3 compares just the ids both sets have: 2 is 6 in both, and the extra ids 1 and 3 don't
    // count. Modes 1 and 0 fail because b has no id 1.
    EXPECT_TRUE(a->Compare(b, nullptr, 3));
    EXPECT_FALSE(a->Compare(b, nullptr, 1));
    EXPECT_FALSE(a->Compare(b, nullptr, 0));
    CQelParameterSet c = makeSet(1, {{2, 6}});
    // Mode 1 asks that this set's items be in the other, mode 2 that the other's be in this one. c
    // holds a part of a, so c passes mode 1 and fails mode 2, and a passes mode 2 against c.
    EXPECT_TRUE(c->Compare(a, nullptr, 1));
    EXPECT_FALSE(c->Compare(a, nullptr, 2));
    EXPECT_TRUE(a->Compare(c, nullptr, 2));
    EXPECT_TRUE(c->IsContainedIn(a, nullptr));
    EXPECT_FALSE(a->IsContainedIn(c, nullptr));
    EXPECT_FALSE(a->IsEqual(c, nullptr));
    EXPECT_FALSE(c->IsEqual(a, nullptr));

    // Mode 2 walks the other set and gives its item first to the comparator.
    static std::vector<LONG> firsts;
    firsts.clear();
    auto record = [](DWORD, DWORD, const ParameterItem* x, const ParameterItem*) -> BOOL {
        firsts.push_back(x->value.lVal);
        return TRUE;
    };
    CQelParameterSet d = makeSet(1, {{2, 60}});
    EXPECT_TRUE(a->Compare(d, record, 2));
    // One call, for id 2, with d's 60 first; a's id 1 is not visited because the walk goes over d.
    EXPECT_EQ(firsts, std::vector<LONG>{60});

    // Nested sets and arrays compare by content.
    CQelParameterSet n1 = makeSet(1), n2 = makeSet(1);
    // The returned pointer can be ignored, because the parent set owns the nested set.
    n1->CreateSubSet(9, 0x10);
    n2->CreateSubSet(9, 0x10);
    ParamSetInt(CQelParameterSet(n1->GetSubSet(9)), 1, 1, PARAM_INT32);
    EXPECT_FALSE(n1->IsEqual(n2, nullptr));
    // The nested values are stored as different integer types and still count as equal, as they do
    // at the top level.
    ParamSetInt(CQelParameterSet(n2->GetSubSet(9)), 1, 1, PARAM_UINT16);
    EXPECT_TRUE(n1->IsEqual(n2, nullptr));
    CQelParameterArrayPtr x, y;
    EXPECT_TRUE(ParamCreateArray(n1, 10, 2, x));
    EXPECT_TRUE(ParamCreateArray(n2, 10, 3, y));
    // The arrays differ in length alone, with all their elements empty; an extra empty element is
    // enough to make them unequal.
    EXPECT_FALSE(n1->IsEqual(n2, nullptr));
    EXPECT_TRUE(y->SetCount(2));
    EXPECT_TRUE(n1->IsEqual(n2, nullptr));
    EXPECT_TRUE(ParamArraySetString(x, 1, u"q"));
    EXPECT_FALSE(n1->IsEqual(n2, nullptr));
    ParamSetInt(n2, 10, 0, PARAM_INT32); // an array against a non-array
    EXPECT_FALSE(n1->IsEqual(n2, nullptr));
}

TEST_F(ParameterSetTest, MarkConflictsIntersectAndRemoveEqual)
{
    CQelParameterSet target = makeSet(1, {{1, 5}, {2, 7}, {3, 1}});
    // Id 1 agrees and stays, id 2 is 7 against 6 and becomes an empty item, and id 3 is missing
    // from the other set and stays. The empty item marks the conflict until RemoveEmptyItems takes
    // it out.
    EXPECT_TRUE(target->MergeMarkConflicts(makeSet(1, {{1, 5}, {2, 6}}), nullptr));
    EXPECT_EQ(dump(target), "1:5 2:- 3:1");
    EXPECT_TRUE(target->RemoveEmptyItems());
    EXPECT_EQ(dump(target), "1:5 3:1");
    // Sets with different ids are not combined: the call fails before id 4 is copied. Merge has no
    // such condition.
    EXPECT_FALSE(target->MergeMarkConflicts(makeSet(2, {{4, 4}}), nullptr));
    EXPECT_EQ(dump(target), "1:5 3:1");

    CQelParameterSet i = makeSet(1, {{1, 5}, {2, 6}});
    // An item stays only if the other set has it with an equal value: 2 goes because it is missing
    // there, and in the next call 1 goes because 5 is not 4.
    EXPECT_TRUE(i->Intersect(makeSet(1, {{1, 5}}), nullptr));
    EXPECT_EQ(dump(i), "1:5");
    EXPECT_TRUE(i->Intersect(makeSet(1, {{1, 4}}), nullptr));
    EXPECT_EQ(i->GetCount(), 0);

    // Nested sets are intersected in place and go when nothing is left.
    CQelParameterSet p = makeSet(1), q = makeSet(1);
    CQelParameterSet p9(p->CreateSubSet(9, 0x10)), q9(q->CreateSubSet(9, 0x10));
    ParamSetInt(p9, 1, 1, PARAM_INT32);
    ParamSetInt(p9, 2, 2, PARAM_INT32);
    ParamSetInt(q9, 1, 1, PARAM_INT32);
    ParamSetInt(q9, 2, 3, PARAM_INT32);
    ParamSetInt(CQelParameterSet(p->CreateSubSet(8, 0x10)), 1, 1, PARAM_INT32);
    ParamSetInt(CQelParameterSet(q->CreateSubSet(8, 0x10)), 1, 2, PARAM_INT32);
    // Nested set 9 keeps its equal item 1 and loses item 2 (2 against 3). Nested set 8 has only a
    // differing item, becomes empty and is removed from p.
    EXPECT_TRUE(p->Intersect(q, nullptr));
    EXPECT_EQ(dump(p), "9:{16|1:1}");

    // Nested sets: conflicts are marked inside and the nested set stays; a
    // missing item is copied in.
    CQelParameterSet a = makeSet(1), b = makeSet(1);
    ParamSetInt(CQelParameterSet(a->CreateSubSet(9, 0x10)), 1, 1, PARAM_INT32);
    ParamSetInt(CQelParameterSet(b->CreateSubSet(9, 0x10)), 1, 2, PARAM_INT32);
    ParamSetString(b, 4, u"new");
    EXPECT_TRUE(a->MergeMarkConflicts(b, nullptr));
    EXPECT_EQ(dump(a), "4:'new' 9:{16|1:-}");
    EXPECT_TRUE(a->RemoveEmptyItems());
    EXPECT_EQ(dump(a), "4:'new' 9:{16|}"); // an emptied nested set stays

    // RemoveEqual removes equal items and nested sets it empties.
    CQelParameterSet r = makeSet(1, {{1, 1}, {2, 2}});
    ParamSetInt(CQelParameterSet(r->CreateSubSet(9, 0x10)), 1, 1, PARAM_INT32);
    CQelParameterSet other = makeSet(1, {{1, 1}, {2, 3}});
    ParamSetInt(CQelParameterSet(other->CreateSubSet(9, 0x10)), 1, 1, PARAM_INT32);
    // Item 1 is equal and goes, item 2 differs (2 against 3) and stays. Nested set 9 loses its one
    // item and goes too, unlike with RemoveEmptyItems, which keeps a nested set that it empties.
    EXPECT_TRUE(r->RemoveEqual(other, nullptr));
    EXPECT_EQ(dump(r), "2:2");
}

TEST_F(ParameterSetTest, MergeAndCloneCopyDeeply)
{
    CQelParameterSet source = makeSet(1, {{5, 5}});
    ParamSetInt(CQelParameterSet(source->CreateSubSet(0x10, 0x10)), 1, 1, PARAM_INT32);
    CQelParameterSet target = makeSet(2);
    ParamSetInt(CQelParameterSet(target->CreateSubSet(0x10, 0x11)), 2, 2, PARAM_INT32);
    ParamSetString(source, 6, u"s");
    CQelParameterArrayPtr array;
    EXPECT_TRUE(ParamCreateArray(source, 7, 1, array));
    EXPECT_TRUE(ParamArraySetString(array, 0, u"e"));

    ASSERT_TRUE(target->Merge(source));
    // Nested sets under the same id are merged, not replaced: target's keeps its own set id 17 and
    // its item 2, and gains item 1.
    EXPECT_EQ(dump(target), "5:5 6:'s' 7:['e'] 16:{17|1:1 2:2}");
    // Nothing is shared with the source.
    EXPECT_TRUE(ParamArraySetString(array, 0, u"changed"));
    ParamSetString(source, 6, u"t");
    EXPECT_NE(target->GetArray(7), array.Get());
    EXPECT_EQ(dump(target), "5:5 6:'s' 7:['e'] 16:{17|1:1 2:2}");
    EXPECT_FALSE(target->Merge(nullptr));

    CQelParameterSet clone;
    clone.Attach(target->Clone());
    EXPECT_EQ(clone->GetSetId(), 2u);
    EXPECT_TRUE(clone->IsEqual(target, nullptr));
    EXPECT_NE(clone->GetSubSet(16), target->GetSubSet(16));

    // Merging a set into itself changes nothing.
    ASSERT_TRUE(target->Merge(target));
    EXPECT_TRUE(clone->IsEqual(target, nullptr));
}

TEST_F(ParameterSetTest, ArraysGrowShrinkAndCopy)
{
    CQelParameterArrayPtr array;
    array.Attach(CreateParameterArray(3));
    // Storing past the end makes the array longer: index 10 in an array of 3 gives 11 elements,
    // with 3 to 9 empty. Reading past the end or at a negative index fails instead.
    ASSERT_TRUE(ParamArraySetInt(array, 10, 4, PARAM_INT32));
    EXPECT_EQ(array->GetCount(), 11);
    for (int i = 3; i < 10; ++i) {
        ParameterItem item;
        ASSERT_TRUE(array->GetAt(i, &item));
        EXPECT_EQ(item.type, PARAM_EMPTY);
    }
    ParameterItem item;
    EXPECT_FALSE(array->GetAt(11, &item));
    EXPECT_FALSE(array->GetAt(-1, &item));
    EXPECT_FALSE(ParamArraySetInt(array, -1, 4, PARAM_INT32));
    EXPECT_EQ(CreateParameterArray(-1), nullptr);

    // Shrinking clears the dropped items; growing again finds them empty.
    IQelParameterSet* child = CreateParameterSet(3);
    // SetSubSetAt takes over the reference from creation, so child needs no Release here.
    ASSERT_TRUE(array->SetSubSetAt(5, child));
    EXPECT_EQ(array->GetSubSetAt(5), child);
    LONG locks = QelModuleLockCount();
    ASSERT_TRUE(array->SetCount(4));
    // The array held the nested set's last reference, so dropping element 5 destroys the set and
    // the module count falls by one.
    EXPECT_EQ(QelModuleLockCount(), locks - 1);
    ASSERT_TRUE(array->SetCount(40));
    // Growing back over index 5 must not bring the old pointer into view again.
    EXPECT_EQ(array->GetSubSetAt(5), nullptr);
    EXPECT_EQ(array->GetCount(), 40);

    // CopyFrom stops at the first item that cannot be copied.
    IntHandler handler;
    CQelParameterArrayPtr src;
    src.Attach(CreateParameterArray(0));
    int values[] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        ParameterItem c;
        c.type = PARAM_CUSTOM;
        c.handler = &handler;
        // Makes a copy that SetAt then takes over from c without copying again: three values are
        // alive after the loop, and six after the Clone below.
        c.value.pCustom = handler.CloneValue(&values[i]);
        ASSERT_TRUE(src->SetAt(i, &c));
    }
    CQelParameterArrayPtr copy;
    copy.Attach(src->Clone());
    ASSERT_NE(copy.Get(), nullptr);
    EXPECT_EQ(handler.live, 6);
    handler.failCloneOf = 3;
    EXPECT_FALSE(array->CopyFrom(src));
    // The 40 old elements are gone and the copies of 1 and 2 stay, which raises live from 6 to 8.
    // After a failed CopyFrom the array is thus neither the old one nor a full copy.
    EXPECT_EQ(array->GetCount(), 2);
    EXPECT_EQ(handler.live, 8);
    // Clone fails at the same value but gives nothing, and the two copies it had made are released
    // again, so live is still 8.
    EXPECT_EQ(src->Clone(), nullptr);
    EXPECT_EQ(handler.live, 8);
    // Needed before the test ends: array is declared before handler and outlives it, so it must
    // hold no custom value by then.
    ASSERT_TRUE(array->SetCount(0));
    EXPECT_EQ(array->GetCount(), 0);
    EXPECT_EQ(handler.live, 6);
    src = nullptr;
    copy = nullptr;
    EXPECT_EQ(handler.live, 0);
}

TEST_F(ParameterSetTest, OutOfMemoryLeavesSetsConsistent)
{
    {
        FailAllocations fail;
        // Cleared first, so that the code read below can only come from the failed creation.
        QelSetError(0);
        EXPECT_EQ(CreateParameterSet(1), nullptr);
        EXPECT_EQ(QelGetError(), QEL_ERROR_OUTOFMEMORY);
        EXPECT_EQ(CreateParameterArray(2), nullptr);
    }

    CQelParameterSet set = makeSet(1, {{1, 1}});
    for (DWORD id = 2; id <= 16; ++id)
        ParamSetInt(set, id, 1, PARAM_INT32); // fills the node blocks made so far
    // Created before the failures start, since making a set needs memory itself.
    IQelParameterSet* child = CreateParameterSet(2);
    const LONG locks = QelModuleLockCount();
    {
        FailAllocations fail;
        QelSetError(0);
        EXPECT_FALSE(ParamSetInt(set, 17, 17, PARAM_INT32));
        EXPECT_EQ(QelGetError(), QEL_ERROR_OUTOFMEMORY);
        // A failed store releases the reference it was given.
        EXPECT_FALSE(set->SetSubSet(18, child));
        // The child's only reference went to the failed SetSubSet, so the child no longer exists
        // and the pointer must not be used after this.
        EXPECT_EQ(QelModuleLockCount(), locks - 1);
        // Replacing an existing id needs no memory.
        EXPECT_TRUE(ParamSetInt(set, 1, 2, PARAM_INT32));
        EXPECT_EQ(set->Clone(), nullptr);
    }
    EXPECT_EQ(set->GetCount(), 16);
    EXPECT_EQ(ParamGetInt(set, 1), 2);
    // The failed store of the same id left nothing half done, so it works once memory is
    // available.
    EXPECT_TRUE(ParamSetInt(set, 17, 17, PARAM_INT32));
    EXPECT_EQ(ParamGetInt(set, 17), 17);

    CQelParameterArrayPtr array;
    array.Attach(CreateParameterArray(2));
    EXPECT_TRUE(ParamArraySetInt(array, 1, 8, PARAM_INT32));
    {
        FailAllocations fail;
        // Index 50 would need 51 elements. The larger storage can't be had, and the array keeps
        // its old length and its values.
        EXPECT_FALSE(ParamArraySetInt(array, 50, 1, PARAM_INT32));
    }
    EXPECT_EQ(array->GetCount(), 2);
    ParameterItem item;
    ASSERT_TRUE(array->GetAt(1, &item));
    EXPECT_EQ(item.value.lVal, 8);
}

} // namespace

namespace {

// A parameter set of another kind: it forwards every call to a set of ours,
// so the set operations and typed reads take their path for sets they do
// not know.
class ForwardingSet final : public CQelRefCounted<IQelParameterSet, QelRefThreads::One>
{
public:
    // Keeps its own reference to the inner set, which lives at least as long as this wrapper.
    explicit ForwardingSet(const CQelParameterSet& inner) : m_inner(inner) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IQelParameterSet) {
            *ppv = static_cast<IQelParameterSet*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    DWORD GetSetId() override { return m_inner->GetSetId(); }
    int GetCount() override { return m_inner->GetCount(); }
    ParamPosition GetStartPosition() override { return m_inner->GetStartPosition(); }
    DWORD GetNextItem(ParamPosition& pos, ParameterItem* item) override
    {
        // Positions are passed through unchanged, so a position from this wrapper is one of the
        // inner set and the whole walk runs there.
        return m_inner->GetNextItem(pos, item);
    }
    BOOL GetNextId(ParamPosition& pos, DWORD* id) override { return m_inner->GetNextId(pos, id); }
    BOOL GetItem(DWORD id, ParameterItem* item) override { return m_inner->GetItem(id, item); }
    IQelParameterSet* GetSubSet(DWORD id) override { return m_inner->GetSubSet(id); }
    IQelParameterArray* GetArray(DWORD id) override { return m_inner->GetArray(id); }
    BOOL SetItem(DWORD id, ParameterItem* item) override { return m_inner->SetItem(id, item); }
    BOOL RemoveItem(DWORD id) override { return m_inner->RemoveItem(id); }
    BOOL SetSubSet(DWORD id, IQelParameterSet* set) override { return m_inner->SetSubSet(id, set); }
    BOOL SetArray(DWORD id, IQelParameterArray* array) override { return m_inner->SetArray(id, array); }
    IQelParameterSet* CreateSubSet(DWORD id, DWORD setId) override
    {
        return m_inner->CreateSubSet(id, setId);
    }
    IQelParameterArray* CreateArray(DWORD id, int count) override { return m_inner->CreateArray(id, count); }
    BOOL HasItem(DWORD id) override { return m_inner->HasItem(id); }
    void Reset(DWORD setId) override { m_inner->Reset(setId); }
    // The inner set does the work and is the one changed. An operation meets an unknown kind of
    // set when a ForwardingSet is its argument, not when it is the object called.
    BOOL Merge(IQelParameterSet* other) override { return m_inner->Merge(other); }
    IQelParameterSet* Clone() override { return m_inner->Clone(); }
    BOOL IsEqual(IQelParameterSet* other, ParameterItemCompareFn compare) override
    {
        return m_inner->IsEqual(other, compare);
    }
    BOOL Compare(IQelParameterSet* other, ParameterItemCompareFn compare, int mode) override
    {
        return m_inner->Compare(other, compare, mode);
    }
    BOOL IsContainedIn(IQelParameterSet* other, ParameterItemCompareFn compare) override
    {
        return m_inner->IsContainedIn(other, compare);
    }
    BOOL Intersect(IQelParameterSet* other, ParameterItemCompareFn compare) override
    {
        return m_inner->Intersect(other, compare);
    }
    BOOL MergeMarkConflicts(IQelParameterSet* other, ParameterItemCompareFn compare) override
    {
        return m_inner->MergeMarkConflicts(other, compare);
    }
    BOOL RemoveEqual(IQelParameterSet* other, ParameterItemCompareFn compare) override
    {
        return m_inner->RemoveEqual(other, compare);
    }
    BOOL RemoveEmptyItems() override { return m_inner->RemoveEmptyItems(); }
    // Not forwarded: the registry is left alone and the call fails.
    BOOL SaveToRegistry(DWORD, const WCHAR*, BOOL, int) override { return FALSE; }
    BOOL LoadFromRegistry(DWORD, WORD, const WCHAR*, BOOL, int) override { return FALSE; }

private:
    // Private, so a ForwardingSet can't be a local variable; it lives by its reference count.
    ~ForwardingSet() override = default;
    CQelParameterSet m_inner;
};

// The wrapper shares the set instead of copying it, so a change through either is seen through
// both.
CQelParameterSet forwarding(const CQelParameterSet& inner)
{
    CQelParameterSet set;
    set.Attach(QelMakeCounted<ForwardingSet>(inner).release()); // the holder takes the first reference
    return set;
}

} // namespace

// Sets of ours compared with each other take a shorter way than sets of
// another kind; both must give the same answers, with the default
// comparator and with one of the caller's.
TEST_F(ParameterSetTest, EqualityIsTheSameAgainstSetsOfAnotherKind)
{
    IntHandler handler;
    int one = 1, two = 2;
    using Fill = void (*)(const CQelParameterSet&, IntHandler&, int*);
    // One row per pair of sets: the set ids, the integers to store, a function for each side that
    // adds what a list of integers can't express, and the expected answer.
    struct Case
    {
        const char* name;
        DWORD setIdA, setIdB;
        std::vector<std::pair<DWORD, LONG>> a, b;
        Fill extraA, extraB;
        bool equal;
    };
    const Fill none = [](const CQelParameterSet&, IntHandler&, int*) {};
    // In the float row, 0x3F800000 is the bit pattern of 1.0f. The default comparator looks at the
    // bits and not at the number, so a float and an integer can be equal.
    const Case cases[] = {
        {"both empty", 1, 1, {}, {}, none, none, true},
        {"set ids differ", 1, 2, {}, {}, none, none, false},
        {"same items, other order",
         1,
         1,
         {{1, 5}, {0x20, 6}, {0x11, 7}},
         {{0x11, 7}, {1, 5}, {0x20, 6}},
         none,
         none,
         true},
        {"a value differs", 1, 1, {{1, 5}, {2, 6}}, {{1, 5}, {2, 7}}, none, none, false},
        {"the other has one more", 1, 1, {{1, 5}}, {{1, 5}, {2, 6}}, none, none, false},
        {"this has one more", 1, 1, {{1, 5}, {2, 6}}, {{1, 5}}, none, none, false},
        {"same count, other ids", 1, 1, {{1, 5}, {2, 6}}, {{1, 5}, {3, 6}}, none, none, false},
        {"many items (a table of buckets)",
         1,
         1,
         {{1, 1},
          {2, 2},
          {3, 3},
          {0x10, 4},
          {0x20, 5},
          {0x30, 6},
          {0x40, 7},
          {0x50, 8},
          {0x60, 9},
          {0x70, 10}},
         {{0x70, 10},
          {0x60, 9},
          {0x50, 8},
          {0x40, 7},
          {0x30, 6},
          {0x20, 5},
          {0x10, 4},
          {3, 3},
          {2, 2},
          {1, 1}},
         none,
         none,
         true},
        {"strings equal",
         1,
         1,
         {},
         {},
         [](const CQelParameterSet& s, IntHandler&, int*) { ParamSetString(s, 4, u"ab"); },
         [](const CQelParameterSet& s, IntHandler&, int*) { ParamSetString(s, 4, u"ab"); },
         true},
        {"a string against a number",
         1,
         1,
         {},
         {{4, 0}},
         [](const CQelParameterSet& s, IntHandler&, int*) { ParamSetString(s, 4, u""); },
         none,
         false},
        {"a float against an int of the same bits",
         1,
         1,
         {{4, 0x3F800000}},
         {},
         none,
         [](const CQelParameterSet& s, IntHandler&, int*) { ParamSetFloat(s, 4, 1.0f); },
         true},
        {"an empty item against zero",
         1,
         1,
         {{4, 0}},
         {},
         none,
         [](const CQelParameterSet& s, IntHandler&, int*) {
             // A new item stored as it is gives an item that exists but is empty, against a stored
             // 0 on the other side.
             ParameterItem empty;
             EXPECT_TRUE(s->SetItem(4, &empty));
         },
         false},
        {"custom values",
         1,
         1,
         {},
         {},
         [](const CQelParameterSet& s, IntHandler& h, int* v) { EXPECT_TRUE(ParamSetCustom(s, 4, &h, v)); },
         [](const CQelParameterSet& s, IntHandler& h, int* v) { EXPECT_TRUE(ParamSetCustom(s, 4, &h, v)); },
         true},
        {"nested sets differ",
         1,
         1,
         {},
         {},
         [](const CQelParameterSet& s, IntHandler&, int*) {
             ParamSetInt(CQelParameterSet(s->CreateSubSet(9, 0x10)), 1, 1, PARAM_INT32);
         },
         [](const CQelParameterSet& s, IntHandler&, int*) {
             ParamSetInt(CQelParameterSet(s->CreateSubSet(9, 0x10)), 1, 2, PARAM_INT32);
         },
         false},
    };
    // A comparator of the caller's that sees each pair and calls every pair
    // of numbers equal.
    static int pairsSeen;
    const ParameterItemCompareFn lenient = [](DWORD, DWORD, const ParameterItem* x,
                                              const ParameterItem* y) -> BOOL {
        ++pairsSeen;
        // Two numbers pass whatever their values; as soon as one side is a string, the default
        // comparator decides.
        return x->type != PARAM_STRING && y->type != PARAM_STRING ? TRUE : CompareParameterItems(0, 0, x, y);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQelParameterSet a = makeSet(c.setIdA, {}), b = makeSet(c.setIdB, {});
        // The sides are stored with different integer types, so rows expected to be equal also
        // show that the type code doesn't count. The values listed for b fit in 16 bits.
        for (auto [id, v] : c.a)
            ParamSetInt(a, id, v, PARAM_INT32);
        for (auto [id, v] : c.b)
            ParamSetInt(b, id, v, PARAM_UINT16);
        c.extraA(a, handler, &one);
        // Side b is given the same number as side a where the row expects equality, and another
        // one where it doesn't.
        c.extraB(b, handler, c.equal ? &one : &two);
        const CQelParameterSet fa = forwarding(a), fb = forwarding(b);
        EXPECT_EQ(a->IsEqual(b, nullptr) != FALSE, c.equal);
        EXPECT_EQ(a->IsEqual(fb, nullptr) != FALSE, c.equal);
        // fa hands the call to a, so this ends up as a against b. The mixed comparisons are those
        // with a wrapper as argument: a with fb and b with fa.
        EXPECT_EQ(fa->IsEqual(b, nullptr) != FALSE, c.equal);
        EXPECT_EQ(a->IsEqual(b, &CompareParameterItems) != FALSE, c.equal);
        EXPECT_EQ(b->IsEqual(a, nullptr) != FALSE, c.equal);
        EXPECT_EQ(b->IsEqual(fa, nullptr) != FALSE, c.equal);

        // The counter starts from 0 for each of the two ways, so both the answer and the number of
        // pairs shown to the comparator can be compared. A way that called it more or less often
        // would be noticed by a caller whose comparator collects something.
        pairsSeen = 0;
        const BOOL lenientOwn = a->IsEqual(b, lenient);
        const int seenOwn = pairsSeen;
        pairsSeen = 0;
        EXPECT_EQ(lenientOwn, a->IsEqual(fb, lenient));
        EXPECT_EQ(seenOwn, pairsSeen);
    }
    // The sets of each row are local to the loop, so by now they have released their custom
    // values.
    EXPECT_EQ(handler.live, 0);
}

// Typed reads, Merge and Clone give the same through a set of another kind.
TEST_F(ParameterSetTest, ReadsAndCopiesAreTheSameThroughSetsOfAnotherKind)
{
    IntHandler handler;
    int seven = 7;
    {
        // Filled with one item of each kind the typed reads handle, and a nested set for Merge and
        // Clone.
        CQelParameterSet own = makeSet(3, {{1, -4}});
        ParamSetFloat(own, 2, 2.5f);
        ParamSetString(own, 3, u"text");
        EXPECT_TRUE(ParamSetCustom(own, 4, &handler, &seven));
        ParamSetInt(CQelParameterSet(own->CreateSubSet(0x10, 0x11)), 1, 9, PARAM_INT32);
        const CQelParameterSet other = forwarding(own);
        // (The holder's & gives the address of the pointer it holds.)
        for (const CQelParameterSet* set : {std::addressof(std::as_const(own)), std::addressof(other)}) {
            EXPECT_EQ(ParamGetInt(*set, 1), -4);
            // Id 2 holds 2.5f. Read as an integer it gives 0, neither 2 nor the bits; likewise the
            // integer under id 1 gives 0.0f when read as a float.
            EXPECT_EQ(ParamGetInt(*set, 2), 0);
            EXPECT_EQ(ParamGetInt(*set, 99), 0);
            EXPECT_EQ(ParamGetFloat(*set, 2), 2.5f);
            EXPECT_EQ(ParamGetFloat(*set, 1), 0.0f);
            EXPECT_EQ(std::u16string(ParamGetString(*set, 3)), u"text");
            EXPECT_EQ(std::u16string(ParamGetString(*set, 1)), u"");
            EXPECT_EQ(ParamGetString(*set, 99), nullptr);
            EXPECT_EQ(ParamGetItemHandler(*set, 4), &handler);
            EXPECT_EQ(ParamGetItemHandler(*set, 99), nullptr);
            ASSERT_NE(ParamGetCustom(*set, 4), nullptr);
            EXPECT_EQ(*static_cast<int*>(ParamGetCustom(*set, 4)), 7);
            EXPECT_EQ(ParamGetCustom(*set, 1), nullptr);

            // Merged into a set holding a nested set of the same id, which merges.
            CQelParameterSet target = makeSet(5, {{1, 1}, {6, 6}});
            ParamSetInt(CQelParameterSet(target->CreateSubSet(0x10, 0x12)), 2, 2, PARAM_INT32);
            ASSERT_TRUE(target->Merge(*set));
            // Item 1 is overwritten with -4 and item 6 stays. 1075838976 is the bits of 2.5f, and
            // the nested set keeps target's id 0x12, printed as 18, with the items of both.
            EXPECT_EQ(dump(target), "1:-4 2:1075838976 3:'text' 4:c7 6:6 16:{18|1:9 2:2}");
            CQelParameterSet clone;
            // Through the wrapper this gives a clone of the inner set, not another wrapper.
            clone.Attach((*set)->Clone());
            EXPECT_EQ(dump(clone), dump(own));
            EXPECT_TRUE(clone->IsEqual(own, nullptr));
            EXPECT_NE(clone->GetSubSet(0x10), own->GetSubSet(0x10));
        }
    }
    // Own, its wrapper, the targets and the clones have all gone with the block above, and their
    // copies of 7 with them.
    EXPECT_EQ(handler.live, 0);
}

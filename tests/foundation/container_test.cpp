/*
 * Checks the storage behaviour of a growable array, a list with pooled nodes and a hash map keyed
 * by wide strings. The checks read capacities, reference counts, node addresses and bucket
 * numbers, so a change in allocation or hashing shows up even when the stored contents stay right.
 * Later steps in a test build on the state that earlier ones left.
 */
#include "foundation/container/qelarray.h"
#include "foundation/container/qelstringlist.h"
#include "foundation/container/qelstringmap.h"

#include "foundation/string/qelstring.h"

#include <gtest/gtest.h>

#include <string>

TEST(QelArray, GrowthRule)
{
    struct Case
    {
        int from, to, capacity;
    };
    // The expected capacities fit a growth step of an eighth of the old size, held between 4 and
    // 1024: 10 gives 1, raised to 4; 100 gives 12; 10000 gives 1250, cut to 1024.
    for (const Case& c : {Case{10, 11, 14}, Case{100, 101, 112}, Case{10000, 10001, 11024}}) {
        CQelArray<BYTE> a;
        ASSERT_TRUE(a.SetSize(c.from, 0));
        EXPECT_EQ(a.GetCapacity(), c.from);
        a[c.from - 1] = 7;
        ASSERT_TRUE(a.SetSize(c.to));
        EXPECT_EQ(a.GetCapacity(), c.capacity) << c.from;
        EXPECT_EQ(a[c.from - 1], 7); // moved
        EXPECT_EQ(a[c.to - 1], 0);   // new bytes are 0
    }

    CQelArray<BYTE> b;
    ASSERT_TRUE(b.SetSize(4, 100));
    ASSERT_TRUE(b.SetSize(5));
    EXPECT_EQ(b.GetCapacity(), 104); // grow-by kept
    // Another step of 100 would reach 204, too little for 500, so the capacity becomes the count
    // itself.
    ASSERT_TRUE(b.SetSize(500));
    EXPECT_EQ(b.GetCapacity(), 500); // at least the new count
    ASSERT_TRUE(b.SetSize(2));
    b[0] = 1;
    b[1] = 2;
    CQelArray<BYTE> c;
    ASSERT_TRUE(c.Copy(b));
    EXPECT_EQ(c.GetSize(), 2);
    EXPECT_EQ(c[1], 2);
    ASSERT_TRUE(b.SetSize(0));
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetCapacity(), 0);
    EXPECT_FALSE(b.SetSize(-1));

    CQelArray<void*> p;
    ASSERT_TRUE(p.SetSize(3));
    EXPECT_EQ(p[2], nullptr);
}

TEST(QelArray, StringsAreReleasedWhenDropped)
{
    CQelStringW text(u"shared");
    CQelArray<CQelStringW> a;
    ASSERT_TRUE(a.SetSize(5));
    EXPECT_TRUE(a[4].IsEmpty());
    for (int i = 0; i < 5; ++i)
        a[i] = text;
    // Five elements and text itself share one buffer. Dropping three elements must bring the count
    // down to 3, or the buffer would never be freed.
    EXPECT_EQ(text.GetData()->nRefs, 6);
    ASSERT_TRUE(a.SetSize(2));
    EXPECT_EQ(text.GetData()->nRefs, 3);
    EXPECT_EQ(a.GetCapacity(), 5);
    ASSERT_TRUE(a.SetSize(20)); // the strings move bit for bit
    EXPECT_EQ(text.GetData()->nRefs, 3);
    EXPECT_EQ(a[1], text);
    EXPECT_TRUE(a[19].IsEmpty());
}

TEST(QelStringList, PooledNodes)
{
    CQelStringList list(2);
    for (const char* t : {"one", "two", "three"})
        ASSERT_NE(list.AddTail(CQelStringA(t)), nullptr);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetHead()->pNext->data, CQelStringA("two"));
    EXPECT_EQ(list.GetTail()->pPrev, list.GetHead()->pNext);
    // The first node of a block is taken first.
    EXPECT_EQ(list.GetHead()->pNext, list.GetHead() + 1);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_NE(list.AddTail(CQelStringA("again")), nullptr);
}

TEST(QelStringMap, HashingBucketsAndValues)
{
    // 97 * 33 + 98 = 3299. The bucket numbers below follow from it: 3299 modulo 17 is 1, and
    // modulo 200 it is 99.
    EXPECT_EQ(HashWideString(u"ab"), 3299u);
    CQelStringMap map;
    UINT bucket = 0;
    EXPECT_EQ(map.Lookup(u"ab", bucket), nullptr); // no buckets yet
    EXPECT_EQ(bucket, 1u);
    ASSERT_TRUE(map.SetAt(u"ab", 1));
    ASSERT_TRUE(map.SetAt(u"ab", 2));
    EXPECT_EQ(map.GetCount(), 1);
    CQelStringMap::CAssoc* node = map.Lookup(u"ab", bucket);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->value, 2);
    EXPECT_EQ(map.Lookup(u"AB", bucket), nullptr); // ordinal

    CQelStringMap fonts;
    ASSERT_TRUE(fonts.SetBucketCount(200));
    fonts.Lookup(u"ab", bucket);
    EXPECT_EQ(bucket, 99u);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(fonts.SetAt(CQelStringW::FromNarrow(std::to_string(i).c_str()), i));
    // A key's bucket depends on the bucket count, so the entries have to be placed anew for "42"
    // to be found modulo 7.
    ASSERT_TRUE(fonts.SetBucketCount(7)); // entries are carried over
    EXPECT_EQ(fonts.Lookup(u"42", bucket)->value, 42);
    EXPECT_EQ(bucket, HashWideString(u"42") % 7);
    EXPECT_FALSE(fonts.SetBucketCount(0));
    fonts.RemoveAll();
    EXPECT_EQ(fonts.GetCount(), 0);
    EXPECT_EQ(fonts.Lookup(u"42", bucket), nullptr);
    EXPECT_EQ(fonts.GetBucketCount(), 7u);
}

// Page indexes: new pages get 0, 1, 2 ...; a registered page keeps its
// index; the ink type test holds only ink.
#include "document/model/pageindexmap.h"

#include "tests/document/documenttesthelpers.h"

#include <gtest/gtest.h>

namespace {

using namespace DocTest;

TEST(PageIndexMap, IndexesAreStable)
{
    PageIndexMap::Map<int> map;
    auto a = SharePtr<int>::Adopt(std::make_unique<int>(1));
    auto b = SharePtr<int>::Adopt(std::make_unique<int>(2));
    auto c = SharePtr<int>::Adopt(std::make_unique<int>(3));
    EXPECT_EQ(PageIndexMap::Add(map, a), 0);
    EXPECT_EQ(PageIndexMap::Add(map, b), 1);
    EXPECT_EQ(PageIndexMap::Add(map, SharePtr<int>()), -1);
    EXPECT_EQ(map.size(), 2u);
    PageIndexMap::Set(map, 0, c); // a page with an index replaces its entry
    EXPECT_EQ(map[0].Get(), c.Get());
    EXPECT_EQ(map[1].Get(), b.Get());
    PageIndexMap::Insert(map, 1, a); // an index in use stays
    EXPECT_EQ(map[1].Get(), b.Get());
    PageIndexMap::Set(map, 5, a);
    EXPECT_EQ(PageIndexMap::Add(map, b), 6); // never an index in use
    EXPECT_EQ(a.GetRefCount(), 2);
}

TEST(PageIndexMap, InkTypeTest)
{
    const SharePtr<Qel::Shape::Form> rect = LibraryRect({1, 0, 0, kInch, kInch}, Solid(1, 2, 3));
    EXPECT_EQ(AsInk(rect.Get()), nullptr);
    EXPECT_EQ(AsInk(nullptr), nullptr);
}

} // namespace

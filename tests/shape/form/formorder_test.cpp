/*
 * Checks how forms change places in a list when each gets an offset. Four forms numbered by
 * position are moved and read back as ids, so an expected vector is simply the new order. Targets
 * beyond either end stop there, and unusable input leaves the list as it was.
 */
#include "shape/form/formorder.h"

#include "shape/form/shape.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

namespace {

std::vector<SharePtr<Form>> MakeForms(int n)
{
    std::vector<SharePtr<Form>> v;
    for (int i = 0; i < n; ++i) {
        auto s = Shape::CreateInFrame(OptRectF{1, 0, 0, 1, 1}, 0);
        s->SetId(static_cast<uint32_t>(i));
        v.push_back(SharePtr<Form>::Adopt(std::move(s)));
    }
    return v;
}

std::vector<uint32_t> Ids(std::vector<SharePtr<Form>>& v)
{
    std::vector<uint32_t> ids;
    for (auto& f : v)
        ids.push_back(f->GetId());
    return ids;
}

} // namespace

TEST(FormOrder, MovesByOffsets)
{
    struct Case
    {
        // Indexes and offsets pair up by position. With {0, 3} and {1, -1}, form 0 moves to 1 and
        // form 3 to 2, giving 1 0 3 2.
        std::vector<int> indexes, offsets;
        bool reverse;
        std::vector<uint32_t> expected;
    } cases[] = {
        {{1}, {-5}, false, {1, 0, 2, 3}},       {{1}, {10}, false, {0, 2, 3, 1}},
        {{2}, {-5}, true, {2, 0, 1, 3}}, // a target before the start is the first place, also in reverse
        {{0, 3}, {1, -1}, false, {1, 0, 3, 2}}, {{0, 3}, {1, -1}, true, {1, 0, 3, 2}},
        {{0}, {1, 2}, false, {0, 1, 2, 3}}, // lists of different lengths
        {{9}, {1}, false, {0, 1, 2, 3}},    // an index outside the list
    };
    for (const Case& c : cases) {
        auto forms = MakeForms(4);
        MoveFormsByOffsets(forms, c.indexes, c.offsets, c.reverse);
        EXPECT_EQ(Ids(forms), c.expected);
    }
}

/*
 * Exercises the rules by which property bags are merged, applied, compared and edited entry by
 * entry. Merging folds several bags into one that starts out fresh, while applying lays a source
 * over a target and lets the state of each source entry decide what happens. State 3 marks an
 * entry that is present without a value of its own.
 */
#include "shape/form/propertybagops.h"

#include "shape/core/degree.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace Qel::Property;
using Qel::Util::Degree;

TEST(PropertyBagOps, MergeOfSelectedFormsKeepsCommonValues)
{
    auto a = PropertyBag::CreateShared(false);
    a->SetValue<float>(601, 1.0f, 1);
    a->SetValue<bool>(602, true, 1);
    a->SetValue<Degree>(603, Degree(-90), 5);
    auto b = PropertyBag::CreateShared(false);
    b->SetValue<float>(601, 2.0f, 1);

    auto merged = PropertyBag::CreateShared(true);
    EXPECT_TRUE(IsFresh(merged));
    // The first merge into a fresh bag takes over a's entries as they are and ends the freshness;
    // the next one compares against them.
    merged->MergeFrom(*a);
    EXPECT_FALSE(IsFresh(merged));
    EXPECT_TRUE(PropertyBagPtrEquals(merged, a));
    merged->MergeFrom(*b);
    // 1.0 and 2.0 disagree, so the key stays but its value is dropped.
    EXPECT_EQ(merged->GetState(601), 3);
    EXPECT_FALSE(merged->HasValue(601));
    EXPECT_EQ(merged->GetState(602), 3); // only a had it
    EXPECT_EQ(merged->GetState(603), 5); // an attached value that only a had stays attached
    // Angles are wrapped into one turn: -90 + 360 = 270.
    EXPECT_EQ(merged->GetValue<Degree>(603).Value(), 270.0f);
}

TEST(PropertyBagOps, ApplyStatesAndHandleOperations)
{
    auto target = PropertyBag::CreateShared(false);
    target->SetValue<float>(1, 1.0f, 1);
    target->SetValue<float>(2, 1.0f, 1);
    target->SetValue<float>(3, 1.0f, 1);
    auto source = PropertyBag::CreateShared(false);
    source->SetValue<float>(1, 5.0f, 2);
    source->SetValue<float>(2, 5.0f, 4);
    source->SetValue<float>(3, 5.0f, 3);
    source->SetValue<float>(4, 5.0f, 2);

    // Applied to a copy, so that target still has its original entries for the second run with the
    // mode on.
    auto copy = CloneOwned(*target);
    copy->Apply(*source, false);
    EXPECT_EQ(copy->GetValue<float>(1), 1.0f); // a default is not taken without the mode
    EXPECT_FALSE(copy->Contains(2));           // state 4 removes
    EXPECT_EQ(copy->GetValue<float>(3), 1.0f); // state 3 leaves alone
    EXPECT_EQ(copy->GetState(4), 2);           // inserted with its own state
    target->Apply(*source, true);
    EXPECT_EQ(target->GetValue<float>(1), 5.0f);
    // The value comes from the source, but the entry does not take over the source's state 2.
    EXPECT_EQ(target->GetState(1), 1);

    // Same entries, different merged flags: unequal, the fresh one first.
    auto fresh = PropertyBag::CreateShared(true);
    auto done = PropertyBag::CreateShared(false);
    EXPECT_FALSE(PropertyBagPtrEquals(fresh, done));
    EXPECT_TRUE(PropertyBagPtrLess(fresh, done));

    // Unnamed keys come before named ones.
    auto keys = PropertyBag::CreateShared(false);
    // Added first and with the lower id, 0 against 601, so only the name can put it behind the
    // other key.
    keys->SetValue<bool>(PropertyKey(0, u"name"), true, 1);
    keys->SetValue<bool>(601, true, 1);
    EXPECT_EQ(keys->GetEntries().front().first.GetId(), 601);

    Qel::Memory::SharePtr<Property> empty;
    // An empty replacement is ignored: the entry stays and nothing is handed back.
    EXPECT_EQ(Replace(keys, 601, empty).Get(), nullptr);
    EXPECT_TRUE(keys->Contains(601));
    // The argument is evaluated before the call, so Take has already run when Replace looks at the
    // key, and there is no former property to return.
    auto old = Replace(keys, 601, Qel::Memory::SharePtr<Property>::Adopt(CloneProperty(keys->Take(601))));
    EXPECT_EQ(old.Get(), nullptr);
    // Clearing keeps the key in state 3, unlike Erase below, which removes the entry.
    ClearOwnValue(*keys, 601);
    EXPECT_EQ(GetState(keys, 601), 3);
    EXPECT_FALSE(HasValue(keys, 601));
    EXPECT_TRUE(Contains(keys, 601));
    Erase(keys, 601);
    EXPECT_FALSE(Contains(keys, 601));
    // A null bag reads as state 0 instead of failing.
    EXPECT_EQ(GetState(PropertyBagPtr(), 601), 0);
    EXPECT_EQ(CloneProperty(empty), nullptr);
    // The named key is still in the bag here, so there is something to clear.
    Clear(keys);
    EXPECT_EQ(keys->GetCount(), 0u);

    // A present key whose entry holds no property refuses a value.
    auto holey = PropertyBag::CreateShared(false);
    holey->Insert(7, Qel::Memory::SharePtr<Property>());
    EXPECT_THROW(holey->SetValue<Degree>(7, Degree(10), 1), std::bad_cast);
}

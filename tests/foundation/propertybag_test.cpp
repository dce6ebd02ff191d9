/*
 * Tests property bags, which hold typed values under ordered keys, each value with a state such as
 * explicit, default or mixed. The tests go from keys and typed access to comparing bags, merging
 * several into one that shows what they have in common, and applying a bag of edits to a target.
 * Properties, interned values and nested bags are held through shared pointers, so many checks
 * change an object through one holder and look at it through another, to pin what is copied and
 * what is shared.
 */
#include "foundation/property/propertybag.h"

#include "foundation/string/qelstring.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Qel::Property;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

// Builds a bag of int values from id, value and state. In these tables state 1 is explicit, 2
// default, 3 mixed, 4 remove and 5 attached. CreateShared takes the opposite flag: true makes a
// bag that still waits for its first merge.
PropertyBagPtr bag(std::initializer_list<std::tuple<LONG, int, LONG>> entries, bool merged = true)
{
    PropertyBagPtr b = PropertyBag::CreateShared(!merged);
    for (auto [id, value, state] : entries)
        b->SetValue<int>(id, value, state);
    return b;
}

// Returns the text of the exception, so one comparison checks both its type and its message. An
// exception of another type passes through and fails the test.
template <class E, class F>
std::string thrown(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing)";
}

} // namespace

TEST(PropertyKey, NamelessKeysFirstNamedByText)
{
    // The ids of named keys are chosen to mislead: 5 and 99 share a name and are equal, and z
    // sorts after them although its id is 0.
    const PropertyKey five(5), six(6), named(5, u"five"), other(99, u"five"), z(0, u"zz");
    EXPECT_TRUE(five < six);
    EXPECT_TRUE(six < named); // every nameless key before every named one
    EXPECT_FALSE(named < six);
    EXPECT_FALSE(five == named);
    EXPECT_TRUE(named == other); // named keys by their text alone
    EXPECT_TRUE(named < z);
    EXPECT_FALSE(z < named);
    PropertyKey copy(named);
    EXPECT_NE(copy.GetName(), named.GetName()); // a name of its own
    EXPECT_TRUE(copy == named);
}

TEST(PropertyBag, TypedAccessAndErrors)
{
    PropertyBagPtr b = PropertyBag::CreateShared(false);
    EXPECT_TRUE(b->IsMerged());
    b->SetValue<int>(600, 3, PropertyStateExplicit);
    b->SetValue<CQelStringW>(PropertyKey(0, u"name"), CQelStringW(u"x"), PropertyStateDefault);
    b->GetValue<int>(600) = 4; // changed through the reference
    EXPECT_EQ(b->GetValue<int>(600), 4);
    EXPECT_EQ(b->GetValue<CQelStringW>(PropertyKey(7, u"name")), CQelStringW(u"x"));
    // A mixed property keeps the value it was given and GetValue still returns it. HasValue is
    // false for it, while Contains only asks whether the key is there.
    b->SetValue<int>(600, 5, PropertyStateMixed);
    EXPECT_EQ(b->GetValue<int>(600), 5);
    EXPECT_FALSE(b->HasValue(600));
    EXPECT_TRUE(b->Contains(600));
    EXPECT_EQ(b->GetState(601), PropertyStateNotSet);

    // Always-attached values.
    b->SetValue<Qel::Shape::Shape*>(650, nullptr, PropertyStateExplicit);
    EXPECT_EQ(b->GetState(650), PropertyStateAttached);
    EXPECT_TRUE(PropertyBagPtrIsSet(b, 650));
    EXPECT_FALSE(PropertyBagPtrIsSet(b, 600));

    // A missing key throws out_of_range and a wrong type bad_cast. The key 602 below holds an
    // empty property pointer: it is present but matches no type, so reading, setting and merging
    // all end in bad_cast.
    EXPECT_EQ(thrown<std::out_of_range>([&] { b->GetValue<int>(601); }), "GetValue");
    EXPECT_EQ(thrown<std::bad_cast>([&] { b->GetValue<float>(600); }), "GetValue");
    b->Insert(602, {});
    EXPECT_EQ(thrown<std::bad_cast>([&] { b->GetValue<int>(602); }), "GetValue");
    EXPECT_EQ(thrown<std::bad_cast>([&] { b->SetValue<int>(602, 1, 1); }), "SetValue");
    EXPECT_EQ(thrown<std::bad_cast>([&] { b->MergeValue(602, PropertyBagPtr(), 1); }), "MergeValue");
    const size_t count = b->GetCount();
    // A refused insert must leave the bag as it was, so both the count and the old value are
    // checked.
    EXPECT_EQ(thrown<std::invalid_argument>([&] { b->Insert(600, {}); }), "이미 등록된 키");
    EXPECT_EQ(b->GetCount(), count);
    EXPECT_EQ(b->GetValue<int>(600), 5);

    auto replacement =
        SharePtr<Property>::Adopt(std::make_unique<ValueProperty<int>>(9, PropertyStateExplicit));
    // An empty replacement is turned down: nothing comes back and the old property stays, as the
    // next Exchange shows by returning it. Take then removes the entry and hands over the same
    // object, so a second Take finds nothing.
    EXPECT_TRUE(b->Exchange(600, SharePtr<Property>()).IsEmpty());
    SharePtr<Property> old = b->Exchange(600, replacement);
    EXPECT_EQ(old->GetState(), PropertyStateMixed);
    EXPECT_EQ(b->GetValue<int>(600), 9);
    EXPECT_EQ(b->Take(600).Get(), replacement.Get());
    EXPECT_TRUE(b->Take(600).IsEmpty());
    b->MarkMixed(601); // missing: ignored
    EXPECT_FALSE(b->Contains(601));
}

TEST(PropertyBag, EqualityAndOrder)
{
    // Floats within 0.00001 and explicit against default values are equal.
    PropertyBagPtr a = PropertyBag::CreateShared(false), b = PropertyBag::CreateShared(false);
    a->SetValue<float>(1, 0.5f, PropertyStateExplicit);
    // The difference of 0.000001 lies within the tolerance; the 0.6 set next is 0.1 away and does
    // not.
    b->SetValue<float>(1, 0.500001f, PropertyStateDefault);
    EXPECT_TRUE(PropertyBagPtrEquals(a, b));
    b->SetValue<float>(1, 0.6f, PropertyStateDefault);
    EXPECT_FALSE(PropertyBagPtrEquals(a, b));
    EXPECT_TRUE(PropertyBagPtrLess(a, b)); // state 1 before state 2

    // A null pointer equals only another null pointer and sorts before any bag, even an empty one.
    PropertyBagPtr none, empty = PropertyBag::CreateShared(false);
    EXPECT_TRUE(PropertyBagPtrEquals(none, PropertyBagPtr()));
    EXPECT_FALSE(PropertyBagPtrEquals(none, empty));
    EXPECT_TRUE(PropertyBagPtrLess(none, empty));
    EXPECT_FALSE(PropertyBagPtrLess(empty, none));
    EXPECT_TRUE(PropertyBagPtrLess(PropertyBag::CreateShared(true), empty));        // not merged first
    EXPECT_TRUE(PropertyBagPtrLess(bag({{1, 1, 1}}), bag({{1, 1, 1}, {2, 0, 1}}))); // a prefix
    EXPECT_TRUE(PropertyBagPtrLess(bag({{1, 1, 1}}), bag({{1, 2, 1}})));
    EXPECT_TRUE(PropertyBagPtrLess(bag({{2, 9, 1}}), bag({{3, 0, 1}}))); // keys first

    // Different value types under one key still order one way.
    PropertyBagPtr f = PropertyBag::CreateShared(false);
    f->SetValue<float>(1, 1.0f, PropertyStateExplicit);
    PropertyBagPtr i = bag({{1, 1, 1}});
    // Which type comes first is left open, but exactly one direction may hold; a sorted container
    // could not work with both or neither.
    EXPECT_NE(PropertyBagPtrLess(f, i), PropertyBagPtrLess(i, f));
    EXPECT_FALSE(PropertyBagPtrEquals(f, i));

    // Interned values compare through their handles.
    PropertyBagPtr s1 = PropertyBag::CreateShared(false), s2 = PropertyBag::CreateShared(false);
    // The two strings are created separately, yet adopting equal texts leads to one interned
    // value, which the reference count at the end of the test confirms.
    s1->SetValue(5, UniquePtr<CQelStringW>::Adopt(std::make_unique<CQelStringW>(u"a")),
                 PropertyStateExplicit);
    s2->SetValue(5, UniquePtr<CQelStringW>::Adopt(std::make_unique<CQelStringW>(u"a")),
                 PropertyStateExplicit);
    EXPECT_TRUE(PropertyBagPtrEquals(s1, s2));
    PropertyBagPtr clone = s1->CloneShared();
    EXPECT_TRUE(PropertyBagPtrEquals(s1, clone));
    // One value for the three bags, plus the collection's reference.
    EXPECT_EQ(s1->GetValue<UniquePtr<CQelStringW>>(5).GetRefCount(), 4);
}

TEST(PropertyBag, MergeCollectsCommonValues)
{
    PropertyBagPtr merged = PropertyBag::CreateShared(true);
    PropertyBagPtr first = bag({{1, 10, 1}, {2, 20, 2}, {3, 30, 1}, {4, 40, 1}});
    first->SetValue<float>(6, 1.0f, PropertyStateExplicit);
    // The first merge into a collecting bag takes over the entries as they are and makes the bag
    // merged; only later merges compare. The properties are copied, so marking one as mixed here
    // leaves the first bag's own state explicit.
    merged->MergeFrom(*first);
    EXPECT_TRUE(merged->IsMerged());
    EXPECT_TRUE(PropertyBagPtrEquals(merged, first)); // a copy
    EXPECT_NE(merged->GetEntries()[0].second.Get(), first->GetEntries()[0].second.Get());

    PropertyBagPtr second = bag({{1, 10, 1}, {2, 20, 1}, {3, 31, 1}, {5, 50, 1}, {7, 70, 5}});
    // PropertyBagPtrEquals would accept this difference of 0.000001, but a merge compares floats
    // exactly and reports them as mixed.
    second->SetValue<float>(6, 1.000001f, PropertyStateExplicit);
    merged->MergeFrom(*second);
    EXPECT_EQ(merged->GetState(1), PropertyStateExplicit);
    EXPECT_EQ(merged->GetState(2), PropertyStateExplicit); // default met explicit
    EXPECT_EQ(merged->GetState(3), PropertyStateMixed);    // values differ
    EXPECT_EQ(merged->GetState(4), PropertyStateMixed);    // only the first has it
    EXPECT_EQ(merged->GetState(5), PropertyStateMixed);    // only the second has it
    EXPECT_EQ(merged->GetState(6), PropertyStateMixed);    // floats merge exactly
    // Like key 5, this one is only in the second bag, but an attached value keeps its state
    // instead of becoming mixed.
    EXPECT_EQ(merged->GetState(7), PropertyStateAttached);
    EXPECT_EQ(merged->GetValue<int>(3), 30); // a mixed value is left alone
    EXPECT_EQ(first->GetState(4), PropertyStateExplicit);

    // A first merge into a bag that already holds a key fails unchanged.
    PropertyBagPtr collecting = PropertyBag::CreateShared(true);
    collecting->SetValue<int>(9, 0, PropertyStateExplicit);
    collecting->SetValue<int>(2, 0, PropertyStateExplicit);
    // Key 2 is in both bags. Key 1 comes before it and is free, yet the count stays at 2, so no
    // part of the failed merge remains and the bag still waits for its first one.
    EXPECT_THROW(collecting->MergeFrom(*first), std::invalid_argument);
    EXPECT_EQ(collecting->GetCount(), 2u);
    EXPECT_FALSE(collecting->IsMerged());
}

TEST(PropertyBag, ApplyWritesEditedValues)
{
    PropertyBagPtr target = bag({{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {5, 5, 1}});
    PropertyBagPtr edits =
        bag({{1, 10, 1}, {2, 20, 2}, {3, 30, 4}, {4, 40, 5}, {5, 50, 3}, {6, 60, 2}, {7, 70, 0}});
    // With false, a default edit does not overwrite a value the target already has, so key 2 stays
    // 2. Key 6 is a default too, but it is missing from the target and is therefore inserted.
    target->Apply(*edits, false);
    EXPECT_EQ(target->GetValue<int>(1), 10);
    EXPECT_EQ(target->GetValue<int>(2), 2); // defaults not taken
    EXPECT_FALSE(target->Contains(3));      // removed
    EXPECT_EQ(target->GetValue<int>(4), 4); // attached: skipped
    EXPECT_EQ(target->GetValue<int>(5), 5); // mixed: skipped
    EXPECT_EQ(target->GetValue<int>(6), 60);
    EXPECT_EQ(target->GetState(6), PropertyStateDefault); // inserted with its state
    EXPECT_FALSE(target->Contains(7));

    target->Apply(*edits, true);
    // The flag now lets the default edit write its 20, but the target's state stays explicit.
    EXPECT_EQ(target->GetValue<int>(2), 20);
    EXPECT_EQ(target->GetState(2), PropertyStateExplicit);

    target->SetValue<int>(8, 0, PropertyStateRemove);
    // Source and target are the same bag here, so entries are removed from the very bag that is
    // being read.
    target->Apply(*target, true); // onto itself: only its removals act
    EXPECT_FALSE(target->Contains(8));
    EXPECT_EQ(target->GetValue<int>(1), 10);
}

TEST(PropertyBag, NestedBagsMergeAndApplyInPlace)
{
    PropertyBagPtr inner = bag({{1, 1, 1}});
    PropertyBagPtr outer = PropertyBag::CreateShared(false);
    outer->SetValue(100, inner, PropertyStateExplicit);
    // The clone has its own entries, but both bags point to the same inner bag, so a change inside
    // it shows in each.
    PropertyBagPtr clone = outer->CloneShared();
    EXPECT_EQ(clone->GetValue<PropertyBagPtr>(100).Get(), inner.Get()); // shared

    // A merge reaches into the nested bag; every holder sees it.
    PropertyBagPtr other = PropertyBag::CreateShared(false);
    other->SetValue(100, bag({{1, 2, 1}}), PropertyStateExplicit);
    // Key 1 is 1 in one inner bag and 2 in the other, so it becomes mixed inside. The outer key
    // stays explicit, because nested bags merge entry by entry and not as one value.
    outer->MergeFrom(*other);
    EXPECT_EQ(outer->GetState(100), PropertyStateExplicit);
    EXPECT_EQ(inner->GetState(1), PropertyStateMixed);

    // MergeValue: a new key in a merged bag is mixed, a present one merges
    // in place, a mixed value marks the key.
    outer->MergeValue(101, bag({{1, 1, 1}}), PropertyStateExplicit);
    EXPECT_EQ(outer->GetState(101), PropertyStateMixed);
    PropertyBagPtr fresh = bag({{2, 2, 1}});
    PropertyBagPtr collecting = PropertyBag::CreateShared(true);
    // The collecting bag keeps the very bag it is given, so the next merge, 2 against 3, marks the
    // key in fresh itself.
    collecting->MergeValue(102, fresh, PropertyStateDefault);
    EXPECT_EQ(collecting->GetState(102), PropertyStateDefault);
    collecting->MergeValue(102, bag({{2, 3, 1}}), PropertyStateExplicit);
    EXPECT_EQ(collecting->GetState(102), PropertyStateDefault); // no step to explicit here
    EXPECT_EQ(fresh->GetState(2), PropertyStateMixed);
    // With the mixed state the value is not looked at, so an empty pointer is enough.
    collecting->MergeValue(102, PropertyBagPtr(), PropertyStateMixed);
    EXPECT_EQ(collecting->GetState(102), PropertyStateMixed);

    // Apply of a nested bag applies into the target's nested bag.
    PropertyBagPtr targetInner = bag({{1, 0, 1}, {2, 0, 1}});
    PropertyBagPtr target = PropertyBag::CreateShared(false);
    target->SetValue(100, targetInner, PropertyStateExplicit);
    PropertyBagPtr edit = PropertyBag::CreateShared(false);
    edit->SetValue(100, bag({{1, 7, 1}, {2, 0, 4}}), PropertyStateDefault);
    // The edits go into the target's existing inner bag: key 1 becomes 7 and the remove state
    // deletes key 2, both visible through targetInner. The outer key takes the edit's default
    // state, whereas an int in the test above keeps its explicit one.
    target->Apply(*edit, true);
    EXPECT_EQ(target->GetState(100), PropertyStateDefault);
    EXPECT_EQ(targetInner->GetValue<int>(1), 7);
    EXPECT_FALSE(targetInner->Contains(2));
}

/*
 * Checks the handle types that share objects by reference count. One interns values, so equal
 * values end up in one block that a collection per type also holds; another shares an object
 * without comparing it; a third wraps a cursor that it may or may not own. The tests follow the
 * counts through copying, assignment and release, and count destructor calls to prove that an
 * object dies once and at the right moment. Those counters are static and shared between tests, so
 * each test compares with a value taken at its start.
 */
#include "foundation/memory/sharedcursor.h"
#include "foundation/memory/shareptr.h"
#include "foundation/memory/shareptrlist.h"
#include "foundation/memory/uniqueptr.h"

#include "foundation/string/qelstring.h"
#include "platform/base/processobject.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qel::Memory;

namespace {

// An interned test value that counts its lives.
struct Pen
{
    static inline int alive = 0;
    int width;
    explicit Pen(int w) : width(w) { ++alive; }
    // Without this constructor a copy would go uncounted while its destructor still counted down,
    // and alive would drift below the true number.
    Pen(const Pen& o) : width(o.width) { ++alive; }
    ~Pen() { --alive; }
    // Equality and order both look at the width alone, so two pens of one width are the same value
    // to the collection.
    bool operator==(const Pen& o) const { return width == o.width; }
    bool operator<(const Pen& o) const { return width < o.width; }
};

UniquePtr<Pen> pen(int width)
{
    return UniquePtr<Pen>::Adopt(std::make_unique<Pen>(width));
}

// Counts distinct values and not handles: two handles to width 7 give 1.
size_t pens()
{
    return UniquePtr<Pen>::UniquePtrCollection<Pen>::Instance()->GetCount();
}

} // namespace

TEST(UniquePtr, EqualValuesShareOneBlock)
{
    const int before = Pen::alive;
    UniquePtr<Pen> a = pen(7);
    UniquePtr<Pen> b = pen(7); // the second pen is freed at once
    EXPECT_EQ(a.Get(), b.Get());
    // Two handles and the collection's own reference make 3. A value with a single handle
    // therefore shows 2, as again does below.
    EXPECT_EQ(a.GetRefCount(), 3);
    EXPECT_EQ(Pen::alive, before + 1);
    EXPECT_EQ(pens(), 1u);

    UniquePtr<Pen> c(a);
    EXPECT_EQ(a.GetRefCount(), 4);
    c.Release();
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(a.GetRefCount(), 3);

    // Self-assignment and assignment of the same value change nothing.
    auto& same = a;
    a = same;
    a = b;
    EXPECT_EQ(a.GetRefCount(), 3);

    // The last outside handle takes the value out of the collection.
    a.Release();
    b.Release();
    EXPECT_EQ(Pen::alive, before);
    EXPECT_EQ(pens(), 0u);
    UniquePtr<Pen> again = pen(7);
    EXPECT_EQ(again.GetRefCount(), 2);
    EXPECT_EQ(pens(), 1u);

    // Changing a value: clone, change, adopt, assign.
    std::unique_ptr<Pen> copy = again.CloneValue();
    copy->width = 9;
    UniquePtr<Pen> nine = UniquePtr<Pen>::Adopt(std::move(copy));
    EXPECT_EQ(copy, nullptr);
    again = nine;
    EXPECT_EQ(again->width, 9);
    // nine, again and the collection.
    EXPECT_EQ(nine.GetRefCount(), 3);
    EXPECT_EQ(pens(), 1u); // the 7 went with its last handle
    EXPECT_TRUE(UniquePtr<Pen>::Adopt(nullptr).IsEmpty());
    EXPECT_EQ(UniquePtr<Pen>().CloneValue(), nullptr);
}

TEST(UniquePtr, EmptyHandlesOrderFirst)
{
    UniquePtr<Pen> empty, a = pen(1), b = pen(2);
    const Pen two(2);
    EXPECT_TRUE(UniquePtr<Pen>::Less(empty, a));
    EXPECT_FALSE(UniquePtr<Pen>::Less(a, empty));
    // An empty handle is not less than itself, which an ordering needs for sorted containers to
    // work.
    EXPECT_FALSE(UniquePtr<Pen>::Less(empty, empty));
    EXPECT_TRUE(UniquePtr<Pen>::Less(a, b));
    EXPECT_FALSE(UniquePtr<Pen>::Less(b, b));
    EXPECT_TRUE(UniquePtr<Pen>::Equals(empty, nullptr));
    EXPECT_FALSE(UniquePtr<Pen>::Equals(empty, &two));
    EXPECT_FALSE(UniquePtr<Pen>::Equals(a, nullptr));
    EXPECT_TRUE(UniquePtr<Pen>::Equals(b, &two)); // by value
}

TEST(UniquePtr, StringsAreInternedUnderTheCollectionTypeName)
{
    auto s1 = UniquePtr<CQelStringW>::Adopt(std::make_unique<CQelStringW>(u"Calibri"));
    auto s2 = UniquePtr<CQelStringW>::Adopt(std::make_unique<CQelStringW>(u"Calibri"));
    EXPECT_EQ(s1.Get(), s2.Get());
    // The collection is registered for the process under this exact text, so the spelling is part
    // of the lookup. The handles above make sure that it exists by now.
    EXPECT_EQ(QelGetProcessObject(u"Qel::Memory::UniquePtrCollection<CQelStringW>"),
              UniquePtr<CQelStringW>::UniquePtrCollection<CQelStringW>::Instance());
}

TEST(UniquePtr, TeardownLeavesValuesHeldElsewhere)
{
    // A collection of its own, torn down the way the exit handler does it.
    const int before = Pen::alive;
    // Uses a separate collection and not Instance(), so deleting it does not disturb values that
    // other tests intern.
    auto* collection = new UniquePtrCollection<Pen>;
    const UniqueTypeOps& ops = UniqueOpsOf<Pen>::ops;
    UniqueBlock* a = UniqueIntern(collection, new Pen(1), ops);
    // The second pen equals the first and is destroyed inside the call; the caller gets the first
    // block with one more reference.
    UniqueBlock* b = UniqueIntern(collection, new Pen(1), ops);
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->count, 3);
    // The collection gives up only its own reference: 3 falls to 2 and the pen lives on.
    delete collection;
    EXPECT_EQ(a->count, 2);
    EXPECT_EQ(Pen::alive, before + 1);
    UniqueRelease(a, ops); // no lookup in the destroyed collection
    // The last reference goes here and destroys the pen.
    UniqueRelease(b, ops);
    EXPECT_EQ(Pen::alive, before);
}

namespace {
struct Record
{
    static inline int destroyed = 0;
    virtual ~Record() { ++destroyed; }
};
// Destroying a Form raises both counters, and a plain Record raises just one. The pair shows
// whether the derived destructor ran.
struct Form : Record
{
    static inline int formsDestroyed = 0;
    ~Form() override { ++formsDestroyed; }
};
} // namespace

TEST(SharePtr, SharesAndDestroysAtTheLastRelease)
{
    const int formsBefore = Form::formsDestroyed;
    const int recordsBefore = Record::destroyed;
    EXPECT_TRUE(SharePtr<Record>::Adopt(nullptr).IsEmpty());
    SharePtr<Record> none;
    none.Release(); // nothing to do

    // The owner is typed as Record while the object is a Form, so correct destruction later
    // depends on the virtual destructor.
    std::unique_ptr<Record> owned = std::make_unique<Form>();
    SharePtr<Record> a = SharePtr<Record>::Adopt(std::move(owned));
    EXPECT_EQ(owned, nullptr);
    SharePtr<Record> b(a);
    SharePtr<Record> c = SharePtr<Record>::Adopt(std::make_unique<Record>());
    EXPECT_EQ(a.GetRefCount(), 2);
    b = a; // same value: unchanged
    EXPECT_EQ(a.GetRefCount(), 2);
    // Assignment gives up the old share before b counts for c: a falls to 1 and c rises to 2.
    b = c;
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(c.GetRefCount(), 2);
    a.Release(); // through the virtual destructor
    EXPECT_EQ(Form::formsDestroyed - formsBefore, 1);
    EXPECT_EQ(Record::destroyed - recordsBefore, 1);
}

namespace {
struct Cloneable
{
    virtual ~Cloneable() = default;
    // make_unique copies by the static type, so a derived class that did not override this would
    // come back cut down to Cloneable.
    virtual std::unique_ptr<Cloneable> Clone() const { return std::make_unique<Cloneable>(*this); }
    virtual int Kind() const { return 1; }
    int value = 0;
};
struct Derived : Cloneable
{
    std::unique_ptr<Cloneable> Clone() const override { return std::make_unique<Derived>(*this); }
    int Kind() const override { return 2; }
};
} // namespace

TEST(SharePtr, CloneTargetCopiesThroughTheHeldObjectsOwnClone)
{
    EXPECT_EQ(SharePtr<Cloneable>().CloneTarget(), nullptr);
    auto derived = std::make_unique<Derived>();
    derived->value = 7;
    const SharePtr<Cloneable> share = SharePtr<Cloneable>::Adopt(std::move(derived));
    // The copy has an owner of its own and does not touch the count of the shared object.
    std::unique_ptr<Cloneable> copy = share.CloneTarget();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), share.Get());
    // Kind 2 proves that the copy is a Derived, although the handle knows only the base type.
    EXPECT_EQ(copy->Kind(), 2);
    EXPECT_EQ(copy->value, 7);
    EXPECT_EQ(share.GetRefCount(), 1);
}

TEST(SharePtrList, GetAtChecksTheIndex)
{
    SharePtrList<Record> list;
    // Caught by hand because the message is checked too. FAIL covers the case that nothing is
    // thrown.
    try {
        list.GetAt(0);
        FAIL() << "GetAt on an empty list";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "GetAt");
    }
    list.GetItems().push_back(SharePtr<Record>::Adopt(std::make_unique<Record>()));
    SharePtr<Record> first = list.GetAt(0);
    // The list holds one reference and the returned handle the other, so the object would outlive
    // its removal from the list.
    EXPECT_EQ(first.GetRefCount(), 2);
    EXPECT_THROW(list.GetAt(1), std::out_of_range);
}

TEST(SharedCursor, TheLastHandleDestroysOnlyAnOwnedCursor)
{
    const DWORD pixels[4] = {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u};
    for (bool owned : {true, false}) {
        SCOPED_TRACE(owned);
        HCURSOR cursor = QelCreateCursorFromPixels(2, 2, pixels, 0, 0);
        ASSERT_NE(cursor, nullptr);
        {
            // The inner block ends the handles' lives before the check that follows it.
            Qel::Memory::SharedCursor first(cursor, owned);
            Qel::Memory::SharedCursor second = first;
            EXPECT_EQ(second.GetCount(), 2);
            // Assigning the cursor a handle already holds changes nothing.
            second = first;
            EXPECT_EQ(first.GetCount(), 2);
            first.Release();
            EXPECT_TRUE(first.IsEmpty());
            EXPECT_EQ(second.Get(), cursor);
            EXPECT_TRUE(QelGetCursorInfo(cursor, nullptr, nullptr));
        }
        // Asking for the cursor's information serves as a test of life: it fails once the cursor
        // is destroyed.
        EXPECT_EQ(QelGetCursorInfo(cursor, nullptr, nullptr) != FALSE, !owned);
        // With owned false the handles left the cursor alone, so the test has to destroy it.
        if (!owned) QelDestroyCursor(cursor);
    }
    // A null cursor makes an empty handle with count 0, even when ownership is asked for.
    const Qel::Memory::SharedCursor none(nullptr, true);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetCount(), 0);
}

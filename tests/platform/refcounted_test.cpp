// The shared reference count of the COM-style objects, and the invariant
// check.
#include "platform/base/qelassert.h"
#include "platform/win/refcounted.h"
#include "platform/win/unknown.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

int g_refSamplesDestroyed = 0;

struct IRefSample : IUnknown
{
    virtual int Value() = 0;
};

template <QelRefThreads Threads>
class RefSample final : public CQelRefCounted<IRefSample, Threads>
{
public:
    explicit RefSample(int value) : m_value(value) {}
    ~RefSample() override { ++g_refSamplesDestroyed; }

    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    int Value() override { return m_value; }

private:
    int m_value;
};

class RefOwned final : public CQelNotCounted<IRefSample>
{
public:
    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    int Value() override { return 7; }
};

template <class T>
class RefCountedTest : public ::testing::Test
{};

using RefSampleKinds = ::testing::Types<RefSample<QelRefThreads::One>, RefSample<QelRefThreads::Many>>;
TYPED_TEST_SUITE(RefCountedTest, RefSampleKinds);

TYPED_TEST(RefCountedTest, TheLastReleaseDestroysOnceAndNoReleaseGoesBelowZero)
{
    g_refSamplesDestroyed = 0;
    auto* object = new TypeParam(3);
    IRefSample* face = object; // released through the interface, as callers do
    EXPECT_EQ(object->GetRefCount(), 1u);
    EXPECT_EQ(face->AddRef(), 2u);
    EXPECT_EQ(face->AddRef(), 3u);
    EXPECT_EQ(face->Release(), 2u);
    EXPECT_EQ(face->Release(), 1u);
    EXPECT_EQ(g_refSamplesDestroyed, 0);
    EXPECT_EQ(face->Value(), 3);
    EXPECT_EQ(face->Release(), 0u);
    EXPECT_EQ(g_refSamplesDestroyed, 1);

    // A copy is an object of its own with one reference.
    auto* first = new TypeParam(5);
    first->AddRef();
    auto* copy = new TypeParam(*first);
    EXPECT_EQ(copy->GetRefCount(), 1u);
    EXPECT_EQ(copy->Value(), 5);
    EXPECT_EQ(copy->Release(), 0u);
    EXPECT_EQ(g_refSamplesDestroyed, 2);
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(g_refSamplesDestroyed, 3);
}

TEST(RefCounted, ReferencesTakenAndDroppedOnManyThreadsDestroyOnce)
{
    g_refSamplesDestroyed = 0;
    auto* object = new RefSample<QelRefThreads::Many>(1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([object] {
            for (int i = 0; i < 20000; ++i) {
                object->AddRef();
                object->Release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(object->GetRefCount(), 1u);
    EXPECT_EQ(g_refSamplesDestroyed, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(g_refSamplesDestroyed, 1);
}

// A class with an end of its own is ended through it, once, and a release
// too many ends nothing.
TEST(RefCounted, TheLastReleaseEndsTheObjectThroughItsOwnEnd)
{
    struct Pooled final : CQelRefCounted<IRefSample>
    {
        HRESULT QueryInterface(REFIID, void** out) override
        {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        int Value() override { return ends; }
        void OnFinalRelease() override { ++ends; }
        int ends = 0;
    } pooled; // lives on, here on the stack
    pooled.AddRef();
    EXPECT_EQ(pooled.Release(), 1u);
    EXPECT_EQ(pooled.Release(), 0u);
    EXPECT_EQ(pooled.Value(), 1);
    // A release too many is a broken invariant where invariants are checked;
    // elsewhere it counts nothing below 0 and ends nothing twice.
#if defined(QEL_CHECK_INVARIANTS)
    EXPECT_DEATH(pooled.Release(), "invariant broken: before != 0");
#else
    EXPECT_EQ(pooled.Release(), 0u);
#endif
    EXPECT_EQ(pooled.Value(), 1);
}

TEST(RefCounted, AnObjectItsOwnerKeepsCountsNothing)
{
    RefOwned owned;
    IRefSample* face = &owned;
    EXPECT_EQ(face->AddRef(), 1u);
    EXPECT_EQ(face->Release(), 1u);
    EXPECT_EQ(face->Release(), 1u);
    EXPECT_EQ(face->Value(), 7);
}

TEST(QelAssert, ABrokenInvariantStopsTheProgramWhereInvariantsAreChecked)
{
    int evaluated = 0;
    QEL_ASSERT(++evaluated == 1);
#if defined(QEL_CHECK_INVARIANTS)
    EXPECT_EQ(evaluated, 1);
    EXPECT_DEATH(QEL_ASSERT(evaluated == 2), "invariant broken: evaluated == 2");
#else
    EXPECT_EQ(evaluated, 0); // not evaluated at all
    QEL_ASSERT(evaluated == 2);
#endif
}

} // namespace

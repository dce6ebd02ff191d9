#include "foundation/process/qelprocessobjectgetter.h"

#include "foundation/string/qelstring.h"
#include "platform/base/processobject.h"

#include <gtest/gtest.h>

#include <string>

namespace QelTest {

// Counts constructions and destructions per test; create may be told to fail.
struct Engine
{
    static inline int made = 0;
    static inline int destroyed = 0;
    static inline bool failCreate = false;
    Engine() { ++made; }
    ~Engine() { ++destroyed; }
    static void Reset()
    {
        made = destroyed = 0;
        failCreate = false;
    }
    static void* Create() { return failCreate ? nullptr : new Engine; }
    static void Destroy(void* p) { delete static_cast<Engine*>(p); }
};

template <class T>
struct Holder
{};

using Getter = CQelProcessObjectGetter;
using Kind = CQelProcessObjectGetter::Kind;

// Getters are function statics, as in real use: their exit handlers stay
// registered until the test program exits, and must then do nothing more.
Getter& moduleA()
{
    static Getter g(u"QelTest_Shared", &Engine::Create, &Engine::Destroy);
    return g;
}
Getter& moduleB()
{
    static Getter g(u"QelTest_Shared", &Engine::Create, &Engine::Destroy);
    return g;
}

} // namespace QelTest

using namespace QelTest;

TEST(QelProcessObjectGetter, CreatesOnceAndLastHolderDestroysAtExit)
{
    Engine::Reset();
    Engine::failCreate = true;
    EXPECT_EQ(moduleA().Get(), nullptr); // a failed create is retried
    Engine::failCreate = false;
    void* a = moduleA().Get();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(moduleA().Get(), a);
    EXPECT_EQ(moduleB().Get(), a); // a second holder of the same key
    EXPECT_EQ(Engine::made, 1);

    moduleA().ReleaseAtExit();
    EXPECT_EQ(Engine::destroyed, 0);
    EXPECT_EQ(QelGetProcessObject(u"QelTest_Shared"), a);
    moduleB().ReleaseAtExit();
    EXPECT_EQ(Engine::destroyed, 1);
    EXPECT_EQ(QelGetProcessObject(u"QelTest_Shared"), nullptr);
    moduleB().ReleaseAtExit(); // runs once: nothing left to release
    EXPECT_EQ(Engine::destroyed, 1);
}

TEST(QelProcessObjectGetter, TypeNameKeys)
{
    const CQelStringW a = QelTypeNameKey(typeid(Holder<int>));
    EXPECT_EQ(a, CQelStringW(u"QelTest::Holder<int>"));
    EXPECT_EQ(a, QelTypeNameKey(typeid(Holder<int>)));
    EXPECT_FALSE(a == QelTypeNameKey(typeid(Holder<long>)));

    Engine::Reset();
    static Getter g(typeid(Holder<Engine>), &Engine::Create, &Engine::Destroy);
    void* object = g.Get();
    EXPECT_EQ(QelGetProcessObject(QelTypeNameKey(typeid(Holder<Engine>))), object);
    g.ReleaseAtExit();
    EXPECT_EQ(Engine::destroyed, 1);
}

TEST(QelProcessObjectGetter, LookUpFirstOnlyTheCreatorRemoves)
{
    Engine::Reset();
    // Another module registered the object: it is found and left alone.
    Engine other;
    static void* s_other = &other;
    QelCreateProcessObject(u"QelTest_Tooltip", [] { return s_other; });
    static Getter finder(u"QelTest_Tooltip", &Engine::Create, &Engine::Destroy, Kind::LookUpFirst);
    EXPECT_EQ(finder.Get(), &other);
    finder.ReleaseAtExit();
    EXPECT_EQ(QelGetProcessObject(u"QelTest_Tooltip"), &other);
    EXPECT_EQ(QelReleaseProcessObject(u"QelTest_Tooltip"), 0); // only the one hold of the other module

    // Nobody registered it: this getter creates it and removes it at exit.
    static Getter creator(u"QelTest_Tooltip", &Engine::Create, &Engine::Destroy, Kind::LookUpFirst);
    void* made = creator.Get();
    ASSERT_NE(made, nullptr);
    QelCreateProcessObject(u"QelTest_Tooltip", nullptr); // a further holder does not keep it
    creator.ReleaseAtExit();
    EXPECT_EQ(QelGetProcessObject(u"QelTest_Tooltip"), nullptr);
    EXPECT_EQ(Engine::made - 1, Engine::destroyed); // all but the stack object
}

TEST(QelProcessObjectGetter, ForcedRemovalClearsTheGetter)
{
    Engine::Reset();
    // Removal of an object never used creates and destroys it at once.
    static Getter unused(u"QelTest_Unused", &Engine::Create, &Engine::Destroy, Kind::RemovedAtShutDown);
    unused.RemoveObject();
    EXPECT_EQ(Engine::made, 1);
    EXPECT_EQ(Engine::destroyed, 1);
    EXPECT_EQ(QelGetProcessObject(u"QelTest_Unused"), nullptr);

    static Getter manager(u"QelTest_Manager", &Engine::Create, &Engine::Destroy, Kind::RemovedAtShutDown);
    void* first = manager.Get();
    QelCreateProcessObject(u"QelTest_Manager", nullptr); // removal ignores other holders
    manager.ReleaseAtExit();                             // not released at exit
    EXPECT_EQ(Engine::destroyed, 1);
    EXPECT_EQ(manager.Get(), first);
    manager.RemoveObject();
    EXPECT_EQ(Engine::destroyed, 2);
    EXPECT_EQ(QelGetProcessObject(u"QelTest_Manager"), nullptr);

    // A call after the removal makes a new object rather than returning the
    // destroyed one, and that object is released at exit.
    void* again = manager.Get();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(QelGetProcessObject(u"QelTest_Manager"), again);
    EXPECT_EQ(Engine::made, 3);
    manager.ReleaseAtExit();
    EXPECT_EQ(Engine::destroyed, 3);
    EXPECT_EQ(QelGetProcessObject(u"QelTest_Manager"), nullptr);
}

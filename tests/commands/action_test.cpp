/*
 * Checks the registry of command classes and the base behaviour of a single action, with no
 * manager involved. The first tests go from the table of viewer classes to the process-wide
 * registry, look classes up by name and create an action from each record. The later ones follow
 * one action's reference count and its base answers. The registry instance is shared between the
 * tests, and lookups by name in it come after Sort.
 */
#include "commands/action.h"
#include "commands/actionmodule.h"
#include "platform/base/qelassert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(ActionClassRegistry, HoldsTheProgramsCommandClassesFoundByNameOnceSorted)
{
    size_t count = 0;
    const QelRuntimeClass* const* classes = GetViewerActionClasses(&count);
    ASSERT_EQ(count, 46u);
    EXPECT_STREQ(classes[0]->className, "AOpenDocumentViewer");
    EXPECT_STREQ(classes[44]->className, "ARuzuPreviewHandlerCopy");

    ActionClassRegistry& registry = ActionClassRegistry::Instance();
    // A lower bound, since the shared instance may already hold classes that other tests added.
    ASSERT_GE(registry.GetCount(), 46u);
    // A class registered again is held once.
    const size_t held = registry.GetCount();
    registry.Add(classes[3]);
    EXPECT_EQ(registry.GetCount(), held);
    registry.Sort();
    // The order is strictly descending by strcmp, so the larger name comes first and two equal
    // names would fail here too.
    for (size_t i = 1; i < registry.GetCount(); ++i)
        EXPECT_GT(std::strcmp(registry.GetAt(i - 1)->className, registry.GetAt(i)->className), 0);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(FindActionClass(classes[i]->className), classes[i]) << classes[i]->className;
    // The table's class for "RuzuRemoveMemo" is spelled "ARuzuRemoveMeno".
    EXPECT_EQ(FindActionClass("ARuzuRemoveMemo"), nullptr);
    EXPECT_NE(FindActionClass("ARuzuRemoveMeno"), nullptr);
    EXPECT_EQ(FindActionClass("CQelAction"), nullptr);
    EXPECT_EQ(FindActionClass(nullptr), nullptr);

    // A registry that was never filled or sorted answers a lookup with null.
    ActionClassRegistry empty;
    EXPECT_EQ(empty.Find("AOpenDocumentViewer"), nullptr);
}

TEST(ActionClassRegistry, ClassesDeriveFromTheirFamily)
{
    // The program fills the registry at start-up, before any action is made.
    ActionClassRegistry::Instance();
    size_t count = 0;
    const QelRuntimeClass* const* classes = GetViewerActionClasses(&count);
    for (size_t i = 0; i < count; ++i) {
        const std::string name = classes[i]->className;
        const bool plain = name == "AOpenDocumentViewer" || name == "ABuyProduct" ||
                           name == "AHomepageViewer" || name == "AOpenPasswordViewer" ||
                           name == "ARuzuTrayWindow" || name == "ARepasteSmartTag";
        // The classes named above derive straight from CZorAction; the rest reach it through
        // CZorRuzuAction.
        EXPECT_EQ(classes[i]->base, plain ? &CZorAction::s_runtimeClass : &CZorRuzuAction::s_runtimeClass)
            << name;
        ASSERT_NE(classes[i]->create, nullptr);
        const QelRefHolder<IQelAction> action = classes[i]->create();
        ASSERT_NE(action, nullptr);
        // The object must report the very record it was created from, compared by address and not
        // by name.
        EXPECT_EQ(dynamic_cast<CQelAction*>(action.get())->GetRuntimeClass(), classes[i]) << name;
    }
    EXPECT_EQ(CZorRuzuAction::s_runtimeClass.base, &CZorAction::s_runtimeClass);
    EXPECT_EQ(CQelAction::s_runtimeClass.base, &CQelCmdTarget::s_runtimeClass);
    EXPECT_STREQ(CQelAction::s_runtimeClass.className, "CQelAction");
    EXPECT_EQ(CQelCmdTarget::s_runtimeClass.base, nullptr);
}

namespace ActionTest {

int g_deleted = 0;

class Counted final : public CZorAction
{
public:
    ~Counted() override { ++g_deleted; }
};

} // namespace ActionTest

TEST(Action, ReferenceCountAndTheFace)
{
    using namespace ActionTest;
    g_deleted = 0;
    // On the heap, because the last Release deletes the object; the counter in the destructor
    // shows when that happens.
    auto* action = new Counted;
    EXPECT_EQ(action->GetRefCount(), 1u);
    // Starts non-null so that the checks below prove a refused QueryInterface clears the pointer.
    void* out = action;
    EXPECT_EQ(action->QueryInterface(IID_IUnknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(action->AddRef(), 2u);
    EXPECT_EQ(action->Release(), 1u);
    QelCommandRecord record{34505, nullptr};
    EXPECT_EQ(action->Init(nullptr, &record), 1);
    EXPECT_EQ(action->GetCommandId(), 34505u);
    // The base operations: parameters complete, go on, success, no set.
    EXPECT_EQ(action->GetParameters(nullptr), 1);
    EXPECT_EQ(action->Confirm(nullptr), 0);
    EXPECT_EQ(action->Execute(nullptr), 1);
    EXPECT_EQ(action->GetParameterSetId(), 0u);
    EXPECT_EQ(action->Release(), 0u);
    EXPECT_EQ(g_deleted, 1);
}

TEST(Action, ReleaseAtZeroDestroysNothing)
{
    using namespace ActionTest;
    g_deleted = 0;
    // A count already at 0 (the object lives on the stack here) stays there.
    struct Stack final : public CZorAction
    {
        // Replaces the final deletion with a count, since a stack object must not be deleted.
        void OnFinalRelease() override { ++g_deleted; }
    } action;
    // The count goes from its initial 1 to 0, so the final hook runs this one time.
    EXPECT_EQ(action.Release(), 0u);
    EXPECT_EQ(g_deleted, 1);
    // A release too many is a broken invariant where invariants are checked;
    // elsewhere it counts nothing below 0 and ends nothing twice.
#if defined(QEL_CHECK_INVARIANTS)
    EXPECT_DEATH(action.Release(), "invariant broken: before != 0");
#else
    EXPECT_EQ(action.Release(), 0u);
    EXPECT_EQ(action.Release(), 0u);
#endif
    EXPECT_EQ(g_deleted, 1);
}

TEST(Action, CommandsNotWrittenYetReportFailure)
{
    ActionClassRegistry::Instance().Sort();
    const QelRuntimeClass* record = FindActionClass("ARuzuQuit");
    ASSERT_NE(record, nullptr);
    const QelRefHolder<IQelAction> action = record->create();
    ASSERT_NE(action, nullptr);
    const QelCommandRecord command{34499, nullptr};
    EXPECT_EQ(action->Init(nullptr, &command), 1);
    // Init accepts the command, but Execute answers 0, in contrast to the 1 of the base class.
    EXPECT_EQ(action->Execute(nullptr), 0);
}

/*
 * Runs the action manager against recording test commands and a hand-built command table, then
 * against the viewer's own module with a fake show behind it. A command id leads to its table
 * entry and from there to a class in the registry or to a sub-module's library; the action made
 * from it logs the steps the manager drives it through. Those steps, the answers to give and the
 * count of live actions sit in globals that the fixture resets before each test. The host lookup
 * is process-wide too, and is cleared before the fake host it leads to goes out of scope.
 */
#include "commands/actionmanager.h"
#include "commands/commandui.h"
#include "commands/ruzuhost.h"
#include "foundation/params/qelparameterset.h"
#include "platform/base/recovery.h"
#include "platform/win/message.h"
#include "platform/win/module.h"
#include "platform/win/window.h"

#include "platform/base/usagedata.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ActionManagerTest {

// What the test commands did.
struct Log
{
    std::vector<std::string> steps;
    // OnConfirm's answer: 0 and 1 let the command go on, 2 cancels it, and a negative value such
    // as -3 makes it fail.
    int confirmAnswer = 0;
    // An answer of 0 stops the command as failed before it is asked to confirm.
    int parametersAnswer = 1;
    // ExecuteCommand hands this back unchanged, so a result of 7 shows that the command got as far
    // as Execute.
    int executeAnswer = 7;
    bool throwInExecute = false;
    // Recorders alive now; compared with the manager's cache count to show that none is lost.
    int live = 0;
    CQelActionManager* manager = nullptr;
    // Run from inside Execute: the id of a command to run meanwhile.
    UINT nested = 0;
    // What the inner ExecuteCommand returned, kept here because the outer call returns its own
    // answer.
    int nestedResult = 0;
} g_log;

// Logs the steps it is taken through and answers as g_log says. All recorders share g_log, so the
// steps of a nested command land in the same list as those of the outer one.
class Recorder : public CZorAction
{
public:
    Recorder() { ++g_log.live; }
    ~Recorder() override { --g_log.live; }

protected:
    int OnGetParameters(CQelParameterSet& set) override
    {
        // A missing set is logged as 0, so "parameters 777" proves that a set with the id from
        // OnGetParameterSetId was made first.
        g_log.steps.push_back("parameters " + std::to_string(set ? set->GetSetId() : 0));
        // The 42 under parameter 1 is read back in OnExecute, which proves that the values filled
        // in here reach the last step.
        if (set) ParamSetInt(set, 1, 42, PARAM_INT32);
        return g_log.parametersAnswer;
    }
    int OnConfirm(CQelParameterSet& set) override
    {
        g_log.steps.push_back(std::string("confirm") + (set ? " with set" : ""));
        return g_log.confirmAnswer;
    }
    int OnExecute(CQelParameterSet& set) override
    {
        g_log.steps.push_back("execute " + std::to_string(GetCommandId()) +
                              (set ? " " + std::to_string(ParamGetInt(set, 1)) : ""));
        if (g_log.throwInExecute) throw std::runtime_error("command failed");
        if (g_log.nested) {
            const QelCommandRecord inner{g_log.nested, nullptr};
            // Cleared before the inner call: the inner command is a Recorder too and would
            // otherwise start itself again without end.
            g_log.nested = 0;
            g_log.nestedResult = GetSite()->ExecuteCommand(&inner);
        }
        return g_log.executeAnswer;
    }
    DWORD OnGetParameterSetId() override { return 777; }
    void OnDeactivate() override { g_log.steps.push_back("deactivate"); }
    // Leaves "check 1" in the test's UI log when the manager lets the action update its own item.
    void OnUpdateCommandUI(IQelCommandUI* ui) override { ui->SetCheck(1); }
};

// The factory behind all thirty-one test classes. They differ in class record and not in C++ type,
// so the cache tests show that actions are kept per named class.
QelRefHolder<IQelAction> CreateRecorder()
{
    return QelMakeCounted<Recorder>();
}

// Thirty-one classes, all made as recorders.
std::vector<std::string> g_classNames;
// Each record points at a string in g_classNames, and the registry is handed addresses inside this
// vector, so both vectors must stay unmoved once filled.
std::vector<QelRuntimeClass> g_classes;

void RegisterClasses()
{
    if (!g_classes.empty()) return;
    // Room for all 31 up front, because a reallocation would move strings and records whose
    // addresses were already handed out.
    g_classNames.reserve(31);
    g_classes.reserve(31);
    for (int i = 0; i < 31; ++i) {
        g_classNames.push_back("ATestClass" + std::to_string(100 + i));
        g_classes.push_back({g_classNames.back().c_str(), &CreateRecorder, &CZorAction::s_runtimeClass, 0});
        ActionClassRegistry::Instance().Add(&g_classes.back());
    }
}

int g_enabled = 1;
// Answers for entries 1003 and 1300 alike, so clearing g_enabled disables both.
int EnabledByTest(IQelActionManager*, const QelCommandRecord*)
{
    return g_enabled;
}

std::vector<std::string> g_uiLog;
// Logs that it was asked and for which id, and sets the check on the item, so a test sees both the
// call and its place before the manager's Enable.
void UpdateByTest(IQelActionManager*, const QelCommandRecord* record, IQelCommandUI* ui)
{
    g_uiLog.push_back("callback " + std::to_string(record->id));
    ui->SetCheck(1);
}

// Entries: 1000 plain, 1001 confirmation, 1002 parameters and confirmation,
// 1003 disabled by its callback, 1010..1012 one class, 1020 the same class,
// 1100.. thirty classes, 1200 text with an ellipsis, 1300 update when off.
std::vector<ActionTableEntry> g_entries;
// One group is in use; the second has a null name and ends the list.
ActionGroup g_groups[3];
QelActionModuleInfo g_info = {u"Test.Module", {0, 0}, nullptr, nullptr};

// Fills the shared table once. The entries have to be complete before g_groups takes their
// address, since a later push_back could move them.
void BuildTable()
{
    if (!g_entries.empty()) return;
    RegisterClasses();
    auto add = [](UINT first, UINT last, const char* name, const char* cls, DWORD flags,
                  ActionEnableFn enable, ActionUpdateFn update) {
        g_entries.push_back({first, last, name, cls, nullptr, flags, 0, 0, nullptr, enable, update});
    };
    // A last id of 0 means that the entry covers its first id alone.
    add(1000, 0, "Plain", g_classNames[0].c_str(), 0, nullptr, nullptr);
    add(1001, 0, "Ask", g_classNames[1].c_str(), kActionFlagConfirm, nullptr, nullptr);
    add(1002, 0, "AskWithSet", g_classNames[2].c_str(), kActionFlagConfirm | kActionFlagParameters, nullptr,
        nullptr);
    add(1003, 0, "Switchable", g_classNames[3].c_str(), 0, &EnabledByTest, &UpdateByTest);
    // One entry for three ids. Their names are the entry's name plus the offset, so 1011 is
    // "Shared1" and 1012 is "Shared2".
    add(1010, 1012, "Shared", g_classNames[4].c_str(), 0, nullptr, nullptr);
    add(1020, 0, "SharedToo", g_classNames[4].c_str(), 0, nullptr, nullptr);
    // Ids 1100 to 1125 use classes 5 to 30, one each, which gives the cache more classes than it
    // can hold.
    for (int i = 0; i < 26; ++i)
        add(UINT(1100 + i), 0, "Many", g_classNames[size_t(5 + i)].c_str(), 0, nullptr, nullptr);
    add(1200, 0, "Dots", g_classNames[0].c_str(), kActionFlagEllipsis, nullptr, nullptr);
    add(1300, 0, "UpdatedWhenOff", g_classNames[3].c_str(), kActionFlagUIWhenOff, &EnabledByTest,
        &UpdateByTest);
    add(1400, 0, "ActionUpdates", g_classNames[0].c_str(), kActionFlagActionUI, nullptr, nullptr);
    // An entry of zeros ends the table.
    g_entries.push_back({0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr});
    g_groups[0] = {"Tests", 0, g_entries.data()};
    g_groups[1] = {nullptr, 0, nullptr};
}

class Module final : public CQelActionModule
{
public:
    ActionGroup* GetActionTable() override { return g_groups; }
    const QelActionModuleInfo* GetModuleInfo() override { return &g_info; }
};

// Gives each test a new manager loaded with the shared table. The classes and the table stay from
// one test to the next, while the logs and switches start afresh.
class Manager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildTable();
        g_log = Log();
        g_log.manager = &manager;
        g_enabled = 1;
        g_uiLog.clear();
        auto* module = new Module;
        ASSERT_EQ(manager.AddModule(module), 1);
        // AddModule holds a reference of its own, so this gives up the one from new and leaves the
        // module to the manager.
        module->Release();
    }
    int Run(UINT id)
    {
        const QelCommandRecord record{id, nullptr};
        return manager.ExecuteCommand(&record);
    }

    CQelActionManager manager;
};

// Writes the Enable and SetCheck calls to a list in the order they come. It lives on the stack, so
// the reference count is a constant 1 and Release deletes nothing.
class UI final : public IQelCommandUI
{
public:
    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void Enable(int state) override { log.push_back("enable " + std::to_string(state)); }
    void SetCheck(int state) override { log.push_back("check " + std::to_string(state)); }
    void SetText(const WCHAR*) override {}
    UINT GetId() override { return 0; }
    std::vector<std::string> log;
};

TEST_F(Manager, RunsACommandInItsOrder)
{
    // UINT(-1) means that no command has been carried out yet.
    EXPECT_EQ(manager.GetLastCommandId(), UINT(-1));
    EXPECT_EQ(Run(1000), 7);
    // Entry 1000 has no flags, so the parameter and confirmation steps are left out and no set
    // reaches Execute.
    EXPECT_EQ(g_log.steps, (std::vector<std::string>{"execute 1000", "deactivate"}));
    EXPECT_EQ(manager.GetLastCommandId(), 1000u);

    g_log.steps.clear();
    g_log.confirmAnswer = 1;
    EXPECT_EQ(Run(1002), 7);
    // Parameters come before the question, and the set goes along from its id 777 to the value 42.
    // Deactivation comes last.
    EXPECT_EQ(g_log.steps, (std::vector<std::string>{"parameters 777", "confirm with set", "execute 1002 42",
                                                     "deactivate"}));
}

TEST_F(Manager, FailedStepsAndCancellation)
{
    // Unknown id: -1, and the last command stays.
    EXPECT_EQ(Run(999), kActionFailed);
    EXPECT_EQ(Run(0), kActionFailed);
    EXPECT_EQ(manager.GetLastCommandId(), UINT(-1));

    g_log.confirmAnswer = 2;
    // The answer 2 ends the command before Execute, yet the action is still deactivated, and a
    // cancelled command does not become the last one.
    EXPECT_EQ(Run(1001), kActionCancelled);
    EXPECT_EQ(g_log.steps, (std::vector<std::string>{"confirm", "deactivate"}));
    EXPECT_EQ(manager.GetLastCommandId(), UINT(-1));

    g_log.steps.clear();
    g_log.confirmAnswer = -3;
    EXPECT_EQ(Run(1001), kActionFailed);
    g_log.confirmAnswer = 0;
    g_log.parametersAnswer = 0;
    // The confirmation is not reached here: the log goes from "parameters 777" straight to
    // "deactivate".
    EXPECT_EQ(Run(1002), kActionFailed);
    EXPECT_EQ(g_log.steps,
              (std::vector<std::string>{"confirm", "deactivate", "parameters 777", "deactivate"}));

    g_log.steps.clear();
    g_enabled = 0;
    // The callback's 0 stops the command before its action takes any step, so there is not even a
    // deactivation to log.
    EXPECT_EQ(Run(1003), kActionFailed);
    EXPECT_TRUE(g_log.steps.empty());
    g_enabled = 1;
    // The manager's own switch works beside the callback: it disables the command although the
    // callback answers 1.
    manager.SetCommandDisabled(1003, 1);
    EXPECT_EQ(manager.IsCommandDisabled(1003), 1);
    const QelCommandRecord switchable{1003, nullptr};
    EXPECT_EQ(manager.IsEnabled(&switchable), 0);
    EXPECT_EQ(Run(1003), kActionFailed);
    manager.SetCommandDisabled(1003, 0);
    EXPECT_EQ(Run(1003), 7);
    // Three classes were used, for 1001, 1002 and 1003, and each left one action in the cache.
    // Equal counts show that the failed and cancelled runs lost none.
    EXPECT_EQ(g_log.live, int(manager.GetCachedActionCount()));
}

TEST_F(Manager, ReusesActionsOfOneClassAndMakesAFreshOneWhileBusy)
{
    const QelCommandRecord first{1010, nullptr}, second{1020, nullptr};
    IQelAction* a = manager.GetAction(&first);
    ASSERT_NE(a, nullptr);
    // Returning the action leaves it alive in the cache, ready for the next command of its class.
    manager.ReleaseAction(a);
    // 1020 is another entry naming the class of 1010, so the cache goes by class and not by
    // command id.
    IQelAction* b = manager.GetAction(&second);
    EXPECT_EQ(b, a); // the cached object, initialised for the new command
    EXPECT_EQ(dynamic_cast<CQelAction*>(b)->GetCommandId(), 1020u);
    // While b is out, the same class gives a new object that is not kept.
    IQelAction* c = manager.GetAction(&first);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, b);
    EXPECT_EQ(g_log.live, 2);
    // The extra object is destroyed on its return, while b goes back to the cache below.
    manager.ReleaseAction(c);
    EXPECT_EQ(g_log.live, 1);
    manager.ReleaseAction(b);
    EXPECT_EQ(manager.GetCachedActionCount(), 1u);

    // A command run from inside another of the same class gets its own.
    g_log.nested = 1011;
    // 1010 is still executing when it starts 1011, and both ids belong to one entry, so the cached
    // object is busy and a second one is made for the inner run.
    EXPECT_EQ(Run(1010), 7);
    EXPECT_EQ(g_log.nestedResult, 7);
    EXPECT_EQ(g_log.live, 1);
}

TEST_F(Manager, KeepsTwentyNineActionsAndDropsTheLeastRecent)
{
    // Run first and not again until the end, so this class is the least recently used when room is
    // needed.
    EXPECT_EQ(Run(1000), 7);
    // 26 more classes; with those of 1000, 1010 and 1001 that makes exactly 29.
    for (UINT id = 1100; id < 1126; ++id)
        Run(id);
    Run(1010);
    Run(1001);
    EXPECT_EQ(manager.GetCachedActionCount(), 29u);
    EXPECT_EQ(g_log.live, 29);
    // The thirtieth class: the oldest (command 1000's) goes.
    Run(1003);
    EXPECT_EQ(manager.GetCachedActionCount(), 29u);
    EXPECT_EQ(g_log.live, 29);
    // 1000's class comes back as a new object, dropping 1100's.
    const QelCommandRecord record{1000, nullptr};
    IQelAction* action = manager.GetAction(&record);
    // Counted while the action is out, so the equality below shows that its return destroys
    // nothing: the room was made when it was fetched.
    const int before = g_log.live;
    manager.ReleaseAction(action);
    EXPECT_EQ(g_log.live, before);
    EXPECT_EQ(manager.GetCachedActionCount(), 29u);
}

TEST_F(Manager, AnExceptionIsHandledOnlyWhenTheRecoveryModeSaysSo)
{
    g_log.throwInExecute = true;
    QelSetRecoveryName(u"outer");
    QelSetRecoveryMode(QEL_RECOVERY_KEEP);
    EXPECT_EQ(Run(1000), kActionFailed);
    // Run twice because this mode must survive its use: the second exception is handled as the
    // first was.
    EXPECT_EQ(Run(1000), kActionFailed);
    EXPECT_EQ(QelGetRecoveryMode(), QEL_RECOVERY_KEEP);
    EXPECT_EQ(std::u16string(QelGetRecoveryName()), u"outer");

    QelSetRecoveryMode(QEL_RECOVERY_ONCE);
    // This mode covers one exception and then changes to the armed one, in which the next goes
    // through to the caller.
    EXPECT_EQ(Run(1000), kActionFailed);
    EXPECT_EQ(QelGetRecoveryMode(), QEL_RECOVERY_ARMED); // the next crash asks again
    EXPECT_THROW(Run(1000), std::runtime_error);
    // The manager labels the command while it runs, and must put the outer name back even when the
    // exception leaves ExecuteCommand.
    EXPECT_EQ(std::u16string(QelGetRecoveryName()), u"outer");
    QelSetRecoveryMode(QEL_RECOVERY_OFF);
    EXPECT_THROW(Run(1000), std::runtime_error);
    // The name is process-wide, and a later test expects it to be null after its command.
    QelSetRecoveryName(nullptr);
    // The action went back to the cache each time.
    g_log.throwInExecute = false;
    EXPECT_EQ(Run(1000), 7);
    // Five exceptions and one good run used a single object, so the action was returned on each
    // way out.
    EXPECT_EQ(manager.GetCachedActionCount(), 1u);
}

std::u16string g_seenLabel;

// Reads the recovery name from inside a running command, where the manager's label can be seen. A
// null name is stored as an empty string.
struct Probe final : public CZorAction
{
    int OnExecute(CQelParameterSet&) override
    {
        g_seenLabel = QelGetRecoveryName() ? QelGetRecoveryName() : u"";
        return 1;
    }
};

// The factory is a lambda without captures, so it converts to the plain function pointer that the
// record holds.
QelRuntimeClass g_probe = {"ATestProbe", [] { return QelRefHolder<IQelAction>(QelMakeCounted<Probe>()); },
                           &CZorAction::s_runtimeClass, 0};
ActionTableEntry g_probeEntries[] = {
    {2000, 0, "Probe", "ATestProbe", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
};
ActionGroup g_probeGroups[] = {{"Probe", 0, g_probeEntries}, {nullptr, 0, nullptr}};
QelActionModuleInfo g_probeInfo = {u"Test.Probe", {0, 0}, nullptr, nullptr};

struct ProbeModule final : public CQelActionModule
{
    ActionGroup* GetActionTable() override { return g_probeGroups; }
    const QelActionModuleInfo* GetModuleInfo() override { return &g_probeInfo; }
};

TEST_F(Manager, LabelsTheCommandWhileItRunsAndForgetsARemovedModule)
{
    ActionClassRegistry::Instance().Add(&g_probe);
    auto* module = new ProbeModule;
    ASSERT_EQ(manager.AddModule(module), 1);
    module->Release();
    EXPECT_EQ(Run(2000), 1);
    // Set by the manager around Execute and gone again afterwards.
    EXPECT_EQ(g_seenLabel, u"Action command execution");
    EXPECT_EQ(QelGetRecoveryName(), nullptr);
    // Removal by the name from GetModuleInfo takes the command with it; a second removal finds
    // nothing and answers 0.
    EXPECT_EQ(manager.RemoveModuleByName(u"Test.Probe"), 1);
    EXPECT_EQ(Run(2000), kActionFailed);
    EXPECT_EQ(manager.RemoveModuleByName(u"Test.Probe"), 0);
}

// The entry point that the test library exports. The new module's first reference goes to the
// caller.
IQelActionModule* CreateLoadedModule()
{
    return new ProbeModule;
}

TEST_F(Manager, LoadsAModuleLibraryAndFreesItWithTheModule)
{
    ActionClassRegistry::Instance().Add(&g_probe);
    // Registered under its bare file name, which is what the path with ${App} below leads to.
    HMODULE library = QelRegisterModule(u"testactions.dll");
    QelRegisterModuleProc(library, "CreateActionModule", reinterpret_cast<FARPROC>(&CreateLoadedModule));
    EXPECT_EQ(manager.LoadModule(u"${App}/missing.dll"), 0);
    ASSERT_EQ(manager.LoadModule(u"${App}/testactions.dll"), 1);
    // The loaded module now serves its commands like one passed to AddModule, but the manager
    // holds its library as well.
    EXPECT_EQ(Run(2000), 1);
    EXPECT_EQ(manager.RemoveModuleByName(u"Test.Probe"), 1);
    EXPECT_EQ(Run(2000), kActionFailed);
    EXPECT_FALSE(FreeLibrary(library)); // the manager let go of it
    // A library without the export gives no module.
    HMODULE bare = QelRegisterModule(u"bareactions.dll");
    (void)bare;
    EXPECT_EQ(manager.LoadModule(u"${App}/bareactions.dll"), 0);
}

// A module whose entry 3000 is made by the library "subactions.dll" beside
// the program, and that library's sub-module.
ActionTableEntry g_subEntries[] = {
    {3000, 0, "FromLibrary", "ATestFromLibrary", "subactions.dll", kActionFlagSubModule, 0, 0, nullptr,
     nullptr, nullptr},
    {3001, 0, "Elsewhere", "ATestElsewhere", "nowhere.dll", kActionFlagSubModule, 0, 0, nullptr, nullptr,
     nullptr},
    {0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
};
ActionGroup g_subGroups[] = {{"Sub", 0, g_subEntries}, {nullptr, 0, nullptr}};
QelActionModuleInfo g_parentInfo = {u"Test.Parent", {0, 0}, nullptr, nullptr};
QelActionModuleInfo g_subInfo = {u"Test.Sub", {0, 0}, nullptr, nullptr};

// Its entries carry the sub-module flag and a library name, so their classes need not be in the
// registry.
struct ParentModule final : public CQelActionModule
{
    ActionGroup* GetActionTable() override { return g_subGroups; }
    const QelActionModuleInfo* GetModuleInfo() override { return &g_parentInfo; }
};

// What the sub-module library was asked to do. made counts calls of its entry point and live the
// objects not yet destroyed, so together they tell a reload from an object left behind.
struct SubModuleLog
{
    int made = 0;
    int live = 0;
    std::vector<DWORD> bases;
    std::vector<UINT> entries;
} g_sub;

struct SubModule final : public CQelRefCounted<IQelActionSubModule>
{
    SubModule() { ++g_sub.live; }
    ~SubModule() override { --g_sub.live; }
    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Notes each base id handed over, so a second initialisation would show as a second element.
    int Init(IQelActionManager*, DWORD baseId) override
    {
        g_sub.bases.push_back(baseId);
        return 1;
    }
    const QelActionModuleInfo* GetModuleInfoRef() override { return &g_subInfo; }
    // Makes an ordinary recorder for the entry. The call to release passes its reference on to the
    // manager, which then caches the action.
    IQelAction* CreateAction(const ActionTableEntry* entry) override
    {
        g_sub.entries.push_back(entry->firstId);
        return CreateRecorder().release();
    }
};

IQelActionSubModule* CreateSubModule()
{
    ++g_sub.made;
    return new SubModule;
}

TEST_F(Manager, EntriesOfASubModuleAreMadeByItsLibraryBesideTheProgram)
{
    g_sub = SubModuleLog();
    HMODULE library = QelRegisterModule(u"subactions.dll");
    QelRegisterModuleProc(library, "CreateActionModuleSub", reinterpret_cast<FARPROC>(&CreateSubModule));
    auto* parent = new ParentModule;
    ASSERT_EQ(manager.AddModule(parent), 1);
    parent->Release();
    // The library is loaded once, given the parent's id base, and asked for
    // the entry's action; the action is cached like any other.
    EXPECT_EQ(Run(3000), 7);
    EXPECT_EQ(Run(3000), 7);
    // Two runs, one load: the second run found the action in the cache, which is also why entries
    // holds a single 3000.
    EXPECT_EQ(g_sub.made, 1);
    EXPECT_EQ(g_sub.bases, (std::vector<DWORD>{0x8000}));
    EXPECT_EQ(g_sub.entries, (std::vector<UINT>{3000}));
    EXPECT_EQ(g_log.steps,
              (std::vector<std::string>{"execute 3000", "deactivate", "execute 3000", "deactivate"}));
    // An entry whose library is not there has no action.
    EXPECT_EQ(Run(3001), kActionFailed);
    // A sub-module goes alone, library and cached actions with it; the
    // parent's command loads it again.
    const int liveBefore = g_log.live;
    // The sub-module can be removed by its own name although the test never added it, and the
    // parent stays.
    EXPECT_EQ(manager.RemoveModuleByName(u"Test.Sub"), 1);
    EXPECT_EQ(g_sub.live, 0);
    // The cached action of 3000 goes with the library that made it; kept any longer, it would rely
    // on code that may be unloaded.
    EXPECT_EQ(g_log.live, liveBefore - 1);
    EXPECT_FALSE(FreeLibrary(library));
    EXPECT_EQ(Run(3000), 7);
    EXPECT_EQ(g_sub.made, 2);
    // The parent takes its sub-modules and their libraries with it.
    EXPECT_EQ(manager.RemoveModuleByName(u"Test.Parent"), 1);
    EXPECT_EQ(g_sub.live, 0);
    EXPECT_FALSE(FreeLibrary(library));
    EXPECT_EQ(Run(3000), kActionFailed);
    EXPECT_EQ(manager.RemoveModuleByName(u"Test.Sub"), 0);
}

TEST_F(Manager, IndexesCommandsAndGroups)
{
    EXPECT_EQ(manager.FindCommandId("Shared2"), 1012u);
    // An unknown name gives 0, which is not a command's id in this table.
    EXPECT_EQ(manager.FindCommandId("Nothing"), 0u);
    char name[64];
    EXPECT_EQ(manager.GetCommandName(1011, name, sizeof name), 1);
    EXPECT_STREQ(name, "Shared1");
    EXPECT_EQ(manager.GetCommandName(999, name, sizeof name), 0);
    EXPECT_STREQ(manager.GetCommandGroupName(1000), "Tests");
    EXPECT_EQ(manager.GetCommandFlags(1002), kActionFlagConfirm | kActionFlagParameters);
    EXPECT_EQ(manager.GetCommandFlags(999), 0u);
    EXPECT_EQ(manager.GetGroupCount(), 1);
    // HasGroups gives the start position for the walk and GetNextGroup moves it on; 0 means that
    // the walk is over.
    DWORD group = manager.HasGroups();
    EXPECT_STREQ(manager.GetNextGroup(&group), "Tests");
    EXPECT_EQ(group, 0u);
    const int total = manager.GetCommandCount(nullptr);
    // 36 entries less the closing one make 35, so the range 1010 to 1012 counts as one command.
    EXPECT_EQ(total, int(g_entries.size()) - 1);
    EXPECT_EQ(manager.GetCommandCount("Tests"), total);
    EXPECT_EQ(manager.GetCommandCount("None"), -1);
    // The walk of a group gives every command once, in id order.
    DWORD position = manager.GetFirstCommandPosition("Tests");
    int seen = 0;
    UINT previous = 0;
    while (position) {
        // The name pointer may be null where just the id is wanted.
        const UINT id = manager.GetNextCommand(&position, nullptr);
        // previous starts at 0, so this also rules out an id of 0.
        EXPECT_GT(id, previous);
        previous = id;
        ++seen;
    }
    EXPECT_EQ(seen, total);
    EXPECT_EQ(manager.GetFirstCommandPosition(nullptr), 0xFFFF0000u);
}

TEST_F(Manager, TextsFallBackToTheCommandName)
{
    WCHAR text[128];
    // No text resources: the command's name, and 0.
    EXPECT_EQ(manager.GetMenuText(1000, text, 128, 0), 0);
    EXPECT_EQ(std::u16string(text), u"Plain");
    EXPECT_EQ(manager.GetMenuText(1001, text, 128, 0), 0);
    // The confirmation flag adds the dots by itself; 1200 below gets them from its ellipsis flag.
    EXPECT_EQ(std::u16string(text), u"Ask...");
    EXPECT_EQ(manager.GetMenuText(1200, text, 128, 0), 0);
    EXPECT_EQ(std::u16string(text), u"Dots...");
    EXPECT_EQ(manager.GetMenuText(999, text, 128, 0), 0);
    // An unknown id leaves an empty string in the buffer and not the text of the call before.
    EXPECT_EQ(text[0], 0);

    // Three parts divided by line breaks: the menu text, the second text and the tooltip, read one
    // by one below.
    ASSERT_EQ(manager.SetCommandText(1000, u"Go\nGoes somewhere\nGo there"), 1);
    EXPECT_EQ(manager.GetMenuText(1000, text, 128, 0), 1);
    EXPECT_EQ(std::u16string(text), u"Go");
    EXPECT_EQ(manager.GetSecondText(1000, text, 128), 1);
    EXPECT_EQ(std::u16string(text), u"Goes somewhere");
    EXPECT_EQ(manager.GetTooltipText(1000, text, 128, 1, 0), 1);
    EXPECT_EQ(std::u16string(text), u"Go there");
    // The default menu text ignores the override.
    EXPECT_EQ(manager.GetDefaultMenuText(1000, text, 128, 0), 0);
    EXPECT_EQ(std::u16string(text), u"Plain");
    // Cut to the buffer.
    WCHAR small[3];
    // Three units hold "Go" and its terminator exactly.
    EXPECT_EQ(manager.GetMenuText(1000, small, 3, 0), 1);
    EXPECT_EQ(std::u16string(small), u"Go");

    UINT id = 0;
    LONG_PTR position = manager.GetFirstTextOverridePosition();
    // The walk returns the override undivided and fills in the id it belongs to; the position
    // falls to 0 after the last one.
    EXPECT_EQ(std::u16string(manager.GetNextTextOverride(&position, &id)), u"Go\nGoes somewhere\nGo there");
    EXPECT_EQ(id, 1000u);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(manager.RemoveCommandText(1000), 0); // the notification's answer
    EXPECT_EQ(manager.GetFirstTextOverridePosition(), 0);
    EXPECT_EQ(manager.GetMenuText(1000, text, 128, 0), 0);
}

TEST_F(Manager, AcceleratorsInTextsAndTranslation)
{
    // Both tables end in an entry of zeros, and the count of -1 passed below has the manager look
    // for that end.
    const QEL_ACCEL defaults[] = {{QelHotKey('P', QEL_HOTKEY_CONTROL), 0, 1000}, {0, 0, 0}};
    const QEL_ACCEL show[] = {{QelHotKey(VK_F1), 0, 1001}, {0, 0, 0}};
    // A list of contexts ended by 0, so one table serves both 5 and 6. A null list makes a table
    // the default one.
    const DWORD contexts[] = {5, 6, 0};
    ASSERT_EQ(manager.SetAcceleratorTable(nullptr, defaults, -1), 1);
    ASSERT_EQ(manager.SetAcceleratorTable(contexts, show, -1), 1);
    EXPECT_EQ(manager.GetAcceleratorCount(0), 1);
    EXPECT_EQ(manager.GetAcceleratorCount(6), 1);
    // Counting does not fall back: context 7 has no table of its own and gives 0 although a
    // default exists. Copying from it gives -1.
    EXPECT_EQ(manager.GetAcceleratorCount(7), 0);
    QEL_ACCEL copy[2] = {};
    EXPECT_EQ(manager.CopyAcceleratorTable(5, copy), 1);
    EXPECT_EQ(copy[0].command, 1001u);
    EXPECT_EQ(manager.CopyAcceleratorTable(7, copy), -1);

    WCHAR text[128];
    EXPECT_EQ(manager.GetMenuText(1000, text, 128, 1), 0);
    EXPECT_EQ(std::u16string(text), u"Plain\tCtrl+P");
    EXPECT_EQ(manager.GetMenuText(1001, text, 128, 1), 0);
    // The key is found although it is bound in a context table and the call names no context.
    EXPECT_EQ(std::u16string(text), u"Ask...\tF1");
    // A tooltip without text holds only the key, and answers 1.
    EXPECT_EQ(manager.GetTooltipText(1001, text, 128, 1, 1), 1);
    EXPECT_EQ(std::u16string(text), u"F1");
    // The empty middle part keeps "Ask first" in third place, where the tooltip is read from.
    manager.SetCommandText(1001, u"Ask\n\nAsk first");
    EXPECT_EQ(manager.GetTooltipText(1001, text, 128, 1, 1), 1);
    EXPECT_EQ(std::u16string(text), u"Ask first <F1>");
    EXPECT_EQ(manager.GetTooltipText(1003, text, 128, 1, 1), 0);

    DWORD key = 0;
    EXPECT_EQ(manager.FindAcceleratorBinding(1001, &key, 0), 0); // only the default table
    EXPECT_EQ(manager.FindAcceleratorBinding(1001, &key, 5), 1);
    // Context 5 has its own table, but that lacks 1000, so the search goes on to the default and
    // writes its key.
    EXPECT_EQ(manager.FindAcceleratorBinding(1000, &key, 5), 1); // falls back to the default
    EXPECT_EQ(key, QelHotKey('P', QEL_HOTKEY_CONTROL));

    // The message holds just the key; whether Ctrl is down is set apart from it with
    // QelSetKeyState.
    MSG f1;
    f1.message = WM_KEYDOWN;
    f1.wParam = VK_F1;
    EXPECT_EQ(manager.TranslateAccelerator(nullptr, &f1, 0), 0); // F1 is not in the default table
    EXPECT_EQ(manager.TranslateAccelerator(nullptr, &f1, 6), 1);
    MSG ctrlP = f1;
    ctrlP.wParam = 'P';
    // The default table's turn starts the usage data of commands afresh: the
    // recorded flag of the processor of kind 1 is cleared first (a key the
    // context's own table takes leaves it).
    CQelUfbDataMgr& usage = CQelUfbDataMgr::Get();
    // The data manager is shared by the whole process, so a processor left from elsewhere is
    // removed first.
    usage.RemoveProcInst(1);
    ASSERT_TRUE(usage.AddProcInst(std::make_unique<IQelUfbDataProc>(BYTE(1))));
    usage.GetProcInst(1)->SetRecordedFlag(1);
    EXPECT_EQ(manager.TranslateAccelerator(nullptr, &f1, 6), 1);
    EXPECT_EQ(usage.GetProcInst(1)->GetRecordedFlag(), 1);
    QelSetKeyState(VK_CONTROL, true);
    // Context 6 has no Ctrl+P, so the default table gets its turn and the flag drops to 0.
    EXPECT_EQ(manager.TranslateAccelerator(nullptr, &ctrlP, 6), 1); // by the default table
    EXPECT_EQ(usage.GetProcInst(1)->GetRecordedFlag(), 0);
    usage.RemoveProcInst(1);
    // The key state is shared too. With Ctrl up again, the same message no longer matches.
    QelSetKeyState(VK_CONTROL, false);
    EXPECT_EQ(manager.TranslateAccelerator(nullptr, &ctrlP, 6), 0);

    // A new default replaces the old one and stays last; a table that loses
    // all its contexts goes.
    const QEL_ACCEL other[] = {{QelHotKey('Q', QEL_HOTKEY_CONTROL), 0, 1002}, {0, 0, 0}};
    ASSERT_EQ(manager.SetAcceleratorTable(nullptr, other, -1), 1);
    // 1000 was bound in the replaced default alone, while 1002 is now reached from context 5
    // through the new one.
    EXPECT_EQ(manager.FindAcceleratorBinding(1000, &key, -1), 0);
    EXPECT_EQ(manager.FindAcceleratorBinding(1002, &key, 5), 1);
    const DWORD both[] = {5, 6, 0};
    // Contexts 5 and 6 move to this table. They were all that the F1 table had, so its binding of
    // 1001 goes with it.
    ASSERT_EQ(manager.SetAcceleratorTable(both, other, -1), 1);
    EXPECT_EQ(manager.FindAcceleratorBinding(1001, &key, -1), 0);
    EXPECT_EQ(manager.GetAcceleratorCount(0), 1);
    EXPECT_EQ(manager.GetAcceleratorCount(5), 1);

    // Without any table nothing translates.
    CQelActionManager bare;
    EXPECT_EQ(bare.TranslateAccelerator(nullptr, &f1, 3), 0);
    EXPECT_EQ(bare.GetAcceleratorCount(0), 0);
}

TEST_F(Manager, CommandUIUpdates)
{
    UI ui;
    const QelCommandRecord unknown{999, nullptr}, switchable{1003, nullptr}, whenOff{1300, nullptr},
        fromAction{1400, nullptr}, plain{1000, nullptr};
    // An unknown command turns its item off without any other call on it.
    manager.UpdateCommandUI(&unknown, &ui);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"enable 0"}));

    ui.log.clear();
    manager.UpdateCommandUI(&switchable, &ui);
    // The callback runs before the manager's Enable, so the manager has the last word on whether
    // the item is on.
    EXPECT_EQ(ui.log, (std::vector<std::string>{"check 1", "enable 1"}));
    // Disabled: the callback is not asked...
    ui.log.clear();
    g_uiLog.clear();
    g_enabled = 0;
    manager.UpdateCommandUI(&switchable, &ui);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"enable 0"}));
    EXPECT_TRUE(g_uiLog.empty());
    // ...unless the entry wants its update while disabled.
    ui.log.clear();
    manager.UpdateCommandUI(&whenOff, &ui);
    EXPECT_EQ(g_uiLog, (std::vector<std::string>{"callback 1300"}));
    EXPECT_EQ(ui.log, (std::vector<std::string>{"check 1", "enable 0"}));
    g_enabled = 1;

    // The action itself updates the item and goes back to the cache.
    ui.log.clear();
    // The entry's flag sends the update to Recorder::OnUpdateCommandUI; the table gives this
    // command no callback.
    manager.UpdateCommandUI(&fromAction, &ui);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"check 1", "enable 1"}));
    ui.log.clear();
    manager.UpdateCommandUI(&plain, &ui);
    EXPECT_EQ(ui.log, (std::vector<std::string>{"enable 1"}));
}

TEST_F(Manager, Clients)
{
    // A stack object with a visible count: Release lowers it and deletes nothing, so the test can
    // still read it after removal.
    struct Client final : public IQelActionClient
    {
        Client(DWORD k, HANDLE h) : key(k), handle(h) {}
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return ++refs; }
        ULONG Release() override { return --refs; }
        DWORD GetKey() override { return key; }
        HANDLE GetHandle() override { return handle; }
        DWORD key;
        HANDLE handle;
        ULONG refs = 1;
    };
    int dummy = 0;
    // b has no handle and is found by its key. sameKey repeats the key of a with another handle
    // and must be refused.
    Client a(1, &dummy), b(2, nullptr), sameKey(1, nullptr);
    EXPECT_EQ(manager.AddClient(&a), 1);
    EXPECT_EQ(manager.AddClient(&b), 1);
    EXPECT_EQ(manager.AddClient(&a), 0);
    EXPECT_EQ(manager.AddClient(&sameKey), 0);
    // Either value is enough: the handle with a key of 0, or the key with a null handle.
    EXPECT_EQ(manager.FindClient(&dummy, 0), &a);
    EXPECT_EQ(manager.FindClient(nullptr, 2), &b);
    LONG_PTR position = manager.GetFirstClientPosition();
    EXPECT_EQ(manager.GetNextClient(&position), &a);
    EXPECT_EQ(manager.GetNextClient(&position), &b);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(manager.RemoveClient(&a), 1);
    // The count falls from 1 to 0, so the manager took over the reference that the client started
    // with.
    EXPECT_EQ(a.refs, 0u);
    EXPECT_EQ(manager.RemoveClient(&a), 0);
    EXPECT_EQ(manager.RemoveClient(&b), 1);
}

// A show whose state the test sets.
struct FakePage final : IZorRuzuPage
{
    CZorSlidePage* GetSlide() override { return slide; }
    CZorSlidePage* slide = nullptr;
};
struct FakeEditor final : IZorRuzuStateEditor
{
    int GetMode() override { return mode; }
    UINT GetCommandId() override { return command; }
    int mode = 1;
    UINT command = 0;
};
struct FakeHolder final : IZorRuzuStateEditorHolder
{
    IZorRuzuStateEditor* GetCurrentEditor() override { return editor; }
    IZorRuzuStateEditor* editor = nullptr;
};
// The show's state in plain fields. Some answers are fixed, such as 1 for the first page and 0 for
// the last; the others follow the fields below.
struct FakeMarker final : IZorRuzuMarker
{
    int GetCurrentPageIndex() override { return page; }
    int GetCurrentDocumentIndex() override { return document; }
    int CanGoToNextPage() override { return next; }
    int CanGoToPreviousPage() override { return 0; }
    int CanGoToFirstPage() override { return 1; }
    int CanGoToLastPage() override { return 0; }
    int CanGoToFollowingPage() override { return 1; }
    IZorRuzuPage* GetCurrentPage() override { return &current; }
    int GetMode() override { return mode; }
    int HasInkOrStamps(int) override { return ink; }
    int HasInkOnPage(int) override { return ink; }
    int HasStampsOnPage() override { return 0; }
    int IsInkVisible() override { return 1; }
    int GetArrowMode() override { return arrowMode; }
    ZorRuzuRunSettings* GetRuzuSettings() override { return &settings; }
    int CanAdvanceAutomatically() override { return 1; }
    int IsAutoAdvanceEnabled() override { return 0; }
    int IsPaused() override { return paused; }
    // The starting values matter to the tests: page 3, document 1 and arrow mode 2 are what the
    // checks on 35076, 35330 and 34491 rest on.
    int page = 3, document = 1, next = 1, mode = 0, ink = 0, arrowMode = 2, paused = 0;
    FakePage current;
    ZorRuzuRunSettings settings;
};
struct FakeView final : IZorRuzuView
{
    IZorRuzuMarker* GetRuzuMarker() override { return marker; }
    IZorRuzuStateEditorHolder* GetStateEditorHolder() override { return &holder; }
    IZorViewComment* GetCommentManager() override { return &memos; }
    IZorRuzuMarker* marker = nullptr;
    FakeHolder holder;
    CZorCommentManager memos{nullptr};
};
struct FakeContainer final : IZorRuzuViewContainer
{
    void GetViewsOf(std::vector<IZorRuzuView*>& views, IZorRuzuMarker*) override { views.push_back(view); }
    IZorRuzuView* view = nullptr;
};
// Joins the fakes. The view's marker and the container's view start null and are wired by the
// tests that need them.
struct FakeHost final : IZorFrameRuzuManager
{
    IZorRuzuMarker* GetRuzuMarker() override { return &marker; }
    IZorRuzuView* GetActiveView() override { return &view; }
    IZorRuzuViewContainer* GetViewContainer() override { return &container; }
    COLORREF GetPenColor(int, BYTE* alpha) override
    {
        *alpha = 128;
        return 0x00112233;
    }
    FakeMarker marker;
    FakeView view;
    FakeContainer container;
}* g_host = nullptr;

// An address used as a tag: LookUp compares it, and no object lies behind it.
IZorMarker* const kDocument = reinterpret_cast<IZorMarker*>(uintptr_t(0x1000));
// Knows one document; another one, null included, has no host and so no show.
IZorFrameRuzuManager* LookUp(IZorMarker* marker)
{
    return marker == kDocument ? g_host : nullptr;
}

TEST(ViewerModule, StateCallbacksReadTheShowOfTheCommandsDocument)
{
    CQelActionManager manager;
    // The call to release takes the module out of its holder, so its reference is dropped by hand
    // once AddModule has its own.
    IQelActionModule* module = CreateActionRuzuModule().release();
    ASSERT_EQ(manager.AddModule(module), 1);
    module->Release();
    FakeHost host;
    host.view.marker = &host.marker;
    host.container.view = &host.view;
    g_host = &host;
    SetRuzuHostLookup(&LookUp);
    auto enabled = [&](UINT id, IZorMarker* marker = kDocument) {
        const QelCommandRecord record{id, marker};
        return manager.IsEnabled(&record);
    };
    auto states = [&](UINT id) {
        UI ui;
        const QelCommandRecord record{id, kDocument};
        manager.UpdateCommandUI(&record, &ui);
        return ui.log;
    };
    using Log = std::vector<std::string>;

    EXPECT_EQ(enabled(34505), 1);
    EXPECT_EQ(enabled(34506), 0);
    EXPECT_EQ(enabled(34509), 1);
    EXPECT_EQ(enabled(34505, nullptr), 0); // no document: no show
    EXPECT_EQ(enabled(34467), 0);          // no ink anywhere
    host.marker.ink = 1;
    EXPECT_EQ(enabled(34467), 1);
    EXPECT_EQ(enabled(34474), 0); // the end page has no slide
    EXPECT_EQ(enabled(34469), 0);
    // No slide lies at this address; a non-null pointer is enough for these callbacks.
    host.marker.current.slide = reinterpret_cast<CZorSlidePage*>(uintptr_t(0x2000));
    EXPECT_EQ(enabled(34474), 1);
    EXPECT_EQ(enabled(34469), 1);
    EXPECT_EQ(enabled(34510), 0); // no memo selected
    // Index 0 already counts as a selected memo, so the initial state must be something else.
    host.view.memos.SetSelectedIndex(0);
    EXPECT_EQ(enabled(34510), 1);
    // Mode 3 turns both commands off although the slide and the selected memo are still there.
    host.marker.mode = 3;
    EXPECT_EQ(enabled(34469), 0);
    EXPECT_EQ(enabled(34510), 0);
    host.marker.mode = 0;
    EXPECT_EQ(enabled(34515), 1);

    // Page index 3 checks 35076 and leaves its neighbour 35077 clear.
    EXPECT_EQ(states(35076), (Log{"check 1", "enable 1"})); // page index 3
    EXPECT_EQ(states(35077), (Log{"check 0", "enable 1"}));
    EXPECT_EQ(states(35330), (Log{"check 1", "enable 1"})); // document index 1
    EXPECT_EQ(states(34468), (Log{"check 0", "enable 1"}));
    host.view.memos.SetVisible(true);
    EXPECT_EQ(states(34468), (Log{"check 1", "enable 1"}));
    host.view.holder.editor = nullptr;
    // Without an editor the check is not touched, not even to clear it.
    EXPECT_EQ(states(34476), (Log{"enable 1"}));
    FakeEditor editor;
    editor.command = 34476;
    host.view.holder.editor = &editor;
    // The item whose id the editor reports is checked, and 34486 below is cleared.
    EXPECT_EQ(states(34476), (Log{"check 1", "enable 1"}));
    EXPECT_EQ(states(34486), (Log{"check 0", "enable 1"}));
    // Arrow modes: in an arrow editor by the marker's mode; in the default
    // editor only "automatic".
    editor.mode = 2;
    // In editor mode 2 the marker's arrow mode 2 checks 34491. Back in mode 1 that value is passed
    // over and 34489 is checked.
    EXPECT_EQ(states(34491), (Log{"check 1", "enable 1"}));
    EXPECT_EQ(states(34489), (Log{"check 0", "enable 1"}));
    editor.mode = 1;
    EXPECT_EQ(states(34489), (Log{"check 1", "enable 1"}));
    EXPECT_EQ(states(34491), (Log{"check 0", "enable 1"}));
    EXPECT_EQ(states(34495), (Log{"check 1", "enable 1"}));
    EXPECT_EQ(states(34496), (Log{"check 0", "enable 1"}));
    EXPECT_EQ(states(34498), (Log{"check 0", "enable 1"}));

    // The lookup and g_host outlive this test while host does not, so both are cleared before it
    // goes.
    SetRuzuHostLookup(nullptr);
    g_host = nullptr;
}

TEST(ViewerModule, AShowCommandResumesAPausedShowFirst)
{
    CQelActionManager manager;
    IQelActionModule* module = CreateActionRuzuModule().release();
    ASSERT_EQ(manager.AddModule(module), 1);
    module->Release();
    FakeHost host;
    host.view.marker = &host.marker;
    g_host = &host;
    SetRuzuHostLookup(&LookUp);

    // A show command taken from the manager and executed by its caller: the
    // paused show is resumed through the manager first (command 34504, now
    // the last command run). The resume command itself never resumes first,
    // or it would run itself without end.
    host.marker.paused = 1;
    const QelCommandRecord next{34501, kDocument};
    IQelAction* action = manager.GetAction(&next);
    ASSERT_NE(action, nullptr);
    // Fetching an action does not count as running a command.
    EXPECT_EQ(manager.GetLastCommandId(), UINT(-1));
    (void)action->Execute(nullptr);
    // The action was executed directly and not through ExecuteCommand, so this id comes from the
    // resume command started inside Execute.
    EXPECT_EQ(manager.GetLastCommandId(), 34504u);
    manager.ReleaseAction(action);

    // Not paused, or another document: nothing runs first.
    CQelActionManager other;
    module = CreateActionRuzuModule().release();
    other.AddModule(module);
    module->Release();
    // The host is still paused here, but a null document leads to no host, so there is nothing to
    // resume.
    const QelCommandRecord elsewhere{34501, nullptr};
    action = other.GetAction(&elsewhere);
    (void)action->Execute(nullptr);
    other.ReleaseAction(action);
    host.marker.paused = 0;
    // Now the document is the right one, and it is the cleared pause that keeps the resume command
    // from running.
    action = other.GetAction(&next);
    (void)action->Execute(nullptr);
    other.ReleaseAction(action);
    EXPECT_EQ(other.GetLastCommandId(), UINT(-1));

    SetRuzuHostLookup(nullptr);
    g_host = nullptr;
}

} // namespace ActionManagerTest

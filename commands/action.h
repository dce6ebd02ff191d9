// Actions: every command of the program is a small object made on demand
// from its class's runtime record, initialised with a command record, asked
// for parameters, confirmation and execution, and handed back. The action
// class registry turns the class names of the action tables into objects.
#pragma once

#include "commands/ruzuactionids.h"
#include "foundation/params/qelparameterset.h"
#include "platform/win/refcounted.h"

#include <atomic>
#include <vector>

class IZorFrameRuzuManager;
class IZorMarker;
struct IQelAction;
struct IQelActionManager;
struct IQelCommandUI;

// What every road that runs a command passes: the command id and the marker
// of the document it acts on (null for none).
struct QelCommandRecord
{
    UINT id = 0;
    IZorMarker* marker = nullptr;
};

// The description of an action class: its name, the function that makes an
// object of it (null for the abstract bases) and the record of its base.
struct QelRuntimeClass
{
    const char* className;
    QelRefHolder<IQelAction> (*create)();
    const QelRuntimeClass* base;
    DWORD reserved;
};

// The face through which the manager, the frame and the dialogs hold an
// action. QueryInterface never succeeds: holders pass this pointer itself.
struct IQelAction : IUnknown
{
    // Takes the site and the command record; non-zero on success.
    virtual int Init(IQelActionManager* site, const QelCommandRecord* record) = 0;
    // Called when the manager takes the action back.
    virtual void Deactivate() = 0;
    virtual void UpdateCommandUI(IQelCommandUI* ui) = 0;
    // Non-zero when the parameters are complete.
    [[nodiscard]] virtual int GetParameters(IQelParameterSet* set) = 0;
    // 0 or 1 go on, 2 cancelled, negative failed.
    [[nodiscard]] virtual int Confirm(IQelParameterSet* set) = 0;
    // The command's result: non-zero for success.
    [[nodiscard]] virtual int Execute(IQelParameterSet* set) = 0;
    // The id of the parameter set the command wants (0: none).
    virtual DWORD GetParameterSetId() = 0;

protected:
    ~IQelAction() = default;
};

class CQelCmdTarget
{
public:
    virtual ~CQelCmdTarget() = default;
    virtual const QelRuntimeClass* GetRuntimeClass() const;

    static const QelRuntimeClass s_runtimeClass;
};

// The base of every command. The public face operations call the protected
// On... operations, which a command overrides. An action takes everything
// that depends on the command from the record of its latest Init and from
// the parameter set of the call: the manager reuses action objects.
class CQelAction : public CQelCmdTarget, public CQelRefCounted<IQelAction>
{
public:
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) final;
    // AddRef and Release are the shared count's: at 0 the object deletes
    // itself; a count already at 0 stays there.

    int Init(IQelActionManager* site, const QelCommandRecord* record) final;
    void Deactivate() final;
    void UpdateCommandUI(IQelCommandUI* ui) final;
    [[nodiscard]] int GetParameters(IQelParameterSet* set) final;
    [[nodiscard]] int Confirm(IQelParameterSet* set) final;
    [[nodiscard]] int Execute(IQelParameterSet* set) override;
    DWORD GetParameterSetId() final;

    const QelRuntimeClass* GetRuntimeClass() const override;
    static const QelRuntimeClass s_runtimeClass;

    UINT GetCommandId() const { return m_commandId; }
    IZorMarker* GetMarker() const { return m_marker; }
    IQelActionManager* GetSite() const { return m_site; }

protected:
    CQelAction() = default;
    ~CQelAction() override = default;

    virtual int OnInit() { return 1; }
    virtual void OnDeactivate() {}
    virtual void OnUpdateCommandUI(IQelCommandUI* ui) { (void)ui; }
    virtual int OnGetParameters(CQelParameterSet& set)
    {
        (void)set;
        return 1;
    }
    virtual int OnConfirm(CQelParameterSet& set)
    {
        (void)set;
        return 0;
    }
    virtual int OnExecute(CQelParameterSet& set)
    {
        (void)set;
        return 1;
    }
    virtual DWORD OnGetParameterSetId() { return 0; }

    // The ordinary execution: the set held for the call, OnExecute, answer.
    int ExecuteCore(IQelParameterSet* set);

private:
    IQelActionManager* m_site = nullptr; // not counted
    UINT m_commandId = 0;
    IZorMarker* m_marker = nullptr; // not counted
};

// The program's commands. The marker of the record is the program's own.
class CZorAction : public CQelAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override;
    static const QelRuntimeClass s_runtimeClass;
};

// The slide-show family. A command never keeps the show: each run finds it
// again through the frame that shows the command's document, and does
// nothing (result 0) when there is none. Before it executes, a paused show
// of the command's document is resumed (command 34504), unless the command
// is that one.
class CZorRuzuAction : public CZorAction
{
public:
    [[nodiscard]] int Execute(IQelParameterSet* set) override;
    const QelRuntimeClass* GetRuntimeClass() const override;
    static const QelRuntimeClass s_runtimeClass;

protected:
    // The show host of the frame whose current document is the command's;
    // null without a document, such a frame or a host.
    IZorFrameRuzuManager* GetRuzuManager() const;
    // Finishes the memo being edited in the active view (or, when it has no
    // memo manager, in the first view of the show that has one); 1 when a
    // memo manager was found.
    int EndMemoEditing() const;
    // Every view of the show falls back to its default tool: pens,
    // spotlight, stamps and the break screen end, a chosen pointer stays.
    void RestoreDefaultEditors() const;
    // Runs "RuzuSync" (34515) on the command's document with the value, so
    // that the document's slide selection follows the show.
    void RunRuzuSync(int value) const;
    // Sends the notification to the views of the running show; nothing
    // without one.
    void NotifyViews(int code, IQelParameterSet* set = nullptr) const;
    // Runs another command by id on the command's document through the
    // action manager (its result is not looked at).
    void RunCommand(UINT id) const;
};

// The command that resumes a paused show (the second id of
// "RuzuPauseResume").
constexpr UINT kZorResumeRuzuCommand = kRuzuActionResume;
// The show's synchronisation command, its parameter set and the item of its
// value.
constexpr UINT kZorRuzuSyncCommand = kRuzuActionSync;
constexpr DWORD kZorRuzuSyncSet = 12473;
constexpr DWORD kZorRuzuSyncItem = 0x7000;

// The registry of action classes. The process-wide one holds the program's
// command classes from its first use; an action module sorts it when it is
// initialised, after which names are found by binary search.
class ActionClassRegistry
{
public:
    static ActionClassRegistry& Instance();

    // Nothing when a class of the record's name is held already.
    void Add(const QelRuntimeClass* record);
    // Names descending in byte order (a name that compares greater first).
    void Sort();
    // The record of the name in the sorted registry; null when absent.
    const QelRuntimeClass* Find(const char* name) const;
    size_t GetCount() const { return m_records.size(); }
    const QelRuntimeClass* GetAt(size_t index) const
    {
        return index < m_records.size() ? m_records[index] : nullptr;
    }

private:
    std::vector<const QelRuntimeClass*> m_records;
};

// Find on the process-wide registry.
const QelRuntimeClass* FindActionClass(const char* name);

// The program's command classes in the order they register (one table,
// commands/viewercommands.cpp).
const QelRuntimeClass* const* GetViewerActionClasses(size_t* count);
// The viewer's own class of that name, from its table (not the registry,
// which may not be filled or sorted yet); null when there is none.
const QelRuntimeClass* FindViewerActionClass(const char* name);

// The action manager: the command dispatcher of the application engine.
// Every menu item, toolbar button, accelerator, shell request and show key
// reaches its command through it. It holds the registered action modules
// and an index of their commands, answers names, texts, flags and enabled
// states by command id, keeps the accelerator tables, runs commands (enabled
// check, action, parameters, confirmation, execution, under the crash
// recovery label "Action command execution") and keeps the 29 most recently
// used action objects for reuse.
#pragma once

#include "commands/actionmodule.h"
#include "platform/win/accelerator.h"

#include <list>
#include <map>
#include <string>
#include <vector>

struct IQelCommandUI;
struct ZorStampSetting;
struct MSG;

// A party that wants to hear of the manager's changes; told apart by its key
// or its handle.
struct IQelActionClient : IUnknown
{
    virtual DWORD GetKey() = 0;
    virtual HANDLE GetHandle() = 0;

protected:
    ~IQelActionClient() = default;
};

// Results of ExecuteCommand besides the command's own.
constexpr int kActionFailed = -1;
constexpr int kActionCancelled = -2;

// {CCF9D274-43AF-478B-977D-0080BA178A41}
constexpr IID IID_IQelActionManager = {
    0xCCF9D274, 0x43AF, 0x478B, {0x97, 0x7D, 0x00, 0x80, 0xBA, 0x17, 0x8A, 0x41}};

// The manager's face: the site of every action and module.
struct IQelActionManager
{
    // Told after a change: kind 0 a command text changed (a = the id, 0 for
    // all), 1 the accelerator tables changed, 2 a client was added (a = 1)
    // or removed (a = 0; b = the client).
    virtual int OnChanged(int kind, UINT_PTR a, void* b) = 0;
    // Whether a command passes its two condition words.
    virtual int CheckConditions(const QelCommandRecord* record, const DWORD* words) = 0;

    virtual int AddModule(IQelActionModule* module) = 0;
    virtual int RemoveModule(IQelActionModule* module) = 0;
    virtual int LoadModule(const WCHAR* path) = 0;
    virtual int RemoveModuleByName(const WCHAR* name) = 0;

    virtual int GetGroupCount() = 0;
    virtual DWORD HasGroups() = 0;
    // Positions run 1 to the count, then 0.
    virtual const char* GetNextGroup(DWORD* position) = 0;
    virtual int LoadGroupCaption(const char* group, WCHAR* buffer, int size) = 0;
    // Commands of the group, of all groups for null; -1 for an unknown group.
    virtual int GetCommandCount(const char* group) = 0;
    virtual DWORD GetFirstCommandPosition(const char* group) = 0;
    virtual UINT GetNextCommand(DWORD* position, UINT* lastId) = 0;
    virtual UINT FindCommandId(const char* name) = 0;
    virtual int GetCommandName(UINT id, char* buffer, int size) = 0;
    virtual const char* GetCommandGroupName(UINT id) = 0;
    virtual DWORD GetCommandFlags(UINT id) = 0;

    virtual int TranslateAccelerator(HWND window, const MSG* message, DWORD context) = 0;
    virtual int GetAcceleratorCount(DWORD context) = 0;
    virtual int CopyAcceleratorTable(DWORD context, QEL_ACCEL* destination) = 0;
    // contexts: up to 8 ids ended by 0, or null for the default table.
    virtual int SetAcceleratorTable(const DWORD* contexts, const QEL_ACCEL* entries, int count) = 0;
    // context -1 searches every table.
    virtual int FindAcceleratorBinding(UINT id, DWORD* key, int context) = 0;

    virtual int SetCommandText(UINT id, const WCHAR* text) = 0;
    virtual int GetMenuText(UINT id, WCHAR* buffer, int size, int withAccelerator) = 0;
    virtual int GetDefaultMenuText(UINT id, WCHAR* buffer, int size, int withAccelerator) = 0;
    virtual int GetTooltipText(UINT id, WCHAR* buffer, int size, int withText, int withAccelerator) = 0;
    virtual int GetSecondText(UINT id, WCHAR* buffer, int size) = 0;
    virtual LONG_PTR GetFirstTextOverridePosition() = 0;
    virtual const WCHAR* GetNextTextOverride(LONG_PTR* position, UINT* id) = 0;
    virtual int RemoveCommandText(UINT id) = 0;

    virtual int ExecuteCommand(const QelCommandRecord* record) = 0;
    virtual void UpdateCommandUI(const QelCommandRecord* record, IQelCommandUI* ui) = 0;
    virtual int IsEnabled(const QelCommandRecord* record) = 0;
    // The action with a reference for the caller, who hands it back with
    // ReleaseAction; null when none can be made.
    virtual IQelAction* GetAction(const QelCommandRecord* record) = 0;
    virtual void ReleaseAction(IQelAction* action) = 0;
    virtual void SetCommandDisabled(UINT id, int disabled) = 0;
    virtual int IsCommandDisabled(UINT id) = 0;

    virtual IQelActionClient* FindClient(HANDLE handle, DWORD key) = 0;
    virtual LONG_PTR GetFirstClientPosition() = 0;
    virtual IQelActionClient* GetNextClient(LONG_PTR* position) = 0;
    virtual int AddClient(IQelActionClient* client) = 0;
    virtual int RemoveClient(IQelActionClient* client) = 0;

    // The id of the last command that reached its execution step (-1 before
    // any).
    virtual UINT GetLastCommandId() = 0;
    // One four-bit group per message-box type; non-zero makes the program's
    // message boxes answer themselves.
    virtual DWORD GetMessageBoxAnswers() = 0;
    virtual void SetMessageBoxAnswers(DWORD value) = 0;

protected:
    ~IQelActionManager() = default;
};

class CQelActionManager : public IQelActionManager
{
public:
    CQelActionManager();
    virtual ~CQelActionManager();
    CQelActionManager(const CQelActionManager&) = delete;
    CQelActionManager& operator=(const CQelActionManager&) = delete;

    int Initialize() { return 1; }

    int OnChanged(int kind, UINT_PTR a, void* b) override;
    // Passes while condition word 0 is not negative.
    int CheckConditions(const QelCommandRecord* record, const DWORD* words) override;

    int AddModule(IQelActionModule* module) override;
    int RemoveModule(IQelActionModule* module) override;
    int LoadModule(const WCHAR* path) override;
    int RemoveModuleByName(const WCHAR* name) override;

    int GetGroupCount() override;
    DWORD HasGroups() override;
    const char* GetNextGroup(DWORD* position) override;
    int LoadGroupCaption(const char* group, WCHAR* buffer, int size) override;
    int GetCommandCount(const char* group) override;
    DWORD GetFirstCommandPosition(const char* group) override;
    UINT GetNextCommand(DWORD* position, UINT* lastId) override;
    UINT FindCommandId(const char* name) override;
    int GetCommandName(UINT id, char* buffer, int size) override;
    const char* GetCommandGroupName(UINT id) override;
    DWORD GetCommandFlags(UINT id) override;

    int TranslateAccelerator(HWND window, const MSG* message, DWORD context) override;
    int GetAcceleratorCount(DWORD context) override;
    int CopyAcceleratorTable(DWORD context, QEL_ACCEL* destination) override;
    int SetAcceleratorTable(const DWORD* contexts, const QEL_ACCEL* entries, int count) override;
    int FindAcceleratorBinding(UINT id, DWORD* key, int context) override;

    int SetCommandText(UINT id, const WCHAR* text) override;
    int GetMenuText(UINT id, WCHAR* buffer, int size, int withAccelerator) override;
    int GetDefaultMenuText(UINT id, WCHAR* buffer, int size, int withAccelerator) override;
    int GetTooltipText(UINT id, WCHAR* buffer, int size, int withText, int withAccelerator) override;
    int GetSecondText(UINT id, WCHAR* buffer, int size) override;
    LONG_PTR GetFirstTextOverridePosition() override;
    const WCHAR* GetNextTextOverride(LONG_PTR* position, UINT* id) override;
    int RemoveCommandText(UINT id) override;

    int ExecuteCommand(const QelCommandRecord* record) override;
    void UpdateCommandUI(const QelCommandRecord* record, IQelCommandUI* ui) override;
    int IsEnabled(const QelCommandRecord* record) override;
    IQelAction* GetAction(const QelCommandRecord* record) override;
    void ReleaseAction(IQelAction* action) override;
    void SetCommandDisabled(UINT id, int disabled) override;
    int IsCommandDisabled(UINT id) override;

    IQelActionClient* FindClient(HANDLE handle, DWORD key) override;
    LONG_PTR GetFirstClientPosition() override;
    IQelActionClient* GetNextClient(LONG_PTR* position) override;
    int AddClient(IQelActionClient* client) override;
    int RemoveClient(IQelActionClient* client) override;

    UINT GetLastCommandId() override { return m_lastCommandId; }
    DWORD GetMessageBoxAnswers() override { return m_messageBoxAnswers; }
    void SetMessageBoxAnswers(DWORD value) override { m_messageBoxAnswers = value; }

    // The number of action objects the cache holds.
    size_t GetCachedActionCount() const { return m_cache.size(); }
    // Releases the cached action objects that are not in use (the engine's
    // shut-down, so that what they hold goes before the engines stop).
    void ReleaseCachedActions();
    static constexpr size_t kMaxCachedActions = 29;

private:
    struct ModuleRecord
    {
        IQelActionModule* module;
        DWORD baseId;
        DWORD flags;       // 0x1 indexed, 0x2 loaded from a library by the manager
        HINSTANCE library; // the library the manager loaded it from, freed with it
        // A sub-module record: the library that makes the actions of the
        // module's entries flagged kActionFlagSubModule, and the file name
        // the entries give it by (null and empty for a module's own record).
        IQelActionSubModule* subModule = nullptr;
        std::u16string subName;
    };
    struct CommandIndexRecord
    {
        UINT first;
        UINT last;
        const char* group;
        ActionPosition position;
        IQelActionModule* module;
        DWORD flags;
    };
    struct GroupRecord
    {
        const char* name;
        IQelActionModule* module;
        int count;
    };
    struct CacheNode
    {
        IQelAction* action;
        IQelActionModule* module;
        IQelActionSubModule* subModule; // the sub-module that made it, or null
        const char* className;
        UINT id;
        IZorMarker* marker;
        bool inUse;
    };
    struct AcceleratorRecord
    {
        DWORD contexts[8];
        HQELACCEL table;
    };

    int Register(IQelActionModule* module, DWORD moduleFlags, HINSTANCE library);
    // The sub-module of the entry's library for the module: a registered
    // one, else one loaded from the folder of the module's library (the
    // program's folder for a built-in module) and registered; null when it
    // cannot be had.
    IQelActionSubModule* FindSubModule(IQelActionModule* module, DWORD baseId, const char* fileName);
    IQelAction* CreateEntryAction(const CommandIndexRecord& command, IQelActionSubModule** madeBy);
    // Releases the sub-module of the record with its cached actions and
    // frees its library.
    void DropSubModule(ModuleRecord& record);
    bool RebuildCommandIndex();
    void RebuildGroupIndex();
    const CommandIndexRecord* FindCommand(UINT id);
    int GetText(int kind, UINT id, WCHAR* buffer, int size);
    int MenuText(int kind, UINT id, WCHAR* buffer, int size, int withAccelerator);
    int ExecuteCommandCore(const QelCommandRecord* record);
    int FindAcceleratorTable(DWORD context) const;
    void ReleaseAll();

    std::vector<ModuleRecord> m_modules;
    std::vector<CommandIndexRecord> m_commands;
    std::vector<GroupRecord> m_groups;
    std::map<UINT, std::u16string> m_texts;
    std::list<CacheNode> m_cache; // most recently used first
    std::vector<IQelActionClient*> m_clients;
    std::vector<AcceleratorRecord> m_accelerators; // the default table, if any, last
    DWORD m_nextBaseId = 0x8000;
    bool m_commandsDirty = false;
    bool m_groupsDirty = false;
    UINT m_lastCommandId = UINT(-1);
    DWORD m_messageBoxAnswers = 0;
};

// What the commands need of the application engine. The engine registers
// itself when it is made and withdraws when it goes.
class IZorCommandEngine
{
public:
    // The engine's check of a command's condition words; the context is the
    // command's marker.
    virtual int CheckCommandConditions(void* context, const DWORD* words) = 0;
    virtual IQelActionManager* GetActionManager() = 0;
    // The global page-preview view state (0 or 2).
    virtual int GetPagePreviewViewState() = 0;
    // Stores the global page-preview view state.
    virtual void SetPagePreviewViewState(int state) { (void)state; }
    // The stamp setting of the show's stamp command (set 1 or 2); null
    // when the engine keeps none.
    virtual const ZorStampSetting* GetRuzuStampSetting(int set)
    {
        (void)set;
        return nullptr;
    }
    // Stores the show's emphasis switch in the global settings and answers
    // the value stored.
    virtual int StoreRuzuEmphasis(int enabled) { return enabled; }
    // The emphasis switch a new show starts with.
    virtual int GetRuzuEmphasis() { return 1; }
    // The colour picked last for the show (RGB), which a new show takes
    // into its run settings.
    virtual COLORREF GetRuzuColor() { return 255; }

protected:
    ~IZorCommandEngine() = default;
};

IZorCommandEngine* GetCommandEngine();
void SetCommandEngine(IZorCommandEngine* engine);

// The program's manager: its conditions are the engine's.
class CZorActionManager : public CQelActionManager
{
public:
    int CheckConditions(const QelCommandRecord* record, const DWORD* words) override;
    void SetEngine(IZorCommandEngine* engine) { m_engine = engine; }
    IZorCommandEngine* GetEngine() const { return m_engine; }

private:
    IZorCommandEngine* m_engine = nullptr;
};

// The action of a command from the engine's manager, for roads that run it
// themselves: the caller executes it and hands it back with the manager's
// ReleaseAction. Both null without an engine.
struct QelActionForCommand
{
    IQelAction* action = nullptr;
    IQelActionManager* manager = nullptr;
};
QelActionForCommand GetActionForCommand(UINT id, IZorMarker* marker);

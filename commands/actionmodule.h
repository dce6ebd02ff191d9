// Action modules describe their commands by static tables: a group table
// whose rows each point to an action table. The module answers the action
// manager everything about its commands by entry position: ids, names,
// texts, flags, whether a command is enabled, how its menu or toolbar item
// looks, and a new action object.
#pragma once

#include "commands/action.h"

struct IQelActionManager;
struct IQelCommandUI;

// The state callbacks of an entry: whether the command is enabled, and how
// its item looks (it may call Enable and SetCheck on the command UI).
using ActionEnableFn = int (*)(IQelActionManager* site, const QelCommandRecord* record);
using ActionUpdateFn = void (*)(IQelActionManager* site, const QelCommandRecord* record, IQelCommandUI* ui);

// Entry flags.
constexpr DWORD kActionFlagSubModule = 0x2;       // the action is made by a sub-module library
constexpr DWORD kActionFlagConfirm = 0x4;         // a confirmation step; the menu text ends in "..."
constexpr DWORD kActionFlagParameters = 0x8;      // the command takes a parameter set
constexpr DWORD kActionFlagEllipsis = 0x10;       // the menu text ends in "..." without confirmation
constexpr DWORD kActionFlagActionUI = 0x1000000;  // the action itself updates the command UI
constexpr DWORD kActionFlagUIWhenOff = 0x4000000; // the command UI is updated while disabled too
constexpr DWORD kActionPublishedFlags = 0xFFFFFF;

// Bit 31 of condition word 0 marks an entry disabled at run time.
constexpr DWORD kActionDisabledMark = 0x80000000u;
// Condition bits of word 1 that the engine checks.
constexpr DWORD kActionCondOptions = 0x20;      // off while the administrator disabled the options
constexpr DWORD kActionCondCommandBlock = 0x40; // off while the global command block is set

// One command, or a range of commands named by the action name followed by
// the offset from the first id. An entry whose first id is 0 ends a table.
struct ActionTableEntry
{
    UINT firstId;
    UINT lastId; // 0 for a single id
    const char* actionName;
    const char* className;
    const char* subModule;               // the library that creates the action (flag 0x2), else null
    DWORD flags;                         // only the low 24 bits are published
    DWORD condition0;                    // bit 31: disabled at run time
    DWORD condition1;                    // low byte: conditions the engine checks
    const QelRuntimeClass* runtimeClass; // filled on first creation
    ActionEnableFn enable;
    ActionUpdateFn update;

    // A new action of the entry's class (the class record is looked up once
    // and kept); null for an unknown or abstract class or when memory runs
    // out (error 2).
    QelRefHolder<IQelAction> CreateAction();
};

// A named group of entries; a row whose entries pointer is null ends the
// group table.
struct ActionGroup
{
    const char* name;
    UINT captionId;
    ActionTableEntry* entries;
};

// The module's description; the manager tells modules apart by the name.
struct QelActionModuleInfo
{
    const WCHAR* name;
    DWORD reserved[2];
    HINSTANCE library;   // null for a module built into the program
    HINSTANCE resources; // the module whose strings hold the command texts
};

// Entry positions: group index << 16 | (entry index + 1); 0 is none.
using ActionPosition = DWORD;

// {8953D3F4-7D41-44D3-81ED-8A3914537662}
constexpr IID IID_IQelActionModule = {
    0x8953D3F4, 0x7D41, 0x44D3, {0x81, 0xED, 0x8A, 0x39, 0x14, 0x53, 0x76, 0x62}};

struct IQelActionModule : IUnknown
{
    // Keeps the site and the id base; relocates the ids of the table that
    // lie in 0xDC00..0xDFFF by the base and raises *baseId past them.
    virtual int Init(IQelActionManager* site, DWORD* baseId) = 0;
    virtual const QelActionModuleInfo* GetModuleInfoRef() = 0;
    // The position of the first entry, 0 when the first group is empty.
    virtual ActionPosition HasEntries() = 0;
    // The first id of the entry at the position (its last id in *lastId);
    // moves the position to the next entry, 0 after the last.
    virtual UINT GetNextEntry(ActionPosition* position, UINT* lastId) = 0;
    virtual int LoadGroupCaption(const char* group, WCHAR* buffer, int size) = 0;
    virtual DWORD GetEntryFlags(ActionPosition position) = 0;
    virtual const char* GetEntryClassName(ActionPosition position) = 0;
    virtual ActionTableEntry* GetEntry(ActionPosition position) = 0;
    // The command's text (up to three lines: menu text, second text,
    // tooltip); non-zero when one was loaded.
    virtual int LoadEntryText(ActionPosition position, UINT id, WCHAR* buffer, int size) = 0;
    virtual void GetCommandName(ActionPosition position, UINT id, char* buffer, int size) = 0;
    virtual UINT FindCommandId(const char* name) = 0;
    virtual void SetEntryDisabled(ActionPosition position, int disabled) = 0;
    virtual int IsEntryDisabled(ActionPosition position) = 0;
    virtual const char* GetGroupName(ActionPosition position) = 0;
    virtual const char* GetEntrySubModuleName(ActionPosition position) = 0;
    virtual IQelAction* CreateAction(ActionPosition position) = 0;
    virtual int IsEnabled(ActionPosition position, const QelCommandRecord* record) = 0;
    virtual void UpdateCommandUI(ActionPosition position, const QelCommandRecord* record,
                                 IQelCommandUI* ui) = 0;

protected:
    ~IQelActionModule() = default;
};

// {5E0C6B1A-2F7D-4C58-9B3E-6A41D0C7E912}
constexpr IID IID_IQelActionSubModule = {
    0x5E0C6B1A, 0x2F7D, 0x4C58, {0x9B, 0x3E, 0x6A, 0x41, 0xD0, 0xC7, 0xE9, 0x12}};

// A library that makes the actions of another module's entries flagged
// kActionFlagSubModule. Its export "CreateActionModuleSub" (no arguments)
// answers a new sub-module with one reference, or null.
struct IQelActionSubModule : IUnknown
{
    // Keeps the site; baseId is the parent module's id base.
    virtual int Init(IQelActionManager* site, DWORD baseId) = 0;
    virtual const QelActionModuleInfo* GetModuleInfoRef() = 0;
    // A new action (one reference) for the parent's entry; null when the
    // sub-module has none for it.
    virtual IQelAction* CreateAction(const ActionTableEntry* entry) = 0;

protected:
    ~IQelActionSubModule() = default;
};

class CQelActionModule : public CQelRefCounted<IQelActionModule>
{
public:
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;

    int Init(IQelActionManager* site, DWORD* baseId) override;
    const QelActionModuleInfo* GetModuleInfoRef() override { return GetModuleInfo(); }
    ActionPosition HasEntries() override;
    UINT GetNextEntry(ActionPosition* position, UINT* lastId) override;
    int LoadGroupCaption(const char* group, WCHAR* buffer, int size) override;
    DWORD GetEntryFlags(ActionPosition position) override;
    const char* GetEntryClassName(ActionPosition position) override;
    ActionTableEntry* GetEntry(ActionPosition position) override;
    int LoadEntryText(ActionPosition position, UINT id, WCHAR* buffer, int size) override;
    void GetCommandName(ActionPosition position, UINT id, char* buffer, int size) override;
    UINT FindCommandId(const char* name) override;
    void SetEntryDisabled(ActionPosition position, int disabled) override;
    int IsEntryDisabled(ActionPosition position) override;
    const char* GetGroupName(ActionPosition position) override;
    const char* GetEntrySubModuleName(ActionPosition position) override;
    IQelAction* CreateAction(ActionPosition position) override;
    int IsEnabled(ActionPosition position, const QelCommandRecord* record) override;
    void UpdateCommandUI(ActionPosition position, const QelCommandRecord* record, IQelCommandUI* ui) override;

    // The module's group table: static, the same address on every call. The
    // base class relocates ids and marks entries in place.
    virtual ActionGroup* GetActionTable() = 0;
    virtual const QelActionModuleInfo* GetModuleInfo() = 0;
    // Bit 0: the table's ids in 0xDC00..0xDFFF move by the manager's base.
    virtual int WantsIdRelocation() { return 1; }

    IQelActionManager* GetSite() const { return m_site; }
    DWORD GetBaseId() const { return m_baseId; }

protected:
    CQelActionModule() = default;
    virtual ~CQelActionModule() = default;
    virtual void OnInit() {}

    // The entry a name stands for and the offset of the name's id in it.
    ActionTableEntry* FindEntryByName(const char* name, UINT* offset);

private:
    IQelActionManager* m_site = nullptr; // not counted
    DWORD m_baseId = 0;
};

// The viewer's one module: the group "SlideRuzu" with its 46 commands.
class CZorActionRuzuModule : public CQelActionModule
{
public:
    ActionGroup* GetActionTable() override;
    const QelActionModuleInfo* GetModuleInfo() override;
};

// A new viewer module with one reference, its texts in the program's
// resource module; null when memory runs out.
QelRefHolder<IQelActionModule> CreateActionRuzuModule();
// The paste options button's module (its re-paste commands); null when
// memory runs out.
IQelActionModule* CreateActionPasteModule();

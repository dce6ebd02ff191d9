// Hotkey sets: named sets of keyboard shortcuts. One store per process
// keeps the sets, the current one, installs the current set's shortcuts
// into the command dispatcher, and keeps the user's sets in the hotkey
// configuration file (a text file in the user's configuration folder,
// replaced atomically) and the current set's name in the settings store.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/win/accelerator.h"

#include <memory>
#include <string>
#include <vector>

// What the sets need of the command dispatcher.
class IQelKeyDispatcher
{
public:
    virtual int GetMenuText(UINT id, WCHAR* buffer, int size, int withAccelerator) = 0;
    // contexts: ids ended by 0, or null for the default table.
    virtual int SetAcceleratorTable(const DWORD* contexts, const QEL_ACCEL* entries, int count) = 0;

protected:
    ~IQelKeyDispatcher() = default;
};

// The application's command dispatcher, which its owner registers (null:
// none; a set switched to is then selected without being installed).
void QelSetKeyDispatcher(IQelKeyDispatcher* dispatcher);
IQelKeyDispatcher* QelGetKeyDispatcher();

// The process's shared provider of command tooltips keeps the tooltips it
// built, which show the current set's shortcuts: it lets them go when the
// set changes. Its owner registers it (null: none).
class IQelTooltipCache
{
public:
    virtual void DropCachedTooltips() = 0;

protected:
    ~IQelTooltipCache() = default;
};
void QelSetSharedTooltipCache(IQelTooltipCache* cache);
IQelTooltipCache* QelGetSharedTooltipCache();

// A source of a set's context-specific tables (not owned by the set).
class IQelKeyContextTables
{
public:
    virtual int GetCount() = 0;
    virtual bool GetTable(int index, DWORD* context, const QEL_ACCEL** entries, int* count) = 0;
    virtual std::u16string GetName() = 0;

protected:
    ~IQelKeyContextTables() = default;
};

// All bindings of one command inside a set. An entry's command field holds
// the command id in its low 16 bits and a passed-through value in the high.
struct QelKeyCommandGroup
{
    int command = 0;
    std::vector<QEL_ACCEL> entries;
    std::u16string caption;
};

class CQelKeySet
{
public:
    explicit CQelKeySet(std::u16string name, const QEL_ACCEL* defaultTable = nullptr,
                        IQelKeyContextTables* contextTables = nullptr);

    const std::u16string& GetName() const { return m_name; }
    const std::vector<QelKeyCommandGroup>& GetGroups() const { return m_groups; }
    bool IsBuiltIn() const { return m_defaultTable != nullptr; }
    IQelKeyContextTables* GetContextTables() const { return m_contextTables; }

    // Merges a table ended by an entry of command 0: each entry joins the
    // group of its command, a new group (captioned by the dispatcher's menu
    // text) is made for a command not seen yet.
    void MergeTable(const QEL_ACCEL* entries, IQelKeyDispatcher* dispatcher);
    // Adds one group as read from the configuration file.
    void AddGroup(QelKeyCommandGroup group) { m_groups.push_back(std::move(group)); }
    // Installs the set's bindings as the default table, then its context
    // tables.
    void Apply(IQelKeyDispatcher* dispatcher);

private:
    std::u16string m_name;
    std::vector<QelKeyCommandGroup> m_groups;
    const QEL_ACCEL* m_defaultTable;
    IQelKeyContextTables* m_contextTables;
};

class CQelKeySetStore
{
public:
    static constexpr size_t kMaxNameLength = 257;
    static constexpr size_t kMaxCaptionLength = 259;
    static constexpr char kFileHeader[] = ";Dru 8.0 Hotkey Configuration File";

    void AddSet(std::unique_ptr<CQelKeySet> set);
    int GetCount() const { return int(m_sets.size()); }
    CQelKeySet* GetSet(int index) const;
    CQelKeySet* FindSet(const std::u16string& name) const;
    std::u16string GetCurrentKeySetName() const;
    // False for a null name, the current set's name or an unknown name.
    bool SelectKeySet(const WCHAR* name);
    // Selects the set and installs it; false when nothing changed. The
    // shared tooltips are dropped first (they show the old shortcuts).
    bool SwitchKeySet(const WCHAR* name, IQelKeyDispatcher* dispatcher);

    void SetFilePath(std::string path) { m_filePath = std::move(path); }
    const std::string& GetFilePath() const { return m_filePath; }
    void SetRegistryPath(std::u16string path) { m_registryPath = std::move(path); }
    void SetSaveCurrent(bool save) { m_saveCurrent = save; }

    // The configuration file's text of the user's sets (built-in sets are
    // never written). A set whose name cannot stand in a section line
    // (empty, too long, brackets or line breaks) is left out.
    std::string FormatFile() const;
    // Reads the text of a configuration file into sets. A damaged text is
    // refused as a whole: false, with the line and the fault in error.
    static bool ParseFile(const std::string& text, std::vector<std::unique_ptr<CQelKeySet>>& sets,
                          std::string& error);
    // Adds the user's sets of the file at the file path (a missing file adds
    // nothing and succeeds). A damaged file adds nothing and is kept as it
    // is: false with a message for the user.
    bool LoadFile(std::string& error);
    // What the end of the process writes: the current set's name to the
    // settings store and the user's sets to the file. Nothing when the store
    // holds no sets; false when a write failed.
    bool Save() const;
    void Clear();

private:
    std::vector<std::unique_ptr<CQelKeySet>> m_sets;
    int m_current = -1;
    std::string m_filePath;
    std::u16string m_registryPath;
    bool m_saveCurrent = true;
};

// The store of the process.
CQelKeySetStore& QelGetKeySetStore();
// The customisation's switch to a set by name: the store's SwitchKeySet
// into the registered dispatcher.
bool QelSwitchKeySet(const WCHAR* name);
// Where the user's hotkey configuration file lives: the program's folder in
// the user's configuration folder (empty when there is none).
std::string QelDefaultHotkeyFilePath();

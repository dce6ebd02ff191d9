// The bar descriptors of a toolbar set and CQelBarRegistry, the bar and dock
// manager's store of bars: every bar of a frame lives in it under its id,
// and it is the only place that creates and deletes bars. Bars are made from
// the rows of the current toolbar set's bar table.
#pragma once

#include "platform/base/wintypes.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class CQelToolBar;
class IQelFrameBarManager;
class IQelItemVisitor;
struct CQelBarArchive;

// One row of a bar table; a row with id -1 ends the table.
struct QelBarDescriptor
{
    int32_t id;
    int32_t captionId; // string resource: the caption up to its first line feed
    const int* items;  // command ids ended by 0 (null: none)
    int32_t reserved;
    int32_t kind;      // 1 command bar, 2 menu bar (the other kinds are built as command bars)
    int32_t itemParam; // a menu bar's menu id; the page a task pane opens first
    int32_t dockSide;  // 0 left, 1 top, 2 right, 3 bottom
    int32_t optionWord;
    uint32_t style; // QEL_BAR_STYLE_*
};

// Style bits of a bar descriptor.
constexpr uint32_t QEL_BAR_STYLE_SHORT_MENU = 0x1;
constexpr uint32_t QEL_BAR_STYLE_NOT_IN_MENU = 0x8;
constexpr uint32_t QEL_BAR_STYLE_FLOAT_FIRST = 0x40;
constexpr uint32_t QEL_BAR_STYLE_VISIBLE = 0x80;
constexpr uint32_t QEL_BAR_STYLE_JOIN_ROW = 0x100;
constexpr uint32_t QEL_BAR_STYLE_NEVER_FLOAT = 0x200;
constexpr uint32_t QEL_BAR_STYLE_FILL_ROW = 0x2000;
constexpr uint32_t QEL_BAR_STYLE_MENU = 0x4000;

// A built-in toolbar set (a static record of the program).
struct QelBuiltinToolbarSet
{
    const WCHAR* name;
    const QelBarDescriptor* barTable;
    const void* workspaceTable;
    const WCHAR* displayName; // null or empty: the name is shown
    uint32_t flags;           // low four bits 1: the set may be chosen
};

// Whether the theme sets list a built-in set (the theme-set manager's answer
// for the set's "ToolbarSet" entry, its name).
using QelThemeSetFilter = std::function<bool(const QelBuiltinToolbarSet& row)>;

// The settings key name of a built-in set's theme entry (its name): the
// entry itself when a key may carry that name (1 to 259 units, no
// backslash), else empty.
std::u16string QelThemeEntryKeyName(const std::u16string& entry);

class CQelBarRegistry
{
public:
    // The caption module: where captionId is loaded from (null: the
    // program's resources).
    explicit CQelBarRegistry(IQelFrameBarManager* manager, HMODULE captions = nullptr);
    // Called with every bar the registry makes, before the bar loads or
    // fills anything.
    void SetBarMadeHook(std::function<void(CQelToolBar*)> hook) { m_barMade = std::move(hook); }
    ~CQelBarRegistry();
    CQelBarRegistry(const CQelBarRegistry&) = delete;
    CQelBarRegistry& operator=(const CQelBarRegistry&) = delete;

    // A new bar of the row (not stored); null when it cannot be made.
    std::unique_ptr<CQelToolBar> CreateBarFromDescriptor(const QelBarDescriptor& row);
    // The bar with the id, else one made from the row of the table with
    // that id and given its items; null when the table has no such row.
    CQelToolBar* GetOrCreateBar(int id, const QelBarDescriptor* table);
    // The bar with the id, else a new bar without caption, style 0, with
    // the option word.
    CQelToolBar* GetOrCreateBarOfKind(int kind, int id, int dockSide, int optionWord);
    // Every row's bar, existing or new, receives the row's items again.
    void CreateBarsFromTable(const QelBarDescriptor* table);
    CQelToolBar* FindBar(int id) const;
    bool DeleteBar(int id);
    void DeleteAllBars();
    CQelToolBar* FindBarByName(const WCHAR* name) const;
    CQelToolBar* GetBarAt(int index) const;
    int GetBarCount() const { return int(m_bars.size()); }
    // The first bar with the menu style.
    CQelToolBar* FindMenuBar() const;
    // Among shown docked bars under the point (frame client coordinates),
    // the one with the largest dock side (the later on equal sides).
    CQelToolBar* HitTestDockedBars(POINT clientPoint) const;
    // Every docked bar runs the command-state pass with the visitor.
    void RefreshBars(IQelItemVisitor* visitor);

    // Stores every bar (kind, id, side, option word, then its record) or
    // loads them, making the bars the record names; false for a record that
    // cannot be read.
    bool Serialize(CQelBarArchive& archive);
    static constexpr int kMaxStoredBars = 512;

    static const QelBarDescriptor* FindRow(const QelBarDescriptor* table, int id);
    // A bar of the kind: a menu bar for kind 2, a command bar otherwise.
    static std::unique_ptr<CQelToolBar> MakeBarOfKind(int kind, int id, DWORD style, const WCHAR* name,
                                                      int dockSide, IQelFrameBarManager* manager);
    // The row's items: a menu bar's titles from the row's menu (itemParam)
    // and its trailing items from the row's ids; a command bar's items; the
    // task pane's first page (itemParam).
    static void FillBar(CQelToolBar& bar, const QelBarDescriptor& row);

private:
    IQelFrameBarManager* m_manager;
    std::function<void(CQelToolBar*)> m_barMade;
    HMODULE m_captions;
    std::map<int, std::unique_ptr<CQelToolBar>> m_bars;
};

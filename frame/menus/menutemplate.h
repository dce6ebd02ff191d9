// Menus as the frame builds its pop-up items from them: a tree of entries
// (command id, text, check and grey state, submenu), made from a table of
// rows that the program registers under a module and a menu id, the way a
// menu resource is found by its id. A text may carry a mnemonic ("&Next")
// and, after a tab, the accelerator shown at the right ("&Next\tPage Down").
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <string>
#include <vector>

// Row kinds of a menu table.
enum QelMenuRowKind : int
{
    kMenuRowItem = 0,      // a command entry
    kMenuRowSeparator = 1, // a separator line
    kMenuRowPopup = 2,     // opens a submenu: the rows up to its kMenuRowEnd
    kMenuRowEnd = 3,       // closes the innermost open submenu
};

// Entry states.
constexpr UINT QEL_MF_GRAYED = 0x1;
constexpr UINT QEL_MF_CHECKED = 0x8;
constexpr UINT QEL_MF_SEPARATOR = 0x800;

struct QelMenuRow
{
    int kind = kMenuRowItem;
    int id = 0;
    const char16_t* text = nullptr;
    UINT state = 0;
};

class CQelMenu
{
public:
    CQelMenu() = default;
    CQelMenu(const CQelMenu&) = delete;
    CQelMenu& operator=(const CQelMenu&) = delete;

    // Builds the tree from rows; false (the menu left empty) when a submenu
    // is not closed or an end has no submenu to close.
    bool LoadFromRows(const QelMenuRow* rows, size_t count);
    // The rows registered for the module and id; false when there are none.
    bool LoadMenu(HMODULE module, int menuId);

    int GetMenuItemCount() const { return int(m_entries.size()); }
    // The command id: -1 for a submenu, 0 for a separator; 0 out of range.
    int GetMenuItemID(int position) const;
    // The entry's text; empty out of range.
    std::u16string GetMenuString(int position) const;
    // QEL_MF_* bits; 0 out of range.
    UINT GetMenuState(int position) const;
    // The submenu of the entry; null when it has none.
    const CQelMenu* GetSubMenu(int position) const;

    // Appends entries (for menus made in code).
    void AppendItem(int id, const std::u16string& text, UINT state = 0);
    void AppendSeparator();
    CQelMenu* AppendSubMenu(const std::u16string& text);

private:
    struct Entry
    {
        int id = 0;
        std::u16string text;
        UINT state = 0;
        std::unique_ptr<CQelMenu> sub;
    };
    std::vector<Entry> m_entries;
};

// Registers the rows (kept by pointer: a static table) as menu menuId of the
// module; null rows remove it.
void QelRegisterMenuTable(HMODULE module, int menuId, const QelMenuRow* rows, size_t count);

// CQelContextMenuSet: the frame's own context menus, kept by menu id as
// lists of control items (so that the user can change them) and built from
// the program's menu tables. The set shows a menu, or the submenu of one of
// its entries, and saves all of them to the settings store: the record's
// length in "InfoSize" and the record itself in pieces of 16300 bytes named
// "DockInfo0", "DockInfo1" ... under the frame's key "ContextMenu".
#pragma once

#include "frame/controls/ctrlitem.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CQelMenu;
class CQelPopupItem;

// The sizes of the pieces a record of that many bytes is stored in.
std::vector<size_t> QelSplitSettingsRecord(size_t size);
constexpr size_t QEL_SETTINGS_PIECE = 16300;

class CQelContextMenuSet
{
public:
    using ItemPtr = std::unique_ptr<CQelFrameCtrlItem>;
    struct Entry
    {
        std::u16string name; // the toolbar set it belongs to, "Default" or empty
        int menuId = 0;
        std::vector<ItemPtr> items;
    };

    // owner: the bar manager that shows the menus; settingsKey: the frame's
    // key below the user's settings.
    CQelContextMenuSet(IQelFrameBarManager* owner, std::u16string settingsKey);
    ~CQelContextMenuSet();
    CQelContextMenuSet(const CQelContextMenuSet&) = delete;
    CQelContextMenuSet& operator=(const CQelContextMenuSet&) = delete;

    // Writes (true) or reads (false) every menu; false on failure (a failed
    // write leaves the stored record as it was; a failed read keeps the
    // menus read before the fault).
    bool Serialize(bool save);
    // Builds menu menuId of the program's menu tables; false when the id is
    // there already or no such menu exists.
    bool AddMenu(int menuId, const WCHAR* name);
    // Shows the menu (position < 0) or the submenu of its entry at the
    // position at the screen point; false when there is nothing to show.
    bool RuzuMenu(int menuId, int position, POINT screen);
    // The same for a menu key, which the owner's toolbar set maps to a menu
    // id first. Given a menu with entries, the set's own pop-up shows that
    // menu for the entry's submenu (false when the position has none); an
    // empty menu shows the submenu itself. The three values go to the
    // pop-up as it opens.
    bool RuzuSubMenu(int menuKey, int position, int a, int b, int c, const CQelMenu* menu, POINT screen);
    // The submenu of the entry at the position updated for the owner with
    // the value, its answer handed back to it; false for a bad position,
    // menu or entry without a submenu.
    bool UpdateSubMenu(int menuId, int position, int value);
    // The value of that submenu; 0 for a bad position or menu.
    int GetSubMenuValue(int menuId, int position);
    // Builds the entries again from the menu table: all (position < 0) or
    // the one at the position; entries that exist keep their caption and
    // flags and only a submenu is built again.
    bool RebuildMenu(int menuId, int position);
    // The entries of the menu when it belongs to the current toolbar set
    // (an empty name always does; "Default" when no menu is named after the
    // current set).
    bool GetMenuCommands(int menuId, const std::u16string& currentSet, std::vector<CQelFrameCtrlItem*>& out);
    int GetMenuCount() const { return int(m_menus.size()); }
    // The menu id of the index in ascending order; 0 out of range.
    int GetMenuIdAt(int index) const;
    bool RemoveMenu(int menuId);
    Entry* FindMenu(int menuId);

    // The record of every menu, and reading one back (what Serialize moves
    // to and from the settings store).
    bool WriteRecord(std::vector<BYTE>& out);
    bool ReadRecord(const BYTE* data, size_t size);

private:
    ItemPtr MakeEntryItem(const CQelMenu& menu, int position);

    IQelFrameBarManager* m_owner;
    std::u16string m_key;
    std::map<int, std::unique_ptr<Entry>> m_menus;
    ItemPtr m_popupItem; // the pop-up that shows a whole menu
};

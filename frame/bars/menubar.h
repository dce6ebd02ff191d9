// CQelMenuBar: the command bar whose items are the titles of a menu (one
// item per top-level entry; an entry with a submenu is a pop-up item whose
// children are the submenu's entries). Titles look like a desktop menu bar:
// flat text with its mnemonic, highlighted while hot or open. A second list
// of items, the trailing items, stands at the bar's far end and never goes
// behind the chevron. Through its keyboard face (QueryItem kind 2) the
// frame's keyboard menu mode and the open menus move the selection from
// title to title and open a title's menu.
#pragma once

#include "frame/bars/toolbar.h"
#include "frame/menus/menubarface.h"

#include <memory>
#include <vector>

class CQelMenu;

// Appends one item per entry of the menu to the bar's items: the full entry
// rule (a bar filled from its menu resource: a leading star shows the
// image, the text shows when there is one, the bar owns the item) or the
// shorter one of a menu handed over whole (only the star's menu image).
void QelAppendMenuEntries(CQelToolBar& bar, const CQelMenu& menu, bool fullRule);

// The number of the items whose caption holds "&" and the letter (shown
// or not), counted from inOutIndex round to it; inOutIndex becomes the
// first match (-1: none).
int QelFindTrailingMnemonic(const std::vector<std::unique_ptr<CQelFrameCtrlItem>>& items, WCHAR ch,
                            int& inOutIndex);
// When exactly one of the items (a bar's trailing items) carries the
// letter: the bar's hot item gives way to it and its menu opens. Whether
// the menu opened.
bool QelOpenTrailingByMnemonic(CQelToolBar& bar, const std::vector<std::unique_ptr<CQelFrameCtrlItem>>& items,
                               WCHAR ch);

class CQelMenuBar final : public CQelToolBar, public IQelMenuBarKeyboard
{
public:
    CQelMenuBar(int barId, DWORD style, const WCHAR* name, int dockSide, IQelFrameBarManager* site);
    ~CQelMenuBar() override;

    // The gripper, one item per entry of menu menuId of the frame's menu
    // tables, the chevron; then one trailing item per command of ids (ended
    // by 0; null: none). The number of items.
    int FillMenuItems(const int* ids, int menuId);
    int GetTrailingCount() const { return int(m_trailing.size()); }
    CQelFrameCtrlItem* GetTrailingItem(int index) const;
    // The number of trailing items whose caption holds "&" and the letter,
    // counted from inOutIndex; inOutIndex becomes the first match (-1: none).
    int FindTrailingMnemonic(WCHAR ch, int& inOutIndex);

    // CQelToolBar.
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    bool QueryItem(int kind, void** out) override;
    void RemoveAllItems() override;
    SIZE GetMinBarSize(bool withChevron) override;
    SIZE GetFullBarSize() override;
    bool Serialize(CQelBarArchive& archive) override;
    bool OnMouseLeave() override;
    bool OnMouseMove(const CQelFrameItemMsg& msg) override;
    bool OnMouseButton(const CQelFrameItemMsg& msg) override;
    bool OpenByMnemonic(WCHAR ch) override;

    // IQelMenuBarKeyboard (MoveKeyboardSelection also serves the toolbar's
    // keyboard mode).
    bool SetKeyboardSelection(bool on) override;
    void MoveKeyboardSelection(bool backward) override;
    bool OpenHotItem() override;
    bool OpenItemAt(int index, int initialSelection) override;
    bool ReportItemIndex(CQelFrameCtrlItem* item) override;
    bool FillFromMenu(const CQelMenu& menu) override;
    CQelFrameCtrlItem* GetNextItem(CQelFrameCtrlItem* item, bool backward) override;
    CQelFrameCtrlItem* TitleAtPoint(POINT clientPoint) override;
    int GetReportedIndex() const { return m_reportedIndex; }

private:
    bool OpenTitle(CQelFrameCtrlItem* item, int initialSelection);
    SIZE TrailingSize();
    void DrawTitle(CHDrawCtx& ctx, CQelFrameCtrlItem* item);
    // The visible command items (no gripper, separator or chevron).
    std::vector<CQelFrameCtrlItem*> VisibleTitles();

    std::vector<std::unique_ptr<CQelFrameCtrlItem>> m_trailing;
    int m_reportedIndex = -1;
};

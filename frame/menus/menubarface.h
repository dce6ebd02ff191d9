// The keyboard face of a menu bar (a bar's QueryItem kind 2): how the
// frame's keyboard menu mode and the open menus move the bar's selection
// from title to title and open the title's menu. The menu bar implements
// it; the pop-up items only see this face.
#pragma once

#include "platform/base/wintypes.h"

class CQelFrameCtrlItem;
class CQelMenu;

constexpr int QEL_QUERY_MENUBAR = 2;

class IQelMenuBarKeyboard
{
public:
    // On, with no hot title: the first title becomes hot. Otherwise the hot
    // title (when there is one) loses its hot look. True.
    virtual bool SetKeyboardSelection(bool on) = 0;
    // The next (previous) visible title after the hot one becomes hot,
    // wrapping around.
    virtual void MoveKeyboardSelection(bool backward) = 0;
    // Opens the hot title's menu; false without a hot title or menu.
    virtual bool OpenHotItem() = 0;
    // Opens the menu of the item at the index of the bar's items with the
    // entry to select first (-1: none); false when it has no menu.
    virtual bool OpenItemAt(int index, int initialSelection) = 0;
    // Whether the item stands on the bar (its index is noted).
    virtual bool ReportItemIndex(CQelFrameCtrlItem* item) = 0;
    // Builds the titles from a menu; true when the bar then holds items.
    virtual bool FillFromMenu(const CQelMenu& menu) = 0;
    // The visible title after (before) the item, wrapping around; the first
    // title when the item is null or not on the bar.
    virtual CQelFrameCtrlItem* GetNextItem(CQelFrameCtrlItem* item, bool backward) = 0;
    // The title under a point of the bar's host window (client
    // coordinates); null when none.
    virtual CQelFrameCtrlItem* TitleAtPoint(POINT clientPoint) = 0;

protected:
    ~IQelMenuBarKeyboard() = default;
};

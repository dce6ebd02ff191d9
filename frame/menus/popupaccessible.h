// The accessible object of an open pop-up (a drop-down menu, a menu-bar menu,
// a drop-down button's list): a menu named by its content item whose
// children are the content's entries as menu items.
#pragma once

#include "frame/core/frameaccessible.h"

#include <vector>

class CQelFrameCtrlItem;
class IQelFramePopup;

class CQelFramePopupAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelFramePopupAccessible(IQelFramePopup* popup) : m_popup(popup) {}

    int GetChildCount() override;
    // An entry whose submenu is open is the entry's own object (its open
    // submenu below it); other entries are simple children.
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetChildName(int child, CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    [[nodiscard]] HRESULT GetChildRole(int child, int* role) override;
    [[nodiscard]] HRESULT GetChildState(int child, DWORD* state) override;
    [[nodiscard]] HRESULT GetChildDefaultAction(int child, CQelStringW* action) override;
    [[nodiscard]] HRESULT DoChildDefaultAction(int child) override;
    // The mnemonic of entry `child` (typed alone while the menu is open) and
    // the accelerator the entry shows; S_FALSE when it has neither or there
    // is no such entry.
    [[nodiscard]] HRESULT GetChildKeyboardShortcut(int child, QelAccKeys* keys) override;
    // The window on the screen; an entry's rectangle on it.
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    [[nodiscard]] HRESULT GetChildLocation(int child, RECT* screen) override;
    HWND GetHostWindow() override;
    // The entry under a point of the window (a point on the window but on
    // no entry is the menu itself).
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;
    // A child window of the pop-up under the point (an edit or combo box it
    // shows) answers with that window's own accessible object.
    void* AccRefChildWindowAt(POINT screen) override;
    // Taking the focus makes the entry the menu's selected one.
    [[nodiscard]] HRESULT SelectChild(int child, DWORD flags) override;

private:
    std::vector<CQelFrameCtrlItem*> Entries();
    CQelFrameCtrlItem* ChildItem(int child);
    IQelFramePopup* m_popup;
};

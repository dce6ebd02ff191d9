// The accessible object of an open pop-up (a drop-down menu, a menu-bar menu,
// a drop-down button's list): a menu named by its content item whose
// children are the content's entries as menu items.
#pragma once

#include "frame/core/frameaccessible.h"

class CQelFrameCtrlItem;
class IQelFramePopup;

class CQelFramePopupAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelFramePopupAccessible(IQelFramePopup* popup) : m_popup(popup) {}

    int GetChildCount() override;
    HRESULT GetName(CQelStringW* name) override;
    HRESULT GetChildName(int child, CQelStringW* name) override;
    HRESULT GetRole(int* role) override;
    HRESULT GetChildRole(int child, int* role) override;
    HRESULT GetChildState(int child, DWORD* state) override;
    HRESULT GetChildDefaultAction(int child, CQelStringW* action) override;
    HRESULT DoChildDefaultAction(int child) override;
    // The mnemonic of entry `child` (0 when it has none or there is no such
    // entry).
    WCHAR GetChildKeyboardShortcut(int child);

private:
    CQelFrameCtrlItem* ChildItem(int child);
    IQelFramePopup* m_popup;
};

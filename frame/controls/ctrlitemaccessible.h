// The accessible object of a control item: its text as name, a button,
// check-button or menu-item role, its hot, checked and disabled states, and
// the item's press (or its pop-up's opening) as the default action.
#pragma once

#include "frame/core/frameaccessible.h"

class CQelFrameCtrlItem;

class CQelCtrlItemAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelCtrlItemAccessible(CQelFrameCtrlItem* item) : m_item(item) {}

    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    [[nodiscard]] HRESULT GetState(DWORD* state) override;
    [[nodiscard]] HRESULT GetDefaultAction(CQelStringW* action) override;
    [[nodiscard]] HRESULT DoDefaultAction() override;
    // An open pop-up is the item's one child.
    int GetChildCount() override;
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    HWND GetHostWindow() override;
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;
    // Taking the focus makes the item the one hot item of its bar or menu.
    [[nodiscard]] HRESULT Select(DWORD flags) override;
    // The mnemonic (with Alt on a bar, alone in a menu) and the accelerator
    // the item shows.
    [[nodiscard]] HRESULT GetKeyboardShortcut(QelAccKeys* keys) override;

private:
    bool IsContainerType();
    CQelFrameAccessible* OpenPopup();
    CQelFrameCtrlItem* m_item;
};

// The accessible object of an item (through its item query), or null.
CQelFrameAccessible* QelGetItemAccessible(CQelFrameCtrlItem* item);
// Whether the item has a place inside its window's client area (true for an
// item with a place but no window to measure against).
bool QelItemIsInSight(CQelFrameCtrlItem* item);
// The keys of an item: its mnemonic (with Alt unless it is an entry of a
// menu) and the accelerator it shows; false when it has neither.
bool QelGetItemKeys(CQelFrameCtrlItem* item, QelAccKeys* keys);

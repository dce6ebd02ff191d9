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

    HRESULT GetName(CQelStringW* name) override;
    HRESULT GetRole(int* role) override;
    HRESULT GetState(DWORD* state) override;
    HRESULT GetDefaultAction(CQelStringW* action) override;
    HRESULT DoDefaultAction() override;

private:
    bool IsContainerType();
    CQelFrameCtrlItem* m_item;
};

// The accessible object of an item (through its item query), or null.
CQelFrameAccessible* QelGetItemAccessible(CQelFrameCtrlItem* item);

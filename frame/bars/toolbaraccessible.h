// The accessible object of a command bar (tool bar, menu bar, menu tab bar):
// a tool bar named by the bar's caption whose children are its items.
#pragma once

#include "frame/core/frameaccessible.h"

class CQelToolBar;

class CQelToolBarAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelToolBarAccessible(CQelToolBar* bar) : m_bar(bar) {}

    int GetChildCount() override;
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    HWND GetHostWindow() override;
    // The item under the point.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    CQelToolBar* m_bar;
};

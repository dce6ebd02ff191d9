// The accessible object of the status bar: a status bar whose panes are
// simple text children named by what each pane shows.
#pragma once

#include "frame/core/frameaccessible.h"

class CQelStatusBar;

class CQelStatusBarAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelStatusBarAccessible(CQelStatusBar* bar) : m_bar(bar) {}

    int GetChildCount() override;
    HRESULT GetName(CQelStringW* name) override;
    HRESULT GetChildName(int child, CQelStringW* name) override;
    HRESULT GetRole(int* role) override;
    HRESULT GetChildRole(int child, int* role) override;
    HRESULT GetLocation(RECT* screen) override;
    HRESULT GetChildLocation(int child, RECT* screen) override;
    HWND GetHostWindow() override;
    // The pane under the point (the bar itself between panes).
    HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    CQelStatusBar* m_bar;
};

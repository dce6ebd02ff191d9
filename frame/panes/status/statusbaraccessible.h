// The accessible object of the status bar: a status bar whose panes are
// simple text children named by what each pane shows, except the zoom pane,
// a group of its own with its buttons and its box.
#pragma once

#include "frame/core/frameaccessible.h"

class CQelStatusBar;
class CQelStatusZoomPane;

class CQelStatusBarAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelStatusBarAccessible(CQelStatusBar* bar) : m_bar(bar) {}

    int GetChildCount() override;
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetChildName(int child, CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    [[nodiscard]] HRESULT GetChildRole(int child, int* role) override;
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    [[nodiscard]] HRESULT GetChildLocation(int child, RECT* screen) override;
    HWND GetHostWindow() override;
    // The pane under the point (the bar itself between panes).
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    CQelStatusBar* m_bar;
};

// The zoom pane: a group named "Zoom" whose children, in their order on the
// pane, are the fit button, the zoom box (a text field named with the zoom
// it shows), the slider's drop button and the zoom-out and zoom-in buttons.
// Each has its place; a button's action does what its click does.
class CQelZoomPaneAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelZoomPaneAccessible(CQelStatusZoomPane* pane) : m_pane(pane) {}

    static constexpr int kFit = 1;
    static constexpr int kBox = 2;
    static constexpr int kSlider = 3;
    static constexpr int kZoomOut = 4;
    static constexpr int kZoomIn = 5;

    int GetChildCount() override { return kZoomIn; }
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetChildName(int child, CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    [[nodiscard]] HRESULT GetChildRole(int child, int* role) override;
    [[nodiscard]] HRESULT GetChildState(int child, DWORD* state) override;
    [[nodiscard]] HRESULT GetChildDefaultAction(int child, CQelStringW* action) override;
    [[nodiscard]] HRESULT DoChildDefaultAction(int child) override;
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    [[nodiscard]] HRESULT GetChildLocation(int child, RECT* screen) override;
    HWND GetHostWindow() override;
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    CQelStatusZoomPane* m_pane;
};

class CQelZoomSliderWnd;

// The zoom slider pop-up as screen readers see it: its slider, named as
// the drop button that opens it, with the slider's place on the screen.
class CQelZoomSliderAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelZoomSliderAccessible(CQelZoomSliderWnd* popup) : m_popup(popup) {}

    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    HWND GetHostWindow() override;

private:
    CQelZoomSliderWnd* m_popup;
};

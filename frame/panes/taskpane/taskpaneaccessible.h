// The accessible objects of the task pane: the task-pane bar, its pane
// collection, each pane (its caption and its page collection), each page
// collection and each page (its tab).
#pragma once

#include "frame/core/frameaccessible.h"

#include <memory>
#include <vector>

class CQelPaneStack;
class CQelTabPanelBase;
class CQelTaskPaneBar;
class IQelWorkspacePage;

class CQelTaskPaneItemAccessible final : public CQelFrameAccessible
{
public:
    CQelTaskPaneItemAccessible(IQelWorkspacePage* page, CQelTabPanelBase* pane) : m_page(page), m_pane(pane)
    {}
    IQelWorkspacePage* GetPage() const { return m_page; }

    // The page's tab (a simple child); the page's content has no dialog of
    // its own here.
    int GetChildCount() override { return 1; }
    HRESULT GetName(CQelStringW* name) override;
    HRESULT GetChildName(int child, CQelStringW* name) override;
    HRESULT GetRole(int* role) override;
    HRESULT GetChildRole(int child, int* role) override;
    // The tab's place (the page offers none of its own).
    HRESULT GetChildLocation(int child, RECT* screen) override;
    HWND GetHostWindow() override;
    // The tab when the point is on it.
    HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    IQelWorkspacePage* m_page;
    CQelTabPanelBase* m_pane;
};

class CQelTaskPaneItemSetAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelTaskPaneItemSetAccessible(CQelTabPanelBase* pane) : m_pane(pane) {}

    int GetChildCount() override;
    HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    HRESULT GetName(CQelStringW* name) override;
    HRESULT GetRole(int* role) override;
    HWND GetHostWindow() override;
    // The first page whose own hit test hits.
    HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    // Keeps the page objects while the pane shows the same pages in the same
    // order, else makes them afresh.
    void Sync();
    CQelTabPanelBase* m_pane;
    std::vector<std::unique_ptr<CQelTaskPaneItemAccessible>> m_items;
};

class CQelTaskPaneControlAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelTaskPaneControlAccessible(CQelTabPanelBase* pane) : m_pane(pane), m_pages(pane) {}
    CQelTabPanelBase* GetPane() const { return m_pane; }

    int GetChildCount() override;
    HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    HRESULT GetName(CQelStringW* name) override;
    HRESULT GetChildName(int child, CQelStringW* name) override;
    HRESULT GetRole(int* role) override;
    HRESULT GetChildRole(int child, int* role) override;
    // The pane's place; the caption's.
    HRESULT GetLocation(RECT* screen) override;
    HRESULT GetChildLocation(int child, RECT* screen) override;
    HWND GetHostWindow() override;
    // The caption, else the page collection's hit.
    HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    bool HasCaption() const;
    CQelTabPanelBase* m_pane;
    CQelTaskPaneItemSetAccessible m_pages;
};

class CQelTaskPaneControlSetAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelTaskPaneControlSetAccessible(CQelPaneStack* stack) : m_stack(stack) {}

    int GetChildCount() override;
    HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    HRESULT GetName(CQelStringW* name) override;
    HRESULT GetRole(int* role) override;
    // The pane stack's place.
    HRESULT GetLocation(RECT* screen) override;
    HWND GetHostWindow() override;
    // The first pane whose own hit test hits.
    HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    void Sync();
    CQelPaneStack* m_stack;
    std::vector<std::unique_ptr<CQelTaskPaneControlAccessible>> m_panes;
};

class CQelTaskPaneBarAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelTaskPaneBarAccessible(CQelTaskPaneBar* bar);

    int GetChildCount() override;
    HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    HRESULT GetName(CQelStringW* name) override;
    HRESULT GetRole(int* role) override;
    // The bar's place on its window.
    HRESULT GetLocation(RECT* screen) override;
    HWND GetHostWindow() override;
    // The pane collection when its hit test hits.
    HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    CQelTaskPaneBar* m_bar;
    CQelTaskPaneControlSetAccessible m_panes;
};

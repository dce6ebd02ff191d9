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

// The dialog a page shows (a full child of the page's object): named by the
// page's dialog caption, at the dialog's rectangle.
class CQelTaskPaneDialogAccessible final : public CQelFrameAccessible
{
public:
    CQelTaskPaneDialogAccessible(IQelWorkspacePage* page, CQelTabPanelBase* pane) : m_page(page), m_pane(pane)
    {}
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    HWND GetHostWindow() override;
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    IQelWorkspacePage* m_page;
    CQelTabPanelBase* m_pane;
};

class CQelTaskPaneItemAccessible final : public CQelFrameAccessible
{
public:
    CQelTaskPaneItemAccessible(IQelWorkspacePage* page, CQelTabPanelBase* pane) : m_page(page), m_pane(pane)
    {}
    ~CQelTaskPaneItemAccessible() override;
    IQelWorkspacePage* GetPage() const { return m_page; }

    // The page's tab (a simple child), then its dialog (a full one) while
    // the page has a dialog template: the dialog's object is made then and
    // kept, and dropped once the page has none.
    int GetChildCount() override;
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetChildName(int child, CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    [[nodiscard]] HRESULT GetChildRole(int child, int* role) override;
    // The tab's place and the dialog's (the page offers none of its own).
    [[nodiscard]] HRESULT GetChildLocation(int child, RECT* screen) override;
    HWND GetHostWindow() override;
    // The tab when the point is on it, else the dialog when on that.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    // The dialog's object, made or dropped as the page's template says.
    CQelTaskPaneDialogAccessible* SyncDialog();

    IQelWorkspacePage* m_page;
    CQelTabPanelBase* m_pane;
    std::unique_ptr<CQelTaskPaneDialogAccessible> m_dialog;
};

class CQelTaskPaneItemSetAccessible final : public CQelFrameAccessible
{
public:
    explicit CQelTaskPaneItemSetAccessible(CQelTabPanelBase* pane) : m_pane(pane) {}

    int GetChildCount() override;
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    HWND GetHostWindow() override;
    // The first page whose own hit test hits.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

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
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetChildName(int child, CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    [[nodiscard]] HRESULT GetChildRole(int child, int* role) override;
    // The pane's place; the caption's.
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    [[nodiscard]] HRESULT GetChildLocation(int child, RECT* screen) override;
    HWND GetHostWindow() override;
    // The caption, else the page collection's hit.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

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
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    // The pane stack's place.
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    HWND GetHostWindow() override;
    // The first pane whose own hit test hits.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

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
    [[nodiscard]] HRESULT GetChildAccessible(int child, CQelFrameAccessible** out) override;
    [[nodiscard]] HRESULT GetName(CQelStringW* name) override;
    [[nodiscard]] HRESULT GetRole(int* role) override;
    // The bar's place on its window.
    [[nodiscard]] HRESULT GetLocation(RECT* screen) override;
    HWND GetHostWindow() override;
    // The pane collection when its hit test hits.
    [[nodiscard]] HRESULT HitTest(POINT screen, CQelFrameAccessible** object, int* child) override;

private:
    CQelTaskPaneBar* m_bar;
    CQelTaskPaneControlSetAccessible m_panes;
};

// CQelTabPanelBase: a pane of a pane stack. It holds workspace pages (not
// owned: the workspace owns them) in tab order; one page is active and fills
// the panel, every visible page has a tab along the panel's bottom edge, and
// a title strip along the top shows the active page's caption. The panel
// keeps its height share in the stack (thousandths, initially 1000), an
// activation history (most recent first, no value twice), reorders pages by
// a tab drag and stores the ids of its pages and its share.
#pragma once

#include "frame/controls/ctrlitem.h"

#include <string>
#include <vector>

class CQelPaneStack;
struct CQelBarArchive;

// A workspace page as the panel sees it.
class IQelWorkspacePage
{
public:
    virtual int GetPageId() = 0;
    virtual std::u16string GetTabText() = 0;
    virtual bool IsPageVisible() = 0;
    // Paints the page's content into its rectangle.
    virtual void DrawContent(CHDrawCtx& ctx, const RECT& rect) = 0;
    // The pane stack that now holds the page (null: none).
    virtual void AttachToHost(CQelPaneStack* host) { (void)host; }
    // A message of the window that holds the page (its keys); whether the
    // page took it.
    virtual bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        (void)message, (void)wParam, (void)lParam;
        return false;
    }

protected:
    ~IQelWorkspacePage() = default;
};

class CQelTabPanelBase : public IQelFrameLayoutPart
{
public:
    explicit CQelTabPanelBase(CQelPaneStack* host);
    ~CQelTabPanelBase() override;
    CQelTabPanelBase(const CQelTabPanelBase&) = delete;
    CQelTabPanelBase& operator=(const CQelTabPanelBase&) = delete;

    // IQelFrameLayoutPart.
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    void InvalidateSize() override { SetItemRect(m_rect); }
    void Invalidate() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool HitTest(POINT point) override;

    // Pages. AddPage ignores a page already in the list.
    bool AddPage(IQelWorkspacePage* page);
    // When the page is the active one, the most recent other page of the
    // history becomes active (pickReplacement) or none does.
    bool RemovePage(IQelWorkspacePage* page, bool pickReplacement);
    // Removes every page (onlyHidden: only the pages that are not visible).
    bool RemovePages(bool onlyHidden);
    bool ContainsPage(IQelWorkspacePage* page) const;
    int GetPageCount() const { return int(m_pages.size()); }
    int GetVisiblePageCount() const;
    bool HasVisiblePage() const { return GetVisiblePageCount() > 0; }
    IQelWorkspacePage* GetPageAt(int index) const;
    IQelWorkspacePage* FindPageById(int id) const;
    IQelWorkspacePage* NextPage(IQelWorkspacePage* after) const;
    IQelWorkspacePage* NextVisiblePage(IQelWorkspacePage* after) const;
    // Makes the page active and records it first in the history.
    bool ActivatePage(IQelWorkspacePage* page);
    IQelWorkspacePage* GetActivePage() const { return m_active; }
    // Hands the message to the active page when it is visible; false
    // without one or when it did not take the message.
    bool ForwardToActivePage(UINT message, WPARAM wParam, LPARAM lParam);
    const std::vector<int>& GetHistory() const { return m_history; }
    // The next (forward) or previous visible page after the active one
    // becomes active, wrapping around; not recorded in the history.
    void SelectAdjacentPage(bool forward);
    // Exchanges the places of two pages of the list.
    bool SwapPages(IQelWorkspacePage* page, IQelWorkspacePage* other);
    // Moves a page to the position of another (the pages between shift
    // by one), as a tab drag does.
    bool MovePage(IQelWorkspacePage* page, int toIndex);

    // Moves every page of the source panel here (the pages keep their
    // order and leave the source), with the source's share and active
    // page; with select the active page is selected here.
    void TakeOverPages(CQelTabPanelBase& source, bool select);

    // The pane's visibility in its stack: a panel with a visible page.
    bool IsPaneVisible() const { return HasVisiblePage(); }
    int GetSize() const { return m_size; }
    void SetSize(int value) { m_size = value; }
    RECT GetRect() const { return m_rect; }
    RECT GetTitleRect() const { return m_titleRect; }
    RECT GetTabStripRect() const { return m_tabStripRect; }
    RECT GetTabRect(int index) const;
    // The page whose tab holds the point (client coordinates); null when none.
    IQelWorkspacePage* PageTabAt(POINT point) const;
    bool HeaderHitTest(POINT point) const;
    void SetFirstPane(bool first) { m_first = first; }
    bool IsFirstPane() const { return m_first; }
    void SetCaption(const std::u16string& caption) { m_caption = caption; }
    const std::u16string& GetCaption() const { return m_caption; }
    CQelPaneStack* GetHost() const { return m_host; }

    // Stores the share, the active page's id and the page ids, or loads
    // them: the ids name pages that the resolver gives back (ids without a
    // page are passed over). False for a record that cannot be read or
    // holds more pages than a panel takes.
    bool Serialize(CQelBarArchive& archive, IQelWorkspacePage* (*resolve)(void* context, int id),
                   void* context);
    static constexpr int kMaxStoredPages = 256;

    static constexpr int kTitleHeight = 20;
    static constexpr int kTabHeight = 22;

private:
    void Remember(int id);
    void LayoutTabs();

    CQelPaneStack* m_host;
    std::vector<IQelWorkspacePage*> m_pages;
    std::vector<RECT> m_tabRects;
    std::vector<int> m_history;
    IQelWorkspacePage* m_active = nullptr;
    IQelWorkspacePage* m_hot = nullptr;
    std::u16string m_caption;
    RECT m_rect{};
    RECT m_titleRect{};
    RECT m_tabStripRect{};
    RECT m_contentRect{};
    int m_size = 1000;
    bool m_first = false;
};

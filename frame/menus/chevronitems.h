// Three items built on the pop-up item: the chevron that collects the items
// a bar has no room for, the caption group button of a pane caption, and
// the frame's own item list made from a menu table (its context menu).
#pragma once

#include "frame/controls/chevronitem.h"
#include "frame/menus/popupitem.h"

#include <memory>
#include <vector>

// The chevron's overflow list (QueryItem kind 15): the face its bar lays
// out with, and giving the items back to a bar.
class IQelChevronList : public IQelOverflowList
{
public:
    // The items go back to the bar: out of menu mode, without parent.
    virtual void MoveAllTo(IQelFrameBar* bar) = 0;
    virtual void ReleaseAll(IQelFrameBar* bar) = 0;

protected:
    ~IQelChevronList() = default;
};

// The chevron of a bar (the item factory's kind for its command): the bar
// lays out with its overflow list (QueryItem kind QEL_QUERY_OVERFLOW) and a
// click opens the items that did not fit as a menu below it, where they run
// as menu entries. The items stay the bar's.
class CQelChevronItem final : public CQelPopupItem, public IQelChevronList
{
public:
    explicit CQelChevronItem(const CQelCommandInfo& info);

    bool QueryItem(int kind, void** out) override;
    SIZE CalcSize() override;
    void Draw(CHDrawCtx& ctx) override;
    // The open menu shows the overflow list.
    void RebuildDisplayList() override;

    // IQelChevronList.
    void Add(CQelFrameCtrlItem* item) override;
    void Remove(CQelFrameCtrlItem* item) override;
    void MoveAllTo(IQelFrameBar* bar) override;
    void ReleaseAll(IQelFrameBar* bar) override;
    void Reset(IQelFrameBar* bar) override;
    void SetNothingOverflows() override { MoveAllTo(nullptr); }
    const std::vector<CQelFrameCtrlItem*>& GetItems() const override { return m_overflow; }
    const std::vector<CQelFrameCtrlItem*>& GetOverflow() const { return m_overflow; }
    bool IsOverflowChanged() const { return m_changed; }

private:
    std::vector<CQelFrameCtrlItem*> m_overflow;
    bool m_changed = false;
};

class CQelCaptionGroupItem final : public CQelPopupItem
{
public:
    explicit CQelCaptionGroupItem(const CQelCommandInfo& info);
    SIZE CalcSize() override;
    void SetItemRect(const RECT& rect) override;
    void Draw(CHDrawCtx& ctx) override;
    bool OnMouseMove(const CQelFrameItemMsg& msg) override;
    bool OnMouseButton(const CQelFrameItemMsg& msg) override;
};

// The frame's item list, from one menu table; owned by the frame window.
class CQelMenuItemList
{
public:
    static constexpr int kFrameMenu = 24124;

    // Fills the list from the menu (kFrameMenu unless told) of the
    // program's tables.
    explicit CQelMenuItemList(int menuId = kFrameMenu);
    CQelMenuItemList(const CQelMenuItemList&) = delete;
    CQelMenuItemList& operator=(const CQelMenuItemList&) = delete;

    int GetCount() const { return int(m_items.size()); }
    CQelFrameCtrlItem* GetAt(int index) const;
    // Opens the first item (a pop-up item) at the screen point; false when
    // there is none or it does not open.
    bool RuzuFrameMenu(IQelFrameBarManager* host, POINT screen);

private:
    std::vector<std::unique_ptr<CQelFrameCtrlItem>> m_items;
};

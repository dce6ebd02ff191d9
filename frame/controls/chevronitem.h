// The chevron: the last item of a docked command bar. While the bar is too
// short for its items it stands at the bar's far end and keeps the list of
// the items that did not fit (its overflow list, asked for with QueryItem
// kind QEL_QUERY_OVERFLOW); when everything fits it is not drawn and its
// list is empty.
#pragma once

#include "frame/controls/ctrlitem.h"

#include <vector>

constexpr int QEL_QUERY_OVERFLOW = 15;

// The overflow list of a chevron. It never owns the items: they stay in
// their bar's item list.
class IQelOverflowList
{
public:
    // Empties the list and remembers the bar whose items it will hold.
    virtual void Reset(IQelFrameBar* bar) = 0;
    virtual void Add(CQelFrameCtrlItem* item) = 0;
    // Takes the item out of the list (it left its bar).
    virtual void Remove(CQelFrameCtrlItem* item) = 0;
    // Every item fits again: the list empties.
    virtual void SetNothingOverflows() = 0;
    virtual const std::vector<CQelFrameCtrlItem*>& GetItems() const = 0;

protected:
    ~IQelOverflowList() = default;
};

// The chevron's look: a button face with two small arrow heads pointing past
// the bar's end (along a horizontal bar, else down).
void QelDrawChevronGlyph(CHDrawCtx& ctx, const RECT& rect, DWORD state, bool horizontal);

// A chevron that only keeps the list (the pop-up chevron of the item
// factory, CQelChevronItem, opens it as a menu).
class CQelBarChevronItem : public CQelFrameCtrlItem, public IQelOverflowList
{
public:
    explicit CQelBarChevronItem(const CQelCommandInfo& info);
    bool QueryItem(int kind, void** out) override;
    SIZE CalcSize() override;
    void Draw(CHDrawCtx& ctx) override;
    bool Execute(const CQelFrameItemMsg& msg) override;

    // IQelOverflowList.
    void Reset(IQelFrameBar* bar) override;
    void Add(CQelFrameCtrlItem* item) override;
    void Remove(CQelFrameCtrlItem* item) override;
    void SetNothingOverflows() override;
    const std::vector<CQelFrameCtrlItem*>& GetItems() const override { return m_overflow; }

private:
    IQelFrameBar* m_overflowBar = nullptr;
    std::vector<CQelFrameCtrlItem*> m_overflow;
};

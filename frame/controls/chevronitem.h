// The chevron's face as a command bar sees it: the last item of a docked
// bar. While the bar is too short for its items the chevron stands at the
// bar's far end and keeps the list of the items that did not fit (its
// overflow list, asked for with QueryItem kind QEL_QUERY_OVERFLOW); when
// everything fits it is not drawn and its list is empty. The chevron item
// itself is a pop-up item (frame/menus/chevronitems.h) that lists them.
#pragma once

#include "frame/controls/ctrlitem.h"

#include <vector>

constexpr int QEL_QUERY_OVERFLOW = 15;

// The overflow list of a chevron. It never owns the items: they stay in
// their bar's item list.
class IQelOverflowList
{
public:
    // Empties the list (the items go back to their bar) and remembers the
    // bar whose items it will hold.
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

/*
 * Maps an item type number to a newly allocated control item of the matching class, built from the
 * caller's command info and handed over as an owning pointer to the common base class.
 */
#include "frame/menus/menuitems.h"

#include "frame/menus/chevronitems.h"
#include "frame/menus/dropdownitems.h"
#include "frame/menus/popupitem.h"

#include <new>

std::unique_ptr<CQelFrameCtrlItem> QelCreateMenuFamilyItem(const CQelCommandInfo& info, int type)
{
    switch (type) {
    case QEL_ITEM_LATCH_BUTTON:
        // The nothrow form of new gives null when the allocation fails, so the caller gets an
        // empty pointer instead of a bad_alloc. An exception from a constructor would still pass
        // through.
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelLatchButtonItem(info));
    case QEL_ITEM_POPUP:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelPopupItem(info));
    case QEL_ITEM_LATCH_TEXT_BUTTON:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelLatchTextButtonItem(info));
    case QEL_ITEM_SPLIT_DROPDOWN:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelSplitDropDownItem(info));
    case QEL_ITEM_CHEVRON:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelChevronItem(info));
    case QEL_ITEM_DROPDOWN:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelDropDownItem(info));
    case QEL_ITEM_CAPTION_GROUP:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelCaptionGroupItem(info));
    case QEL_ITEM_ARROWLESS_DROPDOWN:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelArrowlessDropDownItem(info));
    case QEL_ITEM_ALWAYS_OPEN_DROPDOWN:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelAlwaysOpenDropDownItem(info));
    // An unknown type gives the same null as a failed allocation; the result alone does not tell
    // the two apart.
    default:
        return nullptr;
    }
}

#include "frame/menus/menuitems.h"

#include "frame/menus/chevronitems.h"
#include "frame/menus/dropdownitems.h"
#include "frame/menus/popupitem.h"

#include <new>

std::unique_ptr<CQelFrameCtrlItem> QelCreateMenuFamilyItem(const CQelCommandInfo& info, int type)
{
    switch (type) {
    case 3:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelLatchButtonItem(info));
    case 7:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelPopupItem(info));
    case 10:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelLatchTextButtonItem(info));
    case 12:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelSplitDropDownItem(info));
    case 15:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelChevronItem(info));
    case 17:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelDropDownItem(info));
    case 30:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelCaptionGroupItem(info));
    case 40:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelArrowlessDropDownItem(info));
    case 43:
        return std::unique_ptr<CQelFrameCtrlItem>(new (std::nothrow) CQelAlwaysOpenDropDownItem(info));
    default:
        return nullptr;
    }
}

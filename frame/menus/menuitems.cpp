#include "frame/menus/menuitems.h"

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
    default:
        return nullptr;
    }
}

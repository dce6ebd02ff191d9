/*
 * Turns an item type number from a command's description into the picker item object that serves
 * it. QelRegisterPickerItemKinds enters one shared maker, MakePickerItem, for ten types, and the
 * maker then switches on the type it is given. The caller owns the returned item; a type without a
 * case yields null.
 */
#include "frame/core/frameapp.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/pickers/groupitems.h"
#include "frame/pickers/pickerdropdowns.h"
#include "frame/pickers/pickeritems.h"

#include <cstdlib>

namespace QelPickerKindsImpl {

std::unique_ptr<CQelFrameCtrlItem> MakePickerItem(const CQelCommandInfo& info, int type)
{
    switch (type) {
    case 8:
        return std::make_unique<CQelColorDropDownItem>(info);
    case 9:
        return std::make_unique<CQelRecentCodeDropDownItem>(info);
    case 13:
        return std::make_unique<CQelImageDropDownItem>(info);
    case 20: {
        // A missing application, frame or callback, or an empty callback, skips the colour source;
        // the item is returned all the same.
        auto item = std::make_unique<CQelColorPickItem>(info);
        // The colour source of the command comes from the application's
        // first frame, when it keeps one under key 0.
        if (IQelBaseApp* app = QelGetFrameApp())
            if (IQelBaseAppFrame* frame = app->GetActiveFrame())
                if (const QelFrameItemCallback* source = frame->GetFrameCallback(0); source && *source)
                    item->GetControl().SetColorSource((*source)(std::abs(info.id)));
        return item;
    }
    case 21:
        return std::make_unique<CQelRecentCodePickItem>(info);
    case 22:
        return std::make_unique<CQelImagePickItem>(info);
    case 23:
        return std::make_unique<CQelIconDropDownItem>(info);
    case 33:
        return QelCreateGalleryDropDownItem(info);
    case 34:
        return QelCreateGroupPickItem(info);
    case 39:
        return std::make_unique<CQelTablePickItem>(info);
    default:
        return nullptr;
    }
}

} // namespace QelPickerKindsImpl

void QelRegisterPickerItemKinds()
{
    // This list and the cases of MakePickerItem must change together: a type listed here without a
    // case would get a null item.
    for (int type : {8, 9, 13, 20, 21, 22, 23, 33, 34, 39})
        QelRegisterCtrlItemMaker(type, QelPickerKindsImpl::MakePickerItem);
}

/*
 * Makes the control item for a command record by the type in the record's descriptor. A typed
 * request by command id first builds a temporary record with a descriptor of its own, fills in the
 * defaults of user-defined commands, and then takes the same path as an untyped one. That path
 * tries the built-in kinds, then the table of registered makers, then the plain button.
 * Registration and creation share that table, so a maker has to be stored before the first item of
 * its type is requested.
 */
#include "frame/menus/ctrlitemfactory.h"

#include "frame/controls/comboitem.h"
#include "frame/controls/combospinitem.h"
#include "frame/controls/edititem.h"
#include "frame/controls/glyphitems.h"
#include "frame/controls/pickeritems.h"
#include "frame/menus/menuitems.h"
#include "platform/ui/window.h"

#include <array>
#include <atomic>
#include <cstring>
#include <new>

namespace QelCtrlItemFactoryImpl {

// The makers of the kinds above the menus, by type (2 to 43).
std::array<std::atomic<QelCtrlItemMaker>, 44> g_makers{};

} // namespace QelCtrlItemFactoryImpl

// Ignores a type outside 0 to 43 without a report. A second call for a type replaces the earlier
// maker, and a null maker empties the slot, so that the type gives a plain button again. A maker
// stored for a type that has its own case in CreateFrameCtrlItem is never asked.
void QelRegisterCtrlItemMaker(int type, QelCtrlItemMaker maker)
{
    if (type >= 0 && type < int(QelCtrlItemFactoryImpl::g_makers.size()))
        QelCtrlItemFactoryImpl::g_makers[size_t(type)].store(maker);
}

std::unique_ptr<CQelFrameCtrlItem> CreateFrameCtrlItem(const CQelCommandInfo& info)
{
    const int type = info.desc ? int(info.desc->type) : 0;
    std::unique_ptr<CQelFrameCtrlItem> item;
    try {
        switch (type) {
        case QEL_ITEM_SEPARATOR:
            item = std::make_unique<CQelSeparatorItem>(info);
            break;
        case QEL_ITEM_CORNER_GLYPH:
            item = std::make_unique<CQelCornerGlyphItem>(info);
            break;
        case QEL_ITEM_FRAME_GLYPH:
            item = std::make_unique<CQelFrameGlyphItem>(info);
            break;
        case QEL_ITEM_COMBO:
            item = std::make_unique<CQelComboItem>(info);
            break;
        case QEL_ITEM_EDIT:
            item = std::make_unique<CQelEditItem>(info);
            break;
        case QEL_ITEM_COMBOSPIN:
            item = std::make_unique<CQelComboSpinItem>(info);
            break;
        case QEL_ITEM_PICKER_LABEL:
            item = std::make_unique<CQelPickerLabelItem>(info);
            break;
        case QEL_ITEM_PICKER_BUTTON:
            item = std::make_unique<CQelPickerButtonItem>(info);
            break;
        case QEL_ITEM_FIXED_MENU:
            item = std::make_unique<CQelBitmapItem>(info);
            break;
        case QEL_ITEM_EMBEDDED:
            item = std::make_unique<CQelEmbeddedCtrlItem>(info);
            break;
        case QEL_ITEM_GRIPPER:
            item = std::make_unique<CQelGripperItem>(info);
            break;
        case QEL_ITEM_BAR_MENU_GLYPH:
            item = std::make_unique<CQelBarMenuGlyphItem>(info);
            break;
        case QEL_ITEM_TEAR_OFF:
            item = std::make_unique<CQelTearOffItem>(info);
            break;
        case QEL_ITEM_STATE_GLYPH:
            item = std::make_unique<CQelFrameStateGlyphItem>(info);
            break;
        case QEL_ITEM_PIN_GLYPH:
            item = std::make_unique<CQelFramePinGlyphItem>(info);
            break;
        case QEL_ITEM_PAGER_GLYPH:
            item = std::make_unique<CQelPagerGlyphItem>(info);
            break;
        case QEL_ITEM_LABEL:
            item = std::make_unique<CQelLabelItem>(info);
            break;
        case QEL_ITEM_TITLE:
            item = std::make_unique<CQelTitleItem>(info);
            break;
        case QEL_ITEM_SIZE_GRIP:
            item = std::make_unique<CQelSizeGripItem>(info);
            break;
        case QEL_ITEM_HOT_TRACK:
            item = std::make_unique<CQelHotTrackItem>(info);
            break;
        case QEL_ITEM_SPLIT_BUTTON:
            item = std::make_unique<CQelSplitButtonItem>(info);
            break;
        case QEL_ITEM_LATCH_BUTTON:
        case QEL_ITEM_POPUP:
        case QEL_ITEM_LATCH_TEXT_BUTTON:
        case QEL_ITEM_SPLIT_DROPDOWN:
        case QEL_ITEM_CHEVRON:
        case QEL_ITEM_DROPDOWN:
        case QEL_ITEM_CAPTION_GROUP:
        case QEL_ITEM_ARROWLESS_DROPDOWN:
        case QEL_ITEM_ALWAYS_OPEN_DROPDOWN:
            item = QelCreateMenuFamilyItem(info, type);
            break;
        default:
            // The pointer is loaded once, so the test and the call use the same maker even if
            // another thread stores one in between.
            if (type >= 0 && type < int(QelCtrlItemFactoryImpl::g_makers.size()))
                if (QelCtrlItemMaker maker = QelCtrlItemFactoryImpl::g_makers[size_t(type)].load()) {
                    item = maker(info, type);
                    break;
                }
            // Every other type (no descriptor, 19, 29, a kind whose maker is
            // not registered, and values out of range) is a plain command
            // button.
            item = std::make_unique<CQelFrameCtrlItem>(info);
            break;
        }
    } catch (const std::bad_alloc&) {
        // Only running out of memory becomes null here; other exceptions from a constructor or
        // maker pass on to the caller.
        return nullptr;
    }
    // A maker may answer null, and OnCreated must not be called on that.
    if (!item) return nullptr;
    item->OnCreated();
    return item;
}

// For kinds other than the separator and the combo just the type and id change; sizes, style and
// parameters stay as the caller left them. For example, id 0xDB05 as a combo gets 200 by 500 and
// the style 0xDB05.
bool ApplyUserCommandDefaults(QelCtrlItemDesc& desc, int type, int id)
{
    if (id < QEL_USER_COMMAND_FIRST || id > QEL_USER_COMMAND_LAST) return false;
    desc.type = uint16_t(type);
    desc.id = id;
    if (type == QEL_ITEM_SEPARATOR) {
        desc.cx = 2;
        desc.cy = 2;
        desc.style = 0;
        // The descriptor may be a copy of a registered one, whose parameters must not carry over.
        std::memset(desc.param, 0, sizeof desc.param);
    } else if (type == QEL_ITEM_COMBO) {
        desc.cx = 200;
        desc.cy = 500;
        desc.style = uint32_t(id);
        desc.param[0] = 0;
        desc.param[1] = 0x10010002;
        desc.param[2] = 0xFFFF0000;
        desc.param[3] = 0;
    }
    return true;
}

std::unique_ptr<CQelFrameCtrlItem> CreateFrameCtrlItemForCommand(CQelCommandInfoRegistry& registry, int id,
                                                                 int type)
{
    CQelCommandInfo* info = registry.FindOrCreateCommandInfo(id);
    if (type == 0) return CreateFrameCtrlItem(*info);
    // A typed request: the item is built from a copy of the record with a
    // descriptor of the call's own (a copy of the registered one, or a
    // zeroed one), so the registry and its static tables stay as they are
    // and a later untyped request gets the registered kind again.
    QelCtrlItemDesc desc{};
    // The copy comes first, because the id and type written next must override the registered
    // ones, while the sizes and style survive for ids that get no defaults.
    if (info->desc) desc = *info->desc;
    desc.id = id;
    desc.type = uint16_t(type);
    ApplyUserCommandDefaults(desc, type, id);
    CQelCommandInfo request;
    request.id = info->id;
    request.imageIndex = info->imageIndex;
    request.name = info->name;
    request.desc = &desc;
    return CreateFrameCtrlItem(request);
}

std::unique_ptr<CQelFrameCtrlItem> CreateFrameCtrlItemForCommand(int id, int type)
{
    return CreateFrameCtrlItemForCommand(*GetCommandInfoRegistry(), id, type);
}

UINT GetFrameQueryCloseMessage()
{
    // The system gives the same number to every program that registers this string, so separate
    // modules agree on it. The static keeps it after the first call.
    static const UINT id = RegisterWindowMessageW(u"HCWM_FRAME_QUERY_CLOSE");
    return id;
}

UINT GetFrameCloseMessage()
{
    static const UINT id = RegisterWindowMessageW(u"HCWM_FRAME_CLOSE");
    return id;
}

// What the pop-up item's sources share: the item types and commands they
// tell apart and the small helpers over entries. Included by the pop-up
// item's sources only.
#pragma once

#include "frame/controls/ctrlitem.h"
#include "frame/menus/popupitem.h"
#include "platform/ui/skinmanager.h"

#include <cwctype>
#include <string>

namespace QelPopupItemImpl {

inline constexpr int kSeparatorType = 2;
inline constexpr int kTitleType = 35;
inline constexpr int kTearOffType = 18;
inline constexpr int kSeparatorCommand = 1;
inline constexpr int kChevronCommand = 24193;
// The frame's command that adds a command to the user workspace: a menu that
// offers it is a command menu itself.
inline constexpr int kAddToWorkspaceCommand = 24128;
inline constexpr int kScrollTimerStep = 2;

inline bool IsSeparator(CQelFrameCtrlItem* item)
{
    return item && item->GetItemType() == kSeparatorType;
}

inline bool IsSelectable(CQelFrameCtrlItem* item)
{
    const int type = item ? item->GetItemType() : 0;
    return item && type != kSeparatorType && type != kTitleType;
}

inline int PopupMetric(int id)
{
    return QelGetSkinManager().GetMetric(id);
}

// A menu text as an entry shows it: code 30 is '&', code 31 ends the text
// with ')'; "U+" texts are hexadecimal character groups, "F+" is dropped.
inline std::u16string DecodeEntryText(const std::u16string& raw)
{
    std::u16string text;
    for (char16_t c : raw) {
        if (c == 30) {
            text += u'&';
        } else if (c == 31) {
            text += u')';
            break;
        } else {
            text += c;
        }
    }
    QelDecodeMenuText(text);
    return text;
}

inline std::u16string Upper(const WCHAR* text)
{
    std::u16string out = text ? text : u"";
    for (char16_t& c : out)
        if (c < 0x80) c = char16_t(std::towupper(wint_t(c)));
    return out;
}

} // namespace QelPopupItemImpl

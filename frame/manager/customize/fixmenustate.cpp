/*
 * Keeps a process-wide list of menu fix states and mirrors each record to one registry value per
 * command. Loading unpacks a DWORD into the record and saving packs it again; both find the record
 * by id and append one when it is missing. The frame key has to be set first, since without it
 * loads fail and so do saves of fixable records.
 */
#include "frame/manager/customize/fixmenustate.h"

#include "frame/controls/ctrlitem.h"
#include "frame/controls/fixmenuroot.h"
#include "platform/registry/registry.h"

#include <algorithm>
#include <string>

namespace QelFixMenuImpl {

std::u16string& FrameKey()
{
    static std::u16string key;
    return key;
}

std::u16string ValueName(int id)
{
    std::u16string name;
    // Decimal digits and the minus sign are ASCII, so widening char by char is exact: id 22200
    // gives u"22200".
    for (const char c : std::to_string(id))
        name.push_back(char16_t(c));
    return name;
}

} // namespace QelFixMenuImpl

QelFixMenuList& QelGetFixMenuList()
{
    static QelFixMenuList list;
    return list;
}

void QelSetFixMenuFrameKey(const std::u16string& frameKey)
{
    QelFixMenuImpl::FrameKey() = frameKey;
    // The fixed-menu items keep their state in the same key.
    QelSetFixMenuItemsRoot(frameKey);
}

std::u16string QelGetFixMenuKey()
{
    const std::u16string& frame = QelFixMenuImpl::FrameKey();
    return frame.empty() ? std::u16string() : frame + u"\\FixMenu";
}

// Appending to the list can invalidate the returned iterator, so callers take a new one after
// push_back.
QelFixMenuList::iterator FindFixMenuRecord(QelFixMenuList& list, int id)
{
    return std::find_if(list.begin(), list.end(), [id](const QelFixMenuRecord& r) { return r.id == id; });
}

int GetFixMenuSecondState(int id, const QelFixMenuList& list)
{
    const auto found =
        std::find_if(list.begin(), list.end(), [id](const QelFixMenuRecord& r) { return r.id == id; });
    return found == list.end() ? 1 : found->second;
}

namespace QelFixMenuImpl {

bool ReadValue(int id, DWORD* value)
{
    const std::u16string key = QelGetFixMenuKey();
    if (key.empty()) return false;
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    return registry.GetDwordValue(nullptr, ValueName(id).c_str(), value) != FALSE;
}

} // namespace QelFixMenuImpl

bool ReadFixMenuValue(int id)
{
    DWORD value = 0;
    return QelFixMenuImpl::ReadValue(id, &value);
}

bool LoadFixMenuState(QelFixMenuList& list, int id)
{
    DWORD value = 0;
    if (!QelFixMenuImpl::ReadValue(id, &value)) return false;
    auto record = FindFixMenuRecord(list, id);
    // Reached only after a successful read, so a failed load never leaves a new record behind.
    if (record == list.end()) {
        list.push_back(QelFixMenuRecord{id, 1, 0, 0});
        record = list.end() - 1;
    }
    // Any nonzero half becomes 1: 0x00010000 gives fixed 0 and second 1. An existing record keeps
    // its fixable flag.
    record->fixed = (value & 0xFFFF) != 0 ? 1 : 0;
    record->second = value > 0xFFFF ? 1 : 0;
    return true;
}

bool SaveFixMenuState(QelFixMenuList& list, int id)
{
    auto record = FindFixMenuRecord(list, id);
    if (record == list.end()) {
        list.push_back(QelFixMenuRecord{id, 1, 0, 1});
        record = list.end() - 1;
    }
    // A record that is not fixable counts as success, though nothing is written.
    if (record->fixable != 1) return true;
    const std::u16string key = QelGetFixMenuKey();
    if (key.empty()) return false;
    // The masks keep one half from spilling into the other; second 1 and fixed 0 give 0x00010000.
    const DWORD value = (DWORD(record->second & 0xFFFF) << 16) | DWORD(record->fixed & 0xFFFF);
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    return registry.WriteDwordValue(nullptr, QelFixMenuImpl::ValueName(id).c_str(), value) != FALSE;
}

void GetPinButtonRects(const RECT& itemRect, const SIZE images[2], int state, RECT* buttonRect,
                       RECT* imageRect)
{
    if (!buttonRect && !imageRect) return;
    // For an item narrower than 30 pixels the button shrinks to the item: 100 to 120 starts at
    // 100, not 90.
    const RECT button{std::max(itemRect.left, itemRect.right - 30), itemRect.top, itemRect.right,
                      itemRect.bottom};
    if (buttonRect) *buttonRect = button;
    if (!imageRect) return;
    const SIZE image = images ? images[state == 1 ? 0 : 1] : SIZE{0, 0};
    *imageRect = RECT{};
    if (!CenterRectInRect(imageRect, image.cx, image.cy, button)) *imageRect = RECT{};
}

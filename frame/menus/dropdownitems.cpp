/*
 * Runs the bar buttons that open a pop-up, each with an optional content object that the item
 * owns. On a split face IsOnArrow sorts the mouse input: the arrow part goes to the pop-up item's
 * handling, the rest to the button's own command. Style bits make the constructor add tear-off and
 * grip children, and OpenPopup replaces the grip once the pop-up's placement is known. The grip
 * reaches the content through QueryItem, which offers that face only while there is content.
 */
#include "frame/menus/dropdownitems.h"

#include "frame/controls/glyphitems.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/popupowner.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/win/message.h"

#include <algorithm>

namespace QelDropDownImpl {

constexpr int kTearOffCommand = 24194;
constexpr int kGripCommand = 24196;
constexpr int kGripBothCommand = 24197;
constexpr int kDropDownTearOffType = 18;
constexpr int kGripType = 37;

int DropDownMetric(int id)
{
    return QelGetSkinManager().GetMetric(id);
}

} // namespace QelDropDownImpl

using namespace QelDropDownImpl;

CQelSplitDropDownItem::CQelSplitDropDownItem(const CQelCommandInfo& info) : CQelPopupItem(info)
{
    SetBit(kDropDownArrow, true);
    SetBit(kSplitDropDown, (GetStyle() & QEL_DROPDOWN_SPLIT) != 0);
}

// The arrow part is a strip at the right end in a menu or horizontal bar and at the bottom in a
// vertical one: with a right edge of 100 and a width of 12 it begins at 88. Large faces instead
// give the arrow everything past a skin distance from the left (collapsed) or from the top.
bool CQelSplitDropDownItem::IsOnArrow(int x, int y)
{
    if (!IsSplitDropDown()) return false;
    if (x == 0 && y == 0) return true;
    IQelFrameBar* bar = GetOwnerBar();
    const int width = DropDownMetric(bar && bar->GetBarKind() == QEL_BAR_MENUTABBAR ? 0x10052 : 0x10005);
    RECT r = GetItemRect();
    if (IsLargeCollapsed()) {
        r.left += DropDownMetric(0x1002B);
    } else if (IsLarge()) {
        r.top += DropDownMetric(0x1002C);
    } else if (IsMenuMode() || !bar || bar->IsHorizontal()) {
        r.left = r.right - width;
    } else {
        r.top = r.bottom - width;
    }
    return PointInItemRect(r, POINT{x, y});
}

bool CQelSplitDropDownItem::OnMouseMove(const CQelFrameItemMsg& msg)
{
    const bool result = CQelPopupItem::OnMouseMove(msg);
    // Any message other than a move with its point on the arrow clears the mark, so it can't
    // outlast the mouse.
    SetMarked(msg.message == WM_MOUSEMOVE && msg.hasPoint && IsOnArrow(msg.x, msg.y), true);
    return result;
}

bool CQelSplitDropDownItem::OnMouseButton(const CQelFrameItemMsg& msg)
{
    // A message without a point, or with (0, 0), can't aim at a part of the face, so it goes to
    // the pop-up item's handling.
    const bool origin = !msg.hasPoint || (msg.x == 0 && msg.y == 0);
    if (IsSplitDropDown() && !origin && !IsOnArrow(msg.x, msg.y)) {
        // The command part: a latch button when it has a command of its own.
        if (GetLatchedCommand()) return CQelLatchButtonItem::OnMouseButton(msg);
        return CQelFrameCtrlItem::OnMouseButton(msg);
    }
    return CQelPopupItem::OnMouseButton(msg);
}

SIZE CQelSplitDropDownItem::GetContentExtent()
{
    if (!m_contentObject) return SIZE{0, 0};
    SIZE size{};
    if (!m_contentObject->GetSize(&size)) return SIZE{100, 100};
    return size;
}

bool CQelSplitDropDownItem::ReleaseContent()
{
    return m_contentObject ? m_contentObject->Release() : true;
}

bool CQelSplitDropDownItem::CanOpen()
{
    IQelFrameBar* bar = FindOwnerBar();
    if (!bar || bar->GetBarId() != 0x5C00) return true;
    const int type = GetItemType();
    // On bar 0x5C00 only types 12 and 17 without content open; a type 40 item is refused there.
    return !(m_contentObject || (type != 17 && type != 12));
}

CQelDropDownItem::CQelDropDownItem(const CQelCommandInfo& info) : CQelSplitDropDownItem(info)
{
    const DWORD style = GetStyle();
    // The tear-off goes in before the image-or-text pass, which skips it, and the grips go in
    // after the pass, so it changes none of them.
    if (style & QEL_DROPDOWN_TEAROFF)
        InsertChild(ChildPtr(CreateFrameCtrlItemForCommand(kTearOffCommand, kDropDownTearOffType)), 0);
    if (style & QEL_DROPDOWN_IMAGE_OR_TEXT)
        for (int i = 0; i < GetChildCount(); ++i) {
            CQelFrameCtrlItem* child = GetChildAt(i);
            if (child->GetItemType() == kDropDownTearOffType) continue;
            // Index 0 counts as no image, so such a child shows its text only.
            const bool image = child->GetImageIndex() > 0;
            child->SetRuzuText(!image);
            child->SetRuzuImage(image);
        }
    if (style & QEL_DROPDOWN_GRIP)
        InsertChild(ChildPtr(CreateFrameCtrlItemForCommand(kGripCommand, kGripType)), -1);
    if (style & QEL_DROPDOWN_GRIP_BOTH)
        InsertChild(ChildPtr(CreateFrameCtrlItemForCommand(kGripBothCommand, kGripType)), -1);
}

bool CQelDropDownItem::QueryItem(int kind, void** out)
{
    // Each face has its own address within the object, so the pointer is converted before it
    // becomes void, and the caller must cast back to exactly this face. A null out only asks
    // whether the kind is supported.
    if (kind == 17) {
        if (out) *out = static_cast<IQelFrameDropDownHost*>(this);
        return true;
    }
    if (kind == QEL_QUERY_GRIP_SIZABLE && m_contentObject) {
        if (out) *out = static_cast<IQelGripSizable*>(this);
        return true;
    }
    return CQelSplitDropDownItem::QueryItem(kind, out);
}

// A press on an enabled tear-off child goes to that child first; if it declines, the press is
// handled like any other.
bool CQelDropDownItem::OnPopupMouseButton(const CQelFrameItemMsg& msg)
{
    CQelFrameCtrlItem* hot = GetHotChild();
    if (msg.message == WM_LBUTTONDOWN && hot && hot->GetItemType() == kDropDownTearOffType &&
        !hot->IsDisabled())
        if (hot->OnMouseButton(msg)) return true;
    return CQelSplitDropDownItem::OnPopupMouseButton(msg);
}

bool CQelDropDownItem::OpenPopup(const CQelFrameItemMsg& msg)
{
    if (!CQelSplitDropDownItem::OpenPopup(msg)) return false;
    const DWORD style = GetStyle();
    if (!(style & (QEL_DROPDOWN_GRIP | QEL_DROPDOWN_GRIP_BOTH)) || !GetPopup()) return true;
    const int command = (style & QEL_DROPDOWN_GRIP_BOTH) ? kGripBothCommand : kGripCommand;
    const DWORD placement = GetPopup()->GetPlacement();
    // The grip sits at the pop-up's edge away from the button.
    if (CQelFrameCtrlItem* old = FindChildById(command)) RemoveChild(old);
    ChildPtr grip(CreateFrameCtrlItemForCommand(command, kGripType));
    if (!grip) return true;
    grip->SetSizeValid(false);
    CQelFrameCtrlItem* placed = InsertChild(std::move(grip), (placement & 0x20) ? 0 : -1);
    void* face = nullptr;
    if (placed && placed->QueryItem(kGripType, &face) && face)
        static_cast<CQelSizeGripItem*>(placed)->SetPositionFlags(placement);
    // The cached size dates from before the grip was exchanged, so it is dropped before the list,
    // the layout and the window are brought up to date.
    SetSizeValid(false);
    RebuildDisplayList();
    LayoutPopupContent();
    GetPopup()->Resize();
    return true;
}

bool CQelDropDownItem::GetGripSize(SIZE* size)
{
    return m_contentObject && size && m_contentObject->GetSize(size);
}

void CQelDropDownItem::ForwardToContent(int a, int b)
{
    if (m_contentObject) m_contentObject->ResizeContent(a, b);
}

SIZE* CQelDropDownItem::ForwardValueToContent(SIZE* size)
{
    if (m_contentObject && size) m_contentObject->GetMinSize(size);
    return size;
}

SIZE CQelDropDownItem::GetGripMinSize()
{
    // The grip never makes the content smaller than it says it can be.
    SIZE minimum{1, 1};
    // Without content, or without a minimum from it, 1 by 1 stays. A reported 0 by 40 becomes 1 by
    // 40.
    ForwardValueToContent(&minimum);
    return SIZE{std::max<LONG>(minimum.cx, 1), std::max<LONG>(minimum.cy, 1)};
}

CQelArrowlessDropDownItem::CQelArrowlessDropDownItem(const CQelCommandInfo& info) : CQelDropDownItem(info)
{
    SetBit(kDropDownArrow, false);
}

bool CQelArrowlessDropDownItem::QueryItem(int kind, void** out)
{
    if (kind == 40) {
        if (out) *out = this;
        return true;
    }
    return CQelDropDownItem::QueryItem(kind, out);
}

SIZE CQelArrowlessDropDownItem::CalcSize()
{
    if (GetFlags() & kSizeValid) return m_size;
    SIZE size = CQelDropDownItem::CalcSize();
    size.cx = std::max<LONG>(size.cx, 62);
    size.cy = std::max<LONG>(size.cy, 26);
    // Stored after the minimum is applied, so later calls return the raised size: 40 by 30 becomes
    // 62 by 30.
    m_size = size;
    SetBit(kSizeValid, true);
    return m_size;
}

int CQelContentDropDownItem::PlaceContent(HWND window)
{
    CreateContent();
    if (!m_contentObject) return 0;
    const RECT margin = GetPopupMargins();
    SIZE size{};
    if (!m_contentObject->GetSize(&size)) {
        // Content that can't tell its size is dropped, so that GetContentExtent then answers 0 by
        // 0 and not its 100 by 100 fallback.
        m_contentObject.reset();
        return 0;
    }
    // With left and top margins of 3 and a size of 200 by 100, the content covers (3, 3) to (203,
    // 103).
    return m_contentObject->Place(
        window, RECT{margin.left, margin.top, margin.left + size.cx, margin.top + size.cy}, true);
}

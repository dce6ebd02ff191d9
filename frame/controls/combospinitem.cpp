/*
 * Hosts the combo-spin control as a command bar item. The constructor unpacks the command's
 * descriptor into the control's height, editing mode, units and images, then registers the item
 * with the default unit manager unless its unit is fixed. Later unit changes arrive through
 * OnValueChanged, and the destructor ends the registration. The rest answers interface queries,
 * computes a cached size for the bar's layout, and places the control when the item is drawn.
 */
#include "frame/controls/combospinitem.h"

#include "frame/controls/imagelist.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/textcontrol.h"

namespace QelComboSpinItemImpl {

// The first five are bits of the descriptor's param[3]; kStatusEditable is a status bit set on the
// control itself.
constexpr uint32_t kEditable = 0x2;
constexpr uint32_t kOwnerDrawn = 0x20;
constexpr uint32_t kNotifyDropFocus = 0x40;
constexpr uint32_t kSecondStyle = 0x80;
constexpr uint32_t kShowCaption = 0x100;
constexpr DWORD kStatusEditable = 0x10000000;

} // namespace QelComboSpinItemImpl

CQelComboSpinItem::CQelComboSpinItem(const CQelCommandInfo& info)
    : CQelHostedCtrlItem(info), m_ctrl(std::make_unique<CQelFrameComboSpinCtrl>(this, this))
{
    using namespace QelComboSpinItemImpl;
    const QelCtrlItemDesc* desc = GetDesc();
    const uint32_t flags = desc ? desc->param[3] : 0;
    // This height serves both the list and the control's rectangle; without a positive cy the
    // existing m_createHeight stays.
    if (desc && desc->cy > 0) m_createHeight = int(desc->cy);
    m_ctrl->SetListHeight(m_createHeight);
    m_ctrl->Control().SetRect(RECT{0, 0, desc ? desc->cx : 0, m_createHeight});
    // Typed values unless the descriptor makes the box a list only.
    const bool editable = !desc || (flags & kEditable) != 0 || (desc->param[1] & 0xF) != 3;
    m_ctrl->SetEditable(editable);
    if (editable) m_ctrl->ModifyStatus(0, kStatusEditable);
    const uint32_t init = desc ? desc->param[4] : 0;
    // The low half is the unit and the high half the override: 0x00030001 gives points overridden
    // by centimetres, and the box shows centimetres. Numbers above 9 become 0. There is no
    // position yet, so nothing is converted.
    m_ctrl->ComboSpinInit(int(init & 0xFFFF) <= 9 ? int(init & 0xFFFF) : 0, false);
    m_ctrl->SetUnitOverride(int(init >> 16) <= 9 ? int(init >> 16) : 0);
    // The image list: the bitmap resource in the low half of param[0] (0
    // or -1: none), images as wide as the low half of param[2], whose high
    // half is the edit part's image and the entries' default image.
    if (desc && desc->param[0] != 0 && int(desc->param[0]) != -1 && desc->param[2] != 0) {
        const int width = int(SHORT(LOWORD(desc->param[2])));
        // The cast to SHORT keeps the sign, so a half of 0xFFFF becomes -1 rather than 65535.
        const int image = int(SHORT(HIWORD(desc->param[2])));
        if (std::unique_ptr<CQelImageList> list =
                CQelImageList::LoadResource(int(LOWORD(desc->param[0])), width, 0xFFFFFF)) {
            // Taken before the move, after which list is null. Moving the unique_ptr does not move
            // the list itself, so the address stays good for the default entry image.
            const CQelImageList* kept = list.get();
            m_ctrl->SetImageList(std::move(list), image, (flags & kOwnerDrawn) != 0);
            m_ctrl->SetDefaultEntryImage(kept, image);
        }
    }
    m_ctrl->SetNotifyDropListFocusChange((flags & kNotifyDropFocus) != 0);
    if (flags & kSecondStyle) m_ctrl->SetComboSpinStyle(2);
    if (flags & kShowCaption) SetRuzuText(true);
    // Runs after the descriptor's units are applied, so the default replaces the plain unit; an
    // override still decides what the box shows.
    if (FollowsDefaultUnit()) {
        m_ctrl->ComboSpinInit(GetDefaultUnitManager().GetUnit(), true);
        GetDefaultUnitManager().AddListener(this);
    }
}

CQelComboSpinItem::~CQelComboSpinItem()
{
    // Done even for items with a fixed unit, where it has no effect. A pointer left behind would
    // be called at the next unit change.
    GetDefaultUnitManager().RemoveListener(this);
}

bool CQelComboSpinItem::FollowsDefaultUnit() const
{
    const QelCtrlItemDesc* desc = GetDesc();
    return !desc || !(desc->param[3] & QEL_COMBOSPIN_FIXED_UNIT);
}

void CQelComboSpinItem::OnValueChanged(void* source, int value)
{
    // The default unit manager sends a null source; a value from any other source is not a unit
    // and is ignored.
    if (source || !FollowsDefaultUnit()) return;
    m_ctrl->ComboSpinInit(value, true);
}

HRESULT CQelComboSpinItem::QueryInterface(REFIID riid, void** ppv)
{
    const HRESULT own = m_ctrl->QueryOwnInterface(riid, ppv);
    // A null ppv also ends here with E_POINTER, so the base class is asked only about interfaces
    // the control does not know.
    if (own != E_NOINTERFACE) return own;
    return CQelFrameCtrlItem::QueryInterface(riid, ppv);
}

// The result travels as a void pointer, so the caller must cast it back to exactly the type stored
// for that kind. No reference is added.
bool CQelComboSpinItem::QueryItem(int kind, void** out)
{
    if (!out) return false;
    *out = nullptr;
    if (kind == QEL_QUERY_SELF) {
        *out = static_cast<CQelFrameCtrlItem*>(this);
        return true;
    }
    if (kind == QEL_ITEM_COMBOSPIN) {
        *out = static_cast<IQelComboSpinItemFace*>(this);
        return true;
    }
    return false;
}

SIZE CQelComboSpinItem::CalcSize()
{
    // The cached size is returned until the kSizeValid bit is cleared, so a change to text or
    // image shows in the layout only after that.
    if (m_state & kSizeValid) return m_size;
    const int w4 = 4 * GetImageCellWidth(this);
    const int cellHeight = GetImageCellHeight(this);
    const bool horizontal = IsHorizontalLayout();
    SIZE size{};
    if (GetDesc()) {
        const SIZE def = GetDefaultSize();
        // Only the width comes from the default size, and only in a horizontal layout; the height
        // is the image cell's.
        size = horizontal ? SIZE{def.cx < 1 ? w4 : def.cx, cellHeight} : SIZE{w4, cellHeight};
    } else {
        if (IsRuzuText()) size = QelMeasureUiText(GetDrawText().GetString(), QEL_FONT_BAR, QEL_DT_SINGLELINE);
        if (horizontal) {
            if (size.cx == 0) size.cx = 50;
            size.cy = cellHeight;
            // With text 30 wide, an image and cells 16 wide, the width is 30 + 64 = 94 before
            // padding. An item showing no text gets the extra room even without an image.
            if (IsRuzuImage() || !IsRuzuText()) size.cx += w4;
        } else {
            if (size.cy == 0) size.cy = 50;
            size.cx = w4;
            // Room for the image: a column as wide as an image cell.
            if (IsRuzuImage() || !IsRuzuText()) {
                size.cy += w4;
                size.cx = cellHeight;
            }
        }
    }
    // Added after both branches and before caching, so m_size already includes the padding and
    // callers must not add it again.
    const RECT padding = GetItemPadding();
    size.cx += padding.left + padding.right;
    size.cy += padding.top + padding.bottom;
    m_size = size;
    SetBit(kSizeValid, true);
    return m_size;
}

void CQelComboSpinItem::SetItemRect(const RECT& rect)
{
    CQelFrameCtrlItem::SetItemRect(rect);
    FollowItemRect();
}

void CQelComboSpinItem::Draw(CHDrawCtx& ctx)
{
    // When the item is drawn as a button or label, the control is not placed.
    if (DrawButtonOrLabel(ctx)) return;
    PlaceControl(GetControlRect());
}

bool CQelComboSpinItem::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    if (HandleWidthDragMouse(msg)) return true;
    // Returning true marks the message as handled. Only an item on a vertical bar outside menu
    // mode passes it to the base class; without an owner bar it ends here too.
    if (IsMenuMode() || !m_ownerBar || m_ownerBar->IsHorizontal()) return true;
    return CQelFrameCtrlItem::OnMouseMessage(msg);
}

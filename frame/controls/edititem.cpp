/*
 * Sizes and places a text box that lives as an item on a bar or in a menu. CalcSize reserves the
 * room, and Draw then moves the control into GetEditRect or, on a vertical bar, hides it and
 * leaves the base item's drawing. Clicks reach the control first and the base item only on a
 * vertical bar.
 */
#include "frame/controls/edititem.h"

#include "platform/ui/skin.h"
#include "platform/win/message.h"

CQelEditItem::CQelEditItem(const CQelCommandInfo& info)
    : CQelHostedCtrlItem(info), m_edit(std::make_unique<CQelFrameEditCtrl>(this, this))
{
    // Created hidden, without a window, until the item is shown somewhere.
    m_edit->Control().SetRect(RECT{0, 0, 100, 0});
}

CQelEditItem::~CQelEditItem() = default;

// The control answers first; only E_NOINTERFACE passes on to the item, so a null ppv ends here
// with E_POINTER.
HRESULT CQelEditItem::QueryInterface(REFIID riid, void** ppv)
{
    const HRESULT own = m_edit->QueryOwnInterface(riid, ppv);
    if (own != E_NOINTERFACE) return own;
    return CQelFrameCtrlItem::QueryInterface(riid, ppv);
}

bool CQelEditItem::QueryItem(int kind, void** out)
{
    if (!out) return false;
    *out = nullptr;
    if (kind == QEL_QUERY_SELF) {
        *out = static_cast<CQelFrameCtrlItem*>(this);
        return true;
    }
    if (kind == QEL_ITEM_EDIT) {
        *out = static_cast<IQelEditItemFace*>(this);
        return true;
    }
    return false;
}

SIZE CQelEditItem::CalcSize()
{
    const bool vertical = !IsMenuMode() && m_ownerBar && !m_ownerBar->IsHorizontal();
    if ((GetStyle() & QEL_EDIT_LABELLED) || vertical) return CQelFrameCtrlItem::CalcSize();
    if (m_state & kSizeValid) return m_size;
    const QelCtrlItemDesc* desc = GetDesc();
    const int width = desc && desc->cx > 0 ? int(desc->cx) : QEL_EDIT_DEFAULT_WIDTH;
    m_size = SIZE{width, GetImageCellHeight(this)};
    SetBit(kSizeValid, true);
    return m_size;
}

RECT CQelEditItem::GetEditRect()
{
    const RECT& r = m_itemRect;
    // A labelled item of 150 by 22 at the origin gives a box from 52, 2 to 140, 20.
    if (GetStyle() & QEL_EDIT_LABELLED)
        return RECT{r.left + 52, r.top + 2, r.left + 52 + (r.right - r.left - 62),
                    r.top + 2 + (r.bottom - r.top - 4)};
    const int height = QelSkinMetric(0x10002);
    const int itemHeight = int(r.bottom - r.top);
    // Without a usable skin height, or in too low an item, the box fills the whole item.
    if (height <= 0 || itemHeight < height) return r;
    const int top = int(r.top) + (itemHeight - height) / 2;
    return RECT{r.left, top, r.right, top + height};
}

void CQelEditItem::Draw(CHDrawCtx& ctx)
{
    const bool vertical = !IsMenuMode() && m_ownerBar && !m_ownerBar->IsHorizontal();
    if (GetStyle() & QEL_EDIT_LABELLED) {
        CQelFrameCtrlItem::Draw(ctx);
        if (vertical) {
            HideControl();
            return;
        }
    } else if (vertical) {
        HideControl();
        CQelFrameCtrlItem::Draw(ctx);
        return;
    }
    PlaceControl(GetEditRect());
}

bool CQelEditItem::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    if (msg.message == WM_LBUTTONDOWN) {
        m_edit->OnMouseEvent(WM_LBUTTONDOWN);
        // OnMouseEvent selects only on gaining focus; this also selects all in a box that already
        // has it.
        m_edit->Control().SetSel(0, -1);
    }
    if (IsMenuMode() || !m_ownerBar || m_ownerBar->IsHorizontal()) return true;
    return CQelFrameCtrlItem::OnMouseMessage(msg);
}

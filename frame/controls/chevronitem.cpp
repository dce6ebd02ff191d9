#include "frame/controls/chevronitem.h"

#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"

#include <algorithm>

CQelBarChevronItem::CQelBarChevronItem(const CQelCommandInfo& info) : CQelFrameCtrlItem(info)
{
    SetBit(kRuzuImage, false);
    SetBit(kRuzuText, false);
}

bool CQelBarChevronItem::QueryItem(int kind, void** out)
{
    if (kind == QEL_QUERY_OVERFLOW && out) {
        *out = static_cast<IQelOverflowList*>(this);
        return true;
    }
    return CQelFrameCtrlItem::QueryItem(kind, out);
}

SIZE CQelBarChevronItem::CalcSize()
{
    if (m_state & kSizeValid) return m_size;
    // Narrow along the bar, as thick as a button across it.
    const int across = QelSkinMetric(0x10009);
    const int along = std::max(QelSkinMetric(0x10018) - 2, 8);
    m_size = IsHorizontalLayout() ? SIZE{along, across} : SIZE{across, along};
    SetBit(kSizeValid, true);
    return m_size;
}

void QelDrawChevronGlyph(CHDrawCtx& ctx, const RECT& rect, DWORD state, bool horizontal)
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    skin.DrawPart(ctx, kSkinPartButton, rect, state);
    // Two small arrow heads pointing past the bar's end.
    const COLORREF color = skin.GetColor((state & QEL_SKIN_DISABLED) ? kSkinDisabledText : kSkinText);
    const int cx = int(rect.left + rect.right) / 2;
    const int cy = int(rect.top + rect.bottom) / 2;
    for (int k = 0; k < 2; ++k) {
        if (horizontal) {
            const int x = cx - 3 + k * 4;
            ctx.Line(x, cy - 3, x + 2, cy, color, 1);
            ctx.Line(x + 2, cy, x, cy + 3, color, 1);
        } else {
            const int y = cy - 3 + k * 4;
            ctx.Line(cx - 3, y, cx, y + 2, color, 1);
            ctx.Line(cx, y + 2, cx + 3, y, color, 1);
        }
    }
}

void CQelBarChevronItem::Draw(CHDrawCtx& ctx)
{
    if (!ctx.NeedsDrawing(m_itemRect)) return;
    QelDrawChevronGlyph(ctx, m_itemRect, GetDrawState(), IsHorizontalLayout());
}

bool CQelBarChevronItem::Execute(const CQelFrameItemMsg& msg)
{
    // The hidden items are reached through the bar's keyboard mode and, once
    // the frame has pop-up lists, through the list this item keeps; the
    // click itself runs no command.
    (void)msg;
    return true;
}

void CQelBarChevronItem::Reset(IQelFrameBar* bar)
{
    m_overflowBar = bar;
    m_overflow.clear();
}

void CQelBarChevronItem::Add(CQelFrameCtrlItem* item)
{
    if (item && std::find(m_overflow.begin(), m_overflow.end(), item) == m_overflow.end())
        m_overflow.push_back(item);
}

void CQelBarChevronItem::Remove(CQelFrameCtrlItem* item)
{
    m_overflow.erase(std::remove(m_overflow.begin(), m_overflow.end(), item), m_overflow.end());
}

void CQelBarChevronItem::SetNothingOverflows()
{
    m_overflow.clear();
}

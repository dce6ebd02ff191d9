// The measure and look of one entry of a menu.
#include "frame/menus/popupitem.h"

#include "frame/menus/popupitemimpl.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"

#include <algorithm>

using namespace QelPopupItemImpl;

// ---------------------------------------------------------------------------
// Menu entries

SIZE QelMeasureMenuEntry(CQelFrameCtrlItem* item)
{
    if (!item) return SIZE{0, 0};
    if (IsSeparator(item)) return SIZE{16, 7};
    if (item->QueryItem(QEL_QUERY_SELF_DRAWN_ENTRY, nullptr)) return item->CalcMenuItemSize();
    const int row = std::max(PopupMetric(0x1000A), 22);
    // The image column, at least 24 wide, is computed the same way in QelDrawMenuEntry; a change
    // here must be made there too.
    const int column = std::max(PopupMetric(0x10006), 16) + 8;
    SIZE text = QelMeasureUiText(item->GetText(), QEL_FONT_BAR, QEL_DT_SINGLELINE);
    int width = column + int(text.cx) + 12;
    const WCHAR* accel = item->GetSecondaryText();
    // The secondary text is measured without prefix handling, just as it is drawn, so an ampersand
    // in it counts as a character.
    if (accel && *accel) width += 24 + int(QelMeasureUiText(accel, QEL_FONT_BAR, QEL_DT_NOPREFIX).cx);
    width += 20; // the submenu arrow's column, kept for every entry
    // With a column of 24, a caption 50 wide gives 24 + 50 + 12 + 20 = 106, and a secondary text
    // 40 wide makes it 170. Text 20 high needs 28, which is used unless the skin's row is higher.
    return SIZE{width, std::max<LONG>(row, text.cy + 8)};
}

void QelDrawMenuEntry(CHDrawCtx& ctx, CQelFrameCtrlItem* item)
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    const RECT r = item->GetItemRect();
    if (!ctx.NeedsDrawing(r)) return;
    // A self-drawn entry also paints its own hot face and tick, so nothing below may run for it.
    if (item->QueryItem(QEL_QUERY_SELF_DRAWN_ENTRY, nullptr)) {
        item->Draw(ctx);
        return;
    }
    const int column = std::max(PopupMetric(0x10006), 16) + 8;
    if (IsSeparator(item)) {
        const LONG y = (r.top + r.bottom) / 2;
        ctx.Line(r.left + column, y, r.right - 4, y, skin.GetColor(kSkinSeparator));
        return;
    }
    const bool disabled = item->IsDisabled();
    const bool hot = item->IsHot() && !disabled;
    if (hot) {
        const RECT face{r.left + 1, r.top, r.right - 1, r.bottom};
        ctx.FillRect(face, skin.GetColor(kSkinHotFace));
        ctx.FrameRect(face, skin.GetColor(kSkinHotBorder));
    }
    const COLORREF color = skin.GetColor(disabled ? kSkinDisabledText : hot ? kSkinHotText : kSkinText);
    const RECT cell{r.left, r.top, r.left + column, r.bottom};
    QelStripImage image;
    // The tick takes the image's place, so a checked entry shows no image.
    if (item->IsChecked()) {
        // A tick in the image column.
        const LONG cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
        ctx.Line(cx - 4, cy, cx - 1, cy + 3, color, 2);
        ctx.Line(cx - 1, cy + 3, cx + 4, cy - 3, color, 2);
    } else if (item->IsRuzuMenuImage() && item->GetImage(item->GetDrawState(), image)) {
        RECT place{};
        const int size = std::max(PopupMetric(0x10006), 16);
        if (CenterRectInRect(&place, size, size, cell)) ctx.DrawImage(image, place, disabled);
    }
    const int arrow = 20;
    // Caption and secondary text share this rectangle, one at the left and one at the right; the
    // 24 added in QelMeasureMenuEntry keeps them apart.
    RECT textRect{r.left + column + 4, r.top, r.right - arrow, r.bottom};
    ctx.DrawText(item->GetText(), textRect, QEL_FONT_BAR, QEL_DT_SINGLELINE | QEL_DT_VCENTER, color);
    const WCHAR* accel = item->GetSecondaryText();
    if (accel && *accel)
        ctx.DrawText(accel, textRect, QEL_FONT_BAR,
                     QEL_DT_SINGLELINE | QEL_DT_VCENTER | QEL_DT_RIGHT | QEL_DT_NOPREFIX, color);
    if (CQelPopupItem::IsSubmenuType(item) && !item->IsSplitDropDown()) {
        const LONG cx = r.right - arrow / 2 - 2, cy = (r.top + r.bottom) / 2;
        // For a right edge of 200 and a row from 0 to 22 the centre is (188, 11) and the tip lies
        // at (190, 11).
        const POINT tip[3] = {{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}};
        ctx.FillPolygon(tip, 3, color);
    }
}

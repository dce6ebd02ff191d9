// Measuring and painting of the control-item base: every size comes from
// the skin's metrics and the bar font, every pixel from the skin's painters.
#include "frame/controls/ctrlitem.h"

#include "frame/core/frameutils.h"
#include "frame/core/stores/imageset.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"

#include <algorithm>

namespace QelCtrlItemDrawImpl {

int Metric(int id)
{
    return QelGetSkinManager().GetMetric(id);
}

// A null bar gives false, so an item that stands on no bar is measured with the metrics of the
// remaining bar kinds.
bool IsKind2Or5(IQelFrameBar* bar)
{
    if (!bar) return false;
    const int kind = bar->GetBarKind();
    return kind == QEL_BAR_MENUBAR || kind == QEL_BAR_MENUTABBAR;
}

// Chooses between the two row heights in CalcMenuItemSize. Both the parent's type and its style
// bit 0x100000 must match; an item without a parent is an ordinary row.
bool IsGalleryParent(CQelFrameCtrlItem* parent)
{
    if (!parent) return false;
    const int type = parent->GetItemType();
    return (type == 23 || type == 17 || type == 40) && (parent->GetStyle() & 0x100000);
}

} // namespace QelCtrlItemDrawImpl

// Accepts a null item, which counts as neither large nor on a bar of kind 2 or 5. The width is the
// second of the skin's pair of metrics; GetImageCellHeight passes the same two flags to read the
// first.
int GetImageCellWidth(CQelFrameCtrlItem* item)
{
    return FrameSkinMetricSecond(item && QelCtrlItemDrawImpl::IsKind2Or5(item->GetOwnerBar()),
                                 item && item->IsLarge());
}

int GetImageCellHeight(CQelFrameCtrlItem* item)
{
    return FrameSkinMetricFirst(item && QelCtrlItemDrawImpl::IsKind2Or5(item->GetOwnerBar()),
                                item && item->IsLarge());
}

// With a null or empty text it returns false and leaves size untouched, so callers must zero their
// SIZE beforehand. Negative measurements are clamped to 0 to keep them from shrinking the sums
// built on them.
bool MeasureItemText(const WCHAR* text, SIZE* size, bool horizontal, bool emphasized)
{
    if (!text || !*text || !size) return false;
    UINT flags = QEL_DT_SINGLELINE | QEL_DT_CALCRECT;
    if (emphasized) flags |= QEL_DT_EMPHASIZED;
    if (!horizontal) flags |= QEL_DT_VERTICAL;
    const SIZE measured = QelMeasureUiText(text, horizontal ? QEL_FONT_BAR : QEL_FONT_BAR_VERTICAL, flags);
    size->cx = std::max<LONG>(measured.cx, 0);
    size->cy = std::max<LONG>(measured.cy, 0);
    return true;
}

// Returns false and leaves out unchanged when the inner size doesn't fit; Draw then shows no
// picture. The odd pixel goes to the right or bottom: 16 by 16 in a 23 by 22 rectangle at the
// origin gives left 3, top 3, right 19, bottom 19.
bool CenterRectInRect(RECT* out, int width, int height, const RECT& outer)
{
    const LONG w = outer.right - outer.left, h = outer.bottom - outer.top;
    if (!out || w < width || h < height) return false;
    out->left = outer.left + (w - width) / 2;
    out->top = outer.top + (h - height) / 2;
    out->right = out->left + width;
    out->bottom = out->top + height;
    return true;
}

// The right and bottom edges are outside, so a point on the border of two adjoining items belongs
// to just one of them, and an empty rectangle contains no point.
bool PointInItemRect(const RECT& rect, POINT point)
{
    return rect.left <= point.x && rect.top <= point.y && point.x < rect.right && point.y < rect.bottom;
}

// Reads kNameForPicture, which CalcSize decides, so that bit must be up to date before this is
// called. An item whose descriptor fixes a size gets no padding. A shown picture suppresses the
// leading side, since its cell already has room around the image; the trailing side stays.
RECT CQelFrameCtrlItem::GetItemPadding()
{
    using QelCtrlItemDrawImpl::Metric;
    RECT padding{};
    const QelCtrlItemDesc* desc = m_info.desc;
    if (desc && (desc->cx > 0 || desc->cy > 0)) return padding;
    const bool named = (m_state & kNameForPicture) != 0;
    const bool image = IsRuzuImage() && !named;
    if (IsRuzuText() || !image) {
        const bool kind2or5 = QelCtrlItemDrawImpl::IsKind2Or5(m_ownerBar);
        if (IsHorizontalLayout()) {
            // Half the difference of the two metrics goes on each side: 22 and 16 give 3.
            const int d = kind2or5 ? Metric(0x10030) : (Metric(0x10008) - Metric(0x10006)) / 2;
            if (!image) padding.left += d;
            padding.right += d;
        } else {
            // On a menu bar a quarter of the difference is added to the half: 22 and 16 give 3 + 1
            // = 4.
            int d = (Metric(0x10008) - Metric(0x10007)) / 2;
            if (m_ownerBar && m_ownerBar->GetBarKind() == QEL_BAR_MENUBAR)
                d += (Metric(0x10008) - Metric(0x10007)) / 4;
            if (!image) padding.top += d;
            padding.bottom += d;
        }
    }
    if (desc && (desc->type == 26 || desc->type == 27)) padding.right += 2;
    return padding;
}

// The result is cached in m_size until kSizeValid is cleared, so a change of text, picture or
// layout has no effect on the size while that bit stays set. The length along the bar is summed
// from text, picture cell, arrow and padding; the extent across it comes from the cell height.
SIZE CQelFrameCtrlItem::CalcSize()
{
    using QelCtrlItemDrawImpl::Metric;
    if (m_state & kSizeValid) return m_size;
    const bool horizontal = IsHorizontalLayout();
    if (IsLarge() && !IsLargeCollapsed()) {
        // A large item returns from this branch, so neither arrow room nor padding is added to it.
        const RECT margins = QelGetWindowMetricsMargins(30);
        m_size.cx = Metric(0x1002B);
        m_size.cy = Metric(0x1002D) - margins.top - margins.bottom - Metric(0x1002F);
        // As wide as its caption when that is wider than the picture's cell.
        SIZE text{};
        if (IsRuzuText() && MeasureItemText(GetText(), &text, true, (m_state & kEmphasized) != 0))
            m_size.cx = std::max(m_size.cx, text.cx);
        SetBit(kSizeValid, true);
        return m_size;
    }
    const QelCtrlItemDesc* desc = m_info.desc;
    if (desc && (desc->cx > 0 || desc->cy > 0)) {
        // The descriptor's cx is the length along the bar, so it becomes the height on a vertical
        // one: cx 80 with a cell height of 22 gives 80 by 22, or 22 by 80. Without a cx the
        // picture cell's width stands in.
        const int a = desc->cx >= 1 ? desc->cx : GetImageCellWidth(this);
        if (horizontal)
            m_size = SIZE{a, GetImageCellHeight(this)};
        else
            m_size = SIZE{GetImageCellHeight(this), a};
    } else {
        m_size = SIZE{0, 0};
        // A button of a picture alone that has no picture shows its name:
        // an empty face would be a gap with a tooltip. The image sets keep
        // their empty cell first: a command without a picture of its own
        // gets that one.
        QelStripImage picture;
        const int type = GetItemType();
        const bool named = m_ownerBar && m_ownerBar->GetBarKind() == QEL_BAR_TOOLBAR && !IsMenuStyle() &&
                           (type == 0 || type == QEL_ITEM_PLAIN || type == QEL_ITEM_LATCH_BUTTON) &&
                           IsRuzuImage() && !IsRuzuText() && GetText() && *GetText() &&
                           (!GetImage(0, picture) || picture.index <= 0);
        // Must be stored before GetItemPadding runs below, because the padding depends on it; Draw
        // reads it later to put the name in the picture's place.
        SetBit(kNameForPicture, named);
        const bool text = IsRuzuText() || named;
        if (text) MeasureItemText(GetText(), &m_size, horizontal, (m_state & kEmphasized) != 0);
        // An item that shows neither text nor picture still takes one cell, so it doesn't collapse
        // to nothing.
        if ((IsRuzuImage() && !named) || !text) {
            if (horizontal)
                m_size.cx += GetImageCellWidth(this);
            else
                m_size.cy += GetImageCellWidth(this);
        }
        // Replaces the measured extent across the bar, so items with and without text line up at
        // one height.
        if (horizontal)
            m_size.cy = GetImageCellHeight(this);
        else
            m_size.cx = GetImageCellHeight(this);
    }
    if (m_state & (kDropDownArrow | kSplitDropDown)) {
        if (horizontal)
            m_size.cx += Metric(0x10005);
        else
            m_size.cy += Metric(0x10005);
    }
    // For a horizontal item with a 23 wide cell, 40 of text, 11 of arrow and 3 of right padding,
    // the width is 23 + 40 + 11 + 3 = 77.
    const RECT padding = GetItemPadding();
    m_size.cx += padding.left + padding.right;
    m_size.cy += padding.top + padding.bottom;
    SetBit(kSizeValid, true);
    return m_size;
}

// Has its own cache and valid bit, apart from those of CalcSize, so the menu size and the bar size
// don't overwrite each other.
SIZE CQelFrameCtrlItem::CalcMenuItemSize()
{
    using QelCtrlItemDrawImpl::Metric;
    if (m_state & kMenuSizeValid) return m_menuSize;
    const QelCtrlItemDesc* desc = m_info.desc;
    if (desc && desc->cx > 0) {
        m_menuSize = SIZE{desc->cx, Metric(0x1000A)};
    } else if (!IsMenuStyle() && IsRuzuImage()) {
        m_menuSize.cx = Metric(0x10006) + Metric(0x10004) + 7;
        // At least as tall as wide: metrics 16 and 2 give a width of 16 + 2 + 7 = 25, and a row
        // height of 22 is raised to 25.
        m_menuSize.cy = std::max<LONG>(Metric(0x1000A), m_menuSize.cx);
    } else {
        // Zeroed first because MeasureItemText writes nothing for an empty caption. Of the
        // measurement only the width survives; the height is replaced below.
        m_menuSize = SIZE{0, 0};
        MeasureItemText(GetText(), &m_menuSize, true, (m_state & kEmphasized) != 0);
        if (QelCtrlItemDrawImpl::IsGalleryParent(m_parentItem)) {
            m_menuSize.cy = Metric(0x10038) + 4;
            if (IsMenuStyle()) m_menuSize.cx += Metric(0x10037) + 4;
        } else {
            m_menuSize.cy = Metric(0x1000A);
            if (IsMenuStyle()) m_menuSize.cx += Metric(0x10006);
        }
        // A menu-style row outside a gallery with 60 of text and metrics 16, 8 and 2 becomes 60 +
        // 16 + 8 + 2 + 7 = 93 wide.
        m_menuSize.cx += Metric(0x1001E) + Metric(0x10004) + 7;
    }
    SetBit(kMenuSizeValid, true);
    return m_menuSize;
}

// Translates the item's bits into the skin's. The first chain picks at most one availability
// state, with disabled winning; everything after is added to it, so a disabled item can still
// carry hot or checked.
DWORD CQelFrameCtrlItem::GetDrawState()
{
    DWORD state = 0;
    if (IsDisabled())
        state = QEL_SKIN_DISABLED;
    else if (m_unsupported.IsUnsupportedChild())
        state = QEL_SKIN_UNSUPPORTED_CHILD;
    else if (m_unsupported.IsUnsupportedSelfDisabled())
        state = QEL_SKIN_DISABLED;
    if (m_state & kHot) state |= QEL_SKIN_HOT;
    if (m_state & kChecked) state |= QEL_SKIN_CHECKED;
    if (m_state & kDroppedDown) state |= QEL_SKIN_DROPPED_DOWN;
    if (m_state & kPressed) state |= QEL_SKIN_PRESSED;
    if ((m_state & kDroppedDown) && (m_state & kSplitDropDown)) state |= QEL_SKIN_ARROW_PRESSED;
    if (m_state & kMarked) state |= QEL_SKIN_MARKED;
    if (m_state & kIndeterminate) state |= QEL_SKIN_INDETERMINATE;
    const int type = GetItemType();
    if (IsMenuStyle()) state |= QEL_SKIN_MENU_STYLE;
    if (!IsHorizontalLayout()) state |= QEL_SKIN_VERTICAL;
    if ((type == 7 || type == 17) && IsMenuMode()) state |= 0x40000000;
    if (m_state & kDropDownArrow) state |= QEL_SKIN_DROPDOWN_ARROW;
    if (m_state & kSplitDropDown) state |= QEL_SKIN_SPLIT;
    if (type == 7) state |= 0x4000000;
    if (type == 15) state |= 0x100000;
    if (m_state & kEmphasized) state |= 0x200000;
    if (m_ownerBar) {
        if (m_ownerBar->IsFloating()) state |= QEL_SKIN_FLOATING;
        if (m_ownerBar->GetBarKind() == QEL_BAR_MENUTABBAR) {
            state |= 0x10;
            if (type == 40) state |= 0x4;
        }
        IQelFrameBarManager* manager = m_ownerBar->GetBarManager();
        // An item without a bar, manager or site skips this query and keeps the state gathered so
        // far.
        if (IQelFrameSite* site = manager ? manager->GetFrameSite() : nullptr) {
            const int commandState = site->QueryCommandState(UINT(GetCommandId()));
            if (commandState == 2) state |= 0x2;
            if (commandState == 3) state |= 0x1;
        }
    }
    // Has to come last: it removes the arrow bit that kDropDownArrow may have set above.
    if (type == 33 && IsMenuStyle()) state = (state & ~QEL_SKIN_DROPDOWN_ARROW) | 0x40000000;
    return state;
}

bool CQelFrameCtrlItem::GetImage(DWORD state, QelStripImage& image, int scale)
{
    return GetImageAt(m_info.imageIndex, state, image, scale);
}

// Loads the skin's image set on first need and asks again; false if there is still none. The image
// is filled in even when the set answers without a bitmap, and only the return value tells the two
// apart.
bool CQelFrameCtrlItem::GetImageAt(int imageIndex, DWORD state, QelStripImage& image, int scale)
{
    IQelTBImageSet* set = GetImageSetRegistry().GetCurrentImageSet();
    if (!set) {
        EnsureImageSetForSkin();
        set = GetImageSetRegistry().GetCurrentImageSet();
    }
    if (!set) return false;
    QelImageRecord record;
    record.index = imageIndex;
    // A scale of 2 or more requests the same size as a large item does.
    const DWORD sizeFlags = IsLarge() || scale >= 2 ? 1 : 0;
    if (!set->GetButtonImage(UINT(GetImageId()), state & kImageStateInactive, nullptr, record, sizeFlags))
        return false;
    image.bitmap = record.bitmap;
    image.index = record.index;
    image.width = record.width;
    image.height = record.height;
    return image.bitmap != nullptr;
}

// Paints the face first, then the picture, then the text, since each lies on top of the one
// before. Gallery cells and large items are handed whole to DrawLargeItem and return early.
void CQelFrameCtrlItem::Draw(CHDrawCtx& ctx)
{
    using QelCtrlItemDrawImpl::Metric;
    if (!ctx.NeedsDrawing(m_itemRect)) return;
    const CHDSSkinManager& skin = QelGetSkinManager();
    const DWORD state = GetDrawState();
    const CQelStringW text = GetDrawText();
    if (m_parentItem && m_parentItem->GetItemType() == 23 && (m_parentItem->GetStyle() & 0x100000)) {
        // A gallery cell: the large image and, unless the gallery hides
        // them, the caption below.
        QelStripImage image;
        const bool hasImage = GetImage(state, image);
        const bool noText = (m_parentItem->GetStyle() & 0x20000) != 0;
        skin.DrawLargeItem(ctx, m_itemRect, state, hasImage ? &image : nullptr,
                           noText ? nullptr : text.GetString());
        return;
    }
    if (IsLarge() && !IsLargeCollapsed()) {
        QelStripImage image;
        const bool hasImage = GetImage(state, image);
        skin.DrawLargeItem(ctx, m_itemRect, state, hasImage ? &image : nullptr,
                           IsRuzuText() ? text.GetString() : nullptr);
        return;
    }
    const bool menuStyle = IsMenuStyle();
    const bool horizontal = IsHorizontalLayout();
    const bool named = !menuStyle && (m_state & kNameForPicture) != 0;
    const bool withImage = (!menuStyle && IsRuzuImage() && !named) || (menuStyle && IsRuzuMenuImage());
    int imageExtent = 0;
    if (withImage) {
        QelStripImage image;
        const bool hasImage = GetImage(state, image, ctx.GetScale());
        const int cell = menuStyle ? Metric(0x10006) + Metric(0x1001E)
                                   : (horizontal ? GetImageCellWidth(this) : GetImageCellHeight(this));
        const RECT padding = GetItemPadding();
        RECT face = m_itemRect;
        skin.DrawPart(ctx, kSkinPartButton, face, state);
        RECT cellRect = m_itemRect;
        if (horizontal) {
            cellRect.left += padding.left;
            // Clamped to the item's edge; if the remaining cell is smaller than the picture,
            // CenterRectInRect fails and the picture is left out.
            cellRect.right = std::min<LONG>(cellRect.left + cell, m_itemRect.right);
        } else {
            cellRect.top += padding.top;
            cellRect.bottom = std::min<LONG>(cellRect.top + cell, m_itemRect.bottom);
        }
        // Cleared before drawing so that no earlier position remains when there is no picture or
        // it doesn't fit.
        m_imageRect = RECT{};
        if (hasImage) {
            const int size = Metric(0x10006);
            RECT place{};
            if (CenterRectInRect(&place, size, size, cellRect)) {
                ctx.DrawImage(image, place, (state & QEL_SKIN_DISABLED) != 0);
                m_imageRect = place;
            }
        }
        imageExtent = horizontal ? GetImageCellWidth(this) : GetImageCellHeight(this);
    } else {
        skin.DrawButton(ctx, m_itemRect, state, nullptr, 0, nullptr);
        m_imageRect = RECT{};
    }
    if (!IsRuzuText() && !menuStyle && !named) return;
    int offset = 0;
    if (menuStyle) {
        // The same offset with or without a picture, so the captions of a menu line up in one
        // column.
        offset = Metric(0x10006) + Metric(0x1001E);
    } else {
        const RECT padding = GetItemPadding();
        offset = int(horizontal ? padding.left : padding.top) + imageExtent;
    }
    RECT textRect = m_itemRect;
    if (horizontal)
        textRect.left += offset;
    else
        textRect.top += offset;
    // Keeps the text out of the strip that CalcSize added for the arrow.
    if (m_state & (kDropDownArrow | kSplitDropDown)) {
        if (horizontal)
            textRect.right -= Metric(0x10005);
        else
            textRect.bottom -= Metric(0x10005);
    }
    skin.DrawItemText(ctx, textRect, text.GetString(), state);
}

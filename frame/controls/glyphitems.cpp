/*
 * Gives the small items of bars and drop-downs their sizes, painting and mouse reactions. Sizes
 * taken from skin metrics are turned for vertical layouts and kept under validity bits in the item
 * state; painting passes a rectangle and state bits to the skin manager. The glyph buttons share
 * one Draw that asks a virtual GetGlyph what to paint, and they reach the bar's frame through one
 * query. The longer paths are the tear-off, which copies a drop-down's entries into a floating
 * bar, the grip's resize drag, and the split button, which lends its command id to a second
 * command.
 */
#include "frame/controls/glyphitems.h"

#include "frame/core/dragloop.h"
#include "platform/base/locale.h"
#include "platform/base/tickcount.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <algorithm>

namespace QelGlyphItemsImpl {

int Metric(int id)
{
    return QelGetSkinManager().GetMetric(id);
}

// Takes the size as it is on a horizontal bar and swaps the sides for a vertical one: 6 by 22
// becomes 22 by 6.
SIZE Oriented(CQelFrameCtrlItem* item, int cx, int cy)
{
    return item->IsHorizontalLayout() ? SIZE{cx, cy} : SIZE{cy, cx};
}

// The container face of an item's parent; null without one.
IQelFrameItemContainer* ParentContainer(CQelFrameCtrlItem* item)
{
    CQelFrameCtrlItem* parent = item->GetParentItem();
    return parent ? parent->GetWindowItem() : nullptr;
}

// Used both as an item type and as a QueryItem kind, so the two numberings have to agree on this
// value.
constexpr int kTearOffType = 18;
constexpr int kDropDownHostKind = 17;
constexpr int kGalleryType = 34;

} // namespace QelGlyphItemsImpl

UINT GetToolbarButtonFocusChangeMessage()
{
    // Equal strings give the same id throughout the session, so a receiver gets the id by
    // registering the same name. The static keeps it after the first call.
    static const UINT id = RegisterWindowMessageW(u"HCWM_TOOLBAR_BTN_FOCUSCHANGE");
    return id;
}

UINT GetToolbarButtonClosedMessage()
{
    static const UINT id = RegisterWindowMessageW(u"HCWM_TOOLBAR_BTN_CLOSED");
    return id;
}

// ---------------------------------------------------------------------------
// Bar-drag items

bool CQelBarDragItem::OnMouseButton(const CQelFrameItemMsg& msg)
{
    // Decided before the bar is looked up, so the answer for the right button holds for an item
    // without a bar too.
    if (msg.message == WM_RBUTTONDOWN || msg.message == WM_RBUTTONUP) return SwallowsRightButton();
    IQelFrameBar* bar = GetOwnerBar();
    if (!bar) return false;
    // The press counts as handled even when StartDrag returns false. On a bar that is not docked,
    // both the press and the double-click fall through to false.
    if (msg.message == WM_LBUTTONDOWN && bar->IsDocked()) return bar->StartDrag(msg) || true;
    if (msg.message == WM_LBUTTONDBLCLK && bar->IsDocked()) return bar->ToggleDocking();
    return false;
}

bool CQelBarDragItem::Execute(const CQelFrameItemMsg&)
{
    // Reports the click as handled without calling the base, so the base's command handling is not
    // reached.
    return true;
}

CQelSeparatorItem::CQelSeparatorItem(const CQelCommandInfo& info) : CQelBarDragItem(info)
{
    SetBit(kRuzuText, false);
}

SIZE CQelSeparatorItem::CalcSize()
{
    // The size is worked out once and kept while kSizeValid is set. A new metric or a change of
    // layout direction shows only after that bit has been cleared.
    if (!(m_state & kSizeValid)) {
        m_size =
            QelGlyphItemsImpl::Oriented(this, QelGlyphItemsImpl::Metric(0x10017), GetImageCellHeight(this));
        SetBit(kSizeValid, true);
    }
    return m_size;
}

SIZE CQelSeparatorItem::CalcMenuItemSize()
{
    // The menu size has its own validity bit, so clearing the bar size does not clear this one.
    if (!(m_state & kMenuSizeValid)) {
        const int side = QelGlyphItemsImpl::Metric(0x1004D);
        m_menuSize = SIZE{side, side};
        SetBit(kMenuSizeValid, true);
    }
    return m_menuSize;
}

void CQelSeparatorItem::Draw(CHDrawCtx& ctx)
{
    if (!ctx.NeedsDrawing(m_itemRect)) return;
    DWORD state = QEL_SKIN_SEPARATOR;
    CQelFrameCtrlItem* parent = GetParentItem();
    if (parent && parent->GetItemType() == 23 && (parent->GetStyle() & 0x100000)) state |= 0x4000;
    if (IsMenuMode()) state |= QEL_SKIN_MENU_STYLE;
    if (!IsHorizontalLayout()) state |= QEL_SKIN_VERTICAL;
    QelGetSkinManager().DrawButton(ctx, m_itemRect, state, nullptr, 0, nullptr);
}

CQelGripperItem::CQelGripperItem(const CQelCommandInfo& info) : CQelBarDragItem(info)
{
    SetBit(kRuzuText, false);
}

SIZE CQelGripperItem::CalcSize()
{
    if (!(m_state & kSizeValid)) {
        m_size =
            QelGlyphItemsImpl::Oriented(this, QelGlyphItemsImpl::Metric(0x10016), GetImageCellHeight(this));
        SetBit(kSizeValid, true);
    }
    return m_size;
}

void CQelGripperItem::Draw(CHDrawCtx& ctx)
{
    IQelFrameBar* bar = GetOwnerBar();
    // Only the painting depends on ShowsGripper; CalcSize does not ask, so a gripper that is not
    // shown still reports its width.
    if (!ctx.NeedsDrawing(m_itemRect) || !bar || !bar->ShowsGripper()) return;
    const DWORD state = bar->IsHorizontal() ? 0x20000000 : 0;
    QelGetSkinManager().DrawGlyph(ctx, m_itemRect, kSkinGlyphGripper, state);
}

CQelTitleItem::CQelTitleItem(const CQelCommandInfo& info) : CQelBarDragItem(info)
{
    SetBit(kRuzuText, true);
}

SIZE CQelTitleItem::CalcSize()
{
    if (!(m_state & kSizeValid)) {
        m_size =
            QelGlyphItemsImpl::Oriented(this, QelGlyphItemsImpl::Metric(0x10017), GetImageCellHeight(this));
        SetBit(kSizeValid, true);
    }
    return m_size;
}

void CQelTitleItem::Draw(CHDrawCtx& ctx)
{
    if (!ctx.NeedsDrawing(m_itemRect)) return;
    const CHDSSkinManager& skin = QelGetSkinManager();
    skin.DrawPart(ctx, kSkinPartTitle, m_itemRect, 0);
    // A copy, so that the background fills the whole item while the caption starts 10 pixels in.
    RECT text = m_itemRect;
    text.left += 10;
    skin.DrawItemText(ctx, text, GetDrawText().GetString(), QEL_SKIN_MENU_STYLE);
}

// ---------------------------------------------------------------------------
// Labels

CQelLabelItem::CQelLabelItem(const CQelCommandInfo& info) : CQelFrameCtrlItem(info)
{
    // The text-only bit counts just inside the first branch, where it takes the image away. With
    // no image-and-text bit set, the label shows its image alone.
    const DWORD style = GetStyle();
    if (style & QEL_ITEM_IMAGE_AND_TEXT) {
        SetBit(kRuzuText, true);
        if (style & QEL_ITEM_TEXT_ONLY) SetBit(kRuzuImage, false);
    } else {
        SetBit(kRuzuText, false);
        SetBit(kRuzuImage, true);
    }
}

DWORD CQelLabelItem::GetDrawState()
{
    // Bits outside this mask pass through from the base, so a look added there under another bit
    // would show on labels as well.
    return CQelFrameCtrlItem::GetDrawState() & ~DWORD(0x31700);
}

bool CQelLabelItem::Execute(const CQelFrameItemMsg&)
{
    return true;
}

// ---------------------------------------------------------------------------
// Glyph buttons

CQelGlyphButtonItem::CQelGlyphButtonItem(const CQelCommandInfo& info, int glyph, int widthMetric,
                                         int heightMetric)
    : CQelFrameCtrlItem(info), m_glyph(glyph), m_widthMetric(widthMetric), m_heightMetric(heightMetric)
{
    SetBit(kRuzuText, false);
}

SIZE CQelGlyphButtonItem::CalcSize()
{
    if (!(m_state & kSizeValid)) {
        m_size = QelGlyphItemsImpl::Oriented(this, QelGlyphItemsImpl::Metric(m_widthMetric),
                                             QelGlyphItemsImpl::Metric(m_heightMetric));
        SetBit(kSizeValid, true);
    }
    return m_size;
}

DWORD CQelGlyphButtonItem::GetGlyphState()
{
    DWORD state = 0;
    if (m_state & kHot) state |= QEL_SKIN_HOT;
    if (m_state & kDisabled) state |= QEL_SKIN_DISABLED;
    if ((m_state & kPressed) && !(m_state & kChecked)) state |= QEL_SKIN_PRESSED;
    return state;
}

// The default answer: the constructor's glyph, no extra bits, and drawn in every case. An override
// that returns false makes Draw skip the glyph and IsDrawn report it as absent, while the item
// keeps its size.
bool CQelGlyphButtonItem::GetGlyph(int& glyph, DWORD& extra)
{
    glyph = m_glyph;
    extra = 0;
    return true;
}

IQelDockBarFace* CQelGlyphButtonItem::GetDockBarFace()
{
    IQelFrameBar* bar = GetOwnerBar();
    void* face = nullptr;
    // The pointer travels as void*, so the bar must store exactly an IQelDockBarFace* for kind 3;
    // a pointer to another of its bases would be misread by the cast below.
    if (!bar || !bar->QueryItem(3, &face)) return nullptr;
    return static_cast<IQelDockBarFace*>(face);
}

void CQelGlyphButtonItem::Draw(CHDrawCtx& ctx)
{
    int glyph = 0;
    DWORD extra = 0;
    if (!ctx.NeedsDrawing(m_itemRect) || !GetGlyph(glyph, extra)) return;
    QelGetSkinManager().DrawGlyph(ctx, m_itemRect, glyph, GetGlyphState() | extra);
}

bool CQelGlyphButtonItem::OnMouseMove(const CQelFrameItemMsg& msg)
{
    ShowItemTooltip(msg);
    return CQelFrameCtrlItem::OnMouseMove(msg);
}

CQelCornerGlyphItem::CQelCornerGlyphItem(const CQelCommandInfo& info)
    : CQelGlyphButtonItem(info, kSkinGlyphCorner, 0x1001C, 0x1001D)
{}

void CQelCornerGlyphItem::Draw(CHDrawCtx& ctx)
{
    // On a floating bar the glyph keeps to the bottom-right corner of the
    // bar's client area, inside its frame margins.
    IQelFrameBar* bar = GetOwnerBar();
    // The item rectangle itself is moved, before the base checks it against the area to be drawn.
    // Example: a client area of 300 by 200, margins of 4 and a glyph of 12 by 12 give (284, 184)
    // to (296, 196). Size and target corner do not depend on the old place, so repeated drawing
    // leaves it there.
    if (bar && bar->IsFloating()) {
        RECT client{};
        if (GetClientRect(bar->GetHostWindow(), &client)) {
            const RECT margins = QelGetWindowMetricsMargins(7);
            const LONG w = m_itemRect.right - m_itemRect.left, h = m_itemRect.bottom - m_itemRect.top;
            const LONG right = client.right - margins.right, bottom = client.bottom - margins.bottom;
            m_itemRect = RECT{right - w, bottom - h, right, bottom};
        }
    }
    CQelGlyphButtonItem::Draw(ctx);
}

CQelFrameGlyphItem::CQelFrameGlyphItem(const CQelCommandInfo& info)
    : CQelGlyphButtonItem(info, kSkinGlyphClose, 0x10018, 0x10019)
{}

bool CQelFrameGlyphItem::Execute(const CQelFrameItemMsg& msg)
{
    // Focus goes back to the view before the command runs. Without a dock bar face or a site this
    // step is skipped and the command runs all the same.
    if (IQelDockBarFace* face = GetDockBarFace())
        if (IQelFrameSite* site = face->GetFrameSite()) site->ReturnFocusToView();
    return CQelGlyphButtonItem::Execute(msg);
}

CQelBarMenuGlyphItem::CQelBarMenuGlyphItem(const CQelCommandInfo& info)
    : CQelGlyphButtonItem(info, kSkinGlyphBarMenu, 0x1001A, 0x1001B)
{}

bool CQelBarMenuGlyphItem::GetGlyph(int& glyph, DWORD& extra)
{
    glyph = kSkinGlyphBarMenu;
    extra = IsHorizontalLayout() ? 0x40000000 : 0x80000000;
    return true;
}

bool CQelBarMenuGlyphItem::Execute(const CQelFrameItemMsg&)
{
    IQelFrameBar* bar = GetOwnerBar();
    if (!bar) return true;
    // The anchor is the glyph's corner further along the bar. For a glyph from (0, 0) to (10, 20)
    // that is (10, 0) on a horizontal bar and (0, 20) on a vertical one.
    const POINT at = IsHorizontalLayout() ? POINT{m_itemRect.right, m_itemRect.top}
                                          : POINT{m_itemRect.left, m_itemRect.bottom};
    bar->OpenBarMenu(at);
    return true;
}

CQelFrameStateGlyphItem::CQelFrameStateGlyphItem(const CQelCommandInfo& info)
    : CQelGlyphButtonItem(info, kSkinGlyphState, 0x10027, 0x10028)
{}

bool CQelFrameStateGlyphItem::GetGlyph(int& glyph, DWORD& extra)
{
    IQelDockBarFace* face = GetDockBarFace();
    // The outputs stay untouched on this path, so callers must not use them after false.
    if (!face) return false;
    glyph = kSkinGlyphState;
    extra = IsHorizontalLayout() ? 0x40000000 : 0x80000000;
    if (face->GetFrameState()) extra |= QEL_SKIN_CHECKED;
    return true;
}

bool CQelFrameStateGlyphItem::Execute(const CQelFrameItemMsg&)
{
    if (IQelDockBarFace* face = GetDockBarFace()) face->ToggleFrameState();
    return true;
}

CQelFramePinGlyphItem::CQelFramePinGlyphItem(const CQelCommandInfo& info)
    : CQelGlyphButtonItem(info, kSkinGlyphPin, 0x1001A, 0x1001B)
{}

bool CQelFramePinGlyphItem::GetGlyph(int& glyph, DWORD& extra)
{
    glyph = kSkinGlyphPin;
    IQelFrameBar* bar = GetOwnerBar();
    // Groups as (bar && side == 0), so a missing bar gives no extra bits, just like the other
    // sides.
    extra = bar && bar->GetDockSide() == 0 ? QEL_SKIN_VERTICAL : 0;
    return true;
}

bool CQelFramePinGlyphItem::Execute(const CQelFrameItemMsg&)
{
    if (IQelDockBarFace* face = GetDockBarFace()) face->TogglePin();
    return false;
}

// Asks the same GetGlyph as Draw and drops the outputs, so the two cannot disagree on whether
// there is a glyph.
bool CQelGlyphButtonItem::IsDrawn()
{
    int glyph = 0;
    DWORD extra = 0;
    return GetGlyph(glyph, extra);
}

CQelPagerGlyphItem::CQelPagerGlyphItem(const CQelCommandInfo& info)
    : CQelGlyphButtonItem(info, kSkinGlyphPager, 0x10033, 0x10034)
{}

void CQelPagerGlyphItem::SetItemRect(const RECT& rect)
{
    // The bottom strip of the rectangle, moved left.
    const int height = QelGlyphItemsImpl::Metric(0x10034);
    const int shift = QelGlyphItemsImpl::Metric(0x10040);
    // With a height of 12 and a shift of 5, a rectangle from (100, 0) to (130, 40) becomes (95,
    // 28) to (125, 40). The max keeps the strip from rising above the given top when the rectangle
    // is lower than the glyph.
    m_itemRect = RECT{rect.left - shift, std::max<LONG>(rect.top, rect.bottom - height), rect.right - shift,
                      rect.bottom};
}

bool CQelPagerGlyphItem::GetGlyph(int& glyph, DWORD& extra)
{
    IQelFrameBar* bar = GetOwnerBar();
    IQelFrameBarManager* manager = bar ? bar->GetBarManager() : nullptr;
    IQelFrameBar* first = manager ? manager->GetBar(23554) : nullptr;
    IQelFrameBar* second = manager ? manager->GetBar(23553) : nullptr;
    // Both bars have to exist for the glyph to be drawn; it is checked only when neither of them
    // is docked.
    if (!first || !second) return false;
    glyph = kSkinGlyphPager;
    extra = (!first->IsDocked() && !second->IsDocked()) ? QEL_SKIN_CHECKED : 0;
    return true;
}

int CQelClickCounter::Count(DWORD tick)
{
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // the gap is 0x200, or 512 ms.
    const DWORD gap = tick - m_last;
    bool continues = m_count > 0 && gap < 600;
    // m_count is still the run before this click, so 2 and 9 stand for the third and the tenth
    // click. This test must come before the one for 7 and up, which 9 would also meet: the tenth
    // click needs 301 to 599 ms, while the eighth, ninth and eleventh need less than 200.
    if (continues && (m_count == 2 || m_count == 9))
        continues = gap > 300;
    else if (continues && m_count >= 7)
        continues = gap < 200;
    // A click that breaks the run is itself the first of a new one, so the count is never 0 after
    // a call.
    m_count = continues ? m_count + 1 : 1;
    m_last = tick;
    return m_count;
}

namespace QelGlyphItemsImpl {

// The kept text is held scrambled: each 16-bit unit combined with this.
constexpr char16_t kKeptTextKey = 0x5A3C;

template <size_t N>
struct ScrambledText
{
    // One unit shorter than the literal, because the terminating zero is left out; the loop in
    // Scramble stops before it too. A reader must therefore go by the array's length and not look
    // for a zero.
    char16_t units[N - 1];
};

// Being consteval, it runs at compile time, so the program works with the scrambled units alone.
// Exclusive-or with the same key undoes itself: 'B' is 0x0042, is kept as 0x5A7E and comes back as
// 0x0042 in GetKeptText.
template <size_t N>
consteval ScrambledText<N> Scramble(const char16_t (&text)[N])
{
    ScrambledText<N> out{};
    for (size_t i = 0; i + 1 < N; ++i)
        out.units[i] = char16_t(text[i] ^ kKeptTextKey);
    return out;
}

constexpr auto kKeptText = Scramble(u"Bars, panes and pickers: made with care, one piece at a time.");

} // namespace QelGlyphItemsImpl

std::u16string CQelPagerGlyphItem::GetKeptText()
{
    std::u16string text;
    for (char16_t unit : QelGlyphItemsImpl::kKeptText.units)
        text.push_back(char16_t(unit ^ QelGlyphItemsImpl::kKeptTextKey));
    return text;
}

DWORD CQelPagerGlyphItem::ClickTick()
{
    return GetTickCount();
}

bool CQelPagerGlyphItem::Execute(const CQelFrameItemMsg& msg)
{
    // The command runs first and its result is returned on both paths; the counting below cannot
    // change it.
    const bool result = CQelGlyphButtonItem::Execute(msg);
    // Korean is the primary language 0x12 (the low ten bits of the id).
    if ((GetUserDefaultLangID() & 0x3FF) != 0x12) return result;
    HWND window = msg.window;
    // The message's window comes first. Without one, the window of the bar's manager carries the
    // tip.
    if (!window && m_ownerBar)
        if (IQelFrameBarManager* manager = m_ownerBar->GetBarManager()) window = manager->GetWindow();
    // The click is counted before the window is tested, so a click without a window still extends
    // or restarts the run.
    const std::u16string text = m_clicks.Count(ClickTick()) == kShownAt ? GetKeptText() : std::u16string();
    if (window) QelSetWindowItemTooltip(window, text.c_str(), &m_itemRect);
    return result;
}

// ---------------------------------------------------------------------------
// Tear-off strip and size grip

CQelTearOffItem::CQelTearOffItem(const CQelCommandInfo& info) : CQelFrameCtrlItem(info) {}

SIZE CQelTearOffItem::CalcMenuItemSize()
{
    if (!(m_state & kMenuSizeValid)) {
        const int side = QelGlyphItemsImpl::Metric(0x1004A);
        m_menuSize = SIZE{side, side};
        SetBit(kMenuSizeValid, true);
    }
    return m_menuSize;
}

void CQelTearOffItem::Draw(CHDrawCtx& ctx)
{
    if (!ctx.NeedsDrawing(m_itemRect)) return;
    QelGetSkinManager().DrawPart(ctx, kSkinPartTearOff, m_itemRect, GetDrawState());
}

bool CQelTearOffItem::QueryItem(int kind, void** out)
{
    // Hands out a CQelTearOffItem* as void*, so the caller has to cast back to exactly that class.
    // A null out goes on to the base.
    if (kind == QelGlyphItemsImpl::kTearOffType && out) {
        *out = this;
        return true;
    }
    return CQelFrameCtrlItem::QueryItem(kind, out);
}

bool CQelTearOffItem::OnMouseButton(const CQelFrameItemMsg& msg)
{
    if (msg.message == WM_LBUTTONDOWN && !IsDisabled()) return TearOff(msg);
    return CQelFrameCtrlItem::OnMouseButton(msg);
}

// Works in three steps: find or build the bar, measure the open pop-up, then end menu tracking and
// float the bar in its place. The message must carry its host, since the bars are looked up and
// made there.
bool CQelTearOffItem::TearOff(const CQelFrameItemMsg& msg)
{
    CQelFrameCtrlItem* parent = GetParentItem();
    IQelFrameBarManager* manager = msg.host;
    IQelFrameItemContainer* container = QelGlyphItemsImpl::ParentContainer(this);
    if (!parent || !manager) return false;
    // The fixed offset is what lets a second tear-off find the first one's bar: command id 100
    // gives 0x8000064.
    const int id = parent->GetCommandId() + kBarIdOffset;
    IQelFrameBar* bar = manager->GetBar(id);
    // Caption, entries and styles are read only while the bar is being made. A later tear-off
    // floats the existing bar as it stands, without picking up changes to the drop-down, and needs
    // no container to do so.
    if (!bar) {
        // Made the first time: a bar of copies of the drop-down's entries.
        void* dropDown = nullptr;
        // The query serves only as a test that the parent really hosts a drop-down; the pointer it
        // gives is not used further.
        if (!container || !parent->QueryItem(QelGlyphItemsImpl::kDropDownHostKind, &dropDown) || !dropDown)
            return false;
        const WCHAR* caption = parent->GetText();
        bar = manager->CreateTearOffBar(id, QelCutMnemonicMarker(caption ? caption : u"").c_str());
        if (!bar) return false;
        const DWORD style = parent->GetStyle();
        for (int i = 0; i < container->CountChildItems(); ++i) {
            CQelFrameCtrlItem* child = container->GetChildItem(i);
            // The strip itself is left out, so the floating bar does not get one of its own. An
            // entry that cannot be copied is passed over and the rest still go in.
            if (!child || child->GetItemType() == QelGlyphItemsImpl::kTearOffType) continue;
            CQelFrameCtrlItem* copy = bar->InsertCopyOfItem(child, -1);
            if (!copy) continue;
            if (style & kStyleMenuLook) {
                if (copy->GetItemType() != QEL_ITEM_PLAIN) copy->SetMenuMode(true);
            } else {
                // A bar button: its picture alone, or its caption alone.
                const bool image = copy->GetImageIndex() > 0;
                copy->SetMenuMode(false);
                // An image index of 0 or below counts as no picture. Exactly one of the two bits
                // ends up set, so the button is not left blank by having both off.
                copy->SetRuzuImage(image);
                copy->SetRuzuText(!image);
            }
        }
        if (style & kStyleNoDocking) bar->ModifyStyle(0, kBarStyleNoDocking);
        bar->RecalcBarLayout();
    }
    // The bar takes the drop-down's place and width.
    HWND popup = container ? container->GetPopupWindow() : nullptr;
    if (!popup) popup = msg.window;
    RECT place{};
    // If the rectangle cannot be read, the bar goes to (0, 0) with width 0. Width 0 is also passed
    // when there is no container or it has no entries.
    if (popup && !QelGetWindowScreenRect(popup, &place)) place = RECT{};
    const int width = container && container->CountChildItems() > 0 ? int(place.right - place.left) : 0;
    // Must follow the measuring above, because the pop-up may be gone once tracking has ended.
    if (IQelMenuTracker* tracker = manager->GetMenuTracker()) tracker->EndTracking();
    return manager->FloatTearOffBar(bar, POINT{place.left, place.top}, width);
}

std::u16string QelCutMnemonicMarker(const std::u16string& caption)
{
    for (size_t i = 0; i < caption.size(); ++i) {
        // The length test keeps i + 3 inside the string. "Font(&F)" is cut at the bracket and
        // gives "Font"; without the closing bracket the cut would come at the ampersand and leave
        // "Font(".
        if (caption[i] == u'(' && i + 3 < caption.size() && caption[i + 1] == u'&' && caption[i + 3] == u')')
            return caption.substr(0, i);
        if (caption[i] == u'&') return caption.substr(0, i);
    }
    return caption;
}

CQelSizeGripItem::CQelSizeGripItem(const CQelCommandInfo& info) : CQelFrameCtrlItem(info) {}

bool CQelSizeGripItem::QueryItem(int kind, void** out)
{
    if (kind == 37 && out) {
        *out = this;
        return true;
    }
    return CQelFrameCtrlItem::QueryItem(kind, out);
}

SIZE CQelSizeGripItem::CalcMenuItemSize()
{
    // Both values are fixed, so the validity bit is set but not tested first.
    m_menuSize = SIZE{0, 14};
    SetBit(kMenuSizeValid, true);
    return m_menuSize;
}

void CQelSizeGripItem::Draw(CHDrawCtx& ctx)
{
    if (!ctx.NeedsDrawing(m_itemRect)) return;
    QelGetSkinManager().DrawPart(ctx, kSkinPartSizeGrip, m_itemRect, (GetStyle() & 1) | m_position);
}

// HitTest, OnSetCursor and the press all go by this one rectangle, so the cursor changes exactly
// where a drag can start. It may reach beyond the item rectangle into the window's margins.
RECT CQelSizeGripItem::GetHitRect()
{
    const RECT margins = QelGetWindowMetricsMargins(2);
    RECT hit = m_itemRect;
    if (GetStyle() & 1) {
        // The whole width, widened only up or down.
        if (m_position & kTop)
            hit.top -= margins.top;
        else
            hit.bottom += margins.bottom;
        return hit;
    }
    // A 14-pixel corner towards the outside.
    if (m_position & kLeft)
        hit = RECT{hit.left - margins.left, hit.top, hit.left - margins.left + 14, hit.bottom};
    else
        hit = RECT{hit.right + margins.right - 14, hit.top, hit.right + margins.right, hit.bottom};
    // The outer edge is moved first and the other one measured back from it. Example: an item from
    // (0, 100) to (200, 114) with margins of 4 and no position flags gives (190, 104) to (204,
    // 118).
    if (m_position & kTop)
        hit.top -= margins.top, hit.bottom = hit.top + 14;
    else
        hit.bottom += margins.bottom, hit.top = hit.bottom - 14;
    return hit;
}

UINT CQelSizeGripItem::GetCursorId()
{
    if (GetStyle() & 1) return QEL_IDC_SIZENS;
    // Bottom-left and top-right corners lie on the same diagonal. These are comparisons of the
    // whole value, not bit tests, so both flags together, none, or a further bit lead to the other
    // shape.
    if (m_position == kLeft || m_position == kTop) return QEL_IDC_SIZENESW;
    return QEL_IDC_SIZENWSE;
}

bool CQelSizeGripItem::OnSetCursor(POINT point)
{
    // False outside the hit area leaves the cursor to others; inside, the answer is true even when
    // there is no window to set it on.
    if (!PointInItemRect(GetHitRect(), point)) return false;
    if (HWND window = GetOwnerWindow()) QelSetWindowCursor(window, QelStandardCursor(GetCursorId()));
    return true;
}

bool CQelSizeGripItem::HitTest(POINT point)
{
    return PointInItemRect(GetHitRect(), point);
}

SIZE CQelSizeGripItem::SizeForTravel(SIZE start, SIZE minimum, int dx, int dy)
{
    LONG cx = start.cx;
    // Example: a top-left grip, start 200 by 100, travel (-30, 10). The width grows to 230 and the
    // height shrinks to 90, which a minimum height of 95 lifts to 95. The whole-width grip ignores
    // dx, though the minimum width still applies.
    if (!(GetStyle() & 1)) cx = (m_position & kLeft) ? start.cx - dx : start.cx + dx;
    const LONG cy = (m_position & kTop) ? start.cy - dy : start.cy + dy;
    return SIZE{std::max(cx, minimum.cx), std::max(cy, minimum.cy)};
}

// The first gallery that answers the query wins, and one that does not is passed over. The parent
// is asked only after the entries, so a gallery takes precedence over the drop-down around it.
IQelGripSizable* CQelSizeGripItem::FindSizable()
{
    CQelFrameCtrlItem* parent = GetParentItem();
    if (!parent) return nullptr;
    void* face = nullptr;
    if (IQelFrameItemContainer* container = QelGlyphItemsImpl::ParentContainer(this))
        for (int i = 0; i < container->CountChildItems(); ++i) {
            CQelFrameCtrlItem* child = container->GetChildItem(i);
            if (child && child->GetItemType() == QelGlyphItemsImpl::kGalleryType &&
                child->QueryItem(QEL_QUERY_GRIP_SIZABLE, &face) && face)
                return static_cast<IQelGripSizable*>(face);
        }
    if (parent->QueryItem(QEL_QUERY_GRIP_SIZABLE, &face) && face) return static_cast<IQelGripSizable*>(face);
    return nullptr;
}

bool CQelSizeGripItem::OnMouseButton(const CQelFrameItemMsg& msg)
{
    if (msg.message != WM_LBUTTONDOWN || !msg.hasPoint || !HitTest(POINT{msg.x, msg.y}))
        return CQelFrameCtrlItem::OnMouseButton(msg);
    IQelGripSizable* target = FindSizable();
    IQelFrameItemContainer* container = QelGlyphItemsImpl::ParentContainer(this);
    HWND popup = container ? container->GetPopupWindow() : nullptr;
    if (!popup) popup = msg.window;
    SIZE start{};
    // A press on the grip counts as handled even when nothing can be resized, so it does not reach
    // the base.
    if (!target || !popup || !target->GetGripSize(&start)) return true;
    // Where the drag began, on the screen.
    POINT origin{};
    // The origin has to be in screen coordinates, as the drag loop reports them. Without a cursor
    // position it is rebuilt from the pop-up's corner and the point of the press.
    if (!QelGetCursorScreenPos(&origin)) {
        RECT window{};
        window = QelWindowScreenRect(popup);
        origin = POINT{window.left + msg.x, window.top + msg.y};
    }
    const SIZE minimum = target->GetGripMinSize();
    QelDragLoopOptions options;
    options.captureWindow = popup;
    options.cursor = GetCursorId();
    // Each step starts again from the size at the press and the whole travel, so stopping at the
    // minimum adds no drift: from 100 with a minimum of 60, a travel of -70 gives 60, and going
    // back to -30 gives 70. The lambda refers to locals of this method and must not be kept beyond
    // the call.
    QelRunDragLoop(options, [&](POINT screen) {
        target->SetGripSize(SizeForTravel(start, minimum, screen.x - origin.x, screen.y - origin.y));
        if (container) container->RelayoutPopup();
        return true;
    });
    return true;
}

// ---------------------------------------------------------------------------
// Hot-tracking button

CQelHotTrackItem::CQelHotTrackItem(const CQelCommandInfo& info) : CQelFrameCtrlItem(info) {}

void CQelHotTrackItem::Report(bool hot)
{
    // m_reported starts at -1, which equals neither state, so the first report goes through
    // whichever it is. After that, repeats of the same state are dropped.
    if (m_reported == int(hot)) return;
    // Stored before the send, because SendMessageW waits for the receiver: a handler that leads
    // back here already finds the new state. A change without a window is stored as well and is
    // not sent later.
    m_reported = int(hot);
    const HWND window = GetOwnerWindow();
    if (!window) return;
    SendMessageW(window, hot ? GetToolbarButtonFocusChangeMessage() : GetToolbarButtonClosedMessage(),
                 WPARAM(GetCommandId()), 0);
}

DWORD CQelHotTrackItem::SetHot(bool hot, bool redraw)
{
    const DWORD before = CQelFrameCtrlItem::SetHot(hot, redraw);
    // The base returns the state from before the call, so a report goes out only when the hot bit
    // really changes.
    if (((before & kHot) != 0) != hot && !IsDisabled()) Report(hot);
    return before;
}

bool CQelHotTrackItem::OnMouseButton(const CQelFrameItemMsg& msg)
{
    const bool result = CQelFrameCtrlItem::OnMouseButton(msg);
    // Releasing the button reports the item as left although the pointer may still be over it.
    // When the pointer does leave, the same state is already stored and no second message follows.
    if (msg.message == WM_LBUTTONUP) Report(false);
    return result;
}

// ---------------------------------------------------------------------------
// Split button

CQelSplitButtonItem::CQelSplitButtonItem(const CQelCommandInfo& info) : CQelLatchButtonItem(info)
{
    if (GetStyle() & 0x40000000) SetBit(kSplitDropDown, true);
}

DWORD CQelSplitButtonItem::GetDrawState()
{
    // Starts from the item base and not from the latch class, so draw bits that the latch class
    // might add would not appear here.
    DWORD state = CQelFrameCtrlItem::GetDrawState() | QEL_SKIN_SPLIT;
    if (int(GetStyleParam(3)) > 0) state |= 0x8;
    return state;
}

RECT CQelSplitButtonItem::GetArrowRect()
{
    if (!IsSplitDropDown()) return RECT{};
    RECT arrow = m_itemRect;
    if (IsLarge() && !IsLargeCollapsed()) {
        // A large button has its arrow below the picture: with a metric of 38, an item from 0 to
        // 66 gets an arrow from 38 to 66. The min leaves an empty strip, not an inverted one, when
        // the item is lower than the metric.
        arrow.top = std::min<LONG>(m_itemRect.bottom, m_itemRect.top + QelGlyphItemsImpl::Metric(0x1002C));
        return arrow;
    }
    // Measured along the bar, so on a vertical one it serves as the arrow's height. With a metric
    // of 12, an item from 0 to 40 has its arrow from 28 on, or from 22 on in a menu tab bar. An
    // item narrower than this is all arrow.
    int width = QelGlyphItemsImpl::Metric(0x10005);
    if (GetOwnerBar() && GetOwnerBar()->GetBarKind() == QEL_BAR_MENUTABBAR) width += 6;
    if (IsHorizontalLayout())
        arrow.left = std::max<LONG>(m_itemRect.left, m_itemRect.right - width);
    else
        arrow.top = std::max<LONG>(m_itemRect.top, m_itemRect.bottom - width);
    return arrow;
}

bool CQelSplitButtonItem::OnMouseMove(const CQelFrameItemMsg& msg)
{
    // A message other than WM_MOUSEMOVE counts as outside the arrow and so takes the mark away.
    // The mark is set only on a change, which spares a redraw on every move.
    const bool inArrow = msg.message == WM_MOUSEMOVE && PointInItemRect(GetArrowRect(), POINT{msg.x, msg.y});
    if (inArrow != m_inArrow) {
        m_inArrow = inArrow;
        SetMarked(inArrow, true);
    }
    return CQelFrameCtrlItem::OnMouseMove(msg);
}

bool CQelSplitButtonItem::Execute(const CQelFrameItemMsg& msg)
{
    const int second = int(GetStyleParam(3));
    // A message without a point counts as one for the arrow, as long as the item is split.
    const bool arrow =
        IsSplitDropDown() && (!msg.hasPoint || PointInItemRect(GetArrowRect(), POINT{msg.x, msg.y}));
    // The command part is a latch button.
    if (!arrow || second <= 0) return CQelLatchButtonItem::Execute(msg);
    // The arrow runs the second command in place of the item's own.
    const int own = GetCommandId();
    // While the command runs, GetCommandId gives the second id, so code called from there sees
    // that one. The item base is called directly to keep the latch handling out of it, and the own
    // id must be put back before returning, or the next click on the command part would run the
    // second command.
    SetCommandId(second);
    const bool result = CQelFrameCtrlItem::Execute(msg);
    SetCommandId(own);
    return result;
}

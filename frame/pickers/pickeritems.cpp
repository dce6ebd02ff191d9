/*
 * Hosts pick controls inside the items of bars and pop-ups. A control draws through its item and
 * borrows the window and origin that SetItemRect hands it. A mouse or key event enters through the
 * item, which makes a stack-held relay the control's command target for that one event and then
 * puts the previous target back. A command raised meanwhile goes through the relay to the frame
 * window, after open menus are closed where needed. The created hooks set each control up from its
 * item's descriptor, base class first, and interface queries run from the most derived class down
 * to the base item.
 */
#include "frame/pickers/pickeritems.h"

#include "frame/controls/imagelist.h"
#include "frame/core/registeredmessages.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popupitem.h"
#include "frame/menus/popupowner.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <algorithm>
#include <cstring>

namespace QelPickerItemsImpl {

// The framework's control type and notification code that leave the menus
// open although they come as WM_COMMAND (a control's own inner commands).
constexpr int kKeepOpenCtrlType = 0x85;
constexpr WORD kKeepOpenCode = 0x101;

// Returns the source pointer, not the buffer, so a null text gives a null result while the buffer
// still receives an empty string.
const WCHAR* CopyOut(const WCHAR* text, WCHAR* buffer, int size)
{
    const std::u16string_view view(text ? text : u"");
    if (buffer && size > 0) {
        // One place is kept for the terminator, so a longer text is cut: with size 4, "Other"
        // becomes "Oth" and a zero. A size of 1 stores just the zero.
        const size_t n = std::min(view.size(), size_t(size - 1));
        std::memcpy(buffer, view.data(), n * sizeof(WCHAR));
        buffer[n] = 0;
    }
    return text;
}

} // namespace QelPickerItemsImpl

using namespace QelPickerItemsImpl;

HRESULT QelQueryItemInterface(CQelFrameCtrlItem* item, REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!item) return E_NOINTERFACE;
    // Not every item has faces of its own, hence the run-time cast; an item without them goes
    // straight to the base query.
    if (auto* source = dynamic_cast<IQelInterfaceSource*>(item)) {
        const HRESULT hr = source->QueryFace(iid, out);
        if (hr == S_OK && *out) return S_OK;
    }
    // The qualified call bypasses virtual dispatch. CQelFrameMenuPickerItem overrides
    // QueryInterface to call this function, so a virtual call here would recurse without end.
    return item->CQelFrameCtrlItem::QueryInterface(iid, out);
}

// ---------------------------------------------------------------------------
// The relay

bool CQelPickRelayTarget::KeepsMenusOpen(UINT message, WPARAM wParam)
{
    (void)wParam;
    return IsPickNotification(message);
}

// Runs inside the control's own event handling. The menus are closed before the message is sent,
// so the frame's handler runs with the closing already requested.
LRESULT CQelPickRelayTarget::OnCtrlCommand(void* item, HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam)
{
    (void)window;
    if (!m_frame) return 0;
    bool keepOpen = KeepsMenusOpen(message, wParam);
    // The high word of wParam is the notification code: 0x01010005 gives 0x101, which keeps the
    // menus open if the sending control's type is 0x85. The item pointer is read as a
    // CQelPickCtrl, so senders of this code must pass one.
    if (!keepOpen && message == WM_COMMAND && HIWORD(DWORD(wParam)) == kKeepOpenCode && item)
        keepOpen = static_cast<CQelPickCtrl*>(item)->GetCtrlTypeID() == kKeepOpenCtrlType;
    if (!keepOpen) {
        // A pop-up owner takes precedence; the menu tracker is asked to end only when there is no
        // owner.
        if (IQelPopupOwner* owner = m_frame->GetPopupOwner())
            owner->CloseChain();
        else if (IQelMenuTracker* tracker = m_frame->GetMenuTracker())
            tracker->EndTracking();
    }
    HWND target = m_frame->GetWindow();
    // The send is synchronous, so the frame's answer goes back to the control as the result of its
    // notification.
    return target ? SendMessageW(target, message, wParam, lParam) : 0;
}

// The target being replaced is kept for the destructor, so nested scopes on one control unwind to
// the outer relay. A null control makes the whole scope a no-op.
CQelPickTargetScope::CQelPickTargetScope(CQelPickCtrl* control, CHDlgCtrlCmdTarget* target)
    : m_control(control), m_previous(control ? control->SetCmdTarget(target) : nullptr)
{}

CQelPickTargetScope::~CQelPickTargetScope()
{
    // The control must outlive the scope, since it is used here again. Without this step it would
    // keep a pointer to a relay whose stack frame has gone.
    if (m_control) m_control->SetCmdTarget(m_previous);
}

// ---------------------------------------------------------------------------
// Hosts of a picker

void QelRelayoutItemHost(CQelFrameCtrlItem* item)
{
    if (!item) return;
    item->InvalidateSize();
    // An item on a bar only has its host window repainted; the pop-up path below is not tried,
    // even when the bar has no window yet.
    if (IQelFrameBar* bar = item->GetOwnerBar()) {
        if (HWND window = bar->GetHostWindow()) InvalidateRect(window, nullptr, FALSE);
        return;
    }
    CQelPopupItem* parent = QelAsPopupItem(item->GetParentItem());
    if (!parent) return;
    // The mark is set even when no pop-up is open. With one open, the content is laid out before
    // the window is resized, and the repaint comes last.
    parent->SetLayoutDirty(true);
    if (IQelFramePopup* popup = parent->GetPopup()) {
        parent->LayoutPopupContent();
        popup->Resize();
        if (HWND window = popup->GetWindow()) InvalidateRect(window, nullptr, FALSE);
    }
}

void QelClosePopupOfItem(CQelFrameCtrlItem* item)
{
    CQelPopupItem* parent = item ? QelAsPopupItem(item->GetParentItem()) : nullptr;
    if (parent && parent->GetPopup()) parent->ClosePopup();
}

// ---------------------------------------------------------------------------
// The picker item base

CQelFramePickerItem::CQelFramePickerItem(const CQelCommandInfo& info) : CQelFrameCtrlItem(info) {}

CQelFramePickerItem::~CQelFramePickerItem() = default;

void CQelFramePickerItem::Draw(CHDrawCtx& ctx)
{
    if (CQelPickCtrl* control = GetPickCtrl()) control->OnDraw(ctx, GetItemRect());
}

void CQelFramePickerItem::SetItemRect(const RECT& rect)
{
    CQelFrameCtrlItem::SetItemRect(rect);
    if (CQelPickCtrl* control = GetPickCtrl()) {
        // The control works in the window that shows the item, so the handle is fetched anew with
        // each rectangle. SetHot and Forward both test this handle before they rely on it.
        control->SetWindowHandle(GetOwnerWindow());
        control->SetClientOrg(rect.left, rect.top);
    }
}

SIZE CQelFramePickerItem::CalcSize()
{
    // The 100 by 100 size stands when there is no control or when the control cannot tell its
    // size.
    SIZE size{100, 100};
    if (CQelPickCtrl* control = GetPickCtrl()) {
        SIZE client{};
        if (control->GetClientSize(&client)) size = client;
    }
    m_size = size;
    return size;
}

SIZE CQelFramePickerItem::CalcMenuItemSize()
{
    SIZE size = CalcSize();
    m_menuSize = size;
    return size;
}

DWORD CQelFramePickerItem::SetHot(bool hot, bool redraw)
{
    const DWORD before = CQelFrameCtrlItem::SetHot(hot, redraw);
    CQelPickCtrl* control = GetPickCtrl();
    // The base call answers the state before the change, so the leave event is sent only on the
    // step from hot to not hot. A second SetHot(false) finds kHot clear and sends nothing.
    if (!hot && (before & kHot) && control && control->GetWindowHandle()) {
        CHMouseEvent leave;
        leave.message = WM_MOUSELEAVE;
        // No message comes with a hot change, so the relay uses the host remembered from the last
        // forwarded event. If there was none, the relay drops what the control sends.
        CQelPickRelayTarget relay(m_lastHost);
        CQelPickTargetScope scope(control, &relay);
        control->OnMouseEvent(leave);
    }
    return before;
}

DWORD CQelFramePickerItem::SetDisabled(bool disabled, bool redraw)
{
    const DWORD before = SetStateBit(kDisabled, disabled, redraw);
    // The control's own style mirrors the item's state: disabling removes nothing and adds the
    // bit, enabling removes the bit and adds nothing.
    if (CQelPickCtrl* control = GetPickCtrl())
        control->ModifyStyle(disabled ? 0 : QEL_PICK_WS_DISABLED, disabled ? QEL_PICK_WS_DISABLED : 0);
    return before;
}

bool CQelFramePickerItem::Execute(const CQelFrameItemMsg& msg)
{
    // The control, not a click on the item, makes the command.
    (void)msg;
    return true;
}

// Answers false without a control or when disabled, and the mouse handlers then fall back to the
// base item's handling.
bool CQelFramePickerItem::Forward(const CQelFrameItemMsg& msg, bool repaint)
{
    CQelPickCtrl* control = GetPickCtrl();
    if (!control || IsDisabled()) return false;
    // A null host does not overwrite the remembered one, which SetHot and ForwardKey rely on
    // later.
    if (msg.host) m_lastHost = msg.host;
    CHMouseEvent event;
    event.message = msg.message;
    event.wParam = msg.wParam;
    event.lParam = msg.lParam;
    event.x = msg.x;
    event.y = msg.y;
    bool handled = false;
    {
        // The inner block ends the scope before the repaint below, so the control has its previous
        // target back by then.
        CQelPickRelayTarget relay(msg.host);
        CQelPickTargetScope scope(control, &relay);
        handled = control->OnMouseEvent(event);
    }
    // The event may have led the relay to close the pop-up, so the window is checked again before
    // it is updated.
    if (handled && repaint && control->GetWindowHandle() && IsWindow(control->GetWindowHandle()))
        control->UpdateWindow();
    return handled;
}

bool CQelFramePickerItem::OnMouseMove(const CQelFrameItemMsg& msg)
{
    if (Forward(msg, false)) return true;
    return CQelFrameCtrlItem::OnMouseMove(msg);
}

bool CQelFramePickerItem::OnMouseButton(const CQelFrameItemMsg& msg)
{
    if (Forward(msg, true)) return true;
    return CQelFrameCtrlItem::OnMouseButton(msg);
}

bool CQelFramePickerItem::ForwardKey(IQelFrameBarManager* host, int key)
{
    CQelPickCtrl* control = GetPickCtrl();
    if (!control || IsDisabled()) return false;
    if (host) m_lastHost = host;
    // Unlike Forward, a null host falls back to the remembered one, so a key pick can still reach
    // the frame.
    CQelPickRelayTarget relay(host ? host : m_lastHost);
    CQelPickTargetScope scope(control, &relay);
    return control->OnKey(key);
}

int CQelFramePickerItem::GetImageId()
{
    const int id = GetCommandId();
    // Ids below -1 lose their sign, while -1 passes unchanged: -57 gives 57, 57 stays 57 and -1
    // stays -1.
    return id < -1 ? -id : id;
}

bool CQelFramePickerItem::QueryItem(int kind, void** out)
{
    if (kind == QEL_QUERY_SELF_DRAWN_ENTRY) {
        // The pointer is stored as a CQelFramePickerItem and no reference is added. The class has
        // two bases, so the caller must cast the void pointer back to exactly this type.
        if (out) *out = this;
        return true;
    }
    return CQelFrameCtrlItem::QueryItem(kind, out);
}

HWND CQelFramePickerItem::GetOwnerWindow()
{
    // Inside any pop-up item (a drop-down's list included) the pop-up's
    // window shows the item.
    if (CQelPopupItem* parent = QelAsPopupItem(GetParentItem()))
        if (HWND window = parent->GetPopupWindow()) return window;
    return CQelFrameCtrlItem::GetOwnerWindow();
}

void CQelFramePickerItem::Invalidate()
{
    const RECT rect = GetItemRect();
    if (HWND window = GetOwnerWindow()) InvalidateRect(window, &rect, FALSE);
}

// End of the chain of faces: a picker with none of its own refuses each id, and
// QelQueryItemInterface then asks the base item.
HRESULT CQelFramePickerItem::QueryFace(REFIID iid, void** out)
{
    (void)iid;
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

// ---------------------------------------------------------------------------
// The menu picker

CQelFrameMenuPickerItem::CQelFrameMenuPickerItem(const CQelCommandInfo& info) : CQelFramePickerItem(info) {}

void CQelFrameMenuPickerItem::ModifyMenuItemStyle(int index, DWORD remove, DWORD add)
{
    if (CQelMenuPickCtrl* control = GetMenuPickCtrl()) control->ModifyMenuItemStyle(index, remove, add);
}

DWORD CQelFrameMenuPickerItem::GetMenuItemStyle(int index)
{
    CQelMenuPickCtrl* control = GetMenuPickCtrl();
    return control ? control->GetMenuItemStyle(index) : 0;
}

void CQelFrameMenuPickerItem::OnCreated()
{
    CQelMenuPickCtrl* control = GetMenuPickCtrl();
    if (!control) return;
    // The id is set before the early returns, so a control without a menu resource, or with one
    // that fails to load, still has it.
    control->SetCtrlID(GetImageId());
    const QelCtrlItemDesc* desc = GetDesc();
    if (!desc || desc->param[0] == 0) return;
    CQelMenu menu;
    if (!menu.LoadMenu(GetCommandInfoRegistry()->GetResourceModule(), int(desc->param[0]))) return;
    // param[0] names the menu resource and param[1] picks the sub-menu in it; the control gets
    // that sub-menu, not the whole menu.
    if (const CQelMenu* sub = menu.GetSubMenu(int(desc->param[1]))) control->LoadMenuW(*sub);
}

HRESULT CQelFrameMenuPickerItem::QueryFace(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IQelMenuPickItem) return E_NOINTERFACE;
    *out = static_cast<IQelMenuPickItem*>(&m_menuPick);
    // The face is a member of the item, so the reference is counted on the item and keeps both
    // alive.
    AddRef();
    return S_OK;
}

// ---------------------------------------------------------------------------
// The colour grid

CQelColorPickItem::CQelColorPickItem(const CQelCommandInfo& info) : CQelFrameMenuPickerItem(info) {}

// Moves descriptor bits to the control's own flag positions, which do not follow the same order.
// Style 0x210 has bits 4 and 9 set and gives 0x1001. Bit 8 is not mapped here; OnCreated reads it
// for the focus-change notification.
DWORD CQelColorPickItem::ColorWellFlagsFromStyle(DWORD style)
{
    DWORD flags = 0;
    if (style & (1u << 4)) flags |= 0x1;
    if (style & (1u << 7)) flags |= 0x2;
    if (style & (1u << 5)) flags |= 0x4;
    if (style & (1u << 10)) flags |= 0x8;
    if (style & (1u << 9)) flags |= 0x1000;
    return flags;
}

void CQelColorPickItem::OnCreated()
{
    CQelFrameMenuPickerItem::OnCreated();
    const DWORD style = GetDesc() ? DWORD(GetDesc()->style) : 0;
    m_control.SetColorWellFlag(ColorWellFlagsFromStyle(style));
    m_control.SetNotifyColorFocusChange((style & (1u << 8)) != 0);
}

bool CQelColorPickItem::CopyFrom(CQelFrameCtrlItem* other)
{
    const bool result = CQelFrameMenuPickerItem::CopyFrom(other);
    if (!result) return result;
    // The helper has already released its reference, so the face is valid only while the other
    // item lives. An item that is no colour grid still counts as copied, with just the base part
    // taken over.
    auto* source = QelQueryItemFace<IQelColorPickItem>(other, IID_IQelColorPickItem);
    if (!source) return result;
    // With no buffer, CopyOut copies nothing and hands back the source control's own text pointer.
    m_control.SetNoneButtonText(source->GetNoneButtonText(nullptr, 0));
    m_control.SetOtherButtonText(source->GetOtherButtonText(nullptr, 0));
    m_control.SetTransparencyPos(source->GetTransparencyPos());
    m_control.EnableTransparencySlider(source->IsTransparencySliderEnabled() != 0);
    // Scheme and map are handed over as bare pointers, so both grids then refer to the same
    // objects.
    m_control.SetCurrentColorSchemeMap(source->GetCurrentColorScheme(), source->GetCurrentColorMap());
    // The colour last: a scheme may map it.
    m_control.SetColor(source->GetQelColor());
    return result;
}

HRESULT CQelColorPickItem::QueryFace(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    // Both ids answer the same face. For other ids the base class clears the out pointer, so it is
    // not touched here.
    if (iid == IID_IQelColorPickItem || iid == IID_IQelColorPickItem2) {
        *out = static_cast<IQelColorPickItem*>(&m_color);
        AddRef();
        return S_OK;
    }
    return CQelFrameMenuPickerItem::QueryFace(iid, out);
}

const WCHAR* CQelColorPickItem::XColor::GetNoneButtonText(WCHAR* buffer, int size)
{
    return CopyOut(Ctrl().GetNoneButtonText(), buffer, size);
}

const WCHAR* CQelColorPickItem::XColor::GetOtherButtonText(WCHAR* buffer, int size)
{
    return CopyOut(Ctrl().GetOtherButtonText(), buffer, size);
}

void CQelColorPickItem::Control::OnMove()
{
    QelRelayoutItemHost(m_item);
}

void CQelColorPickItem::Control::ClosePopupFromChild()
{
    // A pick made with the pointer inside the control leaves the closing to
    // the relay; any other pick (a key, or the pointer outside) closes the
    // pop-up that holds the grid. Without a display the pointer is where
    // the item's last mouse event put it: over the item while it is hot.
    POINT screen{};
    RECT origin{};
    if (QelGetCursorScreenPos(&screen) && GetWindowHandle() &&
        QelGetWindowScreenRect(GetWindowHandle(), &origin)) {
        const RECT client = GetClientRect();
        // Screen position to window position: a pointer at (250, 340) over a window at (200, 300)
        // gives (50, 40), which is inside a client rectangle of 100 by 80. The right and bottom
        // edges count as outside.
        const POINT at{screen.x - origin.left, screen.y - origin.top};
        if (at.x >= client.left && at.x < client.right && at.y >= client.top && at.y < client.bottom) return;
    } else if (m_item->IsHot()) {
        return;
    }
    QelClosePopupOfItem(m_item);
}

// ---------------------------------------------------------------------------
// The image grid

CQelImagePickItem::CQelImagePickItem(const CQelCommandInfo& info) : CQelFrameMenuPickerItem(info) {}

CQelImagePickItem::~CQelImagePickItem()
{
    // The control lets go of the list before the list goes.
    m_control._SetImageList(nullptr);
    // Members are destroyed after this body, so the control is still alive when the list goes;
    // that is why its pointer had to be cleared first.
    m_images.reset();
}

void CQelImagePickItem::OnCreated()
{
    CQelFrameMenuPickerItem::OnCreated();
    const QelCtrlItemDesc* desc = GetDesc();
    const DWORD style = desc ? DWORD(desc->style) : 0;
    // The cells' images: the bitmap resource in the low half of param[3],
    // images param[4] pixels wide, param[6] the mask colour. A bitmap that
    // cannot be loaded leaves the grid without cells.
    if (desc && LOWORD(desc->param[3]) != 0)
        m_images = CQelImageList::LoadResource(int(LOWORD(desc->param[3])), int(desc->param[4]),
                                               COLORREF(desc->param[6]));
    if (style & (1u << 1)) m_control.ModifyStyle(0, 0x1, 0);
    m_control.SetNotifyListFocusChange((style & (1u << 2)) != 0);
    // The control gets a bare pointer while m_images keeps ownership; it is null when no bitmap
    // was named or loaded.
    m_control.SetImagePickCtrlData(desc ? int(desc->param[2]) : 0, 0, m_images.get());
    // Replaces the id that the base OnCreated set from GetImageId, so this line must stay after
    // the base call. For command 57 the control's id changes from 57 to -57.
    m_control.SetCtrlID(-GetCommandId());
    if (desc && desc->param[5] != 0) {
        CQelStringW text;
        text.LoadString(GetCommandInfoRegistry()->GetResourceModule(), UINT(desc->param[5]));
        std::u16string limited(text.GetString());
        // Cuts the text to 259 UTF-16 units before the control fills in the item texts; a string
        // of 300 loses its last 41.
        if (limited.size() > 259) limited.resize(259);
        m_control.AutoFillItemText(m_images ? m_images->GetCount() : 0, limited.c_str());
    }
}

void CQelImagePickItem::SetUnsupported(bool unsupported, bool disabled)
{
    m_control.ModifyStyle(unsupported ? 0 : 0x2, unsupported ? 0x2 : 0);
    m_control.ModifyStyle(disabled ? 0 : 0x400000, disabled ? 0x400000 : 0);
    // The cell marks follow m_unsupportedCells alone, not the two flags, so that list must be set
    // before this call. With cells 1 and 3 listed in a grid of four, 1 and 3 get the style and 0
    // and 2 lose it. Listed numbers beyond the item count have no effect.
    for (int i = 0; i < m_control.GetItemCount(); ++i) {
        const bool marked =
            std::find(m_unsupportedCells.begin(), m_unsupportedCells.end(), i) != m_unsupportedCells.end();
        m_control.ModifyItemStyle(i, marked ? 0 : CQelImagePickCtrl::kItemUnsupported,
                                  marked ? CQelImagePickCtrl::kItemUnsupported : 0);
    }
}

HRESULT CQelImagePickItem::QueryFace(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    if (iid == IID_IQelImagePickItem || iid == IID_IQelImagePickItem2) {
        *out = static_cast<IQelImagePickItem*>(&m_image);
        AddRef();
        return S_OK;
    }
    return CQelFrameMenuPickerItem::QueryFace(iid, out);
}

// ---------------------------------------------------------------------------
// The recently used symbols

CQelRecentCodePickItem::CQelRecentCodePickItem(const CQelCommandInfo& info) : CQelFrameMenuPickerItem(info) {}

void CQelRecentCodePickItem::OnCreated()
{
    CQelFrameMenuPickerItem::OnCreated();
    // The layout values must be in place before Initialize runs below. Both heights come from
    // param[4], and without a descriptor the control keeps the values it already has.
    if (const QelCtrlItemDesc* desc = GetDesc()) {
        m_control.m_shown = int(desc->param[2]);
        m_control.m_cellWidth = int(desc->param[3]);
        m_control.m_cellHeight = int(desc->param[4]);
        m_control.m_cellHeight2 = int(desc->param[4]);
        m_control.m_columns = int(desc->param[5]);
        m_control.m_reserved = 0;
    }
    m_control.Initialize();
}

void CQelRecentCodePickItem::SetMostRecent(const WCHAR* code)
{
    // An unknown code changes nothing. A code already at 0 is just selected again, while one at 3,
    // say, makes the control initialize anew before its first entry is selected.
    const int index = m_control.GetIndex(code);
    if (index < 0) return;
    if (index != 0) m_control.Initialize();
    m_control.SetIndex(0);
}

HRESULT CQelRecentCodePickItem::QueryFace(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    if (iid == IID_IQelRecentCodePickItem) {
        *out = static_cast<IQelRecentCodePickItem*>(&m_recent);
        AddRef();
        return S_OK;
    }
    return CQelFrameMenuPickerItem::QueryFace(iid, out);
}

// The item pointer needs no reference, because the control is a member of that item and cannot
// outlive it.
void CQelRecentCodePickItem::Control::OnMove()
{
    QelRelayoutItemHost(m_item);
}

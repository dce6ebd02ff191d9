/*
 * Draws label and button items, keeps the pinned state of menus and hosts embedded elements in
 * bars and menus. Pinned items share one counted CQelFixMenuStore, which loads and saves its
 * records under the current user's registry key, so the root must be set before the items are
 * built if saved states are to be found. Embedded items take their element from a process-wide
 * factory when constructed, and their records from a numbered table when first given a parent, so
 * both must be registered by then.
 */
#include "frame/controls/pickeritems.h"

#include "frame/controls/fixmenuroot.h"
#include "platform/registry/registry.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <algorithm>
#include <map>

namespace QelPickerItemsImpl {

constexpr int kStartSize = 24;
// The font the skin measures label texts in.
constexpr int kLabelFont = 2;
// The pin picture.
constexpr int kPinImageSize = 16;

std::u16string& RegistryRoot()
{
    // Created on first use, as are the other statics here, so callers that run during static
    // initialisation find it ready.
    static std::u16string root;
    return root;
}

std::unique_ptr<CQelFixMenuStore>& TheStore()
{
    // Null until the first Acquire and again after the last Release.
    static std::unique_ptr<CQelFixMenuStore> store;
    return store;
}

std::u16string FixMenuKey()
{
    // Without a root the key is empty, which the load and save functions take as having no
    // storage.
    return RegistryRoot().empty() ? std::u16string() : RegistryRoot() + u"\\FixMenu";
}

std::u16string IdName(int id)
{
    const std::string text = std::to_string(id);
    return std::u16string(text.begin(), text.end());
}

std::vector<const QelEmbeddedRecord*>& Tables()
{
    // The pointers are borrowed, so a table must stay alive once registered. Its number is its
    // position plus one, so entries must not be removed or reordered.
    static std::vector<const QelEmbeddedRecord*> tables;
    return tables;
}

QelEmbeddedElementFactory& ElementFactory()
{
    static QelEmbeddedElementFactory factory = nullptr;
    return factory;
}

bool Meets(CHDrawCtx& ctx, const RECT& rect)
{
    return ctx.NeedsDrawing(rect);
}

} // namespace QelPickerItemsImpl

// ---------------------------------------------------------------------------
// Label and button

void CQelPickerLabelItem::Draw(CHDrawCtx& ctx)
{
    if (!QelPickerItemsImpl::Meets(ctx, m_itemRect)) return;
    const CHDSSkinManager& skin = QelGetSkinManager();
    DWORD state = GetDrawState();
    // A label has no face: no hot, pressed or checked look.
    if (!DrawsButton()) state &= ~(QEL_SKIN_HOT | QEL_SKIN_PRESSED | QEL_SKIN_CHECKED);
    QelStripImage image;
    const bool hasImage = GetImage(state, image);
    RECT imageRect{};
    const int cell = hasImage ? QelPickerItemsImpl::kStartSize : 0;
    if (DrawsButton())
        skin.DrawButton(ctx, m_itemRect, state, hasImage ? &image : nullptr, cell, &imageRect);
    else if (hasImage) {
        RECT cellRect{m_itemRect.left, m_itemRect.top, m_itemRect.left + cell, m_itemRect.bottom};
        if (CenterRectInRect(&imageRect, image.width, image.height, cellRect))
            ctx.DrawImage(image, imageRect, (state & QEL_SKIN_DISABLED) != 0);
    }
    const CQelStringW text = GetDrawText();
    if (text.IsEmpty()) return;
    RECT textRect = m_itemRect;
    // The text starts after the image cell, or after the padding when there is no image.
    textRect.left += hasImage ? cell : GetItemPadding().left;
    skin.DrawItemText(ctx, textRect, text.GetString(), state);
}

SIZE CQelPickerLabelItem::CalcSize()
{
    // The 24 by 24 start is counted with or without an image. A text of 50 by 16 with padding of 3
    // on each side gives 24 + 50 + 6 = 80 wide and 24 high.
    SIZE size{QelPickerItemsImpl::kStartSize, QelPickerItemsImpl::kStartSize};
    const CQelStringW text = GetDrawText();
    if (!text.IsEmpty()) {
        const SIZE measured =
            QelMeasureUiText(text.GetString(), QelPickerItemsImpl::kLabelFont, QEL_DT_SINGLELINE);
        size.cx += measured.cx;
        size.cy = std::max<LONG>(size.cy, measured.cy);
    }
    const RECT padding = GetItemPadding();
    size.cx += padding.left + padding.right;
    m_size = size;
    return size;
}

bool CQelPickerButtonItem::Execute(const CQelFrameItemMsg& msg)
{
    const bool result = CQelFrameCtrlItem::Execute(msg);
    // The bar is looked up after the command has run, and its whole host window is repainted, not
    // just this item.
    IQelFrameBar* bar = m_ownerBar ? m_ownerBar : (m_parentItem ? m_parentItem->GetOwnerBar() : nullptr);
    if (bar)
        if (HWND window = bar->GetHostWindow()) InvalidateRect(window, nullptr, FALSE);
    return result;
}

// ---------------------------------------------------------------------------
// The fixed-menu list

CQelFixMenuStore::CQelFixMenuStore()
    : m_fixedPin(CQelImageList::LoadPicture(QEL_PIN_FIXED_BITMAP)),
      m_loosePin(CQelImageList::LoadPicture(QEL_PIN_RELEASED_BITMAP))
{}

CQelFixMenuStore::~CQelFixMenuStore() = default;

// Each call must be matched by one Release; the returned pointer stays owned by the store's
// holder.
CQelFixMenuStore* CQelFixMenuStore::Acquire()
{
    std::unique_ptr<CQelFixMenuStore>& store = QelPickerItemsImpl::TheStore();
    if (!store) store = std::make_unique<CQelFixMenuStore>();
    ++store->m_users;
    return store.get();
}

void CQelFixMenuStore::Release()
{
    std::unique_ptr<CQelFixMenuStore>& store = QelPickerItemsImpl::TheStore();
    // When the last user leaves, the store goes with its records, and states that were not saved
    // are lost.
    if (!store || --store->m_users > 0) return;
    store.reset();
}

CQelFixMenuStore* CQelFixMenuStore::Current()
{
    return QelPickerItemsImpl::TheStore().get();
}

void CQelFixMenuStore::SetRegistryRoot(const std::u16string& frameKey)
{
    QelPickerItemsImpl::RegistryRoot() = frameKey;
}

void QelSetFixMenuItemsRoot(const std::u16string& frameKey)
{
    CQelFixMenuStore::SetRegistryRoot(frameKey);
}

std::u16string QelGetFixMenuItemsRoot()
{
    return QelPickerItemsImpl::RegistryRoot();
}

bool CQelFixMenuStore::ReadValue(int id)
{
    const std::u16string key = QelPickerItemsImpl::FixMenuKey();
    if (key.empty()) return false;
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    DWORD value = 0;
    // Tells only whether a value exists; the value itself is dropped.
    return registry.GetDwordValue(nullptr, QelPickerItemsImpl::IdName(id).c_str(), &value) != FALSE;
}

bool CQelFixMenuStore::LoadState(int id)
{
    const std::u16string key = QelPickerItemsImpl::FixMenuKey();
    if (key.empty()) return false;
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    DWORD value = 0;
    // Returns before Record is called, so a failed load does not create a record.
    if (!registry.GetDwordValue(nullptr, QelPickerItemsImpl::IdName(id).c_str(), &value)) return false;
    QelFixMenuRecord& record = Record(id);
    // The low word holds the fixed flag and the high word the second state: 0x00010001 sets both,
    // 0x00010000 only the second.
    record.fixed = (value & 0xFFFF) != 0 ? 1 : 0;
    record.secondState = value > 0xFFFF ? 1 : 0;
    return true;
}

bool CQelFixMenuStore::SaveState(int id)
{
    QelFixMenuRecord* record = nullptr;
    for (QelFixMenuRecord& r : m_records)
        if (r.id == id) record = &r;
    // An id without a record gets one here, and it stays in memory even if nothing can be written
    // afterwards.
    if (!record) {
        m_records.push_back(QelFixMenuRecord{id, 1, 0, 1});
        record = &m_records.back();
    }
    if (record->fixable != 1) return false;
    const std::u16string key = QelPickerItemsImpl::FixMenuKey();
    if (key.empty()) return false;
    // The reverse of LoadState: fixed 1 and second state 1 are written as 0x00010001.
    const DWORD value = (DWORD(record->secondState & 0xFFFF) << 16) | DWORD(record->fixed & 0xFFFF);
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    return registry.WriteDwordValue(nullptr, QelPickerItemsImpl::IdName(id).c_str(), value) != FALSE;
}

QelFixMenuRecord& CQelFixMenuStore::Record(int id)
{
    for (QelFixMenuRecord& r : m_records)
        if (r.id == id) return r;
    // An unknown id is added, so this never fails; use Find to look without adding. The result
    // refers to the stored record, not to a copy.
    m_records.push_back(QelFixMenuRecord{id, 1, 0, 0});
    return m_records.back();
}

const QelFixMenuRecord* CQelFixMenuStore::Find(int id) const
{
    for (const QelFixMenuRecord& r : m_records)
        if (r.id == id) return &r;
    return nullptr;
}

int CQelFixMenuStore::GetSecondState(int id) const
{
    const QelFixMenuRecord* record = Find(id);
    // An unknown id counts as 1, so CQelBitmapItem::OnMouseMessage does not swallow right-button
    // messages for it.
    return record ? record->secondState : 1;
}

// ---------------------------------------------------------------------------
// The fixed-menu item

CQelBitmapItem::CQelBitmapItem(const CQelCommandInfo& info)
    : CQelFrameCtrlItem(info), m_store(CQelFixMenuStore::Acquire())
{
    const QelCtrlItemDesc* desc = GetDesc();
    if (!desc) return;
    const int id = GetCommandId();
    // A stored value wins over the descriptor, whose defaults are used only when nothing could be
    // loaded.
    if (m_store->LoadState(id)) return;
    QelFixMenuRecord& record = m_store->Record(id);
    record.fixable = desc->style != 0 ? 1 : 0;
    if (desc->style != 0 && m_store->ReadValue(id)) return;
    record.fixed = desc->param[0] != 0 ? 1 : 0;
    // Without a settings key the state lives for the process only.
    if (record.fixable) m_store->SaveState(id);
}

CQelBitmapItem::~CQelBitmapItem()
{
    // Matches the Acquire in the constructor, which also happens for items without a descriptor.
    CQelFixMenuStore::Release();
}

bool CQelBitmapItem::IsFixed() const
{
    const QelFixMenuRecord* record = m_store->Find(m_info.id);
    return record && record->fixed;
}

RECT CQelBitmapItem::GetPinButtonRect() const
{
    RECT r = m_itemRect;
    // In an item narrower than the pin button the button shrinks to the item and does not reach
    // past its left edge.
    r.left = std::max<LONG>(r.left, r.right - QEL_PIN_BUTTON_WIDTH);
    return r;
}

RECT CQelBitmapItem::GetPinImageRect() const
{
    // The picture's own size, else the glyph's.
    SIZE size{QelPickerItemsImpl::kPinImageSize, QelPickerItemsImpl::kPinImageSize};
    if (const CQelImageList* picture = m_store->GetPinPicture(IsFixed())) size = picture->GetImageSize();
    RECT image{};
    // The empty rectangle keeps the glyph from being drawn in Draw and makes the hover test in
    // OnMouseMessage fail for every point.
    if (!CenterRectInRect(&image, int(size.cx), int(size.cy), GetPinButtonRect())) return RECT{};
    return image;
}

void CQelBitmapItem::Draw(CHDrawCtx& ctx)
{
    if (!QelPickerItemsImpl::Meets(ctx, m_itemRect)) return;
    const RECT whole = m_itemRect;
    const RECT pin = GetPinButtonRect();
    // The pin's place on the whole item, before the body is cut off it.
    const bool fixed = IsFixed();
    const RECT image = GetPinImageRect();
    // The base draws into m_itemRect, so it is cut down to the body for the time of the drawing.
    // It must be restored before leaving, because the pin's place and the hit tests are worked out
    // from it.
    m_itemRect.right = pin.left;
    const CHDSSkinManager& skin = QelGetSkinManager();
    if (IsHot()) {
        // Only the part under the pointer is highlighted, the pin or the body. The hot bit is then
        // cleared so that the base draws the body without a hot look of its own, and set again
        // afterwards.
        skin.DrawPart(ctx, kSkinPartButton, m_overPin ? pin : m_itemRect, QEL_SKIN_HOT);
        SetBit(kHot, false);
        CQelFrameCtrlItem::Draw(ctx);
        SetBit(kHot, true);
    } else {
        CQelFrameCtrlItem::Draw(ctx);
    }
    // The pin: its picture centred in the button, else the skin's pin
    // glyph, pressed in while the menu is fixed.
    if (const CQelImageList* picture = m_store->GetPinPicture(fixed))
        picture->Draw(ctx, 0, image, IsDisabled());
    else if (image.right > image.left)
        skin.DrawGlyph(ctx, image, kSkinGlyphPin, fixed ? QEL_SKIN_CHECKED : 0);
    m_itemRect = whole;
}

bool CQelBitmapItem::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    // Hovering is tested against the picture, while Execute takes a click anywhere in the pin
    // button. A message without a point counts as having left the pin.
    const RECT image = GetPinImageRect();
    const bool over = msg.hasPoint && msg.x >= image.left && msg.x < image.right && msg.y >= image.top &&
                      msg.y < image.bottom;
    // Repaints only when the pointer crosses the picture's border, not on every move.
    if (over != m_overPin) {
        m_overPin = over;
        Invalidate();
    }
    // The range covers the right button's press, release and double click; they are swallowed when
    // the second state is 0.
    if (msg.message >= WM_RBUTTONDOWN && msg.message <= WM_RBUTTONDOWN + 2 &&
        m_store->GetSecondState(m_info.id) == 0)
        return true;
    if (!m_ownerBar) return false;
    if (m_ownerBar->IsDocked()) {
        if (msg.message == WM_LBUTTONDOWN) {
            m_ownerBar->StartDrag(msg);
            return true;
        }
        if (msg.message == WM_LBUTTONDBLCLK) return m_ownerBar->ToggleDocking();
    }
    return false;
}

bool CQelBitmapItem::Execute(const CQelFrameItemMsg& msg)
{
    const RECT pin = GetPinButtonRect();
    const bool inPin =
        msg.hasPoint && msg.x >= pin.left && msg.x < pin.right && msg.y >= pin.top && msg.y < pin.bottom;
    // A call without a point, such as one not made by the mouse, runs the item's command and
    // leaves the pin alone.
    if (!inPin) return CQelFrameCtrlItem::Execute(msg);
    const int id = GetCommandId();
    QelFixMenuRecord& record = m_store->Record(id);
    // The flip is made in the shared record, so other items with the same id see it too. It holds
    // in memory even when SaveState writes nothing.
    record.fixed = record.fixed ? 0 : 1;
    const bool fixed = record.fixed != 0;
    m_store->SaveState(id);
    // For ids in this range the host is told of the change: the id travels in the low word and the
    // new state in the high word. An item without a bar uses the message's window.
    if (id >= QEL_FIXMENU_NOTIFY_FIRST && id <= QEL_FIXMENU_NOTIFY_LAST) {
        HWND host = m_ownerBar ? m_ownerBar->GetHostWindow() : msg.window;
        if (host)
            SendMessageW(host, WM_COMMAND,
                         MAKEWPARAM(WORD(id), WORD(fixed ? QEL_FIXMENU_FIXED : QEL_FIXMENU_RELEASED)), 0);
    }
    Invalidate();
    return true;
}

// ---------------------------------------------------------------------------
// Embedded elements

uint32_t QelRegisterEmbeddedTable(const QelEmbeddedRecord* table)
{
    if (!table) return 0;
    auto& tables = QelPickerItemsImpl::Tables();
    // Registering the same table again returns its first number. Numbers start at 1, which leaves
    // 0 to mean no table.
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i] == table) return uint32_t(i + 1);
    tables.push_back(table);
    return uint32_t(tables.size());
}

const QelEmbeddedRecord* QelFindEmbeddedTable(uint32_t number)
{
    const auto& tables = QelPickerItemsImpl::Tables();
    if (number == 0 || number > tables.size()) return nullptr;
    return tables[number - 1];
}

bool QelCopyEmbeddedRecords(const QelEmbeddedRecord* table, std::vector<QelEmbeddedRecord>& out)
{
    out.clear();
    if (!table) return false;
    int count = 0;
    // The count is tested before the record is read, so the scan never goes past the maximum
    // number of records.
    while (count < QEL_EMBEDDED_MAX_RECORDS && table[count].type != -1)
        ++count;
    // A table whose end record (type -1) is not found in time is refused, not cut short, and out
    // stays empty.
    if (count == QEL_EMBEDDED_MAX_RECORDS) return false;
    out.assign(table, table + count);
    // Types 2 to 5 get the extra flag in the copy only; the registered table is not changed.
    for (QelEmbeddedRecord& record : out)
        if (record.type >= 2 && record.type <= 5) record.flags |= 0x2;
    return true;
}

void QelSetEmbeddedElementFactory(QelEmbeddedElementFactory factory)
{
    QelPickerItemsImpl::ElementFactory() = factory;
}

CQelEmbeddedCtrlItem::CQelEmbeddedCtrlItem(const CQelCommandInfo& info) : CQelFrameCtrlItem(info)
{
    // The factory is asked once, so setting one later does not reach existing items. Without an
    // element the item draws nothing, and the other methods check for null.
    if (QelEmbeddedElementFactory factory = QelPickerItemsImpl::ElementFactory()) m_element = factory();
    if (m_element) m_element->SetItemRect(RECT{});
}

CQelEmbeddedCtrlItem::~CQelEmbeddedCtrlItem() = default;

void CQelEmbeddedCtrlItem::Draw(CHDrawCtx& ctx)
{
    if (m_element) m_element->Draw(ctx);
}

void CQelEmbeddedCtrlItem::SetItemRect(const RECT& rect)
{
    m_itemRect = rect;
    RECT inner = rect;
    // On a bar of kind 1 the element reaches further left than the item: with the item's left at
    // 40 and a metric of 6 it starts at 34. m_itemRect keeps the rectangle as given.
    if (m_ownerBar && m_ownerBar->GetBarKind() == 1) inner.left -= QelSkinMetric(0x10054);
    if (m_element) m_element->SetItemRect(inner);
}

bool CQelEmbeddedCtrlItem::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    if (msg.message == WM_LBUTTONDOWN) {
        HWND window = nullptr;
        // The qualified call goes past this class's own GetOwnerBar, which would answer with the
        // parent's bar. When it gives no bar, the focus goes to the pop-up's window.
        if (IQelFrameBar* bar = CQelFrameCtrlItem::GetOwnerBar())
            window = bar->GetHostWindow();
        else if (IQelFrameItemContainer* container = GetWindowItem())
            window = container->GetPopupWindow();
        if (window) SetFocus(window);
    }
    if (m_element) m_element->OnMouseMessage(msg);
    // Mouse messages count as handled even when there is no element.
    return true;
}

HRESULT CQelEmbeddedCtrlItem::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IQelEmbeddedCtrl) {
        *ppv = static_cast<IQelCtrlItemCommandUI*>(&m_control);
        // The interface belongs to the member m_control, which lives as long as the item, so the
        // reference is counted on the item.
        AddRef();
        return S_OK;
    }
    return CQelFrameCtrlItem::QueryInterface(riid, ppv);
}

bool CQelEmbeddedCtrlItem::QueryItem(int kind, void** out)
{
    if (!out) return false;
    *out = nullptr;
    // The pointer is stored as a CQelFrameCtrlItem, so the caller must cast the void pointer back
    // to exactly that type. Unlike in QueryInterface, no reference is added here.
    if (kind == QEL_ITEM_EMBEDDED) {
        *out = static_cast<CQelFrameCtrlItem*>(this);
        return true;
    }
    if (kind == QEL_QUERY_CONTAINER) {
        *out = m_parentItem ? m_parentItem->GetWindowItem() : nullptr;
        return *out != nullptr;
    }
    return CQelFrameCtrlItem::QueryItem(kind, out);
}

SIZE CQelEmbeddedCtrlItem::CalcMenuItemSize()
{
    const int width = m_element ? m_element->CalcWidth() : 0;
    m_menuSize = SIZE{width, QelSkinMetric(0x1002D) - QelSkinMetric(0x1002F)};
    return m_menuSize;
}

DWORD CQelEmbeddedCtrlItem::SetHot(bool hot, bool redraw)
{
    const DWORD before = CQelFrameCtrlItem::SetHot(hot, redraw);
    // Refreshed after the base call so that the element sees the new hot state.
    if (m_element) m_element->Refresh();
    return before;
}

void CQelEmbeddedCtrlItem::SetParentItem(CQelFrameCtrlItem* parent)
{
    // Only the first call has an effect. The flag is set before the table is looked up, so a later
    // call neither changes the parent nor tries a missing table again.
    if (m_built) return;
    m_built = true;
    m_parentItem = parent;
    // The owner is set before Build, so the element already knows its item when it creates its
    // content.
    if (m_element) m_element->SetOwnerItem(this);
    // The descriptor names a registered table; an unknown number or a table
    // without its end record gives no records.
    const QelCtrlItemDesc* desc = GetDesc();
    const QelEmbeddedRecord* table = desc ? QelFindEmbeddedTable(desc->param[0]) : nullptr;
    if (!QelCopyEmbeddedRecords(table, m_records)) return;
    if (m_element) m_element->Build(m_records);
}

IQelFrameBar* CQelEmbeddedCtrlItem::GetOwnerBar()
{
    // The parent's bar takes precedence; the item's own bar counts only when it has no parent.
    return m_parentItem ? m_parentItem->GetOwnerBar() : m_ownerBar;
}

IQelFrameItemContainer* CQelEmbeddedCtrlItem::GetWindowItem()
{
    return m_parentItem ? m_parentItem->GetWindowItem() : nullptr;
}

void CQelEmbeddedCtrlItem::VisitItems(int code, IQelItemVisitor* visitor)
{
    if (m_element) m_element->VisitItems(code, visitor);
}

void CQelEmbeddedCtrlItem::OnRefresh()
{
    if (m_element) m_element->Refresh();
}

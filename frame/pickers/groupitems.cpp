/*
 * Implements picker galleries: groups of entries drawn in a control, shown as a frame item of
 * their own or inside a drop-down. An engine wraps the control and is driven by the gallery item,
 * whose creation step sets sizes and titles from the command's descriptor, fills the groups and
 * restores saved state. The drop-down owns one gallery child, may keep a second one as a preview
 * for painting its selected entry, and passes face calls on to the gallery. A provider found
 * through the owning bar is told of galleries and choices and can look entries up, while a shared
 * filler supplies contents, drawing and stored sizes. The optional recently used group must stay
 * at index 0, because selection code relies on that position.
 */
#include "frame/pickers/groupitems.h"

#include "frame/core/registeredmessages.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/popupowner.h"
#include "frame/pickers/groupfiller.h"
#include "platform/base/usagedata.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <algorithm>
#include <atomic>

namespace QelGroupItemsImpl {

// Item type numbers compared with GetItemType() when children are laid out or drawn;
// kGroupItemType is also the type requested from the factory for a drop-down's gallery.
constexpr int kGalleryTearOffType = 18;
constexpr int kIconDropDownType = 23;
constexpr int kGroupItemType = 34;
// A depth count, not a flag: drawing one entry can lead to drawing another, and IsDrawingItem must
// stay true until the outermost one has finished.
std::atomic<int> g_drawingItem{0};

// Loads the title from the command registry's resource module. A missing or empty string gives the
// English fallback, and a longer one is cut to 259 UTF-16 units.
std::u16string LoadGalleryTitle()
{
    CQelStringW text;
    text.LoadString(GetCommandInfoRegistry()->GetResourceModule(), QEL_GALLERY_TITLE_STRING);
    std::u16string title(text.GetString());
    if (title.empty()) return u"All Items";
    if (title.size() > 259) title.resize(259);
    return title;
}

std::u16string LoadRecentTitle()
{
    CQelStringW text;
    // The recent group's id doubles as the string id of its title, so changing the constant
    // affects both the lookup here and the tests on GetGroupID(0).
    text.LoadString(GetCommandInfoRegistry()->GetResourceModule(), QEL_RECENT_GROUP_ID);
    std::u16string title(text.GetString());
    if (title.empty()) return u"Recently Used";
    if (title.size() > 259) title.resize(259);
    return title;
}

// The item size kind of a gallery style: 1 (bit 10), 2 (bit 14), else 0.
int SizeKind(DWORD style)
{
    if (style & (1u << 10)) return 1;
    if (style & (1u << 14)) return 2;
    return 0;
}

} // namespace QelGroupItemsImpl

using namespace QelGroupItemsImpl;

// Looks for the provider in widening steps: the item's own bar, else the bar of its direct parent,
// then that bar's answer to the query, then its manager. Just one parent level is tried, so a
// deeper item whose parent has no bar gets null, and callers must test for that.
IQelGroupPickerProvider* QelFindGroupPickerProvider(CQelFrameCtrlItem* item)
{
    if (!item) return nullptr;
    IQelFrameBar* bar = item->GetOwnerBar();
    if (!bar && item->GetParentItem()) bar = item->GetParentItem()->GetOwnerBar();
    if (!bar) return nullptr;
    void* out = nullptr;
    if (bar->QueryItem(QEL_BAR_QUERY_GROUP_PROVIDER, &out) && out)
        return static_cast<IQelGroupPickerProvider*>(out);
    // Else the bar's manager's.
    IQelFrameBarManager* manager = bar->GetBarManager();
    return manager ? manager->GetGroupPickerProvider() : nullptr;
}

// Keeps bits 4 to 15 of the style. If none of them is set the result is 0x60, which turns on the
// title (bit 5) and foldable groups (bit 6). For example 0x200003 gives 0x60, while 0x200210 gives
// 0x210.
DWORD QelGalleryPickerStyle(DWORD style)
{
    const DWORD picker = style & 0xFFF0;
    return picker ? picker : 0x60;
}

// ---------------------------------------------------------------------------
// The engine's control

void CQelEngineGroupCtrl::OnDraw(CHDrawCtx& ctx, const RECT& rect)
{
    // Painting the whole control draws in mode 1, then back to normal.
    m_engine->m_drawMode = 1;
    CQelGroupPickCtrl::OnDraw(ctx, rect);
    // The mode goes back to 0, not to its earlier value, so a mode set through SetDrawMode lasts
    // no longer than the next full paint.
    m_engine->m_drawMode = 0;
}

// A change in the control's layout is passed outward, so that the host of the owning item is laid
// out again. The engine's InsertGroup calls this by hand after adding a group.
void CQelEngineGroupCtrl::OnMove()
{
    if (CQelFrameCtrlItem* owner = m_engine->GetOwnerItem()) QelRelayoutItemHost(owner);
}

// Tooltips belong to the owner item's window when there is one; the control's own handle is the
// fallback for an engine without an owner or an owner without a window.
HWND CQelEngineGroupCtrl::GetToolTipWindow()
{
    CQelFrameCtrlItem* owner = m_engine->GetOwnerItem();
    HWND window = owner ? owner->GetOwnerWindow() : nullptr;
    return window ? window : GetWindowHandle();
}

// Draws one entry in up to three stages: the provider may map the position to another entry, the
// filler tries to draw that one, and if it declines the control draws the default look. The
// fallback uses the original group and item, not the mapped ones.
void CQelEngineGroupCtrl::OnDrawItem(CHDrawCtx& ctx, const RECT& rect, int group, int item, DWORD state)
{
    // Starts out as the identity mapping, so with no provider the filler is asked for the entry
    // itself.
    int drawGroup = group, drawItem = item;
    if (IQelGroupPickerProvider* provider = m_engine->GetProvider())
        provider->MapDrawnItem(GetCtrlID(), m_engine->GetOwnFace(), group, item, &drawGroup, &drawItem);
    // Draw mode 2 asks for the cell to be painted again by the window. A full paint runs in mode
    // 1, so it doesn't invalidate its own cells and cause endless repainting.
    if (m_engine->m_drawMode == 2 && GetWindowHandle()) InvalidateRect(GetWindowHandle(), &rect, FALSE);
    ++g_drawingItem;
    // Usage data makes no record while the entry's drawing callback runs.
    QelUfbSetPickerDrawing(true);
    const bool drawn =
        GroupPickerFiller::Instance().DrawItem(ctx, rect, drawGroup, drawItem, state, GetCtrlID());
    // The count still includes this entry, so a value above 1 means an outer entry is still being
    // drawn. Recording therefore stays suspended after a nested draw and resumes after the
    // outermost one.
    QelUfbSetPickerDrawing(g_drawingItem.load() > 1);
    if (!drawn) {
        const CGPItem* entry = GetItem(group, item);
        // A negative value1 means there is no colour to show, and the entry gets just the default
        // look.
        if (m_colorSets && entry && entry->value1 >= 0) {
            // A colour set: its first value as a band across the cell.
            DefaultDrawItem(ctx, rect, group, item, state);
            // The band is inset by 4 pixels at the left, top and right and ends at half the cell's
            // height. For a cell from (0,0) to (40,30) it runs from (4,4) to (36,15).
            const RECT band{rect.left + 4, rect.top + 4, rect.right - 4,
                            rect.top + (rect.bottom - rect.top) / 2};
            ctx.FillRect(band, COLORREF(entry->value1));
        } else {
            DefaultDrawItem(ctx, rect, group, item, state);
        }
    }
    // Comes after the fallback drawing, so IsDrawingItem also holds while the default look is
    // painted.
    --g_drawingItem;
}

// ---------------------------------------------------------------------------
// The engine

bool CQelGroupPickEngine::IsDrawingItem()
{
    return g_drawingItem.load() > 0;
}

CQelGroupPickEngine::CQelGroupPickEngine(bool colorSets)
{
    m_control.SetColorSetList(colorSets);
}

// The five interface ids accepted here are answered with one and the same pointer; any other id
// leaves the output null.
HRESULT CQelGroupPickEngine::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IQelCtrlItemCommandUI || iid == IID_IQelCtrlItemCommandUI2 ||
        iid == IID_IQelGroupPickEngine || iid == IID_IQelGroupPickEngine2) {
        *out = static_cast<IQelGroupPickEngine*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

// Puts the recent group at index 0 unless it is already there, so repeated calls are harmless. It
// starts hidden and unfolded. SetCurSelInGroups and SelectProviderChoice both count on this
// position.
void CQelGroupPickEngine::InsertRecentGroup()
{
    if (m_control.GetGroupCount() > 0 && m_control.GetGroupID(0) == QEL_RECENT_GROUP_ID) return;
    const std::u16string title = LoadRecentTitle();
    m_control.InsertGroup(0, title.c_str(), QEL_RECENT_GROUP_ID);
    m_control.SetVisibleGroup(0, false);
    m_control.SetFoldGroup(0, false);
}

// Sets up the engine for a command without going through a gallery item. The descriptor stored
// under the negated id is preferred, then the one under the id itself; with neither, the style
// counts as 0.
void CQelGroupPickEngine::InitForCommand(int commandId)
{
    m_control.SetCtrlID(commandId);
    CQelCommandInfoRegistry* registry = GetCommandInfoRegistry();
    const QelCtrlItemDesc* desc = registry->FindDesc(-commandId);
    if (!desc) desc = registry->FindDesc(commandId);
    DWORD style = desc ? DWORD(desc->style) : 0;
    // Bit 9 asks for the recent group. It is inserted before the filler adds the contents, and the
    // provider is told of this face and the matching command record.
    if (style & 0x200) {
        InsertRecentGroup();
        if (IQelGroupPickerProvider* provider = GetProvider())
            provider->Init(GetOwnFace(), registry->FindOrCreateCommandInfo(desc ? desc->id : commandId));
    }
    // View style 2 needs bit 8 set and bit 7 clear; other combinations give 1. A style of 0 thus
    // gives 1, and the default put in on the next line doesn't change that.
    m_control.SetViewStyle(((style & 0x80) || !(style & 0x100)) ? 1 : 2);
    if (style == 0) style = 0x60;
    const bool itemStrings = (style & 0x10) != 0;
    const bool fold = (style & 0x40) != 0;
    const bool title = (style & 0x20) != 0;
    GroupPickerFiller& filler = GroupPickerFiller::Instance();
    filler.FillPicker(commandId, &m_control, 0, 0);
    const SIZE size = filler.FindItemSize(commandId, 0);
    m_control.SetClientSize(1, 100, 0x21);
    // An entry size that isn't positive in both directions is ignored, which leaves the control's
    // own size in force.
    if (size.cx > 0 && size.cy > 0) m_control.SetItemSize(size.cx, size.cy);
    m_control.SetTitleText(LoadGalleryTitle().c_str());
    m_control.SetTitleHeight(30);
    m_control.SetGroupTitleHeight(20);
    m_control.SetVisibleTitle(title);
    m_control.SetExistFoldGroups(fold);
    m_control.SetVisibleItemString(itemStrings);
    m_control.SetResizeArea(0);
}

// Turning the group on inserts it; turning it off doesn't remove one that exists. In both cases
// the engine's face is attached to the provider under the control's id.
void CQelGroupPickEngine::SetRecentGroup(bool on)
{
    m_recentGroup = on;
    if (on) InsertRecentGroup();
    if (IQelGroupPickerProvider* provider = GetProvider())
        provider->Attach(m_control.GetCtrlID(), GetOwnFace());
}

// Just the exact value 1 enables. Zero and other nonzero values alike set the disabled style, so
// callers should pass TRUE and not some arbitrary nonzero flag.
HRESULT CQelGroupPickEngine::Enable(BOOL enable)
{
    if (enable == 1)
        m_control.ModifyStyle(QEL_PICK_WS_DISABLED, 0);
    else
        m_control.ModifyStyle(0, QEL_PICK_WS_DISABLED);
    return S_OK;
}

HRESULT CQelGroupPickEngine::SetText(const WCHAR* text)
{
    m_control.SetTitleText(text);
    return S_OK;
}

HRESULT CQelGroupPickEngine::SetData(int value)
{
    m_userData = value;
    return S_OK;
}

// Callers count groups without the recent one. If it is present the index moves up by one, so
// group 0 selects the control's group 1. A group of -1 is passed on unchanged to clear the
// selection.
HRESULT CQelGroupPickEngine::SetCurSelInGroups(int group, int item)
{
    if (group != -1 && m_control.GetGroupCount() > 0 && m_control.GetGroupID(0) == QEL_RECENT_GROUP_ID)
        ++group;
    m_control.SetCurSel(group, item);
    return S_OK;
}

// Reports the control's own position, in which the recent group counts as group 0. Either output
// may be null.
HRESULT CQelGroupPickEngine::GetCurSel(int* group, int* item)
{
    const CQelGroupPickCtrl::Position sel = m_control.GetCurSel();
    if (group) *group = sel.group;
    if (item) *item = sel.item;
    return S_OK;
}

// The provider turns the id into a position. With an id of -1, no provider, or a lookup that
// writes nothing, both values stay -1 and the selection is cleared.
HRESULT CQelGroupPickEngine::SelectById(int id)
{
    int group = -1, item = -1;
    if (id != -1)
        if (IQelGroupPickerProvider* provider = GetProvider())
            provider->FindItem(GetOwnFace(), id, &group, &item);
    m_control.SetCurSel(group, item);
    return S_OK;
}

// The index is the control's own and isn't shifted for the recent group, so inserting at 0 would
// push that group away from the place other methods expect. The OnMove call then lays out the
// owner's host for the new group.
int CQelGroupPickEngine::InsertGroup(int index, const WCHAR* title, int id)
{
    const int at = m_control.InsertGroup(index, title, id);
    m_control.OnMove();
    return at;
}

// Here and in the similar group operations below, a refusal by the control is reported as
// E_INVALIDARG.
HRESULT CQelGroupPickEngine::SetGroupTitleText(int group, const WCHAR* title)
{
    return m_control.SetGroupTitleText(group, title) ? S_OK : E_INVALIDARG;
}

HRESULT CQelGroupPickEngine::SetVisibleGroup(int group, BOOL visible)
{
    return m_control.SetVisibleGroup(group, visible != 0) ? S_OK : E_INVALIDARG;
}

HRESULT CQelGroupPickEngine::SetFoldGroup(int group, BOOL folded)
{
    return m_control.SetFoldGroup(group, folded != 0) ? S_OK : E_INVALIDARG;
}

HRESULT CQelGroupPickEngine::DeleteGroup(int group)
{
    return m_control.DeleteGroup(group) ? S_OK : E_INVALIDARG;
}

int CQelGroupPickEngine::InsertItem(int group, int index, const CGPItem& item)
{
    return m_control.InsertItem(group, index, item);
}

// The notice is sent while group and item still name the entry, because deletion can shift the
// positions after it. It goes out even if the control then refuses to delete.
HRESULT CQelGroupPickEngine::DeleteItemNotify(int group, int item)
{
    // The provider hears of the entry before it goes.
    if (IQelGroupPickerProvider* provider = GetProvider())
        provider->OnItemDeleting(m_control.GetCtrlID(), GetOwnFace(), group, item);
    return m_control.DeleteItem(group, item) ? S_OK : E_INVALIDARG;
}

HRESULT CQelGroupPickEngine::SetItemSize(int cx, int cy)
{
    m_control.SetItemSize(cx, cy);
    return S_OK;
}

HRESULT CQelGroupPickEngine::SetClientSize(int a, int b, DWORD flags)
{
    m_control.SetClientSize(a, b, flags);
    return S_OK;
}

SIZE CQelGroupPickEngine::GetClientSize()
{
    SIZE size{};
    m_control.GetClientSize(&size);
    return size;
}

// Registers a face chosen by the caller under this control's id, unlike SetRecentGroup, which
// registers the engine's own. The result is the provider's answer, or 0 if the provider or the
// face is missing.
int CQelGroupPickEngine::AttachToProvider(IQelGroupPickEngine* face)
{
    IQelGroupPickerProvider* provider = GetProvider();
    if (!provider || !face) return 0;
    return provider->Attach(m_control.GetCtrlID(), face);
}

HRESULT CQelGroupPickEngine::ModifyItemStyle(int group, int item, DWORD remove, DWORD add)
{
    m_control.ModifyItemStyle(group, item, remove, add);
    return S_OK;
}

HRESULT CQelGroupPickEngine::OnReSize(int cx, int cy)
{
    m_control.OnReSize(cx, cy);
    return S_OK;
}

HRESULT CQelGroupPickEngine::SetItemMarginSize(int left, int top, int right, int bottom)
{
    m_control.SetItemMarginSize(left, top, right, bottom);
    return S_OK;
}

SIZE CQelGroupPickEngine::GetMinClientSize()
{
    SIZE size{};
    m_control.GetMinClientSize(&size);
    return size;
}

HRESULT CQelGroupPickEngine::SetMinClientSize(int a, int b, DWORD flags)
{
    m_control.SetMinClientSize(a, b, flags);
    return S_OK;
}

// Reports the selected entry to the provider as chosen. S_FALSE means nothing was reported,
// because there is no selection or no provider.
HRESULT CQelGroupPickEngine::SelectProviderChoice()
{
    const CQelGroupPickCtrl::Position sel = m_control.GetCurSel();
    if (sel.group < 0 || sel.item < 0) return S_FALSE;
    IQelGroupPickerProvider* provider = GetProvider();
    if (!provider) return S_FALSE;
    // Stays -1 unless the provider gives the entry's place in the recent group; in that case the
    // selection moves to group 0 at that place.
    int index = -1;
    provider->OnItemChosen(m_control.GetCtrlID(), m_control.GetItemID(sel.group, sel.item), &index);
    // The selection follows the entry into the recently used group.
    if (index != -1) m_control.SetCurSel(0, index);
    return S_OK;
}

// Selects the first entry of the first group and so doesn't clear the selection; SelectById(-1)
// does that.
HRESULT CQelGroupPickEngine::ResetCurSel()
{
    m_control.SetCurSel(0, 0);
    return S_OK;
}

HRESULT CQelGroupPickEngine::AutoResize()
{
    m_control._AutoResize();
    return S_OK;
}

HRESULT CQelGroupPickEngine::DirectDrawItem(CHDrawCtx* ctx, const RECT& rect, int group, int item,
                                            DWORD state)
{
    if (!ctx) return E_POINTER;
    m_control.DirectDrawItem(*ctx, rect, group, item, state);
    return S_OK;
}

HRESULT CQelGroupPickEngine::SetDrawMode(int mode)
{
    m_drawMode = mode;
    return S_OK;
}

// ---------------------------------------------------------------------------
// The gallery item

CQelGroupPickItem::CQelGroupPickItem(const CQelCommandInfo& info, bool colorSets)
    : CQelFrameMenuPickerItem(info), m_engine(colorSets), m_colorSets(colorSets)
{}

// Configures the gallery from its descriptor in a fixed order: engine links, sizes and styles,
// window, saved size, contents and last the fold states. Later steps rely on earlier ones, so
// moving them changes which value wins.
void CQelGroupPickItem::OnCreated()
{
    // The links come first because later steps use them: SetRecentGroup hands this face to the
    // provider, and the control finds its window and layout host through the owner.
    m_engine.SetOwnerItem(this);
    m_engine.SetOwnFace(GetFace());
    CQelFrameMenuPickerItem::OnCreated();
    CQelEngineGroupCtrl& control = m_engine.GetControl();
    const QelCtrlItemDesc* desc = GetDesc();
    const DWORD style = desc ? DWORD(desc->style) : 0;
    const DWORD picker = QelGalleryPickerStyle(style);
    const bool title = (picker & (1u << 5)) != 0;
    const bool fold = (picker & (1u << 6)) != 0;
    GroupPickerFiller& filler = GroupPickerFiller::Instance();
    // Drop-down galleries are created under the negated command id, so negating it again here
    // gives the drop-down's own id for the filler.
    const SIZE size = filler.FindItemSize(-GetCommandId(), SizeKind(style));
    control.SetItemSize(size.cx, size.cy);
    control.SetVisibleTitle(title);
    control.SetTitleHeight(26);
    control.SetGroupTitleHeight(22);
    control.SetExistFoldGroups(fold);
    control.SetResizeArea(0);
    const uint32_t p2 = desc ? desc->param[2] : 0;
    const uint32_t p3 = desc ? desc->param[3] : 0;
    const uint32_t p5 = desc ? desc->param[5] : 0;
    // Each parameter packs two 16-bit values. A param[2] of 0x00050003 passes 5 and then 3. The
    // two halves of param[3] are the flags, the low one for this size and the high one for the
    // minimum size below.
    control.SetClientSize(int(HIWORD(p2)), int(LOWORD(p2)), LOWORD(p3));
    control.SetTitleText(LoadGalleryTitle().c_str());
    control.SetMinClientSize(int(HIWORD(p5)), int(LOWORD(p5)), HIWORD(p3));
    control.SetViewStyle(((picker & (1u << 8)) && !(picker & (1u << 7))) ? 2 : 1);
    // Bit 15 takes the group titles out of the layout by replacing the height of 22 set above with
    // 0.
    if (picker & (1u << 15)) control.SetGroupTitleHeight(0);
    // Replaces the 0 set above. These bits are read from the full style because the picker mask
    // stops at bit 15. Bit 21 wins over bit 22 if both are set.
    control.SetResizeArea((style & (1u << 21)) ? 7 : (style & (1u << 22)) ? 5 : 4);
    control.SetStyleFlag((picker & (1u << 11)) ? 1 : 0);
    SetDisabled(false, false);
    control.SetWindowHandle(GetOwnerWindow());
    control.OnWindowCreate();
    const std::pair<int, int> saved = filler.GetPickerValue(GetCommandId(), 0);
    // A size saved earlier replaces the descriptor's. It needs both parts to be nonzero, so a
    // stored value with a zero in it leaves the default alone.
    if (saved.first != 0 && saved.second != 0) control.SetClientSize(saved.first, saved.second, 0x22);
    // A gallery of colour sets gets no provider Init, tooltips, entry strings or filling here; it
    // shares just the recent group setting.
    if (!m_colorSets) {
        // Tests the item's own bar, although the lookup would also try the parent's. A drop-down
        // makes this Init call for its gallery itself, in BuildChildren and SetOwnerBar.
        if (GetOwnerBar())
            if (IQelGroupPickerProvider* provider = QelFindGroupPickerProvider(this))
                provider->Init(GetFace(), &m_info);
        m_engine.SetRecentGroup((picker & (1u << 9)) != 0);
        control.SetToolTipContent(&filler.GetToolTipStore());
        control.SetVisibleItemString((picker & (1u << 4)) != 0);
        // Filling comes after the recent group was inserted, so that group is in place at index 0
        // before the contents arrive.
        filler.FillPicker(-GetCommandId(), &control, 0, SizeKind(style));
    } else {
        m_engine.SetRecentGroup((picker & (1u << 9)) != 0);
    }
    // Must follow the filling, since fold states are matched to groups by index and groups added
    // later would be missed.
    RestoreFoldedGroups();
}

// Applies stored fold flags by group index. The stored list may be shorter than the present group
// count, so the loop stops at the shorter of the two and later groups keep their state.
void CQelGroupPickItem::RestoreFoldedGroups()
{
    CQelEngineGroupCtrl& control = m_engine.GetControl();
    const int count = control.GetGroupCount();
    const std::vector<int> states = GroupPickerFiller::Instance().GetPickerArray(GetCommandId(), 0, count);
    for (int g = 0; g < count && g < int(states.size()); ++g)
        control.SetFoldGroup(g, states[size_t(g)] != 0);
}

// Offers this item as something a grip can resize; other kinds, and a null output, go to the base
// class.
bool CQelGroupPickItem::QueryItem(int kind, void** out)
{
    if (kind == QEL_QUERY_GRIP_SIZABLE && out) {
        *out = static_cast<IQelGripSizable*>(this);
        return true;
    }
    return CQelFrameMenuPickerItem::QueryItem(kind, out);
}

bool CQelGroupPickItem::GetGripSize(SIZE* size)
{
    return m_engine.GetControl().GetClientSize(size);
}

// The width also respects the drop-down's other entries. A gallery minimum of 100 beside an entry
// 140 wide gives 140. Both parts are at least 1, so a grip can't shrink the gallery to nothing.
SIZE CQelGroupPickItem::GetGripMinSize()
{
    SIZE minimum{};
    m_engine.GetControl().GetMinClientSize(&minimum);
    // In a gallery drop-down the other entries keep it as wide as they are.
    if (auto* dropDown = dynamic_cast<CQelGalleryDropDownItem*>(GetParentItem()))
        minimum.cx = std::max(minimum.cx, dropDown->GetMinContentSize().cx);
    return SIZE{std::max<LONG>(minimum.cx, 1), std::max<LONG>(minimum.cy, 1)};
}

// Resizes with flags 0, stores the new size and fold states at once, and marks the item's cached
// size as stale so that the next layout measures it again.
void CQelGroupPickItem::SetGripSize(SIZE size)
{
    (void)SetBoundedClientSize(int(size.cx), int(size.cy), 0);
    (void)SaveGroupState();
    SetSizeValid(false);
}

// Stores the client size and one 0 or 1 per group under the command id and the state key. The
// flags are in index order, the recent group included if present, which is how RestoreFoldedGroups
// reads them back.
HRESULT CQelGroupPickItem::SaveGroupState()
{
    CQelEngineGroupCtrl& control = m_engine.GetControl();
    const int count = control.GetGroupCount();
    SIZE size{};
    control.GetClientSize(&size);
    std::vector<int> folded(size_t(std::max(count, 0)));
    for (int g = 0; g < count; ++g)
        folded[size_t(g)] = control.IsFoldGroup(g) ? 1 : 0;
    GroupPickerFiller& filler = GroupPickerFiller::Instance();
    filler.SetPickerValue(GetCommandId(), m_stateKey, int(size.cx), int(size.cy));
    filler.SetPickerArray(GetCommandId(), m_stateKey, folded);
    return S_OK;
}

// Applies a size with two special cases. The triple -1, -1, 0 goes back to the descriptor's
// default size, and otherwise the first value may be raised to a lower bound.
HRESULT CQelGroupPickItem::SetBoundedClientSize(int a, int b, DWORD flags)
{
    const QelCtrlItemDesc* desc = GetDesc();
    const uint32_t p2 = desc ? desc->param[2] : 0;
    const uint32_t p3 = desc ? desc->param[3] : 0;
    if (a == -1 && b == -1 && flags == 0) return m_engine.SetClientSize(int(HIWORD(p2)), int(LOWORD(p2)), p3);
    // The bound applies when bit 0 is set both in param[3] and in the caller's flags. With 5 in
    // the high half of param[2], a request for 3 becomes 5 and a request for 8 stays 8.
    if ((p3 & 1) && (flags & 1)) a = std::max(a, int(HIWORD(p2)));
    return m_engine.SetClientSize(a, b, flags);
}

// A null text becomes an empty label and a long one is cut to 259 units. The three values land one
// field further on, in value2 to value4; value1, which OnDrawItem reads as a colour, isn't set
// here.
int CQelGroupPickItem::InsertImageItem(int group, int index, const WCHAR* text, int value1, int value2,
                                       int value3)
{
    CGPItem item;
    std::u16string label = text ? text : u"";
    if (label.size() > 259) label.resize(259);
    item.text = label;
    item.value2 = value1;
    item.value3 = value2;
    item.value4 = value3;
    return m_engine.InsertItem(group, index, item);
}

// Copies the tooltip into the buffer, cut to fit with its terminator: a size of 10 holds at most 9
// units. The returned pointer is to the entry's full text, not the buffer, so it is usable only
// while the entry and its text are unchanged. A missing entry gives null and leaves the buffer
// untouched.
const WCHAR* CQelColorSetListPickItem::XColorSets::GetItemToolTipText(int group, int item, WCHAR* buffer,
                                                                      int size)
{
    const CGPItem* entry = E().GetItem(group, item);
    if (!entry) return nullptr;
    if (buffer && size > 0) {
        const size_t length = std::min(entry->tooltip.size(), size_t(size - 1));
        std::copy_n(entry->tooltip.begin(), length, buffer);
        buffer[length] = 0;
    }
    return entry->tooltip.c_str();
}

// Hands out the item's face or the engine's command interface. Both are parts of this item, so the
// reference is counted on the item, which keeps them alive.
HRESULT CQelGroupPickItem::QueryFace(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // A gallery answers just the id of its own kind: one of colour sets refuses the image id here,
    // and the reverse.
    const bool own = m_colorSets ? iid == IID_IQelColorSetListPickItem : iid == IID_IQelImageGroupPickItem;
    if (own || iid == IID_IQelGroupPickEngine || iid == IID_IQelGroupPickEngine2) {
        *out = GetFace();
        AddRef();
        return S_OK;
    }
    if (iid == IID_IQelCtrlItemCommandUI || iid == IID_IQelCtrlItemCommandUI2) {
        *out = static_cast<IQelCtrlItemCommandUI*>(&m_engine);
        AddRef();
        return S_OK;
    }
    return CQelFrameMenuPickerItem::QueryFace(iid, out);
}

// The low half of param[4] chooses the kind: 1 makes a gallery of colour sets. Any other value, or
// a missing descriptor, makes an image gallery.
std::unique_ptr<CQelFrameCtrlItem> QelCreateGroupPickItem(const CQelCommandInfo& info)
{
    if (info.desc && LOWORD(info.desc->param[4]) == 1)
        return std::make_unique<CQelColorSetListPickItem>(info);
    return std::make_unique<CQelImageGroupPickItem>(info);
}

// ---------------------------------------------------------------------------
// The gallery drop-down

CQelGalleryDropDownItem::CQelGalleryDropDownItem(const CQelCommandInfo& info) : CQelDropDownItem(info)
{
    BuildChildren();
}

// Makes sure there is a gallery child, and does nothing if one exists. It can therefore run from
// the constructor and again after a menu resource is loaded without adding a second gallery.
void CQelGalleryDropDownItem::BuildChildren()
{
    if (FindGalleryChild()) return;
    ChildPtr gallery = CreateFrameCtrlItemForCommand(-GetCommandId(), kGroupItemType);
    if (!gallery) return;
    gallery->SetParentItem(this);
    // The gallery goes after the leading tear-off entries. With one tear-off entry followed by
    // another child the index is 1; if nothing follows, -1 is passed instead of a position.
    int index = 0;
    while (index < GetChildCount() && GetChildAt(index)->GetItemType() == kGalleryTearOffType)
        ++index;
    if (GetStyle() & kPreviewStyle) BuildPreview(1);
    InsertChild(std::move(gallery), index < GetChildCount() ? index : -1);
    // When no bar is set yet this is skipped, and SetOwnerBar makes the same Init call once a bar
    // arrives.
    if (GetOwnerBar())
        if (IQelGroupPickerProvider* provider = QelFindGroupPickerProvider(this))
            provider->Init(GetGallery(), GetCommandInfoRegistry()->FindOrCreateCommandInfo(-GetCommandId()));
}

// Builds a second gallery, not inserted among the children, that Draw uses to paint the selected
// entry at the button's size. It needs a known entry size and a descriptor under the negated id.
void CQelGalleryDropDownItem::BuildPreview(int sizeKind)
{
    // The old item is dropped before the record it was made from. If a later step fails there is
    // no preview at all, and Draw falls back to the gallery child.
    m_previewItem.reset();
    m_previewInfo.reset();
    const SIZE size = GroupPickerFiller::Instance().FindItemSize(GetCommandId(), sizeKind);
    if (size.cx == -1 || size.cy == -1) return;
    CQelCommandInfoRegistry* registry = GetCommandInfoRegistry();
    const QelCtrlItemDesc* desc = registry->FindDesc(-GetCommandId());
    if (!desc) return;
    // The same gallery with the entries at the button's size.
    auto info = std::make_unique<CQelDetachedCommandInfo>(*desc);
    // The negated id matches the gallery child's, so the preview's creation asks the filler for
    // the same contents.
    info->info.id = -GetCommandId();
    if (const CQelCommandInfo* record = registry->FindOrCreateCommandInfo(-GetCommandId())) {
        info->info.imageIndex = record->imageIndex;
        info->info.name = record->name;
    }
    // Marks the entry size in the private copy of the descriptor: bit 14 for kind 2, else bit 10.
    // SizeKind reads these bits when the gallery is configured. The registry's descriptor isn't
    // touched, so the real gallery keeps its own size.
    info->desc.style |= sizeKind == 2 ? (1u << 14) : (1u << 10);
    std::unique_ptr<CQelFrameCtrlItem> preview = CreateFrameCtrlItem(info->info);
    // The factory may return another item type, which couldn't serve as a preview; it is discarded
    // here together with its record.
    if (!preview || !dynamic_cast<CQelGroupPickItem*>(preview.get())) return;
    preview->SetParentItem(this);
    m_previewInfo = std::move(info);
    m_previewItem = std::move(preview);
}

IQelGroupPickItem* CQelGalleryDropDownItem::GetPreviewFace()
{
    auto* preview = dynamic_cast<CQelGroupPickItem*>(m_previewItem.get());
    return preview ? preview->GetFace() : nullptr;
}

// Switching to large rebuilds the preview with kind 2 in place of the kind 1 preview from
// BuildChildren. The result is the base class's earlier setting.
DWORD CQelGalleryDropDownItem::SetLarge(bool on, bool redraw)
{
    const DWORD before = CQelDropDownItem::SetLarge(on, redraw);
    if ((GetStyle() & kPreviewStyle) && on) BuildPreview(2);
    return before;
}

// With a selection and the preview style, the button reports that it has no image, which leaves
// room for the entry that Draw paints. The base call still runs first and may have filled in the
// image.
bool CQelGalleryDropDownItem::GetImage(DWORD state, QelStripImage& image, int scale)
{
    const bool found = CQelDropDownItem::GetImage(state, image, scale);
    // The selected entry takes the image's place.
    if ((GetStyle() & kPreviewStyle) && (m_selGroup != -1 || m_selItem != -1)) return false;
    return found;
}

// Loading may leave the drop-down without a gallery child, so the children are completed again
// afterwards.
void CQelGalleryDropDownItem::LoadMenuResource(int menuId, int textId, int subIndex)
{
    CQelDropDownItem::LoadMenuResource(menuId, textId, subIndex);
    BuildChildren();
}

// Uses the popup's real window size to lay out the gallery. The answer is false on every path, as
// the gallery takes up the size difference itself.
bool CQelGalleryDropDownItem::SetupScrolling()
{
    HWND window = GetPopupWindow();
    if (!window || GetChildCount() == 0) return false;
    RECT screen{};
    if (!QelGetWindowScreenRect(window, &screen)) return false;
    LayoutGallery(SIZE{screen.right - screen.left, screen.bottom - screen.top});
    return false;
}

CQelGroupPickItem* CQelGalleryDropDownItem::FindGalleryChild()
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* gallery = dynamic_cast<CQelGroupPickItem*>(GetChildAt(i))) return gallery;
    return nullptr;
}

IQelGroupPickItem* CQelGalleryDropDownItem::GetGallery()
{
    CQelGroupPickItem* child = FindGalleryChild();
    return child ? child->GetFace() : nullptr;
}

void CQelGalleryDropDownItem::RemoveGallery()
{
    if (CQelGroupPickItem* child = FindGalleryChild()) RemoveChild(child);
}

// Kind 33 is refused here with a null output and never reaches the base class; all other kinds do.
bool CQelGalleryDropDownItem::QueryItem(int kind, void** out)
{
    if (kind == 33) {
        if (out) *out = nullptr;
        return false;
    }
    return CQelDropDownItem::QueryItem(kind, out);
}

// The provider is reached through the bar, so the gallery can be announced only after the base
// class has stored the new one. Removing the bar with null announces nothing.
void CQelGalleryDropDownItem::SetOwnerBar(IQelFrameBar* bar)
{
    CQelDropDownItem::SetOwnerBar(bar);
    if (!bar) return;
    if (IQelGroupPickerProvider* provider = QelFindGroupPickerProvider(this))
        if (IQelGroupPickItem* gallery = GetGallery())
            provider->Init(gallery, GetCommandInfoRegistry()->FindOrCreateCommandInfo(-GetCommandId()));
}

// Repaints only on a real change, so setting the same selection repeatedly costs nothing.
void CQelGalleryDropDownItem::SetSelection(int group, int item)
{
    if (group == m_selGroup && item == m_selItem) return;
    m_selGroup = group;
    m_selItem = item;
    Invalidate();
}

// Here -1 leaves the current selection alone, unlike the engine's SelectById, which clears it. The
// selection fields themselves are handed to the provider as outputs, so what it writes becomes the
// selection.
void CQelGalleryDropDownItem::SelectById(int id)
{
    if (id == -1) return;
    IQelGroupPickerProvider* provider = QelFindGroupPickerProvider(this);
    if (provider) provider->FindItem(GetGallery(), id, &m_selGroup, &m_selItem);
}

// Paints the base button and then the selected entry over it, if there is a selection and the
// preview style is on. The preview gallery is the preferred painter and the gallery child stands
// in for it. Which part of the item is used depends on the parent, the large state and the menu
// style.
void CQelGalleryDropDownItem::Draw(CHDrawCtx& ctx)
{
    CQelDropDownItem::Draw(ctx);
    if (m_selGroup == -1 && m_selItem == -1) return;
    if (!(GetStyle() & kPreviewStyle)) return;
    IQelGroupPickItem* gallery = GetPreviewFace();
    if (!gallery) gallery = GetGallery();
    if (!gallery) return;
    (void)gallery->Enable(IsDisabled() ? FALSE : TRUE);
    const SIZE item = gallery->GetItemSize();
    const CHDSSkinManager& skin = QelGetSkinManager();
    RECT box = GetItemRect();
    // Inside an image drop-down that shows galleries the entry also stands
    // at the item's left, two pixels down, at the skin's entry size.
    CQelFrameCtrlItem* parent = GetParentItem();
    if (parent && parent->GetItemType() == kIconDropDownType && (parent->GetStyle() & QEL_DROPDOWN_GALLERY)) {
        box = RECT{box.left, box.top + 2, box.left + skin.GetMetric(0x1002B),
                   box.top + 2 + skin.GetMetric(0x1002C)};
        gallery->DirectDrawItem(&ctx, box, m_selGroup, m_selItem, GetDrawState());
    }
    // A large button shows the entry in a strip at its top. Otherwise the entry takes a strip at
    // the left, and only for items with a menu image or in menu style; the rest draw nothing more.
    if (IsLarge() && !IsLargeCollapsed()) {
        box.bottom = box.top + skin.GetMetric(0x1002C);
    } else {
        if (!IsRuzuImage() && !IsMenuStyle()) return;
        box.right = box.left + skin.GetMetric(0x10008);
    }
    RECT entry{};
    // The entry is centred at its own size; if that can't be done it is drawn across the whole
    // box.
    if (!CenterRectInRect(&entry, int(item.cx), int(item.cy), box)) entry = box;
    // The margins belong to the gallery and also apply to its normal painting. They are set to
    // zero so that the entry fills its rectangle, and must be put back after the draw.
    const RECT margins = gallery->GetItemMarginSize();
    (void)gallery->SetItemMarginSize(0, 0, 0, 0);
    gallery->DirectDrawItem(&ctx, entry, m_selGroup, m_selItem, 0);
    (void)gallery->SetItemMarginSize(margins.left, margins.top, margins.right, margins.bottom);
}

// Stacks the children from the top margin down and gives all spare height to the gallery, while
// the other children keep theirs. With a window of 220 by 320, a content size of 200 by 300 and a
// client size of 196 by 250, the gallery becomes 216 by 270 and the others 216 wide.
void CQelGalleryDropDownItem::LayoutGallery(SIZE window)
{
    IQelGroupPickItem* gallery = GetGallery();
    if (!gallery || GetChildCount() == 0) return;
    const SIZE content = GetContentSize();
    // Read once before the loop, because OnReSize inside it can change the client size that later
    // children's widths are worked out from.
    const SIZE client = gallery->GetClientSize();
    const RECT margin = GetPopupMargins();
    const int extraWidth = int(window.cx - content.cx);
    const int extraHeight = int(window.cy - content.cy);
    int y = margin.top;
    for (int i = 0; i < GetChildCount(); ++i) {
        CQelFrameCtrlItem* child = GetChildAt(i);
        RECT r = child->GetItemRect();
        const int height =
            child->GetItemType() == kGroupItemType ? int(client.cy) + extraHeight : int(r.bottom - r.top);
        r = RECT{r.left, y, r.left + int(client.cx) + extraWidth, y + height};
        child->SetItemRect(r);
        // The item rectangle alone doesn't resize the control inside, so the gallery is told its
        // new size as well.
        if (child->GetItemType() == kGroupItemType)
            gallery->OnReSize(int(r.right - r.left), int(r.bottom - r.top));
        y += height;
    }
}

// The width is the widest of the gallery's minimum and the other children; the height is the
// gallery's minimum alone. A gallery of 100 by 80 beside an entry of 140 by 20 gives 140 by 80.
// GetGripMinSize uses just the width.
SIZE CQelGalleryDropDownItem::GetMinContentSize()
{
    SIZE size{};
    if (IQelGroupPickItem* gallery = GetGallery()) size = gallery->GetMinClientSize();
    for (int i = 0; i < GetChildCount(); ++i) {
        CQelFrameCtrlItem* child = GetChildAt(i);
        if (child->GetItemType() == kGroupItemType) continue;
        const SIZE own = child->IsMenuMode() ? child->CalcMenuItemSize() : child->CalcSize();
        size.cx = std::max(size.cx, own.cx);
    }
    return size;
}

// After the base class lets go of the popup's content, the frame window is told which command
// closed and the gallery's size and fold states are stored.
bool CQelGalleryDropDownItem::ReleaseContent()
{
    const bool result = CQelDropDownItem::ReleaseContent();
    if (IQelFrameBar* bar = GetOwnerBar()) {
        IQelFrameBarManager* manager = bar->GetBarManager();
        HWND frame = manager ? manager->GetWindow() : nullptr;
        const UINT message = GetRegisteredMessage(ZorRegisteredMessage::ColorClosed);
        // SendMessageW returns after the frame has handled the message, so its handler runs before
        // the state is saved. Just the low 16 bits of the command id are sent, so -5 arrives as
        // 0xFFFB.
        if (frame && message) SendMessageW(frame, message, WPARAM(LOWORD(DWORD(GetCommandId()))), 0);
    }
    if (IQelGroupPickItem* gallery = GetGallery()) (void)gallery->SaveGroupState();
    return result;
}

// The gallery gets keys first, for moving within its entries, and what it doesn't use goes to the
// base class. Escape skips the gallery so that the popup handles it.
bool CQelGalleryDropDownItem::OnPopupKey(int key)
{
    if (CQelGroupPickItem* child = FindGalleryChild())
        if (key != VK_ESCAPE && child->ForwardKey(m_host, key)) return true;
    return CQelDropDownItem::OnPopupKey(key);
}

// The face answers for the engine interfaces too, and its calls are forwarded to the gallery
// child. Ids not listed here are refused without asking the base class.
HRESULT CQelGalleryDropDownItem::QueryFace(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IQelGalleryDropDownItem || iid == IID_IQelGalleryDropDownItem2 ||
        iid == IID_IQelGroupPickEngine || iid == IID_IQelGroupPickEngine2) {
        *out = GetFace();
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

// Tests the ids of the image kind first and leaves the rest to the common drop-down, which also
// deals with a null output.
HRESULT CQelImageGalleryDropDownItem::QueryFace(REFIID iid, void** out)
{
    if (out && (iid == IID_IQelImageGalleryDropDownItem || iid == IID_IQelImageGroupPickItem)) {
        *out = GetImageFace();
        AddRef();
        return S_OK;
    }
    return CQelGalleryDropDownItem::QueryFace(iid, out);
}

// Same pattern as the image kind, but with the colour set face, so a caller can tell the two kinds
// apart by which id succeeds.
HRESULT CQelColorSetGalleryDropDownItem::QueryFace(REFIID iid, void** out)
{
    if (out && (iid == IID_IQelColorSetGalleryDropDownItem || iid == IID_IQelColorSetListPickItem)) {
        *out = GetColorSetFace();
        AddRef();
        return S_OK;
    }
    return CQelGalleryDropDownItem::QueryFace(iid, out);
}

// The forwarded operations: a drop-down without gallery answers failures.
template <class Face>
HRESULT CQelGroupFaceShared<Face>::SetCurSelInGroups(int group, int item)
{
    return this->ForwardTarget() ? this->ForwardTarget()->SetCurSelInGroups(group, item) : E_FAIL;
}
// Without a gallery the outputs are still written as -1, so a caller that ignores the result sees
// no selection instead of unset values.
template <class Face>
HRESULT CQelGroupFaceShared<Face>::GetCurSel(int* group, int* item)
{
    if (this->ForwardTarget()) return this->ForwardTarget()->GetCurSel(group, item);
    if (group) *group = -1;
    if (item) *item = -1;
    return E_FAIL;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::SelectById(int id)
{
    return this->ForwardTarget() ? this->ForwardTarget()->SelectById(id) : E_FAIL;
}
template <class Face>
int CQelGroupFaceShared<Face>::GetItemID(int group, int item)
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetItemID(group, item) : -1;
}
template <class Face>
const CGPItem* CQelGroupFaceShared<Face>::GetItem(int group, int item)
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetItem(group, item) : nullptr;
}
// Index and id results use -1 for a missing gallery, since 0 is a usable position.
template <class Face>
int CQelGroupFaceShared<Face>::InsertGroup(int index, const WCHAR* title, int id)
{
    return this->ForwardTarget() ? this->ForwardTarget()->InsertGroup(index, title, id) : -1;
}
template <class Face>
int CQelGroupFaceShared<Face>::GetGroupID(int group)
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetGroupID(group) : -1;
}
template <class Face>
const WCHAR* CQelGroupFaceShared<Face>::GetGroupTitleText(int group)
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetGroupTitleText(group) : nullptr;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::SetGroupTitleText(int group, const WCHAR* title)
{
    return this->ForwardTarget() ? this->ForwardTarget()->SetGroupTitleText(group, title) : E_FAIL;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::SetVisibleGroup(int group, BOOL visible)
{
    return this->ForwardTarget() ? this->ForwardTarget()->SetVisibleGroup(group, visible) : E_FAIL;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::SetFoldGroup(int group, BOOL folded)
{
    return this->ForwardTarget() ? this->ForwardTarget()->SetFoldGroup(group, folded) : E_FAIL;
}
template <class Face>
BOOL CQelGroupFaceShared<Face>::IsFoldGroup(int group)
{
    return this->ForwardTarget() ? this->ForwardTarget()->IsFoldGroup(group) : FALSE;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::DeleteGroup(int group)
{
    return this->ForwardTarget() ? this->ForwardTarget()->DeleteGroup(group) : E_FAIL;
}
template <class Face>
int CQelGroupFaceShared<Face>::InsertItem(int group, int index, const CGPItem& item)
{
    return this->ForwardTarget() ? this->ForwardTarget()->InsertItem(group, index, item) : -1;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::DeleteItemNotify(int group, int item)
{
    return this->ForwardTarget() ? this->ForwardTarget()->DeleteItemNotify(group, item) : E_FAIL;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::SetItemSize(int cx, int cy)
{
    return this->ForwardTarget() ? this->ForwardTarget()->SetItemSize(cx, cy) : E_FAIL;
}
// Size and count getters answer zero without a gallery, which a caller can't tell from an empty
// one; the operations returning HRESULT do show the difference.
template <class Face>
SIZE CQelGroupFaceShared<Face>::GetItemSize()
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetItemSize() : SIZE{0, 0};
}
template <class Face>
int CQelGroupFaceShared<Face>::GetItemCount(int group)
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetItemCount(group) : 0;
}
template <class Face>
int CQelGroupFaceShared<Face>::GetGroupCount()
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetGroupCount() : 0;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::SetClientSize(int a, int b, DWORD flags)
{
    return this->ForwardTarget() ? this->ForwardTarget()->SetClientSize(a, b, flags) : E_FAIL;
}
template <class Face>
SIZE CQelGroupFaceShared<Face>::GetClientSize()
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetClientSize() : SIZE{0, 0};
}
template <class Face>
SIZE CQelGroupFaceShared<Face>::GetBoundItemSize()
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetBoundItemSize() : SIZE{0, 0};
}
// Zero is also the engine's answer when it has no provider or no face, so callers need just one
// test.
template <class Face>
int CQelGroupFaceShared<Face>::AttachToProvider(IQelGroupPickEngine* face)
{
    return this->ForwardTarget() ? this->ForwardTarget()->AttachToProvider(face) : 0;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::ModifyItemStyle(int group, int item, DWORD remove, DWORD add)
{
    return this->ForwardTarget() ? this->ForwardTarget()->ModifyItemStyle(group, item, remove, add) : E_FAIL;
}
template <class Face>
DWORD CQelGroupFaceShared<Face>::GetItemStyle(int group, int item)
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetItemStyle(group, item) : 0;
}
template <class Face>
int CQelGroupFaceShared<Face>::GetStyleFlag()
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetStyleFlag() : 0;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::OnReSize(int cx, int cy)
{
    return this->ForwardTarget() ? this->ForwardTarget()->OnReSize(cx, cy) : E_FAIL;
}
template <class Face>
RECT CQelGroupFaceShared<Face>::GetItemMarginSize()
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetItemMarginSize() : RECT{};
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::SetItemMarginSize(int left, int top, int right, int bottom)
{
    return this->ForwardTarget() ? this->ForwardTarget()->SetItemMarginSize(left, top, right, bottom)
                                 : E_FAIL;
}
template <class Face>
SIZE CQelGroupFaceShared<Face>::GetMinClientSize()
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetMinClientSize() : SIZE{0, 0};
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::SetMinClientSize(int a, int b, DWORD flags)
{
    return this->ForwardTarget() ? this->ForwardTarget()->SetMinClientSize(a, b, flags) : E_FAIL;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::SelectProviderChoice()
{
    return this->ForwardTarget() ? this->ForwardTarget()->SelectProviderChoice() : E_FAIL;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::ResetCurSel()
{
    return this->ForwardTarget() ? this->ForwardTarget()->ResetCurSel() : E_FAIL;
}
template <class Face>
BOOL CQelGroupFaceShared<Face>::IsVisibleScroll()
{
    return this->ForwardTarget() ? this->ForwardTarget()->IsVisibleScroll() : FALSE;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::AutoResize()
{
    return this->ForwardTarget() ? this->ForwardTarget()->AutoResize() : E_FAIL;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::DirectDrawItem(CHDrawCtx* ctx, const RECT& rect, int group, int item,
                                                  DWORD state)
{
    return this->ForwardTarget() ? this->ForwardTarget()->DirectDrawItem(ctx, rect, group, item, state)
                                 : E_FAIL;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::SetDrawMode(int mode)
{
    return this->ForwardTarget() ? this->ForwardTarget()->SetDrawMode(mode) : E_FAIL;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::SaveGroupState()
{
    return this->ForwardTarget() ? this->ForwardTarget()->SaveGroupState() : E_FAIL;
}
template <class Face>
HRESULT CQelGroupFaceShared<Face>::SetStateKey(int key)
{
    return this->ForwardTarget() ? this->ForwardTarget()->SetStateKey(key) : E_FAIL;
}
template <class Face>
int CQelGroupFaceShared<Face>::InsertImageItem(int group, int index, const WCHAR* text, int value1,
                                               int value2, int value3)
{
    return this->ForwardTarget()
               ? this->ForwardTarget()->InsertImageItem(group, index, text, value1, value2, value3)
               : -1;
}
template <class Face>
const WCHAR* CQelGroupFaceShared<Face>::GetItemText(int group, int item)
{
    return this->ForwardTarget() ? this->ForwardTarget()->GetItemText(group, item) : nullptr;
}

// The member templates are defined in this source file, so they must be instantiated here for both
// face types; otherwise users elsewhere would fail to link.
template class CQelGroupFaceShared<IQelImageGroupPickItem>;
template class CQelGroupFaceShared<IQelColorSetListPickItem>;

// The shared target is typed for what both kinds have in common. The cast gives null if there is
// no gallery or it is of the other kind, and the image operations below then fail in the same way
// for both cases.
IQelImageGroupPickItem* CQelGroupFaceForwarder::ImageTarget()
{
    return dynamic_cast<IQelImageGroupPickItem*>(ForwardTarget());
}

HRESULT CQelGroupFaceForwarder::SetItemText(int group, int item, const WCHAR* text)
{
    return ImageTarget() ? ImageTarget()->SetItemText(group, item, text) : E_FAIL;
}

int CQelGroupFaceForwarder::InsertImageList(int resourceId, int width, COLORREF mask, int group)
{
    return ImageTarget() ? ImageTarget()->InsertImageList(resourceId, width, mask, group) : -1;
}

// The list is passed on by move, so ownership of this reference goes to the gallery. Without a
// target the parameter simply releases it on return.
int CQelGroupFaceForwarder::InsertImageList(std::shared_ptr<CQelImageList> list, int group)
{
    return ImageTarget() ? ImageTarget()->InsertImageList(std::move(list), group) : -1;
}

BOOL CQelGroupFaceForwarder::RuzuToolTip(HWND window, POINT point, int group, int item, const RECT& rect)
{
    return ImageTarget() ? ImageTarget()->RuzuToolTip(window, point, group, item, rect) : FALSE;
}

// The colour set counterpart of ImageTarget: null for a missing gallery or one of images, which
// the callers below turn into their failure values.
IQelColorSetListPickItem* CQelColorSetFaceForwarder::ColorSetTarget()
{
    return dynamic_cast<IQelColorSetListPickItem*>(ForwardTarget());
}

HRESULT CQelColorSetFaceForwarder::SetCurrentColorMap(const void* map)
{
    return ColorSetTarget() ? ColorSetTarget()->SetCurrentColorMap(map) : E_FAIL;
}

HRESULT CQelColorSetFaceForwarder::SetItemToolTipText(int group, int item, const WCHAR* text)
{
    return ColorSetTarget() ? ColorSetTarget()->SetItemToolTipText(group, item, text) : E_FAIL;
}

const WCHAR* CQelColorSetFaceForwarder::GetItemToolTipText(int group, int item, WCHAR* buffer, int size)
{
    return ColorSetTarget() ? ColorSetTarget()->GetItemToolTipText(group, item, buffer, size) : nullptr;
}

// The selector here is param[7], whereas a standalone gallery is chosen by param[4]. Without a
// descriptor the result is the image kind.
std::unique_ptr<CQelFrameCtrlItem> QelCreateGalleryDropDownItem(const CQelCommandInfo& info)
{
    // The low half of param[7] chooses the gallery of colour sets.
    if (info.desc && LOWORD(info.desc->param[7]) == 1)
        return std::make_unique<CQelColorSetGalleryDropDownItem>(info);
    return std::make_unique<CQelImageGalleryDropDownItem>(info);
}

// ---------------------------------------------------------------------------
// The drop-down with another command's image

CQelIconDropDownItem::CQelIconDropDownItem(const CQelCommandInfo& info) : CQelDropDownItem(info)
{
    SetBit(kRuzuMenuImage, true);
    if (info.desc) SetImageCommand(int(info.desc->param[4]));
}

// Looks up the image index when the command changes and keeps it, so painting needs no lookup. An
// id of -1 removes the borrowed image and brings back the item's own; an unchanged id returns
// before the lookup and repaint.
void CQelIconDropDownItem::SetImageCommand(int id)
{
    if (id == m_imageCommand) return;
    m_imageCommand = id;
    m_imageIndex = id == -1 ? -1 : CQelCommandInfoRegistry::LookUpImageIndex(id);
    Invalidate();
}

// Tests the command, not the index, so once a command is set its looked-up index is returned even
// if the lookup found no image.
int CQelIconDropDownItem::GetImageIndex()
{
    return m_imageCommand != -1 ? m_imageIndex : CQelDropDownItem::GetImageIndex();
}

// Answers a single interface id and doesn't ask the base class about others. The face is a member
// of the item, so the reference is counted on the item.
HRESULT CQelIconDropDownItem::QueryFace(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IQelIconDropDownItem) return E_NOINTERFACE;
    *out = static_cast<IQelIconDropDownItem*>(&m_face);
    AddRef();
    return S_OK;
}

/*
 * Implements menu buttons whose pop-up holds a picker: a child item for colours, recent codes and
 * images, or an embedded content object for the table grid. The child-based buttons insert their
 * picker on construction and look it up again by type and interface whenever a value has to reach
 * it. Their main setters compare with the button's own copy, store the new value, then hand it to
 * the picker. The colour and image buttons also tell the frame window when their content is
 * released. The table button fills its grid from the descriptor and feeds it mouse and key input
 * while it is embedded; a pick closes the pop-up before the command goes to the frame.
 */
#include "frame/pickers/pickerdropdowns.h"

#include "frame/controls/imagelist.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/popupowner.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <algorithm>
#include <cstring>

namespace QelPickerDropDownsImpl {

constexpr int kPickerTearOffType = 18;
// These numbers must match what GetItemType answers for the created pickers. With a wrong one
// FindPicker returns null, values no longer reach the picker, and the colour and image buttons
// insert a second picker at the next menu load.
constexpr int kColorPickerType = 20;
constexpr int kRecentPickerType = 21;
constexpr int kImagePickerType = 22;
// Counts the terminator, so a kept text has at most 259 units: one of 300 loses its last 41.
constexpr size_t kTextLimit = 260;

// The buffer gets a copy cut to fit and always terminated: with size 4, "abcdef" becomes "abc" and
// a null. A null buffer or a size below 1 is skipped. The result is the full stored text, not the
// buffer, and it stays valid only until that string changes.
const WCHAR* CopyText(const std::u16string& text, WCHAR* buffer, int size)
{
    if (buffer && size > 0) {
        const size_t n = std::min(text.size(), size_t(size - 1));
        std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
        buffer[n] = 0;
    }
    return text.c_str();
}

// Equal when the letters a-z and A-Z are compared without regard to case.
bool SameCode(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = char16_t(y - u'A' + u'a');
        if (x != y) return false;
    }
    return true;
}

} // namespace QelPickerDropDownsImpl

using namespace QelPickerDropDownsImpl;

// ---------------------------------------------------------------------------
// The shared part

CQelPickerDropDownBase::CQelPickerDropDownBase(const CQelCommandInfo& info) : CQelDropDownItem(info) {}

// When the factory makes nothing the button simply has no picker, so users of the lookup must
// expect null.
void CQelPickerDropDownBase::InsertPicker()
{
    ChildPtr picker = CreateFrameCtrlItemForCommand(-GetCommandId(), 0);
    if (!picker) return;
    int index = 0;
    // Two tear-offs followed by a normal entry give index 2. With no children, or nothing but
    // tear-offs, the loop runs to the end and -1 is passed instead of a position.
    while (index < GetChildCount() && GetChildAt(index)->GetItemType() == kPickerTearOffType)
        ++index;
    InsertChild(std::move(picker), index < GetChildCount() ? index : -1);
}

// The type alone is not enough, since the child must also answer the interface. The query serves
// only as a test: the reference it added is given back at once, so the caller gets a borrowed
// pointer that lasts no longer than the child does.
CQelFrameCtrlItem* CQelPickerDropDownBase::FindPicker(int type, REFIID iid)
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CQelFrameCtrlItem* child = GetChildAt(i);
        if (child->GetItemType() != type) continue;
        void* face = nullptr;
        if (QelQueryItemInterface(child, iid, &face) == S_OK && face) {
            child->Release();
            return child;
        }
    }
    return nullptr;
}

// Goes by class rather than type number, so one lookup serves all three buttons.
CQelFramePickerItem* CQelPickerDropDownBase::GetKeyPicker()
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* picker = dynamic_cast<CQelFramePickerItem*>(GetChildAt(i))) return picker;
    return nullptr;
}

// Only Escape is held back here. Any other key is offered to the picker first and reaches the menu
// when the picker declines it or when there is no picker.
bool CQelPickerDropDownBase::OnPopupKey(int key)
{
    // The grid walks with the arrows and picks with Enter or Space; Escape,
    // Tab and the mnemonics stay the menu's.
    if (CQelFramePickerItem* picker = GetKeyPicker())
        if (key != VK_ESCAPE && picker->ForwardKey(m_host, key)) return true;
    return CQelDropDownItem::OnPopupKey(key);
}

// Any gap in the chain from bar to manager to window, or an unregistered message, ends this
// silently. SendMessageW waits, so the frame has dealt with the notice when this returns. Only the
// low 16 bits of the command id travel: 70000 arrives as 4464.
void CQelPickerDropDownBase::NotifyClosed(ZorRegisteredMessage message)
{
    IQelFrameBar* bar = GetOwnerBar();
    IQelFrameBarManager* manager = bar ? bar->GetBarManager() : nullptr;
    HWND frame = manager ? manager->GetWindow() : nullptr;
    const UINT number = GetRegisteredMessage(message);
    if (!frame || !number) return;
    SendMessageW(frame, number, WPARAM(LOWORD(DWORD(GetCommandId()))), 0);
}

// ---------------------------------------------------------------------------
// The colour button

CQelColorDropDownItem::CQelColorDropDownItem(const CQelCommandInfo& info) : CQelPickerDropDownBase(info)
{
    SetBit(kRuzuMenuImage, true);
    InsertPicker();
}

// Looked up on each call and not cached, because a menu load can change the children. Null when
// there is no picker.
IQelColorPickItem* CQelColorDropDownItem::GetPicker()
{
    return QelQueryItemFace<IQelColorPickItem>(FindPicker(kColorPickerType, IID_IQelColorPickItem),
                                               IID_IQelColorPickItem);
}

// The copy is stored before the picker is told, so a call coming back with the same colour stops
// at the first test. The button keeps the colour even without a picker.
void CQelColorDropDownItem::SetColor(COLORREF color)
{
    if (color == m_currentColor) return;
    m_currentColor = color;
    Invalidate();
    if (IQelColorPickItem* picker = GetPicker()) picker->SetColor(color);
}

// Only the low four bits choose the layout, so style 0x12 counts as 2. Layout 1 is a small square,
// 10 by 10 on a large image and 7 by 7 on a small one. Layout 2 is a strip 4 high along the
// bottom, 22 or 16 wide. Other values give an empty rectangle, which Draw takes as no swatch.
RECT CQelColorDropDownItem::SwatchRect(DWORD style, bool large)
{
    switch (style & 0xF) {
    case 1:
        return large ? RECT{2, 2, 12, 12} : RECT{1, 1, 8, 8};
    case 2:
        return large ? RECT{1, 20, 23, 24} : RECT{0, 12, 16, 16};
    default:
        return RECT{};
    }
}

// The base draws first because the swatch lies on top of the button's image. A disabled button
// shows no swatch.
void CQelColorDropDownItem::Draw(CHDrawCtx& ctx)
{
    CQelPickerDropDownBase::Draw(ctx);
    RECT image{};
    if (IsDisabled() || !GetImageRect(&image) || image.right <= image.left) return;
    RECT swatch = SwatchRect(GetStyle(), IsLarge());
    if (swatch.right <= swatch.left) return;
    swatch.left += image.left;
    swatch.right += image.left;
    swatch.top += image.top;
    swatch.bottom += image.top;
    const CHDSSkinManager& skin = QelGetSkinManager();
    ctx.FrameRect(swatch, skin.GetColor(kSkinFieldBorder));
    // The fill stays one pixel inside the frame, so a 16 by 4 strip has a 14 by 2 core. With no
    // colour set only the frame is drawn and the image shows through it.
    if (m_currentColor != QEL_NO_COLOR)
        ctx.FillRect(RECT{swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1},
                     m_currentColor);
}

// The notice goes out after the base has released the content, whatever the base answered, and
// does not change the result.
bool CQelColorDropDownItem::ReleaseContent()
{
    const bool result = CQelPickerDropDownBase::ReleaseContent();
    NotifyClosed(ZorRegisteredMessage::ColorClosed);
    return result;
}

// The search keeps a picker that survived the load from being doubled.
void CQelColorDropDownItem::LoadMenuResource(int menuId, int textId, int subIndex)
{
    CQelPickerDropDownBase::LoadMenuResource(menuId, textId, subIndex);
    if (!FindPicker(kColorPickerType, IID_IQelColorPickItem)) InsertPicker();
}

bool CQelColorDropDownItem::QueryItem(int kind, void** out)
{
    // The colour face writes the face but answers false.
    if (kind == 8) {
        // No reference is added here, unlike in QueryFace. Callers must look at the written
        // pointer, as the answer does not tell them whether one was found.
        if (out) *out = static_cast<IQelColorPickItem*>(&m_face);
        return false;
    }
    return CQelPickerDropDownBase::QueryItem(kind, out);
}

// The output is cleared before the id is checked, so a refused request leaves null behind. On
// success the reference is taken on the button itself, which owns the face as a member; the caller
// has to release it.
HRESULT CQelColorDropDownItem::QueryFace(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IQelColorPickItem) return E_NOINTERFACE;
    *out = static_cast<IQelColorPickItem*>(&m_face);
    AddRef();
    return S_OK;
}

// This and the scheme, map and transparency calls below go straight to the picker, and the button
// keeps no copy. Without a picker a set is dropped and a get answers an empty colour, null, 0 or
// FALSE.
void CQelColorDropDownItem::XColor::SetQelColor(const CQelPickColor& color)
{
    if (IQelColorPickItem* picker = m_outer->GetPicker()) picker->SetQelColor(color);
}

CQelPickColor CQelColorDropDownItem::XColor::GetQelColor()
{
    IQelColorPickItem* picker = m_outer->GetPicker();
    return picker ? picker->GetQelColor() : CQelPickColor{};
}

void CQelColorDropDownItem::XColor::SetCurrentColorSchemeMap(void* scheme, void* map)
{
    if (IQelColorPickItem* picker = m_outer->GetPicker()) picker->SetCurrentColorSchemeMap(scheme, map);
}

void* CQelColorDropDownItem::XColor::GetCurrentColorScheme()
{
    IQelColorPickItem* picker = m_outer->GetPicker();
    return picker ? picker->GetCurrentColorScheme() : nullptr;
}

void* CQelColorDropDownItem::XColor::GetCurrentColorMap()
{
    IQelColorPickItem* picker = m_outer->GetPicker();
    return picker ? picker->GetCurrentColorMap() : nullptr;
}

void CQelColorDropDownItem::XColor::SetTransparencyPos(int position)
{
    if (IQelColorPickItem* picker = m_outer->GetPicker()) picker->SetTransparencyPos(position);
}

int CQelColorDropDownItem::XColor::GetTransparencyPos()
{
    IQelColorPickItem* picker = m_outer->GetPicker();
    return picker ? picker->GetTransparencyPos() : 0;
}

void CQelColorDropDownItem::XColor::EnableTransparencySlider(BOOL enable)
{
    if (IQelColorPickItem* picker = m_outer->GetPicker()) picker->EnableTransparencySlider(enable);
}

BOOL CQelColorDropDownItem::XColor::IsTransparencySliderEnabled()
{
    IQelColorPickItem* picker = m_outer->GetPicker();
    return picker ? picker->IsTransparencySliderEnabled() : FALSE;
}

// Null counts as empty text. The picker receives the shortened copy, so both hold the same text.
void CQelColorDropDownItem::XColor::SetNoneButtonText(const WCHAR* text)
{
    const std::u16string value = text ? text : u"";
    if (value == m_outer->m_noneText) return;
    m_outer->m_noneText = value.substr(0, kTextLimit - 1);
    if (IQelColorPickItem* picker = m_outer->GetPicker())
        picker->SetNoneButtonText(m_outer->m_noneText.c_str());
}

// Answers from the button's copy, so it works without a picker.
const WCHAR* CQelColorDropDownItem::XColor::GetNoneButtonText(WCHAR* buffer, int size)
{
    return CopyText(m_outer->m_noneText, buffer, size);
}

void CQelColorDropDownItem::XColor::SetOtherButtonText(const WCHAR* text)
{
    const std::u16string value = text ? text : u"";
    if (value == m_outer->m_otherText) return;
    m_outer->m_otherText = value.substr(0, kTextLimit - 1);
    if (IQelColorPickItem* picker = m_outer->GetPicker())
        picker->SetOtherButtonText(m_outer->m_otherText.c_str());
}

const WCHAR* CQelColorDropDownItem::XColor::GetOtherButtonText(WCHAR* buffer, int size)
{
    return CopyText(m_outer->m_otherText, buffer, size);
}

// ---------------------------------------------------------------------------
// The button of recently used symbols

CQelRecentCodeDropDownItem::CQelRecentCodeDropDownItem(const CQelCommandInfo& info)
    : CQelPickerDropDownBase(info)
{
    InsertPicker();
}

// Null is ignored. A code that differs only in letter case counts as the same: with "2a" kept,
// "2A" changes nothing and the old spelling stays.
void CQelRecentCodeDropDownItem::SetMostRecent(const WCHAR* code)
{
    if (!code || SameCode(code, m_mostRecentCode)) return;
    m_mostRecentCode = std::u16string(code).substr(0, kTextLimit - 1);
    auto* picker = QelQueryItemFace<IQelRecentCodePickItem>(
        FindPicker(kRecentPickerType, IID_IQelRecentCodePickItem), IID_IQelRecentCodePickItem);
    if (picker) picker->SetMostRecent(m_mostRecentCode.c_str());
}

// Asks the picker, not the kept copy, and is null without one. GetStoredCode gives the kept copy.
const WCHAR* CQelRecentCodeDropDownItem::GetMostRecentCode()
{
    auto* picker = QelQueryItemFace<IQelRecentCodePickItem>(
        FindPicker(kRecentPickerType, IID_IQelRecentCodePickItem), IID_IQelRecentCodePickItem);
    return picker ? picker->GetMostRecentCode() : nullptr;
}

bool CQelRecentCodeDropDownItem::QueryItem(int kind, void** out)
{
    // The kept code is written, the answer false.
    if (kind == 8) {
        // Kind 8 means something else here than on the colour button: a pointer to text, not to an
        // interface. It points into the kept string, so it must only be read and goes stale at the
        // next SetMostRecent.
        if (out) *out = const_cast<WCHAR*>(m_mostRecentCode.c_str());
        return false;
    }
    return CQelPickerDropDownBase::QueryItem(kind, out);
}

HRESULT CQelRecentCodeDropDownItem::QueryFace(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IQelRecentCodePickItem) return E_NOINTERFACE;
    *out = static_cast<IQelRecentCodePickItem*>(&m_face);
    AddRef();
    return S_OK;
}

// ---------------------------------------------------------------------------
// The image button

CQelImageDropDownItem::CQelImageDropDownItem(const CQelCommandInfo& info) : CQelPickerDropDownBase(info)
{
    RebuildPickerAndImages();
}

CQelImageDropDownItem::~CQelImageDropDownItem() = default;

// Runs at construction and after each menu load. An existing picker is kept, while the image list
// is loaded anew or dropped. A null list is a normal state that GetImage and Draw both check for.
void CQelImageDropDownItem::RebuildPickerAndImages()
{
    if (!FindPicker(kImagePickerType, IID_IQelImagePickItem)) InsertPicker();
    const QelCtrlItemDesc* desc = GetDesc();
    if (desc && (GetStyle() & kStyleImageList))
        m_imageList = CQelImageList::LoadResource(int(LOWORD(desc->param[5])), int(desc->param[6]),
                                                  COLORREF(desc->param[8]));
    else
        m_imageList.reset();
}

void CQelImageDropDownItem::LoadMenuResource(int menuId, int textId, int subIndex)
{
    CQelPickerDropDownBase::LoadMenuResource(menuId, textId, subIndex);
    RebuildPickerAndImages();
}

bool CQelImageDropDownItem::QueryItem(int kind, void** out)
{
    // The image face is written, the answer false.
    if (kind == 13) {
        // The base is private, so the conversion has to happen inside the class. The caller must
        // cast the void pointer back to exactly IQelImageFace, since that part need not lie at the
        // start of the object.
        if (out) *out = static_cast<IQelImageFace*>(this);
        return false;
    }
    return CQelPickerDropDownBase::QueryItem(kind, out);
}

// Without the style bit the base supplies the picture. With it, state and scale play no part, and
// a negative index means no image is chosen.
bool CQelImageDropDownItem::GetImage(DWORD state, QelStripImage& image, int scale)
{
    if (!(GetStyle() & kStyleImageList)) return CQelPickerDropDownBase::GetImage(state, image, scale);
    if (m_selectedIndex < 0 || !m_imageList) return false;
    return m_imageList->GetStripImage(m_selectedIndex, image);
}

void CQelImageDropDownItem::Draw(CHDrawCtx& ctx)
{
    CQelPickerDropDownBase::Draw(ctx);
    if (!(GetStyle() & kStyleImageList) || m_selectedIndex < 0 || !m_imageList) return;
    RECT imageRect{};
    if (!GetImageRect(&imageRect)) return;
    m_imageList->Draw(ctx, m_selectedIndex, imageRect, (GetDrawState() & QEL_SKIN_DISABLED) != 0);
}

// Stores first and tells the picker last, so a call coming back with the same index ends at the
// first test.
void CQelImageDropDownItem::SetIndex(int index)
{
    if (index == m_selectedIndex) return;
    m_selectedIndex = index;
    Invalidate();
    auto* picker = QelQueryItemFace<IQelImagePickItem>(FindPicker(kImagePickerType, IID_IQelImagePickItem),
                                                       IID_IQelImagePickItem);
    if (picker) picker->SetIndex(index);
}

// As with the colour button, the frame hears of the close after the base has finished.
bool CQelImageDropDownItem::ReleaseContent()
{
    const bool result = CQelPickerDropDownBase::ReleaseContent();
    NotifyClosed(ZorRegisteredMessage::ImageClosed);
    return result;
}

HRESULT CQelImageDropDownItem::QueryFace(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IQelImagePickItem) return E_NOINTERFACE;
    *out = static_cast<IQelImagePickItem*>(&m_face);
    AddRef();
    return S_OK;
}

// ---------------------------------------------------------------------------
// The table-size grid

CQelTablePickCtrl::Data QelTablePickDataFromDesc(const QelCtrlItemDesc& desc)
{
    // The halves are swapped in param[7]: 0x00050004 in param[5] gives 5 columns and 4 rows, but
    // 0x00010002 in param[7] gives at least 2 columns and 1 row.
    CQelTablePickCtrl::Data data;
    data.columns = int(HIWORD(desc.param[5]));
    data.rows = int(LOWORD(desc.param[5]));
    data.maxColumns = int(HIWORD(desc.param[6]));
    data.maxRows = int(LOWORD(desc.param[6]));
    data.minColumns = int(LOWORD(desc.param[7]));
    data.minRows = int(HIWORD(desc.param[7]));
    // The caption's picture: the bitmap resource in the low half of
    // param[8] (none for 0 or a bitmap that cannot be loaded).
    if (const int bitmap = int(LOWORD(desc.param[8])))
        data.bitmap = std::shared_ptr<const CQelImageList>(CQelImageList::LoadPicture(bitmap));
    return data;
}

int CQelTablePickContent::Place(HWND window, const RECT& rect, bool show)
{
    (void)show;
    // The target is set before the grid is created, so commands it sends find their way to
    // OnCtrlCommand from the start.
    m_control.SetCmdTarget(this);
    return m_control.CreateEmbedded(window, rect) ? 1 : 0;
}

// Does nothing unless the grid is embedded. The order matters: the layout is marked stale, the
// content laid out, the pop-up window resized to it, and then repainted. Without an open pop-up
// only the mark remains for later.
void CQelTablePickContent::Grid::OnMove()
{
    CQelPopupItem* owner = m_content->m_owner;
    if (!owner || !IsEmbedded()) return;
    owner->SetLayoutDirty(true);
    if (IQelFramePopup* popup = owner->GetPopup()) {
        owner->LayoutPopupContent();
        popup->Resize();
        if (HWND window = popup->GetWindow()) InvalidateRect(window, nullptr, FALSE);
    }
}

// Closes the embedded grid only; the control is a member and lives on with its data.
bool CQelTablePickContent::Release()
{
    m_control.CloseEmbedded();
    return true;
}

bool CQelTablePickContent::GetSize(SIZE* size)
{
    return m_control.GetClientSize(size);
}

void CQelTablePickContent::ResizeContent(int cx, int cy)
{
    m_control.OnReSize(cx, cy);
}

LRESULT CQelTablePickContent::OnCtrlCommand(void* item, HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam)
{
    (void)item, (void)window;
    // Kept in a local because closing the pop-up may end this content object. No member is read
    // after the close, so the message can still be sent.
    IQelFrameBarManager* host = m_host;
    // Notifications skip the closing and leave the grid open while the frame hears of them.
    if (!IsPickNotification(message)) {
        // A pick: the grid and its pop-up close before the frame runs it.
        Release();
        // With a pop-up owner the whole chain of menus closes, otherwise just the pop-up of this
        // item.
        if (IQelPopupOwner* owner = host ? host->GetPopupOwner() : nullptr)
            owner->CloseChain();
        else if (m_owner)
            m_owner->ClosePopup();
    }
    HWND frame = host ? host->GetWindow() : nullptr;
    return frame ? SendMessageW(frame, message, wParam, lParam) : 0;
}

CQelTablePickItem::CQelTablePickItem(const CQelCommandInfo& info) : CQelContentDropDownItem(info)
{
    SetBit(kDropDownArrow, true);
    SetBit(kSplitDropDown, true);
}

// Names CQelPopupItem directly, which bypasses any override in the classes between.
bool CQelTablePickItem::QueryItem(int kind, void** out)
{
    return CQelPopupItem::QueryItem(kind, out);
}

// The cast is unchecked: the content object must be the kind CreateContent makes. Null stays null.
CQelTablePickContent* CQelTablePickItem::GetTableContent() const
{
    return static_cast<CQelTablePickContent*>(GetContentObject());
}

void CQelTablePickItem::CreateContent()
{
    const QelCtrlItemDesc* desc = GetDesc();
    if (!desc) return;
    // A content object already there is reused, and its host, id and grid data are set again from
    // the descriptor.
    if (!m_contentObject) SetContentObject(std::make_unique<CQelTablePickContent>(this));
    CQelTablePickContent* content = GetTableContent();
    content->SetHost(m_host);
    CQelTablePickCtrl& control = content->GetControl();
    control.SetCtrlID(int(desc->param[4]));
    control.SetTablePickCtrlData(QelTablePickDataFromDesc(*desc));
    if (GetStyle() & 0x1000) control.SetNotifyListFocusChange(true);
}

// Answers false when no grid is embedded, so the caller falls back to the menu's handling.
bool CQelTablePickItem::ForwardToGrid(const CQelFrameItemMsg& msg)
{
    CQelTablePickContent* content = GetTableContent();
    if (!content || !content->GetControl().IsEmbedded()) return false;
    // Must come before the event, because a click can lead to OnCtrlCommand, which reads this host
    // to find the frame.
    content->SetHost(msg.host ? msg.host : m_host);
    CHMouseEvent event;
    event.message = msg.message;
    event.wParam = msg.wParam;
    event.lParam = msg.lParam;
    event.x = msg.x;
    event.y = msg.y;
    return content->GetControl().OnMouseEvent(event);
}

bool CQelTablePickItem::OnPopupMouseMove(const CQelFrameItemMsg& msg)
{
    const bool grid = ForwardToGrid(msg);
    // Only a plain move that the grid took ends here. Other messages on this path go on to the
    // base even if the grid handled them.
    if (grid && msg.message == WM_MOUSEMOVE) return true;
    return CQelContentDropDownItem::OnPopupMouseMove(msg);
}

bool CQelTablePickItem::OnPopupMouseButton(const CQelFrameItemMsg& msg)
{
    // Here anything the grid takes ends the handling, unlike in OnPopupMouseMove.
    if (ForwardToGrid(msg)) return true;
    return CQelContentDropDownItem::OnPopupMouseButton(msg);
}

bool CQelTablePickItem::OnPopupKey(int key)
{
    CQelTablePickContent* content = GetTableContent();
    if (key != VK_ESCAPE && content && content->GetControl().IsEmbedded()) {
        // Set first for the same reason as with the mouse: a key that picks a size sends its
        // command through this host.
        content->SetHost(m_host);
        if (content->GetControl().OnKey(key)) return true;
    }
    return CQelContentDropDownItem::OnPopupKey(key);
}

void CQelTablePickItem::DrawContentObject(CHDrawCtx& ctx)
{
    CQelTablePickContent* content = GetTableContent();
    // The grid has nothing to show until it has been placed in the pop-up.
    if (!content || !content->GetControl().IsEmbedded()) return;
    CQelTablePickCtrl& control = content->GetControl();
    control.OnDraw(ctx, control.GetClientRect());
}

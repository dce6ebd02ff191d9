/*
 * Puts a combo box on a command bar. The item creates a combo object, which wraps the text control
 * and hands programs its face through QueryInterface, a registered message or the control
 * registry. Events of the control come back to the combo object, which passes commits and focus
 * changes on to the item as its owner. Item data and heights sit in two vectors parallel to the
 * control's entries, so code that adds, deletes or clears entries must change all three together.
 * A font-face box fills its list late, on the first draw or focus.
 */
#include "frame/controls/comboitem.h"

#include "frame/controls/controlregistry.h"
#include "frame/controls/imagelist.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/textcontrol.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <algorithm>

namespace QelComboItemImpl {

// Bits of the descriptor's param[3], which the item's constructor turns into settings of the
// combo.
constexpr uint32_t kFontFace = 0x1;
constexpr uint32_t kEditable = 0x2;
constexpr uint32_t kOwnerDrawn = 0x20;
constexpr uint32_t kNotifyDropFocus = 0x40;
constexpr uint32_t kShowCaption = 0x100;
// Bits of the combo's status word, which also holds QEL_CTRL_STATUS_FOCUS; change them through
// ModifyStatus so that the other bits survive.
constexpr DWORD kStatusEditable = 0x10000000;
constexpr DWORD kStatusMenuMode = 0x20000000;

// Null becomes an empty string, so SetText, SetMRU and SetOldFontFace accept null.
std::u16string Text(const WCHAR* text)
{
    return text ? std::u16string(text) : std::u16string();
}

} // namespace QelComboItemImpl

// ---------------------------------------------------------------------------
// The combo object

CQelFrameCombo::CQelFrameCombo(CQelFrameCtrlItem* item, IQelFrameCtrlOwner* owner, bool fontFace)
    : m_item(item), m_owner(owner), m_fontFace(fontFace),
      m_control(std::make_unique<CQelTextControl>(QelTextControlKind::Combo, this))
{}

// Defined here because the header just forward-declares CQelImageList, and the unique_ptr member
// needs the complete type to delete it.
CQelFrameCombo::~CQelFrameCombo() = default;

void CQelFrameCombo::SetEditable(bool editable)
{
    m_editable = editable;
    m_control->SetReadOnly(!editable);
}

// An icon box refuses the font interface although m_face implements it, so callers can tell the
// two kinds apart by asking.
HRESULT CQelFrameCombo::QueryOwnInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IQelFrameComboBox)
        *ppv = static_cast<IQelFrameComboBox*>(&m_face);
    else if (riid == IID_IQelFrameFontComboBox && m_fontFace)
        *ppv = static_cast<IQelFrameFontComboBox*>(&m_face);
    if (!*ppv) return E_NOINTERFACE;
    // The reference is counted on the item, which owns this object and m_face with it, so the box
    // stays alive while the caller holds the pointer.
    m_item->AddRef();
    return S_OK;
}

bool CQelFrameCombo::HandleMessage(UINT message, WPARAM, LPARAM lParam, LRESULT* result)
{
    if (message != GetFrameComboBoxMessage()) return false;
    if (result) *result = 0;
    // A null lParam leaves the message unhandled, with the result already set to 0.
    if (!lParam) return false;
    *reinterpret_cast<IQelFrameComboBox**>(lParam) = &m_face;
    // The sender receives a counted pointer and has to release it.
    m_item->AddRef();
    return true;
}

void CQelFrameCombo::FillFontList(const std::vector<std::u16string>& families)
{
    if (!m_fontFace) return;
    // Both texts are read before the list is emptied and put back at the end, so a refill keeps
    // typing in progress as well as the committed face.
    const std::u16string shown = m_control->GetText();
    const std::u16string committed = m_control->GetCommittedText();
    m_control->ResetContent();
    m_itemData.clear();
    m_itemHeights.clear();
    // Recently used faces lead, but just those that exist. With B and X recent and the families A,
    // B, C, the list becomes B, A, C.
    for (const std::u16string& name : m_mru) {
        if (std::find(families.begin(), families.end(), name) == families.end()) continue;
        m_control->AddString(name);
    }
    for (const std::u16string& name : families) {
        // Skips a family that the first loop already listed, or that occurs twice in families.
        if (name.empty() || m_control->FindStringExact(-1, name) >= 0) continue;
        m_control->AddString(name);
    }
    // Brings both vectors back in step with the control; a height of 0 means the default height.
    m_itemData.assign(size_t(m_control->GetCount()), 0);
    m_itemHeights.assign(size_t(m_control->GetCount()), 0);
    // The committed text goes in first and the uncommitted typing over it; the other order would
    // lose the typing.
    m_control->SetText(committed);
    if (shown != committed) m_control->ReplaceText(shown);
    m_fontsFilled = true;
}

void CQelFrameCombo::FillFontListFromSystem()
{
    FillFontList(QelListFontFamilies());
}

void CQelFrameCombo::OnTextCommit()
{
    if (m_fontFace && !m_control->GetText().empty()) {
        // The face goes to the front of the recently used ones.
        const std::u16string face = m_control->GetText();
        // Erasing before inserting keeps a face from appearing twice: with A, B, C stored,
        // committing C gives C, A, B.
        m_mru.erase(std::remove(m_mru.begin(), m_mru.end(), face), m_mru.end());
        m_mru.insert(m_mru.begin(), face);
        // A ninth face pushes out the one used longest ago.
        if (m_mru.size() > 8) m_mru.resize(8);
    }
    if (m_owner) m_owner->OnControlCommit();
}

void CQelFrameCombo::OnTextRevert() {}

// Hands Tab to the bar that holds the item and returns the bar's answer; false when the item is on
// no bar.
bool CQelFrameCombo::OnTextTab(bool back)
{
    IQelFrameBar* bar = m_item ? m_item->GetOwnerBar() : nullptr;
    return bar && bar->MoveControlFocus(m_item, back);
}

void CQelFrameCombo::OnTextFocus(bool focus)
{
    m_status = focus ? (m_status | QEL_CTRL_STATUS_FOCUS) : (m_status & ~QEL_CTRL_STATUS_FOCUS);
    // Covers a box that takes the focus before it was ever drawn; the owner is told after the list
    // is filled.
    if (focus) EnsureFontList();
    if (m_owner) m_owner->OnControlFocus(focus);
}

void CQelFrameCombo::SetImageList(std::unique_ptr<CQelImageList> list, int editImage, bool ownerDrawn)
{
    m_imageList = std::move(list);
    // Without a list the box is not owner-drawn whatever was asked, and InsertItem then passes no
    // image on.
    m_ownerDrawn = ownerDrawn && m_imageList;
    QelStripImage strip;
    // Owner-drawn entries show their images in the list; the edit part
    // always shows the edit image.
    if (m_imageList && m_imageList->GetStripImage(0, strip))
        m_control->SetImageStrip(strip.bitmap, strip.width);
    else
        m_control->SetImageStrip(nullptr, 0);
    m_control->SetEditImage(m_imageList ? editImage : -1);
}

void CQelFrameCombo::OnTextDropDown(bool shown)
{
    (void)shown;
    if (!m_notifyDropFocus || !m_item) return;
    // Posted rather than sent, so this call does not wait for the handler. The id goes in the low
    // word and the notice in the high one: command 0x8012 gives 0x01008012. Opening and closing
    // send the same notice, so a receiver has to ask GetDroppedState which it was.
    if (HWND window = m_item->GetOwnerWindow())
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(WORD(m_item->GetCommandId()), kDropFocusNotice), 0);
}

int CQelFrameCombo::MeasureDroppedWidth()
{
    const int count = m_control->GetCount();
    if (count <= 0) return -1;
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        const std::u16string text = m_control->GetString(i);
        widest =
            std::max(widest, int(QelMeasureUiText(text.c_str(), 0, QEL_DT_SINGLELINE | QEL_DT_NOPREFIX).cx));
    }
    const RECT rect = m_control->GetRect();
    const int client = int(rect.right - rect.left);
    // A control of 100 with a widest entry of 150 gives 170. If the control already has room, say
    // 200 against 170, the result is the larger of 200 and the last measured width, so an earlier
    // 300 stays.
    m_droppedWidth = client < widest + 20 ? widest + 20 : std::max(client, m_droppedWidth);
    return m_droppedWidth;
}

HRESULT CQelFrameCombo::XFace::SetText(const WCHAR* text)
{
    m_ctrl->m_control->SetText(QelComboItemImpl::Text(text));
    return S_OK;
}

int CQelFrameCombo::XFace::SetCurSel(int index)
{
    // The control reports just success or failure, which becomes the index or -1 here.
    return m_ctrl->m_control->SetCurSel(index) ? index : -1;
}

void CQelFrameCombo::XFace::ResetContent()
{
    m_ctrl->m_control->ResetContent();
    m_ctrl->m_itemData.clear();
    m_ctrl->m_itemHeights.clear();
}

int CQelFrameCombo::XFace::InsertItem(int index, const WCHAR* text, LPARAM data, int image)
{
    if (!text) return -1;
    // Only owner-drawn entries show their images.
    const int at = m_ctrl->m_control->InsertString(index, text, m_ctrl->m_ownerDrawn ? image : -1);
    // The data goes in where the control put the entry, not at index, which is -1 when AddString
    // calls.
    m_ctrl->m_itemData.insert(m_ctrl->m_itemData.begin() + at, data);
    m_ctrl->m_itemHeights.insert(m_ctrl->m_itemHeights.begin() + at, 0);
    return at;
}

int CQelFrameCombo::XFace::DeleteString(int index)
{
    // The control checks the index first, so the erases below run just for an entry that existed.
    if (!m_ctrl->m_control->DeleteString(index)) return -1;
    m_ctrl->m_itemData.erase(m_ctrl->m_itemData.begin() + index);
    m_ctrl->m_itemHeights.erase(m_ctrl->m_itemHeights.begin() + index);
    return m_ctrl->m_control->GetCount();
}

int CQelFrameCombo::XFace::GetLBText(int index, WCHAR* buffer, int size)
{
    if (!buffer || size <= 0 || index < 0 || index >= m_ctrl->m_control->GetCount()) return -1;
    const std::u16string text = m_ctrl->m_control->GetString(index);
    // Size counts the terminator: a buffer of 4 takes "Ari" from "Arial", and the length returned
    // is the 3 units copied.
    const int length = std::min(int(text.size()), size - 1);
    std::copy_n(text.begin(), length, buffer);
    buffer[length] = 0;
    return length;
}

int CQelFrameCombo::XFace::SelectStringExact(int start, const WCHAR* text, BOOL select)
{
    const int index = FindStringExact(start, text);
    // When nothing matches, the current selection stays as it is.
    if (index >= 0 && select) m_ctrl->m_control->SetCurSel(index);
    return index;
}

int CQelFrameCombo::XFace::FindStringExact(int start, const WCHAR* text)
{
    return text ? m_ctrl->m_control->FindStringExact(start, text) : -1;
}

int CQelFrameCombo::XFace::SetItemHeight(int index, int height)
{
    // A height of 0 is accepted and puts the entry back to the default that GetItemHeight
    // supplies.
    if (index < 0 || index >= int(m_ctrl->m_itemHeights.size()) || height < 0) return -1;
    m_ctrl->m_itemHeights[size_t(index)] = height;
    return 0;
}

int CQelFrameCombo::XFace::GetItemHeight(int index)
{
    if (index < 0 || index >= int(m_ctrl->m_itemHeights.size())) return -1;
    const int height = m_ctrl->m_itemHeights[size_t(index)];
    return height > 0 ? height : QelSkinMetric(0x10001);
}

int CQelFrameCombo::XFace::UpdateDroppedWidth()
{
    return m_ctrl->MeasureDroppedWidth();
}

LPARAM CQelFrameCombo::XFace::GetItemData(int index)
{
    // Stored data of -1 reads the same as an index outside the list.
    if (index < 0 || index >= int(m_ctrl->m_itemData.size())) return -1;
    return m_ctrl->m_itemData[size_t(index)];
}

int CQelFrameCombo::XFace::SetItemData(int index, LPARAM data)
{
    if (index < 0 || index >= int(m_ctrl->m_itemData.size())) return -1;
    m_ctrl->m_itemData[size_t(index)] = data;
    return 0;
}

void CQelFrameCombo::XFace::SetMRU(const WCHAR* names)
{
    m_ctrl->m_mru.clear();
    const std::u16string all = QelComboItemImpl::Text(names);
    size_t start = 0;
    // Splits at line breaks and drops empty names. For "Arial\n\nTahoma" (13 units) start goes 0,
    // 6, 7 and then 14, which ends the loop; the empty piece at 6 is skipped.
    while (start <= all.size()) {
        size_t end = all.find(u'\n', start);
        if (end == std::u16string::npos) end = all.size();
        if (end > start) m_ctrl->m_mru.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    // Before the first fill the names are just stored, and EnsureFontList uses them later.
    if (m_ctrl->m_fontsFilled) m_ctrl->FillFontListFromSystem();
}

void CQelFrameCombo::XFace::SetOldFontFace(const WCHAR* face)
{
    // The face Escape goes back to.
    m_ctrl->m_control->SetText(QelComboItemImpl::Text(face));
}

// ---------------------------------------------------------------------------
// The item

CQelComboItem::CQelComboItem(const CQelCommandInfo& info) : CQelHostedCtrlItem(info)
{
    using namespace QelComboItemImpl;
    const QelCtrlItemDesc* desc = GetDesc();
    const uint32_t flags = desc ? desc->param[3] : 0;
    // The item is passed twice: as the item that carries the COM identity and as the owner that
    // hears of commits and focus changes.
    m_combo = std::make_unique<CQelFrameCombo>(this, this, (flags & kFontFace) != 0);
    if (desc) {
        // The descriptor's cy is the height of the drop-down list, not of the box on the bar;
        // CalcSize takes that from the image cell.
        m_combo->SetListHeight(desc->cy > 0 ? int(desc->cy) : QEL_COMBO_DEFAULT_LIST_HEIGHT);
        m_combo->Control().SetRect(RECT{0, 0, desc->cx, m_combo->GetListHeight()});
    }
    // Font-face boxes always take typed names; icon boxes when asked, or
    // when their window style is the drop-down with an edit part (low bits
    // 2; 3 is the list without one).
    const uint32_t windowStyle = desc ? desc->param[1] : 0;
    // A style ending in 0x2, such as 0x242, is editable by itself; 0x243 needs the flag or a
    // font-face box.
    const bool editable = (flags & kEditable) != 0 || (windowStyle & 0xF) == 2 || m_combo->IsFontFace();
    m_combo->SetEditable(editable);
    if (editable) m_combo->ModifyStatus(0, kStatusEditable);
    // The image list: the bitmap resource in the low half of param[0] (-1:
    // none), images as wide as the low half of param[2] (0: none), the edit
    // part showing the image of its high half.
    if (desc && int(desc->param[0]) != -1 && desc->param[2] != 0)
        m_combo->SetImageList(
            CQelImageList::LoadResource(int(LOWORD(desc->param[0])), int(LOWORD(desc->param[2])), 0xFFFFFF),
            int(HIWORD(desc->param[2])), (flags & kOwnerDrawn) != 0);
    if (flags & kShowCaption) SetRuzuText(true);
    m_combo->SetNotifyDropListFocusChange((flags & kNotifyDropFocus) != 0);
    // Command handlers find the box by its command; the program prepares
    // it once it is made.
    if (IQelFrameControlRegistry* registry = QelGetFrameControlRegistry()) {
        // Registered before InitControl, so the program can already find the box by its command
        // while preparing it. Both come last, when editability, images and the notice setting are
        // in place.
        registry->RegisterControl(UINT(GetCommandId()), m_combo->GetInterface());
        registry->InitControl(UINT(GetCommandId()), m_combo->GetInterface());
    }
}

CQelComboItem::~CQelComboItem()
{
    // m_combo is still alive in the destructor's body, so the registry drops the interface before
    // the object behind it goes.
    if (IQelFrameControlRegistry* registry = QelGetFrameControlRegistry())
        registry->UnregisterControl(UINT(GetCommandId()), m_combo->GetInterface());
}

HRESULT CQelComboItem::QueryInterface(REFIID riid, void** ppv)
{
    const HRESULT own = m_combo->QueryOwnInterface(riid, ppv);
    // Just E_NOINTERFACE goes on to the base class; a null ppv returns the combo's E_POINTER at
    // once.
    if (own != E_NOINTERFACE) return own;
    return CQelFrameCtrlItem::QueryInterface(riid, ppv);
}

bool CQelComboItem::QueryItem(int kind, void** out)
{
    if (!out) return false;
    *out = nullptr;
    if (kind == QEL_QUERY_SELF) {
        *out = static_cast<CQelFrameCtrlItem*>(this);
        return true;
    }
    // The cast matters: the two base classes lie at different addresses, and the caller turns the
    // void pointer back into exactly this type.
    if (kind == QEL_ITEM_COMBO) {
        *out = static_cast<IQelComboItemFace*>(this);
        return true;
    }
    return false;
}

SIZE CQelComboItem::CalcSize()
{
    if (!GetDesc()) return CQelFrameCtrlItem::CalcSize();
    const int cell = GetImageCellWidth(this);
    if (IsVerticalButton()) return SIZE{cell, GetImageCellHeight(this)};
    const SIZE size = GetDefaultSize();
    // A descriptor width below 1 falls back to one image cell.
    return SIZE{size.cx < 1 ? cell : size.cx, GetImageCellHeight(this)};
}

void CQelComboItem::SetMenuMode(bool menuMode)
{
    CQelHostedCtrlItem::SetMenuMode(menuMode);
    // Clears the bit first and adds it back in menu mode, so the combo's status follows the item's
    // mode both ways.
    m_combo->ModifyStatus(QelComboItemImpl::kStatusMenuMode,
                          menuMode ? QelComboItemImpl::kStatusMenuMode : 0);
}

void CQelComboItem::SetItemRect(const RECT& rect)
{
    CQelFrameCtrlItem::SetItemRect(rect);
    FollowItemRect();
}

void CQelComboItem::Draw(CHDrawCtx& ctx)
{
    // When the item was drawn as a button or label, the control is not placed and the font list is
    // not filled here.
    if (DrawButtonOrLabel(ctx)) return;
    // The font list is made when the box is first shown, not with the bar.
    m_combo->EnsureFontList();
    PlaceControl(GetControlRect());
}

bool CQelComboItem::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    if (HandleWidthDragMouse(msg)) return true;
    // Swallows the mouse in menu mode, off a bar and on a horizontal bar; just the button on a
    // vertical bar reaches the base class's handling. The null test must stay ahead of
    // IsHorizontal.
    if (IsMenuMode() || !m_ownerBar || m_ownerBar->IsHorizontal()) return true;
    return CQelFrameCtrlItem::OnMouseMessage(msg);
}

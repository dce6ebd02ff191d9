// The pop-up item's children: built from a menu, inserted, moved and
// removed; the display list an open pop-up shows; the children in a stored
// bar layout.
#include "frame/menus/popupitem.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popupitemimpl.h"
#include "frame/menus/popupowner.h"
#include "platform/win/message.h"

#include <algorithm>

using namespace QelPopupItemImpl;

// ---------------------------------------------------------------------------
// Children

std::unique_ptr<CQelFrameCtrlItem> QelCreateMenuEntryItem(int id, const std::u16string& menuText, UINT state)
{
    // CQelMenu reports a separator with the id 0, while the items know it as kSeparatorCommand. A
    // plain command entry with the id 0 becomes a separator too.
    if (id == 0) id = kSeparatorCommand;
    // A submenu entry is a pop-up item of its own.
    std::unique_ptr<CQelFrameCtrlItem> made(QelCreateMenuChildItem(id));
    if (!made) return nullptr;
    std::u16string text = DecodeEntryText(menuText);
    // A leading star is a mark, not part of the caption: it is cut off and handed to the two image
    // setters below. If decoding leaves it as it is, "*&Next\tPage Down" gives star true, the
    // secondary text "Page Down" and the caption "&Next".
    const bool star = !text.empty() && text[0] == u'*';
    if (star) text.erase(0, 1);
    // The accelerator shown at the right follows a tab.
    const size_t tab = text.find(u'\t');
    if (tab != std::u16string::npos) {
        made->SetSecondaryText(text.substr(tab + 1).c_str());
        text.erase(tab);
    }
    // The menu's text is the entry's caption: it carries the mnemonic.
    if (id != kSeparatorCommand && !text.empty()) made->SetText(text.c_str());
    made->SetRuzuImage(star);
    made->SetRuzuMenuImage(star);
    made->SetRuzuText(!text.empty());
    made->SetChecked((state & QEL_MF_CHECKED) != 0, false);
    // Greying is switched on but never off here, so an item that was created disabled stays so;
    // the check mark, in contrast, is set or cleared explicitly.
    if (state & QEL_MF_GRAYED) made->SetDisabled(true, false);
    // Submenu entries share the id -1, so the caption serves as their command name. Unlike the
    // SetText above, this also stores an empty text.
    if (id == -1) made->SetCommandName(text.c_str());
    made->SetMenuMode(true);
    return made;
}

bool CQelPopupItem::BuildFromMenu(const CQelMenu& menu)
{
    for (int position = 0; position < menu.GetMenuItemCount(); ++position) {
        const int id = menu.GetMenuItemID(position);
        ChildPtr made = QelCreateMenuEntryItem(id, menu.GetMenuString(position), menu.GetMenuState(position));
        // Entries inserted before the failure stay in place, so false can mean a partly filled
        // item rather than an empty one.
        if (!made) return false;
        CQelFrameCtrlItem* item = made.get();
        item->SetParentItem(this);
        // Ownership passes to m_children and made is empty from here on; item still points to the
        // same object and is used for the submenu below.
        InsertChild(std::move(made), -1);
        if (id == -1)
            if (const CQelMenu* sub = menu.GetSubMenu(position))
                if (CQelPopupItem* container = QelAsPopupItem(item)) container->BuildFromMenu(*sub);
        item->SetMenuMode(true);
    }
    return true;
}

void CQelPopupItem::LoadMenuResource(int menuId, int textId, int subIndex)
{
    // 0 and -1 both mean that there is no menu, and the item is then left untouched, without the
    // arrow.
    if (menuId == 0 || menuId == -1) return;
    // Set before anything is loaded, so the arrow stays even if the menu is not found or has no
    // submenu at subIndex.
    SetBit(kDropDownArrow, true);
    HMODULE module = GetCommandInfoRegistry()->GetResourceModule();
    if (textId) {
        CQelStringW text;
        text.LoadString(module, UINT(textId) & 0xFFFF);
        if (text.GetLength() > 1024) text = text.Left(1024);
        // A missing or empty string keeps the caption the item had before.
        if (!text.IsEmpty()) m_caption = text;
    }
    CQelMenu menu;
    if (!menu.LoadMenu(module, menuId)) return;
    // The top level of the loaded menu is just a holder: the entries of its submenu at subIndex
    // become the children here. They are appended, so children already present stay in front.
    if (const CQelMenu* sub = menu.GetSubMenu(subIndex)) BuildFromMenu(*sub);
}

void CQelPopupItem::RemoveAll()
{
    // The display list, hot child and drop target hold raw pointers to children. They are cleared
    // first so that none of them dangles once m_children destroys its items.
    m_displayList.clear();
    m_hotChild = nullptr;
    m_dropTargetChild = nullptr;
    m_dropMark = QelDropPosition{};
    m_dynamicItems.clear();
    m_children.clear();
    m_layoutValid = false;
}

CQelFrameCtrlItem* CQelPopupItem::GetChildAt(int index) const
{
    if (index < 0 || index >= GetChildCount()) return nullptr;
    return m_children[size_t(index)].get();
}

int CQelPopupItem::IndexOfChild(const CQelFrameCtrlItem* child) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child) return int(i);
    return -1;
}

CQelFrameCtrlItem* CQelPopupItem::InsertChild(ChildPtr child, int index)
{
    if (!child) return nullptr;
    CQelFrameCtrlItem* item = child.get();
    item->SetParentItem(this);
    item->SetMenuMode(true);
    // With three children, 0 to 2 insert before the child at that place, while 3, -1 or another
    // value out of range appends.
    if (index >= 0 && index < GetChildCount())
        m_children.insert(m_children.begin() + index, std::move(child));
    else
        m_children.push_back(std::move(child));
    // The m_displayList of an open pop-up is not changed here; it takes in the new child at the
    // next RebuildDisplayList.
    m_layoutValid = false;
    return item;
}

CQelPopupItem::ChildPtr CQelPopupItem::TakeChild(CQelFrameCtrlItem* child)
{
    const int index = IndexOfChild(child);
    if (index < 0) return nullptr;
    // The caller may destroy the child it receives, so the raw pointers to it in the drop target,
    // drop mark, hot child and display list are removed in this method.
    if (m_dropTargetChild == child) m_dropTargetChild = nullptr;
    if (m_dropMark.target == child) m_dropMark = QelDropPosition{};
    if (m_hotChild == child) m_hotChild = nullptr;
    // Stopped so that a pending submenu timer does not act on a child that is leaving. The child's
    // own pop-up is closed next, while the child still belongs to this item.
    if (m_popup) m_popup->StopSubmenuTimer();
    if (CQelPopupItem* container = QelAsPopupItem(child)) container->ClosePopup();
    // Moved out before the erase, which would otherwise destroy the child along with its slot.
    ChildPtr taken = std::move(m_children[size_t(index)]);
    m_children.erase(m_children.begin() + index);
    m_displayList.erase(std::remove(m_displayList.begin(), m_displayList.end(), child), m_displayList.end());
    m_layoutValid = false;
    return taken;
}

bool CQelPopupItem::RemoveChild(CQelFrameCtrlItem* child)
{
    // The returned owner is a temporary that dies in this statement and takes the child with it,
    // so the caller's pointer is invalid after true.
    return TakeChild(child) != nullptr;
}

bool CQelPopupItem::RemoveChildAt(int index)
{
    // A position out of range removes nothing: it must never take the last
    // child in its place.
    CQelFrameCtrlItem* child = GetChildAt(index);
    return child && RemoveChild(child);
}

CQelFrameCtrlItem* CQelPopupItem::InsertChildFor(CQelFrameCtrlItem* source, int index)
{
    if (!source) return nullptr;
    // The source stays with its own parent. A second item is created for the same command and then
    // takes over what CopyFrom transfers.
    ChildPtr made(QelCreateMenuChildItem(source->GetCommandId()));
    if (!made) return nullptr;
    made->CopyFrom(source);
    return InsertChild(std::move(made), index);
}

void CQelPopupItem::AddChildrenFrom(CQelPopupItem* other)
{
    // Adding an item to itself would never end: each appended child raises the count that the loop
    // compares with.
    if (!other || other == this) return;
    for (int i = 0; i < other->GetChildCount(); ++i)
        InsertChildFor(other->GetChildAt(i), -1);
}

bool CQelPopupItem::MoveChild(CQelFrameCtrlItem* child, CQelPopupItem* target, int index)
{
    const int from = IndexOfChild(child);
    if (from < 0 || !target) return false;
    if (target != this) {
        // TakeChild gives up the ownership that InsertChild takes over, so the child object itself
        // moves and pointers to it stay valid. An index out of range appends it to the target.
        target->InsertChild(TakeChild(child), index);
        return true;
    }
    if (index < 0 || index >= GetChildCount()) return false;
    // Within one parent the two children trade places and the ones between stay put: moving A to 3
    // in A, B, C, D gives D, B, C, A. An index out of range is refused here, not taken as an
    // append.
    std::swap(m_children[size_t(from)], m_children[size_t(index)]);
    m_layoutValid = false;
    return true;
}

bool CQelPopupItem::IsSeparatorBefore(int index) const
{
    return index > 0 && index < GetChildCount() && IsSeparator(GetChildAt(index - 1));
}

bool CQelPopupItem::IsNotSeparatorBefore(int index) const
{
    // Not the plain opposite of IsSeparatorBefore: for index 0 and for positions out of range both
    // answer false.
    return index > 0 && index < GetChildCount() && !IsSeparator(GetChildAt(index - 1));
}

bool CQelPopupItem::InsertSeparator(int index)
{
    // Refuses the start, the end and a place right after another separator. With the two children
    // A and B, index 1 is the one place accepted.
    if (!IsNotSeparatorBefore(index)) return false;
    ChildPtr made(QelCreateMenuChildItem(kSeparatorCommand));
    return made && InsertChild(std::move(made), index);
}

bool CQelPopupItem::RemoveSeparatorRun(int index)
{
    if (!IsSeparator(GetChildAt(index))) return false;
    // Works backwards from index and leaves separators behind it alone. In A, separator,
    // separator, B, index 2 removes both and stops at A; index 1 removes just the first of them.
    while (index >= 0 && IsSeparator(GetChildAt(index))) {
        RemoveChildAt(index);
        --index;
    }
    return true;
}

void CQelPopupItem::CollectById(int id, std::vector<CQelFrameCtrlItem*>& out) const
{
    // Looks at the direct children, not into submenus, and appends to out without clearing it, so
    // a caller can gather the matches of several items.
    for (const ChildPtr& child : m_children)
        if (child->GetCommandId() == id) out.push_back(child.get());
}

CQelFrameCtrlItem* CQelPopupItem::FindChildById(int id) const
{
    for (const ChildPtr& child : m_children)
        if (child->GetCommandId() == id) return child.get();
    return nullptr;
}

void CQelPopupItem::ReparentChildren()
{
    for (const ChildPtr& child : m_children)
        child->SetParentItem(this);
}

CQelPopupItem* CQelPopupItem::FindDroppedChild()
{
    // Goes through the display list, not m_children, so that entries the frame added to an open
    // pop-up are examined as well.
    for (CQelFrameCtrlItem* child : GetDisplayList()) {
        CQelPopupItem* container = QelAsPopupItem(child);
        if (container && container->GetPopup()) return container;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Display list

bool CQelPopupItem::IsFullListForced()
{
    // m_filteredOnly overrules both reasons below. Otherwise the full list is forced while the
    // frame is being customized, or while Alt and the left button are held together; the high bit
    // of GetKeyState means that the key is down.
    if (m_filteredOnly) return false;
    IQelFrameSite* site = m_host ? m_host->GetFrameSite() : nullptr;
    if (site && site->IsCustomizing()) return true;
    return (GetKeyState(VK_MENU) & 0x8000) && (GetKeyState(VK_LBUTTON) & 0x8000);
}

std::vector<CQelFrameCtrlItem*> CQelPopupItem::GetDisplayList()
{
    // An open pop-up answers with the list as the frame filtered it. When closed or forced, the
    // answer is the item's own children in order, without the entries the frame added.
    if (IsDroppedDown() && !IsFullListForced()) return m_displayList;
    std::vector<CQelFrameCtrlItem*> all;
    for (const ChildPtr& child : m_children)
        all.push_back(child.get());
    return all;
}

void CQelPopupItem::RebuildDisplayList()
{
    // Cleared before m_dynamicItems, because the list can still point to entries the frame added
    // last time.
    m_displayList.clear();
    m_dynamicItems.clear();
    for (const ChildPtr& child : m_children)
        m_displayList.push_back(child.get());
    // The frame may drop entries and add its own (recent files, windows).
    if (IQelFrameSite* site = m_host ? m_host->GetFrameSite() : nullptr)
        site->FilterMenuItems(m_displayList, m_dynamicItems);
    if (!m_displayList.empty()) m_layoutValid = false;
    for (CQelFrameCtrlItem* child : m_displayList) {
        // Done for the frame's added entries too, so that they behave like children. Pressed and
        // hot marks left from an earlier showing are reset here.
        child->SetParentItem(this);
        child->SetPressed(false, false);
        child->SetHot(false, false);
        child->SetMenuMode(true);
    }
}

// ---------------------------------------------------------------------------
// Layout archive

namespace QelPopupArchiveImpl {

// Submenus nested deeper than this in a stored layout are damage, not
// menus: reading them would only exhaust the stack.
constexpr int kMaxStoredNesting = 16;
// Serialize has no parameter for the depth, so it is counted here across the nested calls,
// separately for each thread.
thread_local int t_readNesting = 0;

// Tying the count to a scope lowers it again on each of the many early returns of a read.
struct NestingGuard
{
    NestingGuard() { ++t_readNesting; }
    ~NestingGuard() { --t_readNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

} // namespace QelPopupArchiveImpl

using namespace QelPopupArchiveImpl;

// Both halves follow one sequence: caption, user flag, secondary text, name, child count, then for
// each child its command id and its own data. The fields carry no tags, so a change to one half
// must be matched in the other, and layouts stored before it will no longer read correctly.
bool CQelPopupItem::Serialize(CQelBarArchive& archive)
{
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        const CQelStringW caption = m_caption;
        if (!StreamWriteString(caption.GetLength() + 1, stream, caption)) return false;
        if (!StreamWriteInt32(stream, GetUserFlag() ? 1 : 0)) return false;
        if (!StreamWriteString(0, stream, CQelStringW(GetSecondaryText()))) return false;
        if (!StreamWriteString(0, stream, m_name)) return false;
        if (!StreamWriteInt32(stream, LONG(m_children.size()))) return false;
        for (const ChildPtr& child : m_children) {
            // Written ahead of the child's data, because the reader needs the id to create the
            // right kind of item, which then reads the rest itself.
            if (!StreamWriteInt32(stream, child->GetCommandId())) return false;
            if (!child->Serialize(archive)) return false;
        }
        return true;
    }
    // Reading replaces the children, and they go before the first value is read. After a failure
    // the old ones are gone and the item keeps whatever was read up to then.
    RemoveAll();
    const NestingGuard nesting;
    // The guard has already counted this call, so the outermost item sees 1: sixteen levels of
    // pop-up items are read and the seventeenth fails.
    if (t_readNesting > kMaxStoredNesting) return false;
    WCHAR buffer[260] = {};
    if (!StreamReadString(stream, buffer, 260)) return false;
    m_caption = buffer;
    LONG flag = 0;
    if (!StreamReadInt32(flag, stream)) return false;
    SetUserFlag(flag != 0);
    if (!StreamReadString(stream, buffer, 260)) return false;
    SetSecondaryText(buffer);
    if (!StreamReadString(stream, buffer, 260)) return false;
    m_name = buffer;
    LONG count = 0;
    // The count comes from the stream, so a negative one is refused. Nothing is reserved for it in
    // advance; one that is too large ends in false as soon as a read fails.
    if (!StreamReadInt32(count, stream) || count < 0) return false;
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        if (!StreamReadInt32(id, stream)) return false;
        ChildPtr child(QelCreateMenuChildItem(int(id)));
        // One child that cannot be created or read fails the whole item, as no record length is
        // stored by which it could be skipped.
        if (!child || !child->Serialize(archive)) return false;
        // Attached after its own read has succeeded, so a half-read child never gets into the
        // list.
        InsertChild(std::move(child), -1);
    }
    return true;
}

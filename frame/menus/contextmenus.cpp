/*
 * Keeps a set of context menus by menu id, builds their items from menu tables, opens them at a
 * screen point and stores them in the registry. Each menu owns its items. A single entry opens
 * through its own item, while a whole menu, or one handed in by the caller, is shown through one
 * shared pop-up that is emptied and filled again for each opening. Saving turns all menus into one
 * byte record cut into numbered values; loading joins the pieces by the same split and replaces
 * the menus whose ids it finds, leaving the others in place.
 */
#include "frame/menus/contextmenus.h"

#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popupitem.h"
#include "platform/registry/registry.h"

#include <cstdlib>
#include <cstring>

namespace QelContextMenuImpl {

constexpr const WCHAR* kSubKey = u"ContextMenu";
// A record larger than this is damaged, not a set of menus.
constexpr DWORD kMaxRecord = 16u << 20;
// Limits for the counts read back from a record: ReadRecord gives up on a negative or larger count
// before it loops over it.
constexpr LONG kMaxMenus = 4096;
constexpr LONG kMaxItems = 4096;

// Index 3 gives "DockInfo3". Widening character by character is enough because the name is plain
// ASCII.
std::u16string PieceName(size_t index)
{
    std::string ascii = "DockInfo" + std::to_string(index);
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace QelContextMenuImpl

using namespace QelContextMenuImpl;

std::vector<size_t> QelSplitSettingsRecord(size_t size)
{
    std::vector<size_t> pieces;
    // The loop runs at least once, so a size of 0 gives one piece of 0 bytes. With a limit of P, a
    // size of 2P + 5 gives P, P and 5, and exactly P gives a single piece with no empty one after
    // it. Saving and loading both call this, so a change here also changes which stored records
    // can be read.
    do {
        const size_t piece = std::min(size, QEL_SETTINGS_PIECE);
        pieces.push_back(piece);
        size -= piece;
    } while (size > 0);
    return pieces;
}

CQelContextMenuSet::CQelContextMenuSet(IQelFrameBarManager* owner, std::u16string settingsKey)
    : m_owner(owner), m_key(std::move(settingsKey))
{}

CQelContextMenuSet::~CQelContextMenuSet()
{
    // The pop-up is closed and destroyed before the menus, because its children were made from the
    // menus' items.
    if (CQelPopupItem* popup = QelAsPopupItem(m_popupItem.get())) popup->ClosePopup();
    m_popupItem.reset();
    m_menus.clear();
}

CQelContextMenuSet::ItemPtr CQelContextMenuSet::MakeEntryItem(const CQelMenu& menu, int position)
{
    int id = menu.GetMenuItemID(position);
    if (id == 0) id = 1;
    ItemPtr item(QelCreateMenuChildItem(id));
    // The callers skip a null item, so the entries after it move up by one index.
    if (!item) return nullptr;
    std::u16string text = menu.GetMenuString(position);
    const bool star = !text.empty() && text[0] == u'*';
    if (star) text.erase(0, 1);
    item->SetRuzuMenuImage(star);
    if (id != 1 && !text.empty()) item->SetText(text.c_str());
    item->SetChecked(false, false);
    if (id == -1)
        if (CQelPopupItem* container = QelAsPopupItem(item.get())) {
            // Whatever the new item already holds is dropped, so that it shows just the submenu of
            // the table.
            container->RemoveAll();
            if (const CQelMenu* sub = menu.GetSubMenu(position)) container->BuildFromMenu(*sub);
        }
    return item;
}

bool CQelContextMenuSet::AddMenu(int menuId, const WCHAR* name)
{
    // A menu that is already present stays as it is and the call answers false. ReadRecord, in
    // contrast, replaces a menu with the same id.
    if (m_menus.count(menuId)) return false;
    CQelMenu menu;
    if (!menu.LoadMenu(GetCommandInfoRegistry()->GetResourceModule(), menuId)) return false;
    auto entry = std::make_unique<Entry>();
    entry->menuId = menuId;
    // A null name becomes the empty name, which GetMenuCommands accepts for every current set.
    entry->name = name ? name : u"";
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (ItemPtr item = MakeEntryItem(menu, i)) entry->items.push_back(std::move(item));
    m_menus[menuId] = std::move(entry);
    return true;
}

CQelContextMenuSet::Entry* CQelContextMenuSet::FindMenu(int menuId)
{
    const auto it = m_menus.find(menuId);
    return it == m_menus.end() ? nullptr : it->second.get();
}

bool CQelContextMenuSet::RuzuMenu(int menuId, int position, POINT screen)
{
    // A negative position opens the whole menu, any other the submenu of that one entry.
    return RuzuSubMenu(menuId, position, 0, 0, 0, nullptr, screen);
}

bool CQelContextMenuSet::UpdateSubMenu(int menuId, int position, int value)
{
    // The position is tested for being negative before the lookup, which keeps the later cast to
    // size_t from turning -1 into a huge index.
    Entry* entry = position >= 0 ? FindMenu(menuId) : nullptr;
    if (!entry || position >= int(entry->items.size())) return false;
    CQelPopupItem* part = QelAsPopupItem(entry->items[size_t(position)].get());
    if (!part) return false;
    const int answer = part->UpdateForOwner(m_owner, value);
    // The answer is kept on the item even when it is 0, the case reported as false.
    part->SetUpdateAnswer(answer);
    return answer != 0;
}

int CQelContextMenuSet::GetSubMenuValue(int menuId, int position)
{
    Entry* entry = position >= 0 ? FindMenu(menuId) : nullptr;
    if (!entry || position >= int(entry->items.size())) return 0;
    CQelPopupItem* part = QelAsPopupItem(entry->items[size_t(position)].get());
    return part ? part->GetPartValue() : 0;
}

bool CQelContextMenuSet::RuzuSubMenu(int menuKey, int position, int a, int b, int c, const CQelMenu* menu,
                                     POINT screen)
{
    // The lookup uses the id the owner maps the key to. Three cases follow: a given menu with
    // items fills the shared pop-up, a position of 0 or more opens that entry's own item, and a
    // negative position shows the whole menu. A given menu without items falls through to the
    // entry's own submenu.
    const int menuId = m_owner ? m_owner->MapMenuKey(menuKey) : menuKey;
    Entry* entry = FindMenu(menuId);
    IQelPopupOwner* owner = m_owner ? m_owner->GetPopupOwner() : nullptr;
    // A null m_owner also yields a null pop-up owner, so this test is what allows the code below
    // to use m_owner without checking it again.
    if (!entry || !owner) return false;
    CQelPopupItem* part = position >= 0 && position < int(entry->items.size())
                              ? QelAsPopupItem(entry->items[size_t(position)].get())
                              : nullptr;
    if (menu) {
        // A given menu stands in for an entry's submenu, so it needs a pop-up entry at the
        // position; with position -1 the call fails here.
        if (!part) return false;
        if (menu->GetMenuItemCount() > 0) {
            // The given menu, for the entry's submenu: its commands reach
            // the frame as the submenu's would.
            if (!m_popupItem) m_popupItem = CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP);
            CQelPopupItem* popup = QelAsPopupItem(m_popupItem.get());
            if (!popup) return false;
            // The pop-up may still be open from an earlier call. It is closed before RemoveAll
            // takes away the children it shows.
            popup->ClosePopup();
            popup->RemoveAll();
            if (!popup->BuildFromMenu(*menu)) return false;
            popup->SetOpenValues(a, b, c);
            popup->SetCommandWindow(m_owner->GetWindow());
            popup->SetNotifyByCommand(true);
            return popup->OpenAt(m_owner, screen, false, m_owner->GetWindow());
        }
    }
    if (position >= 0) {
        if (!part) return false;
        part->SetOpenValues(a, b, c);
        return part->OpenAt(m_owner, screen, false, m_owner->GetWindow());
    }
    // The whole menu: copies of its entries in a pop-up of the set's own.
    if (!m_popupItem) m_popupItem = CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP);
    CQelPopupItem* popup = QelAsPopupItem(m_popupItem.get());
    if (!popup) return false;
    popup->ClosePopup();
    popup->RemoveAll();
    for (const ItemPtr& item : entry->items)
        popup->InsertChildFor(item.get(), -1);
    popup->SetCommandWindow(m_owner->GetWindow());
    popup->SetNotifyByCommand(true);
    return popup->OpenAt(m_owner, screen, false, m_owner->GetWindow());
}

bool CQelContextMenuSet::RebuildMenu(int menuId, int position)
{
    Entry* entry = FindMenu(menuId);
    // Every path answers true, so the result does not tell whether anything was rebuilt.
    if (!entry) return true;
    CQelMenu menu;
    if (!menu.LoadMenu(GetCommandInfoRegistry()->GetResourceModule(), menuId)) return true;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (position >= 0 && i != position) continue;
        if (i < int(entry->items.size())) {
            CQelPopupItem* part = QelAsPopupItem(entry->items[size_t(i)].get());
            const CQelMenu* sub = menu.GetSubMenu(i);
            // The item itself stays and only its children are replaced, so pointers handed out by
            // GetMenuCommands remain valid. An entry whose submenu is gone from the table ends up
            // empty.
            if (part) part->RemoveAll();
            if (part && sub) part->BuildFromMenu(*sub);
        } else if (ItemPtr item = MakeEntryItem(menu, i)) {
            entry->items.push_back(std::move(item));
        }
    }
    return true;
}

bool CQelContextMenuSet::GetMenuCommands(int menuId, const std::u16string& currentSet,
                                         std::vector<CQelFrameCtrlItem*>& out)
{
    // For -1 the call succeeds and leaves out untouched, so the caller keeps the commands it
    // already had.
    if (menuId == -1) return true;
    Entry* entry = FindMenu(menuId);
    if (!entry) return false;
    bool accepted = entry->name.empty() || entry->name == currentSet;
    // The "Default" menu steps in only while no menu carries the current set's name. With menus
    // "Default" and "Draw", the set "Text" gets "Default", while for "Draw" the default menu is
    // refused.
    if (!accepted && entry->name == u"Default") {
        accepted = true;
        for (const auto& [id, other] : m_menus)
            if (other->name == currentSet) accepted = false;
    }
    if (!accepted) return false;
    out.clear();
    // The pointers are borrowed and end with the menu, for instance when RemoveMenu or a load
    // replaces it.
    for (const ItemPtr& item : entry->items)
        out.push_back(item.get());
    return true;
}

int CQelContextMenuSet::GetMenuIdAt(int index) const
{
    // An index outside the set gives 0. Indexes follow the order of the map, so adding or removing
    // a menu can shift them.
    if (index < 0 || index >= GetMenuCount()) return 0;
    auto it = m_menus.begin();
    std::advance(it, index);
    return it->first;
}

bool CQelContextMenuSet::RemoveMenu(int menuId)
{
    return m_menus.erase(menuId) > 0;
}

bool CQelContextMenuSet::WriteRecord(std::vector<BYTE>& out)
{
    CQelMemoryIO io(std::malloc(1), 0);
    {
        // The stream lives in a block of its own so that it is destroyed before GetSize and Read
        // below use io directly.
        CQelBufStream stream(&io, 10240);
        CQelBarArchive archive;
        archive.stream = &stream;
        archive.context = m_owner;
        archive.storing = true;
        // The record holds the menu count, then for each menu its id, name and item count,
        // followed by the items. ReadRecord takes the fields in the same order, so the two must
        // change together.
        if (!StreamWriteInt32(stream, LONG(m_menus.size()))) return false;
        for (const auto& [id, entry] : m_menus) {
            if (!StreamWriteInt32(stream, id)) return false;
            if (!StreamWriteString(0, stream, CQelStringW(entry->name.c_str()))) return false;
            if (!StreamWriteInt32(stream, LONG(entry->items.size()))) return false;
            for (const ItemPtr& item : entry->items) {
                // The command id goes ahead of the item's own data because the reader needs it to
                // create the item that then reads the rest.
                if (!StreamWriteInt32(stream, item->GetCommandId())) return false;
                if (!item->Serialize(archive)) return false;
            }
        }
    }
    out.assign(size_t(io.GetSize()), 0);
    io.Seek(0, 0);
    return out.empty() || io.Read(out.data(), LONG(out.size())) == LONG(out.size());
}

bool CQelContextMenuSet::ReadRecord(const BYTE* data, size_t size)
{
    // At least one byte is requested, because malloc(0) may return null and an empty record would
    // then look like a failed allocation.
    void* block = std::malloc(size ? size : 1);
    if (!block) return false;
    if (size) std::memcpy(block, data, size);
    CQelMemoryIO io(block, LONG(size));
    CQelBufStream stream(&io, 10240);
    CQelBarArchive archive;
    archive.stream = &stream;
    archive.context = m_owner;
    LONG count = 0;
    if (!StreamReadInt32(count, stream) || count < 0 || count > kMaxMenus) return false;
    for (LONG m = 0; m < count; ++m) {
        auto entry = std::make_unique<Entry>();
        LONG id = 0, items = 0;
        WCHAR name[260] = {};
        if (!StreamReadInt32(id, stream) || !StreamReadString(stream, name, 260)) return false;
        if (!StreamReadInt32(items, stream) || items < 0 || items > kMaxItems) return false;
        entry->menuId = int(id);
        entry->name = name;
        for (LONG i = 0; i < items; ++i) {
            LONG command = 0;
            if (!StreamReadInt32(command, stream)) return false;
            ItemPtr item(QelCreateMenuChildItem(int(command)));
            if (!item || !item->Serialize(archive)) return false;
            entry->items.push_back(std::move(item));
        }
        // A menu enters the set only once all its items are read, so a broken record never leaves
        // a half-filled one. Menus read before the failure stay replaced, though the call answers
        // false.
        RemoveMenu(int(id));
        m_menus[int(id)] = std::move(entry);
    }
    return true;
}

bool CQelContextMenuSet::Serialize(bool save)
{
    CQelRegistry registry(m_key.c_str(), HKEY_CURRENT_USER);
    if (save) {
        std::vector<BYTE> record;
        if (!WriteRecord(record)) return false;
        const std::vector<size_t> pieces = QelSplitSettingsRecord(record.size());
        // A write that fails returns before Commit is reached.
        CQelRegistryTransaction transaction;
        size_t offset = 0;
        const BYTE empty = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            // A piece of 0 bytes points at a local byte, since data() of an empty vector may be
            // null.
            const BYTE* source = pieces[i] ? record.data() + offset : &empty;
            if (!registry.WriteBinaryValue(kSubKey, PieceName(i).c_str(), source, DWORD(pieces[i])))
                return false;
            offset += pieces[i];
        }
        // Pieces of a longer record stored before would follow this one.
        for (size_t i = pieces.size(); registry.DeleteValue(kSubKey, PieceName(i).c_str()); ++i) {}
        // Loading starts from this size and derives the number and lengths of the pieces from it,
        // so it has to match the bytes written above.
        if (!registry.WriteDwordValue(kSubKey, u"InfoSize", DWORD(record.size()))) return false;
        return transaction.Commit() != FALSE;
    }
    DWORD size = 0;
    // The stored size is checked before it decides how much to allocate; more than 16777216 bytes
    // is refused.
    if (!registry.GetDwordValue(kSubKey, u"InfoSize", &size) || size > kMaxRecord) return false;
    std::vector<BYTE> record(size);
    const std::vector<size_t> pieces = QelSplitSettingsRecord(size);
    size_t offset = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        DWORD got = DWORD(pieces[i]);
        BYTE empty = 0;
        BYTE* target = pieces[i] ? record.data() + offset : &empty;
        // The call receives the room left for the piece in got and returns the stored length
        // there. A piece that is missing or of another length ends the load.
        if (!registry.GetBinaryValue(kSubKey, PieceName(i).c_str(), target, &got) || got != pieces[i])
            return false;
        offset += pieces[i];
    }
    // Parsing begins only when all pieces are in, so a missing one leaves the present menus
    // unchanged.
    return ReadRecord(record.data(), record.size());
}

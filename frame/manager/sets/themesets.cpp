/*
 * Holds the list of theme sets for the whole process, writes the user's ones to the registry as
 * numbered values, and applies single choices to a running frame. Entries collect in m_entries,
 * and saving walks that list in order. The free functions at the end do not consult the store: the
 * caller takes the values from an entry and passes them on. They act on a given bar manager or on
 * the first frame's, except for the skin, which is one setting for all windows.
 */
#include "frame/manager/sets/themesets.h"

#include "frame/core/frameapp.h"
#include "frame/core/registeredmessages.h"
#include "platform/registry/registry.h"
#include "platform/ui/skin.h"
#include "platform/ui/window.h"

void CQelThemeSetStore::AddThemeSet(const std::u16string& name, const std::u16string& toolbarSet, int skin,
                                    const std::u16string& hotkeySet)
{
    // Orientation and flags keep their defaults of 0, so such an entry is horizontal and counts as
    // the user's: SaveThemeSets will write it.
    QelThemeSetEntry entry;
    entry.name = name;
    entry.toolbarSet = toolbarSet;
    entry.skin = skin;
    entry.hotkeySet = hotkeySet;
    AddEntry(std::move(entry));
}

bool CQelThemeSetStore::RemoveThemeSet(int index)
{
    if (index < 0 || index >= int(m_entries.size())) return false;
    // Later entries move down by one, so an index taken earlier may now name another entry. A
    // pointer from GetEntry to the removed entry dangles, while pointers to the others stay valid
    // because each entry has its own allocation.
    m_entries.erase(m_entries.begin() + index);
    return true;
}

const QelThemeSetEntry* CQelThemeSetStore::GetEntry(int index) const
{
    return index >= 0 && index < int(m_entries.size()) ? m_entries[size_t(index)].get() : nullptr;
}

namespace {

// A name as stored: its UTF-16 units and one zero byte.
std::vector<BYTE> NameBytes(const std::u16string& name)
{
    // The low byte comes first: "Ab" becomes the five bytes 41 00 62 00 00.
    std::vector<BYTE> bytes(name.size() * 2 + 1, 0);
    for (size_t i = 0; i < name.size(); ++i) {
        bytes[2 * i] = BYTE(name[i] & 0xFF);
        bytes[2 * i + 1] = BYTE(name[i] >> 8);
    }
    return bytes;
}

std::u16string Numbered(int number, const char* suffix)
{
    std::u16string out;
    for (char c : std::to_string(number) + suffix)
        out.push_back(char16_t(c));
    return out;
}

} // namespace

bool CQelThemeSetStore::SaveThemeSets() const
{
    if (m_registryPath.empty()) return false;
    CQelRegistryTransaction transaction;
    CQelRegistry registry(m_registryPath.c_str(), HKEY_CURRENT_USER);
    bool ok = true;
    // Counts the entries written, not list positions: a built-in entry followed by two user
    // entries gives the numbers 0 and 1 and a Count of 2.
    int number = 0;
    for (const auto& entry : m_entries) {
        if (entry->flags & 1) continue;
        const std::pair<const char*, const std::u16string*> names[] = {
            {"_ThemeName", &entry->name}, {"_TBSet", &entry->toolbarSet}, {"_HotKeySet", &entry->hotkeySet}};
        for (const auto& [suffix, text] : names) {
            const auto bytes = NameBytes(*text);
            // The write stands left of && so that it still runs after an earlier failure, while ok
            // remembers that failure.
            ok = registry.WriteBinaryValue(nullptr, Numbered(number, suffix).c_str(), bytes.data(),
                                           DWORD(bytes.size())) &&
                 ok;
        }
        ok = registry.WriteDwordValue(nullptr, Numbered(number, "_SkinNumber").c_str(), DWORD(entry->skin)) &&
             ok;
        ++number;
    }
    ok = registry.WriteDwordValue(nullptr, u"Count", DWORD(number)) && ok;
    return transaction.Commit() && ok;
}

bool CQelThemeSetStore::IsThemeSetValue(const std::u16string& category, const std::u16string& value) const
{
    // An entry may have an empty toolbar or hotkey set, and an empty value would match it.
    if (value.empty()) return false;
    const bool toolbars = category == u"ToolbarSet";
    if (!toolbars && category != u"HotKeySet") return false;
    for (const auto& entry : m_entries)
        if ((toolbars ? entry->toolbarSet : entry->hotkeySet) == value) return true;
    return false;
}

CQelThemeSetStore& QelGetThemeSetStore()
{
    static CQelThemeSetStore store;
    return store;
}

bool QelSelectDefaultToolbarSet(CQelFrameBarManager& manager, const std::u16string& name)
{
    const std::u16string current = manager.GetDefaultToolbarSet();
    if (current == name) return false;
    // The command groups are read again for the new set.
    manager.GetWorkspaceHost().ClearGroupCache();
    const QelToolbarSetRecord* set = manager.GetCurrentToolbarSet();
    if (set && set->name == current) {
        // The user works in the default set: the frame switches to the new
        // one (its tracking ends and its settings are saved first); what the
        // customisation kept of the set left does not apply to it.
        manager.ClearToolbarSetCustomRecord();
        manager.SwitchFrameToolbarSet(name.c_str());
    }
    // The default changes whether or not the frame was switched, so false can also mean that this
    // call failed.
    const bool written = manager.SetDefaultToolbarSet(name.c_str());
    manager.RequestLayout();
    return written;
}

bool QelSetWorkspaceOrientationForDefaultSet(CQelFrameBarManager& manager, int orientation)
{
    const QelToolbarSetRecord* set = manager.GetCurrentToolbarSet();
    if (set && set->name == manager.GetDefaultToolbarSet()) manager.ChangeWorkspaceOrientation(orientation);
    return true;
}

namespace {

CQelFrameBarManager* FirstFrameBars()
{
    IQelBaseApp* app = QelGetFrameApp();
    return app ? app->GetFirstFrameBarManager() : nullptr;
}

} // namespace

bool QelSelectDefaultToolbarSet(const std::u16string& name)
{
    CQelFrameBarManager* manager = FirstFrameBars();
    return manager && QelSelectDefaultToolbarSet(*manager, name);
}

bool QelSetWorkspaceOrientationForDefaultSet(int orientation)
{
    if (CQelFrameBarManager* manager = FirstFrameBars())
        QelSetWorkspaceOrientationForDefaultSet(*manager, orientation);
    return true;
}

bool QelSelectSkin(int skin)
{
    QelCleanDrawCache();
    if (QelGetCurrentSkinNumber() == skin) return false;
    // The number is set before the message is posted, so a window handling the message already
    // reads the new skin.
    QelSetCurrentSkinNumber(skin);
    // Every window hears of it: the frames take the new skin's pictures and
    // lay their bars out again.
    if (const UINT changed = GetRegisteredMessage(ZorRegisteredMessage::ThemeChanged))
        PostMessageToDescendants(nullptr, changed, 0, 0, FALSE);
    return true;
}

/*
 * Offers the toolbar sets a user can choose from, built-in ones from a table and user-made ones
 * from registry keys below the frame's key, and creates, applies and deletes them. A user set's
 * key name is its display name in hexadecimal, and its BaseSet value names the built-in set whose
 * tables it borrows. ListSets produces the items that GetSetName and ApplySet turn back into set
 * names. An item's data is an index into this store's built-in table, or -1 for a user set, so
 * items belong to the store that listed them.
 */
#include "frame/manager/sets/toolbarsets.h"

#include "frame/manager/sets/toolbarsettables.h"
#include "platform/registry/registry.h"

#include <algorithm>
#include <cstdio>

// Each UTF-16 unit becomes four lowercase hex digits, so "Ab" gives "00410062". A backslash in the
// display name thus cannot split the registry path. An empty or overlong name gives an empty
// string, which callers take as no name.
std::u16string QelEncodeToolbarSetName(const std::u16string& displayName)
{
    if (displayName.empty() || displayName.size() > kQelMaxToolbarSetNameLength) return {};
    std::u16string out;
    for (char16_t unit : displayName) {
        // Four digits and the terminating zero: a 16-bit unit never needs more than ffff.
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04x", unsigned(unit));
        for (int i = 0; i < 4; ++i)
            out.push_back(char16_t(digits[i]));
    }
    return out;
}

// Reverses QelEncodeToolbarSetName. A length that is not a multiple of four, or a single character
// that is no hex digit, rejects the whole name. Uppercase digits are accepted too, so encoding the
// result again may differ from the key in case.
std::u16string QelDecodeToolbarSetName(const std::u16string& keyName)
{
    if (keyName.size() < 4 || keyName.size() % 4 != 0) return {};
    std::u16string out;
    for (size_t i = 0; i < keyName.size(); i += 4) {
        unsigned value = 0;
        for (size_t j = i; j < i + 4; ++j) {
            const char16_t c = keyName[j];
            unsigned digit;
            if (c >= u'0' && c <= u'9')
                digit = unsigned(c - u'0');
            else if (c >= u'a' && c <= u'f')
                digit = unsigned(c - u'a' + 10);
            else if (c >= u'A' && c <= u'F')
                digit = unsigned(c - u'A' + 10);
            else
                return {};
            value = value * 16 + digit;
        }
        out.push_back(char16_t(value));
    }
    return out;
}

CQelToolbarSetStore::CQelToolbarSetStore(std::u16string frameKey, std::vector<QelBuiltinToolbarSet> builtins,
                                         QelThemeSetFilter listed, std::u16string language)
    : m_frameKey(std::move(frameKey)), m_builtins(std::move(builtins)), m_listed(std::move(listed)),
      m_korean((language.empty() ? QelUserLanguageAbbreviation() : language) == kQelKoreanLanguage)
{}

bool CQelToolbarSetStore::IsSelectable(const QelBuiltinToolbarSet& set) const
{
    // The low four bits must be exactly 1: flags of 0x11 pass, 0x3 do not.
    return set.name && (set.flags & 0xF) == 1;
}

namespace {

// The names of the user sets' keys, in the settings store's order.
std::vector<std::u16string> ListUserKeys(const std::u16string& frameKey)
{
    std::vector<std::u16string> names;
    if (frameKey.empty()) return names;
    const std::u16string key = frameKey + u"\\" + kQelUserToolbarSetKey;
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    // Without the key there are no sets: names stays empty.
    (void)registry.GetSubKeyNames(names);
    return names;
}

} // namespace

std::vector<QelToolbarSetItem> CQelToolbarSetStore::ListSets() const
{
    std::vector<QelToolbarSetItem> items;
    // Outside the Korean language, a set is left out when its bar table holds the Korean-only bar
    // with the top style bit set. The row with id -1 ends the table, and a set without a table
    // passes.
    auto offered = [&](const QelBuiltinToolbarSet& set) {
        if (!IsSelectable(set)) return false;
        for (const QelBarDescriptor* row = set.barTable; !m_korean && row && row->id != -1; ++row)
            if (row->id == kQelKoreanOnlyBarId && (row->style & 0x80000000u)) return false;
        return true;
    };
    auto named = [&](const QelBuiltinToolbarSet& set) { return !m_listed || m_listed(set); };
    // When the filter accepts none of the offered sets it is ignored, so that the list shows all
    // of them instead of no built-in set at all.
    const bool anyNamed =
        std::any_of(m_builtins.begin(), m_builtins.end(),
                    [&](const QelBuiltinToolbarSet& set) { return offered(set) && named(set); });
    for (size_t index = 0; index < m_builtins.size(); ++index) {
        const QelBuiltinToolbarSet& set = m_builtins[index];
        if (!offered(set) || (anyNamed && !named(set))) continue;
        QelToolbarSetItem item;
        item.text = set.displayName && *set.displayName ? set.displayName : set.name;
        // The index in m_builtins, not the position in the list: if the first built-in set is
        // skipped, the first item carries 1.
        item.data = int(index);
        items.push_back(std::move(item));
    }
    for (const auto& key : ListUserKeys(m_frameKey)) {
        const std::u16string text = QelDecodeToolbarSetName(key);
        if (!text.empty()) items.push_back({text, -1});
    }
    return items;
}

// Tests only IsSelectable, not the language or the filter, so a user set based on a built-in set
// that ListSets leaves out can still be registered.
const QelBuiltinToolbarSet* CQelToolbarSetStore::FindBuiltin(const std::u16string& name) const
{
    for (const auto& set : m_builtins)
        if (IsSelectable(set) && name == set.name) return &set;
    return nullptr;
}

// Compares table addresses, not contents; if two selectable sets share a table, the earlier one is
// returned.
std::u16string CQelToolbarSetStore::GetBuiltinNameByTable(const QelBarDescriptor* table) const
{
    for (const auto& set : m_builtins)
        if (IsSelectable(set) && set.barTable == table) return set.name;
    return {};
}

int CQelToolbarSetStore::RegisterUserToolbarSets(CQelFrameBarManager& manager) const
{
    int count = 0;
    for (const auto& key : ListUserKeys(m_frameKey)) {
        CQelRegistry registry((m_frameKey + u"\\" + kQelUserToolbarSetKey + u"\\" + key).c_str(),
                              HKEY_CURRENT_USER);
        WCHAR base[260] = {};
        // A key without a readable BaseSet, or with one that names no selectable built-in set, is
        // passed over and not counted.
        if (!registry.GetStringValue(nullptr, u"BaseSet", base, 260)) continue;
        const QelBuiltinToolbarSet* set = FindBuiltin(base);
        if (!set) continue;
        // Has the same form as the name GetSetName builds, so a listed user item leads to the set
        // registered here.
        const std::u16string name = std::u16string(kQelUserToolbarSetKey) + u"\\" + key;
        if (manager.RegisterToolbarSet(name.c_str(), set->barTable, set->workspaceTable, 0)) ++count;
    }
    return count;
}

int CQelToolbarSetStore::FindCurrentItem(const std::u16string& currentSetName,
                                         const std::vector<QelToolbarSetItem>& items)
{
    const std::u16string prefix = std::u16string(kQelUserToolbarSetKey) + u"\\";
    const bool user = currentSetName.compare(0, prefix.size(), prefix) == 0;
    const std::u16string userText =
        user ? QelDecodeToolbarSetName(currentSetName.substr(prefix.size())) : u"";
    for (size_t i = 0; i < items.size(); ++i) {
        // Items are compared only with a current set of their own kind, so a user set is not
        // mistaken for a built-in one with the same text.
        if (items[i].data == -1) {
            if (user && !userText.empty() && items[i].text == userText) return int(i);
        } else if (!user && items[i].text == currentSetName) {
            return int(i);
        }
    }
    return -1;
}

std::u16string CQelToolbarSetStore::GetSetName(const QelToolbarSetItem& item) const
{
    if (item.data >= 0 && size_t(item.data) < m_builtins.size()) return m_builtins[size_t(item.data)].name;
    const std::u16string key = QelEncodeToolbarSetName(item.text);
    return key.empty() ? std::u16string() : std::u16string(kQelUserToolbarSetKey) + u"\\" + key;
}

bool CQelToolbarSetStore::ApplySet(CQelFrameBarManager& manager, const QelToolbarSetItem& item) const
{
    const std::u16string name = GetSetName(item);
    // The default is changed only once the selection has succeeded, so a set that could not be
    // selected does not become the default.
    if (name.empty() || !manager.SelectToolbarSet(name.c_str())) return false;
    // The chosen set is the one the next start shows.
    manager.SetDefaultToolbarSet(name.c_str());
    return true;
}

std::u16string CQelToolbarSetStore::MakeSetName(const std::vector<QelToolbarSetItem>& items, int selected,
                                                const std::u16string& prefix, const std::u16string& fallback)
{
    const std::u16string base =
        selected >= 0 && size_t(selected) < items.size() ? items[size_t(selected)].text : std::u16string();
    auto taken = [&items](const std::u16string& text) {
        for (const auto& item : items)
            if (item.text == text) return true;
        return false;
    };
    std::u16string candidate;
    // The first try has no number and the second has 2: with prefix "My" and base "Standard" come
    // "My-Standard", then "My2-Standard". After 1000 taken names the last one is returned although
    // it is taken, and CreateUserSet answers Duplicate if given the same items.
    for (int n = 0; n < 1000; ++n) {
        std::u16string number;
        if (n > 0)
            for (char c : std::to_string(n + 1))
                number.push_back(char16_t(c));
        candidate = base.empty() ? fallback + number : prefix + number + u"-" + base;
        if (!taken(candidate)) break;
    }
    return candidate;
}

CQelToolbarSetStore::CreateResult
CQelToolbarSetStore::CreateUserSet(CQelFrameBarManager& manager, const std::vector<QelToolbarSetItem>& items,
                                   const std::u16string& displayName) const
{
    // All checks come before the first change to the manager or the registry. The two length
    // checks also ensure that the encoded name below is not empty.
    if (displayName.empty()) return CreateResult::EmptyName;
    if (displayName.size() > kQelMaxToolbarSetNameLength) return CreateResult::NameTooLong;
    for (const auto& item : items)
        if (item.text == displayName) return CreateResult::Duplicate;
    const QelToolbarSetRecord* current = manager.GetCurrentToolbarSet();
    if (!current || m_frameKey.empty()) return CreateResult::NoCurrentSet;
    const std::u16string name =
        std::u16string(kQelUserToolbarSetKey) + u"\\" + QelEncodeToolbarSetName(displayName);
    const QelBarDescriptor* table = current->barTable;
    // The base is found through the bar table, not the current set's name. A set made from another
    // user set therefore records the built-in set beneath both, the only kind
    // RegisterUserToolbarSets can resolve.
    const std::u16string base = GetBuiltinNameByTable(table);
    if (base.empty()) return CreateResult::NoCurrentSet;
    // The layout in use is kept under the set it was made in, and the new
    // set starts from it.
    manager.SaveDockLayout();
    manager.RegisterToolbarSet(name.c_str(), table, current->workspaceTable, 0);
    manager.CancelTracking();
    // The set is registered before it is made current by name, and the save that follows then
    // applies to the new set.
    manager.SetCurrentToolbarSet(name.c_str());
    manager.SaveDockLayout();
    CQelRegistry registry(m_frameKey.c_str(), HKEY_CURRENT_USER);
    // Written last, so on WriteFailed the frame has already changed over to the new set.
    if (!registry.WriteStringValue(name.c_str(), u"BaseSet", base.c_str())) return CreateResult::WriteFailed;
    return CreateResult::Created;
}

// Removes only what is stored; no manager is involved, so a set already registered with one is not
// unregistered here.
bool CQelToolbarSetStore::DeleteUserSet(const std::u16string& displayName) const
{
    const std::u16string key = QelEncodeToolbarSetName(displayName);
    if (key.empty()) return false;
    return DeleteToolbarSetKey(std::u16string(kQelUserToolbarSetKey) + u"\\" + key);
}

bool CQelToolbarSetStore::DeleteToolbarSetKey(const std::u16string& setName) const
{
    const std::u16string prefix = std::u16string(kQelUserToolbarSetKey) + u"\\";
    if (m_frameKey.empty() || setName.empty()) return false;
    // Refuses the parent key of the user sets, with or without a trailing backslash, since
    // deleting it would take every user set with it. Other names pass, including a built-in set's,
    // whose key lies directly below the frame's key.
    if (setName.compare(0, prefix.size(), prefix) == 0 ? setName.size() == prefix.size()
                                                       : setName == kQelUserToolbarSetKey)
        return false;
    CQelRegistry registry(m_frameKey.c_str(), HKEY_CURRENT_USER);
    return registry.DeleteSubKey(setName.c_str()) != FALSE;
}

bool QelDeleteUserToolbar(CQelFrameBarManager& manager, int id)
{
    // The id is tested first, so DestroyBar is not reached for a bar that is not the user's.
    return QelIsUserToolbarId(id) && manager.DestroyBar(id);
}

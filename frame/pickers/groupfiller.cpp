/*
 * Turns a key made of two command ids into a rich tooltip record read from an INI file, and keeps
 * pairs and arrays of numbers by group id and key while the program runs. The tooltip accessors go
 * through GetToolTipStyle, which answers from a cache ordered by use and calls Load on a miss.
 * Load finds the entry's section through the display names of both ids, reads the style section it
 * refers to, then the texts and pictures. Strings and bitmap handles given out belong to the
 * cached record, so they last only until it is evicted or the cache is cleared.
 */
#include "frame/pickers/groupfiller.h"

#include "foundation/string/qelstring.h"
#include "frame/controls/commandinfo.h"
#include "platform/base/convert.h"
#include "platform/base/inifile.h"
#include "platform/base/paths.h"
#include "platform/ui/skin.h"

#include <algorithm>
#include <cstdio>

namespace QelGroupFillerImpl {

// The store's constructor installs this as the default name lookup, so its signature must keep
// matching NameLookup.
std::u16string CommandName(int id)
{
    return GetCommandInfoRegistry()->LoadCommandName(id).GetString();
}

std::u16string Ascii(const char* text)
{
    std::u16string out;
    while (*text)
        out.push_back(char16_t(static_cast<unsigned char>(*text++)));
    return out;
}

// Takes one UTF-16 unit at a time and writes one to three bytes: 0x00E9 becomes C3 A9, and 0x20AC
// becomes E2 82 AC.
std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// "\n" written as two characters in the file becomes a space and a line
// feed.
std::u16string LineBreaks(std::u16string text)
{
    // Two characters replace two, so the length and later positions stay put and the search
    // resumes just past the pair. The four characters a, backslash, n, b become a, space, line
    // feed, b.
    for (size_t at = text.find(u"\\n"); at != std::u16string::npos; at = text.find(u"\\n", at + 2)) {
        text[at] = u' ';
        text[at + 1] = u'\n';
    }
    return text;
}

} // namespace QelGroupFillerImpl

using namespace QelGroupFillerImpl;

int QelToolTipBodyAlign(const std::u16string& name)
{
    if (name == u"Left") return 1;
    if (name == u"OcussyPlace") return 2;
    if (name == u"TopCenter") return 4;
    if (name == u"BottomCenter") return 8;
    return 0;
}

// ---------------------------------------------------------------------------
// Tooltip styles

CQelToolTipStyleStore::CQelToolTipStyleStore(std::string iniPath)
    : m_path(std::move(iniPath)), m_names(CommandName)
{}

// A hit or a fresh load ends up at the back of the list, so the front is the least recently used
// record. A failed load is not cached, so the next request for that key reads the file again. The
// caller must not keep the pointer across requests for other keys, as these may evict the record.
const QelToolTipStyle* CQelToolTipStyleStore::GetToolTipStyle(DWORD key)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        if (it->first == key) {
            // The most recently used record goes last.
            m_cache.splice(m_cache.end(), m_cache, it);
            // Returning at once matters: after the splice the iterator stands at the end of the
            // list, so the search could not go on from it.
            return m_cache.back().second.get();
        }
    std::unique_ptr<QelToolTipStyle> loaded = Load(key);
    if (!loaded) return nullptr;
    m_cache.emplace_back(key, std::move(loaded));
    // The new record is already at the back, so the 101st entry pushes out the oldest and never
    // itself.
    if (m_cache.size() > kCacheLimit) m_cache.pop_front();
    return m_cache.back().second.get();
}

std::unique_ptr<QelToolTipStyle> CQelToolTipStyleStore::Load(DWORD key)
{
    // Key 0x00120034 gives group 18 and entry 52.
    const int groupId = int(HIWORD(key));
    const int itemId = int(LOWORD(key));
    const std::u16string group = m_names ? m_names(groupId) : std::u16string();
    // A group without a name cannot form a section name, so it has no tooltips; a null lookup has
    // the same effect for every key.
    if (group.empty()) return nullptr;
    std::string path = m_path;
    if (path.empty()) path = Utf8(QelPathToAbsolute(u"${App}/Help/GroupPickerToolTip.ini"));
    QelIniFile ini;
    if (path.empty() || !ini.Load(path)) return nullptr;
    const std::u16string item = m_names ? m_names(itemId) : std::u16string();
    std::u16string section;
    std::u16string style;
    if (!item.empty()) {
        section = group + u"##" + item;
        style = ini.GetString(section, u"Style", 260);
    }
    // The section is tried by entry name first, then by number, for entries that have no name or
    // no Style under it. With a group named Shapes and entry 52 this is "Shapes##52". The section
    // that supplied the style also supplies the texts below.
    if (style.empty()) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", itemId);
        section = group + u"##" + Ascii(number);
        style = ini.GetString(section, u"Style", 260);
    }
    if (style.empty()) return nullptr;
    const std::u16string styleSection = u"__TOOLTIP_STYLE_" + style + u"__";
    auto record = std::make_unique<QelToolTipStyle>();
    // The two flags that show the title and the help need exactly 1, while the separators and bold
    // accept any nonzero value: a 2 turns a separator on but leaves the title hidden.
    record->visibleTitle = ini.GetInt(styleSection, u"VisibleTitle") == 1;
    record->visibleTitleSeparator = ini.GetInt(styleSection, u"VisibleTitleSeparator") != 0;
    record->boldTitle = ini.GetInt(styleSection, u"BoldTitle") != 0;
    record->bodyAlign = QelToolTipBodyAlign(ini.GetString(styleSection, u"BodyAlign", 260));
    record->visibleHelp = ini.GetInt(styleSection, u"VisibleHelp") == 1;
    record->visibleHelpSeparator = ini.GetInt(styleSection, u"VisibleHelpSeparator") != 0;
    if (record->visibleTitle) {
        record->titleText = LineBreaks(ini.GetString(section, u"TitleText", 260));
        record->titleBitmap = ini.GetString(section, u"TitleBitmap", 260);
    }
    record->bodyText = LineBreaks(ini.GetString(section, u"BodyText", 520));
    record->bodyBitmap = ini.GetString(section, u"BodyBitmap", 260);
    if (record->visibleHelp) {
        record->helpText = LineBreaks(ini.GetString(section, u"HelpText", 260));
        record->helpBitmap = ini.GetString(section, u"HelpBitmap", 260);
    }
    record->helpPath = ini.GetString(section, u"HelpPath", 260);
    // The pictures lie beside the tooltip file.
    const size_t slash = path.find_last_of('/');
    // "help/tips.ini" gives the folder "help"; a path without a slash gives ".", the current
    // directory.
    const std::u16string folder =
        QelUtf8ToUtf16(slash == std::string::npos ? std::string(".") : path.substr(0, slash));
    auto picture = [&folder](const std::u16string& name) -> HBITMAP {
        // Only a file of that folder: the name comes from a file a user may
        // change.
        if (name.empty() || name.front() == u'/' || name.find(u"..") != std::u16string::npos) return nullptr;
        const std::u16string file = folder + u"/" + name;
        return HLoadBitmapFromFile(file.c_str());
    };
    // A hidden title or help left its bitmap name empty above, so no file is opened for it and its
    // handle stays null.
    record->titleImage = picture(record->titleBitmap);
    record->bodyImage = picture(record->bodyBitmap);
    record->helpImage = picture(record->helpBitmap);
    return record;
}

// Copying a record is disabled, so no two records delete the same handles. Eviction from the cache
// ends up here, and handles obtained from the bitmap accessors die with it.
QelToolTipStyle::~QelToolTipStyle()
{
    for (HBITMAP image : {titleImage, bodyImage, helpImage})
        if (image) QelDeleteBitmap(image);
}

bool CQelToolTipStyleStore::GetVisibleTitleSeparator(DWORD key)
{
    const QelToolTipStyle* style = GetToolTipStyle(key);
    return style && style->visibleTitleSeparator;
}

bool CQelToolTipStyleStore::GetBoldTitle(DWORD key)
{
    const QelToolTipStyle* style = GetToolTipStyle(key);
    return style && style->boldTitle;
}

bool CQelToolTipStyleStore::GetVisibleHelp(DWORD key)
{
    const QelToolTipStyle* style = GetToolTipStyle(key);
    return style && style->visibleHelp;
}

bool CQelToolTipStyleStore::GetVisibleHelpSeparator(DWORD key)
{
    const QelToolTipStyle* style = GetToolTipStyle(key);
    return style && style->visibleHelpSeparator;
}

// The result points into the cached record, so copy the text before asking for other keys. Without
// a style it is an empty literal, never null.
const WCHAR* CQelToolTipStyleStore::GetHelpPath(DWORD key)
{
    const QelToolTipStyle* style = GetToolTipStyle(key);
    return style ? style->helpPath.c_str() : u"";
}

HBITMAP CQelToolTipStyleStore::GetTitleBitmap(DWORD key)
{
    const QelToolTipStyle* style = GetToolTipStyle(key);
    return style ? style->titleImage : nullptr;
}

HBITMAP CQelToolTipStyleStore::GetBodyBitmap(DWORD key)
{
    const QelToolTipStyle* style = GetToolTipStyle(key);
    return style ? style->bodyImage : nullptr;
}

HBITMAP CQelToolTipStyleStore::GetHelpBitmap(DWORD key)
{
    const QelToolTipStyle* style = GetToolTipStyle(key);
    return style ? style->helpImage : nullptr;
}

bool CQelToolTipStyleStore::GetVisibleTitle(DWORD key)
{
    const QelToolTipStyle* style = GetToolTipStyle(key);
    return style && style->visibleTitle;
}

const WCHAR* CQelToolTipStyleStore::GetTitleText(DWORD key)
{
    const QelToolTipStyle* style = GetToolTipStyle(key);
    return style ? style->titleText.c_str() : u"";
}

const WCHAR* CQelToolTipStyleStore::GetBodyText(DWORD key)
{
    const QelToolTipStyle* style = GetToolTipStyle(key);
    return style ? style->bodyText.c_str() : u"";
}

int CQelToolTipStyleStore::GetBodyAlign(DWORD key)
{
    const QelToolTipStyle* style = GetToolTipStyle(key);
    return style ? style->bodyAlign : 0;
}

const WCHAR* CQelToolTipStyleStore::GetHelpText(DWORD key)
{
    const QelToolTipStyle* style = GetToolTipStyle(key);
    return style ? style->helpText.c_str() : u"";
}

// ---------------------------------------------------------------------------
// The filler

GroupPickerFiller& GroupPickerFiller::Instance()
{
    static GroupPickerFiller filler;
    return filler;
}

SIZE GroupPickerFiller::FindItemSize(int groupId, int kind) const
{
    // The picker tables of this program hold no rows.
    (void)groupId, (void)kind;
    return SIZE{-1, -1};
}

bool GroupPickerFiller::FillPicker(int groupId, CQelGroupPickCtrl* control, int value, int kind)
{
    (void)groupId, (void)control, (void)value, (void)kind;
    return false;
}

bool GroupPickerFiller::DrawItem(CHDrawCtx& ctx, const RECT& rect, int group, int item, DWORD state,
                                 int controlId)
{
    (void)ctx, (void)rect, (void)group, (void)item, (void)state, (void)controlId;
    return false;
}

// A linear search is enough to keep one record per group id and key, because the setters add a
// record only after it finds none. The pointer is into the vector, so a later insertion may
// invalidate it.
GroupPickerFiller::ValueRecord* GroupPickerFiller::Find(int groupId, int key)
{
    for (ValueRecord& record : m_values)
        if (record.groupId == groupId && record.key == key) return &record;
    return nullptr;
}

const GroupPickerFiller::ValueRecord* GroupPickerFiller::Find(int groupId, int key) const
{
    for (const ValueRecord& record : m_values)
        if (record.groupId == groupId && record.key == key) return &record;
    return nullptr;
}

void GroupPickerFiller::SetPickerValue(int groupId, int key, int first, int second)
{
    ValueRecord* record = Find(groupId, key);
    if (!record) {
        ValueRecord made;
        made.groupId = groupId;
        made.key = key;
        m_values.push_back(std::move(made));
        // Taken after the insertion, which may have moved the whole vector.
        record = &m_values.back();
    }
    record->first = first;
    record->second = second;
    // The pair and the array share one record but have separate flags, so storing one leaves the
    // other as it was.
    record->hasPair = true;
}

// A record that holds only an array also yields (0, 0), so a caller cannot tell a stored pair of
// zeros from none.
std::pair<int, int> GroupPickerFiller::GetPickerValue(int groupId, int key) const
{
    const ValueRecord* record = Find(groupId, key);
    return record && record->hasPair ? std::pair<int, int>{record->first, record->second}
                                     : std::pair<int, int>{0, 0};
}

void GroupPickerFiller::SetPickerArray(int groupId, int key, const std::vector<int>& values)
{
    ValueRecord* record = Find(groupId, key);
    if (!record) {
        ValueRecord made;
        made.groupId = groupId;
        made.key = key;
        m_values.push_back(std::move(made));
        record = &m_values.back();
    }
    record->array = values;
    record->hasArray = true;
}

std::vector<int> GroupPickerFiller::GetPickerArray(int groupId, int key, int count) const
{
    const ValueRecord* record = Find(groupId, key);
    // Must come before the conversion to size_t below, where a negative count would become a huge
    // size.
    if (count <= 0) return {};
    // The size check drops an array remembered for a different number of elements: with 3 values
    // kept, a request for 4 returns four zeros, and the kept array is unchanged.
    if (record && record->hasArray && int(record->array.size()) == count) return record->array;
    return std::vector<int>(size_t(count), 0);
}

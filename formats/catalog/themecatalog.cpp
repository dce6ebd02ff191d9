/*
 * Answers which themes exist and how their names are shown. Both managers live in the
 * process-object registry under fixed keys: the getters create them on demand and register a
 * release at exit, which deletes the object once the last hold is gone. The theme manager scans
 * the style folder once, in its constructor, but searches the user's theme folder again on each
 * request. A name lookup goes through the mapping object, which asks the registered translator
 * first, then the built-in table and its string resource, and otherwise returns the name
 * unchanged.
 */
#include "formats/catalog/themecatalog.h"

#include "foundation/file/filenames.h"
#include "platform/base/convert.h"
#include "platform/base/processobject.h"
#include "platform/win/resource.h"

#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// The built-in theme name table: the row at index i has the string id 13108 + i.
const char16_t* const kThemeNames[] = {
    u"Strategy",     u"Blue Sky",      u"Flying",         u"Success",        u"Progress",
    u"Business",     u"Distribution",  u"Economy",        u"Flexibilty",     u"Passion",
    u"Security",     u"Jump",          u"Expanse",        u"Combination",    u"Unification",
    u"Unknown",      u"Information",   u"Correspondence", u"Direction",      u"Stage",
    u"City",         u"Innovation",    u"Alliance",       u"Communication",  u"Flight",
    u"Network",      u"Family",        u"Development",    u"Military",       u"Classic",
    u"Hanbok",       u"Contrast",      u"Renovation",     u"Step",           u"Speed",
    u"Hanji",        u"Silk",          u"Connection",     u"Spread",         u"Opening",
    u"Brightness",   u"Block",         u"Change",         u"Military Boots", u"Progression",
    u"Mass",         u"Frame",         u"Modern",         u"Puzzle",         u"Unity",
    u"Cooperation",  u"Korean Script", u"System",         u"Swirl",          u"Tile",
    u"Achievement",  u"Cogwheel",      u"Machine",        u"Shift",          u"Flash",
    u"Proclamation", u"Economy",       u"Building",       u"Apartment",      u"Smoke",
    u"Handshake",    u"Agreement",     u"Vision",         u"Shooting Star",  u"Purpose",
    u"Net",          u"Circle",        u"Competition",    u"Rest",           u"Accord",
    u"Fireworks",    u"Television",    u"Arrow",          u"Lamp",           u"Calculation",
    u"Computation",  u"Wave",          u"Airport",        u"Textiles",       u"Cart",
    u"Kitchen",      u"Cooking",       u"Pattern",        u"Pink",           u"Relax",
    u"Coffee",       u"Break",         u"Cargo Ship",     u"Export",         u"Downtown",
    u"Progressive",  u"Line",          u"Freedom",        u"Electricity",    u"Pioneer",
    u"Mobile Phone", u"Human",         u"Circuit",        u"Computer",       u"Hangul",
    u"Fancy",        u"Mud",           u"Rectangle",      u"Measurement",    u"Falling",
    u"Yoga",         u"Cloud",         u"Lace",           u"Play",           u"Spacecraft",
    u"Blackboard",   u"Picture",       u"Ceramic",        u"Friend",         u"Footprint",
    u"Music",        u"Sports",        u"Autumn",         u"Happiness",      u"Playground",
    u"Cat",          u"Winter",        u"Idea",           u"Constellation",  u"Crosswalk",
    u"Alphabet",     u"Gymnastics",    u"Math",           u"Ribbon",         u"Ring",
    u"Diamond",      u"Technology",    u"Cyber",          u"Softness",       u"Book",
    u"Leaf",         u"Question",      u"Cosmos",         u"Post-It",        u"Note",
    u"Cube",         u"Study",         u"Airplane",       u"Wallpaper",      u"Balance",
};
// Ids follow from the row position, so inserting, removing or moving a row of the table changes
// the string that later names load.
constexpr UINT kFirstThemeNameId = 13108;

// Lookup, creation and release have to use the same key to reach the same object.
constexpr const char16_t* kManagerKey = u"Zor_ExternThemeManager";
constexpr const char16_t* kMappingKey = u"Zor_ThemeNameMappingManager";

// The entries of a folder, in the order the file system reports them, as
// full paths; folders (and "." and "..") are left out when files is set.
std::vector<std::string> FolderEntries(const std::string& folder, bool files)
{
    std::vector<std::string> entries;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened counts as empty and is not reported.
    if (!dir) return entries;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = folder;
        if (!path.empty() && path.back() != '/') path += '/';
        path += name;
        struct stat st;
        // The stat call follows symbolic links, so a link to a regular file is kept; an entry that
        // cannot be examined is dropped.
        if (files && (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) continue;
        entries.push_back(path);
    }
    closedir(dir);
    return entries;
}

std::string FileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process-object registry keeps its objects untyped: each is made by an
// owner and handed over to it; the last holder deletes it.
void* CreateManager()
{
    return std::make_unique<ExternThemeManager>().release();
}

void* CreateMapping()
{
    return std::make_unique<ThemeNameMappingManager>().release();
}

// The pointer is fetched before the hold is given back, since it is needed for the delete. Only a
// release result of 0 means no holder remains and the object may go; the cast must match the type
// CreateMapping made.
void ReleaseMapping()
{
    void* object = QelGetProcessObject(kMappingKey);
    if (object && QelReleaseProcessObject(kMappingKey) == 0)
        delete static_cast<ThemeNameMappingManager*>(object);
}

// Null until SetThemeNameTranslator is called; MapThemeName then goes straight to the table.
ThemeNameTranslator g_translator = nullptr;

} // namespace

ExternThemeManager::ExternThemeManager()
{
    m_builtInThemes.push_back(ThemeEntry{CQelStringW(), CQelStringW(u"Quilor Office"), {}});
    ScanStyleFolder();
}

ExternThemeManager::~ExternThemeManager()
{
    m_styleDocuments.reset();
    ClearLists();
}

// The built-in entry goes too, and only the constructor adds it. The style documents stay.
void ExternThemeManager::ClearLists()
{
    m_themeList.clear();
    m_builtInThemes.clear();
}

// Extensions are compared in lower case, so "A.TOLV" is accepted too. The folder path is converted
// to UTF-8 for the directory calls and each result back to UTF-16.
void ExternThemeManager::ScanStyleFolder()
{
    m_styleDocuments.reset();
    WCHAR folder[MAX_PATH] = {};
    GetStyleTemplateFolder(folder);
    std::vector<CQelStringW> documents;
    for (const std::string& path : FolderEntries(QelUtf16ToUtf8(folder), true))
        if (LowerPathExtension(std::string_view(path)) == "tolv")
            documents.emplace_back(QelUtf8ToUtf16(path).c_str());
    // An empty result is not stored, which keeps the pointer null as the sign that nothing was
    // found.
    if (!documents.empty())
        m_styleDocuments = std::make_unique<std::vector<CQelStringW>>(std::move(documents));
}

// Reads the folder on every call, so files added or removed since the last call are taken into
// account.
CQelStringW ExternThemeManager::GetDefaultThemePath()
{
    CQelStringW folder;
    GetUserDocThemeFolder(folder);
    std::string result;
    for (const std::string& path : FolderEntries(QelUtf16ToUtf8(folder.GetString()), true)) {
        const std::string ext = LowerPathExtension(std::string_view(path));
        if (ext != "tolv" && ext != "kxp" && ext != "ztheme" && ext != "pptx" && ext != "thmx") continue;
        const std::string name = FileName(path);
        // This name wins at once. The .thmx file below is only remembered, because the directory
        // order is arbitrary and the .ztheme file may still follow. Unlike the extension test,
        // both name tests are case-sensitive.
        if (name == "Default Theme.ztheme") return CQelStringW(QelUtf8ToUtf16(path).c_str());
        if (name == "Default Theme.thmx") result = path;
    }
    return CQelStringW(QelUtf8ToUtf16(result).c_str());
}

// The exit handler is registered only by a call that created the object, not by calls that find
// it. Callers must be ready for null when creation fails.
ExternThemeManager* GetExternThemeManager()
{
    if (void* existing = QelGetProcessObject(kManagerKey)) return static_cast<ExternThemeManager*>(existing);
    void* object = QelCreateProcessObject(kManagerKey, &CreateManager);
    if (object) std::atexit(&ReleaseExternThemeManager);
    return static_cast<ExternThemeManager*>(object);
}

// Does nothing when the registry has no manager. Pointers obtained earlier from
// GetExternThemeManager must not be used once this has deleted the object.
void ReleaseExternThemeManager()
{
    void* object = QelGetProcessObject(kManagerKey);
    if (object && QelReleaseProcessObject(kManagerKey) == 0) delete static_cast<ExternThemeManager*>(object);
}

ThemeNameMappingManager* GetThemeNameMappingManager()
{
    if (void* existing = QelGetProcessObject(kMappingKey))
        return static_cast<ThemeNameMappingManager*>(existing);
    void* object = QelCreateProcessObject(kMappingKey, &CreateMapping);
    if (object) std::atexit(&ReleaseMapping);
    return static_cast<ThemeNameMappingManager*>(object);
}

// Replaces the previous translator; passing null switches the step off.
void SetThemeNameTranslator(ThemeNameTranslator translator)
{
    g_translator = translator;
}

// Searches from the top, so the first of equal rows decides: "Blue Sky" at index 1 gives 13109,
// and "Economy", present at indexes 7 and 61, gives 13115. As ids start at 13108, 0 is free to
// mean not found.
UINT BuiltInThemeNameId(const CQelStringW& name)
{
    for (size_t i = 0; i < std::size(kThemeNames); ++i)
        if (name.Compare(kThemeNames[i]) == 0) return kFirstThemeNameId + static_cast<UINT>(i);
    return 0;
}

CQelStringW ThemeNameMappingManager::MapThemeName(const CQelStringW& name) const
{
    if (g_translator) {
        const CQelStringW translated = g_translator(name);
        // An empty translation means the name is unknown there, so the table gets its turn.
        if (!translated.IsEmpty()) return translated;
    }
    if (const UINT id = BuiltInThemeNameId(name)) {
        CQelStringW text;
        text.LoadShortString(QelProgramStringModule(), id);
        // A string resource that yields no text must not blank the name on screen.
        return text.IsEmpty() ? name : text;
    }
    return name;
}

// Falls back to the given name when the mapping object cannot be made, so callers need no null
// check.
CQelStringW MapThemeName(const CQelStringW& name)
{
    ThemeNameMappingManager* mapping = GetThemeNameMappingManager();
    return mapping ? mapping->MapThemeName(name) : name;
}

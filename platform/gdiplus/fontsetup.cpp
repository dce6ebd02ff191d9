#include "platform/gdiplus/fontsetup.h"

#include "platform/base/paths.h"
#include "platform/gdiplus/fontcache.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace Qel::Gdiplus::Detail {

namespace {

std::mutex g_setupLock;
// The configuration the rules were added to.
FcConfig* g_ruledConfig = nullptr;
// Font files the program added; a configuration made anew gets them again.
std::vector<std::string> g_appFonts;

// Whether a family is listed, by its name in lower case: listing the font set
// is slow and the text engine asks for the same few families all the time.
// Emptied with the configuration it was filled from.
std::mutex g_listedLock;
std::unordered_map<std::string, bool> g_listed;
FcConfig* g_listedConfig = nullptr;

} // namespace

bool InitFontSystem()
{
    std::lock_guard<std::mutex> g(g_setupLock);
    if (!FcInit()) return false;
    FcConfig* config = FcConfigGetCurrent();
    if (!config || config == g_ruledConfig) return true;
    g_ruledConfig = config;
    FontSetChanged();
    {
        // Families may be added below: what was remembered may be wrong now.
        std::lock_guard<std::mutex> listed(g_listedLock);
        g_listed.clear();
    }
    for (const std::string& file : g_appFonts)
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
    const std::string data = QelProgramDataFolder();
    if (data.empty()) return true;
    const std::string rules = data + "/fonts/fonts.conf";
    struct stat st;
    if (stat(rules.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    // Adds the aliases to the configuration in use; its font set stays.
    FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(rules.c_str()), FcFalse);
    return true;
}

void ResetFontSystem()
{
    {
        std::lock_guard<std::mutex> g(g_setupLock);
        g_ruledConfig = nullptr;
    }
    FontSetChanged();
    std::lock_guard<std::mutex> g(g_listedLock);
    g_listed.clear();
    g_listedConfig = nullptr;
}

bool AddApplicationFont(const std::string& file)
{
    if (!InitFontSystem()) return false;
    std::lock_guard<std::mutex> g(g_setupLock);
    if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(file.c_str())))
        return false;
    g_appFonts.push_back(file);
    FontSetChanged();
    std::lock_guard<std::mutex> listed(g_listedLock);
    g_listed.clear();
    return true;
}

bool FamilyListed(const FcChar8* name)
{
    if (!name) return false;
    FcChar8* folded = FcStrDowncase(name);
    std::string key(folded ? reinterpret_cast<const char*>(folded) : reinterpret_cast<const char*>(name));
    if (folded) FcStrFree(folded);
    std::lock_guard<std::mutex> g(g_listedLock);
    FcConfig* config = FcConfigGetCurrent();
    if (config != g_listedConfig) {
        g_listed.clear();
        g_listedConfig = config;
    }
    const auto known = g_listed.find(key);
    if (known != g_listed.end()) return known->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, name);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    const bool found = set && set->nfont > 0;
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    g_listed.emplace(std::move(key), found);
    return found;
}

} // namespace Qel::Gdiplus::Detail

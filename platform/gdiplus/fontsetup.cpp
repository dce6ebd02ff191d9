#include "platform/gdiplus/fontsetup.h"

#include "platform/base/paths.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Qel::Gdiplus::Detail {

namespace {

std::mutex g_setupLock;
// The configuration the rules were added to.
FcConfig* g_ruledConfig = nullptr;
// Font files the program added; a configuration made anew gets them again.
std::vector<std::string> g_appFonts;

} // namespace

bool InitFontSystem()
{
    std::lock_guard<std::mutex> g(g_setupLock);
    if (!FcInit()) return false;
    FcConfig* config = FcConfigGetCurrent();
    if (!config || config == g_ruledConfig) return true;
    g_ruledConfig = config;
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
    std::lock_guard<std::mutex> g(g_setupLock);
    g_ruledConfig = nullptr;
}

bool AddApplicationFont(const std::string& file)
{
    if (!InitFontSystem()) return false;
    std::lock_guard<std::mutex> g(g_setupLock);
    if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(file.c_str())))
        return false;
    g_appFonts.push_back(file);
    return true;
}

bool FamilyListed(const FcChar8* name)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, name);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    const bool found = set && set->nfont > 0;
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace Qel::Gdiplus::Detail

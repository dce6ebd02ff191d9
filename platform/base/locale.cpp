#include "platform/base/locale.h"

#include "platform/base/langtable.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// Whether the environment entry starts with the prefix (compared in place:
// a mismatch stops at the entry's end at the latest).
bool EntryStartsWith(const char* entry, std::string_view prefix)
{
    for (size_t i = 0; i < prefix.size(); ++i)
        if (entry[i] != prefix[i]) return false;
    return true;
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, found
// in one pass over the environment (it is asked for every text font made and
// every face chosen, so the pass looks at little more than the first letter
// of each entry). The pass is kept with where it found the variables: while
// the environment is the same array of as many entries and those entries
// are the same strings, nothing was set, added or taken away (setting a
// variable puts a new string in its place, adding one lengthens the array,
// taking one away moves the entries after it), and the answer stands.
const char* ProcessLocaleName()
{
    static constexpr std::string_view kNames[] = {"LC_ALL=", "LC_MESSAGES=", "LANG="};
    struct Pass
    {
        char** environment = nullptr;
        size_t count = 0;
        size_t at[3] = {0, 0, 0};
        const char* found[3] = {nullptr, nullptr, nullptr};
    };
    thread_local Pass kept;
    thread_local bool known = false;
    char** const now = environ;
    bool same = known && now == kept.environment && now && now[kept.count] == nullptr &&
                (kept.count == 0 || now[kept.count - 1] != nullptr);
    for (size_t k = 0; same && k < 3; ++k)
        same = !kept.found[k] || now[kept.at[k]] == kept.found[k];
    if (!same) {
        Pass pass;
        pass.environment = now;
        size_t i = 0;
        for (char** entry = now; entry && *entry; ++entry, ++i) {
            const char* text = *entry;
            if (text[0] != 'L') continue;
            for (size_t k = 0; k < 3; ++k) {
                if (!pass.found[k] && EntryStartsWith(text, kNames[k])) {
                    pass.found[k] = text;
                    pass.at[k] = i;
                    break;
                }
            }
        }
        pass.count = i;
        kept = pass;
        known = now != nullptr;
    }
    for (size_t k = 0; k < 3; ++k) {
        const char* value = kept.found[k] ? kept.found[k] + kNames[k].size() : nullptr;
        if (value && *value) return value;
    }
    return nullptr;
}

std::u16string Widen(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace

LCID QelLcidFromLocaleName(const char* name)
{
    if (!name) return QEL_LCID_EN_US;
    // language[_territory][.codeset][@modifier]
    std::string text(name);
    text = text.substr(0, text.find_first_of(".@"));
    const size_t sep = text.find('_');
    const std::string language = text.substr(0, sep);
    if (language.empty() || language == "C" || language == "POSIX") return QEL_LCID_EN_US;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return QEL_LCID_EN_US;
    if (sep != std::string::npos) {
        const std::u16string tag = Widen(language + "-" + text.substr(sep + 1));
        if (const QelLanguageRow* row = QelFindLanguageByTag(tag.c_str())) return row->langId;
    }
    // A territory the table does not list: the first row of the language.
    const std::u16string prefix = Widen(language + "-");
    const QelLanguageRow* rows = QelLanguageRows();
    for (size_t i = 0; i < QelLanguageRowCount(); ++i) {
        const std::u16string tag(rows[i].tag);
        if (rows[i].langId != 0 && tag.compare(0, prefix.size(), prefix) == 0) return rows[i].langId;
    }
    return QEL_LCID_EN_US;
}

LCID QelGetUserLCID()
{
    // Every text font made asks: the answer for the locale name asked last
    // is kept (the name is read each time, so a changed environment counts).
    thread_local std::string lastName;
    thread_local LCID lastLcid = 0;
    thread_local bool known = false;
    const char* name = ProcessLocaleName();
    const std::string_view now = name ? std::string_view(name) : std::string_view();
    if (!known || now != lastName) {
        lastLcid = QelLcidFromLocaleName(name);
        lastName.assign(now);
        known = true;
    }
    return lastLcid;
}

LCID GetUserDefaultLCID()
{
    return QelGetUserLCID();
}

LANGID GetUserDefaultLangID()
{
    return LANGID(QelGetUserLCID() & 0xFFFF);
}

/*
 * Formats dates and times from Windows-style pictures, with day and month names taken from the
 * system's locales. Both public calls lead to one routine that checks the arguments, fetches the
 * names for the language, expands the picture into a string and copies it out with a terminator. A
 * flag says whether date or time letters are expanded. The names are cached per language behind a
 * mutex and shared by all callers.
 */
#include "platform/base/datetime.h"

#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/langtable.h"

#include <clocale>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <map>
#include <mutex>
#include <string>

namespace {

// Day and month names and the day-half markers of one language.
struct TimeNames
{
    // Days start with Sunday, as wDayOfWeek does. Months start at index 0, while wMonth starts at
    // 1.
    std::u16string days[7], shortDays[7], months[12], shortMonths[12], am, pm;
};

TimeNames ReadNames(locale_t locale)
{
    TimeNames n;
    // The returned text belongs to the locale, so it is converted into a string of our own before
    // the locale is freed.
    auto text = [&](nl_item item) { return QelUtf8ToUtf16(nl_langinfo_l(item, locale)); };
    for (int i = 0; i < 7; ++i) {
        n.days[i] = text(DAY_1 + i);
        n.shortDays[i] = text(ABDAY_1 + i);
    }
    for (int i = 0; i < 12; ++i) {
        n.months[i] = text(MON_1 + i);
        n.shortMonths[i] = text(ABMON_1 + i);
    }
    n.am = text(AM_STR);
    n.pm = text(PM_STR);
    return n;
}

// The names of a language, read once from its locale ("ko-KR" is the
// locale "ko_KR.UTF-8"); English when the locale is not installed.
const TimeNames& NamesOf(LCID lcid)
{
    static std::mutex lock;
    // Entries are not erased, and a map keeps its elements in place when it grows, so the
    // references handed out stay valid after the lock is released.
    static std::map<LANGID, TimeNames> cache;
    const LANGID language = LANGID(lcid & 0xFFFF);
    std::lock_guard<std::mutex> guard(lock);
    if (auto found = cache.find(language); found != cache.end()) return found->second;
    std::string name;
    if (const QelLanguageRow* row = QelFindLanguageById(language)) {
        name = QelUtf16ToUtf8(row->tag);
        for (char& c : name)
            if (c == '-') c = '_';
        name += ".UTF-8";
    }
    // A language without a table row has no name and goes on to the "C" locale, whose names are
    // English.
    locale_t locale = name.empty() ? locale_t(0) : newlocale(LC_TIME_MASK, name.c_str(), locale_t(0));
    if (!locale) locale = newlocale(LC_TIME_MASK, "C", locale_t(0));
    TimeNames names;
    if (locale) {
        names = ReadNames(locale);
        freelocale(locale);
    }
    // Many locales define no day-half markers; without these defaults "t" would print nothing for
    // them.
    if (names.am.empty()) names.am = u"AM";
    if (names.pm.empty()) names.pm = u"PM";
    return cache.emplace(language, std::move(names)).first->second;
}

// Guards the array lookups in Expand, which index by wDayOfWeek and wMonth - 1. The day is not
// checked against the month, so 31 February passes, and the weekday is printed as given.
bool Valid(const SYSTEMTIME& t)
{
    return t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 && t.wDay <= 31 && t.wDayOfWeek <= 6 &&
           t.wHour <= 23 && t.wMinute <= 59 && t.wSecond <= 59;
}

// Pads with zeros but does not shorten: 7 with two digits gives "07", 2024 with one digit stays
// "2024".
std::u16string Number(unsigned value, int digits)
{
    std::string text = std::to_string(value);
    while (int(text.size()) < digits)
        text.insert(text.begin(), '0');
    return std::u16string(text.begin(), text.end());
}

// Expands the picture: date letters when date is set, time letters when
// not; the other kind's letters are copied as they stand.
std::u16string Expand(const TimeNames& names, const SYSTEMTIME& t, std::u16string_view picture, bool date)
{
    std::u16string out;
    size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            // Quoted text; "''" is a quote.
            ++i;
            while (i < picture.size()) {
                if (picture[i] == u'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += picture[i++];
            }
            continue;
        }
        // The length of a run of equal letters selects the form: for Monday the 5th, "d" gives 5,
        // "dd" 05, "ddd" the short name and four or more the full name.
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        const bool dateLetter = c == u'd' || c == u'M' || c == u'y' || c == u'g';
        const bool timeLetter = c == u'h' || c == u'H' || c == u'm' || c == u's' || c == u't';
        if ((date && dateLetter) || (!date && timeLetter)) {
            const int n = int(run);
            switch (c) {
            case u'd':
                out += n == 1   ? Number(t.wDay, 1)
                       : n == 2 ? Number(t.wDay, 2)
                       : n == 3 ? names.shortDays[t.wDayOfWeek]
                                : names.days[t.wDayOfWeek];
                break;
            case u'M':
                out += n == 1   ? Number(t.wMonth, 1)
                       : n == 2 ? Number(t.wMonth, 2)
                       : n == 3 ? names.shortMonths[t.wMonth - 1]
                                : names.months[t.wMonth - 1];
                break;
            case u'y':
                // For 2007, "y" gives 7, "yy" gives 07, and three or more letters give 2007.
                out += n == 1   ? Number(t.wYear % 100, 1)
                       : n == 2 ? Number(t.wYear % 100, 2)
                                : Number(t.wYear, 4);
                break;
            // The era letters are consumed without output.
            case u'g':
                break;
            case u'h':
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                out += Number(t.wHour % 12 == 0 ? 12 : t.wHour % 12, n >= 2 ? 2 : 1);
                break;
            case u'H':
                out += Number(t.wHour, n >= 2 ? 2 : 1);
                break;
            case u'm':
                out += Number(t.wMinute, n >= 2 ? 2 : 1);
                break;
            case u's':
                out += Number(t.wSecond, n >= 2 ? 2 : 1);
                break;
            case u't': {
                const std::u16string& marker = t.wHour < 12 ? names.am : names.pm;
                out += n == 1 ? marker.substr(0, 1) : marker;
                break;
            }
            default:
                break;
            }
        } else {
            // Separators land here, and so do letters of the other kind: "HH" in a date picture
            // comes out as "HH".
            out.append(picture.substr(i, run));
        }
        i += run;
    }
    return out;
}

int Format(LCID locale, const SYSTEMTIME* given, const WCHAR* picture, WCHAR* buffer, int size, bool date)
{
    SYSTEMTIME now;
    // Without a given time the current local time is used, read once so that all fields agree.
    if (!given) {
        GetLocalTime(&now);
        given = &now;
    }
    if (!picture || size < 0 || (size > 0 && !buffer) || !Valid(*given)) {
        QelSetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string text = Expand(NamesOf(locale), *given, picture, date);
    // The count includes the terminator, in the length query as well as in the result, so a caller
    // can allocate exactly what size 0 returned.
    const int needed = int(text.size()) + 1;
    if (size == 0) return needed;
    if (size < needed) {
        QelSetError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(buffer, text.size());
    // copy() writes no terminator, so it is added here; the size check has left room for it.
    buffer[text.size()] = 0;
    return needed;
}

} // namespace

int GetDateFormatW(LCID locale, DWORD, const SYSTEMTIME* date, const WCHAR* picture, WCHAR* buffer, int size)
{
    return Format(locale, date, picture, buffer, size, true);
}

int GetTimeFormatW(LCID locale, DWORD, const SYSTEMTIME* time, const WCHAR* picture, WCHAR* buffer, int size)
{
    return Format(locale, time, picture, buffer, size, false);
}

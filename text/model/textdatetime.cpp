/*
 * Produces the text of date and time fields for a language. The constructor loads format pictures
 * from the string resources into one table per language group, then formats the known fields once
 * to fill the text cache. GetFieldText is the main path: it finds the picture, formats it with the
 * current local time and stores the result, which CachedText later returns without formatting. The
 * picture tables must be filled before any text is asked for.
 */
#include "text/model/textdatetime.h"

#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/base/datetime.h"
#include "platform/base/numstring.h"
#include "platform/win/resource.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textengine.h"
#include "text/model/textmetastring.h"

#include <climits>
#include <string>
#include <string_view>

namespace {

// The groups: their tags and the first string id of their pictures; the
// last group is every other tag.
struct Group
{
    const char16_t* tag;
    UINT firstId;
};
// Each group owns 13 consecutive ids, so the first ids lie 13 apart. The entry with the null tag
// must stay last, at kDefaultGroup, because GroupOf stops before it and never compares its tag.
constexpr Group kGroups[] = {
    {u"en-US", 12018}, {u"ja-JP", 12031}, {u"zh-CN", 12044}, {u"zh-TW", 12057}, {nullptr, 12005}};
constexpr int kDefaultGroup = 4;
constexpr int kPicturesPerGroup = 13;
constexpr size_t kFormatBuffer = 260;

std::u16string_view View(const CQelStringW& text)
{
    return std::u16string_view(text.GetString(), size_t(text.GetLength()));
}

// Every run of ASCII digits written in native numerals.
std::u16string NativeNumerals(std::u16string_view text)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] < u'0' || text[i] > u'9') {
            out += text[i++];
            continue;
        }
        size_t end = i;
        long long value = 0;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') {
            // Digits are taken as one number, not one by one, so leading zeros do not survive a
            // conversion: "05" is passed on as 5.
            if (value <= LONG_MAX) value = value * 10 + (text[end] - u'0');
            ++end;
        }
        WCHAR buffer[64];
        // If the conversion gives nothing, the run is copied with its ASCII digits.
        if (value <= LONG_MAX && QelMakeNumString(LONG(value), QEL_NUMSTYLE_NATIVE, buffer, 64) > 0)
            out += buffer;
        else
            out.append(text.substr(i, end - i));
        i = end;
    }
    return out;
}

} // namespace

int CZorDateTimeManager::GroupOf(const CQelStringW& language)
{
    // Tags must match exactly; "en-GB" or "ko-KR" gets the default group.
    for (int g = 0; g < kDefaultGroup; ++g)
        if (View(language) == kGroups[g].tag) return g;
    return kDefaultGroup;
}

CZorDateTimeManager::CZorDateTimeManager()
{
    QelLoadProgramStringTable();
    for (int g = 0; g <= kDefaultGroup; ++g) {
        for (int i = 1; i <= kPicturesPerGroup; ++i) {
            WCHAR buffer[kFormatBuffer];
            // Picture 3 of ja-JP has id 12031 + 3 - 1 = 12033. A missing string leaves no entry,
            // and FindPicture then returns null for that name.
            if (LoadResourceString(QelGetProgramInstance(), kGroups[g].firstId + UINT(i) - 1, buffer,
                                   int(kFormatBuffer)) <= 0)
                continue;
            const std::string digits = std::to_string(i);
            const std::u16string name = u"datetime" + std::u16string(digits.begin(), digits.end());
            m_pictures[g][CQelStringW(name.c_str())] = CQelStringW(buffer);
        }
    }
    // Called for its effect on m_texts, so it has to follow the loop that fills m_pictures.
    // "ko-KR" stands for the default group.
    for (const char16_t* tag : {u"ko-KR", u"en-US", u"ja-JP", u"zh-CN", u"zh-TW"})
        for (int index = 0; index < ZorFieldSlideNumber; ++index)
            GetFieldText(CQelStringW(tag), CQelStringW(MetaStringFieldName(index)));
}

void* CreateDateTimeManager()
{
    return QelNewProcessObject<CZorDateTimeManager>();
}

CZorDateTimeManager* CZorDateTimeManager::Instance()
{
    return TextEngineInstance<CZorDateTimeManager>(&CreateDateTimeManager);
}

CZorDateTimeManager* DateTimeManagerObject()
{
    return CZorDateTimeManager::Instance();
}

void ReleaseDateTimeManager()
{
    ReleaseTextEngineObject<CZorDateTimeManager>(&CreateDateTimeManager);
}

const CQelStringW* CZorDateTimeManager::FindPicture(const CQelStringW& field,
                                                    const CQelStringW& language) const
{
    // "datetimeFigureOut" has no picture of its own and borrows that of "datetime1".
    const CQelStringW key = View(field) == u"datetimeFigureOut" ? CQelStringW(u"datetime1") : field;
    const Table& table = m_pictures[GroupOf(language)];
    const auto found = table.find(key);
    return found == table.end() ? nullptr : &found->second;
}

CQelStringW CZorDateTimeManager::FormatField(const CQelStringW& picture, const CQelStringW& language,
                                             const CQelStringW& field, const SYSTEMTIME* time)
{
    // The picture comes from the language's group, but names of months and days follow the
    // language itself through its locale id.
    const LCID lcid = LangIdFromLanguageTag(language.GetString());
    SYSTEMTIME when;
    if (time)
        when = *time;
    else
        GetLocalTime(&when);
    const std::u16string_view text = View(picture);
    // Years are shifted on the local copy, leaving the caller's time unchanged. For "단기", 2024
    // becomes 4357.
    if (text.find(u"단기") != std::u16string_view::npos) when.wYear = WORD(when.wYear + 2333);
    // Makes the last two digits the era year: 1989 + 12 = 2001 reads as 01.
    if (text.find(u"平成") != std::u16string_view::npos) when.wYear = WORD(when.wYear + 12);

    // "Time" is a marker, not output: the date picture stands before it and the time picture after
    // it. "yyyy-MM-ddTimeHH:mm" gives a date, a space and a clock time. Without the marker, the
    // whole picture is a date.
    const size_t split = text.find(u"Time");
    const std::u16string datePicture(text.substr(0, split));
    WCHAR date[kFormatBuffer] = {};
    if (!datePicture.empty() &&
        GetDateFormatW(lcid, 0, &when, datePicture.c_str(), date, int(kFormatBuffer)) == 0)
        date[0] = 0;
    std::u16string result = date;
    if (split != std::u16string_view::npos) {
        const std::u16string timePicture(text.substr(split + 4));
        WCHAR clock[kFormatBuffer] = {};
        if (GetTimeFormatW(lcid, 0, &when, timePicture.c_str(), clock, int(kFormatBuffer)) == 0) clock[0] = 0;
        result = result.empty() ? std::u16string(clock) : result + u" " + clock;
    }
    const std::u16string_view name = View(field);
    const std::u16string_view tag = View(language);
    // Applied to the finished text, so numerals of both the date and the time part are converted.
    if ((tag == u"ja-JP" && name == u"datetime7") ||
        (tag == u"zh-TW" && (name == u"datetime8" || name == u"datetime9")))
        result = NativeNumerals(result);
    return CQelStringW(result.c_str());
}

CQelStringW CZorDateTimeManager::GetFieldText(const CQelStringW& language, const CQelStringW& field)
{
    const CQelStringW* picture = FindPicture(field, language);
    if (!picture) return CQelStringW();
    CQelStringW text = FormatField(*picture, language, field);
    // Kept under the requested name, so "datetimeFigureOut" has its own entry beside "datetime1".
    // Languages of one group share the entry, which holds the text formatted last.
    m_texts[GroupOf(language)][field] = text;
    return text;
}

bool CZorDateTimeManager::IsFieldTextCurrent(const CQelStringW& language, const FieldRecord* record,
                                             const CQelStringW& shown)
{
    // The picture is checked first because an unknown field gives empty text, which would
    // otherwise count as current when shown is empty too.
    if (!record || !FindPicture(record->name, language)) return false;
    // Formats anew with the present time, so the check also refreshes the cached text.
    return GetFieldText(language, record->name) == shown;
}

const CQelStringW* CZorDateTimeManager::CachedText(const CQelStringW& language,
                                                   const CQelStringW& field) const
{
    // Null until GetFieldText has stored a text for this group and name; what is found may be
    // older than the present time.
    const Table& table = m_texts[GroupOf(language)];
    const auto found = table.find(field);
    return found == table.end() ? nullptr : &found->second;
}

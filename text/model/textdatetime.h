// The date-time formatter of date fields: per language group (en-US, ja-JP,
// zh-CN, zh-TW, and every other tag) a table of the pictures of the fields
// "datetime1" to "datetime13" from the program's string table, and the text
// last made for each field. A picture is a date picture, optionally followed
// by "Time" and a time picture. Field texts are made from the clock each time
// they are asked for, so a refreshed field shows the current date.
#pragma once

#include "foundation/string/qelstring.h"

#include <map>

struct FieldRecord;
struct SYSTEMTIME;

class CZorDateTimeManager
{
public:
    // Loads the pictures of the five groups and makes the first texts.
    CZorDateTimeManager();
    CZorDateTimeManager(const CZorDateTimeManager&) = delete;
    CZorDateTimeManager& operator=(const CZorDateTimeManager&) = delete;

    static CZorDateTimeManager* Instance();

    // The picture of the field in the tag's group ("datetimeFigureOut" is
    // "datetime1"); null without one.
    const CQelStringW* FindPicture(const CQelStringW& field, const CQelStringW& language) const;
    // The text of the picture at the time (the local time now when null):
    // the date part, a space and the time part; digits in the languages'
    // native numerals for the fields that show them.
    static CQelStringW FormatField(const CQelStringW& picture, const CQelStringW& language,
                                   const CQelStringW& field, const SYSTEMTIME* time = nullptr);
    // The field's current text, kept as the group's last text; empty when the
    // group has no picture for the field.
    CQelStringW GetFieldText(const CQelStringW& language, const CQelStringW& field);
    // Whether the shown text is the field's current text; false without a
    // record or a picture.
    bool IsFieldTextCurrent(const CQelStringW& language, const FieldRecord* record, const CQelStringW& shown);
    // The text last made for the field in the tag's group, null when none.
    const CQelStringW* CachedText(const CQelStringW& language, const CQelStringW& field) const;

private:
    using Table = std::map<CQelStringW, CQelStringW>;
    static int GroupOf(const CQelStringW& language);

    Table m_pictures[5];
    Table m_texts[5];
};

// The process-wide date-time formatter, made on first use.
CZorDateTimeManager* DateTimeManagerObject();
void* CreateDateTimeManager();
void ReleaseDateTimeManager();

// Date fields per language: pictures by language group, the date and time
// parts, native numerals, era years, and texts that follow the clock.
#include "text/model/textdatetime.h"

#include "platform/base/wintypes.h"
#include "text/model/textmetastring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Thursday 10 March 2011, 14:05:09.
const SYSTEMTIME kThursday{2011, 3, 4, 10, 14, 5, 9, 0};

std::u16string Field(const char16_t* language, const char16_t* field, const char16_t* picture = nullptr)
{
    const CQelStringW* own =
        picture ? nullptr : DateTimeManagerObject()->FindPicture(CQelStringW(field), CQelStringW(language));
    const CQelStringW text = CZorDateTimeManager::FormatField(
        picture ? CQelStringW(picture) : *own, CQelStringW(language), CQelStringW(field), &kThursday);
    return std::u16string(text.GetString(), size_t(text.GetLength()));
}

TEST(DateFields, EachLanguageGroupHasItsPictures)
{
    struct Case
    {
        const char16_t* language;
        const char16_t* field;
        std::u16string text;
    } cases[] = {
        {u"en-US", u"datetime1", u"3/10/2011"},
        {u"en-US", u"datetimeFigureOut", u"3/10/2011"},
        {u"en-US", u"datetime2", u"Thursday, March 10, 2011"},
        {u"en-US", u"datetime8", u"3/10/2011 2:05 PM"}, // date, a space, time
        {u"en-US", u"datetime10", u"14:05"},            // a time alone: no space
        {u"ko-KR", u"datetime2", u"2011년 3월 10일 목요일"},
        {u"ko-KR", u"datetime12", u"오후 2:05"},
        {u"de-DE", u"datetime3", u"2011년 3월 10일"}, // other tags use the Korean group
        {u"", u"datetime1", u"2011-03-10"},
        {u"ja-JP", u"datetime3", u"2011年3月10日"},
        {u"ja-JP", u"datetime7", u"二千十一年三月十日"}, // native numerals
        {u"zh-CN", u"datetime2", u"2011年3月10日 星期四"},
        {u"zh-TW", u"datetime8", u"二千十一年三月十日"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Field(c.language, c.field), c.text)
            << std::string(c.field, c.field + std::char_traits<char16_t>::length(c.field));
    EXPECT_EQ(DateTimeManagerObject()->FindPicture(CQelStringW(u"slidenum"), CQelStringW(u"en-US")), nullptr);
    EXPECT_EQ(DateTimeManagerObject()->FindPicture(CQelStringW(u"datetime1"), CQelStringW(u"en-us")),
              DateTimeManagerObject()->FindPicture(CQelStringW(u"datetime1"), CQelStringW(u"ko-KR")));
}

TEST(DateFields, NumeralsErasAndTimeParts)
{
    // A number at the very end is written in native numerals too; other
    // fields keep their digits.
    EXPECT_EQ(Field(u"zh-TW", u"datetime8", u"yyyy/M/d"), u"二千十一/三/十");
    EXPECT_EQ(Field(u"zh-TW", u"datetime3", u"yyyy/M/d"), u"2011/3/10");
    // Era pictures shift the year.
    EXPECT_EQ(Field(u"ja-JP", u"datetime3", u"'平成'yy年"), u"平成23年");
    EXPECT_EQ(Field(u"ko-KR", u"datetime3", u"'단기' yyyy년"), u"단기 4344년");
    EXPECT_EQ(Field(u"en-US", u"datetime3", u"TimeHH:mm"), u"14:05");
    EXPECT_EQ(Field(u"en-US", u"datetime3", u"yyyy"), u"2011");
}

TEST(DateFields, TextsFollowTheClock)
{
    CZorDateTimeManager& manager = *DateTimeManagerObject();
    const CQelStringW language(u"en-US");
    auto record = FieldRecord::Create(nullptr, 10); // datetime10, "H:mm"
    ASSERT_NE(record, nullptr);
    const CQelStringW now = manager.GetFieldText(language, record->name);
    EXPECT_EQ(now.GetLength() >= 4, true);
    ASSERT_NE(manager.CachedText(language, record->name), nullptr);
    EXPECT_TRUE(*manager.CachedText(language, record->name) == now);
    // A text shown some other time is not current and is made again.
    EXPECT_FALSE(manager.IsFieldTextCurrent(language, record.get(), CQelStringW(u"25:61")));
    EXPECT_TRUE(
        manager.IsFieldTextCurrent(language, record.get(), manager.GetFieldText(language, record->name)));
    EXPECT_FALSE(manager.IsFieldTextCurrent(language, nullptr, now));
    auto slide = FieldRecord::Create(nullptr, ZorFieldSlideNumber);
    EXPECT_FALSE(manager.IsFieldTextCurrent(language, slide.get(), CQelStringW(u"1")));
    EXPECT_TRUE(manager.GetFieldText(language, CQelStringW(u"slidenum")).IsEmpty());
}

} // namespace

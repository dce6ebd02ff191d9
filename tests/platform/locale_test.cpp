/*
 * Pins down how language ids, tags and locale names map to one another, how the user's language is
 * picked from the environment, and how jamo blocks, numerals, dates and times come out.
 * Table-driven tests run their cases through one function. The environment tests are sequences
 * instead: they save the locale variables, change them step by step while asking QelGetUserLCID,
 * then put the values back, because the environment belongs to the whole process. The
 * input-language test saves and restores its setting likewise. Dates and times are formatted from
 * one fixed moment through FormatDate.
 */
#include "platform/base/convert.h"
#include "platform/base/datetime.h"
#include "platform/base/error.h"
#include "platform/base/inputlanguage.h"
#include "platform/base/jamo.h"
#include "platform/base/langtable.h"
#include "platform/base/locale.h"
#include "platform/base/numstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// Row order matters here, because ids and tags are not unique and a lookup gives the first match.
// The empty tag finds 0x0455 although the first row with id 0x0000 has an empty tag too, so the
// 0x0455 row must stay ahead of that one.
TEST(LanguageTable, RowsAndFirstMatches)
{
    EXPECT_EQ(QelLanguageRowCount(), 211u);
    EXPECT_EQ(std::u16string(QelLanguageRows()[0].tag), u"af-ZA");
    // ASSERT, not EXPECT: the next line dereferences the row, so a missing one has to end the test
    // here.
    ASSERT_NE(QelFindLanguageById(0x0412), nullptr);
    EXPECT_EQ(QelFindLanguageById(0x0412)->codePage, 949);
    EXPECT_EQ(std::u16string(QelFindLanguageById(0x0000)->tag), u""); // before "ne-IN"
    EXPECT_EQ(QelFindLanguageByTag(u"")->langId, 0x0455);
    EXPECT_EQ(QelFindLanguageByTag(u"hi-IN")->codePage, 0);
    EXPECT_EQ(QelFindLanguageByTag(u"nope"), nullptr);
    // Tags match whatever their letter case.
    ASSERT_NE(QelFindLanguageByTag(u"JA-jp"), nullptr);
    EXPECT_EQ(QelFindLanguageByTag(u"JA-jp")->langId, 0x0411);
    EXPECT_EQ(std::u16string(QelFindLanguageByTag(u"ja-JP")->scripts), u"Hani;Hira;Kana");
    EXPECT_EQ(std::u16string(QelLanguageRows()[62].tag), u"en-US");
}

TEST(UserLocale, PosixLocaleNamesGiveWindowsIds)
{
    struct Case
    {
        const char* name;
        LCID lcid;
    };
    // The encoding after the dot and the modifier after the @ do not affect the id. A known
    // language with an unknown country still gets an id of that language: de_XX gives 0x0C07, the
    // same as de_AT. Names that match no language, "C", "POSIX" and the empty name give US
    // English, 0x0409.
    const Case cases[] = {
        {"ko_KR.UTF-8", 0x0412},
        {"en_US", 0x0409},
        {"ja_JP.eucJP@x", 0x0411},
        {"zh_TW.UTF-8", 0x0404},
        {"de_AT", 0x0C07},
        {"de_XX.UTF-8", 0x0C07},
        {"C", 0x0409},
        {"POSIX", 0x0409},
        {"C.UTF-8", 0x0409},
        {"", 0x0409},
        {"../../etc", 0x0409},
        {"qq_QQ", 0x0409},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QelLcidFromLocaleName(c.name), c.lcid) << c.name;
    EXPECT_EQ(QelLcidFromLocaleName(nullptr), 0x0409u);
}

TEST(UserLocale, TheUsersLocaleFollowsTheEnvironmentAsItChanges)
{
    // Asked again and again, with the environment changed in between (and
    // back to a name asked before): each answer is that of the name now set.
    const char* saved[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Copies, because the pointer getenv returns may be invalid once the environment is changed.
    // The flags below keep an unset variable apart from one set to an empty string.
    std::string old[3];
    bool had[3] = {};
    for (int i = 0; i < 3; ++i) {
        const char* value = std::getenv(saved[i]);
        had[i] = value != nullptr;
        if (value) old[i] = value;
    }
    unsetenv("LC_ALL");
    // LC_MESSAGES outranks LANG and no step sets it, so a value left from outside would hide the
    // steps that rely on LANG.
    unsetenv("LC_MESSAGES");
    struct Step
    {
        const char* all;  // LC_ALL, null to unset it
        const char* lang; // LANG, null to unset it
        LCID lcid;
    };
    // LC_ALL wins when both are set, but an empty LC_ALL counts as unset: the last step takes
    // de_AT from LANG. With neither set the answer is 0x0409.
    const Step steps[] = {
        {"ko_KR.UTF-8", nullptr, 0x0412},
        {"ko_KR.UTF-8", nullptr, 0x0412},
        {"de_AT", nullptr, 0x0C07},
        {nullptr, "ja_JP.UTF-8", 0x0411},
        {nullptr, nullptr, 0x0409},
        {"ko_KR.UTF-8", "de_AT", 0x0412},
        {"", "de_AT", 0x0C07},
    };
    for (const Step& s : steps) {
        if (s.all)
            setenv("LC_ALL", s.all, 1);
        else
            unsetenv("LC_ALL");
        if (s.lang)
            setenv("LANG", s.lang, 1);
        else
            unsetenv("LANG");
        // The second round asks with nothing changed, so an answer kept from the first is checked
        // as well.
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(QelGetUserLCID(), s.lcid) << (s.all ? s.all : "-") << " " << (s.lang ? s.lang : "-");
            EXPECT_EQ(GetUserDefaultLangID(), LANGID(s.lcid));
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            setenv(saved[i], old[i].c_str(), 1);
        else
            unsetenv(saved[i]);
    }
}

TEST(UserLocale, OnlyTheLocaleVariablesByTheirWholeNamesCount)
{
    // LC_ALL, then LC_MESSAGES, then LANG; names that only begin like them
    // (or that they begin like) are other variables.
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE", "LC_ALLX", "LC_", "L"};
    std::string old[std::size(names)];
    bool had[std::size(names)] = {};
    for (size_t i = 0; i < std::size(names); ++i) {
        const char* value = std::getenv(names[i]);
        had[i] = value != nullptr;
        if (value) old[i] = value;
        // The lookalike names are cleared too, so that each step starts from a known environment.
        unsetenv(names[i]);
    }
    struct Step
    {
        const char* name;
        const char* value; // null to unset
        LCID lcid;         // the answer after the step
    };
    // The steps build on each other, each changing one variable. LC_MESSAGES takes over from LANG,
    // then LC_ALL from both, so removing LC_MESSAGES changes nothing. Emptying LC_ALL then lets
    // LANG's de_AT through again, and without LANG the default is left. Reordering the steps
    // changes the expected ids.
    const Step steps[] = {
        {"LANGUAGE", "ko_KR.UTF-8", 0x0409},
        {"LC_ALLX", "ko_KR.UTF-8", 0x0409},
        {"LC_", "ko_KR.UTF-8", 0x0409},
        {"L", "ko_KR.UTF-8", 0x0409},
        {"LANG", "de_AT", 0x0C07},
        {"LC_MESSAGES", "ja_JP.UTF-8", 0x0411},
        {"LC_ALL", "ko_KR.UTF-8", 0x0412},
        {"LC_MESSAGES", nullptr, 0x0412},
        {"LC_ALL", "", 0x0C07},
        {"LANG", nullptr, 0x0409},
    };
    for (const Step& s : steps) {
        if (s.value)
            setenv(s.name, s.value, 1);
        else
            unsetenv(s.name);
        EXPECT_EQ(QelGetUserLCID(), s.lcid) << s.name << "=" << (s.value ? s.value : "(unset)");
    }
    for (size_t i = 0; i < std::size(names); ++i) {
        if (had[i])
            setenv(names[i], old[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST(UserLocale, OtherVariablesComingAndGoingLeaveTheAnswerRight)
{
    // The answer is kept while the environment keeps its entries: variables
    // added after the locale's, taken away before it (moving it) or after
    // it, and the locale's own entry replaced by another string, each give
    // the answer of what is set then.
    const char* saved[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string old[3];
    bool had[3] = {};
    for (int i = 0; i < 3; ++i) {
        const char* value = std::getenv(saved[i]);
        had[i] = value != nullptr;
        if (value) old[i] = value;
        unsetenv(saved[i]);
    }
    // Set ahead of LANG so that its entry can come first; taking it away later may then shift
    // LANG's entry.
    setenv("QEL_LOCALE_TEST_BEFORE", "1", 1);
    setenv("LANG", "de_AT", 1);
    EXPECT_EQ(QelGetUserLCID(), 0x0C07u);
    setenv("QEL_LOCALE_TEST_AFTER", "1", 1);
    EXPECT_EQ(QelGetUserLCID(), 0x0C07u);
    unsetenv("QEL_LOCALE_TEST_BEFORE");
    EXPECT_EQ(QelGetUserLCID(), 0x0C07u);
    unsetenv("QEL_LOCALE_TEST_AFTER");
    EXPECT_EQ(QelGetUserLCID(), 0x0C07u);
    // Static because putenv puts this very array into the environment instead of a copy, so it
    // must outlive the call.
    static char japanese[] = "LANG=ja_JP.UTF-8";
    ASSERT_EQ(putenv(japanese), 0);
    EXPECT_EQ(QelGetUserLCID(), 0x0411u);
    setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
    EXPECT_EQ(QelGetUserLCID(), 0x0412u);
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(QelGetUserLCID(), 0x0411u);
    unsetenv("LANG");
    EXPECT_EQ(QelGetUserLCID(), 0x0409u);
    // No unset branch is needed: all three variables are already unset at this point.
    for (int i = 0; i < 3; ++i)
        if (had[i]) setenv(saved[i], old[i].c_str(), 1);
}

TEST(UserLocale, InputLanguageIsASettingThatDefaultsToTheLocale)
{
    const LANGID old = QelGetInputLanguageSetting();
    QelSetInputLanguage(0);
    // With the setting at 0 the control call reports 0 itself, while the keyboard layout falls
    // back to the user's default language in its low 16 bits.
    EXPECT_EQ(ZimControl(nullptr, ZIM_GET_INPUT_LANGUAGE, 0x40002, 0), 0);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0)) & 0xFFFF, GetUserDefaultLangID());
    QelSetInputLanguage(0x0411);
    EXPECT_EQ(ZimControl(nullptr, ZIM_GET_INPUT_LANGUAGE, 0x40002, 0), 0x0411);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0)) & 0xFFFF, 0x0411u);
    EXPECT_EQ(ZimControl(nullptr, 1, 0, 0), 0);
    QelSetInputLanguage(old);
}

TEST(Jamo, SyllableBlocks)
{
    struct Case
    {
        std::u16string text;
        int length;
        int units;
        WCHAR l, v, t;
    };
    // A block may lack its leading consonant or its vowel, and the missing parts come back as 0.
    // U+1100 U+11A8 gives one unit, since a trailing consonant cannot follow a leading one
    // directly.
    const Case cases[] = {
        {u"\u1100\u1161\u11A8x", -1, 3, 0x1100, 0x1161, 0x11A8},
        {u"\u1100\u1161x", -1, 2, 0x1100, 0x1161, 0},
        {u"\u1100\u11A8", -1, 1, 0x1100, 0, 0}, // no vowel: the trailing jamo starts a block of its own
        {u"\u1161\u11A8", -1, 2, 0, 0x1161, 0x11A8},
        {u"\u11A8", -1, 1, 0, 0, 0x11A8},
        {u"\uA960\uD7B0\uD7CB", -1, 3, 0xA960, 0xD7B0, 0xD7CB},
        {u"\u1100\u1161\u11A8", 2, 2, 0x1100, 0x1161, 0}, // the length limits the block
        {u"a\u1100", -1, 0, 0, 0, 0},
        {u"\uAC00", -1, 0, 0, 0, 0}, // a precomposed syllable is no jamo
    };
    for (const Case& c : cases) {
        // Start values of 1 show that the call writes 0 for absent parts, even when it finds no
        // block.
        WCHAR l = 1, v = 1, t = 1;
        EXPECT_EQ(QelGetJamoBlock(c.text.c_str(), c.length, &l, &v, &t), c.units);
        EXPECT_EQ(l, c.l);
        EXPECT_EQ(v, c.v);
        EXPECT_EQ(t, c.t);
    }
    EXPECT_EQ(QelGetJamoBlock(nullptr, -1, nullptr, nullptr, nullptr), 0);
}

TEST(NumString, NativeAndDecimalNumerals)
{
    struct Case
    {
        LONG number;
        int style;
        std::u16string text;
    };
    // A one is left out before ten (10 is 十) but kept before ten thousand (10000 is 一万). Empty
    // places get no zero: 120005 is twelve ten-thousands and five.
    const Case cases[] = {
        {0, QEL_NUMSTYLE_NATIVE, u"〇"},       {7, QEL_NUMSTYLE_NATIVE, u"七"},
        {10, QEL_NUMSTYLE_NATIVE, u"十"},      {12, QEL_NUMSTYLE_NATIVE, u"十二"},
        {31, QEL_NUMSTYLE_NATIVE, u"三十一"},  {2026, QEL_NUMSTYLE_NATIVE, u"二千二十六"},
        {10000, QEL_NUMSTYLE_NATIVE, u"一万"}, {120005, QEL_NUMSTYLE_NATIVE, u"十二万五"},
        {-3, QEL_NUMSTYLE_NATIVE, u"－三"},    {2026, QEL_NUMSTYLE_DECIMAL, u"2026"},
    };
    for (const Case& c : cases) {
        WCHAR buffer[32];
        EXPECT_EQ(QelMakeNumString(c.number, c.style, buffer, 32), int(c.text.size()));
        EXPECT_EQ(std::u16string(buffer), c.text);
    }
    // 2026 takes five characters and a terminator, so three units are too few: the call returns 0
    // and leaves an empty string.
    WCHAR small[3];
    EXPECT_EQ(QelMakeNumString(2026, QEL_NUMSTYLE_NATIVE, small, 3), 0);
    EXPECT_EQ(small[0], 0);
}

// Thursday 10 March 2011, 14:05:09.
const SYSTEMTIME kThursday{2011, 3, 4, 10, 14, 5, 9, 0};

std::u16string FormatDate(LCID lcid, const char16_t* picture, bool date = true)
{
    WCHAR buffer[100];
    // Both functions count the terminator in their result, hence n - 1 below. A failure returns 0
    // and becomes a text that no case expects.
    const int n = date ? GetDateFormatW(lcid, 0, &kThursday, picture, buffer, 100)
                       : GetTimeFormatW(lcid, 0, &kThursday, picture, buffer, 100);
    return n > 0 ? std::u16string(buffer, size_t(n - 1)) : u"<failed>";
}

TEST(DateTimeFormat, PicturesInTheLanguagesNames)
{
    // Quoted text is copied as it is, and a doubled quote inside it stands for one apostrophe. A
    // single t gives P where tt gives PM, and date letters stay as they are in a time picture.
    struct Case
    {
        LCID lcid;
        const char16_t* picture;
        bool date;
        std::u16string text;
    } cases[] = {
        {0x0409, u"dddd, MMMM d, yyyy", true, u"Thursday, March 10, 2011"},
        {0x0409, u"ddd d-MMM-yy", true, u"Thu 10-Mar-11"},
        {0x0409, u"M/dd/y 'at' h:mm", true, u"3/10/11 at h:mm"}, // time letters stay in a date
        {0x0409, u"h:mm:ss tt", false, u"2:05:09 PM"},
        {0x0409, u"HH:m t 'o''clock' d", false, u"14:5 P o'clock d"},
        {0x0412, u"yyyy년 M월 d일 dddd", true, u"2011년 3월 10일 목요일"},
        {0x0412, u"tt h:mm", false, u"오후 2:05"},
        {0x0411, u"yyyy年M月d日 dddd", true, u"2011年3月10日 木曜日"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDate(c.lcid, c.picture, c.date), c.text) << QelUtf16ToUtf8(c.picture);

    // Sizes: the length needed with 0, failure for a buffer too small.
    EXPECT_EQ(GetDateFormatW(0x0409, 0, &kThursday, u"yyyy", nullptr, 0), 5);
    // Room for the four digits of 2011 but not for the terminator, one unit short of the 5
    // reported above.
    WCHAR small[4];
    // Cleared first, so that the error read afterwards comes from this call.
    QelSetError(0);
    EXPECT_EQ(GetDateFormatW(0x0409, 0, &kThursday, u"yyyy", small, 4), 0);
    EXPECT_EQ(QelGetError(), ERROR_INSUFFICIENT_BUFFER);
    SYSTEMTIME bad = kThursday;
    bad.wMonth = 13;
    EXPECT_EQ(GetDateFormatW(0x0409, 0, &bad, u"MMMM", small, 4), 0);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_GE(now.wYear, 2024);
    WCHAR clock[8];
    // HH and mm pad to two digits, so the length is five characters and the terminator at any time
    // of day.
    EXPECT_EQ(GetTimeFormatW(0x0409, 0, nullptr, u"HH:mm", clock, 8), 6); // the time now
}

} // namespace

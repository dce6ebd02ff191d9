/*
 * Holds a constant table of languages and finds rows in it by id or by tag. Both lookups walk the
 * table from the top and return a pointer to the row itself, from which the caller reads the other
 * columns. The tag lookup compares through SameTag, which folds ASCII letters with LowerAscii.
 * Nothing here changes at run time, so there is no set-up call and threads can read the table at
 * the same time without a lock.
 */
#include "platform/base/langtable.h"

#include <iterator>

namespace {

// In the order of the lookups: the first row of an id or a tag wins, so id 0
// finds the empty tag of row 40 (not "ne-IN") and the empty tag finds 0x0455.
// Row 63 is "en-US", the fallback of the language lookups.
const QelLanguageRow kRows[] = {
    {0x0436, u"af-ZA", u"Latn", 1252},
    {0x041C, u"sq-AL", u"Latn", 1252},
    {0x0484, u"gsw-FR", u"", 0},
    {0x045E, u"am-ET", u"", 0},
    {0x1401, u"ar-DZ", u"Arab", 1256},
    {0x3C01, u"ar-BH", u"Arab", 1256},
    {0x0C01, u"ar-EG", u"Arab", 1256},
    {0x0801, u"ar-IQ", u"Arab", 1256},
    {0x2C01, u"ar-JO", u"Arab", 1256},
    {0x3401, u"ar-KW", u"Arab", 1256},
    {0x3001, u"ar-LB", u"Arab", 1256},
    {0x1001, u"ar-LY", u"Arab", 1256},
    {0x1801, u"ar-MA", u"Arab", 1256},
    {0x2001, u"ar-OM", u"Arab", 1256},
    {0x4001, u"ar-QA", u"Arab", 1256},
    {0x0401, u"ar-SA", u"Arab", 1256},
    {0x2801, u"ar-SY", u"Arab", 1256},
    {0x1C01, u"ar-TN", u"Arab", 1256},
    {0x3801, u"ar-AE", u"Arab", 1256},
    {0x2401, u"ar-YE", u"Arab", 1256},
    {0x042B, u"hy-AM", u"Armn", 0},
    {0x044D, u"as-IN", u"", 0},
    {0x082C, u"az-Cyrl-AZ", u"Cyrl", 1251},
    {0x042C, u"az-Latn-AZ", u"Latn", 1254},
    {0x046D, u"ba-RU", u"", 0},
    {0x042D, u"eu-ES", u"Latn", 1252},
    {0x0423, u"be-BY", u"Cyrl", 1251},
    {0x0445, u"bn-IN", u"Beng", 0},
    {0x201A, u"bs-Cyrl-BA", u"Cyrl", 1251},
    {0x141A, u"bs-Latn-BA", u"Latn", 1250},
    {0x047E, u"br-FR", u"Latn", 1252},
    {0x0402, u"bg-BG", u"Cyrl", 1251},
    {0x0455, u"", u"", 0},
    {0x0403, u"ca-ES", u"Latn", 1252},
    {0x0C04, u"zh-HK", u"Hant", 950},
    {0x1404, u"zh-MO", u"Hant", 950},
    {0x0804, u"zh-CN", u"Hans", 936},
    {0x1004, u"zh-SG", u"Hans", 936},
    {0x0404, u"zh-TW", u"Hant", 950},
    {0x0000, u"", u"", 0},
    {0x101A, u"hr-BA", u"Latn", 1250},
    {0x041A, u"hr-HR", u"Latn", 1250},
    {0x0405, u"cs-CZ", u"Latn", 1250},
    {0x0406, u"da-DK", u"Latn", 1252},
    {0x048C, u"gbz-AF", u"Arab", 1256},
    {0x0465, u"dv-MV", u"Thaa", 0},
    {0x0813, u"nl-BE", u"Latn", 1252},
    {0x0413, u"nl-NL", u"Latn", 1252},
    {0x0C09, u"en-AU", u"Latn", 1252},
    {0x2809, u"en-BZ", u"Latn", 1252},
    {0x1009, u"en-CA", u"Latn", 1252},
    {0x2409, u"en-029", u"Latn", 1252},
    {0x4009, u"en-IN", u"Latn", 1252},
    {0x1809, u"en-IE", u"Latn", 1252},
    {0x2009, u"en-JM", u"Latn", 1252},
    {0x4409, u"en-MY", u"Latn", 1252},
    {0x1409, u"en-NZ", u"Latn", 1252},
    {0x3409, u"en-PH", u"Latn", 1252},
    {0x4809, u"en-SG", u"Latn", 1252},
    {0x1C09, u"en-ZA", u"Latn", 1252},
    {0x2C09, u"en-TT", u"Latn", 1252},
    {0x0809, u"en-GB", u"Latn", 1252},
    {0x0409, u"en-US", u"Latn", 1252},
    {0x3009, u"en-ZW", u"Latn", 1252},
    {0x0425, u"et-EE", u"Latn", 1257},
    {0x0438, u"fo-FO", u"Latn", 1252},
    {0x0464, u"fil-PH", u"Latn", 1252},
    {0x040B, u"fi-FI", u"Latn", 1252},
    {0x080C, u"fr-BE", u"Latn", 1252},
    {0x0C0C, u"fr-CA", u"Latn", 1252},
    {0x040C, u"fr-FR", u"Latn", 1252},
    {0x140C, u"fr-LU", u"Latn", 1252},
    {0x180C, u"fr-MC", u"Latn", 1252},
    {0x100C, u"fr-CH", u"Latn", 1252},
    {0x0462, u"fy-NL", u"Latn", 1252},
    {0x0456, u"gl-ES", u"Latn", 1252},
    {0x0437, u"ka-GE", u"Geor", 0},
    {0x0C07, u"de-AT", u"Latn", 1252},
    {0x0407, u"de-DE", u"Latn", 1252},
    {0x1407, u"de-LI", u"Latn", 1252},
    {0x1007, u"de-LU", u"Latn", 1252},
    {0x0807, u"de-CH", u"Latn", 1252},
    {0x0408, u"el-GR", u"Grek", 1253},
    {0x046F, u"kl-GL", u"Latn", 1252},
    {0x0447, u"gu-IN", u"Gujr", 0},
    {0x0468, u"ha-Latn-NG", u"Latn", 1252},
    {0x040D, u"he-IL", u"Hebr", 1255},
    {0x0439, u"hi-IN", u"Deva", 0},
    {0x040E, u"hu-HU", u"Latn", 1250},
    {0x040F, u"is-IS", u"Latn", 1252},
    {0x0470, u"ig-NG", u"", 0},
    {0x0421, u"id-ID", u"Latn", 1252},
    {0x085D, u"iu-Latn-CA", u"Latn", 1252},
    {0x045D, u"iu-Cans-CA", u"Cans", 0},
    {0x083C, u"ga-IE", u"Latn", 1252},
    {0x0410, u"it-IT", u"Latn", 1252},
    {0x0810, u"it-CH", u"Latn", 1252},
    {0x0411, u"ja-JP", u"Hani;Hira;Kana", 932},
    {0x044B, u"kn-IN", u"Knda", 0},
    {0x043F, u"kk-KZ", u"Cyrl", 1251},
    {0x0453, u"kh-KH", u"Khmr", 0},
    {0x0486, u"qut-GT", u"Latn", 1252},
    {0x0487, u"rw-RW", u"Latn", 1252},
    {0x0457, u"kok-IN", u"Deva", 0},
    {0x0812, u"", u"", 0},
    {0x0412, u"ko-KR", u"Hang;Hani", 949},
    {0x0440, u"ky-KG", u"Cyrl", 1251},
    {0x0454, u"lo-LA", u"Laoo", 0},
    {0x0426, u"lv-LV", u"Latn", 1257},
    {0x0427, u"lt-LT", u"Latn", 1257},
    {0x082E, u"dsb-DE", u"Latn", 1252},
    {0x046E, u"lb-LU", u"Latn", 1252},
    {0x042F, u"mk-MK", u"Cyrl", 1251},
    {0x083E, u"ms-BN", u"Latn", 1252},
    {0x043E, u"ms-MY", u"Latn", 1252},
    {0x044C, u"ml-IN", u"Mlym", 0},
    {0x043A, u"mt-MT", u"Latn", 1252},
    {0x0481, u"mi-NZ", u"Latn", 1252},
    {0x047A, u"arn-CL", u"Latn", 1252},
    {0x044E, u"mr-IN", u"Deva", 0},
    {0x047C, u"moh-CA", u"Latn", 1252},
    {0x0450, u"mn-Cyrl-MN", u"Cyrl", 1251},
    {0x0850, u"mn-Mong-CN", u"Mong", 0},
    {0x0000, u"ne-IN", u"", 0},
    {0x0461, u"ne-NP", u"Deva", 0},
    {0x0414, u"nb-NO", u"Latn", 1252},
    {0x0814, u"nn-NO", u"Latn", 1252},
    {0x0482, u"oc-FR", u"Latn", 1252},
    {0x0448, u"or-IN", u"Orya", 0},
    {0x0463, u"ps-AF", u"", 0},
    {0x0429, u"fa-IR", u"Arab", 1256},
    {0x0415, u"pl-PL", u"Latn", 1250},
    {0x0416, u"pt-BR", u"Latn", 1252},
    {0x0816, u"pt-PT", u"Latn", 1252},
    {0x0446, u"pa-IN", u"Guru", 0},
    {0x046B, u"quz-BO", u"Latn", 1252},
    {0x086B, u"quz-EC", u"Latn", 1252},
    {0x0C6B, u"quz-PE", u"Latn", 1252},
    {0x0418, u"ro-RO", u"Latn", 1250},
    {0x0417, u"rm-CH", u"Latn", 1252},
    {0x0419, u"ru-RU", u"Cyrl", 1251},
    {0x243B, u"smn-FI", u"Latn", 1252},
    {0x103B, u"smj-NO", u"Latn", 1252},
    {0x143B, u"smj-SE", u"Latn", 1252},
    {0x0C3B, u"se-FI", u"Latn", 1252},
    {0x043B, u"se-NO", u"Latn", 1252},
    {0x083B, u"se-SE", u"Latn", 1252},
    {0x203B, u"sms-FI", u"Latn", 1252},
    {0x183B, u"sma-NO", u"Latn", 1252},
    {0x1C3B, u"sma-SE", u"Latn", 1252},
    {0x044F, u"sa-IN", u"Deva", 0},
    {0x1C1A, u"sr-Cyrl-BA", u"Cyrl", 1251},
    {0x181A, u"sr-Latn-BA", u"Latn", 1250},
    {0x0C1A, u"sr-Cyrl-CS", u"Cyrl", 1251},
    {0x081A, u"sr-Latn-CS", u"Latn", 1250},
    {0x046C, u"ns-ZA", u"Latn", 1252},
    {0x0432, u"tn-ZA", u"Latn", 1252},
    {0x045B, u"si-LK", u"Sinh", 0},
    {0x041B, u"sk-SK", u"Latn", 1250},
    {0x0424, u"sl-SI", u"Latn", 1250},
    {0x2C0A, u"es-AR", u"Latn", 1252},
    {0x400A, u"es-BO", u"Latn", 1252},
    {0x340A, u"es-CL", u"Latn", 1252},
    {0x240A, u"es-CO", u"Latn", 1252},
    {0x140A, u"es-CR", u"Latn", 1252},
    {0x1C0A, u"es-DO", u"Latn", 1252},
    {0x300A, u"es-EC", u"Latn", 1252},
    {0x440A, u"es-SV", u"Latn", 1252},
    {0x100A, u"es-GT", u"Latn", 1252},
    {0x480A, u"es-HN", u"Latn", 1252},
    {0x080A, u"es-MX", u"Latn", 1252},
    {0x4C0A, u"es-NI", u"Latn", 1252},
    {0x180A, u"es-PA", u"Latn", 1252},
    {0x3C0A, u"es-PY", u"Latn", 1252},
    {0x280A, u"es-PE", u"Latn", 1252},
    {0x500A, u"es-PR", u"Latn", 1252},
    {0x0C0A, u"es-ES", u"Latn", 1252},
    {0x040A, u"es-ES_tradnl", u"Latn", 1252},
    {0x540A, u"es-US", u"", 0},
    {0x380A, u"es-UY", u"Latn", 1252},
    {0x200A, u"es-VE", u"Latn", 1252},
    {0x0430, u"", u"", 0},
    {0x0441, u"sw-KE", u"Latn", 1252},
    {0x081D, u"sv-FI", u"Latn", 1252},
    {0x041D, u"sv-SE", u"Latn", 1252},
    {0x045A, u"syr-SY", u"Syrc", 0},
    {0x0428, u"tg-Cyrl-TJ", u"Cyrl", 1251},
    {0x085F, u"tmz-Latn-DZ", u"Latn", 1252},
    {0x0449, u"ta-IN", u"Taml", 0},
    {0x0444, u"tt-RU", u"Cyrl", 1251},
    {0x044A, u"te-IN", u"Telu", 0},
    {0x041E, u"th-TH", u"Thai", 874},
    {0x0851, u"bo-BT", u"Tibt", 0},
    {0x0451, u"bo-CN", u"Tibt", 0},
    {0x041F, u"tr-TR", u"Latn", 1254},
    {0x0442, u"tk-TM", u"Cyrl", 1251},
    {0x0480, u"ug-CN", u"Arab", 1256},
    {0x0422, u"uk-UA", u"Cyrl", 1251},
    {0x042E, u"wen-DE", u"Latn", 1252},
    {0x0820, u"tr-IN", u"", 0},
    {0x0420, u"ur-PK", u"Arab", 1256},
    {0x0843, u"uz-Cyrl-UZ", u"Cyrl", 1251},
    {0x0443, u"uz-Latn-UZ", u"Latn", 1254},
    {0x042A, u"vi-VN", u"Latn", 1258},
    {0x0452, u"cy-GB", u"Latn", 1252},
    {0x0488, u"wo-SN", u"Latn", 1252},
    {0x0434, u"xh-ZA", u"Latn", 1252},
    {0x0485, u"sah-RU", u"Cyrl", 1251},
    {0x0478, u"ii-CN", u"Yiii", 0},
    {0x046A, u"yo-NG", u"", 0},
    {0x0435, u"zu-ZA", u"Latn", 1252},
};
// Breaks the build when a row is added or lost, a reminder that the row numbers named above the
// table may have moved. They count from one, so row 63 is kRows[62]. Two rows that trade places
// are not noticed here, though that can change which one a lookup finds.
static_assert(std::size(kRows) == 211);

WCHAR LowerAscii(WCHAR c)
{
    // The sum is computed as int and cast back to one unit: 'U' is 0x55, less 0x41 plus 0x61 gives
    // 0x75, 'u'.
    return c >= u'A' && c <= u'Z' ? WCHAR(c - u'A' + u'a') : c;
}

// Tags compare without regard to ASCII case ("EN-us" is "en-US").
bool SameTag(const WCHAR* a, const WCHAR* b)
{
    // Testing a alone for the terminator is enough: while a has a unit and b has an equal one, b
    // has not ended either, so neither pointer runs past its end. Both strings must be terminated
    // and not null.
    while (*a && LowerAscii(*a) == LowerAscii(*b)) {
        ++a;
        ++b;
    }
    // The loop stops at the end of a or at the first difference, so this is true only when both
    // strings end together. A prefix is no match: "en" against "en-US" compares the terminator
    // with '-' and fails, and "es-ES" does not find "es-ES_tradnl".
    return LowerAscii(*a) == LowerAscii(*b);
}

} // namespace

// Gives the start of the static table for callers that walk it by index, with QelLanguageRowCount
// as the bound. The rows are never freed and their addresses hold for the whole run.
const QelLanguageRow* QelLanguageRows()
{
    return kRows;
}

size_t QelLanguageRowCount()
{
    // Taken from the array's type at compile time. Rows with an empty tag and the second row of id
    // 0 count too, so valid indexes run from 0 to 210.
    return std::size(kRows);
}

// Compares the whole id, primary language and sublanguage together: 0x0407 finds "de-DE", while
// the bare primary id 0x0007 finds nothing. A row found this way may have an empty tag, as 0x0812
// does, so a caller that needs a name must check for that.
const QelLanguageRow* QelFindLanguageById(LANGID langId)
{
    // The loop variable has to stay a reference, because its address is returned; a copy would be
    // gone after the return.
    for (const QelLanguageRow& row : kRows)
        if (row.langId == langId) return &row;
    return nullptr;
}

// Not a strict inverse of the lookup by id. The id 0x0812 gives an empty tag, and looking that tag
// up gives the row of 0x0455. Likewise "ne-IN" gives id 0, whose own lookup ends at an earlier
// row.
const QelLanguageRow* QelFindLanguageByTag(const WCHAR* tag)
{
    // Null means no tag and finds nothing, unlike the empty string, which matches a row. The test
    // must come first since SameTag reads its arguments at once.
    if (!tag) return nullptr;
    // Separators have to agree as well: "en_US" with an underscore matches no row, and neither
    // does a tag with an encoding suffix such as "en-US.UTF-8".
    for (const QelLanguageRow& row : kRows)
        if (SameTag(row.tag, tag)) return &row;
    // No fallback is applied here; a caller that wants "en-US" for an unknown tag has to ask for
    // it.
    return nullptr;
}

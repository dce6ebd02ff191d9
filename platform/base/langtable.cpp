#include "platform/base/langtable.h"

#include <iterator>

namespace {

// Grouped by code page; the empty tags and the second row of id 0 stand where
// they do so that id 0 finds the empty tag and the empty tag finds 0x0455.
const QelLanguageRow kRows[] = {
    // code page 1252
    {0x0436, u"af-ZA", 1252},
    {0x041C, u"sq-AL", 1252},
    {0x042D, u"eu-ES", 1252},
    {0x047E, u"br-FR", 1252},
    {0x0403, u"ca-ES", 1252},
    {0x0406, u"da-DK", 1252},
    {0x0813, u"nl-BE", 1252},
    {0x0413, u"nl-NL", 1252},
    {0x0C09, u"en-AU", 1252},
    {0x2809, u"en-BZ", 1252},
    {0x1009, u"en-CA", 1252},
    {0x2409, u"en-029", 1252},
    {0x4009, u"en-IN", 1252},
    {0x1809, u"en-IE", 1252},
    {0x2009, u"en-JM", 1252},
    {0x4409, u"en-MY", 1252},
    {0x1409, u"en-NZ", 1252},
    {0x3409, u"en-PH", 1252},
    {0x4809, u"en-SG", 1252},
    {0x1C09, u"en-ZA", 1252},
    {0x2C09, u"en-TT", 1252},
    {0x0809, u"en-GB", 1252},
    {0x0409, u"en-US", 1252},
    {0x3009, u"en-ZW", 1252},
    {0x0438, u"fo-FO", 1252},
    {0x0464, u"fil-PH", 1252},
    {0x040B, u"fi-FI", 1252},
    {0x080C, u"fr-BE", 1252},
    {0x0C0C, u"fr-CA", 1252},
    {0x040C, u"fr-FR", 1252},
    {0x140C, u"fr-LU", 1252},
    {0x180C, u"fr-MC", 1252},
    {0x100C, u"fr-CH", 1252},
    {0x0462, u"fy-NL", 1252},
    {0x0456, u"gl-ES", 1252},
    {0x0C07, u"de-AT", 1252},
    {0x0407, u"de-DE", 1252},
    {0x1407, u"de-LI", 1252},
    {0x1007, u"de-LU", 1252},
    {0x0807, u"de-CH", 1252},
    {0x046F, u"kl-GL", 1252},
    {0x0468, u"ha-Latn-NG", 1252},
    {0x040F, u"is-IS", 1252},
    {0x0421, u"id-ID", 1252},
    {0x085D, u"iu-Latn-CA", 1252},
    {0x083C, u"ga-IE", 1252},
    {0x0410, u"it-IT", 1252},
    {0x0810, u"it-CH", 1252},
    {0x0486, u"qut-GT", 1252},
    {0x0487, u"rw-RW", 1252},
    {0x082E, u"dsb-DE", 1252},
    {0x046E, u"lb-LU", 1252},
    {0x083E, u"ms-BN", 1252},
    {0x043E, u"ms-MY", 1252},
    {0x043A, u"mt-MT", 1252},
    {0x0481, u"mi-NZ", 1252},
    {0x047A, u"arn-CL", 1252},
    {0x047C, u"moh-CA", 1252},
    {0x0414, u"nb-NO", 1252},
    {0x0814, u"nn-NO", 1252},
    {0x0482, u"oc-FR", 1252},
    {0x0416, u"pt-BR", 1252},
    {0x0816, u"pt-PT", 1252},
    {0x046B, u"quz-BO", 1252},
    {0x086B, u"quz-EC", 1252},
    {0x0C6B, u"quz-PE", 1252},
    {0x0417, u"rm-CH", 1252},
    {0x243B, u"smn-FI", 1252},
    {0x103B, u"smj-NO", 1252},
    {0x143B, u"smj-SE", 1252},
    {0x0C3B, u"se-FI", 1252},
    {0x043B, u"se-NO", 1252},
    {0x083B, u"se-SE", 1252},
    {0x203B, u"sms-FI", 1252},
    {0x183B, u"sma-NO", 1252},
    {0x1C3B, u"sma-SE", 1252},
    {0x046C, u"ns-ZA", 1252},
    {0x0432, u"tn-ZA", 1252},
    {0x2C0A, u"es-AR", 1252},
    {0x400A, u"es-BO", 1252},
    {0x340A, u"es-CL", 1252},
    {0x240A, u"es-CO", 1252},
    {0x140A, u"es-CR", 1252},
    {0x1C0A, u"es-DO", 1252},
    {0x300A, u"es-EC", 1252},
    {0x440A, u"es-SV", 1252},
    {0x100A, u"es-GT", 1252},
    {0x480A, u"es-HN", 1252},
    {0x080A, u"es-MX", 1252},
    {0x4C0A, u"es-NI", 1252},
    {0x180A, u"es-PA", 1252},
    {0x3C0A, u"es-PY", 1252},
    {0x280A, u"es-PE", 1252},
    {0x500A, u"es-PR", 1252},
    {0x0C0A, u"es-ES", 1252},
    {0x040A, u"es-ES_tradnl", 1252},
    {0x380A, u"es-UY", 1252},
    {0x200A, u"es-VE", 1252},
    {0x0441, u"sw-KE", 1252},
    {0x081D, u"sv-FI", 1252},
    {0x041D, u"sv-SE", 1252},
    {0x085F, u"tmz-Latn-DZ", 1252},
    {0x042E, u"wen-DE", 1252},
    {0x0452, u"cy-GB", 1252},
    {0x0488, u"wo-SN", 1252},
    {0x0434, u"xh-ZA", 1252},
    {0x0435, u"zu-ZA", 1252},
    // code page 1250
    {0x141A, u"bs-Latn-BA", 1250},
    {0x101A, u"hr-BA", 1250},
    {0x041A, u"hr-HR", 1250},
    {0x0405, u"cs-CZ", 1250},
    {0x040E, u"hu-HU", 1250},
    {0x0415, u"pl-PL", 1250},
    {0x0418, u"ro-RO", 1250},
    {0x181A, u"sr-Latn-BA", 1250},
    {0x081A, u"sr-Latn-CS", 1250},
    {0x041B, u"sk-SK", 1250},
    {0x0424, u"sl-SI", 1250},
    // code page 1251
    {0x082C, u"az-Cyrl-AZ", 1251},
    {0x0423, u"be-BY", 1251},
    {0x201A, u"bs-Cyrl-BA", 1251},
    {0x0402, u"bg-BG", 1251},
    {0x043F, u"kk-KZ", 1251},
    {0x0440, u"ky-KG", 1251},
    {0x042F, u"mk-MK", 1251},
    {0x0450, u"mn-Cyrl-MN", 1251},
    {0x0419, u"ru-RU", 1251},
    {0x1C1A, u"sr-Cyrl-BA", 1251},
    {0x0C1A, u"sr-Cyrl-CS", 1251},
    {0x0428, u"tg-Cyrl-TJ", 1251},
    {0x0444, u"tt-RU", 1251},
    {0x0442, u"tk-TM", 1251},
    {0x0422, u"uk-UA", 1251},
    {0x0843, u"uz-Cyrl-UZ", 1251},
    {0x0485, u"sah-RU", 1251},
    // code page 1253
    {0x0408, u"el-GR", 1253},
    // code page 1254
    {0x042C, u"az-Latn-AZ", 1254},
    {0x041F, u"tr-TR", 1254},
    {0x0443, u"uz-Latn-UZ", 1254},
    // code page 1255
    {0x040D, u"he-IL", 1255},
    // code page 1256
    {0x1401, u"ar-DZ", 1256},
    {0x3C01, u"ar-BH", 1256},
    {0x0C01, u"ar-EG", 1256},
    {0x0801, u"ar-IQ", 1256},
    {0x2C01, u"ar-JO", 1256},
    {0x3401, u"ar-KW", 1256},
    {0x3001, u"ar-LB", 1256},
    {0x1001, u"ar-LY", 1256},
    {0x1801, u"ar-MA", 1256},
    {0x2001, u"ar-OM", 1256},
    {0x4001, u"ar-QA", 1256},
    {0x0401, u"ar-SA", 1256},
    {0x2801, u"ar-SY", 1256},
    {0x1C01, u"ar-TN", 1256},
    {0x3801, u"ar-AE", 1256},
    {0x2401, u"ar-YE", 1256},
    {0x048C, u"gbz-AF", 1256},
    {0x0429, u"fa-IR", 1256},
    {0x0480, u"ug-CN", 1256},
    {0x0420, u"ur-PK", 1256},
    // code page 1257
    {0x0425, u"et-EE", 1257},
    {0x0426, u"lv-LV", 1257},
    {0x0427, u"lt-LT", 1257},
    // code page 1258
    {0x042A, u"vi-VN", 1258},
    // code page 874
    {0x041E, u"th-TH", 874},
    // code page 932
    {0x0411, u"ja-JP", 932},
    // code page 949
    {0x0412, u"ko-KR", 949},
    // code page 936
    {0x0804, u"zh-CN", 936},
    {0x1004, u"zh-SG", 936},
    // code page 950
    {0x0C04, u"zh-HK", 950},
    {0x1404, u"zh-MO", 950},
    {0x0404, u"zh-TW", 950},
    // no ANSI code page
    {0x0484, u"gsw-FR", 0},
    {0x045E, u"am-ET", 0},
    {0x042B, u"hy-AM", 0},
    {0x044D, u"as-IN", 0},
    {0x046D, u"ba-RU", 0},
    {0x0445, u"bn-IN", 0},
    {0x0455, u"", 0},
    {0x0000, u"", 0},
    {0x0465, u"dv-MV", 0},
    {0x0437, u"ka-GE", 0},
    {0x0447, u"gu-IN", 0},
    {0x0439, u"hi-IN", 0},
    {0x0470, u"ig-NG", 0},
    {0x045D, u"iu-Cans-CA", 0},
    {0x044B, u"kn-IN", 0},
    {0x0453, u"kh-KH", 0},
    {0x0457, u"kok-IN", 0},
    {0x0812, u"", 0},
    {0x0454, u"lo-LA", 0},
    {0x044C, u"ml-IN", 0},
    {0x044E, u"mr-IN", 0},
    {0x0850, u"mn-Mong-CN", 0},
    {0x0000, u"ne-IN", 0},
    {0x0461, u"ne-NP", 0},
    {0x0448, u"or-IN", 0},
    {0x0463, u"ps-AF", 0},
    {0x0446, u"pa-IN", 0},
    {0x044F, u"sa-IN", 0},
    {0x045B, u"si-LK", 0},
    {0x540A, u"es-US", 0},
    {0x0430, u"", 0},
    {0x045A, u"syr-SY", 0},
    {0x0449, u"ta-IN", 0},
    {0x044A, u"te-IN", 0},
    {0x0851, u"bo-BT", 0},
    {0x0451, u"bo-CN", 0},
    {0x0820, u"tr-IN", 0},
    {0x0478, u"ii-CN", 0},
    {0x046A, u"yo-NG", 0},
};
static_assert(std::size(kRows) == 211);

bool SameTag(const WCHAR* a, const WCHAR* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

} // namespace

const QelLanguageRow* QelLanguageRows()
{
    return kRows;
}

size_t QelLanguageRowCount()
{
    return std::size(kRows);
}

const QelLanguageRow* QelFindLanguageById(LANGID langId)
{
    for (const QelLanguageRow& row : kRows)
        if (row.langId == langId) return &row;
    return nullptr;
}

const QelLanguageRow* QelFindLanguageByTag(const WCHAR* tag)
{
    if (!tag) return nullptr;
    for (const QelLanguageRow& row : kRows)
        if (SameTag(row.tag, tag)) return &row;
    return nullptr;
}

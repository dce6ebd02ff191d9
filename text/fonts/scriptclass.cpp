#include "text/fonts/scriptclass.h"

#include "platform/base/inputlanguage.h"
#include "platform/base/langtable.h"
#include "platform/base/locale.h"

#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

constexpr LANGID kLangSystemDefault = 0x0800;

// The tags of the language table as strings of their own, built once.
const std::vector<CQelStringW>& TagStrings()
{
    static const std::vector<CQelStringW> tags = [] {
        std::vector<CQelStringW> out;
        const QelLanguageRow* rows = QelLanguageRows();
        out.reserve(QelLanguageRowCount());
        for (size_t i = 0; i < QelLanguageRowCount(); ++i)
            out.emplace_back(rows[i].tag);
        return out;
    }();
    return tags;
}

const CQelStringW& TagOfRow(const QelLanguageRow* row)
{
    return TagStrings()[size_t(row - QelLanguageRows())];
}

bool SameTag(const WCHAR* a, const WCHAR* b)
{
    return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
}

// The script table: the script tag of a theme's per-script font list for a
// language, by the language's scripts and code page. The rows of Greek and
// Cyrillic languages are in the complex-script slot (their characters are
// still drawn with a run's Latin face); a row without a language script is
// found only by its code page.
constexpr CodePageScript kScriptFonts[] = {
    {1250, u"Latn", FontSlotLatin, u"Latn"},
    {1252, u"Latn", FontSlotLatin, u"Latn"},
    {1254, u"Latn", FontSlotLatin, u"Latn"},
    {1257, u"Latn", FontSlotLatin, u"Latn"},
    {1258, u"Viet", FontSlotLatin, u"Latn"},
    {932, u"Jpan", FontSlotEastAsian, u"Hani;Hira;Kana"},
    {949, u"Hang", FontSlotEastAsian, u"Hang;Hani"},
    {936, u"Hans", FontSlotEastAsian, u"Hans"},
    {950, u"Hant", FontSlotEastAsian, u"Hant"},
    {1253, u"Grek", FontSlotComplex, u"Grek"},
    {1251, u"Cyrl", FontSlotComplex, u"Cyrl"},
    {1256, u"Arab", FontSlotComplex, u"Arab"},
    {1255, u"Hebr", FontSlotComplex, u"Hebr"},
    {874, u"Thai", FontSlotComplex, u"Thai"},
    {0, u"Ethi", FontSlotComplex, u""},
    {0, u"Beng", FontSlotComplex, u"Beng"},
    {0, u"Gujr", FontSlotComplex, u"Gujr"},
    {0, u"Khmr", FontSlotComplex, u"Khmr"},
    {0, u"Knda", FontSlotComplex, u"Knda"},
    {0, u"Guru", FontSlotComplex, u"Guru"},
    {0, u"Cans", FontSlotComplex, u"Cans"},
    {0, u"Yiii", FontSlotComplex, u"Yiii"},
    {0, u"Tibt", FontSlotComplex, u"Tibt"},
    {0, u"Thaa", FontSlotComplex, u"Thaa"},
    {0, u"Deva", FontSlotComplex, u"Deva"},
    {0, u"Telu", FontSlotComplex, u"Telu"},
    {0, u"Taml", FontSlotComplex, u"Taml"},
    {0, u"Syrc", FontSlotComplex, u"Syrc"},
    {0, u"Orya", FontSlotComplex, u"Orya"},
    {0, u"Mlym", FontSlotComplex, u"Mlym"},
    {0, u"Laoo", FontSlotComplex, u"Laoo"},
    {0, u"Sinh", FontSlotComplex, u"Sinh"},
    {1251, u"Mong", FontSlotComplex, u"Mong"},
    {1256, u"Uigh", FontSlotComplex, u"Arab"},
};
static_assert(std::size(kScriptFonts) == 34);

// Scripts of the language table that the script table has no row for: a
// theme's font list names them by their own code.
constexpr CodePageScript kOtherScripts[] = {
    {0, u"Armn", FontSlotComplex, u"Armn"},
    {0, u"Geor", FontSlotComplex, u"Geor"},
    {0, u"Ethi", FontSlotComplex, u"Ethi"},
};

// The scripts of the languages the language table leaves without one.
struct LanguageScript
{
    const WCHAR* tag;
    const WCHAR* script;
};

constexpr LanguageScript kLanguageScripts[] = {
    {u"gsw-FR", u"Latn"}, {u"am-ET", u"Ethi"}, {u"as-IN", u"Beng"}, {u"ba-RU", u"Cyrl"}, {u"ig-NG", u"Latn"},
    {u"ne-IN", u"Deva"},  {u"ps-AF", u"Arab"}, {u"es-US", u"Latn"}, {u"tr-IN", u"Arab"}, {u"yo-NG", u"Latn"},
};

// The row of a tag; "en-US" for a tag in no row.
const QelLanguageRow& LanguageRowOf(const WCHAR* tag)
{
    if (const QelLanguageRow* row = QelFindLanguageByTag(tag ? tag : u"")) return *row;
    return *QelFindLanguageByTag(u"en-US");
}

const WCHAR* ScriptsOf(const QelLanguageRow& row)
{
    if (row.scripts[0]) return row.scripts;
    for (const LanguageScript& own : kLanguageScripts)
        if (SameTag(own.tag, row.tag)) return own.script;
    return u"";
}

bool In(WCHAR u, WCHAR low, WCHAR high)
{
    return u >= low && u <= high;
}

} // namespace

int TextScriptClassOf(WCHAR u)
{
    // Basic Latin to Latin Extended-B, the most asked for, lie below every
    // other range.
    if (u <= 0x024F) return TextScript::Latin;
    if (In(u, 0x1100, 0x11FF) || In(u, 0x3130, 0x318F) || In(u, 0xA960, 0xA97F) || In(u, 0xD7B0, 0xD7FF) ||
        In(u, 0xAC00, 0xD7AF) || In(u, 0x3200, 0x32FF) || In(u, 0xFFA0, 0xFFDF))
        return TextScript::Hangul;
    if (In(u, 0x3040, 0x309F) || In(u, 0x30A0, 0x30FF) || In(u, 0x31F0, 0x31FF) || In(u, 0xFF65, 0xFF9F))
        return TextScript::Kana;
    if (In(u, 0x4E00, 0x9FCF) || In(u, 0x3400, 0x4DBF) || In(u, 0xF900, 0xFAFF) || In(u, 0x3190, 0x319F) ||
        In(u, 0x2E80, 0x2EFF) || In(u, 0x2F00, 0x2FDF) || In(u, 0x31C0, 0x31EF) || In(u, 0x2FF0, 0x2FFF) ||
        In(u, 0x3100, 0x312F) || In(u, 0x31A0, 0x31BF))
        return TextScript::Han;
    if (In(u, 0x0370, 0x03FF) || In(u, 0x1F00, 0x1FFF)) return TextScript::Greek;
    if (In(u, 0x0400, 0x04FF) || In(u, 0x0500, 0x052F) || In(u, 0x2DE0, 0x2DFF) || In(u, 0xA640, 0xA69F))
        return TextScript::Cyrillic;
    if (In(u, 0x0600, 0x06FF) || In(u, 0x0750, 0x077F) || In(u, 0xFB50, 0xFDFF) || In(u, 0xFE70, 0xFEFF))
        return TextScript::Arabic;
    if (In(u, 0x0590, 0x05FF) || In(u, 0xFB00, 0xFB4F)) return TextScript::Hebrew;
    if (In(u, 0x0E00, 0x0E7F)) return TextScript::Thai;
    if (In(u, 0x1200, 0x12BF) || In(u, 0x1380, 0x139F) || In(u, 0x2D80, 0x2DDF)) return 11; // Ethiopic
    if (In(u, 0x0980, 0x09FF)) return 12;                                                   // Bengali
    if (In(u, 0x0A80, 0x0AFF)) return 13;                                                   // Gujarati
    if (In(u, 0x1780, 0x17FF) || In(u, 0x19E0, 0x19FF)) return 14;                          // Khmer
    if (In(u, 0x0C80, 0x0CFF)) return 15;                                                   // Kannada
    if (In(u, 0x0A00, 0x0A7F)) return 16;                                                   // Gurmukhi
    if (In(u, 0x1400, 0x167F)) return 17;                          // Canadian syllabics
    if (In(u, 0x13A0, 0x13FF)) return 18;                          // Cherokee
    if (In(u, 0xA000, 0xA48F) || In(u, 0xA490, 0xA4CF)) return 19; // Yi
    if (In(u, 0x0F00, 0x0FFF)) return 20;                          // Tibetan
    if (In(u, 0x0780, 0x07BF)) return 21;                          // Thaana
    if (In(u, 0x0900, 0x097F)) return 22;                          // Devanagari
    if (In(u, 0x0C00, 0x0C7F)) return 23;                          // Telugu
    if (In(u, 0x0B80, 0x0BFF)) return 24;                          // Tamil
    if (In(u, 0x0700, 0x074F)) return 25;                          // Syriac
    if (In(u, 0x0B00, 0x0B7F)) return 26;                          // Oriya
    if (In(u, 0x0D00, 0x0D7F)) return 27;                          // Malayalam
    if (In(u, 0x0E80, 0x0EFF)) return 28;                          // Lao
    if (In(u, 0x0D80, 0x0DFF)) return 29;                          // Sinhala
    if (In(u, 0x1800, 0x18AF)) return 30;                          // Mongolian
    if (In(u, 0x0000, 0x024F) || In(u, 0x2C60, 0x2C7F) || In(u, 0xA720, 0xA7FF) || In(u, 0x1E00, 0x1EFF) ||
        In(u, 0x2000, 0x206F) || In(u, 0xF000, 0xF01F))
        return TextScript::Latin;
    if (In(u, 0xF020, 0xF0FF)) return TextScript::SymbolArea;
    return TextScript::Hangul;
}

int TextFontSlotOf(WCHAR unit)
{
    switch (TextScriptClassOf(unit)) {
    case TextScript::Kana:
    case TextScript::Hangul:
    case TextScript::Han:
        return FontSlotEastAsian;
    case TextScript::Arabic:
    case TextScript::Hebrew:
    case TextScript::Thai:
        return FontSlotComplex;
    case TextScript::SymbolArea:
        return FontSlotSymbol;
    default:
        return FontSlotLatin;
    }
}

bool IsLatinCharsetMask(DWORD mask)
{
    return (mask & kLatinCharsetMask) != 0;
}

bool IsEastAsianCharsetMask(DWORD mask)
{
    return (mask & kEastAsianCharsetMask) != 0;
}

bool IsComplexCharsetMask(DWORD mask)
{
    return (mask & kComplexCharsetMask) != 0;
}

const CQelStringW& LanguageTagFromLangId(LANGID langId)
{
    if (langId == kLangSystemDefault) langId = GetUserDefaultLangID();
    // The tag of the id asked for last (every new text font asks for the
    // input language's); the rows and their tags never change.
    thread_local LANGID lastId = 0;
    thread_local const CQelStringW* lastTag = nullptr;
    if (lastTag && langId == lastId) return *lastTag;
    const QelLanguageRow* row = QelFindLanguageById(langId);
    const CQelStringW& tag = TagOfRow(row ? row : QelFindLanguageById(LANGID(QEL_LCID_EN_US)));
    lastId = langId;
    lastTag = &tag;
    return tag;
}

LANGID LangIdFromLanguageTag(const WCHAR* tag)
{
    return LanguageRowOf(tag).langId;
}

bool LanguageCodePageText(const WCHAR* tag, WCHAR* buffer)
{
    const QelLanguageRow* row = QelFindLanguageByTag(tag ? tag : u"");
    if (!row || !buffer) return false;
    char digits[16];
    const int n = std::snprintf(digits, sizeof(digits), "%d", row->codePage);
    for (int i = 0; i < n; ++i)
        buffer[i] = WCHAR(digits[i]);
    return true;
}

const CodePageScript& LanguageScriptCode(const WCHAR* tag)
{
    const QelLanguageRow& row = LanguageRowOf(tag);
    const WCHAR* scripts = ScriptsOf(row);
    if (scripts[0]) {
        // The script and the code page (Latin of code page 1258 is "Viet"),
        // then the script alone.
        for (const CodePageScript& entry : kScriptFonts)
            if (entry.codePage == row.codePage && SameTag(entry.languageScript, scripts)) return entry;
        for (const CodePageScript& entry : kScriptFonts)
            if (SameTag(entry.languageScript, scripts)) return entry;
        for (const CodePageScript& entry : kOtherScripts)
            if (SameTag(entry.languageScript, scripts)) return entry;
    }
    if (row.codePage != 0)
        for (const CodePageScript& entry : kScriptFonts)
            if (entry.codePage == row.codePage) return entry;
    return kScriptFonts[0];
}

int LanguageFontSlot(const WCHAR* tag)
{
    return LanguageScriptCode(tag).fontSlot;
}

const CQelStringW& CurrentInputLanguage()
{
    return CurrentInputLanguage(QelGetUserLCID());
}

const CQelStringW& DefaultAltLanguage()
{
    return DefaultAltLanguage(QelGetUserLCID());
}

const CQelStringW& CurrentInputLanguage(LCID userLcid)
{
    // The keyboard layout's language is the user locale's while no input
    // language is set.
    LANGID language = LANGID(ZimControl(nullptr, ZIM_GET_INPUT_LANGUAGE, 0x40002, 0) & 0xFFFF);
    if (!language) language = LANGID(userLcid & 0xFFFF);
    return LanguageTagFromLangId(language);
}

const CQelStringW& DefaultAltLanguage(LCID userLcid)
{
    if (CurrentInputLanguage(userLcid).IsEqual(u"en-US"))
        return LanguageTagFromLangId(LANGID(userLcid & 0xFFFF));
    return LanguageTagFromLangId(LANGID(QEL_LCID_EN_US));
}

const CQelStringW& AlternateLanguageOf(const WCHAR* tag)
{
    const CQelStringW& enUs = LanguageTagFromLangId(LANGID(QEL_LCID_EN_US));
    if (!SameTag(tag, u"en-US")) return enUs;
    const CQelStringW& input = CurrentInputLanguage();
    if (input.IsEqual(u"en-US")) return DefaultAltLanguage();
    return input;
}

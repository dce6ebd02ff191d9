/*
 * Pins down how single UTF-16 units, charset masks, language ids and language tags are sorted into
 * script classes and font slots, and how a language's slot then steers the choice of a theme face.
 * Most lookups are run over tables of cases, with fallback answers for unknown input checked
 * beside the regular ones. Results that depend on the user's default or input language are asked
 * for while a ScopedTextLocale is alive, which sets a locale name and an input language id
 * together. Such scopes may nest, and the outer setting has to be back in force once the inner one
 * ends.
 */
#include "text/fonts/scriptclass.h"
#include "text/fonts/themefontscheme.h"

#include "tests/text/textenv.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptClass, SampleCharactersAcrossScripts)
{
    struct Case
    {
        WCHAR unit;
        int scriptClass;
        int slot;
    };
    // Neighbouring codes can part ways: 0xF041 is class 32 in the symbol slot but 0xF010 is class
    // 0 in the Latin one, and 0x1200 is class 11 while 0x12C0 is class 3. The surrogates 0xD800
    // and 0xDC00 are judged alone, because the lookup takes one unit and cannot see a pair.
    const Case cases[] = {
        {u'A', 0, FontSlotLatin},       {0xAC00, 3, FontSlotEastAsian}, {0x1100, 3, FontSlotEastAsian},
        {0x3042, 2, FontSlotEastAsian}, {0xFF71, 2, FontSlotEastAsian}, {0x4E00, 4, FontSlotEastAsian},
        {0x05D0, 9, FontSlotComplex},   {0x0627, 8, FontSlotComplex},   {0x0E01, 10, FontSlotComplex},
        {0xF041, 32, FontSlotSymbol},   {0xF010, 0, FontSlotLatin},     {0x0391, 6, FontSlotLatin},
        {0x0416, 7, FontSlotLatin},     {0x0905, 22, FontSlotLatin},    {0x2190, 3, FontSlotEastAsian},
        {0x2022, 0, FontSlotLatin},     {0x3001, 3, FontSlotEastAsian}, {0x0531, 3, FontSlotEastAsian},
        {0x12C0, 3, FontSlotEastAsian}, {0x1200, 11, FontSlotLatin},    {0xD800, 3, FontSlotEastAsian},
        {0xDC00, 3, FontSlotEastAsian}, {0xE000, 3, FontSlotEastAsian}, {0x1E00, 0, FontSlotLatin},
        {0x0D80, 29, FontSlotLatin},
    };
    for (const Case& c : cases) {
        // The cast makes the unit print as a number, in hex like the table above, instead of as a
        // character.
        EXPECT_EQ(TextScriptClassOf(c.unit), c.scriptClass) << std::hex << int(c.unit);
        EXPECT_EQ(TextFontSlotOf(c.unit), c.slot) << std::hex << int(c.unit);
    }
}

TEST(ScriptClass, CharsetGroups)
{
    EXPECT_TRUE(IsLatinCharsetMask(CharsetMask::Symbol)); // a symbol face also serves Latin
    // Charsets and languages are grouped differently: the Russian charset counts as Latin here,
    // while the language ru-RU is given slot 2 in the language table below.
    EXPECT_TRUE(IsLatinCharsetMask(CharsetMask::Russian));
    EXPECT_FALSE(IsLatinCharsetMask(CharsetMask::Hangul | CharsetMask::Arabic));
    EXPECT_TRUE(IsEastAsianCharsetMask(CharsetMask::Johab));
    EXPECT_FALSE(IsEastAsianCharsetMask(CharsetMask::Ansi));
    EXPECT_TRUE(IsComplexCharsetMask(CharsetMask::Thai));
    EXPECT_FALSE(IsComplexCharsetMask(CharsetMask::Greek));
}

TEST(ScriptClass, LanguageTagsAndIdsBothWays)
{
    const ScopedTextLocale locale("ko_KR.UTF-8", 0x0412);
    EXPECT_TRUE(LanguageTagFromLangId(0x0412).IsEqual(u"ko-KR"));
    EXPECT_TRUE(LanguageTagFromLangId(0x0409).IsEqual(u"en-US"));
    EXPECT_TRUE(LanguageTagFromLangId(0x0000).IsEqual(u""));      // the empty row comes first
    EXPECT_TRUE(LanguageTagFromLangId(0x7C04).IsEqual(u"en-US")); // in no row
    EXPECT_TRUE(LanguageTagFromLangId(0x0800).IsEqual(u"ko-KR")); // the user's default language
    // Asked again in a row, and for the user's default under another locale.
    EXPECT_TRUE(LanguageTagFromLangId(0x0800).IsEqual(u"ko-KR"));
    {
        const ScopedTextLocale japanese("ja_JP.UTF-8", 0x0411);
        // Id 0x0800 is answered from the current locale and 0x0411 from its own row, so the two
        // agree only while the locale is Japanese.
        EXPECT_TRUE(LanguageTagFromLangId(0x0800).IsEqual(u"ja-JP"));
        EXPECT_TRUE(LanguageTagFromLangId(0x0411).IsEqual(u"ja-JP"));
    }
    // An answer for 0x0800 held over from the Japanese scope would fail here.
    EXPECT_TRUE(LanguageTagFromLangId(0x0800).IsEqual(u"ko-KR"));
    EXPECT_TRUE(LanguageTagFromLangId(0x7C04).IsEqual(u"en-US"));
    EXPECT_EQ(LangIdFromLanguageTag(u"ja-JP"), 0x0411);
    EXPECT_EQ(LangIdFromLanguageTag(u"zh-TW"), 0x0404);
    // A tag in no row is taken as en-US; letter case does not matter.
    EXPECT_EQ(LangIdFromLanguageTag(u"xx-YY"), 0x0409);
    EXPECT_EQ(LangIdFromLanguageTag(u"KO-kr"), 0x0412);
    EXPECT_EQ(LangIdFromLanguageTag(u"tr-IN"), 0x0820);
    // The empty tag does not lead back to id 0: 0x0000 gives an empty tag, but an empty tag gives
    // 0x0455.
    EXPECT_EQ(LangIdFromLanguageTag(u""), 0x0455);
    WCHAR buffer[260] = {};
    EXPECT_TRUE(LanguageCodePageText(u"th-TH", buffer));
    EXPECT_EQ(std::u16string(buffer), u"874");
    // An unknown tag is a failure here, unlike in LangIdFromLanguageTag, which falls back to en-US
    // for the same tag.
    EXPECT_FALSE(LanguageCodePageText(u"xx-YY", buffer));
}

TEST(ScriptClass, LanguageScriptsAndSlots)
{
    struct Case
    {
        const WCHAR* tag;
        const WCHAR* script;
        int slot;
    };
    // The region does not settle the script: zh-CN is Hans in slot 0, while ug-CN is Arab and
    // mn-Mong-CN is Mong, both in slot 2. The unknown xx-YY gets Latn and slot 1, the same as
    // pl-PL.
    const Case cases[] = {
        {u"ja-JP", u"Jpan", 0},
        {u"ko-KR", u"Hang", 0},
        {u"zh-CN", u"Hans", 0},
        {u"zh-HK", u"Hant", 0},
        // Greek and Cyrillic languages are in the complex-script slot.
        {u"ru-RU", u"Cyrl", 2},
        {u"el-GR", u"Grek", 2},
        {u"JA-jp", u"Jpan", 0},
        {u"ar-SA", u"Arab", 2},
        {u"ug-CN", u"Arab", 2},
        {u"vi-VN", u"Viet", 1},
        {u"pl-PL", u"Latn", 1},
        {u"xx-YY", u"Latn", 1},
        // Languages without a code page have scripts of their own.
        {u"hi-IN", u"Deva", 2},
        {u"hy-AM", u"Armn", 2},
        {u"ka-GE", u"Geor", 2},
        {u"am-ET", u"Ethi", 2},
        {u"bn-IN", u"Beng", 2},
        {u"es-US", u"Latn", 1},
        {u"ba-RU", u"Cyrl", 2},
        {u"mn-Mong-CN", u"Mong", 2},
        {u"ta-IN", u"Taml", 2},
        {u"lo-LA", u"Laoo", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::u16string(LanguageScriptCode(c.tag).scriptCode), c.script) << int(c.tag[0]);
        // Two letters of the tag are printed because one is ambiguous, as with ko-KR and ka-GE.
        EXPECT_EQ(LanguageFontSlot(c.tag), c.slot) << int(c.tag[0]) << int(c.tag[1]);
    }
}

// The language's slot decides the theme's face for a language whose
// complex-script face is left empty: a Greek or Cyrillic language (complex
// slot) falls back to the Latin face, a Latin language finds none.
TEST(ScriptClass, ThemeFacesOfGreekAndCyrillicLanguagesFollowTheComplexSlot)
{
    const auto locale = UsEnglish();
    ThemeFontScheme scheme;
    scheme.minor.emplace(CQelStringW(u"+mn-lt"), CQelStringW(u"DejaVu Sans"));
    // The complex-script key is present with an empty face, so the lookup finds an entry but no
    // usable name. For ru-RU, whose slot is 2, the answer then comes from the +mn-lt entry, DejaVu
    // Sans.
    scheme.minor.emplace(CQelStringW(u"+mn-cs"), CQelStringW());
    for (const WCHAR* language : {u"ru-RU", u"el-GR", u"bg-BG"}) {
        // Declared inside the loop so that a face found for one language cannot satisfy the check
        // for the next.
        CQelStringW face;
        EXPECT_TRUE(ThemeFontScheme::ResolveFaceForLanguage(
            CQelStringW(u"+mn-cs"), scheme, CQelStringW(language), CQelStringW(), FontSlotComplex, face))
            << int(language[0]);
        EXPECT_TRUE(face.IsEqual(u"DejaVu Sans")) << int(language[0]);
    }
    CQelStringW face;
    // Scheme, requested face and slot argument are the same as in the loop. Only the language
    // differs, so the failure shows that the language's own slot decides, not the FontSlotComplex
    // passed in.
    EXPECT_FALSE(ThemeFontScheme::ResolveFaceForLanguage(
        CQelStringW(u"+mn-cs"), scheme, CQelStringW(u"en-US"), CQelStringW(), FontSlotComplex, face));
}

TEST(ScriptClass, InputAndAlternateLanguages)
{
    {
        const ScopedTextLocale korean("ko_KR.UTF-8", 0x0412);
        EXPECT_TRUE(CurrentInputLanguage().IsEqual(u"ko-KR"));
        // The default alternate is the counterpart of the input language: en-US with Korean input
        // here, ko-KR with English input in the next scope.
        EXPECT_TRUE(DefaultAltLanguage().IsEqual(u"en-US"));
        EXPECT_TRUE(AlternateLanguageOf(u"en-US").IsEqual(u"ko-KR"));
        EXPECT_TRUE(AlternateLanguageOf(u"ko-KR").IsEqual(u"en-US"));
    }
    {
        // An English keyboard on a Korean user locale.
        const ScopedTextLocale mixed("ko_KR.UTF-8", 0x0409);
        EXPECT_TRUE(DefaultAltLanguage().IsEqual(u"ko-KR"));
        EXPECT_TRUE(AlternateLanguageOf(u"en-US").IsEqual(u"ko-KR"));
    }
    {
        // No input language set: the locale's language is the keyboard's.
        const ScopedTextLocale japanese("ja_JP.UTF-8", 0);
        EXPECT_TRUE(CurrentInputLanguage().IsEqual(u"ja-JP"));
    }
}

} // namespace

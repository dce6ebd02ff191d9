// Script classes, font slots and languages. Every character is drawn with
// one of the four faces of its run, chosen by its font slot, which follows
// from the text script class of its UTF-16 unit; faces serve slots by their
// charset masks; languages map between Windows language ids, language tags,
// code pages, theme script codes and font slots.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

// Font slots.
constexpr int FontSlotEastAsian = 0;
constexpr int FontSlotLatin = 1;
constexpr int FontSlotComplex = 2;
constexpr int FontSlotSymbol = 3;

// Text script classes.
namespace TextScript {
constexpr int Latin = 0;
constexpr int Kana = 2;
constexpr int Hangul = 3; // also every unit no other class names
constexpr int Han = 4;
constexpr int Greek = 6;
constexpr int Cyrillic = 7;
constexpr int Arabic = 8;
constexpr int Hebrew = 9;
constexpr int Thai = 10;
constexpr int SymbolArea = 32; // F020-F0FF
} // namespace TextScript

// Charset mask bits of a face (Windows charsets).
namespace CharsetMask {
constexpr DWORD Ansi = 0x1;
constexpr DWORD Symbol = 0x2;
constexpr DWORD ShiftJis = 0x4;
constexpr DWORD Hangul = 0x8;
constexpr DWORD Gb2312 = 0x10;
constexpr DWORD ChineseBig5 = 0x20;
constexpr DWORD Oem = 0x40;
constexpr DWORD Johab = 0x80;
constexpr DWORD Hebrew = 0x100;
constexpr DWORD Arabic = 0x200;
constexpr DWORD Greek = 0x400;
constexpr DWORD Turkish = 0x800;
constexpr DWORD Vietnamese = 0x1000;
constexpr DWORD Thai = 0x2000;
constexpr DWORD EastEurope = 0x4000;
constexpr DWORD Russian = 0x8000;
constexpr DWORD Mac = 0x10000;
constexpr DWORD Baltic = 0x20000;
} // namespace CharsetMask

// The class of one unit (surrogates one unit at a time) and its font slot.
int TextScriptClassOf(WCHAR unit);
int TextFontSlotOf(WCHAR unit);

// The charset bits of a face's script flags, by the scripts they cover.
constexpr DWORD kLatinCharsetMask = 0x43 | 0x3DC00;
constexpr DWORD kSymbolCharsetMask = 0x2;
constexpr DWORD kEastAsianCharsetMask = 0xBC;
constexpr DWORD kComplexCharsetMask = 0x2300;

bool IsLatinCharsetMask(DWORD mask);
bool IsEastAsianCharsetMask(DWORD mask);
bool IsComplexCharsetMask(DWORD mask);

// The tag of the current input's language (the input method's, else the
// keyboard layout's).
const CQelStringW& CurrentInputLanguage();
// The alternate language of new runs: the user locale's language when the
// input is en-US, else "en-US".
const CQelStringW& DefaultAltLanguage();
// The same two for the user locale id given (QelGetUserLCID's answer, read
// once by a caller that needs both).
const CQelStringW& CurrentInputLanguage(LCID userLcid);
const CQelStringW& DefaultAltLanguage(LCID userLcid);
// The alternate language of a run's language.
const CQelStringW& AlternateLanguageOf(const WCHAR* tag);

// Language id -> tag (0x0800 stands for the user's default language; an id in
// no row gives "en-US"); tag -> id (tags compare without regard to ASCII
// case; a tag in no row gives en-US, 0x0409).
const CQelStringW& LanguageTagFromLangId(LANGID langId);
LANGID LangIdFromLanguageTag(const WCHAR* tag);
// The tag's code page written in decimal into a zero-filled buffer of 260
// units (no terminator is copied); false for a tag in no row.
bool LanguageCodePageText(const WCHAR* tag, WCHAR* buffer);

// A row of the script table.
struct CodePageScript
{
    int codePage;
    const WCHAR* scriptCode; // a script of a theme's supplemental font list
    int fontSlot;
    const WCHAR* languageScript; // the scripts of the languages it serves
};
// The script row of a language, by its scripts (the language table's, or
// for the few without, their own) and its code page; a tag in no row is
// taken as "en-US" ("Latn").
const CodePageScript& LanguageScriptCode(const WCHAR* tag);
// The font slot of a language.
int LanguageFontSlot(const WCHAR* tag);

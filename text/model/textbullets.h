// Bullets and numbering: the text of an automatic number in each numbering
// scheme, the running counters of numbered paragraphs, and the face symbol
// bullet characters are drawn with.
//
// A numbering scheme is 16 bits: bits 4-7 the number format (0 decimal, 1
// circled digits, 2 upper-case Roman, 3 upper-case letters, 4 lower-case
// letters, 5 CJK digits, others no text), bits 0-3 the delimiter after the
// number (1 ".", 2 ")", others none).
#pragma once

#include "foundation/string/qelstring.h"
#include "text/fonts/facetablekey.h"

class CZorTextParaData;

// The text of number n + 1 (n counts from 0) in the scheme, followed by the
// scheme's delimiter when it is not empty.
CQelStringW FormatAutoNumber(int n, WORD scheme);
// The number itself in upper-case Roman numerals: 1 to 10 as the single
// characters U+2160 to U+2169, larger numbers in the standard subtractive
// forms (at most nine "M"); decimal below 1.
CQelStringW FormatUpperRoman(int number);
// The number itself in letters: A to Z, then AA, AB ... (ZZ, AAA ...);
// decimal below 1.
CQelStringW FormatUpperLetters(int number);
CQelStringW FormatLowerLetters(int number);

// Adjusts the counter of an auto-numbered paragraph's level before the
// paragraph is numbered. The arrays hold one entry per outline level
// (ZorAutoNumberLevels); kinds are the bullet kinds the caller recorded for
// each level, starts the start values this function records. A paragraph
// deeper than the previous one restarts its level at its start value (or 0);
// otherwise a paragraph without a start value restarts when the kind
// recorded for its level differs, and one whose start value changed restarts
// at it. Paragraphs that are not auto-numbered are left alone.
void UpdateAutoNumberCounter(const CZorTextParaData& para, int* counters, const int* kinds, int* starts,
                             int previousLevel);

// The Wingdings bullet characters written below 0xFF (0x6C, 0x75, 0x76,
// 0xA7, 0xD8, 0xFC): the character is moved to the symbol area (| 0xF000)
// and the result is true; any other character stays (false).
bool IsWingdingsBulletChar(WCHAR& ch);
// The face-set index a character bullet is drawn with under the key:
// "Wingdings" for the Wingdings characters (rewritten as above), else
// "Arial".
WORD SymbolBulletFaceIndex(WCHAR& ch, const FaceTableKey& key);

// The letters and words of a text as the show draws it, for the length of
// effects that build text by word or by letter: the bullet or automatic
// number in front of each paragraph counts too, and words are the segments
// of the show's word breaking (ruzutext.h). With the number formats of the
// count: lower-case roman numerals, lower-case letters, CJK digits.
#pragma once

#include "foundation/string/qelstring.h"

class CZorTextObject;

namespace Stsa {

// Adds the letters and words of one paragraph (paragraph index from 0) or of
// the whole text (-1) to what the two counters hold. Paragraph data is taken
// as drawn (resolved over the text's level styles). 0 when there is no text
// object, it has no document, or a paragraph is missing; else 1.
int TextBuildNumbering(int* letters, CZorTextObject* text, int* words, int paragraph);

// The number n (from 1) in a number format of an automatic number (bits 4
// to 7 of its bullet code): 0 decimal, 1 circled, 2 upper-case roman, 3
// upper-case letters, 4 lower-case letters, 5 CJK digits, 6 lower-case
// roman; empty for any other format.
CQelStringW TextBuildNumberText(int n, int format);
// Lower-case roman numerals: the single characters U+2170 to U+2179 up to
// 10, then "xi" ... "xcix"; from 100 on "m" per thousand and "c" per
// hundred (each at most 9) before the tens and units.
CQelStringW RomanNumeral(int n);
// "a" to "z", "ab" after "z" ("a" + m mod 26, m = n - 1, then m / 26 ...).
CQelStringW LowerLetterNumber(int n);
// Each decimal digit as a CJK digit (U+25CB for 0).
CQelStringW CjkDigitNumber(int n);

} // namespace Stsa

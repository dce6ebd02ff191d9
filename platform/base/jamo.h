// Old-Hangul syllable blocks: a syllable without a precomposed code point is
// written as conjoining jamo, a leading consonant, a vowel and a trailing
// consonant (U+1100-11FF, U+A960-A97C, U+D7B0-D7C6, U+D7CB-D7FB).
#pragma once

#include "platform/base/wintypes.h"

// The number of UTF-16 units of the syllable block at the start of the text
// (length units, or up to the terminator for -1): a leading jamo followed by
// an optional vowel and an optional trailing jamo, a vowel with an optional
// trailing jamo, or a lone trailing jamo; 0 when the text does not start with
// a jamo. The outs get the block's jamo, 0 for a part it lacks (each may be
// null).
int QelGetJamoBlock(const WCHAR* text, int length, WCHAR* leading, WCHAR* vowel, WCHAR* trailing);

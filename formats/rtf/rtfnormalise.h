// The first step of reading an Office drawing shape's RTF text: the text
// rewritten into a form that a byte-wise reader walks without meeting a
// backslash or a brace inside a character. Line breaks become empty groups
// (or spaces inside a picture id), hex escapes become raw bytes (a control
// word in front of one is ended by a space), escaped symbols and the
// double-byte characters of code page 932 whose second byte is a backslash
// or a brace stay escaped, and optional destinations are dropped except the
// shape instructions. The output grows as it needs; nothing is written over
// unread input.
#pragma once

#include <string>
#include <string_view>

std::string NormaliseRtf(std::string_view text);

// Whether the destination at the text (a brace, a backslash, an asterisk
// and a backslash) is the shape instructions, which are kept.
bool IsKeptRtfDestination(std::string_view at);
// Whether the eight characters at the text are a double-byte pair that stays
// escaped, "\'c9\'f8" not counted.
bool IsKeptRtfPair(std::string_view at);
// The two characters as a hex number (letters count on beyond F); -1 when
// one is not a letter or digit.
int RtfHexByte(char high, char low);

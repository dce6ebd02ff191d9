// What the program takes from libxml2: the letter classes of XML 1.0 and the
// HTML entity names. The library (with ICU under it) is loaded by its fixed
// system name the first time one of these is asked for, not at start-up.
// Without it no character is a letter of these classes and no entity name is
// known.
#pragma once

// Whether `c` is a base character of XML 1.0.
bool QelXmlIsBaseChar(unsigned int c);
// Whether `c` is an ideographic character of XML 1.0.
bool QelXmlIsIdeographic(unsigned int c);
// The code point of the HTML entity named `name` (the name exactly, "amp"
// but not "AMP"), or 0 when there is none.
char32_t QelHtmlEntityCodePoint(const char* name);

// printf-style formatting into UTF-16 or 8-bit text, independent of the C
// library's wide printf (whose wchar_t is 32-bit here) and of the locale.
// Used by the strings' Format and FormatV.
#pragma once

#include <cstdarg>
#include <string>

// The capacity the strings request before formatting: a fixed estimate per
// conversion (texts count their length, numbers 32 or 128 units). wide tells
// which string formats: for the wide one 's' is a wide text and 'S' an 8-bit
// one, for the narrow one the other way round. Reads the arguments.
int QelFormatEstimate(const char16_t* format, va_list args, bool wide);
int QelFormatEstimate(const char* format, va_list args, bool wide);

// Appends the formatted text to out. Conversions: d i o u x X p c C s S e E f
// F g G a A n %, flags - + 0 space #, width and precision (also as *), size
// prefixes h hh l ll L I32 I64 w z j t. 'l' means 32-bit as on the original
// platform. %n writes nothing. Reads the arguments.
void QelFormatTo(std::u16string& out, const char16_t* format, va_list args, bool wide);
void QelFormatTo(std::string& out, const char* format, va_list args, bool wide);

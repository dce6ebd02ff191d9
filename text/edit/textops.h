// Small operations the text code shares: a union of float rectangles (the
// layout's), the ANSI-to-wide conversion of bullet picture lists, bounded
// formatting into a string, and the string record of the layout and
// presentation code.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "text/layout/axisformater.h"

#include <memory>

// A rectangle of pixels; UnionFloatRect (the layout's) unites two.
using TextRectF = TextFloatRect;
// The text converted from the ANSI code page; the number of characters
// converted, 0 for an empty text.
int AnsiToWide(const char* text, CQelStringW& out);
// Formats into at most 1024 characters (the terminator counted). A null or
// empty format, or a longer result, returns 0 and leaves the target alone.
int FormatString(CQelStringW& target, const WCHAR* format, ...);

struct TextStringRecord
{
    CQelStringW text;
};
// A record holding an empty string; null when it cannot be made.
[[nodiscard]] std::unique_ptr<TextStringRecord> NewStringRecord();

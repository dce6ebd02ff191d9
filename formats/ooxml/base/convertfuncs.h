// Small conversions the OOXML readers and writers share: number and colour
// texts, case-blind comparison, splitting and tokenising of texts, the
// numbers of text-field types, and looking a shape up by id on a page.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace OOXML {
class CSDObject;
}
namespace Qel::Shape {
class Transformation;
}
class CZorBaseSlide;
class CZorTextObject;

// The value in decimal; true on success.
bool IntToDecimalText(int32_t value, CQelStringW& out);
// 0 to 255 as two lowercase hexadecimal digits ("0a", "ff").
void ByteToHex(CQelStringW& out, unsigned value);
// An "RRGGBB" text as a colour value with red in the low byte; a missing or
// unreadable pair counts as 0.
COLORREF ParseHexColor(const WCHAR* text);
// Equal when lower-cased (the current locale's lower case).
bool EqualsNoCase(const WCHAR* a, const WCHAR* b);
// Appends every non-empty piece between delimiter characters, in order.
void SplitText(const WCHAR* text, std::vector<CQelStringW>& pieces, const WCHAR* delimiters);
// Only the blank U+0020.
bool IsBlank(WCHAR c);
// Skips blanks, then takes the characters up to the next blank, the end of
// the text or the end of the count; the blank after the token is consumed
// too. The count goes down by what was consumed and the cursor moves past
// it. Null when no character was taken (also for a null cursor or count).
const WCHAR* NextBlankToken(int* remaining, const WCHAR** cursor, int* length);
// The number of a text-field type (case-sensitive): "datetimeFigureOut" 0,
// "datetime1" to "datetime13" 1 to 13, "slidenum" 14; anything else 0.
int LookupFieldType(const WCHAR* type);
// Whether one of a shape element's children is the non-visual properties of
// a shape, picture, connector or graphic frame holding a placeholder (a
// group's own properties do not count).
bool ShapeHasPlaceholder(std::span<OOXML::CSDObject* const> children);
// Formats a short text (printf-style) into a buffer of 20 characters; the
// number of characters written, or -1 with an empty buffer when the text
// could not be formatted or needs more than 19 characters.
int FormatTo20(WCHAR (&buffer)[20], const WCHAR* format, ...);
// 98 to 111 except 100.
bool InRange98To111Not100(int number);

// Shapes of a page by id, at any depth of its groups (the page is loaded
// first; a null page and the id 0 find nothing): whether one has the id; the
// placement of the last with the id (an empty one, frame not valid, when
// none); the text of the first with the id that has contents (a table's: its
// first cell's), null when none or when those contents are no text.
bool PageHasShape(CZorBaseSlide* page, uint32_t id);
Qel::Shape::Transformation FindShapeTransform(CZorBaseSlide* page, uint32_t id);
CZorTextObject* FindShapeTextObject(CZorBaseSlide* page, uint32_t id);

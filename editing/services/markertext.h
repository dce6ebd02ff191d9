// The records and helpers of the marker's text commands: where a search
// stands in the document, a found text's place, and the text behind a shape
// (its own text, or the text of a table cell).
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <functional>

class CZorBaseSlide;
class CZorTextObject;

namespace Qel::Shape {
class ContentsSite;
class Form;
} // namespace Qel::Shape
namespace Qel::Shape::Table {
class Table;
} // namespace Qel::Shape::Table

// The items of a face replacement request: the face replaced and the face
// that takes its place.
namespace ZorReplaceFontKey {
constexpr DWORD OldFace = 0x7000;
constexpr DWORD NewFace = 0x7001;
} // namespace ZorReplaceFontKey

// Where a search stands: a page of the view's collection, a top-level form
// of it (or a member of a group) and, for a table, the cell index
// (row x columns + column).
struct ZorSearchCursor
{
    int pageIndex = -1;
    Qel::Memory::SharePtr<Qel::Shape::Form> shape;
    int cellIndex = 0;
};

// A place in the document's text: the page, the shape, a character range
// (paragraph numbers where GetTextPosition fills it) and the cell index.
struct ZorTextPlace
{
    int pageIndex = 0;
    Qel::Memory::SharePtr<Qel::Shape::Form> shape;
    int rangeStart = 0;
    int rangeEnd = 0;
    int cellIndex = 0;
};

namespace ZorMarkerText {

// The table a form shows (a graphic frame's table); null for other forms.
Qel::Shape::Table::Table* TableOf(Qel::Shape::Form* form);
// The text object a contents site holds; null when it holds none or other
// contents.
CZorTextObject* TextOfSite(Qel::Shape::ContentsSite* site);
// The text of a form: a table's cell at the cell index, another form's own
// contents. Null when there is none.
CZorTextObject* TextAt(Qel::Shape::Form* form, int cellIndex);
// The text to edit in a shape: for a table, the first cell when no range is
// selected, the selected cell when exactly one is, none for more; any other
// shape, its own contents site.
Qel::Shape::ContentsSite* TextTargetOfShape(Qel::Shape::Form* form);
// The texts of the cells a format of a selected table goes to: the selected
// range, or every cell when none is selected.
void ForEachTargetCellText(Qel::Shape::Table::Table& table,
                           const std::function<void(CZorTextObject&)>& action);
// The share of a form found among the page's forms and their descendants;
// empty when the page does not hold it.
Qel::Memory::SharePtr<Qel::Shape::Form> ShareOnPage(CZorBaseSlide& page, const Qel::Shape::Form* form);

} // namespace ZorMarkerText

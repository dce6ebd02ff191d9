// The shapes of the HTML formatter. Body text is collected into one text at
// a time: each text the walk hands over becomes a run in the current style,
// P, BR, DT and DD start paragraphs, and a block end closes the text. A
// closed text becomes a cell of the table being read, or a borderless,
// unfilled text box sized to its text and stacked below the shapes before
// it at the left edge. Tables are built at their end from the cells
// collected, on a grid of 40 mm columns and 10 mm rows.
#pragma once

#include "formats/xhtml/htmlformatcontext.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CZorTextObject;

namespace Qel::Shape {
class Form;
}

// ---- Text ----

// Opens a text when none is open.
void EnsureTextObject(HtmlBuildContext& context);
// Adds one decoded body text as a run in the current style.
void AddText(HtmlBuildContext& context, std::u16string text);
// Closes the open text: a text whose first paragraph holds characters
// becomes a table cell (inside a table) or a text box; any other is dropped.
void EndBlock(HtmlBuildContext& context);
// A text box holding the text at the frame's position, added to the forms.
void MakeTextBox(HtmlBuildContext& context, std::unique_ptr<CZorTextObject> text,
                 const CTableCellObj::Frame& frame);
// Gives the form the next ids, appends it to the forms and moves the
// running position below it.
void AddShape(HtmlBuildContext& context, const Qel::Memory::SharePtr<Qel::Shape::Form>& form);

// ---- Tables ----

// Prepares the current cell of a TD: black 2 pt borders, then the BGCOLOR
// and the border declarations of its STYLE attribute.
void ReadCellAttributes(HtmlBuildContext& context, std::string_view attributes);
// The "border-<side>-<property>" declarations of a TD's STYLE attribute.
void ApplyCellBorderStyle(HtmlBuildContext& context, std::string_view declarations);
// Stores a closed block of cell text with the current cell's borders and
// background.
void AddTableCell(HtmlBuildContext& context, std::unique_ptr<CZorTextObject> text,
                  const CTableCellObj::Frame& frame);
// The grid of the collected cells: the largest row index + 1, and the
// largest column index + 1 among the cells of those rows.
void GetGridSize(const HtmlBuildContext& context, int& columns, int& rows);
// Makes the table shape from the collected cells (one cell: a text box).
void BuildTable(HtmlBuildContext& context);

#include "document/pages/presentation.h"
#include "document/shapes/shapefactory.h"
#include "formats/html/html/htmlreader.h"
#include "formats/marker/izormarker.h"
#include "formats/xhtml/htmlformatstyles.h"
#include "formats/xhtml/htmlformattext.h"
#include "formats/xhtml/htmlformattokenizer.h"
#include "shape/core/units.h"
#include "shape/form/graphicframe.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/pen.h"
#include "shape/style/solidbrush.h"
#include "shape/style/transformation.h"
#include "shape/table/table.h"
#include "shape/table/tablelayout.h"
#include "text/fonts/textfont.h"
#include "text/model/textformats.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Shape::Table::Cell;

namespace {

// Grid cell sizes of a built table.
constexpr float kColumnMillimetres = 40.0f;
constexpr float kRowMillimetres = 10.0f;

} // namespace

namespace {

UniquePtr<Qel::Shape::Brush> CellSolidFill(uint32_t color)
{
    return UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::SolidBrush::Create(
        Qel::Shape::Color(BYTE(color & 0xFF), BYTE((color >> 8) & 0xFF), BYTE((color >> 16) & 0xFF), 1.0f)));
}

// The cell pen index of a side name; -1 for any other name.
int SideIndex(std::string_view side)
{
    if (HtmlEqualsNoCase(side, "left")) return Qel::Shape::Table::kPenLeft;
    if (HtmlEqualsNoCase(side, "top")) return Qel::Shape::Table::kPenTop;
    if (HtmlEqualsNoCase(side, "right")) return Qel::Shape::Table::kPenRight;
    if (HtmlEqualsNoCase(side, "bottom")) return Qel::Shape::Table::kPenBottom;
    return -1;
}

// The imported pen's fill, width and dash style on the table cell's side.
void CopyCellBorder(int side, Cell& target, const Cell& imported)
{
    const UniquePtr<Qel::Shape::Pen> from = imported.GetBorderPen(side);
    if (from.IsEmpty()) return;
    const UniquePtr<Qel::Shape::Pen> current = target.GetBorderPen(side);
    // A new cell of a table made without lines has no pen of its own yet:
    // it starts from a default one.
    std::unique_ptr<Qel::Shape::Pen> copy =
        current.IsEmpty() ? Qel::Shape::Pen::CreateDefault() : Qel::Shape::Pen::Clone(current.Get());
    if (!copy) return;
    if (!from->GetBrush().IsEmpty()) copy->SetBrush(from->GetBrush());
    copy->SetWidth(from->GetWidth());
    copy->SetDashStyle(from->GetDashStyle());
    target.SetBorderPen(side, UniquePtr<Qel::Shape::Pen>::Adopt(std::move(copy)));
}

// Moves a collected cell's borders, text and background into a table cell.
void FillTableCell(Cell& target, CTableCellObj& source)
{
    if (!source.cell) return;
    for (int side : {Qel::Shape::Table::kPenLeft, Qel::Shape::Table::kPenRight, Qel::Shape::Table::kPenTop,
                     Qel::Shape::Table::kPenBottom})
        CopyCellBorder(side, target, *source.cell);
    if (source.text) target.SetContents(std::move(source.text));
    if (source.hasBackground) target.SetFill(CellSolidFill(source.background));
    source.cell.reset();
}

std::unique_ptr<CTableCellObj> TakeFirstCell(HtmlBuildContext& context)
{
    if (context.cells.empty()) return nullptr;
    std::unique_ptr<CTableCellObj> first = std::move(context.cells.front());
    context.cells.pop_front();
    return first;
}

} // namespace

void ReadCellAttributes(HtmlBuildContext& context, std::string_view attributes)
{
    context.cellHasBackground = 0;
    if (!context.currentCell) context.currentCell = Cell::Create(1, false, 1, false, {}, {}, true);
    // Black borders 2 pt wide on the four sides.
    std::unique_ptr<Qel::Shape::Pen> pen = Qel::Shape::Pen::CreateDefault();
    if (pen) {
        pen->SetWidth(Qel::Shape::InchesToUnits(1.0f) / 36.0f);
        pen->SetBrush(CellSolidFill(0));
        const UniquePtr<Qel::Shape::Pen> border = UniquePtr<Qel::Shape::Pen>::Adopt(std::move(pen));
        for (int side : {Qel::Shape::Table::kPenLeft, Qel::Shape::Table::kPenRight,
                         Qel::Shape::Table::kPenTop, Qel::Shape::Table::kPenBottom})
            context.currentCell->SetBorderPen(side, border);
    }
    std::vector<std::string> items;
    SplitAttributes(items, attributes, '=');
    std::string name, value;
    for (const std::string& item : items) {
        CutAttribute(item, '=', name, value);
        // "width" and "height" are read and not applied: the grid's cells
        // have one size. Nor do spans reach the grid: each TD is one cell.
        if (HtmlEqualsNoCase(name, "WIDTH") || HtmlEqualsNoCase(name, "HEIGHT")) {
            continue;
        } else if (HtmlEqualsNoCase(name, "BGCOLOR")) {
            context.cellBackground = ParseColor(value);
            context.cellHasBackground = 1;
        } else if (HtmlEqualsNoCase(name, "STYLE")) {
            ApplyCellBorderStyle(context, value);
        }
    }
}

void ApplyCellBorderStyle(HtmlBuildContext& context, std::string_view declarations)
{
    if (!context.currentCell) return;
    for (const auto& [name, value] : SplitDeclarations(declarations)) {
        if (name.size() <= 7 || !HtmlEqualsNoCase(std::string_view(name).substr(0, 7), "border-")) continue;
        const std::string rest = name.substr(7);
        const size_t dash = rest.find('-');
        const std::string side = rest.substr(0, dash);
        const std::string property = dash == std::string::npos ? std::string() : rest.substr(dash + 1);
        const int index = SideIndex(side);
        if (index < 0) continue;
        const UniquePtr<Qel::Shape::Pen> pen = context.currentCell->GetBorderPen(index);
        if (pen.IsEmpty()) continue;
        std::unique_ptr<Qel::Shape::Pen> copy = Qel::Shape::Pen::Clone(pen.Get());
        if (!copy) continue;
        if (HtmlEqualsNoCase(property, "width")) {
            copy->SetWidth(std::max(0.0f, ParseLengthToUnits(value)));
        } else if (HtmlEqualsNoCase(property, "color")) {
            copy->SetBrush(CellSolidFill(ParseColor(value)));
        } else if (HtmlEqualsNoCase(property, "style")) {
            if (HtmlEqualsNoCase(value, "none"))
                copy->SetBrush(UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::EmptyBrush::Create()));
            else if (HtmlEqualsNoCase(value, "solid"))
                copy->SetDashStyle(Qel::Shape::Render::DashSolid);
            else if (HtmlEqualsNoCase(value, "dashed"))
                copy->SetDashStyle(Qel::Shape::Render::DashDash);
            else if (HtmlEqualsNoCase(value, "dotted"))
                copy->SetDashStyle(Qel::Shape::Render::DashSysDash);
        }
        context.currentCell->SetBorderPen(index, UniquePtr<Qel::Shape::Pen>::Adopt(std::move(copy)));
    }
}

void AddTableCell(HtmlBuildContext& context, std::unique_ptr<CZorTextObject> text,
                  const CTableCellObj::Frame& frame)
{
    auto cell = std::make_unique<CTableCellObj>(context.row, context.column, std::move(text), frame);
    if (context.cellHasBackground) {
        cell->background = context.cellBackground;
        cell->hasBackground = 1;
    }
    cell->SetCell(std::move(context.currentCell));
    context.cells.push_back(std::move(cell));
}

void GetGridSize(const HtmlBuildContext& context, int& columns, int& rows)
{
    rows = 0;
    for (const std::unique_ptr<CTableCellObj>& cell : context.cells)
        rows = std::max(rows, cell->row + 1);
    columns = 0;
    for (const std::unique_ptr<CTableCellObj>& cell : context.cells)
        if (cell->row >= 0 && cell->row < rows) columns = std::max(columns, cell->column + 1);
}

void BuildTable(HtmlBuildContext& context)
{
    if (context.cells.empty()) return;
    if (context.cells.size() == 1) {
        // A table of one cell is a text box, below what was made so far (a
        // cell left over from an earlier table has an outdated place).
        std::unique_ptr<CTableCellObj> only = TakeFirstCell(context);
        CTableCellObj::Frame frame = only->frame;
        frame.y = context.position;
        MakeTextBox(context, std::move(only->text), frame);
        return;
    }
    int columns = 0, rows = 0;
    GetGridSize(context, columns, rows);
    if (columns < 1 || rows < 1) return;
    const int fullRows = rows, fullColumns = columns;
    HtmlPasteTableBound(rows, columns);

    // A grid of equal cells, 40 mm wide and 10 mm high, whatever sizes the
    // HTML gave.
    const Qel::Shape::Transformation frame(
        Qel::Shape::OptRectF{1, 0.0f, context.position,
                             Qel::Shape::MillimetresToUnits(kColumnMillimetres) * float(columns),
                             Qel::Shape::MillimetresToUnits(kRowMillimetres) * float(rows)},
        {});
    std::unique_ptr<Qel::Shape::Table::Table> table = Qel::Shape::Table::Table::CreateSizedTable(
        uint32_t(rows), uint32_t(columns), frame, {}, {}, false, true);
    if (!table) return;
    // The cells fill the grid row by row as they were read: a cell is taken
    // only where it stands at the front of the list; one that does not
    // match stays there for the next table.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (context.cells.empty() || context.cells.front()->row != r ||
                context.cells.front()->column != c)
                continue;
            const std::unique_ptr<CTableCellObj> taken = TakeFirstCell(context);
            if (Cell* cell = table->GetCell(uint32_t(r), uint32_t(c)).Get()) FillTableCell(*cell, *taken);
        }
    // A table larger than a paste takes leaves its cells past that size out:
    // they belong to no later table.
    if (rows < fullRows || columns < fullColumns)
        context.cells.remove_if([&](const std::unique_ptr<CTableCellObj>& cell) {
            return cell->row >= rows || cell->column >= columns;
        });
    // Laid out with its texts, the rows grow to hold them: the table's frame
    // then shows where the next shape may start.
    table->GetLayout().DropCaches();
    table->GetLayout().LayoutAt(Qel::Shape::PointF{0.0f, context.position});
    table->Changed(0, true);

    std::unique_ptr<Qel::Shape::GraphicFrame> graphicFrame = Qel::Shape::GraphicFrame::CreateGraphicFrame(
        SharePtr<Qel::Shape::Form>::Adopt(std::unique_ptr<Qel::Shape::Form>(std::move(table))));
    if (!graphicFrame) return;
    SharePtr<Qel::Shape::Form> wrapped;
    std::unique_ptr<CZorShapeFactory> factory = CZorShapeFactory::Create();
    if (factory)
        factory->Wrap(wrapped, SharePtr<Qel::Shape::Form>::Adopt(
                                   std::unique_ptr<Qel::Shape::Form>(std::move(graphicFrame))));
    AddShape(context, wrapped);
}

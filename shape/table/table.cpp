/*
 * Implements the table graphic together with its cells, rows and the data record they live in. A
 * cell knows its table only through its layout pointer, which rows hand down in AttachTo; style
 * and size questions from the cell's text travel cell, layout, table, then to a style grid built
 * on demand. The whole content sits in one heap record, so copying or swapping a table replaces
 * that record, and the rows must then be attached to the layout of the table that now holds them.
 * Resizing runs through the layout, which settles the final size before the result is stored and
 * reported to the surrounding forms.
 */
#include "shape/table/table.h"

#include "shape/form/formtree.h"
#include "shape/form/holders.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/style/brush.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effect.h"
#include "shape/style/effectlist.h"
#include "shape/style/pen.h"
#include "shape/table/style/appliedstylegrid.h"
#include "shape/table/tableengine.h"
#include "shape/table/tablelayout.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

namespace Qel::Shape::Table {

using Memory::SharePtr;
using Memory::UniquePtr;

const char16_t* const kTableGraphicDataUri = u"http://schemas.openxmlformats.org/drawingml/2006/table";

namespace {

// Page units in one inch, read from the shape engine at each call, so the engine must exist before
// the first cell or table is built.
float Inch()
{
    return ShapeEngine::Instance()->unitsPerInch;
}

} // namespace

// ---- Cell ----

Cell::Cell(bool h, uint32_t rs, uint32_t gs, bool v, const UniquePtr<Brush>& f, const UniquePtr<Pen>& pen,
           bool noText)
    : gridSpan(gs), hMerge(h), rowSpan(rs), vMerge(v), fill(f)
{
    // Relies on the four edges being numbered 0 to 3 without a gap; the diagonals 4 and 5 lie past
    // kPenBottom and stay empty.
    for (int i = kPenLeft; i <= kPenBottom; ++i)
        pens[size_t(i)] = pen;
    // Side insets are a tenth of an inch, top and bottom ones half that: at 72 units to the inch
    // this gives 7.2 and 3.6.
    margins = {Inch() * 0.1f, Inch() * 0.05f, Inch() * 0.1f, Inch() * 0.05f};
    // Comes last so that the factory receives a cell whose spans, fill, pens and margins are set.
    // The layout pointer is still null here, so a style query made on the cell at this point finds
    // no table.
    if (!noText) contents = TableEngine::Instance()->CreateCellContents(*this);
}

// The text is left out of the initialiser list because it needs cloning, not sharing. The layout
// pointer is copied as it stands, so the copy names the source's table until AttachTo is called on
// a row holding it.
Cell::Cell(const Cell& other)
    : ContentsSite(other), gridSpan(other.gridSpan), hMerge(other.hMerge), rowSpan(other.rowSpan),
      vMerge(other.vMerge), fill(other.fill), pens(other.pens), margins(other.margins),
      verticalText(other.verticalText), anchor(other.anchor), anchorCentered(other.anchorCentered),
      horizontalOverflow(other.horizontalOverflow), contentSize(other.contentSize), layout(other.layout),
      kept(other.kept)
{
    if (other.contents.Get()) {
        // The clone must be told its new host, so that what it asks about frame, font or
        // background is answered by this cell. Clone may yield nothing, hence the second check.
        contents = SharePtr<Contents>::Adopt(other.contents->Clone());
        if (contents.Get()) contents->SetHost(this);
    }
}

Cell::~Cell()
{
    // The text must not outlive its host with a pointer to it.
    if (contents.Get() && contents.GetRefCount() > 1) contents->SetHost(nullptr);
}

// Mind the argument order: gridSpan comes first here but third in the constructor. Numbers and
// bools convert silently into each other, so a swapped pair would still compile.
std::unique_ptr<Cell> Cell::Create(uint32_t gridSpan, bool hMerge, uint32_t rowSpan, bool vMerge,
                                   const UniquePtr<Brush>& fill, const UniquePtr<Pen>& pen, bool noText)
{
    return std::make_unique<Cell>(hMerge, rowSpan, gridSpan, vMerge, fill, pen, noText);
}

// Text is compared by object, not by wording, and the layout by address. A copied cell with text
// holds a clone and so differs from its source. The kept markup takes no part.
bool Cell::operator==(const Cell& other) const
{
    if (this == &other) return true;
    for (size_t i = 0; i < pens.size(); ++i)
        if (!UniquePtr<Pen>::Equals(pens[i], other.pens[i].Get())) return false;
    return margins == other.margins && verticalText == other.verticalText && anchor == other.anchor &&
           anchorCentered == other.anchorCentered && horizontalOverflow == other.horizontalOverflow &&
           UniquePtr<Brush>::Equals(fill, other.fill.Get()) && gridSpan == other.gridSpan &&
           hMerge == other.hMerge && rowSpan == other.rowSpan && vMerge == other.vMerge &&
           contents.Get() == other.contents.Get() && contentSize.width == other.contentSize.width &&
           contentSize.height == other.contentSize.height && layout == other.layout;
}

Table* Cell::GetTable() const
{
    return layout ? layout->GetTable() : nullptr;
}

// Looks the cell up in the layout by identity to get its row and column; a negative row means it
// was not found. The record comes from the grid the table caches, so do not hold the pointer
// across a reset of that grid.
const TableTextStyle* Cell::GetHostTextStyle() const
{
    Table* table = GetTable();
    if (!table) return nullptr;
    const std::pair<int, int> at = layout->FindCellPosition(*this);
    if (at.first < 0) return nullptr;
    return table->GetCellTextStyleGrid()->At(uint32_t(at.first), uint32_t(at.second));
}

const FontSet* Cell::GetHostFont() const
{
    const TableTextStyle* style = GetHostTextStyle();
    return style ? style->GetFont().Get() : nullptr;
}

const FontRef* Cell::GetHostFontRef() const
{
    const TableTextStyle* style = GetHostTextStyle();
    return style ? style->GetFontRef().Get() : nullptr;
}

const Color* Cell::GetHostTextColor() const
{
    const TableTextStyle* style = GetHostTextStyle();
    return style ? style->GetColor().Get() : nullptr;
}

int32_t Cell::GetHostBold() const
{
    const TableTextStyle* style = GetHostTextStyle();
    return style ? style->GetBold() : 0;
}

int32_t Cell::GetHostItalic() const
{
    const TableTextStyle* style = GetHostTextStyle();
    return style ? style->GetItalic() : 0;
}

BlackWhiteMode Cell::GetBlackWhiteMode(int context) const
{
    const Table* table = GetTable();
    return table ? table->GetBlackWhiteMode(context) : BlackWhiteColor;
}

// Takes the size the text asks for and picks the cheapest answer: nothing, a relayout of this
// cell's area when the height alone changed, or a relayout of the table when the width changed. A
// detached cell ignores the request.
void Cell::FitFrameToContents(const OptRectF& rect)
{
    Table* table = GetTable();
    if (!table) return;
    const SizeF asked{rect.width, rect.height};
    if (asked.width == contentSize.width && asked.height == contentSize.height) return;
    const OptRectF own = layout->GetRectOfCell(*this);
    // Past the check above, an equal height means that the width differs. If the cell is already
    // wider than asked, the text fits and no column has to move.
    if (asked.height == contentSize.height && own.width > asked.width) return;
    // Declared outside the branches so that it stays in force until the relayout in either of them
    // has returned.
    LockGuard unlock(*table);
    if (asked.width != contentSize.width) {
        if (asked.width > contentSize.width) {
            const std::pair<int, int> at = layout->FindCellPosition(*this);
            const CellArea area = table->GetCellSpan(uint32_t(at.first), uint32_t(at.second));
            const std::vector<float>& grid = table->GetData().grid;
            float total = 0.0f;
            for (uint32_t c = area.firstColumn; c <= area.lastColumn && c < grid.size(); ++c)
                total += grid[c];
            // The first column takes up the whole difference and the other spanned columns keep
            // their widths. With columns of 50 and 30 and 100 asked, the first becomes 100 - (80 -
            // 50) = 70, and 70 + 30 gives the 100.
            layout->SetColumnWidth(area.firstColumn, asked.width - (total - grid[area.firstColumn]));
        }
        contentSize = asked;
        UpdateTableLayout(*table);
    } else {
        contentSize = asked;
        RelayoutCellArea(*this);
    }
}

// A cell covered by a merge has no rectangle of its own to offer, so it is treated like a detached
// one and gets an unrotated square of one inch at the origin.
void Cell::GetWorldTransform(Transformation& out) const
{
    if (layout && !IsMergeContinuation()) {
        out = Transformation(0, layout->GetRectOfCell(*this), Util::Degree(0));
        return;
    }
    out = Transformation(0, OptRectF{1, 0, 0, Inch(), Inch()}, Util::Degree(0));
}

UniquePtr<Pen> Cell::GetBorderPen(int index) const
{
    if (index < 0 || index >= kCellPenCount) return {};
    return pens[size_t(index)];
}

void Cell::SetBorderPen(int index, UniquePtr<Pen> pen)
{
    if (index < 0 || index >= kCellPenCount) return;
    pens[size_t(index)] = pen;
}

void Cell::GetTextRect(OptRectF& out)
{
    out = layout ? layout->GetRectOfCell(*this) : OptRectF{};
}

// Takes ownership of the text; a null value leaves the cell without any. The host is set here so
// that callers need not do it.
void Cell::SetContents(std::unique_ptr<Contents> value)
{
    contents = SharePtr<Contents>::Adopt(std::move(value));
    if (contents.Get()) contents->SetHost(this);
}

int Cell::GetFontReference() const
{
    const FontRef* ref = GetHostFontRef();
    return ref ? ref->idx : 0;
}

// The result is cleared first, so each early return means that no background is known. The local
// grid handle keeps the grid alive while the brush taken from it is read.
void Cell::GetContentsBackground(OptionalColor& out, const Theme* theme)
{
    out = OptionalColor{};
    Table* table = GetTable();
    if (!table) return;
    const std::pair<int, int> at = layout->FindCellPosition(*this);
    if (at.first < 0) return;
    const SharePtr<AppliedStyleGrid> grid = table->GetAppliedStyleGrid(theme);
    const Brush* brush = grid->GetCellFill(uint32_t(at.first), uint32_t(at.second)).Get();
    if (brush) out = brush->GetRepresentativeColor();
}

// Adds up the stored heights over the merged area, last row included: rows of 20 and 30 give 50. A
// detached cell answers 0, but one that has a table and is not found in its layout throws.
float Cell::GetFrameHeight() const
{
    Table* table = GetTable();
    if (!table) return 0.0f;
    const std::pair<int, int> at = layout->FindCellPosition(*this);
    if (at.first < 0) throw std::out_of_range("GetCellRange");
    const CellArea area = table->GetCellSpan(uint32_t(at.first), uint32_t(at.second));
    float height = 0.0f;
    for (uint32_t r = area.firstRow; r <= area.lastRow; ++r)
        height += table->GetRow(r)->height;
    return height;
}

// A detached cell answers true, although FitFrameToContents then does nothing, since there is no
// table whose lock could forbid it.
bool Cell::CanFitFrameToContents() const
{
    const Table* table = GetTable();
    return !table || !table->IsLocked(LockNoResize);
}

// Looks at the table's own effects and not at those of its style. Each missing link on the way
// gives 1, fully opaque; the cast passes an empty search result through as null, so one check at
// the end is enough.
float Cell::GetContentsAlpha(const Theme*)
{
    const Table* table = GetTable();
    const Effects* effects = table ? table->GetOwnEffects().Get() : nullptr;
    if (!effects) return 1.0f;
    const SharePtr<Effect> effect = effects->Find(EffectType::AlphaModFix);
    const auto* alpha = dynamic_cast<const AlphaModFix*>(effect.Get());
    return alpha ? alpha->GetAmount() : 1.0f;
}

// ---- TableRow ----

TableRow::TableRow(float h, const std::vector<CellPtr>& source) : height(h < 0 ? 0.0f : h)
{
    // Skipped handles leave no gap: of three handles with an empty one in the middle, the third
    // ends at index 1. Callers that need one cell per grid column must pass full handles.
    for (const CellPtr& cell : source)
        if (cell.Get()) cells.push_back(cell);
}

TableRow::~TableRow() = default;

std::unique_ptr<TableRow> TableRow::Create(float height, const std::vector<CellPtr>& cells)
{
    return std::make_unique<TableRow>(height, cells);
}

// Starts from an empty cell list because the constructor would share the cells instead of cloning
// them. Row and cells still point at the source's layout, so the clone needs AttachTo before it
// serves another table.
std::unique_ptr<TableRow> TableRow::Clone() const
{
    auto row = std::make_unique<TableRow>(height, std::vector<CellPtr>());
    row->layout = layout;
    row->kept = kept;
    for (const CellPtr& cell : cells)
        row->cells.push_back(CellPtr::Adopt(std::make_unique<Cell>(*cell)));
    return row;
}

const CellPtr& TableRow::GetCell(size_t index) const
{
    if (index >= cells.size()) throw std::out_of_range("GetAt");
    return cells[index];
}

// Neither this nor InsertCell touches the cell's layout pointer. A cell new to the table finds it
// only after AttachTo has run on the row.
void TableRow::SetCell(size_t index, const CellPtr& cell)
{
    if (index >= cells.size()) throw std::out_of_range("SetAt");
    cells[index] = cell;
}

void TableRow::InsertCell(size_t index, const CellPtr& cell)
{
    cells.insert(cells.begin() + ptrdiff_t(std::min(index, cells.size())), cell);
}

CellPtr TableRow::RemoveCell(size_t index)
{
    if (index >= cells.size()) throw std::out_of_range("Remove");
    // A share is taken before the erase, which could otherwise destroy the cell along with its
    // slot.
    CellPtr cell = cells[index];
    cells.erase(cells.begin() + ptrdiff_t(index));
    return cell;
}

void TableRow::AttachTo(TableLayout* l)
{
    layout = l;
    // The constructor filters empty handles but SetCell and InsertCell do not, so the check is
    // needed. Passing a null layout detaches the row and its cells.
    for (const CellPtr& cell : cells)
        if (cell.Get()) cell->layout = l;
}

// ---- TableData ----

TableData::TableData() : graphicDataUri(kTableGraphicDataUri)
{
    rows.reserve(20);
}

// The owner pointer and id are copied too, so the copy names the same owner without having been
// added to it. The cloned rows keep the source's layout pointers, which the Table copy constructor
// then replaces.
TableData::TableData(const TableData& other)
    : locks(other.locks), id(other.id), hidden(other.hidden), name(other.name),
      description(other.description), owner(other.owner), transformation(other.transformation),
      styleSettings(other.styleSettings), ownFill(other.ownFill), ownEffects(other.ownEffects),
      grid(other.grid), gridKept(other.gridKept), selection(other.selection), active(other.active),
      graphicDataUri(other.graphicDataUri), kept(other.kept)
{
    // Capacity does not come along with a copied vector. Reserving at least the source's row count
    // means that the loop below does not reallocate: 35 rows reserve 35, 3 rows reserve 20.
    rows.reserve(std::max<size_t>(20, other.rows.size()));
    for (const TableRowPtr& row : other.rows)
        rows.push_back(TableRowPtr::Adopt(row->Clone()));
}

TableData::~TableData() = default;

// The owner and the kept markup are left out, so tables in different places can compare equal in
// this respect. Sizes are checked before the cell loop, which indexes both rows with the same c.
bool TableData::operator==(const TableData& o) const
{
    if (locks != o.locks || id != o.id || hidden != o.hidden) return false;
    if (!(name == o.name) || !(description == o.description)) return false;
    if (transformation != o.transformation || styleSettings != o.styleSettings) return false;
    if (!UniquePtr<Brush>::Equals(ownFill, o.ownFill.Get())) return false;
    if (!UniquePtr<Effects>::Equals(ownEffects, o.ownEffects.Get())) return false;
    if (grid != o.grid || rows.size() != o.rows.size()) return false;
    for (size_t r = 0; r < rows.size(); ++r) {
        const TableRow& a = *rows[r];
        const TableRow& b = *o.rows[r];
        if (a.height != b.height || a.cells.size() != b.cells.size()) return false;
        // A cell shared by both sides is accepted at once; the field comparison runs for distinct
        // objects.
        for (size_t c = 0; c < a.cells.size(); ++c)
            if (a.cells[c].Get() != b.cells[c].Get() && !(*a.cells[c] == *b.cells[c])) return false;
    }
    if (!(graphicDataUri == o.graphicDataUri)) return false;
    return !(selection != o.selection) && active == o.active;
}

// ---- Table ----

Table::Table() : m_data(std::make_unique<TableData>())
{
    // Gives the new table a starting frame of one inch square before the layout, which works on
    // this data, is created and run.
    m_data->transformation = Transformation(0, OptRectF{1, 0, 0, Inch(), Inch()}, Util::Degree(0));
    m_layout = SharePtr<TableLayout>::Adopt(std::make_unique<TableLayout>(this));
    m_layout->LayoutAt(PointF{0, 0});
}

Table::Table(uint32_t rows, uint32_t columns, const Transformation& frame, const UniquePtr<Brush>& fill,
             const UniquePtr<Pen>& pen, bool noText, bool layoutNow)
    : m_data(std::make_unique<TableData>())
{
    m_data->transformation = frame;
    m_layout = SharePtr<TableLayout>::Adopt(std::make_unique<TableLayout>(this));
    const float minimum = TableLayout::ColumnMinimum(false);
    // The division is not reached for zero columns, nor the one for row heights for zero rows. A
    // frame 100 wide with 4 columns gives 25 each; where the minimum is larger it wins, and the
    // grid ends up wider than the frame.
    for (uint32_t c = 0; c < columns; ++c)
        m_data->grid.push_back(std::max(frame.frame.width / float(columns), minimum));
    for (uint32_t r = 0; r < rows; ++r) {
        std::vector<CellPtr> cells;
        for (uint32_t c = 0; c < columns; ++c)
            cells.push_back(CellPtr::Adopt(Cell::Create(1, false, 1, false, fill, pen, noText)));
        // Rows go in through the layout and not straight into the data, so the layout must exist
        // and the grid be filled by now.
        m_layout->AppendRow(TableRowPtr::Adopt(TableRow::Create(frame.frame.height / float(rows), cells)));
    }
    if (layoutNow) m_layout->LayoutAt(PointF{frame.frame.x, frame.frame.y});
}

Table::Table(const Table& other) : Graphic(other), m_data(std::make_unique<TableData>(*other.m_data))
{
    // A layout belongs to one table, so the copy gets its own. AttachRows has to follow, as the
    // cloned rows still point at the source's layout.
    m_layout = SharePtr<TableLayout>::Adopt(std::make_unique<TableLayout>(this));
    AttachRows();
}

Table::~Table()
{
    m_renderCache.Clear();
    // The layout was built with a pointer to this table, so it and the style grids are let go
    // while the rows and grid widths still exist; the data goes last.
    m_layout.Release();
    m_textStyleGrid.Release();
    m_styleGrid.Release();
    m_data.reset();
}

std::unique_ptr<Table> Table::CreateTable()
{
    return std::make_unique<Table>();
}

std::unique_ptr<Table> Table::CreateSizedTable(uint32_t rows, uint32_t columns, const Transformation& frame,
                                               const UniquePtr<Brush>& fill, const UniquePtr<Pen>& pen,
                                               bool noText, bool layoutNow)
{
    return std::make_unique<Table>(rows, columns, frame, fill, pen, noText, layoutNow);
}

// Needed whenever this table receives rows from another record or gets a new layout, because cells
// find their table through this pointer alone.
void Table::AttachRows()
{
    for (const TableRowPtr& row : m_data->rows)
        row->AttachTo(m_layout.Get());
}

BlackWhiteMode Table::GetBlackWhiteMode(int context) const
{
    if (context == BlackWhiteContextGray) return BlackWhiteBlackGray;
    if (context == BlackWhiteContextBlackWhite) return BlackWhiteBlackWhite;
    return BlackWhiteColor;
}

// The inner frame has the table's own size with its corner at the origin, so inner and outer sizes
// agree. An invalid frame is passed on unchanged.
void Table::GetChildFrame(OptRectF& out) const
{
    out = m_data->transformation.frame;
    if (out.valid) out.x = out.y = 0;
}

bool Table::Equals(const Form& other) const
{
    // The exact type match is what makes the static_cast below valid.
    if (typeid(*this) != typeid(other)) return false;
    const TableData& o = *static_cast<const Table&>(other).m_data;
    return m_data.get() == &o || *m_data == o;
}

std::unique_ptr<Form> Table::Clone() const
{
    return std::make_unique<Table>(*this);
}

namespace {

// These locks read as set for every table whatever the data holds, and SetLocked ignores attempts
// to change them.
bool IsFixedTableLock(unsigned index)
{
    switch (index) {
    case LockNoAdjustHandles:
    case LockNoChangeArrowheads:
    case LockNoRot:
    case LockNoChangeShapeType:
    case LockNoEditPoints:
    case LockNoTextEdit:
    case LockNoUngrp:
    case LockNoCrop:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Table::IsLocked(unsigned index) const
{
    // Answered before the stored flags are consulted, so a stored value cannot lift a fixed lock.
    // Indexes from LockIndexLimit up read as unlocked, and SetLocked drops them.
    if (IsFixedTableLock(index)) return true;
    if (index == 14 || index >= LockIndexLimit) return false;
    return m_data->locks.Get(index);
}

void Table::SetLocked(unsigned index, bool value)
{
    if (IsFixedTableLock(index) || index >= LockIndexLimit) return;
    m_data->locks.Set(index, value);
}

// A made-up name is stored, not just returned, so it stays the same if the id changes later. Since
// names are compared, reading one can alter the result of Equals.
const CQelStringW& Table::GetName()
{
    if (m_data->name.IsEmpty())
        m_data->name = MakeDefaultFormName(TableEngine::Instance()->GetDefaultTableName(), *this);
    return m_data->name;
}

bool Table::HitTest(Surface&, const PointF& point, bool)
{
    // The layout can change the table's size, so it must be current before the frame is read.
    EnsureTableLaidOut(*this);
    // Normalised so that the comparisons below can count on width and height not being negative.
    // The edges belong to the table: x 10 and width 50 hit from 10 to 60. Unfilled cells count as
    // hit too.
    const OptRectF frame = ::Qel::Shape::GetWorldTransform(*this).frame.Normalized();
    return frame.valid && point.x >= frame.x && point.x <= frame.x + frame.width && point.y >= frame.y &&
           point.y <= frame.y + frame.height;
}

void Table::Changed(int, bool dropAll)
{
    if (dropAll) {
        m_renderCache.Clear();
    } else {
        // A move keeps the table's image, which does not depend on the position.
        Render::CachedRenderImagePtr image = m_renderCache.GetBaseImage();
        // Clearing drops the image as well, which is why it was taken out first and is put back
        // afterwards.
        m_renderCache.Clear();
        m_renderCache.baseImage = image;
    }
    if (m_data->owner) m_data->owner->Changed(1, true);
}

// Everything in the record changes sides, owner and placement included. The rows then point at the
// wrong layout, so both tables attach theirs again before the caches computed from the old data
// are dropped. A graphic of another type is left alone.
void Table::SwapData(Graphic& other)
{
    if (typeid(other) != typeid(*this)) return;
    Table& table = static_cast<Table&>(other);
    std::swap(m_data, table.m_data);
    AttachRows();
    table.AttachRows();
    for (Table* t : {this, &table}) {
        t->ResetStyleGrids();
        t->m_layout->DropCaches();
        t->m_renderCache.Clear();
    }
}

void Table::SetSelectionActive(bool active)
{
    m_data->active = active;
    if (!active) m_data->selection = CellSelection{};
}

void Table::SetCellSelection(const CellSelection& selection)
{
    m_data->selection = selection;
    // A table without an owner merely records the selection; with one, the cached image is dropped
    // as well.
    if (m_data->owner) Changed(0, true);
}

CellPtr Table::GetCell(uint32_t row, uint32_t column) const
{
    return GetRow(row)->GetCell(column);
}

const Cell& Table::CellAt(uint32_t row, uint32_t column) const
{
    return *GetRow(row)->GetCell(column);
}

const TableRowPtr& Table::GetRow(uint32_t row) const
{
    if (row >= m_data->rows.size()) throw std::out_of_range("GetAt");
    return m_data->rows[row];
}

void Table::SetOwnFill(const UniquePtr<Brush>& fill)
{
    m_data->ownFill = fill;
    Changed(0, true);
}

void Table::SetOwnEffects(const UniquePtr<Effects>& effects)
{
    m_data->ownEffects = effects;
    Changed(0, true);
}

UniquePtr<Brush> Table::GetBackgroundFill(const Theme* theme) const
{
    // Any own brush wins over the style, even one that paints nothing; the style is asked only
    // when the handle is empty.
    if (m_data->ownFill.Get()) return m_data->ownFill;
    return m_data->styleSettings.GetBackgroundFill(theme);
}

UniquePtr<Effects> Table::GetBackgroundEffect(const Theme* theme) const
{
    if (m_data->ownEffects.Get()) return m_data->ownEffects;
    return m_data->styleSettings.GetBackgroundEffect(theme);
}

SharePtr<AppliedStyleGrid> Table::GetAppliedStyleGrid(const Theme* theme)
{
    // One grid is kept at a time, so alternating between two themes rebuilds it on each switch.
    // Themes are told apart by address, and the grid's size is fixed when it is built; a changed
    // theme or row count therefore calls for ResetAppliedStyleGrid.
    if (!m_styleGrid.Get() || m_styleGridTheme != theme) {
        m_styleGrid = AppliedStyleGrid::Create(*this, GetRowCount(), GetColumnCount(), theme);
        m_styleGridTheme = theme;
    }
    return m_styleGrid;
}

SharePtr<CellTextStyleGrid> Table::GetCellTextStyleGrid()
{
    if (!m_textStyleGrid.Get())
        m_textStyleGrid = CellTextStyleGrid::Create(*this, GetRowCount(), GetColumnCount());
    return m_textStyleGrid;
}

void Table::ResetAppliedStyleGrid()
{
    m_styleGrid.Release();
    m_styleGridTheme = nullptr;
}

void Table::ResetCellTextStyleGrid()
{
    m_textStyleGrid.Release();
}

void Table::ResetStyleGrids()
{
    ResetAppliedStyleGrid();
    ResetCellTextStyleGrid();
}

// The request is turned into page terms, fitted by the layout, given the size the layout arrived
// at, turned back into the owner's terms and then stored under the locks.
void Table::SetTransform(const Transformation& requested)
{
    TableData& data = *m_data;
    const Transformation& current = data.transformation;
    // Worked out before anything below can alter the current placement. Sizes and rotation must
    // match exactly; a changed flip alone still counts as a move.
    const bool pureMove = requested.frame.width == current.frame.width &&
                          requested.frame.height == current.frame.height &&
                          float(requested.rotation) == float(current.rotation);
    // The request in page terms, flips undone.
    Transformation world = requested;
    if (Form* owner = data.owner) {
        const Transformation G = ::Qel::Shape::GetWorldTransform(*owner);
        OptRectF Gc;
        owner->GetChildFrame(Gc);
        // An empty child extent stands for the owner's own size, which amounts to a scale of 1 in
        // that direction instead of a division by zero.
        if (Gc.width == 0) Gc.width = G.frame.width;
        if (Gc.height == 0) Gc.height = G.frame.height;
        OptRectF K = requested.frame;
        K.x = K.y = 0;
        world = ChildToWorldTransform(G, Gc, requested, K);
    }
    world.frame = world.frame.Normalized();
    m_layout->FitToFrame(world.frame, pureMove);

    // Rotation is dropped and the laid-out totals replace the requested size: if 200 was asked and
    // the rows come to 240, the table ends 240 high.
    Transformation result(requested.flags, world.frame, Util::Degree(0));
    result.frame.width = m_layout->GetTotalWidth();
    result.frame.height = m_layout->GetTotalHeight();
    if (Form* owner = data.owner) {
        // The owner's frames are read again, since the layout has run in between, and the way back
        // should use their present values.
        const Transformation G = ::Qel::Shape::GetWorldTransform(*owner);
        OptRectF Gc;
        owner->GetChildFrame(Gc);
        if (Gc.width == 0) Gc.width = G.frame.width;
        if (Gc.height == 0) Gc.height = G.frame.height;
        result = WorldToChildTransform(G, data.transformation, Gc, result);
    }
    // Nothing else in this method assigns the table's placement, so the result takes effect
    // through this call.
    ApplyTransformLocks(*this, data.transformation, result);
    // Edges computed for the old placement no longer hold, even after a pure move.
    m_layout->DropColumnEdges();
    m_layout->DropRowEdges();
    if (Form* owner = data.owner) {
        // The change is reported at the root and not just to the direct owner, and the groups are
        // then refitted to the table's new size. A pure move passes false, so cached images may
        // stay.
        Form& root = FindRootForm(*owner);
        root.Changed(0, !pureMove);
        FitGroupToChildren(root);
    } else {
        Changed(0, !pureMove);
    }
}

// ---- Merges ----

namespace {

// One direction of the normalisation: along each line the spans are clipped
// to the line, every other cell loses its merge flag, and the cells a span
// covers continue it and take the origin's span and flag of the other
// direction.
template <class At>
void NormalizeSpans(uint32_t lines, uint32_t length, At at, uint32_t Cell::*span, bool Cell::*merge,
                    uint32_t Cell::*otherSpan, bool Cell::*otherMerge)
{
    for (uint32_t i = 0; i < lines; ++i) {
        for (uint32_t j = 0; j < length;) {
            Cell& origin = at(i, j);
            uint32_t n = origin.*span;
            // A span of 0 is handled like 1: the cell stands alone.
            if (n < 2) {
                origin.*merge = false;
                ++j;
                continue;
            }
            // Since j is below length, n is at least 1 here and the loop moves on. In a line of 4,
            // a span of 5 at position 2 is cut to 2 and covers position 3.
            n = std::min(n, length - j);
            origin.*span = std::max<uint32_t>(n, 1);
            for (uint32_t k = j + 1; k < j + n; ++k) {
                Cell& covered = at(i, k);
                // Whatever span the covered cell had is overwritten, and the jump by n below keeps
                // it from being taken for an origin.
                covered.*span = 1;
                covered.*merge = true;
                // Passing on the other direction's span lets the later column pass see the same
                // height in each column of a merged block.
                covered.*otherSpan = std::max<uint32_t>(origin.*otherSpan, 1);
                covered.*otherMerge = origin.*otherMerge;
            }
            j += n;
        }
    }
}

} // namespace

// The row pass must come first. For a block of 2 by 2, it marks the top right cell hMerge and
// gives it the origin's rowSpan of 2; the column pass then finds that span in both columns and
// marks both lower cells vMerge, the right one taking over hMerge too.
void NormalizeTableMerges(Table& table)
{
    const uint32_t rows = table.GetRowCount(), columns = table.GetColumnCount();
    NormalizeSpans(
        rows, columns, [&table](uint32_t r, uint32_t c) -> Cell& { return *table.GetCell(r, c); },
        &Cell::gridSpan, &Cell::hMerge, &Cell::rowSpan, &Cell::vMerge);
    // A line is a column here, so the lambda takes the column first. The returned reference stays
    // valid after GetCell's temporary handle is gone, because the row holds its own share.
    NormalizeSpans(
        columns, rows, [&table](uint32_t c, uint32_t r) -> Cell& { return *table.GetCell(r, c); },
        &Cell::rowSpan, &Cell::vMerge, &Cell::gridSpan, &Cell::hMerge);
}

Table* TableFromForm(Form* form)
{
    // Must precede the typeid below, which throws when given a dereferenced null pointer.
    if (!form) return nullptr;
    // No class derives from a table: a form is one when its type is.
    if (typeid(*form) == typeid(Table)) return static_cast<Table*>(form);
    return TableFromGraphicFrame(form);
}

Table* TableFromGraphicFrame(Form* form)
{
    GraphicFrame* frame = GraphicFrameHolder(form).Get();
    if (!frame) return nullptr;
    // A frame can hold other kinds of graphic or none; the cast turns both cases into null.
    return dynamic_cast<Table*>(frame->GetGraphic().Get());
}

} // namespace Qel::Shape::Table

// Qel::Shape::Table::Table: a table on a slide, a graphic of the shape
// library framed by a graphic frame. Its data (TableData) is everything that
// is saved, copied and compared: placement, style settings, own background,
// grid column widths and rows of cells. Every row holds one cell per grid
// column; a merged cell covers a rectangle of positions whose first position
// holds the real cell (spans, fill, pens, text) and whose other positions
// hold continuation cells marked with a merge flag. The effective look of
// the cells comes from the style grids, their placement from the layout;
// both are caches the table drops whenever its data changes.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "foundation/string/qelstring.h"
#include "shape/core/flag.h"
#include "shape/core/keptmarkup.h"
#include "shape/core/optrect.h"
#include "shape/editor/editablegraphic.h"
#include "shape/form/contents.h"
#include "shape/form/graphicframe.h"
#include "shape/style/renderpipeline.h"
#include "shape/style/transformation.h"
#include "shape/table/style/tablestylesettings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qel::Shape {
class Brush;
class EditorViewSite;
class Effects;
class Pen;
class Theme;
struct OptionalColor;
} // namespace Qel::Shape

namespace Qel::Shape::Table {

class AppliedStyleGrid;
class CellTextStyleGrid;
class Table;
class TableEditor;
class TableLayout;
class TableRow;

// The pens of a cell: the four edges and the two diagonals.
enum CellPenIndex : int
{
    kPenLeft = 0,
    kPenTop = 1,
    kPenRight = 2,
    kPenBottom = 3,
    kPenTlToBr = 4,
    kPenBlToTr = 5,
    kCellPenCount = 6,
};

// Text body codes of a cell: the vertical text type and the anchor.
enum CellTextCode : int32_t
{
    kCellTextVerticalEastAsian = 0,
    kCellTextHorizontal = 1,
    kCellTextVertical270 = 4, // the file's other kinds keep their codes 2 to 6
    kCellTextWordArt = 5,     // stacked letters, lines following rightwards
    kCellTextWordArtRtl = 6,  // stacked letters, lines following leftwards
    kCellAnchorBottom = 0,
    kCellAnchorCenter = 1,
    kCellAnchorDistributed = 2,
    kCellAnchorJustified = 3,
    kCellAnchorTop = 4,
};

// The rectangle of positions one merged cell covers (last values inclusive).
struct CellArea
{
    uint32_t firstColumn = 0;
    uint32_t firstRow = 0;
    uint32_t lastColumn = 0;
    uint32_t lastRow = 0;

    bool operator==(const CellArea& o) const
    {
        return firstColumn == o.firstColumn && firstRow == o.firstRow && lastColumn == o.lastColumn &&
               lastRow == o.lastRow;
    }
};

// A range of positions between two corners given in either order; the
// current corner's cell carries the selection marker.
struct CellSelection
{
    bool valid = false;
    uint32_t anchorRow = 0;
    uint32_t anchorColumn = 0;
    uint32_t currentRow = 0;
    uint32_t currentColumn = 0;
    bool marker = true;

    // A valid range from the anchor to the current corner.
    static CellSelection Between(uint32_t anchorRow, uint32_t anchorColumn, uint32_t currentRow,
                                 uint32_t currentColumn)
    {
        CellSelection s;
        s.valid = true;
        s.anchorRow = anchorRow;
        s.anchorColumn = anchorColumn;
        s.currentRow = currentRow;
        s.currentColumn = currentColumn;
        return s;
    }

    uint32_t FirstRow() const { return anchorRow < currentRow ? anchorRow : currentRow; }
    uint32_t LastRow() const { return anchorRow < currentRow ? currentRow : anchorRow; }
    uint32_t FirstColumn() const { return anchorColumn < currentColumn ? anchorColumn : currentColumn; }
    uint32_t LastColumn() const { return anchorColumn < currentColumn ? currentColumn : anchorColumn; }

    // The edges the range grows to when every merged cell crossing them is
    // taken whole (outer), and the band no merged cell reaches into from
    // outside (inner). A clear range stands for the whole table.
    uint32_t OuterTopRow(const Table& table) const;
    uint32_t OuterBottomRow(const Table& table) const;
    uint32_t OuterLeftColumn(const Table& table) const;
    uint32_t OuterRightColumn(const Table& table) const;
    uint32_t InnerTopRow(const Table& table) const;
    uint32_t InnerBottomRow(const Table& table) const;
    uint32_t InnerLeftColumn(const Table& table) const;
    uint32_t InnerRightColumn(const Table& table) const;
    // At least two cells stacked (side by side) in the inner left column (top row).
    bool HasInnerHorizontalLine(const Table& table) const;
    bool HasInnerVerticalLine(const Table& table) const;
    // No merged cell crosses the range's edges.
    bool HasStraightEdges(const Table& table) const;
    // The position lies in the area of a cell the range visits.
    bool Covers(const Table& table, uint32_t row, uint32_t column) const;
    // Grows the range to include the area; the corners keep their roles.
    void ExtendToArea(const CellArea& area);
    // The union of the rectangles of the range's cells on the page.
    OptRectF GetBounds(Table& table) const;

    // The valid flags differ, or both are set and a corner differs.
    bool operator!=(const CellSelection& other) const;
    bool operator==(const CellSelection& other) const { return !(*this != other); }
};

// One cell: spans and merge flags, its own fill and pens (empty: the table
// style's apply), text margins and body codes, and its text.
class Cell final : public ContentsSite
{
public:
    // The four edges share the pen, the diagonals are empty; the text comes
    // from the table engine's contents factory unless noText is set.
    Cell(bool hMerge, uint32_t rowSpan, uint32_t gridSpan, bool vMerge, const Memory::UniquePtr<Brush>& fill,
         const Memory::UniquePtr<Pen>& pen, bool noText);
    // Copies every field; the text is cloned and hosted by the copy.
    Cell(const Cell& other);
    Cell& operator=(const Cell&) = delete;
    ~Cell();

    [[nodiscard]] static std::unique_ptr<Cell> Create(uint32_t gridSpan, bool hMerge, uint32_t rowSpan,
                                                      bool vMerge, const Memory::UniquePtr<Brush>& fill,
                                                      const Memory::UniquePtr<Pen>& pen, bool noText);

    // Equal pens, margins, codes, fill, spans and flags, the same text object,
    // content size and layout.
    bool operator==(const Cell& other) const;

    // Attached to a table (its row joined one).
    bool IsAttached() const { return layout != nullptr; }
    bool IsMergeContinuation() const { return hMerge || vMerge; }
    bool HasText() const { return contents.Get() != nullptr; }
    // The table's text style record of the cell's position; null when
    // detached or when no style part gives one.
    const TableTextStyle* GetHostTextStyle() const;
    // The face names, colour, bold and italic values of that record (null
    // or 0 when none).
    const FontSet* GetHostFont() const;
    const FontRef* GetHostFontRef() const;
    const Color* GetHostTextColor() const;
    int32_t GetHostBold() const;
    int32_t GetHostItalic() const;

    // ContentsSite
    BlackWhiteMode GetBlackWhiteMode(int context) const override;
    void FitFrameToContents(const OptRectF& rect) override;
    void GetWorldTransform(Transformation& out) const override;
    void GetTextRect(OptRectF& out) override;
    void GetContents(Memory::SharePtr<Contents>& out) const override { out = contents; }
    void SetContents(std::unique_ptr<Contents> contents) override;
    int GetFontReference() const override;
    int32_t GetTextDefaultFontRef() const override { return GetFontReference(); }
    int32_t GetTextDefaultColor() const override { return 0; }
    int32_t GetTextDefaultBold() const override { return GetHostBold(); }
    int32_t GetTextDefaultItalic() const override { return GetHostItalic(); }
    void GetContentsBackground(OptionalColor& out, const Theme* theme) override;
    // The stored heights of the rows the cell spans.
    float GetFrameHeight() const override;
    bool CanFitFrameToContents() const override;
    float GetContentsAlpha(const Theme* theme) override;

    // The owning table (through the layout); null when detached.
    Table* GetTable() const;

    // Pen index 0 to 5 (CellPenIndex); any other index reads empty and
    // writes nothing.
    [[nodiscard]] Memory::UniquePtr<Pen> GetBorderPen(int index) const;
    void SetBorderPen(int index, Memory::UniquePtr<Pen> pen);
    [[nodiscard]] Memory::UniquePtr<Brush> GetFill() const { return fill; }
    void SetFill(const Memory::UniquePtr<Brush>& brush) { fill = brush; }

    uint32_t gridSpan = 1;
    bool hMerge = false;
    uint32_t rowSpan = 1;
    bool vMerge = false;
    Memory::UniquePtr<Brush> fill;
    std::array<Memory::UniquePtr<Pen>, kCellPenCount> pens;
    // Left, top, right, bottom text insets.
    std::array<float, 4> margins{};
    int32_t verticalText = kCellTextHorizontal;
    int32_t anchor = kCellAnchorTop;
    bool anchorCentered = false;
    int32_t horizontalOverflow = 0;
    Memory::SharePtr<Contents> contents;
    // The size of the frame the text was last laid out in, then the size the
    // text needs plus the margins.
    SizeF contentSize{0, 0};
    TableLayout* layout = nullptr;
    // What the file gave the cell beside these (its 3-D look, its
    // extensions), written back with it; whole copies share it.
    KeptMarkupPtr kept;
};

using CellPtr = Memory::SharePtr<Cell>;

// One row: its stored height and one cell per grid column.
class TableRow
{
public:
    // A negative height is stored as 0; empty cell handles are skipped.
    TableRow(float height, const std::vector<CellPtr>& cells);
    TableRow(const TableRow&) = delete;
    TableRow& operator=(const TableRow&) = delete;
    ~TableRow();

    [[nodiscard]] static std::unique_ptr<TableRow> Create(float height, const std::vector<CellPtr>& cells);
    // The height and layout pointer, every cell cloned.
    [[nodiscard]] std::unique_ptr<TableRow> Clone() const;

    // Out-of-range indexes throw std::out_of_range "GetAt", "SetAt", "Remove".
    const CellPtr& GetCell(size_t index) const;
    void SetCell(size_t index, const CellPtr& cell);
    // An index at or past the end appends.
    void InsertCell(size_t index, const CellPtr& cell);
    CellPtr RemoveCell(size_t index);
    size_t GetCellCount() const { return cells.size(); }
    // Points the row and every cell at the layout.
    void AttachTo(TableLayout* layout);

    float height = 0;
    std::vector<CellPtr> cells;
    TableLayout* layout = nullptr;
    // What the file gave the row beside its cells (its extensions: the row
    // id other programs give it; cells beyond the table's grid), written
    // back with it; clones share it.
    KeptMarkupPtr kept;
};

using TableRowPtr = Memory::SharePtr<TableRow>;

// Bits of the table's option flags (TableStyleSettings).
struct TableData
{
    TableData();
    TableData(const TableData& other);
    TableData& operator=(const TableData&) = delete;
    ~TableData();

    bool operator==(const TableData& other) const;

    Qel::Type::Flag locks;
    uint32_t id = 0;
    bool hidden = false;
    CQelStringW name;
    CQelStringW description;
    Form* owner = nullptr;
    Transformation transformation;
    TableStyleSettings styleSettings;
    Memory::UniquePtr<Brush> ownFill;
    Memory::UniquePtr<Effects> ownEffects;
    std::vector<float> grid;
    // What the file gave each grid column beside its width (the column ids
    // other programs give them): written back while the grid still has as
    // many columns as were read.
    std::vector<KeptMarkupPtr> gridKept;
    std::vector<TableRowPtr> rows;
    CellSelection selection;
    bool active = false;
    CQelStringW graphicDataUri;
    // What the file gave the table's properties beside the options, fill,
    // effects and style (their extensions), written back with them; copies
    // share it.
    KeptMarkupPtr kept;
};

// The DrawingML table namespace, the graphic-data uri of tables.
extern const char16_t* const kTableGraphicDataUri;

class Table final : public Graphic, public Editor::EditableGraphic
{
public:
    // No rows or columns, a 0 by 0 frame at the origin.
    Table();
    // rows x columns cells of the given fill and edge pen in the frame:
    // columns frame width / columns wide (at least 41/180 inch), rows frame
    // height / rows high; with layoutNow the table is laid out at once.
    Table(uint32_t rows, uint32_t columns, const Transformation& frame, const Memory::UniquePtr<Brush>& fill,
          const Memory::UniquePtr<Pen>& pen, bool noText, bool layoutNow);
    // A deep copy (rows, cells and texts cloned); caches start empty.
    Table(const Table& other);
    Table& operator=(const Table&) = delete;
    ~Table() override;

    [[nodiscard]] static std::unique_ptr<Table> CreateTable();
    static std::unique_ptr<Table> CreateSizedTable(uint32_t rows, uint32_t columns,
                                                   const Transformation& frame,
                                                   const Memory::UniquePtr<Brush>& fill,
                                                   const Memory::UniquePtr<Pen>& pen, bool noText,
                                                   bool layoutNow);

    // Drawable
    BlackWhiteMode GetBlackWhiteMode(int context) const override;
    void SetBlackWhiteMode(BlackWhiteMode) override {}
    void Draw(Surface& surface, const Qel::Type::Flag& flags) override;
    void GetDrawnBounds(OptRectF& out, const Theme* theme, const Qel::Type::Flag& flags) override;

    // Transformable
    void GetChildFrame(OptRectF& out) const override;
    void SetChildFrame(const OptRectF&) override {}
    const Transformation& GetTransform() const override { return m_data->transformation; }
    // A table keeps no rotation or flip and always ends at its laid-out size.
    void SetTransform(const Transformation& transformation) override;
    void SetTransformationSource(TransformationRef*) override {}

    // Form
    bool Equals(const Form& other) const override;
    [[nodiscard]] std::unique_ptr<Form> Clone() const override;
    bool IsLocked(unsigned index) const override;
    void SetLocked(unsigned index, bool value) override;
    uint32_t& GetId() override { return m_data->id; }
    void SetId(uint32_t id) override { m_data->id = id; }
    bool IsHidden() const override { return m_data->hidden; }
    void SetHidden(bool hidden) override { m_data->hidden = hidden; }
    // An empty name becomes the engine's default table name and the id - 1.
    const CQelStringW& GetName() override;
    void SetName(const CQelStringW& name) override { m_data->name = name; }
    const CQelStringW& GetDescription() const override { return m_data->description; }
    void SetDescription(const CQelStringW& text) override { m_data->description = text; }
    int GetChildCount() const override { return 0; }
    void GetChild(Memory::SharePtr<Form>& out, int) const override { out = Memory::SharePtr<Form>(); }
    void AppendChild(const Memory::SharePtr<Form>&) override {}
    void InsertChild(int, const Memory::SharePtr<Form>&) override {}
    void RemoveChild(Memory::SharePtr<Form>& out, int) override { out = Memory::SharePtr<Form>(); }
    Form* GetOwner() override { return m_data->owner; }
    const Form* GetOwner() const override { return m_data->owner; }
    void SetOwner(Form* owner) override { m_data->owner = owner; }
    // The table's locks, placement, the sizes and fills of the target range,
    // its background, options and style id merged into the bag; the import
    // takes the placement, background and a new fill of the target range.
    void ExportProperties(Property::PropertyBag& bag, const Theme* theme) override;
    void ImportProperties(Property::PropertyBag& bag, const Theme* theme) override;
    // A table makes no snapshot of its own (the frame's holds a copy).
    void CreateData(Memory::SharePtr<Data>& out, const Qel::Type::Flag&) override { out = {}; }
    // Visitors reach a table through its graphic frame.
    void Accept(Visitor&) override {}
    bool HitTestOutline(Surface&, const PointF&, float) override { return false; }
    bool HitTest(Surface& surface, const PointF& point, bool withFill) override;
    void* GetExtension() override { return nullptr; }
    // Resets the render cache (keeping the image unless dropAll) and tells
    // the owner.
    void Changed(int fromChild, bool dropAll) override;

    // Graphic: exchanges the data with another table; the other's caches
    // are emptied.
    void SwapData(Graphic& other) override;

    CQelStringW GetGraphicDataUri() const override { return m_data->graphicDataUri; }
    void SetGraphicDataUri(const CQelStringW& uri) { m_data->graphicDataUri = uri; }
    // Clearing the active flag also clears the cell selection. The shape
    // editor's selection makes a selected table active and lets it go.
    void SetSelectionActive(bool active) override;
    [[nodiscard]] std::unique_ptr<StateEditor> CreateGraphicEditor(EditorViewSite& host) override;
    // A new editor of this table in the view the host stands for; the
    // editor lives while the table is the view's edited graphic.
    [[nodiscard]] std::unique_ptr<TableEditor> CreateEditor(EditorViewSite& host);
    bool IsSelectionActive() const { return m_data->active; }
    const CellSelection& GetCellSelection() const { return m_data->selection; }
    void SetCellSelection(const CellSelection& selection);

    TableData& GetData() { return *m_data; }
    const TableData& GetData() const { return *m_data; }
    uint32_t GetRowCount() const { return uint32_t(m_data->rows.size()); }
    uint32_t GetColumnCount() const { return uint32_t(m_data->grid.size()); }
    // A share of the cell; a position outside throws std::out_of_range "GetAt".
    CellPtr GetCell(uint32_t row, uint32_t column) const;
    const Cell& CellAt(uint32_t row, uint32_t column) const;
    // Out-of-range indexes throw std::out_of_range "GetAt".
    const TableRowPtr& GetRow(uint32_t row) const;

    // The merged area holding a position (clamped into the table; an empty
    // table throws "GetAt").
    CellArea GetCellSpan(uint32_t row, uint32_t column) const;

    const Memory::UniquePtr<Brush>& GetOwnFill() const { return m_data->ownFill; }
    void SetOwnFill(const Memory::UniquePtr<Brush>& fill);
    const Memory::UniquePtr<Effects>& GetOwnEffects() const { return m_data->ownEffects; }
    void SetOwnEffects(const Memory::UniquePtr<Effects>& effects);
    // The own background fill or effects, else the table style's.
    [[nodiscard]] Memory::UniquePtr<Brush> GetBackgroundFill(const Theme* theme) const;
    Memory::UniquePtr<Effects> GetBackgroundEffect(const Theme* theme) const;

    TableStyleSettings& GetStyleSettings() { return m_data->styleSettings; }
    const TableStyleSettings& GetStyleSettings() const { return m_data->styleSettings; }

    // The style grids, built on first request after a change (and for
    // another theme than the cached grid's).
    Memory::SharePtr<AppliedStyleGrid> GetAppliedStyleGrid(const Theme* theme);
    Memory::SharePtr<CellTextStyleGrid> GetCellTextStyleGrid();
    void ResetAppliedStyleGrid();
    void ResetCellTextStyleGrid();
    // Both grids.
    void ResetStyleGrids();

    TableLayout& GetLayout() const { return *m_layout; }
    ShapeRenderCache& GetRenderCache() { return m_renderCache; }

private:
    friend class TableLayout;
    void AttachRows();

    std::unique_ptr<TableData> m_data;
    Memory::SharePtr<AppliedStyleGrid> m_styleGrid;
    const Theme* m_styleGridTheme = nullptr;
    Memory::SharePtr<CellTextStyleGrid> m_textStyleGrid;
    Memory::SharePtr<TableLayout> m_layout;
    ShapeRenderCache m_renderCache;
    SizeF m_renderCacheScale{0, 0};
    int m_renderCacheMode = -1;
};

// Rebuilds the merge flags of every cell from the spans of the origin
// cells, clipping spans to the table.
void NormalizeTableMerges(Table& table);

// The table a form is or frames; none for any other form.
Table* TableFromForm(Form* form);
// The table a graphic frame frames; none for a table itself.
Table* TableFromGraphicFrame(Form* form);

} // namespace Qel::Shape::Table

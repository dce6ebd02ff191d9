// A table's style settings: which style it uses (a private style of its own
// or a style id looked up in the table engine's list) and which of the
// style's parts are switched on (the option flags). The part code functions
// say which style part covers a cell or a grid-line segment; the settings
// resolve fills, border pens and text styles from those parts.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "platform/base/wintypes.h"
#include "shape/table/style/tablestyle.h"
#include "shape/table/style/tablestylelist.h"

#include <cstdint>
#include <memory>

namespace Qel::Shape::Table {

// Bits of the option flags.
enum TableOptionBit : unsigned
{
    kOptionRtl = 0,
    kOptionNeCell = 1,
    kOptionNwCell = 2,
    kOptionSeCell = 3,
    kOptionSwCell = 4,
    kOptionFirstRow = 5,
    kOptionLastRow = 6,
    kOptionFirstCol = 7,
    kOptionLastCol = 8,
    kOptionBandCol = 9,
    kOptionBandRow = 10,
    kOptionWholeTbl = 11,
};

// firstRow, bandRow and wholeTbl.
constexpr uint64_t kDefaultTableOptions = 0xC20;

// A grid-line segment. Vertical: column is the line index 0 to columns and
// row the row it crosses; horizontal: row is the line index 0 to rows and
// column the column it crosses. With the cell flag, row and column name a
// cell instead of a line.
struct GridLine
{
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint32_t row = 0;
    uint32_t column = 0;
    bool vertical = false;
    bool cell = false;

    uint32_t RowBefore() const;
    uint32_t ColumnBefore() const;
    uint32_t RowAfter() const;
    uint32_t ColumnAfter() const;
    uint32_t Index() const { return vertical ? column : row; }
    // The last line index of the segment's direction.
    uint32_t LastIndex() const { return vertical ? columns : rows; }
};

// The pure part code functions over a table of R rows and K columns with the
// option flags F.
struct PartCodes
{
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint64_t flags = kDefaultTableOptions;

    bool Test(unsigned bit) const { return bit < 64 && ((flags >> bit) & 1u) != 0; }
    // Part test i (1 to 11) at a cell position; 0 when the test gives none.
    LONG PartCodeForCell(uint32_t row, unsigned test, uint32_t column) const;
    // The first enabled test's code; 0 when none.
    LONG PrimaryPartCode(uint32_t row, uint32_t column) const;
    // Part test i for a segment whose winner is anchored at the position.
    LONG PartCodeForEdge(uint32_t row, unsigned test, uint32_t column, const GridLine& segment) const;
    // band1 or band2 of a column (vertical) or row index.
    LONG BandPartCode(bool columnBands, uint32_t index) const;
    // The border key a part family gives the segment; 0 when none.
    LONG EdgeBorderKind(int family, const GridLine& segment, uint32_t anchorRow, uint32_t anchorColumn,
                        bool shared) const;

private:
    bool AtActiveCorner(uint32_t row, uint32_t column) const;
};

// Codes 1 to 8 are their own family, 9 and 10 family 9, 11 and 12 family 10,
// 13 family 11.
int PartFamily(LONG code);
// The border key of a band1 part standing in for a band2 part.
LONG BandFallbackBorderKind(int family, bool vertical, uint32_t line, uint32_t last);

class TableStyleSettings
{
public:
    // No style, no id, the default options.
    TableStyleSettings();
    // The own style cloned, the id copied.
    TableStyleSettings(const TableStyleSettings& other);
    TableStyleSettings& operator=(const TableStyleSettings& other);
    ~TableStyleSettings();

    // Own styles (presence, then content), ids (presence, then the 16 bytes)
    // or option flags differ.
    bool operator!=(const TableStyleSettings& other) const;
    bool operator==(const TableStyleSettings& other) const { return !(*this != other); }

    // The own style; else none without an id; else the style of the id among
    // the document's own styles, else in the table engine's list (which
    // falls back to its default style).
    TableStylePtr GetStyle() const;
    const TableStyle* GetOwnStyle() const { return m_ownStyle.Get(); }
    // Takes the style; the id is dropped. idText: the id a file gave the own
    // style, written back as it was read (empty: the writer makes one).
    void SetOwnStyle(std::unique_ptr<TableStyle> style, const CQelStringW& idText = CQelStringW());
    const GUID* GetStyleId() const { return m_styleId.get(); }
    // Stores the id; the own style is dropped.
    void SetStyleId(const GUID& id);
    // A style id a file gave as text that is no GUID: the id stands in for it
    // (naming no style) and the text is kept to be written back as it was.
    void SetUnreadableStyleId(const GUID& id, const CQelStringW& text);
    // That text, or the id read with the own style; empty when the id is a
    // GUID of its own or an own style has none.
    const CQelStringW& GetStyleIdText() const { return m_styleIdText; }
    // The styles of the table's document, searched before the engine's list
    // (not part of the settings' value: copied, never compared).
    const TableStyleListPtr& GetDocumentStyles() const { return m_documentStyles; }
    void SetDocumentStyles(const TableStyleListPtr& styles) { m_documentStyles = styles; }

    uint64_t GetFlags() const { return m_flags; }
    bool GetFlag(unsigned bit) const { return bit < 64 && ((m_flags >> bit) & 1u) != 0; }
    // Bits below 63; the corner bits 1 to 4 follow bits 5 to 8.
    void SetFlag(unsigned bit, bool on);

    // The effective style's background fill (resolved) and effects.
    [[nodiscard]] Memory::UniquePtr<Brush> GetBackgroundFill(const Theme* theme) const;
    Memory::UniquePtr<Effects> GetBackgroundEffect(const Theme* theme) const;
    // The cell or text style of a part of the effective style; null when the
    // style, the part or the item is missing.
    const TableCellStyle* GetPartCellStyle(LONG code) const;
    const TableTextStyle* GetPartTextStyle(LONG code) const;

private:
    Memory::SharePtr<TableStyle> m_ownStyle;
    std::unique_ptr<GUID> m_styleId;
    uint64_t m_flags = kDefaultTableOptions;
    TableStyleListPtr m_documentStyles;
    CQelStringW m_styleIdText;
};

// The style application over one resolved style: fills, edge pens and text
// styles of the parts that cover cells and segments.
class StylePartResolver
{
public:
    StylePartResolver(const TableStyle* style, const PartCodes& codes, const Theme* theme);

    // The part's own fill when the code has one, else the first enabled
    // part covering the anchor with a fill; empty when none.
    [[nodiscard]] Memory::UniquePtr<Brush> ResolveFill(LONG code, uint32_t anchorRow,
                                                       uint32_t anchorColumn) const;
    // The style's pen of a segment won by a cell with the part code and
    // anchor; the default one-pixel black pen when no part gives one.
    [[nodiscard]] Memory::UniquePtr<Pen> ResolveEdgePen(LONG code, const GridLine& segment,
                                                        uint32_t anchorRow, uint32_t anchorColumn,
                                                        bool shared) const;
    // The text style of a position merged over the enabled parts, earlier
    // parts winning item by item; null when no part gives one.
    [[nodiscard]] std::unique_ptr<TableTextStyle> MergeTextStyle(uint32_t row, uint32_t column) const;

    const PartCodes& Codes() const { return m_codes; }

private:
    const CellProperty* Part(LONG code) const;
    [[nodiscard]] Memory::UniquePtr<Pen> BorderOf(LONG code, LONG key) const;
    Memory::UniquePtr<Pen> ResolveBandEdgePen(LONG code, const GridLine& segment, uint32_t anchorRow,
                                              uint32_t anchorColumn, bool shared) const;

    const TableStyle* m_style;
    PartCodes m_codes;
    const Theme* m_theme;
};

// The pen of a segment that no cell and no style part gives: solid black,
// one 96-dpi pixel wide.
[[nodiscard]] Memory::UniquePtr<Pen> DefaultGridPen();

} // namespace Qel::Shape::Table

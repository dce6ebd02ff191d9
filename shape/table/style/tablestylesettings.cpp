/*
 * Works out how a table looks from its style. The settings pick the effective style and hold the
 * option flags; PartCodes turns flags and table size into the part that covers a cell or a line
 * segment; StylePartResolver combines both into a fill, a pen or a text style. Option bits 1 to 11
 * double as the numbers of the part tests, and running them in rising order is what gives corners
 * priority over first and last rows, those over columns, then bands, then the whole table. Band 2
 * takes a side path for pens, where band 1 can stand in for it.
 */
#include "shape/table/style/tablestylesettings.h"

#include "shape/core/guidtext.h"
#include "shape/form/shapeengine.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/effectlist.h"
#include "shape/style/pen.h"
#include "shape/table/tableengine.h"

#include <algorithm>

namespace Qel::Shape::Table {

using Memory::SharePtr;
using Memory::UniquePtr;

// ---- GridLine ----

uint32_t GridLine::RowBefore() const
{
    if (!vertical && !cell) return row == 0 ? 0 : row - 1;
    return row;
}

uint32_t GridLine::ColumnBefore() const
{
    if (vertical && !cell) return column == 0 ? 0 : column - 1;
    return column;
}

uint32_t GridLine::RowAfter() const
{
    const uint32_t last = rows == 0 ? 0 : rows - 1;
    return std::min(RowBefore() + 1, last);
}

uint32_t GridLine::ColumnAfter() const
{
    const uint32_t last = columns == 0 ? 0 : columns - 1;
    return std::min(ColumnBefore() + 1, last);
}

// ---- Part codes ----

int PartFamily(LONG code)
{
    // The family of a code equals the number of the test that yields it, so EdgeBorderKind can
    // take either. An unknown code gives 0, for which EdgeBorderKind returns no border.
    if (code >= kPartNeCell && code <= kPartLastCol) return int(code);
    if (code == kPartBand1V || code == kPartBand2V) return 9;
    if (code == kPartBand1H || code == kPartBand2H) return 10;
    if (code == kPartWholeTbl) return 11;
    return 0;
}

// SetFlag derives the corner bits from the row and column bits, but flags is a plain field here,
// so the corners are tested by their own bits.
bool PartCodes::AtActiveCorner(uint32_t r, uint32_t c) const
{
    const uint32_t lastRow = rows - 1, lastColumn = columns - 1;
    return (Test(kOptionNwCell) && r == 0 && c == 0) || (Test(kOptionNeCell) && r == 0 && c == lastColumn) ||
           (Test(kOptionSwCell) && r == lastRow && c == 0) ||
           (Test(kOptionSeCell) && r == lastRow && c == lastColumn);
}

LONG PartCodes::BandPartCode(bool columnBands, uint32_t index) const
{
    // A switched-on first row or column shifts the count so that banding starts with band 1 right
    // after it. With firstRow on, row 1 gives (1 + 1) % 2 = 0, band 1, and row 2 gives band 2;
    // with it off, row 0 is band 1.
    if (columnBands) return ((index + (Test(kOptionFirstCol) ? 1 : 0)) % 2 == 0) ? kPartBand1V : kPartBand2V;
    return ((index + (Test(kOptionFirstRow) ? 1 : 0)) % 2 == 0) ? kPartBand1H : kPartBand2H;
}

LONG PartCodes::PartCodeForCell(uint32_t r, unsigned test, uint32_t c) const
{
    const uint32_t lastRow = rows - 1, lastColumn = columns - 1;
    // Tests only the position for cases 1 to 8; whether the option is on is for the caller to
    // check with Test. Only the bands look at flags themselves, because they must give way to
    // other parts.
    switch (test) {
    case 1:
        return r == 0 && c == lastColumn ? kPartNeCell : kPartNone;
    case 2:
        return r == 0 && c == 0 ? kPartNwCell : kPartNone;
    case 3:
        return r == lastRow && c == lastColumn ? kPartSeCell : kPartNone;
    case 4:
        return r == lastRow && c == 0 ? kPartSwCell : kPartNone;
    case 5:
        return r == 0 ? kPartFirstRow : kPartNone;
    case 6:
        return r == lastRow ? kPartLastRow : kPartNone;
    case 7:
        return c == 0 ? kPartFirstCol : kPartNone;
    case 8:
        return c == lastColumn ? kPartLastCol : kPartNone;
    case 9:
        // Column bands leave out the first and last column but not the first row. There the first
        // row wins only because callers run test 5 before test 9.
        if (AtActiveCorner(r, c) || (c == 0 && Test(kOptionFirstCol)) ||
            (c == lastColumn && Test(kOptionLastCol)))
            return kPartNone;
        return BandPartCode(true, c);
    case 10:
        if (AtActiveCorner(r, c) || (r == 0 && Test(kOptionFirstRow)) ||
            (r == lastRow && Test(kOptionLastRow)))
            return kPartNone;
        return BandPartCode(false, r);
    case 11:
        return kPartWholeTbl;
    default:
        return kPartNone;
    }
}

LONG PartCodes::PrimaryPartCode(uint32_t r, uint32_t c) const
{
    // With the default options, row 0 gives the first row, row 1 band 1 and row 2 band 2. Whole
    // table is reached only when the tests before it give nothing.
    for (unsigned test = 1; test <= 11; ++test) {
        if (!Test(test)) continue;
        // This works because kPartNone is 0.
        if (const LONG code = PartCodeForCell(r, test, c)) return code;
    }
    return kPartNone;
}

LONG PartCodes::PartCodeForEdge(uint32_t r, unsigned test, uint32_t c, const GridLine& segment) const
{
    const LONG code = PartCodeForCell(r, test, c);
    // Only the bands get a second chance; for the other tests the cell's answer stands.
    if (code != kPartNone || (test != 9 && test != 10)) return code;
    // Band borders reach the inner lines of first, last and corner cells,
    // but not the table's outer edges across the bands.
    const uint32_t line = segment.Index();
    if (test == 9) {
        if (segment.vertical && (line == 0 || line == columns)) return kPartNone;
        return BandPartCode(true, c);
    }
    if (!segment.vertical && (line == 0 || line == rows)) return kPartNone;
    return BandPartCode(false, r);
}

LONG PartCodes::EdgeBorderKind(int family, const GridLine& segment, uint32_t ar, uint32_t ac,
                               bool shared) const
{
    // The side is told from the line index alone: 0 is the table's near edge, LastIndex its far
    // edge, anything between is an inner line. Families 1 to 8 also require the anchor to lie in
    // the part and give no border otherwise.
    const uint32_t line = segment.Index();
    const bool first = line == 0;
    const bool far = line == segment.LastIndex();
    const bool v = segment.vertical;
    const uint32_t lastRow = rows - 1, lastColumn = columns - 1;
    switch (family) {
    case 1:
        if (ar != 0 || ac != lastColumn) return kBorderNone;
        return v ? (far ? kBorderRight : kBorderLeft) : (first ? kBorderTop : kBorderBottom);
    case 2:
        if (ar != 0 || ac != 0) return kBorderNone;
        return v ? (first ? kBorderLeft : kBorderRight) : (first ? kBorderTop : kBorderBottom);
    case 3:
        if (ar != lastRow || ac != lastColumn) return kBorderNone;
        return v ? (far ? kBorderRight : kBorderLeft) : (far ? kBorderBottom : kBorderTop);
    case 4:
        if (ar != lastRow || ac != 0) return kBorderNone;
        return v ? (first ? kBorderLeft : kBorderRight) : (far ? kBorderBottom : kBorderTop);
    case 5:
        if (ar != 0) return kBorderNone;
        if (v) return first ? kBorderLeft : far ? kBorderRight : shared ? kBorderInsideV : kBorderBottom;
        return first ? kBorderTop : kBorderBottom;
    case 6:
        if (ar != lastRow) return kBorderNone;
        if (v) return first ? kBorderLeft : far ? kBorderRight : shared ? kBorderInsideV : kBorderTop;
        return far ? kBorderBottom : kBorderTop;
    case 7:
        if (ac != 0) return kBorderNone;
        if (v) return first ? kBorderLeft : kBorderRight;
        return first ? kBorderTop : far ? kBorderBottom : shared ? kBorderInsideH : kBorderRight;
    case 8:
        if (ac != lastColumn) return kBorderNone;
        if (v) return far ? kBorderRight : kBorderLeft;
        return first ? kBorderTop : far ? kBorderBottom : shared ? kBorderInsideH : kBorderLeft;
    case 9:
        if (v) return first ? kBorderLeft : line == ac ? kBorderLeft : kBorderRight;
        return first ? kBorderTop : far ? kBorderBottom : kBorderInsideH;
    case 10:
        if (v) return first ? kBorderLeft : far ? kBorderRight : kBorderInsideV;
        // The same rule turned to rows: line ar is the top of row ar.
        return first ? kBorderTop : line == ar ? kBorderTop : kBorderBottom;
    case 11:
        if (v) return first ? kBorderLeft : far ? kBorderRight : kBorderInsideV;
        return first ? kBorderTop : far ? kBorderBottom : kBorderInsideH;
    default:
        return kBorderNone;
    }
}

LONG BandFallbackBorderKind(int family, bool vertical, uint32_t line, uint32_t last)
{
    const bool first = line == 0;
    // No anchor is passed in, so an inner line across the bands has one fixed answer, right for
    // columns and bottom for rows. Lines along the bands keep the usual outer and inside keys.
    if (family == 9) {
        if (first) return vertical ? kBorderLeft : kBorderTop;
        if (vertical) return kBorderRight;
        return line == last ? kBorderBottom : kBorderInsideH;
    }
    if (family == 10) {
        if (first) return vertical ? kBorderLeft : kBorderTop;
        if (!vertical) return kBorderBottom;
        return line == last ? kBorderRight : kBorderInsideV;
    }
    return kBorderNone;
}

UniquePtr<Pen> DefaultGridPen()
{
    // The caller owns the new pen. Its width is in the shape engine's units, hence the division of
    // unitsPerInch.
    return UniquePtr<Pen>::Adopt(Pen::Create(
        Color(), ShapeEngine::Instance()->unitsPerInch / 96.0f, Render::CompoundSingle, Render::DashSolid,
        Render::CapFlat, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
        Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
}

// ---- TableStyleSettings ----

TableStyleSettings::TableStyleSettings() = default;

// Cloning the own style keeps later edits of one table's style out of the other. The document's
// style list is not cloned; only its pointer is taken over.
TableStyleSettings::TableStyleSettings(const TableStyleSettings& other)
    : m_ownStyle(other.m_ownStyle.Get()
                     ? SharePtr<TableStyle>::Adopt(std::make_unique<TableStyle>(*other.m_ownStyle))
                     : SharePtr<TableStyle>()),
      m_styleId(other.m_styleId ? std::make_unique<GUID>(*other.m_styleId) : nullptr), m_flags(other.m_flags),
      m_documentStyles(other.m_documentStyles), m_styleIdText(other.m_styleIdText)
{}

TableStyleSettings& TableStyleSettings::operator=(const TableStyleSettings& other)
{
    if (this == &other) return *this;
    // All copying happens before the first swap, so an exception leaves this object as it was. A
    // new member needs a line both here and in the copy constructor.
    TableStyleSettings copy(other);
    std::swap(m_ownStyle, copy.m_ownStyle);
    std::swap(m_styleId, copy.m_styleId);
    std::swap(m_flags, copy.m_flags);
    std::swap(m_documentStyles, copy.m_documentStyles);
    std::swap(m_styleIdText, copy.m_styleIdText);
    return *this;
}

TableStyleSettings::~TableStyleSettings() = default;

bool TableStyleSettings::operator!=(const TableStyleSettings& other) const
{
    const TableStyle* a = m_ownStyle.Get();
    const TableStyle* b = other.m_ownStyle.Get();
    // Two pointers to the same object count as equal without comparing its content.
    if (!a != !b || (a && b && a != b && !(*a == *b))) return true;
    if (!m_styleId != !other.m_styleId) return true;
    if (m_styleId && !Util::GuidEquals(*m_styleId, *other.m_styleId)) return true;
    // The kept id text is left out of the comparison, so settings that differ only in it are
    // equal.
    return m_flags != other.m_flags;
}

TableStylePtr TableStyleSettings::GetStyle() const
{
    if (m_ownStyle.Get()) return m_ownStyle;
    if (!m_styleId) return TableStylePtr();
    if (const TableStyleList* own = m_documentStyles.Get()) {
        // FindOwnStyle is used because it has no default: FindStyle would answer a miss with the
        // document list's default style and the engine's list would not be asked.
        TableStylePtr style = own->FindOwnStyle(*m_styleId);
        if (style.Get()) return style;
    }
    const TableStyleListPtr list = TableEngine::Instance()->GetStyleList();
    return list.Get() ? list->FindStyle(*m_styleId) : TableStylePtr();
}

void TableStyleSettings::SetOwnStyle(std::unique_ptr<TableStyle> style, const CQelStringW& idText)
{
    m_ownStyle = SharePtr<TableStyle>::Adopt(std::move(style));
    // An own style and an id exclude each other; GetStyle would ignore an id left behind, but
    // operator!= would still compare it.
    m_styleId.reset();
    m_styleIdText = idText;
}

void TableStyleSettings::SetStyleId(const GUID& id)
{
    // The new GUID is made before the old one is freed, so id may refer to the GUID that
    // GetStyleId returned. If the allocation throws, nothing has changed.
    m_styleId = std::make_unique<GUID>(id);
    m_ownStyle.Release();
    m_styleIdText = CQelStringW();
}

void TableStyleSettings::SetUnreadableStyleId(const GUID& id, const CQelStringW& text)
{
    // This must come first, since SetStyleId clears the text.
    SetStyleId(id);
    m_styleIdText = text;
}

void TableStyleSettings::SetFlag(unsigned bit, bool on)
{
    if (bit < 63) {
        const uint64_t mask = uint64_t(1) << bit;
        m_flags = on ? (m_flags | mask) : (m_flags & ~mask);
    }
    // The corners are recomputed on each call, so setting a corner bit directly has no lasting
    // effect. From the default 0xC20, switching on firstCol gives 0xCA0, and as firstRow is on
    // too, the north-west bit makes it 0xCA4.
    const bool firstRow = GetFlag(kOptionFirstRow), lastRow = GetFlag(kOptionLastRow);
    const bool firstCol = GetFlag(kOptionFirstCol), lastCol = GetFlag(kOptionLastCol);
    const auto put = [this](unsigned b, bool value) {
        const uint64_t mask = uint64_t(1) << b;
        m_flags = value ? (m_flags | mask) : (m_flags & ~mask);
    };
    put(kOptionNeCell, firstRow && lastCol);
    put(kOptionNwCell, firstRow && firstCol);
    put(kOptionSeCell, lastRow && lastCol);
    put(kOptionSwCell, lastRow && firstCol);
}

UniquePtr<Brush> TableStyleSettings::GetBackgroundFill(const Theme* theme) const
{
    const TableStylePtr style = GetStyle();
    // The background pointer comes from the style, so the local style pointer must stay in scope
    // until the fill is resolved.
    const TableBackground* background = style.Get() ? style->GetBackground() : nullptr;
    return background ? background->ResolveFill(theme) : UniquePtr<Brush>();
}

UniquePtr<Effects> TableStyleSettings::GetBackgroundEffect(const Theme* theme) const
{
    const TableStylePtr style = GetStyle();
    const TableBackground* background = style.Get() ? style->GetBackground() : nullptr;
    return background ? background->ResolveEffects(theme) : UniquePtr<Effects>();
}

const TableCellStyle* TableStyleSettings::GetPartCellStyle(LONG code) const
{
    const TableStylePtr style = GetStyle();
    // The result is borrowed: the local pointers end on return, so something else must keep the
    // style and its part alive while the caller uses it.
    const CellPropertyPtr part = style.Get() ? style->GetPart(code) : CellPropertyPtr();
    return part.Get() ? part->GetCellStyle() : nullptr;
}

const TableTextStyle* TableStyleSettings::GetPartTextStyle(LONG code) const
{
    const TableStylePtr style = GetStyle();
    const CellPropertyPtr part = style.Get() ? style->GetPart(code) : CellPropertyPtr();
    return part.Get() ? part->GetTextStyle() : nullptr;
}

// ---- StylePartResolver ----

StylePartResolver::StylePartResolver(const TableStyle* style, const PartCodes& codes, const Theme* theme)
    : m_style(style), m_codes(codes), m_theme(theme)
{}

// A null style is allowed and acts like a style without parts: fills and text styles come out
// empty and edges get the default grid pen.
const CellProperty* StylePartResolver::Part(LONG code) const
{
    if (!m_style || code == kPartNone) return nullptr;
    return m_style->GetPart(code).Get();
}

UniquePtr<Pen> StylePartResolver::BorderOf(LONG code, LONG key) const
{
    const CellProperty* part = Part(code);
    const TableCellStyle* cellStyle = part ? part->GetCellStyle() : nullptr;
    if (!cellStyle || key == kBorderNone) return UniquePtr<Pen>();
    return cellStyle->ResolveBorder(key, m_theme);
}

UniquePtr<Brush> StylePartResolver::ResolveFill(LONG code, uint32_t ar, uint32_t ac) const
{
    const auto fillOf = [this](LONG c) -> const TableCellStyle* {
        const CellProperty* part = Part(c);
        const TableCellStyle* cellStyle = part ? part->GetCellStyle() : nullptr;
        // Asks only whether a fill is stored. Once a part has one, the search ends there, whatever
        // the theme makes of it.
        return cellStyle && cellStyle->GetFill().Get() ? cellStyle : nullptr;
    };
    // The given code is tried without checking its option bit; the loop below considers enabled
    // parts only.
    if (const TableCellStyle* own = fillOf(code)) return own->ResolveFill(m_theme);
    for (unsigned test = 1; test <= 11; ++test) {
        if (!m_codes.Test(test)) continue;
        const LONG c = m_codes.PartCodeForCell(ar, test, ac);
        if (c == kPartNone) continue;
        if (const TableCellStyle* part = fillOf(c)) return part->ResolveFill(m_theme);
    }
    return UniquePtr<Brush>();
}

UniquePtr<Pen> StylePartResolver::ResolveBandEdgePen(LONG code, const GridLine& segment, uint32_t ar,
                                                     uint32_t ac, bool shared) const
{
    // Relies on each band 1 code standing directly before its band 2 code: 10 leads to 9 and 12 to
    // 11.
    const LONG band1 = code - 1;
    const int family = code == kPartBand2V ? 9 : 10;
    const LONG fallback =
        BandFallbackBorderKind(family, segment.vertical, segment.Index(), segment.LastIndex());
    // Band 1 stands in both when the style has no band 2 part and when that part has no pen for
    // this side. The result can still be empty, and the caller then goes on to the next part.
    if (!Part(code)) return BorderOf(band1, fallback);
    UniquePtr<Pen> pen = BorderOf(code, m_codes.EdgeBorderKind(family, segment, ar, ac, shared));
    if (pen.Get()) return pen;
    return BorderOf(band1, fallback);
}

UniquePtr<Pen> StylePartResolver::ResolveEdgePen(LONG code, const GridLine& segment, uint32_t ar, uint32_t ac,
                                                 bool shared) const
{
    // The winning cell's part goes first, even ahead of parts with a lower test number. For a band
    // 2 code, band 1 is not tried at this point, only in the loop.
    if (code != kPartNone && Part(code)) {
        UniquePtr<Pen> pen =
            BorderOf(code, m_codes.EdgeBorderKind(PartFamily(code), segment, ar, ac, shared));
        if (pen.Get()) return pen;
    }
    for (unsigned test = 1; test <= 11; ++test) {
        if (!m_codes.Test(test)) continue;
        // The edge variant is used so that header and corner cells can pick up band borders on
        // their inner lines, which PartCodeForCell would refuse.
        const LONG c = m_codes.PartCodeForEdge(ar, test, ac, segment);
        if (c == kPartNone) continue;
        UniquePtr<Pen> pen;
        if (c == kPartBand2V || c == kPartBand2H)
            pen = ResolveBandEdgePen(c, segment, ar, ac, shared);
        else if (Part(c))
            pen = BorderOf(c, m_codes.EdgeBorderKind(int(test), segment, ar, ac, shared));
        if (pen.Get()) return pen;
    }
    return DefaultGridPen();
}

std::unique_ptr<TableTextStyle> StylePartResolver::MergeTextStyle(uint32_t r, uint32_t c) const
{
    std::unique_ptr<TableTextStyle> merged;
    for (unsigned test = 1; test <= 11; ++test) {
        if (!m_codes.Test(test)) continue;
        const LONG code = m_codes.PartCodeForCell(r, test, c);
        const CellProperty* part = Part(code);
        const TableTextStyle* text = part ? part->GetTextStyle() : nullptr;
        if (!text) continue;
        // The first style found is copied because merging changes the target and the part's own
        // style must stay as it is. Later parts only fill gaps: in row 0 with the default options,
        // the whole table adds what the first row leaves open.
        if (!merged)
            merged = std::make_unique<TableTextStyle>(*text);
        else
            merged->MergeMissing(*text);
    }
    return merged;
}

} // namespace Qel::Shape::Table

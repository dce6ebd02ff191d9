// HTML tables: the TABLE element becomes a table node with rows and cells,
// each cell holding a text container that the reader fills like any text;
// the table's grid (rows, columns, extent and the slot where each cell
// starts) is computed from the spans. Spans are clamped and the grid is
// capped, so no table can ask for more slots than kHtmlMaxGridSlots.
#include "formats/html/css/cssproperties.h"
#include "formats/html/html/htmlreader.h"
#include "formats/html/htmltext.h"

#include <pugixml.hpp>

#include <algorithm>
#include <vector>

namespace HtmlTablesImpl {

// The integer at the start of an attribute value (0 when none), limited.
int64_t LeadingInt(std::u16string_view text)
{
    text = TrimHtmlSpace(text);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        v = std::min<int64_t>(v * 10 + (text[i] - u'0'), 1000000000);
    return negative ? -v : v;
}

int Span(const pugi::xml_node& cell, const char* name)
{
    const int64_t v = LeadingInt(HtmlAttributeText(cell, name));
    return v > 0 ? static_cast<int>(std::min<int64_t>(v, kHtmlMaxSpan)) : 1;
}

LONG Hundredths(std::u16string_view text)
{
    return static_cast<LONG>(std::clamp<int64_t>(LeadingInt(text) * 100, INT32_MIN, INT32_MAX));
}

std::vector<HtmlTreeNode*> ChildrenWithId(HtmlTreeNode* parent, int id)
{
    std::vector<HtmlTreeNode*> out;
    if (!parent) return out;
    for (HtmlTreeNode* c = parent->firstChild; c; c = c->next)
        if (c->value.elementId == id) out.push_back(c);
    return out;
}

// The smallest row span of the row's cells (0 for a row without cells).
int RowStep(HtmlTreeNode* row)
{
    int step = 0;
    for (HtmlTreeNode* cell : ChildrenWithId(row, kHtmlTableCell)) {
        const int span = std::max<int>(1, HtmlGetInt(cell->value, HtmlCellKey::RowSpan, 1));
        step = step == 0 ? span : std::min(step, span);
    }
    return step;
}

// A cell with its content (walkContent) or as a bare cell; how the walk of
// its content went.
HtmlWalkResult ReadCell(CZorHtmlReader& reader, HtmlNodePosition row, const pugi::xml_node& td,
                        int32_t rowHeight, bool walkContent)
{
    reader.classParagraphStyle = reader.classParagraphFormat = reader.classCharacterFormat = -1;
    HtmlNodePosition cell = reader.AppendAndPosition(CZorHtmlNode(kHtmlTableCell), row);
    if (cell.AtEnd()) return HtmlWalkResult::Skipped;
    HtmlContext& context = reader.Context();
    CZorHtmlNode& c = cell.node->value;

    // The HTML attributes.
    static constexpr HtmlKeyword kAlign[] = {{u"top", 0}, {u"center", 1}, {u"bottom", 2}};
    HtmlSetInt(c, HtmlCellKey::VerticalAlign, HtmlKeywordCode(kAlign, HtmlAttributeText(td, "valign"), 1));
    HtmlSetInt(c, HtmlCellKey::RowSpan, Span(td, "rowspan"));
    HtmlSetInt(c, HtmlCellKey::ColumnSpan, Span(td, "colspan"));
    CssDeclarationTarget block;
    block.inCell = 1;
    if (!td.attribute("width").empty()) {
        block.cellWidth = Hundredths(HtmlAttributeText(td, "width"));
        HtmlSetInt(c, HtmlCellKey::Width, block.cellWidth);
    }
    if (rowHeight > 0) block.cellHeight = rowHeight;
    if (!td.attribute("height").empty()) {
        block.cellHeight = Hundredths(HtmlAttributeText(td, "height"));
        HtmlSetInt(c, HtmlCellKey::Height, block.cellHeight);
    }

    // The class style, a child style of "td".
    const int td_style = context.FindStyleIndexByName(u"td");
    reader.classParagraphStyle = td_style;
    int classBorder = -1;
    const std::u16string cls = HtmlAttributeText(td, "class");
    if (!cls.empty()) {
        reader.classParagraphStyle = context.FindStyleIndexByName(cls);
        if (CZorHtmlNode* entry = context.FindEntry(HtmlTable::Style, reader.classParagraphStyle)) {
            HtmlSetInt(*entry, HtmlStyleKey::Parent, td_style);
            classBorder = HtmlGetInt(*entry, HtmlStyleKey::Border, -1);
            if (classBorder != -1) HtmlSetInt(c, HtmlCellKey::Border, classBorder);
            const LONG shading = HtmlGetInt(*entry, HtmlStyleKey::Shading, -1);
            if (shading != -1) HtmlSetInt(c, HtmlCellKey::Shading, shading);
        }
    }

    // The inline style.
    const std::u16string style = HtmlAttributeText(td, "style");
    if (!style.empty()) {
        ApplyCssStyle(style, block);
        for (DWORD k = 0; k < 4; ++k) {
            const LONG padding = HtmlGetInt(block.box.node, HtmlKeyAt(HtmlBoxKey::PaddingLeft, k), INT32_MIN);
            if (padding != INT32_MIN) HtmlSetInt(c, HtmlKeyAt(HtmlCellKey::PaddingLeft, k), padding);
        }
        HtmlSetInt(c, HtmlCellKey::Width, block.cellWidth);
        HtmlSetInt(c, HtmlCellKey::Height, block.cellHeight);
        if (HtmlGetInt(block.box.node, HtmlBoxKey::IgnoreColumnSpan, 0) != 0)
            HtmlSetInt(c, HtmlCellKey::IgnoreColumnSpan, 1);
        if (const CZorHtmlNode* border = context.FindEntry(HtmlTable::Border, classBorder))
            CZorHtmlNode::MergeMissingAttributes(block.border, *border);
        const int borderNumber = context.InternEntry(HtmlTable::Border, block.border);
        if (borderNumber >= 0) HtmlSetInt(c, HtmlCellKey::Border, borderNumber);
        const int shading = context.InternEntry(HtmlTable::Shading, block.fill);
        if (shading >= 0) HtmlSetInt(c, HtmlCellKey::Shading, shading);
        reader.classParagraphFormat = context.InternEntry(HtmlTable::ParagraphFormat, block.paragraph);
        reader.classCharacterFormat = context.InternEntry(HtmlTable::CharacterFormat, block.character);
    }

    HtmlNodePosition text = reader.AppendAndPosition(CZorHtmlNode(kHtmlTextContainer), cell);
    HtmlWalkResult walk = HtmlWalkResult::Done;
    if (!text.AtEnd() && walkContent) walk = reader.WalkChildren(td, text, reader.classCharacterFormat);
    reader.classParagraphStyle = reader.classParagraphFormat = reader.classCharacterFormat = -1;
    return walk;
}

// A row's cells with their content (walkContent) or as bare cells; how the
// walks of their content went.
HtmlWalkResult ReadRow(CZorHtmlReader& reader, HtmlNodePosition table, const pugi::xml_node& tr,
                       bool walkContent)
{
    bool cells = false;
    for (pugi::xml_node child = tr.first_child(); child && !cells; child = child.next_sibling())
        cells = child.type() == pugi::node_element;
    if (!cells) return HtmlWalkResult::Done;
    const std::u16string style = HtmlAttributeText(tr, "style");
    int32_t rowHeight = 0;
    LONG rowValue = 0;
    if (!style.empty()) {
        CssDeclarationTarget block;
        block.inCell = 1;
        ApplyCssStyle(style, block);
        rowHeight = block.rowHeight ? block.rowHeight : block.cellHeight;
        rowValue = HtmlGetInt(block.box.node, HtmlBoxKey::RowSpan, 0);
    }
    HtmlNodePosition row = reader.AppendAndPosition(CZorHtmlNode(kHtmlTableRow), table);
    if (row.AtEnd()) return HtmlWalkResult::Skipped;
    HtmlWalkResult walk = HtmlWalkResult::Done;
    if (rowValue != 0) HtmlSetInt(row.node->value, HtmlRowKey::RowSpan, rowValue);
    for (pugi::xml_node child = tr.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const std::u16string name = HtmlElementName(child);
        if (name == u"TD") {
            walk = HtmlWalkCombine(walk, ReadCell(reader, row, child, rowHeight, walkContent));
        } else if (name == u"P") {
            // A TD the normaliser left inside a P.
            for (pugi::xml_node d = child.first_child(); d; d = HtmlNextInSubtree(d, child))
                if (d.type() == pugi::node_element && HtmlElementName(d) == u"TD") {
                    walk = HtmlWalkCombine(walk, ReadCell(reader, row, d, rowHeight, walkContent));
                    break;
                }
        }
    }
    return walk;
}

} // namespace HtmlTablesImpl

void ComputeTableExtent(const CZorHtmlNode& table)
{
    using namespace HtmlTablesImpl;
    int64_t height = 0;
    int64_t width = 0;
    int64_t columns = 0;
    int64_t gridRows = 0;
    for (HtmlTreeNode* row : ChildrenWithId(table.place, kHtmlTableRow)) {
        const std::vector<HtmlTreeNode*> cells = ChildrenWithId(row, kHtmlTableCell);
        if (!cells.empty()) height += HtmlGetInt(cells.front()->value, HtmlCellKey::Height, 0);
        int64_t rowColumns = 0;
        int64_t rowWidth = 0;
        for (HtmlTreeNode* cell : cells) {
            rowColumns += std::max<LONG>(1, HtmlGetInt(cell->value, HtmlCellKey::ColumnSpan, 1));
            rowWidth += HtmlGetInt(cell->value, HtmlCellKey::Width, 0);
        }
        width = std::max(width, rowWidth);
        columns = std::max(columns, rowColumns);
        gridRows += RowStep(row);
    }
    auto clamp32 = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    HtmlSetInt(table, HtmlTableKey::Columns, clamp32(columns));
    HtmlSetInt(table, HtmlTableKey::Rows, clamp32(gridRows));
    HtmlSetInt(table, HtmlTableKey::Height, clamp32(height));
    HtmlSetInt(table, HtmlTableKey::Width, clamp32(width));
    if (CZorHtmlNode* layout = FirstChildWithId(table, kHtmlLayout)) {
        HtmlSetInt(*layout, HtmlTableKey::Height, clamp32(height));
        HtmlSetInt(*layout, HtmlTableKey::Width, clamp32(width));
    }
}

void AssignCellGrid(const CZorHtmlNode& table)
{
    using namespace HtmlTablesImpl;
    const int64_t rows = std::max<LONG>(0, HtmlGetInt(table, HtmlTableKey::Rows, 0));
    const int64_t columns = std::max<LONG>(0, HtmlGetInt(table, HtmlTableKey::Columns, 0));
    // The occupancy grid exists only within the cap; cells beyond it (or in
    // a table too large for it) keep their spans and get no slot.
    const bool gridFits = rows > 0 && columns > 0 && rows * columns <= kHtmlMaxGridSlots;
    std::vector<uint8_t> taken(gridFits ? static_cast<size_t>(rows * columns) : 0, 0);
    auto at = [&](int64_t r, int64_t c) -> uint8_t& { return taken[static_cast<size_t>(r * columns + c)]; };
    int64_t gridRow = 0;
    LONG cellsSeen = 0;
    for (HtmlTreeNode* row : ChildrenWithId(table.place, kHtmlTableRow)) {
        int64_t column = 0;
        for (HtmlTreeNode* cell : ChildrenWithId(row, kHtmlTableCell)) {
            ++cellsSeen;
            if (!gridFits || gridRow >= rows) continue;
            while (column < columns && at(gridRow, column))
                ++column;
            if (column >= columns) continue; // the row's slots are all taken
            HtmlSetInt(cell->value, HtmlCellKey::GridRow, static_cast<LONG>(gridRow));
            HtmlSetInt(cell->value, HtmlCellKey::GridColumn, static_cast<LONG>(column));
            const int64_t rowSpan = std::max<LONG>(1, HtmlGetInt(cell->value, HtmlCellKey::RowSpan, 1));
            const int64_t colSpan = std::max<LONG>(1, HtmlGetInt(cell->value, HtmlCellKey::ColumnSpan, 1));
            for (int64_t r = gridRow; r < std::min(rows, gridRow + rowSpan); ++r)
                for (int64_t c = column; c < std::min(columns, column + colSpan); ++c)
                    at(r, c) = 1;
            column += colSpan;
        }
        gridRow += RowStep(row);
    }
    HtmlSetInt(table, HtmlTableKey::CellCount, cellsSeen);
}

HtmlWalkResult HandleTable(CZorHtmlReader& reader, const pugi::xml_node& element, HtmlNodePosition& container)
{
    using namespace HtmlTablesImpl;
    if (!IsHtmlParagraph(container)) {
        const HtmlNodePosition made = reader.MakeParagraph(-1, -1, container);
        if (made.AtEnd()) return HtmlWalkResult::Skipped;
        container = made;
    }
    HtmlContext& context = reader.Context();
    HtmlNodePosition table = reader.AppendAndPosition(CZorHtmlNode(kHtmlTable), container);
    if (table.AtEnd()) return HtmlWalkResult::Skipped;

    // The table's style with the placement defaults.
    CssDeclarationTarget block;
    block.inCell = 1;
    const CZorHtmlNode* format = ParagraphFormatEntry(container.node->value);
    const CZorHtmlNode& box = block.box.node;
    HtmlSetInt(box, HtmlBoxKey::HorizontalAlign,
               format ? HtmlGetInt(*format, HtmlParaFormatKey::Alignment, 0) : 0);
    HtmlSetInt(box, HtmlBoxKey::HorizontalAnchor, 3);
    HtmlSetInt(box, HtmlBoxKey::HorizontalOffset, 0);
    HtmlSetInt(box, HtmlBoxKey::VerticalAlign, 0);
    HtmlSetInt(box, HtmlBoxKey::VerticalAnchor, 2);
    HtmlSetInt(box, HtmlBoxKey::VerticalOffset, 0);
    HtmlSetInt(box, HtmlBoxKey::Placement, 1);
    HtmlSetInt(box, HtmlBoxKey::WrapSide, 2);
    HtmlSetInt(block.fill.node, HtmlShadingKey::Kind, 0);
    const std::u16string style = HtmlAttributeText(element, "style");
    if (!style.empty()) {
        ApplyCssStyle(style, block);
        reader.AppendAndPosition(block.box.node, table);
        const int border = context.InternEntry(HtmlTable::Border, block.border);
        if (border >= 0) HtmlSetInt(table.node->value, HtmlTableKey::Border, border);
        const int shading = context.InternEntry(HtmlTable::Shading, block.fill);
        if (shading >= 0) HtmlSetInt(table.node->value, HtmlTableKey::Shading, shading);
    }

    // The table's own rows (in its row groups too), in document order. A
    // nested table's rows are its own: that table is read with the content
    // of the cell it stands in, once, and its rows laid into this table
    // would only add empty rows over the cells' text.
    // A paste builds no more than kHtmlPasteMaxTableRows rows: the rows past
    // them (each row with a cell takes a row of its own) are not read.
    int rowsWithCells = 0;
    HtmlWalkResult walk = HtmlWalkResult::Done;
    for (pugi::xml_node n = element.first_child(); n && rowsWithCells < kHtmlPasteMaxTableRows;
         n = HtmlNextInSubtree(n, element)) {
        if (n.type() == pugi::node_element && HtmlElementName(n) == u"TR") {
            pugi::xml_node owner = n.parent();
            while (owner && owner != element && HtmlElementName(owner) != u"TABLE")
                owner = owner.parent();
            if (owner == element) {
                walk = HtmlWalkCombine(walk, ReadRow(reader, table, n, true));
                for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
                    if (c.type() == pugi::node_element &&
                        (HtmlElementName(c) == u"TD" || HtmlElementName(c) == u"TH")) {
                        ++rowsWithCells;
                        break;
                    }
            }
        }
    }
    const CZorHtmlNode* placed = table.Value();
    ComputeTableExtent(*placed);
    AssignCellGrid(*placed);
    return walk;
}

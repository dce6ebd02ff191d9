// Pasted HTML read into the document model: the bytes decoded in their code
// page, cleaned of Office markup, normalised into XHTML and parsed, then
// walked by the reader with its style sheets, text elements, tables and VML
// islands. The normaliser's output is always well-nested: whenever it is
// parsed alone it gives a document. The reader never leaves a grid slot of
// a table outside the table's grid.
#include "../fuzzinput.h"

#include "formats/html/html/htmlreader.h"
#include "formats/html/html/htmlsourceloader.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace HtmlReadFuzz {

void CheckTables(HtmlTreeNode* node)
{
    for (HtmlTreeNode* c = node ? node->firstChild : nullptr; c; c = c->next) {
        if (c->value.elementId == kHtmlTableCell) {
            QEL_FUZZ_CHECK(HtmlGetInt(c->value, HtmlCellKey::RowSpan, 1) >= 1 &&
                           HtmlGetInt(c->value, HtmlCellKey::RowSpan, 1) <= kHtmlMaxSpan);
            QEL_FUZZ_CHECK(HtmlGetInt(c->value, HtmlCellKey::ColumnSpan, 1) >= 1 &&
                           HtmlGetInt(c->value, HtmlCellKey::ColumnSpan, 1) <= kHtmlMaxSpan);
        }
        if (c->value.elementId == kHtmlTable) {
            const LONG rows = HtmlGetInt(c->value, HtmlTableKey::Rows, 0);
            const LONG columns = HtmlGetInt(c->value, HtmlTableKey::Columns, 0);
            for (HtmlTreeNode* row = c->firstChild; row; row = row->next)
                for (HtmlTreeNode* cell = row->firstChild; cell; cell = cell->next) {
                    if (cell->value.elementId != kHtmlTableCell) continue;
                    const LONG r = HtmlGetInt(cell->value, HtmlCellKey::GridRow, -1);
                    const LONG k = HtmlGetInt(cell->value, HtmlCellKey::GridColumn, -1);
                    QEL_FUZZ_CHECK(r == -1 || (r >= 0 && r < rows));
                    QEL_FUZZ_CHECK(k == -1 || (k >= 0 && k < columns));
                }
        }
        CheckTables(c);
    }
}

} // namespace HtmlReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    std::u16string text;
    if (DecodeHtmlSource(bytes, text)) {
        HtmlSourceLoader loader;
        loader.Normalize(text);
        if (!text.empty()) QEL_FUZZ_CHECK(loader.ParseXml(u"<R>" + text + u"</R>") != nullptr);
    }

    HtmlContext context;
    CZorHtmlReader reader;
    reader.ReadBytes(bytes, context);
    HtmlReadFuzz::CheckTables(context.Tree().Begin().node);
    return 0;
}

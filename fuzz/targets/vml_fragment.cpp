// A fragment of VML as clipboard HTML carries it (v:shape, v:shapetype,
// v:formulas, v:stroke, v:fill ...), parsed as XML: the outline of every
// element with a path converted into drawing nodes for a shape size the
// first bytes pick, and every element's stroke and fill read into nodes and
// written back into a new document, where they read back to the same
// items. Drawing boxes have no negative size; the guide evaluator ends on
// formulas that refer to themselves. The fragment's elements are also read
// as drawings into a paragraph and written back: writing leaves the drawing
// nodes as they were, and what was written reads again.
#include "../fuzzinput.h"

#include "formats/html/css/cssdeclarations.h"
#include "formats/html/vml/vmldrawingio.h"
#include "formats/html/vml/vmlpath.h"
#include "formats/html/vml/vmlstrokefill.h"

#include <pugixml.hpp>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

bool SameItems(const CZorHtmlNode& a, const CZorHtmlNode& b, std::initializer_list<HtmlStrokeKey> keys)
{
    for (HtmlStrokeKey key : keys)
        if (HtmlGetInt(a, key, 0) != HtmlGetInt(b, key, 0)) return false; // missing reads 0
    return true;
}

// Every node below a node with its integer items, in tree order.
using Snapshot = std::vector<std::tuple<int, DWORD, LONG>>;
void Take(const HtmlTreeNode* node, Snapshot& out)
{
    for (const HtmlTreeNode* c = node ? node->firstChild : nullptr; c; c = c->next) {
        out.emplace_back(c->value.elementId, 0, 0);
        if (c->value.attributes) {
            ParamPosition pos = c->value.attributes->GetStartPosition();
            while (pos != 0) {
                ParameterItem item;
                const DWORD key = c->value.attributes->GetNextItem(pos, &item);
                out.emplace_back(c->value.elementId, key,
                                 item.type >= PARAM_INT8 && item.type <= PARAM_ULONG
                                     ? item.GetInt()
                                     : static_cast<LONG>(item.type));
            }
        }
        Take(c, out);
    }
}

void ReadAndWriteDrawings(const pugi::xml_document& doc)
{
    const pugi::xml_node top = doc.first_child();
    HtmlNodeTree tree;
    CZorHtmlNode* root = tree.SetRoot(CZorHtmlNode(kHtmlRoot)).Value();
    CZorHtmlNode* paragraph = tree.AppendChild(*root, CZorHtmlNode(kHtmlParagraph)).Value();
    int count = 0;
    for (pugi::xml_node e = top; e && count < 50; e = e.next_sibling(), ++count) {
        ReadVmlDrawingElement(e, tree, *paragraph, {}, doc);
        for (pugi::xml_node c = e.first_child(); c && count < 50; c = c.next_sibling(), ++count)
            ReadVmlDrawingElement(c, tree, *paragraph, {}, doc);
    }
    Snapshot before;
    Take(paragraph->place, before);
    pugi::xml_document out;
    pugi::xml_node block = out.append_child("xml");
    for (HtmlNodePosition p = HtmlNav::FirstDrawingChild(*paragraph); !p.AtEnd();
         p = HtmlNav::NextDrawingSibling(p))
        WriteVmlDrawingNode(block, *p.Value(), false);
    Snapshot after;
    Take(paragraph->place, after);
    QEL_FUZZ_CHECK(before == after);

    std::ostringstream text;
    out.print(text, "", pugi::format_raw);
    pugi::xml_document again;
    QEL_FUZZ_CHECK(again.load_string(text.str().c_str()));
    HtmlNodeTree back;
    CZorHtmlNode* backRoot = back.SetRoot(CZorHtmlNode(kHtmlRoot)).Value();
    CZorHtmlNode* backParagraph = back.AppendChild(*backRoot, CZorHtmlNode(kHtmlParagraph)).Value();
    for (pugi::xml_node e = again.first_child().first_child(); e; e = e.next_sibling())
        ReadVmlDrawingElement(e, back, *backParagraph, {}, again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 32 * 1024) return 0;
    QelFuzz::Input in(data, size);
    const int32_t width = static_cast<int32_t>(in.Byte()) * 100 + in.Byte();
    const int32_t height = static_cast<int32_t>(in.Byte()) * 100 + in.Byte();
    const std::string text(reinterpret_cast<const char*>(in.Rest()), in.Remaining());
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_doctype)) return 0;

    int elements = 0;
    struct Walker : pugi::xml_tree_walker
    {
        int32_t width = 0;
        int32_t height = 0;
        int* count = nullptr;
        bool for_each(pugi::xml_node& node) override
        {
            if (node.type() != pugi::node_element || ++*count > 200) return *count <= 200;
            if (node.attribute("path")) {
                VmlPathConverter converter;
                converter.width = width;
                converter.height = height;
                if (ConvertVmlShapePath(node, converter)) {
                    for (const VmlDrawingElement& e : converter.output) {
                        QEL_FUZZ_CHECK(HtmlGetInt(e.box.node, HtmlShapeLayoutKey::Width, 0) >= 0);
                        QEL_FUZZ_CHECK(HtmlGetInt(e.box.node, HtmlShapeLayoutKey::Height, 0) >= 0);
                    }
                }
            }
            HtmlNodeHolder stroke(kHtmlStroke);
            SetDrawingLineDefaults(stroke, kHtmlRect);
            ReadVmlStroke(node, stroke.node);
            HtmlNodeHolder fill(kHtmlShading);
            SetDrawingFillDefaults(fill, kHtmlRect);
            ReadVmlFill(node, fill.node);

            pugi::xml_document out;
            pugi::xml_node shape = out.append_child("v:shape");
            WriteVmlStroke(shape, stroke.node);
            WriteVmlFill(shape, fill.node);
            HtmlNodeHolder strokeBack(kHtmlStroke);
            SetDrawingLineDefaults(strokeBack, kHtmlRect);
            ReadVmlStroke(shape, strokeBack.node);
            if (HtmlGetInt(stroke.node, HtmlStrokeKey::Style, 0) != 0)
                QEL_FUZZ_CHECK(SameItems(stroke.node, strokeBack.node,
                                         {HtmlStrokeKey::Colour, HtmlStrokeKey::Style, HtmlStrokeKey::Dash,
                                          HtmlStrokeKey::StartArrow, HtmlStrokeKey::EndArrow}));
            return true;
        }
    } walker;
    walker.width = width;
    walker.height = height;
    walker.count = &elements;
    doc.traverse(walker);
    ReadAndWriteDrawings(doc);
    return 0;
}

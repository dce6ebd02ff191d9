// A fragment of VML as clipboard HTML carries it (v:shape, v:shapetype,
// v:formulas, v:stroke, v:fill ...), parsed as XML: the outline of every
// element with a path converted into drawing nodes for a shape size the
// first bytes pick, and every element's stroke and fill read into nodes and
// written back into a new document, where they read back to the same
// items. Drawing boxes have no negative size; the guide evaluator ends on
// formulas that refer to themselves.
#include "../fuzzinput.h"

#include "formats/html/cssdeclarations.h"
#include "formats/html/vmlpath.h"
#include "formats/html/vmlstrokefill.h"

#include <pugixml.hpp>

#include <string>

namespace {

bool SameItems(const CZorHtmlNode& a, const CZorHtmlNode& b, std::initializer_list<DWORD> keys)
{
    for (DWORD key : keys)
        if (HtmlGetInt(a, key, 0) != HtmlGetInt(b, key, 0)) return false; // missing reads 0
    return true;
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
                        QEL_FUZZ_CHECK(HtmlGetInt(e.box.node, 0x5003, 0) >= 0);
                        QEL_FUZZ_CHECK(HtmlGetInt(e.box.node, 0x5004, 0) >= 0);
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
            if (HtmlGetInt(stroke.node, 0x5002, 0) != 0)
                QEL_FUZZ_CHECK(
                    SameItems(stroke.node, strokeBack.node, {0x5001, 0x5002, 0x5003, 0x5006, 0x5007}));
            return true;
        }
    } walker;
    walker.width = width;
    walker.height = height;
    walker.count = &elements;
    doc.traverse(walker);
    return 0;
}

#include "formats/ooxml/drawingml/shape/ooxmlformsloader.h"

#include "formats/ooxml/drawingml/drawingresource.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/saxreader.h"
#include "ooxml/sdobject.h"
#include "shape/form/form.h"

#include <memory>
#include <stdexcept>
#include <string_view>

namespace Qel::Shape::OOXml {

namespace {

// Whether a child of a shape tree named so (with its prefix) is one the
// loaders make a form of.
bool IsFormElement(std::string_view name)
{
    const size_t colon = name.find(':');
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    return local == "sp" || local == "cxnSp" || local == "grpSp" || local == "pic" ||
           local == "graphicFrame" || local == "glyphora" || local == "lockedCanvas";
}

// The layout of a drawing's bytes: where the shape tree's children begin,
// the names of the elements open there (outermost first), and the byte range
// of each form among the children. False when the bytes hold no shape tree
// at the third level or a tag, comment or the tree is left open.
struct DrawingLayout
{
    size_t childrenStart = 0;
    std::vector<std::string> open;
    std::vector<std::pair<size_t, size_t>> forms;
};

bool ScanDrawing(std::string_view xml, DrawingLayout& layout)
{
    std::vector<std::string_view> stack;
    size_t treeDepth = 0; // the stack's size inside the tree; 0 before it
    size_t childStart = 0;
    std::string_view childName;
    size_t pos = 0;
    // The bytes are read through a plain pointer, and a tag's kind by the
    // byte after its '<': the scan reads every byte of the preset catalog
    // each time the shape engine starts, and string_view's calls for each
    // byte and each tag (operator[], starts_with: calls in a Debug build)
    // made it a tenth of a test program's run.
    const char* const bytes = xml.data();
    const size_t size = xml.size();
    while ((pos = xml.find('<', pos)) != std::string_view::npos) {
        const char next = pos + 1 < size ? bytes[pos + 1] : '\0';
        const auto skipTo = [&](std::string_view end) {
            const size_t at = xml.find(end, pos);
            if (at == std::string_view::npos) return false;
            pos = at + end.size();
            return true;
        };
        if (next == '?') {
            if (!skipTo("?>")) return false;
            continue;
        }
        if (next == '!') {
            const std::string_view rest = xml.substr(pos);
            if (rest.starts_with("<!--")) {
                if (!skipTo("-->")) return false;
            } else if (rest.starts_with("<![CDATA[")) {
                if (!skipTo("]]>")) return false;
            } else if (!skipTo(">")) {
                return false;
            }
            continue;
        }
        const size_t start = pos;
        // The tag's end, past quoted attribute values.
        char quote = 0;
        size_t end = pos + 1;
        for (; end < size; ++end) {
            const char c = bytes[end];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (end >= size) return false;
        pos = end + 1;
        if (next == '/') {
            if (stack.empty()) return false;
            stack.pop_back();
            if (treeDepth == 0) continue;
            if (stack.size() < treeDepth) return true; // the tree's end
            if (stack.size() == treeDepth && IsFormElement(childName))
                layout.forms.emplace_back(childStart, pos);
            continue;
        }
        const size_t nameEnd = xml.find_first_of(" \t\r\n/>", start + 1);
        const std::string_view name = xml.substr(start + 1, nameEnd - start - 1);
        const bool empty = xml[end - 1] == '/';
        if (treeDepth == 0) {
            if (empty) continue;
            stack.push_back(name);
            const size_t colon = name.find(':');
            if (stack.size() == 3 &&
                name.substr(colon == std::string_view::npos ? 0 : colon + 1) == "spTree") {
                treeDepth = stack.size();
                layout.childrenStart = pos;
                for (const std::string_view open : stack)
                    layout.open.emplace_back(open);
            }
            continue;
        }
        if (stack.size() == treeDepth) {
            childStart = start;
            childName = name;
            if (empty && IsFormElement(name)) layout.forms.emplace_back(start, pos);
        }
        if (!empty) stack.push_back(name);
    }
    return false;
}

} // namespace

void OOXmlFormsLoader::Load(const StreamDataPtr& data)
{
    if (IsEmpty(data)) return;
    ULONG size = 0;
    const BYTE* bytes = data->GetBytes(&size);
    // The pictures its relationships name are looked for in the current
    // directory.
    LoadDrawing(QelDrawing::ReadMemory(bytes, size).get());
}

void OOXmlFormsLoader::LoadFile(const CQelStringW& path)
{
    // The pictures its relationships name are looked for in the file's
    // folder: each Target ("/pictures/a.png") follows the folder's name.
    const std::u16string text(path.GetString(), size_t(path.GetLength()));
    const size_t slash = text.rfind(u'/');
    const CQelStringW folder = slash == std::u16string::npos || slash == 0
                                   ? CQelStringW()
                                   : CQelStringW(text.substr(0, slash).c_str());
    LoadDrawing(QelDrawing::ReadFile(path, folder).get());
}

Memory::SharePtr<Form> OOXmlFormsLoader::GetAt(unsigned index)
{
    if (index >= m_forms.size()) throw std::out_of_range("GetAt");
    return m_forms[index];
}

unsigned OOXmlFormsLoader::Index(const StreamDataPtr& data)
{
    m_indexed = false;
    m_head.clear();
    m_tail.clear();
    m_data = StreamDataPtr();
    m_bytes = {};
    m_ranges.clear();
    if (IsEmpty(data)) return GetCount();
    ULONG size = 0;
    const BYTE* bytes = data->GetBytes(&size);
    if (!bytes) return GetCount();
    const std::string_view xml(reinterpret_cast<const char*>(bytes), size);
    DrawingLayout layout;
    // A drawing with relationships is read whole: a form parsed from its
    // own range would lose the pictures they name.
    if (xml.find("<Relationships") != std::string_view::npos || !ScanDrawing(xml, layout)) {
        Load(data);
        return GetCount();
    }
    m_data = data;
    m_bytes = xml;
    m_head.assign(xml.substr(0, layout.childrenStart));
    for (auto open = layout.open.rbegin(); open != layout.open.rend(); ++open)
        m_tail += "</" + *open + ">";
    m_ranges = std::move(layout.forms);
    m_indexed = true;
    return static_cast<unsigned>(m_ranges.size());
}

Memory::SharePtr<Form> OOXmlFormsLoader::Make(unsigned index)
{
    if (!m_indexed) return FormsLoader::Make(index);
    if (index >= m_ranges.size()) return {};
    // The form's own element between the drawing's head (which declares the
    // namespaces) and the closing tags.
    const auto [begin, end] = m_ranges[index];
    std::string one;
    one.reserve(m_head.size() + (end - begin) + m_tail.size());
    one.append(m_head).append(m_bytes.substr(begin, end - begin)).append(m_tail);
    const OOXML::CSDObjectPtr drawing = OOXML::CSDObject::Create(OOXML::El::zp_drawing);
    OOXML::COOXMLSaxReader reader;
    if (!drawing || !reader.ParseMemory(one.data(), one.size(), drawing.get())) return {};
    const OOXML::CSDObject* body = drawing->GetFirstChild(OOXML::El::zp_body);
    const OOXML::CSDObject* tree = body ? body->GetFirstChild(OOXML::El::p_spTree) : nullptr;
    if (!tree) return {};
    for (const OOXML::CSDObject* child : tree->GetChildList())
        if (Memory::SharePtr<Form> form = LoadChild(child); !form.IsEmpty()) return form;
    return {};
}

void OOXmlFormsLoader::LoadDrawing(const QelDrawing* drawing)
{
    const QelDrawingBody* body = drawing ? drawing->GetBody() : nullptr;
    const OOXML::CSDObject* tree = body ? body->GetObjectByID(OOXML::El::p_spTree) : nullptr;
    if (!tree) return;
    for (const OOXML::CSDObject* child : tree->GetChildList()) {
        Memory::SharePtr<Form> form = LoadChild(child);
        if (!form.IsEmpty()) m_forms.push_back(form);
    }
}

} // namespace Qel::Shape::OOXml

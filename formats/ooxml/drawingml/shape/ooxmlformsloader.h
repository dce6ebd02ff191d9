// The OOXML forms loader: reads the forms of a drawing of the program's own
// kind (zp:drawing, whose body holds a p:spTree, read as a resource
// document: formats/ooxml/drawingml/drawingresource.h, so that pictures its
// relationships name are found) from bytes or a file; the
// shape engine reads its preset catalogue through it. Each child of the shape
// tree goes to the loaders' child dispatcher; the forms it makes are kept in
// document order. A second load appends. Indexed, a drawing is not parsed
// whole: its bytes are kept with the byte range of each form of the shape
// tree, and a form is parsed and made from its own range when asked for.
#pragma once

#include "shape/form/formsloader.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OOXML {
class CSDObject;
}

namespace Qel::Shape::OOXml {

class QelDrawing;

class OOXmlFormsLoader final : public FormsLoader
{
public:
    // Unreadable bytes or files, and documents without a body or shape
    // tree, add nothing.
    void Load(const StreamDataPtr& data) override;
    void LoadFile(const CQelStringW& path) override;
    unsigned GetCount() override { return static_cast<unsigned>(m_forms.size()); }
    Memory::SharePtr<Form> GetAt(unsigned index) override;

    // Bytes that cannot be split into forms (no shape tree, a tag left open)
    // are read whole, as Load reads them.
    unsigned Index(const StreamDataPtr& data) override;
    Memory::SharePtr<Form> Make(unsigned index) override;

private:
    // The forms of a resource document's shape tree (nothing for none).
    void LoadDrawing(const QelDrawing* drawing);

    std::vector<Memory::SharePtr<Form>> m_forms;
    // The indexed drawing: its bytes up to the start of the shape tree's
    // children, the closing tags of the elements open there, and each form's
    // byte range. Empty when the drawing was read whole. The ranges are of
    // the bytes given, which are held, not copied.
    std::string m_head;
    std::string m_tail;
    StreamDataPtr m_data;
    std::string_view m_bytes;
    std::vector<std::pair<size_t, size_t>> m_ranges;
    bool m_indexed = false;
};

} // namespace Qel::Shape::OOXml

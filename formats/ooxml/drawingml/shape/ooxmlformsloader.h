// The OOXML forms loader: reads the forms of a drawing of the program's own
// kind (zp:drawing, whose body holds a p:spTree) from bytes or a file; the
// shape engine reads its preset catalogue through it. Each child of the shape
// tree goes to the loaders' child dispatcher; the forms it makes are kept in
// document order. A second load appends.
#pragma once

#include "shape/form/formsloader.h"

#include <vector>

namespace OOXML {
class CSDObject;
}

namespace Qel::Shape::OOXml {

class OOXmlFormsLoader final : public FormsLoader
{
public:
    // Unreadable bytes or files, and documents without a body or shape
    // tree, add nothing.
    void Load(const StreamDataPtr& data) override;
    void LoadFile(const CQelStringW& path) override;
    unsigned GetCount() override { return static_cast<unsigned>(m_forms.size()); }
    Memory::SharePtr<Form> GetAt(unsigned index) override;

private:
    void LoadDrawing(const OOXML::CSDObject* drawing);

    std::vector<Memory::SharePtr<Form>> m_forms;
};

} // namespace Qel::Shape::OOXml

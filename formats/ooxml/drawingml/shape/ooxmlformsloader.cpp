#include "formats/ooxml/drawingml/shape/ooxmlformsloader.h"

#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/saxreader.h"
#include "ooxml/sdobject.h"
#include "shape/form/form.h"

#include <memory>
#include <stdexcept>

namespace Qel::Shape::OOXml {

namespace {

struct ElementDeleter
{
    void operator()(OOXML::CSDObject* e) const
    {
        if (e) e->Destroy();
    }
};
using ElementPtr = std::unique_ptr<OOXML::CSDObject, ElementDeleter>;

} // namespace

void OOXmlFormsLoader::Load(const StreamDataPtr& data)
{
    if (IsEmpty(data)) return;
    ULONG size = 0;
    const BYTE* bytes = data->GetBytes(&size);
    ElementPtr drawing(OOXML::CSDObject::Create(OOXML::El::zp_drawing));
    OOXML::COOXMLSaxReader reader;
    if (drawing && reader.ParseMemory(bytes, size, drawing.get())) LoadDrawing(drawing.get());
}

void OOXmlFormsLoader::LoadFile(const CQelStringW& path)
{
    ElementPtr drawing(OOXML::CSDObject::Create(OOXML::El::zp_drawing));
    OOXML::COOXMLSaxReader reader;
    if (drawing && reader.ParseFile(path.GetString(), drawing.get())) LoadDrawing(drawing.get());
}

Memory::SharePtr<Form> OOXmlFormsLoader::GetAt(unsigned index)
{
    if (index >= m_forms.size()) throw std::out_of_range("GetAt");
    return m_forms[index];
}

void OOXmlFormsLoader::LoadDrawing(const OOXML::CSDObject* drawing)
{
    const OOXML::CSDObject* body = drawing->GetFirstChild(OOXML::El::zp_body);
    const OOXML::CSDObject* tree = body ? body->GetFirstChild(OOXML::El::p_spTree) : nullptr;
    if (!tree) return;
    for (const OOXML::CSDObject* child : tree->GetChildList()) {
        Memory::SharePtr<Form> form = LoadChild(child);
        if (!form.IsEmpty()) m_forms.push_back(form);
    }
}

} // namespace Qel::Shape::OOXml

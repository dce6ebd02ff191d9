// The interface through which the shape library reads forms from DrawingML
// data: the preset catalog is loaded with it. Its implementation belongs to
// the DrawingML import, which the application hands to the shape engine.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "shape/form/form.h"
#include "shape/form/streamdatautil.h"

namespace Qel::Shape {

class FormsLoader
{
public:
    virtual ~FormsLoader() = default;
    // Reads the forms of a drawing from bytes or from a file; the shapes,
    // connectors and pictures of its shape tree are kept in document order.
    virtual void Load(const Qel::Shape::StreamDataPtr& data) = 0;
    virtual void LoadFile(const CQelStringW& path) = 0;
    virtual unsigned GetCount() = 0;
    // Throws std::out_of_range("GetAt") for an index past the end.
    virtual Qel::Memory::SharePtr<Form> GetAt(unsigned index) = 0;

    // Reading on demand: Index takes a drawing's bytes and counts its forms,
    // and Make makes the form at an index of the last drawing indexed (empty
    // past the end or when the form cannot be read). A loader that cannot
    // read forms one at a time reads them all in Index.
    virtual unsigned Index(const Qel::Shape::StreamDataPtr& data)
    {
        Load(data);
        return GetCount();
    }
    [[nodiscard]] virtual Qel::Memory::SharePtr<Form> Make(unsigned index)
    {
        return index < GetCount() ? GetAt(index) : Qel::Memory::SharePtr<Form>();
    }
};

} // namespace Qel::Shape

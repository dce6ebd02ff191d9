// Graphic frames and the loaders of the graphics they hold (tables, charts,
// embedded objects). A frame's content is made by the graphic loader that is
// registered for the uri of its a:graphicData, in a process-wide registry;
// the presentation registers its loaders there before it loads.
#pragma once

#include "formats/ooxml/drawingml/shape/convertermap.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "foundation/type/uncopyable.h"
#include "ooxml/sdobject.h"

#include <memory>

namespace Qel::Shape::OOXml {

// Makes the graphic of a frame: from a bare a:graphicData, or from the frame
// element (whose xfrm the loader reads itself). Null when it cannot.
class GraphicLoader : Qel::Type::Uncopyable
{
public:
    virtual ~GraphicLoader() = default;
    virtual std::unique_ptr<Form> LoadGraphicData(const OOXML::CSDObject* graphicData) = 0;
    virtual std::unique_ptr<Form> LoadFrame(const OOXML::CSDObject* frame) = 0;
};

using GraphicLoaderMap = ConverterMap<GraphicLoader>;
// The one map of the process (graphicloader.cpp), declared before any use.
template <>
GraphicLoaderMap* GraphicLoaderMap::Instance();

// Graphic frames (p:graphicFrame, a:graphicFrame, xdr:graphicFrame).
class GraphicFrameLoader : Qel::Type::Uncopyable
{
public:
    virtual ~GraphicFrameLoader();
    // The frame of a bare a:graphicData, without non-visual properties.
    virtual Memory::SharePtr<Form> LoadGraphicData(const OOXML::CSDObject* graphicData);
    virtual Memory::SharePtr<Form> Load(const OOXML::CSDObject* element);
    // A new frame without a graphic.
    virtual std::unique_ptr<Form> CreateForm(const OOXML::CSDObject* element);
    virtual bool ReadDrawingProps(const LoadContext& context);
    virtual bool ReadFrameProps(const LoadContext& context);
    virtual bool ReadApplicationProps(const LoadContext& context);

    const Memory::SharePtr<Form>& GetForm() const { return m_form; }

protected:
    Memory::SharePtr<Form> m_form;
};

} // namespace Qel::Shape::OOXml

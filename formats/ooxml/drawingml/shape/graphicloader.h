// Graphic frames and the loaders of the graphics they hold (tables, charts,
// embedded objects). A frame's content is made by the graphic loader that is
// registered for the uri of its a:graphicData, in a process-wide registry;
// the presentation registers its loaders there before it loads.
#pragma once

#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "foundation/type/uncopyable.h"
#include "ooxml/sdobject.h"

#include <map>
#include <memory>
#include <string>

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

// A registry of converters by uri (exact, case-sensitive), one per process
// for each converter type, held as a process-wide object under its type's
// name and released at exit.
template <class T>
class ConverterMap
{
public:
    static ConverterMap* Instance();

    // Replaces the converter of a uri already present.
    void Register(const CQelStringW& uri, const Memory::SharePtr<T>& converter)
    {
        m_converters[Key(uri)] = converter;
    }
    Memory::SharePtr<T> Find(const CQelStringW& uri) const
    {
        const auto found = m_converters.find(Key(uri));
        return found == m_converters.end() ? Memory::SharePtr<T>() : found->second;
    }

private:
    static std::u16string Key(const CQelStringW& uri)
    {
        return std::u16string(uri.GetString(), static_cast<size_t>(uri.GetLength()));
    }
    std::map<std::u16string, Memory::SharePtr<T>> m_converters;
};

using GraphicLoaderMap = ConverterMap<GraphicLoader>;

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

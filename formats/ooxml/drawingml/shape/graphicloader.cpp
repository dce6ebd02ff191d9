/*
 * Builds a graphic frame form from markup and fills it with the graphic made by whichever loader
 * is registered for the uri of its graphicData. Both entry points create the frame first and keep
 * it in m_form, then look up the loader and attach its result. Loading a whole frame element goes
 * on to read the non-visual properties into that same m_form, so the readers depend on the frame
 * having been created before them.
 */
#include "formats/ooxml/drawingml/shape/graphicloader.h"

#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "ooxml/ooxmlids.h"
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"

namespace Qel::Shape::OOXml {

using namespace OOXML;

template <>
GraphicLoaderMap* GraphicLoaderMap::Instance()
{
    // The static local is constructed once, on the first call, and later calls reuse it.
    static CQelProcessObjectGetter getter(typeid(GraphicLoaderMap), &QelNewProcessObject<GraphicLoaderMap>,
                                          &QelDeleteProcessObject<GraphicLoaderMap>);
    return static_cast<GraphicLoaderMap*>(getter.Get());
}

namespace {

// The registered loader of a graphicData's uri; empty without one.
Memory::SharePtr<GraphicLoader> LoaderFor(const CSDObject* graphicData)
{
    CQelStringW uri;
    GraphicLoaderMap* map = GraphicLoaderMap::Instance();
    // A null element, a missing map and an absent uri all give an empty pointer, which callers
    // treat as a failed load.
    if (!graphicData || !map || !graphicData->GetString(At::uri, &uri)) return {};
    return map->Find(uri);
}

} // namespace

GraphicFrameLoader::~GraphicFrameLoader() = default;

std::unique_ptr<Form> GraphicFrameLoader::CreateForm(const CSDObject*)
{
    return GraphicFrame::CreateGraphicFrame({});
}

Memory::SharePtr<Form> GraphicFrameLoader::LoadGraphicData(const CSDObject* graphicData)
{
    // m_form is replaced before anything can fail, so after an empty return GetForm() still gives
    // the new frame, without a graphic.
    m_form = Memory::SharePtr<Form>::Adopt(CreateForm(graphicData));
    GraphicFrame* frame = GraphicFrameHolder(m_form.Get()).Get();
    const Memory::SharePtr<GraphicLoader> loader = LoaderFor(graphicData);
    if (!frame || loader.IsEmpty()) return {};
    std::unique_ptr<Form> graphic = loader->LoadGraphicData(graphicData);
    if (!graphic) return {};
    frame->GetContent().graphic = Memory::SharePtr<Form>::Adopt(std::move(graphic));
    frame->Changed(0, true);
    return m_form;
}

Memory::SharePtr<Form> GraphicFrameLoader::Load(const CSDObject* element)
{
    m_form = Memory::SharePtr<Form>::Adopt(CreateForm(element));
    GraphicFrame* frame = GraphicFrameHolder(m_form.Get()).Get();
    const ShapeElementKind* kind = FindShapeElementKind(element);
    if (!frame || !kind) return {};
    const CSDObject* graphic = element->GetFirstChild(El::a_graphic);
    const CSDObject* data = graphic ? graphic->GetFirstChild(El::a_graphicData) : nullptr;
    const Memory::SharePtr<GraphicLoader> loader = LoaderFor(data);
    if (loader.IsEmpty()) return {};
    std::unique_ptr<Form> content = loader->LoadFrame(element);
    if (!content) return {};
    frame->GetContent().graphic = Memory::SharePtr<Form>::Adopt(std::move(content));
    frame->Changed(0, true);
    // Non-visual properties are optional: without them, or when a reader returns false, the frame
    // is still returned.
    if (const CSDObject* nv = element->GetFirstChild(kind->nonVisual)) {
        const LoadContext context{element, nv};
        ReadDrawingProps(context);
        ReadFrameProps(context);
        ReadApplicationProps(context);
    }
    return m_form;
}

bool GraphicFrameLoader::ReadDrawingProps(const LoadContext& context)
{
    return ReadDrawingPropsOf(context, m_form.Get(), false);
}

bool GraphicFrameLoader::ReadFrameProps(const LoadContext& context)
{
    const CSDObject* props = FindKindProps(context);
    // Absent locks still count as success; only missing properties or a missing form give false.
    if (!props || !m_form.Get()) return false;
    if (const CSDObject* locks = props->GetFirstChild(El::a_graphicFrameLocks)) ReadLocks(locks, *m_form);
    return true;
}

bool GraphicFrameLoader::ReadApplicationProps(const LoadContext&)
{
    return true;
}

} // namespace Qel::Shape::OOXml

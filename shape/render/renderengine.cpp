/*
 * Keeps one render engine record for the process and makes its parts when they are first asked
 * for. GetRenderEngine reaches the record through a shared getter; the record makes its factory,
 * and from that the drawing start-up object. ReleaseRenderEngine gives up the hold of that same
 * getter.
 */
#include "shape/render/renderengine.h"

#include "foundation/process/qelprocessobjectgetter.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/render/imagesource.h"

#include <new>

namespace Qel::Shape::Render {

namespace {
CQelProcessObjectGetter& engineGetter()
{
    static CQelProcessObjectGetter getter(u"Qel_Shape_Render_Engine", &QelNewProcessObject<RenderEngine>,
                                          &QelDeleteProcessObject<RenderEngine>);
    return getter;
}
} // namespace

RenderEngine::~RenderEngine()
{
    m_factory.reset();
    // Sources that outlive the record no longer have a registry to leave.
    for (ImageSource* s : m_sources)
        s->m_engine = nullptr;
    m_sources.clear();
    m_engineImpl.reset(); // shuts the drawing layer down when still started
}

ImplFactory* RenderEngine::GetImplFactory()
{
    if (!m_factory) m_factory.reset(new (std::nothrow) GdiplusImpl::GdiplusImplFactory());
    return m_factory.get();
}

RenderEngineImplBase* RenderEngine::GetEngineImpl()
{
    // The factory has to exist first. If either step yields null, nothing is stored and the next
    // call tries again.
    if (!m_engineImpl) {
        if (ImplFactory* f = GetImplFactory()) m_engineImpl.reset(f->CreateRenderEngineImpl());
    }
    return m_engineImpl.get();
}

RenderEngine* GetRenderEngine()
{
    return static_cast<RenderEngine*>(engineGetter().Get());
}

void ReleaseRenderEngine()
{
    engineGetter().ReleaseAtExit();
}

} // namespace Qel::Shape::Render

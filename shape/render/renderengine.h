// The render engine record: the process-wide object "Qel_Shape_Render_Engine"
// that owns the implementation factory, the drawing start-up object and the
// registry of living image sources.
#pragma once

#include "foundation/type/uncopyable.h"
#include "shape/render/renderimpl.h"

#include <memory>
#include <vector>

namespace Qel::Shape::Render {

class ImageSource;

class RenderEngine : Type::Uncopyable
{
public:
    RenderEngine() = default;
    ~RenderEngine();

    // Made on first request.
    ImplFactory* GetImplFactory();
    RenderEngineImplBase* GetEngineImpl();

    // The living image sources, in the order they were made. The list holds
    // no references: each source removes itself when it dies.
    std::vector<ImageSource*>& GetImageSources() { return m_sources; }

private:
    std::unique_ptr<RenderEngineImplBase> m_engineImpl;
    std::vector<ImageSource*> m_sources;
    std::unique_ptr<ImplFactory> m_factory;
};

// The record, made on the first call; null only when it could not be made.
RenderEngine* GetRenderEngine();
// Gives up this module's hold on the record; the last holder destroys it
// (also run at process exit).
void ReleaseRenderEngine();

} // namespace Qel::Shape::Render

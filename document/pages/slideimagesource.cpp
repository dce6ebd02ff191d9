/*
 * Holds one process-wide function pointer that draws slide pictures and calls it on request; the
 * pointer is atomic, so registering and reading may happen on different threads.
 */
#include "document/pages/slideimagesource.h"

#include "platform/base/missingservice.h"

#include <atomic>

namespace {

std::atomic<SlideImageRenderer> g_renderer{nullptr};

} // namespace

void SetSlideImageRenderer(SlideImageRenderer renderer)
{
    g_renderer.store(renderer);
}

SlideImageRenderer GetSlideImageRenderer()
{
    return g_renderer.load();
}

Qel::Memory::SharePtr<Qel::Shape::Render::Image>
RenderSlideImageOf(CZorBaseSlide& page, const Qel::Shape::SizeF& slideSize, float width, int colorMode)
{
    // Read once, so the pointer tested is the one called.
    SlideImageRenderer renderer = GetSlideImageRenderer();
    if (!renderer) {
        QelReportMissingService("slide image renderer");
        return {};
    }
    return renderer(page, slideSize, width, colorMode);
}

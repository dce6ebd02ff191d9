/*
 * Makes, measures, redraws and saves images by forwarding the work. New images come from the
 * render engine's factory, while operations on an existing image go to the implementation it holds
 * and do not look up the engine. No state is kept between calls.
 */
#include "shape/render/imagefront.h"

#include "shape/render/renderengine.h"
#include "shape/render/renderimpl.h"

namespace Qel::Shape::Render {

namespace {

ImplFactory* Factory()
{
    // Looked up on each call, so a missing engine gives null here and an empty result from both
    // creators.
    RenderEngine* engine = GetRenderEngine();
    return engine ? engine->GetImplFactory() : nullptr;
}

} // namespace

std::unique_ptr<Image> CreateImageFromData(const CQelStringW& path, const StreamDataPtr& bytes, SizeF size)
{
    ImplFactory* factory = Factory();
    if (!factory) return nullptr;
    std::unique_ptr<ImageImplBase> impl(factory->CreateImageImplFromData(path, bytes, size));
    if (!impl) return nullptr;
    return std::make_unique<Image>(impl.release());
}

ImagePtr CreateRenderImage(SizeI size)
{
    ImplFactory* factory = Factory();
    if (!factory) return ImagePtr();
    std::unique_ptr<ImageImplBase> impl(factory->CreateBitmapImageImpl(size));
    if (!impl) return ImagePtr();
    return ImagePtr::Adopt(std::make_unique<Image>(impl.release()));
}

SizeF GetImageSize(const Image& image)
{
    const ImageImplBase* impl = image.GetImpl();
    return impl ? impl->GetSize() : SizeF{0, 0};
}

std::unique_ptr<Image> DeriveRenderImage(const Image& image, SizeI size)
{
    const ImageImplBase* impl = image.GetImpl();
    if (!impl) return nullptr;
    // Redraw returns a raw pointer that this function must own, so it is wrapped at once and then
    // released to the new Image.
    std::unique_ptr<ImageImplBase> redrawn(impl->Redraw(size, false));
    if (!redrawn) return nullptr;
    return std::make_unique<Image>(redrawn.release());
}

bool SaveImageToFile(const Image& image, const CQelStringW& path, int imageKind, float dpi)
{
    const ImageImplBase* impl = image.GetImpl();
    // Without an implementation the && stops first, giving false with no save attempted.
    return impl && impl->SaveToFile(path, imageKind, dpi);
}

StreamDataPtr SaveImageToStream(const Image& image, int imageKind)
{
    const ImageImplBase* impl = image.GetImpl();
    return impl ? impl->SaveToStream(imageKind) : StreamDataPtr();
}

} // namespace Qel::Shape::Render

#include "shape/render/renderconverters.h"

#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "shape/render/renderengine.h"
#include "shape/style/gradientstops.h"

#include <filesystem>
#include <system_error>

namespace Qel::Shape::Render {

RenderGradientStops ConvertGradientStops(const GradientStops& stops, const ColorContext* context,
                                         int outputMode)
{
    RenderGradientStops out;
    out.reserve(stops.GetCount());
    for (size_t i = 0; i < stops.GetCount(); ++i)
        if (const GradientStop* stop = stops.GetStop(i))
            AppendStop(out, stop->color.Resolve(context, outputMode), stop->position);
    NormalizeStops(out);
    return out;
}

ImagePtr LoadImageFile(const CQelStringW& path)
{
    if (path.IsEmpty()) return ImagePtr();
    std::error_code error;
    const std::filesystem::path file(QelUtf16ToUtf8(path.GetString()));
    if (!std::filesystem::is_regular_file(file, error) || error) return ImagePtr();
    const auto size = std::filesystem::file_size(file, error);
    if (error || size == 0) return ImagePtr();
    RenderEngine* engine = GetRenderEngine();
    ImplFactory* factory = engine ? engine->GetImplFactory() : nullptr;
    if (!factory) return ImagePtr();
    std::unique_ptr<ImageImplBase> impl(factory->CreateImageImplFromData(path, StreamDataPtr(), SizeF{}));
    if (!impl || !impl->IsValid()) return ImagePtr();
    return ImagePtr::Adopt(std::make_unique<Image>(impl.release()));
}

} // namespace Qel::Shape::Render

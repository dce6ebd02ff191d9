#include "ruzu/render/ruzubitmap.h"

#include <memory>

namespace Stsa {

bool CopyBitmapPixels(Qel::Gdiplus::Bitmap& target, Qel::Gdiplus::Bitmap& source)
{
    using namespace Qel::Gdiplus;
    if (target.GetWidth() != source.GetWidth() || target.GetHeight() != source.GetHeight()) return false;
    std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
    if (!g) return false;
    g->SetCompositingMode(CompositingMode::SourceCopy);
    const RectF whole{0, 0, float(source.GetWidth()), float(source.GetHeight())};
    return g->DrawImage(&source, whole, whole, Unit::Pixel) == Status::Ok;
}

} // namespace Stsa

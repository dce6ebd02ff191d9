/*
 * Redraws a frame into an off-screen bitmap and hands that bitmap back as a slide picture standing
 * in for the frame. The work runs as a chain: clone, measure, draw, encode as PNG, wrap in an
 * image brush, then a picture, then a slide shape. A step that yields nothing ends the chain with
 * an empty pointer, so a caller must test the result. The mode test is separate, and making a
 * picture does not consult it.
 */
#include "formats/ooxml/drawingml/framepicture.h"

#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/mediaexportcontext.h"
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/core/streamdata.h"
#include "shape/core/units.h"
#include "shape/form/form.h"
#include "shape/form/picture.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderimpl.h"
#include "shape/style/imagebrush.h"
#include "shape/style/shapesurface.h"

#include <atomic>
#include <cmath>
#include <string>

using Qel::Memory::SharePtr;
using namespace Qel::Shape;

namespace {

// Draws a chart even where a live chart window shows it.
constexpr unsigned kDrawForced = 0x200;
// A frame drawn larger than this (pixels a side) is not written as a picture.
constexpr long kMaxPictureSide = 16384;

} // namespace

bool IsFramePictureMode(const CPartBase& part, bool inGroup)
{
    const MediaExportContext* media = part.mediaContext;
    if (!media) return false;
    // The group case compares the resolution exactly, so 96 answers true and 150 false whatever
    // the screen flag says. Without a media context the answer is false for both cases.
    return inGroup ? media->resolution == 96.0f : media->screen;
}

SharePtr<Form> MakeFramePicture(Form& frame, const Theme* theme, const ColorMap* colorMap)
{
    // Measuring and drawing work on the clone; the frame itself is only asked for its transform,
    // id and hyperlink further down.
    std::unique_ptr<Form> copy = frame.Clone();
    if (!copy) return {};
    const Qel::Type::Flag flags(kDrawForced, 0);
    OptRectF bounds;
    copy->GetDrawnBounds(bounds, theme, flags);
    if (!bounds.valid) return {};
    const OptRectF pixels = UnitsToPixelsRect(bounds.Normalized());
    // The 2 added here pairs with the origin moved back by 1 below: bounds at x 10 and 100.4 wide
    // give a surface 102 wide starting at 9. The side limit counts this margin, so 16382 drawn
    // pixels still pass and 16383 do not.
    const long width = std::lround(std::fabs(pixels.width)) + 2;
    const long height = std::lround(std::fabs(pixels.height)) + 2;
    if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y) || width > kMaxPictureSide ||
        height > kMaxPictureSide)
        return {};
    auto surface = std::make_unique<Surface>(Render::SizeI{LONG(width), LONG(height)},
                                             PointF{pixels.x - 1.0f, pixels.y - 1.0f}, colorMap, theme);
    if (!surface->GetImpl()) return {};
    copy->Draw(*surface, flags);
    const std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
    const StreamDataPtr png =
        image && image->GetImpl() ? image->GetImpl()->SaveToStream(kImagePng) : StreamDataPtr();
    if (IsEmpty(png)) return {};

    // The name only has to differ from the other pictures of the save.
    static std::atomic<unsigned> counter{0};
    // The increment is atomic, so saves running at the same time draw different numbers; the first
    // name is "1.png".
    const std::string name = std::to_string(++counter) + ".png";
    const Render::ImageSourcePtr source =
        Render::ImageSourceRegistry::Acquire(CQelStringW(QelUtf8ToUtf16(name).c_str()), png, true);
    std::unique_ptr<ImageBrush> brush = source.Get()
                                            ? ImageBrush::Create(source, Render::TileNone, 0.0f, 0.0f, 1.0f,
                                                                 1.0f, nullptr, Render::OffsetRect{})
                                            : nullptr;
    std::unique_ptr<Picture> picture = brush ? Picture::CreatePicture(std::move(brush), false) : nullptr;
    if (!picture) return {};
    // Transform and id are set before the picture is moved into the slide shape, as the local
    // pointer is empty afterwards.
    picture->SetTransform(frame.GetTransform());
    picture->SetId(frame.GetId());
    std::unique_ptr<CZorShape> shape = NewZorShape(SharePtr<Form>::Adopt(std::move(picture)));
    if (!shape) return {};
    if (IZorShape* source = AsZorShape(&frame))
        if (const HyperlinkInfo* link = source->GetHyperlink()) shape->SetHyperlink(link->Clone());
    return SharePtr<Form>::Adopt(std::move(shape));
}

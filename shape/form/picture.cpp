/*
 * A picture is a shape whose image sits in a brush of its own, apart from the shape's fill, and
 * this code draws, crops, sizes, exchanges and snapshots it. The crop is kept in the brush as edge
 * fractions of the image, so an interactive crop has to change the frame and the fractions
 * together. Setters edit a copy of the brush and put it in place of the old one. Render data
 * cached between draws is released by hand or, for sources drawn at size, by Changed.
 * ImportProperties depends on its order: effects and reset come before scaling, and cropping comes
 * last.
 */
#include "shape/form/picture.h"

#include "shape/core/drawflags.h"
#include "shape/core/transformgeometry.h"
#include "shape/core/units.h"
#include "shape/form/formbag.h"
#include "shape/form/formhelpers.h"
#include "shape/form/formtree.h"
#include "shape/form/holders.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/guideerror.h"
#include "shape/render/surface.h"
#include "shape/style/effectlist.h"
#include "shape/style/imagebrush.h"
#include "shape/style/propertykeyshield.h"
#include "shape/style/renderpaths.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <typeinfo>

namespace Qel::Shape {

using Memory::SharePtr;
using Memory::UniquePtr;
using Property::PropertyBag;
using Property::PropertyBagPtr;

namespace {

constexpr unsigned kPictureNameString = 24765;
// Initialise takes the outline geometry of this catalog preset and then discards the preset form.
constexpr int kPictureFramePreset = 200;

// Keys of the placement bag the picture adds: the natural size, the crop of
// each edge (document units of the natural image) and a reset request.
namespace PictureKey {
constexpr LONG NaturalWidth = 407;
constexpr LONG NaturalHeight = 408;
constexpr LONG CropLeft = 409;
constexpr LONG CropTop = 410;
constexpr LONG CropRight = 411;
constexpr LONG CropBottom = 412;
constexpr LONG ResetSize = 417;
} // namespace PictureKey

float PictureInch()
{
    return ShapeEngine::Instance()->unitsPerInch;
}

// Tells Changed whether the cached render data depends on the drawn size. Missing data or a
// missing source gives false, so there is nothing to release.
bool IsScalableKind(const Render::RenderDataPtr& data)
{
    const Render::RenderData* d = data.Get();
    const Render::ImageSource* source = d ? d->GetSource().Get() : nullptr;
    return source && source->IsDrawnAtSize();
}

// An absent key counts as false; the value is read after HasValue has confirmed that it is there.
bool HasTrue(const PropertyBag& bag, LONG key)
{
    return bag.HasValue(key) && bag.GetValue<bool>(key);
}

} // namespace

// ---- Construction ----

Picture::Picture(const CQelStringW& path, bool embedded, bool sizeToImage)
    : Shape(OptRectF{1, 0, 0, PictureInch(), PictureInch()}, UniquePtr<Brush>(), UniquePtr<Pen>(),
            UniquePtr<Effects>(), UniquePtr<Scene3D>(), UniquePtr<Sp3D>())
{
    // The base shape starts as a square of one inch at the origin. It keeps that size unless
    // sizeToImage is set and the catalog supplies the frame preset.
    Initialise(ImageBrush::CreateFromPath(path, embedded, Render::TileNone, 0, 0, 1, 1,
                                          Render::RectAlignStyle(0), true, Effects::Create(),
                                          Render::OffsetRect{}),
               sizeToImage);
}

Picture::Picture(std::unique_ptr<ImageBrush> brush, bool sizeToImage)
    : Shape(OptRectF{1, 0, 0, PictureInch(), PictureInch()}, UniquePtr<Brush>(), UniquePtr<Pen>(),
            UniquePtr<Effects>(), UniquePtr<Scene3D>(), UniquePtr<Sp3D>())
{
    Initialise(std::move(brush), sizeToImage);
}

void Picture::Initialise(std::unique_ptr<ImageBrush> brush, bool sizeToImage)
{
    // The fill record must exist before anything else here runs, because SizeToImage reaches the
    // brush through m_imageFill without testing that pointer.
    m_imageFill = std::make_unique<PictureImageFill>();
    m_imageFill->fill = UniquePtr<Brush>::Adopt(std::unique_ptr<Brush>(std::move(brush)));
    PresetCatalog* catalog = ShapeEngine::Instance()->catalog.get();
    std::unique_ptr<Form> frame = catalog ? catalog->CreateForm(kPictureFramePreset, nullptr) : nullptr;
    // Without a catalog or a preset form the whole block is skipped: no geometry is taken over and
    // sizeToImage has no effect.
    if (Shape* shape = ShapeHolder(frame.get()).Get()) {
        if (!IsLocked(LockNoChangeShapeType) && !IsLocked(LockNoEditPoints))
            SetGeometry(shape->GetEffectiveGeometry());
        SetTextRectangle(nullptr);
        if (sizeToImage) SizeToImage();
    }
}

// The copy gets its own fill record, so replacing the brush in one picture leaves the record of
// the other alone. The render data handle is taken over as it is, which lets the copy start from
// the existing cache.
Picture::Picture(const Picture& other)
    : Shape(other), m_imageFill(std::make_unique<PictureImageFill>(*other.m_imageFill)),
      m_imageRenderData(other.m_imageRenderData)
{}

Picture::~Picture()
{
    m_imageRenderData.Release();
    m_imageFill.reset();
}

std::unique_ptr<Picture> Picture::CreatePictureFromPath(const CQelStringW& path, bool embedded,
                                                        bool sizeToImage)
{
    return std::make_unique<Picture>(path, embedded, sizeToImage);
}

std::unique_ptr<Picture> Picture::CreatePicture(std::unique_ptr<ImageBrush> brush, bool sizeToImage)
{
    return std::make_unique<Picture>(std::move(brush), sizeToImage);
}

// ---- Form ----

BlackWhiteMode Picture::GetBlackWhiteMode(int context) const
{
    // A mode set on the picture itself wins, except that automatic becomes black with greys. An
    // unset mode comes from the owning group, else from the render source, else falls back to
    // black with greys. The change from black and white to greys applies to the group's mode
    // alone: an explicit black and white on the picture is returned unchanged.
    if (context == BlackWhiteContextColor) return BlackWhiteColor;
    const ShapeRecord& record = GetRecord();
    BlackWhiteMode mode = record.shapeProperties.blackWhiteMode;
    if (mode == BlackWhiteUnset) {
        if (record.owner) {
            mode = record.owner->GetBlackWhiteMode(context);
            // A picture shows its greys where its group shows black and white.
            if (mode == BlackWhiteBlackWhite) return BlackWhiteBlackGray;
        } else if (!record.renderSource) {
            return BlackWhiteBlackGray;
        } else {
            mode = record.renderSource->GetBlackWhiteMode();
        }
    }
    return mode == BlackWhiteAuto ? BlackWhiteBlackGray : mode;
}

void Picture::Draw(Surface& surface, const Qel::Type::Flag& flags)
{
    // With this flag a picture that has no loaded image draws nothing at all, not even its
    // outline; without the flag the base class draws it regardless.
    if (flags.Word(0) & kDrawFlagNeedImage) {
        const ImageBrush* brush = GetImageBrush();
        const Render::ImageSourcePtr source = brush ? brush->GetImageSource() : Render::ImageSourcePtr();
        if (!source.Get() || !source->HasPicture()) return;
    }
    // The extra bit is added to the first flag word for the base call; the second word passes
    // through unchanged.
    Shape::Draw(surface, Qel::Type::Flag(flags.Word(0) | kDrawFlagDrawInvisible, flags.Word(1)));
}

bool Picture::Equals(const Form& other) const
{
    // The exact type must match before the static_cast below. The cached render data takes no part
    // in the comparison, so a drawn and an undrawn picture can be equal.
    if (typeid(*this) != typeid(other) || !Shape::Equals(other)) return false;
    const auto& o = static_cast<const Picture&>(other);
    const PictureImageFill* a = m_imageFill.get();
    const PictureImageFill* b = o.m_imageFill.get();
    if (!a || !b) return !a && !b;
    return a == b || *a == *b;
}

std::unique_ptr<Form> Picture::Clone() const
{
    return std::make_unique<Picture>(*this);
}

bool Picture::IsLocked(unsigned index) const
{
    // These four locks are permanently on for a picture; SetLocked ignores the same indices, so
    // the two lists must be changed together.
    if (index == LockNoTextEdit || index == LockNoUngrp || index == LockNoDrilldown || index == 14)
        return true;
    // The crop lock is read straight from the picture's own record, bypassing the lookup in Shape
    // that serves the remaining indices.
    if (index == LockNoCrop) return GetRecord().locks.Get(index);
    return Shape::IsLocked(index);
}

void Picture::SetLocked(unsigned index, bool value)
{
    if (index == LockNoTextEdit || index == LockNoUngrp || index == LockNoDrilldown || index == 14 ||
        index >= LockIndexLimit)
        return;
    GetRecord().locks.Set(index, value);
}

const CQelStringW& Picture::GetName()
{
    // The name is made on first request and stored, so this getter can modify the picture. Without
    // a catalog the default name is built from an empty base.
    if (GetRecord().name.IsEmpty()) {
        CQelStringW base;
        if (PresetCatalog* catalog = ShapeEngine::Instance()->catalog.get())
            base = catalog->GetString(kPictureNameString);
        SetName(MakeDefaultFormName(base, *this));
    }
    return Shape::GetName();
}

void Picture::Accept(Visitor& visitor)
{
    visitor.VisitPicture(this);
}

bool Picture::HitTest(Surface& surface, const PointF& point, bool)
{
    // The caller's last argument is ignored and false is passed on in its place.
    return Shape::HitTest(surface, point, false);
}

void Picture::Changed(int fromChild, bool dropAll)
{
    // Only data of a source drawn at its size is dropped here. Other data survives even with
    // dropAll, which is why setters that alter the image itself release m_imageRenderData on their
    // own.
    if (dropAll && IsScalableKind(m_imageRenderData)) m_imageRenderData.Release();
    Shape::Changed(fromChild, dropAll);
}

bool Picture::UsesOutsetOutline(const Theme* theme) const
{
    return !const_cast<Picture*>(this)->IsDrawnIn3D(theme);
}

void Picture::EndFillRender(Surface& surface, const PathList& paths, const Transformation& transform,
                            ColorOutputMode colorMode)
{
    // The previous render data is handed to the brush and replaced by what Fill returns, which
    // carries the cache from one draw to the next. A fill that is not an image leaves the cache
    // untouched.
    const Brush* fill = m_imageFill->fill.Get();
    if (!fill || fill->GetType() != Brush::kImage) return;
    m_imageRenderData = fill->Fill(surface, paths, nullptr, &transform, m_imageRenderData,
                                   PathSubset::kFilledPaths, colorMode);
}

bool Picture::FillCoversOpaquely(const Theme*)
{
    const ImageBrush* brush = GetImageBrush();
    return brush && brush->FillsOpaquely();
}

// ---- Queries ----

const ImageBrush* Picture::GetImageBrush() const
{
    // The type test guards the static_cast. A null result means that there is no image fill, and
    // the query methods below turn it into null, false, an empty size or a default rectangle.
    const Brush* fill = m_imageFill->fill.Get();
    return fill && fill->GetType() == Brush::kImage ? static_cast<const ImageBrush*>(fill) : nullptr;
}

const Effects* Picture::GetImageEffects() const
{
    const ImageBrush* brush = GetImageBrush();
    return brush ? brush->GetEffects() : nullptr;
}

Render::OffsetRect Picture::GetSourceRect() const
{
    const ImageBrush* brush = GetImageBrush();
    return brush ? brush->GetSourceRect() : Render::OffsetRect{};
}

Render::OffsetRect Picture::GetFillRect() const
{
    const ImageBrush* brush = GetImageBrush();
    return brush ? brush->GetFillRect() : Render::OffsetRect{};
}

SizeF Picture::GetImageSize() const
{
    // The natural size in document units, converted from the source's pixels. Without a loaded
    // picture it is 0 by 0, which callers that divide by it have to test first.
    const ImageBrush* brush = GetImageBrush();
    const Render::ImageSourcePtr source = brush ? brush->GetImageSource() : Render::ImageSourcePtr();
    if (!source.Get() || !source->HasPicture()) return {0, 0};
    const SizeF pixels = source->GetSize();
    return {PixelsToUnits(pixels.width), PixelsToUnits(pixels.height)};
}

SizeF Picture::ComputeCropScale(const ImageBrush& brush, const SizeF& natural, const OptRectF& frame)
{
    return PictureStretchFactors(brush, natural, frame);
}

namespace {

// The bounds of the shape's geometry laid out unturned in the frame
// (document units); the frame itself without paths.
OptRectF LaidOutBounds(Shape& shape, const OptRectF& frame)
{
    // Layout changes the path list, so it runs on a clone and the shape's own paths keep their
    // state. Guides are evaluated first unless the paths are literal, since the layout reads the
    // guide values.
    ShapeGeometry& geometry = shape.GetEffectiveGeometry();
    if (!geometry.pathList.Get()) return frame;
    std::unique_ptr<PathList> paths = geometry.pathList->Clone();
    try {
        if (!paths->IsLiteral()) Shape::EvaluateGeometryForShape(geometry, shape);
        paths->LayoutInFrame(geometry.guideValues.Get(), frame, 0);
    } catch (const GuideError&) {
        // A formula that cannot be evaluated is not an error for the caller: the plain frame
        // stands in for the outline's bounds.
        return frame;
    }
    std::unique_ptr<Render::Path> path = BuildRenderPathFromList(*paths, kAllPaths, kAllPaths);
    if (!path) return frame;
    // The render path is measured in pixels, while the frame and the callers use document units.
    const OptRectF bounds = PixelsToUnitsRect(path->GetBounds());
    return bounds.valid ? bounds : frame;
}

} // namespace

OptRectF Picture::GetUncroppedRect()
{
    // The visible bounds are the part of the whole image that the crop leaves, so dividing by that
    // part gives the whole. With bounds at x 100 and width 200, left 0.125 and right 0.375, the
    // width becomes 200 / 0.5 = 400 and x becomes 100 - 0.125 * 400 = 50.
    const Transformation& t = GetTransform();
    const OptRectF f = t.frame.Normalized();
    const OptRectF b = LaidOutBounds(*this, f).Normalized();
    const Render::OffsetRect s = GetSourceRect();
    OptRectF r;
    r.valid = 1;
    r.width = b.width / (1 - (s.left + s.right));
    r.height = b.height / (1 - (s.top + s.bottom));
    r.x = b.x - s.left * r.width;
    r.y = b.y - s.top * r.height;
    // Up to here the rectangle is unturned and has positive sides. The original frame, with its
    // signs, and the rotation go in so that the result fits the placed picture.
    AlignRectWithFrame(t.frame, t.rotation, r);
    return r;
}

std::unique_ptr<Picture> Picture::MakeUncroppedCopy() const
{
    auto copy = std::make_unique<Picture>(*this);
    copy->SetImageEffects(nullptr);
    // The transform is taken by value and the whole rectangle computed before the geometry and the
    // source rectangle are cleared, because GetUncroppedRect reads both. Moving either reset above
    // these lines would yield the cropped size.
    const Transformation t = copy->GetTransform();
    const OptRectF whole = copy->GetUncroppedRect();
    FormShapeProperties& own = copy->GetShapeProperties();
    own.effects.Release();
    own.scene3D.Release();
    own.sp3D.Release();
    own.fill.Release();
    own.line = UniquePtr<Pen>::Adopt(Pen::CreateDefault());
    own.geometry = ShapeGeometry();
    // The guard is held over the setters that follow; SetSourceRect, for one, returns without
    // doing anything while the crop lock is on.
    LockGuard guard(*copy);
    copy->SetHidden(false);
    copy->SetSourceRect(Render::OffsetRect{});
    copy->SetTransform(Transformation(t.flags, whole, t.rotation));
    copy->Changed(0, true);
    return copy;
}

// ---- Changes ----

template <class Change>
bool Picture::ChangeImageBrush(Change change)
{
    // The change is applied to a copy that then replaces the fill, so a pointer obtained earlier
    // from GetImageBrush must not be used afterwards. False means that the fill is no image and
    // nothing changed, and the setters then skip their notification.
    const ImageBrush* brush = GetImageBrush();
    if (!brush) return false;
    auto copy = std::make_unique<ImageBrush>(*brush);
    change(*copy);
    m_imageFill->fill = UniquePtr<Brush>::Adopt(std::unique_ptr<Brush>(std::move(copy)));
    return true;
}

void Picture::SetSourceRect(const Render::OffsetRect& rect)
{
    // A locked crop makes this a silent no-op, which also holds for CropToRect and for the first
    // step of ResetSize.
    if (IsLocked(LockNoCrop)) return;
    if (ChangeImageBrush([&rect](ImageBrush& b) { b.SetSourceRect(rect); })) Changed(0, true);
}

void Picture::SetImageEffects(std::unique_ptr<Effects> effects)
{
    if (ChangeImageBrush([&effects](ImageBrush& b) { b.SetEffects(std::move(effects)); })) {
        Changed(0, true);
        // Effects alter the image whatever its source, and Changed keeps the data of sources not
        // drawn at size, so the release is explicit.
        m_imageRenderData.Release();
    }
}

void Picture::SetImageBrush(std::unique_ptr<ImageBrush> brush)
{
    // A null brush is refused before the current fill is touched. On success the render data is
    // dropped, but Changed is not called from here.
    if (!brush) throw std::invalid_argument("Null 인 이미지 브러쉬로 생성할 수 없다.");
    m_imageFill->fill = UniquePtr<Brush>::Adopt(std::unique_ptr<Brush>(std::move(brush)));
    m_imageRenderData.Release();
}

void Picture::SetCropEdge(int edge, float value)
{
    // Edges 0 to 3 are left, top, right and bottom, and value is the new crop in document units of
    // the natural image. Any other edge, a locked crop or a missing image brush leaves the picture
    // as it is.
    const ImageBrush* brush = GetImageBrush();
    if (IsLocked(LockNoCrop) || !brush || edge < 0 || edge > 3) return;
    const Transformation w = ::Qel::Shape::GetWorldTransform(*this);
    const SizeF n = GetImageSize();
    // Both sides are divisors further down, so an image without a size cannot be cropped.
    if (n.width == 0 || n.height == 0) return;
    // The scale belongs to the present crop and frame, so it has to be taken before either is
    // changed.
    const SizeF scale = ComputeCropScale(*brush, n, w.frame);
    Render::OffsetRect s = brush->GetSourceRect();
    OptRectF r = w.frame;
    float d = 0;
    switch (edge) {
    case 0:
        // The frame follows the edge so that the rest of the image stays in place. With a natural
        // width of 400, left 0.25 and scale 0.5, a value of 120 gives d = 120 - 100 = 20: x grows
        // by 10, the width shrinks by 10 and left becomes 0.3.
        d = value - s.left * n.width;
        r.x = w.frame.x + d * scale.width;
        r.width = w.frame.width - d * scale.width;
        s.left = value / n.width;
        break;
    case 1:
        d = value - s.top * n.height;
        r.y = w.frame.y + d * scale.height;
        r.height = w.frame.height - d * scale.height;
        s.top = value / n.height;
        break;
    case 2:
        // For the right edge, as for the bottom one, the origin stays and the extent alone
        // changes.
        d = value - s.right * n.width;
        r.width = w.frame.width - d * scale.width;
        s.right = value / n.width;
        break;
    default:
        d = value - s.bottom * n.height;
        r.height = w.frame.height - d * scale.height;
        s.bottom = value / n.height;
        break;
    }
    if (d == 0) return;
    LockGuard guard(*this);
    // Position is written after size, so the computed corner has the last word over any shift from
    // resizing.
    SetWorldSize(*this, {r.width, r.height}, 2);
    SetWorldPosition({r.x, r.y}, *this);
    SetSourceRect(s);
}

void Picture::CropToRect(const OptRectF& q)
{
    // Here q is where the whole image should lie, and the crop is derived from the part of it that
    // the picture's outline covers. Unturned, bounds at x 100 with width 200 in a q at x 50 with
    // width 400 give left 50 / 400 = 0.125 and right (450 - 300) / 400 = 0.375, the reverse of
    // GetUncroppedRect.
    const Transformation& t = GetTransform();
    OptRectF e = LaidOutBounds(*this, t.frame);
    // On a mirrored axis the corner moves to the opposite edge and the extent changes sign, so
    // both edges keep their places and swap roles.
    if (e.valid && t.frame.width < 0) {
        e.x += e.width;
        e.width = -e.width;
    }
    if (e.valid && t.frame.height < 0) {
        e.y += e.height;
        e.height = -e.height;
    }
    // The frame and q share one angle but turn about different centres. The corner is first turned
    // about the frame's centre to its real place, then turned back about the centre of q, which
    // gives its position in the unturned q. With no rotation p is simply the corner of e.
    const PointF centre = OptRectF::Center(t.frame);
    const PolarPoint corner = DistanceAndAngle(centre, PointF{e.x, e.y});
    const PointF turned = PointAtPolar(corner.angle + t.rotation.Value(), centre, corner.radius);
    const PointF qCentre = OptRectF::Center(q);
    const PolarPoint back = DistanceAndAngle(qCentre, turned);
    const PointF p = PointAtPolar(back.angle - t.rotation.Value(), qCentre, back.radius);
    auto ratio = [](float numerator, float denominator) {
        // A zero distance gives 0 even when the side of q is zero, which avoids 0 / 0 and a NaN in
        // the source rectangle.
        return numerator == 0 ? 0.0f : numerator / denominator;
    };
    SetSourceRect(Render::OffsetRect{ratio(p.x - q.x, q.width), ratio(p.y - q.y, q.height),
                                     ratio((q.x + q.width) - (p.x + e.width), q.width),
                                     ratio((q.y + q.height) - (p.y + e.height), q.height)});
}

void Picture::ResetSize(bool fit)
{
    const SizeF n = GetImageSize();
    // The crop is cleared before the size test, so it is reset even for a picture whose image has
    // no size.
    SetSourceRect(Render::OffsetRect{});
    if (n.width == 0 && n.height == 0) return;
    const Transformation w = ::Qel::Shape::GetWorldTransform(*this);
    const bool flipH = w.frame.width < 0, flipV = w.frame.height < 0;
    const OptRectF r = w.frame.Normalized();
    LockGuard guard(*this);
    SizeF size = n;
    if (!fit) {
        // Without fit the rotation is removed and the natural size is used with positive sides,
        // starting at the top left corner of the normalized frame.
        SetWorldRotation(0, *this);
        SetWorldPosition({r.x, r.y}, *this);
    } else {
        // With fit the smaller ratio keeps the whole image inside the old frame, centred and in
        // proportion. A 600 by 200 image in a 300 by 200 frame gives min(1, 0.5) = 0.5, so 300 by
        // 100 placed 50 lower.
        const float s = std::min(r.height / n.height, r.width / n.width);
        const PointF c = OptRectF::Center(r);
        float width = n.width * s, height = n.height * s;
        float x = c.x - width * 0.5f, y = c.y - height * 0.5f;
        // A mirror is expressed by a negative side measured from the opposite edge, so the origin
        // moves across before the sign changes.
        if (flipH) {
            x += width;
            width = -width;
        }
        if (flipV) {
            y += height;
            height = -height;
        }
        SetWorldPosition({x, y}, *this);
        size = {width, height};
    }
    SetWorldSize(*this, size, 0);
    Changed(0, true);
}

void Picture::SizeToImage()
{
    const SizeF n = GetImageSize();
    SetWorldSize(*this, n, 0);
}

// ---- Property exchange ----

void Picture::ExportProperties(PropertyBag& bag, const Theme* theme)
{
    const ImageBrush* brush = GetImageBrush();
    // This test precedes the base call, so without an image brush or its effects not even the
    // plain shape properties are exported.
    if (!brush || !brush->GetEffects()) return;
    Shape::ExportProperties(bag, theme);
    if (bag.HasValue(FormBagKey::Locks))
        MergeBool(FormBagKey::ScaleToImage, *bag.GetValue<PropertyBagPtr>(FormBagKey::Locks),
                  m_imageFill->scaleToImage);
    const SizeF n = GetImageSize();
    const Render::OffsetRect s = brush->GetSourceRect();
    if (bag.HasValue(FormBagKey::Placement)) {
        PropertyBag& placement = *bag.GetValue<PropertyBagPtr>(FormBagKey::Placement);
        const LONG attached = Property::PropertyStateAttached;
        MergeFloat(placement, PictureKey::NaturalWidth, n.width, attached);
        MergeFloat(placement, PictureKey::NaturalHeight, n.height, attached);
        // Fractions are turned into document units of the natural image, the unit that SetCropEdge
        // expects back on import.
        MergeFloat(placement, PictureKey::CropLeft, s.left * n.width, attached);
        MergeFloat(placement, PictureKey::CropTop, s.top * n.height, attached);
        MergeFloat(placement, PictureKey::CropRight, s.right * n.width, attached);
        MergeFloat(placement, PictureKey::CropBottom, s.bottom * n.height, attached);
    }
    // The fill bag is created when the base export left none, because the next call dereferences
    // it.
    if (!bag.Contains(FormBagKey::Fill))
        bag.SetValue<PropertyBagPtr>(FormBagKey::Fill, PropertyBag::CreateShared(false),
                                     Property::PropertyStateAttached);
    ExportImageEffectsBag(brush->GetEffects(), *bag.GetValue<PropertyBagPtr>(FormBagKey::Fill));
    MergeBool(FormBagKey::ImageFill, bag, true);
}

void Picture::ImportProperties(PropertyBag& bag, const Theme* theme)
{
    const ImageBrush* brush = GetImageBrush();
    if (!brush || !brush->GetEffects()) return;
    const PropertyBagPtr placement = bag.HasValue(FormBagKey::Placement)
                                         ? bag.GetValue<PropertyBagPtr>(FormBagKey::Placement)
                                         : PropertyBagPtr();
    {
        // Relative sizes are the picture's own business (below).
        std::unique_ptr<PropertyKeyShield> shield;
        // The shield keeps the two scale keys from the base import. Its scope ends right after
        // that call, so the keys can be read again further down.
        if (placement.Get()) {
            shield = std::make_unique<PropertyKeyShield>(*placement);
            shield->Add(PlacementKey::ScaleX);
            shield->Add(PlacementKey::ScaleY);
        }
        Shape::ImportProperties(bag, theme);
    }
    Changed(0, true);

    // This flag is read before the scale keys are handled, since it decides what they are relative
    // to.
    if (bag.HasValue(FormBagKey::Locks)) {
        const PropertyBag& locks = *bag.GetValue<PropertyBagPtr>(FormBagKey::Locks);
        if (locks.HasValue(FormBagKey::ScaleToImage))
            m_imageFill->scaleToImage = locks.GetValue<bool>(FormBagKey::ScaleToImage);
    }

    if (bag.Contains(FormBagKey::Fill)) {
        const PropertyBagPtr fill = bag.GetValue<PropertyBagPtr>(FormBagKey::Fill);
        if (fill.Get() && fill->HasValue(BrushKey::ImageEffects)) {
            // Import starts from a clone of the present effects, so those that the bag does not
            // mention are kept.
            std::unique_ptr<Effects> effects =
                GetImageEffects() ? GetImageEffects()->Clone() : Effects::Create();
            ImportImageEffects(*effects, fill->GetValue<PropertyBagPtr>(BrushKey::ImageEffects));
            SetImageEffects(std::move(effects));
        }
        if (fill.Get() && HasTrue(*fill, BrushKey::ImageReset)) {
            // The brush is fetched again because SetImageEffects may just have replaced the one
            // read at the top.
            if (const ImageBrush* current = GetImageBrush()) {
                auto copy = std::make_unique<ImageBrush>(*current);
                copy->ImportProperties(fill);
                m_imageFill->fill = UniquePtr<Brush>::Adopt(std::unique_ptr<Brush>(std::move(copy)));
            }
            SetEffects(UniquePtr<Effects>());
            ResetSize(false);
            m_imageRenderData.Release();
        }
    }

    if (!placement.Get()) return;
    const PropertyBag& p = *placement;
    if (p.HasValue(PlacementKey::ScaleX) || p.HasValue(PlacementKey::ScaleY)) {
        if (m_imageFill->scaleToImage) {
            // The scale refers to the natural size, not the current one: a natural width of 400
            // with ScaleX 0.5 gives 200 whatever the width was.
            const SizeF n = GetImageSize();
            if (p.HasValue(PlacementKey::ScaleX))
                SetWorldWidthMirrored(*this, n.width * p.GetValue<float>(PlacementKey::ScaleX));
            if (p.HasValue(PlacementKey::ScaleY))
                SetWorldHeightMirrored(*this, n.height * p.GetValue<float>(PlacementKey::ScaleY));
        } else {
            ApplyScaleProperties(p, *this);
        }
    }
    // A reset request comes after scaling and so overrides it, but crop values in the same bag are
    // still applied afterwards.
    if (HasTrue(p, PictureKey::ResetSize)) ResetSize(false);

    const SizeF n = GetImageSize();
    const Render::OffsetRect s = GetSourceRect();
    // These are the same products that ExportProperties writes, so a bag returned unchanged
    // compares equal and causes no crop. The values stay usable through the loop, because
    // SetCropEdge alters just the fraction of its own edge.
    const float current[4] = {s.left * n.width, s.top * n.height, s.right * n.width, s.bottom * n.height};
    const LONG keys[4] = {PictureKey::CropLeft, PictureKey::CropTop, PictureKey::CropRight,
                          PictureKey::CropBottom};
    for (int edge = 0; edge < 4; ++edge)
        if (p.HasValue(keys[edge]) && p.GetValue<float>(keys[edge]) != current[edge])
            SetCropEdge(edge, p.GetValue<float>(keys[edge]));
}

// ---- Snapshot ----

PictureData::PictureData(Picture& picture, const Qel::Type::Flag& flags)
    : m_flags(flags), m_shape(picture, flags), m_picture(&picture)
{
    // The image fill is stored only if its part was requested; Swap tests the same bit, so
    // unrequested state is never exchanged. The picture is held by plain pointer and must outlive
    // the snapshot.
    if (flags.Word(0) & SnapshotPart::ImageFill) {
        m_scaleToImage = picture.GetImageFill().scaleToImage;
        m_fill = picture.GetImageFill().fill;
    }
}

PictureData::~PictureData()
{
    m_fill.Release();
}

int PictureData::Swap()
{
    // State is exchanged rather than copied, so a second call brings back what the first replaced,
    // and one snapshot can serve both directions.
    m_shape.Swap();
    if (m_flags.Word(0) & SnapshotPart::ImageFill) {
        PictureImageFill& live = m_picture->GetImageFill();
        std::swap(m_scaleToImage, live.scaleToImage);
        std::swap(m_fill, live.fill);
    }
    // The cache may have been built from the fill that was just swapped out, so it is cleared
    // whichever parts were taken.
    m_picture->SetImageRenderData(Render::RenderDataPtr());
    return 0;
}

void PictureData::GetBounds(OptRectF& out, const Theme* theme)
{
    // The bounds come from the live picture as it is now, not from the stored state.
    m_picture->GetDrawnBounds(out, theme, Qel::Type::Flag(0, 0));
}

void Picture::CreateData(SharePtr<Data>& out, const Qel::Type::Flag& parts)
{
    out = SharePtr<Data>::Adopt(std::make_unique<PictureData>(*this, parts));
}

std::unique_ptr<Render::Path> PictureOutlinePath(Form& form)
{
    // Null is returned for a form that is not a picture and for a picture without paths, so
    // callers must test the result.
    Picture* picture = PictureHolder(form).Get();
    if (!picture) return nullptr;
    SharePtr<PathList> paths;
    picture->GetGeometryPath(paths);
    if (!paths.Get() || paths->GetCount() == 0) return nullptr;
    return BuildRenderPathFromList(*paths, kAllPaths, kAllPaths);
}

} // namespace Qel::Shape

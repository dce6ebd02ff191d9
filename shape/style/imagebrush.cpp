/*
 * Holds a picture fill and draws it: the source, tiling, crop and stretch live in a property bag,
 * the picture effects in a separate list beside it. Copying, comparing, importing and exporting
 * therefore handle the bag and the list one after the other. Fill works out the box and the size
 * drawn, builds the effects, asks the image source for a rendering of that size, and has
 * RenderBrushOver turn it into a brush for the shape's paths. CreateRenderBrush renders nothing
 * itself and needs that rendering passed in as the cache. The drawing code reads settings that may
 * be missing through helpers with defaults.
 */
#include "shape/style/imagebrush.h"

#include "shape/core/colorbytes.h"
#include "shape/core/units.h"
#include "shape/render/pathmodel.h"
#include "shape/render/renderimpl.h"
#include "shape/style/coloroutput.h"
#include "shape/style/effectlist.h"
#include "shape/style/fillgeometry.h"
#include "shape/style/filloverlay.h"
#include "shape/style/renderconverters.h"
#include "shape/style/shapesurface.h"
#include "shape/style/transformation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>

namespace Qel::Shape {

using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyKey;
using Property::PropertyStateAttached;
using Property::PropertyStateDefault;
using Property::PropertyStateExplicit;

namespace {

// Lets callers pass null for "no effects" while m_effects still gets a list. The member can be
// null only when Effects::Create returns null, which is why other methods still test it.
std::unique_ptr<Effects> OrEmpty(std::unique_ptr<Effects> effects)
{
    return effects ? std::move(effects) : Effects::Create();
}

// Takes the rectangle by value, so the caller's stays unchanged. A side of 1.5 becomes 1, while
// -0.25 is kept.
Render::OffsetRect ClampedFillRect(Render::OffsetRect rect)
{
    rect.Clamp(-1.0f, 1.0f);
    return rect;
}

// One axis of the stretch: the target length over the visible picture
// length; 1 where the divisor is 0 or the two are equal, and for a 0 result.
float StretchFactor(float target, float visible)
{
    // The zero test has to come before the division. For example, a target of 300 over a visible
    // 200 gives 1.5, and a visible length of 0 gives 1.
    if (visible == 0.0f || target == visible) return 1.0f;
    const float factor = target / visible;
    // A tiny divisor can overflow the quotient to infinity, and a NaN length gives NaN; both fall
    // back to 1, so the sizes built on the factor stay usable.
    return factor == 0.0f || !std::isfinite(factor) ? 1.0f : factor;
}

} // namespace

ImageBrush::ImageBrush() : m_bag(PropertyBag::CreateShared(false)), m_effects(Effects::Create())
{
    // These values only fill gaps and are stored as defaults, apart from the rotate setting, which
    // is stored as explicit. The image source and the resolution get no value here.
    m_bag->SetValue<Render::TileStyle>(BrushKey::ImageTileStyle, Render::TileNoFlip, PropertyStateDefault);
    m_bag->SetValue<float>(BrushKey::ImageOffsetX, 0.0f, PropertyStateDefault);
    m_bag->SetValue<float>(BrushKey::ImageOffsetY, 0.0f, PropertyStateDefault);
    m_bag->SetValue<float>(BrushKey::ImageScaleX, 1.0f, PropertyStateDefault);
    m_bag->SetValue<float>(BrushKey::ImageScaleY, 1.0f, PropertyStateDefault);
    m_bag->SetValue<Render::RectAlignStyle>(BrushKey::ImageAlignment, Render::kRectAlignTopLeft,
                                            PropertyStateDefault);
    m_bag->SetValue<Render::OffsetRect>(BrushKey::ImageFillRect, Render::OffsetRect(), PropertyStateDefault);
    m_bag->SetValue<bool>(BrushKey::ImageRotateWithShape, true, PropertyStateExplicit);
    m_bag->SetValue<Render::OffsetRect>(BrushKey::ImageSourceRect, Render::OffsetRect(),
                                        PropertyStateDefault);
}

ImageBrush::ImageBrush(const CQelStringW& path, bool embedded, Render::TileStyle tileStyle, float offsetX,
                       float offsetY, float scaleX, float scaleY, Render::RectAlignStyle alignment,
                       bool rotateWithShape, std::unique_ptr<Effects> effects,
                       const Render::OffsetRect& fillRect)
    : m_bag(PropertyBag::CreateShared(false))
{
    // The scales pass through unchanged here, unlike in the constructor that takes a source: 2.5
    // stays 2.5.
    SetFromArguments(Render::ImageSourceRegistry::AcquireByPath(path, embedded), tileStyle, offsetX, offsetY,
                     scaleX, scaleY, alignment, rotateWithShape, std::move(effects), fillRect);
}

ImageBrush::ImageBrush(const Render::ImageSourcePtr& source, Render::TileStyle tileStyle, float offsetX,
                       float offsetY, float scaleX, float scaleY, std::unique_ptr<Effects> effects,
                       const Render::OffsetRect& fillRect)
    : m_bag(PropertyBag::CreateShared(false))
{
    // Both scales are limited to 0 to 1, so 2.5 becomes 1. Alignment and rotation are no arguments
    // of this form and are fixed to top left and true.
    SetFromArguments(source, tileStyle, offsetX, offsetY, Render::Clamp01(scaleX), Render::Clamp01(scaleY),
                     Render::kRectAlignTopLeft, true, std::move(effects), fillRect);
}

// The bag and the effects are cloned, so edits to the copy stay in the copy. The kept markup is
// taken over as the same pointer, which Equals relies on: it compares that pointer, so a copy with
// separate markup would differ from its original.
ImageBrush::ImageBrush(const ImageBrush& other)
    : Brush(other), m_bag(other.m_bag->CloneShared()),
      m_effects(other.m_effects ? other.m_effects->Clone() : Effects::Create()), m_kept(other.m_kept),
      m_compressionState(other.m_compressionState), m_otherSource(other.m_otherSource)
{}

ImageBrush::~ImageBrush() = default;

void ImageBrush::SetFromArguments(const Render::ImageSourcePtr& source, Render::TileStyle tileStyle,
                                  float offsetX, float offsetY, float scaleX, float scaleY,
                                  Render::RectAlignStyle alignment, bool rotateWithShape,
                                  std::unique_ptr<Effects> effects, const Render::OffsetRect& fillRect)
{
    // An empty source is not stored at all, so the key stays absent and GetImageSource returns an
    // empty handle.
    if (!source.IsEmpty()) SetImageSource(source);
    SetTileStyle(tileStyle);
    SetTileOffsetX(offsetX);
    SetTileOffsetY(offsetY);
    SetTileScaleX(scaleX);
    SetTileScaleY(scaleY);
    SetTileAlignment(alignment);
    SetFillRect(fillRect);
    SetRotateWithShape(rotateWithShape);
    // The crop is no argument of either constructor, so it starts as an empty rectangle in the
    // default state.
    m_bag->SetValue<Render::OffsetRect>(BrushKey::ImageSourceRect, Render::OffsetRect(),
                                        PropertyStateDefault);
    m_effects = OrEmpty(std::move(effects));
}

std::unique_ptr<ImageBrush> ImageBrush::Create()
{
    return std::unique_ptr<ImageBrush>(new (std::nothrow) ImageBrush());
}

std::unique_ptr<ImageBrush> ImageBrush::CreateFromPath(const CQelStringW& path, bool embedded,
                                                       Render::TileStyle tileStyle, float offsetX,
                                                       float offsetY, float scaleX, float scaleY,
                                                       Render::RectAlignStyle alignment, bool rotateWithShape,
                                                       std::unique_ptr<Effects> effects,
                                                       const Render::OffsetRect& fillRect)
{
    return std::unique_ptr<ImageBrush>(
        new (std::nothrow) ImageBrush(path, embedded, tileStyle, offsetX, offsetY, scaleX, scaleY, alignment,
                                      rotateWithShape, std::move(effects), fillRect));
}

std::unique_ptr<ImageBrush> ImageBrush::Create(const Render::ImageSourcePtr& source,
                                               Render::TileStyle tileStyle, float offsetX, float offsetY,
                                               float scaleX, float scaleY, std::unique_ptr<Effects> effects,
                                               const Render::OffsetRect& fillRect)
{
    return std::unique_ptr<ImageBrush>(new (std::nothrow) ImageBrush(
        source, tileStyle, offsetX, offsetY, scaleX, scaleY, std::move(effects), fillRect));
}

Render::ImageSourcePtr ImageBrush::GetImageSource() const
{
    // A brush without a picture is a normal state, so the key is tested before it is read, and the
    // caller gets an empty handle to check.
    if (!m_bag->Contains(BrushKey::ImageSource)) return {};
    return Get<Render::ImageSourcePtr>(BrushKey::ImageSource);
}

void ImageBrush::SetImageSource(const Render::ImageSourcePtr& source)
{
    Set<Render::ImageSourcePtr>(BrushKey::ImageSource, source);
}

Render::TileStyle ImageBrush::GetTileStyle() const
{
    return Get<Render::TileStyle>(BrushKey::ImageTileStyle);
}
void ImageBrush::SetTileStyle(Render::TileStyle style)
{
    Set<Render::TileStyle>(BrushKey::ImageTileStyle, style);
}
float ImageBrush::GetTileOffsetX() const
{
    return Get<float>(BrushKey::ImageOffsetX);
}
void ImageBrush::SetTileOffsetX(float offset)
{
    Set<float>(BrushKey::ImageOffsetX, offset);
}
float ImageBrush::GetTileOffsetY() const
{
    return Get<float>(BrushKey::ImageOffsetY);
}
void ImageBrush::SetTileOffsetY(float offset)
{
    Set<float>(BrushKey::ImageOffsetY, offset);
}
float ImageBrush::GetTileScaleX() const
{
    return Get<float>(BrushKey::ImageScaleX);
}
void ImageBrush::SetTileScaleX(float scale)
{
    Set<float>(BrushKey::ImageScaleX, scale);
}
float ImageBrush::GetTileScaleY() const
{
    return Get<float>(BrushKey::ImageScaleY);
}
void ImageBrush::SetTileScaleY(float scale)
{
    Set<float>(BrushKey::ImageScaleY, scale);
}
Render::RectAlignStyle ImageBrush::GetTileAlignment() const
{
    return Get<Render::RectAlignStyle>(BrushKey::ImageAlignment);
}
void ImageBrush::SetTileAlignment(Render::RectAlignStyle alignment)
{
    Set<Render::RectAlignStyle>(BrushKey::ImageAlignment, alignment);
}
const Render::OffsetRect& ImageBrush::GetFillRect() const
{
    return Get<Render::OffsetRect>(BrushKey::ImageFillRect);
}
void ImageBrush::SetFillRect(const Render::OffsetRect& rect)
{
    // The limits are applied in this setter only, so a value that reaches the bag by another way
    // has to be passed through it again, as ImportProperties does.
    Set<Render::OffsetRect>(BrushKey::ImageFillRect, ClampedFillRect(rect));
}
const Render::OffsetRect& ImageBrush::GetSourceRect() const
{
    return Get<Render::OffsetRect>(BrushKey::ImageSourceRect);
}
void ImageBrush::SetSourceRect(const Render::OffsetRect& rect)
{
    // The crop is stored as given, without the limits of the fill rectangle. Sides may be negative
    // or add up to 1 or more, so the drawing code checks them itself.
    Set<Render::OffsetRect>(BrushKey::ImageSourceRect, rect);
}
bool ImageBrush::GetRotateWithShape() const
{
    return Get<bool>(BrushKey::ImageRotateWithShape);
}
void ImageBrush::SetRotateWithShape(bool rotate)
{
    Set<bool>(BrushKey::ImageRotateWithShape, rotate);
}
DWORD ImageBrush::GetDpi() const
{
    return Get<DWORD>(BrushKey::ImageResolution);
}
void ImageBrush::SetDpi(DWORD dpi)
{
    Set<DWORD>(BrushKey::ImageResolution, dpi);
}

// Takes ownership of the list. Null does not leave the brush without a list but gives it an empty
// one.
void ImageBrush::SetEffects(std::unique_ptr<Effects> effects)
{
    m_effects = OrEmpty(std::move(effects));
}

CQelStringW ImageBrush::GetImagePath() const
{
    const Render::ImageSourcePtr source = GetImageSource();
    return source.IsEmpty() ? CQelStringW() : source->GetPath();
}

// Drops the picture effects along with the crop. The source, the tiling and the fill rectangle
// keep their values.
void ImageBrush::ResetCrop()
{
    m_bag->SetValue<Render::OffsetRect>(BrushKey::ImageSourceRect, Render::OffsetRect(),
                                        PropertyStateDefault);
    m_effects = Effects::Create();
}

bool ImageBrush::Equals(const Brush& other) const
{
    if (other.GetType() != kImage) return false;
    const ImageBrush& o = static_cast<const ImageBrush&>(other);
    const Effects* a = m_effects.get();
    const Effects* b = o.m_effects.get();
    // Effects are compared by content. The pointer test first lets two null lists pass as equal,
    // and a null list differs from an existing one, even an empty one.
    if (a != b && (!a || !b || *a != *b)) return false;
    // Fills that came with different kept markup stay apart, so that each
    // picture writes back what it was read with.
    if (m_kept != o.m_kept) return false;
    return Property::PropertyBagPtrEquals(m_bag, o.m_bag);
}

// Orders by brush class, then effects, kept markup and bag. These are the same parts that Equals
// compares; a part added to one has to be added to the other, or two brushes could be unequal
// while neither orders before the other.
bool ImageBrush::Less(const Brush& other) const
{
    if (other.GetType() != kImage) return ClassRank(kImage) < ClassRank(other.GetType());
    const ImageBrush& o = static_cast<const ImageBrush&>(other);
    const Effects* a = m_effects.get();
    const Effects* b = o.m_effects.get();
    if (!a || !b) {
        // Exactly one list is null here, and the brush without one comes first. Two null lists tie
        // and go on to the markup.
        if (a || b) return !a;
    } else {
        if (*a < *b) return true;
        if (*b < *a) return false;
    }
    // std::less gives a total order even for pointers to unrelated objects, which the plain
    // operator does not promise. The order follows addresses, so it may change from one run to the
    // next.
    if (m_kept != o.m_kept) return std::less<const KeptMarkup*>()(m_kept.get(), o.m_kept.get());
    return Property::PropertyBagPtrLess(m_bag, o.m_bag);
}

std::unique_ptr<Brush> ImageBrush::CloneWithPlaceholderColor(const Color& color) const
{
    std::unique_ptr<ImageBrush> clone(new (std::nothrow) ImageBrush(*this));
    // The colours of this brush sit in its effects, so only the list is replaced in the clone; the
    // bag settings stay as copied.
    if (clone && m_effects) clone->SetEffects(m_effects->CloneWithPlaceholderColor(color));
    return clone;
}

std::unique_ptr<Brush> ImageBrush::Clone() const
{
    return std::unique_ptr<Brush>(new (std::nothrow) ImageBrush(*this));
}

bool ImageBrush::HasValue(const PropertyKey& key) const
{
    // The effects are not kept in the bag, so their key is answered from the member. Only the
    // numeric form of the key is recognised, and an existing but empty list also counts as a
    // value.
    if (key.GetName() == nullptr && key.GetId() == BrushKey::ImageEffects) return m_effects != nullptr;
    return m_bag->HasValue(key);
}

bool ImageBrush::IsSet(const PropertyKey& key) const
{
    // Asks the bag alone, without the special case for the effects key that HasValue has.
    return IsSetInBag(*m_bag, key);
}

void ImageBrush::InheritFrom(const Brush& parent)
{
    if (parent.GetType() != kImage) return;
    const ImageBrush& p = static_cast<const ImageBrush&>(parent);
    // Bag and effects inherit differently: the bag is built from the parent's and the own one,
    // while the effects list is replaced as a whole by a clone of the parent's. The kept markup is
    // not touched.
    m_bag = InheritedBag(*p.m_bag, *m_bag);
    SetEffects(p.m_effects ? p.m_effects->Clone() : nullptr);
}

void ImageBrush::ExportProperties(const PropertyBagPtr& bag) const
{
    // Without an effects list nothing is written, not even the brush type.
    if (bag.IsEmpty() || !m_effects) return;
    ExportType(*bag, kImage);
    bag->MergeFrom(*m_bag);
    // All effects write into one nested bag, which goes out under a single key, also when there
    // are no effects. If the nested bag cannot be made, only that key is left out.
    PropertyBagPtr nested = PropertyBag::CreateShared(true);
    if (!nested.IsEmpty()) {
        for (const auto& entry : m_effects->GetEffects())
            if (!entry.second.IsEmpty()) entry.second->ExportProperties(nested);
        bag->MergeValue(BrushKey::ImageEffects, nested, PropertyStateAttached);
    }
    bag->SetMerged(true);
}

// The order matters: plain settings first, then effects, then the limits on the fill rectangle,
// and the reset last. A bag that carries both a crop or effects and a reset request therefore ends
// with neither crop nor effects.
void ImageBrush::ImportProperties(const PropertyBagPtr& bag)
{
    if (bag.IsEmpty() || !AcceptsImport(*bag)) return;
    // The nested effects and the reset request are no settings of the own bag.
    PropertyBagPtr settings = bag->CloneShared();
    if (!settings.IsEmpty()) {
        settings->Remove(BrushKey::ImageEffects);
        settings->Remove(BrushKey::ImageReset);
        m_bag->Apply(*settings, true);
    }
    if (bag->HasValue(BrushKey::ImageEffects)) {
        // The importer works on a reference, so a list has to exist before the call; imported
        // effects are added to what the brush already has.
        if (!m_effects) m_effects = Effects::Create();
        if (m_effects)
            PictureEffects::ImportProperties(*m_effects,
                                             bag->GetValue<PropertyBagPtr>(BrushKey::ImageEffects));
    }
    // Apply writes to the bag without going through the setter, so an imported side of 1.5 would
    // stay. Storing the value again applies the limits; a rectangle in another state is left
    // alone, since the setter would change its state too.
    if (m_bag->GetState(BrushKey::ImageFillRect) == PropertyStateExplicit) SetFillRect(GetFillRect());
    if (bag->HasValue(BrushKey::ImageReset)) ResetCrop();
}

void ImageBrush::ResolveColors(const ColorContext* context)
{
    if (!m_effects) return;
    // The colours are resolved in a clone that then replaces the list, so a failed clone leaves
    // the old effects in place. Pointers to the old list or references into it are no longer valid
    // after this call.
    std::unique_ptr<Effects> resolved = m_effects->Clone();
    if (!resolved) return;
    resolved->ResolveColors(context);
    m_effects = std::move(resolved);
}

BYTE ImageBrush::GetShadingAlpha() const
{
    if (!m_effects) return 255;
    // Full strength unless an AlphaModFix effect carries an amount. The value is limited to 0 to 1
    // before it becomes a byte, so an amount of 1.5 counts as 1.
    float amount = 1.0f;
    const Memory::SharePtr<Effect> fix = m_effects->Find(EffectType::AlphaModFix);
    if (!fix.IsEmpty() && fix->GetBag()->HasValue(EffectKey::AlphaAmount))
        amount = fix->GetBag()->GetValue<float>(EffectKey::AlphaAmount);
    return Render::TruncByte(Render::Clamp01(amount));
}

void ImageBrush::GetTileOffsetPixels(float& x, float& y) const
{
    x = UnitsToPixelsScalar(GetTileOffsetX());
    y = UnitsToPixelsScalar(GetTileOffsetY());
}

namespace {

// Drawing reads the settings a removing import may have taken away with
// their defaults, so that painting never throws.
int32_t TileStyleOf(const ImageBrush& brush)
{
    return brush.GetBag()->HasValue(BrushKey::ImageTileStyle) ? int32_t(brush.GetTileStyle())
                                                              : int32_t(Render::TileNoFlip);
}

Render::OffsetRect RectOf(const ImageBrush& brush, LONG key)
{
    // The key must name a rectangle setting. A missing one reads as the empty rectangle, which
    // means no crop or a fill of the whole box.
    return brush.GetBag()->HasValue(key) ? brush.GetBag()->GetValue<Render::OffsetRect>(key)
                                         : Render::OffsetRect();
}

// The placeholder frame's colours through the colour mode of the drawing (a
// grey or black-and-white print draws no red cross).
Render::SurfaceImplBase::PlaceholderColours PlaceholderColoursFor(ColorOutputMode mode)
{
    Render::SurfaceImplBase::PlaceholderColours colours;
    // The loop runs over pointers to the five fields, so each colour is changed in place. The
    // shifts take alpha from the top byte, then red, green and blue: 0xFF804020 splits into alpha
    // FF, red 80, green 40, blue 20.
    for (DWORD* c : {&colours.shadow, &colours.light, &colours.cross, &colours.box, &colours.boxInner}) {
        Render::ResolvedColor colour =
            Render::ResolvedColor::FromRgb(BYTE(*c >> 16), BYTE(*c >> 8), BYTE(*c), BYTE(*c >> 24));
        ApplyColorOutputMode(colour, mode);
        *c = colour.ToArgb();
    }
    return colours;
}

} // namespace

// Answers true only when every condition is met, so a false may also mean that it is not known.
// The cheap settings are tested first and the image source is asked last.
bool ImageBrush::FillsOpaquely() const
{
    if (m_effects && m_effects->GetCount() > 0) return false;
    if (TileStyleOf(*this) != Render::TileNone) return false;
    const Render::OffsetRect fill = RectOf(*this, BrushKey::ImageFillRect);
    const Render::OffsetRect crop = RectOf(*this, BrushKey::ImageSourceRect);
    // The picture reaches every side of the box, and the crop keeps a part
    // of it (more than a pixel's worth is left to the size checks of the
    // drawing; a crop past the picture's edges would add transparent bands).
    if (!(fill.left <= 0 && fill.top <= 0 && fill.right <= 0 && fill.bottom <= 0)) return false;
    // Opposite sides are added: 0.5 and 0.4 leave a tenth of the picture and pass, 0.6 and 0.4
    // leave nothing and fail.
    if (!(crop.left >= 0 && crop.top >= 0 && crop.right >= 0 && crop.bottom >= 0 &&
          crop.left + crop.right < 0.99f && crop.top + crop.bottom < 0.99f))
        return false;
    const Render::ImageSourcePtr source = GetImageSource();
    return !source.IsEmpty() && source->IsOpaque();
}

SizeF PictureStretchFactors(const ImageBrush& brush, const SizeF& pictureSize, const OptRectF& box)
{
    OptRectF target = box;
    // Only a stretched picture is fitted into the fill rectangle; for a tiled one the target stays
    // the whole box.
    if (TileStyleOf(brush) == Render::TileNone) target = RectOf(brush, BrushKey::ImageFillRect).Apply(box);
    // The factor refers to the part left by the crop. A picture 400 wide with a quarter cropped
    // from each side shows 200, so a box 300 wide gives a factor of 1.5.
    const OptRectF picture = RectOf(brush, BrushKey::ImageSourceRect)
                                 .Apply(OptRectF{1, 0.0f, 0.0f, pictureSize.width, pictureSize.height});
    return {StretchFactor(target.width, picture.width), StretchFactor(target.height, picture.height)};
}

namespace {

// PictureRenderSize before its bound: the whole picture at the scale drawn,
// and the part kept by the fractions (of a crop: the part drawn).
bool UnboundRenderSize(const ImageBrush& brush, const SizeF& pictureSize, const OptRectF* box,
                       const SizeF& worldScale, const SizeF& kept, SizeF& size)
{
    size = pictureSize;
    // A tiled picture, or one without a box, keeps its own size; neither the world scale nor the
    // kept fractions are applied.
    if (TileStyleOf(brush) != Render::TileNone || !box) return true;
    // The visible part of the picture: a crop that leaves less than one pixel
    // would scale that sliver up without bound.
    const OptRectF visible = RectOf(brush, BrushKey::ImageSourceRect)
                                 .Apply(OptRectF{1, 0.0f, 0.0f, pictureSize.width, pictureSize.height});
    // Written with negations so that a NaN width or height is refused as well.
    if (!(visible.width >= 1.0f) || !(visible.height >= 1.0f)) return false;
    const SizeF factors = PictureStretchFactors(brush, pictureSize, *box);
    // A picture 400 wide with factor 1.5 and world scale 2 comes to 1200, and to 600 when half of
    // it is kept. The absolute value removes the sign that a mirroring scale would bring in.
    size.width = std::fabs(pictureSize.width * factors.width * worldScale.width * kept.width);
    size.height = std::fabs(pictureSize.height * factors.height * worldScale.height * kept.height);
    // An overflow to infinity is refused. The size has been written by then, so it must not be
    // used after a false result.
    return std::isfinite(size.width) && std::isfinite(size.height);
}

void BoundRenderSize(SizeF& size)
{
    const float largest = std::max(size.width, size.height);
    if (largest > kMaxPictureRenderSide) {
        // Both sides shrink by the same factor, which keeps the proportions: twice the limit by
        // the limit becomes the limit by half of it.
        const float shrink = kMaxPictureRenderSide / largest;
        size.width *= shrink;
        size.height *= shrink;
    }
}

} // namespace

bool PictureRenderSize(const ImageBrush& brush, const SizeF& pictureSize, const OptRectF* box,
                       const SizeF& worldScale, SizeF& size)
{
    if (!UnboundRenderSize(brush, pictureSize, box, worldScale, SizeF{1, 1}, size)) return false;
    // Only the stretched case is bounded. A tiled picture keeps its own size, however large.
    if (TileStyleOf(brush) == Render::TileNone && box) BoundRenderSize(size);
    return true;
}

std::unique_ptr<Render::Brush>
ImageBrush::CreateRenderBrush(Surface&, const PathList* boxPaths, const RenderPathList*,
                              const Render::PenImplBase* pen, const Transformation* transformation, BrushUse,
                              const Memory::SharePtr<Render::RenderData>& cache,
                              ColorOutputMode outputMode) const
{
    if (!boxPaths) return nullptr;
    // No measured box is available here, so RenderBrushOver has to work it out from the paths and
    // the pen.
    return RenderBrushOver(*boxPaths, pen, transformation, cache, outputMode, nullptr);
}

std::unique_ptr<Render::Brush> ImageBrush::RenderBrushOver(const PathList& boxPaths,
                                                           const Render::PenImplBase* pen,
                                                           const Transformation* transformation,
                                                           const Memory::SharePtr<Render::RenderData>& cache,
                                                           ColorOutputMode outputMode,
                                                           const OptRectF* plainBox) const
{
    // Both a literal path list and an existing rendering are needed; this method never creates the
    // rendering itself.
    if (!boxPaths.IsLiteral() || cache.IsEmpty()) return nullptr;
    // A missing rotate setting counts as true, which is also the value the default constructor
    // stores.
    const bool rotate = !m_bag->HasValue(BrushKey::ImageRotateWithShape) || GetRotateWithShape();
    const Transformation* turn = FillTurnsWithForm(rotate, transformation) ? transformation : nullptr;
    // The box handed in was measured without pen and rotation, so it stands for this fill only
    // when neither is present. Otherwise the box is measured again with both.
    const OptRectF box = plainBox && !pen && !turn ? *plainBox : FillBox(boxPaths, pen, turn);
    if (!box.valid) return nullptr;
    return Render::ConvertImageBrush(cache, *this, box, outputMode, turn);
}

Memory::SharePtr<Render::RenderData> ImageBrush::Fill(Surface& surface, const PathList& paths,
                                                      const OptRectF* bounds,
                                                      const Transformation* transformation,
                                                      const Memory::SharePtr<Render::RenderData>& cache,
                                                      PathSubset subset, ColorOutputMode outputMode) const
{
    const Render::ImageSourcePtr source = GetImageSource();
    // Without a source nothing is drawn, and the caller gets back the rendering it passed in.
    if (source.IsEmpty()) return cache;
    std::unique_ptr<PathList> rectangle;
    // Valid bounds replace the paths only for placing the picture. What gets filled further down
    // is still the shape's own paths.
    if (bounds && bounds->valid) rectangle = BoundingRectPaths(*bounds, transformation);
    const PathList* boxPaths = rectangle ? rectangle.get() : &paths;

    // Asked without decoding where the picture's header tells.
    const auto placeholder = [&] {
        // The frame is placed by the transformation, so without one nothing is drawn. Either way
        // the result is an empty handle, so the caller keeps no rendering for a missing picture.
        if (transformation && surface.GetImpl())
            surface.GetImpl()->DrawPlaceholderFrame(
                UnitsToDeviceRect(GetRotatedBounds(*transformation), PointF{}, 1.0f),
                PlaceholderColoursFor(outputMode));
        return Memory::SharePtr<Render::RenderData>();
    };
    if (!source->HasPicture()) return placeholder();

    // The size the picture is rendered at, with its effects, and the shared
    // rendering for that size.
    const OptRectF box = FillBox(*boxPaths, nullptr, nullptr);
    SizeF size;
    // A crop that leaves less than a pixel, or a size that is not finite, draws nothing at all,
    // not even the placeholder. An invalid box goes in as null and gives the picture's own size.
    if (!PictureRenderSize(*this, source->GetSize(), box.valid ? &box : nullptr, surface.GetScale(), size))
        return {};
    const SchemeColorContext context = surface.GetColorContext();
    // The lambda captures the source, the size and the surface by reference, so it must not be
    // called after Fill has returned. It builds the overlay for the same size as the picture.
    const Render::FillOverlayRenderer overlay = [&](const FillOverlay& o, const ColorContext*,
                                                    ColorOutputMode mode) {
        return MakePictureFillOverlay(o, source.Get(), size, surface.GetTheme(), surface.GetColorMap(), mode);
    };
    Render::ImageEffectList effects =
        Render::BuildPictureRenderEffects(m_effects.get(), &context, overlay, outputMode);
    // A grey or black-and-white rendition is one more effect of the picture:
    // made once per picture, mode and size drawn at (ImageSource::
    // GetRenderData) and kept with its other renditions, so that every page
    // showing the picture at that size draws the same one, which a PDF holds
    // once. A metafile without other effects keeps its vectors instead: the
    // brush draws its records with the colours mapped.
    ColorOutputMode brushMode = outputMode;
    bool vectorRendition = false;
    // The picture itself is fetched only when there are no effects and the source is not a raster,
    // because only then can the vectors be kept.
    if (effects.empty() && !source->IsRaster()) {
        const Render::ImagePtr picture = source->GetImage(SizeF{});
        vectorRendition = !picture.IsEmpty() && picture->GetImpl() && picture->GetImpl()->IsMetafile();
    }
    // The colour change must happen exactly once. When it is added as an effect, the brush is told
    // to leave colours as they are; when no effect is added, brushMode keeps the output mode and
    // the brush does the mapping.
    if (std::unique_ptr<Render::ImageEffect> rendition =
            vectorRendition ? nullptr : ColorOutputImageEffect(outputMode)) {
        effects.push_back(std::move(rendition));
        brushMode = kColorOutputAsIs;
    }
    // A raster picture cropped within its edges is rendered as the part
    // kept alone, at that part's size drawn: its pixels are the file's
    // pixels of the part, however little of the picture it is. A JPEG drawn
    // as it is stays the whole file (a PDF embeds it as it is).
    const Render::OffsetRect crop = RectOf(*this, BrushKey::ImageSourceRect);
    // Every side must be 0 or more, opposite sides must leave something, and at least one side
    // must really crop. A left crop of 0.25 alone qualifies; no crop, a side of -0.1, or 0.5 on
    // both left and right do not.
    const bool cropped = TileStyleOf(*this) == Render::TileNone && source->IsRaster() &&
                         !(effects.empty() && source->GetKind() == kImageJpeg) && crop.left >= 0 &&
                         crop.top >= 0 && crop.right >= 0 && crop.bottom >= 0 && crop.left + crop.right < 1 &&
                         crop.top + crop.bottom < 1 &&
                         (crop.left > 0 || crop.top > 0 || crop.right > 0 || crop.bottom > 0);
    // The part's size drawn, bound as a whole picture's is.
    SizeF partSize;
    // The limit is applied to the part, not to the whole picture. If the whole would be four times
    // the limit wide and a quarter is kept, the part is rendered at the full limit, where cutting
    // it from the bounded whole would leave a quarter of that.
    if (cropped && UnboundRenderSize(*this, source->GetSize(), box.valid ? &box : nullptr, surface.GetScale(),
                                     SizeF{1 - crop.left - crop.right, 1 - crop.top - crop.bottom}, partSize))
        BoundRenderSize(partSize);
    // The third argument tells the source whether the colour mode has changed from the one asked
    // for, that is, whether a colour rendition is among the effects.
    const Memory::SharePtr<Render::RenderData> data =
        cropped ? source->GetRenderData(effects, partSize, brushMode != outputMode, &crop)
                : source->GetRenderData(effects, size, brushMode != outputMode);

    std::unique_ptr<Render::Brush> brush =
        RenderBrushOver(*boxPaths, nullptr, transformation, data, brushMode, &box);
    // The placeholder stands only for a picture that gave no image. If the brush is missing for
    // another reason, such as an invalid box, nothing is drawn and the rendering is still
    // returned.
    if (!brush && (data.IsEmpty() || data->GetImage().IsEmpty())) return placeholder();
    // The last argument comes from the AlphaModFix effect, as a hatch fill takes its own from the
    // foreground colour.
    if (brush) FillPathsWith(surface, paths, *brush, subset, true, GetShadingAlpha());
    return data;
}

} // namespace Qel::Shape

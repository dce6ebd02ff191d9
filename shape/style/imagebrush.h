// Qel::Shape::ImageBrush: the picture fill. A shared picture (an image source
// of the render layer), cropped by a source rectangle, stretched inside a fill
// rectangle or repeated as tiles, and seen through a list of picture effects.
#pragma once

#include "foundation/property/propertybag.h"
#include "shape/core/keptmarkup.h"
#include "shape/core/rectalignstyle.h"
#include "shape/core/tilestyle.h"
#include "shape/render/imagesource.h"
#include "shape/render/rendercolor.h"
#include "shape/style/brush.h"

#include <memory>
#include <utility>

namespace Qel::Property {

// Pictures compare as the render layer's image sources do: one source per
// distinct picture, so the same source is the same picture.
template <>
struct PropertyValueTraits<Shape::Render::ImageSourcePtr>
{
    static bool Equals(const Shape::Render::ImageSourcePtr& a, const Shape::Render::ImageSourcePtr& b)
    {
        return a.Get() == b.Get();
    }
    static bool Less(const Shape::Render::ImageSourcePtr& a, const Shape::Render::ImageSourcePtr& b)
    {
        return std::less<const void*>()(a.Get(), b.Get());
    }
    static bool Differs(const Shape::Render::ImageSourcePtr& a, const Shape::Render::ImageSourcePtr& b)
    {
        return a.Get() != b.Get();
    }
    static constexpr LONG ForcedState = -1;
};

} // namespace Qel::Property

namespace Qel::Shape {

class Effects;

class ImageBrush final : public Brush
{
public:
    // No picture; tiled without flips at offset 0 and scale 1 from the top
    // left, no fill or source rectangle (defaults); turning with the shape
    // (explicit); no effects.
    ImageBrush();
    // The render engine's shared source for the path; the fill rectangle is
    // kept in [-1, 1]. Without effects an empty list is made.
    ImageBrush(const CQelStringW& path, bool embedded, Render::TileStyle tileStyle, float offsetX,
               float offsetY, float scaleX, float scaleY, Render::RectAlignStyle alignment,
               bool rotateWithShape, std::unique_ptr<Effects> effects, const Render::OffsetRect& fillRect);
    // The same from a source; the scales are kept in [0, 1], the alignment is
    // the top left and the picture turns with the shape.
    ImageBrush(const Render::ImageSourcePtr& source, Render::TileStyle tileStyle, float offsetX,
               float offsetY, float scaleX, float scaleY, std::unique_ptr<Effects> effects,
               const Render::OffsetRect& fillRect);
    ImageBrush(const ImageBrush& other);
    ~ImageBrush() override;

    // Each null when memory runs out.
    [[nodiscard]] static std::unique_ptr<ImageBrush> Create();
    static std::unique_ptr<ImageBrush> CreateFromPath(const CQelStringW& path, bool embedded,
                                                      Render::TileStyle tileStyle, float offsetX,
                                                      float offsetY, float scaleX, float scaleY,
                                                      Render::RectAlignStyle alignment, bool rotateWithShape,
                                                      std::unique_ptr<Effects> effects,
                                                      const Render::OffsetRect& fillRect);
    [[nodiscard]] static std::unique_ptr<ImageBrush>
    Create(const Render::ImageSourcePtr& source, Render::TileStyle tileStyle, float offsetX, float offsetY,
           float scaleX, float scaleY, std::unique_ptr<Effects> effects, const Render::OffsetRect& fillRect);

    // An empty handle without picture.
    Render::ImageSourcePtr GetImageSource() const;
    void SetImageSource(const Render::ImageSourcePtr& source);
    // Getters throw std::out_of_range "GetValue" for a missing key; setters
    // store explicitly.
    Render::TileStyle GetTileStyle() const;
    void SetTileStyle(Render::TileStyle style);
    float GetTileOffsetX() const;
    void SetTileOffsetX(float offset);
    float GetTileOffsetY() const;
    void SetTileOffsetY(float offset);
    float GetTileScaleX() const;
    void SetTileScaleX(float scale);
    float GetTileScaleY() const;
    void SetTileScaleY(float scale);
    Render::RectAlignStyle GetTileAlignment() const;
    void SetTileAlignment(Render::RectAlignStyle alignment);
    const Render::OffsetRect& GetFillRect() const;
    // Each side kept in [-1, 1].
    void SetFillRect(const Render::OffsetRect& rect);
    const Render::OffsetRect& GetSourceRect() const;
    // Stored as given (negative sides pad the picture).
    void SetSourceRect(const Render::OffsetRect& rect);
    bool GetRotateWithShape() const;
    void SetRotateWithShape(bool rotate);
    DWORD GetDpi() const;
    void SetDpi(DWORD dpi);
    const Property::PropertyBagPtr& GetBag() const { return m_bag; }

    // The picture effects (never null once constructed).
    const Effects* GetEffects() const { return m_effects.get(); }
    // Replaces the effects; none gives an empty list.
    void SetEffects(std::unique_ptr<Effects> effects);
    // The path of the picture; empty without picture.
    CQelStringW GetImagePath() const;
    // No crop (as a default) and no effects.
    void ResetCrop();

    // What the file said of the picture that the brush does not use (its
    // compression state, its extensions: resolution notes, a vector twin),
    // written back with it; copies share it. Not compared.
    const KeptMarkupPtr& GetKeptMarkup() const { return m_kept; }
    void SetKeptMarkup(KeptMarkupPtr kept) { m_kept = std::move(kept); }
    const CQelStringW& GetCompressionState() const { return m_compressionState; }
    void SetCompressionState(const CQelStringW& state) { m_compressionState = state; }
    // A picture the file gave both embedded and linked to its file: the form
    // the brush does not draw (the link when it draws the embedded picture,
    // the embedded picture when it draws the link), written back beside the
    // other. Copies share it; not compared.
    const Render::ImageSourcePtr& GetOtherSource() const { return m_otherSource; }
    void SetOtherSource(const Render::ImageSourcePtr& source) { m_otherSource = source; }

    // Effect lists first, then the bags.
    bool Equals(const Brush& other) const override;
    bool Less(const Brush& other) const override;
    Type GetType() const override { return kImage; }
    [[nodiscard]] std::unique_ptr<Brush> CloneWithPlaceholderColor(const Color& color) const override;
    std::unique_ptr<Brush> Clone() const override;
    // Key 627: whether the brush has an effect list.
    bool HasValue(const Property::PropertyKey& key) const override;
    bool IsSet(const Property::PropertyKey& key) const override;
    // The bag as other fills inherit; the effects become a copy of the parent's.
    void InheritFrom(const Brush& parent) override;
    // Own keys, then the effects as a nested bag under 627.
    void ExportProperties(const Property::PropertyBagPtr& bag) const override;
    // Own keys, a nested effect bag under 627, and key 628 to reset the crop
    // and the effects.
    void ImportProperties(const Property::PropertyBagPtr& bag) override;
    // The effects' colours, through a resolved copy of the list.
    void ResolveColors(const ColorContext* context) override;
    OptionalColor GetRepresentativeColor() const override { return {}; }
    // Fills the outline with the picture rendered through its effects at the
    // size it is drawn at (device resolution for a stretched picture). A
    // missing or undecodable picture draws the missing-picture placeholder
    // over the form's frame; a crop that leaves nothing draws nothing.
    // Returns the render data to pass in again next time.
    Memory::SharePtr<Render::RenderData> Fill(Surface& surface, const PathList& paths, const OptRectF* bounds,
                                              const Transformation* transformation,
                                              const Memory::SharePtr<Render::RenderData>& cache,
                                              PathSubset subset, ColorOutputMode outputMode) const override;
    // The render picture brush over the box of the paths (turned back with
    // the form when the picture turns with it); null without literal paths
    // or rendered picture.
    [[nodiscard]] std::unique_ptr<Render::Brush>
    CreateRenderBrush(Surface& surface, const PathList* boxPaths, const RenderPathList* outlinePaths,
                      const Render::PenImplBase* pen, const Transformation* transformation, BrushUse use,
                      const Memory::SharePtr<Render::RenderData>& cache,
                      ColorOutputMode outputMode) const override;

    // The shading alpha of darkened and lightened paths: the amount of the
    // fixed-alpha effect (1.0 without one) as a byte cut toward zero.
    BYTE GetShadingAlpha() const;
    // Whether the fill covers its whole box with opaque pixels: a picture
    // without alpha stretched over the box (or past it), without effects,
    // told without decoding the picture.
    bool FillsOpaquely() const;
    // The horizontal and vertical tile offsets in 96-dpi pixels.
    void GetTileOffsetPixels(float& x, float& y) const;

private:
    // CreateRenderBrush's work; plainBox, when given, is the box of boxPaths
    // without a pen and unturned, measured already.
    std::unique_ptr<Render::Brush> RenderBrushOver(const PathList& boxPaths, const Render::PenImplBase* pen,
                                                   const Transformation* transformation,
                                                   const Memory::SharePtr<Render::RenderData>& cache,
                                                   ColorOutputMode outputMode,
                                                   const OptRectF* plainBox) const;
    template <class T>
    const T& Get(LONG key) const
    {
        return m_bag->GetValue<T>(key);
    }
    template <class T>
    void Set(LONG key, const T& value)
    {
        m_bag->SetValue<T>(key, value, Property::PropertyStateExplicit);
    }
    void SetFromArguments(const Render::ImageSourcePtr& source, Render::TileStyle tileStyle, float offsetX,
                          float offsetY, float scaleX, float scaleY, Render::RectAlignStyle alignment,
                          bool rotateWithShape, std::unique_ptr<Effects> effects,
                          const Render::OffsetRect& fillRect);

    Property::PropertyBagPtr m_bag;
    std::unique_ptr<Effects> m_effects;
    KeptMarkupPtr m_kept;
    CQelStringW m_compressionState;
    Render::ImageSourcePtr m_otherSource;
};

// Per axis, (the box inset by the fill rectangle when the picture is
// stretched, else the box) divided by (the picture inset by the source
// rectangle); 1 where a divisor is 0 or the two are equal, and 1 in place of 0.
SizeF PictureStretchFactors(const ImageBrush& brush, const SizeF& pictureSize, const OptRectF& box);

// The size in pixels a picture fill's picture is rendered at: for a
// stretched picture with a box, the picture's size scaled per axis by the
// stretch factors and by the surface's world scale; else the picture's own
// size. A crop that leaves less than one pixel of the picture (a near-total
// crop, or left + right or top + bottom of 1 or more) gives false: nothing is
// drawn. The size is limited to kMaxPictureRenderSide on each side, keeping
// its aspect.
constexpr float kMaxPictureRenderSide = 8192.0f;
bool PictureRenderSize(const ImageBrush& brush, const SizeF& pictureSize, const OptRectF* box,
                       const SizeF& worldScale, SizeF& size);

} // namespace Qel::Shape

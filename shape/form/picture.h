// Qel::Shape::Picture: a picture on a slide. A shape whose image is an image
// fill kept beside its record (the picture's image brush: the image source,
// the crop, stretch or tile settings and the picture effects), drawn after
// the shape's own fill. The picture adds its natural image size, cropping
// that keeps the visible image in place, resetting to the natural size,
// its own black-and-white, lock and naming rules and property exchange.
#pragma once

#include "shape/form/formdata.h"
#include "shape/form/shape.h"
#include "shape/render/rendercolor.h"

#include <memory>

namespace Qel::Shape {

class ImageBrush;

// The picture's image fill and whether imported relative sizes refer to the
// natural image size.
struct PictureImageFill
{
    bool scaleToImage = true;
    Memory::UniquePtr<Brush> fill;

    bool operator==(const PictureImageFill& other) const
    {
        return scaleToImage == other.scaleToImage && Memory::UniquePtr<Brush>::Equals(fill, other.fill.Get());
    }
};

class Picture : public Shape
{
public:
    // The picture of an image file (stretched, turning with the shape, no
    // crop or effects), or of a given image brush; in a one-inch frame
    // taking the catalog's picture frame geometry, sized to the image when
    // asked.
    Picture(const CQelStringW& path, bool embedded, bool sizeToImage);
    Picture(std::unique_ptr<ImageBrush> brush, bool sizeToImage);
    Picture(const Picture& other);
    ~Picture() override;
    [[nodiscard]] static std::unique_ptr<Picture> CreatePictureFromPath(const CQelStringW& path,
                                                                        bool embedded, bool sizeToImage);
    [[nodiscard]] static std::unique_ptr<Picture> CreatePicture(std::unique_ptr<ImageBrush> brush,
                                                                bool sizeToImage);

    BlackWhiteMode GetBlackWhiteMode(int context) const override;
    void Draw(Surface& surface, const Qel::Type::Flag& flags) override;
    bool Equals(const Form& other) const override;
    [[nodiscard]] std::unique_ptr<Form> Clone() const override;
    // noTextEdit, noUngrp, noDrilldown and lock 14 always set; noCrop (12)
    // is the picture's own.
    bool IsLocked(unsigned index) const override;
    void SetLocked(unsigned index, bool value) override;
    const CQelStringW& GetName() override;
    void ExportProperties(Property::PropertyBag& bag, const Theme* theme) override;
    void ImportProperties(Property::PropertyBag& bag, const Theme* theme) override;
    void CreateData(Memory::SharePtr<Data>& out, const Qel::Type::Flag& parts) override;
    void Accept(Visitor& visitor) override;
    // Hit anywhere inside the geometry, whatever the fill.
    bool HitTest(Surface& surface, const PointF& point, bool withFill) override;
    void Changed(int fromChild, bool dropAll) override;
    bool UsesOutsetOutline(const Theme* theme) const override;
    // Paints the image over the shape's fill.
    void EndFillRender(Surface& surface, const PathList& paths, const Transformation& transform,
                       ColorOutputMode colorMode) override;
    bool DrawsInFillSteps() const override { return true; }
    // The picture is painted over the whole form.
    bool FillCoversOpaquely(const Theme* theme) override;

    PictureImageFill& GetImageFill() { return *m_imageFill; }
    // The image fill as an image brush; null for a fill of another kind.
    const ImageBrush* GetImageBrush() const;
    const Effects* GetImageEffects() const;
    Render::OffsetRect GetSourceRect() const;
    Render::OffsetRect GetFillRect() const;
    // The natural image size in document units; (0, 0) without an image.
    SizeF GetImageSize() const;
    // Where the whole image would lie without its crop (the picture's own
    // placement: mirrored and turned with its frame).
    OptRectF GetUncroppedRect();
    // A copy showing the whole image, without effects or crop.
    [[nodiscard]] std::unique_ptr<Picture> MakeUncroppedCopy() const;

    // Each replaces the image fill by a changed copy.
    // Refused under noCrop (12).
    void SetSourceRect(const Render::OffsetRect& rect);
    // None gives an empty list.
    void SetImageEffects(std::unique_ptr<Effects> effects);
    // A null brush throws std::invalid_argument.
    void SetImageBrush(std::unique_ptr<ImageBrush> brush);
    // Crops one edge (0 left, 1 top, 2 right, 3 bottom) to a length of the
    // natural image (document units); the visible image keeps its place.
    void SetCropEdge(int edge, float value);
    // The crop that shows the part of a whole image lying at the rectangle.
    void CropToRect(const OptRectF& image);
    // Removes the crop and gives the frame the image's proportions: its
    // natural size at the frame's origin, or (fit) the largest such size
    // inside the frame, centred.
    void ResetSize(bool fit);
    // The natural image size on the page; the crop and rotation stay.
    void SizeToImage();

    const Render::RenderDataPtr& GetImageRenderData() const { return m_imageRenderData; }
    void SetImageRenderData(const Render::RenderDataPtr& data) { m_imageRenderData = data; }

    // The document units of the frame per unit of the natural image.
    static SizeF ComputeCropScale(const ImageBrush& brush, const SizeF& natural, const OptRectF& frame);

private:
    void Initialise(std::unique_ptr<ImageBrush> brush, bool sizeToImage);
    // Replaces the image fill by an interned changed copy of the image brush.
    template <class Change>
    bool ChangeImageBrush(Change change);

    std::unique_ptr<PictureImageFill> m_imageFill;
    Render::RenderDataPtr m_imageRenderData;
};

// The snapshot of a picture: its shape state and, with bit 0x200, its image
// fill and scale-to-image flag.
class PictureData : public Data
{
public:
    PictureData(Picture& picture, const Qel::Type::Flag& flags);
    ~PictureData() override;
    int Swap() override;
    void GetBounds(OptRectF& out, const Theme* theme) override;

private:
    Qel::Type::Flag m_flags;
    ShapeData m_shape;
    Picture* m_picture;
    bool m_scaleToImage = true;
    Memory::UniquePtr<Brush> m_fill;
};

// The outline of a picture's laid-out geometry as one render path (96-dpi
// pixels); null for any other form or without paths.
[[nodiscard]] std::unique_ptr<Render::Path> PictureOutlinePath(Form& form);

} // namespace Qel::Shape

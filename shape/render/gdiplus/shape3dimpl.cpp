// The 3-D rasterisation: a shape's outline and its painted 2-D images handed
// to the 3-D shape library, which measures or renders the 3-D image.
#include "platform/gdiplus/path.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/render/shape3dadapter.h"
#include "shape/render/surface.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace Qel::Shape::Render::GdiplusImpl {

namespace {

// One outline point as the library reads it.
struct OutlinePoint
{
    // The low bits give the point's role: 1 starts a figure, 2 ends a line, 4 belongs to a Bézier
    // curve. 0x10 is added where the point closes its figure.
    int32_t kind;
    float x;
    float y;
};

// Locked pixels of an optional image; none without one.
struct Locked
{
    explicit Locked(ImageImplBase* image)
    {
        if (image) pixels = std::make_unique<PixelsImpl>(image);
    }
    const void* Bits() const { return pixels ? pixels->GetBits() : nullptr; }
    std::unique_ptr<PixelsImpl> pixels;
};

// Calls Release3dShape once when the library was entered.
struct LibraryCall
{
    // Keeps only a reference, so the adapter has to outlive this object.
    explicit LibraryCall(const Shape3DAdapter& a) : adapter(a) {}
    ~LibraryCall() { adapter.release(); }
    const Shape3DAdapter& adapter;
};

int32_t Whole(float v)
{
    // The truncated value must fit int32_t, as C++ leaves the conversion undefined otherwise; 2.9
    // gives 2 and -2.9 gives -2.
    return static_cast<int32_t>(v); // toward zero
}

DWORD ArgbOf(const ResolvedColor& color)
{
    Rgb rgb{color.value[0], color.value[1], color.value[2]};
    if (color.model == ResolvedColor::kCmyk)
        rgb = CmykToRgb(color.value[0], color.value[1], color.value[2], color.value[3]);
    // Alpha takes the top byte, so alpha 255 with red 16, green 32 and blue 48 packs to
    // 0xFF102030.
    return (DWORD(color.alpha) << 24) | (DWORD(rgb.red) << 16) | (DWORD(rgb.green) << 8) | DWORD(rgb.blue);
}

std::vector<OutlinePoint> OutlineOf(const Gdiplus::GraphicsPath& path)
{
    const INT count = path.GetPointCount();
    std::vector<Gdiplus::PointF> points(size_t(count > 0 ? count : 0));
    std::vector<BYTE> types(points.size());
    if (count > 0) {
        path.GetPathPoints(points.data(), count);
        path.GetPathTypes(types.data(), count);
    }
    std::vector<OutlinePoint> outline(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const BYTE type = types[i] & 0x07;
        // A closing line point has the GDI+ type byte 0x81: the flag gives 0x10 and the type 1
        // gives 2, so its kind is 0x12.
        int32_t kind = (types[i] & 0x80) ? 0x10 : 0;
        if (type == 0 || type == 1 || type == 3) {
            kind |= type == 0 ? 1 : type == 1 ? 2 : 4;
            outline[i] = OutlinePoint{kind, points[i].X, points[i].Y};
        } else {
            // A point of another type keeps its slot with zero coordinates, so the outline stays
            // as long as the path.
            outline[i] = OutlinePoint{kind, 0, 0};
        }
    }
    return outline;
}

} // namespace

Shape3DImage RasteriseShape3D(const Shape3DAdapter& adapter, const Shape3DInput& in, bool render)
{
    const auto* path = dynamic_cast<const PathImpl*>(in.path);
    if (!AsImpl(in.face) || !path || !path->GetPath() || !adapter.IsComplete()) return {};
    // Declared after the argument checks, so their early return does not call release. Being
    // declared before the locked pictures, it is destroyed after them.
    LibraryCall call(adapter);

    Locked face(in.face);
    if (!face.Bits()) return {};
    // Reversing works on a clone and leaves the caller's path alone. The bounds can still come
    // from the original, since the direction of the points does not change them.
    std::unique_ptr<Gdiplus::GraphicsPath> outlinePath(path->GetPath()->Clone());
    if (!outlinePath) return {};
    if (in.reverse) outlinePath->Reverse();
    const std::vector<OutlinePoint> outline = OutlineOf(*outlinePath);
    if (outline.size() < 3) return {};
    const int32_t pointCount = int32_t(outline.size());
    Locked third(in.third), second(in.second);

    const OptRectF bounds = path->GetBounds(nullptr);
    const float outlineWidth = bounds.width, outlineHeight = bounds.height;

    // The colour goes to the library as a 1 x 1 picture.
    ImageImpl colourImage(SizeI{1, 1});
    std::unique_ptr<PixelsImpl> colourPixels;
    const void* colourBits = nullptr;
    // Without a colour picture colourBits stays null, while its size is still passed as 1 x 1.
    if (!in.colorSwitch && in.value[6] > 0 && colourImage.IsValid()) {
        colourPixels = std::make_unique<PixelsImpl>(&colourImage);
        if (DWORD* bits = colourPixels->GetBits()) {
            bits[0] = ArgbOf(in.color);
            colourBits = bits;
        }
    }

    const float* v = in.value;
    // The library takes its numbers by address, so the truncated ones need named variables. Their
    // names count from one: v3 holds v[2].
    const int32_t v3 = Whole(v[2]), v6 = Whole(v[5]), v8 = Whole(v[7]), v13 = Whole(v[12]),
                  v15 = Whole(v[14]);
    const int32_t faceWidth = int32_t(in.face->GetWidth()), faceHeight = int32_t(in.face->GetHeight());
    const int32_t one = 1;
    const int32_t v23 = Whole(v[22]), v24 = Whole(v[23]), v19 = Whole(v[18]), v20 = Whole(v[19]);
    // The offsets move the centre from the middle of the outline: a width of 200 with v[20] at -10
    // gives 90.
    const float centreX = outlineWidth / 2 + v[20], centreY = outlineHeight / 2 + v[21];
    const int32_t result =
        adapter.create(outline.data(), &pointCount, &outlineWidth, &outlineHeight, &v[0], &v[1], &v3, &v[3],
                       &v[4], &v6, &v[6], &v8, &v[8], &v[9], &v[10], &v[11], &v13, &v[13], &v15, &v[15],
                       face.Bits(), &faceWidth, &faceHeight, colourBits, &one, &one, third.Bits(), &v23, &v24,
                       &centreX, &centreY, second.Bits(), &v19, &v20, &v[16], &v[17]);
    if (result != 0) return {};

    int32_t width = 0, height = 0;
    adapter.getImageSize(&width, &height);
    if (width <= 0 || height <= 0) return {};
    Shape3DImage out;
    out.width = width;
    out.height = height;
    // Measuring stops here with the size alone, before the pixel buffer is allocated.
    if (!render) return out;

    std::vector<DWORD> buffer;
    try {
        buffer.resize(size_t(width) * size_t(height));
    } catch (const std::bad_alloc&) {
        return {};
    }
    adapter.copyImage(buffer.data(), &width, &height);
    auto image = std::make_unique<ImageImpl>(SizeI{width, height});
    if (!image->IsValid()) return {};
    {
        PixelsImpl pixels(image.get());
        DWORD* bits = pixels.GetBits();
        // The copy below is one flat run of width times height pixels, so the locked size must
        // match exactly.
        if (!bits || pixels.GetWidth() != UINT(width) || pixels.GetHeight() != UINT(height)) return {};
        std::copy(buffer.begin(), buffer.end(), bits);
    }
    // The inner block has already destroyed the pixel lock when the picture changes owner.
    out.image = ImagePtr::Adopt(std::make_unique<Image>(image.release()));
    return out;
}

SizeI GdiplusImplFactory::MeasureShape3D(const Shape3DInput& input)
{
    const Shape3DAdapter* adapter = GetShape3DAdapter();
    if (!adapter) return {0, 0};
    const Shape3DImage measured = RasteriseShape3D(*adapter, input, false);
    return {measured.width, measured.height};
}

Shape3DImage GdiplusImplFactory::RenderShape3D(const Shape3DInput& input)
{
    const Shape3DAdapter* adapter = GetShape3DAdapter();
    return adapter ? RasteriseShape3D(*adapter, input, true) : Shape3DImage{};
}

} // namespace Qel::Shape::Render::GdiplusImpl

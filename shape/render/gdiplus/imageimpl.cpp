/*
 * Loads pictures from bytes, files or system handles into a shared GDI+ image, then measures,
 * redraws, tiles and saves them. A factory returns an object even when decoding fails, so callers
 * must test whether it holds an image. Brushes and other pictures can hold the same image, so a
 * change to its frame or resolution shows in each holder. Redraw paints on a bitmap surface and
 * serves both tiling and saving at another resolution. Masks start as an alpha plane with one
 * colour and swap it for a bitmap in Materialize, after which the base methods can work on them.
 */
#include "foundation/file/filenames.h"
#include "foundation/string/qelstring.h"
#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/base/tempfile.h"
#include "platform/gdiplus/metafile.h"
#include "shape/core/imagefilekind.h"
#include "shape/render/effectbuffers.h"
#include "shape/render/gdiplus/emfsurfaceimpl.h"
#include "shape/render/gdiplus/gdiplusimpl.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unistd.h>

namespace Qel::Shape::Render::GdiplusImpl {

namespace {

Memory::SharePtr<Gdiplus::Image> share(std::unique_ptr<Gdiplus::Image> image)
{
    return Memory::SharePtr<Gdiplus::Image>::Adopt(std::move(image));
}

std::string utf8Path(const CQelStringW& path)
{
    const std::u16string absolute =
        QelPathToAbsolute(std::u16string(path.GetString(), size_t(path.GetLength())));
    return QelUtf16ToUtf8(absolute);
}

// The picture loader for kinds the layer is not asked for directly. It takes
// a file; the layer recognises what it can decode from the content and turns
// down the rest (metafiles need their own player; EPS and AI are never handed
// to an interpreter).
std::unique_ptr<Gdiplus::Image> loadFile(const std::string& path)
{
    return std::unique_ptr<Gdiplus::Image>(Gdiplus::Image::FromFile(path.c_str()));
}

// Bytes for the loader go through a file of our own: made exclusively in the
// private temporary folder with the picture's extension, removed after use.
std::unique_ptr<Gdiplus::Image> loadBytesThroughFile(StreamData& bytes, const std::u16string& extension)
{
    int fd = -1;
    const std::string name = QelCreateTempFile("~x", QelUtf16ToUtf8(extension), &fd);
    if (name.empty()) return nullptr;
    ULONG size = 0;
    const BYTE* data = bytes.GetBytes(&size);
    const bool complete = QelWriteAll(fd, data, size);
    // The file is closed even after a failed write, and a failed close counts as a failed write.
    // Loading follows the close, and the file is removed on both outcomes.
    const bool written = ::close(fd) == 0 && complete;
    std::unique_ptr<Gdiplus::Image> image = written ? loadFile(name) : nullptr;
    ::unlink(name.c_str());
    return image;
}

Gdiplus::Bitmap* asBitmap(Gdiplus::Image* image)
{
    return image && image->GetType() == Gdiplus::ImageType::Bitmap ? static_cast<Gdiplus::Bitmap*>(image)
                                                                   : nullptr;
}

const WCHAR* mimeOfKind(int kind)
{
    switch (kind) {
    case kImageBmp:
        return u"image/bmp";
    case kImageJpeg:
        return u"image/jpeg";
    case kImagePng:
        return u"image/png";
    case kImageGif:
        return u"image/gif";
    case kImageTiff:
        return u"image/tiff";
    default:
        return nullptr;
    }
}

// Writes clsid only when it returns true, so callers must not read it otherwise.
bool findEncoder(int kind, CLSID* clsid)
{
    const WCHAR* mime = mimeOfKind(kind);
    if (!mime) return false;
    const UINT count = Gdiplus::GetImageEncoderCount();
    if (count == 0) return false;
    std::vector<Gdiplus::ImageCodecInfo> encoders(count);
    if (Gdiplus::GetImageEncoders(count, encoders.data()) != Gdiplus::Status::Ok) return false;
    for (const Gdiplus::ImageCodecInfo& e : encoders) {
        if (std::u16string_view(e.MimeType) == std::u16string_view(mime)) {
            *clsid = e.Clsid;
            return true;
        }
    }
    return false;
}

// Identities of masks: counted up, never given twice in a process.
uint64_t NextMaskIdentity()
{
    // Counting starts at 1, and the atomic increment keeps two threads from getting the same
    // number.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

} // namespace

// Null passes through, but a picture of another class throws std::bad_cast, so callers test only
// for null.
const ImageImpl* AsImpl(const ImageImplBase* image)
{
    if (!image) return nullptr;
    const auto* impl = dynamic_cast<const ImageImpl*>(image);
    if (!impl) throw std::bad_cast();
    return impl;
}

ImageImpl* AsImpl(ImageImplBase* image)
{
    return const_cast<ImageImpl*>(AsImpl(static_cast<const ImageImplBase*>(image)));
}

// A side of 0 or less becomes 1, so 0 by 20 makes a bitmap of 1 by 20. If that fails, m_image
// stays empty.
ImageImpl::ImageImpl(const SizeI& size)
{
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(
        std::max<LONG>(size.width, 1), std::max<LONG>(size.height, 1), Gdiplus::PixelFormat32bppARGB);
    if (bitmap->GetLastStatus() == Gdiplus::Status::Ok) m_image = share(std::move(bitmap));
}

// The bytes are kept even if the image is refused, so m_bytes alone does not prove a valid
// picture.
ImageImpl::ImageImpl(std::unique_ptr<Gdiplus::Image> image, const StreamDataPtr& bytes) : m_bytes(bytes)
{
    if (image && image->GetLastStatus() == Gdiplus::Status::Ok) m_image = share(std::move(image));
}

// Null means that the object could not be allocated; a picture that cannot be decoded gives an
// object without image or bytes.
ImageImpl* ImageImpl::FromData(const CQelStringW& path, const StreamDataPtr& given, const SizeF& size)
{
    std::unique_ptr<ImageImpl> result(new (std::nothrow) ImageImpl());
    if (!result) return nullptr;
    const int kind = GetImageFileKind(path);
    StreamDataPtr bytes = given;
    std::unique_ptr<Gdiplus::Image> image;
    if ((kind >= kImageBmp && kind <= kImageTiff) || kind == kImageSvg) {
        if (IsEmptyData(bytes)) bytes = LoadStreamDataFromFile(path);
        if (!IsEmptyData(bytes)) {
            ULONG n = 0;
            const BYTE* data = bytes->GetBytes(&n);
            image.reset(Gdiplus::Image::FromMemory(data, n));
        }
        if (image && kind == kImageSvg && (size.width != 0 || size.height != 0)) {
            // Drawn at the size asked for, whole pixels up.
            const double w = std::ceil(double(size.width)), h = std::ceil(double(size.height));
            // Asking for 99.2 by 50 gives 100 by 50. If one side is 0 or above 32767, the drawing
            // keeps its own size.
            if (w >= 1 && h >= 1 && w <= 32767 && h <= 32767) image->SetVectorSize(UINT(w), UINT(h));
        }
    } else {
        image = IsEmptyData(given)
                    ? loadFile(utf8Path(path))
                    : loadBytesThroughFile(*given, PathDotExtension(std::u16string_view(
                                                       path.GetString(), size_t(path.GetLength()))));
        // These pictures keep no bytes: m_bytes stays empty even when bytes were given.
        bytes = StreamDataPtr();
    }
    if (image) {
        result->m_image = share(std::move(image));
        result->m_bytes = bytes;
    }
    return result.release();
}

ImageImpl* ImageImpl::FromData(const CQelStringW& path, const StreamDataPtr& bytes,
                               const Gdiplus::DecodeBounds& bounds)
{
    const int kind = GetImageFileKind(path);
    // Bounds apply only to raster kinds with bytes at hand. The rest take the other FromData with
    // no size, so an SVG keeps its own size here.
    if (!(kind >= kImageBmp && kind <= kImageTiff) || IsEmptyData(bytes))
        return FromData(path, bytes, SizeF{});
    std::unique_ptr<ImageImpl> result(new (std::nothrow) ImageImpl());
    if (!result) return nullptr;
    ULONG n = 0;
    const BYTE* data = bytes->GetBytes(&n);
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromMemory(data, n, bounds));
    if (image) {
        result->m_image = share(std::move(image));
        result->m_bytes = bytes;
    }
    return result.release();
}

ImageImpl::~ImageImpl()
{
    // The image goes first because GDI+ needs the bitmap handle to outlive an image made from it.
    // An EMF handle is not deleted here: the metafile was given it to own.
    m_image = Memory::SharePtr<Gdiplus::Image>();
    if (m_bitmap) DeleteObject(m_bitmap);
}

// Takes over the handle on each path: it is deleted if no object can be made, and otherwise
// belongs to the metafile.
ImageImpl* ImageImpl::FromEmf(HENHMETAFILE emf)
{
    std::unique_ptr<ImageImpl> result(new (std::nothrow) ImageImpl());
    if (!result) {
        DeleteEnhMetaFile(emf);
        return nullptr;
    }
    // The picture owns the handle whether or not it holds a picture.
    auto metafile = std::make_unique<Gdiplus::Metafile>(emf, TRUE);
    if (metafile->GetLastStatus() == Gdiplus::Status::Ok) {
        result->m_image = share(std::move(metafile));
        result->m_emf = emf;
    }
    return result.release();
}

ImageImpl* ImageImpl::FromWmf(HMETAFILE wmf)
{
    std::unique_ptr<ImageImpl> result(new (std::nothrow) ImageImpl());
    if (!result) {
        DeleteMetaFile(wmf);
        return nullptr;
    }
    auto metafile = std::make_unique<Gdiplus::Metafile>(wmf, nullptr, TRUE);
    if (metafile->GetLastStatus() == Gdiplus::Status::Ok) result->m_image = share(std::move(metafile));
    return result.release();
}

ImageImpl* ImageImpl::FromBitmap(HBITMAP bitmap)
{
    std::unique_ptr<ImageImpl> result(new (std::nothrow) ImageImpl());
    if (!result) {
        DeleteObject(bitmap);
        return nullptr;
    }
    // Stored before the image is made, so the destructor frees the handle even when wrapping it
    // fails.
    result->m_bitmap = bitmap;
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Bitmap::FromHBITMAP(bitmap));
    if (image) result->m_image = share(std::move(image));
    return result.release();
}

SizeF ImageImpl::GetResolution() const
{
    if (m_image.IsEmpty()) return SizeF{96, 96};
    const float x = m_image->GetHorizontalResolution(), y = m_image->GetVerticalResolution();
    // Each axis falls back to 96 by itself, so callers can divide by the result.
    return SizeF{x > 0 ? x : 96, y > 0 ? y : 96};
}

UINT ImageImpl::GetWidth() const
{
    return m_image.IsEmpty() ? 0 : m_image->GetWidth();
}
UINT ImageImpl::GetHeight() const
{
    return m_image.IsEmpty() ? 0 : m_image->GetHeight();
}

// Measured in units of 1/96 inch: 600 pixels at 300 dpi give 192.
SizeF ImageImpl::GetSize() const
{
    if (m_image.IsEmpty()) return SizeF{};
    // A file of 4000 pixels at 300 dpi decoded at 1000 still gives 1280, so layout does not depend
    // on the decoded size.
    if (m_image->GetFileWidth() != m_image->GetWidth() || m_image->GetFileHeight() != m_image->GetHeight()) {
        // Decoded smaller: the size its file gives, as the whole picture has it.
        const float x = m_image->GetFileHorizontalResolution(), y = m_image->GetFileVerticalResolution();
        const SizeF r{x > 0 ? x : 96, y > 0 ? y : 96};
        return SizeF{float(m_image->GetFileWidth() / r.width * 96.0),
                     float(m_image->GetFileHeight() / r.height * 96.0)};
    }
    const SizeF r = GetResolution();
    return SizeF{float(GetWidth() / r.width * 96.0), float(GetHeight() / r.height * 96.0)};
}

// Counts the first frame dimension. No image or no dimension counts as one frame; 0 means the
// dimension list could not be read, and then SelectActiveFrame accepts no index.
UINT ImageImpl::GetFrameCount() const
{
    if (m_image.IsEmpty()) return 1;
    const UINT dims = m_image->GetFrameDimensionsCount();
    if (dims == 0) return 1;
    std::vector<GUID> ids(dims);
    if (m_image->GetFrameDimensionsList(ids.data(), dims) != Gdiplus::Status::Ok) return 0;
    return m_image->GetFrameCount(&ids[0]);
}

// Changes the shared image, so other holders see the new frame too. Kinds other than GIF and TIFF
// are ignored.
void ImageImpl::SelectActiveFrame(UINT index, int imageKind)
{
    if (m_image.IsEmpty() || index >= GetFrameCount()) return;
    if (imageKind == kImageGif)
        m_image->SelectActiveFrame(&Gdiplus::FrameDimensionTime, index);
    else if (imageKind == kImageTiff)
        m_image->SelectActiveFrame(&Gdiplus::FrameDimensionPage, index);
}

int ImageImpl::GetFrameDelay(UINT index) const
{
    if (m_image.IsEmpty()) return 0;
    const UINT count = GetFrameCount();
    if (count <= 1 || index >= count) return 0;
    // The first call asks how large the property is; header and values then share one buffer, so
    // the value pointer is good only while buffer lives.
    const UINT size = m_image->GetPropertyItemSize(Gdiplus::PropertyTagFrameDelay);
    if (size == 0) return 0;
    std::vector<BYTE> buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (m_image->GetPropertyItem(Gdiplus::PropertyTagFrameDelay, size, item) != Gdiplus::Status::Ok) return 0;
    // Length counts bytes and each delay takes 4: a Length of 12 holds 3 delays, so index 3 gives
    // 0.
    if (item->Length / 4 <= index) return 0;
    return static_cast<const int*>(item->Value)[index];
}

ImageImplBase* ImageImpl::Redraw(const SizeI& requested, bool fast) const
{
    if (m_image.IsEmpty()) return nullptr;
    // Here 0 by 0 means the pixel size, unlike the 96-dpi size that the brushes ask for.
    const bool own = requested.width == 0 && requested.height == 0;
    const SizeI size = own ? SizeI{LONG(GetWidth()), LONG(GetHeight())} : requested;
    const bool highQuality = !fast && (size.width != LONG(GetWidth()) || size.height != LONG(GetHeight()));
    {
        std::unique_ptr<SurfaceImpl> surface(SurfaceImpl::ForBitmap(size));
        if (surface && surface->DrawImage(OptRect{1, 0, 0, size.width, size.height}, this, highQuality)) {
            std::unique_ptr<ImageImpl> out(AsImpl(surface->DetachImage()));
            // An own-size copy takes the picture's resolution so that GetSize agrees: 600 pixels
            // at 300 dpi stay 192 wide. A copy of a requested size keeps the resolution its
            // surface gave it.
            if (own) {
                Gdiplus::Bitmap* bitmap = out ? asBitmap(out->GetImage()) : nullptr;
                if (!bitmap) return nullptr;
                const SizeF r = GetResolution();
                bitmap->SetResolution(r.width, r.height);
            }
            return out.release();
        }
    }
    // The drawing failed: the picture's 96-dpi size without high quality.
    const SizeF s = GetSize();
    // The requested size is not used here, so the result can differ from it.
    const SizeI fallback{CeilToInt(s.width), CeilToInt(s.height)};
    std::unique_ptr<SurfaceImpl> surface(SurfaceImpl::ForBitmap(fallback));
    if (!surface || !surface->DrawImage(OptRect{1, 0, 0, fallback.width, fallback.height}, this, false))
        return nullptr;
    return surface->DetachImage();
}

std::unique_ptr<Gdiplus::TextureBrush> ImageImpl::TileBrush(const SizeI& size,
                                                            Memory::SharePtr<Gdiplus::Image>& tile) const
{
    // Sizes kept: a picture is seldom tiled at more sizes in one job.
    constexpr size_t kKeptTiles = 4;
    // Null tells the caller to make its own tile. Pictures with several frames are refused because
    // a kept tile would go on showing an old frame.
    if (!GetImage() || GetFrameCount() > 1 || size.width <= 0 || size.height <= 0) return nullptr;
    // Held through redrawing and cloning, so two threads asking for one size make one tile, and
    // the list does not change under the search.
    std::lock_guard<std::mutex> g(m_tileLock);
    auto kept = std::find_if(m_tiles.begin(), m_tiles.end(), [&](const Tile& t) {
        return t.size.width == size.width && t.size.height == size.height;
    });
    if (kept == m_tiles.end()) {
        // A bitmap tiled at its own pixel size is its own tile (a JPEG's
        // tile then keeps the file for a PDF); otherwise it is redrawn.
        Memory::SharePtr<Gdiplus::Image> source;
        std::unique_ptr<ImageImplBase> copy;
        if (!IsMetafile() && LONG(GetWidth()) == size.width && LONG(GetHeight()) == size.height) {
            source = GetSharedImage();
        } else {
            copy.reset(Redraw(size, false));
            const ImageImpl* impl = copy ? AsImpl(copy.get()) : nullptr;
            if (impl) source = impl->GetSharedImage();
        }
        if (source.IsEmpty()) return nullptr;
        auto brush = std::unique_ptr<Gdiplus::TextureBrush>(
            new (std::nothrow) Gdiplus::TextureBrush(source.Get(), Gdiplus::WrapMode::Clamp));
        if (!brush || brush->GetLastStatus() != Gdiplus::Status::Ok) return nullptr;
        try {
            // New tiles go to the front and a hit does not move one, so the tile made first is
            // dropped: after A, B, C and D, adding E removes A.
            if (m_tiles.size() >= kKeptTiles) m_tiles.pop_back();
            m_tiles.insert(m_tiles.begin(), Tile{size, std::move(brush), source});
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        kept = m_tiles.begin();
    }
    // Callers set wrap mode and transform on what they get, so they receive a clone and the kept
    // brush stays as made.
    std::unique_ptr<Gdiplus::TextureBrush> clone(static_cast<Gdiplus::TextureBrush*>(kept->brush->Clone()));
    if (!clone) return nullptr;
    tile = kept->image;
    return clone;
}

bool ImageImpl::IsOpaque() const
{
    const Gdiplus::Image* image = GetImage();
    return image && image->IsOpaque();
}

// Works on a clone, so the map does not touch this picture's colours. Null means no metafile, no
// map, or a failed copy.
ImageImplBase* ImageImpl::WithColourMap(DWORD (*map)(DWORD)) const
{
    if (!IsMetafile() || !map) return nullptr;
    std::unique_ptr<Gdiplus::Image> copy(GetImage()->Clone());
    if (!copy || copy->SetPlayColourMap(map) != Gdiplus::Status::Ok) return nullptr;
    std::unique_ptr<ImageImpl> out(new (std::nothrow) ImageImpl(std::move(copy), m_bytes));
    return out && out->IsValid() ? out.release() : nullptr;
}

SizeI ImageImpl::GetFileSize() const
{
    if (m_image.IsEmpty()) return SizeI{};
    return SizeI{LONG(m_image->GetFileWidth()), LONG(m_image->GetFileHeight())};
}

// Changes no pixels, but GetSize follows for a picture decoded in full: 600 pixels go from 192 to
// 384 units when 300 dpi becomes 150.
bool ImageImpl::SetResolution(const SizeF& dpi)
{
    Gdiplus::Bitmap* bitmap = asBitmap(m_image.Get());
    return bitmap && dpi.width > 0 && dpi.height > 0 &&
           bitmap->SetResolution(dpi.width, dpi.height) == Gdiplus::Status::Ok;
}

uint64_t ImageImpl::GetHeldPixels() const
{
    return m_image.IsEmpty() ? 0 : m_image->GetDecodedPixelCount();
}

bool ImageImpl::IsMetafile() const
{
    return !m_image.IsEmpty() && m_image->GetType() == Gdiplus::ImageType::Metafile;
}

StreamDataPtr ImageImpl::SaveToStream(int imageKind) const
{
    if (imageKind == kImageEmf) {
        const std::vector<BYTE> emf = ImageAsEmf(*this);
        return emf.empty() ? StreamDataPtr() : CreateStreamDataFromBytes(emf.data(), emf.size());
    }
    CLSID clsid;
    if (m_image.IsEmpty() || !findEncoder(imageKind, &clsid)) return StreamDataPtr();
    std::vector<BYTE> bytes;
    if (m_image->Save(bytes, &clsid) != Gdiplus::Status::Ok || bytes.empty()) return StreamDataPtr();
    return CreateStreamDataFromBytes(bytes.data(), bytes.size());
}

bool ImageImpl::SaveToFile(const CQelStringW& path, int imageKind, float dpi) const
{
    if (path.IsEmpty()) return false;
    if (imageKind == kImageEmf) {
        // A metafile keeps its vectors: the resolution is not used.
        const std::vector<BYTE> emf = ImageAsEmf(*this);
        const std::string target = utf8Path(path);
        return !emf.empty() && !target.empty() && QelWriteFileAtomic(target, emf.data(), emf.size()) == 0;
    }
    // A dpi of 0 saves the pixels as they are. NaN differs from 0 and enters here, where the first
    // test refuses it along with negative values.
    if (dpi != 0) {
        if (!(dpi > 0) || !std::isfinite(dpi)) return false;
        const SizeF r = GetResolution();
        // 600 pixels at 300 dpi saved at 150 dpi become 300 pixels; stamping 150 on the copy keeps
        // the picture at 2 inches.
        const SizeI size{CeilToInt(double(dpi) * GetWidth() / r.width),
                         CeilToInt(double(dpi) * GetHeight() / r.height)};
        std::unique_ptr<ImageImplBase> redrawn(Redraw(size, false));
        auto* impl = redrawn ? AsImpl(redrawn.get()) : nullptr;
        Gdiplus::Bitmap* bitmap = impl ? asBitmap(impl->GetImage()) : nullptr;
        if (!bitmap) return false;
        bitmap->SetResolution(dpi, dpi);
        return impl->SaveToFile(path, imageKind, 0);
    }
    CLSID clsid;
    if (m_image.IsEmpty() || !findEncoder(imageKind, &clsid)) return false;
    const std::string target = utf8Path(path);
    return !target.empty() && m_image->Save(target.c_str(), &clsid) == Gdiplus::Status::Ok;
}

} // namespace Qel::Shape::Render::GdiplusImpl

namespace Qel::Shape::Render::GdiplusImpl {

// ---- mask layers ----

MaskImageImpl::MaskImageImpl(AlphaPlane&& plane, uint32_t rgb)
    : m_plane(std::make_unique<AlphaPlane>(std::move(plane))), m_rgb(rgb & 0x00FFFFFFu),
      m_width(m_plane->width), m_height(m_plane->height), m_identity(NextMaskIdentity())
{}

MaskImageImpl::~MaskImageImpl() = default;

SizeF MaskImageImpl::GetResolution() const
{
    return SizeF{96, 96};
}

// Reads the stored width because Materialize drops the plane; a negative width counts as 0.
UINT MaskImageImpl::GetWidth() const
{
    return UINT(std::max(m_width, 0));
}

UINT MaskImageImpl::GetHeight() const
{
    return UINT(std::max(m_height, 0));
}

SizeF MaskImageImpl::GetSize() const
{
    return SizeF{float(GetWidth()), float(GetHeight())};
}

// Two states are valid: a plane with positive sides before Materialize, a bitmap after it.
bool MaskImageImpl::IsValid() const
{
    return (m_plane && m_width > 0 && m_height > 0) || ImageImpl::IsValid();
}

// Null once Materialize has succeeded. The plane belongs to the mask, so the pointer must not be
// kept past that.
const AlphaPlane* MaskImageImpl::GetMask() const
{
    return m_plane.get();
}

ImageImplBase* MaskImageImpl::Redraw(const SizeI& size, bool fast) const
{
    // Called for its effect, as the result is dropped: the base method reads m_image directly, and
    // a mask has none before Materialize. The two save methods below do the same.
    GetImage();
    return ImageImpl::Redraw(size, fast);
}

StreamDataPtr MaskImageImpl::SaveToStream(int imageKind) const
{
    GetImage();
    return ImageImpl::SaveToStream(imageKind);
}

bool MaskImageImpl::SaveToFile(const CQelStringW& path, int imageKind, float dpi) const
{
    GetImage();
    return ImageImpl::SaveToFile(path, imageKind, dpi);
}

// Turns the plane into a bitmap once. A failure returns with the plane still held, so the mask
// stays valid and a later call can try again.
void MaskImageImpl::Materialize() const
{
    if (!m_plane || m_width <= 0 || m_height <= 0) return;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(m_width, m_height, Gdiplus::PixelFormat32bppARGB);
    if (bitmap->GetLastStatus() != Gdiplus::Status::Ok) return;
    Gdiplus::BitmapData data{};
    const Gdiplus::Rect all{0, 0, m_width, m_height};
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppPARGB, &data) !=
        Gdiplus::Status::Ok)
        return;
    // The colour times each alpha, premultiplied as the drawing layer keeps it.
    const uint32_t r = (m_rgb >> 16) & 0xFF, g = (m_rgb >> 8) & 0xFF, b = m_rgb & 0xFF;
    // Divides by 255 with rounding, using shifts: 255 times 255 plus 128 is 65153, adding its
    // upper part 254 gives 65407, and the last shift gives 255, where shifting 65025 alone would
    // give 254. With alpha 0 the result is 0, so clear pixels carry no colour.
    auto times = [](uint32_t c, uint32_t a) {
        const uint32_t v = c * a + 128;
        return (v + (v >> 8)) >> 8;
    };
    for (int32_t y = 0; y < m_height; ++y) {
        const uint8_t* alpha = m_plane->Row(y);
        // Stride counts bytes and GDI+ allows it to be negative, so the step is made on a byte
        // pointer, in 64 bits to avoid overflow on tall bitmaps.
        auto* out = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + int64_t(y) * data.Stride);
        for (int32_t x = 0; x < m_width; ++x) {
            const uint32_t a = alpha[x];
            out[x] = a << 24 | times(r, a) << 16 | times(g, a) << 8 | times(b, a);
        }
    }
    // Unlocking brings the premultiplied pixels into the bitmap's own format, so it must come
    // before the bitmap is shared.
    bitmap->UnlockBits(&data);
    m_image = share(std::move(bitmap));
    m_plane.reset();
}

} // namespace Qel::Shape::Render::GdiplusImpl

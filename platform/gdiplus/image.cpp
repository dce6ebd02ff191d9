/*
 * Recognises a picture by its first bytes, decodes it into cairo surfaces or a vector picture, and
 * wraps the result as a Bitmap, Metafile or plain Image whose state lives in one ImageData.
 * Loading runs from FromFile through FromMemory, a decoder filling a DecodedPicture, an optional
 * cut and shrink and the naming of the frames, to ImageFactory::Make, which takes the surfaces
 * over. Readers of pixels use ImageData::Current, which fills a frame left undecoded; writers call
 * MakeFrameWritable first, then fetch the surface again. LockBits and UnlockBits form a pair
 * around a separate buffer. Save goes from the current frame, or a rendering of the vector
 * picture, to an encoder.
 */
#include "platform/gdiplus/image.h"

#include "platform/base/atomicfile.h"
#include "platform/base/readfile.h"
#include "platform/gdiplus/bitmapalpha.h"
#include "platform/gdiplus/internal.h"
#include "platform/gdiplus/metafile.h"
#include "platform/gdiplus/shrink.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Qel::Gdiplus {

// The values are those of GDI+, so code written for it can compare GetRawFormat with them. Make
// and Clone also pick the Metafile class by comparing with the EMF and WMF identifiers, so no two
// may be equal.
const GUID ImageFormatMemoryBMP = {
    0xB96B3CAA, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatBMP = {0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatJPEG = {0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatPNG = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatGIF = {0xB96B3CB0, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatTIFF = {0xB96B3CB1, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatEMF = {0xB96B3CAC, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatWMF = {0xB96B3CAD, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
// Our own identifier for SVG pictures.
const GUID ImageFormatSVG = {0x3C1D2F5A, 0x8E41, 0x4B6F, {0x9A, 0x57, 0x51, 0x45, 0x4C, 0x53, 0x56, 0x47}};

namespace {

enum class Encoder
{
    Bmp,
    Jpeg,
    Gif,
    Tiff,
    Png
};

// One table serves GetImageEncoders, FindEncoderByMimeType and Save. Save chooses the encoder
// function by FormatID and takes whatever is not PNG, JPEG, BMP or GIF for TIFF, so a new row here
// needs a branch there as well.
const ImageCodecInfo kEncoders[] = {
    {{0x557CF400, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
     ImageFormatBMP,
     u"Built-in BMP encoder",
     u"*.BMP;*.DIB;*.RLE",
     u"image/bmp"},
    {{0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
     ImageFormatJPEG,
     u"Built-in JPEG encoder",
     u"*.JPG;*.JPEG;*.JPE;*.JFIF",
     u"image/jpeg"},
    {{0x557CF402, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
     ImageFormatGIF,
     u"Built-in GIF encoder",
     u"*.GIF",
     u"image/gif"},
    {{0x557CF405, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
     ImageFormatTIFF,
     u"Built-in TIFF encoder",
     u"*.TIF;*.TIFF",
     u"image/tiff"},
    {{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
     ImageFormatPNG,
     u"Built-in PNG encoder",
     u"*.PNG",
     u"image/png"},
};
constexpr UINT kEncoderCount = sizeof(kEncoders) / sizeof(kEncoders[0]);

// Compares exactly, case included: "image/PNG" is not "image/png". Null equals nothing, not even
// another null. The loop stops at the first difference or at the end of a, so the last comparison
// holds only if both texts ended together.
bool sameText(const WCHAR* a, const WCHAR* b)
{
    if (!a || !b) return false;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The length is passed in rather than measured because the TIFF signatures contain a zero byte. It
// is checked against n first, so short input is never read past its end.
bool startsWith(const BYTE* d, size_t n, const char* sig, size_t len)
{
    return n >= len && std::memcmp(d, sig, len) == 0;
}

// SVG is text: skip a byte-order mark and white space, then look for an XML
// declaration, a comment, a doctype or the svg element near the start.
bool looksLikeSvg(const BYTE* d, size_t n)
{
    size_t i = 0;
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) i = 3;
    while (i < n && (d[i] == ' ' || d[i] == '\t' || d[i] == '\r' || d[i] == '\n'))
        ++i;
    // The first character that is not white space must open a tag, which turns away plain text
    // that merely mentions svg further on.
    if (i >= n || d[i] != '<') return false;
    // The window is counted from that first tag, not from the start of the data, so leading white
    // space does not use it up.
    const size_t window = std::min(n, i + size_t(4096));
    // k + 4 <= window keeps d[k + 3] inside the data. A hit is a guess and no more: "<svg" inside
    // an XML comment counts too, and it is left to DecodeSvg to accept or refuse the picture.
    for (size_t k = i; k + 4 <= window; ++k)
        if (d[k] == '<' && (d[k + 1] == 's' || d[k + 1] == 'S') && (d[k + 2] == 'v' || d[k + 2] == 'V') &&
            (d[k + 3] == 'g' || d[k + 3] == 'G'))
            return true;
    return false;
}

bool looksLikeMetafile(const BYTE* d, size_t n)
{
    // Placeable WMF key, a WMF header (type 1 or 2, header size 9 words), or
    // an EMF header record with its signature.
    if (n >= 4 && d[0] == 0xD7 && d[1] == 0xCD && d[2] == 0xC6 && d[3] == 0x9A) return true;
    // Nine words make the 18 bytes asked for here. An EMF file can also begin with 1, 0, but its
    // third byte is 0 where this header has 9, so the two tests do not overlap.
    if (n >= 18 && (d[0] == 1 || d[0] == 2) && d[1] == 0 && d[2] == 9 && d[3] == 0) return true;
    // The signature sits at byte 40 and is four bytes long, hence at least 44 bytes.
    return n >= 44 && d[0] == 1 && d[1] == 0 && d[2] == 0 && d[3] == 0 && std::memcmp(d + 40, " EMF", 4) == 0;
}

} // namespace

// NewImageSurface asks this before it allocates, and the PNG header reader before it reports
// success. The sides are checked before they are multiplied, and the limit is divided by frames
// instead of the product being multiplied, so huge arguments do not wrap round into small ones.
// The zero test also guards that division. It rounds down: a limit of 100 pixels over 3 frames
// would allow 33 a frame.
bool PixelCountAllowed(uint64_t width, uint64_t height, uint64_t frames)
{
    if (width == 0 || height == 0 || frames == 0) return false;
    if (width > kMaxImageSide || height > kMaxImageSide) return false;
    return width * height <= kMaxImagePixels / frames;
}

// Works out which part of a picture to keep and how many pixels to give it. True means that the
// result is smaller than the whole picture on at least one side, by cropping, shrinking or both;
// on false the picture is used as it is and plan should not be read, since it may or may not have
// been filled. A wholePixels of 0 turns planning off.
bool PlanDecode(UINT width, UINT height, const DecodeBounds& bounds, DecodePlan& plan)
{
    if (bounds.wholePixels == 0 || width == 0 || height == 0) return false;
    // The part a crop keeps (a crop that keeps nothing, or reaches past the
    // picture, is none).
    const auto fraction = [](float f) { return std::isfinite(f) ? std::clamp(double(f), 0.0, 1.0) : 0.0; };
    // A crop that is not finite counts as 0, and the rest are held to the range 0 to 1, so
    // negative crops never widen the picture.
    double left = fraction(bounds.cropLeft), right = fraction(bounds.cropRight);
    double top = fraction(bounds.cropTop), bottom = fraction(bounds.cropBottom);
    // Opposite crops that meet or cross are both dropped: 0.6 and 0.5 keep the full width, not one
    // column.
    if (left + right >= 1) left = right = 0;
    if (top + bottom >= 1) top = bottom = 0;
    // (Fractions a thousandth of a pixel off a pixel's edge are on it.)
    plan.x0 = std::min(width - 1, UINT(std::floor(left * width + 1e-3)));
    // With a width of 100, a left crop of 0.25 and a right crop of 0.1, x0 is 25 and x1 is 90. The
    // thousandth matters because crops are floats: 0.7 on 10 pixels comes to just under 7 and
    // would otherwise start at pixel 6. The clamp leaves at least one column, which is possible as
    // x0 is at most width - 1.
    plan.x1 = std::clamp(UINT(std::ceil((1 - right) * width - 1e-3)), plan.x0 + 1, width);
    plan.y0 = std::min(height - 1, UINT(std::floor(top * height + 1e-3)));
    plan.y1 = std::clamp(UINT(std::ceil((1 - bottom) * height - 1e-3)), plan.y0 + 1, height);
    const UINT w = plan.x1 - plan.x0, h = plan.y1 - plan.y0;
    // A side not drawn at yet: its own, or for a large picture the side that
    // holds the preview's pixels.
    const uint64_t preview = bounds.previewPixels ? bounds.previewPixels : bounds.wholePixels;
    // The count is of the cropped part, so a tight crop of a huge picture may keep its own pixels.
    // A part of exactly wholePixels is not large.
    const bool large = uint64_t(w) * h > bounds.wholePixels;
    // The factor that, applied to both sides, brings the area down to preview. For 4000 x 3000
    // pixels and a preview of 750000 it is the root of 1/16, or 0.25, giving 1000 x 750.
    const double fit = std::sqrt(double(preview) / (double(w) * double(h)));
    // Each side is settled alone: a size it has been drawn at wins over the preview size, and
    // neither can exceed the side's own pixels, so a picture is never enlarged here. The floor is
    // held at 1 for very long, thin pictures.
    const auto side = [&](UINT own, UINT drawn) {
        if (drawn > 0) return std::min(own, drawn);
        return large ? std::min(own, UINT(std::max(1.0, std::floor(double(own) * fit)))) : own;
    };
    plan.width = side(w, bounds.width);
    plan.height = side(h, bounds.height);
    // Compared with the sides before the crop, so a crop without any shrinking also counts as a
    // plan.
    return plan.width < width || plan.height < height;
}

namespace {

// Every frame of a picture decoded whole cut and shrunk as planned (a box
// filter); false when memory runs out.
bool ShrinkFrames(DecodedPicture& pic, const DecodePlan& plan)
{
    // Frames are replaced in place, one after the other. On failure those already done stay shrunk
    // and the rest stay whole, all still owned by pic, so the caller has to give the picture up.
    // The one plan is applied to each frame.
    for (cairo_surface_t*& frame : pic.frames) {
        cairo_surface_flush(frame);
        const int w = cairo_image_surface_get_width(frame), h = cairo_image_surface_get_height(frame);
        cairo_surface_t* shrunk =
            NewImageSurface(plan.width, plan.height, cairo_image_surface_get_format(frame));
        if (!shrunk) return false;
        // The second value is the number of source pixels behind each pixel of the result. Columns
        // 100 to 500 shrunk to 100 pixels give start 100, step 4 and limits 100 and 500.
        const ShrinkAxis x{double(plan.x0), double(plan.x1 - plan.x0) / plan.width, double(plan.x0),
                           double(plan.x1)};
        const ShrinkAxis y{double(plan.y0), double(plan.y1 - plan.y0) / plan.height, double(plan.y0),
                           double(plan.y1)};
        if (!ShrinkPixels(cairo_image_surface_get_data(frame), w, h, cairo_image_surface_get_stride(frame),
                          cairo_image_surface_get_data(shrunk), int(plan.width), int(plan.height),
                          cairo_image_surface_get_stride(shrunk), x, y)) {
            cairo_surface_destroy(shrunk);
            return false;
        }
        // Pixels written behind cairo's back must be announced, or cairo may go on using what it
        // knew before. The old frame is let go only now, when its replacement is complete.
        cairo_surface_mark_dirty(shrunk);
        cairo_surface_destroy(frame);
        frame = shrunk;
    }
    return true;
}

} // namespace

// The caller owns the result. Cairo reports failure with a surface in error rather than null, so
// the status is tested and turned into null here; the other functions then need only a null check.
// Cairo clears a new surface to zero, which is what makes a new Bitmap start out transparent.
cairo_surface_t* NewImageSurface(UINT width, UINT height, cairo_format_t format)
{
    if (!PixelCountAllowed(width, height)) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(format, int(width), int(height));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// Returns a new surface owned by the caller, or null. Each row is copied as four bytes a pixel, so
// the source must be an image surface in a 32-bit format. The copy takes the default format of
// NewImageSurface, not that of the source; KeepPartialFrame and MakeFrameWritable rely on this to
// get rid of RGB24. The words themselves are copied unchanged.
cairo_surface_t* CopySurface(cairo_surface_t* src)
{
    if (!src) return nullptr;
    cairo_surface_flush(src);
    const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    cairo_surface_t* dst = NewImageSurface(UINT(w), UINT(h));
    if (!dst) return nullptr;
    // The two strides are read separately and the copy goes row by row, since they need not be
    // equal.
    const int ss = cairo_image_surface_get_stride(src), ds = cairo_image_surface_get_stride(dst);
    const unsigned char* sp = cairo_image_surface_get_data(src);
    unsigned char* dp = cairo_image_surface_get_data(dst);
    for (int y = 0; y < h; ++y)
        std::memcpy(dp + size_t(y) * ds, sp + size_t(y) * ss, size_t(w) * 4);
    cairo_surface_mark_dirty(dst);
    return dst;
}

// Translates the reader's HRESULT into a Status, so that callers can tell a missing file from a
// forbidden or an oversized one (Overflow). Codes not listed become SystemError.
Status ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<BYTE>& out)
{
    const HRESULT hr = QelReadRegularFile(path, maxBytes, out);
    if (SUCCEEDED(hr)) return Status::Ok;
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND))
        return Status::FileNotFound;
    if (hr == E_ACCESSDENIED) return Status::AccessDenied;
    if (hr == E_OUTOFMEMORY) return Status::OutOfMemory;
    if (hr == E_INVALIDARG) return Status::InvalidArgument;
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)) return Status::Overflow;
    return Status::SystemError;
}

// Releases whatever frames are still here. After ImageFactory::Make has taken them the list is
// empty, so nothing is released twice; on an early error return this is what frees them.
DecodedPicture::~DecodedPicture()
{
    for (cairo_surface_t* s : frames)
        cairo_surface_destroy(s);
}

// The returned surface is borrowed: the picture owns it. An opaque frame is made RGB24, and that
// format is later the test Image::IsOpaque uses.
cairo_surface_t* DecodedPicture::AddFrame(UINT width, UINT height, bool opaque)
{
    cairo_surface_t* s = NewImageSurface(width, height, opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32);
    if (!s) return nullptr;
    try {
        // Growing the list can throw. The surface is not in the list yet at that point, so it has
        // to be destroyed here or it would leak.
        frames.push_back(s);
    } catch (const std::bad_alloc&) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// Exchanges the last frame for a copy in the default format when it is RGB24, and leaves any other
// frame alone. False means memory ran out and the frame is gone from the list.
bool DecodedPicture::KeepPartialFrame()
{
    if (frames.empty() || cairo_image_surface_get_format(frames.back()) != CAIRO_FORMAT_RGB24) return true;
    cairo_surface_t* copy = CopySurface(frames.back());
    cairo_surface_destroy(frames.back());
    if (!copy) {
        // The old surface has already been destroyed, so its entry must go too, or the destructor
        // would release it a second time.
        frames.pop_back();
        return false;
    }
    frames.back() = copy;
    return true;
}

// Gives the active frame, ready to be read, and decodes it first if it was left waiting, so a
// first call can be slow. The surface is borrowed. Null for a picture without frames: a vector
// picture, or a Bitmap whose constructor failed.
cairo_surface_t* ImageData::Current() const
{
    if (frames.empty()) return nullptr;
    FillWaitingFrame(frames[active]);
    return frames[active];
}

// The order matters: the shrunk copies are found under the old identity, so they are dropped
// before it is replaced. The new identity keeps later copies from being taken for ones of the old
// pixels.
void NotePixelsWritten(ImageData& d)
{
    DropShrunkCopiesOf(d.pixelsId);
    d.pixelsId = NewPixelsId();
}

// Has to be called before the active frame's pixels are changed. It may put another surface in the
// frame's place, so a pointer taken from Current earlier must be fetched again afterwards, as
// SetPixel does. True with no frame at all; false when no writable surface can be had.
bool MakeFrameWritable(ImageData& d)
{
    // The pixels are about to change: they lose the name of the file and
    // what was made of them.
    if (d.active < d.frameNames.size()) d.frameNames[d.active].clear();
    NotePixelsWritten(d);
    cairo_surface_t* s = d.Current();
    if (!s) return true;
    // cairo keeps a surface's error for good, and a surface in error takes
    // no drawing again: a frame some drawing left so (coordinates or memory
    // beyond reach) goes on as a copy of its pixels.
    const bool failed = cairo_surface_status(s) != CAIRO_STATUS_SUCCESS;
    // A frame in error can go on only if its pixels can still be reached to copy them.
    if (failed && (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE || !cairo_image_surface_get_data(s)))
        return false;
    // A healthy frame is written where it is, except RGB24, which has nowhere to store alpha and
    // is exchanged for a copy.
    if (!failed && cairo_image_surface_get_format(s) != CAIRO_FORMAT_RGB24) return true;
    cairo_surface_t* copy = CopySurface(s);
    if (!copy) return false;
    // The old surface goes only once the copy exists, so on failure the frame keeps its pixels,
    // though its name and identity have changed by then.
    cairo_surface_destroy(s);
    d.frames[d.active] = copy;
    return true;
}

ImageData::~ImageData()
{
    DropShrunkCopiesOf(pixelsId);
    for (cairo_surface_t* s : frames)
        cairo_surface_destroy(s);
    if (reduced) cairo_surface_destroy(reduced);
}

// A decoding at some eighths of the full size, for pictures of one frame. One result is kept:
// after a request for 4, a request for 2 returns the same surface, while 6 decodes again and
// destroys it, so a pointer from an earlier call must not be held across a larger request. If the
// new decoding fails, the smaller one kept, or null, is returned. The surface stays owned by this
// object.
cairo_surface_t* ImageData::Reduced(int eighths) const
{
    if (frames.empty() || eighths < 1 || eighths > 7 || frames.size() != 1) return nullptr;
    // One kept: made again only when a larger one is wanted.
    if (reduced && reducedEighths >= eighths) return reduced;
    cairo_surface_t* made = DecodeWaitingReduced(frames[active], eighths);
    if (!made) return reduced;
    if (reduced) cairo_surface_destroy(reduced);
    reduced = made;
    reducedEighths = eighths;
    return reduced;
}

ImageData& DataOf(Image& image)
{
    return *image.d_;
}
const ImageData& DataOf(const Image& image)
{
    return *image.d_;
}

UINT GetImageEncoderCount()
{
    return kEncoderCount;
}

// A larger count is fine, and just the first kEncoderCount entries are written. With a smaller one
// nothing is written.
Status GetImageEncoders(UINT count, ImageCodecInfo* encoders)
{
    if (!encoders) return Status::InvalidArgument;
    if (count < kEncoderCount) return Status::BufferTooSmall;
    for (UINT i = 0; i < kEncoderCount; ++i)
        encoders[i] = kEncoders[i];
    return Status::Ok;
}

// A null clsid turns this into a plain test for whether the type can be encoded.
bool FindEncoderByMimeType(const WCHAR* mime, CLSID* clsid)
{
    for (const ImageCodecInfo& e : kEncoders)
        if (sameText(e.MimeType, mime)) {
            if (clsid) *clsid = e.Clsid;
            return true;
        }
    return false;
}

// ---- Image ----

Image::Image(std::unique_ptr<ImageData> data) : d_(std::move(data)) {}

Image::~Image() = default;

// Records failures only: a later success does not wipe an earlier error, which stays until
// GetLastStatus takes it. Handing s back lets callers record and return in one statement.
Status Image::setStatus(Status s) const
{
    if (s != Status::Ok) last_ = s;
    return s;
}

Status Image::GetLastStatus() const
{
    const Status s = last_;
    last_ = Status::Ok;
    return s;
}

// Gives a vector picture whole pixel bounds. Sizes are rounded up, so 120.3 x 0.2 becomes 121 x 1,
// and a size that is zero, too large or not a number becomes 1, because each comparison with NaN
// fails. The origin is rounded down, so -2.5 becomes -3; one beyond a thousand million becomes 0,
// which keeps the conversion to INT in range.
void AdoptVectorPicture(ImageData& d, const DecodedPicture& pic)
{
    d.type = ImageType::Metafile;
    d.rawFormat = pic.rawFormat;
    d.pixelFormat = pic.pixelFormat;
    d.dpiX = pic.dpiX;
    d.dpiY = pic.dpiY;
    d.vector = pic.vector;
    const double w = std::ceil(pic.vector->Width()), h = std::ceil(pic.vector->Height());
    d.width = w >= 1 && w <= kMaxImageSide ? UINT(w) : 1;
    d.height = h >= 1 && h <= kMaxImageSide ? UINT(h) : 1;
    const double x = std::floor(pic.vector->X()), y = std::floor(pic.vector->Y());
    d.originX = std::fabs(x) < 1e9 ? INT(x) : 0;
    d.originY = std::fabs(y) < 1e9 ? INT(y) : 0;
}

struct ImageFactory
{
    static Image* Make(DecodedPicture& pic, Status* status);
};

// Takes the frames out of pic and returns an object the caller must delete. From the move on the
// surfaces belong to d, so a failed allocation after it frees them with d. Allocation failures are
// reported through status.
Image* ImageFactory::Make(DecodedPicture& pic, Status* status)
{
    auto fail = [status](Status s) -> Image* {
        if (status) *status = s;
        return nullptr;
    };
    std::unique_ptr<ImageData> d(new (std::nothrow) ImageData);
    if (!d) return fail(Status::OutOfMemory);
    d->rawFormat = pic.rawFormat;
    d->pixelFormat = pic.pixelFormat;
    d->dpiX = pic.dpiX;
    d->dpiY = pic.dpiY;
    if (pic.vector) {
        AdoptVectorPicture(*d, pic);
        if (status) *status = Status::Ok;
        // Only EMF and WMF pictures become a Metafile; an SVG picture is a plain Image although
        // its type is also Metafile.
        const bool metafile = pic.rawFormat == ImageFormatEMF || pic.rawFormat == ImageFormatWMF;
        std::unique_ptr<Image> image;
        if (metafile)
            image.reset(new (std::nothrow) Metafile(std::move(d)));
        else
            image.reset(new (std::nothrow) Image(std::move(d)));
        return image ? image.release() : fail(Status::OutOfMemory);
    }
    if (pic.frames.empty()) return fail(Status::UnknownImageFormat);
    d->type = ImageType::Bitmap;
    d->frames = std::move(pic.frames);
    // The destructor of pic destroys what it finds in the list, so the list must be empty for
    // certain once its surfaces have moved.
    pic.frames.clear();
    d->frameNames = std::move(pic.frameNames);
    // There may be fewer names than frames. Padding with empty ones gives each frame an entry of
    // its own at the same index.
    d->frameNames.resize(d->frames.size());
    d->delays = std::move(pic.delays);
    d->frameDimension = pic.frameDimension;
    d->loopCount = pic.loopCount;
    // The first frame stands for the size of the whole picture; pixel access checks its
    // coordinates against these two values.
    d->width = UINT(cairo_image_surface_get_width(d->frames[0]));
    d->height = UINT(cairo_image_surface_get_height(d->frames[0]));
    // Set when the decoded pixels are fewer than the file's. Otherwise the fields keep their
    // defaults and GetFileWidth and its companions fall back to the picture's own values.
    if (pic.fileWidth && pic.fileHeight) {
        d->fileWidth = pic.fileWidth;
        d->fileHeight = pic.fileHeight;
        d->fileDpiX = pic.fileDpiX;
        d->fileDpiY = pic.fileDpiY;
    }
    if (status) *status = Status::Ok;
    std::unique_ptr<Bitmap> bitmap(new (std::nothrow) Bitmap(std::move(d)));
    return bitmap ? bitmap.release() : fail(Status::OutOfMemory);
}

namespace {

// PNG stores numbers with the highest byte first: 00 00 01 02 is 258. Each byte is widened before
// shifting, so a high first byte does not shift into a sign bit.
uint32_t be32(const BYTE* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// IHDR, then the chunks before the pixels: pHYs for the resolution, tRNS
// for transparency.
bool readPngInfo(const BYTE* data, size_t size, PictureInfo& info)
{
    // The 33 bytes are the signature (8) and the first chunk: length (4), type (4), 13 bytes of
    // data and checksum (4). With them present, the fixed offsets read below are all inside the
    // data.
    if (size < 33 || be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    info.width = be32(data + 16);
    info.height = be32(data + 20);
    const BYTE colorType = data[25];
    bool transparent = (colorType & 4) != 0;
    // A chunk takes 12 bytes beside its data, so the loop needs that many left to read a header at
    // all.
    for (size_t at = 33; at + 12 <= size;) {
        const uint32_t length = be32(data + at);
        const BYTE* type = data + at + 4;
        // A length reaching past the end stops the walk with what is known so far. Subtracting
        // from size, which the loop condition keeps from going negative, avoids a sum that could
        // overflow.
        if (length > size - at - 12) break;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "tRNS", 4) == 0) transparent = true;
        // A unit byte of 1 means pixels per metre; with any other unit the values are only a ratio
        // and the default resolution stays.
        if (std::memcmp(type, "pHYs", 4) == 0 && length == 9 && data[at + 16] == 1) {
            const uint32_t x = be32(data + at + 8), y = be32(data + at + 12);
            if (x && y) {
                // Metres to inches, rounded to hundredths: 2835 pixels a metre is 72.009 and
                // becomes 72.01.
                info.dpiX = float(std::round(x * 0.0254 * 100) / 100);
                info.dpiY = float(std::round(y * 0.0254 * 100) / 100);
            }
        }
        at += size_t(length) + 12;
    }
    info.opaque = !transparent;
    return PixelCountAllowed(info.width, info.height);
}

} // namespace

// Reads headers alone and decodes no pixels. PNG and JPEG are covered; for other formats the
// answer is false and info is left at its defaults. It is reset first, so no value from an earlier
// call survives.
bool Image::ReadInfo(const BYTE* data, size_t size, PictureInfo& info)
{
    info = PictureInfo();
    if (!data) return false;
    if (startsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return readPngInfo(data, size, info);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ReadJpegInfo(data, size, info);
    return false;
}

Image* Image::FromMemory(const BYTE* data, size_t size, Status* status)
{
    return FromMemory(data, size, DecodeBounds{}, status);
}

// The content decides the decoder, never a file name, and the loosest test, the one for SVG, comes
// last. A decoder may shrink while it reads, guided by pic.bounds; it then sets fileWidth, which
// tells the code below not to shrink again.
Image* Image::FromMemory(const BYTE* data, size_t size, const DecodeBounds& bounds, Status* status)
{
    if (!data || size == 0) {
        if (status) *status = Status::InvalidArgument;
        return nullptr;
    }
    DecodedPicture pic;
    pic.bounds = bounds;
    Status s;
    const bool jpeg = size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
    if (startsWith(data, size, "\x89PNG\r\n\x1a\n", 8))
        s = DecodePng(data, size, pic);
    else if (jpeg)
        s = DecodeJpeg(data, size, pic);
    else if (startsWith(data, size, "GIF87a", 6) || startsWith(data, size, "GIF89a", 6))
        s = DecodeGif(data, size, pic);
    else if (startsWith(data, size, "BM", 2))
        s = DecodeBmp(data, size, pic);
    else if (startsWith(data, size, "II*\0", 4) || startsWith(data, size, "MM\0*", 4))
        s = DecodeTiff(data, size, pic);
    else if (looksLikeMetafile(data, size))
        s = DecodeMetafile(data, size, pic);
    else if (looksLikeSvg(data, size))
        s = DecodeSvg(data, size, pic);
    else
        s = Status::UnknownImageFormat;
    // A picture its decoder read whole is cut and shrunk now (a JPEG file
    // left waiting stays whole).
    DecodePlan plan;
    // Vector pictures have no pixels to cut. The plan is made from the size of the first frame and
    // used for all of them.
    if (s == Status::Ok && !(jpeg && !bounds.pixels) && !pic.vector && !pic.frames.empty() &&
        pic.fileWidth == 0) {
        const UINT w = UINT(cairo_image_surface_get_width(pic.frames[0]));
        const UINT h = UINT(cairo_image_surface_get_height(pic.frames[0]));
        if (PlanDecode(w, h, bounds, plan)) {
            if (!ShrinkFrames(pic, plan)) s = Status::OutOfMemory;
            pic.fileWidth = w;
            pic.fileHeight = h;
            pic.part = plan;
        }
    }
    if (s != Status::Ok) {
        if (status) *status = s;
        return nullptr;
    }
    // Reached both by decoders that shrank the picture themselves and by the step above, so the
    // two are named and measured alike.
    if (pic.fileWidth && pic.fileHeight && !pic.frames.empty()) {
        // Fewer pixels over the same inches; named by the file and their
        // size, so that a PDF and the shrunk copies know them apart from
        // the picture decoded at another size.
        const UINT w = UINT(cairo_image_surface_get_width(pic.frames[0]));
        const UINT h = UINT(cairo_image_surface_get_height(pic.frames[0]));
        // The file's own resolution is put aside before dpiX is overwritten, because the
        // calculation for a cut picture starts from it again.
        pic.fileDpiX = pic.dpiX;
        pic.fileDpiY = pic.dpiY;
        // 3000 pixels at 300 dpi decoded to 1000 become 100 dpi, which is still 10 inches. A
        // missing resolution counts as 96.
        pic.dpiX = float(double(pic.dpiX > 0 ? pic.dpiX : 96) * w / pic.fileWidth);
        pic.dpiY = float(double(pic.dpiY > 0 ? pic.dpiY : 96) * h / pic.fileHeight);
        // A part of the picture keeps the inches of its own pixels.
        const DecodePlan& part = pic.part;
        // An empty part means none was recorded, and a part as large as the file is no cut.
        const bool cut = part.x1 > part.x0 && part.y1 > part.y0 &&
                         (part.x0 > 0 || part.y0 > 0 || part.x1 < pic.fileWidth || part.y1 < pic.fileHeight);
        if (cut) {
            // With columns 600 to 2100 of a 300 dpi picture decoded to 500 pixels, 300 * 500 /
            // 1500 gives 100 dpi: five inches, the width those 1500 columns had.
            pic.dpiX = float(double(pic.fileDpiX > 0 ? pic.fileDpiX : 96) * w / (part.x1 - part.x0));
            pic.dpiY = float(double(pic.fileDpiY > 0 ? pic.fileDpiY : 96) * h / (part.y1 - part.y0));
        }
        // The cut goes into the name beside the file, so that two crops of one file decoded to
        // equal sizes do not pass for the same picture. The frame's number and size are appended
        // to it for each frame.
        const std::string file = PictureNameOf("qel-file-", data, size) +
                                 (cut ? "+" + std::to_string(part.x0) + "," + std::to_string(part.y0) + "," +
                                            std::to_string(part.x1) + "," + std::to_string(part.y1)
                                      : std::string());
        for (size_t i = 0; i < pic.frames.size(); ++i)
            NameSurfaceIfUnnamed(pic.frames[i], file + "#" + std::to_string(i) + "@" + std::to_string(w) +
                                                    "x" + std::to_string(h));
    }
    // These names travel with the frames into ImageData, where MakeFrameWritable clears a frame's
    // name as soon as its pixels are to change.
    pic.frameNames = NameFramesByFile(pic.frames, data, size);
    return ImageFactory::Make(pic, status);
}

// Takes no bounds and gives the frames no names from the file, so Make leaves their entries empty.
Image* Image::FromDib(const BYTE* data, size_t size, Status* status)
{
    DecodedPicture pic;
    const Status s = data && size ? DecodeDib(data, size, pic) : Status::InvalidArgument;
    if (s != Status::Ok) {
        if (status) *status = s;
        return nullptr;
    }
    return ImageFactory::Make(pic, status);
}

Image* Image::FromFile(const char* path, Status* status)
{
    std::vector<BYTE> bytes;
    const Status s = ReadRegularFile(path ? path : "", kMaxEncodedBytes, bytes);
    if (s != Status::Ok) {
        if (status) *status = s;
        return nullptr;
    }
    // The bytes are freed when this returns, so the picture must not keep pointers into them.
    return FromMemory(bytes.data(), bytes.size(), status);
}

// Copies the pixels but shares the vector picture. The fields are copied by hand, so one added to
// ImageData has to be added here too. The frame names, the lock and the reduced decoding are not
// carried over: a clone of a locked bitmap is unlocked. Failures are recorded on the image being
// cloned.
Image* Image::Clone() const
{
    std::unique_ptr<ImageData> d(new (std::nothrow) ImageData);
    if (!d) {
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
    d->type = d_->type;
    d->rawFormat = d_->rawFormat;
    d->delays = d_->delays;
    d->frameDimension = d_->frameDimension;
    d->loopCount = d_->loopCount;
    d->active = d_->active;
    d->width = d_->width;
    d->height = d_->height;
    d->fileWidth = d_->fileWidth;
    d->fileHeight = d_->fileHeight;
    d->fileDpiX = d_->fileDpiX;
    d->fileDpiY = d_->fileDpiY;
    d->dpiX = d_->dpiX;
    d->dpiY = d_->dpiY;
    d->pixelFormat = d_->pixelFormat;
    d->vector = d_->vector;
    d->originX = d_->originX;
    d->originY = d_->originY;
    d->colourMap = d_->colourMap;
    for (cairo_surface_t*& s : d_->frames) {
        // A waiting frame has no pixels to copy yet, so cloning decodes each frame of the source
        // as well, not just the active one.
        FillWaitingFrame(s);
        cairo_surface_t* c = CopySurface(s);
        if (!c) {
            setStatus(Status::OutOfMemory);
            return nullptr;
        }
        d->frames.push_back(c);
    }
    // Read before d is moved into the new object, after which it must not be used.
    const bool metafile = d->rawFormat == ImageFormatEMF || d->rawFormat == ImageFormatWMF;
    std::unique_ptr<Image> image;
    if (d->type == ImageType::Bitmap)
        image.reset(new (std::nothrow) Bitmap(std::move(d)));
    else if (metafile)
        image.reset(new (std::nothrow) Metafile(std::move(d)));
    else
        image.reset(new (std::nothrow) Image(std::move(d)));
    if (!image) setStatus(Status::OutOfMemory);
    return image.release();
}

namespace {
// The colour map in force while a vector picture plays, one for each thread, so that pictures can
// be drawn on several threads with different maps. RenderVectorOf sets it and puts the former one
// back; outside such a call it is null.
thread_local ARGB (*t_playColourMap)(ARGB) = nullptr;
} // namespace

ARGB MapPlayColour(ARGB colour)
{
    return t_playColourMap ? t_playColourMap(colour) : colour;
}

bool PlayColourMapActive()
{
    return t_playColourMap != nullptr;
}

ARGB (*ActivePlayColourMap())(ARGB)
{
    return t_playColourMap;
}

// Returns a recoloured copy that the caller owns and leaves the source alone. Null means that no
// map is in force, that there are no pixels, or that memory ran out.
cairo_surface_t* MapPlayColourPixels(cairo_surface_t* pixels)
{
    if (!t_playColourMap || !pixels) return nullptr;
    cairo_surface_t* copy = CopySurface(pixels);
    if (!copy) return nullptr;
    cairo_surface_flush(copy);
    unsigned char* data = cairo_image_surface_get_data(copy);
    const int stride = cairo_image_surface_get_stride(copy);
    const int w = cairo_image_surface_get_width(copy), h = cairo_image_surface_get_height(copy);
    const bool opaque = cairo_image_surface_get_format(copy) == CAIRO_FORMAT_RGB24;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            // Premultiplied words are mapped as the colours they stand for.
            const uint32_t p = opaque ? (row[x] | 0xFF000000u) : row[x];
            const uint32_t a = p >> 24;
            // A fully transparent pixel has no colour to map, and its alpha of 0 would be the
            // divisor below.
            if (a == 0) continue;
            // Undoes the premultiplication with rounding: a stored 64 at alpha 128 is (64 * 255 +
            // 64) / 128 = 128. The limit of 255 catches a channel stored larger than its alpha,
            // which would spill into its neighbour.
            auto straight = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            const ARGB c = t_playColourMap(a << 24 | straight((p >> 16) & 0xFF) << 16 |
                                           straight((p >> 8) & 0xFF) << 8 | straight(p & 0xFF));
            auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
            // The pixel keeps its own alpha and whatever alpha the map returns is dropped, so a
            // map changes colours and not coverage. An unchanged 128 at alpha 128 goes back to 64.
            row[x] = a << 24 | pre((c >> 16) & 0xFF) << 16 | pre((c >> 8) & 0xFF) << 8 | pre(c & 0xFF);
        }
    }
    cairo_surface_mark_dirty(copy);
    return copy;
}

// Draws the vector picture with its own colour map in force. A picture without one keeps the map
// of the drawing around it, so a picture nested in another is recoloured with it. False when there
// is no vector picture or its rendering fails.
bool RenderVectorOf(const ImageData& d, cairo_t* cr, double width, double height)
{
    if (!d.vector) return false;
    ARGB (*const outer)(ARGB) = t_playColourMap;
    if (d.colourMap) t_playColourMap = d.colourMap;
    const bool ok = d.vector->Render(cr, width, height);
    // Put back whether or not the rendering worked, so that the map does not leak into the next
    // drawing on this thread.
    t_playColourMap = outer;
    return ok;
}

// Takes effect at the next rendering through RenderVectorOf, since nothing is drawn here. A null
// map removes the picture's own.
Status Image::SetPlayColourMap(ColourMap map)
{
    if (!d_->vector) return setStatus(Status::WrongState);
    d_->colourMap = map;
    return Status::Ok;
}

// Changes the size the picture reports and is saved at; the vector picture itself stays as it is.
// Each side is checked alone, and the product of the two is tested when Save makes a surface of
// that size.
Status Image::SetVectorSize(UINT width, UINT height)
{
    if (!d_->vector) return setStatus(Status::WrongState);
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        return setStatus(Status::InvalidArgument);
    d_->width = width;
    d_->height = height;
    return Status::Ok;
}

ImageType Image::GetType() const
{
    return d_->type;
}
GUID Image::GetRawFormat() const
{
    return d_->rawFormat;
}
// Judges by the format and looks at no pixel, so it need not decode a waiting frame. An ARGB32
// frame whose pixels all happen to be opaque still answers false.
bool Image::IsOpaque() const
{
    cairo_surface_t* frame = d_->CurrentAsIs();
    return !d_->vector && frame && cairo_image_surface_get_format(frame) == CAIRO_FORMAT_RGB24;
}
PixelFormat Image::GetPixelFormat() const
{
    return d_->pixelFormat;
}
UINT Image::GetWidth() const
{
    return d_->width;
}
UINT Image::GetHeight() const
{
    return d_->height;
}
// The width before any cut or shrinking at decoding; GetWidth gives the pixels actually held.
UINT Image::GetFileWidth() const
{
    return d_->fileWidth ? d_->fileWidth : d_->width;
}
UINT Image::GetFileHeight() const
{
    return d_->fileHeight ? d_->fileHeight : d_->height;
}
float Image::GetFileHorizontalResolution() const
{
    return d_->fileWidth ? d_->fileDpiX : GetHorizontalResolution();
}
float Image::GetFileVerticalResolution() const
{
    return d_->fileHeight ? d_->fileDpiY : GetVerticalResolution();
}

// Counts what has really been decoded: a waiting frame adds nothing until something asks for its
// pixels, while a reduced decoding counts at its own smaller size.
uint64_t Image::GetDecodedPixelCount() const
{
    uint64_t pixels = d_->reduced ? uint64_t(cairo_image_surface_get_width(d_->reduced)) *
                                        uint64_t(cairo_image_surface_get_height(d_->reduced))
                                  : 0;
    for (cairo_surface_t* frame : d_->frames)
        if (frame && !IsWaitingFrame(frame) && cairo_surface_get_type(frame) == CAIRO_SURFACE_TYPE_IMAGE)
            pixels += uint64_t(cairo_image_surface_get_width(frame)) *
                      uint64_t(cairo_image_surface_get_height(frame));
    return pixels;
}
float Image::GetHorizontalResolution() const
{
    return d_->dpiX;
}
float Image::GetVerticalResolution() const
{
    return d_->dpiY;
}

// The origin comes from the vector picture and can be negative; bitmaps keep the default one.
Status Image::GetBounds(RectF* bounds, Unit* unit) const
{
    if (!bounds || !unit) return setStatus(Status::InvalidArgument);
    *bounds = RectF{float(d_->originX), float(d_->originY), float(d_->width), float(d_->height)};
    *unit = Unit::Pixel;
    return Status::Ok;
}

UINT Image::GetFrameDimensionsCount() const
{
    return d_->type == ImageType::Bitmap ? 1 : 0;
}

Status Image::GetFrameDimensionsList(GUID* ids, UINT count) const
{
    if (!ids || count < GetFrameDimensionsCount() || count == 0) return setStatus(Status::InvalidArgument);
    // A picture that names no dimension reports its frames as pages. GetFrameCount makes the same
    // substitution, so an identifier got here is accepted there.
    ids[0] = d_->frameDimension == GUID_NULL ? FrameDimensionPage : d_->frameDimension;
    return Status::Ok;
}

UINT Image::GetFrameCount(const GUID* dimension) const
{
    if (!dimension || d_->type != ImageType::Bitmap) {
        setStatus(Status::InvalidArgument);
        return 0;
    }
    const GUID own = d_->frameDimension == GUID_NULL ? FrameDimensionPage : d_->frameDimension;
    if (!(*dimension == own)) {
        setStatus(Status::InvalidArgument);
        return 0;
    }
    return UINT(d_->frames.size());
}

// Only notes the index; the frame is decoded when Current is next called. Refused during a lock,
// because UnlockBits writes into whichever frame is active then.
Status Image::SelectActiveFrame(const GUID* dimension, UINT index)
{
    if (d_->locked) return setStatus(Status::WrongState);
    const UINT count = GetFrameCount(dimension);
    if (count == 0 || index >= count) return setStatus(Status::InvalidArgument);
    d_->active = index;
    return Status::Ok;
}

// The size covers the PropertyItem and its value, laid out directly behind it. Ten frame delays
// need the structure plus 40 bytes. The loop count exists just for pictures with more than one
// frame in time.
UINT Image::GetPropertyItemSize(UINT id) const
{
    if (id == PropertyTagFrameDelay && !d_->delays.empty())
        return UINT(sizeof(PropertyItem) + d_->delays.size() * 4);
    if (id == PropertyTagLoopCount && d_->frameDimension == FrameDimensionTime && d_->frames.size() > 1)
        return UINT(sizeof(PropertyItem) + 2);
    setStatus(Status::PropertyNotFound);
    return 0;
}

// The value pointer leads into the caller's own buffer, so a copy of those bytes made elsewhere
// still points at the first buffer.
Status Image::GetPropertyItem(UINT id, UINT size, PropertyItem* buffer) const
{
    const UINT need = GetPropertyItemSize(id);
    if (need == 0) return setStatus(Status::PropertyNotFound);
    if (!buffer || size < need) return setStatus(Status::InvalidArgument);
    BYTE* value = reinterpret_cast<BYTE*>(buffer) + sizeof(PropertyItem);
    buffer->Id = id;
    buffer->Value = value;
    if (id == PropertyTagFrameDelay) {
        buffer->Type = PropertyTagTypeLong;
        buffer->Length = ULONG(d_->delays.size() * 4);
        std::memcpy(value, d_->delays.data(), d_->delays.size() * 4);
    } else {
        buffer->Type = PropertyTagTypeShort;
        buffer->Length = 2;
        // The value has 16 bits, so a larger count is held at 65535 instead of wrapping round to a
        // small number.
        const WORD loops = WORD(d_->loopCount > 0xFFFF ? 0xFFFF : d_->loopCount);
        std::memcpy(value, &loops, 2);
    }
    return Status::Ok;
}

// Encodes the active frame alone. The output is cleared first, so a caller never finds bytes of an
// earlier call after an error.
Status Image::Save(std::vector<BYTE>& out, const CLSID* clsid, const EncoderParameters* params) const
{
    out.clear();
    if (!clsid) return setStatus(Status::InvalidArgument);
    const ImageCodecInfo* codec = nullptr;
    for (const ImageCodecInfo& e : kEncoders)
        if (e.Clsid == *clsid) codec = &e;
    if (!codec) return setStatus(Status::FileNotFound); // no such encoder
    cairo_surface_t* s = d_->Current();
    cairo_surface_t* rendered = nullptr;
    if (!s && d_->vector) {
        // A vector picture is encoded as its rendering at its pixel size.
        rendered = NewImageSurface(d_->width, d_->height);
        if (!rendered) return setStatus(Status::OutOfMemory);
        // Drawn on a surface that starts transparent, so whatever the picture leaves bare stays
        // transparent for encoders that keep alpha.
        cairo_t* cr = cairo_create(rendered);
        RenderVectorOf(*d_, cr, d_->width, d_->height);
        cairo_destroy(cr);
        s = rendered;
    }
    if (!s) return setStatus(Status::WrongState);
    // During a lock the changes may still sit in the lock buffer, so saving would write out old
    // pixels.
    if (d_->locked) {
        cairo_surface_destroy(rendered);
        return setStatus(Status::WrongState);
    }
    cairo_surface_flush(s);
    Status r;
    // Encoders are given a usable resolution even if the picture has none.
    const float dx = d_->dpiX > 0 ? d_->dpiX : 96, dy = d_->dpiY > 0 ? d_->dpiY : 96;
    // For JPEG a quality of 150 is taken as 100, while a negative one or missing parameters mean
    // 75.
    if (codec->FormatID == ImageFormatPNG)
        r = EncodePng(s, dx, dy, out);
    else if (codec->FormatID == ImageFormatJPEG)
        r = EncodeJpeg(s, dx, dy, params && params->Quality >= 0 ? std::min(params->Quality, 100) : 75, out);
    else if (codec->FormatID == ImageFormatBMP)
        r = EncodeBmp(s, dx, dy, out);
    else if (codec->FormatID == ImageFormatGIF)
        r = EncodeGif(s, out);
    else
        r = EncodeTiff(s, dx, dy, out);
    // Null for a bitmap, which cairo ignores; the frame itself belongs to the image and is not
    // released.
    cairo_surface_destroy(rendered);
    // An encoder may stop with part of the file written, and that part is not handed out.
    if (r != Status::Ok) out.clear();
    return setStatus(r);
}

// The picture is encoded in memory before the path is touched, so a failed encoding leaves an
// existing file as it was.
Status Image::Save(const char* path, const CLSID* clsid, const EncoderParameters* params) const
{
    if (!path || !*path) return setStatus(Status::InvalidArgument);
    std::vector<BYTE> bytes;
    const Status s = Save(bytes, clsid, params);
    // The other Save has already recorded this failure.
    if (s != Status::Ok) return s;
    const int err = QelWriteFileAtomic(path, bytes.data(), bytes.size());
    if (err == ENOENT || err == ENOTDIR) return setStatus(Status::FileNotFound);
    if (err == EACCES || err == EPERM || err == EROFS) return setStatus(Status::AccessDenied);
    if (err) return setStatus(Status::SystemError);
    return Status::Ok;
}

// ---- Bitmap ----

Bitmap::Bitmap(std::unique_ptr<ImageData> data) : Image(std::move(data)) {}

// A constructor cannot return a status, so failure leaves the bitmap without frames and its reason
// in GetLastStatus; Create turns that into null. The format is merely remembered: the pixels are
// stored as NewImageSurface makes them, whatever it says.
Bitmap::Bitmap(INT width, INT height, PixelFormat format) : Image(std::make_unique<ImageData>())
{
    ImageData& d = DataOf(*this);
    d.type = ImageType::Bitmap;
    d.rawFormat = ImageFormatMemoryBMP;
    d.pixelFormat = format;
    cairo_surface_t* s = width > 0 && height > 0 ? NewImageSurface(UINT(width), UINT(height)) : nullptr;
    if (!s) {
        setStatus(width > 0 && height > 0 && PixelCountAllowed(UINT(width), UINT(height))
                      ? Status::OutOfMemory
                      : Status::InvalidArgument);
        return;
    }
    d.frames.push_back(s);
    d.width = UINT(width);
    d.height = UINT(height);
}

// Copies the caller's pixels, which may be freed afterwards. A null scan0 gives a blank bitmap.
// The stride may be negative: at -40 the second row starts 40 bytes before scan0. An unsupported
// format or a stride shorter than a row sets InvalidArgument but leaves the blank bitmap usable.
Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, const BYTE* scan0)
    : Bitmap(width, height)
{
    ImageData& d = DataOf(*this);
    if (d.frames.empty()) return;
    d.pixelFormat = format;
    if (!scan0) return;
    if ((format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB &&
         format != PixelFormat32bppRGB) ||
        std::abs(int64_t(stride)) < int64_t(width) * 4) {
        setStatus(Status::InvalidArgument);
        return;
    }
    cairo_surface_t* s = d.frames[0];
    unsigned char* dp = cairo_image_surface_get_data(s);
    const int ds = cairo_image_surface_get_stride(s);
    for (INT y = 0; y < height; ++y) {
        const BYTE* row = scan0 + int64_t(y) * stride;
        uint32_t* out = reinterpret_cast<uint32_t*>(dp + size_t(y) * ds);
        for (INT x = 0; x < width; ++x) {
            uint32_t v;
            // Copied through memcpy because the caller's rows need not be aligned for 32-bit
            // words.
            std::memcpy(&v, row + size_t(x) * 4, 4);
            // The surface holds premultiplied words, so straight ARGB is converted and PARGB goes
            // in as it is. For RGB the top byte means nothing, so it is forced to opaque.
            if (format == PixelFormat32bppARGB)
                v = Premultiply(v);
            else if (format == PixelFormat32bppRGB)
                v |= 0xFF000000u;
            out[x] = v;
        }
    }
    cairo_surface_mark_dirty(s);
}

Bitmap* Bitmap::Create(INT width, INT height, Status* status)
{
    std::unique_ptr<Bitmap> b(new (std::nothrow) Bitmap(width, height));
    // Reading the status also clears it, so the bitmap handed out starts with no error on record.
    const Status s = b ? b->GetLastStatus() : Status::OutOfMemory;
    if (status) *status = s;
    if (s != Status::Ok) return nullptr;
    return b.release();
}

// Hands out a copy of a rectangle, never the surface itself, so changes become visible only at
// UnlockBits. With ImageLockModeUserInputBuf the copy goes into the caller's Scan0 and Stride;
// otherwise into a buffer owned by the bitmap. Nothing is locked when it fails, and a second lock
// is refused until the first has ended.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data)
{
    ImageData& d = DataOf(*this);
    if (!data) return setStatus(Status::InvalidArgument);
    if (d.locked) return setStatus(Status::WrongState);
    cairo_surface_t* s = d.Current();
    if (!s) return setStatus(Status::WrongState);
    if (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB && format != PixelFormat32bppRGB)
        return setStatus(Status::NotImplemented);
    Rect r = rect ? *rect : Rect{0, 0, INT(d.width), INT(d.height)};
    // The sums are taken in 64 bits, so an X near the largest INT cannot wrap round and pass.
    if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || int64_t(r.X) + r.Width > int64_t(d.width) ||
        int64_t(r.Y) + r.Height > int64_t(d.height))
        return setStatus(Status::InvalidArgument);
    const bool user = (flags & ImageLockModeUserInputBuf) != 0;
    if (user && (!data->Scan0 || std::abs(int64_t(data->Stride)) < int64_t(r.Width) * 4))
        return setStatus(Status::InvalidArgument);
    if (!user) {
        try {
            const size_t words = size_t(r.Width) * size_t(r.Height);
            d.lockBuffer.reset(new uint32_t[words]);
            // Reading overwrites the whole buffer, so clearing is needed just without it.
            // UnlockBits writes the full rectangle back, so pixels the caller never sets after a
            // write-only lock end up as zeros, not as they were.
            if (!(flags & ImageLockModeRead)) std::memset(d.lockBuffer.get(), 0, words * 4);
        } catch (const std::bad_alloc&) {
            return setStatus(Status::OutOfMemory);
        }
        data->Scan0 = d.lockBuffer.get();
        data->Stride = r.Width * 4;
    }
    if (flags & ImageLockModeRead) {
        cairo_surface_flush(s);
        const unsigned char* sp = cairo_image_surface_get_data(s);
        const int ss = cairo_image_surface_get_stride(s);
        for (INT y = 0; y < r.Height; ++y) {
            // The column offset is added after the cast and so counts pixels, not bytes.
            const uint32_t* in = reinterpret_cast<const uint32_t*>(sp + size_t(r.Y + y) * ss) + r.X;
            BYTE* out = static_cast<BYTE*>(data->Scan0) + int64_t(y) * data->Stride;
            if (format == PixelFormat32bppPARGB) {
                // The stored words as they are.
                std::memcpy(out, in, size_t(r.Width) * 4);
                continue;
            }
            for (INT x = 0; x < r.Width; ++x) {
                uint32_t v = in[x];
                if (format == PixelFormat32bppARGB)
                    v = Unpremultiply(v);
                else if (format == PixelFormat32bppRGB)
                    v = Unpremultiply(v) | 0xFF000000u;
                std::memcpy(out + size_t(x) * 4, &v, 4);
            }
        }
    }
    data->Width = UINT(r.Width);
    data->Height = UINT(r.Height);
    data->Format = format;
    data->Reserved = 0;
    d.locked = true;
    // UnlockBits works from this record of the rectangle, mode and format, not from the fields in
    // BitmapData, but it does take Scan0 and Stride from there.
    d.lockRect = r;
    d.lockMode = flags;
    d.lockFormat = format;
    return Status::Ok;
}

// Writes the buffer back if the lock included writing, then ends the lock; a read-only lock
// changes nothing. Scan0 is no longer valid afterwards when the bitmap supplied the buffer.
Status Bitmap::UnlockBits(BitmapData* data)
{
    ImageData& d = DataOf(*this);
    if (!data || !d.locked) return setStatus(Status::WrongState);
    // Comes before the surface is fetched, as it may exchange it. If it fails the lock still ends
    // and the changes are lost, but the bitmap can be used again.
    if ((d.lockMode & ImageLockModeWrite) && !MakeFrameWritable(d)) {
        d.locked = false;
        d.lockBuffer.reset();
        return setStatus(Status::OutOfMemory);
    }
    cairo_surface_t* s = d.Current();
    if (d.lockMode & ImageLockModeWrite) {
        // Flushed before its pixels are written: what cairo keeps of the
        // pixels (the file a picture came from) goes.
        cairo_surface_flush(s);
        unsigned char* sp = cairo_image_surface_get_data(s);
        const int ss = cairo_image_surface_get_stride(s);
        const Rect& r = d.lockRect;
        for (INT y = 0; y < r.Height; ++y) {
            uint32_t* out = reinterpret_cast<uint32_t*>(sp + size_t(r.Y + y) * ss) + r.X;
            const BYTE* in = static_cast<const BYTE*>(data->Scan0) + int64_t(y) * data->Stride;
            if (d.lockFormat == PixelFormat32bppPARGB) {
                std::memcpy(out, in, size_t(r.Width) * 4);
                continue;
            }
            for (INT x = 0; x < r.Width; ++x) {
                uint32_t v;
                std::memcpy(&v, in + size_t(x) * 4, 4);
                if (d.lockFormat == PixelFormat32bppARGB)
                    v = Premultiply(v);
                else if (d.lockFormat == PixelFormat32bppRGB)
                    v |= 0xFF000000u;
                out[x] = v;
            }
        }
        cairo_surface_mark_dirty(s);
    }
    d.locked = false;
    d.lockBuffer.reset();
    return Status::Ok;
}

// Writes one byte a pixel, stride bytes from row to row, so out must hold the bitmap's height
// times stride. The checks come before the first write: on false out is untouched.
bool ReadBitmapAlpha(const Bitmap& bitmap, uint8_t* out, size_t stride)
{
    const ImageData& d = DataOf(bitmap);
    if (!out || d.locked || d.vector) return false;
    cairo_surface_t* s = d.Current();
    if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) || w != int(d.width) ||
        h != int(d.height) || stride < size_t(w))
        return false;
    cairo_surface_flush(s);
    const unsigned char* sp = cairo_image_surface_get_data(s);
    const int ss = cairo_image_surface_get_stride(s);
    if (!sp) return false;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = out + size_t(y) * stride;
        if (format == CAIRO_FORMAT_RGB24) {
            // The top byte of an RGB24 word has no meaning, so opacity is written instead of being
            // read.
            std::memset(row, 255, size_t(w));
            continue;
        }
        const auto* in = reinterpret_cast<const uint32_t*>(sp + size_t(y) * size_t(ss));
        for (int x = 0; x < w; ++x)
            row[x] = uint8_t(in[x] >> 24);
    }
    return true;
}

// Shares the pixels without copying: the caller gets a reference of its own to destroy, and a
// later SetPixel on the bitmap shows through in it, because an ARGB32 frame is written in place.
// Null when the frame is not decoded yet, is not ARGB32 or is in use; the caller then has to read
// the pixels another way.
cairo_surface_t* ShareBitmapPixels(Bitmap& bitmap)
{
    const ImageData& d = DataOf(bitmap);
    if (d.locked || d.users > 0 || d.vector) return nullptr;
    cairo_surface_t* s = d.CurrentAsIs();
    if (!s || IsWaitingFrame(s) || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_width(s) != int(d.width) ||
        cairo_image_surface_get_height(s) != int(d.height))
        return nullptr;
    cairo_surface_flush(s);
    return cairo_surface_reference(s);
}

// Returns the colour with straight alpha. Storage rounds: at alpha 1 a channel can hold 0 or 1
// only, so a colour set by SetPixel may read back differently. During a lock this still shows the
// pixels from before it.
Status Bitmap::GetPixel(INT x, INT y, ARGB* color) const
{
    const ImageData& d = DataOf(*this);
    cairo_surface_t* s = d.Current();
    if (!color || !s) return setStatus(Status::InvalidArgument);
    if (x < 0 || y < 0 || UINT(x) >= d.width || UINT(y) >= d.height)
        return setStatus(Status::InvalidArgument);
    cairo_surface_flush(s);
    const unsigned char* p = cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s);
    *color = Unpremultiply(reinterpret_cast<const uint32_t*>(p)[x]);
    return Status::Ok;
}

Status Bitmap::SetPixel(INT x, INT y, ARGB color)
{
    ImageData& d = DataOf(*this);
    cairo_surface_t* s = d.Current();
    if (!s || d.locked) return setStatus(Status::WrongState);
    if (x < 0 || y < 0 || UINT(x) >= d.width || UINT(y) >= d.height)
        return setStatus(Status::InvalidArgument);
    // Called after the arguments are checked, so a refused call costs the frame neither its name
    // nor its shrunk copies. Each successful call does drop them, which makes LockBits the better
    // way to change many pixels.
    if (!MakeFrameWritable(d)) return setStatus(Status::OutOfMemory);
    s = d.Current();
    cairo_surface_flush(s);
    unsigned char* p = cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s);
    reinterpret_cast<uint32_t*>(p)[x] = Premultiply(color);
    cairo_surface_mark_dirty(s);
    return Status::Ok;
}

Status Bitmap::SetResolution(float dpiX, float dpiY)
{
    // Written as !(x > 0) so that NaN is refused along with zero and negative values.
    if (!(dpiX > 0) || !(dpiY > 0) || !std::isfinite(dpiX) || !std::isfinite(dpiY))
        return setStatus(Status::InvalidArgument);
    ImageData& d = DataOf(*this);
    d.dpiX = dpiX;
    d.dpiY = dpiY;
    return Status::Ok;
}

} // namespace Qel::Gdiplus

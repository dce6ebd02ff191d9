// Private to the drawing layer: the cairo-side state behind the public
// classes. Only sources of platform/gdiplus include this header.
#pragma once

#include "platform/gdiplus/image.h"
#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/shrunkcopies.h"
#include "platform/gdiplus/stroker.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct XXH3_state_s; // libxxhash's

namespace Qel::Gdiplus {

// Limits checked before any picture is decoded or any bitmap allocated, so a
// small file cannot ask for an enormous amount of memory.
constexpr UINT kMaxImageSide = 32767;             // cairo's own limit per side
constexpr uint64_t kMaxImagePixels = 120'000'000; // all frames of one picture together
constexpr size_t kMaxEncodedBytes = 256u << 20;   // encoded picture bytes read from a file
// The largest raster a drawing makes on its way (a picture recoloured at the
// size it is drawn at): 4096 x 4096 pixels.
constexpr uint64_t kMaxRecolourPixels = uint64_t(1) << 24;

bool PixelCountAllowed(uint64_t width, uint64_t height, uint64_t frames = 1);
// What a raster picture of width x height pixels is decoded to within the
// bounds (DecodeBounds): the file's pixels [x0, x1) x [y0, y1) made into
// width x height (no more than they are); false when it is decoded whole.
struct DecodePlan
{
    UINT x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    UINT width = 0, height = 0;
};
bool PlanDecode(UINT width, UINT height, const DecodeBounds& bounds, DecodePlan& plan);

// Names of pictures for a PDF, which writes the surfaces of one name once:
// the prefix and a 128-bit XXH3 digest in hex. The digest tells pictures
// apart; it guards against no one, so it need not be a cryptographic one.
class PictureNamer
{
public:
    PictureNamer();
    ~PictureNamer();
    PictureNamer(const PictureNamer&) = delete;
    PictureNamer& operator=(const PictureNamer&) = delete;
    void Add(const void* data, size_t size);
    // Empty when the digest could not be made (no memory for its state).
    std::string Name(const char* prefix) const;

private:
    ::XXH3_state_s* state_; // null without memory
};
// The name of bytes given whole.
std::string PictureNameOf(const char* prefix, const void* data, size_t size);
// Names the frames of a picture read from a file that have no name yet by
// the file and their place in it: a picture is named by what it came from,
// and its pixels need not be read to name it. Answers every frame's name.
// cairo drops a name when the surface is flushed (to be read or written
// outside cairo), so the picture keeps the names to give them again while
// its pixels stay as they were read (ImageData::frameNames).
std::vector<std::string> NameFramesByFile(const std::vector<cairo_surface_t*>& frames, const void* data,
                                          size_t size);
// Gives the surface the name for a PDF (CAIRO_MIME_TYPE_UNIQUE_ID) unless
// it has one; nothing for an empty name.
void NameSurfaceIfUnnamed(cairo_surface_t* surface, const std::string& name);

// A picture that draws itself as vectors (SVG, metafiles).
class VectorPicture
{
public:
    virtual ~VectorPicture() = default;
    // Natural size in pixels of the picture's resolution (96 dpi unless the
    // decoder says otherwise), and where its frame starts in those pixels.
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    virtual double X() const { return 0; }
    virtual double Y() const { return 0; }
    // Draws the picture stretched over (0, 0, width, height) of the current
    // user space of cr. Returns false when the picture could not be drawn.
    virtual bool Render(cairo_t* cr, double width, double height) const = 0;
};

// What a decoder hands back: frames as premultiplied ARGB32 cairo surfaces,
// or a vector picture. A picture without alpha may come as RGB24 frames,
// which cairo paints without looking for transparent pixels; the unused byte
// of every RGB24 pixel is 0xFF, so the words read as opaque ARGB32 wherever
// pixels are read directly. A frame of RGB24 becomes ARGB32 before anything
// draws into it or writes its pixels (MakeFrameWritable).
struct DecodedPicture
{
    std::vector<cairo_surface_t*> frames; // owned
    std::vector<UINT> delays;             // hundredths of a second, one per frame (animations)
    GUID frameDimension = GUID_NULL;      // FrameDimensionTime, FrameDimensionPage or none
    UINT loopCount = 0;
    float dpiX = 0, dpiY = 0; // 0 when the file gives none
    PixelFormat pixelFormat = PixelFormat32bppARGB;
    GUID rawFormat = GUID_NULL;
    std::shared_ptr<VectorPicture> vector;
    std::vector<std::string> frameNames; // per frame, from the file (may be empty)
    // Given to the decoder: how far to decode (a decoder that shrinks as it
    // reads sets fileWidth and fileHeight to the file's size).
    DecodeBounds bounds;
    UINT fileWidth = 0, fileHeight = 0;
    float fileDpiX = 0, fileDpiY = 0;
    DecodePlan part; // the file's pixels a picture decoded smaller was made of

    DecodedPicture() = default;
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;
    ~DecodedPicture();
    // Adds a new transparent frame of the size (an opaque one is RGB24 and
    // all zero words until written); null when it cannot be made.
    cairo_surface_t* AddFrame(UINT width, UINT height, bool opaque = false);
    // Turns the last frame, an opaque one that was not read to its end, into
    // ARGB32: the words never written stay transparent. False when memory
    // runs out (the frame is dropped).
    bool KeepPartialFrame();
};

struct ImageData
{
    ImageType type = ImageType::Unknown;
    GUID rawFormat = GUID_NULL;
    // Owned, one per frame, all of one size; mutable: a waiting JPEG frame
    // gets its pixels when they are first needed.
    mutable std::vector<cairo_surface_t*> frames;
    std::vector<UINT> delays;
    GUID frameDimension = GUID_NULL;
    UINT loopCount = 0;
    UINT active = 0;
    UINT width = 0, height = 0;
    float dpiX = 96, dpiY = 96;
    PixelFormat pixelFormat = PixelFormat32bppARGB;
    std::shared_ptr<VectorPicture> vector;
    UINT fileWidth = 0, fileHeight = 0; // the file's pixel size when decoded smaller; 0 otherwise
    float fileDpiX = 0, fileDpiY = 0;   // and the file's resolution (0 when it gave none)
    INT originX = 0, originY = 0;       // where a vector picture's frame starts (its bounds)
    ARGB (*colourMap)(ARGB) = nullptr;  // the colours a vector picture draws with pass through it
    // Bitmap lock: the converted copy handed out while locked.
    bool locked = false;
    // Not value-initialised: a reading lock fills every word, a writing one
    // clears them first.
    std::unique_ptr<uint32_t[]> lockBuffer;
    Rect lockRect;
    UINT lockMode = 0;
    PixelFormat lockFormat = 0;
    int users = 0; // graphics drawing into this image
    // Per frame, the name a PDF knows its pixels by while they are as they
    // were read (empty once written, or when there is none).
    std::vector<std::string> frameNames;
    // The name of the pixels as they are now (shrunkcopies.h): renewed
    // whenever they may have been written.
    uint64_t pixelsId = NewPixelsId();

    ImageData() = default;
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;
    ~ImageData();

    // A JPEG frame whose pixels wait, decoded at a reduced scale for
    // drawing it smaller (its eighths of the picture's size), held with the
    // picture.
    mutable cairo_surface_t* reduced = nullptr;
    mutable int reducedEighths = 0;

    // The active frame with its pixels (a JPEG frame waiting for them is
    // decoded here), or null.
    cairo_surface_t* Current() const;
    // The active frame, a JPEG frame that waits, decoded at eighths/8 of its
    // size (1 to 7) rather than whole; null for other frames or when it
    // cannot be.
    cairo_surface_t* Reduced(int eighths) const;
    // The active frame as it is: a JPEG frame may still wait for its pixels.
    cairo_surface_t* CurrentAsIs() const { return frames.empty() ? nullptr : frames[active]; }
};

// JPEG frames whose pixels wait in their file (the JPEG MIME data) until
// something needs them. Filling may replace the frame (a damaged file keeps
// the rows it has, the rest transparent); a frame that does not wait is left.
void FillWaitingFrame(cairo_surface_t*& frame);
bool IsWaitingFrame(cairo_surface_t* frame);
// A waiting frame's file decoded at eighths/8 of its size (1 to 7): a new
// surface, or null.
cairo_surface_t* DecodeWaitingReduced(cairo_surface_t* frame, int eighths);
// Whether a waiting frame may be drawn as it is on the PDF surface of cr
// (which then embeds the file); the surface keeps the frame so that it can
// fill it later. False for other targets and frames: fill it first.
bool DrawWaitingOnPdf(cairo_t* cr, cairo_surface_t* frame);
// Gives copy, a copy of the pixels of frame, the JPEG file and name of frame
// when it has them (nothing when memory runs out).
void KeepJpegFileOf(cairo_surface_t* frame, cairo_surface_t* copy);
// Called before drawing on cr with what a PDF surface draws as pixels (the
// operators it cannot express): every waiting frame drawn on that PDF
// surface gets its pixels, and later ones are filled before they are drawn.
void NotePixelsNeeded(cairo_t* cr);
// Whether cr draws on pixels (not on a vector target such as PDF).
bool IsPixelTarget(cairo_t* cr);

// The pixels of d are written or about to be: what was kept of them before
// (their shrunk copies) no longer stands for them.
void NotePixelsWritten(ImageData& d);

// Makes the active frame of d one that can be drawn into and written:
// an RGB24 frame is copied to ARGB32 (the same words). False when memory
// runs out; the frame is then left as it was.
bool MakeFrameWritable(ImageData& d);

// The colour map of the vector pictures being drawn on this thread (the
// innermost one's, which wins over the pictures around it): every colour a
// drawing sets passes through MapPlayColour, which keeps colours as they are
// while no such picture is drawn.
ARGB MapPlayColour(ARGB colour);
bool PlayColourMapActive();
// The active play colour map itself (null while none is).
ARGB (*ActivePlayColourMap())(ARGB);
// Pixels (premultiplied ARGB32) with every pixel passed through the active
// play colour map: a new surface, or null without a map or memory.
cairo_surface_t* MapPlayColourPixels(cairo_surface_t* pixels);
// Draws the vector picture of d stretched over (0, 0, width, height) of the
// user space of cr with d's colour map active.
bool RenderVectorOf(const ImageData& d, cairo_t* cr, double width, double height);

// SVG text with every colour its elements and style sheets set (fill,
// stroke, stop, flood and lighting colours, the current colour) passed
// through the map, in the encoding it came in; false when it is not XML or
// its colours cannot all be rewritten in its text (the picture's pixels are
// mapped then).
bool RecolourSvg(const BYTE* data, size_t size, ARGB (*map)(ARGB), std::string& out);
// SVG text with the references to the entities its document type declares
// replaced by their text and the declarations left out, as an XML reader
// reads it; false when it declares none, or declares what this does not
// follow (parameter and external entities, attribute defaults).
bool ResolveSvgEntities(const BYTE* data, size_t size, std::string& out);

// Makes d hold the vector picture of pic (its type, size, origin and resolution).
void AdoptVectorPicture(ImageData& d, const DecodedPicture& pic);

// Decoders, by format. Each checks every size and offset it reads and the
// pixel limits above before allocating; on failure the status says why.
Status DecodeBmp(const BYTE* data, size_t size, DecodedPicture& out);
// A packed DIB (a bitmap info header, colour table and bits without file header).
Status DecodeDib(const BYTE* data, size_t size, DecodedPicture& out);
Status DecodePng(const BYTE* data, size_t size, DecodedPicture& out);
Status DecodeJpeg(const BYTE* data, size_t size, DecodedPicture& out);
// What a JPEG file's header tells (Image::ReadInfo).
bool ReadJpegInfo(const BYTE* data, size_t size, PictureInfo& info);
Status DecodeGif(const BYTE* data, size_t size, DecodedPicture& out);
Status DecodeTiff(const BYTE* data, size_t size, DecodedPicture& out);
Status DecodeSvg(const BYTE* data, size_t size, DecodedPicture& out);
// Enhanced and Windows metafiles (metafile.h).
Status DecodeMetafile(const BYTE* data, size_t size, DecodedPicture& out);

// Encoders: the given frame of the picture, straight from the surface.
Status EncodeBmp(cairo_surface_t* s, float dpiX, float dpiY, std::vector<BYTE>& out);
Status EncodePng(cairo_surface_t* s, float dpiX, float dpiY, std::vector<BYTE>& out);
Status EncodeJpeg(cairo_surface_t* s, float dpiX, float dpiY, int quality, std::vector<BYTE>& out);
Status EncodeGif(cairo_surface_t* s, std::vector<BYTE>& out);
Status EncodeTiff(cairo_surface_t* s, float dpiX, float dpiY, std::vector<BYTE>& out);

// Pixel conversions between cairo's premultiplied ARGB32 and straight ARGB.
inline uint32_t Premultiply(uint32_t argb)
{
    const uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    const uint32_t r = ((argb >> 16) & 0xFF) * a, g = ((argb >> 8) & 0xFF) * a, b = (argb & 0xFF) * a;
    // Exact division by 255 with rounding.
    auto div = [](uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; };
    return (a << 24) | (div(r) << 16) | (div(g) << 8) | div(b);
}
inline uint32_t Unpremultiply(uint32_t p)
{
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto un = [a](uint32_t v) {
        const uint32_t c = (v * 255 + a / 2) / a;
        return c > 255 ? 255u : c;
    };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

// A new ARGB32 surface of the size, or null (limits or memory).
cairo_surface_t* NewImageSurface(UINT width, UINT height, cairo_format_t format = CAIRO_FORMAT_ARGB32);
// A copy of a surface (same size, premultiplied ARGB32), or null.
cairo_surface_t* CopySurface(cairo_surface_t* s);

// Reads a regular file whole (no devices, pipes or folders), at most maxBytes.
Status ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<BYTE>& out);

class Brush;
class Graphics;

// The state of a pen; cairo strokes what it can, the stroker the rest.
struct PenData
{
    float width = 1;
    ARGB color = 0xFF000000;
    std::unique_ptr<Brush> brush;              // null: the colour
    int startCap = 0, endCap = 0, dashCap = 0; // LineCap / DashCap values
    int join = 0;                              // LineJoin value
    float miterLimit = 10;
    int dashStyle = 0; // DashStyle value
    std::vector<float> dashPattern;
    float dashOffset = 0;
    int alignment = 0; // PenAlignment value
    std::vector<float> compound;
    std::shared_ptr<const CapShape> customStart, customEnd;
};

// The dash pattern of the pen in pen widths; empty for a solid pen.
std::vector<float> DashPatternOf(const PenData& pen);
// The stroke of the pen at the given width (world units).
StrokeStyle StrokeStyleOf(const PenData& pen, double width);
// Whether cairo's own stroker draws the pen as it is meant: a centred single
// line, one plain cap for both ends, and dash ends cairo can shape.
bool CairoCanStroke(const PenData& pen);

// Metafile playback: draws with a cairo operator (a cairo_operator_t) in
// place of the compositing mode, for raster operations; -1 goes back to it.
void SetCairoOperator(Graphics& graphics, int cairoOperator);

// Internal access to the state of images and graphics.
ImageData& DataOf(Image& image);
const ImageData& DataOf(const Image& image);

} // namespace Qel::Gdiplus

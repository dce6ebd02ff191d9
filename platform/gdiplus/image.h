// Pictures: decoded bitmaps (BMP/DIB, PNG, JPEG, GIF with its frames, TIFF
// with its pages), vector pictures (SVG) and new bitmaps to draw into.
// Pixels are kept premultiplied; LockBits hands out straight ARGB and takes
// it back on UnlockBits.
#pragma once

#include "platform/gdiplus/types.h"

#include <memory>
#include <vector>

struct _cairo_surface; // cairo_surface_t

namespace Qel::Gdiplus {

struct ImageData;

// Identifiers of picture formats (the raw format of a decoded picture).
extern const GUID ImageFormatBMP;
extern const GUID ImageFormatPNG;
extern const GUID ImageFormatJPEG;
extern const GUID ImageFormatGIF;
extern const GUID ImageFormatTIFF;
extern const GUID ImageFormatSVG;
extern const GUID ImageFormatMemoryBMP;

struct ImageCodecInfo
{
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
};

// The encoders available: image/bmp, image/jpeg, image/png, image/gif, image/tiff.
UINT GetImageEncoderCount();
// Copies up to count entries; BufferTooSmall when count is less than the number.
Status GetImageEncoders(UINT count, ImageCodecInfo* encoders);
// The encoder whose MIME type equals mime exactly; false when there is none.
bool FindEncoderByMimeType(const WCHAR* mime, CLSID* clsid);

// Encoder parameters: only the JPEG quality (0..100) is read.
struct EncoderParameters
{
    INT Quality = -1; // -1: the encoder's default (75)
};

// Pixels of JPEG pictures decoded after their file was read (the pixels of
// a clean JPEG file are decoded when first needed, whole or at a reduced
// scale) and of JPEG files decoded at a reduced scale, counted over the
// process.
uint64_t DecodedJpegPixelCount();

// How far a picture is decoded (Image::FromMemory with bounds). With
// wholePixels 0 every picture is decoded whole. Otherwise a raster picture
// is decoded at the size it is drawn at (width x height pixels, each side
// at most its own) when it is drawn smaller; not drawn yet (0 by 0), a
// picture of more than wholePixels pixels is shrunk, its aspect kept, to
// hold previewPixels (wholePixels when 0). A crop (the fractions cut from
// each side, leaving some) decodes only the part it keeps, the drawn size
// then being that part's. A picture decoded smaller has its resolution
// lowered with it, so that its size in inches stays the file's. A JPEG file
// is read whole (its pixels wait until something needs them, and a PDF
// embeds the file) unless `pixels` asks for them now: it is then decoded
// at the least scale that serves (libjpeg decodes at eighths of its size)
// and only the rows and columns of the part. Vector pictures are whole.
struct DecodeBounds
{
    UINT width = 0, height = 0; // the size drawn at; 0 for none yet
    uint64_t wholePixels = 0;   // 0: every picture is decoded whole
    uint64_t previewPixels = 0; // a picture not drawn yet
    float cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
    bool pixels = false;
};

// What a picture file's header tells, read without decoding its pixels.
struct PictureInfo
{
    UINT width = 0, height = 0;
    float dpiX = 0, dpiY = 0; // 0 when the file gives none
    bool opaque = false;      // every pixel opaque (false when that is not known)
};

class Image
{
public:
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Decodes encoded bytes; the format is recognised from the bytes (PNG,
    // JPEG, GIF, BMP, TIFF, SVG, and EMF and WMF metafiles, which give a
    // Metafile that plays its records when drawn). Returns null with the
    // reason in status on failure; bytes of no known format give
    // UnknownImageFormat.
    static Image* FromMemory(const BYTE* data, size_t size, Status* status = nullptr);
    // The same within the bounds: a large raster picture decoded smaller.
    // PNG rows are shrunk as they are read, so that the whole picture is
    // never held; other formats are decoded whole first.
    static Image* FromMemory(const BYTE* data, size_t size, const DecodeBounds& bounds,
                             Status* status = nullptr);
    // The size, resolution and opacity a PNG or JPEG file's header gives;
    // false for other files and headers that do not hold together (the
    // picture may still decode: the caller decodes it then).
    static bool ReadInfo(const BYTE* data, size_t size, PictureInfo& info);
    // Reads a regular file (UTF-8 path) and decodes it.
    static Image* FromFile(const char* path, Status* status = nullptr);
    // Decodes a packed DIB (header, colour table, bits; no file header).
    static Image* FromDib(const BYTE* data, size_t size, Status* status = nullptr);

    Image* Clone() const;
    // The pixel size a vector picture is drawn at when drawn at its own size
    // (its natural size until changed); WrongState for bitmaps.
    Status SetVectorSize(UINT width, UINT height);
    // A vector picture drawn with every colour it sets (pens, brushes, text,
    // gradient stops, and the pixels of the pictures it holds) passed through
    // the map, so that it stays vectors where a colour matrix would turn it
    // into pixels; null draws the colours as they are. WrongState for bitmaps.
    using ColourMap = ARGB (*)(ARGB);
    Status SetPlayColourMap(ColourMap map);

    ImageType GetType() const;
    GUID GetRawFormat() const;
    PixelFormat GetPixelFormat() const;
    // Whether every pixel of the active frame is opaque, told without
    // decoding it: a raster frame held without alpha (a JPEG file, a PNG
    // file without transparency). False for vector pictures.
    bool IsOpaque() const;
    UINT GetWidth() const;
    UINT GetHeight() const;
    // The pixel size its file gives: its own size, unless it was decoded
    // smaller (FromMemory with bounds).
    UINT GetFileWidth() const;
    UINT GetFileHeight() const;
    // The resolution its file gives (0 when none): its own, unless it was
    // decoded smaller.
    float GetFileHorizontalResolution() const;
    float GetFileVerticalResolution() const;
    // The pixels its frames hold now: none for vector pictures and for a
    // JPEG frame whose pixels still wait in its file.
    uint64_t GetDecodedPixelCount() const;
    // Dots per inch; 0 when the file gave none (callers take 96 then).
    float GetHorizontalResolution() const;
    float GetVerticalResolution() const;
    // The picture's rectangle in pixels.
    Status GetBounds(RectF* bounds, Unit* unit) const;

    UINT GetFrameDimensionsCount() const;
    Status GetFrameDimensionsList(GUID* ids, UINT count) const;
    UINT GetFrameCount(const GUID* dimension) const;
    Status SelectActiveFrame(const GUID* dimension, UINT index);

    // Property items: PropertyTagFrameDelay and PropertyTagLoopCount of
    // animations. The item's value follows the item in the caller's buffer.
    UINT GetPropertyItemSize(UINT id) const;
    Status GetPropertyItem(UINT id, UINT size, PropertyItem* buffer) const;

    // Encodes the active frame with the encoder of clsid.
    Status Save(std::vector<BYTE>& out, const CLSID* clsid, const EncoderParameters* params = nullptr) const;
    // Writes a temporary file beside path and renames it over path.
    Status Save(const char* path, const CLSID* clsid, const EncoderParameters* params = nullptr) const;

    // Returns the status of the last failed call and clears it.
    Status GetLastStatus() const;

protected:
    explicit Image(std::unique_ptr<ImageData> data);
    Status setStatus(Status s) const;

private:
    friend struct ImageFactory;
    friend ImageData& DataOf(Image&);
    friend const ImageData& DataOf(const Image&);
    std::unique_ptr<ImageData> d_;
    mutable Status last_ = Status::Ok;
};

class Bitmap : public Image
{
public:
    // A new bitmap, all pixels transparent black. Sides of 0 or over the
    // limits leave an object whose GetLastStatus is InvalidArgument and whose
    // size is 0; use Create to get null instead.
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    // A bitmap holding a copy of the caller's pixels (32-bit ARGB, 32-bit
    // PARGB or 32-bit RGB rows of the stride).
    Bitmap(INT width, INT height, INT stride, PixelFormat format, const BYTE* scan0);
    static Bitmap* Create(INT width, INT height, Status* status = nullptr);
    // A copy of a GDI bitmap (metafile.h: CreateBitmap), opaque; null for an
    // unknown handle.
    static Bitmap* FromHBITMAP(HBITMAP bitmap, Status* status = nullptr);

    Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data);
    Status UnlockBits(BitmapData* data);
    Status GetPixel(INT x, INT y, ARGB* color) const;
    Status SetPixel(INT x, INT y, ARGB color);
    Status SetResolution(float dpiX, float dpiY);

private:
    friend class Image;
    friend struct ImageFactory;
    explicit Bitmap(std::unique_ptr<ImageData> data);
};

// The bitmap's pixels as they are kept, shared rather than copied: a new
// reference to its cairo image surface (premultiplied ARGB32, the bitmap's
// size), which the caller destroys. For showing a finished picture: the
// bitmap must not be drawn into while the reference is held. Null while it
// is locked or drawn into, and for pictures kept otherwise (opaque, waiting
// or vector pictures).
_cairo_surface* ShareBitmapPixels(Bitmap& bitmap);

} // namespace Qel::Gdiplus

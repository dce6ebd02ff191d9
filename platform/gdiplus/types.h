// Value types, enumerations and result codes of the drawing layer. The layer
// keeps the semantics and the numeric values of the classic GDI+ interface
// (status numbers, pixel formats, mode numbers), implemented on cairo.
#pragma once

#include "platform/base/wintypes.h"

namespace Qel::Gdiplus {

// Result of every call of the layer. The numbers are those that callers test
// (3 out of memory, 7 system error).
enum class Status : int
{
    Ok = 0,
    Failed = 1,
    InvalidArgument = 2,
    OutOfMemory = 3,
    Busy = 4,
    BufferTooSmall = 5,
    NotImplemented = 6,
    SystemError = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    Overflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedVersion = 17,
    NotStarted = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

// A 32-bit colour: alpha in bits 24-31, then red, green, blue (not premultiplied).
using ARGB = DWORD;
constexpr ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b)
{
    return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
}
constexpr BYTE AlphaOf(ARGB c)
{
    return static_cast<BYTE>(c >> 24);
}
constexpr BYTE RedOf(ARGB c)
{
    return static_cast<BYTE>(c >> 16);
}
constexpr BYTE GreenOf(ARGB c)
{
    return static_cast<BYTE>(c >> 8);
}
constexpr BYTE BlueOf(ARGB c)
{
    return static_cast<BYTE>(c);
}

struct PointF
{
    float X = 0;
    float Y = 0;
};
struct Point
{
    INT X = 0;
    INT Y = 0;
};
struct SizeF
{
    float Width = 0;
    float Height = 0;
};
struct RectF
{
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
};
struct Rect
{
    INT X = 0;
    INT Y = 0;
    INT Width = 0;
    INT Height = 0;
};

// True when every value is a finite float (neither NaN nor infinite).
bool IsFinite(float v);
bool IsFinite(const PointF& p);
bool IsFinite(const RectF& r);

enum class MatrixOrder : int
{
    Prepend = 0,
    Append = 1,
};

enum class CombineMode : int
{
    Replace = 0,
    Intersect = 1,
    Union = 2,
    Xor = 3,
    Exclude = 4,
    Complement = 5,
};

enum class FillMode : int
{
    Alternate = 0,
    Winding = 1,
};

enum class Unit : int
{
    World = 0,
    Display = 1,
    Pixel = 2,
    Point = 3,
    Inch = 4,
    Document = 5,
    Millimeter = 6,
};

enum class SmoothingMode : int
{
    Default = 0,
    HighSpeed = 1,
    HighQuality = 2,
    None = 3,
    AntiAlias = 4,
};

enum class InterpolationMode : int
{
    Default = 0,
    LowQuality = 1,
    HighQuality = 2,
    Bilinear = 3,
    Bicubic = 4,
    NearestNeighbor = 5,
    HighQualityBilinear = 6,
    HighQualityBicubic = 7,
};

enum class PixelOffsetMode : int
{
    Default = 0,
    HighSpeed = 1,
    HighQuality = 2,
    None = 3,
    Half = 4,
};

enum class CompositingMode : int
{
    SourceOver = 0,
    SourceCopy = 1,
};

enum class TextRenderingHint : int
{
    SystemDefault = 0,
    SingleBitPerPixelGridFit = 1,
    SingleBitPerPixel = 2,
    AntiAliasGridFit = 3,
    AntiAlias = 4,
    ClearTypeGridFit = 5,
};

enum class WrapMode : int
{
    Tile = 0,
    TileFlipX = 1,
    TileFlipY = 2,
    TileFlipXY = 3,
    Clamp = 4,
};

enum class ImageType : int
{
    Unknown = 0,
    Bitmap = 1,
    Metafile = 2,
};

// Pixel formats (the classic numbers: index, bits per pixel << 8, flags).
using PixelFormat = INT;
constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

// Bitmap locking.
enum ImageLockMode : UINT
{
    ImageLockModeRead = 1,
    ImageLockModeWrite = 2,
    ImageLockModeUserInputBuf = 4,
};

struct BitmapData
{
    UINT Width = 0;
    UINT Height = 0;
    INT Stride = 0;
    PixelFormat Format = 0;
    void* Scan0 = nullptr;
    UINT_PTR Reserved = 0;
};

// A 5x5 colour matrix applied to straight (not premultiplied) colours as a row
// vector [r g b a 1], each in 0..1: out = in * m.
struct ColorMatrix
{
    float m[5][5] = {};
};

enum class ColorAdjustType : int
{
    Default = 0,
    Bitmap = 1,
    Brush = 2,
    Pen = 3,
    Text = 4,
};

enum class ColorMatrixFlags : int
{
    Default = 0,
    SkipGrays = 1,
    AltGray = 2,
};

// Saved graphics state, as returned by Graphics::Save.
using GraphicsState = UINT;

enum class StringAlignment : int
{
    Near = 0,
    Center = 1,
    Far = 2,
};

// Font style bits.
enum FontStyle : INT
{
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

// Frame dimensions of multi-frame pictures.
constexpr GUID FrameDimensionTime = {
    0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};
constexpr GUID FrameDimensionPage = {
    0x7462DC86, 0x6180, 0x4C7E, {0x8E, 0x3F, 0xEE, 0x73, 0x33, 0xA7, 0xA4, 0x83}};

// Property items of pictures.
constexpr UINT PropertyTagFrameDelay = 0x5100; // 32-bit delays, hundredths of a second
constexpr UINT PropertyTagLoopCount = 0x5101;  // 16-bit loop count
constexpr WORD PropertyTagTypeShort = 3;
constexpr WORD PropertyTagTypeLong = 4;

struct PropertyItem
{
    UINT Id = 0;
    ULONG Length = 0; // bytes of value
    WORD Type = 0;
    void* Value = nullptr;
};

} // namespace Qel::Gdiplus

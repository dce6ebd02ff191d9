// Metafiles as pictures: enhanced metafiles (EMF records, EMF+ records in
// dual and EMF+-only files) and Windows metafiles (placeable or not). They
// load from bytes and files like any picture (Image::FromMemory, FromFile)
// or from the handles below, report their frame and resolution, and draw as
// vectors scaled into any rectangle of a Graphics. Records the player does
// not support are skipped; a damaged file draws what it can.
//
// Also the GDI handles pictures are made from: enhanced and Windows
// metafiles held by handle, and bitmaps. The caller owns a handle and
// deletes it with the matching function (or hands it to a picture that
// deletes it).
#pragma once

#include "platform/gdiplus/image.h"

// A copy of an enhanced metafile's bytes, or null when they are not one.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
// Copies the bytes out; with no buffer (or size 0), the size they need. 0 on failure.
UINT GetEnhMetaFileBits(HENHMETAFILE handle, UINT size, BYTE* data);
BOOL DeleteEnhMetaFile(HENHMETAFILE handle);
// A copy of a Windows metafile's bytes (its records, after any placeable
// header), or null when they are not one.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
UINT GetMetaFileBitsEx(HMETAFILE handle, UINT size, void* data);
BOOL DeleteMetaFile(HMETAFILE handle);
// A copy of the metafile in memory; null for no metafile, or with a file
// name (metafiles on disk are not made here).
HMETAFILE CopyMetaFileW(HMETAFILE handle, const WCHAR* file);
// The records of a Windows metafile that carries the enhanced metafile
// whole in its comment records (as the system hands an enhanced metafile
// over as a Windows one); such a metafile draws as the enhanced one here.
// The mapping mode and the reference device are not used. With no buffer
// (or size 0) the size they need; 0 for no enhanced metafile or a buffer
// too small.
UINT GetWinMetaFileBits(HENHMETAFILE handle, UINT size, BYTE* data, INT mapMode, HDC reference);

// The metafile picture of the clipboard's metafile format: a Windows
// metafile with the mapping mode it is meant for and its size (in
// hundredths of a millimetre for the two scalable modes).
struct METAFILEPICT
{
    LONG mm;
    LONG xExt;
    LONG yExt;
    HMETAFILE hMF;
};
constexpr LONG MM_ISOTROPIC = 7;
constexpr LONG MM_ANISOTROPIC = 8;
// A bitmap of 32-bit pixels (rows top-down, 0xAARRGGBB little-endian, the
// fourth byte unused); other formats give null. Null bits: all black.
HBITMAP CreateBitmap(INT width, INT height, UINT planes, UINT bitsPerPixel, const void* bits);
// Copies rows out as CreateBitmap takes them; the number of bytes copied.
LONG GetBitmapBits(HBITMAP handle, LONG size, void* bits);
// What a bitmap handle tells of itself: its size, row stride, planes and
// bits per pixel (its bits stay behind the handle: bmBits is null).
struct BITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};
// Fills the record of a bitmap; its size, or 0 for no bitmap or a record
// too small. With no record, the size it needs.
int GetObjectW(HBITMAP handle, int size, void* out);
BOOL DeleteObject(HBITMAP handle);

namespace Qel::Gdiplus {

extern const GUID ImageFormatEMF;
extern const GUID ImageFormatWMF;

enum class MetafileType : int
{
    Invalid = 0,
    Wmf = 1,
    WmfPlaceable = 2,
    Emf = 3,
    EmfPlusOnly = 4,
    EmfPlusDual = 5,
};

// The placeable header of a Windows metafile: its frame in logical units
// and how many of them make an inch.
struct WmfPlaceableFileHeader
{
    UINT Key = 0x9AC6CDD7;
    SHORT Hmf = 0;
    SHORT Left = 0, Top = 0, Right = 0, Bottom = 0;
    SHORT Inch = 0;
    UINT Reserved = 0;
    SHORT Checksum = 0;
};

struct MetafileHeader
{
    MetafileType Type = MetafileType::Invalid;
    UINT Size = 0;  // bytes of the metafile
    float DpiX = 0; // the resolution the picture reports
    float DpiY = 0;
    INT X = 0, Y = 0; // the frame in pixels of that resolution
    INT Width = 0, Height = 0;
    INT LogicalDpiX = 0; // EMF+ files: the resolution their records were made at
    INT LogicalDpiY = 0;

    bool IsWmf() const { return Type == MetafileType::Wmf || Type == MetafileType::WmfPlaceable; }
    bool IsEmfPlus() const { return Type == MetafileType::EmfPlusOnly || Type == MetafileType::EmfPlusDual; }
};

class Metafile : public Image
{
public:
    // The picture of an enhanced metafile handle; the handle is deleted with
    // the picture when deleteEmf is set. GetLastStatus tells whether it loaded.
    explicit Metafile(HENHMETAFILE emf, BOOL deleteEmf = FALSE);
    // The picture of a Windows metafile handle. Without a placeable header
    // the frame is the window the records set up (or, without one, the
    // extent of what they draw) at 96 units per inch.
    Metafile(HMETAFILE wmf, const WmfPlaceableFileHeader* header, BOOL deleteWmf = FALSE);
    ~Metafile() override;

    Status GetMetafileHeader(MetafileHeader* header) const;
    // The metafile's bytes as loaded.
    Status GetBytes(std::vector<BYTE>& out) const;

private:
    friend struct ImageFactory;
    friend class Image;
    explicit Metafile(std::unique_ptr<ImageData> data);
    HENHMETAFILE ownedEmf_ = nullptr;
    HMETAFILE ownedWmf_ = nullptr;
};

} // namespace Qel::Gdiplus

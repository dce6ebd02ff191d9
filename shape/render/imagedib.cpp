/*
 * Turns a shape image into a GDI bitmap, and a GDI bitmap into a global memory block with a 24-bit
 * DIB, optionally led by a bitmap file header. Both functions return null on failure, and the
 * caller owns the handle they return.
 */
#include "shape/render/imagedib.h"

#include "platform/gdiplus/metafile.h"
#include "platform/win/oleclipboard.h"
#include "shape/core/matrix3.h"
#include "shape/render/imagefront.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Qel::Shape::Render {

namespace {

void Put16(BYTE* at, uint32_t value)
{
    at[0] = BYTE(value);
    at[1] = BYTE(value >> 8);
}

// Writes byte by byte, lowest first, because the file header puts 32-bit fields at offsets such as
// 2 and 10 that are not multiples of four.
void Put32(BYTE* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = BYTE(value >> (8 * i));
}

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kFileHeaderSize = 14;

} // namespace

HBITMAP ImageToDibSection(const Image& image)
{
    const SizeF size = GetImageSize(image);
    // Rounding up keeps a partly covered last pixel: a width of 10.2 becomes 11.
    const SizeI pixels{CeilToInt(double(size.width)), CeilToInt(double(size.height))};
    if (pixels.width <= 0 || pixels.height <= 0) return nullptr;
    std::unique_ptr<Image> redrawn = DeriveRenderImage(image, pixels);
    if (!redrawn) return nullptr;
    Pixels locked(ImagePtr::Adopt(std::move(redrawn)));
    const UINT width = locked.GetWidth(), height = locked.GetHeight();
    if (!width || !height) return nullptr;
    std::vector<DWORD> words(size_t(width) * height);
    if (!locked.ReadBits(words.data())) return nullptr;
    // Straight ARGB words, rows top-down: the bitmap's own layout.
    return CreateBitmap(INT(width), INT(height), 1, 32, words.data());
}

HGLOBAL BitmapToPackedDib(HBITMAP bitmap, uint32_t& length, bool withFileHeader)
{
    length = 0;
    BITMAP record{};
    if (!bitmap || GetObjectW(bitmap, int(sizeof record), &record) == 0) return nullptr;
    if (record.bmWidth <= 0 || record.bmHeight <= 0) return nullptr;
    uint32_t bitCount = uint32_t(record.bmPlanes) * record.bmBitsPixel;
    if (bitCount > 8) bitCount = 24;
    // The bitmaps here are 32-bit: the DIB has 24-bit rows and no colour
    // table.
    if (bitCount != 24) return nullptr;
    const uint32_t tableBytes = 0;
    // Rows are padded to four bytes: a width of 5 needs 15 bytes, and (120 + 31) / 32 * 4 gives
    // 16.
    const uint64_t stride = (uint64_t(bitCount) * uint64_t(record.bmWidth) + 31) / 32 * 4;
    const uint64_t imageSize = stride * uint64_t(record.bmHeight);
    const uint64_t dibLength = kInfoHeaderSize + tableBytes + imageSize;
    const uint64_t total = dibLength + (withFileHeader ? kFileHeaderSize : 0);
    if (total > 0x7FFFFFFFull) return nullptr;
    std::vector<DWORD> words(size_t(record.bmWidth) * size_t(record.bmHeight));
    const LONG bytes = LONG(words.size() * sizeof(DWORD));
    // Four bytes per pixel are expected, so a 16-bit bitmap delivers too few and fails here.
    if (GetBitmapBits(bitmap, bytes, words.data()) != bytes) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(total));
    BYTE* out = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
    if (!out) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    // Header fields not written below, such as the compression, and the padding at row ends rely
    // on being zero.
    std::memset(out, 0, size_t(total));
    BYTE* dib = out;
    if (withFileHeader) {
        out[0] = 'B';
        out[1] = 'M';
        Put32(out + 2, uint32_t(total));
        // The pixels start at 14 + 40 + 0 = 54.
        Put32(out + 10, kFileHeaderSize + kInfoHeaderSize + tableBytes);
        dib = out + kFileHeaderSize;
    }
    Put32(dib, kInfoHeaderSize);
    Put32(dib + 4, uint32_t(record.bmWidth));
    Put32(dib + 8, uint32_t(record.bmHeight));
    Put16(dib + 12, 1);
    Put16(dib + 14, bitCount);
    Put32(dib + 20, uint32_t(imageSize));
    // Rows bottom-up, blue, green, red.
    BYTE* bits = dib + kInfoHeaderSize + tableBytes;
    for (LONG y = 0; y < record.bmHeight; ++y) {
        // A positive height in the header means the bottom row comes first: with three rows,
        // target row 0 takes source row 2.
        const DWORD* row = words.data() + size_t(record.bmHeight - 1 - y) * size_t(record.bmWidth);
        BYTE* target = bits + size_t(y) * size_t(stride);
        for (LONG x = 0; x < record.bmWidth; ++x) {
            // The word 0xFF112233 is stored as 33, 22, 11; the alpha byte is dropped.
            target[3 * x] = BYTE(row[x]);
            target[3 * x + 1] = BYTE(row[x] >> 8);
            target[3 * x + 2] = BYTE(row[x] >> 16);
        }
    }
    GlobalUnlock(block);
    // Set only on success and includes the file header, if any.
    length = uint32_t(total);
    return block;
}

} // namespace Qel::Shape::Render

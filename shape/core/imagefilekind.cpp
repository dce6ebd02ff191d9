/*
 * Tells picture files apart in two independent ways: by the extension of a path, looked up in one
 * table that also serves the reverse lookup, and by the first bytes of the data. The extension
 * gives a kind number, while the byte tests answer only yes or no and do not name the format.
 * Binary signatures are tried first, and the search for an svg element comes last.
 */
#include "shape/core/imagefilekind.h"

#include "foundation/file/filenames.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace Qel::Shape {

namespace {
struct KindEntry
{
    int kind;
    // Must be lower case and keep its dot, because the path's extension is lowered before the
    // comparison.
    const WCHAR* extension;
};
// The first entry of each kind is its extension.
constexpr KindEntry kKinds[] = {
    {1, u".bmp"},  {2, u".jpg"},  {2, u".jpeg"}, {3, u".png"},  {4, u".gif"},  {5, u".tif"},  {5, u".tiff"},
    {6, u".pcx"},  {7, u".emf"},  {8, u".wmf"},  {9, u".ai"},   {10, u".cdr"}, {11, u".cgm"}, {12, u".drw"},
    {13, u".dxf"}, {14, u".eps"}, {15, u".pic"}, {16, u".pct"}, {17, u".plt"}, {18, u".wpg"}, {19, u".svg"},
};
} // namespace

bool IsDrawnAtSizeKind(int kind)
{
    // Kinds 9 to 18 have table rows but no enumerator, and the range takes them in as well: 14
    // (.eps) is true, 5 (.tif) is false.
    return kind >= kImagePcx && kind <= kImageSvg;
}

int GetImageFileKind(const CQelStringW& path)
{
    std::u16string lower = PathDotExtension(std::u16string_view(path.GetString(), size_t(path.GetLength())));
    // Only ASCII letters are folded, so the locale plays no part: ".JPG" becomes ".jpg" and gives
    // kind 2.
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    for (const KindEntry& e : kKinds)
        if (lower == e.extension) return e.kind;
    return kImageUnknown;
}

CQelStringW GetImageFileExtension(int kind)
{
    for (const KindEntry& e : kKinds)
        if (e.kind == kind) return CQelStringW(e.extension);
    return CQelStringW();
}

namespace {
bool signatureAt(const BYTE* d, size_t n, const char* signature, size_t length)
{
    // The length is passed in because the TIFF signatures contain a zero byte, where a string
    // length would stop short.
    return n >= length && std::memcmp(d, signature, length) == 0;
}

// Where SVG text would start: after a byte-order mark and white space; npos
// when what follows is not '<'.
size_t pictureTextStart(const BYTE* d, size_t n)
{
    size_t i = 0;
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) i = 3;
    while (i < n && (d[i] == ' ' || d[i] == '\t' || d[i] == '\r' || d[i] == '\n'))
        ++i;
    return i < n && d[i] == '<' ? i : std::string_view::npos;
}
} // namespace

bool StartsLikePictureText(const BYTE* data, size_t size)
{
    return data &&
           pictureTextStart(data, std::min(size, kPictureTextSignatureBytes)) != std::string_view::npos;
}

bool StartsLikePicture(const BYTE* d, size_t n)
{
    if (!d) return false;
    if (signatureAt(d, n, "\x89PNG\r\n\x1a\n", 8) || signatureAt(d, n, "GIF87a", 6) ||
        signatureAt(d, n, "GIF89a", 6) || signatureAt(d, n, "BM", 2) || signatureAt(d, n, "II*\0", 4) ||
        signatureAt(d, n, "MM\0*", 4))
        return true;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return true;
    // A placeable metafile's key, a Windows metafile header (type 1 or 2,
    // nine words long), an enhanced metafile's header record.
    if (n >= 4 && d[0] == 0xD7 && d[1] == 0xCD && d[2] == 0xC6 && d[3] == 0x9A) return true;
    if (n >= 18 && (d[0] == 1 || d[0] == 2) && d[1] == 0 && d[2] == 9 && d[3] == 0) return true;
    // The first record's type 1 is weak evidence alone, so the mark at offset 40 must match too,
    // which takes 44 bytes.
    if (n >= 44 && d[0] == 1 && d[1] == 0 && d[2] == 0 && d[3] == 0 && std::memcmp(d + 40, " EMF", 4) == 0)
        return true;
    const size_t window = std::min(n, kPictureTextSignatureBytes);
    const size_t start = pictureTextStart(d, window);
    if (start == std::string_view::npos) return false;
    // Setting bit 0x20 folds the letters' case. The bound keeps all four bytes of "<svg" inside
    // the window, so an element cut off at its end is not found.
    for (size_t k = start; k + 4 <= window; ++k)
        if (d[k] == '<' && (d[k + 1] | 0x20) == 's' && (d[k + 2] | 0x20) == 'v' && (d[k + 3] | 0x20) == 'g')
            return true;
    return false;
}

} // namespace Qel::Shape

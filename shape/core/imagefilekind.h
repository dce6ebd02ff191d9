// Image file kinds by extension: 0 unknown, 1 bmp, 2 jpeg, 3 png, 4 gif,
// 5 tiff, 6 pcx, 7 emf, 8 wmf, 9 ai, 10 cdr, 11 cgm, 12 drw, 13 dxf, 14 eps,
// 15 pic, 16 pct, 17 plt, 18 wpg, 19 svg.
#pragma once

#include "foundation/string/qelstring.h"

#include <cstddef>

namespace Qel::Shape {

enum ImageFileKind : int
{
    kImageUnknown = 0,
    kImageBmp = 1,
    kImageJpeg = 2,
    kImagePng = 3,
    kImageGif = 4,
    kImageTiff = 5,
    kImagePcx = 6,
    kImageEmf = 7,
    kImageWmf = 8,
    kImageSvg = 19,
};

// Kinds 6 (pcx) to 19 (svg): pictures decoded again at the size they are
// drawn at, rather than kept as one bitmap.
bool IsDrawnAtSizeKind(int kind);
// The kind of the path's extension, compared in lower case.
int GetImageFileKind(const CQelStringW& path);
// The first extension of the kind (".jpg" for 2, ".tif" for 5); empty for
// kinds without one.
CQelStringW GetImageFileExtension(int kind);

// The bytes a picture file may be told by from its start: enough for every
// signature below but a drawing's text (SVG may need up to 4 KB).
constexpr size_t kPictureSignatureBytes = 64;
constexpr size_t kPictureTextSignatureBytes = 4096;
// True when the bytes start the way a picture the decoders read does: PNG,
// JPEG, GIF, BMP, TIFF, a Windows or enhanced metafile, or SVG text (a
// leading '<' and an svg element within the first 4 KB). `size` is what was
// read of the file's start; a text start answers false until enough of it
// is given to find the svg element.
bool StartsLikePicture(const BYTE* data, size_t size);
// True when the start may be SVG text, so that more of it is worth reading.
bool StartsLikePictureText(const BYTE* data, size_t size);

} // namespace Qel::Shape

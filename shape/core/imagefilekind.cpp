#include "shape/core/imagefilekind.h"

#include "foundation/file/filenames.h"

#include <string>
#include <string_view>

namespace Qel::Shape {

namespace {
struct KindEntry
{
    int kind;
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
    return kind >= kImagePcx && kind <= kImageSvg;
}

int GetImageFileKind(const CQelStringW& path)
{
    std::u16string lower = PathDotExtension(std::u16string_view(path.GetString(), size_t(path.GetLength())));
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

} // namespace Qel::Shape

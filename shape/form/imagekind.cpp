#include "shape/form/imagekind.h"

#include <string>
#include <string_view>

namespace Qel::Util {

namespace {

struct KindExtension
{
    int kind;
    const char16_t* extension;
};

// The first entry of each kind is the extension that kind is saved with.
constexpr KindExtension kKinds[] = {
    {1, u".bmp"},  {2, u".jpg"},  {2, u".jpeg"}, {3, u".png"},  {4, u".gif"},  {5, u".tif"},  {5, u".tiff"},
    {6, u".pcx"},  {7, u".emf"},  {8, u".wmf"},  {9, u".ai"},   {10, u".cdr"}, {11, u".cgm"}, {12, u".drw"},
    {13, u".dxf"}, {14, u".eps"}, {15, u".pic"}, {16, u".pct"}, {17, u".plt"}, {18, u".wpg"}, {19, u".svg"},
};

} // namespace

int GetImageFileKind(const CQelStringW& path)
{
    // The extension: from the last '.' when it lies after the last separator.
    const std::u16string_view p(path.GetString(), size_t(path.GetLength()));
    const size_t dot = p.rfind(u'.');
    if (dot == std::u16string_view::npos) return 0;
    const size_t sep = p.find_last_of(u"\\/");
    if (sep != std::u16string_view::npos && sep > dot) return 0;
    std::u16string ext(p.substr(dot));
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    for (const KindExtension& k : kKinds)
        if (ext == k.extension) return k.kind;
    return 0;
}

CQelStringW GetImageFileExtension(int kind)
{
    for (const KindExtension& k : kKinds)
        if (k.kind == kind) return CQelStringW(k.extension);
    return CQelStringW();
}

} // namespace Qel::Util

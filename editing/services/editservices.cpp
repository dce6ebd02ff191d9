#include "editing/services/editservices.h"

#include "document/shapes/placeholder.h"
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/form/formbag.h"
#include "shape/form/picture.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "shape/style/imagebrush.h"

#include <cstdio>
#include <cstring>

namespace {

bool IsPlaceholder(const Qel::Shape::Forms::FormPtr& form)
{
    return dynamic_cast<CZorPlaceholder*>(form.Get()) != nullptr;
}

uint32_t Big32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t Big16(const unsigned char* p)
{
    return uint32_t(p[0]) << 8 | p[1];
}

uint32_t Little16(const unsigned char* p)
{
    return uint32_t(p[1]) << 8 | p[0];
}

int32_t Little32(const unsigned char* p)
{
    return static_cast<int32_t>(uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}

// The frame size of a JPEG stream: the first start-of-frame segment.
bool JpegSize(FILE* file, uint64_t* width, uint64_t* height)
{
    unsigned char marker[4];
    for (int segments = 0; segments < 10000; ++segments) {
        if (std::fread(marker, 1, 4, file) != 4 || marker[0] != 0xFF) return false;
        const int code = marker[1];
        const long length = static_cast<long>(Big16(marker + 2));
        if (length < 2) return false;
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            unsigned char header[5];
            if (length < 7 || std::fread(header, 1, 5, file) != 5) return false;
            *height = Big16(header + 1);
            *width = Big16(header + 3);
            return true;
        }
        if (std::fseek(file, length - 2, SEEK_CUR) != 0) return false;
    }
    return false;
}

} // namespace

PlaceholderIterator PlaceholderIterator::Begin(Qel::Shape::Forms& forms)
{
    PlaceholderIterator it(forms.begin(), forms.end());
    it.SkipToPlaceholder();
    return it;
}

PlaceholderIterator PlaceholderIterator::End(Qel::Shape::Forms& forms)
{
    return PlaceholderIterator(forms.end(), forms.end());
}

void PlaceholderIterator::SkipToPlaceholder()
{
    while (m_at != m_end && !IsPlaceholder(*m_at))
        ++m_at;
}

PlaceholderIterator& PlaceholderIterator::operator++()
{
    if (m_at != m_end) ++m_at;
    SkipToPlaceholder();
    return *this;
}

CZorPlaceholder& PlaceholderIterator::operator*() const
{
    return *static_cast<CZorPlaceholder*>(m_at->Get());
}

bool CanAlignShapes(const Qel::Property::PropertyBagPtr& bag, bool flag, int alignment, int count)
{
    if (!bag.Get() || !Qel::Shape::FormBagFlagIsOff(bag, Qel::Property::PropertyKey(315))) return false;
    const bool distribute = alignment == 6 || alignment == 7;
    if (count == 1 && flag && !distribute) return true;
    const int needed = (distribute ? 3 : 2) - (flag ? 1 : 0);
    return count >= needed;
}

bool ReadDeclaredPixelSize(const std::string& path, uint64_t* width, uint64_t* height)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char head[26] = {};
    const size_t n = std::fread(head, 1, sizeof head, file);
    bool ok = false;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 24 && std::memcmp(head, kPng, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        *width = Big32(head + 16);
        *height = Big32(head + 20);
        ok = true;
    } else if (n >= 10 && std::memcmp(head, "GIF8", 4) == 0) {
        *width = Little16(head + 6);
        *height = Little16(head + 8);
        ok = true;
    } else if (n >= 26 && head[0] == 'B' && head[1] == 'M') {
        if (Little32(head + 14) == 12) {
            *width = Little16(head + 18);
            *height = Little16(head + 20);
        } else {
            const int64_t w = Little32(head + 18);
            const int64_t h = Little32(head + 22);
            *width = static_cast<uint64_t>(w < 0 ? -w : w);
            *height = static_cast<uint64_t>(h < 0 ? -h : h);
        }
        ok = true;
    } else if (n >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        ok = std::fseek(file, 2, SEEK_SET) == 0 && JpegSize(file, width, height);
    }
    std::fclose(file);
    return ok;
}

PictureLoadResult LoadPictureFile(const CQelStringW& path, bool embedded)
{
    using namespace Qel::Shape;
    PictureLoadResult result;
    switch (GetImageFileKind(path)) {
    case kImageUnknown:
    case 9:  // .ai
    case 10: // .cdr
    case 11: // .cgm
    case 12: // .drw
    case 13: // .dxf
    case 15: // .pic
    case 17: // .plt
        return result;
    default:
        break;
    }
    // The size the file declares is checked before anything is decoded.
    uint64_t width = 0;
    uint64_t height = 0;
    if (ReadDeclaredPixelSize(QelUtf16ToUtf8(path.GetString()), &width, &height) &&
        width * height > kMaxPicturePixels) {
        result.status = kPictureTooLarge;
        return result;
    }
    std::unique_ptr<Picture> picture = Picture::CreatePictureFromPath(path, embedded, true);
    if (!picture) return result;
    picture->SetLocked(LockNoChangeAspect, true);
    const ImageBrush* brush = picture->GetImageBrush();
    Render::ImageSourcePtr source = brush ? brush->GetImageSource() : Render::ImageSourcePtr();
    Render::ImagePtr image = source.Get() ? source->GetImage(SizeF{}) : Render::ImagePtr();
    Render::ImageImplBase* impl = image.Get() ? image->GetImpl() : nullptr;
    if (!impl || !impl->IsValid()) return result;
    if (uint64_t(impl->GetWidth()) * impl->GetHeight() > kMaxPicturePixels) {
        result.status = kPictureTooLarge;
        return result;
    }
    result.status = kPictureLoaded;
    result.picture = Forms::FormPtr::Adopt(std::move(picture));
    return result;
}

/*
 * Resolves a picture bullet to a decoded picture and caches what it found in the bullet's record.
 * The manager's constructor loads the gallery pictures and has ReadImageBulletList parse the list
 * once; GetBulletPicture then picks between the record's own fill and that list. Both routes end
 * in a CZorTextBulletImage stored in record.picture, which later calls for the same record reuse
 * instead of loading again. The cache is written through a const record, so a lookup changes the
 * record it is given.
 */
#include "text/model/textbulletpicture.h"

#include "foundation/file/filenames.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/paths.h"
#include "platform/base/readfile.h"
#include "platform/gdiplus/image.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/style/brush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/renderconverters.h"
#include "text/fonts/textengine.h"
#include "text/model/textimageholder.h"
#include "text/model/textparadata.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

namespace {

// Picture lists are small text files; anything larger is not one.
constexpr size_t kMaxListBytes = 1 << 20;

std::u16string_view BulletPictureView(const CQelStringW& text)
{
    return std::u16string_view(text.GetString(), size_t(text.GetLength()));
}

// A bullet's picture cached with its record (copies of a record share it):
// a picture fill's image source, whose one decoded picture (at the size
// the bullets are drawn at) every bullet of that picture draws, or a
// picture loaded from the bullet list.
class CZorTextBulletImage final : public CZorTextBulletPicture
{
public:
    explicit CZorTextBulletImage(std::shared_ptr<Qel::Gdiplus::Image> image) : m_image(std::move(image)) {}
    explicit CZorTextBulletImage(Qel::Shape::Render::ImageSourcePtr source) : m_source(std::move(source)) {}
    std::unique_ptr<CZorTextBulletPicture> Clone() const override
    {
        // The clone takes the same shared handle, so copying a record decodes nothing and adds no
        // second picture.
        return m_source.IsEmpty() ? std::make_unique<CZorTextBulletImage>(m_image)
                                  : std::make_unique<CZorTextBulletImage>(m_source);
    }
    // The picture for a bullet drawn at the size (pixels; 0 by 0 for its
    // own): shared, never copied.
    std::shared_ptr<Qel::Gdiplus::Image> Get(const SIZE& drawn) const
    {
        // A picture from the bullet list has one size only, so drawn matters just for the image
        // source below.
        if (m_source.IsEmpty()) return m_image;
        // Negative extents are raised to 0, which asks for the picture's own size.
        const Qel::Shape::Render::ImagePtr picture = m_source->GetImage(
            Qel::Shape::SizeF{float(std::max<LONG>(drawn.cx, 0)), float(std::max<LONG>(drawn.cy, 0))});
        // Only a picture made by the GDI+ backend can be drawn here; another implementation, or
        // none, makes the cast null and the result null.
        const auto* impl =
            picture.IsEmpty()
                ? nullptr
                : dynamic_cast<const Qel::Shape::Render::GdiplusImpl::ImageImpl*>(picture->GetImpl());
        Qel::Gdiplus::Image* image = impl ? impl->GetImage() : nullptr;
        // The returned pointer addresses the GDI+ image but shares ownership of a heap copy of the
        // ImagePtr. Without that copy, the local handle would go at the end of this call and could
        // take the image with it.
        if (!image) return nullptr;
        // The picture lives while the handle handed out does.
        return std::shared_ptr<Qel::Gdiplus::Image>(std::make_shared<Qel::Shape::Render::ImagePtr>(picture),
                                                    image);
    }

private:
    // Each constructor fills one of these two. An empty m_source is what sends Get and Clone to
    // m_image, so a source must not be empty when it is passed in.
    std::shared_ptr<Qel::Gdiplus::Image> m_image;
    Qel::Shape::Render::ImageSourcePtr m_source;
};

// A relative path that stays inside its folder: not absolute, no drive and
// no ".." component.
bool StaysInFolder(std::u16string_view path)
{
    if (path.empty() || path[0] == u'/' || path[0] == u'\\') return false;
    if (path.size() > 1 && path[1] == u':') return false;
    size_t start = 0;
    // The bound is inclusive so that the empty component after a trailing separator is visited
    // too; the step past the last component then ends the loop. "a/../b.png" fails at its second
    // component, while "a..b/c.png" passes because only a component of exactly ".." counts.
    while (start <= path.size()) {
        size_t end = path.find_first_of(u"/\\", start);
        if (end == std::u16string_view::npos) end = path.size();
        if (path.substr(start, end - start) == u"..") return false;
        start = end + 1;
    }
    return true;
}

// The picture fill's image source, when it has a picture.
Qel::Shape::Render::ImageSourcePtr FillSource(const CZorTextBrush& brush)
{
    const auto& fill = brush.GetBrush();
    if (fill.IsEmpty() || fill->GetType() != Qel::Shape::Brush::kImage) return {};
    const auto* image = dynamic_cast<const Qel::Shape::ImageBrush*>(fill.Get());
    Qel::Shape::Render::ImageSourcePtr source =
        image ? image->GetImageSource() : Qel::Shape::Render::ImageSourcePtr();
    // A source without bytes or without a picture counts as no source, so the caller never caches
    // one that has nothing to draw.
    if (source.IsEmpty() || Qel::Shape::IsEmpty(source->GetBytes()) || !source->HasPicture()) return {};
    return source;
}

} // namespace

// The bullet manager

CZorTextBulletManager::CZorTextBulletManager()
{
    // Position matters: names and pictures are read by the same index, which is why
    // "none_bullet.png" stands at both 0 and 8, heading each half.
    static const char16_t* const kGallery[] = {
        u"Bullet/none_bullet.png", u"Bullet/wbullet_1.png",  u"Bullet/wbullet_2.png",
        u"Bullet/wbullet_3.png",   u"Bullet/wbullet_4.png",  u"Bullet/wbullet_5.png",
        u"Bullet/wbullet_6.png",   u"Bullet/wbullet_7.png",  u"Bullet/none_bullet.png",
        u"Bullet/wnbullet_1.png",  u"Bullet/wnbullet_2.png", u"Bullet/wnbullet_3.png",
        u"Bullet/wnbullet_4.png",  u"Bullet/wnbullet_5.png", u"Bullet/wnbullet_6.png",
        u"Bullet/wnbullet_7.png"};
    for (const char16_t* name : kGallery)
        m_galleryNames.emplace_back(name);
    m_galleryImages.reserve(20);
    for (const CQelStringW& name : m_galleryNames) {
        CQelStringW path;
        GetLocalizedIconPath(name, path);
        // Pushed even when nothing could be loaded, since skipping an entry would shift the later
        // pictures away from their names.
        m_galleryImages.push_back(Qel::Shape::Render::LoadImageFile(path));
    }
    // The result can be ignored: the list is cleared before reading, so a failure leaves it empty
    // and list bullets then find no picture.
    ReadImageBulletList(ImageBulletFolder(), m_list);
}

void* CreateTextBulletManager()
{
    return QelNewProcessObject<CZorTextBulletManager>();
}

CZorTextBulletManager* TextBulletManagerObject()
{
    return TextEngineInstance<CZorTextBulletManager>(&CreateTextBulletManager);
}

void ReleaseTextBulletManager()
{
    ReleaseTextEngineObject<CZorTextBulletManager>(&CreateTextBulletManager);
}

CQelStringW ImageBulletFolder()
{
    const std::u16string shared = QelPathToAbsolute(u"${SharedData}");
    if (shared.empty()) return CQelStringW();
    return CQelStringW((shared + u"/Clipart" + u"/ImageBullet").c_str());
}

bool ReadImageBulletList(const CQelStringW& folder, ImageBulletList& out)
{
    out.clear();
    std::vector<BYTE> bytes;
    const std::u16string file = std::u16string(BulletPictureView(folder)) + u"/imagebulletlist.ini";
    const HRESULT hr = QelReadRegularFile(QelUtf16ToUtf8(file), kMaxListBytes, bytes);
    if (FAILED(hr) || folder.IsEmpty()) {
        QelSetError(DWORD(hr));
        return false;
    }
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = start;
        // CR and LF are single bytes that end a line before any code page conversion takes place.
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const char* line = reinterpret_cast<const char*>(bytes.data() + start);
        const int length = int(end - start);
        // Steps over the line end, taking CR LF as one. For "a=1\r\nb=2" the first line is bytes 0
        // to 2 and the next starts at 5. At the end of the data the extra step simply ends the
        // loop.
        start = end +
                (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n'
                     ? 2
                     : 1);
        // The first call only measures, and the second fills a string of that size. Empty lines
        // and text that can't be converted give 0 units and are skipped.
        const int units = length ? QelAnsiToUnicode(CP_ACP, 0, line, length, nullptr, 0) : 0;
        if (units <= 0) continue;
        std::u16string text(size_t(units), u'\0');
        QelAnsiToUnicode(CP_ACP, 0, line, length, text.data(), units);
        const size_t equals = text.find(u'=');
        if (equals == std::u16string::npos || equals == 0) continue;
        // Only the first "=" separates, so the path itself may contain others. The view points
        // into text and is valid for this pass of the loop only.
        const std::u16string_view relative = std::u16string_view(text).substr(equals + 1);
        if (!StaysInFolder(relative)) continue;
        const std::u16string path =
            std::u16string(BulletPictureView(folder)) + u"/" + std::u16string(relative);
        out.push_back({CQelStringW(text.substr(0, equals).c_str()), CQelStringW(path.c_str())});
    }
    return true;
}

const CQelStringW* GetImageBulletPath(const ImageBulletList& list, size_t index)
{
    return index < list.size() ? &list[index].path : nullptr;
}

bool GetBulletPicture(const ImageBulletList& list, std::shared_ptr<Qel::Gdiplus::Image>& out,
                      const CZorTextBulletRecord& record, const SIZE& drawn)
{
    // Cleared first, so out is null whenever the result is false.
    out.reset();
    if (ParamGetInt(record.Set(), ZorBulletKey::Kind) != ZorBulletPicture) return false;
    if (record.pictureBrush.IsSet()) {
        // What is cached is the image source, not a decoded size, so Get below can still answer
        // each call for its own drawn size.
        if (!dynamic_cast<const CZorTextBulletImage*>(record.picture.get())) {
            Qel::Shape::Render::ImageSourcePtr source = FillSource(record.pictureBrush);
            // A fill without a usable picture ends the search; the bullet list is not tried in its
            // place.
            if (source.IsEmpty()) return false;
            record.picture = std::make_unique<CZorTextBulletImage>(std::move(source));
        }
        out = static_cast<const CZorTextBulletImage&>(*record.picture).Get(drawn);
        return out != nullptr;
    }
    if (const auto* cached = dynamic_cast<const CZorTextBulletImage*>(record.picture.get())) {
        out = cached->Get(drawn);
        return out != nullptr;
    }
    // Has to come before the index is chosen, because falling back to entry 0 needs at least one
    // entry. With 5 entries, code 4 takes the last and code 9 the first.
    if (list.empty()) return false;
    size_t index = record.GetCode();
    if (index >= list.size()) index = 0;
    ImageHolder holder;
    if (!ImageHolder::LoadFromFile(list[index].path, &holder)) return false;
    // Takes the picture out of the holder and leaves null behind, so that the shared_ptr alone
    // owns it once the holder goes.
    std::shared_ptr<Qel::Gdiplus::Image> image(std::exchange(holder.picture, nullptr));
    record.picture = std::make_unique<CZorTextBulletImage>(image);
    out = image;
    return out != nullptr;
}

bool GetBulletPicture(const CZorTextBulletRecord& record, std::shared_ptr<Qel::Gdiplus::Image>& out,
                      const SIZE& drawn)
{
    return GetBulletPicture(TextBulletManagerObject()->GetPictureList(), out, record, drawn);
}

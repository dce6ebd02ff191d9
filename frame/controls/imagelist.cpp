/*
 * Finds the picture for a resource id and cuts it into equally wide cells drawn by index.
 * Registered paths sit in one map shared by the register, unregister and load functions; an id
 * without an entry is looked up among the shared data files. A loaded bitmap passes to the
 * CQelImageList built from it, which deletes it in its destructor.
 */
#include "frame/controls/imagelist.h"

#include "platform/base/paths.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace QelImageListImpl {

// Guards the map returned by Registered(); take it before touching the map.
std::mutex g_lock;

std::map<int, std::u16string>& Registered()
{
    static std::map<int, std::u16string> paths;
    return paths;
}

HBITMAP LoadPicture(int resourceId)
{
    // The path is copied out so that the lock is not held while the file is read.
    std::u16string path;
    {
        std::lock_guard<std::mutex> g(g_lock);
        const auto it = Registered().find(resourceId);
        if (it != Registered().end()) path = it->second;
    }
    // A registered path is final: if its file does not load, the result is null and the data files
    // are not tried.
    if (!path.empty()) return HLoadBitmapFromFile(path.c_str());
    // The order decides when both files exist: for id 120, 120.png wins over 120.bmp.
    for (const char16_t* ext : {u".png", u".bmp"}) {
        std::u16string number;
        for (const char c : std::to_string(resourceId))
            number += char16_t(c);
        const std::u16string file = QelPathToAbsolute(u"${SharedData}/Bitmaps/" + number + ext);
        if (HBITMAP bitmap = HLoadBitmapFromFile(file.c_str())) return bitmap;
    }
    return nullptr;
}

} // namespace QelImageListImpl

void QelRegisterBitmapResource(int resourceId, const std::u16string& path)
{
    std::lock_guard<std::mutex> g(QelImageListImpl::g_lock);
    QelImageListImpl::Registered()[resourceId] = path;
}

void QelUnregisterBitmapResource(int resourceId)
{
    std::lock_guard<std::mutex> g(QelImageListImpl::g_lock);
    QelImageListImpl::Registered().erase(resourceId);
}

HBITMAP QelLoadBitmapResource(int resourceId)
{
    return QelImageListImpl::LoadPicture(resourceId);
}

CQelImageList::CQelImageList(HBITMAP strip, int width, COLORREF mask)
    : m_bitmap(strip), m_width(std::max(width, 1))
{
    if (m_bitmap && mask != QEL_NO_MASK) {
        // If no keyed copy can be made, the strip is kept as it is, without transparency.
        if (HBITMAP keyed = QelBitmapWithColorKey(m_bitmap, mask)) {
            QelDeleteBitmap(m_bitmap);
            m_bitmap = keyed;
        }
    }
    SIZE size{};
    if (m_bitmap && QelGetBitmapSize(m_bitmap, &size)) {
        m_height = int(size.cy);
        // Only whole cells count: a strip 100 wide with cells of 16 gives 6 images and leaves 4
        // pixels unused.
        m_count = int(size.cx) / m_width;
    }
}

CQelImageList::~CQelImageList()
{
    if (m_bitmap) QelDeleteBitmap(m_bitmap);
}

std::unique_ptr<CQelImageList> CQelImageList::LoadResource(int resourceId, int width, COLORREF mask)
{
    if (width <= 0) return nullptr;
    HBITMAP bitmap = QelImageListImpl::LoadPicture(resourceId);
    if (!bitmap) return nullptr;
    return std::make_unique<CQelImageList>(bitmap, width, mask);
}

std::unique_ptr<CQelImageList> CQelImageList::LoadPicture(int resourceId, COLORREF mask)
{
    HBITMAP bitmap = QelImageListImpl::LoadPicture(resourceId);
    if (!bitmap) return nullptr;
    SIZE size{};
    // No list owns the bitmap yet, so it has to be deleted here.
    if (!QelGetBitmapSize(bitmap, &size) || size.cx <= 0) {
        QelDeleteBitmap(bitmap);
        return nullptr;
    }
    return std::make_unique<CQelImageList>(bitmap, int(size.cx), mask);
}

bool CQelImageList::Draw(CHDrawCtx& ctx, int index, const RECT& rect, bool disabled) const
{
    if (index < 0 || index >= m_count || !m_bitmap) return false;
    // Width and height are limited separately: a 16 by 16 image in a 20 by 10 rectangle is drawn
    // 16 by 10, 2 pixels in from the left.
    const int w = std::min<int>(m_width, int(rect.right - rect.left));
    const int h = std::min<int>(m_height, int(rect.bottom - rect.top));
    if (w <= 0 || h <= 0) return false;
    const LONG left = rect.left + (rect.right - rect.left - w) / 2;
    const LONG top = rect.top + (rect.bottom - rect.top - h) / 2;
    const QelStripImage image{m_bitmap, index, m_width, m_height};
    return ctx.DrawImage(image, RECT{left, top, left + w, top + h}, disabled) != FALSE;
}

bool CQelImageList::GetStripImage(int index, QelStripImage& image) const
{
    if (index < 0 || index >= m_count || !m_bitmap) return false;
    // The cell refers to the list's own bitmap, so it must not outlive the list.
    image = QelStripImage{m_bitmap, index, m_width, m_height};
    return true;
}

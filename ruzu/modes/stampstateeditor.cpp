/*
 * Places a small picture on the slide at each click and shows the same picture as the pointer. The
 * constructor settles the stamp size once and builds from it both the shared bitmap and the
 * cursor. A click offers a stamp to the current page, which then draws it with its other drawings;
 * if the page doesn't take it, the editor holds it in m_kept until the next Reset or its own end.
 * The press is mirrored after the page has the stamp, because receiving views look for it there.
 * Without a usable picture the mode still runs, with an arrow pointer and no stamps.
 */
#include "ruzu/modes/stampstateeditor.h"

#include "commands/ruzuactionids.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/win/dc.h"
#include "platform/win/message.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzubitmap.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/style/shapesurface.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace Stsa {

namespace RuzuStampImpl {

using namespace Qel::Gdiplus;

constexpr LONG kSmallestSide = 32;
constexpr LONG kLargestSide = 320;

// Null stands for an empty path, a file that can't be loaded and a picture with a side of 0, so
// callers have one case to test.
std::unique_ptr<Image> LoadImage(const CQelStringW& path)
{
    if (path.IsEmpty()) return nullptr;
    std::unique_ptr<Image> image(Image::FromFile(QelUtf16ToUtf8(path.GetString()).c_str()));
    return image && image->GetWidth() > 0 && image->GetHeight() > 0 ? std::move(image) : nullptr;
}

// The picture drawn once, stretched, into an image of the stamp size.
std::shared_ptr<Bitmap> MakeStampImage(const CQelStringW& path, SIZE size)
{
    std::unique_ptr<Image> picture = LoadImage(path);
    // This also refuses a size that still holds -1 because RuzuStampSize couldn't read the file.
    if (!picture || size.cx <= 0 || size.cy <= 0) return nullptr;
    auto bitmap = std::make_shared<Bitmap>(INT(size.cx), INT(size.cy));
    // The Bitmap constructor reports failure through its status, so it has to be asked before
    // drawing.
    if (bitmap->GetLastStatus() != Status::Ok) return nullptr;
    std::unique_ptr<Graphics> g(Graphics::FromImage(bitmap.get()));
    if (!g) return nullptr;
    g->SetSmoothingMode(SmoothingMode::AntiAlias);
    g->SetInterpolationMode(InterpolationMode::HighQualityBicubic);
    g->DrawImage(picture.get(), RectF{0, 0, float(size.cx), float(size.cy)},
                 RectF{0, 0, float(picture->GetWidth()), float(picture->GetHeight())}, Unit::Pixel);
    return bitmap;
}

} // namespace RuzuStampImpl

void CZorRuzuStamp::Draw(Qel::Shape::Surface& surface, int)
{
    using namespace Qel::Gdiplus;
    if (!m_image) return;
    // A zoom of 0 is read as 1, so that the stamp doesn't shrink to nothing.
    const float zoom = surface.GetZoom() == 0.0f ? 1.0f : surface.GetZoom();
    const Qel::Shape::PointF offset = surface.GetOffset();
    // The offset is in page pixels and is added before the zoom: centre 100, offset 10 and zoom 2
    // give 220.
    const LONG cx = LONG(std::lround(zoom * (float(m_centre.x) + offset.x)));
    const LONG cy = LONG(std::lround(zoom * (float(m_centre.y) + offset.y)));
    const int width = ScaleAndRound(INT(m_image->GetWidth()), zoom);
    const int height = ScaleAndRound(INT(m_image->GetHeight()), zoom);
    HDC dc = surface.GetDC();
    cairo_t* cr = dc ? QelGetDeviceContextCairo(dc) : nullptr;
    cairo_surface_t* picture = cr ? CreateCairoPicture(*m_image) : nullptr;
    if (picture && width > 0 && height > 0) {
        cairo_save(cr);
        // The halves are whole numbers, so the corner falls on a whole pixel: a width of 65 puts
        // 32 pixels left of the centre and 33 right of it.
        cairo_translate(cr, double(cx - width / 2), double(cy - height / 2));
        cairo_scale(cr, double(width) / double(m_image->GetWidth()),
                    double(height) / double(m_image->GetHeight()));
        cairo_set_source_surface(cr, picture, 0, 0);
        // The filter belongs to the source pattern, so it can be set only once the picture is the
        // source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    if (picture) cairo_surface_destroy(picture);
    // Every DC obtained above is given back, also when nothing could be drawn.
    if (dc) surface.ReleaseDC(dc);
}

// In page pixels, without the zoom. A 64 x 48 picture centred on (100, 100) gives 68, 76, 132,
// 124; without a picture the rectangle is empty and lies at the centre.
RECT CZorRuzuStamp::GetBounds() const
{
    const LONG width = m_image ? LONG(m_image->GetWidth()) : 0;
    const LONG height = m_image ? LONG(m_image->GetHeight()) : 0;
    const LONG left = m_centre.x - width / 2, top = m_centre.y - height / 2;
    return RECT{left, top, left + width, top + height};
}

SIZE RuzuStampSize(const CQelStringW& path, SIZE configured)
{
    using namespace RuzuStampImpl;
    // One side of -1 is enough to have both taken from the picture: a configured (-1, 64) doesn't
    // keep its 64.
    if (configured.cx != -1 && configured.cy != -1) return configured;
    std::unique_ptr<Qel::Gdiplus::Image> picture = LoadImage(path);
    if (!picture) return configured;
    // Each side is limited by itself, so a very long picture changes its proportions: 1000 x 20
    // becomes 320 x 32.
    return SIZE{std::clamp(LONG(picture->GetWidth()), kSmallestSide, kLargestSide),
                std::clamp(LONG(picture->GetHeight()), kSmallestSide, kLargestSide)};
}

CZorRuzuStampStateEditor::CZorRuzuStampStateEditor(IZorRuzuStateEditorView* view, const CQelStringW& path,
                                                   SIZE size, UINT command)
    : m_view(view), m_command(command)
{
    // The settled size replaces the argument, so that the bitmap and the cursor below agree.
    size = RuzuStampSize(path, size);
    m_image = RuzuStampImpl::MakeStampImage(path, size);
    // The hot spot is the middle of the picture, as a stamp is centred on the clicked point.
    // Without an image m_cursor stays null and GetCursor falls back to the arrow.
    if (m_image)
        m_cursor = MakeSizedZoomImageCursor(path, UINT(size.cx / 2), UINT(size.cy / 2), int(size.cx),
                                            int(size.cy), view ? view->GetEditorZoom() : 1.0f);
    Reset();
}

CZorRuzuStampStateEditor::~CZorRuzuStampStateEditor()
{
    // The stamps in m_kept go with the editor, so the view is asked to repaint. After OnViewGone
    // m_view is null and nothing is asked.
    if (m_view) m_view->RequestNotification(kRuzuNotifyRepaint);
}

int CZorRuzuStampStateEditor::OnLButtonDown(HDC, POINT point)
{
    if (!m_view) return 0;
    const POINT page = RuzuClientToPage(*m_view, point);
    auto stamp = std::make_unique<CZorRuzuStamp>(m_image, page);
    const RECT bounds = stamp->GetBounds();
    RuzuFrameBuffers* buffers = m_view->GetEditorFrameBuffers();
    CZorRuzuPage* current = buffers ? buffers->GetPage() : nullptr;
    // The page gets a copy of its own, so the original is still there for m_kept if AddStamp
    // refuses. Both copies share the one bitmap.
    if (m_image && current && current->AddStamp(std::make_unique<CZorRuzuStamp>(*stamp))) {
        m_view->RedrawPage(&bounds);
    } else if (m_image) {
        m_kept.push_back(std::shared_ptr<CZorRuzuStamp>(std::move(stamp)));
        m_view->InvalidateClient(nullptr);
    }
    // This has to follow AddStamp: OnMirroredPointer in the other views looks for the new stamp on
    // the shared page.
    m_view->MirrorPointer(kRuzuMirrorPress, page, 0);
    return 1;
}

int CZorRuzuStampStateEditor::OnMouseMove(HDC, POINT point)
{
    if (!m_view) return 0;
    m_view->MirrorPointer(kRuzuMirrorMove, RuzuClientToPage(*m_view, point), 0);
    return 1;
}

// The wheel has no use for stamping here, so it moves through the show: a delta of 0 or less goes
// on, a positive one goes back.
int CZorRuzuStampStateEditor::OnMouseWheel(HDC, POINT, int, int delta)
{
    if (!m_view) return 0;
    m_view->ExecuteRuzuCommand(delta <= 0 ? kRuzuActionNextStepPastTransition : kRuzuActionPreviousStep,
                               nullptr);
    return 1;
}

int CZorRuzuStampStateEditor::OnKeyDown(int key, int repeat, int flags)
{
    if (!m_view) return 1;
    m_view->MirrorKey(kRuzuMirrorPress, key, repeat, flags);
    if (key == VK_ESCAPE)
        if (CZorRuzuStateEditorHolder* holder = m_view->GetEditorHolder()) holder->RestoreDefaultEditor();
    return 1;
}

void CZorRuzuStampStateEditor::SetCursorObject(std::unique_ptr<CZorRuzuCursor> cursor)
{
    // If the editor is handed the cursor it already owns, the argument has to let go of it;
    // otherwise two owners would delete the same object.
    if (cursor.get() == m_cursor.get()) {
        cursor.release();
        return;
    }
    m_cursor = std::move(cursor);
}

HCURSOR CZorRuzuStampStateEditor::GetCursor()
{
    return m_cursor && m_cursor->GetCursor() ? m_cursor->GetCursor() : RuzuArrowCursor();
}

// Cursors of other kinds are left as they are. The new cursor is made from the old one before
// SetCursorObject replaces it, so the reference is still good while it is read.
void CZorRuzuStampStateEditor::OnZoomChanged()
{
    const auto* image = dynamic_cast<const CZorRuzuZoomImageCursor*>(m_cursor.get());
    if (image && m_view) SetCursorObject(RemakeZoomImageCursor(*image, m_view->GetEditorZoom()));
}

void CZorRuzuStampStateEditor::OnMirroredPointer(int kind, POINT, int)
{
    if (kind != kRuzuMirrorPress || !m_view) return;
    // The sending view has just added its stamp to the page the views
    // share: the newest stamp of the page is drawn here too.
    RuzuFrameBuffers* buffers = m_view->GetEditorFrameBuffers();
    CZorRuzuPage* current = buffers ? buffers->GetPage() : nullptr;
    if (!current) return;
    const auto& drawings = current->GetDrawings();
    // The search runs from the end, past drawings of other kinds such as ink added later, and
    // stops at the first stamp. Kind 2 is what CZorRuzuStamp reports.
    for (auto it = drawings.rbegin(); it != drawings.rend(); ++it)
        if ((*it)->GetKind() == 2) {
            const RECT bounds = (*it)->GetBounds();
            m_view->RedrawPage(&bounds);
            return;
        }
}

void CZorRuzuStampStateEditor::OnMirroredKey(int kind, int key, int, int)
{
    // The key came from another view, so the mode ends here without mirroring it again.
    if (kind == kRuzuMirrorPress && key == VK_ESCAPE && m_view)
        if (CZorRuzuStateEditorHolder* holder = m_view->GetEditorHolder()) holder->RestoreDefaultEditor();
}

void CZorRuzuStampStateEditor::Draw(HDC dc, const RECT&)
{
    // Stamps that the page accepted are not drawn here, as they are among the page's own drawings.
    if (!m_view || m_kept.empty()) return;
    std::unique_ptr<Qel::Shape::Surface> surface = MakeRuzuPageSurface(*m_view, dc);
    if (!surface) return;
    for (const std::shared_ptr<CZorRuzuStamp>& stamp : m_kept)
        stamp->Draw(*surface, 1);
}

void CZorRuzuStampStateEditor::Reset()
{
    if (!m_view) return;
    m_view->ShowRuzuToolbar(false);
    // Only the editor's own stamps are dropped; those on the page stay.
    m_kept.clear();
    m_view->InvalidateClient(nullptr);
}

void CZorRuzuStampStateEditor::Exit()
{
    if (!m_view) return;
    m_view->MirrorKey(kRuzuMirrorPress, VK_ESCAPE, 1, 0);
    // This may release the editor itself, so nothing may touch a member after it.
    if (CZorRuzuStateEditorHolder* holder = m_view->GetEditorHolder()) holder->RestoreDefaultEditor();
}

std::shared_ptr<IZorRuzuModeEditor> CreateStampStateEditor(IZorRuzuStateEditorView* view,
                                                           const CQelStringW& path, SIZE size, UINT command)
{
    if (!view) return nullptr;
    return std::make_shared<CZorRuzuStampStateEditor>(view, path, size, command);
}

} // namespace Stsa

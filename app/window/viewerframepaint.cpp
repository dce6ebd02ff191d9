// CZorViewerFrame's painting (WM_PAINT through the base frame's PaintBars):
// the slide's picture in the area the bars and the status bar leave, drawn
// ahead for its neighbours, the scroll bars of a zoomed slide, the bars and
// the status bar.
#include "app/window/viewerframe.h"

#include "frame/panes/status/zoompane.h"
#include "platform/base/firstpaint.h"
#include "platform/base/log.h"
#include "platform/ui/drawctx.h"
#include "platform/win/dc.h"

#include <algorithm>
#include <cairo.h>
#include <glib.h>
#include <new>
#include <stdexcept>
#include <string>

void CZorViewerFrame::RenderPicture(int width, int height)
{
    m_picture.reset();
    m_pictureWidth = m_pictureHeight = 0;
    m_pictureSlide = -1;
    m_pictureAreaWidth = m_pictureAreaHeight = 0;
    if (!m_shown) return;
    // The picture drawn ahead when there is one: a slide change is one paint.
    const ZorSlidePicture* picture = m_pictures.Get(m_shown, m_slide, width, height, m_zoom, m_pixelScale);
    if (!picture) return;
    if (m_zoom <= 0 && picture->fitZoom > 0) {
        // The fitted zoom is the one the zoom pane shows.
        m_shownZoom = picture->fitZoom;
        if (m_statusBar) m_statusBar->SetPaneZoom(kStatusZoomPane, QEL_ZOOM_MODE_FIT, m_shownZoom);
    }
    m_picture.reset(cairo_surface_reference(picture->surface.get()));
    m_pictureWidth = picture->width;
    m_pictureHeight = picture->height;
    m_pictureSlide = m_slide;
    m_pictureAreaWidth = width;
    m_pictureAreaHeight = height;
}

RECT CZorViewerFrame::LayOutSlideArea(HDC dc, const RECT& frameClient)
{
    // The slide area: what the docked bars and the status bar leave.
    if (m_bars) {
        const RECT layout = m_bars->GetLayoutRect();
        if (layout.right - layout.left != frameClient.right - frameClient.left ||
            layout.bottom - layout.top != frameClient.bottom - frameClient.top)
            m_bars->RecalcLayout(frameClient);
    }
    RECT client = GetViewArea();
    if (!m_bars) {
        client = frameClient;
        if (m_statusBar && m_statusBar->IsVisible())
            client.bottom = std::max(client.top, LONG(client.bottom - CQelStatusBar::GetBarHeight()));
    }
    const int width = int(client.right - client.left);
    const int height = int(client.bottom - client.top);
    // On a HiDPI screen the slide is drawn at the screen's pixels.
    const int pixelScale = std::max(QelGetDeviceContextScale(dc), 1);
    if (m_shown && (m_pictureSlide != m_slide || m_pictureAreaWidth != width ||
                    m_pictureAreaHeight != height || m_pixelScale != pixelScale)) {
        m_pixelScale = pixelScale;
        try {
            RenderPicture(width, height);
        } catch (const std::bad_alloc&) {
            QelLogWarning("the slide could not be drawn: out of memory");
            DropPicture();
        } catch (const std::runtime_error& e) {
            QelLogWarning(std::string("the slide could not be drawn: ") + e.what());
            DropPicture();
        } catch (const std::logic_error& e) {
            QelLogWarning(std::string("the slide could not be drawn: ") + e.what());
            DropPicture();
        }
    }
    // A zoomed slide larger than the area scrolls: the bars take their room
    // and only the part in view is painted.
    m_scroller.Layout(client, m_zoom > 0 && m_picture ? m_pictureWidth : 0,
                      m_zoom > 0 && m_picture ? m_pictureHeight : 0);
    if (m_scrollPending && m_picture) {
        m_scroller.ScrollTo(int(m_pendingScroll.x), int(m_pendingScroll.y));
        m_scrollPending = false;
    }
    return client;
}

void CZorViewerFrame::PaintSlidePicture(HDC dc)
{
    const RECT slide = GetSlideRect();
    const RECT view = m_scroller.GetViewRect();
    const RECT shown{std::max(slide.left, view.left), std::max(slide.top, view.top),
                     std::min(slide.right, view.right), std::min(slide.bottom, view.bottom)};
    cairo_t* cr = QelGetDeviceContextCairo(dc);
    if (cr && shown.right > shown.left && shown.bottom > shown.top) {
        // Only the part in view is painted.
        cairo_save(cr);
        cairo_rectangle(cr, double(shown.left), double(shown.top), double(shown.right - shown.left),
                        double(shown.bottom - shown.top));
        cairo_clip(cr);
        cairo_set_source_surface(cr, m_picture.get(), double(slide.left), double(slide.top));
        cairo_paint(cr);
        cairo_restore(cr);
        QelNoteSlidePainted();
    }
    // The slides on both sides are drawn while the window waits.
    m_pictures.DrawAhead(m_slide);
}

void CZorViewerFrame::ScheduleWaitingSlideList()
{
    m_slideListIdle = g_idle_add(
        [](gpointer self) -> gboolean {
            auto* frame = static_cast<CZorViewerFrame*>(self);
            frame->m_slideListIdle = 0;
            // Outside the message loop's guard: what it throws ends here.
            try {
                frame->UpdateWaitingSlideList();
            } catch (const std::bad_alloc&) {
                QelLogWarning("the slide list could not be made: out of memory");
            } catch (const std::logic_error& e) {
                QelLogWarning(std::string("the slide list could not be made: ") + e.what());
            }
            return G_SOURCE_REMOVE;
        },
        this);
}

void CZorViewerFrame::PaintBars(HDC dc, const RECT& frameClient, const RECT& paint)
{
    const RECT client = LayOutSlideArea(dc, frameClient);
    QelPaintFillRect(dc, client, kBackground);
    if (m_picture) PaintSlidePicture(dc);
    if (m_slideListWaits && !m_slideListIdle) ScheduleWaitingSlideList();
    CHDrawCtx ctx(dc);
    m_scroller.Draw(ctx);
    if (m_bars) m_bars->Draw(ctx);
    if (m_statusBar && m_statusBar->IsVisible()) {
        if (!m_bars) m_statusBar->SetItemRect(frameClient);
        m_statusBar->Draw(ctx);
    }
    (void)paint;
}

/*
 * Shows a picture in a popup window of its own size and keeps it drawn while start-up runs without
 * a message loop. Show loads the picture, makes the window with this object as its procedure and
 * pumps the pending events itself; WM_CREATE then stores the handle and starts the timer that
 * looks for dialogs. Paint uses the surface shared with the decoded picture, or composed pixels
 * once there is a status text. Close only destroys the window: OnFinalMessage clears the handle
 * and the text, after which Show can make a new window from the picture still held.
 */
#include "app/window/splash.h"

#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/text.h"
#include "platform/ui/ui.h"
#include "platform/win/dc.h"
#include "platform/win/window.h"

#include <cairo.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace ZorSplashImpl {

constexpr const WCHAR* kClassName = u"DruLogo";
constexpr const WCHAR* kPicture = u"${Common}/splash.png";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriod = 100;
// How long a new status line may wait for the window system to draw it.
constexpr int kStatusPaintTurns = 20;
constexpr std::chrono::milliseconds kStatusPaintWait{5};
// The status text: its face and colour (near white, on the picture's blue).
constexpr const WCHAR* kStatusFace = u"\uAD74\uB9BC";
constexpr Qel::Gdiplus::ARGB kStatusColour = 0xFFF0F4FA;

constexpr UINT kNcLButtonDown = 0x00A1;
constexpr UINT kNcRButtonDown = 0x00A4;
constexpr UINT kNcMButtonDown = 0x00A7;
constexpr UINT kRButtonDown = 0x0204;
constexpr UINT kMButtonDown = 0x0207;

CZorSplashWnd::DialogQuery g_dialogQuery = &QelIsDialogShown;

// The context is the object WM_CREATE gave to the timer, so the timer must be stopped before that
// object goes.
void OnTimer(void* context, UINT_PTR)
{
    static_cast<CZorSplashWnd*>(context)->CheckForDialogs();
}

} // namespace ZorSplashImpl

CZorSplashWnd::~CZorSplashWnd()
{
    // Stopped here because the procedure is detached below, so WM_DESTROY no longer reaches
    // WindowProc, which otherwise stops the timer.
    m_timer.Stop();
    if (m_window && IsWindow(m_window)) {
        // The window must not call back into a deleted object.
        QelSetWindowProc(m_window, nullptr);
        DestroyWindow(m_window);
    }
}

void CZorSplashWnd::SetDialogQuery(DialogQuery query)
{
    // One query serves all splash objects; null brings the default back, so the pointer can be
    // called without a check.
    ZorSplashImpl::g_dialogQuery = query ? query : &QelIsDialogShown;
}

void CZorSplashWnd::SurfaceFree::operator()(_cairo_surface* surface) const
{
    cairo_surface_destroy(surface);
}

bool CZorSplashWnd::LoadPicture()
{
    if (m_pictureTried) return m_picture != nullptr;
    // Set before the attempt, so a failure is remembered too: later calls return false without
    // reading the file again, even after SetPicturePath.
    m_pictureTried = true;
    const std::string path = QelUtf16ToUtf8(QelPathToAbsolute(m_picturePath));
    if (path.empty()) return false;
    std::unique_ptr<Qel::Gdiplus::Image> image(Qel::Gdiplus::Image::FromFile(path.c_str()));
    auto* bitmap = dynamic_cast<Qel::Gdiplus::Bitmap*>(image.get());
    // Checked before the size is stored: an image that is no bitmap or has an empty side leaves
    // width and height at 0.
    if (!bitmap || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0) return false;
    m_width = int(bitmap->GetWidth());
    m_height = int(bitmap->GetHeight());
    // The window paints the decoded pixels themselves, not a copy.
    m_surface.reset(Qel::Gdiplus::ShareBitmapPixels(*bitmap));
    // The surface uses this bitmap's pixels, so the picture has to stay alive as long as the
    // surface; moving the pointer leaves the bitmap where it is.
    m_picture = std::move(image);
    return true;
}

std::vector<DWORD> CZorSplashWnd::PicturePixels() const
{
    auto* bitmap = dynamic_cast<Qel::Gdiplus::Bitmap*>(m_picture.get());
    if (!bitmap) return {};
    // The picture's rows are read straight into the vector.
    std::vector<DWORD> pixels(size_t(m_width) * size_t(m_height));
    Qel::Gdiplus::BitmapData data;
    data.Width = UINT(m_width);
    data.Height = UINT(m_height);
    data.Stride = m_width * 4;
    data.Format = Qel::Gdiplus::PixelFormat32bppARGB;
    data.Scan0 = pixels.data();
    // With the user buffer flag LockBits writes into the vector given in Scan0. The stride is
    // exactly four bytes a pixel, so row r starts at element r * m_width.
    if (bitmap->LockBits(nullptr, Qel::Gdiplus::ImageLockModeRead | Qel::Gdiplus::ImageLockModeUserInputBuf,
                         Qel::Gdiplus::PixelFormat32bppARGB, &data) != Qel::Gdiplus::Status::Ok)
        return {};
    bitmap->UnlockBits(&data);
    return pixels;
}

bool CZorSplashWnd::Show()
{
    if (!LoadPicture()) return false;
    if (!m_window) {
        QelWindowCreate create;
        create.className = ZorSplashImpl::kClassName;
        create.style = DWORD(WS_POPUP);
        create.rect = RECT{0, 0, m_width, m_height};
        create.proc = this;
        m_window = QelCreateWindow(create);
        if (!m_window) return false;
        const RECT area = QelMonitorAreaFromPoint(0, 0);
        // Half of the space left over goes on each side: on an area from 0 to 1920 a picture 600
        // wide starts at 660. A picture wider than the area starts left of it by half the excess.
        const int left = int(area.left) + (int(area.right - area.left) - m_width) / 2;
        const int top = int(area.top) + (int(area.bottom - area.top) - m_height) / 2;
        (void)QelMakeSplashWindow(m_window, left, top);
    }
    ShowWindow(m_window, SW_SHOW);
    // No message loop runs yet: the window is put on the screen now.
    QelProcessPendingWindowEvents();
    // Asked again because the events just handled may include a click or key that closed the
    // window.
    return m_window != nullptr;
}

void CZorSplashWnd::Close()
{
    if (!m_window) return;
    ShowWindow(m_window, SW_HIDE);
    // m_window is not cleared here but in OnFinalMessage, when the window is really gone.
    DestroyWindow(m_window);
}

void CZorSplashWnd::SetStatusText(const std::u16string& text)
{
    if (!m_window) return;
    m_status = text;
    RECT client{};
    client = QelGetClientRect(m_window);
    // This has to cover the text area of ComposePixels: for a client 600 wide it runs from 30 to
    // 330 across and 10 to 30 down, the same as 300 by 20 at (30, 10) there.
    const RECT status{client.left + 30, 10, client.left + 30 + (client.right - client.left) / 2, 30};
    InvalidateRect(m_window, &status, TRUE);
    UpdateWindow(m_window);
    // No message loop runs during start-up: the window system gets a few of
    // its frames to put the new line on the screen now.
    m_statusPainted = false;
    // At most 20 turns of 5 ms, so about 100 ms of sleeping for each status line. Paint ends the
    // wait early by setting the flag, and so does an event that destroys the window.
    for (int turn = 0; turn < ZorSplashImpl::kStatusPaintTurns && m_window && !m_statusPainted; ++turn) {
        QelProcessPendingWindowEvents();
        if (!m_statusPainted) std::this_thread::sleep_for(ZorSplashImpl::kStatusPaintWait);
    }
}

void CZorSplashWnd::CheckForDialogs()
{
    if (m_window && ZorSplashImpl::g_dialogQuery()) Close();
}

std::vector<DWORD> CZorSplashWnd::ComposePixels() const
{
    using namespace Qel::Gdiplus;
    const std::vector<DWORD> picture = PicturePixels();
    // From here on each failure returns the plain picture, so a status line that cannot be drawn
    // never costs the splash its image.
    if (m_status.empty() || picture.empty()) return picture;
    Bitmap canvas(m_width, m_height, m_width * 4, PixelFormat32bppARGB,
                  reinterpret_cast<const BYTE*>(picture.data()));
    std::unique_ptr<Graphics> graphics(Graphics::FromImage(&canvas));
    if (!graphics) return picture;
    // The status font's face, or the desktop's sans-serif face without it.
    FontFamily family(ZorSplashImpl::kStatusFace);
    if (!family.IsAvailable()) family = FontFamily::GenericSansSerif();
    const Font font(&family, 8.0f);
    const SolidBrush brush(ZorSplashImpl::kStatusColour);
    graphics->SetTextRenderingHint(TextRenderingHint::AntiAlias);
    // The status area: 30 pixels in, from 10 to 30 down, half the width.
    const RectF area{30.0f, 10.0f, float(m_width) / 2, 20.0f};
    graphics->DrawString(m_status.c_str(), INT(m_status.size()), &font, area, nullptr, &brush);
    // The drawing object goes first, so that the text is finished and the bitmap is free to be
    // locked.
    graphics.reset();
    BitmapData data;
    if (canvas.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data) != Status::Ok)
        return picture;
    std::vector<DWORD> out(picture.size());
    // Copied row by row because the stride of the locked bitmap may differ from m_width * 4, while
    // the result has no gaps between rows.
    for (int row = 0; row < m_height && row < int(data.Height); ++row) {
        const auto* in = static_cast<const BYTE*>(data.Scan0) + ptrdiff_t(row) * data.Stride;
        std::memcpy(out.data() + size_t(row) * size_t(m_width), in, size_t(m_width) * 4);
    }
    canvas.UnlockBits(&data);
    return out;
}

void CZorSplashWnd::Paint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_window, &paint);
    if (dc && m_picture) {
        m_statusPainted = true;
        // The shared surface holds the picture without text, so it serves only while the status is
        // empty. With a text, without a surface or without a cairo context the composed pixels are
        // painted instead.
        cairo_t* cr = m_status.empty() && m_surface ? QelGetDeviceContextCairo(dc) : nullptr;
        if (cr) {
            // Without a status text the picture is painted as it is, not copied.
            cairo_save(cr);
            cairo_set_source_surface(cr, m_surface.get(), 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        } else {
            const std::vector<DWORD> pixels = ComposePixels();
            if (!pixels.empty()) QelPaintPixels(dc, 0, 0, m_width, m_height, pixels.data());
        }
    }
    // Runs even when nothing was drawn: BeginPaint needs its EndPaint.
    EndPaint(m_window, &paint);
}

LRESULT CZorSplashWnd::WindowProc(HWND window, UINT message, WPARAM, LPARAM)
{
    using namespace ZorSplashImpl;
    switch (message) {
    case WM_CREATE:
        m_window = window;
        // Started with the window and stopped in WM_DESTROY, so the dialog check runs only while
        // there is something to close.
        m_timer.Start(kTimerId, kTimerPeriod, &OnTimer, this);
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_LBUTTONDOWN:
    case kRButtonDown:
    case kMButtonDown:
    case kNcLButtonDown:
    case kNcRButtonDown:
    case kNcMButtonDown:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Close();
        return 0;
    case WM_DESTROY:
        m_timer.Stop();
        return 1;
    // Reports the background as erased, so that nothing is filled in under the picture before
    // Paint.
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}

void CZorSplashWnd::OnFinalMessage(HWND)
{
    // The null handle also ends the wait in SetStatusText when the window goes during it.
    m_window = nullptr;
    m_status.clear();
}

CZorSplashWnd* RuzuSplash(std::unique_ptr<CZorSplashWnd>& slot)
{
    if (QelUiIsHeadless()) return nullptr;
    if (!slot) {
        slot = std::make_unique<CZorSplashWnd>();
        slot->SetPicturePath(ZorSplashImpl::kPicture);
    }
    // The result is not passed on: the caller gets the object even when no window could be made,
    // and SetStatusText and Close then do nothing. A later call shows the splash again if it was
    // closed.
    slot->Show();
    return slot.get();
}

/*
 * Plays one slide transition at a time between two page pictures, drawing it step by step into an
 * offscreen cairo picture. StartTransition copies both pictures and registers OnFrame, which turns
 * frame time into progress for DrawAt; the player then draws, and PaintTransition scales the
 * result into the window. These functions share a single State, so a new start first ends whatever
 * is running. The last frame stops the rendering but keeps the target picture, which can still be
 * painted until StopTransition or the next start releases it. Callers go through a table of
 * function pointers that can be exchanged.
 */
#include "ruzu/render/extruzulibrary.h"

#include "animation/core/animationrandom.h"
#include "animation/transitions/slidetransitionplayer.h"
#include "animation/transitions/transitioncatalog.h"
#include "document/pages/slidetransition.h"
#include "platform/gdiplus/image.h"
#include "platform/ui/window.h"
#include "platform/win/dc.h"

#include <cairo.h>
#include <glib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Stsa {

namespace ExtRuzuImpl {

struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A cairo copy of an opaque picture.
Surface CopyOf(Qel::Gdiplus::Bitmap* bitmap, int width, int height)
{
    using namespace Qel::Gdiplus;
    if (!bitmap || int(bitmap->GetWidth()) != width || int(bitmap->GetHeight()) != height) return nullptr;
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // A failed creation gives a surface with an error status, not a null pointer, so the status
    // has to be asked.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    BitmapData data;
    const Rect whole{0, 0, width, height};
    if (bitmap->LockBits(&whole, ImageLockModeRead, PixelFormat32bppARGB, &data) != Status::Ok)
        return nullptr;
    // Cairo needs the flush before its pixels are written directly, and the dirty mark afterwards,
    // to notice the change.
    cairo_surface_flush(surface.get());
    unsigned char* out = cairo_image_surface_get_data(surface.get());
    const int outStride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes while the pointer steps in 32-bit pixels: a stride of 400 moves
        // 100 pixels per row. Source and target strides can differ, so each row starts from its
        // own.
        const auto* row = static_cast<const DWORD*>(data.Scan0) + size_t(y) * size_t(data.Stride) / 4;
        auto* target = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(outStride));
        // The pages are opaque: straight and premultiplied agree.
        for (int x = 0; x < width; ++x)
            target[x] = row[x] | 0xFF000000u;
    }
    bitmap->UnlockBits(&data);
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// The state of the one transition. The surfaces are declared before the player, which gets plain
// pointers to them, so they are destroyed after it. The two times are in microseconds and -1 while
// unset.
struct State
{
    HWND window = nullptr;
    Surface before, after, target;
    std::unique_ptr<CSlideTransitionPlayer> player;
    CAnimationRandom random;
    CNextTransitionInfo settings;
    UINT frameTick = 0;
    long long startUs = -1;
    long long pauseUs = -1;
    bool paused = false;
    bool rendering = false;
    double progress = -1.0;
};

State& TheState()
{
    static State state;
    return state;
}

// Returns the state to idle, also when nothing runs. The player goes before the surfaces it draws
// with. The window handle stays, but without a target PaintTransition finds nothing to paint.
void EndTransition()
{
    State& s = TheState();
    if (s.frameTick) QelRemoveFrameCallback(s.frameTick);
    s.frameTick = 0;
    if (s.player) s.player->End();
    s.player.reset();
    s.rendering = false;
    s.paused = false;
    s.progress = -1.0;
    s.startUs = s.pauseUs = -1;
    s.before.reset();
    s.after.reset();
    s.target.reset();
}

// Draws whether paused or not, and gives 0 when no transition is rendering. Reaching 1.0 here does
// not end the transition; OnFrame or StopTransition does that.
int DrawAt(double progress)
{
    State& s = TheState();
    if (!s.rendering || !s.player) return 0;
    s.progress = std::clamp(progress, 0.0, 1.0);
    const int drawn = s.player->DrawFrame(s.progress);
    if (s.window) InvalidateRect(s.window, nullptr, FALSE);
    return drawn;
}

void OnFrame(void*, long long timeUs)
{
    State& s = TheState();
    if (!s.rendering || s.paused) return;
    // The clock starts with the first frame that arrives, not with StartTransition, so a slow
    // start skips nothing.
    if (s.startUs < 0) s.startUs = timeUs;
    // A length of 0 or less counts as 1 ms, which avoids a division by zero. With 500 ms, a frame
    // 250000 microseconds after the start gives 250 / 500 = 0.5.
    const int duration = std::max(s.settings.durationMs, 1);
    const double progress = double(timeUs - s.startUs) / 1000.0 / double(duration);
    DrawAt(progress);
    // The last frame shows the new page: the transition is over.
    if (progress >= 1.0) {
        if (s.frameTick) QelRemoveFrameCallback(s.frameTick);
        s.frameTick = 0;
        s.rendering = false;
    }
}

// Gives 0 on success and -1 on failure, and a failure leaves the state idle. The previous
// transition is ended even when the new arguments are refused. Both pictures must have exactly the
// given width and height.
int StartTransition(HWND window, Qel::Gdiplus::Bitmap* first, Qel::Gdiplus::Bitmap* second, int width,
                    int height, int transitionId, int attribute, int settingsWord, DWORD, int, int)
{
    EndTransition();
    State& s = TheState();
    if (width <= 0 || height <= 0) return -1;
    s.before = CopyOf(first, width, height);
    s.after = CopyOf(second, width, height);
    s.target.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (!s.before || !s.after || cairo_surface_status(s.target.get()) != CAIRO_STATUS_SUCCESS) {
        EndTransition();
        return -1;
    }
    s.settings = CNextTransitionInfo();
    s.settings.transitionId = transitionId;
    s.settings.option = attribute;
    s.settings.durationMs = settingsWord;
    s.player = std::make_unique<CSlideTransitionPlayer>(s.settings, s.before.get(), s.after.get(),
                                                        s.target.get(), s.random);
    if (!s.player->Begin()) {
        EndTransition();
        return -1;
    }
    s.window = window;
    s.rendering = true;
    s.progress = 0.0;
    // Without a window no frame callback runs, and frames are drawn only through
    // QelExtRuzuDrawFrameAt.
    if (window) {
        s.frameTick = QelAddFrameCallback(window, &OnFrame, nullptr);
        InvalidateRect(window, nullptr, FALSE);
    }
    return 0;
}

// Every transition a slide can name plays: the catalogue's own kinds as
// they are, and an id the catalogue does not have (a file's newsflash) as
// the player's fade, never as a cut. Only "no transition" is not one.
int IsPlayableTransition(int transitionId)
{
    return transitionId != 0 ? 1 : 0;
}

int IsExtTransitionEnable(int transitionId, char16_t* buffer, int size)
{
    if (buffer && size > 0) buffer[0] = 0;
    return IsPlayableTransition(transitionId);
}

int IsExtTransitionTypeSupported(int transitionId)
{
    return IsPlayableTransition(transitionId);
}

// Stays 1 during a pause and turns 0 once the last frame is drawn.
int IsExtTransitionRendering()
{
    return TheState().rendering ? 1 : 0;
}

// A transition still rendering is taken to its final frame before the player ends; a finished one
// only has its pictures released.
void StopTransition()
{
    State& s = TheState();
    if (s.rendering) DrawAt(1.0);
    EndTransition();
}

int ConvertSlideDirectionToExtRuzuAttribute(int, int direction)
{
    return direction;
}

int IsAdditionalExtTransition(int)
{
    return 0;
}

void PauseTransition()
{
    State& s = TheState();
    if (!s.rendering || s.paused) return;
    s.paused = true;
    s.pauseUs = g_get_monotonic_time();
}

// Moves the start forward by the length of the pause. Started at 1000000, paused at 1200000 and
// resumed at 1700000, it gets the start 1500000 and goes on 200 ms in. A pause before the first
// frame has no start to move.
void ResumeTransition()
{
    State& s = TheState();
    if (!s.paused) return;
    s.paused = false;
    // The time spent paused does not count.
    if (s.startUs >= 0 && s.pauseUs >= 0) s.startUs += g_get_monotonic_time() - s.pauseUs;
    s.pauseUs = -1;
}

int PaintTransition(HWND window, HDC dc, const RECT& rect)
{
    State& s = TheState();
    if (!s.target || window != s.window || !dc) return 0;
    cairo_surface_flush(s.target.get());
    const int width = cairo_image_surface_get_width(s.target.get());
    const int height = cairo_image_surface_get_height(s.target.get());
    cairo_t* cr = QelGetDeviceContextCairo(dc);
    const int shownWidth = int(rect.right - rect.left), shownHeight = int(rect.bottom - rect.top);
    if (!cr || width <= 0 || height <= 0 || shownWidth <= 0 || shownHeight <= 0) return 0;
    // The pictures hold the screen's pixels (more than the rectangle's
    // window pixels on a HiDPI screen): drawn into the rectangle.
    cairo_save(cr);
    cairo_translate(cr, double(rect.left), double(rect.top));
    // A target 1920 pixels wide in a rectangle 960 wide is scaled by 0.5. The rectangle filled
    // below is in target pixels and so covers the destination exactly.
    cairo_scale(cr, double(shownWidth) / width, double(shownHeight) / height);
    cairo_set_source_surface(cr, s.target.get(), 0, 0);
    // Replaces what the window held instead of blending over it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    return 1;
}

ExtRuzuLibrary MakeTable()
{
    ExtRuzuLibrary table;
    table.StartTransition = &StartTransition;
    table.IsExtTransitionEnable = &IsExtTransitionEnable;
    table.IsExtTransitionTypeSupported = &IsExtTransitionTypeSupported;
    table.IsExtTransitionRendering = &IsExtTransitionRendering;
    table.StopTransition = &StopTransition;
    table.ConvertSlideDirectionToExtRuzuAttribute = &ConvertSlideDirectionToExtRuzuAttribute;
    table.IsAdditionalExtTransition = &IsAdditionalExtTransition;
    table.PauseTransition = &PauseTransition;
    table.ResumeTransition = &ResumeTransition;
    table.PaintTransition = &PaintTransition;
    return table;
}

const ExtRuzuLibrary g_table = MakeTable();
const ExtRuzuLibrary* g_current = &g_table;

} // namespace ExtRuzuImpl

const ExtRuzuLibrary* QelGetExtRuzuLibrary()
{
    return ExtRuzuImpl::g_current;
}

// Only the pointer is kept, so the table must live until another one is set or the default comes
// back.
void QelSetExtRuzuLibrary(const ExtRuzuLibrary* library)
{
    ExtRuzuImpl::g_current = library;
}

void QelResetExtRuzuLibrary()
{
    ExtRuzuImpl::g_current = &ExtRuzuImpl::g_table;
}

// Gives -1 as soon as the last frame is drawn, although the state still holds the progress 1.0.
double QelExtRuzuProgress()
{
    return ExtRuzuImpl::TheState().rendering ? ExtRuzuImpl::TheState().progress : -1.0;
}

int QelExtRuzuDrawFrameAt(double progress)
{
    return ExtRuzuImpl::DrawAt(progress);
}

// Still reads the last frame after the rendering has ended, because the target is kept until then.
DWORD QelExtRuzuFramePixel(int x, int y)
{
    cairo_surface_t* target = ExtRuzuImpl::TheState().target.get();
    if (!target || x < 0 || y < 0 || x >= cairo_image_surface_get_width(target) ||
        y >= cairo_image_surface_get_height(target))
        return 0;
    cairo_surface_flush(target);
    const unsigned char* row =
        cairo_image_surface_get_data(target) + size_t(y) * size_t(cairo_image_surface_get_stride(target));
    return reinterpret_cast<const uint32_t*>(row)[x];
}

} // namespace Stsa

// The extension-transition library of the show: the slide transitions that
// the show does not draw itself are handed to it by window, before and after
// pictures and transition id, and it draws them into the window frame by
// frame on the window's frame clock, through the animation engine's cairo
// transition player. The show reaches it only through its table of entry
// points (QelGetExtRuzuLibrary), as it would reach a module loaded at run
// time; a null table means no library (then no extension transition plays)
// and a test can put a table of its own in its place.
#pragma once

#include "platform/base/wintypes.h"

namespace Qel::Gdiplus {
class Bitmap;
}

namespace Stsa {

struct ExtRuzuLibrary
{
    // Starts drawing the transition from the first picture to the second
    // in the window; the settings word is the transition's length in
    // milliseconds. Negative on failure.
    int (*StartTransition)(HWND window, Qel::Gdiplus::Bitmap* first, Qel::Gdiplus::Bitmap* second, int width,
                           int height, int transitionId, int attribute, int settingsWord, DWORD siteValue,
                           int direction, int reserved) = nullptr;
    // Non-zero when the transition can play; 0 may leave a message in the
    // buffer (size in characters).
    int (*IsExtTransitionEnable)(int transitionId, char16_t* buffer, int size) = nullptr;
    int (*IsExtTransitionTypeSupported)(int transitionId) = nullptr;
    // A transition is still being drawn.
    int (*IsExtTransitionRendering)() = nullptr;
    void (*StopTransition)() = nullptr;
    int (*ConvertSlideDirectionToExtRuzuAttribute)(int transitionId, int direction) = nullptr;
    // Ids whose direction option is passed unconverted.
    int (*IsAdditionalExtTransition)(int transitionId) = nullptr;
    void (*PauseTransition)() = nullptr;
    void (*ResumeTransition)() = nullptr;
    // Paints the transition's current frame into the window's paint over
    // the rectangle; 0 when the window shows no transition.
    int (*PaintTransition)(HWND window, HDC dc, const RECT& rect) = nullptr;
};

// The library's entry points (null: no library).
const ExtRuzuLibrary* QelGetExtRuzuLibrary();
// Puts a table in the library's place (null: no library); the default
// table comes back with QelResetExtRuzuLibrary.
void QelSetExtRuzuLibrary(const ExtRuzuLibrary* library);
void QelResetExtRuzuLibrary();

// The library's own progress while it draws (0 to 1; -1 when idle), a way
// to draw the frame of a progress at once and a pixel of the frame drawn
// last (0xAARRGGBB; 0 when there is none), for tests.
double QelExtRuzuProgress();
int QelExtRuzuDrawFrameAt(double progress);
DWORD QelExtRuzuFramePixel(int x, int y);

} // namespace Stsa

// The splash window: while the viewer starts, the program's picture
// ("${Common}/splash.png", alpha kept where the screen composes windows)
// stands in the middle of the first monitor, above the other windows and
// without taking the focus. A click or a key removes it, and so does a
// dialog or message box coming up (checked every 100 ms), which it would
// otherwise hide. Start-up destroys the window when it ends; the program
// owns the object and deletes it at shut-down (its window goes with it).
#pragma once

#include "platform/ui/window.h"
#include "platform/win/timer.h"

#include <memory>
#include <string>
#include <vector>

struct _cairo_surface;
namespace Qel::Gdiplus {
class Image;
}

class CZorSplashWnd final : public IQelWindowProc
{
public:
    CZorSplashWnd() = default;
    // Destroys the window when there is one.
    ~CZorSplashWnd();
    CZorSplashWnd(const CZorSplashWnd&) = delete;
    CZorSplashWnd& operator=(const CZorSplashWnd&) = delete;

    void SetPicturePath(const std::u16string& path) { m_picturePath = path; }
    // Loads the picture once; false when it cannot be read (the size stays
    // 0 and no window is made).
    bool LoadPicture();
    // Makes the window when there is none (centred on the monitor at (0, 0))
    // and shows it; false when there is no picture or no window.
    bool Show();
    // Hides and destroys the window (the object stays).
    void Close();

    // Kept only while the window exists; the status area is repainted.
    void SetStatusText(const std::u16string& text);
    const std::u16string& GetStatusText() const { return m_status; }
    // The window's pixels: the picture, with the status text drawn in its
    // area (8 points, light on the picture's dark band) when there is one.
    std::vector<DWORD> ComposePixels() const;

    HWND GetHwnd() const { return m_window; }
    int GetPictureWidth() const { return m_width; }
    int GetPictureHeight() const { return m_height; }

    // What tells the splash that a dialog is up (QelIsDialogShown unless
    // replaced).
    using DialogQuery = BOOL (*)();
    static void SetDialogQuery(DialogQuery query);
    // The check the timer makes; public for the timer's callback.
    void CheckForDialogs();

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

private:
    struct SurfaceFree
    {
        void operator()(_cairo_surface* surface) const;
    };

    void Paint();
    // The picture's straight ARGB rows of m_width; empty without a picture.
    std::vector<DWORD> PicturePixels() const;

    HWND m_window = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_pictureTried = false;
    // Set by each paint: a new status line waits for one.
    bool m_statusPainted = false;
    std::u16string m_status;
    std::u16string m_picturePath;
    // The decoded picture, and its pixels as the window paints them (shared
    // with it, premultiplied; null when they cannot be shared).
    std::unique_ptr<Qel::Gdiplus::Image> m_picture;
    std::unique_ptr<_cairo_surface, SurfaceFree> m_surface;
    CQelTimer m_timer;
};

// Start-up's splash: made on first use with the program's picture and
// shown; the same object and window on later calls. Null without a display.
CZorSplashWnd* RuzuSplash(std::unique_ptr<CZorSplashWnd>& slot);

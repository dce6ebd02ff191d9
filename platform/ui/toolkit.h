// The toolkit that shows the interface layer on a display. The layer itself
// holds no window system: a program with windows installs a toolkit when it
// starts (the GTK back end, platform/ui/gtk), and the layer reaches it
// through this interface once the toolkit has opened the display. Without a
// toolkit, or without a display, the layer runs headless: the command-line
// tools and the print roads load no window system at all.
#pragma once

#include "platform/base/wintypes.h"

#include <string>
#include <vector>

struct _cairo_surface; // cairo_surface_t
struct _GdkCursor;     // GdkCursor

struct QelFileFilter;
struct QelProgressPanel;
struct DEVMODEW;

namespace QelWindowLayer {
struct Window;
}

class IQelUiToolkit
{
public:
    // Opens the display; false when none can be opened (the layer then runs
    // headless).
    virtual bool Open() = 0;

    // Message boxes and monitors. The box shows the body with one button per
    // answer (labels[i] or the answer's own label) and answers the button
    // pressed, or 0 when it was closed without one.
    virtual int RunMessageBox(const std::string& body, const std::string& title,
                              const std::vector<std::string>& labels, const int* answers, int count,
                              UINT type) = 0;
    virtual int MonitorCount() = 0;
    virtual bool GetMonitor(int index, RECT* area, RECT* work, bool* primary) = 0;

    // Modal dialogs (dialogs.h, printdialog.h): what the layer's functions
    // answer on a display.
    virtual bool RunOpenFileDialog(HWND owner, const WCHAR* title, const std::vector<QelFileFilter>& filters,
                                   std::vector<std::u16string>& chosen) = 0;
    virtual int RunPasswordDialog(HWND owner, const WCHAR* prompt, int maxLength,
                                  std::u16string& password) = 0;
    virtual int ShowPrinterSettingsDialog(HWND owner, const WCHAR* printerName, DEVMODEW* settings) = 0;

    // The progress panel (progresspanel.h) and the waiting events.
    virtual QelProgressPanel* CreateProgressPanel(const WCHAR* title, void (*onCancel)(void* data),
                                                  void* data) = 0;
    virtual void DestroyProgressPanel(QelProgressPanel* panel) = 0;
    virtual void ShowProgressPanel(QelProgressPanel* panel, bool show) = 0;
    virtual void SetProgressPanelText(QelProgressPanel* panel, const WCHAR* text) = 0;
    virtual void SetProgressPanelPosition(QelProgressPanel* panel, int position) = 0;
    virtual void PumpEvents() = 0;

    // Top-level windows: the widgets of a window record and what the
    // window functions ask of them (only called for a record with widgets,
    // unless said otherwise).
    virtual void MakeWidgets(QelWindowLayer::Window* w) = 0;
    virtual void DropWidgets(QelWindowLayer::Window* w) = 0;
    // A frame callback on the window's frame clock; 0 when it has no area.
    virtual unsigned AddFrameTick(QelWindowLayer::Window* w, UINT id) = 0;
    virtual void RemoveFrameTick(QelWindowLayer::Window* w, unsigned tick) = 0;
    // Whether the window was disabled before.
    virtual bool EnableWindow(QelWindowLayer::Window* w, bool enable) = 0;
    virtual void ShowFullScreen(QelWindowLayer::Window* w, const RECT& monitor) = 0;
    virtual void ShowWindow(QelWindowLayer::Window* w, int command) = 0;
    virtual void Present(QelWindowLayer::Window* w) = 0;
    virtual void FocusArea(QelWindowLayer::Window* w) = 0;
    virtual void SetDecorated(QelWindowLayer::Window* w, bool decorated) = 0;
    virtual void SetTitle(QelWindowLayer::Window* w) = 0;
    virtual void Resize(QelWindowLayer::Window* w, int width, int height) = 0;
    virtual void QueueDraw(QelWindowLayer::Window* w, const RECT* rect) = 0;
    virtual void MakeSplash(QelWindowLayer::Window* w, int x, int y) = 0;
    virtual void Place(QelWindowLayer::Window* w, const RECT& rect) = 0;
    virtual void SetScreenRect(QelWindowLayer::Window* w, int width, int height) = 0;
    // The area's origin on the screen; false when it has none yet.
    virtual bool GetAreaOrigin(QelWindowLayer::Window* w, int* x, int* y) = 0;
    virtual bool SetShape(QelWindowLayer::Window* w, _cairo_surface* mask) = 0;
    virtual void SetTooltip(QelWindowLayer::Window* w, const std::string& text) = 0;
    virtual void SetMotionCompression(QelWindowLayer::Window* w, bool compress) = 0;
    // Display-wide: any window, with or without widgets.
    virtual bool GetMonitorAreaFromPoint(int x, int y, RECT* area) = 0;
    virtual bool GetCursorScreenPos(POINT* point) = 0;
    virtual bool IsDialogShown() = 0;
    virtual void ProcessPendingEvents() = 0;
    virtual UINT GetMenuShowDelay() = 0;
    virtual void GrabPointer(QelWindowLayer::Window* w) = 0;
    virtual void UngrabPointer() = 0;
    // Pointer shapes over a window's area (a null cursor: none shows), the
    // default shape back, and a picture cursor's made shape freed.
    virtual void SetAreaCursor(QelWindowLayer::Window* w, HCURSOR cursor) = 0;
    virtual void ResetAreaCursor(QelWindowLayer::Window* w) = 0;
    virtual void FreeCursor(_GdkCursor* made) = 0;
    virtual bool GetCursorClientPos(QelWindowLayer::Window* w, POINT* point) = 0;
    virtual bool SetCursorClientPos(QelWindowLayer::Window* w, POINT point) = 0;

protected:
    ~IQelUiToolkit() = default;
};

// Installs the toolkit (before the first window or dialog; the program
// keeps it for the life of the process).
void QelInstallUiToolkit(IQelUiToolkit* toolkit);
// The installed toolkit once it has opened the display; null headless.
IQelUiToolkit* QelUiToolkit();
// The installed toolkit whatever the headless mode is now: for the widgets
// and objects it made (which exist only where it opened the display).
IQelUiToolkit* QelUiWidgetToolkit();

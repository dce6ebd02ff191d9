// The GTK 3 toolkit of the interface layer (see platform/ui/toolkit.h): one
// object, its parts defined beside the code they serve.
#pragma once

#include "platform/base/devmode.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/windowlayer.h"

#include <gtk/gtk.h>

class CQelGtkToolkit final : public IQelUiToolkit
{
public:
    using Window = QelWindowLayer::Window;

    bool Open() override;
    int RunMessageBox(const std::string& body, const std::string& title,
                      const std::vector<std::string>& labels, const int* answers, int count,
                      UINT type) override;
    int MonitorCount() override;
    bool GetMonitor(int index, RECT* area, RECT* work, bool* primary) override;
    bool RunOpenFileDialog(HWND owner, const WCHAR* title, const std::vector<QelFileFilter>& filters,
                           std::vector<std::u16string>& chosen) override;
    int RunPasswordDialog(HWND owner, const WCHAR* prompt, int maxLength, std::u16string& password) override;
    int ShowPrinterSettingsDialog(HWND owner, const WCHAR* printerName, DEVMODEW* settings) override;
    QelProgressPanel* CreateProgressPanel(const WCHAR* title, void (*onCancel)(void* data),
                                          void* data) override;
    void DestroyProgressPanel(QelProgressPanel* panel) override;
    void ShowProgressPanel(QelProgressPanel* panel, bool show) override;
    void SetProgressPanelText(QelProgressPanel* panel, const WCHAR* text) override;
    void SetProgressPanelPosition(QelProgressPanel* panel, int position) override;
    void PumpEvents() override;
    void MakeWidgets(Window* w) override;
    void DropWidgets(Window* w) override;
    unsigned AddFrameTick(Window* w, UINT id) override;
    void RemoveFrameTick(Window* w, unsigned tick) override;
    bool EnableWindow(Window* w, bool enable) override;
    void ShowFullScreen(Window* w, const RECT& monitor) override;
    void ShowWindow(Window* w, int command) override;
    void Present(Window* w) override;
    void FocusArea(Window* w) override;
    void SetDecorated(Window* w, bool decorated) override;
    void SetTitle(Window* w) override;
    void Resize(Window* w, int width, int height) override;
    void QueueDraw(Window* w, const RECT* rect) override;
    void MakeSplash(Window* w, int x, int y) override;
    void Place(Window* w, const RECT& rect) override;
    void SetScreenRect(Window* w, int width, int height) override;
    bool GetAreaOrigin(Window* w, int* x, int* y) override;
    bool SetShape(Window* w, cairo_surface_t* mask) override;
    void SetTooltip(Window* w, const std::string& text) override;
    void SetMotionCompression(Window* w, bool compress) override;
    bool GetMonitorAreaFromPoint(int x, int y, RECT* area) override;
    bool GetCursorScreenPos(POINT* point) override;
    bool IsDialogShown() override;
    void ProcessPendingEvents() override;
    UINT GetMenuShowDelay() override;
    void GrabPointer(Window* w) override;
    void UngrabPointer() override;
    void SetAreaCursor(Window* w, HCURSOR cursor) override;
    void ResetAreaCursor(Window* w) override;
    void FreeCursor(GdkCursor* made) override;
    bool GetCursorClientPos(Window* w, POINT* point) override;
    bool SetCursorClientPos(Window* w, POINT point) override;
};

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
    bool RunColorDialog(HWND owner, const WCHAR* title, COLORREF initial, COLORREF* chosen) override;
    int ShowPrinterSettingsDialog(HWND owner, const WCHAR* printerName, DEVMODEW* settings) override;
    QelProgressPanel* CreateProgressPanel(const WCHAR* title, void (*onCancel)(void* data),
                                          void* data) override;
    void DestroyProgressPanel(QelProgressPanel* panel) override;
    void ShowProgressPanel(QelProgressPanel* panel, bool show) override;
    void SetProgressPanelText(QelProgressPanel* panel, const WCHAR* text) override;
    void SetProgressPanelPosition(QelProgressPanel* panel, int position) override;
    void PumpEvents() override;
    void MakeTextControlWidget(CQelTextControl& control) override;
    void DropTextControlWidget(CQelTextControl& control) override;
    void PlaceTextControlWidget(CQelTextControl& control) override;
    void PushTextControlText(CQelTextControl& control) override;
    void PushTextControlList(CQelTextControl& control) override;
    void EnableTextControlWidget(CQelTextControl& control) override;
    void SetTextControlReadOnly(CQelTextControl& control) override;
    void SetTextControlScrollBar(CQelTextControl& control) override;
    void SetTextControlBackground(CQelTextControl& control) override;
    void SetTextControlSelection(CQelTextControl& control) override;
    void GetTextControlSelection(const CQelTextControl& control, int* start, int* end) override;
    void InsertTextControlEntry(CQelTextControl& control, int index) override;
    void RemoveTextControlEntry(CQelTextControl& control, int index) override;
    void SetTextControlActive(CQelTextControl& control) override;
    bool IsTextControlDroppedDown(const CQelTextControl& control) override;
    void FocusTextControl(CQelTextControl& control) override;
    void TextControlClipboard(CQelTextControl& control, int kind) override;
    double GetScreenDpi() override;
    std::unique_ptr<IQelThreadSurface> OpenThreadSurface(HWND window) override;
    void* NewAccessibleObject(IQelAccessibleNode* node, CQelAccessibleProxy* proxy) override;
    void* NewAccessibleChild(void* parent, int child) override;
    void DetachAccessibleObject(void* object) override;
    void SetAccessibleParent(void* object, void* parent) override;
    void NotifyAccessibleFocus(void* object) override;
    void* GetWindowAccessible(HWND window) override;
    void* RefChildWindowAccessible(HWND window, POINT client) override;
    bool SetWindowAccessibleChildren(HWND window, const std::vector<IQelAccessibleNode*>& children) override;
    bool RunFileDialog(HWND owner, const QelFileDialogRequest& request, QelFileDialogAnswer& answer) override;
    void AddRecentDocument(const std::u16string& path) override;
    int ShowPrintSheetDialog(HWND owner, const std::u16string& pageTitle,
                             const std::u16string (&colorNames)[3], QelPrintSheetFields& fields,
                             const QelPrintSheetHooks& hooks) override;
    IQelSystemClipboard* DesktopClipboard() override;
    bool ReadThemeColors(QelThemeColors& colors) override;
    std::string GetUiFontName() override;
    void MakeParamDialogView(CQelParamDialogEx& dialog) override;
    bool MakeParamDialogPage(CQelParamDialogEx& dialog, CQelParamDialogEx& sheet, int tabsId,
                             int tabIndex) override;
    void RunParamDialogModal(CQelParamDialogEx& dialog) override;
    bool QuitParamDialogLoop(CQelParamDialogEx& dialog) override;
    void DropParamDialogView(CQelParamDialogEx& dialog) override;
    void DeleteParamDialogView(CQelParamDialogEx::View* view) override;
    void ShowParamDialogView(CQelParamDialogEx& dialog, bool show) override;
    void CenterParamDialog(CQelParamDialogEx& dialog) override;
    void SetParamDialogTitle(CQelParamDialogEx& dialog) override;
    void EnableParamDialog(CQelParamDialogEx& dialog) override;
    void ShowParamDialogControl(CQelParamDialogEx& dialog,
                                const CQelParamDialogEx::Control& control) override;
    void FocusParamDialogControl(CQelParamDialogEx& dialog, int id) override;
    void SetParamDialogColumns(CQelParamDialogEx& dialog, const CQelParamDialogEx::Control& control) override;
    void AddParamDialogTab(CQelParamDialogEx& dialog, int id, const std::u16string& title) override;
    void RemoveParamDialogTab(CQelParamDialogEx& dialog, int id, int index) override;
    int RunSimpleInput(const std::u16string& title, const std::u16string& prompt,
                       std::u16string& text) override;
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
    bool SetDefaultWindowIcons(const std::vector<std::string>& pngFiles) override;
    void Resize(Window* w, int width, int height) override;
    void SetMinClientSize(Window* w, int width, int height) override;
    void QueueDraw(Window* w, const RECT* rect) override;
    void MakeSplash(Window* w, int x, int y) override;
    void Place(Window* w, const RECT& rect) override;
    void SetScreenRect(Window* w, int width, int height) override;
    bool GetAreaOrigin(Window* w, int* x, int* y) override;
    bool SetShape(Window* w, cairo_surface_t* mask) override;
    bool BeginResizeDrag(Window* w, int edge, int x, int y) override;
    void SetTooltip(Window* w, const std::string& text, const RECT* area, const RECT* anchor) override;
    void SetMotionCompression(Window* w, bool compress) override;
    bool GetMonitorAreaFromPoint(int x, int y, RECT* area) override;
    bool GetCursorScreenPos(POINT* point) override;
    bool IsDialogShown() override;
    void ProcessPendingEvents() override;
    void AnswerLivenessQuestions() override;
    UINT GetMenuShowDelay() override;
    bool GetKeyboardRepeat(UINT* delay, UINT* interval) override;
    bool IsFocusInProgram() override;
    void GrabPointer(Window* w) override;
    void UngrabPointer() override;
    void SetAreaCursor(Window* w, HCURSOR cursor) override;
    void ResetAreaCursor(Window* w) override;
    void FreeCursor(GdkCursor* made) override;
    bool GetCursorClientPos(Window* w, POINT* point) override;
    bool SetCursorClientPos(Window* w, POINT point) override;
};

// The window a dialog belongs to: the program's window that holds the
// keyboard (a show, or a dialog that opens another), else the owner's
// window when one is given, else the window that held the keyboard last,
// else its first shown window; null when none is shown.
GtkWindow* QelDialogParent(HWND owner);
// Ties a dialog to the window that opens it: transient for it (the window
// system keeps it above that window, also above a full-screen show) and
// centred on it. QelPresentDialog shows it in front with the keyboard.
void QelAttachDialog(GtkWidget* dialog, HWND owner);
// The touch gestures over a widget (gesture.h): those of a window's area go
// to the window as its messages, the others to the receiver.
void QelAttachWindowGestures(GtkWidget* area, HWND window);
void QelAttachGestures(GtkWidget* widget,
                       bool (*deliver)(void* context, UINT message, WPARAM wParam, LPARAM lParam),
                       void* context);
void QelPresentDialog(GtkWidget* dialog);
// Lays a dialog out as the program's message boxes: its content kept off
// the window's edges, its buttons (the one of anyAnswer among them) at their
// own width at the right, a little apart.
void QelLayOutDialogButtons(GtkWidget* dialog, int anyAnswer);

// The virtual-key code of a GDK key value (0 for keys without one).
int QelVirtualKeyFromKeyval(unsigned int keyval);

// The layer above the window's drawing area that holds the controls taking
// typed text (edit and combo boxes): a fixed container whose children are
// placed in client coordinates; the area gets the clicks where no control
// lies, and while a control has the focus its keys go to it, not to the
// window's procedure. Made on first use; null without a display. Only the
// platform's control layer uses it.
GtkWidget* QelGetWindowControlLayer(HWND window);
// The window's drawing area (null for a headless or destroyed window); the
// accessibility layer parents its objects under the area's own.
GtkWidget* QelGetWindowDrawingArea(HWND window);
// The shown control of the window's control layer under the client point
// (the topmost); null when there is none.
GtkWidget* QelFindChildWindowAt(HWND window, POINT client);

// The drawing area of the window layer: a drawing area whose accessible
// object lists the nodes set for its window as its children (a plain
// drawing area has none).
GtkWidget* QelNewAccessibleDrawingArea();
// The X server's keyboard auto-repeat delay and interval in milliseconds;
// false on another display or without one.
bool QelGtkReadKeyboardRepeat(unsigned int* delay, unsigned int* interval);
// Whether the X server's input focus is on a window of this program (or on
// none, or follows the pointer); true on other displays.
bool QelGtkIsFocusInProgram();
// Whether a window manager on the window's screen activates windows asked
// to come forward (_NET_ACTIVE_WINDOW); true on other displays.
bool QelGtkWindowManagerActivates(GdkWindow* window);

// The toolkit that shows the interface layer on a display. The layer itself
// holds no window system: a program with windows installs a toolkit when it
// starts (the GTK back end, platform/ui/gtk), and the layer reaches it
// through this interface once the toolkit has opened the display. Without a
// toolkit, or without a display, the layer runs headless: the command-line
// tools and the print roads load no window system at all.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/paramdialog.h"
#include "platform/ui/printsheetdialog.h"
#include "platform/ui/threadsurface.h"

#include <memory>
#include <string>
#include <vector>

struct _cairo_surface; // cairo_surface_t
struct _GdkCursor;     // GdkCursor

class CQelAccessibleProxy;
class CQelTextControl;
class IQelAccessibleNode;
class IQelSystemClipboard;
struct QelFileFilter;
struct QelProgressPanel;
struct DEVMODEW;

namespace QelWindowLayer {
struct Window;
}

// The desktop theme's colours of the bars (see skinmanager.h), each kept
// where the theme names none.
struct QelThemeColors
{
    COLORREF background = 0;
    COLORREF foreground = 0;
    COLORREF selected = 0;
    COLORREF selectedText = 0;
    COLORREF insensitive = 0;
    bool hasInsensitive = false;
    COLORREF borders = 0;
    bool hasBorders = false;
    COLORREF base = 0;
};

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
    virtual bool RunColorDialog(HWND owner, const WCHAR* title, COLORREF initial, COLORREF* chosen) = 0;
    virtual int ShowPrinterSettingsDialog(HWND owner, const WCHAR* printerName, DEVMODEW* settings) = 0;

    // The progress panel (progresspanel.h) and the waiting events.
    virtual QelProgressPanel* CreateProgressPanel(const WCHAR* title, void (*onCancel)(void* data),
                                                  void* data) = 0;
    virtual void DestroyProgressPanel(QelProgressPanel* panel) = 0;
    virtual void ShowProgressPanel(QelProgressPanel* panel, bool show) = 0;
    virtual void SetProgressPanelText(QelProgressPanel* panel, const WCHAR* text) = 0;
    virtual void SetProgressPanelPosition(QelProgressPanel* panel, int position) = 0;
    virtual void PumpEvents() = 0;

    // Text controls (textcontrol.h): the widget of a control, made on its
    // host's control layer, and what the control's calls change in it (only
    // called for a control with a widget, except the first).
    virtual void MakeTextControlWidget(CQelTextControl& control) = 0;
    virtual void DropTextControlWidget(CQelTextControl& control) = 0;
    virtual void PlaceTextControlWidget(CQelTextControl& control) = 0;
    virtual void PushTextControlText(CQelTextControl& control) = 0;
    virtual void PushTextControlList(CQelTextControl& control) = 0;
    virtual void EnableTextControlWidget(CQelTextControl& control) = 0;
    virtual void SetTextControlReadOnly(CQelTextControl& control) = 0;
    virtual void SetTextControlScrollBar(CQelTextControl& control) = 0;
    virtual void SetTextControlBackground(CQelTextControl& control) = 0;
    virtual void SetTextControlSelection(CQelTextControl& control) = 0;
    virtual void GetTextControlSelection(const CQelTextControl& control, int* start, int* end) = 0;
    virtual void InsertTextControlEntry(CQelTextControl& control, int index) = 0;
    virtual void RemoveTextControlEntry(CQelTextControl& control, int index) = 0;
    virtual void SetTextControlActive(CQelTextControl& control) = 0;
    virtual bool IsTextControlDroppedDown(const CQelTextControl& control) = 0;
    virtual void FocusTextControl(CQelTextControl& control) = 0;
    // The widget's own clipboard operation: 0 cut, 1 copy, 2 paste.
    virtual void TextControlClipboard(CQelTextControl& control, int kind) = 0;
    // The screen's resolution in dots per inch (not positive when unknown).
    virtual double GetScreenDpi() = 0;

    // Accessibility (accessible.h): the ATK objects of a proxy's node and
    // of its simple children, and the nodes a window's drawing area lists.
    virtual void* NewAccessibleObject(IQelAccessibleNode* node, CQelAccessibleProxy* proxy) = 0;
    // Null once the parent's node is detached.
    virtual void* NewAccessibleChild(void* parent, int child) = 0;
    virtual void DetachAccessibleObject(void* object) = 0;
    virtual void SetAccessibleParent(void* object, void* parent) = 0;
    // Tells the accessibility bus that the object took the focus.
    virtual void NotifyAccessibleFocus(void* object) = 0;
    virtual void* GetWindowAccessible(HWND window) = 0;
    virtual void* RefChildWindowAccessible(HWND window, POINT client) = 0;
    virtual bool SetWindowAccessibleChildren(HWND window,
                                             const std::vector<IQelAccessibleNode*>& children) = 0;

    // The file dialog (filedialog.h), the recent documents, and the print
    // dialog with the program's page (printsheetdialog.h).
    virtual bool RunFileDialog(HWND owner, const QelFileDialogRequest& request,
                               QelFileDialogAnswer& answer) = 0;
    virtual void AddRecentDocument(const std::u16string& path) = 0;
    virtual int ShowPrintSheetDialog(HWND owner, const std::u16string& pageTitle,
                                     const std::u16string (&colorNames)[3], QelPrintSheetFields& fields,
                                     const QelPrintSheetHooks& hooks) = 0;

    // The desktop's clipboard behind the process's clipboard (one bridge for
    // the life of the process).
    virtual IQelSystemClipboard* DesktopClipboard() = 0;

    // The desktop theme: its colours (those it names; false without a
    // display) and its interface font ("Sans 9"; empty without a display).
    virtual bool ReadThemeColors(QelThemeColors& colors) = 0;
    virtual std::string GetUiFontName() = 0;

    // Parameter dialogs (paramdialog.h): the dialog's widgets (its view)
    // and what the dialog's calls change in them (only called for a dialog
    // with a view, except the first two).
    virtual void MakeParamDialogView(CQelParamDialogEx& dialog) = 0;
    // A page of the sheet's tab control; false when the sheet has no such tab.
    virtual bool MakeParamDialogPage(CQelParamDialogEx& dialog, CQelParamDialogEx& sheet, int tabsId,
                                     int tabIndex) = 0;
    // Shows the dialog modal and runs until it ends.
    virtual void RunParamDialogModal(CQelParamDialogEx& dialog) = 0;
    // Ends the modal run; false when none runs.
    virtual bool QuitParamDialogLoop(CQelParamDialogEx& dialog) = 0;
    virtual void DropParamDialogView(CQelParamDialogEx& dialog) = 0;
    virtual void DeleteParamDialogView(CQelParamDialogEx::View* view) = 0;
    virtual void ShowParamDialogView(CQelParamDialogEx& dialog, bool show) = 0;
    virtual void CenterParamDialog(CQelParamDialogEx& dialog) = 0;
    virtual void SetParamDialogTitle(CQelParamDialogEx& dialog) = 0;
    virtual void EnableParamDialog(CQelParamDialogEx& dialog) = 0;
    virtual void ShowParamDialogControl(CQelParamDialogEx& dialog,
                                        const CQelParamDialogEx::Control& control) = 0;
    virtual void FocusParamDialogControl(CQelParamDialogEx& dialog, int id) = 0;
    virtual void SetParamDialogColumns(CQelParamDialogEx& dialog,
                                       const CQelParamDialogEx::Control& control) = 0;
    virtual void AddParamDialogTab(CQelParamDialogEx& dialog, int id, const std::u16string& title) = 0;
    virtual void RemoveParamDialogTab(CQelParamDialogEx& dialog, int id, int index) = 0;
    // The one-line input box: IDOK with the text, or IDCANCEL.
    virtual int RunSimpleInput(const std::u16string& title, const std::u16string& prompt,
                               std::u16string& text) = 0;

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
    // The icon every window of the program shows from now on (title bar,
    // task bar), from pictures of several sizes; false when none can be read.
    virtual bool SetDefaultWindowIcons(const std::vector<std::string>& pngFiles) = 0;
    virtual void Resize(QelWindowLayer::Window* w, int width, int height) = 0;
    // The smallest client size the user may give the window.
    virtual void SetMinClientSize(QelWindowLayer::Window* w, int width, int height) = 0;
    virtual void QueueDraw(QelWindowLayer::Window* w, const RECT* rect) = 0;
    virtual void MakeSplash(QelWindowLayer::Window* w, int x, int y) = 0;
    virtual void Place(QelWindowLayer::Window* w, const RECT& rect) = 0;
    virtual void SetScreenRect(QelWindowLayer::Window* w, int width, int height) = 0;
    // The area's origin on the screen; false when it has none yet.
    virtual bool GetAreaOrigin(QelWindowLayer::Window* w, int* x, int* y) = 0;
    virtual bool SetShape(QelWindowLayer::Window* w, _cairo_surface* mask) = 0;
    // The window system's resize drag of the window by an edge (a hit code
    // of window.h) from the screen point; false when it cannot start one.
    virtual bool BeginResizeDrag(QelWindowLayer::Window* w, int edge, int x, int y) = 0;
    virtual void SetTooltip(QelWindowLayer::Window* w, const std::string& text, const RECT* area,
                            const RECT* anchor) = 0;
    virtual void SetMotionCompression(QelWindowLayer::Window* w, bool compress) = 0;
    // Display-wide: any window, with or without widgets.
    virtual bool GetMonitorAreaFromPoint(int x, int y, RECT* area) = 0;
    virtual bool GetCursorScreenPos(POINT* point) = 0;
    virtual bool IsDialogShown() = 0;
    virtual void ProcessPendingEvents() = 0;
    // Answers the window system's liveness questions only (window.h's
    // QelProcessHungAppMessage).
    virtual void AnswerLivenessQuestions() = 0;
    virtual UINT GetMenuShowDelay() = 0;
    // The keyboard's auto-repeat delay and interval in milliseconds; false
    // when the display gives none.
    virtual bool GetKeyboardRepeat(UINT* delay, UINT* interval) = 0;
    // Whether the keyboard focus is on one of the program's windows (or
    // follows the pointer); true when the display cannot tell.
    virtual bool IsFocusInProgram() = 0;
    virtual void GrabPointer(QelWindowLayer::Window* w) = 0;
    virtual void UngrabPointer() = 0;
    // Pointer shapes over a window's area (a null cursor: none shows), the
    // default shape back, and a picture cursor's made shape freed.
    virtual void SetAreaCursor(QelWindowLayer::Window* w, HCURSOR cursor) = 0;
    virtual void ResetAreaCursor(QelWindowLayer::Window* w) = 0;
    virtual void FreeCursor(_GdkCursor* made) = 0;
    virtual bool GetCursorClientPos(QelWindowLayer::Window* w, POINT* point) = 0;
    virtual bool SetCursorClientPos(QelWindowLayer::Window* w, POINT point) = 0;

    // A surface a worker thread paints over the window's client area
    // (threadsurface.h); null when the display offers none.
    virtual std::unique_ptr<IQelThreadSurface> OpenThreadSurface(HWND window) = 0;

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

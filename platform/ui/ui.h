// The user interface layer: message boxes, the list of monitors and the
// printer settings dialog, shown on a display by the toolkit the window
// program installs (toolkit.h; GTK 3).
//
// Without a display (no toolkit is installed, no display can be opened,
// QEL_HEADLESS=1 is set, or the program asked for it) nothing is shown: a
// message box logs its text to standard error and answers its default
// button, the printer settings dialog answers Cancel, and the monitors are
// the ones a test set (none otherwise).
#pragma once

#include "platform/base/wintypes.h"

#include <string>
#include <vector>

// Whether the interface runs without a display. The first call decides from
// the environment and by trying to open the display.
bool QelUiIsHeadless();
// Forces the headless mode on (for tests and command-line printing) or lets
// the display decide again.
void QelUiSetHeadless(bool headless);
// Whether GTK was started in this process (it then holds cairo and
// fontconfig objects until the process ends).
bool QelUiToolkitStarted();

// Message box types and answers.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The answer of the type's default button (MB_DEFBUTTONn), which a headless
// message box gives.
int QelDefaultMessageBoxAnswer(UINT type);
// Shows a modal message box and returns the button pressed (closing it
// answers Cancel where there is one, else the default button). A null
// caption shows the program's name. Button labels may follow the text, each
// after a tab ("text\tFirst\tSecond"), in the order of the type's buttons;
// the headless log shows the text alone. The owner is accepted for the callers'
// sake; the box is not attached to it.
int QelMessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);
// The caption of message boxes shown without one (null: the program's name).
void SetQelMessageBoxCaption(const WCHAR* caption);
// The texts of the message boxes answered headless so far, each once (what
// tests tell message boxes apart from other lines on standard error by).
std::vector<std::string> QelHeadlessMessageBoxTexts();

// Monitors.
QEL_DECLARE_HANDLE(HMONITOR);
constexpr DWORD MONITORINFOF_PRIMARY = 1;
constexpr int CCHDEVICENAME = 32;

struct MONITORINFO
{
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
struct MONITORINFOEXW : MONITORINFO
{
    WCHAR szDevice[CCHDEVICENAME];
};
static_assert(sizeof(MONITORINFOEXW) == 104);

using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);
// Calls the procedure for every monitor (in the display's order) until it
// returns FALSE. The device context and clip rectangle must be null.
[[nodiscard]] BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data);
// Fills a MONITORINFO (cbSize 40) or MONITORINFOEXW (cbSize 104).
[[nodiscard]] BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
// The monitors a headless interface reports (work area = area), the first one
// primary.
void QelUiSetHeadlessMonitors(const std::vector<RECT>& monitors);
// The pointer's screen position a headless interface reports; unknown (as
// without a display) unless set, and again once set with known false.
void QelUiSetHeadlessPointer(bool known, POINT screen = {});
bool QelUiGetHeadlessPointer(POINT* screen);

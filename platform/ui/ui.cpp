/*
 * Answers whether the program has a display and sends message boxes and monitor queries either to
 * the installed toolkit or to values kept here for headless runs. The decision is made at the
 * first question, in QelUiIsHeadless, and cached until QelUiSetHeadless changes it, so the toolkit
 * has to be installed before anything asks. All the state is guarded by g_lock, which is not
 * recursive: functions call QelUiIsHeadless before they lock, and let go before they call anything
 * that locks again.
 */
#include "platform/ui/ui.h"

#include "platform/base/convert.h"
#include "platform/ui/toolkit.h"
#include "platform/win/window.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex g_lock;
std::vector<std::string> g_headlessTexts;
// Otherwise 1 without a display and 0 with one. Putting it back to -1 makes the next question run
// decideHeadless again.
int g_headless = -1; // -1: not decided yet
bool g_toolkitStarted = false;
IQelUiToolkit* g_toolkit = nullptr;
std::vector<RECT> g_headlessMonitors;
bool g_headlessPointerKnown = false;
POINT g_headlessPointer{};
std::string g_defaultCaption = "Pellimore Viewer";

// Runs with g_lock held by QelUiIsHeadless, so the toolkit's Open must not call back into a
// function here that locks.
bool decideHeadless()
{
    const char* env = std::getenv("QEL_HEADLESS");
    // An empty value and "0" count as not set and go on to try the display; any other value means
    // headless.
    if (env && std::strcmp(env, "0") != 0 && *env) return true;
    // Without a toolkit there is no display to open.
    if (!g_toolkit || !g_toolkit->Open()) return true;
    g_toolkitStarted = true;
    return false;
}

// The answers of a box type in the order of its buttons. Entries from count on are padding and
// must not be given as an answer.
struct ButtonSet
{
    int answers[3];
    int count;
};

ButtonSet buttonsOf(UINT type)
{
    // The mask strips the icon and default button bits: 0x124 & 0xF is 4, a Yes/No box. Unknown
    // types get a single OK.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, IDCANCEL, 0}, 2};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, IDRETRY, IDIGNORE}, 3};
    case MB_YESNOCANCEL:
        return {{IDYES, IDNO, IDCANCEL}, 3};
    case MB_YESNO:
        return {{IDYES, IDNO, 0}, 2};
    case MB_RETRYCANCEL:
        return {{IDRETRY, IDCANCEL, 0}, 2};
    default:
        return {{IDOK, 0, 0}, 1};
    }
}

} // namespace

void QelInstallUiToolkit(IQelUiToolkit* toolkit)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_toolkit = toolkit;
}

// Null whenever the interface is headless, even with a toolkit installed, so a caller can use the
// null test as its display test. The two calls lock one after the other, never nested.
IQelUiToolkit* QelUiToolkit()
{
    return QelUiIsHeadless() ? nullptr : QelUiWidgetToolkit();
}

IQelUiToolkit* QelUiWidgetToolkit()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_toolkit;
}

bool QelUiIsHeadless()
{
    std::lock_guard<std::mutex> g(g_lock);
    // Decided under the lock, so two threads asking first cannot both open the toolkit.
    if (g_headless < 0) g_headless = decideHeadless() ? 1 : 0;
    return g_headless == 1;
}

bool QelUiToolkitStarted()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_toolkitStarted;
}

void QelUiSetHeadless(bool headless)
{
    std::lock_guard<std::mutex> g(g_lock);
    // False does not force a display: the next question reads the environment and tries to open
    // the display again.
    g_headless = headless ? 1 : -1;
}

void SetQelMessageBoxCaption(const WCHAR* caption)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_defaultCaption = caption && *caption ? QelUtf16ToUtf8(caption) : std::string("Pellimore Viewer");
}

int QelDefaultMessageBoxAnswer(UINT type)
{
    const ButtonSet set = buttonsOf(type);
    // MB_YESNOCANCEL with MB_DEFBUTTON2 is 0x103: masked and shifted it gives 1, and answers[1] is
    // IDNO. An index past the last button falls back to the first.
    const int index = int((type & MB_DEFMASK) >> 8);
    return set.answers[index < set.count ? index : 0];
}

std::vector<std::string> QelHeadlessMessageBoxTexts()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_headlessTexts;
}

int QelMessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type)
{
    // Button labels may follow the text, each after a tab.
    std::string body = QelUtf16ToUtf8(text ? text : u"");
    std::vector<std::string> labels;
    // Each pass cuts out one label and puts the remainder back with its leading tab. "Text\tA\tB"
    // gives label A and body "Text\tB", then label B and body "Text", where no tab is left.
    for (size_t tab = body.find('\t'); tab != std::string::npos; tab = body.find('\t')) {
        std::string rest = body.substr(tab + 1);
        body.erase(tab);
        const size_t next = rest.find('\t');
        labels.push_back(rest.substr(0, next));
        body += next == std::string::npos ? std::string() : rest.substr(next);
    }
    std::string title;
    if (caption) {
        title = QelUtf16ToUtf8(caption);
    } else {
        std::lock_guard<std::mutex> g(g_lock);
        title = g_defaultCaption;
    }
    if (QelUiIsHeadless()) {
        // Without a display the message goes to standard error as it is,
        // and the box's default answer stands.
        std::fprintf(stderr, "%s\n", body.c_str());
        {
            std::lock_guard<std::mutex> g(g_lock);
            if (std::find(g_headlessTexts.begin(), g_headlessTexts.end(), body) == g_headlessTexts.end())
                g_headlessTexts.push_back(body);
        }
        return QelDefaultMessageBoxAnswer(type);
    }
    const ButtonSet set = buttonsOf(type);
    // The owner takes no input while the box stands, and hears of it.
    const bool ownerWasDisabled = owner && ::EnableWindow(owner, FALSE);
    const int response =
        QelUiWidgetToolkit()->RunMessageBox(body, title, labels, set.answers, set.count, type);
    // An owner that was disabled already stays so, since whoever disabled it still counts on that.
    if (owner && !ownerWasDisabled) ::EnableWindow(owner, TRUE);
    if (response > 0) return response;
    // Closed without a button: Cancel where there is one.
    for (int i = 0; i < set.count; ++i)
        if (set.answers[i] == IDCANCEL) return IDCANCEL;
    return QelDefaultMessageBoxAnswer(type);
}

void QelUiSetHeadlessMonitors(const std::vector<RECT>& monitors)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_headlessMonitors = monitors;
}

void QelUiSetHeadlessPointer(bool known, POINT screen)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_headlessPointerKnown = known;
    g_headlessPointer = screen;
}

bool QelUiGetHeadlessPointer(POINT* screen)
{
    std::lock_guard<std::mutex> g(g_lock);
    if (!screen || !g_headlessPointerKnown) return false;
    *screen = g_headlessPointer;
    return true;
}

BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data)
{
    if (dc || clip || !proc) return FALSE;
    int count = 0;
    std::vector<RECT> areas;
    if (QelUiIsHeadless()) {
        // The lock ends with this block, because GetMonitorInfoW takes it again for each monitor
        // below.
        std::lock_guard<std::mutex> g(g_lock);
        areas = g_headlessMonitors;
        count = int(areas.size());
    } else {
        count = QelUiWidgetToolkit()->MonitorCount();
    }
    for (int i = 0; i < count; ++i) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // One more than the index, so that the first monitor's handle is not null; GetMonitorInfoW
        // takes the one off again.
        HMONITOR handle = reinterpret_cast<HMONITOR>(intptr_t(i) + 1);
        if (!GetMonitorInfoW(handle, &info)) continue;
        if (!proc(handle, nullptr, &info.rcMonitor, data)) break;
    }
    return TRUE;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    // The caller must set cbSize first: it alone tells which of the two structures the pointer
    // leads to, and the cast below relies on it.
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW)))
        return FALSE;
    const intptr_t index = reinterpret_cast<intptr_t>(monitor) - 1;
    RECT area{}, work{};
    bool primary = index == 0;
    if (QelUiIsHeadless()) {
        std::lock_guard<std::mutex> g(g_lock);
        if (index < 0 || index >= intptr_t(g_headlessMonitors.size())) return FALSE;
        area = work = g_headlessMonitors[size_t(index)];
    } else {
        if (index < 0 || index > INT_MAX ||
            !QelUiWidgetToolkit()->GetMonitor(int(index), &area, &work, &primary))
            return FALSE;
    }
    info->rcMonitor = area;
    info->rcWork = work;
    info->dwFlags = primary ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(MONITORINFOEXW)) {
        auto* ex = static_cast<MONITORINFOEXW*>(info);
        const std::u16string name = u"\\\\.\\DISPLAY" + QelUtf8ToUtf16(std::to_string(index + 1));
        std::fill(std::begin(ex->szDevice), std::end(ex->szDevice), 0);
        // At most 31 characters are copied, so the zero fill always leaves a terminator. Index 0
        // becomes \\.\DISPLAY1.
        std::copy(name.begin(), name.begin() + long(std::min<size_t>(name.size(), CCHDEVICENAME - 1)),
                  ex->szDevice);
    }
    return TRUE;
}

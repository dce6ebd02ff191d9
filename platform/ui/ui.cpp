#include "platform/ui/ui.h"

#include "platform/base/convert.h"
#include "platform/base/log.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex g_lock;
int g_headless = -1; // -1: not decided yet
bool g_toolkitStarted = false;
std::vector<RECT> g_headlessMonitors;
std::string g_defaultCaption = "Pellimore Viewer";

bool decideHeadless()
{
    const char* env = std::getenv("QEL_HEADLESS");
    if (env && std::strcmp(env, "0") != 0 && *env) return true;
    // Everything is drawn with cairo into image surfaces, never with OpenGL:
    // the toolkit is kept from loading and probing the GL drivers when it
    // opens the display, which took half of its start-up (a setting the
    // user made is kept).
    g_setenv("GDK_GL", "disable", FALSE);
    // gtk_init_check opens the default display; it fails without one. A
    // display that is named but cannot be opened is said, or the program
    // would run on without a window and nobody would know why.
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = std::getenv("DISPLAY");
        if (display && *display)
            QelLogWarning(std::string("the display ") + display + " cannot be opened: no windows are shown");
        return true;
    }
    g_toolkitStarted = true;
    return false;
}

struct ButtonSet
{
    int answers[3];
    int count;
};

ButtonSet buttonsOf(UINT type)
{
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

const char* labelOf(int answer)
{
    switch (answer) {
    case IDOK:
        return "_OK";
    case IDCANCEL:
        return "_Cancel";
    case IDABORT:
        return "_Abort";
    case IDRETRY:
        return "_Retry";
    case IDIGNORE:
        return "_Ignore";
    case IDYES:
        return "_Yes";
    case IDNO:
        return "_No";
    default:
        return "";
    }
}

GdkMonitor* monitorAt(HMONITOR handle)
{
    GdkDisplay* display = gdk_display_get_default();
    const intptr_t index = reinterpret_cast<intptr_t>(handle) - 1;
    if (!display || index < 0 || index >= gdk_display_get_n_monitors(display)) return nullptr;
    return gdk_display_get_monitor(display, int(index));
}

} // namespace

bool QelUiIsHeadless()
{
    std::lock_guard<std::mutex> g(g_lock);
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
    const int index = int((type & MB_DEFMASK) >> 8);
    return set.answers[index < set.count ? index : 0];
}

int QelMessageBox(HWND, const WCHAR* text, const WCHAR* caption, UINT type)
{
    // Button labels may follow the text, each after a tab.
    std::string body = QelUtf16ToUtf8(text ? text : u"");
    std::vector<std::string> labels;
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
        const int answer = QelDefaultMessageBoxAnswer(type);
        std::fprintf(stderr, "message box (answered %d): %s: %s\n", answer, title.c_str(), body.c_str());
        return answer;
    }
    GtkMessageType kind = GTK_MESSAGE_OTHER;
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        kind = GTK_MESSAGE_ERROR;
        break;
    case MB_ICONQUESTION:
        kind = GTK_MESSAGE_QUESTION;
        break;
    case MB_ICONWARNING:
        kind = GTK_MESSAGE_WARNING;
        break;
    case MB_ICONINFORMATION:
        kind = GTK_MESSAGE_INFO;
        break;
    default:
        break;
    }
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s", body.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    const ButtonSet set = buttonsOf(type);
    for (int i = 0; i < set.count; ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog),
                              size_t(i) < labels.size() ? labels[size_t(i)].c_str() : labelOf(set.answers[i]),
                              set.answers[i]);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), QelDefaultMessageBoxAnswer(type));
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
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

BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data)
{
    if (dc || clip || !proc) return FALSE;
    int count = 0;
    std::vector<RECT> areas;
    if (QelUiIsHeadless()) {
        std::lock_guard<std::mutex> g(g_lock);
        areas = g_headlessMonitors;
        count = int(areas.size());
    } else if (GdkDisplay* display = gdk_display_get_default()) {
        count = gdk_display_get_n_monitors(display);
    }
    for (int i = 0; i < count; ++i) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        HMONITOR handle = reinterpret_cast<HMONITOR>(intptr_t(i) + 1);
        if (!GetMonitorInfoW(handle, &info)) continue;
        if (!proc(handle, nullptr, &info.rcMonitor, data)) break;
    }
    return TRUE;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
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
        GdkMonitor* m = monitorAt(monitor);
        if (!m) return FALSE;
        GdkRectangle g, w;
        gdk_monitor_get_geometry(m, &g);
        gdk_monitor_get_workarea(m, &w);
        area = {g.x, g.y, g.x + g.width, g.y + g.height};
        work = {w.x, w.y, w.x + w.width, w.y + w.height};
        primary = gdk_monitor_is_primary(m);
    }
    info->rcMonitor = area;
    info->rcWork = work;
    info->dwFlags = primary ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(MONITORINFOEXW)) {
        auto* ex = static_cast<MONITORINFOEXW*>(info);
        const std::u16string name = u"\\\\.\\DISPLAY" + QelUtf8ToUtf16(std::to_string(index + 1));
        std::fill(std::begin(ex->szDevice), std::end(ex->szDevice), 0);
        std::copy(name.begin(), name.begin() + long(std::min<size_t>(name.size(), CCHDEVICENAME - 1)),
                  ex->szDevice);
    }
    return TRUE;
}

#include "platform/ui/gtk/gtktoolkit.h"

#include "platform/base/log.h"
#include "platform/base/nodestructor.h"
#include "platform/ui/gtk/gtkui.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowlayer.h"
#include "platform/win/message.h"

#include <vector>

#include <cstdlib>
#include <string>

namespace {

// The desktop's theme changed: every window hears it as a change of the
// system colours.
void OnThemeChanged(GObject*, GParamSpec*, gpointer)
{
    using namespace QelWindowLayer;
    std::vector<HWND> windows;
    for (const auto& entry : Windows())
        if (entry.second && entry.second->window && !entry.second->menuPopup)
            windows.push_back(Handle(entry.second.get()));
    for (HWND window : windows)
        if (Window* w = Find(window); w && !w->destroying) Route(w, WM_SYSCOLORCHANGE, 0, 0);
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

GdkMonitor* monitorAt(int index)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || index < 0 || index >= gdk_display_get_n_monitors(display)) return nullptr;
    return gdk_display_get_monitor(display, index);
}

} // namespace

// A message box laid out as the desktop's other dialogs: the text and the
// buttons kept off the window's edges, the buttons at their own width at
// the right, a little apart (the toolkit's message box would stretch them
// edge to edge as one bar under text that starts at the title bar).
void QelLayOutDialogButtons(GtkWidget* dialog, int anyAnswer)
{
    static GtkCssProvider* const look = [] {
        GtkCssProvider* made = gtk_css_provider_new();
        gtk_css_provider_load_from_data(
            made,
            "messagedialog .dialog-action-area button, .qel-laid-out .dialog-action-area button {"
            " border-radius: 4px; border-style: solid; padding: 4px 16px;"
            " min-width: 64px; }",
            -1, nullptr);
        return made;
    }();
    if (GdkScreen* screen = gtk_widget_get_screen(dialog))
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(look),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_style_context_add_class(gtk_widget_get_style_context(dialog), "qel-laid-out");
    gtk_container_set_border_width(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), 12);
    // The text wraps within its line width, also inside a long word (a file
    // name with its folders has no blanks): the box keeps to the screen.
    if (GtkWidget* message = GTK_IS_MESSAGE_DIALOG(dialog)
                                 ? gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))
                                 : nullptr) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(message));
        for (GList* child = children; child; child = child->next)
            if (GTK_IS_LABEL(child->data)) {
                gtk_label_set_line_wrap(GTK_LABEL(child->data), TRUE);
                gtk_label_set_line_wrap_mode(GTK_LABEL(child->data), PANGO_WRAP_WORD_CHAR);
            }
        g_list_free(children);
    }
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), anyAnswer);
    GtkWidget* area = button ? gtk_widget_get_parent(button) : nullptr;
    if (area && GTK_IS_BUTTON_BOX(area)) {
        gtk_button_box_set_layout(GTK_BUTTON_BOX(area), GTK_BUTTONBOX_END);
        gtk_box_set_spacing(GTK_BOX(area), 6);
        gtk_widget_set_margin_top(area, 6);
    }
}

std::string QelGtkMnemonicLabel(const std::string& label)
{
    std::string out;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size() && label[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (label[i] == '&') {
            out += '_';
        } else if (label[i] == '_') {
            out += "__";
        } else {
            out += label[i];
        }
    }
    return out;
}

void QelInstallGtkUi()
{
    // The toolkit lives as long as the process: windows may still be open
    // when it ends.
    static QelNoDestructor<CQelGtkToolkit> toolkit;
    QelInstallUiToolkit(&*toolkit);
}

bool CQelGtkToolkit::Open()
{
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
        return false;
    }
    if (GtkSettings* settings = gtk_settings_get_default())
        g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(OnThemeChanged), nullptr);
    return true;
}

int CQelGtkToolkit::RunMessageBox(const std::string& body, const std::string& title,
                                  const std::vector<std::string>& labels, const int* answers, int count,
                                  UINT type)
{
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
    for (int i = 0; i < count; ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog),
                              size_t(i) < labels.size() ? QelGtkMnemonicLabel(labels[size_t(i)]).c_str()
                                                        : labelOf(answers[i]),
                              answers[i]);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), QelDefaultMessageBoxAnswer(type));
    QelLayOutDialogButtons(dialog, count > 0 ? answers[0] : 0);
    QelAttachDialog(dialog, nullptr);
    QelPresentDialog(dialog);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return response;
}

int CQelGtkToolkit::MonitorCount()
{
    GdkDisplay* display = gdk_display_get_default();
    return display ? gdk_display_get_n_monitors(display) : 0;
}

bool CQelGtkToolkit::GetMonitor(int index, RECT* area, RECT* work, bool* primary)
{
    GdkMonitor* m = monitorAt(index);
    if (!m) return false;
    GdkRectangle g, w;
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &w);
    *area = {g.x, g.y, g.x + g.width, g.y + g.height};
    *work = {w.x, w.y, w.x + w.width, w.y + w.height};
    *primary = gdk_monitor_is_primary(m);
    return true;
}

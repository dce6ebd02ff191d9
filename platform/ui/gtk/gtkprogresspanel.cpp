// The progress panel on GTK: a small window of its own.
#include "platform/base/convert.h"
#include "platform/ui/gtk/gtktoolkit.h"
#include "platform/ui/progresspanel.h"
#include "platform/ui/ui.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <new>

// Builds a small modal window with a line of text, a bar and a Cancel button, and keeps it drawn
// while the work runs. Creation fills the struct and hands it over without showing the window; the
// later calls change a widget and then pump the waiting events so that the change reaches the
// screen. Clicks are dispatched from such a pump too, so the cancel callback can run inside a text
// or position update. Both signal handlers hold the struct's raw address, so it has to outlive the
// window.
struct QelProgressPanel
{
    GtkWidget* window = nullptr;
    GtkWidget* label = nullptr;
    GtkWidget* bar = nullptr;
    QelProgressCancelFn onCancel = nullptr;
    void* data = nullptr;
};

namespace QelProgressPanelImpl {

void cancelled(QelProgressPanel* panel)
{
    if (panel->onCancel) panel->onCancel(panel->data);
}

void onClicked(GtkButton*, gpointer panel)
{
    cancelled(static_cast<QelProgressPanel*>(panel));
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer panel)
{
    cancelled(static_cast<QelProgressPanel*>(panel));
    // TRUE keeps GTK from its default answer to a close request, destroying the window, which
    // would leave the panel with dangling widget pointers.
    return TRUE; // the owner destroys the panel
}

} // namespace QelProgressPanelImpl

using namespace QelProgressPanelImpl;

QelProgressPanel* CQelGtkToolkit::CreateProgressPanel(const WCHAR* title, QelProgressCancelFn onCancel,
                                                      void* data)
{
    std::unique_ptr<QelProgressPanel> panel(new (std::nothrow) QelProgressPanel);
    if (!panel) return nullptr;
    panel->onCancel = onCancel;
    panel->data = data;
    panel->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(panel->window), QelUtf16ToUtf8(title ? title : u"").c_str());
    gtk_window_set_position(GTK_WINDOW(panel->window), GTK_WIN_POS_CENTER);
    // Over the window that started the work, which takes no input while the
    // work runs: the events dispatched meanwhile only keep it drawn.
    QelAttachDialog(panel->window, nullptr);
    gtk_window_set_modal(GTK_WINDOW(panel->window), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(panel->window), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(panel->window), GDK_WINDOW_TYPE_HINT_DIALOG);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    panel->label = gtk_label_new("");
    gtk_widget_set_halign(panel->label, GTK_ALIGN_START);
    panel->bar = gtk_progress_bar_new();
    gtk_widget_set_size_request(panel->bar, 280, -1);
    GtkWidget* cancel = gtk_button_new_with_mnemonic("_Cancel");
    gtk_widget_set_halign(cancel, GTK_ALIGN_END);
    gtk_box_pack_start(GTK_BOX(box), panel->label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), panel->bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), cancel, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(panel->window), box);
    g_signal_connect(cancel, "clicked", G_CALLBACK(onClicked), panel.get());
    g_signal_connect(panel->window, "delete-event", G_CALLBACK(onDelete), panel.get());
    // The caller owns the panel from here (QelDestroyProgressPanel).
    return panel.release();
}

void CQelGtkToolkit::DestroyProgressPanel(QelProgressPanel* panel)
{
    // The window goes first: its children and signal handlers go with it, so no click can arrive
    // with a deleted panel. The pump afterwards no longer touches the panel.
    gtk_widget_destroy(panel->window);
    delete panel;
    QelPumpUiEvents();
}

void CQelGtkToolkit::ShowProgressPanel(QelProgressPanel* panel, bool show)
{
    // The label, bar and button are not shown one by one at creation, so show_all is needed here.
    if (show)
        gtk_widget_show_all(panel->window);
    else
        gtk_widget_hide(panel->window);
    QelPumpUiEvents();
}

void CQelGtkToolkit::SetProgressPanelText(QelProgressPanel* panel, const WCHAR* text)
{
    gtk_label_set_text(GTK_LABEL(panel->label), QelUtf16ToUtf8(text ? text : u"").c_str());
    QelPumpUiEvents();
}

void CQelGtkToolkit::SetProgressPanelPosition(QelProgressPanel* panel, int position)
{
    // The position is a percentage: 45 becomes 0.45 and 130 is held at 1.0. Dividing by 100.0
    // avoids an integer division, which would give 0 for each value below 100.
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(panel->bar), std::clamp(position, 0, 100) / 100.0);
    QelPumpUiEvents();
}

void CQelGtkToolkit::PumpEvents()
{
    // FALSE makes each iteration return instead of waiting, so the loop ends as soon as the queue
    // is empty.
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

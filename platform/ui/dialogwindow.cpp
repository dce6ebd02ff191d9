/*
 * Runs a modal GTK 3 dialog from a list of control records that exists with or without a window.
 * The Add calls fill the list; DoModal builds a widget for each record, runs a nested main loop
 * and takes the edit texts back before it destroys the widgets. Posted messages wait in a queue
 * that an idle callback empties while that loop runs. Controls have to be added before DoModal,
 * which builds widgets only at its start.
 */
#include "platform/ui/dialogwindow.h"

#include "platform/base/convert.h"
#include "platform/ui/ui.h"
#include "platform/win/message.h"

#include <gtk/gtk.h>

#include <deque>
#include <map>
#include <vector>

struct CQelDialogWindow::Impl
{
    struct Control
    {
        UINT id = 0;
        int kind = 0; // 0 text, 1 edit, 2 picture
        std::u16string text;
        // The most characters an edit box takes; 0 or less sets no limit.
        int limit = 0;
        int width = 0, height = 0;
        bool shown = true;
        // Set while DoModal has the window up; when null, the record's own values are the current
        // ones.
        GtkWidget* widget = nullptr;
    };
    struct Posted
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    std::u16string title;
    bool withCancel = false;
    // Find hands out pointers into this vector, so a later Add call can leave them dangling.
    std::vector<Control> controls;
    std::deque<Posted> posted;
    GtkWidget* dialog = nullptr;
    guint idle = 0;
    // True while gtk_dialog_run is on; outside that time EndDialog does nothing and posted
    // messages just queue up.
    bool running = false;

    // The first record with the id wins, so a control added later under the same id is out of
    // reach. Null when no record has it.
    Control* Find(UINT id)
    {
        for (Control& control : controls)
            if (control.id == id) return &control;
        return nullptr;
    }
};

namespace QelDialogWindowImpl {

// What OnEditChanged needs to report an edit box: its dialog and its id.
struct PictureTag
{
    CQelDialogWindow* owner;
    UINT id;
};

void OnEditChanged(GtkEditable*, gpointer data)
{
    auto* tag = static_cast<PictureTag*>(data);
    tag->owner->ReportControlChanged(tag->id);
}

// Runs once per idle source: G_SOURCE_REMOVE makes GLib drop it.
gboolean DeliverLater(gpointer data)
{
    static_cast<CQelDialogWindow*>(data)->DeliverPostedMessages();
    return G_SOURCE_REMOVE;
}

// A picture control's painter: the dialog hands it in as a plain function.
struct DrawTarget
{
    CQelDialogWindow* owner;
    UINT id;
    void (*paint)(CQelDialogWindow*, UINT, _cairo*, int, int);
};

// Paints at the allocated size, which can be larger than the size requested in AddPicture. FALSE
// lets other draw handlers of the widget run too.
gboolean OnPictureDraw(GtkWidget* widget, cairo_t* cr, gpointer data)
{
    auto* target = static_cast<DrawTarget*>(data);
    target->paint(target->owner, target->id, cr, gtk_widget_get_allocated_width(widget),
                  gtk_widget_get_allocated_height(widget));
    return FALSE;
}

} // namespace QelDialogWindowImpl

CQelDialogWindow::CQelDialogWindow(HWND parent, std::u16string title, bool withCancel)
    : m_parent(parent), m_impl(std::make_unique<Impl>())
{
    m_impl->title = std::move(title);
    m_impl->withCancel = withCancel;
}

CQelDialogWindow::~CQelDialogWindow()
{
    // A source left in the main loop would call back into a destroyed dialog.
    if (m_impl->idle) g_source_remove(m_impl->idle);
}

void CQelDialogWindow::AddText(UINT id, const std::u16string& text)
{
    Impl::Control control;
    control.id = id;
    control.kind = 0;
    control.text = text;
    m_impl->controls.push_back(control);
}

void CQelDialogWindow::AddEdit(UINT id, const std::u16string& text, int limit)
{
    Impl::Control control;
    control.id = id;
    control.kind = 1;
    control.text = text;
    control.limit = limit;
    m_impl->controls.push_back(control);
}

void CQelDialogWindow::AddPicture(UINT id, int width, int height)
{
    Impl::Control control;
    control.id = id;
    control.kind = 2;
    control.width = width;
    control.height = height;
    m_impl->controls.push_back(control);
}

void CQelDialogWindow::SetControlText(UINT id, const std::u16string& text)
{
    Impl::Control* control = m_impl->Find(id);
    if (!control) return;
    control->text = text;
    if (!control->widget) return;
    const std::string utf8 = QelUtf16ToUtf8(text);
    if (control->kind == 0) gtk_label_set_text(GTK_LABEL(control->widget), utf8.c_str());
    // Changing the entry emits its changed signal, so OnDlgTmpItemCmdMsg can run before this
    // method returns.
    if (control->kind == 1) gtk_entry_set_text(GTK_ENTRY(control->widget), utf8.c_str());
}

std::u16string CQelDialogWindow::GetControlText(UINT id) const
{
    Impl::Control* control = m_impl->Find(id);
    if (!control) return {};
    // The user can type into an edit box, so its record is refreshed from the widget first. This
    // works in a const method because const covers the m_impl pointer, not what it points to.
    if (control->widget && control->kind == 1)
        control->text = QelUtf8ToUtf16(gtk_entry_get_text(GTK_ENTRY(control->widget)));
    return control->text;
}

void CQelDialogWindow::ShowControl(UINT id, bool shown)
{
    Impl::Control* control = m_impl->Find(id);
    if (!control) return;
    control->shown = shown;
    if (control->widget) gtk_widget_set_visible(control->widget, shown);
}

bool CQelDialogWindow::IsControlShown(UINT id) const
{
    const Impl::Control* control = m_impl->Find(id);
    return control && control->shown;
}

void CQelDialogWindow::PostDialogMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_impl->posted.push_back({message, wParam, lParam});
    if (m_impl->running && !m_impl->idle) m_impl->idle = g_idle_add(&QelDialogWindowImpl::DeliverLater, this);
}

void CQelDialogWindow::DeliverPostedMessages()
{
    m_impl->idle = 0;
    while (!m_impl->posted.empty()) {
        // Copied out and popped before the handlers run. A message that a handler posts joins the
        // end of the queue and is delivered in this same pass.
        const Impl::Posted posted = m_impl->posted.front();
        m_impl->posted.pop_front();
        if (PreTranslateMessage(posted.message, posted.wParam, posted.lParam)) continue;
        LRESULT result = 0;
        ProcessWindowMessage(posted.message, posted.wParam, posted.lParam, result);
    }
}

void CQelDialogWindow::ReportControlChanged(UINT id)
{
    // The id goes in the low word and the code in the high word: id 1001 (0x3E9) gives 0x103E9.
    // Ids above 0xFFFF lose their upper bits here.
    OnDlgTmpItemCmdMsg(WM_COMMAND, WPARAM(id & 0xFFFF) | WPARAM(kControlChanged) << 16, 0);
}

BOOL CQelDialogWindow::OnDlgTmpItemCmdMsg(UINT, WPARAM, LPARAM)
{
    return FALSE;
}

BOOL CQelDialogWindow::PreTranslateMessage(UINT, WPARAM, LPARAM)
{
    return FALSE;
}

BOOL CQelDialogWindow::ProcessWindowMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return FALSE;
}

void CQelDialogWindow::OnDrawPicture(UINT, _cairo*, int, int) {}

void CQelDialogWindow::EndDialog(INT_PTR result)
{
    // Only sends the response; DoModal maps it back once gtk_dialog_run returns, so a result other
    // than IDOK comes out as IDCANCEL.
    if (m_impl->dialog && m_impl->running)
        gtk_dialog_response(GTK_DIALOG(m_impl->dialog),
                            result == IDOK ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
}

INT_PTR CQelDialogWindow::DoModal()
{
    if (QelUiIsHeadless()) return IDCANCEL;
    GtkWidget* dialog = gtk_dialog_new();
    m_impl->dialog = dialog;
    gtk_window_set_title(GTK_WINDOW(dialog), QelUtf16ToUtf8(m_impl->title).c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    if (m_impl->withCancel) gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(area), 12);
    // The signal handlers hold raw pointers to these objects, so each is allocated on its own and
    // keeps its address as the vector grows. Both vectors outlive the widgets.
    std::vector<std::unique_ptr<QelDialogWindowImpl::PictureTag>> tags;
    std::vector<std::unique_ptr<QelDialogWindowImpl::DrawTarget>> targets;
    for (Impl::Control& control : m_impl->controls) {
        const std::string utf8 = QelUtf16ToUtf8(control.text);
        if (control.kind == 0) {
            control.widget = gtk_label_new(utf8.c_str());
            gtk_label_set_line_wrap(GTK_LABEL(control.widget), TRUE);
            gtk_label_set_xalign(GTK_LABEL(control.widget), 0.0f);
        } else if (control.kind == 1) {
            control.widget = gtk_entry_new();
            // Set before the text, so the starting text is held to the limit as well.
            if (control.limit > 0) gtk_entry_set_max_length(GTK_ENTRY(control.widget), control.limit);
            gtk_entry_set_text(GTK_ENTRY(control.widget), utf8.c_str());
            gtk_entry_set_activates_default(GTK_ENTRY(control.widget), TRUE);
            tags.push_back(std::make_unique<QelDialogWindowImpl::PictureTag>(
                QelDialogWindowImpl::PictureTag{this, control.id}));
            // Connected after the text is set, so the starting text is not reported as a change.
            g_signal_connect(control.widget, "changed", G_CALLBACK(QelDialogWindowImpl::OnEditChanged),
                             tags.back().get());
        } else {
            control.widget = gtk_drawing_area_new();
            gtk_widget_set_size_request(control.widget, control.width, control.height);
            // OnDrawPicture is protected; a lambda written inside a member function may call it,
            // while the free function OnPictureDraw may not.
            targets.push_back(
                std::make_unique<QelDialogWindowImpl::DrawTarget>(QelDialogWindowImpl::DrawTarget{
                    this, control.id, [](CQelDialogWindow* owner, UINT id, _cairo* cr, int w, int h) {
                        owner->OnDrawPicture(id, cr, w, h);
                    }}));
            g_signal_connect(control.widget, "draw", G_CALLBACK(QelDialogWindowImpl::OnPictureDraw),
                             targets.back().get());
        }
        gtk_box_pack_start(GTK_BOX(area), control.widget, FALSE, FALSE, 6);
    }
    gtk_widget_show_all(dialog);
    OnInitDialog();
    // gtk_widget_show_all made every control visible, so the recorded state is applied after it,
    // including what OnInitDialog changed.
    for (Impl::Control& control : m_impl->controls)
        gtk_widget_set_visible(control.widget, control.shown);
    m_impl->running = true;
    // Messages posted before the loop, in OnInitDialog for example, have no idle source yet.
    if (!m_impl->posted.empty() && !m_impl->idle)
        m_impl->idle = g_idle_add(&QelDialogWindowImpl::DeliverLater, this);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    // Closing the window gives another response code, which counts as IDCANCEL.
    const INT_PTR result = response == GTK_RESPONSE_OK ? IDOK : IDCANCEL;
    // The edit boxes' texts stay readable after the window goes.
    for (Impl::Control& control : m_impl->controls)
        if (control.kind == 1) control.text = QelUtf8ToUtf16(gtk_entry_get_text(GTK_ENTRY(control.widget)));
    m_impl->running = false;
    // The widgets still exist here, so an override can read the controls.
    OnEndDialog(result);
    // Messages not yet delivered stay queued for the next DoModal or DeliverPostedMessages.
    if (m_impl->idle) {
        g_source_remove(m_impl->idle);
        m_impl->idle = 0;
    }
    for (Impl::Control& control : m_impl->controls)
        control.widget = nullptr;
    gtk_widget_destroy(dialog);
    m_impl->dialog = nullptr;
    return result;
}

// The small modal dialogs on GTK: choosing files to open, typing a password.
#include "platform/base/convert.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gtk/gtktoolkit.h"
#include "platform/ui/ui.h"

#include <cstring>

namespace QelDialogsImpl {

// Connected to the password entry's "changed" signal, with the dialog itself as data. An empty
// entry makes OK insensitive, and because the entry activates the default response, Enter does
// nothing either until a character is typed.
void OnPasswordChanged(GtkEditable* editable, gpointer data)
{
    const gchar* text = gtk_entry_get_text(GTK_ENTRY(editable));
    gtk_dialog_set_response_sensitive(GTK_DIALOG(data), GTK_RESPONSE_OK, text && *text);
}

} // namespace QelDialogsImpl

// Picked paths are appended to chosen, and the result is whether that vector holds anything at the
// end, not which button was pressed.
bool CQelGtkToolkit::RunOpenFileDialog(HWND owner, const WCHAR* title,
                                       const std::vector<QelFileFilter>& filters,
                                       std::vector<std::u16string>& chosen)
{
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        QelUtf16ToUtf8(title ? title : u"Open").c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
        GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), TRUE);
    for (const QelFileFilter& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, QelUtf16ToUtf8(f.name).c_str());
        for (const std::u16string& pattern : f.patterns)
            gtk_file_filter_add_pattern(filter, QelUtf16ToUtf8(pattern).c_str());
        // The chooser takes over the new filter's floating reference, so nothing is released here.
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
    }
    QelAttachDialog(dialog, owner);
    QelPresentDialog(dialog);
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        // The list and its strings belong to the caller: each string is freed once converted, then
        // the list nodes.
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* it = files; it; it = it->next) {
            chosen.push_back(QelUtf8ToUtf16(static_cast<const char*>(it->data)));
            g_free(it->data);
        }
        g_slist_free(files);
    }
    gtk_widget_destroy(dialog);
    return !chosen.empty();
}

// The colour in *chosen is written on OK alone; after a cancel or a closed window it keeps its old
// value.
bool CQelGtkToolkit::RunColorDialog(HWND owner, const WCHAR* title, COLORREF initial, COLORREF* chosen)
{
    GtkWidget* dialog = gtk_color_chooser_dialog_new(
        QelUtf16ToUtf8(title && *title ? title : u"More Colors").c_str(), nullptr);
    GtkColorChooser* chooser = GTK_COLOR_CHOOSER(dialog);
    gtk_color_chooser_set_use_alpha(chooser, FALSE);
    // GDK channels run from 0.0 to 1.0, so a byte is divided by 255: 128 becomes about 0.502,
    // which the rounding below turns back into 128.
    const GdkRGBA start{GetRValue(initial) / 255.0, GetGValue(initial) / 255.0, GetBValue(initial) / 255.0,
                        1.0};
    gtk_color_chooser_set_rgba(chooser, &start);
    QelAttachDialog(dialog, owner);
    QelPresentDialog(dialog);
    bool confirmed = false;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        GdkRGBA color{};
        gtk_color_chooser_get_rgba(chooser, &color);
        // Clamps before converting, since a value just over the range would wrap in a BYTE: 1.01
        // would give 258, stored as 2. Inside the range, adding 0.5 rounds to the nearest step, so
        // 0.5 gives 128.
        const auto channel = [](double v) {
            return BYTE(v <= 0.0 ? 0 : v >= 1.0 ? 255 : int(v * 255.0 + 0.5));
        };
        *chosen = RGB(channel(color.red), channel(color.green), channel(color.blue));
        confirmed = true;
    }
    gtk_widget_destroy(dialog);
    return confirmed;
}

// Returns IDOK for a confirmed, non-empty password and IDCANCEL otherwise, closing the window
// included. On a cancel the caller's password string is left as it was.
int CQelGtkToolkit::RunPasswordDialog(HWND owner, const WCHAR* prompt, int maxLength,
                                      std::u16string& password)
{
    GtkWidget* dialog = gtk_dialog_new_with_buttons("Password", nullptr, GTK_DIALOG_MODAL, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    GtkWidget* label = gtk_label_new(QelUtf16ToUtf8(prompt ? prompt : u"").c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    // A file name wraps inside itself rather than widening the dialog.
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
    // Zero or less means no limit. GTK counts characters, so one outside the basic plane counts
    // once here but takes two units in the UTF-16 result.
    if (maxLength > 0) gtk_entry_set_max_length(GTK_ENTRY(entry), maxLength);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_box_set_spacing(GTK_BOX(area), 6);
    gtk_box_pack_start(GTK_BOX(area), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area), entry, FALSE, FALSE, 0);
    QelLayOutDialogButtons(dialog, GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    // A new entry is empty and emits no "changed" signal, so OK has to be switched off by hand at
    // the start.
    gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_OK, FALSE);
    g_signal_connect(entry, "changed", G_CALLBACK(QelDialogsImpl::OnPasswordChanged), dialog);
    gtk_widget_show_all(dialog);
    QelAttachDialog(dialog, owner);
    QelPresentDialog(dialog);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    // The text returned belongs to the entry, so it is converted before the entry is cleared and
    // destroyed.
    if (response == GTK_RESPONSE_OK) password = QelUtf8ToUtf16(gtk_entry_get_text(GTK_ENTRY(entry)));
    // The typed text is cleared from the entry before it goes.
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    gtk_widget_destroy(dialog);
    return response == GTK_RESPONSE_OK && !password.empty() ? IDOK : IDCANCEL;
}

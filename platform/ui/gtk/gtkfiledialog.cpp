// The desktop's file dialogs and its list of recent documents, on GTK.
#include "platform/base/convert.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/gtk/gtktoolkit.h"

#include <gtk/gtk.h>

namespace QelFileDialogGtk {

std::string Utf8(const std::u16string& text)
{
    return QelUtf16ToUtf8(text);
}

} // namespace QelFileDialogGtk

using QelFileDialogGtk::Utf8;

bool CQelGtkToolkit::RunFileDialog(HWND owner, const QelFileDialogRequest& request,
                                   QelFileDialogAnswer& answer)
{
    const bool open = request.open;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        Utf8(request.title).c_str(), nullptr,
        open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel", GTK_RESPONSE_CANCEL,
        open ? "_Open" : "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, open && request.multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, !open);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    std::vector<GtkFileFilter*> filters;
    for (const QelFileFilter& f : request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, Utf8(f.name).c_str());
        for (const std::u16string& pattern : f.patterns)
            gtk_file_filter_add_pattern(filter, pattern == u"*.*" ? "*" : Utf8(pattern).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
        filters.push_back(filter);
    }
    if (request.filterIndex >= 1 && size_t(request.filterIndex) <= filters.size())
        gtk_file_chooser_set_filter(chooser, filters[size_t(request.filterIndex) - 1]);
    for (const std::u16string& folder : request.shortcutFolders)
        gtk_file_chooser_add_shortcut_folder(chooser, Utf8(folder).c_str(), nullptr);
    if (!request.folder.empty()) gtk_file_chooser_set_current_folder(chooser, Utf8(request.folder).c_str());
    if (!request.fileName.empty()) {
        // A save dialog types the name in; an open dialog selects the file
        // when it is there.
        if (!open)
            gtk_file_chooser_set_current_name(chooser, Utf8(request.fileName).c_str());
        else if (!request.folder.empty())
            gtk_file_chooser_set_filename(chooser, Utf8(request.folder + u"/" + request.fileName).c_str());
    }

    QelAttachDialog(dialog, owner);
    QelPresentDialog(dialog);
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(chooser);
        for (GSList* it = files; it; it = it->next) {
            answer.paths.push_back(QelUtf8ToUtf16(static_cast<const char*>(it->data)));
            g_free(it->data);
        }
        g_slist_free(files);
        GtkFileFilter* chosen = gtk_file_chooser_get_filter(chooser);
        for (size_t i = 0; i < filters.size(); ++i)
            if (filters[i] == chosen) answer.filterIndex = int(i) + 1;
    }
    gtk_widget_destroy(dialog);
    return !answer.paths.empty();
}

void CQelGtkToolkit::AddRecentDocument(const std::u16string& path)
{
    gchar* uri = g_filename_to_uri(Utf8(path).c_str(), nullptr, nullptr);
    if (!uri) return;
    if (GtkRecentManager* recent = gtk_recent_manager_get_default()) gtk_recent_manager_add_item(recent, uri);
    g_free(uri);
}

#include "platform/ui/filedialog.h"

#include "platform/base/convert.h"
#include "platform/ui/ui.h"

#include <gtk/gtk.h>

namespace {

QelFileDialogResponder g_responder = nullptr;

std::string Utf8(const std::u16string& text)
{
    return QelUtf16ToUtf8(text);
}

} // namespace

std::vector<QelFileFilter> QelParseFilterList(const std::u16string& text)
{
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : text) {
        if (c == u'|' || c == u'\0') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    std::vector<QelFileFilter> filters;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break;
        QelFileFilter filter;
        filter.name = parts[i];
        std::u16string pattern;
        for (char16_t c : parts[i + 1] + u';') {
            if (c == u';') {
                if (!pattern.empty()) filter.patterns.push_back(pattern);
                pattern.clear();
            } else if (c != u' ' || !pattern.empty()) {
                pattern += c;
            }
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

bool QelRunFileDialog(HWND, const QelFileDialogRequest& request, QelFileDialogAnswer& answer)
{
    answer = QelFileDialogAnswer();
    answer.filterIndex = request.filterIndex;
    if (g_responder) return g_responder(request, answer) && !answer.paths.empty();
    if (QelUiIsHeadless()) return false;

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

void QelAddRecentDocument(const std::u16string& path)
{
    if (g_responder || QelUiIsHeadless() || path.empty()) return;
    gchar* uri = g_filename_to_uri(Utf8(path).c_str(), nullptr, nullptr);
    if (!uri) return;
    if (GtkRecentManager* recent = gtk_recent_manager_get_default()) gtk_recent_manager_add_item(recent, uri);
    g_free(uri);
}

void QelSetFileDialogResponder(QelFileDialogResponder responder)
{
    g_responder = responder;
}

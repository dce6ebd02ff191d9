// The desktop's file dialogs and its list of recent documents, on GTK.
#include "platform/base/convert.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/gtk/gtktoolkit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

namespace QelFileDialogGtk {

std::string Utf8(const std::u16string& text)
{
    return QelUtf16ToUtf8(text);
}

// The largest picture the preview beside the list shows.
constexpr int kPreviewWidth = 240;
constexpr int kPreviewHeight = 180;

struct PreviewState
{
    const QelFileDialogRequest* request = nullptr;
    GtkWidget* image = nullptr;
    std::string shown; // the path whose picture shows
};

void UpdatePreview(GtkFileChooser* chooser, gpointer data)
{
    auto* state = static_cast<PreviewState*>(data);
    gchar* name = gtk_file_chooser_get_preview_filename(chooser);
    const std::string path = name ? name : "";
    g_free(name);
    // Folders and missing files have no picture.
    const bool file = !path.empty() && g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
    if (file && path == state->shown) {
        gtk_file_chooser_set_preview_widget_active(chooser, TRUE);
        return;
    }
    cairo_surface_t* picture = nullptr;
    if (file)
        picture = state->request->preview(QelUtf8ToUtf16(path), kPreviewWidth, kPreviewHeight,
                                          state->request->previewContext);
    if (picture && cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        picture = nullptr;
    }
    if (picture) {
        gtk_image_set_from_surface(GTK_IMAGE(state->image), picture);
        cairo_surface_destroy(picture);
        state->shown = path;
    } else {
        gtk_image_clear(GTK_IMAGE(state->image));
        state->shown.clear();
    }
    gtk_file_chooser_set_preview_widget_active(chooser, picture != nullptr);
}

struct FavouriteState
{
    GtkFileChooser* chooser = nullptr;
    GtkWidget* add = nullptr;
    GtkWidget* edit = nullptr;
    GtkWidget* remove = nullptr;
    std::vector<std::u16string>* favourites = nullptr;
};

std::string CurrentFolder(GtkFileChooser* chooser)
{
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    std::string text = folder ? folder : "";
    g_free(folder);
    return text;
}

// A favourite names the folder with or without a closing separator.
std::string FolderKey(const std::string& folder)
{
    std::string key = folder;
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

std::vector<std::u16string>::iterator FindFavourite(FavouriteState& state, const std::string& folder)
{
    const std::string key = FolderKey(folder);
    return std::find_if(state.favourites->begin(), state.favourites->end(),
                        [&](const std::u16string& f) { return FolderKey(Utf8(f)) == key; });
}

void UpdateFavouriteButtons(FavouriteState& state)
{
    const std::string folder = CurrentFolder(state.chooser);
    const bool known = !folder.empty() && FindFavourite(state, folder) != state.favourites->end();
    gtk_widget_set_sensitive(state.add, !folder.empty() && !known);
    gtk_widget_set_sensitive(state.edit, known);
    gtk_widget_set_sensitive(state.remove, known);
}

void OnFolderChanged(GtkFileChooser*, gpointer data)
{
    UpdateFavouriteButtons(*static_cast<FavouriteState*>(data));
}

void OnAddFavourite(GtkButton*, gpointer data)
{
    auto& state = *static_cast<FavouriteState*>(data);
    const std::string folder = CurrentFolder(state.chooser);
    if (folder.empty() || FindFavourite(state, folder) != state.favourites->end()) return;
    // A folder already among the shortcut folders (a recent one) stays
    // there once; it is a favourite all the same.
    gtk_file_chooser_add_shortcut_folder(state.chooser, folder.c_str(), nullptr);
    state.favourites->push_back(QelUtf8ToUtf16(folder));
    UpdateFavouriteButtons(state);
}

// A message over the file dialog, answered with its one button.
void ShowError(GtkFileChooser* chooser, const std::string& text)
{
    GtkWidget* message = gtk_message_dialog_new(GTK_WINDOW(chooser), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                                GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_dialog_run(GTK_DIALOG(message));
    gtk_widget_destroy(message);
}

// The favourite of the folder shown names another folder: asked for with
// the favourite's folder to change; the dialog moves there.
void OnEditFavourite(GtkButton*, gpointer data)
{
    auto& state = *static_cast<FavouriteState*>(data);
    auto it = FindFavourite(state, CurrentFolder(state.chooser));
    if (it == state.favourites->end()) return;
    const std::string old = Utf8(*it);
    GtkWidget* dialog =
        gtk_dialog_new_with_buttons("Edit Favourite", GTK_WINDOW(state.chooser),
                                    GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                    "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(content), 8);
    GtkWidget* label = gtk_label_new_with_mnemonic("_Folder of the favourite:");
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    GtkWidget* entry = gtk_entry_new();
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
    gtk_entry_set_text(GTK_ENTRY(entry), old.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 48);
    gtk_box_pack_start(GTK_BOX(content), label, FALSE, FALSE, 4);
    gtk_box_pack_start(GTK_BOX(content), entry, FALSE, FALSE, 4);
    gtk_widget_show_all(dialog);
    std::string chosen;
    while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        const std::string text = gtk_entry_get_text(GTK_ENTRY(entry));
        if (text.empty() || text[0] != '/' || !g_file_test(text.c_str(), G_FILE_TEST_IS_DIR)) {
            ShowError(state.chooser, "\"" + text + "\" is not a folder. Give the full path of a folder.");
            continue;
        }
        std::vector<std::u16string> edited = *state.favourites;
        if (!QelEditFavourite(edited, *it, QelUtf8ToUtf16(text))) {
            ShowError(state.chooser, "\"" + text + "\" is a favourite already.");
            continue;
        }
        *state.favourites = std::move(edited);
        chosen = FolderKey(text);
        break;
    }
    gtk_widget_destroy(dialog);
    if (chosen.empty()) return;
    gtk_file_chooser_remove_shortcut_folder(state.chooser, old.c_str(), nullptr);
    gtk_file_chooser_add_shortcut_folder(state.chooser, chosen.c_str(), nullptr);
    gtk_file_chooser_set_current_folder(state.chooser, chosen.c_str());
    UpdateFavouriteButtons(state);
}

void OnRemoveFavourite(GtkButton*, gpointer data)
{
    auto& state = *static_cast<FavouriteState*>(data);
    const std::string folder = CurrentFolder(state.chooser);
    auto it = FindFavourite(state, folder);
    if (it == state.favourites->end()) return;
    gtk_file_chooser_remove_shortcut_folder(state.chooser, Utf8(*it).c_str(), nullptr);
    state.favourites->erase(it);
    UpdateFavouriteButtons(state);
}

// A key that brings up the location bar (Ctrl+L) gives the focus to its
// entry at once, though the entry is realized only when the dialog next
// lays itself out; the key's release, or a key typed straight after,
// would reach a widget without a window (GTK warns and drops it). The
// focus widget is realized before a key event goes to it.
gboolean RealizeFocusForKey(GtkWidget* dialog, GdkEventKey*, gpointer)
{
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
    if (focus && gtk_widget_get_realized(dialog) && !gtk_widget_get_realized(focus) &&
        gtk_widget_get_visible(focus))
        gtk_widget_realize(focus);
    return FALSE;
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
    // The favourites: offered beside the places; a folder that is also a
    // recent folder is there once. One that is gone is left out of the
    // places but kept in the list.
    answer.favourites = request.favourites;
    for (const std::u16string& folder : request.favourites)
        gtk_file_chooser_add_shortcut_folder(chooser, Utf8(folder).c_str(), nullptr);
    QelFileDialogGtk::FavouriteState favourites;
    if (request.editFavourites) {
        favourites.chooser = chooser;
        favourites.favourites = &answer.favourites;
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        favourites.add = gtk_button_new_with_mnemonic("_Add to Favourites");
        favourites.edit = gtk_button_new_with_mnemonic("_Edit Favourite...");
        favourites.remove = gtk_button_new_with_mnemonic("_Remove from Favourites");
        gtk_widget_set_tooltip_text(favourites.add,
                                    "Adds the folder shown to the favourites beside the places");
        gtk_widget_set_tooltip_text(favourites.edit, "Changes the folder the favourite shown names");
        gtk_widget_set_tooltip_text(favourites.remove, "Removes the folder shown from the favourites");
        gtk_box_pack_start(GTK_BOX(box), favourites.add, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), favourites.edit, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), favourites.remove, FALSE, FALSE, 0);
        gtk_widget_show_all(box);
        gtk_file_chooser_set_extra_widget(chooser, box);
        g_signal_connect(favourites.add, "clicked", G_CALLBACK(QelFileDialogGtk::OnAddFavourite),
                         &favourites);
        g_signal_connect(favourites.edit, "clicked", G_CALLBACK(QelFileDialogGtk::OnEditFavourite),
                         &favourites);
        g_signal_connect(favourites.remove, "clicked", G_CALLBACK(QelFileDialogGtk::OnRemoveFavourite),
                         &favourites);
        g_signal_connect(chooser, "current-folder-changed", G_CALLBACK(QelFileDialogGtk::OnFolderChanged),
                         &favourites);
        QelFileDialogGtk::UpdateFavouriteButtons(favourites);
    }
    QelFileDialogGtk::PreviewState preview;
    if (request.preview) {
        preview.request = &request;
        preview.image = gtk_image_new();
        gtk_widget_set_size_request(preview.image, QelFileDialogGtk::kPreviewWidth + 8,
                                    QelFileDialogGtk::kPreviewHeight + 8);
        gtk_file_chooser_set_preview_widget(chooser, preview.image);
        gtk_file_chooser_set_use_preview_label(chooser, TRUE);
        gtk_file_chooser_set_preview_widget_active(chooser, FALSE);
        g_signal_connect(chooser, "update-preview", G_CALLBACK(QelFileDialogGtk::UpdatePreview), &preview);
    }
    if (!request.folder.empty()) gtk_file_chooser_set_current_folder(chooser, Utf8(request.folder).c_str());
    if (!request.fileName.empty()) {
        // A save dialog types the name in; an open dialog selects the file
        // when it is there.
        if (!open)
            gtk_file_chooser_set_current_name(chooser, Utf8(request.fileName).c_str());
        else if (!request.folder.empty())
            gtk_file_chooser_set_filename(chooser, Utf8(request.folder + u"/" + request.fileName).c_str());
    }

    g_signal_connect(dialog, "key-press-event", G_CALLBACK(QelFileDialogGtk::RealizeFocusForKey), nullptr);
    g_signal_connect(dialog, "key-release-event", G_CALLBACK(QelFileDialogGtk::RealizeFocusForKey), nullptr);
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
    // The handlers' states live on this stack frame: none may run after it.
    g_signal_handlers_disconnect_by_data(chooser, &favourites);
    g_signal_handlers_disconnect_by_data(chooser, &preview);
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

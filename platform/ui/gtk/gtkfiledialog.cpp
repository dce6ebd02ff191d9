// The desktop's file dialogs and its list of recent documents, on GTK.
#include "platform/base/convert.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/gtk/gtktoolkit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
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

// Shared by UpdatePreview, ShowPreviewMessage and ShowPanes. It lives on RunFileDialog's stack
// frame and owns none of its widgets: they go with the dialog.
struct PreviewState
{
    const QelFileDialogRequest* request = nullptr;
    GtkWidget* box = nullptr; // the preview widget: the picture or the message
    GtkWidget* image = nullptr;
    GtkWidget* message = nullptr;
    // Empty while a message shows, so a match with the selected path means that the image still
    // holds that file's picture.
    std::string shown; // the path whose picture shows
    bool on = true;    // the preview pane is chosen
};

// The message instead of a picture, over the preview's place.
void ShowPreviewMessage(PreviewState& state, const std::string& text)
{
    gtk_image_clear(GTK_IMAGE(state.image));
    gtk_widget_hide(state.image);
    gtk_label_set_text(GTK_LABEL(state.message), text.c_str());
    gtk_widget_show(state.message);
    // Forgetting the path makes the next update for the same file ask for its picture again.
    state.shown.clear();
}

// Runs on the chooser's "update-preview" signal and straight from ShowPanes. The cases are tested
// in order: pane off, folder or no selection, file gone, picture already loaded, and last a new
// request to the preview callback.
void UpdatePreview(GtkFileChooser* chooser, gpointer data)
{
    auto* state = static_cast<PreviewState*>(data);
    if (!state->on) {
        // The remembered path stays, so turning the pane on again with the same file selected
        // reuses the loaded picture.
        gtk_file_chooser_set_preview_widget_active(chooser, FALSE);
        return;
    }
    gchar* name = gtk_file_chooser_get_preview_filename(chooser);
    const std::string path = name ? name : "";
    g_free(name);
    // A folder, or nothing selected: no preview.
    if (path.empty() || g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_preview_widget_active(chooser, FALSE);
        state->shown.clear();
        return;
    }
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        // A file that is gone: named in the message.
        std::string text = Utf8(state->request->missingText);
        gchar* shown = g_filename_display_basename(path.c_str());
        // The first "%s" is replaced by hand rather than by a printf call, so other percent signs
        // in the text stay as they are. With "No file %s" and the path /tmp/a.png the message
        // reads "No file a.png".
        if (const size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, shown ? shown : "");
        g_free(shown);
        ShowPreviewMessage(*state, text);
        // An empty text hides the preview instead of leaving a blank area.
        gtk_file_chooser_set_preview_widget_active(chooser, !text.empty());
        return;
    }
    // The picture for this path is still in the image widget, so the callback need not draw it
    // again.
    if (path == state->shown) {
        gtk_file_chooser_set_preview_widget_active(chooser, TRUE);
        return;
    }
    cairo_surface_t* picture = nullptr;
    // The callback gets regular files alone; opening a pipe or a device could block the dialog.
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
        picture = state->request->preview(QelUtf8ToUtf16(path), kPreviewWidth, kPreviewHeight,
                                          state->request->previewContext);
    // Cairo reports a failure through the surface's status rather than a null pointer. Such a
    // surface still has to be released, and is then treated as no picture.
    if (picture && cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        picture = nullptr;
    }
    if (picture) {
        gtk_image_set_from_surface(GTK_IMAGE(state->image), picture);
        // The image widget holds its own reference to the surface, so the one received from the
        // callback is dropped here.
        cairo_surface_destroy(picture);
        gtk_widget_hide(state->message);
        gtk_widget_show(state->image);
        state->shown = path;
        gtk_file_chooser_set_preview_widget_active(chooser, TRUE);
        return;
    }
    // A file with nothing to picture says so.
    const std::string text = Utf8(state->request->noPreviewText);
    ShowPreviewMessage(*state, text);
    gtk_file_chooser_set_preview_widget_active(chooser, !text.empty());
}

// The folder tree beside the file list: the home folder and the whole file
// system, each folder's folders read when it opens. Choosing a folder
// moves the list there; the list's folder is shown in the tree.
enum TreeColumn
{
    // The order of these columns has to match the types given to gtk_tree_store_new: string,
    // string, boolean. The last enumerator is their count.
    kTreeName,
    kTreePath,
    kTreeRead,
    kTreeColumns
};

// Shared by the tree's handlers and ShowPanes. The store is kept alive by the view and the view by
// the dialog, so these pointers are good only until the dialog is destroyed.
struct TreeState
{
    GtkFileChooser* chooser = nullptr;
    GtkTreeStore* store = nullptr;
    GtkWidget* view = nullptr;
    GtkWidget* pane = nullptr; // the scrolled window that holds it
    // Selecting a row from code raises the same "changed" signal as a click. While this is set
    // OnTreeChosen ignores it, so following the list does not send the list to a folder again.
    bool following = false;    // the tree is being moved to the list's folder
};

// A folder's row, with a stand-in child until its folders are read.
GtkTreeIter AddFolderRow(GtkTreeStore* store, GtkTreeIter* parent, const std::string& name,
                         const std::string& path)
{
    GtkTreeIter row, standIn;
    // A null parent makes the new row a root.
    gtk_tree_store_append(store, &row, parent);
    gtk_tree_store_set(store, &row, kTreeName, name.c_str(), kTreePath, path.c_str(), kTreeRead, FALSE, -1);
    // GTK draws an expander only on a row that has children, so an unread folder needs one to be
    // openable. If the folder turns out to hold no shown folders, the expander goes away once it
    // is read.
    gtk_tree_store_append(store, &standIn, &row);
    gtk_tree_store_set(store, &standIn, kTreeName, "", kTreePath, "", kTreeRead, TRUE, -1);
    return row;
}

// Reads the folders of the row's folder (its shown ones, sorted) once.
void ReadFolderRow(GtkTreeStore* store, GtkTreeIter* row)
{
    gboolean read = FALSE;
    gchar* folder = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(store), row, kTreeRead, &read, kTreePath, &folder, -1);
    const std::string path = folder ? folder : "";
    g_free(folder);
    if (read) return;
    // Marked before the folder is opened, so one that cannot be read also counts as done: it ends
    // up without children and is not tried again.
    gtk_tree_store_set(store, row, kTreeRead, TRUE, -1);
    GtkTreeIter child;
    while (gtk_tree_model_iter_children(GTK_TREE_MODEL(store), &child, row))
        gtk_tree_store_remove(store, &child);
    std::vector<std::string> names;
    // An unreadable folder gives null and leaves the names empty.
    if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
        while (const gchar* name = g_dir_read_name(dir)) {
            // Hidden folders get no row, so FindFolderRow cannot reach a folder inside one, and
            // the tree then stays where it is.
            if (name[0] == '.') continue;
            gchar* full = g_build_filename(path.c_str(), name, nullptr);
            // The test follows symbolic links, so a link to a folder is listed as a folder.
            if (g_file_test(full, G_FILE_TEST_IS_DIR)) names.emplace_back(name);
            g_free(full);
        }
        g_dir_close(dir);
    }
    // The file name collation key follows the user's language and compares digits as numbers, so
    // "disc2" comes before "disc10". Both keys are allocated for each comparison and freed before
    // it returns.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        gchar* ka = g_utf8_collate_key_for_filename(a.c_str(), -1);
        gchar* kb = g_utf8_collate_key_for_filename(b.c_str(), -1);
        const bool less = std::strcmp(ka, kb) < 0;
        g_free(ka);
        g_free(kb);
        return less;
    });
    // The row shows a display name that is valid UTF-8, while its path is built from the raw name;
    // a path built from the display name might not open.
    for (const std::string& name : names) {
        gchar* full = g_build_filename(path.c_str(), name.c_str(), nullptr);
        gchar* shown = g_filename_display_name(name.c_str());
        AddFolderRow(store, row, shown ? shown : name, full);
        g_free(shown);
        g_free(full);
    }
}

gboolean OnTreeExpand(GtkTreeView*, GtkTreeIter* row, GtkTreePath*, gpointer data)
{
    ReadFolderRow(static_cast<TreeState*>(data)->store, row);
    return FALSE; // let it open
}

// Moves the file list to the clicked folder. The chooser then reports the change,
// OnListFolderChanged selects the row of that folder, and the following flag ends the circle
// there.
void OnTreeChosen(GtkTreeSelection* selection, gpointer data)
{
    auto& state = *static_cast<TreeState*>(data);
    if (state.following) return;
    GtkTreeModel* model = nullptr;
    GtkTreeIter row;
    // The signal also comes when the selection becomes empty, and then there is no folder to go
    // to.
    if (!gtk_tree_selection_get_selected(selection, &model, &row)) return;
    gchar* folder = nullptr;
    gtk_tree_model_get(model, &row, kTreePath, &folder, -1);
    if (folder && *folder) gtk_file_chooser_set_current_folder(state.chooser, folder);
    g_free(folder);
}

// The row of the folder, reading and opening the rows on the way; false
// when no root holds it.
bool FindFolderRow(TreeState& state, const std::string& folder, GtkTreeIter* found)
{
    // Works in two stages: pick the root that lies closest to the folder, then go down one level
    // per pass. For /home/user/music, with the roots /home/user and /, the home row is picked and
    // its child music is the answer.
    GtkTreeModel* model = GTK_TREE_MODEL(state.store);
    GtkTreeIter root;
    bool any = gtk_tree_model_get_iter_first(model, &root);
    // The deepest root that holds the folder (home before the file system).
    bool have = false;
    GtkTreeIter best;
    size_t bestLength = 0;
    for (; any; any = gtk_tree_model_iter_next(model, &root)) {
        gchar* path = nullptr;
        gtk_tree_model_get(model, &root, kTreePath, &path, -1);
        const std::string base = path ? path : "";
        g_free(path);
        // Adding the separator makes whole names match, so /home/us does not hold /home/user. The
        // root "/" is a case of its own, because adding one would give "//", which no ordinary
        // path starts with.
        const bool holds =
            folder == base || (base == "/" ? folder.rfind('/', 0) == 0 : folder.rfind(base + "/", 0) == 0);
        // The longer path wins, 10 characters against 1 for /home/user and "/". On a tie the later
        // root is taken, so if the home folder is itself "/", the File System row is used.
        if (holds && base.size() >= bestLength) {
            best = root;
            bestLength = base.size();
            have = true;
        }
    }
    if (!have) return false;
    GtkTreeIter row = best;
    // Each step moves to a child whose path is the folder or leads to it, so the walk ends at the
    // folder or at a level with no matching child.
    for (;;) {
        gchar* path = nullptr;
        gtk_tree_model_get(model, &row, kTreePath, &path, -1);
        const std::string here = path ? path : "";
        g_free(path);
        if (here == folder) {
            *found = row;
            return true;
        }
        // The children must be real rows before they are compared; for a row read earlier this
        // returns at once.
        ReadFolderRow(state.store, &row);
        GtkTreeIter child;
        bool more = gtk_tree_model_iter_children(model, &child, &row);
        bool stepped = false;
        for (; more; more = gtk_tree_model_iter_next(model, &child)) {
            gchar* childPath = nullptr;
            gtk_tree_model_get(model, &child, kTreePath, &childPath, -1);
            const std::string next = childPath ? childPath : "";
            g_free(childPath);
            // An empty path has to be skipped: with the separator added it would be "/", the start
            // of every absolute path.
            if (!next.empty() && (folder == next || folder.rfind(next + "/", 0) == 0)) {
                row = child;
                stepped = true;
                break;
            }
        }
        // No child leads on: the next folder is hidden, could not be read, or appeared after its
        // parent was read.
        if (!stepped) return false;
    }
}

void FollowFolder(TreeState& state)
{
    // A hidden tree does not follow the list, which spares reading folders that nobody sees.
    // ShowPanes calls this again once the pane is visible, and the tree catches up then.
    if (!state.pane || !gtk_widget_get_visible(state.pane)) return;
    gchar* current = gtk_file_chooser_get_current_folder(state.chooser);
    const std::string folder = current ? current : "";
    g_free(current);
    GtkTreeIter row;
    // A folder that the tree cannot reach leaves the current selection alone.
    if (folder.empty() || !FindFolderRow(state, folder, &row)) return;
    GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(state.store), &row);
    state.following = true;
    // The rows above must be open before the selection, since a row under a closed parent cannot
    // be selected. The folder's own row opens too, which reads its children through OnTreeExpand.
    gtk_tree_view_expand_to_path(GTK_TREE_VIEW(state.view), path);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(state.view)), path);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(state.view), path, nullptr, FALSE, 0, 0);
    state.following = false;
    gtk_tree_path_free(path);
}

void OnListFolderChanged(GtkFileChooser*, gpointer data)
{
    FollowFolder(*static_cast<TreeState*>(data));
}

// The panes and the View menu that turns them on and off.
struct PaneState
{
    GtkFileChooser* chooser = nullptr;
    // Null when the tree could not be built or no View menu was asked for; preview is null when
    // the request has no preview callback. Each is tested before use.
    TreeState* tree = nullptr;
    PreviewState* preview = nullptr;
    GtkWidget* treeItem = nullptr;
    GtkWidget* previewItem = nullptr;
    // One value for both panes, so at most one of them can be on. RunFileDialog hands it back in
    // the answer.
    int pane = QEL_FILE_PANE_NONE;
    // Setting a check mark from code emits "toggled" just as a click does. This flag lets
    // OnPaneItem tell the two apart; without it, unchecking one entry would be taken for the
    // user's choice.
    bool updating = false;
};

void ShowPanes(PaneState& state)
{
    // Brings the check marks, the tree and the preview into line with state.pane. It is called
    // once before the dialog runs and again after each choice in the menu.
    state.updating = true;
    if (state.treeItem)
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(state.treeItem), state.pane == QEL_FILE_PANE_TREE);
    if (state.previewItem)
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(state.previewItem),
                                       state.pane == QEL_FILE_PANE_PREVIEW);
    state.updating = false;
    if (state.tree && state.tree->pane) {
        // Visibility is set first, because FollowFolder returns at once for a hidden pane.
        gtk_widget_set_visible(state.tree->pane, state.pane == QEL_FILE_PANE_TREE);
        FollowFolder(*state.tree);
    }
    if (state.preview && state.preview->box) {
        // UpdatePreview reads this flag, so it is set before the call. The call is made directly
        // because the chooser sends no signal when a pane is toggled.
        state.preview->on = state.pane == QEL_FILE_PANE_PREVIEW;
        UpdatePreview(state.chooser, state.preview);
    }
}

// A pane's entry chosen: that pane on (the other off), or off again.
void OnPaneItem(GtkCheckMenuItem* item, gpointer data)
{
    auto& state = *static_cast<PaneState*>(data);
    if (state.updating) return;
    const int pane = GTK_WIDGET(item) == state.treeItem ? QEL_FILE_PANE_TREE : QEL_FILE_PANE_PREVIEW;
    // GTK has already flipped the entry when the signal comes. With the tree on, choosing the
    // preview makes it the pane, and ShowPanes then unchecks the tree; choosing the preview once
    // more leaves no pane.
    state.pane = gtk_check_menu_item_get_active(item) ? pane : QEL_FILE_PANE_NONE;
    ShowPanes(state);
}

// The list pointer leads to answer.favourites, so the buttons change the caller's answer at once,
// and those changes stay even when the dialog is cancelled.
struct FavouriteState
{
    GtkFileChooser* chooser = nullptr;
    GtkWidget* add = nullptr;
    GtkWidget* edit = nullptr;
    GtkWidget* remove = nullptr;
    std::vector<std::u16string>* favourites = nullptr;
};

// Empty when the chooser has no current folder, as while it lists recent files; the callers treat
// that as nothing to add, edit or remove.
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
    // Stopping at one character keeps the root folder "/" from becoming empty; "/music//" becomes
    // "/music".
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

// Compares both sides through FolderKey, so "/music/" finds "/music". The iterator points into the
// live list and is invalid after an add, a removal or a replacement of the list.
std::vector<std::u16string>::iterator FindFavourite(FavouriteState& state, const std::string& folder)
{
    const std::string key = FolderKey(folder);
    return std::find_if(state.favourites->begin(), state.favourites->end(),
                        [&](const std::u16string& f) { return FolderKey(Utf8(f)) == key; });
}

void UpdateFavouriteButtons(FavouriteState& state)
{
    const std::string folder = CurrentFolder(state.chooser);
    // Add is for a folder not yet in the list, Edit and Remove for one that is. Without a current
    // folder all three are off.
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
    // The text goes through "%s" so that a percent sign in a folder name is not read as a format.
    GtkWidget* message = gtk_message_dialog_new(GTK_WINDOW(chooser), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                                GTK_BUTTONS_OK, "%s", text.c_str());
    // Laid out as the program's other message boxes: a long folder name
    // wraps inside itself, so the box keeps to the screen.
    QelLayOutDialogButtons(message, GTK_RESPONSE_OK);
    gtk_dialog_run(GTK_DIALOG(message));
    gtk_widget_destroy(message);
}

// The favourite of the folder shown names another folder: asked for with
// the favourite's folder to change; the dialog moves there.
void OnEditFavourite(GtkButton*, gpointer data)
{
    auto& state = *static_cast<FavouriteState*>(data);
    // The iterator stays valid through the loop below because each attempt works on a copy of the
    // list. It is not used after the copy replaces the list.
    auto it = FindFavourite(state, CurrentFolder(state.chooser));
    if (it == state.favourites->end()) return;
    // Copied now because the old path is still needed for the shortcut after the list has been
    // replaced.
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
    // A refused entry brings the same dialog back with the typed text still in it. The loop ends
    // with an accepted folder or with any response other than OK.
    while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        const std::string text = gtk_entry_get_text(GTK_ENTRY(entry));
        // The path has to be absolute and name an existing folder, so "music" and "~/music" are
        // both refused.
        if (text.empty() || text[0] != '/' || !g_file_test(text.c_str(), G_FILE_TEST_IS_DIR)) {
            ShowError(state.chooser, "\"" + text + "\" is not a folder. Give the full path of a folder.");
            continue;
        }
        // Editing a copy leaves the real list untouched when the edit is refused.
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
    // Still empty after a cancel, since an accepted path starts with "/" and FolderKey does not
    // shorten it to nothing.
    if (chosen.empty()) return;
    // The chooser keeps its own shortcuts, apart from the favourites list, so the old one is taken
    // out and the new one put in by hand.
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
    // Uses the stored spelling of the path, and runs before the erase because that invalidates the
    // iterator.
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
    // A widget can be realized only inside a realized window, hence the test of the dialog as well
    // as of the focus widget.
    if (focus && gtk_widget_get_realized(dialog) && !gtk_widget_get_realized(focus) &&
        gtk_widget_get_visible(focus))
        gtk_widget_realize(focus);
    // False passes the key on to the dialog's normal handling, which runs after this handler and
    // finds the entry ready.
    return FALSE;
}

} // namespace QelFileDialogGtk

using QelFileDialogGtk::Utf8;

// Builds the chooser with its optional parts, runs it and fills the answer. Paths and the filter
// index are taken on acceptance alone, while the pane and the favourites are handed back after a
// cancel too. The state structures are locals whose addresses go to the signal handlers, so they
// must outlive those connections.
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
    // When saving, the chooser itself asks before an existing file is accepted.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, !open);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // Keeps the filters in the order of the request, to turn an index into a filter and back. The
    // chooser owns them, so the pointers are good until the dialog is destroyed.
    std::vector<GtkFileFilter*> filters;
    for (const QelFileFilter& f : request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, Utf8(f.name).c_str());
        // In GTK "*.*" matches only names with a dot and would hide a file such as README, so it
        // is replaced by "*".
        for (const std::u16string& pattern : f.patterns)
            gtk_file_filter_add_pattern(filter, pattern == u"*.*" ? "*" : Utf8(pattern).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
        filters.push_back(filter);
    }
    // The index counts from 1: with three filters, 3 picks the last one. Zero, a negative number
    // or one past the end makes no choice here.
    if (request.filterIndex >= 1 && size_t(request.filterIndex) <= filters.size())
        gtk_file_chooser_set_filter(chooser, filters[size_t(request.filterIndex) - 1]);
    for (const std::u16string& folder : request.shortcutFolders)
        gtk_file_chooser_add_shortcut_folder(chooser, Utf8(folder).c_str(), nullptr);
    // The favourites: offered beside the places; a folder that is also a
    // recent folder is there once. One that is gone is left out of the
    // places but kept in the list.
    answer.favourites = request.favourites;
    // Errors are ignored, so a duplicate or a missing folder does not stop the others from being
    // added.
    for (const std::u16string& folder : request.favourites)
        gtk_file_chooser_add_shortcut_folder(chooser, Utf8(folder).c_str(), nullptr);
    // The row below the list: the favourites' buttons and the View menu.
    GtkWidget* extra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    QelFileDialogGtk::FavouriteState favourites;
    if (request.editFavourites) {
        favourites.chooser = chooser;
        favourites.favourites = &answer.favourites;
        favourites.add = gtk_button_new_with_mnemonic("_Add to Favourites");
        favourites.edit = gtk_button_new_with_mnemonic("_Edit Favourite...");
        favourites.remove = gtk_button_new_with_mnemonic("_Remove from Favourites");
        gtk_widget_set_tooltip_text(favourites.add,
                                    "Adds the folder shown to the favourites beside the places");
        gtk_widget_set_tooltip_text(favourites.edit, "Changes the folder the favourite shown names");
        gtk_widget_set_tooltip_text(favourites.remove, "Removes the folder shown from the favourites");
        gtk_box_pack_start(GTK_BOX(extra), favourites.add, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(extra), favourites.edit, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(extra), favourites.remove, FALSE, FALSE, 0);
        g_signal_connect(favourites.add, "clicked", G_CALLBACK(QelFileDialogGtk::OnAddFavourite),
                         &favourites);
        g_signal_connect(favourites.edit, "clicked", G_CALLBACK(QelFileDialogGtk::OnEditFavourite),
                         &favourites);
        g_signal_connect(favourites.remove, "clicked", G_CALLBACK(QelFileDialogGtk::OnRemoveFavourite),
                         &favourites);
        g_signal_connect(chooser, "current-folder-changed", G_CALLBACK(QelFileDialogGtk::OnFolderChanged),
                         &favourites);
        // Sets the buttons for the state before a folder is given; the signal connected above
        // refreshes them when the folder changes.
        QelFileDialogGtk::UpdateFavouriteButtons(favourites);
    }
    QelFileDialogGtk::PreviewState preview;
    if (request.preview) {
        preview.request = &request;
        preview.box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        preview.image = gtk_image_new();
        preview.message = gtk_label_new("");
        gtk_label_set_line_wrap(GTK_LABEL(preview.message), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(preview.message), 28);
        gtk_label_set_justify(GTK_LABEL(preview.message), GTK_JUSTIFY_CENTER);
        gtk_box_pack_start(GTK_BOX(preview.box), preview.image, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(preview.box), preview.message, TRUE, TRUE, 0);
        // A fixed minimum, 248 by 188, leaves room for the largest picture and keeps the dialog
        // from jumping between small and large ones.
        gtk_widget_set_size_request(preview.box, QelFileDialogGtk::kPreviewWidth + 8,
                                    QelFileDialogGtk::kPreviewHeight + 8);
        // The box alone is shown here. The image and the message stay hidden until UpdatePreview
        // or ShowPreviewMessage shows one of them.
        gtk_widget_show(preview.box);
        gtk_file_chooser_set_preview_widget(chooser, preview.box);
        gtk_file_chooser_set_use_preview_label(chooser, TRUE);
        gtk_file_chooser_set_preview_widget_active(chooser, FALSE);
        g_signal_connect(chooser, "update-preview", G_CALLBACK(QelFileDialogGtk::UpdatePreview), &preview);
    }
    // The folder tree, on the list's left: the chooser's own widget is put
    // into a pane beside it.
    QelFileDialogGtk::TreeState tree;
    QelFileDialogGtk::PaneState panes;
    panes.chooser = chooser;
    panes.preview = request.preview ? &preview : nullptr;
    // A preview pane asked for without a preview callback, or an unknown value, falls back to no
    // pane.
    panes.pane =
        request.pane == QEL_FILE_PANE_TREE || (request.pane == QEL_FILE_PANE_PREVIEW && request.preview)
            ? request.pane
            : QEL_FILE_PANE_NONE;
    if (request.viewMenu) {
        GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
        GtkWidget* list = nullptr;
        GList* children = gtk_container_get_children(GTK_CONTAINER(content));
        // Looks for the chooser widget among the children of the dialog's content area. If there
        // is none the tree is left out, and the View menu goes without its entry.
        for (GList* it = children; it; it = it->next)
            if (GTK_IS_FILE_CHOOSER(it->data)) list = GTK_WIDGET(it->data);
        g_list_free(children);
        if (list) {
            tree.chooser = chooser;
            tree.store = gtk_tree_store_new(QelFileDialogGtk::kTreeColumns, G_TYPE_STRING, G_TYPE_STRING,
                                            G_TYPE_BOOLEAN);
            const gchar* home = g_get_home_dir();
            // Home is added before the file system, the order FindFolderRow relies on when both
            // have the same path.
            if (home && *home) QelFileDialogGtk::AddFolderRow(tree.store, nullptr, "Home", home);
            QelFileDialogGtk::AddFolderRow(tree.store, nullptr, "File System", "/");
            tree.view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(tree.store));
            // The view holds its own reference, so dropping this one lets the store go away
            // together with the view.
            g_object_unref(tree.store);
            gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree.view), FALSE);
            gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(tree.view), -1, "Folders",
                                                        gtk_cell_renderer_text_new(), "text",
                                                        QelFileDialogGtk::kTreeName, nullptr);
            // With the headers hidden the column title is not on screen, so the name is given to
            // assistive tools here.
            atk_object_set_name(gtk_widget_get_accessible(tree.view), "Folders");
            tree.pane = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(tree.pane), GTK_POLICY_AUTOMATIC,
                                           GTK_POLICY_AUTOMATIC);
            gtk_widget_set_size_request(tree.pane, 200, -1);
            gtk_container_add(GTK_CONTAINER(tree.pane), tree.view);
            // The view is shown but its scrolled window is not: whether the pane is visible is
            // left to ShowPanes.
            gtk_widget_show(tree.view);
            // Removing the list from its container drops the container's reference, which could
            // destroy it. This extra one keeps it alive until the paned widget holds it.
            g_object_ref(list);
            gtk_container_remove(GTK_CONTAINER(content), list);
            GtkWidget* row = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
            // When the dialog is widened the tree keeps its width and the list takes the extra
            // space; neither can be dragged below its minimum size.
            gtk_paned_pack1(GTK_PANED(row), tree.pane, FALSE, FALSE);
            gtk_paned_pack2(GTK_PANED(row), list, TRUE, FALSE);
            g_object_unref(list);
            gtk_box_pack_start(GTK_BOX(content), row, TRUE, TRUE, 0);
            gtk_widget_show(row);
            g_signal_connect(tree.view, "test-expand-row", G_CALLBACK(QelFileDialogGtk::OnTreeExpand), &tree);
            g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree.view)), "changed",
                             G_CALLBACK(QelFileDialogGtk::OnTreeChosen), &tree);
            g_signal_connect(chooser, "current-folder-changed",
                             G_CALLBACK(QelFileDialogGtk::OnListFolderChanged), &tree);
            // Set only once the tree is complete; the menu below and ShowPanes take a non-null
            // pointer as the sign that the pane exists.
            panes.tree = &tree;
        }
        // The View menu: each pane's entry, checked while it shows.
        GtkWidget* view = gtk_menu_button_new();
        GtkWidget* label = gtk_label_new_with_mnemonic(Utf8(request.viewMenuText).c_str());
        gtk_container_add(GTK_CONTAINER(view), label);
        // The label sits inside the button, so its mnemonic has to be pointed at the button to
        // open the menu.
        gtk_label_set_mnemonic_widget(GTK_LABEL(label), view);
        GtkWidget* menu = gtk_menu_new();
        if (panes.tree) {
            panes.treeItem = gtk_check_menu_item_new_with_mnemonic(Utf8(request.treePaneText).c_str());
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), panes.treeItem);
        }
        if (panes.preview) {
            panes.previewItem = gtk_check_menu_item_new_with_mnemonic(Utf8(request.previewPaneText).c_str());
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), panes.previewItem);
        }
        gtk_widget_show_all(menu);
        gtk_menu_button_set_popup(GTK_MENU_BUTTON(view), menu);
        gtk_box_pack_end(GTK_BOX(extra), view, FALSE, FALSE, 0);
        for (GtkWidget* item : {panes.treeItem, panes.previewItem})
            if (item) g_signal_connect(item, "toggled", G_CALLBACK(QelFileDialogGtk::OnPaneItem), &panes);
    } else if (panes.preview) {
        // Without a View menu the preview shows whenever there is one.
        panes.pane = QEL_FILE_PANE_PREVIEW;
    }
    if (request.editFavourites || request.viewMenu) {
        gtk_widget_show_all(extra);
        gtk_file_chooser_set_extra_widget(chooser, extra);
    } else {
        // The unused box was never put into a container and still has its floating reference.
        // Sinking it first turns that into an ordinary reference, which the next call releases.
        g_object_ref_sink(extra);
        g_object_unref(extra);
    }
    // The folder is set after the handlers are connected, so the buttons and the tree hear of the
    // change.
    if (!request.folder.empty()) gtk_file_chooser_set_current_folder(chooser, Utf8(request.folder).c_str());
    QelFileDialogGtk::ShowPanes(panes);
    // In an open dialog a name without a folder is ignored, as there is no full path to select.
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
        // The filter is found again by its pointer and reported counting from 1. If none matches,
        // answer.filterIndex keeps its value.
        GtkFileFilter* chosen = gtk_file_chooser_get_filter(chooser);
        for (size_t i = 0; i < filters.size(); ++i)
            if (filters[i] == chosen) answer.filterIndex = int(i) + 1;
    }
    answer.pane = panes.pane;
    // The handlers' states live on this stack frame: none may run after it.
    g_signal_handlers_disconnect_by_data(chooser, &favourites);
    g_signal_handlers_disconnect_by_data(chooser, &preview);
    g_signal_handlers_disconnect_by_data(chooser, &tree);
    // The view is null when no tree was built. The selection is an object of its own and needs its
    // own call; its "changed" signal may come while the view is torn down.
    if (tree.view) {
        g_signal_handlers_disconnect_by_data(tree.view, &tree);
        g_signal_handlers_disconnect_by_data(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree.view)), &tree);
    }
    for (GtkWidget* item : {panes.treeItem, panes.previewItem})
        if (item) g_signal_handlers_disconnect_by_data(item, &panes);
    // Comes last because the filters and the widgets used above belong to the dialog.
    gtk_widget_destroy(dialog);
    return !answer.paths.empty();
}

void CQelGtkToolkit::AddRecentDocument(const std::u16string& path)
{
    // Gives null for a path that is not absolute, and such a document is not recorded. Characters
    // that a URI cannot hold are escaped, a space as %20.
    gchar* uri = g_filename_to_uri(Utf8(path).c_str(), nullptr, nullptr);
    if (!uri) return;
    // The default manager is shared and belongs to GTK, so it is not released here; the URI string
    // is ours to free.
    if (GtkRecentManager* recent = gtk_recent_manager_get_default()) gtk_recent_manager_add_item(recent, uri);
    g_free(uri);
}

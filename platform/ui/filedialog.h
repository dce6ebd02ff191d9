// The file chooser of the dialog framework on GTK: an open or save dialog
// with filters (the chosen one is reported back), a start folder and file
// name, extra folders beside the desktop's places, and the desktop's list of
// recently used files. Without a display nothing shows and the dialog
// answers Cancel, unless a test put its own responder in.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/ui/dialogs.h"

#include <string>
#include <vector>

struct _cairo_surface; // cairo_surface_t

// The preview beside the file list: a picture of the file at the path that
// fits in maxWidth x maxHeight pixels, a cairo image surface the dialog
// takes over; null when the file has none to show.
using QelFilePreviewMaker = _cairo_surface* (*)(const std::u16string& path, int maxWidth, int maxHeight,
                                                void* context);

struct QelFileDialogRequest
{
    bool open = true;     // false: a save dialog, which asks before replacing a file
    bool multiple = true; // open dialogs: several files may be chosen
    std::u16string title;
    std::vector<QelFileFilter> filters;
    int filterIndex = 1;                         // 1-based; the filter shown first
    std::u16string folder;                       // the folder shown first (empty: the desktop's choice)
    std::u16string fileName;                     // the name in the name box, selected
    std::vector<std::u16string> shortcutFolders; // offered beside the places
    // With a maker, the selected file's picture shows beside the list in the
    // preview pane; a selected file without one shows noPreviewText (an
    // existing file) or missingText with "%s" the file's name (a file that
    // is gone) there instead.
    QelFilePreviewMaker preview = nullptr;
    void* previewContext = nullptr;
    std::u16string noPreviewText;
    std::u16string missingText;
    // The pane beside the file list: 0 none, 4 the folder tree, 5 the
    // preview (only with a maker). With viewMenu the dialog has a View
    // button whose menu turns either pane on and off (one at a time).
    int pane = 0;
    bool viewMenu = false;
    std::u16string viewMenuText, treePaneText, previewPaneText;
    // Favourite folders, offered beside the places like the shortcut
    // folders; with editFavourites the dialog has buttons that add the
    // folder shown to them, change the folder a favourite names (in its
    // place among them) and remove it from them.
    std::vector<std::u16string> favourites;
    bool editFavourites = false;
};

struct QelFileDialogAnswer
{
    std::vector<std::u16string> paths; // in the order the dialog gives them
    int filterIndex = 1;               // 1-based, the filter chosen last
    // The favourite folders as the user left them (also when the dialog
    // was cancelled), in the order they were added.
    std::vector<std::u16string> favourites;
    // The pane the dialog showed last (also when it was cancelled).
    int pane = 0;
};

// The panes of the request and the answer.
constexpr int QEL_FILE_PANE_NONE = 0;
constexpr int QEL_FILE_PANE_TREE = 4;
constexpr int QEL_FILE_PANE_PREVIEW = 5;

// Shows the dialog modally; true when the user confirmed with at least one
// path.
bool QelRunFileDialog(HWND owner, const QelFileDialogRequest& request, QelFileDialogAnswer& answer);

// Filters from a filter list text: pairs of a description and patterns
// ("Presentations|*.pptx;*.ppsx|All files|*.*|"), separated by '|' (or
// NUL); an incomplete last pair is dropped.
std::vector<QelFileFilter> QelParseFilterList(const std::u16string& text);

// Where a favourite goes when it is edited: the favourite `from` names the
// folder `to` instead, in its place in the list. Folders are compared
// without closing separators. False, with the list unchanged, when `from`
// is not a favourite, `to` is empty or relative, or another favourite names
// `to` already.
bool QelEditFavourite(std::vector<std::u16string>& favourites, const std::u16string& from,
                      const std::u16string& to);

// Adds the file to the desktop's recently used files (nothing headless).
void QelAddRecentDocument(const std::u16string& path);

// Tests answer the dialog in place of the user: the responder gets the
// request and fills the answer; its result is the dialog's. Null: the real
// dialog (or Cancel without a display).
using QelFileDialogResponder = bool (*)(const QelFileDialogRequest& request, QelFileDialogAnswer& answer);
void QelSetFileDialogResponder(QelFileDialogResponder responder);

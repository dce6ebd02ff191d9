#include "app/files/filedialog.h"

#include "app/files/docload.h"
#include "app/files/slidepictures.h"
#include "app/settings/registrypaths.h"
#include "foundation/file/filenames.h"
#include "foundation/ui/messagebox.h"
#include "platform/base/log.h"
#include "platform/registry/registry.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>

namespace ZorFileDialogImpl {

constexpr UINT kRbkDialogText = 9710;
constexpr UINT kRbkOnlyText = 9729;
constexpr UINT kAllFilesName = 20630;
constexpr UINT kAllFilesPattern = 20631;
constexpr int kPathMruRow = 5;
constexpr int kFileMruRow = 6;
constexpr size_t kRecentFolders = 4;
constexpr size_t kRecentFiles = 20;
// The favourite folders of the file dialogs, shared by all of them.
constexpr int kFileDialogRow = 3;
constexpr size_t kFavourites = 32;
// The pane beside the list, per settings number (row 4), and the size of
// the favourites' icons, for every dialog (row 3).
constexpr int kViewSettingsRow = 4;
constexpr const WCHAR* kViewTypeValue = u"ViewTypeEx";
constexpr const WCHAR* kIconTypeValue = u"IconTypeEx";
// The places beside the list show small icons.
constexpr DWORD kSmallIcons = 1;
// The preview's messages and the View button with its panes.
constexpr UINT kNoPreviewText = 9707;
constexpr UINT kMissingFileText = 9709;
constexpr UINT kViewMenuText = 9730;
constexpr UINT kTreePaneText = 9732;
constexpr UINT kPreviewPaneText = 9733;

std::u16string FavouritesKey()
{
    const WCHAR* row = ZorRegPath(kFileDialogRow);
    return row ? std::u16string(row) + u"\\Favorites" : std::u16string();
}

// The preview of an open dialog: the first slide of the selected file,
// fitted into the preview's size; nothing for a file that is no
// presentation this program reads.
cairo_surface_t* MakeDeckPreview(const std::u16string& path, int maxWidth, int maxHeight, void*)
{
    CZorDocumentPtr document = LoadDocumentForPreview(path.c_str());
    if (!document) return nullptr;
    const ZorSlidePicture picture = DrawViewerSlidePicture(*document, 0, maxWidth, maxHeight, 0);
    if (!picture.surface || picture.width <= 0 || picture.height <= 0) return nullptr;
    // A copy of its own, with a thin frame: the picture may share the
    // page's memory, which goes with the document.
    cairo_surface_t* copy =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width + 2, picture.height + 2);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_paint(cr);
    cairo_set_source_surface(cr, picture.surface.get(), 1, 1);
    cairo_rectangle(cr, 1, 1, picture.width, picture.height);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy);
    return copy;
}

std::u16string ProgramString(UINT id)
{
    CQelStringW text;
    text.LoadShortString(QelGetProgramInstance(), id);
    return std::u16string(text.GetString(), size_t(text.GetLength()));
}

// The key of a row whose "%08d" takes the settings number.
std::u16string RowKey(int row, int number)
{
    const WCHAR* pattern = ZorRegPath(row);
    if (!pattern) return {};
    std::u16string key(pattern);
    const size_t at = key.find(u"%08d");
    if (at != std::u16string::npos) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08d", number);
        key.replace(at, 4, std::u16string(digits, digits + std::char_traits<char>::length(digits)));
    }
    return key;
}

// Writes the pane a dialog showed ("ViewTypeEx": 4 the folder tree, 5 the
// preview, 0 neither) and the favourites' icon size ("IconTypeEx").
void SaveViewSettings(const std::u16string& viewKey, int pane, DWORD icons)
{
    const DWORD value = pane == QEL_FILE_PANE_TREE || pane == QEL_FILE_PANE_PREVIEW ? DWORD(pane) : 0;
    bool written = false;
    if (!viewKey.empty()) {
        CQelRegistry view(viewKey.c_str(), HKEY_CURRENT_USER);
        written = view.WriteDwordValue(nullptr, kViewTypeValue, value);
    }
    if (const WCHAR* dialogs = ZorRegPath(kFileDialogRow)) {
        CQelRegistry common(dialogs, HKEY_CURRENT_USER);
        written = common.WriteDwordValue(nullptr, kIconTypeValue, icons) && written;
    }
    // A convenience: the next dialog then shows its defaults.
    if (!written) QelLogWarning("the file dialog's view settings could not be saved");
}

} // namespace ZorFileDialogImpl

// ---- CZorRecentList ----

CZorRecentList::CZorRecentList(std::u16string key, const char* valuePattern, size_t capacity)
    : m_key(std::move(key)), m_pattern(valuePattern), m_capacity(capacity)
{}

std::u16string CZorRecentList::ValueName(size_t index) const
{
    char name[32];
    std::snprintf(name, sizeof name, m_pattern.c_str(), int(index + 1));
    return std::u16string(name, name + std::char_traits<char>::length(name));
}

void CZorRecentList::Load()
{
    m_entries.clear();
    if (m_key.empty()) return;
    CQelRegistry registry(m_key.c_str(), HKEY_CURRENT_USER);
    for (size_t i = 0; i < m_capacity; ++i) {
        std::u16string entry;
        if (!registry.GetStringValue(nullptr, ValueName(i).c_str(), entry) || entry.empty()) break;
        m_entries.push_back(entry);
    }
}

void CZorRecentList::Save() const
{
    if (m_key.empty()) return;
    CQelRegistry registry(m_key.c_str(), HKEY_CURRENT_USER);
    bool written = true;
    for (size_t i = 0; i < m_capacity; ++i) {
        if (i < m_entries.size())
            written =
                registry.WriteStringValue(nullptr, ValueName(i).c_str(), m_entries[i].c_str()) && written;
        else
            registry.DeleteValue(nullptr, ValueName(i).c_str());
    }
    // The list is a convenience: the program goes on without it.
    if (!written) QelLogWarning("the list of recent folders could not be saved");
}

void CZorRecentList::Add(const std::u16string& entry)
{
    if (entry.empty()) return;
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), entry), m_entries.end());
    m_entries.insert(m_entries.begin(), entry);
    if (m_entries.size() > m_capacity) m_entries.resize(m_capacity);
}

void CZorRecentList::SetEntries(const std::vector<std::u16string>& entries)
{
    m_entries.clear();
    for (const std::u16string& entry : entries)
        if (!entry.empty() && m_entries.size() < m_capacity) m_entries.push_back(entry);
}

// ---- CZorFileDialog ----

CZorFileDialog::CZorFileDialog(int kind, const WCHAR* constructorText, const WCHAR* filterList, HWND owner,
                               int addAllFiles)
    : m_kind(kind), m_constructorText(constructorText ? constructorText : u""), m_owner(owner),
      m_filters(QelParseFilterList(filterList ? filterList : u""))
{
    if (IsRbkDialog()) addAllFiles = 0;
    if (m_kind != 1 || !addAllFiles) return;
    for (const QelFileFilter& filter : m_filters)
        for (const std::u16string& pattern : filter.patterns)
            if (pattern.find(u"*.*") != std::u16string::npos) return;
    QelFileFilter all;
    all.name = ZorFileDialogImpl::ProgramString(ZorFileDialogImpl::kAllFilesName);
    all.patterns = {ZorFileDialogImpl::ProgramString(ZorFileDialogImpl::kAllFilesPattern)};
    m_filters.insert(m_filters.begin(), all);
}

bool CZorFileDialog::IsRbkDialog() const
{
    const std::u16string rbk = ZorFileDialogImpl::ProgramString(ZorFileDialogImpl::kRbkDialogText);
    return !rbk.empty() && rbk == m_constructorText;
}

bool CZorFileDialog::CheckChosen() const
{
    if (!IsRbkDialog()) return true;
    for (const std::u16string& path : m_paths) {
        const size_t slash = path.find_last_of(u"/\\");
        const size_t dot = path.rfind(u'.');
        const bool named = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
        if (!named || path.substr(dot) != u".rbk") return false;
    }
    return true;
}

void CZorFileDialog::OnFileNameOK()
{
    using namespace ZorFileDialogImpl;
    CZorRecentList folders(RowKey(kPathMruRow, m_settingsNumber), "path%d", kRecentFolders);
    CZorRecentList files(RowKey(kFileMruRow, m_settingsNumber), "file%d", kRecentFiles);
    folders.Load();
    files.Load();
    for (const std::u16string& path : m_paths) {
        folders.Add(PathFolder(path));
        files.Add(path);
        QelAddRecentDocument(path);
    }
    folders.Save();
    files.Save();
}

int CZorFileDialog::DoModal()
{
    using namespace ZorFileDialogImpl;
    CZorRecentList folders(RowKey(kPathMruRow, m_settingsNumber), "path%d", kRecentFolders);
    folders.Load();

    QelFileDialogRequest request;
    request.open = m_kind == 1;
    request.title.assign(m_title.GetString(), size_t(m_title.GetLength()));
    if (request.title.empty()) request.title = m_constructorText;
    request.filters = m_filters;
    request.filterIndex = m_filterIndex;
    request.folder.assign(m_folder.GetString(), size_t(m_folder.GetLength()));
    request.fileName.assign(m_fileName.GetString(), size_t(m_fileName.GetLength()));
    request.shortcutFolders = folders.GetEntries();
    CZorRecentList favourites(FavouritesKey(), "folder%d", kFavourites);
    favourites.Load();
    request.favourites = favourites.GetEntries();
    request.editFavourites = true;
    // A recent folder that is also a favourite is offered once.
    const auto bare = [](std::u16string folder) {
        while (folder.size() > 1 && folder.back() == u'/')
            folder.pop_back();
        return folder;
    };
    for (const std::u16string& favourite : request.favourites)
        std::erase_if(request.shortcutFolders,
                      [&](const std::u16string& folder) { return bare(folder) == bare(favourite); });
    if (request.open) {
        request.preview = &MakeDeckPreview;
        request.noPreviewText = ProgramString(kNoPreviewText);
        request.missingText = ProgramString(kMissingFileText);
    }
    // The pane this dialog showed last, from its View menu; a dialog that
    // has no setting yet shows the list alone.
    const std::u16string viewKey = RowKey(kViewSettingsRow, m_settingsNumber);
    DWORD pane = QEL_FILE_PANE_NONE;
    DWORD icons = kSmallIcons;
    {
        CQelRegistry view(viewKey.c_str(), HKEY_CURRENT_USER);
        DWORD stored = 0;
        if (!viewKey.empty() && view.GetDwordValue(nullptr, kViewTypeValue, &stored)) pane = stored;
        const WCHAR* dialogs = ZorRegPath(kFileDialogRow);
        CQelRegistry common(dialogs ? dialogs : u"", HKEY_CURRENT_USER);
        if (dialogs && common.GetDwordValue(nullptr, kIconTypeValue, &stored)) icons = stored;
    }
    request.pane = int(pane);
    request.viewMenu = true;
    request.viewMenuText = ProgramString(kViewMenuText);
    request.treePaneText = ProgramString(kTreePaneText);
    request.previewPaneText = ProgramString(kPreviewPaneText);
    for (;;) {
        QelFileDialogAnswer answer;
        m_paths.clear();
        const bool chosen = QelRunFileDialog(m_owner, request, answer);
        // Favourites added or removed count also when the dialog was
        // cancelled.
        if (answer.favourites != request.favourites) {
            favourites.SetEntries(answer.favourites);
            favourites.Save();
            request.favourites = favourites.GetEntries();
        }
        // The pane shown and the icon size are kept as the dialog closes,
        // however it closes.
        request.pane = answer.pane;
        SaveViewSettings(viewKey, answer.pane, icons);
        if (!chosen) return 0;
        m_paths = answer.paths;
        m_filterIndex = answer.filterIndex;
        if (CheckChosen()) break;
        // Only ".rbk" files: say so and ask again.
        if (!GetPresetMessageBoxAnswer(MB_ICONWARNING))
            QelMessageBox(m_owner, ProgramString(kRbkOnlyText).c_str(), nullptr, MB_OK | MB_ICONWARNING);
        request.filterIndex = m_filterIndex;
    }
    OnFileNameOK();
    return 1;
}

CQelStringW CZorFileDialog::GetPathName(int index) const
{
    if (index < 0 || size_t(index) >= m_paths.size()) return CQelStringW();
    return CQelStringW(m_paths[size_t(index)].c_str(), int(m_paths[size_t(index)].size()));
}

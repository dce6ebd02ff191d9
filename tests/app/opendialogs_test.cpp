// The open-document dialogs and the program's file dialog, answered by a
// responder in place of the user.
#include "apptestsupport.h"

#include "app/files/filedialog.h"
#include "app/files/opendialogs.h"
#include "app/settings/registrypaths.h"
#include "commands/viewerhost.h"
#include "foundation/params/qelparameterset.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/ui/filedialog.h"
#include "platform/win/resource.h"
#include "print/job/printjob.h"

#include <cairo.h>

#include <deque>
#include <fstream>
#include <set>

namespace OpenDialogsTest {

// What the user does, one answer per showing of a dialog; every request is
// kept.
std::deque<QelFileDialogAnswer> g_answers;
std::vector<QelFileDialogRequest> g_requests;

bool Respond(const QelFileDialogRequest& request, QelFileDialogAnswer& answer)
{
    g_requests.push_back(request);
    if (g_answers.empty()) return false; // cancelled
    answer = g_answers.front();
    g_answers.pop_front();
    return !answer.paths.empty();
}

QelFileDialogAnswer Chosen(std::vector<std::u16string> paths, int filter)
{
    QelFileDialogAnswer answer;
    answer.paths = std::move(paths);
    answer.filterIndex = filter;
    return answer;
}

class OpenDialogs : public SettingsFiles
{
protected:
    void SetUp() override
    {
        SettingsFiles::SetUp();
        QelLoadProgramStringTable();
        ResetRememberedFilterIndexes();
        g_answers.clear();
        g_requests.clear();
        QelSetFileDialogResponder(&Respond);
    }
    void TearDown() override
    {
        QelSetFileDialogResponder(nullptr);
        ResetRememberedFilterIndexes();
        SettingsFiles::TearDown();
    }
    static CQelParameterSet PathsSet(const std::vector<const char16_t*>& paths)
    {
        CQelParameterSet set;
        set.Attach(CreateParameterSet(0));
        CQelParameterArrayPtr array;
        EXPECT_TRUE(ParamCreateArray(set, ZorOpenDocumentsKey::Paths, int(paths.size()), array));
        for (size_t i = 0; i < paths.size(); ++i)
            EXPECT_TRUE(ParamArraySetString(array, int(i), paths[i]));
        return set;
    }
    static std::vector<std::u16string> StoredPaths(const CQelParameterSet& set)
    {
        std::vector<std::u16string> out;
        CQelParameterArrayPtr array;
        if (!ParamGetArray(set, ZorOpenDocumentsKey::Paths, array) || !array) return out;
        for (int i = 0; i < array->GetCount(); ++i) {
            CQelStringW text;
            ParamArrayGetString(array, i, text);
            out.emplace_back(text.GetString(), size_t(text.GetLength()));
        }
        return out;
    }
};

// Confirmed: every chosen path in the dialog's order, and the filter
// remembered for the next time; cancelled: nothing changes.
TEST_F(OpenDialogs, ChosenPresentationsAndTheFilterAreKept)
{
    CQelParameterSet set = PathsSet({u"/decks/talks/intro.pptx"});
    g_answers.push_back(Chosen({u"/decks/b.pptx", u"/decks/a.pptx"}, 3));
    ASSERT_EQ(OpenDocumentsDialog(34560, set.Get()), 1);
    EXPECT_EQ(StoredPaths(set), (std::vector<std::u16string>{u"/decks/b.pptx", u"/decks/a.pptx"}));
    ASSERT_EQ(g_requests.size(), 1u);
    const QelFileDialogRequest& first = g_requests[0];
    EXPECT_TRUE(first.open);
    EXPECT_EQ(first.title, u"Open");
    EXPECT_EQ(first.filterIndex, 1);
    EXPECT_EQ(first.folder, u"/decks/talks");
    EXPECT_EQ(first.fileName, u"intro.pptx");
    // The program's list has its own all-files filter: none is added.
    ASSERT_EQ(first.filters.size(), 2u);
    EXPECT_EQ(first.filters[1].patterns, (std::vector<std::u16string>{u"*.*"}));
    EXPECT_EQ(GetRememberedFilterIndex(448), 3);

    // Opened again: filter 3, no path (two paths in the item); cancelled.
    EXPECT_EQ(OpenDocumentsDialog(34560, set.Get()), 0);
    EXPECT_EQ(g_requests.back().filterIndex, 3);
    EXPECT_TRUE(g_requests.back().folder.empty());
    EXPECT_TRUE(g_requests.back().fileName.empty());
    EXPECT_EQ(StoredPaths(set).size(), 2u);
    EXPECT_EQ(GetRememberedFilterIndex(448), 3);

    // The recent lists of the dialog: folders and files, newest first.
    const std::u16string settings =
        u"Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame\\FileDialog\\Settings\\00000448";
    CQelRegistry files((settings + u"\\File MRU").c_str(), HKEY_CURRENT_USER);
    CQelRegistry folders((settings + u"\\Path MRU").c_str(), HKEY_CURRENT_USER);
    std::u16string value;
    ASSERT_TRUE(files.GetStringValue(nullptr, u"file1", value));
    EXPECT_EQ(value, u"/decks/a.pptx");
    ASSERT_TRUE(files.GetStringValue(nullptr, u"file2", value));
    EXPECT_EQ(value, u"/decks/b.pptx");
    ASSERT_TRUE(folders.GetStringValue(nullptr, u"path1", value));
    EXPECT_EQ(value, u"/decks/");
    EXPECT_FALSE(folders.GetStringValue(nullptr, u"path2", value));
    // ... offered beside the places the next time.
    EXPECT_EQ(g_requests.back().shortcutFolders, (std::vector<std::u16string>{u"/decks/"}));
}

TEST_F(OpenDialogs, APrintFileStartsOutsideTheTemporaryFolders)
{
    const std::u16string temp = QelUtf8ToUtf16(QelTempFolder() + "/job.pdf");
    CQelParameterSet set;
    set.Attach(CreateParameterSet(kPrintToFileSetId));
    ParamSetString(set, ZorPrintToFileKey::Path, temp.c_str());
    g_answers.push_back(Chosen({u"/home/u/out.pdf"}, 2));
    ASSERT_EQ(ChooseFileDialog(set.Get()), 1);
    EXPECT_FALSE(g_requests.back().open);
    EXPECT_EQ(g_requests.back().folder, QelUtf8ToUtf16(QelDocumentsFolder()));
    EXPECT_EQ(g_requests.back().fileName, u"job.pdf");
    EXPECT_EQ(std::u16string(ParamGetString(set, ZorPrintToFileKey::Path)), u"/home/u/out.pdf");
    EXPECT_EQ(GetRememberedFilterIndex(362), 2);

    ParamSetString(set, ZorPrintToFileKey::Path, u"/srv/prints/a.pdf");
    EXPECT_EQ(ChooseFileDialog(set.Get()), 0);
    EXPECT_EQ(g_requests.back().folder, u"/srv/prints");
    EXPECT_EQ(std::u16string(ParamGetString(set, ZorPrintToFileKey::Path)), u"/srv/prints/a.pdf");
}

TEST_F(OpenDialogs, FilterSlotsAndTitles)
{
    CQelStringW title;
    LoadDialogTitle(448, title); // the constructor text; the window shows string 448
    EXPECT_EQ(title, CQelStringW(u"Open"));
    LoadDialogTitle(12345, title);
    EXPECT_TRUE(title.IsEmpty());
    const std::pair<UINT, int> initial[] = {{448, 1}, {362, 1}, {110, 2}, {26056, 4}, {12345, 2}, {313, 2}};
    for (const auto& [id, index] : initial)
        EXPECT_EQ(GetRememberedFilterIndex(id), index) << id;
    SetRememberedFilterIndex(402, 7); // one slot for 401 to 403
    EXPECT_EQ(GetRememberedFilterIndex(401), 7);
    EXPECT_EQ(GetRememberedFilterIndex(403), 7);
    SetRememberedFilterIndex(12345, 9); // no row: nothing
    SetRememberedFilterIndex(313, 9);   // the default slot never changes
    EXPECT_EQ(GetRememberedFilterIndex(12345), 2);
}

// An open dialog without an all-files pattern gets one first; the backup
// dialog takes only ".rbk" (exactly) and asks again until it has one.
TEST_F(OpenDialogs, AllFilesFilterAndTheBackupRule)
{
    CZorFileDialog plain(1, u"Open", u"Decks|*.pptx|", nullptr, 1);
    ASSERT_EQ(plain.GetFilters().size(), 2u);
    EXPECT_EQ(plain.GetFilters()[0].name, u"All Files (*.*)");
    EXPECT_EQ(plain.GetFilters()[0].patterns, (std::vector<std::u16string>{u"*.*"}));
    EXPECT_EQ(CZorFileDialog(0, u"Save", u"Decks|*.pptx|", nullptr, 1).GetFilters().size(), 1u);
    EXPECT_EQ(CZorFileDialog(1, u"Open", u"Decks|*.pptx|", nullptr, 0).GetFilters().size(), 1u);

    CZorFileDialog backup(1, u"Open Backup", u"Backups|*.rbk|", nullptr, 1);
    EXPECT_EQ(backup.GetFilters().size(), 1u);
    g_answers.push_back(Chosen({u"/b/x.pptx"}, 1));
    g_answers.push_back(Chosen({u"/b/x.RBK"}, 1));
    g_answers.push_back(Chosen({u"/b/x.rbk"}, 1));
    ASSERT_EQ(backup.DoModal(), 1);
    EXPECT_EQ(g_requests.size(), 3u);
    ASSERT_EQ(backup.GetPathCount(), 1);
    EXPECT_EQ(backup.GetPathName(0), CQelStringW(u"/b/x.rbk"));
}

// Favourite folders: offered beside the places by every file dialog (a
// recent folder that is one is offered once), added and removed in the
// dialog, and kept also when the dialog was cancelled.
TEST_F(OpenDialogs, FavouritesAreOfferedEditedAndKept)
{
    CQelParameterSet set = PathsSet({u"/decks/talks/intro.pptx"});
    g_answers.push_back(Chosen({u"/decks/a.pptx"}, 1));
    ASSERT_EQ(OpenDocumentsDialog(34560, set.Get()), 1);
    EXPECT_TRUE(g_requests.back().editFavourites);
    EXPECT_TRUE(g_requests.back().favourites.empty());

    // Two favourites added, then the dialog cancelled.
    QelFileDialogAnswer added;
    added.favourites = {u"/decks", u"/home/u/talks"};
    g_answers.push_back(added);
    EXPECT_EQ(OpenDocumentsDialog(34560, set.Get()), 0);
    EXPECT_EQ(g_requests.back().shortcutFolders, (std::vector<std::u16string>{u"/decks/"}));

    // The next dialog (a save dialog too) offers them; "/decks/" is no
    // longer a separate recent folder. One removed and a file chosen.
    QelFileDialogAnswer removed = Chosen({u"/decks/b.pptx"}, 1);
    removed.favourites = {u"/home/u/talks"};
    g_answers.push_back(removed);
    ASSERT_EQ(OpenDocumentsDialog(34560, set.Get()), 1);
    EXPECT_EQ(g_requests.back().favourites, (std::vector<std::u16string>{u"/decks", u"/home/u/talks"}));
    EXPECT_TRUE(g_requests.back().shortcutFolders.empty());
    EXPECT_EQ(OpenDocumentsDialog(34560, set.Get()), 0);
    EXPECT_EQ(g_requests.back().favourites, (std::vector<std::u16string>{u"/home/u/talks"}));
    EXPECT_EQ(g_requests.back().shortcutFolders, (std::vector<std::u16string>{u"/decks/"}));
    CQelRegistry stored(
        u"Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame\\FileDialog\\Favorites",
        HKEY_CURRENT_USER);
    std::u16string value;
    ASSERT_TRUE(stored.GetStringValue(nullptr, u"folder1", value));
    EXPECT_EQ(value, u"/home/u/talks");
    EXPECT_FALSE(stored.GetStringValue(nullptr, u"folder2", value));
}

class DialogPreview : public StartedViewer
{};

// An open dialog previews the selected deck's first slide; a file that is
// no presentation, a missing one and a damaged one give no picture and no
// message.
TEST_F(DialogPreview, ShowsTheFirstSlideOfADeckOnly)
{
    std::vector<QelFileDialogRequest> requests;
    static std::vector<QelFileDialogRequest>* seen = nullptr;
    seen = &requests;
    QelSetFileDialogResponder([](const QelFileDialogRequest& request, QelFileDialogAnswer&) {
        seen->push_back(request);
        return false;
    });
    CQelParameterSet set;
    set.Attach(CreateParameterSet(0));
    EXPECT_EQ(OpenDocumentsDialog(34560, set.Get()), 0);
    QelSetFileDialogResponder(nullptr);
    ASSERT_EQ(requests.size(), 1u);
    const QelFileDialogRequest& request = requests[0];
    ASSERT_NE(request.preview, nullptr);

    cairo_surface_t* picture =
        request.preview(QelUtf8ToUtf16(QEL_SAMPLES_DIR "/welcome.pptx"), 240, 180, request.previewContext);
    ASSERT_NE(picture, nullptr);
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    EXPECT_LE(width, 242);
    EXPECT_LE(height, 182);
    // Fitted: one side fills the preview.
    EXPECT_TRUE(width >= 240 || height >= 180) << width << " x " << height;
    // A drawn slide, not a blank: more than one colour inside the frame.
    cairo_surface_flush(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    std::set<uint32_t> colours;
    for (int y = 1; y < height - 1; y += 3)
        for (int x = 1; x < width - 1; x += 3)
            colours.insert(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
    EXPECT_GT(colours.size(), 4u);
    cairo_surface_destroy(picture);

    const std::string text = folder + "/notes.pptx";
    WriteText(text, "not a presentation");
    const std::string missing = folder + "/missing.pptx";
    for (const std::string& path : {text, missing})
        EXPECT_EQ(request.preview(QelUtf8ToUtf16(path), 240, 180, request.previewContext), nullptr) << path;
}

// The pane beside the list is kept per dialog in "ViewTypeEx" as the dialog
// closes (also when cancelled): a dialog without the setting shows the list
// alone, and the pane chosen in its View menu (the folder tree, the preview)
// is there the next time; the
// favourites' icon size is kept in "IconTypeEx". The preview's messages
// come with the request.
TEST_F(OpenDialogs, TheViewPaneIsKeptForTheNextTime)
{
    const std::u16string settings =
        u"Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame\\FileDialog\\Settings\\00000448";
    const std::u16string common =
        u"Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame\\FileDialog";
    auto stored = [](const std::u16string& key, const WCHAR* name) {
        CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
        DWORD value = 99;
        return registry.GetDwordValue(nullptr, name, &value) ? value : DWORD(99);
    };
    CQelParameterSet set = PathsSet({});
    QelFileDialogAnswer tree;
    tree.pane = QEL_FILE_PANE_TREE;
    g_answers.push_back(tree); // the tree chosen, then cancelled
    EXPECT_EQ(OpenDocumentsDialog(34560, set.Get()), 0);
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_TRUE(g_requests[0].viewMenu);
    EXPECT_EQ(g_requests[0].pane, QEL_FILE_PANE_NONE);
    EXPECT_EQ(g_requests[0].noPreviewText, u"No preview of this file.");
    EXPECT_EQ(g_requests[0].missingText, u"%s cannot be found.");
    EXPECT_EQ(g_requests[0].treePaneText, u"Folder _Tree");
    EXPECT_EQ(stored(settings, u"ViewTypeEx"), 4u);
    EXPECT_EQ(stored(common, u"IconTypeEx"), 1u);
    // Next time: the tree; nothing chosen leaves it.
    EXPECT_EQ(OpenDocumentsDialog(34560, set.Get()), 0);
    EXPECT_EQ(g_requests[1].pane, QEL_FILE_PANE_TREE);
    EXPECT_EQ(stored(settings, u"ViewTypeEx"), 4u);
    // Neither pane, with the large icons a settings file names.
    CQelRegistry icons(common.c_str(), HKEY_CURRENT_USER);
    ASSERT_TRUE(icons.WriteDwordValue(nullptr, u"IconTypeEx", 0));
    QelFileDialogAnswer none = Chosen({u"/decks/a.pptx"}, 1);
    none.pane = QEL_FILE_PANE_NONE;
    g_answers.push_back(none);
    EXPECT_EQ(OpenDocumentsDialog(34560, set.Get()), 1);
    EXPECT_EQ(stored(settings, u"ViewTypeEx"), 0u);
    EXPECT_EQ(stored(common, u"IconTypeEx"), 0u);
    EXPECT_EQ(g_requests[2].pane, QEL_FILE_PANE_TREE);
    // The preview turned on (the tree off) is stored as 5 and comes back.
    QelFileDialogAnswer preview;
    preview.pane = QEL_FILE_PANE_PREVIEW;
    g_answers.push_back(preview);
    EXPECT_EQ(OpenDocumentsDialog(34560, set.Get()), 0);
    EXPECT_EQ(g_requests[3].pane, QEL_FILE_PANE_NONE);
    EXPECT_EQ(stored(settings, u"ViewTypeEx"), 5u);
    EXPECT_EQ(OpenDocumentsDialog(34560, set.Get()), 0);
    EXPECT_EQ(g_requests[4].pane, QEL_FILE_PANE_PREVIEW);
}

} // namespace OpenDialogsTest

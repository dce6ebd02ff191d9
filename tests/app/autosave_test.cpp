// Autosave: the timers' switches, the conditions of a save, and the copy a
// killed run leaves behind, found and opened by the next run; how a save
// replaces the deck.
#include "apptestsupport.h"

#include "app/files/autosavestore.h"
#include "app/files/docload.h"
#include "app/program/engine.h"
#include "app/program/viewerapp.h"
#include "document/model/docsummary.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "editing/autosave/autosavemanager.h"
#include "editing/marker/marker.h"
#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "tests/editing/editingtesthelpers.h"

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace AutoSaveTest {

int g_saves = 0;
int g_answer = 1;
int CountingHandler(IZorMarker*)
{
    ++g_saves;
    return g_answer;
}

class AutoSave : public StartedViewer
{
protected:
    void SetUp() override
    {
        StartedViewer::SetUp();
        deck = folder + "/deck.pptx";
        std::filesystem::copy_file(QEL_SAMPLES_DIR "/welcome.pptx", deck);
        store = folder + "/state/autosave";
    }
    void TearDown() override
    {
        InstallAutoSave({});
        StartedViewer::TearDown();
    }
    struct Open
    {
        explicit Open(const std::string& path)
        {
            face = OpenNativeDocument(QelUtf8ToUtf16(path).c_str(), u"");
            if (face) marker = CZorMarker::Create(face->GetDocument());
        }
        ~Open()
        {
            marker.reset();
            if (face) face->Release();
        }
        CZorDocument* Document() { return face->GetDocument(); }
        CZorAutoSaveManager* Manager()
        {
            return static_cast<CZorAutoSaveManager*>(marker->GetAutoSaveManager());
        }
        IZorDocument* face = nullptr;
        EditingTest::MarkerPtr marker;
    };
    std::string deck, store;
};

// Which tick saves: each timer answers only its own switch, a suspended
// manager saves nothing, and only a modified, writable document is saved.
// A save the handler could not do leaves the document modified.
TEST_F(AutoSave, TicksSaveOnlyAModifiedWritableDocumentAndOnlySuccessClearsModified)
{
    Open open(deck);
    ASSERT_NE(open.face, nullptr);
    CZorAutoSaveManager* manager = open.Manager();
    ASSERT_NE(manager, nullptr);
    SetZorAutoSaveHandler(&CountingHandler);
    struct Case
    {
        const char* what;
        int idle, periodic, suspended, modified, readOnly, noPath, answer;
        UINT_PTR tick;
        int saves, stillModified;
    };
    const Case cases[] = {
        {"idle tick, idle off, periodic on", 0, 1, 0, 1, 0, 0, 1, 1000, 0, 1},
        {"periodic tick, periodic on", 0, 1, 0, 1, 0, 0, 1, 1001, 1, 0},
        {"idle tick, idle on", 1, 0, 0, 1, 0, 0, 1, 1000, 1, 0},
        {"suspended", 1, 1, 1, 1, 0, 0, 1, 1000, 0, 1},
        {"not modified", 1, 1, 0, 0, 0, 0, 1, 1000, 0, 0},
        {"read-only file", 1, 1, 0, 1, 1, 0, 1, 1000, 0, 1},
        {"never saved", 1, 1, 0, 1, 0, 1, 1, 1000, 1, 0},
        {"the save failed", 1, 1, 0, 1, 0, 0, 0, 1000, 1, 1},
    };
    for (const Case& c : cases) {
        g_saves = 0;
        g_answer = c.answer;
        manager->SetIdleAutoSave(c.idle);
        manager->SetPeriodicAutoSave(c.periodic);
        if (c.suspended)
            manager->Suspend();
        else
            manager->Resume();
        open.Document()->SetModified(c.modified);
        open.Document()->SetPath(c.noPath ? u"" : QelUtf8ToUtf16(deck).c_str());
        ::chmod(deck.c_str(), c.readOnly ? 0444 : 0644);
        EXPECT_EQ(manager->OnTimer(c.tick), 1) << c.what;
        EXPECT_EQ(g_saves, c.saves) << c.what;
        EXPECT_EQ(open.Document()->IsModified() ? 1 : 0, c.stillModified) << c.what;
    }
    SetZorAutoSaveHandler(nullptr);
}

// The timers start only once armed; a setter before that stores its value,
// which arming then uses.
TEST_F(AutoSave, TimersStartWhenArmed)
{
    Open open(deck);
    ASSERT_NE(open.face, nullptr);
    CZorAutoSaveManager* manager = open.Manager();
    manager->SetIdleSeconds(5);
    EXPECT_FALSE(manager->IsTimerRunning(1000));
    manager->CreateTimerWindow();
    EXPECT_TRUE(manager->IsTimerRunning(1000));
    EXPECT_TRUE(manager->IsTimerRunning(1001));
    EXPECT_EQ(manager->GetIdleSeconds(), 5);
}

// An edited deck is autosaved, the program is killed, and the next run
// finds the copy (naming the deck's own file) and opens the edit from it.
// A clean end leaves nothing to recover.
TEST_F(AutoSave, ACopyAutosavedBeforeAKillIsRecoveredByTheNextRun)
{
    size_t slides = 0;
    {
        Open open(deck);
        ASSERT_NE(open.face, nullptr);
        slides = open.Document()->GetPresentation()->GetSlides().GetCount();
        ASSERT_GT(slides, 1u);
    }
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        InstallAutoSave(store);
        Open open(deck);
        if (!open.face) _exit(2);
        open.Document()->GetPresentation()->RemoveSlideAt(0);
        open.Document()->SetModified(1);
        CZorAutoSaveManager* manager = open.Manager();
        manager->SetIdleAutoSave(1);
        manager->OnTimer(1000);
        const char byte = open.Document()->IsModified() ? 'm' : 's';
        if (::write(ready[1], &byte, 1) != 1) _exit(3);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(byte, 's');
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::vector<ZorRecoverableDeck> left = FindRecoverableAutoSaves(store);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].source, QelUtf8ToUtf16(deck));
    // Only whole files: no temporary file stayed beside the copy.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(store)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2u);

    InstallAutoSave(store);
    const std::string copy = AdoptAutoSave(store, left[0]);
    ASSERT_FALSE(copy.empty());
    {
        Open recovered(copy);
        ASSERT_NE(recovered.face, nullptr);
        EXPECT_EQ(recovered.Document()->GetPresentation()->GetSlides().GetCount(), slides - 1);
    }
    // This run's own copies are not offered while it runs, and a clean end
    // removes them.
    EXPECT_TRUE(FindRecoverableAutoSaves(store).empty());
    RemoveOwnAutoSaves(store);
    EXPECT_TRUE(std::filesystem::is_empty(store));
}

// Another run's record names its presentation; the store is the user's
// folder, so a record may be anything. It is read only as far as a path
// goes: a huge file, a pipe or a folder names no source and does not stop
// the copy from being offered.
TEST(AutoSaveRecords, ARecordIsReadOnlyAsFarAsAPathGoes)
{
    const std::string store = QelCreateTempFolder("records");
    ASSERT_FALSE(store.empty());
    // Process ids above the kernel's largest: runs that ended.
    auto copy = [&](const std::string& stem) {
        const std::string path = store + "/" + stem;
        std::ofstream(path + ".pptx") << "copy";
        return path + ".source";
    };
    std::ofstream(copy("2147483601-named")) << "/home/someone/deck.pptx";
    const std::string huge = copy("2147483602-huge");
    std::ofstream(huge).close();
    ASSERT_EQ(::truncate(huge.c_str(), off_t(4) << 30), 0); // 4 GB, sparse
    ASSERT_EQ(::mkfifo(copy("2147483603-pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(copy("2147483604-folder").c_str(), 0700), 0);

    std::vector<ZorRecoverableDeck> decks = FindRecoverableAutoSaves(store);
    std::sort(decks.begin(), decks.end(),
              [](const ZorRecoverableDeck& a, const ZorRecoverableDeck& b) { return a.copy < b.copy; });
    ASSERT_EQ(decks.size(), 4u);
    EXPECT_EQ(decks[0].source, u"/home/someone/deck.pptx");
    for (size_t i = 1; i < decks.size(); ++i)
        EXPECT_TRUE(decks[i].source.empty()) << decks[i].record;
    std::filesystem::remove_all(store);
}

// A save goes to a fresh file beside the deck that replaces it only when
// whole: a save cut off before the rename leaves the deck as it was, one that
// cannot be written fails without a trace, and one that succeeds keeps the
// deck's permissions and leaves nothing else beside it.
TEST_F(AutoSave, ASaveReplacesTheDeckOnlyWhenWhole)
{
    const std::string original = ReadText(deck);
    const auto hiddenFiles = [&] {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string()[0] == '.') ++count;
        return count;
    };
    ASSERT_EQ(::chmod(deck.c_str(), 0640), 0);
    Open open(deck);
    ASSERT_NE(open.face, nullptr);
    const size_t slides = open.Document()->GetPresentation()->GetSlides().GetCount();
    ASSERT_GT(slides, 1u);
    open.Document()->GetPresentation()->RemoveSlideAt(0);
    const std::u16string path = QelUtf8ToUtf16(deck);

    EXPECT_EXIT(
        {
            QelSetAtomicWriteProbe([](const char*) { ::_exit(3); });
            (void)SaveThroughMarker(open.marker.get(), path.c_str(), 0, 1);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(ReadText(deck), original);
    // The cut-off save's fresh file is what a crash leaves; it goes here.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string()[0] == '.') std::filesystem::remove(entry.path());

    EXPECT_EQ(
        SaveThroughMarker(open.marker.get(), QelUtf8ToUtf16(folder + "/missing/deck.pptx").c_str(), 0, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing"));

    ASSERT_EQ(SaveThroughMarker(open.marker.get(), path.c_str(), 0, 1), 1);
    EXPECT_EQ(hiddenFiles(), 0u);
    struct stat st
    {};
    ASSERT_EQ(::stat(deck.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    Open saved(deck);
    ASSERT_NE(saved.face, nullptr);
    EXPECT_EQ(saved.Document()->GetPresentation()->GetSlides().GetCount(), slides - 1);
}

// A save, and a saved copy, give a deck without a title the title of its
// first slide; a title the deck has stays.
TEST_F(AutoSave, ASaveTitlesAnUntitledDeckAfterItsFirstSlide)
{
    const auto titleOf = [](const std::string& path) {
        Open reopened(path);
        if (!reopened.face || !reopened.Document()->GetSummary()) return std::u16string(u"(none)");
        const CQelStringW title = reopened.Document()->GetSummary()->GetTitle();
        return std::u16string(title.GetString(), size_t(title.GetLength()));
    };
    const std::string copy = folder + "/copy.pptx";
    {
        Open open(deck);
        ASSERT_NE(open.face, nullptr);
        ASSERT_NE(open.Document()->GetSummary(), nullptr);
        open.Document()->GetSummary()->title = CQelStringW();
        ASSERT_EQ(SaveCopyThroughMarker(open.marker.get(), QelUtf8ToUtf16(copy).c_str()), 1);
        open.Document()->GetSummary()->title = CQelStringW();
        ASSERT_EQ(SaveThroughMarker(open.marker.get(), QelUtf8ToUtf16(deck).c_str(), 0, 1), 1);
    }
    EXPECT_EQ(titleOf(copy), u"Welcome to Pellimore Viewer");
    EXPECT_EQ(titleOf(deck), u"Welcome to Pellimore Viewer");
    {
        Open open(deck);
        ASSERT_NE(open.face, nullptr);
        open.Document()->GetSummary()->title = CQelStringW(u"Kept");
        ASSERT_EQ(SaveThroughMarker(open.marker.get(), QelUtf8ToUtf16(deck).c_str(), 0, 1), 1);
    }
    EXPECT_EQ(titleOf(deck), u"Kept");
}

} // namespace AutoSaveTest

// The engine's operations on the frames of its site: opening into the main
// frame or a new one with the read-only, title and untitled rules, the
// saves through the frame's edit host, the reset of the main frame to a new
// document, the registered path with its recent lists, and what the
// viewer's own site (no frame manager, no edit host) lets them do.
#include "apptestsupport.h"

#include "app/files/doctemplate.h"
#include "app/program/appcontext.h"
#include "app/program/engine.h"
#include "app/program/engineframes.h"
#include "commands/ruzuhost.h"
#include "document/pages/document.h"
#include "editing/comments/commentmanager.h"
#include "formats/marker/izormarker.h"
#include "platform/base/convert.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace EngineFramesTest {

struct Log
{
    std::vector<std::string> steps;
};

class Frame final : public IZorFrame, public IZorFrameEditHost, public IZorFrameCompanion
{
public:
    Frame(Log& log, IZorDocTemplate* docTemplate) : docTemplate(docTemplate), m_log(log) {}

    HWND GetWindow() override { return nullptr; }
    int Close() override { return CloseWith(0, 0); }
    IZorDocTemplate* GetDocTemplate() override { return docTemplate; }
    IZorDocument* GetCurrentDocument() override { return docTemplate ? docTemplate->GetDocument() : nullptr; }
    IZorFrameRuzuManager* GetRuzuManager() override { return shows; }
    IZorFrameEditHost* GetEditHost() override { return hasHost ? this : nullptr; }
    IZorFrameCompanion* GetCompanion() override { return this; }
    int CloseWith(int flag, int kind) override
    {
        m_log.steps.push_back("close " + std::to_string(flag) + " " + std::to_string(kind));
        return refuseClose ? 0 : 1;
    }
    std::u16string GetName() override { return name; }
    void SetName(const std::u16string& value) override { name = value; }
    void AddRecentFile(const WCHAR* path) override { recent.emplace_back(path); }

    void HostBegin() override { m_log.steps.push_back("begin"); }
    void HostEnd(int redraw) override { m_log.steps.push_back("end " + std::to_string(redraw)); }
    void HostFlush(int saving) override { m_log.steps.push_back("flush " + std::to_string(saving)); }
    void Signal(int value) override { m_log.steps.push_back("signal " + std::to_string(value)); }

    IZorDocTemplate* docTemplate;
    IZorFrameRuzuManager* shows = nullptr;
    bool hasHost = true;
    int refuseClose = 0;
    std::u16string name = u"Frame";
    std::vector<std::u16string> recent;

private:
    Log& m_log;
};

class Manager final : public IZorDocFrameManager
{
public:
    Manager(Log& log, CZorEngine& engine) : m_log(log), m_engine(engine) {}

    void Prepare() override { m_log.steps.push_back("prepare"); }
    IZorFrame* CreateMainFrame(int ruzu, int second) override
    {
        m_log.steps.push_back("main " + std::to_string(ruzu) + " " + std::to_string(second));
        return main;
    }
    IZorFrame* CreateFrameForPath(const WCHAR*, int kind, int) override
    {
        m_log.steps.push_back("frame for path " + std::to_string(kind));
        if (!makesFrames) return nullptr;
        made.push_back(std::make_unique<Frame>(m_log, m_engine.CreateDocTemplate(1)));
        return made.back().get();
    }
    IZorFrame* NewFrame(int kind, int untitled) override
    {
        m_log.steps.push_back("new frame " + std::to_string(kind) + " " + std::to_string(untitled));
        return nullptr;
    }
    void ActivateFrame(IZorFrame*) override { m_log.steps.push_back("activate"); }
    void RegisterFrameDocument(IZorFrame*, const WCHAR* name, const WCHAR*) override
    {
        m_log.steps.push_back("register " + QelUtf16ToUtf8(name));
    }
    void SetFrameTitle(IZorFrame*, const WCHAR* text, int) override { titles.emplace_back(text); }
    int GetFrameCount() override { return frameCount; }

    IZorFrame* main = nullptr;
    bool makesFrames = true;
    int frameCount = 1;
    std::vector<std::u16string> titles;
    std::vector<std::unique_ptr<Frame>> made;

private:
    Log& m_log;
    CZorEngine& m_engine;
};

class Site final : public IZorEngineFrameSite
{
public:
    ProgressSink* GetProgress() override { return nullptr; }
    void RunFrameCommand(int* command) override { *command = 0; }
    HWND GetMainFrameWindow() override { return nullptr; }
    IZorFrame* GetFrame() override { return main; }
    IZorFrame* GetNextFrame(int* position) override
    {
        IZorFrame* frame = *position == 1 ? main : nullptr;
        *position = 0;
        return frame;
    }
    IZorDocFrameManager* GetFrameManager() override { return manager; }
    int IsDocumentOpen(const WCHAR* path) override { return path && openPath == path ? 1 : 0; }
    void NotifyFramesChanged() override { ++framesChanged; }

    IZorFrame* main = nullptr;
    IZorDocFrameManager* manager = nullptr;
    std::u16string openPath;
    int framesChanged = 0;
};

class EngineFrames : public StartedViewer
{
protected:
    void SetUp() override
    {
        StartedViewer::SetUp();
        engine = GetEngine();
        ASSERT_NE(engine, nullptr);
        viewerSite = engine->GetFrameSite();
        manager = std::make_unique<Manager>(log, *engine);
        mainTemplate = engine->CreateDocTemplate(1);
        ASSERT_NE(mainTemplate, nullptr);
        main = std::make_unique<Frame>(log, mainTemplate);
        site.main = main.get();
        site.manager = manager.get();
        manager->main = main.get();
        engine->SetSite(&site);
        deck = folder + "/deck.pptx";
        std::filesystem::copy_file(QEL_SAMPLES_DIR "/welcome.pptx", deck);
    }
    void TearDown() override
    {
        engine->SetSite(viewerSite);
        StartedViewer::TearDown();
    }
    static CZorDocument* DocumentOf(IZorDocTemplate* docTemplate)
    {
        IZorDocument* face = docTemplate ? docTemplate->GetDocument() : nullptr;
        return face ? face->GetDocument() : nullptr;
    }
    ZorOpenResult OpenEx(const std::string& path, ZorReadOnlyRequests readOnly = {}, int markModified = 0)
    {
        return engine->OpenDocumentEx(QelUtf8ToUtf16(path).c_str(), readOnly, markModified, 0, 1);
    }

    CZorEngine* engine = nullptr;
    IZorEngineFrameSite* viewerSite = nullptr;
    Log log;
    Site site;
    std::unique_ptr<Manager> manager;
    CZorDocTemplate* mainTemplate = nullptr;
    std::unique_ptr<Frame> main;
    std::string deck;
};

// Asked to run the show, the open starts the show of the opened document in
// its frame.
TEST_F(EngineFrames, AnOpenThatRunsTheShowStartsTheFramesOwnShow)
{
    struct Shows final : IZorFrameRuzuManager
    {
        IZorRuzuMarker* GetRuzuMarker() override { return nullptr; }
        IZorRuzuView* GetActiveView() override { return nullptr; }
        IZorRuzuViewContainer* GetViewContainer() override { return nullptr; }
        COLORREF GetPenColor(int, BYTE*) override { return 0; }
        int RunRuzu() override { return ++runs; }
        int RunShows(int, const std::vector<CZorDocument*>&, const std::vector<CZorDocument*>&) override
        {
            return ++lists;
        }
        int runs = 0, lists = 0;
    } shows;
    main->shows = &shows;
    ASSERT_EQ(engine->OpenDocumentEx(QelUtf8ToUtf16(deck).c_str(), {}, 0, 1, 1), ZorOpenResult::Succeeded);
    EXPECT_EQ(shows.runs, 1);
    EXPECT_EQ(shows.lists, 0);
    main->shows = nullptr;
}

TEST_F(EngineFrames, AnUntouchedMainFrameTakesTheFileAndIsCaptionedByItsName)
{
    ASSERT_EQ(OpenEx(deck), ZorOpenResult::Succeeded);
    EXPECT_EQ(log.steps, (std::vector<std::string>{"end 1", "activate", "register deck.pptx",
                                                   "register deck.pptx", "flush 0", "signal 1"}));
    CZorDocument* document = DocumentOf(mainTemplate);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(QelUtf16ToUtf8(document->GetPath().GetString()), deck);
    EXPECT_EQ(document->GetName(), CQelStringW(u"deck.pptx"));
    EXPECT_FALSE(document->IsReadOnly());
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(manager->titles, (std::vector<std::u16string>{u"[deck.pptx]"}));
    // The path is registered without the recent lists.
    EXPECT_TRUE(main->recent.empty());

    // The frame now shows a file: the next open needs a frame of its own,
    // which the manager makes; a show file opens read-only.
    const std::string show = folder + "/show.PPSX";
    std::filesystem::copy_file(deck, show);
    log.steps.clear();
    ASSERT_EQ(OpenEx(show, {}, 1), ZorOpenResult::Succeeded);
    ASSERT_EQ(manager->made.size(), 1u);
    CZorDocument* shown = DocumentOf(manager->made[0]->docTemplate);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsReadOnly());
    EXPECT_EQ(manager->titles.back(), u"[show.PPSX (read-only)]");
    // Marked modified, the file read stands in as the temporary copy: the
    // marker deletes it once the document no longer needs it.
    EXPECT_TRUE(shown->IsModified());
    EXPECT_TRUE(std::filesystem::exists(show));
    manager->made[0]->docTemplate->GetMarker()->UnlockDocumentFile(1);
    EXPECT_FALSE(std::filesystem::exists(show));
}

TEST_F(EngineFrames, OpenResultsForMissingOpenAndUnframedFiles)
{
    // A missing file is named in a message; an open one is not read again.
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenEx(folder + "/missing.pptx"), ZorOpenResult::Failed);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.pptx"), std::string::npos);
    site.openPath = QelUtf8ToUtf16(deck);
    EXPECT_EQ(OpenEx(deck), ZorOpenResult::AlreadyOpen);
    site.openPath.clear();
    // A frame without an edit host cannot take the file; neither can a new
    // frame the manager does not make.
    main->hasHost = false;
    EXPECT_EQ(OpenEx(deck), ZorOpenResult::Failed);
    main->hasHost = true;
    mainTemplate->GetZorMarker()->SetModified(1);
    manager->makesFrames = false;
    EXPECT_EQ(OpenEx(deck), ZorOpenResult::Failed);
    EXPECT_EQ(log.steps.back(), "frame for path 1");
    // Asked to open untitled, the document loses its path and name and is
    // modified; the flag is used once.
    mainTemplate->GetZorMarker()->SetModified(0);
    engine->SetOpenUntitled(1);
    ASSERT_EQ(OpenEx(deck), ZorOpenResult::Succeeded);
    CZorDocument* document = DocumentOf(mainTemplate);
    EXPECT_TRUE(document->GetPath().IsEmpty());
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(engine->GetOpenUntitled(), 0);
    EXPECT_EQ(manager->titles.back(), std::u16string(engine->GetApplicationTitle()));
}

TEST_F(EngineFrames, SavesGoThroughTheEditHostAndCloseResetsTheMainFrame)
{
    ASSERT_EQ(OpenEx(deck), ZorOpenResult::Succeeded);
    const std::string copy = folder + "/copy.pptx", saved = folder + "/saved.pptx";
    log.steps.clear();
    EXPECT_EQ(engine->SaveDocumentCopy(QelUtf8ToUtf16(copy).c_str()), 1);
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(QelUtf16ToUtf8(DocumentOf(mainTemplate)->GetPath().GetString()), deck);
    EXPECT_EQ(engine->SaveDocument(QelUtf8ToUtf16(saved).c_str(), 1), 1);
    EXPECT_EQ(QelUtf16ToUtf8(DocumentOf(mainTemplate)->GetPath().GetString()), saved);
    EXPECT_EQ(log.steps, (std::vector<std::string>{"flush 1", "flush 1"}));
    // Without an edit host nothing is saved.
    main->hasHost = false;
    EXPECT_EQ(engine->SaveDocumentSilently(QelUtf8ToUtf16(copy).c_str()), 0);
    main->hasHost = true;

    // A frame that refuses to close keeps its document.
    CZorDocument* before = DocumentOf(mainTemplate);
    main->refuseClose = 1;
    engine->CloseDocument(2);
    EXPECT_EQ(DocumentOf(mainTemplate), before);
    // Kind 2 resets the main frame to a new document that keeps the name.
    main->refuseClose = 0;
    log.steps.clear();
    engine->CloseDocument(2);
    CZorDocument* fresh = DocumentOf(mainTemplate);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, before);
    EXPECT_EQ(fresh->GetName(), CQelStringW(u"deck.pptx"));
    EXPECT_TRUE(fresh->GetPath().IsEmpty());
    EXPECT_EQ(log.steps, (std::vector<std::string>{"close 0 2", "begin", "signal 1", "end 1"}));
    EXPECT_EQ(site.framesChanged, 1);
    // Kind 1 resets only the last frame.
    manager->frameCount = 2;
    log.steps.clear();
    engine->CloseDocument(1);
    EXPECT_EQ(log.steps, (std::vector<std::string>{"close 0 1"}));
    EXPECT_EQ(engine->CloseMainFrame(), 1);
    EXPECT_EQ(engine->GetMainFrameName(), u"Frame");
}

TEST_F(EngineFrames, RegisteredPathsGoOnTheRecentListsUnlessTooLong)
{
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::string kept = previous ? previous : "";
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    const std::u16string path = QelUtf8ToUtf16(deck);
    engine->RegisterDocumentPath(main.get(), path.c_str(), 0);
    EXPECT_EQ(main->recent, (std::vector<std::u16string>{path}));
    const std::filesystem::path link = folder + "/data/pellimore-viewer/Office/Recent/deck.pptx";
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), deck);
    // 260 units or more: nothing at all.
    const std::u16string longPath = u"/" + std::u16string(258, u'a') + u".pptx";
    log.steps.clear();
    engine->RegisterDocumentPath(main.get(), longPath.c_str(), 0);
    EXPECT_TRUE(log.steps.empty());
    EXPECT_EQ(main->recent.size(), 1u);
    if (previous)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    // The main window through the manager; the settings' flag is cleared.
    engine->GetGlobal()->SetMainWindowFlag(1);
    log.steps.clear();
    engine->RuzuMainWindow(1, 7, 1);
    EXPECT_EQ(log.steps, (std::vector<std::string>{"prepare", "main 0 7", "signal 1"}));
    EXPECT_EQ(engine->GetGlobal()->GetMainWindowFlag(), 0);
    EXPECT_EQ(engine->NewFrame(3), nullptr);
    EXPECT_EQ(log.steps.back(), "new frame 3 0");
}

TEST_F(EngineFrames, TheViewersSiteOpensIntoItsMainFrameButMakesNoFrames)
{
    engine->SetSite(viewerSite);
    const std::u16string path = QelUtf8ToUtf16(deck);
    // The plain open reads the file into the main frame's template.
    ASSERT_NE(engine->OpenDocument(path.c_str()), 0);
    IZorFrame* frame = viewerSite->GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(QelUtf16ToUtf8(DocumentOf(frame->GetDocTemplate())->GetPath().GetString()), deck);
    // The rest stops where a frame manager or an edit host is needed.
    EXPECT_EQ(engine->OpenDocumentEx(path.c_str(), {}, 0, 0, 1), ZorOpenResult::Failed);
    EXPECT_EQ(engine->OpenDocumentAsNew(path.c_str()), nullptr);
    EXPECT_EQ(engine->SaveDocument(path.c_str(), 1), 0);
    EXPECT_EQ(engine->NewFrame(1), nullptr);
    EXPECT_EQ(FindFrameOfMarker(frame->GetDocTemplate()->GetMarker()), frame);
    EXPECT_EQ(FindFrameOfMarker(nullptr), nullptr);
}

// A marker's site without a view of its own hands out the text that a
// window of the program edits in place (a comment of the show), while one
// is edited.
TEST(MarkerSite, HandsOutTheTextEditedInAWindow)
{
    CZorMarkerSite site;
    EXPECT_EQ(site.GetTextEditController(), nullptr);
    EXPECT_EQ(site.GetTextEditor(), nullptr);
    CZorCommentManager memos{nullptr};
    SetZorOpenTextEditing(&memos.GetTextEditing(), &memos.GetTextEditing());
    EXPECT_EQ(site.GetTextEditController(), &memos.GetTextEditing());
    EXPECT_EQ(site.GetTextEditor(), &memos.GetTextEditing());
    // No balloon is open: nothing is edited.
    EXPECT_EQ(site.GetTextEditController()->IsEditing(), 0);
    SetZorOpenTextEditing(nullptr, nullptr);
    EXPECT_EQ(site.GetTextEditController(), nullptr);
}

} // namespace EngineFramesTest

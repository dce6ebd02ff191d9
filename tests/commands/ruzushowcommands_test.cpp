// The show's memo, hyperlink and window commands on a show of two views over
// a real document: what they do to the slide's comments, the clipboard, the
// views' notifications, the other show commands they run and the launcher.
#include "commands/action.h"
#include "commands/actionmanager.h"
#include "commands/actionmodule.h"
#include "commands/ruzuactionids.h"
#include "commands/ruzuhost.h"
#include "commands/ruzuhyperlinkset.h"
#include "commands/ruzulinks.h"
#include "commands/viewercommands.h"
#include "document/model/docengine.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/comment.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/pagetextcontext.h"
#include "editing/marker/marker.h"
#include "formats/engine/optionkeys.h"
#include "foundation/params/qelparameterset.h"
#include "platform/ui/launcher.h"
#include "platform/ui/ui.h"
#include "platform/win/oleclipboard.h"
#include "platform/win/resource.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/editing/editingtesthelpers.h"
#include "tests/editing/editingview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace RuzuShowCommandsTest {

using Qel::Memory::SharePtr;

// Records what the commands ask of a view's memos.
struct Memos final : IZorViewComment
{
    // The counts are constants because a Memos is a plain member of Host and lives as long as it
    // does. A caller's Release must not delete it, and asking for another interface fails.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Keeps each request as text, so a test can compare the whole history: index 0 opened for
    // typing is logged as "open 0 edit", and opened just for reading as "open 0".
    void OpenComment(int index, bool edit) override
    {
        log.push_back("open " + std::to_string(index) + (edit ? " edit" : ""));
    }
    void ReopenSelected(bool) override {}
    void ClearSelection() override {}
    void SetSelectedText(const CQelStringW&) override {}
    void CloseBalloons() override { log.push_back("close"); }
    // The selection is a plain index that tests set by hand. -1, the starting value, means that no
    // memo is selected, and the remove command is expected to put it back to that.
    int GetSelectedIndex() override { return selected; }
    void SetSelectedIndex(int index) override { selected = index; }
    bool IsVisible() override { return visible; }
    void SetVisible(bool value) override { visible = value; }
    void Draw(Qel::Shape::Surface&) override {}
    void DrawTracking(Qel::Shape::Surface&) override {}
    void Reset() override {}
    bool OnSetCursor() override { return false; }
    bool OnLButtonDown(int, int) override { return false; }
    bool OnLButtonUp() override { return false; }
    bool OnMouseMove(int, int) override { return false; }
    bool OnLButtonDblClk() override { return false; }
    bool OnContextMenu(int, int, int) override { return false; }
    bool OnTimer(UINT_PTR) override { return false; }
    bool IsEditing() override { return false; }
    bool IsViewing() override { return false; }
    bool HasBalloon() override { return false; }
    int Undo() override { return 0; }
    int Redo() override { return 0; }
    void Cut() override {}
    void Copy() override {}
    void Paste() override {}
    LRESULT SendEditCommand() override { return 0; }

    std::vector<std::string> log;
    int selected = -1;
    bool visible = true;
};

struct Page final : IZorRuzuPage
{
    // A null slide stands for the end page, which is still a page of the show but has nothing for
    // the memo commands to work on.
    CZorSlidePage* GetSlide() override { return slide; }
    CZorSlidePage* slide = nullptr;
};

struct Marker final : IZorRuzuMarker
{
    // Stays 0 even while the page's slide is the second one of the presentation. A command that
    // took this index for the slide would change the wrong slide, which the checks on Slide(0)
    // would catch.
    int GetCurrentPageIndex() override { return 0; }
    int GetCurrentDocumentIndex() override { return 0; }
    int CanGoToNextPage() override { return 1; }
    int CanGoToPreviousPage() override { return 1; }
    int CanGoToFirstPage() override { return 1; }
    int CanGoToLastPage() override { return 1; }
    int CanGoToFollowingPage() override { return 0; }
    IZorRuzuPage* GetCurrentPage() override { return &page; }
    int GetMode() override { return 0; }
    int HasInkOrStamps(int) override { return 0; }
    int HasInkOnPage(int) override { return 0; }
    int HasStampsOnPage() override { return 0; }
    int IsInkVisible() override { return 1; }
    int GetArrowMode() override { return 0; }
    ZorRuzuRunSettings* GetRuzuSettings() override { return nullptr; }
    int CanAdvanceAutomatically() override { return 0; }
    int IsAutoAdvanceEnabled() override { return 0; }
    int IsPaused() override { return paused; }
    void SetPaused(int value) override { paused = value; }
    int GoToNextPage() override { return Moved("next"); }
    int GoToPreviousPage() override { return Moved("previous"); }
    int GoToFirstPage() override { return Moved("first"); }
    int GoToLastPage() override { return Moved("last"); }
    int GoToDocumentPage(int index) override { return Moved("slide " + std::to_string(index)); }
    // The number of documents changes the flags of the show's context menu, so WindowCommands
    // raises it between two calls.
    int GetDocumentCount() override { return documents; }
    // The presentation has one custom show (id 0).
    int StartCustomRuzu(int id) override { return id == 0 ? Moved("custom " + std::to_string(id)) : 0; }
    // Shared by the navigation methods: it records where the show was sent and returns 1, so that
    // each of them can log and report success in one expression. Going to page 1 leaves "slide 1"
    // in moves.
    int Moved(const std::string& where)
    {
        moves.push_back(where);
        return 1;
    }

    Page page;
    int paused = 0;
    int documents = 1;
    std::vector<std::string> moves;
};

struct View final : IZorRuzuView
{
    IZorRuzuMarker* GetRuzuMarker() override { return marker; }
    IZorRuzuStateEditorHolder* GetStateEditorHolder() override { return nullptr; }
    IZorViewComment* GetCommentManager() override { return memos; }
    // Each call adds to codes, but a call without a set adds nothing to sets, so the two lists do
    // not line up by index. Tests therefore compare the last entry of each straight after a
    // command.
    void Notify(int code, IQelParameterSet* set) override
    {
        codes.push_back(code);
        if (!set) return;
        CQelParameterSet copy;
        // The set belongs to the caller and may be gone once Notify returns, so the view keeps a
        // clone that the test can read later.
        copy.Attach(set->Clone());
        sets.push_back(std::move(copy));
    }
    IZorRuzuMarker* marker = nullptr;
    IZorViewComment* memos = nullptr;
    std::vector<int> codes;
    std::vector<CQelParameterSet> sets;
};

struct Container final : IZorRuzuViewContainer
{
    // Adds to the list without clearing it. The null check matters because a view's marker is null
    // until SetUp fills it in, and a null marker would otherwise match such a view.
    void GetViewsOf(std::vector<IZorRuzuView*>& out, IZorRuzuMarker* marker) override
    {
        for (View* view : views)
            if (marker && view->marker == marker) out.push_back(view);
    }
    std::vector<View*> views;
};

struct Host final : IZorFrameRuzuManager
{
    // With running false the marker, the active view and the container are all null, which is how
    // a test puts the commands in a frame with no show.
    IZorRuzuMarker* GetRuzuMarker() override { return running ? &marker : nullptr; }
    IZorRuzuView* GetActiveView() override { return running ? active : nullptr; }
    IZorRuzuViewContainer* GetViewContainer() override { return running ? &container : nullptr; }
    COLORREF GetPenColor(int, BYTE*) override { return 0; }
    void EndRuzu(int) override { ended = true; }
    void RuzuContextMenu(int menu, int flags, POINT, HMENU) override
    {
        menus.push_back(std::to_string(menu) + " flags " + std::to_string(flags));
    }

    bool running = true;
    bool ended = false;
    Marker marker;
    View first, second; // the second view has the memos; the first is active
    View* active = &first;
    Memos memos;
    Container container;
    std::vector<std::string> menus;
};

// The lookup and the opener are installed as plain functions, which cannot carry the fixture with
// them. These globals lead them to the current test's objects and are valid only between SetUp and
// TearDown.
Host* g_host = nullptr;
IZorMarker* g_document = nullptr;

IZorFrameRuzuManager* LookUp(IZorMarker* marker)
{
    // The null check keeps a null marker from matching g_document, which is itself null between
    // tests.
    return marker && marker == g_document ? g_host : nullptr;
}

std::vector<std::string> g_opened;
// Takes the place of the desktop's opener: the address is only recorded, and the answer says it
// was opened, so the command carries on as after a real launch.
int OpenRecorded(const std::string& uri)
{
    g_opened.push_back(uri);
    return QEL_LINK_OPENED;
}

// A document of two slides shown by a show of two views.
class ShowCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QelUiSetHeadless(true);
        QelLoadProgramStringTable();
        auto model = std::make_unique<PresentationModel>();
        // The raw pointer is taken before the move, because the document owns the model from the
        // next line on and the unique_ptr is then empty.
        presentation = model.get();
        document->SetPresentation(std::move(model));
        // Built from the top down, since a layout is constructed with its master and a slide with
        // its layout.
        auto master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>());
        presentation->AddMaster(master);
        auto layout = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get()));
        master->AddLayout(layout);
        // Two slides are the least that can show a command acting on the current slide and leaving
        // the other alone.
        for (int i = 0; i < 2; ++i)
            presentation->AddSlide(
                SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layout.Get())));
        marker = CZorMarker::Create(document.get());
        host.marker.page.slide = Slide(1);
        for (View* view : {&host.first, &host.second}) {
            view->marker = &host.marker;
            host.container.views.push_back(view);
        }
        // Only the view that is not active has memos, so the memo commands pass these tests only
        // if they look through the show's views and do not stop at the active one.
        host.second.memos = &host.memos;
        IQelActionModule* module = CreateActionRuzuModule().release();
        manager.AddModule(module);
        // release() gave up the smart pointer's ownership, so this reference has to be dropped by
        // hand, after the manager has been given the module.
        module->Release();
        g_host = &host;
        g_document = marker.get();
        SetRuzuHostLookup(&LookUp);
        g_opened.clear();
        QelSetUriOpener(&OpenRecorded);
    }
    void TearDown() override
    {
        // The fixture's members are destroyed after TearDown, so the hooks and globals are cleared
        // here, while the host and the marker they lead to still exist.
        QelSetUriOpener(nullptr);
        SetRuzuHostLookup(nullptr);
        g_host = nullptr;
        g_document = nullptr;
    }
    CZorSlidePage* Slide(size_t index) { return presentation->GetSlides().GetAt(index).Get(); }
    // Runs the command as the show's keys and clicks do: no enabled check.
    int Run(UINT id, IQelParameterSet* set = nullptr)
    {
        const QelCommandRecord record{id, marker.get()};
        IQelAction* action = manager.GetAction(&record);
        // -1 tells an unknown command id apart from a command that ran and answered 0.
        if (!action) return -1;
        CQelParameterSet own;
        // Without a set from the test, an action that names a set type gets a new one and fills it
        // itself. If it declines, own is emptied and Execute receives null. own is declared
        // outside this block because the set must outlive the call to Execute.
        if (!set && action->GetParameterSetId()) {
            own.Attach(CreateParameterSet(action->GetParameterSetId()));
            if (!action->GetParameters(own.Get())) own = CQelParameterSet();
            set = own.Get();
        }
        const int result = action->Execute(set);
        manager.ReleaseAction(action);
        return result;
    }
    // A hyperlink request for the shape with the action.
    CQelParameterSet LinkRequest(std::unique_ptr<IZorHyperlinkAction> action, int endSound = 0)
    {
        HyperlinkInfo link;
        // A null action is allowed and leaves the link without one, which is how the request that
        // only stops the sound is made.
        if (action) link.SetAction(std::move(action));
        link.endSound = endSound;
        CQelParameterSet set;
        set.Attach(CreateParameterSet(0));
        // The shape number 7 is arbitrary, but the movie check expects the same number back as
        // MediaShape, so the two must change together.
        ParamSetInt(set, ZorHyperlinkCommandKey::Shape, 7, PARAM_INT32);
        CQelParameterSet sub;
        EXPECT_TRUE(ParamCreateSubSet(set, ZorHyperlinkCommandKey::Link, 0, sub));
        EXPECT_TRUE(HyperlinkInfoToParameterSet(link, sub));
        return set;
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // manager and the host go before the marker, and the marker before the document it was created
    // for.
    CZorDocumentPtr document = CreateDocument();
    PresentationModel* presentation = nullptr;
    EditingTest::MarkerPtr marker;
    Host host;
    CQelActionManager manager;
};

// The parts build on each other and cannot be reordered: the two memos added first are the ones
// copied and removed later, and the visibility set by adding is what the show/hide command then
// turns off.
TEST_F(ShowCommands, MemosAreShownAddedCopiedAndRemoved)
{
    // Hidden memos: adding one shows them, stores an empty memo of the
    // author on the current slide and opens it for typing.
    host.memos.visible = false;
    CQelParameterSet author;
    author.Attach(CreateParameterSet(12435));
    ParamSetString(author, ZorUserOption::UserName, u"Ann Lee");
    ParamSetString(author, ZorUserOption::UserInitial, u"AL");
    EXPECT_EQ(Run(34469, author.Get()), 1);
    EXPECT_TRUE(host.memos.visible);
    ASSERT_EQ(Slide(1)->GetComments().size(), 1u);
    EXPECT_TRUE(Slide(0)->GetComments().empty());
    // The whole log is compared, so a balloon closed or a second memo opened along the way would
    // fail here too.
    EXPECT_EQ(host.memos.log, (std::vector<std::string>{"open 0 edit"}));
    // The same author again: reused, the memo placed clear of the first.
    EXPECT_EQ(Run(34469, author.Get()), 1);
    ASSERT_EQ(Slide(1)->GetComments().size(), 2u);
    const Comment& first = *Slide(1)->GetComments()[0];
    const Comment& second = *Slide(1)->GetComments()[1];
    EXPECT_EQ(first.author, second.author);
    EXPECT_EQ(presentation->GetCommentAuthors()->authors.size(), 1u);
    EXPECT_FALSE(first.x == second.x && first.y == second.y);

    // Copied: author, date, and the text with CR LF at every line break.
    Comment& memo = *Slide(1)->GetComments()[1];
    // Mixes a bare LF with a CR LF: the first must gain a CR, while the second must not become CR
    // CR LF.
    memo.text = u"one\ntwo\r\nthree";
    // Cleared first so that no field is left over from the time the memo was added. Month 3 and
    // day 5 must come out padded, as 2011-03-05.
    memo.date = SYSTEMTIME{};
    memo.date.wYear = 2011;
    memo.date.wMonth = 3;
    memo.date.wDay = 5;
    host.memos.selected = 1;
    EXPECT_EQ(Run(34511), 1);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle belongs to the clipboard, so it is not freed here, and the text is copied into a
    // string before CloseClipboard.
    HANDLE text = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(text))),
              u"Ann Lee 2011-03-05\r\none\r\ntwo\r\nthree");
    CloseClipboard();

    // Shown and hidden in every view with memos; the selected one removed.
    host.memos.log.clear();
    // The command is a toggle: the memos are visible since the first one was added, so this run
    // hides them.
    EXPECT_EQ(Run(34468), 1);
    EXPECT_FALSE(host.memos.visible);
    EXPECT_EQ(host.second.codes.back(), 4);
    // The removal repaints the show's views and every editing view of the
    // document whole.
    EditingTest::EditingView editing;
    marker->SetSite(&editing);
    EXPECT_EQ(Run(34512), 1);
    // The editing view is a local of this test while the marker lives on in the fixture, so the
    // marker must let go of it before the test ends.
    marker->SetSite(nullptr);
    ASSERT_EQ(Slide(1)->GetComments().size(), 1u);
    // Compares addresses, not contents: with index 1 selected, the object left at index 0 must be
    // the very memo that was added first.
    EXPECT_EQ(Slide(1)->GetComments()[0].Get(), &first);
    EXPECT_EQ(host.memos.selected, -1);
    EXPECT_EQ(host.second.codes.back(), 4);
    ASSERT_EQ(editing.views[0]->hints, std::vector<int>{1});
    ASSERT_EQ(editing.views[0]->areas.size(), 1u);
    // An area that is not valid stands for the whole view; a valid one would limit the repaint to
    // a rectangle.
    EXPECT_FALSE(editing.views[0]->areas[0].valid);
    EXPECT_EQ(Run(34512), 1); // nothing selected: nothing goes
    EXPECT_EQ(Slide(1)->GetComments().size(), 1u);
    EXPECT_EQ(Run(34511), 0); // nothing selected: nothing to copy

    // The end page has no slide: nothing to act on.
    host.marker.page.slide = nullptr;
    EXPECT_EQ(Run(34468), 0);
    EXPECT_EQ(Run(34469, author.Get()), 0);
    host.running = false;
    EXPECT_EQ(Run(34510), 0);
}

// Adding and removing a memo are one undo step each of the document.
TEST_F(ShowCommands, AddingAndRemovingAMemoAreUndoSteps)
{
    CZorUndoManager& history = *marker->GetUndoManager();
    CQelParameterSet author;
    author.Attach(CreateParameterSet(12435));
    ParamSetString(author, ZorUserOption::UserName, u"Ann Lee");
    ParamSetString(author, ZorUserOption::UserInitial, u"AL");
    ASSERT_EQ(Run(34469, author.Get()), 1);
    ASSERT_EQ(Slide(1)->GetComments().size(), 1u);
    // The text is written straight into the memo, outside the command's undo step, so the count
    // stays at 1. Undoing the removal must bring back the memo as it was when removed, text
    // included.
    Slide(1)->GetComments()[0]->text = u"Ask about the budget";
    EXPECT_EQ(history.CountUndoGroups(), 1);
    // OpenComment of the test's memos only logs and selects nothing, so the new memo is selected
    // by hand before it is removed.
    host.memos.selected = 0;
    ASSERT_EQ(Run(34512), 1);
    EXPECT_TRUE(Slide(1)->GetComments().empty());
    EXPECT_EQ(history.CountUndoGroups(), 2);

    // Walks the history both ways. The memo count of the slide goes from 0 to 1 (removal undone),
    // 0 (adding undone), 1 (adding redone) and 0 (removal redone).
    ASSERT_EQ(history.Undo(marker.get(), 1), 1);
    ASSERT_EQ(Slide(1)->GetComments().size(), 1u);
    EXPECT_EQ(std::u16string(Slide(1)->GetComments()[0]->text.GetString()), u"Ask about the budget");
    ASSERT_EQ(history.Undo(marker.get(), 1), 1);
    EXPECT_TRUE(Slide(1)->GetComments().empty());
    ASSERT_EQ(history.Redo(marker.get(), 1), 1);
    ASSERT_EQ(Slide(1)->GetComments().size(), 1u);
    // The text was typed after the adding step was made, and it must still be there when that step
    // is redone.
    EXPECT_EQ(std::u16string(Slide(1)->GetComments()[0]->text.GetString()), u"Ask about the budget");
    ASSERT_EQ(history.Redo(marker.get(), 1), 1);
    EXPECT_TRUE(Slide(1)->GetComments().empty());
    EXPECT_TRUE(Slide(0)->GetComments().empty());
}

TEST_F(ShowCommands, HyperlinksJumpPlayAndOpenSafely)
{
    // Jumps within the show run the show's commands by the link's jump.
    const std::pair<int, const char*> jumps[] = {{0, "next"}, {1, "previous"}, {2, "first"}, {3, "last"}};
    for (const auto& [jump, move] : jumps) {
        CQelParameterSet set = LinkRequest(std::make_unique<CZorHyperlinkRuzuJumpAction>(jump));
        EXPECT_EQ(Run(34514, set.Get()), 1);
        // Calling back() on an empty vector is undefined, so the test stops here if the jump moved
        // nothing.
        ASSERT_FALSE(host.marker.moves.empty());
        EXPECT_EQ(host.marker.moves.back(), move);
    }
    // Ending goes through the host's EndRuzu and not through a move of the marker, so it is
    // checked by the ended flag.
    CQelParameterSet end = LinkRequest(std::make_unique<CZorHyperlinkRuzuJumpAction>(5));
    EXPECT_EQ(Run(34514, end.Get()), 1);
    EXPECT_TRUE(host.ended);

    // A slide of the presentation; a slide no longer in it does nothing.
    host.marker.moves.clear();
    CQelParameterSet slide = LinkRequest(std::make_unique<CZorHyperlinkSlideJumpAction>(Slide(1)));
    EXPECT_EQ(Run(34514, slide.Get()), 1);
    EXPECT_EQ(host.marker.moves, (std::vector<std::string>{"slide 1"}));
    // This page was never added to the presentation, so it has no index to go to. The command
    // still answers 1, and only the unchanged number of moves shows that nothing happened.
    auto gone = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(nullptr));
    CQelParameterSet deleted = LinkRequest(std::make_unique<CZorHyperlinkSlideJumpAction>(gone.Get()));
    EXPECT_EQ(Run(34514, deleted.Get()), 1);
    EXPECT_EQ(host.marker.moves.size(), 1u);

    // The end-sound flag without an action stops the sound.
    host.first.sets.clear();
    CQelParameterSet stop = LinkRequest(nullptr, 1);
    EXPECT_EQ(Run(34514, stop.Get()), 1);
    ASSERT_EQ(host.first.codes.back(), 18);
    EXPECT_EQ(ParamGetInt(host.first.sets.back(), ZorRuzuNotifyKey::SoundStop), 1);

    // A stored movie plays from a file of the cache in the clicked shape.
    CZorBinCacheManager* cache = GetBinaryCache();
    // The cache is shared by the whole process and may exist already from an earlier test, so the
    // engine is started only when there is none.
    if (!cache) {
        DocEngine::Initialize(*DocEngineObject());
        StartPageTextServices();
        cache = GetBinaryCache();
    }
    ASSERT_NE(cache, nullptr);
    // Five bytes, without the string's terminator. The number returned is how the link names the
    // stored movie.
    const int movie = cache->Add("MOVIE", 5);
    CQelParameterSet play = LinkRequest(std::make_unique<CZorHyperlinkVideoFileAction>(movie, 4));
    EXPECT_EQ(Run(34514, play.Get()), 1);
    ASSERT_EQ(host.first.codes.back(), 17);
    const CQelParameterSet& media = host.first.sets.back();
    EXPECT_EQ(ParamGetInt(media, ZorRuzuNotifyKey::MediaShape), 7);
    EXPECT_EQ(ParamGetInt(media, ZorRuzuNotifyKey::MediaType), 1);
    const std::u16string path = ParamGetString(media, ZorRuzuNotifyKey::MediaPath);
    // Checks just the four last characters, as the rest of the name depends on the cache. A path
    // shorter than four would make substr throw.
    EXPECT_EQ(path.substr(path.size() - 4), u".bin");

    // Hostile targets reach nothing; an address goes to the desktop.
    for (auto* action : std::initializer_list<IZorHyperlinkAction*>{
             new CZorHyperlinkProgramAction(u"/bin/sh"), new CZorHyperlinkFileAction(u"; rm -rf ~"),
             new CZorHyperlinkTargetAction(u"javascript:alert(1)")}) {
        // The unique_ptr takes over the bare pointer from the list, and LinkRequest passes it on
        // to the link, so each action has one owner.
        CQelParameterSet set = LinkRequest(std::unique_ptr<IZorHyperlinkAction>(action));
        EXPECT_EQ(Run(34514, set.Get()), 1);
    }
    // The answer was 1 for each of these targets, just as for an opened link, so the empty list of
    // opened addresses is the real check.
    EXPECT_TRUE(g_opened.empty());
    CQelParameterSet web = LinkRequest(std::make_unique<CZorHyperlinkTargetAction>(u"www.example.org"));
    EXPECT_EQ(Run(34514, web.Get()), 1);
    EXPECT_EQ(g_opened, (std::vector<std::string>{"http://www.example.org"}));

    // The same links as the fields of the show's hyperlink set: the next
    // page, a slide by its index, an address.
    const auto fieldRequest = [](LONG kind, DWORD item, DWORD id, auto fill) {
        // Builds three nested sets: the command, its link, and the action's own fields. kind says
        // which action the link has, while item and id give the slot and type of the set that
        // holds its fields, so the three must belong together. fill then writes the fields of that
        // one action.
        CQelParameterSet set;
        set.Attach(CreateParameterSet(12460));
        ParamSetInt(set, ZorHyperlinkCommandKey::Shape, 7, PARAM_INT32);
        CQelParameterSet link, action;
        EXPECT_TRUE(ParamCreateSubSet(set, ZorHyperlinkCommandKey::Link, 12417, link));
        ParamSetInt(link, ZorHyperlinkSetKey::ActionKind, kind, PARAM_UINT32);
        ParamSetInt(link, ZorHyperlinkSetKey::HighlightClick, 0, PARAM_UINT8);
        ParamSetInt(link, ZorHyperlinkSetKey::EndSound, 0, PARAM_UINT8);
        EXPECT_TRUE(ParamCreateSubSet(link, item, id, action));
        fill(action);
        return set;
    };
    host.marker.moves.clear();
    CQelParameterSet next = fieldRequest(1, ZorHyperlinkSetKey::JumpSet, 12420, [](CQelParameterSet& a) {
        ParamSetInt(a, ZorHyperlinkActionKey::Value, 0, PARAM_UINT32);
    });
    EXPECT_EQ(Run(34514, next.Get()), 1);
    // Here the slide is given by its index 1, where the earlier request was made from the slide
    // itself. Both must end as "slide 1".
    CQelParameterSet second = fieldRequest(2, ZorHyperlinkSetKey::SlideSet, 12419, [](CQelParameterSet& a) {
        ParamSetInt(a, ZorHyperlinkActionKey::Value, 1, PARAM_UINT32);
    });
    EXPECT_EQ(Run(34514, second.Get()), 1);
    EXPECT_EQ(host.marker.moves, (std::vector<std::string>{"next", "slide 1"}));
    CQelParameterSet site = fieldRequest(7, ZorHyperlinkSetKey::TargetSet, 12422, [](CQelParameterSet& a) {
        ParamSetInt(a, ZorHyperlinkActionKey::Value, 0, PARAM_UINT8);
        ParamSetString(a, ZorHyperlinkActionKey::Target, u"https://example.org/show");
    });
    EXPECT_EQ(Run(34514, site.Get()), 1);
    EXPECT_EQ(g_opened.back(), "https://example.org/show");

    // A custom show: the views stop their page, the show goes on as the
    // custom show and shows its page; an unknown one shows the page again.
    for (const LONG id : {0, 3}) {
        // Cleared on each pass, since the codes are compared as a whole. Id 0 is the one custom
        // show the marker accepts; for id 3 it returns 0 and logs no move, yet the views still get
        // 2 and then 3 and the command answers 1.
        host.first.codes.clear();
        host.marker.moves.clear();
        CQelParameterSet custom =
            fieldRequest(3, ZorHyperlinkSetKey::CustomRuzuSet, 12421, [id](CQelParameterSet& a) {
                ParamSetInt(a, ZorHyperlinkActionKey::Value, id, PARAM_UINT32);
            });
        EXPECT_EQ(Run(34514, custom.Get()), 1);
        EXPECT_EQ(host.first.codes, (std::vector<int>{2, 3})) << id;
        EXPECT_EQ(host.marker.moves,
                  id == 0 ? std::vector<std::string>{"custom 0"} : std::vector<std::string>{});
    }

    // No hyperlink item: nothing. The animation link answers 0 after asking
    // the views to start the trigger's animation.
    CQelParameterSet empty;
    // A set with no link in it at all, unlike the stop-sound request, whose link is present but
    // has no action.
    empty.Attach(CreateParameterSet(0));
    EXPECT_EQ(Run(34514, empty.Get()), 0);
    EXPECT_EQ(Run(34513, empty.Get()), 0);
    EXPECT_EQ(host.first.codes.back(), 16);
}

TEST_F(ShowCommands, WindowCommands)
{
    // The menu command runs twice: with one document it passes flags 2, and with two documents 38,
    // which is 2 with 36 added.
    EXPECT_EQ(Run(34517), 1);
    host.marker.documents = 2;
    EXPECT_EQ(Run(34517), 1);
    EXPECT_EQ(host.menus, (std::vector<std::string>{"0 flags 2", "0 flags 38"}));
    EXPECT_EQ(host.marker.paused, 1); // paused after the menu
    EXPECT_EQ(Run(34497), 1);

    // From here the host answers null for everything about the show, so the commands that need one
    // return 0 and open no further menu.
    host.running = false;
    EXPECT_EQ(Run(34517), 0);
    EXPECT_EQ(Run(34497), 0);
    EXPECT_EQ(Run(34516), 1); // no show needed
}

} // namespace RuzuShowCommandsTest

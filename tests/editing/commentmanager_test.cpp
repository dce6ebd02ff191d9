// The comment manager over a slide of a real deck: markers hit and painted
// in the author's colours, a comment edited in its balloon, stamped with the
// current user by a double-click, and the comments saved and read back.
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/comment.h"
#include "editing/comments/commentdrawing.h"
#include "editing/comments/commentmanager.h"
#include "formats/engine/optionkeys.h"
#include "formats/marker/izoractors.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/clipboard.h"
#include "platform/win/message.h"
#include "platform/win/oleclipboard.h"
#include "shape/core/units.h"
#include "shape/editor/editorengine.h"
#include "shape/style/shapesurface.h"
#include "tests/editing/editingview.h"
#include "tests/formats/testengine.h"
#include "tests/shape/testsupport.h"
#include "text/model/textobject.h"
#include "text/model/textsite.h"
#include "text/model/textstring.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using EditingTest::EditingView;
using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;

// The engine of a user signed in as Ada Lovelace, whose active document is
// the test's.
class UserEngine final : public FormatsTest::TestEngine
{
public:
    int GetParameters(IQelParameterSet* set) override
    {
        CQelParameterSet user(set);
        ParamSetString(user, ZorUserOption::UserName, u"Ada Lovelace");
        ParamSetString(user, ZorUserOption::UserInitial, u"AL");
        return 1;
    }
    IZorMarker* GetActiveMarker() override { return active; }
    IZorMarker* active = nullptr;
};

// A view at zoom 1 with its origin at the slide's corner.
class CommentView final : public IZorViewCommentSite
{
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int GetCurrentPageIndex() override { return 0; }
    float GetZoom() override { return zoom; }
    void GetOrigin(Qel::Shape::PointF& out) override { out = {0, 0}; }
    ZorCommentList* GetCommentList() override { return list; }
    std::unique_ptr<Qel::Shape::Surface> GetSurface() override { return nullptr; }
    void InvalidateUnitsRect(const Qel::Shape::OptRectF&, int) override { ++invalidated; }
    void InvalidateRect(const RECT*, BOOL) override {}
    HWND GetWindow() override { return window; }
    void RuzuContextMenu(int, int, POINT, HMENU) override {}

    ZorCommentList* list = nullptr;
    float zoom = 1.0f;
    int invalidated = 0;
    HWND window = nullptr;
};

// Slide units of a pixel position at zoom 1.
float PixelUnits(int pixels)
{
    return Qel::Shape::PixelsToUnits(float(pixels));
}

// Characters typed into a window, one WM_CHAR each.
void Type(HWND window, const std::u16string& text)
{
    for (const char16_t c : text) {
        MSG typed{};
        typed.hwnd = window;
        typed.message = WM_CHAR;
        typed.wParam = WPARAM(c);
        DispatchMessageW(&typed);
    }
}

// A key pressed in a window, with Shift and Control held as asked.
void Key(HWND window, WPARAM key, bool shift = false, bool control = false)
{
    QelSetKeyState(VK_SHIFT, shift);
    QelSetKeyState(VK_CONTROL, control);
    MSG down{};
    down.hwnd = window;
    down.message = WM_KEYDOWN;
    down.wParam = key;
    DispatchMessageW(&down);
    QelSetKeyState(VK_SHIFT, false);
    QelSetKeyState(VK_CONTROL, false);
}

class CommentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        marker->SetSite(&view);
        engine.active = marker.get();
        folder = std::filesystem::temp_directory_path() /
                 ("comments-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(EditingTest::OpenDeck(
            *marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/text.pptx", format));
        slide = document->GetPresentation()->GetSlides().GetAt(0).Get();
        slide->EnsureLoaded();
        site.list = &slide->GetComments();
        document->SetModified(0);
    }
    void TearDown() override
    {
        if (editWindow) {
            manager.CloseBalloons();
            site.window = nullptr;
            DestroyWindow(editWindow);
        }
        engine.active = nullptr;
        marker->SetSite(nullptr);
        std::filesystem::remove_all(folder);
    }

    // A comment of an author at a pixel position.
    SharePtr<Comment> Add(const char16_t* name, const char16_t* initials, int x, int y, const char16_t* text)
    {
        IZorPresentation* actor = marker->GetPresentationActor();
        CommentAuthor* author = actor->FindCommentAuthor(actor->GetCommentAuthorId(name, initials));
        std::unique_ptr<Comment> comment = author->NewComment();
        comment->x = PixelUnits(x);
        comment->y = PixelUnits(y);
        comment->text = text;
        site.list->push_back(SharePtr<Comment>::Adopt(std::move(comment)));
        return site.list->back();
    }

    // A headless window of the view, and over it the open edit balloon of a
    // new comment of the text; null when the balloon edits no text.
    CZorCommentTextEdit* OpenEditBalloon(const char16_t* text)
    {
        QelUiSetHeadless(true);
        QelWindowCreate create;
        create.rect = {0, 0, 800, 600};
        editWindow = QelCreateWindow(create);
        if (!editWindow) return nullptr;
        site.window = editWindow;
        Add(u"Bob Smith", u"BS", 100, 100, text);
        manager.SetVisible(true);
        manager.OpenComment(0, true);
        CZorCommentWnd* balloon = manager.GetStateEditor().GetBalloonWindow();
        return balloon ? balloon->GetTextEdit() : nullptr;
    }

    UserEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    EditingView view;
    CommentView site;
    CZorCommentManager manager{&site};
    std::filesystem::path folder;
    HWND editWindow = nullptr;
    std::u16string format;
    CZorSlidePage* slide = nullptr;
};

TEST_F(CommentManagerTest, CommentsAreEditedStampedAndDeletedAndReadBackFromTheSavedDeck)
{
    Add(u"Bob Smith", u"BS", 100, 100, u"Check the title");
    Add(u"Bob Smith", u"BS", 300, 100, u"Remove this slide?");
    manager.SetVisible(true);

    // Edited in its balloon: closing the balloon commits the text.
    manager.OpenComment(0, true);
    ASSERT_TRUE(manager.IsEditing());
    manager.GetStateEditor().SetBalloonText(u"Title checked");
    manager.CloseBalloons();
    EXPECT_FALSE(manager.HasBalloon());
    EXPECT_EQ(std::u16string((*site.list)[0]->text.GetString()), u"Title checked");
    EXPECT_TRUE(document->IsModified());

    // A double-click on Bob's second comment makes it Ada's: a new number,
    // the same place and text, opened for editing.
    ASSERT_TRUE(manager.OnMouseMove(305, 105));
    ASSERT_TRUE(manager.OnLButtonDblClk());
    const Comment& stamped = *(*site.list)[1];
    ASSERT_NE(stamped.author, nullptr);
    EXPECT_EQ(std::u16string(stamped.author->name.GetString()), u"Ada Lovelace");
    EXPECT_EQ(stamped.index, 1);
    EXPECT_EQ(stamped.x, PixelUnits(300));
    EXPECT_EQ(std::u16string(stamped.text.GetString()), u"Remove this slide?");
    EXPECT_TRUE(manager.IsEditing());
    EXPECT_EQ(manager.GetSelectedIndex(), 1);
    const CommentAuthor* ada = stamped.author;
    manager.CloseBalloons();
    // Her own comment only takes the time again.
    ASSERT_TRUE(manager.OnLButtonDblClk());
    EXPECT_EQ((*site.list)[1]->index, 1);
    EXPECT_EQ((*site.list)[1]->author, ada);
    manager.CloseBalloons();

    // The first comment is deleted; the other is saved and read back.
    slide->RemoveCommentAt(0);
    const std::string saved = (folder / "comments.pptx").string();
    ASSERT_FALSE(EditingTest::SaveDeckParts(*marker, saved, format).empty());
    CZorDocumentPtr reopened = CreateDocument();
    MarkerPtr reader{CZorMarker::Create(reopened.get())};
    ASSERT_TRUE(EditingTest::OpenDeck(*reader, saved, format));
    CZorSlidePage* read = reopened->GetPresentation()->GetSlides().GetAt(0).Get();
    read->EnsureLoaded();
    ASSERT_EQ(read->GetComments().size(), 1u);
    const Comment& back = *read->GetComments()[0];
    EXPECT_EQ(std::u16string(back.text.GetString()), u"Remove this slide?");
    ASSERT_NE(back.author, nullptr);
    EXPECT_EQ(std::u16string(back.author->name.GetString()), u"Ada Lovelace");
    EXPECT_EQ(std::u16string(back.GetLabel().GetString()), u"AL1");
}

TEST_F(CommentManagerTest, MarkersKeepTheirPixelSizeAndOverlapInListOrder)
{
    // Author ids 3 and 11 share a row of colours.
    EXPECT_EQ(ZorComments::ColorsOfAuthor(3).frame, ZorComments::ColorsOfAuthor(11).frame);
    EXPECT_EQ(ZorComments::ColorsOfAuthor(3).fill, 0xD7D7FFu);
    EXPECT_EQ(ZorComments::ColorsOfAuthor(7).fill, 0xEBEBEBu);

    const SharePtr<Comment> first = Add(u"Bob Smith", u"BS", 20, 20, u"one");
    const SharePtr<Comment> second = Add(u"Cy Young", u"CY", 26, 22, u"two");
    const Qel::Shape::OptRectF atOne = manager.GetMarkerRect(0);
    site.zoom = 2.0f;
    const Qel::Shape::OptRectF atTwo = manager.GetMarkerRect(0);
    EXPECT_FLOAT_EQ(atTwo.width * 2, atOne.width);
    site.zoom = 0.0f;
    EXPECT_FLOAT_EQ(manager.GetMarkerRect(0).width, atOne.width);
    site.zoom = 1.0f;
    EXPECT_FALSE(manager.GetMarkerRect(2).valid);
    EXPECT_EQ(manager.CloneComment(-1), nullptr);

    // Hidden: nothing hits, nothing is painted.
    EXPECT_FALSE(manager.OnMouseMove(28, 25));
    auto surface = std::make_unique<Qel::Shape::Surface>(Qel::Shape::Render::SizeI{80, 60},
                                                         Qel::Shape::PointF{0, 0}, nullptr, nullptr);
    manager.Draw(*surface);
    manager.SetVisible(true);
    // Where both markers lie, the later one is hit and painted on top.
    ASSERT_TRUE(manager.OnMouseMove(30, 26));
    EXPECT_EQ(manager.GetStateEditor().GetHotIndex(), 1);
    auto painted = std::make_unique<Qel::Shape::Surface>(Qel::Shape::Render::SizeI{80, 60},
                                                         Qel::Shape::PointF{0, 0}, nullptr, nullptr);
    manager.Draw(*painted);
    const auto hidden = Qel::Shape::Render::ImagePtr::Adopt(
        Qel::Shape::Render::Surface::DetachSurfaceImage(std::move(surface)));
    const auto shown = Qel::Shape::Render::ImagePtr::Adopt(
        Qel::Shape::Render::Surface::DetachSurfaceImage(std::move(painted)));
    if (const char* keep = std::getenv("QEL_EDITING_PNG_DIR")) {
        const std::string path = std::string(keep) + "/comment-markers.png";
        shown->GetImpl()->SaveToFile(CQelStringW(std::u16string(path.begin(), path.end()).c_str()),
                                     Qel::Shape::kImagePng, 96.0f);
    }
    EXPECT_EQ(ShapeTest::PixelOf(hidden->GetImpl(), 30, 26) >> 24, 0u); // transparent
    const auto rgb = [&](int x, int y) { return ShapeTest::PixelOf(shown->GetImpl(), x, y) & 0xFFFFFF; };
    // The second author's fill (COLORREF 0x00BBGGRR read as 0xRRGGBB).
    const COLORREF fill = ZorComments::ColorsOfAuthor(second->author->id).fill;
    const DWORD expected = ((fill & 0xFF) << 16) | (fill & 0xFF00) | ((fill >> 16) & 0xFF);
    EXPECT_EQ(rgb(29, 25 + 14), expected);
    // The first marker shows where the second does not cover it.
    const COLORREF firstFill = ZorComments::ColorsOfAuthor(first->author->id).fill;
    EXPECT_EQ(rgb(23, 23), ((firstFill & 0xFF) << 16) | (firstFill & 0xFF00) | ((firstFill >> 16) & 0xFF));
}

TEST_F(CommentManagerTest, NothingChangesWithoutADifferentTextOrAnOpenBalloon)
{
    Add(u"Bob Smith", u"BS", 100, 100, u"same");
    manager.SetVisible(true);
    EXPECT_FALSE(manager.OnTimer(CZorCommentStateEditor::kHoverTimer + 1));
    manager.SetSelectedText(u"other"); // nothing selected yet
    manager.SetSelectedIndex(0);
    manager.SetSelectedText(u"same");
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(std::u16string((*site.list)[0]->text.GetString()), u"same");
    // A view balloon commits nothing when it closes.
    manager.OpenComment(0, false);
    EXPECT_TRUE(manager.IsViewing());
    manager.GetStateEditor().SetBalloonText(u"typed");
    manager.CloseBalloons();
    EXPECT_EQ(std::u16string((*site.list)[0]->text.GetString()), u"same");
    // A double-click beside every marker does nothing.
    EXPECT_FALSE(manager.OnMouseMove(5, 5));
    EXPECT_FALSE(manager.OnLButtonDblClk());
    EXPECT_EQ(site.list->size(), 1u);
    // An index past the list cannot be set.
    EXPECT_THROW(ZorComments::SetAt(*site.list, 1, (*site.list)[0]), std::out_of_range);
}

// A click on a marker opens its view balloon; a double-click opens the
// edit balloon and the button-up after it opens nothing more. Hovering over
// another marker starts the hover timer, whose tick opens the hover
// balloon; hovering over the comment whose balloon is open starts none.
TEST_F(CommentManagerTest, ClicksDoubleClicksAndHoverOpenTheirBalloons)
{
    Add(u"Bob Smith", u"BS", 100, 100, u"first");
    Add(u"Bob Smith", u"BS", 300, 100, u"second");
    manager.SetVisible(true);
    CZorCommentStateEditor& editor = manager.GetStateEditor();

    ASSERT_TRUE(manager.OnMouseMove(105, 105));
    EXPECT_TRUE(editor.IsHoverTimerRunning());
    ASSERT_TRUE(manager.OnLButtonDown(105, 105));
    EXPECT_FALSE(editor.IsHoverTimerRunning());
    EXPECT_NE(editor.GetTracker(), nullptr);
    ASSERT_TRUE(manager.OnLButtonUp());
    EXPECT_EQ(editor.GetTracker(), nullptr);
    EXPECT_TRUE(manager.IsViewing());
    EXPECT_EQ(std::u16string(editor.GetBalloonComment()->text.GetString()), u"first");

    // The same comment, its balloon open: no hover timer.
    EXPECT_TRUE(manager.OnMouseMove(106, 106));
    EXPECT_FALSE(editor.IsHoverTimerRunning());
    // Another comment: the timer runs, and its tick opens the hover balloon.
    EXPECT_TRUE(manager.OnMouseMove(305, 105));
    EXPECT_TRUE(editor.IsHoverTimerRunning());
    EXPECT_TRUE(manager.OnTimer(CZorCommentStateEditor::kHoverTimer));
    EXPECT_FALSE(editor.IsHoverTimerRunning());
    ASSERT_NE(editor.GetHoverComment(), nullptr);
    EXPECT_EQ(std::u16string(editor.GetHoverComment()->text.GetString()), u"second");
    // Off every marker the hover balloon goes.
    EXPECT_FALSE(manager.OnMouseMove(5, 5));
    EXPECT_EQ(editor.GetHoverComment(), nullptr);

    // Down, up, double-click, up: the edit balloon stays.
    ASSERT_TRUE(manager.OnMouseMove(305, 105));
    ASSERT_TRUE(manager.OnLButtonDown(305, 105));
    ASSERT_TRUE(manager.OnLButtonUp());
    ASSERT_TRUE(manager.OnLButtonDblClk());
    EXPECT_TRUE(manager.IsEditing());
    EXPECT_TRUE(manager.OnLButtonUp());
    EXPECT_TRUE(manager.IsEditing());
    // The next click opens the view balloon again.
    ASSERT_TRUE(manager.OnLButtonDown(305, 105));
    ASSERT_TRUE(manager.OnLButtonUp());
    EXPECT_TRUE(manager.IsViewing());
}

// In the slide editor's view a new text is one undo step; in another view
// (the show's) it is not. Replacing another author's comment by a
// double-click is one step anywhere. Each undoes and redoes exactly.
TEST_F(CommentManagerTest, TextEditsInTheSlideEditorAndReplacedCommentsAreUndoSteps)
{
    QelUiSetHeadless(true);
    QelWindowCreate create;
    create.rect = {0, 0, 800, 600};
    create.className = u"CZorSlidePageEditorView";
    HWND editorWindow = QelCreateWindow(create);
    ASSERT_NE(editorWindow, nullptr);
    create.className = u"CZorRuzuView";
    HWND showWindow = QelCreateWindow(create);
    CZorUndoManager& history = *marker->GetUndoManager();
    history.ApplyLimitFromOptions();
    Add(u"Bob Smith", u"BS", 100, 100, u"Check the title");
    Add(u"Bob Smith", u"BS", 300, 100, u"Remove this slide?");
    manager.SetVisible(true);
    const auto text = [&](int index) {
        return std::u16string((*site.list)[size_t(index)]->text.GetString());
    };

    site.window = showWindow;
    manager.SetSelectedIndex(0);
    manager.SetSelectedText(u"Seen in the show");
    EXPECT_EQ(text(0), u"Seen in the show");
    EXPECT_EQ(history.CountUndoGroups(), 0);

    site.window = editorWindow;
    manager.SetSelectedText(u"Title checked");
    ASSERT_EQ(history.CountUndoGroups(), 1);
    ASSERT_EQ(history.Undo(marker.get(), 1), 1);
    EXPECT_EQ(text(0), u"Seen in the show");
    ASSERT_EQ(history.Redo(marker.get(), 1), 1);
    EXPECT_EQ(text(0), u"Title checked");

    ASSERT_TRUE(manager.OnMouseMove(305, 105));
    ASSERT_TRUE(manager.OnLButtonDblClk());
    manager.CloseBalloons();
    ASSERT_EQ(history.CountUndoGroups(), 2);
    const auto author = [&](int index) {
        return std::u16string((*site.list)[size_t(index)]->author->name.GetString());
    };
    EXPECT_EQ(author(1), u"Ada Lovelace");
    ASSERT_EQ(history.Undo(marker.get(), 1), 1);
    ASSERT_EQ(site.list->size(), 2u);
    EXPECT_EQ(author(1), u"Bob Smith");
    EXPECT_EQ(text(1), u"Remove this slide?");
    EXPECT_EQ(text(0), u"Title checked");
    ASSERT_EQ(history.Redo(marker.get(), 1), 1);
    EXPECT_EQ(author(1), u"Ada Lovelace");
    EXPECT_EQ(text(1), u"Remove this slide?");

    site.window = nullptr;
    history.Clear(-1);
    DestroyWindow(editorWindow);
    DestroyWindow(showWindow);
}

// A dragged marker takes the copy's place only when the drag ends inside
// the view window.
TEST_F(CommentManagerTest, ADragEndedOutsideTheViewLeavesTheCommentInPlace)
{
    QelUiSetHeadless(true);
    QelWindowCreate create;
    create.rect = {0, 0, 400, 300};
    HWND window = QelCreateWindow(create);
    ASSERT_NE(window, nullptr);
    site.window = window;
    const SharePtr<Comment> comment = Add(u"Bob Smith", u"BS", 100, 100, u"moved");
    const float startX = comment->x;
    struct Case
    {
        int toX, toY;
        bool moved;
    };
    for (const Case c : {Case{150, 120, true}, Case{900, 120, false}}) {
        comment->x = startX;
        CZorCommentTracker tracker({PixelUnits(105), PixelUnits(105)}, comment.Get(), &manager);
        tracker.Begin();
        tracker.MoveTo({PixelUnits(c.toX), PixelUnits(c.toY)});
        ASSERT_NE(tracker.GetCopy(), nullptr);
        EXPECT_FLOAT_EQ(tracker.GetCopy()->x, startX + PixelUnits(c.toX - 105));
        EXPECT_EQ(tracker.IsInside(), c.moved);
        // Inside the view the editor's arrow, outside "no entry".
        EXPECT_EQ(QelGetWindowCursor(window), QelStandardCursor(c.moved ? QEL_IDC_ARROW : QEL_IDC_NO));
        tracker.Apply();
        EXPECT_FLOAT_EQ(comment->x, c.moved ? startX + PixelUnits(c.toX - 105) : startX) << c.toX;
    }
    site.window = nullptr;
    DestroyWindow(window);
}

// The drag's pointer is the editor engine's first cursor.
TEST_F(CommentManagerTest, TheDragShowsTheEditorEnginesPointer)
{
    Qel::Shape::EditorEngine* editor = Qel::Shape::EditorEngine::Instance();
    const bool was = editor->IsInitialized();
    editor->Initialize(914400.0f, CQelStringW(u"${Common}"));
    const SharePtr<Comment> comment = Add(u"Bob Smith", u"BS", 100, 100, u"dragged");
    CZorCommentTracker tracker({PixelUnits(105), PixelUnits(105)}, comment.Get(), &manager);
    const Qel::Memory::SharedCursor shown = tracker.GetCursor();
    EXPECT_FALSE(shown.IsEmpty());
    EXPECT_EQ(shown.Get(), editor->GetCursor(0).Get());
    editor->Terminate();
    EXPECT_TRUE(tracker.GetCursor().IsEmpty());
    if (was) editor->Initialize();
}

// Balloons lie right of and below their marker when 200 by 150 pixels fit
// in the view window, else left of it or above it.
TEST(CommentBalloonPlace, BalloonsStayInsideTheViewWindow)
{
    const RECT window{1000, 500, 1800, 1100}; // 800 by 600 on screen
    struct Case
    {
        RECT marker;
        bool right, down;
        RECT balloon;
    };
    const Case cases[] = {
        {{100, 100, 130, 120}, true, true, {1130, 600, 1330, 750}},
        {{700, 100, 730, 120}, false, true, {1500, 600, 1700, 750}},
        {{100, 500, 130, 520}, true, false, {1130, 870, 1330, 1020}},
    };
    for (const Case& c : cases) {
        bool right = false, down = false;
        const RECT r = CZorCommentStateEditor::PlaceBalloon(c.marker, window, right, down);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(down, c.down);
        EXPECT_EQ(r.left, c.balloon.left);
        EXPECT_EQ(r.top, c.balloon.top);
        EXPECT_EQ(r.right, c.balloon.right);
        EXPECT_EQ(r.bottom, c.balloon.bottom);
    }
}

// Balloon heights in the view and hover modes: short texts fit in their
// lines, eight lines or more keep the full height with a scroll bar.
TEST(CommentBalloonHeight, FitsShortTextsAndKeepsLongOnes)
{
    const auto measure = [](const std::u16string& line) { return int(line.size()) * 10; };
    struct Case
    {
        const char16_t* text;
        int mode;
        int height;
        bool fits;
    };
    const Case cases[] = {
        {u"one\ntwo\nthree", 1, 4 * 14 + 5, true},
        {u"1\n2\n3\n4\n5\n6\n7\n8\n9", 1, 150, false},
        // 45 characters over 200 pixels: 1 + 450 / 200 = 3 lines.
        {u"a long line that wraps over three balloon rows", 1, 4 * 14 + 5, true},
        {u"", 1, 24 + 14, true},
        {u"", 0, 24, false},
    };
    for (const Case& c : cases) {
        bool fits = !c.fits;
        EXPECT_EQ(CZorCommentWnd::FitHeight(c.text, 200, 14, c.mode, measure, fits), c.height)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(fits, c.fits);
    }
}

// Over a view with a window, the balloons are windows: typed characters go
// into the edit balloon, and Esc closes it and commits the text.
TEST_F(CommentManagerTest, EscInTheEditBalloonClosesItAndCommitsItsText)
{
    QelUiSetHeadless(true);
    QelWindowCreate create;
    create.rect = {0, 0, 800, 600};
    HWND window = QelCreateWindow(create);
    ASSERT_NE(window, nullptr);
    site.window = window;
    Add(u"Bob Smith", u"BS", 100, 100, u"Note");
    manager.SetVisible(true);
    CZorCommentStateEditor& editor = manager.GetStateEditor();

    manager.OpenComment(0, false);
    ASSERT_NE(editor.GetBalloonWindow(), nullptr);
    EXPECT_TRUE(editor.GetBalloonWindow()->TextFits());
    const RECT view = editor.GetBalloonWindow()->GetRect();
    EXPECT_LT(view.bottom - view.top, CZorCommentStateEditor::kBalloonHeight);
    EXPECT_EQ(view.top, editor.GetBalloonRect().top); // below the marker: the top stays
    if (const char* keep = std::getenv("QEL_EDITING_PNG_DIR")) {
        EXPECT_TRUE(QelSnapshotWindow(editor.GetBalloonWindow()->GetHwnd(),
                                      (std::string(keep) + "/comment-balloon.png").c_str()));
    }

    manager.OpenComment(0, true);
    CZorCommentWnd* balloon = editor.GetBalloonWindow();
    ASSERT_NE(balloon, nullptr);
    HWND hwnd = balloon->GetHwnd();
    for (WPARAM key : {WPARAM('s'), WPARAM('!')}) {
        MSG typed;
        typed.hwnd = hwnd;
        typed.message = WM_CHAR;
        typed.wParam = key;
        DispatchMessageW(&typed);
    }
    MSG escape;
    escape.hwnd = hwnd;
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    DispatchMessageW(&escape);
    EXPECT_FALSE(manager.HasBalloon());
    EXPECT_EQ(editor.GetBalloonWindow(), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(std::u16string((*site.list)[0]->text.GetString()), u"Notes!");
    site.window = nullptr;
    DestroyWindow(window);
}

// The balloon window's outline, its place on the screen, and the text
// control each mode gets: read-only in the hover and view balloons, a scroll
// bar only where a long text needs one, the edit balloon's text edited in
// place, with typing and Esc.
TEST(CommentBalloonWindow, OutlineAndPlaceOnScreen)
{
    const std::vector<POINT> shape = CZorCommentWnd::BalloonShape(200, 100);
    ASSERT_EQ(shape.size(), 24u);
    EXPECT_EQ(shape[0].x, 4);
    EXPECT_EQ(shape[0].y, 0);
    EXPECT_EQ(shape[5].x, 200);
    EXPECT_EQ(shape[5].y, 4);
    EXPECT_EQ(shape[11].x, 195);
    EXPECT_EQ(shape[11].y, 100);
    EXPECT_EQ(shape[17].x, 0);
    EXPECT_EQ(shape[17].y, 95);
    EXPECT_EQ(shape[23].x, shape[0].x);
    EXPECT_EQ(shape[23].y, shape[0].y);

    const RECT work{0, 0, 1000, 700};
    struct Case
    {
        RECT rect;
        POINT origin;
        RECT placed;
    };
    const Case cases[] = {
        {{10, 20, 210, 170}, {100, 50}, {110, 70, 310, 220}},  // inside: moved by the view
        {{900, 20, 1100, 170}, {50, 0}, {800, 20, 1000, 170}}, // out on the right
        {{10, 650, 210, 800}, {0, 0}, {10, 550, 210, 700}},    // out at the bottom
        {{-30, -5, 170, 145}, {0, 0}, {0, 0, 200, 150}},       // out at the top left
        {{0, 0, 1200, 800}, {0, 0}, {0, 0, 1200, 800}},        // larger: the corner stays
    };
    for (const Case& c : cases) {
        const RECT placed = CZorCommentWnd::PlaceOnScreen(c.rect, c.origin, work);
        EXPECT_EQ(placed.left, c.placed.left);
        EXPECT_EQ(placed.top, c.placed.top);
        EXPECT_EQ(placed.right, c.placed.right);
        EXPECT_EQ(placed.bottom, c.placed.bottom);
    }
}

TEST_F(CommentManagerTest, BalloonTextControlFollowsTheMode)
{
    QelUiSetHeadless(true);
    QelWindowCreate create;
    create.rect = {0, 0, 800, 600};
    HWND window = QelCreateWindow(create);
    ASSERT_NE(window, nullptr);
    site.window = window;
    Add(u"Bob Smith", u"BS", 100, 100, u"Short");
    std::u16string lines;
    for (int i = 0; i < 12; ++i)
        lines += u"line\n";
    Add(u"Bob Smith", u"BS", 300, 100, lines.c_str());
    manager.SetVisible(true);
    CZorCommentStateEditor& editor = manager.GetStateEditor();

    manager.OpenComment(0, false);
    CQelTextControl* view = editor.GetBalloonWindow()->GetEditControl();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsReadOnly());
    EXPECT_FALSE(view->HasScrollBar());
    EXPECT_EQ(view->GetText(), u"Short");
    EXPECT_EQ(view->GetHost(), editor.GetBalloonWindow()->GetHwnd());
    const RECT balloon = editor.GetBalloonWindow()->GetRect();
    EXPECT_EQ(view->GetRect().left, 3);
    EXPECT_EQ(view->GetRect().top, 20);
    EXPECT_EQ(view->GetRect().right, balloon.right - balloon.left - 3);
    EXPECT_EQ(view->GetRect().bottom, balloon.bottom - balloon.top - 4);

    manager.OpenComment(1, false);
    view = editor.GetBalloonWindow()->GetEditControl();
    EXPECT_FALSE(editor.GetBalloonWindow()->TextFits());
    EXPECT_TRUE(view->HasScrollBar());

    // The edit balloon edits its text in place, without a text control:
    // typed text goes into the comment; Esc closes the balloon and commits
    // it.
    manager.OpenComment(0, true);
    EXPECT_EQ(editor.GetBalloonWindow()->GetEditControl(), nullptr);
    CZorCommentTextEdit* edit = editor.GetBalloonWindow()->GetTextEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetFocus(), editor.GetBalloonWindow()->GetHwnd());
    Type(editor.GetBalloonWindow()->GetHwnd(), u"er");
    EXPECT_EQ(edit->GetText(), u"Shorter");
    Key(editor.GetBalloonWindow()->GetHwnd(), VK_ESCAPE);
    EXPECT_FALSE(manager.HasBalloon());
    EXPECT_EQ(std::u16string((*site.list)[0]->text.GetString()), u"Shorter");
    site.window = nullptr;
    DestroyWindow(window);
}

} // namespace

// The edit operations reach the open edit balloon's text: undo takes back
// what was typed, redo makes it again, cut and paste move text through the
// clipboard, the edit command selects the whole text; closing the balloon
// commits the text as it then stands. Without a balloon nothing happens.
TEST_F(CommentManagerTest, EditOperationsWorkOnTheOpenBalloonsText)
{
    QelUiSetHeadless(true);
    EXPECT_EQ(manager.Undo(), 0);
    EXPECT_EQ(manager.Redo(), 0);
    EXPECT_EQ(manager.SendEditCommand(), 0);
    manager.Paste();

    QelWindowCreate create;
    create.rect = {0, 0, 800, 600};
    HWND window = QelCreateWindow(create);
    ASSERT_NE(window, nullptr);
    site.window = window;
    Add(u"Bob Smith", u"BS", 100, 100, u"Note");
    manager.SetVisible(true);
    manager.OpenComment(0, true);
    CZorCommentWnd* balloon = manager.GetStateEditor().GetBalloonWindow();
    ASSERT_NE(balloon, nullptr);
    Type(balloon->GetHwnd(), u" one two");
    CZorCommentTextEdit* text = balloon->GetTextEdit();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), u"Note one two");
    // Steps: the space, "one " and "two".
    EXPECT_EQ(manager.Undo(), 1);
    EXPECT_EQ(text->GetText(), u"Note one ");
    EXPECT_EQ(manager.Undo(), 1);
    EXPECT_EQ(manager.Undo(), 1);
    EXPECT_EQ(manager.Undo(), 0);
    EXPECT_EQ(text->GetText(), u"Note");
    EXPECT_EQ(manager.Redo(), 1);
    EXPECT_EQ(manager.Redo(), 1);
    EXPECT_EQ(text->GetText(), u"Note one ");

    // The edit command selects everything; cut takes it to the clipboard,
    // paste puts it back twice.
    EXPECT_EQ(manager.SendEditCommand(), 1);
    manager.Cut();
    EXPECT_EQ(text->GetText(), u"");
    manager.Paste();
    manager.Paste();
    EXPECT_EQ(text->GetText(), u"Note one Note one ");
    EXPECT_EQ(manager.Undo(), 1);
    manager.CloseBalloons();
    EXPECT_EQ(std::u16string((*site.list)[0]->text.GetString()), u"Note one ");
    EXPECT_EQ(manager.Undo(), 0);

    // A view balloon's text is read-only: nothing is pasted into it.
    manager.OpenComment(0, false);
    manager.Paste();
    EXPECT_EQ(manager.GetStateEditor().GetBalloonWindow()->GetEditControl()->GetText(), u"Note one ");
    manager.CloseBalloons();
    site.window = nullptr;
    DestroyWindow(window);
}

// Over a marker, and after a press or a closed balloon, the view shows the
// comments' pointer: the shape editor's default one (its arrow).
TEST_F(CommentManagerTest, TheViewShowsTheCommentsPointerOverAMarker)
{
    QelUiSetHeadless(true);
    Qel::Shape::EditorEngine* editor = Qel::Shape::EditorEngine::Instance();
    const bool was = editor->IsInitialized();
    editor->Initialize(914400.0f, CQelStringW(u"${Common}"));
    QelWindowCreate create;
    create.rect = {0, 0, 800, 600};
    HWND window = QelCreateWindow(create);
    ASSERT_NE(window, nullptr);
    site.window = window;
    Add(u"Bob Smith", u"BS", 100, 100, u"Note");
    manager.SetVisible(true);
    HCURSOR other = QelStandardCursor(QEL_IDC_CROSS);
    const HCURSOR expected = editor->GetCursor(0).Get();
    ASSERT_NE(expected, nullptr);

    QelSetWindowCursor(window, other);
    EXPECT_FALSE(manager.OnMouseMove(5, 5));
    EXPECT_EQ(QelGetWindowCursor(window), other);
    EXPECT_FALSE(manager.OnSetCursor());
    ASSERT_TRUE(manager.OnMouseMove(105, 105));
    EXPECT_EQ(QelGetWindowCursor(window), expected);
    QelSetWindowCursor(window, other);
    EXPECT_TRUE(manager.OnSetCursor());
    EXPECT_EQ(QelGetWindowCursor(window), expected);
    QelSetWindowCursor(window, other);
    manager.CloseBalloons();
    EXPECT_EQ(QelGetWindowCursor(window), expected);
    // Hidden comments leave the pointer alone.
    manager.SetVisible(false);
    QelSetWindowCursor(window, other);
    EXPECT_FALSE(manager.OnSetCursor());
    EXPECT_EQ(QelGetWindowCursor(window), other);

    site.window = nullptr;
    DestroyWindow(window);
    editor->Terminate();
    if (was) editor->Initialize();
}

namespace {

// The clipboard's plain text.
std::u16string ClipboardText()
{
    std::u16string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const auto* units = static_cast<const char16_t*>(GlobalLock(data));
        for (size_t i = 0; units && i < GlobalSize(data) / 2 && units[i]; ++i)
            text += units[i];
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// The clipboard holds the bytes in the format.
void OfferOnClipboard(UINT format, const void* bytes, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    ASSERT_NE(SetClipboardData(format, block), nullptr);
}

// A pixel of a picture of a window as 0xRRGGBB.
uint32_t PixelAt(cairo_surface_t* picture, int x, int y)
{
    cairo_surface_flush(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    return *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(picture) + x * 4) &
           0xFFFFFF;
}

// The colour that the caret's inverting drawing makes of a COLORREF.
uint32_t Inverted(COLORREF colour)
{
    return (uint32_t(255 - GetRValue(colour)) << 16) | (uint32_t(255 - GetGValue(colour)) << 8) |
           uint32_t(255 - GetBValue(colour));
}

// Where a character of the edited text's first paragraph starts, in the
// balloon's client pixels.
POINT CharPoint(const CZorCommentTextEdit& edit, int paragraph, int index)
{
    const CZorTextParagraphSite& site = *edit.GetTextObject()->GetDocumentSite()->ParagraphSiteAt(paragraph);
    const CZorTextCharBox& box = site.CharBoxAt(index);
    return POINT{edit.GetArea().left + LONG(box.left + box.alignmentOffset),
                 edit.GetArea().top + LONG(site.box.top + site.box.bottom) / 2 - edit.GetScroll()};
}

void Click(HWND window, POINT point)
{
    MSG press{};
    press.hwnd = window;
    press.message = WM_LBUTTONDOWN;
    press.lParam = MAKELPARAM(WORD(point.x), WORD(point.y));
    DispatchMessageW(&press);
    press.message = WM_LBUTTONUP;
    DispatchMessageW(&press);
}

} // namespace

// The edit balloon's text is edited in place by the text editor, which the
// marker sites hand out while the balloon is open: its caret, drawn in the
// balloon's picture, stands behind the text and follows clicks, the arrow,
// Home and End keys; Shift selects, typing replaces the selection,
// Backspace and Delete take characters out and Return starts a line.
TEST_F(CommentManagerTest, TheEditBalloonsCaretFollowsClicksAndKeys)
{
    EXPECT_EQ(GetZorOpenTextEditController(), nullptr);
    CZorCommentTextEdit* edit = OpenEditBalloon(u"Note");
    ASSERT_NE(edit, nullptr);
    const SharePtr<Comment> comment = (*site.list)[0];
    const HWND hwnd = manager.GetStateEditor().GetBalloonWindow()->GetHwnd();
    EXPECT_EQ(GetZorOpenTextEditController(), &manager.GetTextEditing());
    EXPECT_EQ(GetZorOpenSiteTextEditor(), &manager.GetTextEditing());
    EXPECT_EQ(manager.GetTextEditing().GetEditor(), &edit->GetEditor());

    // Behind the text, drawn inverted over the author's fill.
    CZorTextCaret& caret = *edit->GetEditor().CaretHolder();
    EXPECT_EQ(caret.position.offset, 4);
    cairo_surface_t* picture = QelPaintWindowTo(hwnd);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(edit->IsCaretShown());
    const COLORREF fill = ZorComments::ColorsOfAuthor(ZorComments::AuthorIdOf(*comment)).fill;
    const RECT area = edit->GetArea();
    const POINT end = CharPoint(*edit, 0, 3);
    EXPECT_GT(caret.x, end.x - area.left);
    EXPECT_EQ(PixelAt(picture, int(area.left + caret.x), int(area.top + caret.y + caret.height / 2)),
              Inverted(fill));
    EXPECT_EQ(PixelAt(picture, int(area.left + caret.x + 3), int(area.top + caret.y + caret.height / 2)),
              uint32_t(GetRValue(fill)) << 16 | uint32_t(GetGValue(fill)) << 8 | GetBValue(fill));
    if (const char* keep = std::getenv("QEL_EDITING_PNG_DIR"))
        EXPECT_TRUE(QelSnapshotWindow(hwnd, (std::string(keep) + "/comment-edit-balloon.png").c_str()));
    QelFreeWindowPicture(picture);

    // A click before the third character puts the caret there.
    const POINT third = CharPoint(*edit, 0, 2);
    Click(hwnd, POINT{third.x + 1, third.y});
    EXPECT_EQ(caret.position.offset, 2);
    EXPECT_EQ(caret.trailing, 0);
    Key(hwnd, VK_LEFT);
    EXPECT_EQ(caret.position.offset, 1);
    Key(hwnd, VK_RIGHT, true);
    Key(hwnd, VK_RIGHT, true);
    EXPECT_EQ(edit->SelectedText(), u"ot");
    QelFreeWindowPicture(QelPaintWindowTo(hwnd));
    EXPECT_FALSE(edit->IsCaretShown()); // not over a selection
    manager.Copy();
    EXPECT_EQ(ClipboardText(), u"ot");
    Type(hwnd, u"x");
    EXPECT_EQ(edit->GetText(), u"Nxe");
    Key(hwnd, VK_BACK);
    EXPECT_EQ(edit->GetText(), u"Ne");
    Key(hwnd, VK_END);
    Type(hwnd, u"\rab");
    EXPECT_EQ(edit->GetText(), u"Ne\nab");
    EXPECT_EQ(std::u16string(manager.GetStateEditor().GetBalloonComment()->text.GetString()), u"Ne\nab");
    Key(hwnd, VK_UP);
    Key(hwnd, VK_HOME);
    EXPECT_EQ(caret.position.offset, 0);
    Key(hwnd, VK_DELETE);
    EXPECT_EQ(edit->GetText(), u"e\nab");
    Key(hwnd, VK_DOWN);
    EXPECT_GE(caret.position.offset, 2);
    // Every step comes back: the deletion, the line, the two characters
    // taken out and the one typed over the selection.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(manager.Undo(), 1) << i;
    EXPECT_EQ(edit->GetText(), u"Note");
    EXPECT_EQ(manager.Undo(), 0);

    manager.CloseBalloons();
    EXPECT_EQ(GetZorOpenTextEditController(), nullptr);
}

// A text longer than the balloon scrolls: the caret behind it stays in the
// area.
TEST_F(CommentManagerTest, ALongTextInTheEditBalloonScrollsToItsCaret)
{
    std::u16string lines;
    for (int i = 0; i < 14; ++i)
        lines += u"line " + std::u16string(1, char16_t(u'a' + i)) + u"\n";
    CZorCommentTextEdit* edit = OpenEditBalloon(lines.c_str());
    ASSERT_NE(edit, nullptr);
    const CZorTextCaret& caret = *edit->GetEditor().CaretHolder();
    const LONG height = edit->GetArea().bottom - edit->GetArea().top;
    EXPECT_GT(edit->GetScroll(), 0);
    EXPECT_GE(caret.y, 0);
    EXPECT_LE(caret.y + LONG(caret.height), height);
    // Back at the start the text scrolls down again.
    const HWND hwnd = manager.GetStateEditor().GetBalloonWindow()->GetHwnd();
    Key(hwnd, VK_HOME, false, false);
    for (int i = 0; i < 16; ++i)
        Key(hwnd, VK_UP);
    EXPECT_EQ(caret.position.offset, 0);
    EXPECT_EQ(edit->GetScroll(), 0);
}

// HTML of an Office program pasted into the edit balloon goes in through the
// HTML import's route into an edited text: at the caret, with its formats,
// as one step of the balloon's history; the comment keeps its plain text.
TEST_F(CommentManagerTest, HtmlPastedIntoTheEditBalloonKeepsItsFormats)
{
    CZorCommentTextEdit* edit = OpenEditBalloon(u"Note ");
    ASSERT_NE(edit, nullptr);
    // The marker's site hands out the open editing, as the program's sites do.
    view.textEdit = GetZorOpenTextEditController();
    ASSERT_NE(view.textEdit, nullptr);

    const std::string html = "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                             "xmlns:w=\"urn:schemas-microsoft-com:office:word\"><body>"
                             "<p class=MsoNormal>met in <b>March</b></p></body></html>";
    const std::u16string plain = u"plain words";
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    OfferOnClipboard(RegisterClipboardFormatW(u"HTML Format"), html.data(), html.size());
    OfferOnClipboard(CF_UNICODETEXT, plain.c_str(), 2 * plain.size() + 2);
    CloseClipboard();

    manager.Paste();
    EXPECT_EQ(edit->GetText(), u"Note met in March");
    const CZorTextString& string = *edit->GetTextObject()->GetString();
    EXPECT_TRUE(string.At(13).GetRunFormat().GetFont().IsBold());
    EXPECT_FALSE(string.At(6).GetRunFormat().GetFont().IsBold());
    EXPECT_EQ(edit->GetEditor().CaretHolder()->position.offset, 17);
    EXPECT_EQ(std::u16string(manager.GetStateEditor().GetBalloonComment()->text.GetString()),
              u"Note met in March");
    EXPECT_EQ(manager.Undo(), 1);
    EXPECT_EQ(edit->GetText(), u"Note ");

    // HTML of another program gives way to the plain text of the same
    // offer, and places nothing on the slide; without HTML the plain text
    // goes in too.
    const size_t forms = size_t(slide->GetContent().GetForms().GetCount());
    const std::string web = "<html><body><p>from <i>a web page</i></p></body></html>";
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    OfferOnClipboard(RegisterClipboardFormatW(u"HTML Format"), web.data(), web.size());
    OfferOnClipboard(CF_UNICODETEXT, plain.c_str(), 2 * plain.size() + 2);
    CloseClipboard();
    manager.Paste();
    EXPECT_EQ(edit->GetText(), u"Note plain words");
    EXPECT_EQ(size_t(slide->GetContent().GetForms().GetCount()), forms);
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    OfferOnClipboard(CF_UNICODETEXT, u"!", 4);
    CloseClipboard();
    manager.Paste();
    EXPECT_EQ(edit->GetText(), u"Note plain words!");
    manager.CloseBalloons();
    EXPECT_EQ(std::u16string((*site.list)[0]->text.GetString()), u"Note plain words!");
    view.textEdit = nullptr;
}

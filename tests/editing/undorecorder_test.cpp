// The undo recorder and the items it makes for text, comments, ink, charts
// and word art, on a real deck: each recorded edit undoes and redoes to the
// deck saved before and after it, the in-place editor gets its caret back,
// and a recording that lacks what it needs records nothing.
#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/chart.h"
#include "document/shapes/comment.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "editing/marker/marker.h"
#include "editing/marker/outlineentries.h"
#include "editing/services/markertext.h"
#include "editing/shapes/shapehandler.h"
#include "editing/undo/backgroundundoitems.h"
#include "editing/undo/formundoitem.h"
#include "editing/undo/objectundoitems.h"
#include "editing/undo/textundoitems.h"
#include "editing/undo/undomanager.h"
#include "editing/undo/undorecorder.h"
#include "formats/marker/markersite.h"
#include "foundation/params/qelparameterset.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"
#include "shape/form/worldtransform.h"
#include "tests/document/shapes/recordingchartplugin.h"
#include "tests/editing/editingview.h"
#include "tests/editing/textediting.h"
#include "tests/formats/testengine.h"
#include "tests/support/chartpluginstub.h"
#include "text/edit/texteditor.h"
#include "text/layout/viewmode.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using RecorderParts = std::map<std::string, std::string>;

// A comment editor that may be editing one comment.
class CommentEditor final : public IZorCommentEditor
{
public:
    // Forgets the comment as well as logging the call, so a step that ends the editing has to call
    // BeginEditing to get it back. The order of the events is what the comment test checks.
    void EndEditing() override
    {
        events.push_back("end");
        edited = nullptr;
    }
    void SetCommentsVisible(int) override {}
    Comment* GetEditedComment() override { return edited; }
    void BeginEditing(Comment* comment) override
    {
        events.push_back("begin");
        edited = comment;
    }

    // Tests set this directly to act as if the user were editing the comment; null means that no
    // comment is being edited.
    Comment* edited = nullptr;
    std::vector<std::string> events;
};

// The outline editor of the view, as far as undo asks of it: the entries
// its selection covers and selecting entries.
class OutlineEditor final : public IZorSiteTextEditor
{
public:
    // A test decides with `active` whether undo and redo may select entries here again.
    bool HasActiveEdit() override { return active; }
    bool HasSelection() override { return entries.first >= 0; }
    std::unique_ptr<CZorTextObject> CopySelectedText() override { return nullptr; }
    bool InsertText(const CZorTextObject&) override { return false; }
    bool InsertString(const CQelStringW&) override { return false; }
    bool BeginEdit(Form&) override { return false; }
    // A negative first entry means that nothing is selected. The answer is then false and the two
    // results are left as they were.
    bool GetSelectedEntries(int& first, int& last) override
    {
        if (entries.first < 0) return false;
        first = entries.first;
        last = entries.second;
        return true;
    }
    // Kept as a list, not as the current state, so that a test can tell one call for the undo and
    // one for the redo from a single call.
    void SelectEntries(int first, int last) override { selected.emplace_back(first, last); }

    bool active = false;
    std::pair<int, int> entries{-1, -1};
    std::vector<std::pair<int, int>> selected;
};

// The slide view with its shape editor, in-place text editing and comment
// editor.
class View final : public EditingTest::EditingView, public IZorShapeEditorInterface
{
public:
    // The view is its own shape editor and its own selection scan, so all of these calls end at
    // the one `selection` that the tests read.
    IZorShapeEditorInterface* GetEditorInterface() override { return this; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(SharePtr<Qel::Property::PropertyBag>&) override {}
    void* GetObject() override { return nullptr; }
    // `form` must point to a SharePtr<Form>, since it is cast back to that without a check. A flag
    // other than 0 replaces the selection; with 0 the form is added to it.
    void* SelectForm(int index, void* form, int flag) override
    {
        if (flag) selection.Clear(false, false);
        selection.Add(*static_cast<SharePtr<Form>*>(form), index, false, true);
        return nullptr;
    }
    // The outline's editing when a test gives one, else the in-place editing.
    IZorTextEditController* GetTextEditController() override { return textEdit ? textEdit : &controller; }
    IZorCommentEditor* GetCommentEditor() override { return &comments; }
    // Null unless a test turns the outline on, so the other tests run as a view without an outline
    // editor.
    IZorSiteTextEditor* GetTextEditor() override { return outline ? &outlineEditor : nullptr; }

    EditingTest::InPlaceTextEditing controller{EditingTest::InPlaceTextEditing::Start{true, true}};
    CommentEditor comments;
    OutlineEditor outlineEditor;
    bool outline = false;
};

// A chart plug-in whose data is a byte string; saving can be made to fail.
class FakeChartPlugin final : public TestSupport::ChartPluginStub
{
public:
    int Load(const std::vector<BYTE>& storage) override
    {
        data = storage;
        return 0;
    }
    // 0 means success, as in Load. A failed save answers 1 before it touches `storage`, so the
    // caller gets no half-written data.
    int Save(std::vector<BYTE>& storage) override
    {
        if (failSave) return 1;
        storage = data;
        return 0;
    }

    std::vector<BYTE> data;
    bool failSave = false;
};

// The text of one body of a text object.
std::u16string OutlineBodyText(const CZorTextObject& text, int body)
{
    // A body that does not exist gives an empty text.
    CQelStringW out;
    if (const CZorTextString* string = text.GetString(body)) string->GetText(0, out);
    return std::u16string(out.GetString());
}

// A form without text gives "(none)", so that it cannot be taken for a form whose text is empty.
std::u16string RecordedTextOf(Form* form)
{
    const CZorTextObject* text = ZorMarkerText::TextAt(form, 0);
    return text ? std::u16string(text->GetPlainText().GetString()) : std::u16string(u"(none)");
}

// Words 1 and 3 are the offsets of the anchor and the caret. Words 0 and 2 say which body each is
// in; they are left alone here and set by the outline test, which needs another body than the
// first.
ZorCaretRecord Caret(WORD anchor, WORD caret)
{
    ZorCaretRecord record;
    record.words[1] = anchor;
    record.words[3] = caret;
    return record;
}

// The tests record into the marker's own history, through its recorder. They work on the slide at
// index 3 of the sample deck and on `box`, the form at index 1 of that slide; a test that needs
// another slide or form changes these members itself.
class UndoRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        history().ApplyLimitFromOptions();
        marker->SetSite(&view);
        // The process id and the test's name keep test runs that go on at the same time out of
        // each other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("undorecorder-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(EditingTest::OpenDeck(
            *marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/text.pptx", format));
        marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
        slide = document->GetPresentation()->GetSlides().GetAt(3).Get();
        // The slide is loaded before its forms are asked for.
        slide->EnsureLoaded();
        box = slide->GetContent().GetForms().GetAt(1);
    }
    void TearDown() override
    {
        // The history is emptied while the document and the marker are still there. The site is
        // taken away because `view` is declared after `marker` and is destroyed before it; the
        // marker would be left pointing at a dead view.
        history().Clear(-1);
        marker->SetSite(nullptr);
        // Setting KEEP_SAVES in the environment keeps the saved decks, so that the parts of a
        // failed comparison can be looked at.
        if (!getenv("KEEP_SAVES")) std::filesystem::remove_all(folder);
    }

    CZorUndoManager& history() { return *marker->GetUndoManager(); }
    CZorUndoRecorder& recorder() { return *marker->GetUndoRecorder(); }
    // Each call writes a new file, s1.pptx, s2.pptx and so on, and gives its parts by name. The
    // number is counted per test.
    RecorderParts Save()
    {
        auto parts = EditingTest::SaveDeckParts(
            *marker, (folder / ("s" + std::to_string(++saves) + ".pptx")).string(), format);
        // The tests go on using the slide and its forms after a save, so it is made sure that the
        // slide is loaded.
        slide->EnsureLoaded();
        return parts;
    }
    void SelectBox()
    {
        view.selection.Clear(true, false);
        view.Select(box, 1);
    }
    // Typing records a step of its own; here only the step the test records
    // counts.
    void TypeIntoBox(const char16_t* text)
    {
        // Note the different answers: BeginTextEdit says 0 when it succeeds, InsertText says 1.
        ASSERT_EQ(marker->BeginTextEdit(), 0);
        history().SuspendRecording(1);
        // The result is kept and checked only after recording is resumed. A failing ASSERT returns
        // from this helper at once, and would otherwise leave the history suspended.
        const int typed = marker->InsertText(text);
        history().SuspendRecording(0);
        ASSERT_EQ(typed, 1);
        marker->EndTextEdit(0);
    }
    // The names of the parts that differ.
    static std::vector<std::string> Differences(const RecorderParts& a, const RecorderParts& b)
    {
        // The first pass finds parts that changed or are missing from b, the second those that
        // only b has, so no name is listed twice.
        std::vector<std::string> out;
        for (const auto& [name, text] : a)
            if (auto it = b.find(name); it == b.end() || it->second != text) out.push_back(name);
        for (const auto& [name, text] : b)
            if (!a.count(name)) out.push_back(name);
        return out;
    }
    // The view edits the box's text with the range from the anchor to the
    // caret (offsets in the first body) selected.
    void ExpectBoxEditedFromTo(WORD anchor, WORD caret)
    {
        // The text object is compared by identity: the editor must be on the form's own text and
        // not on a copy. The anchor is compared with the start of the range, so callers pass one
        // that lies before the caret.
        CZorTextEditor& editor = view.controller.editor;
        ASSERT_EQ(editor.GetTextObject(), ZorMarkerText::TextAt(box.Get(), 0));
        EXPECT_EQ(editor.CaretHolder()->position, TextPosition(0, caret));
        TextRange range;
        ASSERT_TRUE(editor.Selection().Get(ZorSelectionKind::Text, range));
        EXPECT_EQ(range.start, TextPosition(0, anchor));
        EXPECT_EQ(range.end, TextPosition(0, caret));
    }
    // The last recorded step undoes to before and redoes to after.
    void ExpectExactUndoRedo(const RecorderParts& before)
    {
        // Call this after the edit, with the deck saved before it. An edit that changes nothing
        // fails here, since its undo would prove nothing. The helper ends with a redo, so the edit
        // is in place afterwards and a test that wants the old deck back has to undo once more.
        const RecorderParts after = Save();
        ASSERT_FALSE(Differences(after, before).empty());
        const std::vector<std::string> none;
        ASSERT_EQ(history().Undo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), before), none);
        ASSERT_EQ(history().Redo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), after), none);
    }

    // The order of these members matters. The engine comes first, so it is there before the
    // document and the marker are made and goes after them.
    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    View view;
    std::filesystem::path folder;
    std::u16string format;
    CZorSlidePage* slide = nullptr;
    SharePtr<Form> box;
    int saves = 0;
};

TEST_F(UndoRecorderTest, ATextChangeUndoesExactlyAndReopensTheEditorWithItsSelection)
{
    // The deck is saved before anything is recorded, and the step is recorded before the edit: the
    // recorder keeps the text as it stands at the time of the call.
    const RecorderParts original = Save();
    const std::u16string before = RecordedTextOf(box.Get());
    SelectBox();
    ASSERT_EQ(recorder().RecordTextChange(&view, slide, nullptr, Caret(2, 5), 1), 1);
    // No current item: the recorder has closed its step, so the next recording would begin another
    // one.
    EXPECT_EQ(history().GetCurrentItem(), nullptr);
    TypeIntoBox(u"New ");
    EXPECT_EQ(RecordedTextOf(box.Get()), u"New " + before);
    ExpectExactUndoRedo(original);
    EXPECT_EQ(RecordedTextOf(box.Get()), u"New " + before);

    // Both directions reopen the text with the recorded range.
    ExpectBoxEditedFromTo(2, 5);
}

TEST_F(UndoRecorderTest, TypingSelectsTheRecordedRangeOnUndoOnly)
{
    const RecorderParts original = Save();
    SelectBox();
    ASSERT_EQ(recorder().RecordSelectionText(&view, box.Get(), Caret(1, 4), 1, 148, 276), 1);
    TypeIntoBox(u"x");
    ExpectExactUndoRedo(original);
    // After the redo the caret stands alone.
    CZorTextEditor& editor = view.controller.editor;
    // The caret is at 4, the caret end of the recorded range from 1 to 4, and no text is selected.
    // The text change in the test above selects its range in both directions instead.
    EXPECT_EQ(editor.CaretHolder()->position, TextPosition(0, 4));
    EXPECT_FALSE(editor.Selection().Has(ZorSelectionKind::Text));
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    TextRange range;
    ASSERT_TRUE(editor.Selection().Get(ZorSelectionKind::Text, range));
    EXPECT_EQ(range.start, TextPosition(0, 1));
}

// Typing keeps the editor's input state and gives it back with the text.
TEST_F(UndoRecorderTest, TypingGivesTheEditorItsInputStateBack)
{
    SelectBox();
    CZorTextEditor& editor = view.controller.editor;
    // Seven different values, so that a copy that is shifted, cut short or reversed shows. They
    // are set before the recording, which is when the step takes them.
    const DWORD kept[7] = {7, 6, 5, 4, 3, 2, 1};
    std::copy(std::begin(kept), std::end(kept), editor.editingState);
    ASSERT_EQ(recorder().RecordSelectionText(&view, box.Get(), Caret(1, 4), 1, 148, 276), 1);
    TypeIntoBox(u"x");
    for (int undo : {1, 0}) {
        // Zeroed before each direction, so the values found afterwards can only have come from the
        // step.
        std::fill(std::begin(editor.editingState), std::end(editor.editingState), 0);
        ASSERT_EQ(undo ? history().Undo(marker.get(), 1) : history().Redo(marker.get(), 1), 1);
        EXPECT_TRUE(std::equal(std::begin(kept), std::end(kept), editor.editingState)) << undo;
    }
}

TEST_F(UndoRecorderTest, OneFormsTextUndoesExactly)
{
    const RecorderParts original = Save();
    // This recording is given the form itself and needs no selection; the box is selected only
    // afterwards, for the typing.
    ASSERT_EQ(recorder().RecordTextProperty(box.Get(), 5, 145), 1);
    SelectBox();
    TypeIntoBox(u"Changed ");
    ExpectExactUndoRedo(original);
}

TEST_F(UndoRecorderTest, TypingInATextObjectUndoesExactly)
{
    const RecorderParts original = Save();
    SelectBox();
    CZorTextObject* text = ZorMarkerText::TextAt(box.Get(), 0);
    ASSERT_NE(text, nullptr);
    // Without a text object there is nothing to keep, so the answer is 0 and the next call records
    // the first step.
    EXPECT_EQ(recorder().RecordTextInput(Caret(0, 0), nullptr, 3, 1, 134, 13025), 0);
    ASSERT_EQ(recorder().RecordTextInput(Caret(0, 3), text, 3, 1, 134, 13025), 1);
    EXPECT_EQ(history().GetCurrentItem(), nullptr);
    TypeIntoBox(u"Typed ");
    ExpectExactUndoRedo(original);
}

// Typing in the outline keeps the texts of the slides the outline editor's
// selection covers; its undo and redo give them back and select those
// entries again while the editor is active.
TEST_F(UndoRecorderTest, TypingInTheOutlineUndoesTheSlidesAndSelectsTheirEntriesAgain)
{
    // The outline is one text object made from the deck's slides, and `entries` ties it to them.
    // It is what the typing is recorded for, while the change itself is made on the slide.
    CZorOutlineEntries entries(*marker);
    std::unique_ptr<CZorTextObject> outline = entries.BuildOutline();
    ASSERT_TRUE(outline && outline->IsOutlineText());
    view.outline = true;
    struct Case
    {
        // The entries selected in the outline when the step is recorded; {-1, -1} stands for none.
        std::pair<int, int> selection;
        bool active;
        // Two equal pairs where entries are selected again, because ExpectExactUndoRedo makes one
        // undo and one redo. The list is empty when the editor is not active or had nothing
        // selected, but the texts must come back exactly in those cases too.
        std::vector<std::pair<int, int>> selected; // after the undo and the redo
    };
    const Case cases[] = {{{2, 3}, true, {{2, 3}, {2, 3}}}, {{2, 3}, false, {}}, {{-1, -1}, true, {}}};
    for (const Case& c : cases) {
        const RecorderParts original = Save();
        view.outlineEditor.entries = c.selection;
        view.outlineEditor.active = c.active;
        view.outlineEditor.selected.clear();
        ASSERT_EQ(recorder().RecordTextInput(Caret(0, 0), outline.get(), 3, 9, 134, 13025), 1);
        SelectBox();
        TypeIntoBox(u"Outlined ");
        ExpectExactUndoRedo(original);
        EXPECT_EQ(view.outlineEditor.selected, c.selected) << c.selection.first << c.active;
        // The helper leaves the typing redone. It is taken back here, and the history emptied, so
        // that the next case starts from the same text and with no steps.
        ASSERT_EQ(history().Undo(marker.get(), 1), 1);
        history().Clear(-1);
    }
}

TEST_F(UndoRecorderTest, APlaceholdersPropertiesAreExchangedByTheirMasks)
{
    SharePtr<Form> title = slide->GetContent().GetForms().GetAt(0);
    CZorPlaceholder* placeholder = AsPlaceholder(title.Get());
    ASSERT_NE(placeholder, nullptr);
    using Item = CZorUndoItemPlaceholderProperty;
    // `state` and `capture` are two separate masks of what the step keeps. Each case sets one of
    // them and changes just the part of the placeholder that it covers.
    struct Case
    {
        const char* what;
        int state, capture;
        std::function<void(CZorPlaceholder&)> change;
    };
    const Case cases[] = {
        {"its record", 0, Item::kRecord, [](CZorPlaceholder& p) { p.SetSize(1); }},
        {"its placement", Item::kStatePlacement, 0,
         [](CZorPlaceholder& p) {
             Qel::Shape::Transformation moved = p.GetTransform();
             moved.flags = 0;
             moved.frame.x += 100000;
             Qel::Shape::LockGuard unlocked(p);
             p.SetTransform(moved);
         }},
        {"the form it wraps", 0, Item::kWrappedForm,
         [](CZorPlaceholder& p) {
             // The wrapped form is replaced by a moved clone, not moved itself. The undo therefore
             // has to put the former form back; restoring a position alone would not be what is
             // tested.
             std::unique_ptr<Form> other = p.GetWrappedForm()->Clone();
             Qel::Shape::Transformation moved = other->GetTransform();
             moved.flags = 0;
             moved.frame.y += 50000;
             other->SetTransform(moved);
             p.SetWrappedForm(SharePtr<Form>::Adopt(std::move(other)));
         }},
        {"a whole copy", 0, Item::kWholeCopy, [](CZorPlaceholder& p) { p.SetIndex(7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecorderParts original = Save();
        placeholder = AsPlaceholder(title.Get());
        // The exchange, even of a whole copy, must leave the placeholder with its id, since other
        // parts of the deck can refer to a shape by it.
        const uint32_t id = placeholder->GetId();
        ASSERT_EQ(recorder().RecordPlaceholderProperty(placeholder, c.state, c.capture, 5, 145), 1);
        c.change(*placeholder);
        ExpectExactUndoRedo(original);
        EXPECT_EQ(placeholder->GetId(), id);
        // Back to the unchanged deck, as the helper ends with the change redone and the next case
        // starts here.
        ASSERT_EQ(history().Undo(marker.get(), 1), 1);
        EXPECT_TRUE(Differences(Save(), original).empty());
    }
    // A null placeholder is refused with 0.
    EXPECT_EQ(recorder().RecordPlaceholderProperty(nullptr, 0, Item::kRecord, 5, 145), 0);

    // The selection at record time comes back on Apply, unless the step
    // leaves the selection alone.
    for (int capture : {Item::kRecord, Item::kRecord | Item::kKeepSelection}) {
        SCOPED_TRACE(capture);
        view.selection.Clear(true, false);
        view.Select(title, 0);
        ASSERT_EQ(recorder().RecordPlaceholderProperty(placeholder, 0, capture, 5, 145), 1);
        placeholder->SetSize(2);
        SelectBox();
        ASSERT_EQ(history().Undo(marker.get(), 1), 1);
        // The title is selected when the step is recorded and the box when it is undone. Without
        // kKeepSelection the undo selects the title again; with it the box stays selected.
        const Form* expected = (capture & Item::kKeepSelection) ? box.Get() : title.Get();
        EXPECT_EQ(view.SelectedForms(), std::vector<Form*>{const_cast<Form*>(expected)});
    }
}

// A placeholder step clears the selection with a notice to the view's
// listener and has the views repaint what the placeholder covers before and
// after the exchange (not the whole view).
TEST_F(UndoRecorderTest, APlaceholderStepRepaintsWhatThePlaceholderCovers)
{
    SharePtr<Form> title = slide->GetContent().GetForms().GetAt(0);
    CZorPlaceholder* placeholder = AsPlaceholder(title.Get());
    ASSERT_NE(placeholder, nullptr);
    // Asked anew at each call, so it gives what the placeholder covers at that moment, before or
    // after an exchange.
    auto drawn = [&] {
        Qel::Shape::OptRectF bounds;
        placeholder->GetDrawnBounds(bounds, marker->GetCurrentTheme(), Qel::Type::Flag());
        return bounds;
    };
    // One unit of slack on each edge allows for rounding. An area that is not valid covers nothing
    // and is covered by nothing.
    auto covers = [](const Qel::Shape::OptRectF& area, const Qel::Shape::OptRectF& part) {
        return area.valid && part.valid && area.x <= part.x + 1 && area.y <= part.y + 1 &&
               area.x + area.width + 1 >= part.x + part.width &&
               area.y + area.height + 1 >= part.y + part.height;
    };
    view.selection.Clear(true, false);
    view.Select(title, 0);
    ASSERT_EQ(recorder().RecordPlaceholderProperty(
                  placeholder, CZorUndoItemPlaceholderProperty::kStatePlacement, 0, 5, 145),
              1);
    // Moved far to the right after recording, so the old and the new place differ clearly and
    // repainting just one of them would be noticed.
    Qel::Shape::Transformation moved = placeholder->GetTransform();
    moved.flags = 0;
    moved.frame.x += 2000000;
    {
        Qel::Shape::LockGuard unlocked(*placeholder);
        placeholder->SetTransform(moved);
    }
    const Qel::Shape::OptRectF away = drawn();
    // Something other than the recorded title is selected, so the step really has a selection to
    // clear and another to bring back.
    SelectBox();
    std::vector<size_t> heard;
    // Notes how many forms were selected at each notice; 0 is the clearing.
    view.selection.SetListener([&](Qel::Shape::Editor::EditorSelection& selection) {
        heard.push_back(selection.GetEntries().size());
    });
    EditingTest::CountingView& shown = *view.views[0];
    for (int undo : {1, 0}) {
        SCOPED_TRACE(undo);
        heard.clear();
        shown.hints.clear();
        shown.areas.clear();
        const Qel::Shape::OptRectF before = drawn();
        ASSERT_EQ(undo ? history().Undo(marker.get(), 1) : history().Redo(marker.get(), 1), 1);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), 0u); // the clearing is heard before the selection comes back
        // A hint of 0 would have the whole view repainted.
        EXPECT_EQ(std::count(shown.hints.begin(), shown.hints.end(), 0), 0);
        // One area has to take in both places: what the placeholder covered before the exchange
        // and what it covers after it.
        ASSERT_EQ(shown.areas.size(), 1u);
        EXPECT_TRUE(covers(shown.areas[0], before));
        EXPECT_TRUE(covers(shown.areas[0], drawn()));
    }
    EXPECT_TRUE(covers(shown.areas[0], away));
    // The listener refers to `heard`, which ends with this test, while the view lives on into
    // TearDown.
    view.selection.SetListener(nullptr);
}

TEST_F(UndoRecorderTest, RecordingsThatLackWhatTheyNeedRecordNothing)
{
    SelectBox();
    // The box is selected but no text edit has been started, which is what makes this record one
    // of an idle view.
    const ZorTextEditRecord idle{box.Get(), {}, 0, 0, 148, 276};
    struct Case
    {
        const char* what;
        std::function<int()> record;
    };
    const Case cases[] = {
        {"a table step without a table", [&] { return recorder().RecordTable(6, 146); }},
        {"a chart step without a chart", [&] { return recorder().RecordChartProperty(118, 13023); }},
        {"typing while not editing, not forced", [&] { return recorder().RecordTextEdit(idle); }},
        {"a text step without a form", [&] { return recorder().RecordTextProperty(nullptr, 5, 145); }},
        {"a timeline step without a slide", [&] { return recorder().RecordTimeline(nullptr, 146, 251); }},
        {"removing a slide the deck does not hold",
         [&] { return recorder().RecordRemoveSlidePage(SharePtr<CZorSlidePage>()); }},
    };
    // Refusing takes two things: the answer 0, and no empty step left in the history for the user
    // to undo.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.record(), 0);
        EXPECT_EQ(history().CountUndoGroups(), 0);
    }
}

TEST_F(UndoRecorderTest, APreviewRecordsIntoThePreviewHistoryOnly)
{
    // While a preview runs, the marker gives out a different history. The same call to
    // GetUndoManager therefore finds one step now and none once the preview is over.
    engine.previewRunning = 1;
    ASSERT_EQ(recorder().RecordStepLabel(0, 0), 1);
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), 1);
    engine.previewRunning = 0;
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), 0);
    // The preview history can be reached only while a preview runs, so it is turned on again to
    // empty it. TearDown, with the preview off, empties the ordinary one.
    engine.previewRunning = 1;
    marker->GetUndoManager()->Clear(-1);
    engine.previewRunning = 0;
}

TEST_F(UndoRecorderTest, AShapeStepWithoutResultStandsAndChangesNothing)
{
    const RecorderParts original = Save();
    ASSERT_EQ(
        recorder().RecordShapeAction(60, 13065, {}, marker->SnapshotEditorSelection(), nullptr, nullptr), 1);
    // A step is recorded although there is no result to exchange. Its undo succeeds and the saved
    // deck is the same, part for part.
    EXPECT_EQ(history().CountUndoGroups(), 1);
    EXPECT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(Save(), original);

    // Without a site the handed-over records are freed and nothing stands.
    marker->SetSite(nullptr);
    EXPECT_EQ(recorder().RecordShapeAction(60, 13065, {}, std::make_unique<ShapeEditForms>(),
                                           std::make_unique<ShapeEditForms>(),
                                           std::make_unique<PointEditRef>()),
              0);
    marker->SetSite(&view);
    // The step undone above can still be redone: a recording that is refused does not cut the redo
    // range.
    EXPECT_EQ(history().CountRedoGroups(), 1);
}

TEST_F(UndoRecorderTest, EditingACommentEndsAndResumesTheCommentBeingEdited)
{
    ASSERT_EQ(marker->GetShapeHandler()->AddComment(CQelStringW(u"Ann"), CQelStringW(u"A"), 3), 0);
    const SharePtr<Comment> comment = slide->GetComments().front();
    // The text is set before and changed after the recording, so "first" is what the step keeps
    // and "second" is what the undo must store for the redo.
    comment->text = CQelStringW(u"first");
    ASSERT_EQ(recorder().RecordEditComment(comment, 9, 13026), 1);
    comment->text = CQelStringW(u"second");
    // Acts as if the comment were open in the editor. The undo must end that editing and begin it
    // again on the same comment, or the editor would go on with the old text.
    view.comments.edited = comment.Get();
    view.comments.events.clear();
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(std::u16string(comment->text.GetString()), u"first");
    EXPECT_EQ(view.comments.events, (std::vector<std::string>{"end", "begin"}));
    EXPECT_EQ(view.comments.edited, comment.Get());
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_EQ(std::u16string(comment->text.GetString()), u"second");
    // A comment of no slide of the view is not recorded.
    EXPECT_EQ(recorder().RecordEditComment(SharePtr<Comment>::Adopt(std::make_unique<Comment>()), 9, 13026),
              0);
}

TEST_F(UndoRecorderTest, SavedInksComeOffTheEndAndBackWithNewIds)
{
    Qel::Shape::Forms& ink = slide->GetInk();
    const int before = ink.GetCount();
    std::vector<SharePtr<Form>> strokes = {box->Clone() ? SharePtr<Form>::Adopt(box->Clone())
                                                        : SharePtr<Form>(),
                                           SharePtr<Form>::Adopt(box->Clone())};
    // Both strokes are saved in one step: the single undo below removes the two of them.
    ASSERT_EQ(marker->SaveInks(slide, strokes), 2);
    ASSERT_EQ(ink.GetCount(), before + 2);
    const uint32_t firstId = ink.GetAt(before)->GetId();
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(ink.GetCount(), before);
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    ASSERT_EQ(ink.GetCount(), before + 2);
    // The redo puts back the same form object, not a copy, but with a new id. Code that remembers
    // an ink across undo and redo should therefore not go by its id.
    EXPECT_EQ(ink.GetAt(before).Get(), strokes[0].Get());
    EXPECT_NE(ink.GetAt(before)->GetId(), firstId);
    EXPECT_NE(ink.GetAt(before)->GetId(), ink.GetAt(before + 1)->GetId());
}

// Inks added to a slide come off its forms on undo; redone, each goes back
// at the end and the view's edit extension hears where, then that the edit
// ended.
TEST_F(UndoRecorderTest, AddedInksGoBackAndTheEditExtensionHearsWhere)
{
    marker->SetCurrentPagesKind(kZorPagesSlides);
    Qel::Shape::Forms& forms = slide->GetContent().GetForms();
    const int before = forms.GetCount();
    const std::vector<SharePtr<Form>> strokes = {SharePtr<Form>::Adopt(box->Clone()),
                                                 SharePtr<Form>::Adopt(box->Clone())};
    // Recorded before the strokes are on the slide. The step is given the forms themselves, so it
    // knows which ones to take off.
    ASSERT_EQ(recorder().RecordAddInks(strokes, 5, 145), 1);
    for (const SharePtr<Form>& stroke : strokes)
        forms.Append(Qel::Shape::IdPolicy::Keep, stroke);
    // Makes the view offer its edit extension, whose calls are then logged in `calls`.
    view.editExtension = true;
    view.calls.clear();
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(forms.GetCount(), before);
    // An undo reports only that the edit ended, without saying which forms went.
    EXPECT_EQ(view.calls, std::vector<std::string>{"update"});
    view.calls.clear();
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    ASSERT_EQ(forms.GetCount(), before + 2);
    // If the slide had 4 forms, this reads "added 4 0", "added 5 0", "update": the position of
    // each ink in the order they go back, and the end of the edit once, after the last.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"added " + std::to_string(before) + " 0",
                                                    "added " + std::to_string(before + 1) + " 0", "update"}));
    EXPECT_EQ(view.added, (std::vector<Form*>{strokes[0].Get(), strokes[1].Get()}));
    EXPECT_EQ(forms.GetAt(before).Get(), strokes[0].Get());
    view.editExtension = false;
}

TEST_F(UndoRecorderTest, WordArtStepsSnapshotWhatTheirKindChanges)
{
    struct Case
    {
        // `low` is the first word of the expected mask; the second word is 1 for all four kinds.
        int kind;
        uint32_t low;
    };
    for (const Case c : {Case{108, 0xc}, Case{109, 0xc}, Case{110, 0x10}, Case{111, 0}}) {
        // Kinds 108 and 109 share 0xc, which is two bits, 110 has the one bit 0x10 and 111 has
        // none in this word.
        const Qel::Type::Flag mask = CZorUndoItemGlyphora::MaskOfKind(c.kind);
        EXPECT_EQ(mask, Qel::Type::Flag(c.low, 1)) << c.kind;
    }
    const RecorderParts original = Save();
    SelectBox();
    // Kind 108 also covers the form's placement: the box is moved after the recording, and undo
    // and redo must give both places back exactly.
    ASSERT_EQ(recorder().RecordGlyphora(&view, 108), 1);
    Qel::Shape::Transformation moved = box->GetTransform();
    moved.frame.x += 100000;
    box->SetTransform(moved);
    ExpectExactUndoRedo(original);
}

// A chart inserted of a type sets its plug-in up with the data, the type
// and the subtype; one without a type is left as made.
TEST_F(UndoRecorderTest, ANewChartOfATypeSetsItsPlugInUp)
{
    // Made before the first chart is inserted, and it has to outlive the charts, hence the order
    // at the end of this test.
    const ChartPluginTest::RecordingChartModule plugins;
    ASSERT_EQ(marker->GetShapeHandler()->InsertChart(3, 2, 7), 0);
    ASSERT_EQ(ChartPluginTest::RecordedCalls().configured.size(), 1u);
    // The three arguments reach the plug-in in the order they were passed.
    EXPECT_EQ(ChartPluginTest::RecordedCalls().configured[0], (std::array<int, 4>{3, 2, 7, 0}));
    // The -1 in the first place stands for no type. The chart is inserted all the same, but the
    // number of recorded set-ups stays at 1.
    ASSERT_EQ(marker->GetShapeHandler()->InsertChart(-1, 0, 0), 0);
    EXPECT_EQ(ChartPluginTest::RecordedCalls().configured.size(), 1u);
    // The charts go before the module does.
    view.selection.Clear(true, false);
    // Selection, history and slide are emptied in turn, so that none of them still keeps a chart
    // when `plugins` is destroyed at the end of the test.
    history().Clear(-1);
    slide->GetContent().GetForms().Clear();
}

TEST_F(UndoRecorderTest, AChartsDataIsExchangedInMemoryOnlyWhenItCanBeSaved)
{
    ASSERT_EQ(marker->GetShapeHandler()->InsertChart(1, 0, 0), 0);
    Qel::Shape::Forms& forms = slide->GetContent().GetForms();
    // A new chart goes to the end of the slide's forms. It sits inside a graphic frame, so the
    // chart itself is reached through the frame's graphic.
    const SharePtr<Form> frame = forms.GetAt(forms.GetCount() - 1);
    auto* graphicFrame = Qel::Shape::GraphicFrameHolder(frame.Get()).Get();
    ASSERT_NE(graphicFrame, nullptr);
    auto* chart = dynamic_cast<CZorChart*>(graphicFrame->GetGraphic().Get());
    ASSERT_NE(chart, nullptr);
    // RecordChartProperty takes no form; it works on the selected one, so the chart's frame must
    // be the only thing selected.
    view.selection.Clear(true, false);
    view.Select(frame, forms.GetCount() - 1);

    // Without a plug-in there is no data to go back to.
    EXPECT_EQ(recorder().RecordChartProperty(118, 13023), 0);

    // The plug-in is a local and the chart gets a plain pointer to it. The pointer is set back to
    // null at the end, before the plug-in goes and the fixture tears the deck down.
    FakeChartPlugin plugin;
    plugin.data = {1, 2, 3};
    chart->GetRecord().plugin = &plugin;
    ASSERT_EQ(recorder().RecordChartProperty(118, 13023), 1);
    plugin.data = {4, 5};
    // An exchange: the plug-in's present data {4, 5} is saved into the step and the kept {1, 2, 3}
    // is loaded. The redo does the same the other way round.
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(plugin.data, (std::vector<BYTE>{1, 2, 3}));
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_EQ(plugin.data, (std::vector<BYTE>{4, 5}));

    // A chart that cannot save keeps its data, and the step says it failed.
    plugin.failSave = true;
    // The present data has to be saved before the kept data may be loaded, or the redo would have
    // nothing to give back. As the save fails, nothing is loaded and the undo answers 0.
    EXPECT_EQ(history().Undo(marker.get(), 1), 0);
    EXPECT_EQ(plugin.data, (std::vector<BYTE>{4, 5}));
    chart->GetRecord().plugin = nullptr;
}

TEST_F(UndoRecorderTest, ReplacingATypefaceUndoesAndRedoesThroughoutTheDeck)
{
    // Every page is read (the replacement reads them all), so that each save
    // writes them from the model.
    document->GetPresentation()->LoadPendingSlides();
    document->GetPresentation()->LoadPendingLayouts();
    // Saved after all pages are read: a deck saved earlier could differ from the later ones just
    // because its pages were not written from the model.
    const RecorderParts original = Save();
    CQelParameterSet request;
    request.Attach(CreateParameterSet(12400));
    ParamSetString(request, ZorReplaceFontKey::OldFace, u"Liberation Serif");
    ParamSetString(request, ZorReplaceFontKey::NewFace, u"DejaVu Serif");
    marker->ReplaceFontTypeface(request);
    // However many texts, styles and pages change, the user gets a single step.
    ASSERT_EQ(history().CountUndoGroups(), 1);
    const RecorderParts replaced = Save();
    // The new typeface must turn up in at least one saved part; otherwise the comparison below
    // could pass on a replacement that never reached the file.
    bool named = false;
    for (const auto& [name, text] : replaced)
        named |= text.find("DejaVu Serif") != std::string::npos;
    ASSERT_TRUE(named);
    ExpectExactUndoRedo(original);
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(Differences(Save(), original), std::vector<std::string>());
}

// A typeface replaced while a shape's text was edited: undo and redo edit
// that text again, with the range and caret it had.
TEST_F(UndoRecorderTest, ReplacingATypefaceWhileEditingEditsTheTextAgain)
{
    SelectBox();
    CZorTextEditor& editor = view.controller.editor;
    // An edit is opened and given the range from 1 to 3 with the caret at its end, which is what
    // ZorCaretOfEditor then reads for the step.
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    editor.PlaceCaret(editor.CaretHolder(), TextPosition(0, 3));
    editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 1));
    editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, 3));
    CQelParameterSet request;
    request.Attach(CreateParameterSet(12400));
    ParamSetString(request, ZorReplaceFontKey::OldFace, u"Liberation Serif");
    ParamSetString(request, ZorReplaceFontKey::NewFace, u"DejaVu Serif");
    // Only the step is recorded and no typeface is replaced here, since this test is about the
    // editing that comes back, not about the deck.
    ASSERT_EQ(recorder().RecordReplaceFontTypeface(request, ZorCaretOfEditor(editor), 1), 1);
    for (int undo : {1, 0}) {
        SCOPED_TRACE(undo);
        // The edit is closed before each direction, so that an open editor afterwards must be the
        // work of the step.
        view.controller.EndEdit(0, 0);
        ASSERT_EQ(undo ? history().Undo(marker.get(), 1) : history().Redo(marker.get(), 1), 1);
        ExpectBoxEditedFromTo(1, 3);
    }
}

// A format previewed on a master's title or a layout's placeholder goes into
// the list style the placeholder draws with: the preview's step puts that
// style back, once.
TEST_F(UndoRecorderTest, APreviewOnAMasterOrLayoutPlaceholderPutsItsListStyleBack)
{
    CZorSlideMaster* master = slide->GetLayout()->GetMaster();
    ASSERT_NE(master, nullptr);
    CZorBaseSlide::FinishLoading(*master);
    // Gives the first placeholder of the type on the page, or an empty pointer. The loop runs on
    // after a match, but the IsEmpty test keeps the first one.
    auto placeholderOf = [](CZorBaseSlide& page, int32_t type) {
        SharePtr<Form> found;
        for (const SharePtr<Form>& form : page.GetContent().GetForms())
            if (CZorPlaceholder* placeholder = AsPlaceholder(form.Get());
                placeholder && placeholder->GetType() == type && found.IsEmpty())
                found = form;
        return found;
    };
    const SharePtr<Form> title = placeholderOf(*master, kPhTitle);
    ASSERT_FALSE(title.IsEmpty());
    const std::unique_ptr<IZorTextStyles> original = master->GetTextStyle(kTextStyleTitle)->Clone();
    // The body style is used below as the previewed format. If it were equal to the title style,
    // putting the style back could not be told from doing nothing.
    ASSERT_FALSE(original->Equals(*master->GetTextStyle(kTextStyleBody)));

    // Recorded while a preview runs, into the preview history.
    engine.previewRunning = 1;
    view.selection.Clear(true, false);
    view.Select(title, 1);
    ASSERT_EQ(recorder().RecordTextChange(&view, master, nullptr, Caret(0, 0), 1), 1);
    // The preview is running, so this is the last item of the preview history. The cast checks
    // that the recorder made a preview item and not the ordinary text item it makes otherwise.
    auto* item = dynamic_cast<CZorUndoItemTextPreview*>(history().GetItemAt(history().GetElementCount() - 1));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetKeptStyle(), CZorUndoItemTextPreview::KeptStyle::MasterTitle);
    // Does what a previewed format would do to the master: it changes the style that the title
    // placeholder draws with, not the placeholder's own text.
    master->SetTextStyle(kTextStyleTitle, master->GetTextStyle(kTextStyleBody)->Clone());
    ASSERT_EQ(item->Apply(marker.get(), 1), 1);
    EXPECT_TRUE(master->GetTextStyle(kTextStyleTitle)->Equals(*original));
    // Given back once: a second exchange finds nothing to put back.
    master->SetTextStyle(kTextStyleTitle, master->GetTextStyle(kTextStyleBody)->Clone());
    // The kept style was handed over the first time, so Apply answers 0 and leaves the master as
    // it is, whichever direction is asked for. The test has to put the title style back by itself.
    EXPECT_EQ(item->Apply(marker.get(), 0), 0);
    EXPECT_FALSE(master->GetTextStyle(kTextStyleTitle)->Equals(*original));
    master->SetTextStyle(kTextStyleTitle, original->Clone());
    // Done while the preview is still on, because that is when the marker gives out the preview
    // history.
    history().Clear(-1);

    // A layout's placeholder: its own list style, none included.
    CZorSlideLayout* layout = slide->GetLayout();
    layout->EnsureLoaded();
    SharePtr<Form> own;
    // Takes a placeholder that already has a text body; passing false asks for one without having
    // it made. The last match wins.
    for (const SharePtr<Form>& form : layout->GetContent().GetForms())
        if (CZorPlaceholder* placeholder = AsPlaceholder(form.Get());
            placeholder && placeholder->GetTextBody(false))
            own = form;
    ASSERT_FALSE(own.IsEmpty());
    DocTextBody* body = AsPlaceholder(own.Get())->GetTextBody(false);
    // The list style may be missing. Null is then the state to return to, so the check below
    // expects null again and not an empty style.
    const std::unique_ptr<IZorTextStyles> layoutStyle =
        body->GetListStyle() ? body->GetListStyle()->Clone() : nullptr;
    // Made directly and not through the recorder, so no history is involved and the item is
    // applied by hand.
    auto layoutItem = CZorUndoItemTextPreview::Create(layout, own);
    ASSERT_EQ(layoutItem->GetKeptStyle(), CZorUndoItemTextPreview::KeptStyle::PlaceholderOwn);
    body->SetListStyle(master->GetTextStyle(kTextStyleBody)->Clone());
    ASSERT_EQ(layoutItem->Apply(marker.get(), 1), 1);
    if (layoutStyle)
        EXPECT_TRUE(body->GetListStyle() && body->GetListStyle()->Equals(*layoutStyle));
    else
        EXPECT_EQ(body->GetListStyle(), nullptr);
    EXPECT_EQ(layoutItem->Apply(marker.get(), 0), 0);
    engine.previewRunning = 0;
}

TEST_F(UndoRecorderTest, ReplacingInTextIsOneStepThatUndoesExactly)
{
    const RecorderParts original = Save();
    const std::u16string before = RecordedTextOf(box.Get());
    // Makes sure that the range from 0 to 2 used below lies inside the text.
    ASSERT_GE(before.size(), 3u);
    SelectBox();
    // One replacement at a found place.
    ZorTextPlace place;
    place.pageIndex = 3;
    place.shape = box;
    place.rangeStart = 0;
    place.rangeEnd = 2;
    marker->ReplaceAtPosition(CQelStringW(u"Zz"), place);
    EXPECT_EQ(RecordedTextOf(box.Get()).substr(0, 2), u"Zz");
    ExpectExactUndoRedo(original);
    // Brings the text back and leaves one step to redo, which the next part uses to see whether
    // anything was recorded.
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);

    // Every match in the edited text, one step; nothing found, no step.
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    const CQelStringW first(before.substr(0, 1).c_str());
    // The snowmen do not occur in the text, so nothing is replaced. The redo step surviving shows
    // that no step was recorded either.
    EXPECT_EQ(marker->ReplaceAllInEditedText(CQelStringW(u"\u2603\u2603"), CQelStringW(u"x"), 0), 0);
    EXPECT_EQ(history().CountRedoGroups(), 1);
    ASSERT_GT(marker->ReplaceAllInEditedText(first, CQelStringW(u"#"), 0), 0);
    marker->EndTextEdit(0);
    // A real replacement does record a step, and with that the redo range is cut.
    EXPECT_EQ(history().CountRedoGroups(), 0);
    ExpectExactUndoRedo(original);
}

// Undoing or redoing a replace-all tells the views to update everything
// before the exchange, makes every page's picture again and tells the
// outline views, also while the text is being edited.
TEST_F(UndoRecorderTest, AReplaceAllStepRefreshesEveryPageAndTellsTheOutlineViews)
{
    const std::u16string before = RecordedTextOf(box.Get());
    ASSERT_FALSE(before.empty());
    SelectBox();
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    ASSERT_GT(marker->ReplaceAllInEditedText(CQelStringW(before.substr(0, 1).c_str()), CQelStringW(u"#"), 0),
              0);
    // A second view beside the first one: views[1] is the one that must be told about the change.
    view.views.push_back(std::make_unique<EditingTest::CountingView>(9));
    // The view shows the slides; a slide that is neither selected nor current
    // (the current one's picture is made anew).
    marker->SetCurrentPagesKind(kZorPagesSlides);
    // The edited text is on the slide at index 3, so a picture dropped from this slide shows that
    // the step reaches pages it did not change.
    CZorSlidePage* other = document->GetPresentation()->GetSlides().GetAt(1).Get();
    for (int undo : {1, 0}) {
        SCOPED_TRACE(undo);
        // A picture is put in place before each direction, as the one before it has been dropped
        // by then.
        other->SetThumbnail(EditingTest::TestPicture());
        for (auto& shown : view.views) {
            shown->hints.clear();
            shown->updates.clear();
        }
        // The text is still being edited, so the exchange happens under an open editor.
        ASSERT_EQ(view.controller.IsEditing(), 1);
        ASSERT_EQ(undo ? history().Undo(marker.get(), 1) : history().Redo(marker.get(), 1), 1);
        // Every match of the text's first character was replaced, so the first character alone
        // tells which of the two texts is there.
        EXPECT_EQ(RecordedTextOf(box.Get())[0], undo ? before[0] : u'#');
        EXPECT_FALSE(EditingTest::HoldsCachedPicture(*other));
        ASSERT_FALSE(view.views[0]->updates.empty());
        // 1 asks the view to update everything, and it has to be the first update heard. A typing
        // step sends 0 here, as the next test shows.
        EXPECT_EQ(view.views[0]->updates.front(), 1);
        // The outline's hint, 5, comes exactly once in each direction.
        EXPECT_EQ(std::count(view.views[1]->hints.begin(), view.views[1]->hints.end(), 5), 1);
    }
    marker->EndTextEdit(0);
}

// Typing clears the view's selection without a notice before the recorded
// selection comes back, and the views are told before the exchange.
TEST_F(UndoRecorderTest, TypingPutsTheSelectionBackWithoutAnEmptyNotice)
{
    SelectBox();
    ASSERT_EQ(recorder().RecordSelectionText(&view, box.Get(), Caret(1, 4), 1, 148, 276), 1);
    TypeIntoBox(u"x");
    std::vector<size_t> heard;
    view.selection.SetListener([&](Qel::Shape::Editor::EditorSelection& selection) {
        heard.push_back(selection.GetEntries().size());
    });
    for (int undo : {1, 0}) {
        SCOPED_TRACE(undo);
        heard.clear();
        view.views[0]->updates.clear();
        ASSERT_EQ(undo ? history().Undo(marker.get(), 1) : history().Redo(marker.get(), 1), 1);
        // One notice, with the one form already selected. A placeholder step, in contrast, lets
        // its listener hear the empty selection first.
        EXPECT_EQ(heard, std::vector<size_t>{1});
        EXPECT_EQ(view.views[0]->updates, std::vector<int>{0});
    }
    // The listener refers to the local `heard`, so it is removed before the test ends.
    view.selection.SetListener(nullptr);
}

// Typing into a slide's text from the outline view: undo and redo give the
// outline's entry of that text the slide's text again.
TEST_F(UndoRecorderTest, TypingIntoASlidesTextFromTheOutlineRebuildsItsEntry)
{
    SharePtr<Form> title = slide->GetContent().GetForms().GetAt(0);
    ASSERT_NE(AsPlaceholder(title.Get()), nullptr);
    CZorTextObject* text = ZorMarkerText::TextAt(title.Get(), 0);
    ASSERT_NE(text, nullptr);
    const std::u16string before = RecordedTextOf(title.Get());

    CZorOutlineEntries entries(*marker);
    const std::unique_ptr<CZorTextObject> outline = entries.BuildOutline();
    ASSERT_TRUE(outline);
    // Looks for the outline entry that belongs to the title, by the identity of the slide's text
    // object, as two slides may well have the same words. It stays -1 if there is none.
    int body = -1;
    for (int i = 0; i < outline->GetDocumentCount() && body < 0; ++i)
        if (entries.SlideText(i) == text) body = i;
    ASSERT_GE(body, 0);
    ASSERT_EQ(OutlineBodyText(*outline, body), before);

    ZorCaretRecord caret = Caret(0, 0);
    // Both ends of the range are in the body just found. This is how the step knows which outline
    // entry to rebuild, although the text it keeps is the slide's.
    caret.words[0] = caret.words[2] = WORD(body);
    ASSERT_EQ(recorder().RecordTextInput(caret, text, 3, 1, 134, 13025), 1);
    view.selection.Clear(true, false);
    view.Select(title, 0);
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    // Typing would record a step of its own; with recording suspended, the step made above stays
    // the only one to undo.
    history().SuspendRecording(1);
    ASSERT_EQ(marker->InsertText(u"New "), 1);
    history().SuspendRecording(0);
    marker->EndTextEdit(0);
    // Taken from the form, so the redo is compared with what the typing really made of the text.
    const std::u16string typed = RecordedTextOf(title.Get());
    ASSERT_NE(typed, before);

    // The outline view edits the outline, its entry showing the typed text.
    EditingTest::OutlineEditing editing;
    editing.editor.SetTextObject(outline.get());
    editing.editor.SetEntryList(&entries);
    view.textEdit = &editing;
    view.viewMode = ZorViewOutline;
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(RecordedTextOf(title.Get()), before);
    EXPECT_EQ(OutlineBodyText(*outline, body), before);
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_EQ(RecordedTextOf(title.Get()), typed);
    // The outline was built before the typing and the test never writes to it, so it can show the
    // typed text only if the redo rebuilt this entry.
    EXPECT_EQ(OutlineBodyText(*outline, body), typed);
    // `editing` is a local; the view must not keep pointing to it when the test ends.
    view.textEdit = nullptr;
}

TEST_F(UndoRecorderTest, TabStopsAreExchangedAsAWhole)
{
    // Leaves the fixture's slide for the one at index 5 and sets `slide` and `box` anew, so that
    // Save and SelectBox work on them.
    marker->GetPages(kZorPagesSlides)->Select(5, TRUE);
    slide = document->GetPresentation()->GetSlides().GetAt(5).Get();
    slide->EnsureLoaded();
    box = slide->GetContent().GetForms().GetAt(0); // "Tabbed"
    const RecorderParts original = Save();
    SelectBox();
    view.Select(slide->GetContent().GetForms().GetAt(1), 1);
    EXPECT_EQ(recorder().RecordTabStop(9, 0), 0); // two forms
    // Selecting anew clears the second form away; with a single form the same call records.
    SelectBox();
    ASSERT_EQ(recorder().RecordTabStop(9, 0), 1);
    CZorTextDocument* text = ZorMarkerText::TextAt(box.Get(), 0)->GetDocument(0);
    // The new stop goes into the first free slot, at the index of the old count, and counts as
    // present once SetTabCount has raised the number. Three times 914400, the file format's units
    // to an inch, puts it at 2743200.
    const WORD count = text->GetTabCount();
    text->TabStops()[count].position = 914400 * 3;
    text->TabStops()[count].kind = 1;
    text->SetTabCount(WORD(count + 1));
    // The stops were written directly into the text document, so what the text object has cached
    // from before must be dropped by hand.
    ZorMarkerText::TextAt(box.Get(), 0)->ClearCaches(1);
    ExpectExactUndoRedo(original);
    // The helper ended with a redo, so the added stop is there again.
    EXPECT_EQ(text->GetTabCount(), count + 1);
    // The views repaint the text's area.
    view.views[0]->areas.clear();
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(text->GetTabCount(), count);
    // One repaint, of a valid area, for the whole exchange.
    ASSERT_EQ(view.views[0]->areas.size(), 1u);
    EXPECT_TRUE(view.views[0]->areas[0].valid);
}

} // namespace

// The marker's text commands on a real deck: in-place editing begins only on
// one editable shape, typing and deleting at the caret change the text that
// is saved, and a paragraph format on the slide master's body placeholder
// changes the master's body style.
#include "document/model/textservices.h"
#include "document/operations/formatcopy.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/texthyperlinkrecord.h"
#include "editing/marker/outlineentries.h"
#include "editing/services/markertext.h"
#include "editing/services/textformatops.h"
#include "editing/shapes/shapestateeditor.h"
#include "formats/marker/markersite.h"
#include "platform/gdiplus/image.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/style/color.h"
#include "shape/table/table.h"
#include "tests/editing/editingview.h"
#include "tests/editing/textediting.h"
#include "tests/formats/testengine.h"
#include "text/edit/textchanger.h"
#include "text/edit/texteditor.h"
#include "text/fonts/textfont.h"
#include "text/model/textbrush.h"
#include "text/model/texthyperlink.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using EditingTest::EditingView;
using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;

class TypingView final : public EditingView
{
public:
    IZorTextEditController* GetTextEditController() override { return &controller; }
    EditingTest::InPlaceTextEditing controller;
};

std::u16string PlainTextOf(const CZorTextObject* text)
{
    return text ? std::u16string(text->GetPlainText().GetString()) : std::u16string(u"(none)");
}

class MarkerTextCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        marker->SetSite(&view);
        folder = std::filesystem::temp_directory_path() /
                 ("textcommands-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(EditingTest::OpenDeck(
            *marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/text.pptx", format));
    }
    void TearDown() override
    {
        marker->SetSite(nullptr);
        std::filesystem::remove_all(folder);
    }

    Qel::Shape::Forms& SlideForms(int index)
    {
        CZorSlidePage* slide = document->GetPresentation()->GetSlides().GetAt(index).Get();
        slide->EnsureLoaded();
        return slide->GetContent().GetForms();
    }
    std::map<std::string, std::string> Save(const char* name)
    {
        return EditingTest::SaveDeckParts(*marker, (folder / name).string(), format);
    }

    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    TypingView view;
    std::filesystem::path folder;
    std::u16string format;
};

TEST_F(MarkerTextCommandsTest, TypingAndDeletingAtTheCaretAreSaved)
{
    Qel::Shape::Forms& forms = SlideForms(2); // "Numbered steps" and its list
    const SharePtr<Form> list = forms.GetAt(1);

    // Editing begins only on one shape that may be edited.
    view.Select(forms.GetAt(0), 0);
    view.Select(list, 1);
    EXPECT_EQ(marker->BeginTextEdit(), 1);
    // A text box (not a placeholder) locked against text editing.
    view.selection.Clear(false, false);
    const SharePtr<Form> box = SlideForms(3).GetAt(1);
    box->SetLocked(Qel::Shape::LockNoTextEdit, true);
    view.Select(box, 1);
    EXPECT_EQ(marker->BeginTextEdit(), 1);
    EXPECT_EQ(view.controller.begun, 0);
    view.selection.Clear(false, false);
    view.Select(list, 1);
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    ASSERT_EQ(marker->IsTextEditing(), 1);
    CZorTextEditor& editor = view.controller.editor;
    EXPECT_EQ(editor.GetTextObject(), ZorMarkerText::TextAt(list.Get(), 0));

    // Typing at the caret, then over a selection.
    ASSERT_EQ(marker->InsertText(u"First, "), 1);
    EXPECT_EQ(PlainTextOf(editor.GetTextObject()).substr(0, 20), u"First, Open the file");
    editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 7));
    editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, 11));
    ASSERT_EQ(marker->InsertText(u"Find"), 1);
    EXPECT_EQ(PlainTextOf(editor.GetTextObject()).substr(0, 20), u"First, Find the file");
    CQelStringW selected;
    marker->GetSelectionText(selected, 7, 11);
    EXPECT_EQ(std::u16string(selected.GetString()), u"Find");

    // Backward deletes the character before the caret, forward the one at it;
    // nothing goes before the start.
    ASSERT_EQ(marker->DeleteAtCaret(0), 1); // "d" of "Find"
    ASSERT_EQ(marker->DeleteAtCaret(1), 1); // the space after it
    EXPECT_EQ(PlainTextOf(editor.GetTextObject()).substr(0, 18), u"First, Finthe file");
    editor.SetCaretPosition(TextPosition(0, 0), editor.CaretHolder(), false);
    ASSERT_EQ(marker->DeleteAtCaret(0), 1);
    EXPECT_EQ(PlainTextOf(editor.GetTextObject()).substr(0, 6), u"First,");

    const auto saved = Save("typed.pptx");
    const std::string& slide = saved.at("/ppt/slides/slide3.xml");
    EXPECT_NE(slide.find("First, Finthe file"), std::string::npos);

    // The commands forwarded to the editor while the text is edited.
    EXPECT_EQ(marker->CommitTextEdit(), 1);
    EXPECT_EQ(marker->RefreshTextEdit(), 1);
    EXPECT_EQ(marker->RefreshAllTextEdit(3), 1);
    EXPECT_EQ(view.controller.commits, 1);
    EXPECT_EQ(view.controller.refreshes, 1);
    EXPECT_EQ(view.controller.refreshAllFlags, std::vector<int>{3});

    // Without editing, the selection's text is its first shape's.
    marker->EndTextEdit(1);
    // Nothing is forwarded either.
    EXPECT_EQ(marker->CommitTextEdit(), 0);
    EXPECT_EQ(marker->RefreshTextEdit(), 0);
    EXPECT_EQ(marker->RefreshAllTextEdit(3), 0);
    EXPECT_EQ(view.controller.commits, 1);
    EXPECT_EQ(view.controller.refreshes, 1);
    EXPECT_EQ(view.controller.refreshAllFlags.size(), 1u);
    EXPECT_EQ(marker->IsTextEditing(), 0);
    EXPECT_EQ(marker->InsertText(u"x"), 0);
    EXPECT_EQ(marker->DeleteAtCaret(1), 0);
    marker->GetSelectionText(selected, 0, 0);
    EXPECT_EQ(std::u16string(selected.GetString()).substr(0, 5), u"First");
    CQelStringW whole;
    marker->GetShapeText(whole, forms.GetAt(0).Get());
    EXPECT_EQ(std::u16string(whole.GetString()), u"Numbered steps");
    EXPECT_EQ(marker->HasTextObject(nullptr), 0);
}

TEST_F(MarkerTextCommandsTest, AParagraphFormatOnTheMastersBodyPlaceholderChangesItsBodyStyle)
{
    const auto before = Save("before.pptx");
    view.viewMode = 4; // the master view
    marker->GetPages(kZorPagesSlideMasters)->Select(0, TRUE);
    CZorSlideMaster* master = document->GetPresentation()->GetMasters().GetAt(0).Get();
    master->EnsureLoaded();
    view.Select(master->GetContent().GetForms().GetAt(1), 1); // the body placeholder
    CQelParameterSet right;                                   // right-aligned paragraphs
    right.Attach(CreateParameterSet(ZorFormatSet::Paragraph));
    ParamSetInt(right, ZorParaKey::Alignment, 2, PARAM_LONG);
    ASSERT_EQ(marker->ApplyParagraphFormat(right, 1), 1);
    EXPECT_TRUE(document->IsModified());

    const auto after = Save("after.pptx");
    const auto section = [](const std::string& xml, const char* open, const char* close) {
        const size_t from = xml.find(open);
        const size_t to = xml.find(close, from);
        return from == std::string::npos || to == std::string::npos ? std::string()
                                                                    : xml.substr(from, to - from);
    };
    const std::string& was = before.at("/ppt/slideMasters/slideMaster1.xml");
    const std::string& now = after.at("/ppt/slideMasters/slideMaster1.xml");
    EXPECT_EQ(section(was, "<p:bodyStyle>", "</a:lvl1pPr>").find("algn=\"r\""), std::string::npos);
    EXPECT_NE(section(now, "<p:bodyStyle>", "</a:lvl1pPr>").find("algn=\"r\""), std::string::npos);
    EXPECT_EQ(section(now, "<p:titleStyle>", "</p:titleStyle>"),
              section(was, "<p:titleStyle>", "</p:titleStyle>"));

    // On a slide the master's styles stay: the selected shape's own text
    // takes the format.
    view.viewMode = 1;
    const auto style = Save("slide.pptx");
    EXPECT_EQ(marker->ApplyParagraphFormat(right, 1), 1);
    EXPECT_EQ(section(Save("slide-after.pptx").at("/ppt/slideMasters/slideMaster1.xml"), "<p:bodyStyle>",
                      "</p:bodyStyle>"),
              section(style.at("/ppt/slideMasters/slideMaster1.xml"), "<p:bodyStyle>", "</p:bodyStyle>"));
}

// Typing, a character format and a paragraph level change in a text box and
// a list, each one undo step that takes the edit back exactly; the edits
// are saved and read back.
TEST_F(MarkerTextCommandsTest, TextCommandsUndoExactlyAndSurviveASaveAndReopen)
{
    const SharePtr<Form> box = SlideForms(3).GetAt(1); // "A serif line in Liberation Serif"
    const SharePtr<Form> list = SlideForms(2).GetAt(1);
    const std::unique_ptr<CZorTextObject> boxBefore = ZorMarkerText::TextAt(box.Get(), 0)->CloneText();
    const std::unique_ptr<CZorTextObject> listBefore = ZorMarkerText::TextAt(list.Get(), 0)->CloneText();
    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
    view.Select(box, 1);
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    CZorTextEditor& editor = view.controller.editor;
    const auto undoCount = [&]() { return marker->GetUndoManager()->CountUndoGroups(); };
    ASSERT_EQ(marker->InsertText(u"New: "), 1);
    EXPECT_EQ(PlainTextOf(editor.GetTextObject()), u"New: A serif line in Liberation Serif");
    EXPECT_EQ(undoCount(), 1);
    editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 0));
    editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, 3));
    CQelParameterSet bold;
    bold.Attach(CreateParameterSet(ZorFormatSet::Font));
    ParamSetInt(bold, ZorFontKey::Bold, 1, PARAM_LONG);
    ASSERT_EQ(marker->ApplyFontFormat(bold, 1), 1);
    EXPECT_EQ(undoCount(), 2);
    CQelParameterSet query;
    query.Attach(CreateParameterSet(ZorFormatSet::Font));
    ASSERT_EQ(marker->GetTextFormat(query), 1);
    EXPECT_EQ(ParamGetInt(query, ZorFontKey::Bold), 1);

    // The second step of the list is demoted.
    marker->EndTextEdit(1);
    view.selection.Clear(false, false);
    marker->GetPages(kZorPagesSlides)->Select(2, TRUE);
    view.Select(list, 1);
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    editor.Selection().Clear();
    editor.SetCaretPosition(TextPosition(0, 16), editor.CaretHolder(), true); // in "Print the slides"
    CQelParameterSet demote;
    demote.Attach(CreateParameterSet(ZorFormatSet::Paragraph));
    ParamSetInt(demote, ZorParaKey::Command, 33824, PARAM_LONG);
    ASSERT_EQ(marker->ApplyParagraphFormat(demote, 1), 1);
    const auto level = [&](int paragraph) {
        return ZorMarkerText::TextAt(list.Get(), 0)->GetDocument()->ParagraphAt(paragraph)->GetLevel();
    };
    EXPECT_EQ(level(0), 0);
    EXPECT_EQ(level(1), 1);
    EXPECT_EQ(level(2), 0);

    const auto edited = Save("edited.pptx");
    const std::string& fonts = edited.at("/ppt/slides/slide4.xml");
    EXPECT_NE(
        fonts.find(
            "b=\"1\"><a:solidFill><a:srgbClr val=\"1F3A5F\"/></a:solidFill><a:latin typeface=\"Liberation "
            "Serif\"/><a:ea typeface=\"Liberation Serif\"/></a:rPr><a:t>New</a:t></a:r>"),
        std::string::npos);
    EXPECT_NE(fonts.find("<a:t>: A serif line in Liberation Serif</a:t>"), std::string::npos);
    EXPECT_NE(edited.at("/ppt/slides/slide3.xml").find("lvl=\"1\""), std::string::npos);

    EXPECT_FALSE(ZorMarkerText::TextAt(box.Get(), 0)->Equals(*boxBefore));
    EXPECT_FALSE(ZorMarkerText::TextAt(list.Get(), 0)->Equals(*listBefore));

    // Three steps, each taken back; then the texts are as they were read.
    CZorUndoManager* undo = marker->GetUndoManager();
    ASSERT_EQ(undo->CountUndoGroups(), 3);
    ASSERT_EQ(undo->Undo(marker.get(), 1), 1);
    EXPECT_EQ(level(1), 0);
    ASSERT_EQ(undo->Undo(marker.get(), 1), 1);
    EXPECT_FALSE(ZorMarkerText::TextAt(box.Get(), 0)->GetString()->At(0).GetRunFormat().GetFont().IsBold());
    ASSERT_EQ(undo->Undo(marker.get(), 1), 1);
    EXPECT_EQ(PlainTextOf(ZorMarkerText::TextAt(box.Get(), 0)), u"A serif line in Liberation Serif");
    EXPECT_TRUE(ZorMarkerText::TextAt(box.Get(), 0)->Equals(*boxBefore));
    EXPECT_TRUE(ZorMarkerText::TextAt(list.Get(), 0)->Equals(*listBefore));

    // Made again, saved and read back into a new document.
    ASSERT_EQ(undo->Redo(marker.get(), 3), 1);
    const auto redone = Save("redone.pptx");
    EXPECT_EQ(redone.at("/ppt/slides/slide3.xml"), edited.at("/ppt/slides/slide3.xml"));
    EXPECT_EQ(redone.at("/ppt/slides/slide4.xml"), edited.at("/ppt/slides/slide4.xml"));
    marker->SetSite(nullptr);
    CZorDocumentPtr reread = CreateDocument();
    MarkerPtr second{CZorMarker::Create(reread.get())};
    std::u16string readFormat;
    ASSERT_TRUE(EditingTest::OpenDeck(*second, (folder / "redone.pptx").string(), readFormat));
    CZorSlidePage* slide = reread->GetPresentation()->GetSlides().GetAt(3).Get();
    slide->EnsureLoaded();
    const CZorTextObject* text = ZorMarkerText::TextAt(slide->GetContent().GetForms().GetAt(1).Get(), 0);
    EXPECT_EQ(PlainTextOf(text), u"New: A serif line in Liberation Serif");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->GetString()->At(1).GetRunFormat().GetFont().IsBold());
    EXPECT_FALSE(text->GetString()->At(4).GetRunFormat().GetFont().IsBold());
    CZorSlidePage* steps = reread->GetPresentation()->GetSlides().GetAt(2).Get();
    steps->EnsureLoaded();
    EXPECT_EQ(ZorMarkerText::TextAt(steps->GetContent().GetForms().GetAt(1).Get(), 0)
                  ->GetDocument()
                  ->ParagraphAt(1)
                  ->GetLevel(),
              1);
}

// What the outline's drawing asks of the entries: each entry's slide, the
// kind of its header (a title's by its placeholder, a slide's first entry
// without a title -1, the rest none), the numbering base and the slide
// symbol, the program's own picture, read once.
TEST_F(MarkerTextCommandsTest, OutlineEntriesNameTheirSlidesHeadersAndSymbol)
{
    CZorOutlineEntries entries(*marker);
    std::unique_ptr<CZorTextObject> outline = entries.BuildOutline();
    ASSERT_TRUE(outline);
    int titles = 0;
    for (int body = 0; entries.FormOfBody(body); ++body) {
        SCOPED_TRACE(body);
        Form* form = entries.FormOfBody(body);
        const int type = GetPlaceholderType(form);
        const WORD slide = entries.EntrySlide(body);
        ASSERT_LT(slide, document->GetPresentation()->GetSlides().GetCount());
        const Qel::Shape::Forms& forms = SlideForms(slide);
        EXPECT_TRUE(std::any_of(forms.begin(), forms.end(),
                                [&](const SharePtr<Form>& f) { return f.Get() == form; }));
        const bool first = body == 0 || entries.EntrySlide(body - 1) != slide;
        const int kind = type == kPhTitle ? 0 : type == kPhCenteredTitle ? 2 : first ? -1 : 1;
        EXPECT_EQ(entries.EntryKind(body), kind);
        titles += kind == 0 || kind == 2;
    }
    EXPECT_GT(titles, 1);
    EXPECT_EQ(entries.EntrySlide(1000), 0xFFFF);
    EXPECT_EQ(entries.NumberingBase(), document->GetPresentation()->firstSlideNum);

    Qel::Gdiplus::Image* symbol = entries.SlideSymbol(0, false);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetWidth(), 24u);
    EXPECT_EQ(symbol->GetHeight(), 17u);
    EXPECT_EQ(entries.SlideSymbol(1, true), symbol);
    // The slide's blue title bar, on a page with an edge.
    auto* bitmap = dynamic_cast<Qel::Gdiplus::Bitmap*>(symbol);
    ASSERT_NE(bitmap, nullptr);
    Qel::Gdiplus::ARGB bar = 0, edge = 0, outside = 0;
    ASSERT_EQ(bitmap->GetPixel(12, 5, &bar), Qel::Gdiplus::Status::Ok);
    ASSERT_EQ(bitmap->GetPixel(2, 8, &edge), Qel::Gdiplus::Status::Ok);
    ASSERT_EQ(bitmap->GetPixel(12, 0, &outside), Qel::Gdiplus::Status::Ok);
    EXPECT_EQ(bar, 0xFF2F6FC0u);
    EXPECT_EQ(edge, 0xFF606060u);
    EXPECT_EQ(outside >> 24, 0u);
}

// The outline of the deck: demoting a list paragraph and typing into a title
// through the outline editor change the slides' texts, each one undo step,
// and the changes are saved and read back.
TEST_F(MarkerTextCommandsTest, OutlineEditsReachTheSlidesUndoAndAreSaved)
{
    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
    CZorOutlineEntries entries(*marker);
    std::unique_ptr<CZorTextObject> outline = entries.BuildOutline();
    ASSERT_TRUE(outline);
    const SharePtr<Form> title = SlideForms(2).GetAt(0); // "Numbered steps"
    const SharePtr<Form> list = SlideForms(2).GetAt(1);
    int titleBody = -1, listBody = -1;
    for (int body = 0; entries.FormOfBody(body); ++body) {
        if (entries.FormOfBody(body) == title.Get()) titleBody = body;
        if (entries.FormOfBody(body) == list.Get()) listBody = body;
    }
    ASSERT_GE(titleBody, 0);
    ASSERT_EQ(listBody, titleBody + 1);
    EXPECT_TRUE(entries.SlideTest(titleBody));
    EXPECT_FALSE(entries.SlideTest(listBody));
    const std::unique_ptr<CZorTextObject> titleBefore = ZorMarkerText::TextAt(title.Get(), 0)->CloneText();
    const std::unique_ptr<CZorTextObject> listBefore = ZorMarkerText::TextAt(list.Get(), 0)->CloneText();

    CZorTextOutlineEditor editor;
    editor.SetTextObject(outline.get());
    editor.SetEntryList(&entries);
    editor.SetOutlineListener(&entries);
    editor.SetCaretPosition(TextPosition(WORD(listBody), 16), editor.CaretHolder(), true);
    CQelParameterSet demote;
    demote.Attach(CreateParameterSet(ZorFormatSet::Paragraph));
    ParamSetInt(demote, ZorParaKey::Command, 33824, PARAM_LONG);
    ASSERT_EQ(entries.ApplyFormat(editor, demote), 1);
    const auto level = [&](int paragraph) {
        return ZorMarkerText::TextAt(list.Get(), 0)->GetDocument()->ParagraphAt(paragraph)->GetLevel();
    };
    EXPECT_EQ(level(0), 0);
    EXPECT_EQ(level(1), 1);
    EXPECT_EQ(outline->GetDocument(listBody)->ParagraphAt(1)->GetLevel(), 1);
    editor.SetCaretPosition(TextPosition(WORD(titleBody), 0), editor.CaretHolder(), true);
    ASSERT_EQ(entries.TypeText(editor, u"Ten "), 1);
    EXPECT_EQ(PlainTextOf(ZorMarkerText::TextAt(title.Get(), 0)), u"Ten Numbered steps");
    EXPECT_TRUE(document->IsModified());

    const auto edited = Save("outline.pptx");
    const std::string& slide = edited.at("/ppt/slides/slide3.xml");
    EXPECT_NE(slide.find("Ten Numbered steps"), std::string::npos);
    EXPECT_NE(slide.find("lvl=\"1\""), std::string::npos);

    // Two steps; taken back, the slides' texts are as they were read.
    CZorUndoManager* undo = marker->GetUndoManager();
    ASSERT_EQ(undo->CountUndoGroups(), 2);
    ASSERT_EQ(undo->Undo(marker.get(), 2), 1);
    EXPECT_TRUE(ZorMarkerText::TextAt(title.Get(), 0)->Equals(*titleBefore));
    EXPECT_TRUE(ZorMarkerText::TextAt(list.Get(), 0)->Equals(*listBefore));
    ASSERT_EQ(undo->Redo(marker.get(), 2), 1);
    EXPECT_EQ(level(1), 1);
    EXPECT_EQ(Save("outline-redone.pptx").at("/ppt/slides/slide3.xml"), slide);

    // Read back.
    marker->SetSite(nullptr);
    CZorDocumentPtr reread = CreateDocument();
    MarkerPtr second{CZorMarker::Create(reread.get())};
    std::u16string readFormat;
    ASSERT_TRUE(EditingTest::OpenDeck(*second, (folder / "outline-redone.pptx").string(), readFormat));
    CZorSlidePage* page = reread->GetPresentation()->GetSlides().GetAt(2).Get();
    page->EnsureLoaded();
    EXPECT_EQ(PlainTextOf(ZorMarkerText::TextAt(page->GetContent().GetForms().GetAt(0).Get(), 0)),
              u"Ten Numbered steps");
    EXPECT_EQ(ZorMarkerText::TextAt(page->GetContent().GetForms().GetAt(1).Get(), 0)
                  ->GetDocument()
                  ->ParagraphAt(1)
                  ->GetLevel(),
              1);
}

// The pen colour's brush goes to the whole text of shapes and is read back
// from a shape's first character.
TEST_F(MarkerTextCommandsTest, ABrushForTheTextOfShapes)
{
    CQelParameterSet red;
    red.Attach(CreateParameterSet(ZorFormatSet::TextFill));
    CZorTextBrush(Qel::Shape::Color::FromRgb(200, 0, 0)).Save(red);
    Qel::Shape::Forms& forms = SlideForms(3);
    ASSERT_EQ(marker->ApplyTextBrushToShapes({forms.GetAt(2).Get(), forms.GetAt(3).Get()}, red), 2);
    EXPECT_TRUE(document->IsModified());
    CQelParameterSet read;
    ASSERT_EQ(marker->GetShapeTextBrush(forms.GetAt(3).Get(), read), 1);
    EXPECT_TRUE(CZorTextBrush(read) == CZorTextBrush(red));
    const CZorTextObject* text = ZorMarkerText::TextAt(forms.GetAt(2).Get(), 0);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->GetString()->At(text->GetString()->Length() - 2).GetRunFormat().GetBrush() ==
                CZorTextBrush(red));
    EXPECT_EQ(marker->GetShapeTextBrush(nullptr, read), 0);
}

// The deck's outline with an editor on it, and the outline body of a slide's
// list.
struct OutlineSession
{
    OutlineSession(CZorMarker& marker, const Form* list) : entries(marker), outline(entries.BuildOutline())
    {
        editor.SetTextObject(outline.get());
        editor.SetEntryList(&entries);
        editor.SetOutlineListener(&entries);
        for (int body = 0; entries.FormOfBody(body); ++body)
            if (entries.FormOfBody(body) == list) listBody = body;
    }
    // A paragraph level command of the outline (33823 promote, 33824 demote).
    int Level(int command)
    {
        CQelParameterSet set;
        set.Attach(CreateParameterSet(ZorFormatSet::Paragraph));
        ParamSetInt(set, ZorParaKey::Command, command, PARAM_LONG);
        return entries.ApplyFormat(editor, set);
    }
    // Promotes the list's second paragraph ("Print the slides").
    int PromoteSecond()
    {
        editor.SetCaretPosition(TextPosition(WORD(listBody), 16), editor.CaretHolder(), true);
        return Level(33823);
    }
    // Demotes from inside the list into the title behind it.
    int DemoteIntoNextTitle()
    {
        editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(WORD(listBody), 5));
        editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(WORD(listBody + 1), 3));
        return Level(33824);
    }

    CZorOutlineEntries entries;
    std::unique_ptr<CZorTextObject> outline;
    CZorTextOutlineEditor editor;
    int listBody = -1;
};

} // namespace

// Promoting a list paragraph of level 0 in the outline makes it the title of a
// new slide behind its own, taking the paragraphs behind it along; demoting
// that title joins the slide back. Each is one undo step.
TEST_F(MarkerTextCommandsTest, OutlinePromoteMakesASlideAndDemoteJoinsItBack)
{
    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
    PresentationModel* presentation = document->GetPresentation();
    const UINT slides = presentation->GetSlides().GetCount();
    const SharePtr<Form> list =
        SlideForms(2).GetAt(1); // "Open the file", "Print the slides", "Close the file"
    const std::u16string listBefore = PlainTextOf(ZorMarkerText::TextAt(list.Get(), 0));
    OutlineSession o(*marker, list.Get());
    ASSERT_TRUE(o.outline);
    const int listBody = o.listBody;
    ASSERT_GE(listBody, 0);
    CZorOutlineEntries& entries = o.entries;
    CZorTextOutlineEditor& editor = o.editor;
    ASSERT_EQ(o.PromoteSecond(), 1);
    ASSERT_EQ(presentation->GetSlides().GetCount(), slides + 1);
    EXPECT_EQ(PlainTextOf(ZorMarkerText::TextAt(list.Get(), 0)), u"Open the file");
    CZorSlidePage* made = presentation->GetSlides().GetAt(3).Get();
    std::vector<std::u16string> texts;
    for (const SharePtr<Form>& form : made->GetContent().GetForms())
        if (const CZorTextObject* text = ZorMarkerText::TextAt(form.Get(), 0))
            texts.push_back(PlainTextOf(text));
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"Print the slides"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"Close the file"), texts.end());
    // The outline shows the new slide's title and body behind the list.
    EXPECT_TRUE(entries.SlideTest(listBody + 1));
    EXPECT_EQ(PlainTextOf(entries.SlideText(listBody + 1)), u"Print the slides");
    EXPECT_EQ(PlainTextOf(entries.SlideText(listBody + 2)), u"Close the file");

    CZorUndoManager* undo = marker->GetUndoManager();
    ASSERT_EQ(undo->CountUndoGroups(), 1);
    ASSERT_EQ(undo->Undo(marker.get(), 1), 1);
    EXPECT_EQ(presentation->GetSlides().GetCount(), slides);
    EXPECT_EQ(PlainTextOf(ZorMarkerText::TextAt(list.Get(), 0)), listBefore);
    ASSERT_EQ(undo->Redo(marker.get(), 1), 1);
    ASSERT_EQ(presentation->GetSlides().GetCount(), slides + 1);

    // Demoting from the list into the new title joins its slide to the list
    // again (a title alone at its start is not demoted).
    editor.SetCaretPosition(TextPosition(WORD(listBody + 1), 0), editor.CaretHolder(), true);
    EXPECT_FALSE(editor.CanDemote());
    ASSERT_EQ(o.DemoteIntoNextTitle(), 1);
    EXPECT_EQ(presentation->GetSlides().GetCount(), slides);
    const CZorTextDocument* joined = ZorMarkerText::TextAt(list.Get(), 0)->GetDocument();
    ASSERT_EQ(joined->ParagraphCount(), 3);
    EXPECT_EQ(PlainTextOf(entries.SlideText(listBody)), PlainTextOf(ZorMarkerText::TextAt(list.Get(), 0)));
    EXPECT_NE(PlainTextOf(ZorMarkerText::TextAt(list.Get(), 0)).find(u"Close the file"),
              std::u16string::npos);
    ASSERT_EQ(undo->CountUndoGroups(), 2);
    ASSERT_EQ(undo->Undo(marker.get(), 1), 1);
    EXPECT_EQ(presentation->GetSlides().GetCount(), slides + 1);
    EXPECT_EQ(PlainTextOf(ZorMarkerText::TextAt(list.Get(), 0)), u"Open the file");
}

namespace {

// Each paragraph's characters as the text's string holds them from its
// start to its mark.
std::vector<std::u16string> ParagraphTexts(const CZorTextObject* text)
{
    std::vector<std::u16string> out;
    const CZorTextDocument* document = text ? text->GetDocument() : nullptr;
    const CZorTextString* string = text ? text->GetString() : nullptr;
    if (!document || !string) return out;
    for (int i = 0; i < document->ParagraphCount(); ++i) {
        const CZorTextParagraph& paragraph = *document->ParagraphAt(i);
        std::u16string units;
        for (DWORD k = paragraph.GetStart(); k < paragraph.GetStart() + paragraph.GetLength(); ++k)
            units += int(k) < string->Length() ? char16_t(string->At(int(k)).GetCode()) : u'?';
        out.push_back(units);
    }
    return out;
}

} // namespace

// A promoted paragraph takes every paragraph behind it to the new slide, and
// demoting the new title brings them all back, each a paragraph of its own.
TEST_F(MarkerTextCommandsTest, OutlinePromoteAndJoinKeepEveryParagraphOfALongList)
{
    const SharePtr<Form> list = SlideForms(2).GetAt(1);
    CZorTextObject* listText = ZorMarkerText::TextAt(list.Get(), 0);
    ASSERT_NE(listText, nullptr);
    CZorTextInsertChanger more{CQelStringW(u"\nSave the file\nShare the file")};
    ASSERT_EQ(more.ApplyAtOffset(listText, listText->GetString()->Length() - 1), 1);
    const std::vector<std::u16string> whole{u"Open the file", u"Print the slides", u"Close the file",
                                            u"Save the file", u"Share the file"};
    ASSERT_EQ(ParagraphTexts(listText), whole);

    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
    PresentationModel* presentation = document->GetPresentation();
    const UINT slides = presentation->GetSlides().GetCount();
    OutlineSession o(*marker, list.Get());
    ASSERT_TRUE(o.outline);
    ASSERT_GE(o.listBody, 0);

    // Promoting "Print the slides": the three paragraphs behind it make the
    // new slide's body.
    ASSERT_EQ(o.PromoteSecond(), 1);
    ASSERT_EQ(presentation->GetSlides().GetCount(), slides + 1);
    EXPECT_EQ(ParagraphTexts(listText), std::vector<std::u16string>{u"Open the file"});
    const CZorTextObject* moved = nullptr;
    for (const SharePtr<Form>& form : presentation->GetSlides().GetAt(3)->GetContent().GetForms())
        if (const CZorTextObject* text = ZorMarkerText::TextAt(form.Get(), 0);
            text && PlainTextOf(text) != u"Print the slides")
            moved = text;
    EXPECT_EQ(ParagraphTexts(moved),
              (std::vector<std::u16string>{u"Close the file", u"Save the file", u"Share the file"}));

    // Demoting the new title joins its slide back: its body's paragraphs
    // follow the title's into the list.
    ASSERT_EQ(o.DemoteIntoNextTitle(), 1);
    EXPECT_EQ(presentation->GetSlides().GetCount(), slides);
    EXPECT_EQ(ParagraphTexts(listText), whole);
}

namespace {

CQelParameterSet NewSet(DWORD classId)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(classId));
    return set;
}

// Whether the set holds the item as a conflict (present, without a value).
bool IsConflict(const CQelParameterSet& set, DWORD id)
{
    ParameterItem item;
    return set->GetItem(id, &item) && item.type == PARAM_EMPTY;
}

CQelStringW FontFace(CZorMarker& marker)
{
    CQelStringW face(u"(untouched)");
    marker.GetSelectionFontFace(face);
    return face;
}

} // namespace

// Without an edited text the format commands read and change the selected
// shapes' texts: the merged format marks what the shapes disagree on, the
// face follows the script class (a theme reference resolved), and a format
// applied to several shapes is one undo step.
TEST_F(MarkerTextCommandsTest, WithoutAnEditedTextFormatsGoToTheSelectedShapes)
{
    Qel::Shape::Forms& forms = SlideForms(3); // the title, then the Serif and Mono boxes at 24 points
    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
    const SharePtr<Form> title = forms.GetAt(0), serif = forms.GetAt(1), mono = forms.GetAt(2);

    view.Select(serif, 1);
    EXPECT_EQ(std::u16string(FontFace(*marker).GetString()), u"Liberation Serif");
    view.Select(mono, 2);
    CQelParameterSet font = NewSet(ZorFormatSet::Font);
    ASSERT_EQ(marker->GetSelectionTextFormat(font), 1);
    EXPECT_TRUE(font->HasItem(ZorFontKey::Size));
    EXPECT_FALSE(IsConflict(font, ZorFontKey::Size));
    EXPECT_TRUE(IsConflict(font, ZorFontKey::LatinFace));
    view.Select(title, 0);
    font = NewSet(ZorFormatSet::Font);
    ASSERT_EQ(marker->GetSelectionTextFormat(font), 1);
    EXPECT_TRUE(IsConflict(font, ZorFontKey::Size));
    // The title's face is the theme's major font.
    view.selection.Clear(true, false);
    view.Select(title, 0);
    EXPECT_EQ(std::u16string(FontFace(*marker).GetString()), u"Calibri");

    // Bold on both boxes: one undo step, taken back whole.
    view.selection.Clear(true, false);
    view.Select(serif, 1);
    view.Select(mono, 2);
    const int steps = marker->GetUndoManager()->CountUndoGroups();
    CQelParameterSet bold = NewSet(ZorFormatSet::Font);
    ParamSetInt(bold, ZorFontKey::Bold, 1, PARAM_LONG);
    EXPECT_EQ(marker->ApplyFontFormat(bold, 1), 1);
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), steps + 1);
    EXPECT_TRUE(document->IsModified());
    font = NewSet(ZorFormatSet::Font);
    ASSERT_EQ(marker->GetSelectionTextFormat(font), 1);
    EXPECT_EQ(ParamGetInt(font, ZorFontKey::Bold), 1);
    const auto saved = Save("bold.pptx").at("/ppt/slides/slide4.xml");
    EXPECT_NE(saved.find("b=\"1\"><a:solidFill><a:srgbClr val=\"1F3A5F\"/></a:solidFill><a:latin "
                         "typeface=\"Liberation Mono\""),
              std::string::npos);
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    font = NewSet(ZorFormatSet::Font);
    ASSERT_EQ(marker->GetSelectionTextFormat(font), 1);
    EXPECT_NE(ParamGetInt(font, ZorFontKey::Bold), 1);

    // A shape's own format: its body settings read and given back.
    CQelParameterSet body;
    EXPECT_EQ(marker->GetShapeTextFormat(serif.Get(), body), 1);
    ASSERT_TRUE(body.Get());
    EXPECT_GT(body->GetCount(), 0);
    marker->ApplyShapeTextFormat(mono.Get(), body);
    CQelParameterSet both = NewSet(ZorFormatSet::Font);
    EXPECT_EQ(marker->GetFormsTextFormat({serif.Get(), nullptr}, both), 1);
    EXPECT_TRUE(both->HasItem(ZorFontKey::LatinFace));
}

// A view with the shape editor open and the format-copy tool the test gives
// it.
class CopyView final : public EditingView, public IZorShapeEditorInterface
{
public:
    IZorShapeEditorInterface* GetEditorInterface() override { return this; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(SharePtr<Qel::Property::PropertyBag>&) override {}
    void* GetObject() override { return nullptr; }
    void* SelectForm(int, void*, int) override { return nullptr; }
    IZorTextEditController* GetTextEditController() override { return &controller; }
    Qel::Shape::Editor::EditorHolder* GetEditorHolder() override { return &tools; }

    EditingTest::InPlaceTextEditing controller;
    Qel::Shape::Editor::EditorHolder tools;
};

// The whole text format of one shape, taken up by the format-copy tool,
// goes onto another shape's text; a shape locked against text editing, a
// shape without text and an unknown type give nothing.
TEST_F(MarkerTextCommandsTest, AShapesWholeTextFormatIsCopiedToAnother)
{
    CopyView copier;
    marker->SetSite(&copier);
    Qel::Shape::Forms& forms = SlideForms(3);
    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
    const SharePtr<Form> serif = forms.GetAt(1), mono = forms.GetAt(2);

    CQelParameterSet format;
    EXPECT_EQ(marker->GetShapeTextFormatSet(serif.Get(), format, 3, 0), 0);
    EXPECT_EQ(marker->GetShapeTextFormatSet(nullptr, format, 2, 0), 0);
    ASSERT_EQ(marker->GetShapeTextFormatSet(serif.Get(), format, 0, 0), 1);
    ASSERT_TRUE(format.Get());
    EXPECT_EQ(format->GetSetId(), ZorFormatSet::WholeText);

    // The copy tool takes the set up while the text is edited.
    copier.Select(serif, 1);
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    CQelParameterSet edited;
    ASSERT_EQ(marker->GetShapeTextFormatSet(nullptr, edited, 0, 0), 1);
    copier.tools.Set(std::make_unique<CZorCopyTextProperty>(edited.Get()));
    ASSERT_EQ(marker->GetShapeStateEditor()->StartCopyTextFormat(0), 0);
    const ZorFormatCopyRecord& copy = marker->GetShapeStateEditor()->GetFormatCopy();
    EXPECT_EQ(copy.kind, kStateTextFormatCopy);
    ASSERT_TRUE(copy.text.Get());
    marker->EndTextEdit(1);

    // Applied to the Mono box, its text takes the serif face.
    copier.selection.Clear(true, false);
    marker->ApplyShapeTextFormatSet(mono.Get(), copy.text, 0, 0);
    copier.Select(mono, 2);
    EXPECT_EQ(std::u16string(FontFace(*marker).GetString()), u"Liberation Serif");

    // Locked against text editing: nothing taken, nothing given.
    mono->SetLocked(Qel::Shape::LockNoTextEdit, true);
    EXPECT_EQ(marker->GetShapeTextFormatSet(mono.Get(), format, 0, 0), 0);
    copier.selection.Clear(true, false);
    marker->SetSite(&view);
}

// The hyperlink of a shape's text: read, kept to navigation (a jump, a file,
// an address without a highlighted click) and taken away, without an edited
// text.
TEST_F(MarkerTextCommandsTest, AShapesHyperlinkIsReadAndRemovedWithoutAnEditedText)
{
    Qel::Shape::Forms& forms = SlideForms(3);
    const SharePtr<Form> serif = forms.GetAt(1);
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<IZorHyperlinkAction>()> action;
        int highlight;
        int navigation;
    };
    const Case cases[] = {
        {"show jump", [] { return std::make_unique<CZorHyperlinkRuzuJumpAction>(1); }, 0, 1},
        {"slide jump", [] { return std::make_unique<CZorHyperlinkSlideJumpAction>(); }, 0, 1},
        {"file", [] { return std::make_unique<CZorHyperlinkFileAction>(CQelStringW(u"a.txt")); }, 0, 1},
        {"address", [] { return std::make_unique<CZorHyperlinkTargetAction>(CQelStringW(u"http://x")); }, 0,
         1},
        {"address, click highlighted",
         [] { return std::make_unique<CZorHyperlinkTargetAction>(CQelStringW(u"http://x")); }, 1, 0},
        {"program", [] { return std::make_unique<CZorHyperlinkProgramAction>(CQelStringW(u"run")); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = std::make_unique<HyperlinkInfo>();
        info->SetAction(c.action());
        info->highlightClick = c.highlight;
        CQelParameterSet record = NewSet(ZorTextLinkRecordClass);
        CZorTextHyperlinkRecord(std::move(info)).Save(record);
        marker->SetShapeHyperlink(serif.Get(), record);
        EXPECT_EQ(marker->HasNavigationHyperlink(serif.Get()), c.navigation);
    }
    marker->RemoveShapeHyperlink(serif.Get());
    EXPECT_EQ(marker->HasNavigationHyperlink(serif.Get()), 0);
    EXPECT_EQ(marker->HasNavigationHyperlink(nullptr), 0);
}

// The edited text's small actions: each is one step of the edited text of
// the one selected shape, and does nothing without an edited text.
TEST_F(MarkerTextCommandsTest, TheEditorsSmallActionsWorkOnTheEditedText)
{
    const SharePtr<Form> box = SlideForms(3).GetAt(1); // "A serif line in Liberation Serif"
    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
    view.Select(box, 1);
    EXPECT_EQ(marker->TextEditActionA(), 0);
    EXPECT_EQ(marker->TextEditActionB(u'x'), 0);
    EXPECT_EQ(marker->QueryTextEditState(), 0);
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    CZorTextEditor& editor = view.controller.editor;
    const int steps = marker->GetUndoManager()->CountUndoGroups();
    ASSERT_EQ(marker->TextEditActionB(u'>'), 1);
    EXPECT_EQ(PlainTextOf(editor.GetTextObject()).substr(0, 8), u">A serif");
    editor.SetCaretPosition(TextPosition(0, 8), editor.CaretHolder(), true); // behind "serif"
    ASSERT_EQ(marker->TextEditActionA(), 1);
    EXPECT_EQ(PlainTextOf(editor.GetTextObject()).substr(0, 8), u">A  line");
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), steps + 2);
    // The third action selects the word at the caret and records nothing.
    editor.SetCaretPosition(TextPosition(0, 5), editor.CaretHolder(), true); // in "line"
    ASSERT_EQ(marker->TextEditActionC(), 1);
    EXPECT_EQ(marker->HasTextSelection(), 1);
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), steps + 2);
    EXPECT_EQ(marker->QueryTextEditState(), 0);

    // While an input method composes in the text, the state says so; the
    // report ends the composition the editor shows.
    struct Composing final : IZorTextEditorListener
    {
        bool IsCompositionActive(const CZorTextObject&) const override { return true; }
        void ClearComposition() override { ++cleared; }
        int cleared = 0;
    } composing;
    editor.SetListener(&composing);
    EXPECT_EQ(marker->QueryTextEditState(), 1);
    editor.composition[0] = 3;
    editor.composition[1] = 5;
    editor.CaretHolder()->block = 1;
    marker->ReportInputMethod();
    EXPECT_EQ(composing.cleared, 1); // the host's input method lets its composition go
    EXPECT_EQ(editor.composition[0], 0);
    EXPECT_EQ(editor.composition[1], 0);
    EXPECT_EQ(editor.CaretHolder()->block, 0);
    editor.SetListener(nullptr);
}

namespace {

// A view editing the outline pane: its editor is the outline's.
class OutlineView final : public EditingView
{
public:
    IZorTextEditController* GetTextEditController() override { return &controller; }
    struct Controller final : IZorTextEditController
    {
        int IsEditing() override { return editor.GetTextObject() ? 1 : 0; }
        int BeginEdit(Qel::Shape::ContentsSite*, int) override { return 0; }
        void EndEdit(int, int) override { editor.SetTextObject(nullptr); }
        void Commit() override {}
        CZorTextEditor* GetEditor() override { return &editor; }
        int IsOutlineEditing() override { return 1; }
        void Refresh(int) override {}
        void RefreshAll(int) override {}
        CZorTextOutlineEditor editor;
    } controller;
};

} // namespace

// In the outline pane the marker's typing and paragraph formats go to the
// outline, and through it to the slides' texts, each one undo step.
TEST_F(MarkerTextCommandsTest, InTheOutlinePaneTypingAndFormatsReachTheSlides)
{
    OutlineView pane;
    marker->SetSite(&pane);
    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
    CZorOutlineEntries entries(*marker);
    std::unique_ptr<CZorTextObject> outline = entries.BuildOutline();
    ASSERT_TRUE(outline);
    const SharePtr<Form> title = SlideForms(2).GetAt(0); // "Numbered steps"
    const SharePtr<Form> list = SlideForms(2).GetAt(1);
    int titleBody = -1, listBody = -1;
    for (int body = 0; entries.FormOfBody(body); ++body) {
        if (entries.FormOfBody(body) == title.Get()) titleBody = body;
        if (entries.FormOfBody(body) == list.Get()) listBody = body;
    }
    ASSERT_GE(titleBody, 0);
    ASSERT_GE(listBody, 0);
    const std::unique_ptr<CZorTextObject> titleBefore = ZorMarkerText::TextAt(title.Get(), 0)->CloneText();
    const std::unique_ptr<CZorTextObject> listBefore = ZorMarkerText::TextAt(list.Get(), 0)->CloneText();
    CZorTextOutlineEditor& editor = pane.controller.editor;
    editor.SetTextObject(outline.get());
    editor.SetEntryList(&entries);
    editor.SetOutlineListener(&entries);

    editor.SetCaretPosition(TextPosition(WORD(listBody), 16), editor.CaretHolder(), true);
    CQelParameterSet demote;
    demote.Attach(CreateParameterSet(ZorFormatSet::Paragraph));
    ParamSetInt(demote, ZorParaKey::Command, 33824, PARAM_LONG);
    ASSERT_EQ(marker->ApplyParagraphFormat(demote, 1), 1);
    EXPECT_EQ(ZorMarkerText::TextAt(list.Get(), 0)->GetDocument()->ParagraphAt(1)->GetLevel(), 1);
    editor.SetCaretPosition(TextPosition(WORD(titleBody), 0), editor.CaretHolder(), true);
    ASSERT_EQ(marker->InsertText(u"Ten "), 1);
    EXPECT_EQ(PlainTextOf(ZorMarkerText::TextAt(title.Get(), 0)), u"Ten Numbered steps");
    EXPECT_NE(Save("outline.pptx").at("/ppt/slides/slide3.xml").find("Ten Numbered steps"),
              std::string::npos);

    CZorUndoManager* undo = marker->GetUndoManager();
    ASSERT_EQ(undo->CountUndoGroups(), 2);
    ASSERT_EQ(undo->Undo(marker.get(), 2), 1);
    EXPECT_TRUE(ZorMarkerText::TextAt(title.Get(), 0)->Equals(*titleBefore));
    EXPECT_TRUE(ZorMarkerText::TextAt(list.Get(), 0)->Equals(*listBefore));
    editor.SetTextObject(nullptr);
}

// On the slide master a format is one undo step, also for the master's
// style it changes; a free shape there takes the format as on a slide.
TEST_F(MarkerTextCommandsTest, FormatsOnTheMasterAreUndoneAndReachItsFreeShapes)
{
    const auto section = [](const std::string& xml, const char* open, const char* close) {
        const size_t from = xml.find(open);
        const size_t to = xml.find(close, from);
        return from == std::string::npos || to == std::string::npos ? std::string()
                                                                    : xml.substr(from, to - from);
    };
    view.viewMode = 4; // the master view
    marker->GetPages(kZorPagesSlideMasters)->Select(0, TRUE);
    CZorSlideMaster* master = document->GetPresentation()->GetMasters().GetAt(0).Get();
    master->EnsureLoaded();
    const Qel::Shape::Forms& forms = master->GetContent().GetForms();
    const std::string before = Save("before.pptx").at("/ppt/slideMasters/slideMaster1.xml");
    CQelParameterSet right;
    right.Attach(CreateParameterSet(ZorFormatSet::Paragraph));
    ParamSetInt(right, ZorParaKey::Alignment, 2, PARAM_LONG);

    view.Select(forms.GetAt(1), 1); // the body placeholder
    const int steps = marker->GetUndoManager()->CountUndoGroups();
    ASSERT_EQ(marker->ApplyParagraphFormat(right, 1), 1);
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), steps + 1);
    const std::string changed = Save("changed.pptx").at("/ppt/slideMasters/slideMaster1.xml");
    EXPECT_NE(section(changed, "<p:bodyStyle>", "</a:lvl1pPr>").find("algn=\"r\""), std::string::npos);
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    EXPECT_EQ(section(Save("undone.pptx").at("/ppt/slideMasters/slideMaster1.xml"), "<p:bodyStyle>",
                      "</p:bodyStyle>"),
              section(before, "<p:bodyStyle>", "</p:bodyStyle>"));

    // The corner mark, a free shape of the master: its own text is bold.
    view.selection.Clear(false, false);
    const SharePtr<Form> mark = forms.GetAt(forms.GetCount() - 1);
    ASSERT_FALSE(IsPlaceholder(mark.Get()));
    view.Select(mark, 1);
    CQelParameterSet bold;
    bold.Attach(CreateParameterSet(ZorFormatSet::Font));
    ParamSetInt(bold, ZorFontKey::Bold, 1, PARAM_LONG);
    ASSERT_EQ(marker->ApplyFontFormat(bold, 1), 1);
    const CZorTextObject* text = ZorMarkerText::TextAt(mark.Get(), 0);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->GetString()->At(0).GetRunFormat().GetFont().IsBold());
    const std::string titled = Save("mark.pptx").at("/ppt/slideMasters/slideMaster1.xml");
    EXPECT_EQ(section(titled, "<p:titleStyle>", "</p:titleStyle>"),
              section(before, "<p:titleStyle>", "</p:titleStyle>"));
}

// Text given to a shape that has none: in the page's text context with the
// presentation's line-breaking rules as its owner, its levels from the
// presentation's default text style, no face set of its own at the first
// character, the page's background for automatic colours.
TEST_F(MarkerTextCommandsTest, NewTextOfAShapeTakesThePresentationsStyleAndRules)
{
    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
    const SharePtr<Form> box = SlideForms(3).GetAt(1); // a text box
    ASSERT_FALSE(IsPlaceholder(box.Get()));
    auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(box.Get());
    ASSERT_TRUE(site);
    site->SetContents(nullptr);
    ASSERT_EQ(marker->HasTextObject(box.Get()), 0);

    ASSERT_EQ(marker->AttachTextObject(box.Get()), 1);
    CZorTextObject* text = ZorMarkerText::TextAt(box.Get(), 0);
    ASSERT_TRUE(text);
    PresentationModel* presentation = document->GetPresentation();
    EXPECT_EQ(text->GetOwnerObject(), presentation->GetKinsoku());
    EXPECT_EQ(text->GetKind(), kPageSlide);
    ASSERT_TRUE(presentation->GetDefaultTextStyle());
    const IZorTextLevelSource* styles = presentation->GetDefaultTextStyle();
    EXPECT_EQ(text->GetSiteObject(), styles);
    EXPECT_FALSE(text->GetString()->At(0).GetRunFormat().GetFont().Has(ZorFontKey::FaceIndex));
    ASSERT_TRUE(text->GetDrawAttribute()->GetColor());
    EXPECT_EQ(*text->GetDrawAttribute()->GetColor(),
              GetSlideBackgroundColor(*presentation->GetSlides().GetAt(3).Get(), marker->GetCurrentTheme()));

    // A shape locked against text editing takes none.
    site->SetContents(nullptr);
    box->SetLocked(Qel::Shape::LockNoTextEdit, true);
    EXPECT_EQ(marker->AttachTextObject(box.Get()), 0);
    EXPECT_EQ(marker->HasTextObject(box.Get()), 0);
}

// Emptying the selected cells of a table is one undo step that gives the
// cells their texts back; the range's first cell is edited afterwards.
TEST(MarkerCellText, EmptyingSelectedCellsIsUndone)
{
    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    TypingView view;
    marker->SetSite(&view);
    std::u16string format;
    ASSERT_TRUE(EditingTest::OpenDeck(*marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/welcome.pptx",
                                      format));
    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(4, TRUE);
    CZorSlidePage* slide = document->GetPresentation()->GetSlides().GetAt(4).Get();
    slide->EnsureLoaded();
    SharePtr<Form> frame;
    for (const SharePtr<Form>& form : slide->GetContent().GetForms())
        if (ZorMarkerText::TableOf(form.Get())) frame = form;
    ASSERT_TRUE(frame.Get());
    Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(frame.Get());
    const auto cellText = [&](uint32_t row, uint32_t column) {
        return PlainTextOf(ZorMarkerText::TextOfSite(table->GetCell(row, column).Get()));
    };
    const std::u16string first = cellText(0, 0), second = cellText(0, 1), kept = cellText(1, 0);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    table->SetCellSelection(Qel::Shape::Table::CellSelection::Between(0, 0, 0, 1));
    view.Select(frame, 1);

    marker->ClearCellText();
    EXPECT_EQ(cellText(0, 0), u"");
    EXPECT_EQ(cellText(0, 1), u"");
    EXPECT_EQ(cellText(1, 0), kept);
    EXPECT_EQ(view.controller.begun, 1);
    CZorUndoManager* undo = marker->GetUndoManager();
    ASSERT_EQ(undo->CountUndoGroups(), 1);
    marker->EndTextEdit(1);
    ASSERT_EQ(undo->Undo(marker.get(), 1), 1);
    EXPECT_EQ(cellText(0, 0), first);
    EXPECT_EQ(cellText(0, 1), second);
    marker->SetSite(nullptr);
}

// A face replaced while a text is edited: undo and redo give the edit back
// on that text with its selected range.
TEST_F(MarkerTextCommandsTest, AFaceReplacedWhileEditingGivesTheEditBack)
{
    const SharePtr<Form> box = SlideForms(3).GetAt(1); // "A serif line in Liberation Serif"
    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
    view.Select(box, 1);
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    CZorTextEditor& editor = view.controller.editor;
    editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 2));
    editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, 7));
    editor.SetCaretPosition(TextPosition(0, 7), editor.CaretHolder(), true);
    CQelParameterSet request;
    request.Attach(CreateParameterSet(12400));
    ParamSetString(request, ZorReplaceFontKey::OldFace, u"Liberation Serif");
    ParamSetString(request, ZorReplaceFontKey::NewFace, u"DejaVu Serif");
    marker->ReplaceFontTypeface(request);
    marker->EndTextEdit(1);
    ASSERT_EQ(marker->IsTextEditing(), 0);

    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo);
        CZorUndoManager* manager = marker->GetUndoManager();
        ASSERT_EQ(undo ? manager->Undo(marker.get(), 1) : manager->Redo(marker.get(), 1), 1);
        ASSERT_EQ(marker->IsTextEditing(), 1);
        EXPECT_EQ(editor.GetTextObject(), ZorMarkerText::TextAt(box.Get(), 0));
        TextRange range;
        ASSERT_TRUE(editor.Selection().Get(ZorSelectionKind::Text, range));
        EXPECT_EQ(range.start.offset, 2);
        EXPECT_EQ(range.end.offset, 7);
        EXPECT_EQ(editor.CaretHolder()->position.offset, 7);
        marker->EndTextEdit(1);
    }
}

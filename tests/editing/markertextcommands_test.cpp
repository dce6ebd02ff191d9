// The marker's text commands on a real deck: in-place editing begins only on
// one editable shape, typing and deleting at the caret change the text that
// is saved, and a paragraph format on the slide master's body placeholder
// changes the master's body style.
#include "document/docpages.h"
#include "document/document.h"
#include "document/presentation.h"
#include "document/slidemaster.h"
#include "document/slidepage.h"
#include "editing/markersite.h"
#include "editing/markertext.h"
#include "editing/textformatops.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "tests/editing/editingview.h"
#include "tests/formats/testengine.h"
#include "text/edit/texteditor.h"
#include "text/model/textobject.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using EditingTest::EditingView;
using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;

// In-place editing of one text at a time, the caret at the text's start.
class TypingController final : public IZorTextEditController
{
public:
    int IsEditing() override { return editor.GetTextObject() ? 1 : 0; }
    int BeginEdit(Qel::Shape::ContentsSite* target, int) override
    {
        editor.SetTextObject(ZorMarkerText::TextOfSite(target));
        editor.CaretHolder() = std::make_unique<CZorTextCaret>();
        editor.SetCaretPosition(TextPosition(0, 0), editor.CaretHolder(), false);
        ++begun;
        return 1;
    }
    void EndEdit(int, int) override { editor.SetTextObject(nullptr); }
    void Commit() override {}
    CZorTextEditor* GetEditor() override { return &editor; }
    int IsOutlineEditing() override { return 0; }
    void Refresh(int) override {}
    void RefreshAll(int) override {}

    CZorTextEditor editor;
    int begun = 0;
};

class TypingView final : public EditingView
{
public:
    IZorTextEditController* GetTextEditController() override { return &controller; }
    TypingController controller;
};

std::u16string Text(const CZorTextObject* text)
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
    EXPECT_EQ(Text(editor.GetTextObject()).substr(0, 20), u"First, Open the file");
    editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 7));
    editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, 11));
    ASSERT_EQ(marker->InsertText(u"Find"), 1);
    EXPECT_EQ(Text(editor.GetTextObject()).substr(0, 20), u"First, Find the file");
    CQelStringW selected;
    marker->GetSelectionText(selected, 7, 11);
    EXPECT_EQ(std::u16string(selected.GetString()), u"Find");

    // Backward deletes the character before the caret, forward the one at it;
    // nothing goes before the start.
    ASSERT_EQ(marker->DeleteAtCaret(0), 1); // "d" of "Find"
    ASSERT_EQ(marker->DeleteAtCaret(1), 1); // the space after it
    EXPECT_EQ(Text(editor.GetTextObject()).substr(0, 18), u"First, Finthe file");
    editor.SetCaretPosition(TextPosition(0, 0), editor.CaretHolder(), false);
    ASSERT_EQ(marker->DeleteAtCaret(0), 1);
    EXPECT_EQ(Text(editor.GetTextObject()).substr(0, 6), u"First,");

    const auto saved = Save("typed.pptx");
    const std::string& slide = saved.at("/ppt/slides/slide3.xml");
    EXPECT_NE(slide.find("First, Finthe file"), std::string::npos);

    // Without editing, the selection's text is its first shape's.
    marker->EndTextEdit(1);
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
    ParamSetInt(right, 0x7001, 2, PARAM_LONG);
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

    // On a slide the master commands do nothing.
    view.viewMode = 1;
    EXPECT_EQ(marker->ApplyParagraphFormat(right, 1), 0);
}

} // namespace

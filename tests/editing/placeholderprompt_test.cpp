// The prompt of an empty placeholder stands in its text, in the format of
// its first character: every road that puts text into the shape takes the
// prompt out first, the prompt comes back when the text is left empty, and
// no saved file carries it as text.
#include "document/model/doctextbody.h"
#include "document/operations/slidefromlayout.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/placeholdermenu.h"
#include "document/shapes/shapefactory.h"
#include "editing/marker/outlineentries.h"
#include "editing/services/markertext.h"
#include "editing/undo/undomanager.h"
#include "formats/marker/izoractors.h"
#include "formats/marker/markersite.h"
#include "platform/base/convert.h"
#include "platform/print/printer.h"
#include "platform/registry/registry.h"
#include "print/job/printjob.h"
#include "print/job/printservice.h"
#include "print/render/printwhatrender.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/core/imagefilekind.h"
#include "shape/form/forms.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "tests/editing/editingview.h"
#include "tests/editing/textediting.h"
#include "tests/formats/testengine.h"
#include "text/edit/outlineview.h"
#include "text/edit/textchanger.h"
#include "text/edit/texteditcommands.h"
#include "text/edit/texteditor.h"
#include "text/edit/textprompt.h"
#include "text/model/doctextruns.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

using EditingTest::EditingView;
using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;

class PromptTypingView final : public EditingView
{
public:
    IZorTextEditController* GetTextEditController() override { return editing ? &controller : nullptr; }
    EditingTest::InPlaceTextEditing controller;
    bool editing = true; // a view that edits text in place
};

std::u16string PromptPlainOf(const CZorTextObject* text)
{
    return text ? std::u16string(text->GetPlainText().GetString()) : std::u16string(u"(none)");
}

std::u16string PromptTextFor(int pageType, int placeholderType)
{
    CQelStringW prompt;
    GetPlaceholderPrompt(pageType, placeholderType, prompt);
    return std::u16string(prompt.GetString());
}

std::string PromptUtf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// The characters of a regular run; empty for other runs.
std::u16string PromptRunText(const IZorDocTextRun& run)
{
    if (run.GetKind() != IZorDocTextRun::kRegular) return {};
    return static_cast<const CZorDocRegularTextRun&>(run).GetText().GetString();
}

// A one-paragraph text of the model holding the characters.
std::unique_ptr<CZorTextObject> PromptLooseText(const CQelStringW& characters)
{
    std::unique_ptr<CZorTextObject> text =
        CZorTextObject::Create(nullptr, nullptr, nullptr, kPageSlide, FaceTableKey());
    CZorTextInsertChanger insert(characters);
    insert.ApplyAtOffset(text.get(), 0);
    return text;
}

class PlaceholderPromptTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        marker->SetSite(&view);
        folder = std::filesystem::temp_directory_path() /
                 ("prompts-" + std::to_string(::getpid()) + "-" +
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

    // A new last slide on the layout of the third slide (a title and a body
    // list), its placeholders empty.
    CZorSlidePage* AddEmptySlide()
    {
        PresentationModel* presentation = document->GetPresentation();
        CZorSlidePage* model = presentation->GetSlides().GetAt(2).Get();
        std::unique_ptr<CZorSlidePage> made = CreateSlideFromLayout(model->GetLayout(), document.get());
        if (!made) return nullptr;
        const auto shared = SharePtr<CZorSlidePage>::Adopt(std::move(made));
        const int index = int(presentation->GetSlides().GetCount());
        if (!marker->GetPresentationActor()->InsertSlide(shared, index)) return nullptr;
        // The new slide is the page the edits and their undo steps are on.
        marker->SetCurrentPagesKind(kZorPagesSlides);
        if (IZorDocPages* pages = marker->GetPages(kZorPagesSlides)) {
            pages->ClearSelection();
            pages->Select(index, TRUE);
        }
        return shared.Get();
    }
    static SharePtr<Form> FormOfType(CZorSlidePage& slide, int type)
    {
        for (const SharePtr<Form>& form : slide.GetContent().GetForms())
            if (CZorPlaceholder* placeholder = AsPlaceholder(form.Get());
                placeholder && placeholder->GetType() == type)
                return form;
        return {};
    }
    std::map<std::string, std::string> Save(const char* name)
    {
        return EditingTest::SaveDeckParts(*marker, (folder / name).string(), format);
    }

    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    PromptTypingView view;
    std::filesystem::path folder;
    std::u16string format;
};

// What an empty placeholder holds: its prompt, flagged, in the format of its
// first character; the placeholder has no text and no content.
void ExpectShowsPrompt(CZorPlaceholder& placeholder, const std::string& where)
{
    const CZorTextObject* text = ZorMarkerText::TextAt(&placeholder, 0);
    ASSERT_NE(text, nullptr) << where;
    EXPECT_EQ(PromptPlainOf(text), PromptTextFor(kPageSlide, placeholder.GetType())) << where;
    EXPECT_TRUE(text->IsPlaceholderTextShown()) << where;
    EXPECT_FALSE(placeholder.HasText()) << where;
    EXPECT_FALSE(placeholder.HasContent()) << where;
}

// What a placeholder holding real text holds: exactly that text, unflagged.
void ExpectHoldsText(CZorPlaceholder& placeholder, const std::u16string& expected, const std::string& where)
{
    const CZorTextObject* text = ZorMarkerText::TextAt(&placeholder, 0);
    ASSERT_NE(text, nullptr) << where;
    EXPECT_EQ(PromptPlainOf(text), expected) << where;
    EXPECT_FALSE(text->IsPlaceholderTextShown()) << where;
    EXPECT_EQ(text->GetDocument()->GetPlaceholderTextFlag(), 0) << where;
    EXPECT_TRUE(placeholder.HasText()) << where;
}

} // namespace

TEST_F(PlaceholderPromptTest, AnEmptyPlaceholderHoldsItsPromptInTheFormatOfItsFirstCharacter)
{
    CZorSlidePage* slide = AddEmptySlide();
    ASSERT_NE(slide, nullptr);
    int prompts = 0;
    for (CZorPlaceholder* placeholder : slide->OwnPlaceholders()) {
        const std::string where = "type " + std::to_string(placeholder->GetType());
        ASSERT_FALSE(PromptTextFor(kPageSlide, placeholder->GetType()).empty()) << where;
        ExpectShowsPrompt(*placeholder, where);
        const CZorTextString& string = *ZorMarkerText::TextAt(placeholder, 0)->GetString();
        const CZorTextChar& mark = string.At(string.Length() - 1);
        for (int i = 0; i + 1 < string.Length(); ++i) {
            EXPECT_TRUE(string.At(i).GetRunFormat().GetFont() == mark.GetRunFormat().GetFont())
                << where << " " << i;
            EXPECT_TRUE(string.At(i).GetRunFormat().GetBrush() == mark.GetRunFormat().GetBrush())
                << where << " " << i;
        }
        ++prompts;
    }
    EXPECT_EQ(prompts, 2);

    // Asked again on real text, the placeholder only drops the flag and
    // leaves the text alone.
    CZorPlaceholder& title = *AsPlaceholder(FormOfType(*slide, kPhTitle).Get());
    CZorTextObject& text = *ZorMarkerText::TextAt(&title, 0);
    ASSERT_EQ(SetWholeText(text, u"Real title"), 1);
    title.UpdatePromptText();
    EXPECT_EQ(PromptPlainOf(&text), u"Real title");
    ExpectHoldsText(title, u"Real title", "real text");
}

// Saved, an empty placeholder writes one empty run and no prompt; read back
// it shows its prompt again, and saving that gives the same slide.
TEST_F(PlaceholderPromptTest, SavedDecksCarryNoPromptText)
{
    CZorSlidePage* slide = AddEmptySlide();
    ASSERT_NE(slide, nullptr);
    const int last = int(document->GetPresentation()->GetSlides().GetCount());
    const std::string part = "/ppt/slides/slide" + std::to_string(last) + ".xml";
    const std::string titlePrompt = PromptUtf8(PromptTextFor(kPageSlide, kPhTitle));
    const std::string bodyPrompt =
        PromptUtf8(PromptTextFor(kPageSlide, slide->OwnPlaceholders().back()->GetType()));

    // The body a shape hands out of its live text holds an empty run.
    CZorPlaceholder& title = *AsPlaceholder(FormOfType(*slide, kPhTitle).Get());
    const DocTextBody* synced = title.GetTextBody(true);
    ASSERT_NE(synced, nullptr);
    ASSERT_EQ(synced->GetParagraphs().size(), 1u);
    ASSERT_EQ(synced->GetParagraphs()[0]->GetRuns().size(), 1u);
    EXPECT_TRUE(PromptRunText(*synced->GetParagraphs()[0]->GetRuns()[0]).empty());
    ExpectShowsPrompt(title, "after the synced body");

    const auto saved = Save("empty.pptx");
    ASSERT_TRUE(saved.count(part)) << part;
    const std::string& xml = saved.at(part);
    EXPECT_EQ(xml.find(titlePrompt), std::string::npos) << xml;
    EXPECT_EQ(xml.find(bodyPrompt), std::string::npos) << xml;
    EXPECT_NE(xml.find("type=\"title\""), std::string::npos) << xml;
    for (const auto& [name, text] : saved)
        if (name.find("/ppt/slides/") == 0) {
            EXPECT_EQ(text.find(titlePrompt), std::string::npos) << name;
        }

    marker->SetSite(nullptr);
    CZorDocumentPtr reread = CreateDocument();
    MarkerPtr second{CZorMarker::Create(reread.get())};
    std::u16string readFormat;
    ASSERT_TRUE(EditingTest::OpenDeck(*second, (folder / "empty.pptx").string(), readFormat));
    CZorSlidePage* back = reread->GetPresentation()->GetSlides().GetAt(UINT(last - 1)).Get();
    back->EnsureLoaded();
    ASSERT_EQ(back->OwnPlaceholders().size(), 2u);
    for (CZorPlaceholder* placeholder : back->OwnPlaceholders())
        ExpectShowsPrompt(*placeholder, "read back, type " + std::to_string(placeholder->GetType()));
    const auto again = EditingTest::SaveDeckParts(*second, (folder / "again.pptx").string(), readFormat);
    ASSERT_TRUE(again.count(part));
    EXPECT_EQ(again.at(part), xml);
}

// Each road that puts text into a placeholder showing its prompt leaves
// exactly the new text in it, never prompt and text together.
TEST_F(PlaceholderPromptTest, NoRoadMixesThePromptWithText)
{
    using Road = std::function<void(PlaceholderPromptTest&, const SharePtr<Form>&, CZorPlaceholder&)>;
    const struct
    {
        const char* name;
        Road road;
        std::u16string expected;
    } roads[] = {
        {"typing after editing began",
         [](PlaceholderPromptTest& t, const SharePtr<Form>& form, CZorPlaceholder& p) {
             t.view.Select(form, 0);
             ASSERT_EQ(t.marker->BeginTextEdit(), 0);
             EXPECT_TRUE(PromptPlainOf(ZorMarkerText::TextAt(&p, 0)).empty());
             ASSERT_EQ(t.marker->InsertText(u"Typed"), 1);
             t.marker->EndTextEdit(0);
         },
         u"Typed"},
        {"typing at a caret inside the prompt",
         [](PlaceholderPromptTest&, const SharePtr<Form>&, CZorPlaceholder& p) {
             CZorTextEditor editor;
             editor.SetTextObject(ZorMarkerText::TextAt(&p, 0));
             editor.CaretHolder() = std::make_unique<CZorTextCaret>();
             editor.SetCaretPosition(TextPosition(0, 4), editor.CaretHolder(), false);
             ASSERT_EQ(InsertTextAtCaret(editor, u"Caret"), 1);
             EXPECT_EQ(editor.CaretHolder()->position.offset, 5);
         },
         u"Caret"},
        {"an insertion inside the prompt",
         [](PlaceholderPromptTest&, const SharePtr<Form>&, CZorPlaceholder& p) {
             CZorTextInsertChanger insert(u"Inserted\nTwice");
             const TextPosition at(0, 6);
             ASSERT_NE(insert.ApplyToRange(ZorMarkerText::TextAt(&p, 0), TextRange{at, at, 0}), 0);
         },
         u"Inserted\nTwice"},
        {"the whole text set by a command",
         [](PlaceholderPromptTest&, const SharePtr<Form>&, CZorPlaceholder& p) {
             ASSERT_EQ(SetWholeText(*ZorMarkerText::TextAt(&p, 0), u"Whole"), 1);
         },
         u"Whole"},
        {"text moved in (formatted paste, outline)",
         [](PlaceholderPromptTest&, const SharePtr<Form>&, CZorPlaceholder& p) {
             const std::unique_ptr<CZorTextObject> moved = PromptLooseText(u"Moved");
             ASSERT_TRUE(MoveTextIntoBody(*moved, *ZorMarkerText::TextAt(&p, 0), 0, 3));
         },
         u"Moved"},
        {"paragraphs appended (outline demote)",
         [](PlaceholderPromptTest&, const SharePtr<Form>&, CZorPlaceholder& p) {
             const std::unique_ptr<CZorTextObject> joined = PromptLooseText(u"Joined");
             ASSERT_EQ(AppendTextAsParagraphs(*joined, *ZorMarkerText::TextAt(&p, 0)), 0);
         },
         u"Joined"},
        {"another placeholder's prompt moved in",
         [](PlaceholderPromptTest& t, const SharePtr<Form>&, CZorPlaceholder& p) {
             CZorSlidePage* other = t.AddEmptySlide();
             ASSERT_NE(other, nullptr);
             const CZorTextObject* prompt = ZorMarkerText::TextAt(other->OwnPlaceholders().back(), 0);
             ASSERT_TRUE(MoveTextIntoBody(*prompt, *ZorMarkerText::TextAt(&p, 0), 0, 0));
             EXPECT_EQ(PromptPlainOf(ZorMarkerText::TextAt(&p, 0)), PromptTextFor(kPageSlide, p.GetType()));
             ASSERT_EQ(SetWholeText(*ZorMarkerText::TextAt(&p, 0), u"Own"), 1);
         },
         u"Own"},
    };
    for (const auto& road : roads) {
        CZorSlidePage* slide = AddEmptySlide();
        ASSERT_NE(slide, nullptr) << road.name;
        const SharePtr<Form> form = FormOfType(*slide, kPhTitle);
        CZorPlaceholder& title = *AsPlaceholder(form.Get());
        ExpectShowsPrompt(title, road.name);
        road.road(*this, form, title);
        ExpectHoldsText(title, road.expected, road.name);
        // What is saved is the text alone.
        const DocTextBody* body = title.GetTextBody(true);
        ASSERT_NE(body, nullptr) << road.name;
        std::u16string saved;
        for (const auto& paragraph : body->GetParagraphs()) {
            if (!saved.empty()) saved += u"\n";
            for (const auto& run : paragraph->GetRuns())
                saved += PromptRunText(*run);
        }
        EXPECT_EQ(saved, road.expected) << road.name;
        view.selection.Clear(false, false);
    }
}

// Editing a placeholder starts on an empty text and the edit that leaves it
// empty brings the prompt back; undo and redo of typing take the prompt
// back out and in.
TEST_F(PlaceholderPromptTest, ThePromptComesBackWhenTheTextIsEmptyAgain)
{
    CZorSlidePage* slide = AddEmptySlide();
    ASSERT_NE(slide, nullptr);
    const SharePtr<Form> form = FormOfType(*slide, kPhTitle);
    CZorPlaceholder& title = *AsPlaceholder(form.Get());
    view.Select(form, 0);

    // An edit that types nothing.
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    EXPECT_TRUE(ZorMarkerText::TextAt(&title, 0)->IsEmpty());
    EXPECT_FALSE(ZorMarkerText::TextAt(&title, 0)->IsPlaceholderTextShown());
    marker->EndTextEdit(0);
    ExpectShowsPrompt(title, "after an empty edit");

    // Typed, then deleted again.
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    ASSERT_EQ(marker->InsertText(u"Hi"), 1);
    ExpectHoldsText(title, u"Hi", "typed");
    ASSERT_EQ(marker->DeleteAtCaret(0), 1);
    ASSERT_EQ(marker->DeleteAtCaret(0), 1);
    marker->EndTextEdit(0);
    ExpectShowsPrompt(title, "after deleting what was typed");

    // Typed and kept; undo shows the prompt, redo the text.
    CZorUndoManager* undo = marker->GetUndoManager();
    const int before = undo->CountUndoGroups();
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    ASSERT_EQ(marker->InsertText(u"Kept"), 1);
    marker->EndTextEdit(0);
    ExpectHoldsText(title, u"Kept", "kept");
    ASSERT_GT(undo->CountUndoGroups(), before);
    // Undone, the typing's edit is open again on the empty text; the prompt
    // is back once it ends.
    ASSERT_EQ(undo->Undo(marker.get(), 1), 1);
    EXPECT_TRUE(ZorMarkerText::TextAt(&title, 0)->IsEmpty());
    marker->EndTextEdit(0);
    ExpectShowsPrompt(title, "undone");
    ASSERT_EQ(undo->Redo(marker.get(), 1), 1);
    ExpectHoldsText(title, u"Kept", "redone");
    marker->EndTextEdit(0);
    ExpectHoldsText(title, u"Kept", "redone, the edit ended");

    // Undone where no view edits text in place, the prompt is back at once.
    view.editing = false;
    ASSERT_EQ(undo->Undo(marker.get(), 1), 1);
    ExpectShowsPrompt(title, "undone, nothing edited");
    ASSERT_EQ(undo->Redo(marker.get(), 1), 1);
    ExpectHoldsText(title, u"Kept", "redone, nothing edited");
}

// The outline lists an empty placeholder as empty, and text typed there
// reaches the slide without the prompt; emptied there, the slide's prompt
// is back.
TEST_F(PlaceholderPromptTest, TheOutlineShowsNoPromptAndTypesIntoTheSlide)
{
    CZorSlidePage* slide = AddEmptySlide();
    ASSERT_NE(slide, nullptr);
    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
    CZorOutlineEntries entries(*marker);
    std::unique_ptr<CZorTextObject> outline = entries.BuildOutline();
    ASSERT_TRUE(outline);
    const SharePtr<Form> form = FormOfType(*slide, kPhTitle);
    int body = -1;
    for (int b = 0; entries.FormOfBody(b); ++b)
        if (entries.FormOfBody(b) == form.Get()) body = b;
    ASSERT_GE(body, 0);
    ASSERT_NE(outline->GetString(body), nullptr);
    EXPECT_EQ(outline->GetString(body)->Length(), 1); // only its paragraph mark

    CZorTextOutlineEditor editor;
    editor.SetTextObject(outline.get());
    editor.SetEntryList(&entries);
    editor.SetOutlineListener(&entries);
    editor.SetCaretPosition(TextPosition(WORD(body), 0), editor.CaretHolder(), true);
    ASSERT_EQ(entries.TypeText(editor, u"Outlined"), 1);
    ExpectHoldsText(*AsPlaceholder(form.Get()), u"Outlined", "typed in the outline");

    // Emptied there (as the outline editor reports a body it changed).
    ASSERT_TRUE(DeleteInBody(*outline, body, 0, 8, true, nullptr));
    entries.EntryChanged(outline->GetOutlineEntry(body), 1);
    ExpectShowsPrompt(*AsPlaceholder(form.Get()), "emptied in the outline");
}

// Beginning to edit a shape's text takes the hot mark off its content menu's
// icons; a plain shape has no menu and edits as before.
TEST_F(PlaceholderPromptTest, BeginningAnEditClearsTheHotIconOfTheMenu)
{
    CZorSlidePage* slide = AddEmptySlide();
    ASSERT_NE(slide, nullptr);
    const SharePtr<Form> form = FormOfType(*slide, slide->OwnPlaceholders().back()->GetType());
    CZorPlaceholderMenu* menu = AsPlaceholder(form.Get())->GetMenu();
    ASSERT_NE(menu, nullptr);
    menu->SetHotItem(0);
    view.Select(form, 0);
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    EXPECT_EQ(menu->GetHotItem(), -1);
    marker->EndTextEdit(0);

    view.selection.Clear(false, false);
    CZorSlidePage* fourth = document->GetPresentation()->GetSlides().GetAt(3).Get();
    fourth->EnsureLoaded();
    Qel::Shape::Forms& boxes = fourth->GetContent().GetForms();
    const SharePtr<Form> box = boxes.GetAt(1); // a text box
    ASSERT_EQ(AsZorShape(box.Get())->GetMenu(), nullptr);
    view.Select(box, 0);
    EXPECT_EQ(marker->BeginTextEdit(), 0);
    marker->EndTextEdit(0);
}

// The window's view draws an empty placeholder's prompt; a printed page and
// the show draw the slide as if the placeholder held no text at all.
TEST_F(PlaceholderPromptTest, TheWindowDrawsThePromptAndPrintsAndTheShowDoNot)
{
    CZorSlidePage* slide = AddEmptySlide();
    ASSERT_NE(slide, nullptr);
    const SlideSizeRecord& size = document->GetPresentation()->SlideSize();
    const Qel::Shape::SizeF page{float(size.cx), float(size.cy)};
    int kept = 0;
    const auto pixels = [&](const Qel::Type::Flag& flags) {
        const SlidePicture picture =
            RenderPageToPixels(*slide, Qel::Shape::Render::SizeI{400, 300}, page, flags);
        std::vector<DWORD> words;
        if (!picture.Get()) return words;
        // QEL_PROMPT_PNG_DIR keeps the window's picture to look at.
        if (const char* folder = std::getenv("QEL_PROMPT_PNG_DIR"); folder && flags.Word(1) == 0) {
            const std::u16string path =
                QelUtf8ToUtf16(std::string(folder) + "/window-" + std::to_string(++kept) + ".png");
            picture->GetImpl()->SaveToFile(CQelStringW(path.c_str()), Qel::Shape::kImagePng, 96.0f);
        }
        Qel::Shape::Render::Pixels bits(picture);
        const DWORD* data = bits.GetBits();
        if (data) words.assign(data, data + size_t(bits.GetWidth()) * bits.GetHeight());
        return words;
    };
    const Qel::Type::Flag window;
    const Qel::Type::Flag print = PrintFormsFlags(kPrintLevelColor);
    const Qel::Type::Flag show = Stsa::RuzuShapeDrawFlags();
    const std::vector<DWORD> windowWithPrompt = pixels(window);
    const std::vector<DWORD> printWithPrompt = pixels(print);
    const std::vector<DWORD> showWithPrompt = pixels(show);
    ASSERT_FALSE(windowWithPrompt.empty());

    // The same slide with texts that hold nothing.
    for (CZorPlaceholder* placeholder : slide->OwnPlaceholders())
        ASSERT_TRUE(DropPromptText(*ZorMarkerText::TextAt(placeholder, 0)));
    const std::vector<DWORD> windowEmpty = pixels(window);
    ASSERT_EQ(windowWithPrompt.size(), windowEmpty.size());
    size_t prompted = 0;
    for (size_t i = 0; i < windowEmpty.size(); ++i)
        prompted += windowWithPrompt[i] != windowEmpty[i] ? 1 : 0;
    EXPECT_GT(prompted, 100u); // the prompts' letters
    EXPECT_EQ(printWithPrompt, pixels(print));
    EXPECT_EQ(showWithPrompt, pixels(show));
}

// Printed to PDF, a deck shows the text of its placeholders and no prompt.
TEST_F(PlaceholderPromptTest, APrintedDeckCarriesNoPrompt)
{
    CZorSlidePage* empty = AddEmptySlide();
    CZorSlidePage* titled = AddEmptySlide();
    ASSERT_TRUE(empty && titled);
    ASSERT_EQ(SetWholeText(*ZorMarkerText::TextAt(FormOfType(*titled, kPhTitle).Get(), 0), u"Printed title"),
              1);

    // No printer but the built-in PDF one.
    struct NoPrinters final : IQelPrintSystem
    {
        std::vector<QelPrinterEntry> Printers() override { return {}; }
        std::u16string DefaultPrinter() override { return {}; }
    } system;
    QelSetPrintSystem(&system);
    struct Quiet final : IZorPrintingPanel
    {
        void Ruzu() override {}
        void Update(int, int, int) override {}
        void Hide() override {}
    };
    SetPrintingPanelFactory([] { return std::make_unique<Quiet>(); });
    QelRegistrySetFiles((folder / "registry").string(), "");
    RegisterPrintService();
    const std::string pdf = (folder / "deck.pdf").string();
    // A marker made once printing is there has its PDF settings.
    MarkerPtr printing{CZorMarker::Create(document.get())};
    printing->AttachDocument(document.get());
    const int printed = printing->PrintToPdfFile(QelUtf8ToUtf16(pdf).c_str());
    printing.reset();
    UnregisterPrintService();
    QelRegistrySetFiles({}, {});
    SetPrintingPanelFactory(nullptr);
    QelSetPrintSystem(nullptr);
    ASSERT_EQ(printed, 1);

    std::string text;
    if (FILE* pipe = ::popen(("pdftotext -enc UTF-8 '" + pdf + "' -").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    EXPECT_NE(text.find("Printed title"), std::string::npos) << text;
    EXPECT_EQ(text.find(PromptUtf8(PromptTextFor(kPageSlide, kPhTitle))), std::string::npos) << text;
    EXPECT_EQ(text.find(PromptUtf8(PromptTextFor(kPageSlide, empty->OwnPlaceholders().back()->GetType()))),
              std::string::npos)
        << text;
}

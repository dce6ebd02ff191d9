// Pasting another program's clipboard data through the picture and text
// items: the data arrives as a file of the format's raw bytes; pictures go
// into a selected empty placeholder or onto the page, texts into a new text
// box put into editing; damaged data changes nothing.
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "editing/clipboard/clipboarddata.h"
#include "editing/clipboard/clipboardpaste.h"
#include "editing/shapes/shapehandler.h"
#include "editing/undo/undomanager.h"
#include "formats/filter/builtinitems.h"
#include "formats/filter/xhtmlfilteritem.h"
#include "formats/marker/markersite.h"
#include "foundation/property/propertybag.h"
#include "foundation/string/qelstring.h"
#include "ooxml/filesource.h"
#include "platform/win/clipboard.h"
#include "platform/win/oleclipboard.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "tests/editing/editingview.h"
#include "tests/editing/textediting.h"
#include "tests/formats/testengine.h"
#include "text/model/textobject.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace ClipboardPasteTest {

using EditingTest::EditingView;
using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;

// In-place editing as the view runs it: nothing is edited until a text is
// begun, and the begun texts are noted.
class NotingController final : public IZorTextEditController
{
public:
    // This stays 0 even after BeginEdit has been called, so code asking the view whether a text is
    // being edited hears no for the whole test. Tests that need a real edit switch the view to its
    // other controller.
    int IsEditing() override { return 0; }
    int BeginEdit(Qel::Shape::ContentsSite* target, int) override
    {
        // The site is noted and 1 is returned as if editing had started, though no editor exists
        // behind it; GetEditor keeps returning null.
        begun.push_back(target);
        return 1;
    }
    void EndEdit(int, int) override { ++ended; }
    void Commit() override {}
    CZorTextEditor* GetEditor() override { return nullptr; }
    int IsOutlineEditing() override { return 0; }
    void Refresh(int) override {}
    void RefreshAll(int) override {}
    // Plain pointers that own nothing. The text test looks only at how many there are, to see that
    // one paste begins exactly one edit.
    std::vector<Qel::Shape::ContentsSite*> begun;
    int ended = 0;
};

// The slide view with its shape editor (the editor's selection is the
// view's) and in-place text editing.
class PasteView final : public EditingView, public IZorShapeEditorInterface
{
public:
    IZorShapeEditorInterface* GetEditorInterface() override { return this; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(SharePtr<Qel::Property::PropertyBag>& out) override
    {
        // Each call hands out a newly made bag, so nothing a caller writes into it is seen by the
        // next call.
        out = Qel::Property::PropertyBag::CreateShared(false);
    }
    void* GetObject() override { return nullptr; }
    // The form arrives untyped and must point at a SharePtr<Form>, not at the form itself, or the
    // cast below reads the wrong memory. A nonzero flag replaces the selection; zero adds to it.
    void* SelectForm(int index, void* form, int flag) override
    {
        if (flag) selection.Clear(false, false);
        selection.Add(*static_cast<SharePtr<Form>*>(form), index, false, true);
        return nullptr;
    }
    void TakeOrderChange(const Qel::Shape::Api::OrderResult&) override {}
    IZorTextEditController* GetTextEditController() override
    {
        // The two controllers are of unrelated pointer types, so one arm is cast to the interface
        // to give the conditional a common type.
        return editing ? static_cast<IZorTextEditController*>(&inPlace) : &controller;
    }
    NotingController controller;
    // While set, texts are edited in place.
    bool editing = false;
    EditingTest::InPlaceTextEditing inPlace;
};

// A file that cannot be opened gives an empty vector and no error, which is why the tests that
// need a whole picture assert that the bytes are not empty.
std::vector<BYTE> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ClipboardPaste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The paste site has to be in place before the first item runs, since the filter items are
        // called directly and the tests install nothing else.
        InstallZorClipboardPasteSite();
        marker->SetSite(&view);
        // Process id and test name together keep the folder apart from those of other tests and of
        // test processes running at the same time.
        folder = std::filesystem::temp_directory_path() /
                 ("clipboardpaste-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // A failed assertion here makes the test framework skip the test body, while TearDown
        // still runs and removes the folder.
        ASSERT_TRUE(EditingTest::OpenDeck(
            *marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/text.pptx", format));
        document->GetPresentation()->LoadPendingSlides();
    }
    void TearDown() override
    {
        // The undo steps are dropped while the view is still attached. The view must then be let
        // go of by hand: it is declared after the marker, so it is destroyed first, and the marker
        // would be left pointing at a dead site.
        marker->GetUndoManager()->Clear(-1);
        marker->SetSite(nullptr);
        std::filesystem::remove_all(folder);
    }
    // Makes one slide current for both sides: the marker's page selection and the slide pointer
    // that forms() reads use the same index. The selection is emptied, so each test starts with no
    // target for its paste.
    void ShowSlide(int index)
    {
        marker->GetPages(kZorPagesSlides)->Select(index, TRUE);
        slide = document->GetPresentation()->GetSlides().GetAt(UINT(index)).Get();
        slide->EnsureLoaded();
        view.selection.Clear(true, false);
    }
    // Follows the slide pointer without a check, so ShowSlide must have run first.
    Qel::Shape::Forms& forms() { return slide->GetContent().GetForms(); }
    // The item of the row pastes a file holding the bytes.
    int Paste(int row, const std::vector<BYTE>& bytes)
    {
        // The counter goes up before each use, so a second paste in the same test never reuses the
        // first one's file.
        const std::filesystem::path path = folder / ("clip" + std::to_string(++files));
        // The stream is a temporary that is destroyed at the end of this statement. That flushes
        // and closes the file before the item opens it; a named stream could still hold the bytes
        // in its buffer.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        CZorBuiltInFilterItem item(row);
        item.Init();
        const std::string name = path.string();
        // Widens one byte to one UTF-16 unit, which is right for paths made of ASCII characters.
        const std::u16string wide(name.begin(), name.end());
        // A writable buffer whose full length, 260, is passed along with it to ImportEx.
        WCHAR options[260] = u"clipboard:1";
        CZorFileSource source(wide.c_str());
        return item.ImportEx(marker.get(), source, options, 260);
    }

    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    // Members are built in this order and destroyed in reverse: the marker is made from the
    // document's pointer, so the document has to come before it and outlive it.
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    PasteView view;
    std::filesystem::path folder;
    std::u16string format;
    CZorSlidePage* slide = nullptr;
    // Shared by Paste and the HTML test's own helper, so file numbers are unique within a test.
    int files = 0;
};

TEST_F(ClipboardPaste, PicturesGoIntoAnEmptyPlaceholderElseOntoThePage)
{
    const std::string corpus = std::string(QEL_TEST_DATA_DIR) + "/../../fuzz/corpus/";
    const std::vector<BYTE> png = FileBytes(corpus + "image_png/card.png");
    const std::vector<BYTE> dib = FileBytes(corpus + "image_dib/card.dib");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(dib.empty());

    // The content placeholder of slide 4 made again empty.
    ShowSlide(4);
    // Deleting the filled form and then restoring its placeholder leaves one without content. The
    // asserts below confirm that the restored placeholder is the form at index 0, which the test
    // selects later.
    ASSERT_EQ(marker->GetShapeHandler()->DeleteForms(slide, Qel::Shape::FormHandles{forms().GetAt(1)}), 0);
    const int bodyFlag = 1;
    CZorPlaceholder* placeholder = marker->GetShapeHandler()->RestorePlaceholder(4, &bodyFlag);
    ASSERT_NE(placeholder, nullptr);
    SharePtr<Form> body = forms().GetAt(0);
    ASSERT_EQ(AsPlaceholder(body.Get()), placeholder);
    ASSERT_GE(placeholder->GetType(), kPhObject);
    ASSERT_FALSE(placeholder->HasContent());
    const int count = forms().GetCount();

    // Nothing selected: the picture (PNG, and a packed DIB) goes onto the page.
    EXPECT_EQ(Paste(kFilterPNG, png), 1);
    EXPECT_EQ(forms().GetCount(), count + 1);
    // Cleared again between pastes so that the second picture, too, meets an empty selection
    // whatever the first paste left selected.
    view.selection.Clear(true, false);
    EXPECT_EQ(Paste(kFilterDIB, dib), 1);
    EXPECT_EQ(forms().GetCount(), count + 2);

    // The empty placeholder selected: the picture fills it.
    view.selection.Clear(true, false);
    view.Select(body, 0);
    EXPECT_EQ(Paste(kFilterPNG, png), 1);
    // The count stays at count + 2 because the picture becomes the content of a form already on
    // the page; a third new form would mean the placeholder had been missed.
    EXPECT_EQ(forms().GetCount(), count + 2);
    EXPECT_TRUE(placeholder->HasContent());

    // Now filled, it is passed by: the next picture goes onto the page.
    view.selection.Clear(true, false);
    view.Select(body, 0);
    EXPECT_EQ(Paste(kFilterPNG, png), 1);
    EXPECT_EQ(forms().GetCount(), count + 3);
}

TEST_F(ClipboardPaste, ACopiedPictureFillsASelectedEmptyPlaceholderInOneUndoStep)
{
    const std::vector<BYTE> png =
        FileBytes(std::string(QEL_TEST_DATA_DIR) + "/../../fuzz/corpus/image_png/card.png");
    ASSERT_FALSE(png.empty());
    marker->SetCurrentPagesKind(kZorPagesSlides);
    ShowSlide(4);
    ASSERT_EQ(marker->GetShapeHandler()->DeleteForms(slide, Qel::Shape::FormHandles{forms().GetAt(1)}), 0);
    const int bodyFlag = 1;
    CZorPlaceholder* placeholder = marker->GetShapeHandler()->RestorePlaceholder(4, &bodyFlag);
    ASSERT_NE(placeholder, nullptr);
    SharePtr<Form> body = forms().GetAt(0);
    ASSERT_EQ(AsPlaceholder(body.Get()), placeholder);

    // A picture on the page, copied as a shape.
    view.selection.Clear(true, false);
    ASSERT_EQ(Paste(kFilterPNG, png), 1);
    // A new form is added at the end of the list, so the last one is the picture just pasted. The
    // shared pointer keeps it for the selection below.
    const SharePtr<Form> picture = forms().GetAt(forms().GetCount() - 1);
    view.selection.Clear(true, false);
    view.Select(picture, 0);
    std::unique_ptr<CZorClipboardData> payload = CreateClipboardDataOfKind(kZorClipSlideShapes);
    // Captured once and pasted twice below, so the payload must survive its first paste unchanged.
    ASSERT_NE(payload->Capture(marker.get()), nullptr);
    // Taken after the source picture is on the page, so that picture is already counted and only
    // forms added by the pastes change the number.
    const int count = forms().GetCount();
    CZorUndoManager& history = *marker->GetUndoManager();
    // The preparation above may have left undo groups of its own, so the paste is measured against
    // this number and not against zero.
    const int steps = history.CountUndoGroups();

    // Pasted with the empty placeholder selected: it fills the placeholder.
    view.selection.Clear(true, false);
    view.Select(body, 0);
    ASSERT_EQ(payload->Paste(marker.get()), 1);
    EXPECT_EQ(forms().GetCount(), count);
    EXPECT_TRUE(placeholder->HasContent());
    // Filling the placeholder must be a single group. One Undo then empties it and one Redo fills
    // it again, and the same placeholder object has to live through both, as the pointer is not
    // fetched anew.
    EXPECT_EQ(history.CountUndoGroups(), steps + 1);
    ASSERT_EQ(history.Undo(marker.get(), 1), 1);
    EXPECT_FALSE(placeholder->HasContent());
    ASSERT_EQ(history.Redo(marker.get(), 1), 1);
    EXPECT_TRUE(placeholder->HasContent());

    // Filled, it is passed by: the picture goes onto the page.
    view.selection.Clear(true, false);
    view.Select(body, 0);
    ASSERT_EQ(payload->Paste(marker.get()), 1);
    EXPECT_EQ(forms().GetCount(), count + 1);
}

TEST_F(ClipboardPaste, DamagedPicturesAndDibsChangeNothing)
{
    ShowSlide(4);
    const int count = forms().GetCount();
    std::vector<BYTE> png =
        FileBytes(std::string(QEL_TEST_DATA_DIR) + "/../../fuzz/corpus/image_png/card.png");
    // Keeps the start of the file, signature included, and cuts off the rest, so the failure comes
    // while the picture is being read and not from an unknown format.
    png.resize(png.size() / 3);
    const std::vector<BYTE> notAPicture{'h', 'e', 'l', 'l', 'o'};
    // An info header claiming more bytes than the DIB holds.
    std::vector<BYTE> dib(40, 0);
    // The first four bytes of a DIB are its header size, low byte first: 200 is claimed where only
    // 40 bytes exist. The last case below, two bytes long, is too short even for that field.
    dib[0] = 200;
    for (const auto& [row, bytes] : std::vector<std::pair<int, std::vector<BYTE>>>{{kFilterPNG, png},
                                                                                   {kFilterPNG, notAPicture},
                                                                                   {kFilterPNG, {}},
                                                                                   {kFilterDIB, dib},
                                                                                   {kFilterDIB, {1, 2}}}) {
        EXPECT_EQ(Paste(row, bytes), 0);
        EXPECT_EQ(forms().GetCount(), count);
    }
    // Nothing was edited before the pastes, so the history must be empty: a failed paste may not
    // leave even an empty group behind.
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), 0);
}

TEST_F(ClipboardPaste, DibsBecomeBitmapFilesWithTheirBitsOffset)
{
    // Header size, bits per pixel, compression, used colours, size: the
    // offset of the bits (0: refused).
    struct Case
    {
        uint32_t header;
        uint16_t bits;
        uint32_t compression;
        uint32_t used;
        size_t size;
        uint32_t offset;
    };
    // The offset is 14 for the file header, plus the info header, plus colours or masks. 8 bits
    // without a used count means 256 colours of 4 bytes, 1024; a used count of 3 gives 12. The
    // 12-byte header has 3-byte colours, so 16 take 48. Compression 3 adds three 4-byte masks
    // after a 40-byte header, but none after 124, which holds them itself.
    for (const Case c :
         {Case{40, 8, 0, 0, 40 + 1024 + 4, 14 + 40 + 1024}, Case{40, 4, 0, 3, 40 + 12 + 4, 14 + 40 + 12},
          Case{12, 4, 0, 0, 12 + 48 + 4, 14 + 12 + 48}, Case{40, 32, 3, 0, 40 + 12 + 4, 14 + 40 + 12},
          Case{124, 32, 3, 0, 124 + 4, 14 + 124}, Case{40, 8, 0, 0, 40 + 100, 0},
          Case{40, 24, 0, 0x10000, 40 + 4, 14 + 40}, Case{400, 24, 0, 0, 44, 0}}) {
        // The refused cases are a table of 1024 bytes where 100 follow the header, and a header of
        // 400 in 44 bytes. With 24 bits the used count of 0x10000 adds nothing to the offset,
        // which stays 54.
        std::vector<BYTE> dib(c.size, 0);
        dib[0] = BYTE(c.header);
        dib[1] = BYTE(c.header >> 8);
        // The short header keeps its bit count at byte 10 and has no compression or used count;
        // the longer ones keep these at bytes 14, 16 and 32. Bytes not written stay zero.
        if (c.header == 12) {
            dib[10] = BYTE(c.bits);
        } else {
            dib[14] = BYTE(c.bits);
            dib[16] = BYTE(c.compression);
            for (int i = 0; i < 4; ++i)
                dib[32 + i] = BYTE(c.used >> (8 * i));
        }
        const std::vector<BYTE> file = ZorDibToBitmapFile(dib.data(), dib.size());
        if (!c.offset) {
            EXPECT_TRUE(file.empty()) << c.header << " " << c.size;
            continue;
        }
        ASSERT_EQ(file.size(), c.size + 14);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        // Three bytes are enough here: the largest file is 1068 + 14 = 1082 bytes.
        EXPECT_EQ(uint32_t(file[2] | file[3] << 8 | file[4] << 16), c.size + 14);
        EXPECT_EQ(uint32_t(file[10] | file[11] << 8), c.offset) << c.header << " " << c.bits;
    }
}

TEST_F(ClipboardPaste, TextMakesACentredTextBoxPutIntoEditing)
{
    ShowSlide(4);
    const int count = forms().GetCount();
    // UTF-16 text ending at its first zero, and text in the ANSI code page.
    const char16_t unicode[] = u"Pasted\u00e9 words\0ignored";
    // sizeof takes in the inner zero, the word after it and the closing zero: 13 + 1 + 7 + 1 = 22
    // units, 44 bytes. The item therefore has to find the end of the text by itself.
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(unicode),
                            reinterpret_cast<const BYTE*>(unicode) + sizeof unicode);
    ASSERT_EQ(Paste(kFilterUNICODE, bytes), 1);
    ASSERT_EQ(forms().GetCount(), count + 1);
    // The old count is the index of the form just added at the end.
    Form* box = forms().GetAt(count).Get();
    auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(box);
    ASSERT_NE(site, nullptr);
    SharePtr<Qel::Shape::Contents> contents;
    site->GetContents(contents);
    const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
    ASSERT_NE(text, nullptr);
    // Compares the 13 units before the inner zero: six letters, the accented one, a space and five
    // more letters.
    EXPECT_EQ(std::u16string(text->GetPlainText().GetString()).substr(0, 13), u"Pasted\u00e9 words");
    EXPECT_EQ(view.controller.begun.size(), 1u);
    const Qel::Shape::OptRectF frame = box->GetTransform().frame;
    const SlideSizeRecord& size = document->GetPresentation()->SlideSize();
    // The middle of the box is compared with the middle of the slide, not its corner, because its
    // size depends on the text.
    EXPECT_NEAR(frame.x + frame.width / 2, size.cx / 2.0f, 2.0f);
    EXPECT_NEAR(frame.y + frame.height / 2, size.cy / 2.0f, 2.0f);
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), 1);

    // These bytes have no closing zero, so the length of the data has to end the text.
    ASSERT_EQ(Paste(kFilterTEXT, {'a', 'b', 'c'}), 1);
    EXPECT_EQ(forms().GetCount(), count + 2);

    // Empty texts paste nothing and still succeed.
    EXPECT_EQ(Paste(kFilterUNICODE, {0, 0, 'x', 0}), 1);
    EXPECT_EQ(Paste(kFilterTEXT, {}), 1);
    EXPECT_EQ(forms().GetCount(), count + 2);
}

// Another program's HTML (no office program's) while a text is edited: the
// plain text the clipboard holds beside it goes in at the caret, the HTML
// is not read; without plain text nothing is pasted.
TEST_F(ClipboardPaste, GenericHtmlDuringATextEditInsertsTheClipboardsPlainText)
{
    ShowSlide(4);
    const int count = forms().GetCount();
    Form* shape = nullptr;
    // Stops at the first form whose contents are a text object; other forms may have contents of
    // another kind or none.
    for (int i = 0; i < count && !shape; ++i)
        if (auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(forms().GetAt(i).Get())) {
            SharePtr<Qel::Shape::Contents> contents;
            site->GetContents(contents);
            if (dynamic_cast<CZorTextObject*>(contents.Get())) shape = forms().GetAt(i).Get();
        }
    ASSERT_NE(shape, nullptr);
    for (int i = 0; i < count; ++i)
        if (forms().GetAt(i).Get() == shape) view.Select(forms().GetAt(i), i);
    // From here on the view hands out the in-place controller. The edit is begun on that same
    // object, so the paste finds the caret there.
    view.editing = true;
    ASSERT_EQ(view.inPlace.BeginEdit(dynamic_cast<Qel::Shape::ContentsSite*>(shape), 0), 1);
    CZorTextObject* edited = view.inPlace.editor.GetTextObject();
    ASSERT_NE(edited, nullptr);

    // Sets the clipboard to the given text alone, or leaves it empty for null. Emptying comes
    // first because it removes the old formats and takes ownership.
    auto offer = [](const std::u16string* text) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(EmptyClipboard());
        if (text) {
            // One unit more than the text, for the closing zero: 11 characters take 24 bytes.
            // After SetClipboardData succeeds the system owns the block, so it is not freed here.
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text->size() + 1) * sizeof(char16_t));
            std::memcpy(GlobalLock(block), text->c_str(), (text->size() + 1) * sizeof(char16_t));
            GlobalUnlock(block);
            EXPECT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
        }
        ASSERT_TRUE(CloseClipboard());
    };
    auto pasteHtml = [&]() {
        const std::filesystem::path path = folder / ("page" + std::to_string(++files) + ".html");
        // As in Paste, the temporary stream closes the file before the item reads it.
        std::ofstream(path) << "<html><body><p>rich <b>words</b></p></body></html>";
        CZorFilterItem* item = CreateXhtmlFilterItem();
        item->Init();
        const std::string name = path.string();
        const std::u16string wide(name.begin(), name.end());
        CZorFileSource source(wide.c_str());
        WCHAR options[260] = u"clipboard:1";
        return item->ImportEx(marker.get(), source, options, 260);
    };
    const std::u16string plain = u"plain words";
    offer(&plain);
    ASSERT_EQ(pasteHtml(), 1);
    const std::u16string now(edited->GetPlainText().GetString());
    EXPECT_NE(now.find(u"plain words"), std::u16string::npos) << std::string(now.begin(), now.end());
    // The word stands only in the HTML, so its absence shows that the text came from the clipboard
    // and not from the file.
    EXPECT_EQ(now.find(u"rich"), std::u16string::npos);
    EXPECT_EQ(forms().GetCount(), count);

    offer(nullptr);
    // With the clipboard empty the paste reports 0 and the edited text must be the same as before,
    // the HTML being no substitute.
    EXPECT_EQ(pasteHtml(), 0);
    EXPECT_EQ(std::u16string(edited->GetPlainText().GetString()), now);

    // Without a text edit the HTML itself is placed, as a new text box.
    view.inPlace.EndEdit(0, 0);
    view.editing = false;
    // The same plain text is offered again, so the only difference from the first paste is that no
    // text is being edited.
    offer(&plain);
    ASSERT_EQ(pasteHtml(), 1);
    EXPECT_EQ(forms().GetCount(), count + 1);
}

} // namespace ClipboardPasteTest

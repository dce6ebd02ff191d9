// The program's clipboard: copies of slides between open presentations, the
// formats the copy offers, and the clipboard changing hands.
#include "apptestsupport.h"

#include "app/files/clipboard.h"
#include "app/files/docload.h"
#include "app/program/engine.h"
#include "app/program/viewerapp.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "editing/clipboard/clipboarddata.h"
#include "editing/marker/marker.h"
#include "editing/undo/undomanager.h"
#include "formats/filter/xhtmlfilteritem.h"
#include "formats/html/html/cfhtml.h"
#include "formats/xhtml/xhtmlexport.h"
#include "platform/base/convert.h"
#include "platform/base/processobject.h"
#include "platform/gdiplus/image.h"
#include "platform/ui/gtk/gtkui.h"
#include "platform/ui/progresspanel.h"
#include "platform/ui/systemclipboard.h"
#include "platform/ui/ui.h"
#include "platform/win/oleclipboard.h"
#include "shape/form/forms.h"
#include "tests/editing/editingtesthelpers.h"
#include "tests/editing/editingview.h"
#include "tests/formats/packagefixtures.h"
#include "text/edit/textchanger.h"
#include "text/fonts/fontmanager.h"
#include "text/layout/viewmode.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ClipboardAppTest {

class SorterView final : public IZorView
{
public:
    int GetViewKind() override { return 2; }
    void Update(int, const Qel::Shape::OptRectF*) override {}
};

// A text editor with a selection of the given characters.
class TextEditor final : public IZorSiteTextEditor
{
public:
    bool HasActiveEdit() override { return selection != nullptr; }
    bool HasSelection() override { return selection != nullptr; }
    std::unique_ptr<CZorTextObject> CopySelectedText() override
    {
        return selection ? selection->CloneText() : nullptr;
    }
    bool InsertText(const CZorTextObject&) override { return false; }
    bool InsertString(const CQelStringW&) override { return false; }
    bool BeginEdit(Qel::Shape::Form&) override { return false; }
    std::unique_ptr<CZorTextObject> selection;
};

// A slide sorter showing the document (or, with a text selection, the
// slide view editing a text).
class SorterSite final : public EditingTest::SiteBase<SorterView>
{
public:
    SorterSite() { viewMode = ZorViewSlideList; }
    IZorShapeScan* GetSelection() override { return nullptr; }
    void GetSelectionBounds(Qel::Shape::OptRectF&) override {}
    void SiteCommand(int, int) override {}
    void StepForward() override {}
    IZorSiteTextEditor* GetTextEditor() override { return &editor; }
    TextEditor editor;
};

struct OpenDeck
{
    explicit OpenDeck(const char* path)
    {
        document = OpenNativeDocument(QelUtf8ToUtf16(path).c_str(), u"");
        if (!document) return;
        marker = CZorMarker::Create(document->GetDocument());
        marker->SetSite(&site);
    }
    ~OpenDeck()
    {
        marker.reset();
        if (document) document->Release();
    }
    void Select(int index)
    {
        marker->SetCurrentPagesKind(kZorPagesSlides);
        marker->GetPages(kZorPagesSlides)->ClearSelection();
        marker->GetPages(kZorPagesSlides)->Select(index, TRUE);
    }
    PresentationModel* Presentation() { return document->GetDocument()->GetPresentation(); }

    IZorDocument* document = nullptr;
    SorterSite site;
    EditingTest::MarkerPtr marker;
};

int ShapesOf(PresentationModel* presentation, size_t index)
{
    CZorSlidePage* slide = presentation->GetSlides().GetAt(index).Get();
    slide->EnsureLoaded();
    return int(slide->GetContent().GetForms().GetCount());
}

FORMATETC Wanted(UINT format, DWORD medium)
{
    FORMATETC f;
    f.cfFormat = format;
    f.tymed = medium;
    return f;
}

class ProgramClipboard : public StartedViewer
{
protected:
    void SetUp() override
    {
        StartedViewer::SetUp();
        engine = GetEngine();
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override { StartedViewer::TearDown(); }
    CZorEngine* engine = nullptr;
};

// A slide copied in one open presentation is pasted into another: the
// target gains the slide with its shapes, and the source keeps its own.
TEST_F(ProgramClipboard, ASlideCopiedInOneDeckIsPastedIntoAnother)
{
    OpenDeck source(QEL_SAMPLES_DIR "/welcome.pptx");
    OpenDeck target(QEL_SAMPLES_DIR "/text.pptx");
    ASSERT_NE(source.document, nullptr);
    ASSERT_NE(target.document, nullptr);
    CZorClipboard* clipboard = engine->GetClipboard();
    CZorClipboardMarker* own = engine->GetClipboardMarker();
    ASSERT_NE(clipboard, nullptr);
    EXPECT_EQ(own->HasData(), 0);

    source.Select(2);
    const size_t sourceSlides = source.Presentation()->GetSlides().GetCount();
    const int shapes = ShapesOf(source.Presentation(), 2);
    ASSERT_GT(shapes, 0);
    ASSERT_EQ(clipboard->Copy(source.marker.get(), engine->GetFilterManager()), 1);
    EXPECT_EQ(clipboard->IsOwnDataOnClipboard(), 1);
    EXPECT_EQ(own->HasData(), 1);
    EXPECT_EQ(own->GetDataKind(1), kZorClipSlidePages);

    const size_t before = target.Presentation()->GetSlides().GetCount();
    target.Select(0);
    ASSERT_EQ(clipboard->Paste(target.marker.get(), PASTE_KEEP_SOURCE), 1);
    ASSERT_EQ(target.Presentation()->GetSlides().GetCount(), before + 1);
    EXPECT_EQ(ShapesOf(target.Presentation(), 1), shapes);
    EXPECT_EQ(source.Presentation()->GetSlides().GetCount(), sourceSlides);

    // Another program takes the clipboard: it is no longer the program's,
    // while the copied slide can still be pasted inside the program.
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL text = GlobalAlloc(GMEM_DDESHARE, 6);
    std::memcpy(GlobalLock(text), u"hi", 6);
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, text), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(clipboard->IsOwnDataOnClipboard(), 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(clipboard->Paste(target.marker.get(), PASTE_USE_DESTINATION), 1);
    EXPECT_EQ(target.Presentation()->GetSlides().GetCount(), before + 2);

    clipboard->ReleaseData();
    EXPECT_EQ(own->HasData(), 0);
    EXPECT_EQ(clipboard->Paste(target.marker.get(), PASTE_KEEP_SOURCE), 0);
}

// The copy offers what it can give and answers exactly for it: a slide as
// a picture in each of the bitmap formats (DIB, TIFF, PNG, GIF, JPEG) and
// the program's clipboard package, after the program's own marker, which
// comes first as a stream; a text selection as its characters.
TEST_F(ProgramClipboard, TheCopyOffersExactlyWhatItCanGive)
{
    OpenDeck source(QEL_SAMPLES_DIR "/welcome.pptx");
    ASSERT_NE(source.document, nullptr);
    source.Select(0);
    CZorClipboard* clipboard = engine->GetClipboard();
    ASSERT_EQ(clipboard->Copy(source.marker.get(), engine->GetFilterManager()), 1);
    const ZorClipboardFormats& f = GetZorClipboardFormats();
    // Listing the formats made the process-wide clipboard utility object.
    EXPECT_NE(QelGetProcessObject(u"Zor_ClipboardUtil"), nullptr);

    IDataObject* data = nullptr;
    ASSERT_EQ(OleGetClipboard(&data), S_OK);
    ASSERT_EQ(data, static_cast<IDataObject*>(clipboard->GetDataSource()));
    const struct
    {
        UINT format;
        DWORD medium;
        HRESULT answer;
    } cases[] = {
        {f.privateFormat, TYMED_ISTREAM, S_OK},
        {f.privateFormat, TYMED_HGLOBAL, DV_E_FORMATETC},
        {f.png, TYMED_HGLOBAL, S_OK},
        {f.png, TYMED_ISTORAGE, DV_E_FORMATETC},
        {CF_DIB, TYMED_HGLOBAL, S_OK},
        {CF_TIFF, TYMED_HGLOBAL, S_OK},
        {f.gif, TYMED_HGLOBAL, S_OK},
        {f.jfif, TYMED_HGLOBAL, S_OK},
        {f.nativeFormat, TYMED_ISTORAGE, DV_E_FORMATETC},
        {f.nativeFormat, TYMED_HGLOBAL, S_OK},
        {CF_UNICODETEXT, TYMED_HGLOBAL, DV_E_FORMATETC},
        {f.html, TYMED_HGLOBAL, DV_E_FORMATETC},
    };
    for (const auto& c : cases) {
        FORMATETC wanted = Wanted(c.format, c.medium);
        EXPECT_EQ(data->QueryGetData(&wanted), c.answer) << c.format << " " << c.medium;
        STGMEDIUM medium;
        const HRESULT got = data->GetData(&wanted, &medium);
        EXPECT_EQ(got == S_OK, c.answer == S_OK || c.format == f.privateFormat) << c.format;
        if (got == S_OK) ReleaseStgMedium(&medium);
    }
    // Each picture is a file of its format; the DIB a packed 24-bit DIB of
    // the slide's picture (half the slide's size).
    const struct
    {
        UINT format;
        const char* start;
        size_t length;
    } pictures[] = {
        {f.png, "\x89PNG\r\n\x1a\n", 8}, {f.gif, "GIF8", 4}, {f.jfif, "\xFF\xD8\xFF", 3}, {CF_TIFF, "II*", 3},
        {CF_DIB, "\x28\0\0\0", 4},
    };
    STGMEDIUM medium;
    for (const auto& picture : pictures) {
        FORMATETC wanted = Wanted(picture.format, TYMED_HGLOBAL);
        ASSERT_EQ(data->GetData(&wanted, &medium), S_OK) << picture.format;
        ASSERT_EQ(medium.tymed, TYMED_HGLOBAL);
        ASSERT_GT(GlobalSize(medium.hGlobal), 40u);
        const auto* bytes = static_cast<const BYTE*>(GlobalLock(medium.hGlobal));
        EXPECT_EQ(std::memcmp(bytes, picture.start, picture.length), 0) << picture.format;
        if (picture.format == CF_DIB) {
            const auto word = [bytes](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8); };
            EXPECT_EQ(word(14), 24u); // bits per pixel
            const uint32_t width = word(4), height = word(8);
            EXPECT_GT(width, 100u);
            EXPECT_GT(height, 50u);
            EXPECT_EQ(GlobalSize(medium.hGlobal), 40u + (width * 3 + 3) / 4 * 4 * height);
        }
        ReleaseStgMedium(&medium);
    }

    IEnumFORMATETC* list = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &list), E_NOTIMPL);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &list), S_OK);
    FORMATETC got[4];
    ULONG fetched = 0;
    ASSERT_EQ(list->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(got[0].cfFormat, f.privateFormat);
    EXPECT_EQ(got[0].tymed, TYMED_ISTREAM);
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(list->Clone(&clone), S_OK);
    FORMATETC listed[8];
    EXPECT_EQ(list->Next(8, listed, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 6u);
    const UINT order[] = {CF_DIB, CF_TIFF, f.png, f.gif, f.jfif, f.nativeFormat};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(listed[i].cfFormat, order[i]) << i;
    EXPECT_EQ(listed[2].tymed, TYMED_HGLOBAL | TYMED_FILE);
    EXPECT_EQ(listed[5].tymed, TYMED_HGLOBAL);
    ASSERT_EQ(clone->Next(1, got, &fetched), S_OK); // a clone starts again
    EXPECT_EQ(got[0].cfFormat, f.privateFormat);
    EXPECT_EQ(list->Reset(), S_OK);
    EXPECT_EQ(list->Skip(7), S_OK);
    EXPECT_EQ(list->Skip(1), S_FALSE);
    clone->Release();
    list->Release();
    data->Release();

    // A text selection: its characters for other programs, paragraphs
    // separated by CR LF.
    source.site.viewMode = ZorViewSlide;
    CZorTextFontManager* fonts = TextFontManagerObject();
    source.site.editor.selection = CZorTextObject::Create(fonts ? &fonts->GetFaceNameTable() : nullptr,
                                                          nullptr, nullptr, 1, FaceTableKey());
    const char16_t characters[] = {u'H', u'e', u'l', u'l', u'o', ZorParagraphMark,
                                   u'w', u'o', u'r', u'l', u'd', 0};
    CZorTextInsertChanger insert{CQelStringW(characters)};
    insert.ApplyAtOffset(source.site.editor.selection.get(), 0);
    ASSERT_EQ(clipboard->Copy(source.marker.get(), engine->GetFilterManager()), 1);
    ASSERT_EQ(OleGetClipboard(&data), S_OK);
    FORMATETC text = Wanted(CF_UNICODETEXT, TYMED_HGLOBAL);
    EXPECT_EQ(data->QueryGetData(&text), S_OK);
    ASSERT_EQ(data->GetData(&text, &medium), S_OK);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(medium.hGlobal))), u"Hello\r\nworld");
    ReleaseStgMedium(&medium);
    // And as HTML: one paragraph for each of the text's paragraphs.
    FORMATETC html = Wanted(f.html, TYMED_HGLOBAL);
    ASSERT_EQ(data->GetData(&html, &medium), S_OK);
    const std::string copied(static_cast<const char*>(GlobalLock(medium.hGlobal)),
                             GlobalSize(medium.hGlobal));
    ReleaseStgMedium(&medium);
    EXPECT_NE(copied.find(">Hello</span></p><p"), std::string::npos) << copied;
    EXPECT_NE(copied.find(">world</span></p><!--EndFragment-->"), std::string::npos) << copied;
    data->Release();

    // Flushed at shut-down: the rendered formats stay on the clipboard, the
    // program's marker goes.
    clipboard->ReleaseData();
    EXPECT_EQ(clipboard->IsOwnDataOnClipboard(), 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

// The slide view with its shape editor, showing a deck.
class SlideSite final : public EditingTest::EditingView, public IZorShapeEditorInterface
{
public:
    IZorShapeEditorInterface* GetEditorInterface() override { return this; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out) override
    {
        out = Qel::Property::PropertyBag::CreateShared(false);
    }
    void* GetObject() override { return nullptr; }
    void* SelectForm(int index, void* form, int flag) override
    {
        if (flag) selection.Clear(false, false);
        selection.Add(*static_cast<Qel::Memory::SharePtr<Qel::Shape::Form>*>(form), index, false, true);
        return nullptr;
    }
    void TakeOrderChange(const Qel::Shape::Api::OrderResult&) override {}
    IZorSiteTextEditor* GetTextEditor() override { return &editor; }
    TextEditor editor;
};

// Puts the data of each format on the clipboard, as one program's offer.
void PutOnClipboard(const std::vector<std::pair<UINT, std::vector<BYTE>>>& offer)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    for (const auto& [format, bytes] : offer) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        EXPECT_NE(SetClipboardData(format, block), nullptr);
    }
    ASSERT_TRUE(CloseClipboard());
}

void PutOnClipboard(UINT format, const std::vector<BYTE>& bytes)
{
    PutOnClipboard({{format, bytes}});
}

// Another program's picture is pasted onto the shown slide; damaged data is
// refused and changes nothing; the program's own copy is pasted as itself.
TEST_F(ProgramClipboard, AnotherProgramsPictureIsPastedAndDamagedDataRefused)
{
    IZorDocument* deck = OpenNativeDocument(QelUtf8ToUtf16(QEL_SAMPLES_DIR "/text.pptx").c_str(), u"");
    ASSERT_NE(deck, nullptr);
    SlideSite site;
    {
        EditingTest::MarkerPtr marker{CZorMarker::Create(deck->GetDocument())};
        marker->SetSite(&site);
        marker->SetCurrentPagesKind(kZorPagesSlides);
        marker->GetPages(kZorPagesSlides)->Select(1, TRUE);
        PresentationModel* presentation = deck->GetDocument()->GetPresentation();
        const int shapes = ShapesOf(presentation, 1);
        CZorClipboard* clipboard = engine->GetClipboard();
        const UINT png = GetZorClipboardFormats().png;

        std::ifstream in(QEL_SAMPLES_DIR "/../fuzz/corpus/image_png/card.png", std::ios::binary);
        std::vector<BYTE> picture{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(picture.empty());
        PutOnClipboard(png, picture);
        EXPECT_EQ(clipboard->PasteClipboard(marker.get(), engine->GetFilterManager(), PASTE_USE_DESTINATION),
                  1);
        EXPECT_EQ(ShapesOf(presentation, 1), shapes + 1);

        picture.resize(picture.size() / 2);
        PutOnClipboard(png, picture);
        EXPECT_EQ(clipboard->PasteClipboard(marker.get(), engine->GetFilterManager(), PASTE_USE_DESTINATION),
                  -1);
        PutOnClipboard(CF_TIFF, {'I', 'I', 42, 0, 200, 200, 200, 200});
        EXPECT_EQ(clipboard->PasteClipboard(marker.get(), engine->GetFilterManager(), PASTE_USE_DESTINATION),
                  -1);
        EXPECT_EQ(ShapesOf(presentation, 1), shapes + 1);

        // Nothing the program reads: nothing pasted, no message.
        PutOnClipboard(RegisterClipboardFormatW(u"text/x-unknown"), {1, 2, 3});
        EXPECT_EQ(clipboard->PasteClipboard(marker.get(), engine->GetFilterManager(), PASTE_USE_DESTINATION),
                  0);
        marker->SetSite(nullptr);
    }
    deck->Release();
}

// The bytes of a zip file of the entries.
std::vector<BYTE> ZipBytes(const std::vector<FormatsTest::Entry>& entries)
{
    FormatsTest::TempDir folder;
    const std::string path = folder.File("package.zip");
    if (!OOXMLTest::WriteZip(path, entries)) return {};
    const std::string bytes = OOXMLTest::ReadFile(path);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

CQelStringW TextOfShape(Qel::Shape::Form* form)
{
    auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(form);
    Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
    if (site) site->GetContents(contents);
    const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
    return text ? text->GetPlainText() : CQelStringW();
}

// Another program's shapes, text and tables come as clipboard drawing
// packages, each offered under its item's format with its data under the
// format the item reads. They are pasted onto the shown slide; a damaged
// package, or an offer without the data, is refused with a message and
// changes nothing.
TEST_F(ProgramClipboard, OtherProgramsDrawingsArePastedAndDamagedOnesRefused)
{
    using namespace FormatsTest;
    IZorDocument* deck = OpenNativeDocument(QelUtf8ToUtf16(QEL_SAMPLES_DIR "/text.pptx").c_str(), u"");
    ASSERT_NE(deck, nullptr);
    SlideSite site;
    {
        EditingTest::MarkerPtr marker{CZorMarker::Create(deck->GetDocument())};
        marker->SetSite(&site);
        marker->SetCurrentPagesKind(kZorPagesSlides);
        marker->GetPages(kZorPagesSlides)->Select(1, TRUE);
        PresentationModel* presentation = deck->GetDocument()->GetPresentation();
        CZorClipboard* clipboard = engine->GetClipboard();
        const auto paste = [&] {
            return clipboard->PasteClipboard(marker.get(), engine->GetFilterManager(), PASTE_USE_DESTINATION);
        };
        const UINT shapesItem = RegisterClipboardFormatW(u"Tolvira 12.0 Internal Shapes");
        const UINT drawing = RegisterClipboardFormatW(u"Art::GVML ClipFormat");
        const UINT text = RegisterClipboardFormatW(u"Art::Text ClipFormat");
        const UINT table = RegisterClipboardFormatW(u"Art::Table ClipFormat");
        const std::string tableData =
            "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/>"
            "<a:tblGrid><a:gridCol w=\"914400\"/><a:gridCol w=\"914400\"/></a:tblGrid><a:tr h=\"370840\">"
            "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr "
            "lang=\"en-GB\"/><a:t>A</a:t></a:r></a:p>"
            "</a:txBody><a:tcPr/></a:tc><a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr/></a:p>"
            "</a:txBody><a:tcPr/></a:tc></a:tr></a:tbl></a:graphicData>";
        const std::vector<BYTE> shapes = ZipBytes(ClipboardDrawingPackage(
            LockedCanvas(std::string(kCanvasShapeRectangle) + kCanvasShapePicture + kCanvasShapeGroup)));
        const struct
        {
            std::vector<std::pair<UINT, std::vector<BYTE>>> offer;
            int added;
        } cases[] = {
            {{{shapesItem, {}}, {drawing, shapes}}, 3},
            {{{table, ZipBytes(ClipboardDrawingPackage(tableData))}}, 1},
            {{{text, ZipBytes(ClipboardDrawingPackage(LockedCanvas(kCanvasShapeRectangle)))}}, 1},
        };
        int shapesOnSlide = ShapesOf(presentation, 1);
        for (const auto& c : cases) {
            PutOnClipboard(c.offer);
            EXPECT_EQ(paste(), 1) << c.offer.front().first;
            EXPECT_EQ(ShapesOf(presentation, 1), shapesOnSlide + c.added) << c.offer.front().first;
            shapesOnSlide = ShapesOf(presentation, 1);
            // Another program's table lands in the middle of the view.
            if (c.offer.front().first == table) {
                const Qel::Shape::Forms& forms = presentation->GetSlides().GetAt(1)->GetContent().GetForms();
                const Qel::Shape::OptRectF frame = forms.GetAt(forms.GetCount() - 1)->GetTransform().frame;
                ZorSiteOrigin origin;
                marker->GetSiteOrigin(origin);
                EXPECT_FLOAT_EQ(frame.x + frame.width / 2, float(origin.x));
                EXPECT_FLOAT_EQ(frame.y + frame.height / 2, float(origin.y));
                EXPECT_GT(frame.width, 0.0f);
            }
        }
        // The text came into a text box of its own.
        const Qel::Shape::Forms& forms = presentation->GetSlides().GetAt(1)->GetContent().GetForms();
        EXPECT_EQ(QelUtf16ToUtf8(TextOfShape(forms.GetAt(forms.GetCount() - 1).Get()).GetString()), "Copied");

        for (const std::vector<std::pair<UINT, std::vector<BYTE>>>& refused :
             std::vector<std::vector<std::pair<UINT, std::vector<BYTE>>>>{
                 {{shapesItem, {}}, {drawing, std::vector<BYTE>(shapes.begin(), shapes.begin() + 100)}},
                 {{shapesItem, {}}, {drawing, {'P', 'K', 3, 4}}},
                 {{shapesItem, {}}},
                 {{table, std::vector<BYTE>(shapes.begin(), shapes.end() - 40)}},
             }) {
            PutOnClipboard(refused);
            EXPECT_EQ(paste(), -1) << refused.size();
            EXPECT_EQ(ShapesOf(presentation, 1), shapesOnSlide);
        }
        marker->SetSite(nullptr);
    }
    deck->Release();
}

// Another running copy of the program receives the clipboard package: the
// copied slide is pasted with its shapes; a damaged package is refused.
TEST_F(ProgramClipboard, TheClipboardPackageCarriesSlidesToAnotherCopy)
{
    OpenDeck source(QEL_SAMPLES_DIR "/welcome.pptx");
    OpenDeck target(QEL_SAMPLES_DIR "/text.pptx");
    ASSERT_NE(source.document, nullptr);
    ASSERT_NE(target.document, nullptr);
    CZorClipboard* clipboard = engine->GetClipboard();
    const UINT native = GetZorClipboardFormats().nativeFormat;
    source.Select(2);
    const int shapes = ShapesOf(source.Presentation(), 2);
    ASSERT_EQ(clipboard->Copy(source.marker.get(), engine->GetFilterManager()), 1);
    IDataObject* data = nullptr;
    ASSERT_EQ(OleGetClipboard(&data), S_OK);
    FORMATETC wanted = Wanted(native, TYMED_HGLOBAL);
    STGMEDIUM medium;
    ASSERT_EQ(data->GetData(&wanted, &medium), S_OK);
    const auto* start = static_cast<const BYTE*>(GlobalLock(medium.hGlobal));
    const std::vector<BYTE> package(start, start + GlobalSize(medium.hGlobal));
    ReleaseStgMedium(&medium);
    data->Release();
    clipboard->ReleaseData();

    // What another copy of the program put on the clipboard.
    PutOnClipboard(native, package);
    ASSERT_EQ(clipboard->IsOwnDataOnClipboard(), 0);
    const size_t before = target.Presentation()->GetSlides().GetCount();
    target.Select(0);
    EXPECT_EQ(clipboard->PasteClipboard(target.marker.get(), engine->GetFilterManager(), PASTE_KEEP_SOURCE),
              1);
    ASSERT_EQ(target.Presentation()->GetSlides().GetCount(), before + 1);
    EXPECT_EQ(ShapesOf(target.Presentation(), 1), shapes);

    // The same package as another program's embedded presentation: the
    // slide comes in again.
    PutOnClipboard({{RegisterClipboardFormatW(u"Tolvira 12.0 Internal Slides"), {}},
                    {RegisterClipboardFormatW(u"Embedded Object"), package}});
    EXPECT_EQ(clipboard->PasteClipboard(target.marker.get(), engine->GetFilterManager(), PASTE_KEEP_SOURCE),
              1);
    ASSERT_EQ(target.Presentation()->GetSlides().GetCount(), before + 2);
    EXPECT_EQ(ShapesOf(target.Presentation(), 1), shapes);

    // Cut short, or not a compound file at all: refused, nothing pasted.
    for (const std::vector<BYTE>& damaged :
         {std::vector<BYTE>(package.begin(), package.begin() + long(package.size() / 2)),
          std::vector<BYTE>{'P', 'K', 3, 4}}) {
        PutOnClipboard(native, damaged);
        EXPECT_EQ(
            clipboard->PasteClipboard(target.marker.get(), engine->GetFilterManager(), PASTE_KEEP_SOURCE),
            -1);
        EXPECT_EQ(target.Presentation()->GetSlides().GetCount(), before + 2);
    }
}

// The copy outlives the deck it was taken from: closing the source deck
// before the clipboard renders (another program asks, or the program flushes
// the clipboard at exit) still renders the picture, the text and the package
// of what was copied.
TEST_F(ProgramClipboard, TheCopyRendersAfterItsSourceDeckIsClosed)
{
    CZorClipboard* clipboard = engine->GetClipboard();
    const ZorClipboardFormats& f = GetZorClipboardFormats();
    for (const int slide : {0, 2}) {
        {
            OpenDeck source(QEL_SAMPLES_DIR "/welcome.pptx");
            ASSERT_NE(source.document, nullptr);
            source.Select(slide);
            ASSERT_EQ(clipboard->Copy(source.marker.get(), engine->GetFilterManager()), 1);
        }
        IDataObject* data = nullptr;
        ASSERT_EQ(OleGetClipboard(&data), S_OK);
        for (const UINT format : {f.png, UINT(CF_UNICODETEXT), f.nativeFormat}) {
            FORMATETC wanted = Wanted(format, TYMED_HGLOBAL);
            if (data->QueryGetData(&wanted) != S_OK) {
                EXPECT_EQ(format, UINT(CF_UNICODETEXT)) << slide;
                continue;
            }
            STGMEDIUM medium;
            ASSERT_EQ(data->GetData(&wanted, &medium), S_OK) << slide << " " << format;
            EXPECT_GT(GlobalSize(medium.hGlobal), 8u);
            if (format == f.png) {
                EXPECT_EQ(std::memcmp(GlobalLock(medium.hGlobal), "\x89PNG", 4), 0);
            }
            ReleaseStgMedium(&medium);
        }
        data->Release();
        // The flush at exit renders every format once more.
        clipboard->ReleaseData();
        EXPECT_TRUE(IsClipboardFormatAvailable(f.png)) << slide;
    }
}

// Copied shapes go out as "HTML Format" too: the shapes' text and their
// pictures, written into a folder of the copy's own that goes when the
// clipboard changes hands.
TEST_F(ProgramClipboard, CopiedShapesGoOutAsHtmlWithPicturesThatLastAsLongAsTheCopy)
{
    IZorDocument* deck = OpenNativeDocument(QelUtf8ToUtf16(QEL_SAMPLES_DIR "/welcome.pptx").c_str(), u"");
    ASSERT_NE(deck, nullptr);
    // The slide view with shapes selected (and no text being edited).
    EditingTest::EditingView site(ZorViewSlide);
    {
        EditingTest::MarkerPtr marker{CZorMarker::Create(deck->GetDocument())};
        marker->SetSite(&site);
        marker->SetCurrentPagesKind(kZorPagesSlides);
        marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
        CZorSlidePage* slide = deck->GetDocument()->GetPresentation()->GetSlides().GetAt(3).Get();
        slide->EnsureLoaded();
        const Qel::Shape::Forms& forms = slide->GetContent().GetForms();
        for (int i = 0; i < int(forms.GetCount()); ++i) {
            site.Select(forms.GetAt(i), i);
        }
        CZorClipboard* clipboard = engine->GetClipboard();
        ASSERT_EQ(clipboard->Copy(marker.get(), engine->GetFilterManager()), 1);
        IDataObject* data = nullptr;
        ASSERT_EQ(OleGetClipboard(&data), S_OK);
        FORMATETC html = Wanted(GetZorClipboardFormats().html, TYMED_HGLOBAL);
        EXPECT_EQ(data->QueryGetData(&html), S_OK);
        STGMEDIUM medium;
        ASSERT_EQ(data->GetData(&html, &medium), S_OK);
        const std::string text(static_cast<const char*>(GlobalLock(medium.hGlobal)),
                               GlobalSize(medium.hGlobal));
        ReleaseStgMedium(&medium);
        data->Release();
        EXPECT_EQ(text.compare(0, 11, "Version:1.0"), 0);
        EXPECT_NE(text.find("Pictures"), std::string::npos);
        const std::vector<std::string> folders = clipboard->GetDataSource()->GetRenderFolders();
        ASSERT_EQ(folders.size(), 1u);
        const std::string picture = folders[0] + "/cif00001.png";
        EXPECT_TRUE(std::filesystem::is_regular_file(picture));
        EXPECT_NE(text.find("<v:imagedata src=\"file://" + picture + "\""), std::string::npos);

        // Another copy takes the clipboard over: the first copy's pictures go.
        ASSERT_EQ(clipboard->Copy(marker.get(), engine->GetFilterManager()), 1);
        EXPECT_FALSE(std::filesystem::exists(folders[0]));
        ASSERT_EQ(OleGetClipboard(&data), S_OK);
        EXPECT_EQ(data->QueryGetData(&html), S_OK);
        ASSERT_EQ(data->GetData(&html, &medium), S_OK);
        ReleaseStgMedium(&medium);
        data->Release();
        const std::vector<std::string> second = clipboard->GetDataSource()->GetRenderFolders();
        ASSERT_EQ(second.size(), 1u);
        EXPECT_TRUE(std::filesystem::is_directory(second[0]));
        // So do the pictures of a copy that is let go.
        clipboard->ReleaseData();
        EXPECT_FALSE(std::filesystem::exists(second[0]));
    }
    deck->Release();
}

// Copied shapes as pictures for other programs: where the shapes leave
// the picture's corner uncovered, the formats without transparency (DIB,
// GIF, JPEG) show white and PNG and TIFF stay transparent.
TEST_F(ProgramClipboard, CopiedShapesArePicturesOnWhiteOrTransparent)
{
    IZorDocument* deck = OpenNativeDocument(QelUtf8ToUtf16(QEL_SAMPLES_DIR "/welcome.pptx").c_str(), u"");
    ASSERT_NE(deck, nullptr);
    EditingTest::EditingView site(ZorViewSlide);
    {
        EditingTest::MarkerPtr marker{CZorMarker::Create(deck->GetDocument())};
        marker->SetSite(&site);
        marker->SetCurrentPagesKind(kZorPagesSlides);
        marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
        CZorSlidePage* slide = deck->GetDocument()->GetPresentation()->GetSlides().GetAt(3).Get();
        slide->EnsureLoaded();
        const Qel::Shape::Forms& forms = slide->GetContent().GetForms();
        for (int i = 0; i < int(forms.GetCount()); ++i)
            site.Select(forms.GetAt(i), i);
        CZorClipboard* clipboard = engine->GetClipboard();
        ASSERT_EQ(clipboard->Copy(marker.get(), engine->GetFilterManager()), 1);
        IDataObject* data = nullptr;
        ASSERT_EQ(OleGetClipboard(&data), S_OK);
        const ZorClipboardFormats& f = GetZorClipboardFormats();
        const struct
        {
            UINT format;
            bool white;
        } cases[] = {{CF_DIB, true}, {f.gif, true}, {f.jfif, true}, {f.png, false}, {CF_TIFF, false}};
        for (const auto& c : cases) {
            FORMATETC wanted = Wanted(c.format, TYMED_HGLOBAL);
            STGMEDIUM medium;
            ASSERT_EQ(data->GetData(&wanted, &medium), S_OK) << c.format;
            const auto* bytes = static_cast<const BYTE*>(GlobalLock(medium.hGlobal));
            const size_t size = GlobalSize(medium.hGlobal);
            std::unique_ptr<Qel::Gdiplus::Image> picture(c.format == CF_DIB
                                                             ? Qel::Gdiplus::Image::FromDib(bytes, size)
                                                             : Qel::Gdiplus::Image::FromMemory(bytes, size));
            ReleaseStgMedium(&medium);
            auto* bitmap = dynamic_cast<Qel::Gdiplus::Bitmap*>(picture.get());
            ASSERT_NE(bitmap, nullptr) << c.format;
            Qel::Gdiplus::ARGB corner = 0;
            ASSERT_EQ(bitmap->GetPixel(0, 0, &corner), Qel::Gdiplus::Status::Ok);
            if (c.white) {
                EXPECT_GE(corner >> 24, 0xF0u) << c.format;
                EXPECT_GE(corner & 0xFF, 0xF0u) << c.format;
                EXPECT_GE((corner >> 8) & 0xFF, 0xF0u) << c.format;
            } else {
                EXPECT_EQ(corner >> 24, 0u) << c.format;
            }
        }
        data->Release();
        clipboard->ReleaseData();
    }
    deck->Release();
}

// Paste code reads what the program copied through the clipboard marker:
// the source deck (still valid once that deck is closed, while the copy is
// held), the copied shapes with their texts, and values by key; nothing
// once the copy is let go.
TEST_F(ProgramClipboard, TheClipboardMarkerAnswersForTheProgramsOwnCopy)
{
    CZorClipboard* clipboard = engine->GetClipboard();
    CZorClipboardMarker* own = engine->GetClipboardMarker();
    ZorClipboardValue value;
    value.set = 7;
    EXPECT_FALSE(own->GetValue(value, kZorClipValueItemCount));
    EXPECT_EQ(value.set, 0);
    EXPECT_EQ(own->GetSourceDocument(), nullptr);
    EXPECT_EQ(own->GetItem(0).Get(), nullptr);

    IZorDocument* deck = OpenNativeDocument(QelUtf8ToUtf16(QEL_SAMPLES_DIR "/welcome.pptx").c_str(), u"");
    ASSERT_NE(deck, nullptr);
    CZorDocument* model = deck->GetDocument();
    EditingTest::EditingView site(ZorViewSlide);
    std::vector<std::u16string> texts;
    {
        EditingTest::MarkerPtr marker{CZorMarker::Create(model)};
        marker->SetSite(&site);
        marker->SetCurrentPagesKind(kZorPagesSlides);
        marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
        CZorSlidePage* slide = model->GetPresentation()->GetSlides().GetAt(0).Get();
        slide->EnsureLoaded();
        const Qel::Shape::Forms& forms = slide->GetContent().GetForms();
        ASSERT_GE(forms.GetCount(), 2);
        for (int i = 0; i < 2; ++i)
            site.Select(forms.GetAt(i), i);
        ASSERT_EQ(clipboard->Copy(marker.get(), engine->GetFilterManager()), 1);
    }
    // The deck is closed; the copy keeps it valid.
    deck->Release();
    IZorDocument* source = own->GetSourceDocument();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetDocument(), model);
    EXPECT_GE(model->GetPresentation()->GetSlides().GetCount(), 1u);

    ASSERT_TRUE(own->GetValue(value, kZorClipValueItemCount));
    EXPECT_EQ(value.set, 1);
    EXPECT_EQ(value.value, 2);
    ASSERT_TRUE(own->GetValue(value, kZorClipValueForeign));
    EXPECT_EQ(value.value, 0);
    EXPECT_FALSE(own->GetValue(value, 999));
    EXPECT_EQ(value.set, 0);
    int withText = 0;
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(own->GetItem(i).Get(), nullptr) << i;
        EXPECT_NE(own->GetItemShape(i), nullptr) << i;
        withText += own->GetItemContents(i) != nullptr;
    }
    EXPECT_GE(withText, 1);
    EXPECT_EQ(own->GetItem(2).Get(), nullptr);
    EXPECT_EQ(own->GetItem(-1).Get(), nullptr);
    EXPECT_EQ(own->GetItemShape(5), nullptr);

    // Let go: the marker answers nothing, and the deck goes with the copy.
    clipboard->ReleaseData();
    EXPECT_EQ(own->GetSourceDocument(), nullptr);
    EXPECT_EQ(own->GetItem(0).Get(), nullptr);
    EXPECT_FALSE(own->GetValue(value, kZorClipValueItemCount));
}

// What another program reads from the desktop's clipboard under the target
// (with xclip, while this program answers); empty when nothing came.
std::string ReadDesktopTarget(const char* target)
{
    const char* argv[] = {"xclip", "-selection", "clipboard", "-t", target, "-o", nullptr};
    GPid pid = 0;
    gint out = -1;
    if (!g_spawn_async_with_pipes(
            nullptr, const_cast<gchar**>(argv), nullptr,
            GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL),
            nullptr, nullptr, &pid, nullptr, &out, nullptr, nullptr))
        return {};
    fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
    std::string bytes;
    const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
    bool ended = false;
    while (g_get_monotonic_time() < deadline) {
        char buffer[4096];
        const ssize_t n = read(out, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, size_t(n));
            continue;
        }
        if (n == 0 && ended) break;
        int status = 0;
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
        // This program answers the request from its main loop.
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(out);
    g_spawn_close_pid(pid);
    return bytes;
}

// With a display: other programs read the copied shapes as "HTML Format"
// and as text/html, the shapes' text and their pictures' files in both.
TEST_F(ProgramClipboard, OtherProgramsReadCopiedShapesAsHtmlAndPictures)
{
    gchar* xclip = g_find_program_in_path("xclip");
    g_free(xclip);
    if (!xclip) GTEST_SKIP() << "xclip is not installed";
    // The program's tests run without a display; this one takes one when
    // there is one.
    if (!std::getenv("DISPLAY") || !gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    // The desktop's clipboard is the GTK back end's, as in the viewer.
    QelInstallGtkUi();
    QelUiSetHeadless(false);
    ASSERT_TRUE(QelInstallDesktopClipboard());
    IZorDocument* deck = OpenNativeDocument(QelUtf8ToUtf16(QEL_SAMPLES_DIR "/welcome.pptx").c_str(), u"");
    ASSERT_NE(deck, nullptr);
    EditingTest::EditingView site(ZorViewSlide);
    {
        EditingTest::MarkerPtr marker{CZorMarker::Create(deck->GetDocument())};
        marker->SetSite(&site);
        marker->SetCurrentPagesKind(kZorPagesSlides);
        marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
        CZorSlidePage* slide = deck->GetDocument()->GetPresentation()->GetSlides().GetAt(3).Get();
        slide->EnsureLoaded();
        const Qel::Shape::Forms& forms = slide->GetContent().GetForms();
        for (int i = 0; i < int(forms.GetCount()); ++i)
            site.Select(forms.GetAt(i), i);
        CZorClipboard* clipboard = engine->GetClipboard();
        ASSERT_EQ(clipboard->Copy(marker.get(), engine->GetFilterManager()), 1);

        const std::string targets = ReadDesktopTarget("TARGETS");
        EXPECT_NE(targets.find("HTML Format"), std::string::npos) << targets;
        EXPECT_NE(targets.find("text/html"), std::string::npos) << targets;
        const std::string document = ReadDesktopTarget("text/html");
        EXPECT_EQ(document.compare(0, 5, "<html"), 0) << document.substr(0, 200);
        const std::string wrapped = ReadDesktopTarget("HTML Format");
        EXPECT_EQ(wrapped.compare(0, 11, "Version:1.0"), 0) << wrapped.substr(0, 200);
        for (const std::string* text : {&document, &wrapped}) {
            EXPECT_NE(text->find("Pictures"), std::string::npos);
            const size_t picture = text->find("/cif00001.png");
            ASSERT_NE(picture, std::string::npos);
            const size_t url = text->rfind("file://", picture);
            ASSERT_NE(url, std::string::npos);
            EXPECT_TRUE(std::filesystem::is_regular_file(text->substr(url + 7, picture + 13 - url - 7)));
        }
        // And as a picture in each bitmap format, the DIB as a BMP file.
        const struct
        {
            const char* target;
            const char* start;
        } pictures[] = {{"image/bmp", "BM"},
                        {"image/png", "\x89PNG"},
                        {"image/gif", "GIF8"},
                        {"image/jpeg", "\xFF\xD8\xFF"},
                        {"image/tiff", "II*"}};
        for (const auto& picture : pictures) {
            EXPECT_NE(targets.find(picture.target), std::string::npos) << targets;
            const std::string bytes = ReadDesktopTarget(picture.target);
            EXPECT_EQ(bytes.compare(0, std::strlen(picture.start), picture.start), 0) << picture.target;
        }
        clipboard->ReleaseData();
    }
    deck->Release();
    QelSetSystemClipboard(nullptr);
    QelUiSetHeadless(true);
}

// Another program's HTML: a slide's shapes copied as "HTML Format" (the
// program's own export stands in for the other program's) written to the
// folder, as the whole text with its header and as the bare document.
struct CopiedHtml
{
    std::string wrapped;
    std::string document;
    int shapes = 0;
};
CopiedHtml CopySlideAsHtml(PresentationModel* presentation, UINT index, const std::string& folder)
{
    CopiedHtml out;
    CZorSlidePage* slide = presentation->GetSlides().GetAt(index).Get();
    slide->EnsureLoaded();
    out.shapes = int(slide->GetContent().GetForms().GetCount());
    CXHTMLExport exporter(slide, 4, folder);
    if (!exporter.ExportToString(out.wrapped)) return {};
    out.document = CfHtmlDocument(out.wrapped);
    return out;
}

// "HTML Format" on the clipboard is pasted onto the shown slide, with or
// without the clipboard's header; HTML the import does not read leaves the
// paste to the next format offered.
TEST_F(ProgramClipboard, AnotherProgramsHtmlIsPastedOntoTheShownSlide)
{
    IZorDocument* deck = OpenNativeDocument(QelUtf8ToUtf16(QEL_SAMPLES_DIR "/welcome.pptx").c_str(), u"");
    ASSERT_NE(deck, nullptr);
    FormatsTest::TempDir folder;
    SlideSite site;
    {
        EditingTest::MarkerPtr marker{CZorMarker::Create(deck->GetDocument())};
        marker->SetSite(&site);
        marker->SetCurrentPagesKind(kZorPagesSlides);
        marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
        PresentationModel* presentation = deck->GetDocument()->GetPresentation();
        const CopiedHtml copied = CopySlideAsHtml(presentation, 3, folder.Path());
        ASSERT_GT(copied.shapes, 0);
        CZorClipboard* clipboard = engine->GetClipboard();
        const UINT html = GetZorClipboardFormats().html;
        int shapes = ShapesOf(presentation, 0);
        for (const std::string* text : {&copied.wrapped, &copied.document}) {
            PutOnClipboard(html, std::vector<BYTE>(text->begin(), text->end()));
            EXPECT_EQ(
                clipboard->PasteClipboard(marker.get(), engine->GetFilterManager(), PASTE_USE_DESTINATION),
                1);
            shapes += copied.shapes;
            EXPECT_EQ(ShapesOf(presentation, 0), shapes);
        }
        // HTML of another kind (a web page) goes through the formatter: its
        // paragraph becomes one text box.
        const std::string page = "<html><body><p>Hello</p></body></html>";
        PutOnClipboard(html, std::vector<BYTE>(page.begin(), page.end()));
        EXPECT_EQ(clipboard->PasteClipboard(marker.get(), engine->GetFilterManager(), PASTE_USE_DESTINATION),
                  1);
        EXPECT_EQ(ShapesOf(presentation, 0), ++shapes);
        // A browser's fragment (no html or body element) is pasted as well.
        const std::string fragment = "<meta charset='utf-8'><b>Bold</b> words";
        PutOnClipboard(html, std::vector<BYTE>(fragment.begin(), fragment.end()));
        EXPECT_EQ(clipboard->PasteClipboard(marker.get(), engine->GetFilterManager(), PASTE_USE_DESTINATION),
                  1);
        EXPECT_EQ(ShapesOf(presentation, 0), ++shapes);
        // HTML with nothing to place is refused (with its reason) and
        // changes nothing.
        const std::string empty = "<html><body><script>run()</script></body></html>";
        PutOnClipboard(html, std::vector<BYTE>(empty.begin(), empty.end()));
        EXPECT_EQ(clipboard->PasteClipboard(marker.get(), engine->GetFilterManager(), PASTE_USE_DESTINATION),
                  -1);
        EXPECT_EQ(ShapesOf(presentation, 0), shapes);
        marker->SetSite(nullptr);
    }
    deck->Release();
}

// A paste reports how far it is as it goes; cancelled while it reads or
// while it builds, it places nothing, tells nothing and does not fall back
// to the plain text of the same offer.
TEST_F(ProgramClipboard, APasteCancelledWhileItReadsOrBuildsLeavesTheSlideAsItWas)
{
    IZorDocument* deck = OpenNativeDocument(QelUtf8ToUtf16(QEL_SAMPLES_DIR "/welcome.pptx").c_str(), u"");
    ASSERT_NE(deck, nullptr);
    SlideSite site;
    static double s_cancelAt = 0, s_furthest = -1;
    static int s_steps = 0;
    QelLongWork::SetWatcher([](QelLongWork& work, double done) {
        ++s_steps;
        s_furthest = std::max(s_furthest, done);
        if (done >= s_cancelAt) work.Cancel();
    });
    {
        EditingTest::MarkerPtr marker{CZorMarker::Create(deck->GetDocument())};
        marker->SetSite(&site);
        marker->SetCurrentPagesKind(kZorPagesSlides);
        marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
        PresentationModel* presentation = deck->GetDocument()->GetPresentation();
        CZorClipboard* clipboard = engine->GetClipboard();
        const std::string word =
            "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
            "xmlns:w=\"urn:schemas-microsoft-com:office:word\"><body><p class=MsoNormal>First words</p>"
            "<p class=MsoNormal>Second words</p></body></html>";
        const std::string sheet =
            "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
            "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><body><table>"
            "<tr><td>A1</td><td>B1</td></tr><tr><td>A2</td><td>B2</td></tr></table></body></html>";
        // Its text box is built before its table, which is cancelled half-way.
        const std::string mixed =
            "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
            "xmlns:w=\"urn:schemas-microsoft-com:office:word\"><body><p class=MsoNormal>Intro words</p>"
            "<table><tr><td>A1</td></tr><tr><td>A2</td></tr></table></body></html>";
        const std::string page = "<meta charset='utf-8'><p>Some <b>bold</b> words</p>";
        const std::u16string plain = u"plain words";
        const std::vector<BYTE> text(reinterpret_cast<const BYTE*>(plain.c_str()),
                                     reinterpret_cast<const BYTE*>(plain.c_str() + plain.size() + 1));
        const struct
        {
            const char* name;
            const std::string& html;
            double cancelAt; // 0: at the first step; 0.8 and on: while building; 2: never
            int result;
        } cases[] = {
            {"word processor, reading", word, 0.0, 0},
            {"word processor, building", word, 0.8, 0},
            {"word processor, whole", word, 2.0, 1},
            {"spreadsheet, reading", sheet, 0.0, 0},
            {"spreadsheet, building", sheet, 0.8, 0},
            {"spreadsheet, whole", sheet, 2.0, 1},
            {"text and a table, half-way", mixed, 0.85, 0},
            {"text and a table, whole", mixed, 2.0, 1},
            {"web page, reading", page, 0.0, 0},
            {"web page, whole", page, 2.0, 1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            PutOnClipboard({{GetZorClipboardFormats().html, std::vector<BYTE>(c.html.begin(), c.html.end())},
                            {CF_UNICODETEXT, text}});
            const int before = ShapesOf(presentation, 0);
            s_cancelAt = c.cancelAt;
            s_furthest = -1;
            s_steps = 0;
            EXPECT_EQ(
                clipboard->PasteClipboard(marker.get(), engine->GetFilterManager(), PASTE_USE_DESTINATION),
                c.result);
            EXPECT_GT(s_steps, 0);
            if (c.result == 1) {
                EXPECT_GT(ShapesOf(presentation, 0), before);
                marker->GetUndoManager()->Undo(marker.get(), 1);
            } else {
                EXPECT_GE(s_furthest, c.cancelAt);
            }
            EXPECT_EQ(ShapesOf(presentation, 0), before);
            EXPECT_TRUE(TakeXhtmlPasteNotice().empty());
        }
        marker->SetSite(nullptr);
    }
    QelLongWork::SetWatcher(nullptr);
    deck->Release();
}

// With a display: HTML that another program (xclip) offers as "HTML Format"
// or as text/html is pasted onto the shown slide.
TEST_F(ProgramClipboard, HtmlFromTheDesktopIsPastedOntoTheShownSlide)
{
    gchar* xclip = g_find_program_in_path("xclip");
    g_free(xclip);
    if (!xclip) GTEST_SKIP() << "xclip is not installed";
    if (!std::getenv("DISPLAY") || !gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    // The desktop's clipboard is the GTK back end's, as in the viewer.
    QelInstallGtkUi();
    QelUiSetHeadless(false);
    ASSERT_TRUE(QelInstallDesktopClipboard());
    IZorDocument* deck = OpenNativeDocument(QelUtf8ToUtf16(QEL_SAMPLES_DIR "/welcome.pptx").c_str(), u"");
    ASSERT_NE(deck, nullptr);
    FormatsTest::TempDir folder;
    SlideSite site;
    {
        EditingTest::MarkerPtr marker{CZorMarker::Create(deck->GetDocument())};
        marker->SetSite(&site);
        marker->SetCurrentPagesKind(kZorPagesSlides);
        marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
        PresentationModel* presentation = deck->GetDocument()->GetPresentation();
        const CopiedHtml copied = CopySlideAsHtml(presentation, 3, folder.Path());
        ASSERT_GT(copied.shapes, 0);
        CZorClipboard* clipboard = engine->GetClipboard();
        int shapes = ShapesOf(presentation, 0);
        const struct
        {
            const char* target;
            const std::string* bytes;
        } offers[] = {{"HTML Format", &copied.wrapped}, {"text/html", &copied.document}};
        for (const auto& offer : offers) {
            SCOPED_TRACE(offer.target);
            const std::string path =
                folder.File(std::string("offer-") + (offer.bytes == &copied.wrapped ? "1" : "2"));
            std::ofstream(path, std::ios::binary) << *offer.bytes;
            // xclip keeps offering the file from the background once it owns
            // the clipboard.
            const char* argv[] = {"xclip",      "-selection", "clipboard",  "-t",
                                  offer.target, "-i",         path.c_str(), nullptr};
            gint status = 0;
            ASSERT_TRUE(g_spawn_sync(
                nullptr, const_cast<gchar**>(argv), nullptr,
                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                nullptr, nullptr, nullptr, nullptr, &status, nullptr));
            const gint64 deadline = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
            while (ReadDesktopTarget("TARGETS").find(offer.target) == std::string::npos &&
                   g_get_monotonic_time() < deadline)
                g_usleep(50000);
            EXPECT_EQ(
                clipboard->PasteClipboard(marker.get(), engine->GetFilterManager(), PASTE_USE_DESTINATION),
                1);
            shapes += copied.shapes;
            EXPECT_EQ(ShapesOf(presentation, 0), shapes);
        }
        marker->SetSite(nullptr);
    }
    deck->Release();
    QelSetSystemClipboard(nullptr);
    QelUiSetHeadless(true);
}

} // namespace ClipboardAppTest

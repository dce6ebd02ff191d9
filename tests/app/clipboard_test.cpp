// The program's clipboard: copies of slides between open presentations, the
// formats the copy offers, and the clipboard changing hands.
#include "apptestsupport.h"

#include "app/clipboard.h"
#include "app/docload.h"
#include "app/engine.h"
#include "app/viewerapp.h"
#include "document/docpages.h"
#include "document/document.h"
#include "document/presentation.h"
#include "document/slidepage.h"
#include "editing/clipboard/clipboarddata.h"
#include "editing/marker.h"
#include "platform/base/convert.h"
#include "shape/form/forms.h"
#include "tests/editing/editingtesthelpers.h"
#include "text/layout/viewmode.h"

#include <cstring>

namespace ClipboardAppTest {

class SorterView final : public IZorView
{
public:
    int GetViewKind() override { return 2; }
    void Update(int, const Qel::Shape::OptRectF*) override {}
};

// A slide sorter showing the document.
class SorterSite final : public EditingTest::SiteBase<SorterView>
{
public:
    SorterSite() { viewMode = ZorViewSlideList; }
    IZorShapeScan* GetSelection() override { return nullptr; }
    void GetSelectionBounds(Qel::Shape::OptRectF&) override {}
    void SiteCommand(int, int) override {}
    void StepForward() override {}
    IZorSiteTextEditor* GetTextEditor() override { return nullptr; }
};

struct OpenDeck
{
    explicit OpenDeck(const char* path)
    {
        document = OpenNativeDocument(QelUtf8ToUtf16(path).c_str(), u"");
        if (!document) return;
        marker.reset(CZorMarker::Create(document->GetDocument()));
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

class ProgramClipboard : public SettingsFiles
{
protected:
    void SetUp() override
    {
        SettingsFiles::SetUp();
        app = std::make_unique<CZorViewerApp>();
        app->SetCommandLine(1, std::vector<const char*>{"pellimore-viewer"}.data());
        EXPECT_EQ(app->InitInstance(), 0);
        engine = GetEngine();
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(app->ExitInstance(), 0);
        app.reset();
        SettingsFiles::TearDown();
    }
    std::unique_ptr<CZorViewerApp> app;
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

// The copy answers exactly for the formats it offers, in the order the
// enumeration gives them: the program's own marker first, as a stream.
TEST_F(ProgramClipboard, TheCopyOffersExactlyItsFormats)
{
    OpenDeck source(QEL_SAMPLES_DIR "/welcome.pptx");
    ASSERT_NE(source.document, nullptr);
    source.Select(0);
    CZorClipboard* clipboard = engine->GetClipboard();
    ASSERT_EQ(clipboard->Copy(source.marker.get(), engine->GetFilterManager()), 1);
    const ZorClipboardFormats& f = GetZorClipboardFormats();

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
        {CF_DIB, TYMED_HGLOBAL, S_OK},
        {f.nativeFormat, TYMED_ISTORAGE, S_OK},
        {f.nativeFormat, TYMED_HGLOBAL, DV_E_FORMATETC},
        {CF_UNICODETEXT, TYMED_HGLOBAL, DV_E_FORMATETC},
        {f.html, TYMED_HGLOBAL, DV_E_FORMATETC},
    };
    for (const auto& c : cases) {
        FORMATETC wanted = Wanted(c.format, c.medium);
        EXPECT_EQ(data->QueryGetData(&wanted), c.answer) << c.format << " " << c.medium;
    }
    FORMATETC unlisted = Wanted(CF_UNICODETEXT, TYMED_HGLOBAL);
    STGMEDIUM medium;
    EXPECT_EQ(data->GetData(&unlisted, &medium), DV_E_FORMATETC);
    FORMATETC marker = Wanted(f.privateFormat, TYMED_ISTREAM);
    ASSERT_EQ(data->GetData(&marker, &medium), S_OK);
    EXPECT_EQ(medium.tymed, TYMED_ISTREAM);
    ReleaseStgMedium(&medium);

    IEnumFORMATETC* list = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &list), E_NOTIMPL);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &list), S_OK);
    FORMATETC got[8];
    ULONG fetched = 0;
    ASSERT_EQ(list->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(got[0].cfFormat, f.privateFormat);
    EXPECT_EQ(got[0].tymed, TYMED_ISTREAM);
    ASSERT_EQ(list->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(got[0].cfFormat, UINT(CF_DIB));
    EXPECT_EQ(got[0].tymed, TYMED_HGLOBAL | TYMED_FILE);
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(list->Clone(&clone), S_OK);
    ASSERT_EQ(clone->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(got[0].cfFormat, f.privateFormat);
    // Five pictures and the presentation format after the marker: the rest
    // of the list, then no more.
    EXPECT_EQ(clone->Next(8, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 6u);
    EXPECT_EQ(got[5].cfFormat, f.nativeFormat);
    EXPECT_EQ(got[5].tymed, TYMED_ISTORAGE);
    EXPECT_EQ(list->Skip(10), S_FALSE);
    list->Reset();
    EXPECT_EQ(list->Skip(7), S_OK);
    clone->Release();
    list->Release();
    data->Release();
}

} // namespace ClipboardAppTest

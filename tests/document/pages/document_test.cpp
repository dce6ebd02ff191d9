#include "document/operations/leaveprinteddocument.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace DocTest;

namespace {

// A host that contains documents: it answers its site and, through the
// site, the cached interface.
class Host final : public IUnknown
{
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (IsEqualIID(iid, IID_IZorContainerSite) ||
            (answerCached && IsEqualIID(iid, IID_IZorContainerCached))) {
            ++asked;
            *out = this;
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
    int asked = 0;
    bool answerCached = false;
};

} // namespace

TEST(Document, NewDocumentAndItsInterfaces)
{
    CZorDocumentPtr document = CreateDocument();
    EXPECT_TRUE(document->GetName().IsEmpty());
    EXPECT_TRUE(document->GetPath().IsEmpty());
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->HasOpenPassword(), 0);
    EXPECT_EQ(document->setting6, 15);
    EXPECT_EQ(document->GetLicenceMarking(), nullptr);
    EXPECT_NE(document->GetPresentationProperties(), nullptr);
    EXPECT_EQ(document->GetSlideAt(0).Get(), nullptr);
    float cx = 1, cy = 1;
    document->GetSlideSizeF(cx, cy);
    EXPECT_EQ(cx, 0.0f);

    void* face = nullptr;
    ASSERT_EQ(document->QueryInterface(IID_IZorDocument, &face), S_OK);
    auto* zor = static_cast<IZorDocument*>(face);
    EXPECT_EQ(zor->GetDocument(), document.get());
    zor->Release();
    EXPECT_EQ(document->QueryInterface(IID_IQelBaseDocument, &face), S_OK);
    static_cast<IUnknown*>(face)->Release();
    EXPECT_EQ(document->QueryInterface(IID_IZorContainerSite, &face), E_NOINTERFACE);

    // A contained document answers with its host; the cached interface is
    // asked for once it is given, and again after the host changed.
    Host host;
    document->SetContainer(&host);
    EXPECT_EQ(document->GetCachedContainerInterface(), nullptr);
    host.answerCached = true;
    EXPECT_EQ(document->GetCachedContainerInterface(), &host);
    const int asked = host.asked;
    document->GetCachedContainerInterface();
    EXPECT_EQ(host.asked, asked);
    document->SetContainer(nullptr);
    EXPECT_EQ(host.refs, 1u);
}

// A one-shot print road leaves its document to the program's exit: the
// references handed over are never given back, and the document stays
// reachable (the sanitizer build's leak check of this program at its exit
// would report one that is not).
TEST(Document, APrintedDocumentIsLeftToTheExit)
{
    CZorDocumentPtr document = CreateDocument();
    CZorDocument* const printed = document.get();
    printed->AddRef(); // the test's own look at it
    LeavePrintedDocumentToExit(std::move(document));
    // The command line's print hands over the reference of its IZorDocument face.
    void* face = nullptr;
    ASSERT_EQ(printed->QueryInterface(IID_IZorDocument, &face), S_OK);
    LeavePrintedDocumentToExit(static_cast<IZorDocument*>(face));
    LeavePrintedDocumentToExit(static_cast<IUnknown*>(nullptr));
    EXPECT_GE(printed->Release(), 1u);
    EXPECT_TRUE(printed->GetPath().IsEmpty()); // still alive
}

TEST(Document, PasswordsAreKeptApartAndWiped)
{
    CZorDocumentPtr document = CreateDocument();
    document->SetOpenPassword(u"s3cret");
    document->SetModifyPassword(u"edit");
    const CQelStringW handedOut = document->GetOpenPassword();
    EXPECT_EQ(document->HasOpenPassword(), 1);

    // Wiping the document's copy leaves what was handed out intact.
    document->WipePasswords();
    EXPECT_EQ(document->HasOpenPassword(), 0);
    EXPECT_EQ(document->HasModifyPassword(), 0);
    EXPECT_TRUE(handedOut == CQelStringW(u"s3cret"));
    document->SetOpenPassword(u"x");
    document->SetOpenPassword(u"");
    EXPECT_EQ(document->HasOpenPassword(), 0);

    SecretText secret;
    secret.Set(u"abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_TRUE(secret.Get() == CQelStringW(u"abcdefghijklmnopqrstuvwxyz0123456789"));
    secret.Set(nullptr);
    EXPECT_TRUE(secret.IsEmpty());
}

TEST(Document, PresentationAccess)
{
    CZorDocumentPtr document = CreateDocument();
    auto model = std::make_unique<PresentationModel>();
    PresentationModel* raw = model.get();
    document->SetPresentation(std::move(model));
    ASSERT_EQ(document->GetPresentation(), raw);
    // Handing over the held presentation again keeps it.
    document->SetPresentation(std::unique_ptr<PresentationModel>(raw));
    EXPECT_EQ(document->GetPresentation(), raw);

    EXPECT_EQ(document->GetSlideAt(0).Get(), nullptr);
    EXPECT_EQ(document->GetNotesMasterAt(0).Get(), nullptr);
    EXPECT_THROW(document->GetMasterAt(0), std::out_of_range);

    auto master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>());
    raw->AddMaster(master);
    auto layout = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get()));
    master->AddLayout(layout);
    auto slide = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layout.Get()));
    raw->AddSlide(slide);
    EXPECT_EQ(document->GetSlideCount(), 1u);
    EXPECT_EQ(document->GetSlideAt(0).Get(), slide.Get());
    EXPECT_THROW(document->GetSlideAt(1), std::out_of_range);
    EXPECT_EQ(CZorDocument::GetLayoutOf(document->GetMasterAt(0), 0).Get(), layout.Get());
    EXPECT_EQ(CZorDocument::GetLayoutOf({}, 0).Get(), nullptr);

    auto kinsoku = SharePtr<KinsokuHolder>::Adopt(std::make_unique<KinsokuHolder>());
    document->SetKinsokuSettings(kinsoku);
    EXPECT_EQ(document->GetKinsokuSettings()->Get(), kinsoku.Get());
    float cx = 0, cy = 0;
    document->GetNotesSizeF(cx, cy);
    EXPECT_EQ(cx, 6858000.0f);
}

TEST(Masters, IdentityNamesAndStyles)
{
    FakeTextServices text;
    CZorSlideMaster a;
    CZorSlideMaster b(a.GetTheme());
    EXPECT_FALSE(a.GetMasterId() == b.GetMasterId());
    CZorSlideMaster copy(a);
    EXPECT_FALSE(copy.GetMasterId() == a.GetMasterId());
    EXPECT_NE(copy.GetTheme().Get(), a.GetTheme().Get()); // a copy has its own theme
    EXPECT_EQ(text.registered, 3);

    // The name is the theme's: renaming one renames every master sharing it.
    a.SetName(u"Shared");
    EXPECT_TRUE(b.GetName() == CQelStringW(u"Shared"));
    EXPECT_TRUE(copy.GetName().IsEmpty());

    // Notes and handout masters: their text style kinds.
    PresentationModel presentation;
    auto notes = SharePtr<CZorNotesMaster>::Adopt(std::make_unique<CZorNotesMaster>(a.GetTheme()));
    auto handout = SharePtr<CZorHandoutMaster>::Adopt(std::make_unique<CZorHandoutMaster>(a.GetTheme()));
    presentation.AddNotesMaster(notes);
    presentation.AddHandoutMaster(handout);
    EXPECT_EQ(notes->GetTextStyle(kTextStyleTitle), nullptr);
    EXPECT_EQ(notes->GetTextStyle(kTextStyleOther), nullptr);
    EXPECT_EQ(notes->GetThumbnailStore(), presentation.GetThumbnailStore());
    EXPECT_EQ(handout->GetThumbnailStore(), nullptr);
    EXPECT_EQ(handout->GetKinsoku().Get(), presentation.GetKinsokuHolder().Get());

    // A copy of a notes master shares its theme and lists no notes slides.
    CZorNotesSlide listed(notes.Get());
    std::unique_ptr<CZorNotesMaster> notesCopy = CZorNotesMaster::Clone(*notes);
    EXPECT_EQ(notesCopy->GetTheme().Get(), notes->GetTheme().Get());
    EXPECT_TRUE(notesCopy->GetNotesSlides().empty());
}

/*
 * Checks the contents that CZorContentsFactory makes for a shape against the state its host
 * reports. FactoryHost hands over a marker and a document kind, and FactoryDeck supplies that
 * marker, attached to a one-slide presentation through a FactorySite. The tests change this shared
 * state between calls and read the outcome from the made text object or the returned line break
 * mode.
 */
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidebackground.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "editing/marker/marker.h"
#include "formats/engine/contentsfactory.h"
#include "formats/engine/zorengine.h"
#include "platform/ui/ui.h"
#include "shape/form/shape.h"
#include "shape/style/color.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/editing/editingtesthelpers.h"
#include "text/model/textdocument.h"
#include "text/model/textdrawattribute.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>

namespace {

using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;

// Fills the View parameter of SiteBase. The tests add no view to the site, so GetFirstView answers
// null there.
class FactoryView final : public IZorView
{
public:
    int GetViewKind() override { return 1; }
    void Update(int, const Qel::Shape::OptRectF*) override {}
};

class FactorySite final : public EditingTest::SiteBase<FactoryView>
{
public:
    IZorShapeScan* GetSelection() override { return nullptr; }
    void GetSelectionBounds(Qel::Shape::OptRectF&) override {}
    void SiteCommand(int, int) override {}
    void StepForward() override {}
};

class FactoryHost final : public IZorEngineSite
{
public:
    ProgressSink* GetProgress() override { return nullptr; }
    void RunFrameCommand(int*) override {}
    HWND GetMainFrameWindow() override { return nullptr; }
    IZorMarker* GetActiveMarker() override { return marker; }
    int GetDocumentKind() override { return kind; }

    // Borrowed, not owned: the tests point it into a FactoryDeck, which has to outlive the calls
    // made through the host. Null stands for no active document.
    IZorMarker* marker = nullptr;
    int kind = 0;
};

// A deck of one slide, shown in the slide view.
struct FactoryDeck
{
    FactoryDeck()
    {
        auto model = std::make_unique<PresentationModel>();
        // Taken before the move below, which hands the model to the document and leaves the local
        // pointer unusable.
        presentation = model.get();
        document->SetPresentation(std::move(model));
        auto theme = SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true));
        master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>(theme));
        master->SetBackground(nullptr);
        presentation->AddMaster(master);
        // The layout has to be in the master before the slide is made, because the slide is built
        // from the layout at index 0.
        master->AddLayout(SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get())));
        presentation->AddSlide(SharePtr<CZorSlidePage>::Adopt(
            std::make_unique<CZorSlidePage>(master->GetLayouts().GetAt(0).Get())));
        marker = CZorMarker::Create(document.get());
        site.viewMode = ZorViewSlide;
        marker->SetSite(&site);
        marker->SetCurrentPagesKind(kZorPagesSlides);
        marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
    }

    // Members are destroyed in reverse order, so the marker is released before the site whose
    // address it holds, and the document goes last.
    CZorDocumentPtr document = CreateDocument();
    PresentationModel* presentation = nullptr;
    SharePtr<CZorSlideMaster> master;
    FactorySite site;
    MarkerPtr marker;
};

class ContentsFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override { QelUiSetHeadless(true); }
};

// Conditions are met one at a time: no host, a host with a null marker, a marker without its site,
// then the site put back. The shape stays the same, so the differing answers come from the host's
// state alone.
TEST_F(ContentsFactoryTest, NewTextIsMadeOnlyForAnActiveDocumentsPage)
{
    FactoryDeck deck;
    SharePtr<Qel::Shape::Form> form = DocTest::LibraryRect({1, 0, 0, 100, 100}, DocTest::Solid(1, 2, 3));
    auto* owner = static_cast<Qel::Shape::Shape*>(form.Get());
    FactoryHost host;
    EXPECT_EQ(CZorContentsFactory(nullptr).Create(*owner), nullptr);
    EXPECT_EQ(CZorContentsFactory(&host).Create(*owner), nullptr);
    // A marker without a site has no page being edited.
    host.marker = deck.marker.get();
    deck.marker->SetSite(nullptr);
    EXPECT_EQ(CZorContentsFactory(&host).Create(*owner), nullptr);
    deck.marker->SetSite(&deck.site);
    EXPECT_NE(CZorContentsFactory(&host).Create(*owner), nullptr);
}

TEST_F(ContentsFactoryTest, NewTextWrapsGrowsItsShapeAndKnowsThePagesBackgroundAndRules)
{
    FactoryDeck deck;
    FactoryHost host;
    host.marker = deck.marker.get();
    SharePtr<Qel::Shape::Form> form = DocTest::LibraryRect({1, 0, 0, 100, 100}, DocTest::Solid(1, 2, 3));
    auto* owner = static_cast<Qel::Shape::Shape*>(form.Get());
    struct Case
    {
        bool dark;
        Qel::Shape::Color expected;
    } cases[] = {{false, Qel::Shape::Color::FromRgb(255, 255, 255)},
                 {true, Qel::Shape::Color::FromRgb(10, 20, 40)}};
    for (const Case& c : cases) {
        // The background is set on the master while the edited page is the slide, so the colour
        // has to come down from the master. Null expects white; the brush (10, 20, 40) expects
        // that same colour. The shape's own fill is (1, 2, 3), so a colour taken from the shape
        // would fail both cases.
        deck.master->SetBackground(c.dark ? SlideBackground::FromBrush(DocTest::Solid(10, 20, 40)) : nullptr);
        std::unique_ptr<Qel::Shape::Contents> made = CZorContentsFactory(&host).Create(*owner);
        // The cast gives null both for no contents and for contents of another type, and the
        // assertion below stops on either. The pointer is borrowed from made, which lives until
        // the end of the pass.
        auto* text = dynamic_cast<CZorTextObject*>(made.get());
        ASSERT_NE(text, nullptr) << c.dark;
        ASSERT_NE(text->GetDrawAttribute()->GetColor(), nullptr);
        EXPECT_EQ(*text->GetDrawAttribute()->GetColor(), c.expected) << c.dark;
        EXPECT_EQ(text->GetDocument()->GetWordWrap(), 1);
        EXPECT_EQ(static_cast<int>(text->GetDocument()->GetAutofitKind()), 2);
        EXPECT_EQ(text->GetKind(), kPageSlide);
        EXPECT_EQ(text->GetHost(), owner);
        // Its lines break by the presentation's rules.
        ASSERT_NE(deck.presentation->GetKinsoku(), nullptr);
        EXPECT_EQ(text->GetOwnerObject(), deck.presentation->GetKinsoku());
    }
}

TEST_F(ContentsFactoryTest, OlderBinaryDocumentsBreakLinesByTheWesternRule)
{
    FactoryHost host;
    EXPECT_EQ(CZorContentsFactory(nullptr).GetLineBreakMode(), 0);
    // The host's marker stays null here, so the answer depends on the kind alone: 2 and 4 give
    // mode 2, while 0, 1, 3 and 5 give 0.
    for (int kind = 0; kind <= 5; ++kind) {
        host.kind = kind;
        EXPECT_EQ(CZorContentsFactory(&host).GetHostObjectLineBreakMode(), kind == 2 || kind == 4 ? 2 : 0)
            << kind;
    }
}

} // namespace

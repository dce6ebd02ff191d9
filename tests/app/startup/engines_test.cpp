// The one start-up of the engines: started, stopped and started again with
// every service in place; a service taken away is reported by its name, by
// the start-up's check and by the place that needed it.
#include "animation/engine/shapeanimationcatalog.h"
#include "app/startup/engines.h"
#include "document/pages/animationrecords.h"
#include "document/pages/document.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slideimagesource.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "document/shapes/pagetextcontext.h"
#include "editing/marker/printservice.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/drawingml/hyperlink.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/timing/timingservices.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/missingservice.h"
#include "platform/ui/ui.h"
#include "print/job/printservice.h"
#include "shape/form/shapeengine.h"
#include "shape/render/surface.h"
#include "tests/support/engines.h"
#include "text/edit/textengineservices.h"
#include "text/model/doctextconvert.h"
#include "text/model/textservices.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace EnginesTest {

class Engines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QelUiSetHeadless(true);
        QelClearMissingService();
    }
    void TearDown() override
    {
        StopEngines();
        QelClearMissingService();
        QelSetError(0);
    }

    // Opens the sample deck, reads every slide and notes slide and draws each
    // slide small; the number of slides drawn.
    static int OpenAndDraw(const char* name)
    {
        const std::u16string path = QelUtf8ToUtf16(std::string(QEL_SAMPLES_DIR) + "/" + name);
        CZorDocumentPtr document = CreateDocument();
        if (!ImportPresentationPackage(path.c_str(), document.get(), nullptr)) return -1;
        PresentationModel* presentation = document->GetPresentation();
        if (!presentation) return -1;
        float width = 0.0f, height = 0.0f;
        document->GetSlideSizeF(width, height);
        int drawn = 0;
        for (const auto& slide : presentation->GetSlides().GetItems()) {
            if (!slide.Get()) continue;
            slide->EnsureLoaded();
            if (CZorNotesSlide* notes = slide->GetNotesSlide()) notes->EnsureLoaded();
            if (!RenderSlideToImage(Qel::Shape::SizeF{width, height}, *slide, 0.1f, Qel::Type::Flag()).Get())
                return -1;
            ++drawn;
        }
        return drawn;
    }
};

TEST_F(Engines, StartStopAndStartAgain)
{
    ASSERT_EQ(StartEngines(), 1);
    EXPECT_TRUE(EnginesStarted());
    EXPECT_EQ(MissingEngineServices(), std::vector<std::string>());
    EXPECT_EQ(StartEngines(), 1); // a second start does nothing
    EXPECT_GT(OpenAndDraw("welcome.pptx"), 0);

    StopEngines();
    EXPECT_FALSE(EnginesStarted());
    EXPECT_FALSE(Qel::Shape::ShapeEngine::Instance()->initialised);
    EXPECT_EQ(GetZorPrintService(), nullptr);
    EXPECT_EQ(GetTextEngineServices(), nullptr);
    EXPECT_EQ(Stsa::GetAnimationIdQuery(), nullptr);
    EXPECT_EQ(GetTextAnimationPainterFactory(), nullptr);
    EXPECT_EQ(GetTimingAnimationServices(), nullptr);
    EXPECT_FALSE(GetPartElementReaders().slide);
    EXPECT_FALSE(GetPartElementWriters().slide);
    EXPECT_FALSE(MissingEngineServices().empty());
    StopEngines(); // stopped twice: nothing

    ASSERT_EQ(StartEngines(), 1);
    EXPECT_EQ(MissingEngineServices(), std::vector<std::string>());
    EXPECT_GT(OpenAndDraw("welcome.pptx"), 0);
}

// Every sample deck opens and draws without asking for a service the
// start-up did not register.
TEST_F(Engines, TheSamplesNeedNothingTheStartUpLeavesOut)
{
    ASSERT_EQ(StartEngines(), 1);
    for (const char* deck : {"welcome.pptx", "text.pptx", "themes.pptx", "fidelity.pptx"}) {
        EXPECT_GT(OpenAndDraw(deck), 0) << deck;
        EXPECT_EQ(QelLastMissingService(), "") << deck;
    }
}

TEST_F(Engines, AMissingServiceIsReportedByName)
{
    struct Case
    {
        const char* name;
        std::function<void()> remove;
        std::function<void()> restore;
    };
    const std::vector<Case> cases = {
        {"print service", &UnregisterPrintService, &RegisterPrintService},
        {"text engine services", &UnregisterTextEngineServices, &RegisterTextEngineServices},
        {"text conversions", &UnregisterDocTextConversions, &RegisterDocTextConversions},
        {"animation id query", &Stsa::UnregisterShapeAnimationIdQuery, &Stsa::RegisterShapeAnimationIdQuery},
        {"text animation painter", [] { SetTextAnimationPainterFactory(nullptr); }, [] {}},
        {"timing animation services", [] { SetTimingAnimationServices(nullptr); }, [] {}},
        {"media services", [] { SetHyperlinkMediaServices(nullptr); }, [] {}},
        {"page text services", &StopPageTextServices, [] {}},
        {"slide image renderer", [] { SetSlideImageRenderer(nullptr); }, [] {}},
        {"element reader slide", [] { GetPartElementReaders().slide = nullptr; }, [] {}},
        {"element writer shapeTree", [] { GetPartElementWriters().shapeTree = nullptr; }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(StartEngines(), 1);
        c.remove();
        EXPECT_EQ(MissingEngineServices(), std::vector<std::string>{c.name});
        QelClearMissingService();
        QelSetError(0);
        EXPECT_EQ(StartEngines(), 0);
        EXPECT_EQ(QelLastMissingService(), c.name);
        EXPECT_EQ(QelGetError(), DWORD(ERROR_SERVICE_DOES_NOT_EXIST));
        c.restore();
        // The rest come back with a new start-up.
        StopEngines();
    }
}

// The place that needs a service and finds none says which.
TEST_F(Engines, TheReaderThatFindsNoServiceNamesIt)
{
    ASSERT_EQ(StartEngines(), 1);
    GetPartElementReaders().slide = nullptr;
    OpenAndDraw("welcome.pptx");
    EXPECT_EQ(QelLastMissingService(), "element reader slide");

    StopEngines();
    ASSERT_EQ(StartEngines(), 1);
    UnregisterTextEngineServices();
    QelClearMissingService();
    EXPECT_GT(OpenAndDraw("welcome.pptx"), 0);
    EXPECT_EQ(QelLastMissingService(), "text engine services");
}

// Each named partial start brings up its part of the engines and no more:
// what the full start-up would still miss after it is exactly the later
// parts' services, and its own stop leaves nothing of it behind.
TEST_F(Engines, EachPartialStartBringsUpItsPartOnly)
{
    const auto missingAny = [](const std::vector<std::string>& missing, const std::string& prefix) {
        for (const std::string& name : missing)
            if (name.rfind(prefix, 0) == 0) return true;
        return false;
    };
    struct Case
    {
        const char* start;
        std::function<void()> run;
        std::function<void()> stop;
        std::vector<const char*> started; // no longer missing
        std::vector<const char*> left;    // still missing (a prefix of the names)
    };
    const std::vector<Case> cases = {
        {"StartShapeEngines",
         [] { StartShapeEngines(); },
         [] { StopShapeEngines(); },
         {"text conversions", "text engine services", "shape engine", "editor engine", "table engine",
          "table graphic loader", "document engine"},
         {"element reader ", "print service", "animation id query"}},
        {"StartDeckEngines",
         [] { StartDeckEngines(); },
         [] {
             StopShapeEngines();
             GetPartElementReaders() = PartElementReaders();
             GetPartElementWriters() = PartElementWriters();
             SetHyperlinkMediaServices(nullptr);
         },
         {"shape engine", "document engine", "element reader ", "element writer ", "media services"},
         {"print service", "animation id query", "timing animation services"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        c.run();
        const std::vector<std::string> missing = MissingEngineServices();
        for (const char* name : c.started)
            EXPECT_FALSE(missingAny(missing, name)) << name;
        for (const char* name : c.left)
            EXPECT_TRUE(missingAny(missing, name)) << name;
        EXPECT_FALSE(EnginesStarted());
        c.stop();
        const std::vector<std::string> after = MissingEngineServices();
        EXPECT_TRUE(missingAny(after, "shape engine"));
        EXPECT_TRUE(missingAny(after, "document engine"));
    }
}

// The test programs' environment starts every engine before the first case
// and stops them after the last.
TEST_F(Engines, TheTestEnvironmentStartsAndStopsEveryEngine)
{
    QelTest::EnginesEnvironment environment;
    environment.SetUp();
    EXPECT_TRUE(EnginesStarted());
    EXPECT_TRUE(MissingEngineServices().empty());
    environment.TearDown();
    EXPECT_FALSE(EnginesStarted());
}

} // namespace EnginesTest

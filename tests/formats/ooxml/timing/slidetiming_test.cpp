// The iterate settings of a time node go into the animation event being
// read; the timing hand-off of a slide keeps only timelines with groups and
// otherwise keeps the markup as read, written back while its shapes are there.
#include "document/pages/animationrecords.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/base/animationinfo.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/timing/slidetiming.h"
#include "formats/ooxml/timing/timingvalues.h"
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "shape/form/forms.h"
#include "shape/form/shape.h"
#include "tests/formats/testelements.h"

#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;

namespace {

// One p:iterate text and what the event must report after the import. intervalPresent is compared
// with the return value of GetUnitDelay, not with the delay itself, because the getter fills in a
// delay even when none was read.
struct IterateCase
{
    const char* xml;
    // 0 for "el" or a missing type, 1 for "wd" and 2 for "lt".
    int type;
    int intervalPresent;
    // Without a time child the getter gives 10.0. A tmPct counts in thousandths of a percent and
    // loses its fraction, so 25500 gives 25.0, while "indefinite" in a tmAbs gives 1000.0.
    double interval;
};

} // namespace

TEST(IterateData, TypeAndIntervalGoIntoTheCurrentEvent)
{
    const IterateCase cases[] = {
        {"<p:iterate/>", 0, 0, 10.0},
        {"<p:iterate type=\"el\"/>", 0, 0, 10.0},
        {"<p:iterate type=\"wd\"><p:tmAbs val=\"250\"/></p:iterate>", 1, 1, 250.0},
        {"<p:iterate type=\"lt\"><p:tmAbs val=\"indefinite\"/></p:iterate>", 2, 1, 1000.0},
        {"<p:iterate><p:tmPct val=\"25500\"/></p:iterate>", 0, 1, 25.0},
        {"<p:iterate><p:tmPct val=\"0\"/></p:iterate>", 0, 1, 0.0},
        // Both: the later one stays; other children are skipped.
        {"<p:iterate type=\"wd\"><p:tmPct val=\"5000\"/><p:extLst/><p:tmAbs val=\"40\"/></p:iterate>", 1, 1,
         40.0},
    };
    for (const IterateCase& c : cases) {
        CSlidePart part;
        Stsa::AnimationEvent event;
        // The importer is handed the element and the part, not the event, so this pointer has to
        // be set before the import runs. A new part and event for each case keep one case's
        // settings out of the next.
        part.GetAnimationInfo()->currentEvent = &event;
        ElementPtr iterate = Parse(El::p_iterate, c.xml);
        ASSERT_TRUE(iterate) << c.xml;
        CZOR_TLIterateData importer(iterate.get(), &part);
        EXPECT_EQ(importer.ImportWithAttributes(), 1) << c.xml;
        // No case expects -1, and the interval below starts at -1.0 for the same reason: a getter
        // that leaves its argument alone fails the comparison.
        int type = -1;
        EXPECT_EQ(event.property.GetTextUnit(&type), 1) << c.xml;
        EXPECT_EQ(type, c.type) << c.xml;
        double interval = -1.0;
        EXPECT_EQ(event.property.GetUnitDelay(&interval), c.intervalPresent) << c.xml;
        EXPECT_EQ(interval, c.interval) << c.xml;
        EXPECT_EQ(part.GetLoadStatus(), PartLoadClean) << c.xml;
    }

    // A second p:iterate of the same event replaces the first's settings.
    CSlidePart part;
    Stsa::AnimationEvent event;
    part.GetAnimationInfo()->currentEvent = &event;
    // The first pass leaves type 2 and a delay of 10 in the event, so the 1 and 20 checked below
    // can only come from the second.
    for (const char* xml : {"<p:iterate type=\"lt\"><p:tmAbs val=\"10\"/></p:iterate>",
                            "<p:iterate type=\"wd\"><p:tmAbs val=\"20\"/></p:iterate>"}) {
        ElementPtr iterate = Parse(El::p_iterate, xml);
        CZOR_TLIterateData(iterate.get(), &part).ImportWithAttributes();
    }
    int type = 0;
    double interval = 0;
    event.property.GetTextUnit(&type);
    event.property.GetUnitDelay(&interval);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(interval, 20.0);
}

TEST(SlideTiming, ATimingWithoutGroupsIsKeptAsReadUntilTheSlideHasATimelineOfItsOwn)
{
    CSlidePart part;
    CZorSlidePage page(nullptr);
    // An iterate ahead of any effect has no event to go into: it is skipped.
    const std::string xml = "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" nodeType=\"tmRoot\">"
                            "<p:childTnLst><p:par><p:cTn id=\"2\"><p:iterate type=\"wd\"/>"
                            "</p:cTn></p:par></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";
    ElementPtr timing = Parse(El::p_timing, xml);
    ASSERT_TRUE(timing);
    // The import succeeds although no timeline comes out of it: nested p:par nodes without an
    // effect give no group, so the page is left with the markup alone.
    EXPECT_EQ(ImportSlideTiming(timing.get(), part, page), 1);
    EXPECT_EQ(page.GetTimeline(), nullptr);
    EXPECT_NE(page.GetKeptTiming(), nullptr);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);

    // Written back as read, also from a copy of the page.
    const std::string read = OOXML::SerializeElementTree(timing.get());
    // The copy has to be taken while the page still holds the kept timing, since SetTimeline
    // further down drops it from the page.
    CZorSlidePage copy(page);
    for (CZorSlidePage* p : {&page, &copy}) {
        ElementPtr root = Make(El::p_sld);
        EXPECT_EQ(ExportSlideTiming(root.get(), part, *p), 1);
        ASSERT_EQ(ChildNames(root.get()), "timing");
        EXPECT_EQ(OOXML::SerializeElementTree(root->GetFirstChild(El::p_timing)), read);
    }

    // A timeline of the page's own replaces it.
    page.SetTimeline(std::make_unique<Stsa::AnimationTimeline>());
    EXPECT_EQ(page.GetKeptTiming(), nullptr);
    ElementPtr root = Make(El::p_sld);
    // The new timeline has no groups and is still written, as a p:timing without children, so the
    // tree that was read does not come back.
    EXPECT_EQ(ExportSlideTiming(root.get(), part, page), 1);
    EXPECT_EQ(ChildNames(root.get()), "timing");
    EXPECT_EQ(ChildNames(root->GetFirstChild(El::p_timing)), "");
}

TEST(SlideTiming, AKeptTimingIsLeftOutWhenAShapeItAnimatesIsGone)
{
    CSlidePart part;
    CZorSlidePage page(nullptr);
    ElementPtr timing =
        Parse(El::p_timing,
              "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" nodeType=\"tmRoot\"><p:childTnLst><p:set><p:cBhvr>"
              "<p:cTn id=\"2\" dur=\"1\"/><p:tgtEl><p:spTgt spid=\"7\"/></p:tgtEl></p:cBhvr><p:to><p:strVal "
              "val=\"visible\"/></p:to></p:set></p:childTnLst></p:cTn></p:par></p:tnLst><p:bldLst><p:bldP "
              "spid=\"9\" "
              "grpId=\"0\"/></p:bldLst></p:timing>");
    ASSERT_TRUE(timing);
    ASSERT_EQ(ImportSlideTiming(timing.get(), part, page), 1);
    // Appends a form under an id the markup uses. IdPolicy::Keep matters here, because the export
    // must find shapes 7 and 9 by those very ids.
    const auto add = [&](uint32_t id) {
        auto form = Qel::Memory::SharePtr<Qel::Shape::Form>::Adopt(
            Qel::Shape::Shape::CreateInFrame(Qel::Shape::OptRectF{1, 0, 0, 914400, 914400}, 0));
        form->SetId(id);
        page.GetContent().GetForms().Append(Qel::Shape::IdPolicy::Keep, form);
    };
    // Exports into a new p:sld and returns the names of its children. The export returns 1 whether
    // or not it writes the timing, so only the names tell the two outcomes apart.
    const auto written = [&] {
        ElementPtr root = Make(El::p_sld);
        EXPECT_EQ(ExportSlideTiming(root.get(), part, page), 1);
        return ChildNames(root.get());
    };
    // The shapes are looked for at each export, and leaving the timing out does not discard it:
    // the same page writes nothing now and the timing once shape 9 is added.
    add(7);
    EXPECT_EQ(written(), ""); // shape 9 of the build list is missing
    add(9);
    EXPECT_EQ(written(), "timing");
    // Index 0 is shape 7, the target of the p:set. Shape 9 is still there, so one missing shape is
    // enough to leave the timing out.
    page.GetContent().RemoveFormAt(0);
    EXPECT_EQ(written(), "");
}

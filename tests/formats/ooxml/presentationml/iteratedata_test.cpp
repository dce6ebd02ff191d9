// p:iterate of the timing tree: the type and interval land in the event the
// timing import is filling; without an event the element is passed over.
#include "formats/ooxml/package/partbase.h"
#include "formats/ooxml/presentationml/iteratedata.h"
#include "formats/ooxml/timing/animationinfo.h"
#include "ooxml/ooxmlids.h"
#include "tests/formats/testelements.h"

#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;

namespace {

// The iterate fields of an event's property bag as a new event has them.
struct FakeEvent final : IAnimationEventTarget
{
    void SetIterateType(int value) override
    {
        typePresent = 1;
        type = value;
    }
    void SetIterateInterval(double value) override
    {
        intervalPresent = 1;
        interval = value;
    }
    int typePresent = 1;
    int type = 0;
    int intervalPresent = 0;
    double interval = 10.0;
};

int ReadIterate(const std::string& xml, CPartBase& part)
{
    ElementPtr element = Parse(El::p_iterate, xml);
    if (!element) return -1;
    CZOR_TLIterateData importer(element.get(), &part);
    return importer.ImportWithAttributes();
}

} // namespace

TEST(IterateData, TypeAndIntervalGoToTheCurrentEvent)
{
    struct Case
    {
        const char* xml;
        int type;
        int intervalPresent;
        double interval;
    };
    for (const Case c : {
             Case{"<p:iterate/>", 0, 0, 10.0},
             Case{"<p:iterate type=\"el\"><p:tmPct val=\"10000\"/></p:iterate>", 0, 1, 10.0},
             Case{"<p:iterate type=\"wd\"><p:tmAbs val=\"250\"/></p:iterate>", 1, 1, 250.0},
             Case{"<p:iterate type=\"lt\"><p:tmAbs val=\"indefinite\"/></p:iterate>", 2, 1, 1000.0},
             // Both children in document order: the later one stays.
             Case{"<p:iterate type=\"lt\"><p:tmAbs val=\"250\"/><p:tmPct val=\"12500\"/></p:iterate>", 2, 1,
                  12.5},
             Case{"<p:iterate backwards=\"1\"><p:tmPct val=\"0\"/></p:iterate>", 0, 1, 0.0},
         }) {
        CPartBase part(PartKindSlide);
        FakeEvent event;
        event.type = 7; // a value the import must replace
        part.GetAnimationInfo()->SetCurrentEvent(&event);
        EXPECT_EQ(ReadIterate(c.xml, part), 1) << c.xml;
        EXPECT_EQ(event.typePresent, 1) << c.xml;
        EXPECT_EQ(event.type, c.type) << c.xml;
        EXPECT_EQ(event.intervalPresent, c.intervalPresent) << c.xml;
        EXPECT_DOUBLE_EQ(event.interval, c.interval) << c.xml;
        EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);
    }
}

TEST(IterateData, ASecondIterateReplacesTheFirstAndNoEventMeansNothingToFill)
{
    CPartBase part(PartKindSlide);
    FakeEvent event;
    part.GetAnimationInfo()->SetCurrentEvent(&event);
    ASSERT_EQ(ReadIterate("<p:iterate type=\"lt\"><p:tmAbs val=\"100\"/></p:iterate>", part), 1);
    ASSERT_EQ(ReadIterate("<p:iterate type=\"wd\"><p:tmPct val=\"5000\"/></p:iterate>", part), 1);
    EXPECT_EQ(event.type, 1);
    EXPECT_DOUBLE_EQ(event.interval, 5.0);

    // Ahead of the first effect there is no event: skipped, the timeline kept.
    CPartBase early(PartKindSlide);
    EXPECT_EQ(ReadIterate("<p:iterate type=\"lt\"><p:tmAbs val=\"100\"/></p:iterate>", early), 1);
    EXPECT_EQ(early.GetLoadStatus(), PartLoadClean);
}

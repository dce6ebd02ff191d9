// What the shape writers take back from the kept markup of a shape: the
// spelling of placements the model holds only to within a step, and lock
// elements as the file wrote them.
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "ooxml/ooxmlids.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace OOXML;
using namespace Qel::Shape::OOXml;
using FormatsTest::Attr;
using FormatsTest::ChildNames;
using FormatsTest::Make;
using FormatsTest::Parse;

namespace {

// The kept markup of a shape read from the element.
Qel::Shape::KeptMarkupPtr KeptOf(const CSDObject* element)
{
    auto kept = std::make_unique<KeptElements>();
    KeepPlacementAndEffectDefaults(element, *kept);
    KeepLocks(element, *kept);
    return KeptElements::Share(std::move(kept));
}

// A shape element as a writer makes it: a placement with the values given.
FormatsTest::ElementPtr Written(const std::string& rot, const std::string& x, const std::string& cx)
{
    return Parse(El::p_sp, "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"A\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
                           "<p:spPr><a:xfrm rot=\"" +
                               rot + "\"><a:off x=\"" + x + "\" y=\"0\"/><a:ext cx=\"" + cx +
                               "\" cy=\"1\"/></a:xfrm></p:spPr></p:sp>");
}

} // namespace

TEST(KeptElements, PlacementsTheModelHoldsToWithinAStepGoOutAsRead)
{
    const auto read = Written("21599999", "17000001", "33333333");
    const Qel::Shape::KeptMarkupPtr kept = KeptOf(read.get());
    struct Case
    {
        const char* rot;
        const char* x;
        const char* cx;
        const char* rotOut;
        const char* xOut;
        const char* cxOut;
    };
    const Case cases[] = {
        // As the model holds them: the file's spelling.
        {"21600000", "17000000", "33333332", "21599999", "17000001", "33333333"},
        {"21599998", "17000002", "33333336", "21599999", "17000001", "33333333"},
        // Moved or turned by the user: the model's values.
        {"16200000", "16000000", "30000000", "16200000", "16000000", "30000000"},
    };
    for (const Case& c : cases) {
        auto written = Written(c.rot, c.x, c.cx);
        LeaveOutPlacementAndEffectDefaults(kept, written.get());
        const CSDObject* xfrm = written->GetFirstChild(El::p_spPr)->GetFirstChild(El::a_xfrm);
        EXPECT_EQ(Attr(xfrm, At::rot), c.rotOut) << c.rot;
        EXPECT_EQ(Attr(xfrm->GetFirstChild(El::a_off), At::x), c.xOut) << c.x;
        EXPECT_EQ(Attr(xfrm->GetFirstChild(El::a_ext), At::cx), c.cxOut) << c.cx;
    }
    // A small angle is held exactly: one step off is a turn of its own.
    const Qel::Shape::KeptMarkupPtr small = KeptOf(Written("1234567", "0", "1").get());
    auto turned = Written("1234568", "0", "1");
    LeaveOutPlacementAndEffectDefaults(small, turned.get());
    EXPECT_EQ(Attr(turned->GetFirstChild(El::p_spPr)->GetFirstChild(El::a_xfrm), At::rot), "1234568");
    // Lengths at the ends of the number range are taken in without harm.
    const auto extreme = Written("0", "-9223372036854775808", "9223372036854775807");
    auto again = Written("0", "-9223372036854775808", "9223372036854775807");
    LeaveOutPlacementAndEffectDefaults(KeptOf(extreme.get()), again.get());
    EXPECT_EQ(
        Attr(again->GetFirstChild(El::p_spPr)->GetFirstChild(El::a_xfrm)->GetFirstChild(El::a_off), At::x),
        "-9223372036854775808");
}

TEST(KeptElements, LockElementsGoOutAsTheFileWroteThem)
{
    const auto shape = [](const std::string& locks) {
        return Parse(El::p_sp, "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"A\"/><p:cNvSpPr>" + locks +
                                   "</p:cNvSpPr><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>");
    };
    struct Case
    {
        const char* read;
        const char* written; // what the writer made from the model's locks
        const char* out;
    };
    const Case cases[] = {
        // An element that sets no lock comes back whole.
        {"<a:spLocks/>", "", "<a:spLocks/>"},
        {"<a:spLocks noGrp=\"0\" noRot=\"false\"/>", "", "<a:spLocks noGrp=\"0\" noRot=\"false\"/>"},
        // Beside locks the model holds: the locks written as "0" and the
        // extensions.
        {"<a:spLocks noGrp=\"1\" noRot=\"0\"><a:extLst><a:ext uri=\"{0}\"/></a:extLst></a:spLocks>",
         "<a:spLocks noGrp=\"1\"/>",
         "<a:spLocks noGrp=\"1\" noRot=\"0\"><a:extLst><a:ext uri=\"{0}\"/></a:extLst></a:spLocks>"},
        // A lock the model set since wins over the element kept whole.
        {"<a:spLocks noRot=\"0\"/>", "<a:spLocks noMove=\"1\"/>", "<a:spLocks noRot=\"0\" noMove=\"1\"/>"},
    };
    for (const Case& c : cases) {
        const auto read = shape(c.read);
        auto written = shape(c.written);
        WriteKeptLocks(KeptOf(read.get()), written.get());
        const CSDObject* properties = written->GetFirstChild(El::p_nvSpPr)->GetFirstChild(El::p_cNvSpPr);
        EXPECT_EQ(ChildNames(properties), "spLocks") << c.read;
        const auto expected = shape(c.out);
        EXPECT_TRUE(FormatsTest::SameXml(
            FormatsTest::Xml(properties),
            FormatsTest::Xml(expected->GetFirstChild(El::p_nvSpPr)->GetFirstChild(El::p_cNvSpPr))))
            << c.read;
    }
}

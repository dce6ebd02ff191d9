// Preset text warps keep their preset and adjust values from file to file.
#include "formats/ooxml/drawingml/textwarp.h"
#include "ooxml/ooxmlids.h"
#include "tests/formats/testelements.h"
#include "text/model/docbodyprops.h"

#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;

// Each case goes element to warp, warp to a fresh element, and back to a second warp, so import
// and export are checked against each other as well as against fixed expectations.
TEST(TextWarp, PresetAndAdjustValuesRoundTrip)
{
    const struct
    {
        std::string xml;
        int preset;
        // Child names only: "gd" for one guide, empty for an avLst without children. The guide's
        // formula isn't compared here.
        std::string adjust; // the avLst written back
    } cases[] = {
        {"<a:prstTxWarp prst=\"textArchUp\"><a:avLst><a:gd name=\"adj\" fmla=\"val 10800000\"/></a:avLst>"
         "</a:prstTxWarp>",
         9, "gd"},
        {"<a:prstTxWarp prst=\"textNoShape\"><a:avLst/></a:prstTxWarp>", 0, ""},
        {"<a:prstTxWarp prst=\"textCascadeDown\"/>", 40, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        ElementPtr element = Parse(El::a_prstTxWarp, c.xml);
        ASSERT_TRUE(element);
        const std::unique_ptr<TextWarp> warp = ImportPresetTextWarp(element.get());
        // textNoShape must also yield an object, with preset 0, unlike the null result for a
        // missing element below.
        ASSERT_NE(warp, nullptr);
        EXPECT_EQ(warp->preset, c.preset);
        ElementPtr written = Make(El::a_prstTxWarp);
        ExportPresetTextWarp(*warp, written.get());
        EXPECT_EQ(Attr(written.get(), At::prst), Attr(element.get(), At::prst));
        // The textCascadeDown case has no avLst in its source, yet the export must still write an
        // empty one.
        ASSERT_NE(written->GetFirstChild(El::a_avLst), nullptr);
        EXPECT_EQ(ChildNames(written->GetFirstChild(El::a_avLst)), c.adjust);
        const std::unique_ptr<TextWarp> again = ImportPresetTextWarp(written.get());
        EXPECT_TRUE(*again == *warp);
    }
    EXPECT_EQ(ImportPresetTextWarp(nullptr), nullptr);
}

// A slide shape's extensions the program does not interpret are kept and
// written back unchanged, in order; entries without uri are dropped.
#include "document/shapes/userextension.h"
#include "formats/ooxml/base/extensionlist.h"
#include "ooxml/ooxmlids.h"
#include "platform/base/convert.h"
#include "tests/formats/testelements.h"

#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;

TEST(UserExtensions, KeptFromLoadToSaveInOrder)
{
    const std::string first =
        "<p14:modId xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" "
        "val=\"1234\"/>";
    const std::string second =
        "<q:thing xmlns:q=\"urn:q\"><q:part a=\"1\">text &amp; more</q:part></q:thing>";
    ElementPtr shape =
        Parse(El::p_sp, "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"A\"/><p:cNvSpPr/><p:nvPr/>"
                        "</p:nvSpPr><p:spPr/><p:extLst><p:ext><x xmlns=\"urn:x\"/></p:ext>"
                        "<p:ext uri=\"{1}\">" +
                            first + "</p:ext><p:ext uri=\"{2}\">" + second + "</p:ext></p:extLst></p:sp>");
    ASSERT_TRUE(shape);
    const std::unique_ptr<CZOR_UserExtensionLst> list = ImportUserExtensions(shape.get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetEntries().size(), 2u);
    EXPECT_EQ(QelUtf16ToUtf8(list->GetEntries()[0].first.GetString()), "{1}");
    EXPECT_EQ(QelUtf16ToUtf8(list->GetEntries()[1].first.GetString()), "{2}");

    ElementPtr saved = Make(El::p_sp);
    ExportUserExtensions(list.get(), saved.get());
    const OOXML::CSDObject* written = saved->GetFirstChild(El::p_extLst);
    ASSERT_NE(written, nullptr);
    ASSERT_EQ(written->GetChildCount(), 2u);
    EXPECT_EQ(Attr(written->GetChildAt(0), At::uri), "{1}");
    EXPECT_EQ(Attr(written->GetChildAt(1), At::uri), "{2}");
    // Read again: the same texts.
    const std::unique_ptr<CZOR_UserExtensionLst> again = ImportUserExtensions(saved.get());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetEntries().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(QelUtf16ToUtf8(again->GetEntries()[i].second.GetString()),
                  QelUtf16ToUtf8(list->GetEntries()[i].second.GetString()));
    EXPECT_NE(QelUtf16ToUtf8(list->GetEntries()[1].second.GetString()).find("text &amp; more"),
              std::string::npos);

    // An empty list writes an empty p:extLst; no list writes none; a shape
    // without extensions reads none.
    CZOR_UserExtensionLst empty;
    ElementPtr a = Make(El::p_sp), b = Make(El::p_sp);
    ExportUserExtensions(&empty, a.get());
    ExportUserExtensions(nullptr, b.get());
    ASSERT_NE(a->GetFirstChild(El::p_extLst), nullptr);
    EXPECT_EQ(a->GetFirstChild(El::p_extLst)->GetChildCount(), 0u);
    EXPECT_EQ(b->GetFirstChild(El::p_extLst), nullptr);
    EXPECT_EQ(ImportUserExtensions(a.get()), nullptr);
    EXPECT_EQ(ImportUserExtensions(b.get()), nullptr);
}

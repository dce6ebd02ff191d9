/*
 * Takes line markup into a Pen and back out, and checks both directions. LineRead parses an ln
 * string and gives the element to DrawingLineImport; LineWrite has DrawingLineExport fill a new ln
 * from a pen. The tests then compare the pen's values, or the attributes and child names of the
 * written element. Most cases go markup, pen, markup, while pens built by hand reach values that
 * the markup cases do not. The tests share no state, so they can run in any order.
 */
#include "formats/ooxml/drawingml/shape/drawingline.h"
#include "foundation/memory/uniqueptr.h"
#include "ooxml/ooxmlids.h"
#include "shape/style/pen.h"
#include "shape/style/solidbrush.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using FormatsTest::Attr;
using FormatsTest::ChildNames;
using FormatsTest::Parse;

namespace {

// Gives null when the markup does not parse as well as when the import gives no pen. The table
// tests dereference the result at once, so their markup has to be readable.
std::unique_ptr<Pen> LineRead(const std::string& ln)
{
    auto line = Parse(El::a_ln, ln);
    return line ? DrawingLineImport(line.get()) : nullptr;
}

// The element starts bare, so an attribute or child found on the result was put there by the
// export, and a missing one was left out by it.
FormatsTest::ElementPtr LineWrite(const Pen& pen)
{
    auto ln = FormatsTest::Make(El::a_ln);
    DrawingLineExport(ln.get(), pen);
    return ln;
}

} // namespace

TEST(DrawingLine, AttributesAndChildrenReadAndWriteBack)
{
    std::unique_ptr<Pen> pen = LineRead(
        "<a:ln w=\"12700\" cap=\"sq\" cmpd=\"thickThin\" algn=\"in\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
        "</a:solidFill><a:prstDash val=\"sysDot\"/><a:bevel/><a:headEnd type=\"triangle\"/>"
        "<a:tailEnd type=\"arrow\" w=\"lg\" len=\"sm\"/></a:ln>");
    ASSERT_TRUE(pen);
    // The width keeps the file's own number, 12700 EMU or one point; the import does not scale it.
    EXPECT_EQ(pen->GetWidth(), 12700.0f);
    EXPECT_EQ(pen->GetCapStyle(), Render::CapSquare);
    EXPECT_EQ(pen->GetCompoundStyle(), Render::CompoundThickThin);
    EXPECT_EQ(pen->GetAlignStyle(), Render::PenAlignInset);
    EXPECT_EQ(pen->GetDashStyle(), Render::DashSysDot);
    EXPECT_EQ(pen->GetJoinStyle(), Render::JoinBevel);
    EXPECT_EQ(pen->GetHeadArrowStyle(), Render::ArrowTriangle);
    // The headEnd above names no w or len, which reads as medium by medium. The write-back below
    // expects that default to stay unwritten.
    EXPECT_EQ(pen->GetHeadArrowSize(), Render::ArrowSizeMediumMedium);
    EXPECT_EQ(pen->GetTailArrowStyle(), Render::ArrowOpen);
    // Width and length share one number, width * 3 + length with sm 0, med 1 and lg 2. Here lg by
    // sm gives 2 * 3 + 0 = 6.
    EXPECT_EQ(pen->GetTailArrowSize(), 6);
    ASSERT_FALSE(pen->GetBrush().IsEmpty());
    EXPECT_EQ(pen->GetBrush()->GetType(), Brush::kSolid);

    auto out = LineWrite(*pen);
    EXPECT_EQ(Attr(out.get(), At::w), "12700");
    EXPECT_EQ(Attr(out.get(), At::cap), "sq");
    EXPECT_EQ(Attr(out.get(), At::cmpd), "thickThin");
    EXPECT_EQ(Attr(out.get(), At::algn), "in");
    // The order matters as much as the names: the schema has a sequence of fill, dash, join, head
    // end and tail end, so a new child must be written in its place.
    EXPECT_EQ(ChildNames(out.get()), "solidFill prstDash bevel headEnd tailEnd");
    EXPECT_EQ(Attr(out->GetFirstChild(El::a_prstDash), At::val), "sysDot");
    EXPECT_FALSE(out->GetFirstChild(El::a_headEnd)->HasAttribute(At::w));
    EXPECT_EQ(Attr(out->GetFirstChild(El::a_tailEnd), At::type), "arrow");
    EXPECT_EQ(Attr(out->GetFirstChild(El::a_tailEnd), At::w), "lg");
    EXPECT_EQ(Attr(out->GetFirstChild(El::a_tailEnd), At::len), "sm");
}

TEST(DrawingLine, ValueTablesBothWays)
{
    const std::pair<const char*, int> dashes[] = {
        {"solid", Render::DashSolid},
        {"dot", Render::DashDot},
        {"dash", Render::DashDash},
        {"lgDash", Render::DashLgDash},
        {"dashDot", Render::DashDashDot},
        {"lgDashDot", Render::DashLgDashDot},
        {"lgDashDotDot", Render::DashLgDashDotDot},
        {"sysDash", Render::DashSysDash},
        {"sysDot", Render::DashSysDot},
        {"sysDashDot", Render::DashSysDashDot},
        {"sysDashDotDot", Render::DashSysDashDotDot},
    };
    for (auto [name, style] : dashes) {
        std::unique_ptr<Pen> pen = LineRead(std::string("<a:ln><a:prstDash val=\"") + name + "\"/></a:ln>");
        EXPECT_EQ(pen->GetDashStyle(), style) << name;
        // The element LineWrite returns is a temporary that lives to the end of the full
        // expression, so the child pointer is still good inside Attr. Storing that pointer for a
        // later statement would leave it dangling.
        EXPECT_EQ(Attr(LineWrite(*pen)->GetFirstChild(El::a_prstDash), At::val), name);
    }
    const std::pair<const char*, int> ends[] = {
        {"none", Render::ArrowNone},       {"triangle", Render::ArrowTriangle},
        {"stealth", Render::ArrowStealth}, {"diamond", Render::ArrowDiamond},
        {"oval", Render::ArrowOval},       {"arrow", Render::ArrowOpen}};
    for (auto [name, style] : ends) {
        std::unique_ptr<Pen> pen = LineRead(std::string("<a:ln><a:headEnd type=\"") + name + "\"/></a:ln>");
        EXPECT_EQ(pen->GetHeadArrowStyle(), style) << name;
        // A line end of style none is not written.
        auto out = LineWrite(*pen);
        const CSDObject* head = out->GetFirstChild(El::a_headEnd);
        // A missing headEnd counts as "none", which lets the same loop check the one style that
        // writes nothing.
        EXPECT_EQ(head ? Attr(head, At::type) : std::string("none"), name);
    }
    // Sizes beyond the table write their width and length as sm where they
    // fall outside med and lg.
    const std::pair<int, std::string> sizes[] = {{9, "sm sm"}, {10, "sm med"}, {8, "lg lg"}, {0, "sm sm"}};
    // The expected texts follow from size / 3 for the width and size % 3 for the length: 10 gives
    // 3, which is outside the table and becomes sm, and 1, which is med. 8 gives 2 and 2, so lg
    // lg.
    for (const auto& [size, text] : sizes) {
        Pen pen;
        // Without an arrow style no headEnd would be written, and there would be no element to
        // read the sizes from.
        pen.SetHeadArrowStyle(Render::ArrowOval);
        pen.SetHeadArrowSize(static_cast<Render::ArrowSizeStyle>(size));
        auto out = LineWrite(pen);
        const CSDObject* head = out->GetFirstChild(El::a_headEnd);
        EXPECT_EQ(Attr(head, At::w) + " " + Attr(head, At::len), text) << size;
    }
}

TEST(DrawingLine, MiterLimits)
{
    // The limit is written in thousandths of a percent, so 800000 is a limit of 8.0 and the 100000
    // expected further down is 1.0.
    EXPECT_EQ(Attr(LineWrite(*LineRead("<a:ln><a:miter lim=\"800000\"/></a:ln>"))->GetFirstChild(El::a_miter),
                   At::lim),
              "800000");
    // Read without a limit, the pen answers 1.0.
    EXPECT_EQ(Attr(LineWrite(*LineRead("<a:ln><a:miter/></a:ln>"))->GetFirstChild(El::a_miter), At::lim),
              "100000");
    // A limit of zero drops only the lim attribute; the miter element itself must stay, because it
    // carries the join style.
    Pen zero;
    zero.SetJoinStyle(Render::JoinMiter);
    zero.SetMiterLimit(0.0f);
    auto out = LineWrite(zero);
    ASSERT_TRUE(out->GetFirstChild(El::a_miter));
    EXPECT_FALSE(out->GetFirstChild(El::a_miter)->HasAttribute(At::lim));
    // A later join overrides an earlier one.
    EXPECT_EQ(LineRead("<a:ln><a:bevel/><a:round/></a:ln>")->GetJoinStyle(), Render::JoinRound);
}

TEST(DrawingLine, CustomDashesAreKept)
{
    std::unique_ptr<Pen> pen = LineRead(
        "<a:ln w=\"25400\"><a:custDash><a:ds d=\"300000\" sp=\"100000\"/><a:ds d=\"100000\" sp=\"100000\"/>"
        "</a:custDash></a:ln>");
    ASSERT_TRUE(pen);
    ASSERT_TRUE(pen->GetCustomDash());
    // Each ds gives a dash and a gap, in that order, as multiples of the line width: d 300000
    // becomes 3.0 and sp 100000 becomes 1.0. The width of 25400 does not enter into them.
    EXPECT_EQ(*pen->GetCustomDash(), (std::vector<float>{3.0f, 1.0f, 1.0f, 1.0f}));
    // The drawing layer gets the dash in line widths.
    EXPECT_EQ(pen->GetRenderPenValues(true, Render::PenAlignCenter, nullptr).customDash,
              (std::vector<float>{3.0f, 1.0f, 1.0f, 1.0f}));
    auto out = LineWrite(*pen);
    const CSDObject* cust = out->GetFirstChild(El::a_custDash);
    ASSERT_TRUE(cust);
    EXPECT_EQ(ChildNames(cust), "ds ds");
    EXPECT_EQ(Attr(cust->GetChildAt(0), At::d), "300000");
    EXPECT_EQ(Attr(cust->GetChildAt(1), At::sp), "100000");
    // A pen of defaults only writes an empty ln.
    EXPECT_EQ(LineWrite(Pen())->GetChildCount(), 0u);
    EXPECT_EQ(LineWrite(Pen())->GetAttributeText(At::w), nullptr);
}

TEST(DrawingLine, ExtensionsGoOutAsTheyCameAndKeepInternedLinesApart)
{
    const std::string extensions = "<a:extLst><a:ext uri=\"{C807C97D-BFC1-408E-A445-0C87EB9F89A2}\">"
                                   "<q:sketch xmlns:q=\"urn:q\" kind=\"curved\"/></a:ext></a:extLst>";
    // The two lines differ in nothing but the extension list, so whatever tells them apart later
    // must come from it.
    std::unique_ptr<Pen> sketched = LineRead("<a:ln w=\"12700\"><a:round/>" + extensions + "</a:ln>");
    std::unique_ptr<Pen> plain = LineRead("<a:ln w=\"12700\"><a:round/></a:ln>");
    ASSERT_TRUE(sketched && plain);
    auto out = LineWrite(*sketched);
    EXPECT_EQ(ChildNames(out.get()), "round extLst");
    const CSDObject* ext = out->GetFirstChild(El::a_extLst)->GetFirstChild(El::a_ext);
    ASSERT_TRUE(ext);
    EXPECT_EQ(Attr(ext, At::uri), "{C807C97D-BFC1-408E-A445-0C87EB9F89A2}");
    EXPECT_NE(FormatsTest::Xml(ext).find("kind=\"curved\""), std::string::npos) << FormatsTest::Xml(ext);
    EXPECT_EQ(ChildNames(LineWrite(*plain).get()), "round");

    // Interned, the two lines stay two: neither takes the other's extensions.
    using Interned = Qel::Memory::UniquePtr<Pen>;
    // Adopt takes the pens over by move, so sketched and plain must not be used from here on. The
    // checks on them therefore stand above.
    const Interned a = Interned::Adopt(std::move(sketched));
    const Interned b = Interned::Adopt(std::move(plain));
    ASSERT_TRUE(a.Get() && b.Get());
    // Interning may give one object for equal pens. If the comparison passed over the extensions,
    // both handles would point to one pen and one line would be written with the other's markup.
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(ChildNames(LineWrite(*a.Get()).get()), "round extLst");
    EXPECT_EQ(ChildNames(LineWrite(*b.Get()).get()), "round");
    // A copy keeps them.
    EXPECT_EQ(ChildNames(LineWrite(*Pen::Clone(a.Get())).get()), "round extLst");
}

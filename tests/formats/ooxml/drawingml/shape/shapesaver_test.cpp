// The shape savers: forms loaded from DrawingML, saved and loaded again come
// back equal, and the savers leave out what a form does not hold.
#include "app/startup/engines.h"
#include "formats/ooxml/drawingml/shape/drawingblipfill.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "formats/ooxml/drawingml/shape/shapesaver.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "shape/form/connection.h"
#include "shape/form/graphicframe.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/imagesource.h"
#include "shape/style/imagebrush.h"
#include "tests/shape/testsupport.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

#include <string>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using FormatsTest::Attr;
using FormatsTest::ChildNames;
using FormatsTest::ElementPtr;
using FormatsTest::Make;
using FormatsTest::Parse;
using Qel::Memory::SharePtr;

namespace {

// The shape engines are started once for the whole suite and shut down after its last test, so
// loading a preset works in every test here. The parsed elements, by contrast, belong to one test,
// since gtest builds a new fixture object for each.
class ShapeSaverTest : public ::testing::Test
{
protected:
    // Presets are read from the catalogue.
    static void SetUpTestSuite() { StartShapeEngines(); }
    static void TearDownTestSuite() { ShapeEngine::Instance()->Uninitialize(); }

    // The form of an element loaded by the base dispatcher.
    SharePtr<Form> Load(DWORD type, const std::string& xml)
    {
        // The element is stored before it is loaded, because LoadChild gets only a raw pointer and
        // the vector has to own what it points to. back() is therefore the element parsed on this
        // call, also when a test loads several forms.
        m_sources.push_back(Parse(type, xml));
        return LoadChild(m_sources.back().get());
    }
    // Owns each element parsed through Load until the test ends, so the elements outlive the call
    // that read them.
    std::vector<ElementPtr> m_sources;
};

// A p:sp with the given shape properties content and extra children.
std::string ShapeSaverSp(const std::string& spPr, const std::string& rest = "",
                         const std::string& attributes = "")
{
    // The attributes string is pasted straight after the tag name, so it must start with a space.
    // spPr follows a:xfrm and must keep the schema's order: geometry, fill, line, effects,
    // extensions. rest lands after p:spPr, where p:style belongs. Lengths are in EMU, 914400 to
    // the inch, so the shape is 2 by 1 inches with its corner at 1 and 0.5 inches; rot is in
    // 60000ths of a degree, so 600000 is 10 degrees.
    return "<p:sp" + attributes +
           "><p:nvSpPr><p:cNvPr id=\"4\" name=\"Four\" descr=\"a shape\"/><p:cNvSpPr txBox=\"1\">"
           "<a:spLocks noRot=\"1\"/></p:cNvSpPr><p:nvPr/></p:nvSpPr><p:spPr>"
           "<a:xfrm rot=\"600000\" flipH=\"1\"><a:off x=\"914400\" y=\"457200\"/><a:ext cx=\"1828800\" "
           "cy=\"914400\"/></a:xfrm>" +
           spPr + "</p:spPr>" + rest + "</p:sp>";
}

// A custom geometry that fills each list a saver has to write: guide, handle, connection site,
// text rectangle and path. The guide mid is w * 1 / 2, so a shape 1828800 wide puts it at 914400.
// The path runs in its own 100 by 100 space from (50,0) to (100,100), back along a slightly bent
// curve to (0,100), and closes. It has no a:xfrm, fill or line, which lets the test of left-out
// parts use it alone.
const char* const kTriangle =
    "<a:custGeom><a:avLst/><a:gdLst><a:gd name=\"mid\" fmla=\"*/ w 1 2\"/></a:gdLst>"
    "<a:ahLst><a:ahXY gdRefX=\"mid\" minX=\"0\" maxX=\"100\"><a:pos x=\"mid\" y=\"t\"/></a:ahXY></a:ahLst>"
    "<a:cxnLst><a:cxn ang=\"0\"><a:pos x=\"mid\" y=\"t\"/></a:cxn></a:cxnLst>"
    "<a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo>"
    "<a:pt x=\"50\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"100\" y=\"100\"/></a:lnTo><a:cubicBezTo>"
    "<a:pt x=\"60\" y=\"90\"/><a:pt x=\"40\" y=\"110\"/><a:pt x=\"0\" y=\"100\"/></a:cubicBezTo>"
    "<a:close/></a:path></a:pathLst></a:custGeom>";

// One input of the round trip, given as the two XML pieces that ShapeSaverSp puts into its fixed
// p:sp.
struct RoundTripCase
{
    // Goes into the trace, so that a failed check tells which case it belongs to.
    const char* name;
    // What follows a:xfrm inside p:spPr.
    std::string spPr;
    // What follows p:spPr; empty when the shape has no p:style.
    std::string rest;
};

} // namespace

// Compares two forms, not two XML texts: the input is loaded, saved into an empty element and
// loaded again. The saver may thus write a property differently from the input, as long as the
// loader reads the same value from it.
TEST_F(ShapeSaverTest, ShapesSavedAndLoadedAgainAreEqual)
{
    // Each case combines several kinds of property, so that few cases reach many branches of the
    // saver. Percentages are in 1000ths, so an alpha of 50000 is half opaque, and line widths are
    // in EMU, 12700 to the point. The custom dash measures in line widths: on the 38100 (3 point)
    // line, d="300000" is three widths, 9 points, and sp="100000" one width, 3 points. A fillRef
    // idx from 1001 up selects a background fill of the theme, so 1003 is the third; effectRef idx
    // 0 means no effect.
    const RoundTripCase cases[] = {
        {"solid fill, plain line, preset with adjust value",
         "<a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 30000\"/></a:avLst>"
         "</a:prstGeom><a:solidFill><a:schemeClr val=\"accent2\"><a:lumMod val=\"75000\"/></a:schemeClr>"
         "</a:solidFill><a:ln w=\"25400\" cap=\"rnd\"><a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill>"
         "<a:round/></a:ln>",
         ""},
        {"gradient fill, dashed line with arrowheads, custom geometry",
         std::string(kTriangle) +
             "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
             "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"><a:alpha val=\"50000\"/></a:srgbClr></a:gs>"
             "</a:gsLst><a:lin ang=\"2700000\" scaled=\"0\"/></a:gradFill><a:ln w=\"12700\">"
             "<a:solidFill><a:prstClr val=\"black\"/></a:solidFill><a:prstDash val=\"dashDot\"/>"
             "<a:headEnd type=\"triangle\" w=\"lg\" len=\"sm\"/><a:tailEnd type=\"oval\"/></a:ln>",
         ""},
        {"path gradient, compound line with custom dash",
         "<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom><a:gradFill><a:gsLst><a:gs pos=\"0\">"
         "<a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:gs><a:gs pos=\"60000\"><a:hslClr hue=\"3600000\" "
         "sat=\"50000\" lum=\"40000\"/></a:gs></a:gsLst><a:path path=\"circle\"><a:fillToRect l=\"50000\" "
         "t=\"50000\" r=\"50000\" b=\"50000\"/></a:path></a:gradFill><a:ln w=\"38100\" cmpd=\"dbl\">"
         "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:custDash><a:ds d=\"300000\" "
         "sp=\"100000\"/><a:ds d=\"100000\" sp=\"100000\"/></a:custDash><a:miter lim=\"800000\"/></a:ln>",
         ""},
        {"pattern fill, no line, effects",
         "<a:prstGeom prst=\"rightArrow\"><a:avLst><a:gd name=\"adj1\" fmla=\"val 40000\"/>"
         "<a:gd name=\"adj2\" fmla=\"val 60000\"/></a:avLst></a:prstGeom><a:pattFill prst=\"dkDnDiag\">"
         "<a:fgClr><a:srgbClr val=\"112233\"/></a:fgClr><a:bgClr><a:scrgbClr r=\"100000\" g=\"50000\" "
         "b=\"0\"/></a:bgClr></a:pattFill><a:ln><a:noFill/></a:ln><a:effectLst><a:glow rad=\"63500\">"
         "<a:schemeClr val=\"accent1\"><a:alpha val=\"40000\"/></a:schemeClr></a:glow><a:outerShdw "
         "blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" algn=\"tl\" rotWithShape=\"0\"><a:srgbClr "
         "val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw><a:softEdge rad=\"12700\"/>"
         "</a:effectLst>",
         ""},
        {"no fill, inner shadow and reflection, black-and-white mode, style",
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/><a:effectLst><a:innerShdw "
         "blurRad=\"63500\" dist=\"50800\" dir=\"13500000\"><a:prstClr val=\"red\"/></a:innerShdw>"
         "<a:reflection blurRad=\"6350\" stA=\"50000\" endA=\"300\" endPos=\"55000\" dist=\"1000\" "
         "dir=\"5400000\" sy=\"-100000\" algn=\"bl\" rotWithShape=\"0\"/></a:effectLst>",
         "<p:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr>"
         "</a:lnRef><a:fillRef idx=\"1003\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\">"
         "<a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/>"
         "</a:fontRef></p:style>"},
        {"the program's extra preset",
         "<a:custGeom><a:pathLst><a:path w=\"1\" h=\"1\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
         "<a:lnTo><a:pt x=\"1\" y=\"1\"/></a:lnTo></a:path></a:pathLst></a:custGeom><a:solidFill>"
         "<a:srgbClr val=\"ABCDEF\"/></a:solidFill><a:extLst><a:ext "
         "uri=\"36F3E880-8CC0-4c8e-B270-7056DCC08B6F\"><zp:qelspPr><a:prstGeom "
         "prst=\"zpExtraPreset\">"
         "<a:avLst/></a:prstGeom></zp:qelspPr></a:ext></a:extLst>",
         ""},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        // useBgFill is added to every case, on top of the text box flag and the rotation lock that
        // ShapeSaverSp writes itself.
        const SharePtr<Form> first = Load(El::p_sp, ShapeSaverSp(c.spPr, c.rest, " useBgFill=\"1\""));
        Shape* a = ShapeHolder(first.Get()).Get();
        // A failed ASSERT leaves the test function, so the cases after it do not run; a failed
        // EXPECT lets the loop go on.
        ASSERT_TRUE(a);
        ElementPtr saved = Make(El::p_sp);
        ShapeSaver saver(first);
        // The export context is null, as no case here has an image to carry over.
        ASSERT_TRUE(saver.Save(saved.get(), nullptr));
        // LoadChild is called directly because the element exists already. saved is declared
        // before second, so it is destroyed after it.
        const SharePtr<Form> second = LoadChild(saved.get());
        Shape* b = ShapeHolder(second.Get()).Get();
        ASSERT_TRUE(b);
        const FormShapeProperties& pa = a->GetShapeProperties();
        const FormShapeProperties& pb = b->GetShapeProperties();
        // The parts are compared one at a time before the whole shape, so a failure names the part
        // that changed and not just that something did.
        EXPECT_TRUE(pa.transformation == pb.transformation);
        EXPECT_TRUE(pa.geometry == pb.geometry);
        // Matters most for the extra preset, whose main geometry element is a custGeom: both loads
        // have to arrive at the same preset type.
        EXPECT_EQ(pa.geometry.presetType, pb.geometry.presetType);
        EXPECT_TRUE(Qel::Memory::UniquePtr<Brush>::Equals(pa.fill, pb.fill.Get()));
        EXPECT_TRUE(Qel::Memory::UniquePtr<Pen>::Equals(pa.line, pb.line.Get()));
        EXPECT_TRUE(Qel::Memory::UniquePtr<Effects>::Equals(pa.effects, pb.effects.Get()));
        EXPECT_TRUE(a->Equals(*b));
        // These three are checked against fixed values. If the loader dropped a flag both times,
        // the two shapes would still be equal and the comparison above would not notice.
        EXPECT_TRUE(b->GetRecord().useBackgroundFill);
        EXPECT_TRUE(b->GetRecord().textBox);
        EXPECT_TRUE(b->IsLocked(LockNoRot));
    }
}

// The round trip shows only that the preset survives; this test looks at the XML itself. The shape
// has to be drawable from the plain custGeom and still carry the preset's name in the extension.
TEST_F(ShapeSaverTest, TheExtraPresetIsWrittenAsCustomGeometryAndInTheExtension)
{
    const SharePtr<Form> form = Load(
        El::p_sp,
        ShapeSaverSp("<a:custGeom><a:pathLst><a:path w=\"1\" h=\"1\"><a:moveTo><a:pt x=\"0\" y=\"0\"/>"
                     "</a:moveTo><a:lnTo><a:pt x=\"1\" y=\"1\"/></a:lnTo></a:path></a:pathLst></a:custGeom>"
                     "<a:extLst><a:ext uri=\"36F3E880-8CC0-4c8e-B270-7056DCC08B6F\"><zp:qelspPr>"
                     "<a:prstGeom prst=\"zpExtraPreset\"><a:avLst/></a:prstGeom></zp:qelspPr>"
                     "</a:ext></a:extLst>"));
    ASSERT_TRUE(form.Get());
    ElementPtr saved = Make(El::p_sp);
    ASSERT_TRUE(ShapeSaver(form).Save(saved.get(), nullptr));
    const CSDObject* spPr = saved->GetFirstChild(El::p_spPr);
    // ChildNames gives the names without prefix in document order, joined by spaces, so one
    // comparison covers which children exist, their order and that there is no extra one. No fill
    // or line was loaded, so none may appear between custGeom and extLst.
    EXPECT_EQ(ChildNames(spPr), "xfrm custGeom extLst");
    const CSDObject* ext = spPr->GetFirstChild(El::a_extLst)->GetFirstChild(El::a_ext);
    // The uri has to come out exactly as it stood in the input, since it is what identifies the
    // extension.
    EXPECT_EQ(Attr(ext, At::uri), "36F3E880-8CC0-4c8e-B270-7056DCC08B6F");
    EXPECT_TRUE(ext->GetFirstChild(El::zp_qelspPr)->GetFirstChild(El::a_prstGeom));
}

TEST_F(ShapeSaverTest, WhatTheFormDoesNotHoldIsNotWritten)
{
    // No placement of its own, no style, black-and-white mode unset.
    const SharePtr<Form> bare =
        Load(El::p_sp, "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Bare\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
                       "<p:spPr>" +
                           std::string(kTriangle) + "</p:spPr></p:sp>");
    ElementPtr saved = Make(El::p_sp);
    ASSERT_TRUE(ShapeSaver(bare).Save(saved.get(), nullptr));
    // The required parts are there even for a bare shape, while the optional p:style is not.
    EXPECT_EQ(ChildNames(saved.get()), "nvSpPr spPr");
    // Neither a:xfrm nor a fill or line: a zero placement or a default fill written here would
    // override what the shape would otherwise inherit.
    EXPECT_EQ(ChildNames(saved->GetFirstChild(El::p_spPr)), "custGeom");
    // An attribute that was not written reads as an empty string here, which is also how the first
    // row of the mode table expects it.
    EXPECT_EQ(Attr(saved->GetFirstChild(El::p_spPr), At::bwMode), "");
    EXPECT_EQ(Attr(saved.get(), At::useBgFill), "");
    EXPECT_EQ(ChildNames(saved->GetFirstChild(El::p_nvSpPr)), "cNvPr cNvSpPr nvPr");
    // p:cNvSpPr itself is required and stays, but without locks it holds no a:spLocks.
    EXPECT_EQ(ChildNames(saved->GetFirstChild(El::p_nvSpPr)->GetFirstChild(El::p_cNvSpPr)), "");

    // Without the geometry flag, neither prstGeom nor custGeom.
    ElementPtr noGeometry = Make(El::p_sp);
    ASSERT_TRUE(ShapeSaver(bare, false).Save(noGeometry.get(), nullptr));
    // Only the geometry is suppressed by the flag. The p:spPr element is still written and ends up
    // empty, as this shape holds nothing else to put there.
    EXPECT_EQ(ChildNames(noGeometry->GetFirstChild(El::p_spPr)), "");

    // Modes: 1 and 5 (no file value of their own) are written as auto.
    struct
    {
        // The value set on the form before it is saved.
        BlackWhiteMode mode;
        // The bwMode text expected in the XML; empty means that no attribute is written.
        const char* file;
    } modes[] = {{BlackWhiteUnset, ""},           {BlackWhiteAuto, "auto"},
                 {BlackWhiteGrayOutline, "auto"}, {BlackWhiteColor, "clr"},
                 {BlackWhiteGray, "gray"},        {BlackWhiteBlackWhite, "blackWhite"},
                 {BlackWhiteHidden, "hidden"},    {BlackWhiteWhite, "white"}};
    for (const auto& m : modes) {
        // Changes the shared form in place, so after the loop bare keeps the last mode of the
        // table. The checks further down look only at the return value and do not depend on it.
        ShapeHolder(bare.Get()).Get()->GetShapeProperties().blackWhiteMode = m.mode;
        // A new element for each mode, so an attribute from an earlier save cannot pass for one
        // written now.
        ElementPtr e = Make(El::p_sp);
        ASSERT_TRUE(ShapeSaver(bare).Save(e.get(), nullptr));
        EXPECT_EQ(Attr(e->GetFirstChild(El::p_spPr), At::bwMode), m.file) << m.mode;
    }

    // An element of a kind the saver cannot write, and a form of the wrong kind.
    ElementPtr wrong = Make(El::a_ln);
    // The two refusals change one side each: first a valid form with the wrong element, then the
    // right element with a group as form. Each false thus has a single cause.
    EXPECT_FALSE(ShapeSaver(bare).Save(wrong.get(), nullptr));
    const SharePtr<Form> group =
        Load(El::p_grpSp, "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"9\" name=\"G\"/>"
                          "<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:grpSp>");
    ElementPtr sp = Make(El::p_sp);
    // Building the saver on a group is allowed; the mismatch is reported by the return value of
    // Save.
    EXPECT_FALSE(ShapeSaver(group).Save(sp.get(), nullptr));
}

TEST_F(ShapeSaverTest, ConnectorsKeepTheirAttachedEnds)
{
    // Builds a horizontal connector one inch long. The ends are inserted after a:cxnSpLocks, the
    // place the schema gives stCxn and endCxn, so the argument may hold both, one or none.
    const auto connector = [](const std::string& ends) {
        return "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"5\" name=\"Line\"/><p:cNvCxnSpPr><a:cxnSpLocks "
               "noMove=\"1\"/>" +
               ends +
               "</p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext "
               "cx=\"914400\" cy=\"0\"/></a:xfrm><a:prstGeom prst=\"straightConnector1\"><a:avLst/>"
               "</a:prstGeom><a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
               "</a:ln></p:spPr></p:cxnSp>";
    };
    const SharePtr<Form> both = Load(El::p_cxnSp, connector("<a:stCxn id=\"2\" idx=\"3\"/><a:endCxn id=\"7\" "
                                                            "idx=\"1\"/>"));
    ASSERT_TRUE(ConnectionHolder(both.Get()).Get());
    ElementPtr saved = Make(El::p_cxnSp);
    ASSERT_TRUE(ConnectionSaver(both).Save(saved.get(), nullptr));
    const SharePtr<Form> again = LoadChild(saved.get());
    Connection* c = ConnectionHolder(again.Get()).Get();
    ASSERT_TRUE(c);
    // The four numbers all differ, so swapping start with end, or form id with site index, would
    // fail at least one of these checks.
    EXPECT_EQ(c->GetStart().GetFormId(), 2);
    EXPECT_EQ(c->GetStart().GetSiteIndex(), 3);
    EXPECT_EQ(c->GetEnd().GetFormId(), 7);
    EXPECT_EQ(c->GetEnd().GetSiteIndex(), 1);
    EXPECT_TRUE(c->IsLocked(LockNoMove));
    // Compared with the form from the original XML, which also covers what is not checked singly,
    // such as placement and line.
    EXPECT_TRUE(both->Equals(*again));

    // An unattached start writes no stCxn.
    const SharePtr<Form> endOnly = Load(El::p_cxnSp, connector("<a:stCxn id=\"2\" idx=\"-1\"/><a:endCxn "
                                                               "id=\"7\" idx=\"0\"/>"));
    ElementPtr e = Make(El::p_cxnSp);
    ASSERT_TRUE(ConnectionSaver(endOnly).Save(e.get(), nullptr));
    // An end counts as attached by its site index, not by its form id: the start has id 2 but
    // index -1 and is left out. The end has index 0, the first site, and must be written, so a
    // test for a positive index would be wrong.
    EXPECT_EQ(ChildNames(e->GetFirstChild(El::p_nvCxnSpPr)->GetFirstChild(El::p_cNvCxnSpPr)),
              "cxnSpLocks endCxn");
}

TEST_F(ShapeSaverTest, PicturesWriteTheirPictureFillAndResizeFlag)
{
    // A slide holding the picture, with a 4 x 2 red PNG as its image part.
    COOXMLPackage in;
    // The picture needs a real part around it, because r:embed is a relationship id that has a
    // meaning only within the part that owns the relationship.
    COOXMLPart* slide =
        in.CreatePartUtf8("/ppt/slides/slide1.xml", OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_SLIDE));
    COOXMLPart* image =
        in.CreatePartUtf8("/ppt/media/image1.png", OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_PNG));
    const std::vector<BYTE> png = ShapeTest::EncodedPicture(4, 2, 0xFFFF0000);
    // The string is built from a pair of iterators, so zero bytes within the PNG are kept and do
    // not cut it short.
    EXPECT_TRUE(SUCCEEDED(image->SetData(std::string(png.begin(), png.end()))));
    // The id returned here is the one the picture's r:embed has to name.
    const CQelStringW id =
        slide->AddRelationship(OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_IMAGE), image);
    COOXMLPackage out;
    // The target is in a second package that holds no image at first. A picture read back from it
    // can find its image only if the saver brought that along.
    COOXMLPart* written =
        out.CreatePartUtf8("/ppt/slides/slide1.xml", OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_SLIDE));
    // Each call returns the child it made, so tree ends up as the p:spTree. Saved pictures are
    // added below it and so belong to the written slide, unlike the free-standing elements of the
    // other tests.
    CSDObject* tree = written->CreateRootElement(El::p_sld)->SetChild(El::p_cSld)->SetChild(El::p_spTree);

    // Both passes share the two slides: the source root is replaced on each pass, while the
    // written tree collects both pictures.
    for (const char* resize : {"1", "0"}) {
        SCOPED_TRACE(resize);
        std::string xml =
            std::string("<p:pic><p:nvPicPr><p:cNvPr id=\"3\" name=\"Photo\"/><p:cNvPicPr "
                        "preferRelativeResize=\"") +
            resize +
            "\"><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill>"
            "<a:blip r:embed=\"ID\"/><a:srcRect l=\"10000\"/><a:stretch><a:fillRect/></a:stretch>"
            "</p:blipFill><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" "
            "cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
        // Replaces the first upper-case "ID", which is the r:embed value; the id attributes before
        // it are lower case and do not match.
        xml.replace(xml.find("ID"), 2, "rId1");
        // Guards the literal put in above: were the package to number its relationships
        // differently, the test would stop here and not fail later on a missing image. Copying the
        // wide characters one by one is enough for plain ASCII.
        ASSERT_EQ(std::string("rId1"), std::string(id.GetString(), id.GetString() + id.GetLength()));
        ASSERT_TRUE(slide->SetRootElement(Parse(El::p_pic, xml)));
        // Loaded from the slide's root and not from a loose element, so that the embed id is
        // looked up in the slide's relationships.
        const SharePtr<Form> form = LoadChild(slide->GetRootElement());
        ASSERT_TRUE(PictureHolder(form.Get()).Get());

        CSDObject* saved = tree->AddChild(El::p_pic);
        PictureExportContext context;
        // Here a context is passed, as saving a picture involves its image data too.
        ASSERT_TRUE(PictureSaver(form).Save(saved, &context));
        // The order counts as well: the schema wants p:blipFill before p:spPr.
        EXPECT_EQ(ChildNames(saved), "nvPicPr blipFill spPr");
        const CSDObject* props = saved->GetFirstChild(El::p_nvPicPr)->GetFirstChild(El::p_cNvPicPr);
        // The attribute is true when absent, so only a clear flag is written.
        EXPECT_EQ(Attr(props, At::preferRelativeResize), resize == std::string("1") ? "" : "0");
        EXPECT_EQ(ChildNames(props), "picLocks");

        // Read back from the written slide, the picture is the same image.
        const SharePtr<Form> again = LoadChild(saved);
        Picture* p = PictureHolder(again.Get()).Get();
        ASSERT_TRUE(p);
        // In the first pass the written picture has no attribute at all, so this also shows that
        // the loader takes a missing one as true.
        EXPECT_EQ(p->GetImageFill().scaleToImage, resize == std::string("1"));
        EXPECT_TRUE(p->IsLocked(LockNoChangeAspect));
        // The cast does not check the brush type; it relies on p:blipFill being loaded as an image
        // brush. The next line only rules out a null brush and an empty image source.
        const auto* brush = static_cast<const ImageBrush*>(p->GetImageFill().fill.Get());
        ASSERT_TRUE(brush && !brush->GetImageSource().IsEmpty());
        // A width of 4 matches the PNG made at the start and shows that the image was found
        // through the written slide.
        EXPECT_NEAR(brush->GetImageSource()->GetSize().width, 4.0f, 0.01f);
        // The crop is in 1000ths of a percent, so l="10000" is 10 percent and becomes 10000 /
        // 100000 = 0.1.
        EXPECT_EQ(brush->GetSourceRect().left, 0.1f);
        EXPECT_TRUE(p->GetShapeProperties() == PictureHolder(form.Get()).Get()->GetShapeProperties());
    }
}

TEST_F(ShapeSaverTest, GroupsWriteTheirChildFrameAndEveryChildByKind)
{
    // The child frame differs from the group's own frame in both position and size, so mixing up
    // the two would show. It maps 500 by 600 child units onto 1000 by 2000, so a child x of 260
    // lands at 100 + (260 - 10) * 2 = 600. The children are a shape, a connector and a group with
    // a shape of its own, which makes the saver choose by kind and go down a second level.
    const std::string group =
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"10\" name=\"Group\"/><p:cNvGrpSpPr><a:grpSpLocks noUngrp=\"1\"/>"
        "</p:cNvGrpSpPr><p:nvPr/></p:nvGrpSpPr><p:grpSpPr bwMode=\"gray\"><a:xfrm><a:off x=\"100\" "
        "y=\"200\"/>"
        "<a:ext cx=\"1000\" cy=\"2000\"/><a:chOff x=\"10\" y=\"20\"/><a:chExt cx=\"500\" "
        "cy=\"600\"/></a:xfrm>"
        "<a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill></p:grpSpPr>"
        "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"Four\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"00FFFF\"/>"
        "</a:solidFill></p:spPr></p:sp>"
        "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"11\" name=\"C\"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr>"
        "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom></p:spPr></p:cxnSp>"
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"12\" name=\"Inner\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
        "<p:grpSpPr/><p:sp><p:nvSpPr><p:cNvPr id=\"13\" name=\"Round\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
        "<p:spPr><a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom></p:spPr></p:sp></p:grpSp></p:grpSp>";
    const SharePtr<Form> form = Load(El::p_grpSp, group);
    ASSERT_TRUE(GroupHolder(form.Get()).Get());
    ElementPtr saved = Make(El::p_grpSp);
    ASSERT_TRUE(GroupSaver(form).Save(saved.get(), nullptr));
    // The children follow the group's own properties in the order they had when loaded.
    EXPECT_EQ(ChildNames(saved.get()), "nvGrpSpPr grpSpPr sp cxnSp grpSp");
    const CSDObject* xfrm = saved->GetFirstChild(El::p_grpSpPr)->GetFirstChild(El::a_xfrm);
    EXPECT_EQ(ChildNames(xfrm), "off ext chOff chExt");
    // 600 is the child extent, whereas the group's own cy is 2000, so the two extents cannot have
    // been swapped.
    EXPECT_EQ(Attr(xfrm->GetFirstChild(El::a_chExt), At::cy), "600");
    EXPECT_EQ(Attr(saved->GetFirstChild(El::p_grpSpPr), At::bwMode), "gray");
    const SharePtr<Form> again = LoadChild(saved.get());
    ASSERT_TRUE(again.Get());
    // Takes in the inner group and its ellipse, which the name checks above do not reach.
    EXPECT_TRUE(form->Equals(*again));
    EXPECT_TRUE(again->IsLocked(LockNoUngrp));

    // In a spreadsheet drawing the children take the xdr: names.
    ElementPtr sheet = Make(El::xdr_grpSp);
    ASSERT_TRUE(GroupSaver(form).Save(sheet.get(), nullptr));
    EXPECT_EQ(ChildNames(sheet.get()), "nvGrpSpPr grpSpPr sp cxnSp grpSp");
    // ChildNames leaves out prefixes, so the comparison above would also pass with p: children.
    // The element types settle it: index 0 and 1 are nvGrpSpPr and grpSpPr, which puts the shape
    // at 2 and the inner group at 4.
    EXPECT_EQ(sheet->GetChildAt(2)->GetType(), El::xdr_sp);
    EXPECT_EQ(sheet->GetChildAt(4)->GetType(), El::xdr_grpSp);
}

namespace {

// A graphic with a uri of its own, and a saver that writes one element.
class TestGraphic final : public Graphic
{
public:
    // The inner shape is there only to supply a transform. The 300 in its frame is the width that
    // the frame test expects as cx.
    TestGraphic() : m_shape(Shape::CreateInFrame(OptRectF{1, 10, 20, 300, 400}, 0.0f)) {}
    // The key under which a saver for this graphic is looked up, and the uri written to
    // a:graphicData.
    CQelStringW GetGraphicDataUri() const override { return u"urn:test:graphic"; }
    void SwapData(Graphic&) override {}
    BlackWhiteMode GetBlackWhiteMode(int) const override { return BlackWhiteUnset; }
    void SetBlackWhiteMode(BlackWhiteMode) override {}
    void Draw(Surface&, const Qel::Type::Flag&) override {}
    void GetDrawnBounds(OptRectF&, const Theme*, const Qel::Type::Flag&) override {}
    void GetChildFrame(OptRectF& out) const override { out = {}; }
    void SetChildFrame(const OptRectF&) override {}
    const Transformation& GetTransform() const override { return m_shape->GetTransform(); }
    void SetTransform(const Transformation&) override {}
    void SetTransformationSource(TransformationRef*) override {}
    // Equality is identity, so a clone, which is a new object with default values, does not equal
    // its source.
    bool Equals(const Form& other) const override { return &other == this; }
    std::unique_ptr<Form> Clone() const override { return std::make_unique<TestGraphic>(); }
    bool IsLocked(unsigned) const override { return false; }
    void SetLocked(unsigned, bool) override {}
    uint32_t& GetId() override { return m_id; }
    void SetId(uint32_t id) override { m_id = id; }
    bool IsHidden() const override { return false; }
    void SetHidden(bool) override {}
    const CQelStringW& GetName() override { return m_name; }
    void SetName(const CQelStringW& name) override { m_name = name; }
    const CQelStringW& GetDescription() const override { return m_name; }
    void SetDescription(const CQelStringW&) override {}
    int GetChildCount() const override { return 0; }
    // The out parameter is cleared, so the caller does not keep a form it passed in.
    void GetChild(SharePtr<Form>& out, int) const override { out = {}; }
    void AppendChild(const SharePtr<Form>&) override {}
    void InsertChild(int, const SharePtr<Form>&) override {}
    void RemoveChild(SharePtr<Form>& out, int) override { out = {}; }
    Form* GetOwner() override { return nullptr; }
    const Form* GetOwner() const override { return nullptr; }
    void SetOwner(Form*) override {}
    void ExportProperties(Qel::Property::PropertyBag&, const Theme*) override {}
    void ImportProperties(Qel::Property::PropertyBag&, const Theme*) override {}
    void CreateData(SharePtr<Data>& out, const Qel::Type::Flag&) override { out = {}; }
    void Accept(Visitor& visitor) override { visitor.VisitForm(this); }
    bool HitTestOutline(Surface&, const PointF&, float) override { return false; }
    bool HitTest(Surface&, const PointF&, bool) override { return false; }
    void* GetExtension() override { return nullptr; }
    void Changed(int, bool) override {}

private:
    std::unique_ptr<Shape> m_shape;
    uint32_t m_id = 0;
    CQelStringW m_name = u"Graphic";
};

// Writes an element that no other part of a graphic frame produces, so its presence proves that
// this saver was called.
class TestGraphicSaver final : public GraphicSaver
{
public:
    // Receives the a:graphicData element and adds to it; the form and the context are not used.
    bool Save(CSDObject* graphicData, Form&, PictureExportContext*) override
    {
        return graphicData->AddChild(El::a_tbl) != nullptr;
    }
};

} // namespace

TEST_F(ShapeSaverTest, GraphicFramesNeedASaverForTheirGraphic)
{
    // Ownership moves inwards out: the graphic is adopted into a shared pointer, which the frame
    // gets, and the frame is then adopted in turn.
    const SharePtr<Form> frame = SharePtr<Form>::Adopt(
        GraphicFrame::CreateGraphicFrame(SharePtr<Form>::Adopt(std::make_unique<TestGraphic>())));
    frame->SetId(6);

    // Without a saver for the uri: the non-visual part and the placement.
    ElementPtr unsaved = Make(El::p_graphicFrame);
    // False does not mean that the element was left alone: what could be written before the
    // missing saver was noticed stays in it. A caller that wants all or nothing has to discard the
    // element itself. This half must run before the registration below.
    EXPECT_FALSE(GraphicFrameSaver(frame).Save(unsaved.get(), nullptr));
    EXPECT_EQ(ChildNames(unsaved.get()), "nvGraphicFramePr xfrm");
    EXPECT_EQ(Attr(unsaved->GetFirstChild(El::p_xfrm)->GetFirstChild(El::a_ext), At::cx), "300");

    // The map is a single instance shared by the whole process, and the key has to equal the
    // graphic's uri exactly for the frame saver to find the entry.
    GraphicSaverMap::Instance()->Register(
        u"urn:test:graphic", SharePtr<GraphicSaver>::Adopt(std::make_unique<TestGraphicSaver>()));
    ElementPtr saved = Make(El::p_graphicFrame);
    EXPECT_TRUE(GraphicFrameSaver(frame).Save(saved.get(), nullptr));
    // The graphic element appears only now, after the same two parts as before.
    EXPECT_EQ(ChildNames(saved.get()), "nvGraphicFramePr xfrm graphic");
    const CSDObject* data = saved->GetFirstChild(El::a_graphic)->GetFirstChild(El::a_graphicData);
    EXPECT_EQ(Attr(data, At::uri), "urn:test:graphic");
    EXPECT_EQ(ChildNames(data), "tbl");
    // This is the id set on the frame, not the 0 that the graphic starts with.
    EXPECT_EQ(Attr(saved->GetFirstChild(El::p_nvGraphicFramePr)->GetFirstChild(El::p_cNvPr), At::id), "6");
    // Puts an empty pointer in place of the saver, so that the test leaves none behind for this
    // uri. The checks above are EXPECTs, so a failed one does not skip this step.
    GraphicSaverMap::Instance()->Register(u"urn:test:graphic", {});
}

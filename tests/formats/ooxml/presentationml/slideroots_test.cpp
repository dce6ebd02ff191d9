// The slide roots and their common slide data read a package's masters,
// layouts, slides and notes into the document and write them back: names,
// flags, colour maps, header and footer, master text styles, layout ids and
// shape trees, through the import and export drivers.
#include "document/pages/document.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/pages/slidetransition.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/presentationml/commonslidedata.h"
#include "formats/ooxml/presentationml/presentationelement.h"
#include "formats/ooxml/presentationml/slideroots.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/core/colormap.h"
#include "shape/form/connection.h"
#include "shape/form/forms.h"
#include "shape/form/holders.h"
#include "shape/style/theme.h"
#include "tests/formats/ooxml/package/testdeck.h"
#include "tests/formats/ooxml/package/testreaders.h"
#include "tests/formats/testelements.h"
#include "tests/formats/testengine.h"

#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

// Builds a small two-slide deck as XML strings, zips it into a temporary directory and takes it
// through import, export and a second import, checking both the document model and the written
// XML. The fixture hooks its own background reader and shape tree writer into the shared element
// tables, so the order of reading and the data handed to the writer become visible. Later tests
// skip the package and call readers, exporters and id functions directly on parsed or fresh
// elements. The string below leaves p:spTree open, so its users append shapes and then the closing
// tag.
const std::string kTreeHead =
    "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr/>";

// Gives a square with sides of 914400 EMU, one inch, at a height of one inch and at the given x.
// The id matters beyond being unique, because connectors name their ends by it. The name goes into
// the XML unescaped, so it must not hold quotes or markup characters.
std::string Rect(int id, const std::string& name, int x)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
           "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + std::to_string(x) +
           "\" y=\"914400\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\">"
           "<a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></p:spPr></p:sp>";
}

// Attribute text for the inside of a colour map tag. It differs from kDarkMap just in the first
// four slots, where light and dark are swapped, and that is enough for the maps of slide 1 and the
// master to compare unequal.
const std::string kClrMap = "bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                            "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
                            "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"";
// Backgrounds on the dark colours.
const std::string kDarkMap =
    "bg1=\"dk1\" tx1=\"lt1\" bg2=\"dk2\" tx2=\"lt2\" accent1=\"accent1\" "
    "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
    "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"";

// The attributes follow the namespaces directly, so a non-empty string must start with a space of
// its own. The body is inserted as it stands and has to be well-formed.
std::string SlideRootsRoot(const char* kind, const std::string& attributes, const std::string& body)
{
    return std::string(kXmlDecl) + "<p:" + kind + " " + kPmlNamespaces + attributes + ">" + body +
           "</p:" + kind + ">";
}

// Two slides on one master with two layouts. The master holds its colour map
// and text styles after p:cSld; slide 1 has an own colour map, flags and a
// connector bound to a rectangle; slide 2 follows its master's map.
std::vector<Entry> SlideRootsDeck()
{
    // The base entries supply what is not set below, such as the XML of slide 2 and the
    // relationship rId1 that the master's first layout entry uses.
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 2);
    const char* master = "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml";
    const char* layout = "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml";
    const char* slide = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
    // The schema wants p:clrMap right after p:cSld, but here it comes last. A reader that took the
    // children in document order would reach the shapes before the map and the text styles, and
    // both flags of the fixture would stay false.
    AddPart(entries, "ppt/slideMasters/slideMaster1.xml", master,
            SlideRootsRoot(
                "sldMaster", " preserve=\"1\"",
                "<p:cSld name=\"Not the master's\"><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/>"
                "</p:bgRef></p:bg>" +
                    kTreeHead + Rect(2, "Master box", 0) +
                    "</p:spTree></p:cSld>"
                    "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483700\" r:id=\"rId1\"/>"
                    "<p:sldLayoutId id=\"2147483701\" r:id=\"rId3\"/></p:sldLayoutIdLst>"
                    "<p:transition/><p:timing/><p:hf/>"
                    "<p:txStyles><p:titleStyle><a:lvl1pPr/></p:titleStyle><p:bodyStyle><a:lvl1pPr/>"
                    "<a:lvl2pPr/></p:bodyStyle><p:otherStyle><a:defPPr/></p:otherStyle></p:txStyles>"
                    "<p:clrMap " +
                    kClrMap + "/>"));
    // Target of the second p:sldLayoutId in the master above, which names rId3. Without it that
    // entry would point to no layout.
    AddRelationship(entries, "ppt/slideMasters/slideMaster1.xml", "rId3", "slideLayout",
                    "../slideLayouts/slideLayout2.xml");
    // matchingName and the p:cSld name differ on purpose, so that the test can tell which one
    // wins. p:hf turns off two switches and leaves two out, to show that absent ones count as on.
    AddPart(entries, "ppt/slideLayouts/slideLayout1.xml", layout,
            SlideRootsRoot("sldLayout",
                           " matchingName=\"A\" type=\"picTx\" showMasterSp=\"0\" userDrawn=\"1\"",
                           "<p:cSld name=\"B\">" + kTreeHead +
                               "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/>"
                               "</p:clrMapOvr><p:hf hdr=\"0\" dt=\"0\"/>"));
    // The type is no value of the schema's enumeration, and there is neither a matchingName nor a
    // p:hf, so this layout covers the fallbacks.
    AddPart(entries, "ppt/slideLayouts/slideLayout2.xml", layout,
            SlideRootsRoot("sldLayout", " type=\"bogus\"",
                           "<p:cSld name=\"Only\">" + kTreeHead +
                               "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"));
    // The way back from the layout to its master; the other direction is the rId3 relationship
    // added above.
    AddRelationship(entries, "ppt/slideLayouts/slideLayout2.xml", "rId1", "slideMaster",
                    "../slideMasters/slideMaster1.xml");
    // The line fits the two squares: Left ends at x 914400, Right starts at 2743200, and the width
    // of 1828800 fills the gap. Its y of 1371600 is the middle of squares that start at 914400 and
    // are 914400 high. The choice and the fallback hold different transitions, so the result shows
    // which branch was read.
    AddPart(entries, "ppt/slides/slide1.xml", slide,
            SlideRootsRoot(
                "sld",
                " show=\"0\" showMasterSp=\"0\" "
                "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                "xmlns:zp=\"urn:pellimore-viewer:ooxml:2010:main\"",
                "<p:cSld name=\"First\">" + kTreeHead + Rect(3, "Left", 0) + Rect(4, "Right", 2743200) +
                    "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"5\" name=\"Link\"/><p:cNvCxnSpPr>"
                    "<a:stCxn id=\"3\" idx=\"3\"/><a:endCxn id=\"4\" idx=\"1\"/></p:cNvCxnSpPr><p:nvPr/>"
                    "</p:nvCxnSpPr><p:spPr><a:xfrm><a:off x=\"914400\" y=\"1371600\"/><a:ext cx=\"1828800\" "
                    "cy=\"0\"/></a:xfrm><a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom></p:spPr></p:cxnSp>"
                    "</p:spTree></p:cSld><p:clrMapOvr><a:overrideClrMapping " +
                    kDarkMap +
                    "/></p:clrMapOvr><mc:AlternateContent><mc:Choice Requires=\"zp\"><p:transition "
                    "spd=\"slow\"><zp:qelExtTransition type=\"vortex\" attr=\"u\"/></p:transition>"
                    "</mc:Choice><mc:Fallback><p:transition spd=\"slow\"><p:fade/></p:transition>"
                    "</mc:Fallback></mc:AlternateContent>"));
    // The base entries tie slide 2 to the first layout. Moving it to the second one lets the test
    // tell a resolved relationship from a default to the first layout.
    ReplaceInEntry(entries, "ppt/slides/_rels/slide2.xml.rels", "slideLayout1.xml", "slideLayout2.xml");
    return entries;
}

std::string SlideRootsUtf8(const CQelStringW& text)
{
    return QelUtf16ToUtf8(text.GetString());
}

// Shared setup for the tests that need readers and writers in place. Members are constructed
// before the constructor body runs, so m_readers already exists when the slide root functions are
// registered.
class SlideRootsTest : public ::testing::Test
{
protected:
    SlideRootsTest()
    {
        // Registration comes first, so that the two assignments further down replace whatever the
        // tables hold in those slots by then.
        RegisterSlideRootReaders(GetPartElementReaders());
        RegisterSlideRootWriters(GetPartElementWriters());
        // The background reader sees what the master had when its shapes
        // were read: the colour map and text styles come first.
        GetPartElementReaders().background = [this](OOXMLElement*, CPartBase& part, CZorBaseSlide& page) {
            // The check on the part kind is what makes the static_cast below valid, since the same
            // callback is also used for pages that are not masters. It captures the fixture by
            // pointer and so must not be called once the fixture is gone.
            if (part.GetKind() == PartKindSlideMaster) {
                masterMapBeforeShapes = page.GetOwnColorMap() != nullptr;
                auto& master = static_cast<CZorSlideMaster&>(page);
                masterStylesBeforeShapes = master.GetTextStyles() && master.GetTextStyles()->body.Get();
            }
            // 1 reports success. A reader that returns 0 in this place raises the part's load
            // status, which FailedChildrenRaiseThePartStatusAndKeepTheRest makes use of.
            return 1;
        };
        // A shape tree writer that writes the rectangles' names only, enough
        // to show what the common slide data hands it.
        GetPartElementWriters().shapeTree = [](OOXMLElement* tree, CCommonSlidePartBase&,
                                               CZorBaseSlide& page) {
            const Qel::Shape::Forms& forms = page.GetContent().GetForms();
            for (int i = 0; i < forms.GetCount(); ++i) {
                IZorShape* shape = AsZorShape(forms.GetAt(i).Get());
                if (!shape) continue;
                // Connectors go out as p:sp as well: slide 1, with two rectangles and one
                // connector, yields three p:sp elements. The form count therefore survives a save,
                // but the binding of the connector does not.
                OOXMLElement* nv = tree->AddChild(El::p_sp)->SetChild(El::p_nvSpPr);
                OOXMLElement* drawing = nv->SetChild(El::p_cNvPr);
                drawing->SetUInt(At::id, shape->GetId());
                drawing->SetString(At::name, shape->GetName().GetString());
                nv->SetChild(El::p_cNvSpPr);
                nv->SetChild(El::p_nvPr);
                // The parent of nv is the p:sp, so p:spPr becomes a sibling of p:nvSpPr and not
                // its child.
                nv->GetParent()->SetChild(El::p_spPr);
            }
            return 1;
        };
    }

    // Writes the entries to a zip and imports it. A test that opens a second package passes
    // another name, so that the first file stays untouched. The zip check is an EXPECT because
    // gtest's ASSERT macros need a function that returns void.
    bool Open(const std::vector<Entry>& entries, CZorDocument& document,
              const std::string& name = "deck.pptx")
    {
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(OOXMLTest::WriteZip(path, entries));
        return ImportPresentationPackage(QelUtf8ToUtf16(path).c_str(), &document, &m_engine);
    }
    // Exports the document and reads the resulting zip back into written. The reading is tried
    // even when the export fails, and the caller gets the export's result, so a test should assert
    // on it before it looks at the entries.
    bool Save(CZorDocument& document, const std::string& name, std::vector<Entry>& written)
    {
        // Every page is read, so that every page is written by the exporters.
        PresentationModel& presentation = *document.GetPresentation();
        for (UINT i = 0; i < presentation.GetSlides().GetCount(); ++i)
            presentation.GetSlides().GetAt(i)->EnsureLoaded();
        const std::string path = m_dir.File(name);
        const bool saved = WritePresentationPackage(&document, QelUtf8ToUtf16(path).c_str(),
                                                    kExportPresentation, false, 0.0f, &m_engine);
        EXPECT_TRUE(OOXMLTest::ReadZip(path, written));
        return saved;
    }

    OOXMLTest::TempDir m_dir;
    TestEngine m_engine;
    // Names put into its failing set make the reader of that name fail, as the master text style
    // check does with textListStyle.
    TestReaders m_readers;
    // Both flags start as false and are set just by the background reader, so a master whose
    // background is never read fails the test too.
    bool masterMapBeforeShapes = false;
    bool masterStylesBeforeShapes = false;
};

// The first master, which is the sole one in this deck. Nothing is loaded here, as the master's
// content is already checked right after the import. The reference points into the document and
// must not outlive it.
CZorSlideMaster& MasterOf(CZorDocument& document)
{
    return *document.GetPresentation()->GetMasters().GetAt(0);
}

// Slides are read on demand, so the page is loaded before it is handed out; its fields would
// otherwise be checked too early. The index counts from 0, so slide1.xml is 0, and it is not
// checked against the count.
CZorSlidePage& SlideOf(CZorDocument& document, UINT index)
{
    CZorSlidePage& page = *document.GetPresentation()->GetSlides().GetAt(index);
    page.EnsureLoaded();
    return page;
}

} // namespace

TEST_F(SlideRootsTest, MastersLayoutsAndSlidesComeInWithTheirRootAndCommonData)
{
    CZorDocumentPtr document = CreateDocument();
    ASSERT_TRUE(Open(SlideRootsDeck(), *document));
    CZorSlideMaster& master = MasterOf(*document);

    // Master: colour map and text styles read before the shapes, wherever
    // they stand; the p:cSld name is not the master's; p:hf without
    // attributes shows all four.
    EXPECT_TRUE(masterMapBeforeShapes);
    EXPECT_TRUE(masterStylesBeforeShapes);
    EXPECT_EQ(master.preserve, 1);
    EXPECT_NE(SlideRootsUtf8(master.GetName()), "Not the master's");
    ASSERT_NE(master.GetOwnColorMap(), nullptr);
    ASSERT_NE(master.GetTextStyles(), nullptr);
    EXPECT_TRUE(master.GetTextStyles()->title.Get() && master.GetTextStyles()->body.Get() &&
                master.GetTextStyles()->other.Get());
    ASSERT_NE(master.GetOwnHeaderFooter(), nullptr);
    EXPECT_EQ(*master.GetOwnHeaderFooter(), (HeaderFooterSettings{1, 1, 1, 1}));
    ASSERT_EQ(master.GetContent().GetForms().GetCount(), 1);
    // A master's transition is kept (its slides' default).
    EXPECT_NE(master.GetTransition(), nullptr);
    ASSERT_EQ(master.GetLayouts().GetCount(), 2u);
    // The order follows p:sldLayoutIdLst: rId1 with its id first, then rId3.
    EXPECT_EQ(master.GetLayouts().GetAt(0)->listId, 2147483700u);
    EXPECT_EQ(master.GetLayouts().GetAt(1)->listId, 2147483701u);

    // Layouts: one effective name; the type by its position, 0 outside the
    // enumeration; switches as read, absent ones on.
    CZorSlideLayout& first = *master.GetLayouts().GetAt(0);
    CZorSlideLayout& second = *master.GetLayouts().GetAt(1);
    first.EnsureLoaded();
    second.EnsureLoaded();
    // The p:cSld name wins over matchingName, which was A.
    EXPECT_EQ(SlideRootsUtf8(first.GetName()), "B");
    // picTx is the last value of the schema's layout types, at position 35 counted from 0.
    EXPECT_EQ(first.layoutType, 35);
    EXPECT_EQ(first.ruzuMasterShapes, 0);
    EXPECT_EQ(first.ruzuMasterAnimations, 1);
    EXPECT_EQ(first.userDrawn, 1);
    ASSERT_NE(first.GetOwnHeaderFooter(), nullptr);
    // The deck sets hdr and dt to 0, which are the first and third fields here; the two attributes
    // left out come in as 1.
    EXPECT_EQ(*first.GetOwnHeaderFooter(), (HeaderFooterSettings{0, 1, 0, 1}));
    EXPECT_EQ(first.GetOwnColorMap(), nullptr);
    EXPECT_EQ(SlideRootsUtf8(second.GetName()), "Only");
    EXPECT_EQ(second.layoutType, 0);
    // No p:hf at all gives no settings object, unlike an empty p:hf, which gives one with all four
    // switches on.
    EXPECT_EQ(second.GetOwnHeaderFooter(), nullptr);

    // Slides: flags, name, own colour map or the master's, shapes with the
    // connector bound to the rectangles it names.
    CZorSlidePage& one = SlideOf(*document, 0);
    CZorSlidePage& two = SlideOf(*document, 1);
    EXPECT_EQ(one.ruzu, 0);
    EXPECT_EQ(one.ruzuMasterShapes, 0);
    EXPECT_EQ(one.ruzuMasterAnimations, 1);
    EXPECT_EQ(SlideRootsUtf8(one.GetName()), "First");
    ASSERT_NE(one.GetOwnColorMap(), nullptr);
    EXPECT_NE(*one.GetOwnColorMap(), *master.GetOwnColorMap());
    EXPECT_EQ(two.GetOwnColorMap(), nullptr);
    // Compares the objects and not their values: a slide without a map of its own hands out the
    // very map of its master.
    EXPECT_EQ(two.GetColorMap(), master.GetOwnColorMap());
    ASSERT_NE(two.GetLayout(), nullptr);
    EXPECT_EQ(SlideRootsUtf8(two.GetLayout()->GetName()), "Only");
    EXPECT_EQ(two.GetLayout(), &second);
    // The extension transition of the alternate content's choice.
    const auto* transition = dynamic_cast<const Stsa::CNextTransitionInfo*>(one.GetTransition());
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->transitionId, 25);
    EXPECT_EQ(transition->option, 8);
    EXPECT_EQ(transition->durationMs, 3000);
    // The master has a transition, yet slide 2 reports none, so the page does not pass on the
    // master's as its own.
    EXPECT_EQ(two.GetTransition(), nullptr);
    const Qel::Shape::Forms& forms = one.GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 3);
    // The forms keep the order of the shape tree, so the connector is at index 2. Its ends name
    // shape ids 3 and 4, which are the forms at 0 and 1.
    Qel::Shape::Connection* link = Qel::Shape::ConnectionHolder(forms.GetAt(2).Get()).Get();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetStart().GetForm().Get(), forms.GetAt(0).Get());
    EXPECT_EQ(link->GetEnd().GetForm().Get(), forms.GetAt(1).Get());
}

TEST_F(SlideRootsTest, SavedRootsCarryTheModelAndOpenToTheSameModel)
{
    CZorDocumentPtr document = CreateDocument();
    ASSERT_TRUE(Open(SlideRootsDeck(), *document));
    std::vector<Entry> written;
    ASSERT_TRUE(Save(*document, "saved.pptx", written));

    ElementPtr master = Parse(El::p_sldMaster, EntryData(written, "ppt/slideMasters/slideMaster1.xml"));
    ASSERT_TRUE(master);
    // The children come out in schema order although the deck had p:clrMap last. The empty
    // p:timing is not written.
    EXPECT_EQ(ChildNames(master.get()), "cSld clrMap sldLayoutIdLst transition hf txStyles");
    EXPECT_EQ(ChildNames(master->GetFirstChild(El::p_txStyles)), "titleStyle bodyStyle otherStyle");
    EXPECT_EQ(Attr(master.get(), At::preserve), "1");
    // The p:hf that was read had no attributes; the switches are now written out.
    EXPECT_EQ(Attr(master->GetFirstChild(El::p_hf), At::sldNum), "1");

    // Layouts keep the ids they were read with.
    OOXML::CSDObjectList ids;
    master->GetFirstChild(El::p_sldLayoutIdLst)->GetChildren(El::p_sldLayoutId, ids);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0]->GetUInt(At::id), 2147483700u);
    EXPECT_EQ(ids[1]->GetUInt(At::id), 2147483701u);

    // The layout's one name in both places; type as stored; its own p:hf.
    ElementPtr layout = Parse(El::p_sldLayout, EntryData(written, "ppt/slideLayouts/slideLayout1.xml"));
    ASSERT_TRUE(layout);
    EXPECT_EQ(Attr(layout.get(), At::matchingName), "B");
    EXPECT_EQ(Attr(layout->GetFirstChild(El::p_cSld), At::name), "B");
    EXPECT_EQ(Attr(layout.get(), At::type), "picTx");
    EXPECT_EQ(ChildNames(layout.get()), "cSld clrMapOvr hf");
    EXPECT_EQ(ChildNames(layout->GetFirstChild(El::p_clrMapOvr)), "masterClrMapping");
    ElementPtr other = Parse(El::p_sldLayout, EntryData(written, "ppt/slideLayouts/slideLayout2.xml"));
    ASSERT_TRUE(other);
    // The unknown type was read as 0, and position 0 of the enumeration is title, so the text of
    // the attribute changes on a round trip.
    EXPECT_EQ(Attr(other.get(), At::type), "title");
    EXPECT_EQ(Attr(other.get(), At::matchingName), "Only");
    EXPECT_EQ(ChildNames(other.get()), "cSld clrMapOvr");

    // The slide: flags, name, its shapes handed to the tree writer, its own map.
    ElementPtr slide = Parse(El::p_sld, EntryData(written, "ppt/slides/slide1.xml"));
    ASSERT_TRUE(slide);
    EXPECT_EQ(Attr(slide.get(), At::show), "0");
    EXPECT_EQ(Attr(slide.get(), At::showMasterSp), "0");
    OOXMLElement* cSld = slide->GetFirstChild(El::p_cSld);
    EXPECT_EQ(Attr(cSld, At::name), "First");
    EXPECT_EQ(ChildNames(cSld), "spTree");
    EXPECT_EQ(ChildNames(cSld->GetFirstChild(El::p_spTree)), "nvGrpSpPr grpSpPr sp sp sp");
    OOXMLElement* map = slide->GetFirstChild(El::p_clrMapOvr)->GetFirstChild(El::a_overrideClrMapping);
    ASSERT_NE(map, nullptr);
    // From the slide's own map; the master's would give lt1.
    EXPECT_EQ(Attr(map, At::bg1), "dk1");
    EXPECT_EQ(Attr(map, At::folHlink), "folHlink");

    // Opened again: the same roots.
    CZorDocumentPtr again = CreateDocument();
    ASSERT_TRUE(Open(written, *again, "again.pptx"));
    CZorSlideMaster& m1 = MasterOf(*document);
    CZorSlideMaster& m2 = MasterOf(*again);
    // Two documents hold two map objects, so the values are compared, not the pointers.
    EXPECT_EQ(*m2.GetOwnColorMap(), *m1.GetOwnColorMap());
    EXPECT_EQ(*m2.GetOwnHeaderFooter(), *m1.GetOwnHeaderFooter());
    ASSERT_EQ(m2.GetLayouts().GetCount(), 2u);
    for (UINT i = 0; i < 2; ++i) {
        CZorSlideLayout& a = *m1.GetLayouts().GetAt(i);
        CZorSlideLayout& b = *m2.GetLayouts().GetAt(i);
        b.EnsureLoaded();
        EXPECT_EQ(SlideRootsUtf8(b.GetName()), SlideRootsUtf8(a.GetName())) << i;
        EXPECT_EQ(b.layoutType, a.layoutType) << i;
        EXPECT_EQ(b.ruzuMasterShapes, a.ruzuMasterShapes) << i;
        EXPECT_EQ(b.userDrawn, a.userDrawn) << i;
        EXPECT_EQ(b.GetOwnHeaderFooter() != nullptr, a.GetOwnHeaderFooter() != nullptr) << i;
    }
    for (UINT i = 0; i < 2; ++i) {
        CZorSlidePage& a = SlideOf(*document, i);
        CZorSlidePage& b = SlideOf(*again, i);
        EXPECT_EQ(SlideRootsUtf8(b.GetName()), SlideRootsUtf8(a.GetName())) << i;
        EXPECT_EQ(b.ruzu, a.ruzu) << i;
        EXPECT_EQ(b.ruzuMasterShapes, a.ruzuMasterShapes) << i;
        // An ASSERT, because the comparison further down reads through b's map whenever a has one.
        // The transition check below is one for the same reason.
        ASSERT_EQ(b.GetOwnColorMap() != nullptr, a.GetOwnColorMap() != nullptr) << i;
        EXPECT_FALSE(b.HasLoadFailed()) << i;
        // For slide 1 this is 3 on both sides, since the test's tree writer turns the connector
        // into a p:sp.
        EXPECT_EQ(b.GetContent().GetForms().GetCount(), a.GetContent().GetForms().GetCount()) << i;
        ASSERT_EQ(b.GetTransition() != nullptr, a.GetTransition() != nullptr) << i;
        if (a.GetTransition()) {
            const auto& ta = static_cast<const Stsa::CNextTransitionInfo&>(*a.GetTransition());
            const auto& tb = static_cast<const Stsa::CNextTransitionInfo&>(*b.GetTransition());
            EXPECT_EQ(tb.transitionId, ta.transitionId);
            EXPECT_EQ(tb.option, ta.option);
            EXPECT_EQ(tb.durationMs, ta.durationMs);
        }
        if (a.GetOwnColorMap()) {
            EXPECT_EQ(*b.GetOwnColorMap(), *a.GetOwnColorMap()) << i;
        }
    }

    // A second save writes the same ids again; a layout made here (without
    // an id of its own) gets one above every id kept.
    std::vector<Entry> second;
    ASSERT_TRUE(Save(*again, "second.pptx", second));
    ElementPtr master2 = Parse(El::p_sldMaster, EntryData(second, "ppt/slideMasters/slideMaster1.xml"));
    ASSERT_TRUE(master2);
    EXPECT_EQ(master2->GetFirstChild(El::p_sldLayoutIdLst)->GetFirstChild(El::p_sldLayoutId)->GetUInt(At::id),
              2147483700u);
    // 0 stands for a layout that has no id yet.
    MasterOf(*again).GetLayouts().GetAt(1)->listId = 0;
    // One below 2147483648, where the ids of masters and layouts begin, so this id is not kept and
    // the plan has to assign a new one.
    MasterOf(*again).GetLayouts().GetAt(0)->listId = 2147483647u; // a slide's range, not a layout's
    const std::map<const CZorBaseSlide*, ULONG> plan = MasterAndLayoutIds(*again->GetPresentation());
    const ULONG masterId = plan.at(&MasterOf(*again));
    EXPECT_GE(masterId, 2147483648u);
    // With neither layout id usable, the numbers run on from the master's: a master at 2147483700
    // would give 2147483701 and 2147483702, in list order.
    EXPECT_EQ(plan.at(MasterOf(*again).GetLayouts().GetAt(0).Get()), masterId + 1);
    EXPECT_EQ(plan.at(MasterOf(*again).GetLayouts().GetAt(1).Get()), masterId + 2);
}

TEST_F(SlideRootsTest, FailedChildrenRaiseThePartStatusAndKeepTheRest)
{
    // A background that cannot be read: the part's status is 2, the name
    // and the shapes stay.
    GetPartElementReaders().background = [](OOXMLElement*, CPartBase&, CZorBaseSlide&) { return 0; };
    CZorDocumentPtr document = CreateDocument();
    document->SetPresentation(std::make_unique<PresentationModel>());
    CSlidePart part;
    part.CreatePage(document.get());
    ElementPtr root = Parse(El::p_sld, "<p:sld><p:cSld name=\"Kept\"><p:bg><p:bgRef idx=\"1001\">"
                                       "<a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>" +
                                           kTreeHead + Rect(2, "Box", 0) + "</p:spTree></p:cSld></p:sld>");
    ASSERT_TRUE(root);
    // The reader runs on the parsed root without a package. The part needs its page beforehand,
    // which CreatePage made above, because the name and shapes are stored there.
    GetPartElementReaders().slide(root.get(), part);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadPartFailed);
    EXPECT_EQ(SlideRootsUtf8(part.GetPage()->GetName()), "Kept");
    EXPECT_EQ(part.GetPage()->GetContent().GetForms().GetCount(), 1);

    // Master text styles that cannot be read: status 2, and the record (with
    // what could be read) still replaces the master's.
    m_readers.failing.insert("textListStyle");
    // A fresh part starts with its own load status, so the failure of the slide above cannot hide
    // in this result.
    CSlideMasterPart masterPart;
    masterPart.CreatePage(Qel::Memory::SharePtr<Qel::Shape::Theme>());
    ElementPtr master = Parse(El::p_sldMaster, "<p:sldMaster><p:cSld>" + kTreeHead +
                                                   "</p:spTree></p:cSld><p:txStyles><p:titleStyle/>"
                                                   "</p:txStyles></p:sldMaster>");
    ASSERT_TRUE(master);
    // Here the failure shows twice, in the return value and in the load status.
    EXPECT_EQ(GetPartElementReaders().slideMaster(master.get(), masterPart), 0);
    EXPECT_EQ(masterPart.GetLoadStatus(), PartLoadPartFailed);
    ASSERT_NE(masterPart.GetPageRef()->GetTextStyles(), nullptr);
    // The record was put in place, but the style whose reader failed stays null. Code that uses
    // the text styles has to check each one.
    EXPECT_EQ(masterPart.GetPageRef()->GetTextStyles()->title.Get(), nullptr);

    // p:cSld given a page other than its part's: the shapes are not read.
    CSlidePart other;
    other.CreatePage(document.get());
    ElementPtr cSld =
        Parse(El::p_cSld, "<p:cSld name=\"X\">" + kTreeHead + Rect(2, "Box", 0) + "</p:spTree></p:cSld>");
    CZorSlidePage stray(nullptr);
    // Returns 1 even though the shapes were skipped. The mismatch shows up just in the part's load
    // status, so a caller cannot rely on the return value alone.
    EXPECT_EQ(ImportCommonSlideData(cSld.get(), other, stray), 1);
    EXPECT_EQ(other.GetLoadStatus(), PartLoadPartFailed);
    EXPECT_EQ(stray.GetContent().GetForms().GetCount(), 0);
}

TEST(CommonSlideData, PagesWithoutOwnDataWriteTheSchemaMinimum)
{
    // No background, no own map, no own header/footer: p:cSld holds the
    // name and the tree only; p:clrMapOvr the master's mapping; no p:clrMap,
    // and p:hf (when asked) all four switches.
    CZorSlidePage page(nullptr);
    page.SetName(u"Plain");
    CSlidePart part;
    ElementPtr root = Make(El::p_sld);
    EXPECT_EQ(ExportCommonSlideData(root.get(), part, page), 1);
    ExportColorMapOverride(root.get(), page);
    // Adds nothing for a page without its own map, which is why the expected children below end
    // with p:clrMapOvr.
    ExportColorMap(root.get(), page);
    EXPECT_EQ(ChildNames(root.get()), "cSld clrMapOvr");
    EXPECT_EQ(Attr(root->GetFirstChild(El::p_cSld), At::name), "Plain");
    EXPECT_EQ(ChildNames(root->GetFirstChild(El::p_cSld)), "spTree");
    EXPECT_EQ(ChildNames(root->GetFirstChild(El::p_clrMapOvr)), "masterClrMapping");

    ElementPtr hf = Parse(El::p_sldLayout, "<p:sldLayout><p:hf/></p:sldLayout>");
    CZorSlidePage target(nullptr);
    // The part never got a page, and the settings still arrive, because they are stored in the
    // page passed in. ImportCommonSlideData is stricter and wants the part's own page for the
    // shapes.
    EXPECT_EQ(ImportHeaderFooter(hf->GetFirstChild(El::p_hf), part, target), 1);
    ASSERT_NE(target.GetOwnHeaderFooter(), nullptr);
    EXPECT_EQ(*target.GetOwnHeaderFooter(), (HeaderFooterSettings{1, 1, 1, 1}));
}

TEST(SlideRoots, LayoutTypesOutsideTheEnumerationAreZeroAndIdsNeverRepeat)
{
    // Pairs of a position and the type expected for it. Valid positions run from 0 to 35, so -1
    // and 36 are the nearest ones outside. Since 0 is also the valid first type, a result of 0
    // does not tell a bad position from title.
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {31, 31}, {35, 35}, {36, 0}, {1000, 0}};
    for (const auto& [position, type] : cases)
        EXPECT_EQ(LayoutTypeOfPosition(position), type) << position;
    const ULONG first = NextMasterOrLayoutId();
    // A lower bound and not a fixed number, because the function counts on from call to call and
    // earlier calls in the same process may have drawn ids already. The next check therefore
    // compares with first.
    EXPECT_GE(first, 2147483649u);
    EXPECT_EQ(NextMasterOrLayoutId(), first + 1);
}

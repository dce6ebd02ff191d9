// Parts kept as the file had them: a related part that cannot be read is
// left out with its relationship (never written back empty), and ids that
// change are renamed only where the XML names a relationship.
#include "formats/ooxml/drawingml/keptparts.h"

#include "formats/ooxml/drawingml/shape/keptelements.h"

#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "tests/formats/packagefixtures.h"

#include <gtest/gtest.h>

using namespace FormatsTest;

namespace {

// Ends in a slash so that a test appends only the last segment of a relationship type: kTypes +
// "image" gives the full type of a picture.
constexpr const char* kTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A minimal package whose root relates ppt/chart.xml. The chart has three relationships: rId1 to a
// part of 5 bytes, rId2 to one of 4096 bytes, and rId3 to an external target that has no part in
// the package. The sizes matter to the first test, which sets its cap between them. The sharing
// test uses the same entries as a base and adds pages to them.
std::vector<Entry> PartWithRelatedParts()
{
    // Left open on purpose: each user appends its own relationships and the closing tag.
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    return {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
         "Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
         "Extension=\"xml\" "
         "ContentType=\"application/xml\"/><Default Extension=\"bin\" "
         "ContentType=\"application/octet-stream\"/>"
         "</Types>"},
        {"_rels/.rels", rels + "<Relationship Id=\"rId1\" Type=\"" + kTypes +
                            "officeDocument\" Target=\"ppt/chart.xml\"/>" + "</Relationships>"},
        {"ppt/chart.xml", "<chart/>"},
        {"ppt/_rels/chart.xml.rels",
         rels + "<Relationship Id=\"rId1\" Type=\"" + kTypes + "package\" Target=\"small.bin\"/>" +
             "<Relationship Id=\"rId2\" Type=\"" + kTypes + "package\" Target=\"big.bin\"/>" +
             "<Relationship Id=\"rId3\" Type=\"" + kTypes + "hyperlink\" Target=\"https://example.org/\" " +
             "TargetMode=\"External\"/></Relationships>"},
        {"ppt/small.bin", "small"},
        {"ppt/big.bin", std::string(4096, 'x')},
    };
}

} // namespace

// Reads one chart part through both KeepRelatedParts and KeepRelations, and expects the same two
// survivors from each.
TEST(KeptParts, ARelatedPartThatCannotBeReadIsLeftOutWithItsRelationship)
{
    TempDir dir;
    const std::string path = dir.File("parts.zip");
    ASSERT_TRUE(OOXMLTest::WriteZip(path, PartWithRelatedParts()));
    OOXML::COOXMLPackage package;
    ASSERT_EQ(package.OpenUtf8(path), S_OK);
    // Over the size cap from now on: the big part can no longer be read.
    OOXML::COOXMLPackageLimits limits = package.GetLimits();
    // 1024 lies between the 5 bytes of small.bin and the 4096 of big.bin, so just one related part
    // goes over the cap. It is lowered only after OpenUtf8, because the package itself has to
    // open; the test counts on related parts being read later, when they are kept.
    limits.maxPartSize = 1024;
    package.SetLimits(limits);
    OOXML::COOXMLPart* chart = package.GetPartUtf8("/ppt/chart.xml");
    ASSERT_NE(chart, nullptr);

    const std::vector<ChartRelatedPart> kept = KeepRelatedParts(chart);
    // Three relationships less the unreadable rId2. This has to be an ASSERT, as the lines below
    // index the vector.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept[0].relationshipId == CQelStringW(u"rId1"));
    EXPECT_EQ(std::string(kept[0].bytes.begin(), kept[0].bytes.end()), "small");
    // The survivors stay in file order and close the gap, so rId3 moves up to index 1. Its target
    // is external: there is no part to take a content type from.
    EXPECT_TRUE(kept[1].relationshipId == CQelStringW(u"rId3"));
    EXPECT_TRUE(kept[1].contentType.IsEmpty());

    const std::vector<KeptRelation> relations = KeepRelations(chart, nullptr);
    ASSERT_EQ(relations.size(), 2u);
    // The bytes are held through a pointer here, so it is checked before the next line follows it.
    ASSERT_NE(relations[0].bytes, nullptr);
    EXPECT_EQ(*relations[0].bytes, "small");
    EXPECT_TRUE(relations[1].external);
}

// An id counts by the namespace its attribute is bound to, not by a usual prefix or by a value
// that looks like an id.
TEST(KeptParts, IdsAreRenamedOnlyInAttributesOfTheRelationshipNamespace)
{
    // The value rId1 stands in four places: rel:id, name, relId and the text of c:v. Only rel:id
    // is in the relationship namespace. The prefix is rel rather than the common r, so matching on
    // a fixed prefix would fail, and relId has no colon, so it is a plain attribute despite its
    // first letters.
    std::string xml = "<c:chartSpace xmlns:c=\"urn:chart\" "
                      "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships\"><c:externalData rel:id=\"rId1\"/><c:title name=\"rId1\" "
                      "relId=\"rId1\"/><c:v>rId1</c:v>"
                      "<c:pic rel:embed=\"rId2\"/></c:chartSpace>";
    // The pairs overlap: the new id of the second is the old id of the first. Replacing rId2
    // throughout and then rId1 would carry rel:embed on to rId7.
    RenameRelationshipIds(xml, {{"rId1", "rId7"}, {"rId2", "rId1"}});
    EXPECT_NE(xml.find("<c:externalData rel:id=\"rId7\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<c:title name=\"rId1\" relId=\"rId1\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<c:v>rId1</c:v>"), std::string::npos) << xml;
    // Each value is renamed once: rId2 becomes rId1, not rId7.
    EXPECT_NE(xml.find("<c:pic rel:embed=\"rId1\"/>"), std::string::npos) << xml;

    // Without the namespace nothing is an id.
    std::string plain = "<x a:id=\"rId1\" xmlns:a=\"urn:other\"/>";
    // The prefix is declared after the attribute that uses it, which XML allows, so a prefix can
    // be judged only from the whole start tag.
    RenameRelationshipIds(plain, {{"rId1", "rId7"}});
    EXPECT_EQ(plain, "<x a:id=\"rId1\" xmlns:a=\"urn:other\"/>");
}

TEST(KeptParts, PagesKeepingOnePartShareItsBytesAndASaveWritesItOnce)
{
    // Two pages relate one picture without naming it; a third relates a part
    // of another name holding the same bytes.
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // The complete relationships file of a page with a single image relationship.
    const auto relsTo = [&](const std::string& id, const std::string& target) {
        return rels + "<Relationship Id=\"" + id + "\" Type=\"" + kTypes + "image\" Target=\"" + target +
               "\"/></Relationships>";
    };
    const std::string picture(3000, 'p');
    std::vector<Entry> entries = PartWithRelatedParts();
    for (const char* page : {"a", "b", "c"})
        entries.push_back({std::string("ppt/") + page + ".xml", "<page/>"});
    entries.push_back({"ppt/_rels/a.xml.rels", relsTo("rId1", "media/pic.bin")});
    // Page b relates the same part as page a under another id, so the test can tell that bytes are
    // shared while ids stay each page's own.
    entries.push_back({"ppt/_rels/b.xml.rels", relsTo("rId4", "media/pic.bin")});
    entries.push_back({"ppt/_rels/c.xml.rels", relsTo("rId1", "media/copy.bin")});
    entries.push_back({"ppt/media/pic.bin", picture});
    entries.push_back({"ppt/media/copy.bin", picture});
    TempDir dir;
    const std::string path = dir.File("pages.zip");
    ASSERT_TRUE(OOXMLTest::WriteZip(path, entries));
    OOXML::COOXMLPackage package;
    ASSERT_EQ(package.OpenUtf8(path), S_OK);
    // Indexed by page in the order a, b, c; the writing loop below relies on the same order.
    std::vector<std::vector<KeptRelation>> kept;
    for (const char* page : {"/ppt/a.xml", "/ppt/b.xml", "/ppt/c.xml"}) {
        kept.push_back(KeepRelations(package.GetPartUtf8(page), nullptr));
        ASSERT_EQ(kept.back().size(), 1u) << page;
        ASSERT_NE(kept.back()[0].bytes, nullptr) << page;
    }
    EXPECT_EQ(*kept[0][0].bytes, picture);
    // Compares addresses, not contents: equal copies would fail. Pages a and b reach one part,
    // while page c reaches another part with equal bytes, so sharing must go by the bytes and not
    // by the part's name.
    EXPECT_EQ(kept[1][0].bytes.get(), kept[0][0].bytes.get());
    EXPECT_EQ(kept[2][0].bytes.get(), kept[0][0].bytes.get());
    // Other bytes are not shared.
    const std::vector<KeptRelation> other = KeepRelations(package.GetPartUtf8("/ppt/chart.xml"), nullptr);
    ASSERT_FALSE(other.empty());
    EXPECT_NE(other[0].bytes.get(), kept[0][0].bytes.get());

    // Each page written into a new package: the picture once, related by
    // both pages under their ids; the part of the other name stays a part
    // of its own.
    OOXML::COOXMLPackage saved;
    std::vector<OOXML::COOXMLPart*> pages;
    for (const char* page : {"/ppt/a.xml", "/ppt/b.xml", "/ppt/c.xml"})
        pages.push_back(saved.CreatePartUtf8(page, "application/xml"));
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_NE(pages[i], nullptr);
        // The pages are new and have no relationships yet, so rId1 and rId4 are free to be used
        // again.
        EXPECT_TRUE(WriteRelations(pages[i], kept[i]).empty()) << i;
    }
    EXPECT_EQ(pages[0]->GetPartByID(u"rId1"), saved.GetPartUtf8("/ppt/media/pic.bin"));
    EXPECT_EQ(pages[1]->GetPartByID(u"rId4"), saved.GetPartUtf8("/ppt/media/pic.bin"));
    EXPECT_EQ(pages[2]->GetPartByID(u"rId1"), saved.GetPartUtf8("/ppt/media/copy.bin"));
    // Three pages, pic.bin and copy.bin. A second picture written for page b would make it 6.
    EXPECT_EQ(saved.GetPartCount(), 5);
    std::string bytes;
    ASSERT_EQ(saved.GetPartUtf8("/ppt/media/pic.bin")->ReadData(bytes), S_OK);
    EXPECT_EQ(bytes, picture);

    // A part of the picture's name that holds other bytes is left as it is:
    // the picture goes under a new name.
    OOXML::COOXMLPackage clash;
    OOXML::COOXMLPart* page = clash.CreatePartUtf8("/ppt/a.xml", "application/xml");
    // Takes the picture's name and content type, so the bytes alone set the two parts apart. It
    // must exist before WriteRelations runs, or the name would be free.
    OOXML::COOXMLPart* taken = clash.CreatePartUtf8("/ppt/media/pic.bin", kept[0][0].contentType);
    ASSERT_NE(taken, nullptr);
    ASSERT_EQ(taken->SetData("another picture"), S_OK);
    WriteRelations(page, kept[0]);
    OOXML::COOXMLPart* written = page->GetPartByID(u"rId1");
    // The id stays rId1 although the part behind it has another name.
    ASSERT_NE(written, nullptr);
    EXPECT_NE(written, taken);
    ASSERT_EQ(written->ReadData(bytes), S_OK);
    EXPECT_EQ(bytes, picture);
    ASSERT_EQ(taken->ReadData(bytes), S_OK);
    EXPECT_EQ(bytes, "another picture");
}

// A slide's relationships that nothing it models writes back and its markup
// does not name (in an attribute of the relationship namespace or in kept
// extension text) are kept loose; a slide relating only to what the model
// writes keeps none.
TEST(KeptParts, LooseRelationsAreThoseTheMarkupDoesNotName)
{
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const std::string layout =
        std::string("<Relationship Id=\"rId1\" Type=\"") + kTypes + "slideLayout\" Target=\"layout.xml\"/>";
    const std::string picture =
        std::string("<Relationship Id=\"rId2\" Type=\"") + kTypes + "image\" Target=\"pic.bin\"/>";
    // Leaves p:sld and p:cSld open; the loop below adds the case's content and closes both.
    const std::string slideOpen =
        "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld>";
    const std::string namedPicture =
        "<p:bg><p:bgPr><a:blipFill><a:blip r:embed=\"rId2\"/></a:blipFill><a:effectLst/></p:bgPr></p:bg>";
    // Here the id stands in a plain attribute of a foreign element, not in the relationship
    // namespace. In extension text the id alone is enough to count as named.
    const std::string inExtension = "<p:extLst><p:ext uri=\"{0000}\"><x:thing xmlns:x=\"urn:x\" "
                                    "ref=\"rId2\"/></p:ext></p:extLst>";
    const std::string tree = "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
                             "</p:nvGrpSpPr><p:grpSpPr/></p:spTree>";
    // A second picture, which a shape deep in the tree names.
    const std::string picture2 =
        std::string("<Relationship Id=\"rId3\" Type=\"") + kTypes + "image\" Target=\"pic.bin\"/>";
    const std::string treeNaming2 =
        "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
        "<p:grpSpPr/><p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"p\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
        "<p:blipFill><a:blip r:embed=\"rId3\"/></p:blipFill><p:spPr/></p:pic></p:spTree>";
    struct Case
    {
        const char* what;
        // The text of the relationships file, the content of p:cSld, and what follows p:cSld
        // inside p:sld.
        std::string relations, cSld, after;
        // Whether at least one relationship should be kept loose.
        bool loose;
    };
    // With two pictures, one unnamed id is enough: the background names rId2 and leaves rId3
    // loose, the shape names rId3 and leaves rId2 loose. Naming both, even by different means,
    // leaves none.
    const std::vector<Case> cases{
        {"only the layout", layout, tree, "", false},
        {"a picture nothing names", layout + picture, tree, "", true},
        {"a picture the background names", layout + picture, namedPicture + tree, "", false},
        {"a picture extension text names", layout + picture, tree, inExtension, false},
        {"two pictures, the background names one", layout + picture + picture2, namedPicture + tree, "",
         true},
        {"two pictures, a shape names the other", layout + picture + picture2, treeNaming2, "", true},
        {"two pictures, both named", layout + picture + picture2, namedPicture + treeNaming2, "", false},
        {"two pictures, one named in extension text", layout + picture + picture2, treeNaming2, inExtension,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File("slide.zip");
        const std::vector<Entry> entries{
            {"[Content_Types].xml",
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
             "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"bin\" "
             "ContentType=\"application/octet-stream\"/></Types>"},
            {"_rels/.rels", rels + "<Relationship Id=\"rId1\" Type=\"" + kTypes +
                                "officeDocument\" Target=\"ppt/slide.xml\"/></Relationships>"},
            {"ppt/slide.xml", slideOpen + c.cSld + "</p:cSld>" + c.after + "</p:sld>"},
            {"ppt/_rels/slide.xml.rels", rels + c.relations + "</Relationships>"},
            {"ppt/layout.xml", "<layout/>"},
            {"ppt/pic.bin", "picture"},
        };
        ASSERT_TRUE(OOXMLTest::WriteZip(path, entries));
        OOXML::COOXMLPackage package;
        ASSERT_EQ(package.OpenUtf8(path), S_OK);
        OOXML::COOXMLPart* slide = package.GetPartUtf8("/ppt/slide.xml");
        ASSERT_NE(slide, nullptr);
        // Shows that the assembled markup parses, so a slip in a case's XML fails here and not as
        // a wrong result below.
        ASSERT_NE(slide->GetRootElement(), nullptr);
        Qel::Shape::OOXml::KeptElements kept;
        // The list holds the relationship types that the model writes back itself. Each case
        // relates the layout as rId1, which no markup names; without this entry even the first
        // case would come out loose.
        kept.KeepLooseRelations(slide, {OOXML::OOX_RELATIONSHIP_SLIDELAYOUT});
        // Tells only whether something was kept, not which relationship.
        EXPECT_EQ(!kept.IsEmpty(), c.loose);
    }
}

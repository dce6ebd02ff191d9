// Parts kept as the file had them: a related part that cannot be read is
// left out with its relationship (never written back empty), and ids that
// change are renamed only where the XML names a relationship.
#include "formats/ooxml/drawingml/keptparts.h"

#include "ooxml/ooxmlpackage.h"
#include "tests/formats/packagefixtures.h"

#include <gtest/gtest.h>

using namespace FormatsTest;

namespace {

constexpr const char* kTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::vector<Entry> PartWithRelatedParts()
{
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

TEST(KeptParts, ARelatedPartThatCannotBeReadIsLeftOutWithItsRelationship)
{
    TempDir dir;
    const std::string path = dir.File("parts.zip");
    ASSERT_TRUE(OOXMLTest::WriteZip(path, PartWithRelatedParts()));
    OOXML::COOXMLPackage package;
    ASSERT_EQ(package.OpenUtf8(path), S_OK);
    // Over the size cap from now on: the big part can no longer be read.
    OOXML::COOXMLPackageLimits limits = package.GetLimits();
    limits.maxPartSize = 1024;
    package.SetLimits(limits);
    OOXML::COOXMLPart* chart = package.GetPartUtf8("/ppt/chart.xml");
    ASSERT_NE(chart, nullptr);

    const std::vector<ChartRelatedPart> kept = KeepRelatedParts(chart);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept[0].relationshipId == CQelStringW(u"rId1"));
    EXPECT_EQ(std::string(kept[0].bytes.begin(), kept[0].bytes.end()), "small");
    EXPECT_TRUE(kept[1].relationshipId == CQelStringW(u"rId3"));
    EXPECT_TRUE(kept[1].contentType.IsEmpty());

    const std::vector<KeptRelation> relations = KeepRelations(chart, nullptr);
    ASSERT_EQ(relations.size(), 2u);
    EXPECT_EQ(relations[0].bytes, "small");
    EXPECT_TRUE(relations[1].external);
}

TEST(KeptParts, IdsAreRenamedOnlyInAttributesOfTheRelationshipNamespace)
{
    std::string xml = "<c:chartSpace xmlns:c=\"urn:chart\" "
                      "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships\"><c:externalData rel:id=\"rId1\"/><c:title name=\"rId1\" "
                      "relId=\"rId1\"/><c:v>rId1</c:v>"
                      "<c:pic rel:embed=\"rId2\"/></c:chartSpace>";
    RenameRelationshipIds(xml, {{"rId1", "rId7"}, {"rId2", "rId1"}});
    EXPECT_NE(xml.find("<c:externalData rel:id=\"rId7\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<c:title name=\"rId1\" relId=\"rId1\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<c:v>rId1</c:v>"), std::string::npos) << xml;
    // Each value is renamed once: rId2 becomes rId1, not rId7.
    EXPECT_NE(xml.find("<c:pic rel:embed=\"rId1\"/>"), std::string::npos) << xml;

    // Without the namespace nothing is an id.
    std::string plain = "<x a:id=\"rId1\" xmlns:a=\"urn:other\"/>";
    RenameRelationshipIds(plain, {{"rId1", "rId7"}});
    EXPECT_EQ(plain, "<x a:id=\"rId1\" xmlns:a=\"urn:other\"/>");
}

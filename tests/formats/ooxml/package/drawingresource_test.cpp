/*
 * Feeds small XML documents to the drawing resource reader and checks the object tree that comes
 * back. A drawing owns at most one body looked at here; the body hands out its children by element
 * id, and its relationships become image parts of the drawing, whose paths join the folder given
 * by the caller with each target. Reading gives null when the document cannot be used, while a
 * readable document without a body still gives a drawing, so callers have to check both.
 */
#include "formats/ooxml/package/drawingresource.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Qel::Shape::OOXml::QelDrawing;

// The root element is left open here, so the text is well-formed only once a closing tag is added,
// as ReadResource does.
const std::string kResourceHead = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                  R"(<zp:drawing xmlns:zp="urn:pellimore-viewer:ooxml:2010:main")"
                                  R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
                                  R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">)";

// The folder is the base for relationship targets. It carries its own trailing slash, since the
// expected paths are the plain joining of the two.
std::unique_ptr<QelDrawing> ReadResource(const std::string& body, const CQelStringW& folder)
{
    const std::string xml = kResourceHead + body + "</zp:drawing>";
    return QelDrawing::ReadMemory(xml.data(), xml.size(), folder);
}

TEST(DrawingResourceTest, TheBodyGivesItsObjectsAndEveryRelationshipAnImagePart)
{
    std::unique_ptr<QelDrawing> drawing = ReadResource(
        R"(<zp:body>)"
        R"(<Relationships><Relationship Id="rId1" Target="pictures/one.png"/>)"
        R"(<Relationship Id="rId2" Target="two.jpeg"/><relationship Id="rId9" Target="lost.png"/>)"
        R"(<Relationship Id="rId3"/></Relationships>)"
        R"(<a:tblStyleLst def="{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}">)"
        R"(<a:tblStyle styleId="{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}" styleName="Plain"/></a:tblStyleLst>)"
        R"(<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2")"
        R"( accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink")"
        R"( folHlink="folHlink"/>)"
        R"(</zp:body>)",
        CQelStringW(u"/data/res/"));
    ASSERT_NE(drawing, nullptr);
    // The drawing and its body have fixed ids, one after the other. The lookup by the body's id
    // must give the body, and the next id must give null.
    EXPECT_EQ(drawing->GetObjectId(), 0xf0000001u);
    Qel::Shape::OOXml::QelDrawingBody* body = drawing->GetObjectByID(0xf0000002);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(drawing->GetObjectByID(0xf0000003), nullptr);

    OOXML::CSDObject* styles = body->GetObjectByID(OOXML::El::a_tblStyleLst);
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(styles->GetChildCount(), 1u);
    EXPECT_NE(body->GetObjectByID(OOXML::El::p_clrMap), nullptr);
    EXPECT_EQ(body->GetObjectByID(OOXML::El::p_spTree), nullptr);
    EXPECT_EQ(body->GetObjectByID(OOXML::El::a_theme), nullptr);

    // "relationship" differs in case and is no relationship; an entry
    // without Target points at the folder itself.
    ASSERT_NE(body->GetRelationships(), nullptr);
    // Four entries are written and the lower-case one, rId9, is dropped, which leaves rId1, rId2
    // and rId3.
    EXPECT_EQ(body->GetRelationships()->GetRelationships().size(), 3u);
    ASSERT_EQ(drawing->GetImagePartCount(), 3u);
    struct Case
    {
        const char16_t* id;
        const char16_t* target;
        const char16_t* path;
    } cases[] = {{u"rId1", u"pictures/one.png", u"/data/res/pictures/one.png"},
                 {u"rId2", u"two.jpeg", u"/data/res/two.jpeg"},
                 {u"rId3", u"", u"/data/res/"}};
    for (const Case& c : cases) {
        // Parts are found by relationship id. The name stays the target as written, and only the
        // data path gets the folder: "/data/res/" and "two.jpeg" give "/data/res/two.jpeg".
        const auto* part = drawing->FindImagePart(CQelStringW(c.id));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetTarget(), CQelStringW(c.target));
        EXPECT_EQ(part->GetName(), CQelStringW(c.target));
        EXPECT_EQ(part->GetDataPath(), CQelStringW(c.path));
    }
    EXPECT_EQ(drawing->FindImagePart(CQelStringW(u"rId9")), nullptr);
}

TEST(DrawingResourceTest, ElementsDifferingInCaseAndUnreadableDocumentsGiveNothing)
{
    // The misspelt Body comes first, so a reader that ignored case would take it as the body. The
    // upper-case RELATIONSHIPS must likewise leave the relationships null, not an empty list.
    std::unique_ptr<QelDrawing> drawing =
        ReadResource(R"(<zp:Body><p:spTree/></zp:Body><zp:body><RELATIONSHIPS><Relationship Id="rId1")"
                     R"( Target="x.png"/></RELATIONSHIPS><p:spTree/></zp:body>)",
                     CQelStringW(u"/r/"));
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(drawing->GetBody(), nullptr);
    EXPECT_NE(drawing->GetBody()->GetObjectByID(OOXML::El::p_spTree), nullptr);
    EXPECT_EQ(drawing->GetBody()->GetRelationships(), nullptr);
    EXPECT_EQ(drawing->GetImagePartCount(), 0u);

    // Without a body the document has nothing to give; a document that is
    // no XML, or no drawing, is not read.
    std::unique_ptr<QelDrawing> empty = ReadResource("", CQelStringW());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetBody(), nullptr);
    // The body and the root both stay open, so parsing fails. The next document is well-formed but
    // has another root element, and it is refused as well.
    const std::string broken = kResourceHead + "<zp:body>";
    EXPECT_EQ(QelDrawing::ReadMemory(broken.data(), broken.size()), nullptr);
    const std::string other =
        R"(<a:tblStyleLst xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"/>)";
    EXPECT_EQ(QelDrawing::ReadMemory(other.data(), other.size()), nullptr);
    EXPECT_EQ(QelDrawing::ReadFile(CQelStringW(u"/nonexistent/resource.xml")), nullptr);
}

TEST(DrawingResourceTest, TheProgramsDefaultFormsAreAResourceDocument)
{
    // The empty u"" literal turns the whole joined string into UTF-16, because the directory macro
    // expands to a narrow literal.
    std::unique_ptr<QelDrawing> drawing =
        QelDrawing::ReadFile(CQelStringW(u"" QEL_SAMPLES_DIR "/../data/catalog/presets.xml"));
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(drawing->GetBody(), nullptr);
    OOXML::CSDObject* tree = drawing->GetBody()->GetObjectByID(OOXML::El::p_spTree);
    ASSERT_NE(tree, nullptr);
    // Only a lower bound is checked, so forms can be added to the catalogue without changing this
    // test.
    EXPECT_GT(tree->GetChildCount(), 100u);
}

} // namespace

/*
 * Feeds resource documents, XML with a zp:drawing root around one zp:body, to the reader and
 * checks the object tree, relationships and image parts that come out. Most cases build the XML as
 * a string and read it from memory with a folder against which relationship targets are resolved.
 * Later cases go through files on disk: the form and table style loaders are run on a document
 * written to a temporary folder, and data files of the program are read in place. The loader case
 * also switches the process's current directory for a moment, which is state shared with whatever
 * else runs in the process.
 */
#include "formats/ooxml/drawingml/drawingresource.h"
#include "formats/ooxml/drawingml/shape/ooxmlformsloader.h"
#include "formats/ooxml/drawingml/table/tablestylexml.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/core/streamdata.h"
#include "shape/form/picture.h"
#include "shape/render/imagesource.h"
#include "shape/style/imagebrush.h"
#include "shape/table/style/tablestyle.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Qel::Shape::OOXml::QelDrawing;

// The root element is left open here, so text built on this needs a closing zp:drawing tag to be
// well-formed. The prefixes zp, a and p are bound but r is not, so a body with r:embed needs a
// head of its own.
const std::string kResourceHead = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                  R"(<zp:drawing xmlns:zp="urn:pellimore-viewer:ooxml:2010:main")"
                                  R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
                                  R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">)";

// Wraps the body in the root element and reads it at once. The XML string dies on return, so
// callers rely on the drawing keeping no pointers into it.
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
    // The root and the body carry fixed ids: 0xf0000001 is the drawing itself and 0xf0000002
    // fetches the body from it. The next number up gives null.
    EXPECT_EQ(drawing->GetObjectId(), 0xf0000001u);
    Qel::Shape::OOXml::QelDrawingBody* body = drawing->GetObjectByID(0xf0000002);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(drawing->GetObjectByID(0xf0000003), nullptr);

    // Inside the body, objects are looked up by element token. The two elements that the text
    // contains are found, while the shape tree and the theme, which it lacks, give null instead of
    // an empty object.
    OOXML::CSDObject* styles = body->GetObjectByID(OOXML::El::a_tblStyleLst);
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(styles->GetChildCount(), 1u);
    EXPECT_NE(body->GetObjectByID(OOXML::El::p_clrMap), nullptr);
    EXPECT_EQ(body->GetObjectByID(OOXML::El::p_spTree), nullptr);
    EXPECT_EQ(body->GetObjectByID(OOXML::El::a_theme), nullptr);

    // "relationship" differs in case and is no relationship; an entry
    // without Target points at the folder itself.
    ASSERT_NE(body->GetRelationships(), nullptr);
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
    // The data path is the folder followed by the target: "/data/res/" and "pictures/one.png" give
    // "/data/res/pictures/one.png". The name is the whole target, subfolder included, and not just
    // the last part.
    for (const Case& c : cases) {
        const auto* part = drawing->FindImagePart(CQelStringW(c.id));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetTarget(), CQelStringW(c.target));
        EXPECT_EQ(part->GetName(), CQelStringW(c.target));
        EXPECT_EQ(part->GetDataPath(), CQelStringW(c.path));
    }
    EXPECT_EQ(drawing->FindImagePart(CQelStringW(u"rId9")), nullptr);
}

// The reader puts the relationships in the order of their ids; either
// order can be asked for, and equal ids keep theirs.
TEST(DrawingResourceTest, EntryListsSortByNameEitherWay)
{
    std::unique_ptr<QelDrawing> drawing =
        ReadResource(R"(<zp:body><Relationships><Relationship Id="rId3" Target="c.png"/>)"
                     R"(<Relationship Id="rId1" Target="b.png"/><Relationship Id="rId2" Target="a.png"/>)"
                     R"(<Relationship Id="rId1" Target="d.png"/></Relationships></zp:body>)",
                     CQelStringW(u"/r/"));
    ASSERT_NE(drawing, nullptr);
    Qel::Shape::OOXml::QelDrawingRelationships* relationships = drawing->GetBody()->GetRelationships();
    ASSERT_NE(relationships, nullptr);
    // Reads the live list on each call, so the same lambda shows the order before and after a
    // sort. Every entry ends in a space, hence the trailing space in the expected strings.
    const auto order = [&] {
        std::string out;
        for (const auto& relationship : relationships->GetRelationships())
            out += QelUtf16ToUtf8(relationship->GetId().GetString()) + ":" +
                   QelUtf16ToUtf8(relationship->GetTarget().GetString()) + " ";
        return out;
    };
    // Written as 3:c, 1:b, 2:a, 1:d. Both rId1 entries move to the front, and b.png stays ahead of
    // d.png because it was written first.
    EXPECT_EQ(order(), "rId1:b.png rId1:d.png rId2:a.png rId3:c.png ");
    // True asks for descending order. Simply reversing the list would put d.png before b.png, so
    // the sort has to compare the other way round and remain stable.
    relationships->SortEntries(true);
    EXPECT_EQ(order(), "rId3:c.png rId2:a.png rId1:b.png rId1:d.png ");
    // The pictures by their names.
    drawing->SortEntries(true);
    // Four parts for three distinct ids: the second rId1 is not merged into the first.
    ASSERT_EQ(drawing->GetImagePartCount(), 4u);
    EXPECT_EQ(drawing->FindImagePart(CQelStringW(u"rId2"))->GetName(), CQelStringW(u"a.png"));
    drawing->GetBody()->SortEntries(false); // no list of its own: nothing changes
    // False asks for ascending order, so had the body passed the call on to its relationships, the
    // rId1 entries would be in front again.
    EXPECT_EQ(order(), "rId3:c.png rId2:a.png rId1:b.png rId1:d.png ");
}

TEST(DrawingResourceTest, ElementsDifferingInCaseAndUnreadableDocumentsGiveNothing)
{
    std::unique_ptr<QelDrawing> drawing =
        ReadResource(R"(<zp:Body><p:spTree/></zp:Body><zp:body><RELATIONSHIPS><Relationship Id="rId1")"
                     R"( Target="x.png"/></RELATIONSHIPS><p:spTree/></zp:body>)",
                     CQelStringW(u"/r/"));
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(drawing->GetBody(), nullptr);
    EXPECT_NE(drawing->GetBody()->GetObjectByID(OOXML::El::p_spTree), nullptr);
    // A wrongly cased list counts as absent, so the result is null and not an empty list. Callers
    // have to check the pointer before using it.
    EXPECT_EQ(drawing->GetBody()->GetRelationships(), nullptr);
    EXPECT_EQ(drawing->GetImagePartCount(), 0u);

    // Without a body the document has nothing to give; a document that is
    // no XML, or no drawing, is not read.
    std::unique_ptr<QelDrawing> empty = ReadResource("", CQelStringW());
    // A missing body and an unreadable document are told apart: the first gives a drawing whose
    // GetBody is null, the second gives no drawing at all. Code using the reader needs both
    // checks.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetBody(), nullptr);
    // Neither the root nor the body is closed, so this is not well-formed XML.
    const std::string broken = kResourceHead + "<zp:body>";
    EXPECT_EQ(QelDrawing::ReadMemory(broken.data(), broken.size()), nullptr);
    // Well-formed, but the root is a style list and not zp:drawing, so the reader refuses it.
    const std::string other =
        R"(<a:tblStyleLst xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"/>)";
    EXPECT_EQ(QelDrawing::ReadMemory(other.data(), other.size()), nullptr);
    EXPECT_EQ(QelDrawing::ReadFile(CQelStringW(u"/nonexistent/resource.xml")), nullptr);
}

// The loaders read resource documents: a picture of the forms finds its file
// through the relationship its blip names, read whole or form by form; the
// table styles come out of the body, or from a file of the list alone.
TEST(DrawingResourceTest, TheLoadersFindPicturesThroughTheRelationshipsAndStylesInTheBody)
{
    QelTest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::filesystem::copy_file(QEL_TEST_DATA_DIR "/htmlformat/page_files/picture.png",
                               folder.File("picture.png"));
    // The relationships stand after the shape tree, so the blip's rId1 is met before its target is
    // known. The target starts with a slash, yet it is still looked for in the document's folder
    // and not at the file system root.
    const std::string resource =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<zp:drawing xmlns:zp="urn:pellimore-viewer:ooxml:2010:main")"
        R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
        R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
        R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><zp:body>)"
        R"(<p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)"
        R"(<p:pic><p:nvPicPr><p:cNvPr id="2" name="Sample"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>)"
        R"(<p:blipFill><a:blip r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>)"
        R"(<p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="457200"/></a:xfrm>)"
        R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic></p:spTree>)"
        R"(<a:tblStyleLst def="{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}">)"
        R"(<a:tblStyle styleId="{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}" styleName="Plain"/></a:tblStyleLst>)"
        R"(<Relationships><Relationship Id="rId1" Target="/picture.png"/></Relationships>)"
        R"(</zp:body></zp:drawing>)";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a loader opens it.
    std::ofstream(folder.File("forms.xml"), std::ios::binary) << resource;
    const CQelStringW path(QelUtf8ToUtf16(folder.File("forms.xml")).c_str());

    // The picture's size in pixels (0 by 0 when it has no picture).
    const auto pictureSize = [](const Qel::Memory::SharePtr<Qel::Shape::Form>& form) {
        // A dynamic_cast of null gives null, so a missing form, a form of another kind, another
        // fill or a brush without a source all fall through to 0 by 0.
        auto* picture = dynamic_cast<Qel::Shape::Picture*>(form.Get());
        const auto* brush =
            picture ? dynamic_cast<const Qel::Shape::ImageBrush*>(picture->GetImageFill().fill.Get())
                    : nullptr;
        const Qel::Shape::Render::ImageSourcePtr source =
            brush ? brush->GetImageSource() : Qel::Shape::Render::ImageSourcePtr();
        return source.Get() ? std::pair<float, float>{source->GetSize().width, source->GetSize().height}
                            : std::pair<float, float>{0, 0};
    };
    Qel::Shape::OOXml::OOXmlFormsLoader whole;
    whole.LoadFile(path);
    ASSERT_EQ(whole.GetCount(), 1u);
    // The form measures 914400 by 457200 EMU, or 1 by 0.5 inch, so 150 by 75 can only come from
    // the image file and shows that it was really found.
    EXPECT_EQ(pictureSize(whole.GetAt(0)), (std::pair<float, float>{150, 75}));
    // Form by form, from bytes: the relationship's file is looked for in
    // the current directory, and the drawing is read whole so that its
    // forms keep their pictures.
    const std::filesystem::path here = std::filesystem::current_path();
    // The bytes carry no folder, so the directory holding picture.png has to be current before
    // Index runs.
    std::filesystem::current_path(folder.Path());
    Qel::Shape::OOXml::OOXmlFormsLoader indexed;
    // The resource string lives to the end of the test, so the bytes stay valid whether or not the
    // stream copies them.
    const Qel::Shape::StreamDataPtr bytes = Qel::Shape::CreateStreamDataFromBytes(
        reinterpret_cast<const BYTE*>(resource.data()), ULONG(resource.size()));
    const unsigned count = indexed.Index(bytes);
    // Restored before the assertion, since a failing ASSERT returns from the test and would leave
    // later tests in the temporary folder. GetAt then runs from the old directory and must still
    // give the picture.
    std::filesystem::current_path(here);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(pictureSize(indexed.GetAt(0)), (std::pair<float, float>{150, 75}));

    Qel::Shape::OOXml::OOXmlTableStylesLoader styles;
    Qel::Shape::Table::TableStyleMap read;
    styles.Load(path, read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.begin()->second->GetName(), CQelStringW(u"Plain"));
    // Emptied so that the count below owes nothing to the style read before.
    read.clear();
    // The empty u"" prefix turns the joined literal, macro included, into UTF-16.
    styles.Load(CQelStringW(u"" QEL_SAMPLES_DIR "/../data/TableStyles.xml"), read);
    EXPECT_GT(read.size(), 50u);
}

TEST(DrawingResourceTest, TheProgramsDefaultFormsAreAResourceDocument)
{
    std::unique_ptr<QelDrawing> drawing =
        QelDrawing::ReadFile(CQelStringW(u"" QEL_SAMPLES_DIR "/../data/catalog/presets.xml"));
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(drawing->GetBody(), nullptr);
    OOXML::CSDObject* tree = drawing->GetBody()->GetObjectByID(OOXML::El::p_spTree);
    ASSERT_NE(tree, nullptr);
    // A lower bound, so forms can be added to the catalog without touching this test.
    EXPECT_GT(tree->GetChildCount(), 100u);
}

} // namespace

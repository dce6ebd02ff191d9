/*
 * Tests document packages on real files in a temporary folder, in three groups. The first builds
 * sound, encrypted, foreign and damaged files and probes each for its document type. The second
 * creates a presentation part by part, saves it, then opens the saved file with a second document
 * object and follows its relations back to the same parts. The third parses a single XML element
 * tree from a file, changes it and writes it out again. The helpers at the top only prepare input
 * files and convert strings.
 */
#include "tests/support/fixturedecks.h"

#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmldoc.h"
#include "ooxml/ooxmlerror.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/saxreader.h"
#include "ooxml/sdinfo.h"
#include "ooxml/sdobject.h"
#include "platform/base/error.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>

using namespace OOXML;
using namespace OOXMLTest;

namespace {

// Widens each byte to one UTF-16 unit without decoding, so it gives the right text for ASCII only.
// The temporary paths passed in have to be ASCII for the files to be found.
std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Keeps the low byte of each UTF-16 unit and encodes nothing, which is enough for the ASCII names
// and ids compared here. A character above 0x7F would not come out as UTF-8.
std::string DocumentUtf8(const CQelStringW& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += static_cast<char>(s[i]);
    return out;
}

// A compound file with the named streams.
bool WriteCompound(const std::string& path, const std::vector<const char*>& streams)
{
    gsf_init();
    GError* error = nullptr;
    GsfOutput* out = gsf_output_stdio_new(path.c_str(), &error);
    if (!out) return false;
    GsfOutfile* storage = gsf_outfile_msole_new(out);
    // The storage holds its own reference to the output, so this one can go at once; releasing the
    // storage later lets go of the file too.
    g_object_unref(out);
    for (const char* name : streams) {
        GsfOutput* child = gsf_outfile_new_child(storage, name, FALSE);
        // Each stream gets the same eight bytes, so two files made here differ only in their
        // stream names. The length is given outright because the data contains zero bytes, where a
        // C string would end.
        gsf_output_write(child, 8, reinterpret_cast<const guint8*>("\x04\x00\x04\x00\x40\x00\x00\x00"));
        gsf_output_close(child);
        g_object_unref(child);
    }
    // The compound file's directory is written when the storage is closed, so this has to follow
    // the closing of each child.
    gsf_output_close(GSF_OUTPUT(storage));
    g_object_unref(storage);
    return true;
}

// Turns the minimal presentation into another kind of package by changing only the declared type
// of its main part; the part itself stays as it was. The argument is the tail of the content type,
// such as "presentationml.template.main+xml".
std::vector<Entry> WithMainType(const std::string& contentType)
{
    std::vector<Entry> entries = MinimalPresentation();
    // A reference into the list, so the replacement edits the returned entries in place. It relies
    // on the content types part being the first entry. If the searched text were not there,
    // replace would throw and the test would fail instead of running on an unchanged package.
    std::string& types = entries[0].data;
    const std::string from = "presentationml.presentation.main+xml";
    types.replace(types.find(from), from.size(), contentType);
    return entries;
}

} // namespace

TEST(DocInfoTest, ProbesDocumentTypes)
{
    TempDir dir;
    std::vector<Entry> theme = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
         "PartName=\"/theme/theme/themeManager.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.themeManager+xml\"/></Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships/officeDocument\" Target=\"theme/theme/themeManager.xml\"/></Relationships>"},
        {"theme/theme/themeManager.xml",
         "<a:themeManager xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>"}};
    ASSERT_TRUE(WriteZip(dir.File("a.pptx"), MinimalPresentation()));
    // The same entries as a.pptx under another extension. The table expects a different type for
    // each, so the extension counts as well as the content. a.potx and b.tolv below are such a
    // pair too.
    ASSERT_TRUE(WriteZip(dir.File("a.tolv"), MinimalPresentation()));
    ASSERT_TRUE(WriteZip(dir.File("a.potx"), WithMainType("presentationml.template.main+xml")));
    ASSERT_TRUE(WriteZip(dir.File("b.tolv"), WithMainType("presentationml.template.main+xml")));
    ASSERT_TRUE(WriteZip(dir.File("a.ppsx"), WithMainType("presentationml.slideshow.main+xml")));
    ASSERT_TRUE(WriteZip(dir.File("a.thmx"), theme));
    ASSERT_TRUE(WriteZip(dir.File("a.odp"), {{"mimetype", "application/vnd.oasis.opendocument.presentation"},
                                             {"content.xml", "<x/>"}}));
    // Both locked files have identical streams, so the presentation and show types expected for
    // them can come only from the file names.
    ASSERT_TRUE(WriteCompound(dir.File("locked.pptx"), {"EncryptionInfo", "EncryptedPackage"}));
    ASSERT_TRUE(WriteCompound(dir.File("locked.ppsx"), {"EncryptionInfo", "EncryptedPackage"}));
    ASSERT_TRUE(WriteCompound(dir.File("other.pptx"), {"PowerPoint Document"}));
    ASSERT_TRUE(WriteFile(dir.File("text.pptx"), "plain text"));
    ASSERT_TRUE(WriteZip(dir.File("zip.pptx"), {{"readme.txt", "no package"}}));
    // Bytes after the zip's end record; a package cut short; a package whose
    // index cannot be read.
    const std::string sound = ReadFile(dir.File("a.pptx"));
    // One stray byte after a sound package must not stop it from being read.
    ASSERT_TRUE(WriteFile(dir.File("newline.pptx"), sound + "\n"));
    // A zip's end record takes 22 bytes when it has no comment, so dropping 30 removes it together
    // with the last bytes of the index.
    ASSERT_TRUE(WriteFile(dir.File("cut.pptx"), sound.substr(0, sound.size() - 30)));
    std::vector<Entry> badTypes = MinimalPresentation();
    // The zip around it is intact; only the XML of the content types breaks off, so the damage
    // shows when that part is parsed.
    badTypes[0].data = "<Types><Default";
    ASSERT_TRUE(WriteZip(dir.File("badtypes.pptx"), badTypes));

    struct Case
    {
        const char* file;
        BOOL ok;
        int type;
        int encrypted;
        DWORD error = 0; // what the probe leaves for a file it cannot read
    } cases[] = {
        {"a.pptx", TRUE, sd::SD_DOCTYPE_PRESENTATION, 0},
        {"a.tolv", TRUE, sd::SD_DOCTYPE_PRESENTATION_NATIVE, 0},
        {"a.potx", TRUE, sd::SD_DOCTYPE_TEMPLATE, 0},
        {"b.tolv", TRUE, sd::SD_DOCTYPE_PRESENTATION_OTHER, 0},
        {"a.ppsx", TRUE, sd::SD_DOCTYPE_SHOW, 0},
        {"a.thmx", TRUE, sd::SD_DOCTYPE_THEME, 0},
        {"a.odp", TRUE, sd::SD_DOCTYPE_ODP, 0},
        {"locked.pptx", TRUE, sd::SD_DOCTYPE_PRESENTATION, 1},
        {"locked.ppsx", TRUE, sd::SD_DOCTYPE_SHOW, 1},
        {"other.pptx", FALSE, 0, 0},
        {"text.pptx", FALSE, 0, 0},
        {"zip.pptx", FALSE, 0, 0},
        {"missing.pptx", FALSE, 0, 0},
        {"newline.pptx", TRUE, sd::SD_DOCTYPE_PRESENTATION, 0},
        {"cut.pptx", FALSE, 0, 0, sd::kSDDamagedPackage},
        {"badtypes.pptx", FALSE, 0, 0, sd::kSDDamagedPackage},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that the type and encryption flag of the file before
        // cannot show up in a row that expects zeros.
        sd::CSDInfo info;
        std::u16string path = Wide(dir.File(c.file));
        // Cleared first, or the code left by an earlier damaged file could be taken for this
        // one's.
        QelSetError(0);
        EXPECT_EQ(GetSDDocInfo(path.c_str(), &info), c.ok) << c.file;
        // A successful probe must leave the error at 0, and a damaged package must leave its own
        // code. Rows that fail with no code listed, such as text.pptx, leave the error unchecked.
        if (c.ok || c.error) {
            EXPECT_EQ(QelGetError(), c.error) << c.file;
        }
        EXPECT_EQ(info.docType, c.type) << c.file;
        EXPECT_EQ(info.encrypted, c.encrypted) << c.file;
    }
    sd::CSDInfo info;
    std::u16string path = Wide(dir.File("a.pptx"));
    ASSERT_TRUE(GetSDDocInfo(path.c_str(), &info));
    EXPECT_EQ(DocumentUtf8(info.mainPart), "/ppt/presentation.xml");
}

TEST(DocumentTest, WritesANewPresentationPackage)
{
    TempDir dir;
    std::string picture = dir.File("pic.PNG");
    // Only the first bytes look like a PNG; the rest is plain text, so embedding must work without
    // decoding the picture. The upper-case extension is deliberate input for the part name checked
    // after reopening.
    ASSERT_TRUE(WriteFile(picture, "\x89PNG picture"));
    std::u16string pictureW = Wide(picture);
    std::u16string out = Wide(dir.File("new.pptx"));
    {
        // This document lives only inside the block, so everything checked after it comes from the
        // saved file and not from parts still in memory.
        CPresentationDoc doc;
        COOXMLPart* main = doc.CreateMainPart();
        ASSERT_NE(main, nullptr);
        // Asking again returns the existing main part and does not add a second one.
        EXPECT_EQ(doc.CreateMainPart(), main);
        EXPECT_EQ(main->GetNameUtf8(), "/ppt/presentation.xml");
        CSDObject* pres = doc.GetMainClass();
        ASSERT_NE(pres, nullptr);
        EXPECT_EQ(pres->GetType(), El::p_presentation);

        CQelStringW masterId;
        COOXMLPart* master =
            CreateRelatedPart(main, OOX_RELATIONSHIP_SLIDEMASTER, OOX_CONTENTTYPE_SLIDEMASTER, &masterId);
        ASSERT_NE(master, nullptr);
        EXPECT_EQ(master->GetNameUtf8(), "/ppt/slideMasters/slideMaster1.xml");
        EXPECT_EQ(master->GetRootElement()->GetType(), El::p_sldMaster);
        COOXMLPart* layout =
            CreateRelatedPart(master, OOX_RELATIONSHIP_SLIDELAYOUT, OOX_CONTENTTYPE_SLIDELAYOUT);
        ASSERT_NE(layout, nullptr);
        // Links the layout back to the master that already exists. No part is created; a non-empty
        // result is the id of the new relation.
        EXPECT_FALSE(AddPart(layout, OOX_RELATIONSHIP_SLIDEMASTER, master).IsEmpty());
        COOXMLPart* theme = CreateRelatedPart(master, OOX_RELATIONSHIP_THEME, OOX_CONTENTTYPE_THEME);
        EXPECT_EQ(theme->GetNameUtf8(), "/ppt/theme/theme1.xml");
        COOXMLPart* props = CreateRelatedPart(main, OOX_RELATIONSHIP_PRESPROPS, OOX_CONTENTTYPE_PRESPROPS);
        EXPECT_EQ(props->GetNameUtf8(), "/ppt/presProps.xml");
        CQelStringW slideId;
        COOXMLPart* slide = CreateRelatedPart(main, OOX_RELATIONSHIP_SLIDE, OOX_CONTENTTYPE_SLIDE, &slideId);
        COOXMLPart* slide2 = CreateRelatedPart(main, OOX_RELATIONSHIP_SLIDE, OOX_CONTENTTYPE_SLIDE);
        EXPECT_EQ(slide2->GetNameUtf8(), "/ppt/slides/slide2.xml");
        // This is the slide's first relation and takes rId1, which is why the picture and the
        // hyperlink below expect rId2 and rId3. A relation added before them would shift both
        // numbers.
        EXPECT_FALSE(AddPart(slide, OOX_RELATIONSHIP_SLIDELAYOUT, layout).IsEmpty());

        CSDObject* list = pres->SetChild(El::p_sldIdLst);
        CSDObject* entry = list->AddChild(El::p_sldId);
        entry->SetUInt(At::id, 256);
        // The list entry names the slide by its relation id on the main part. The reading half
        // resolves the same id through GetPartByID, so the two must agree.
        entry->SetString(At::r_id, slideId);
        pres->SetChild(El::p_notesSz)->SetLong(At::cx, 6858000);

        CQelStringW image = CreateImagePart(slide, pictureW.c_str(), 0);
        EXPECT_EQ(DocumentUtf8(image), "rId2");
        CQelStringW link = CreateHyperlinkPart(slide, u"https://example.org/");
        EXPECT_EQ(DocumentUtf8(link), "rId3");
        COOXMLPart* vml = CreateOLEDrawingPart(slide);
        ASSERT_NE(vml, nullptr);
        EXPECT_EQ(vml->GetNameUtf8(), "/ppt/drawings/vmlDrawing1.vml");
        EXPECT_FALSE(CreateThumbnailPart(doc.GetRootPart(), pictureW.c_str()).IsEmpty());
        // A picture file that does not exist gives an empty id.
        EXPECT_TRUE(CreateImagePart(slide, u"/no/such/file.png").IsEmpty());

        CSDObject* core = doc.SetDocPropCorePartRootClass();
        ASSERT_NE(core, nullptr);
        core->SetChild(El::dc_title)->SetText(u"New");
        ASSERT_NE(doc.SetDocPropAppPartRootClass(), nullptr);
        ASSERT_TRUE(doc.Save(out.c_str())) << doc.GetPackage()->GetErrorText();
    }

    CPresentationDoc doc;
    ASSERT_TRUE(doc.Open(out.c_str()));
    CSDObject* pres = doc.GetMainClass();
    ASSERT_NE(pres, nullptr);
    CSDObject* entry = pres->GetFirstChild(El::p_sldIdLst)->GetFirstChild(El::p_sldId);
    COOXMLPart* slide = pres->GetPart()->GetPartByID(entry->GetString(At::r_id));
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->GetRootElement()->GetType(), El::p_sld);
    COOXMLPart* image = slide->GetPartByID(u"rId2");
    ASSERT_NE(image, nullptr);
    // pic.PNG was stored under a numbered name with its extension in lower case.
    EXPECT_EQ(image->GetNameUtf8(), "/ppt/media/image1.png");
    EXPECT_EQ(image->GetContentTypeId(), OOX_CONTENTTYPE_PNG);
    std::string data;
    ASSERT_EQ(image->ReadData(data), S_OK);
    EXPECT_EQ(data, "\x89PNG picture");
    COOXMLPart* thumb =
        doc.GetRootPart()->GetPartByRelationType(OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_THUMBNAIL));
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetNameUtf8(), "/docProps/thumbnail.png");
    ASSERT_NE(doc.GetDocPropCorePartRootClass(), nullptr);
    EXPECT_EQ(DocumentUtf8(doc.GetDocPropCorePartRootClass()->GetFirstChild(El::dc_title)->GetText()), "New");
    EXPECT_NE(doc.GetDocPropAppPartRootClass(), nullptr);

    // A presentation package is no theme package.
    CThemeDoc theme;
    EXPECT_FALSE(theme.Open(out.c_str()));
    EXPECT_EQ(theme.GetLastError(), OOXML_E_NOTFOUND);
}

TEST(SaxReaderTest, ReadsAndWritesStandaloneFiles)
{
    TempDir dir;
    std::string file = dir.File("scheme.xml");
    ASSERT_TRUE(WriteFile(file,
                          "<a:fontScheme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                          "name=\"Mine\"><a:majorFont><a:latin typeface=\"Carlito\"/><a:ea typeface=\"\"/>"
                          "<a:cs typeface=\"\"/></a:majorFont></a:fontScheme>"));
    const std::unique_ptr<COOXMLSaxReader> reader = OOXMLCreateSaxReader();
    // The caller supplies the root element to fill, and its type decides which document the reader
    // accepts.
    const CSDObjectPtr scheme = CSDObject::Create(El::a_fontScheme);
    std::u16string path = Wide(file);
    ASSERT_TRUE(reader->ParseFile(path.c_str(), scheme.get()));
    EXPECT_EQ(DocumentUtf8(scheme->GetString(At::name)), "Mine");
    EXPECT_EQ(
        DocumentUtf8(
            scheme->GetFirstChild(El::a_majorFont)->GetFirstChild(El::a_latin)->GetString(At::typeface)),
        "Carlito");
    // A document of another kind is refused.
    const CSDObjectPtr colors = CSDObject::Create(El::a_clrScheme);
    // The file is well formed, but its root is a font scheme and the target a colour scheme.
    EXPECT_FALSE(reader->ParseFile(path.c_str(), colors.get()));
    // The 12 is the length of the text, which ends inside the start tag. The error checked next
    // belongs to this call, not to the mismatch before it.
    EXPECT_FALSE(reader->ParseMemory("<a:clrScheme", 12, colors.get()));
    EXPECT_EQ(reader->GetLastError(), OOXML_E_BADXML);

    scheme->SetString(At::name, u"Changed");
    const std::unique_ptr<COOXMLSerialize> writer = OOXMLCreateSerialize();
    std::u16string out = Wide(dir.File("out.xml"));
    ASSERT_TRUE(writer->WriteFile(scheme.get(), out.c_str()));
    // The writer does not create missing folders; it reports failure.
    EXPECT_FALSE(writer->WriteFile(scheme.get(), Wide(dir.File("no/such/dir.xml")).c_str()));
    std::string xml = ReadFile(dir.File("out.xml"));
    // Searching for a fragment leaves open what precedes the root element. The fragment holds the
    // new name and the font read earlier, so it shows that the children survived the change of the
    // attribute.
    EXPECT_NE(xml.find("<a:fontScheme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                       "name=\"Changed\"><a:majorFont><a:latin typeface=\"Carlito\"/>"),
              std::string::npos);
}

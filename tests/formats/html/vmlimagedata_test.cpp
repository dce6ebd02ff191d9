/*
 * Checks how a v:imagedata element becomes a picture node and is written back, and how
 * gzip-compressed metafiles are unpacked for reading and packed for writing. ReadImageData fills
 * the node from the attributes, WriteImageData makes attributes of it again, and a VmlPackedImages
 * holds the compressed files made on the way. The tests that read a source hold an
 * HtmlPictureScope, which names the folder pictures may come from and counts the refused ones.
 * ReadVmlPicture and WriteVmlPicture do the same for a whole element in a document tree.
 */
#include "formats/html/vml/vmlimagedata.h"

#include "formats/html/html/htmlreader.h"

#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "platform/gdiplus/image.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <cstdio>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace VmlImageDataTest {

std::string FileText(const std::string& path)
{
    // A file that cannot be opened gives an empty string, so comparing the result with non-empty
    // text also proves that the file exists.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path)
{
    std::ifstream in(path);
    return in.good();
}

// A file of this test in the private temporary folder, removed after.
struct TempFile
{
    // The file is written in full before the constructor ends and lives as long as the object, so
    // a TempFile must outlast the code that reads its path.
    TempFile(const char* extension, const std::string& bytes, bool gzip = false)
    {
        path = QelCreateTempFile("vmlpic", extension);
        if (gzip) {
            gzFile out = gzopen(path.c_str(), "wb");
            gzwrite(out, bytes.data(), unsigned(bytes.size()));
            gzclose(out);
        } else {
            // The unnamed stream is closed at the end of this statement, which puts the bytes on
            // disk before the path is used.
            std::ofstream(path, std::ios::binary) << bytes;
        }
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::u16string Wide() const { return QelUtf8ToUtf16(path); }
    std::string path;
};

std::string PngBytes()
{
    // 254 by 127 pixels at 254 dots per inch are 1 by 0.5 inch, or 72 by 36 points. The node holds
    // hundredths of a point, hence the 7200 and 3600 expected of this picture.
    Qel::Gdiplus::Bitmap bitmap(254, 127);
    bitmap.SetResolution(254, 254);
    CLSID png{};
    EXPECT_TRUE(Qel::Gdiplus::FindEncoderByMimeType(u"image/png", &png));
    std::vector<BYTE> out;
    EXPECT_EQ(bitmap.Save(out, &png), Qel::Gdiplus::Status::Ok);
    return std::string(out.begin(), out.end());
}

TEST(VmlImageData, GainAndBlackLevelMapToContrastAndBrightness)
{
    // The suffix f means 65536ths, so 98304f equals 1.5. A gain above 1 gives 100 - 100 / gain
    // with the quotient truncated: 100 - 66 = 34. A gain below 1 gives 100 * gain - 100, so 0.5 is
    // -50. A black level is multiplied by 200: 0.1 gives 20 and 0.5 gives 100. Both results are
    // held within -100 and 100, which is why 1.5 as a black level is 100 as well.
    const struct
    {
        const char16_t* text;
        LONG contrast;
        LONG brightness;
    } cases[] = {
        {u"98304f", 34, 100}, {u"32768f", -50, 100},      {u"6554f", -90, 20},        {u"1.5", 34, 100},
        {u"0", -100, 0},      {u"-5000000f", -100, -100}, {u"2147483647f", 100, 100}, {u"0.1", -90, 20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VmlGainToContrast(c.text), c.contrast) << QelUtf16ToUtf8(c.text);
        EXPECT_EQ(VmlBlackLevelToBrightness(c.text), c.brightness) << QelUtf16ToUtf8(c.text);
    }
}

// The folder a temporary file of the test lies in.
std::u16string FolderOf(const TempFile& file)
{
    // The result has no slash at its end. The path needs a slash in it, otherwise the whole path
    // would come back.
    return QelUtf8ToUtf16(file.path.substr(0, file.path.rfind('/')));
}

TEST(VmlImageData, ImageDataReadsAndWritesBack)
{
    const TempFile png("png", PngBytes());
    const HtmlPictureScope scope(FolderOf(png));
    pugi::xml_document dom;
    const std::string xml = "<v:shape type='#_x0000_t75'><v:imagedata src='file://" + png.path +
                            "' grayscale='T' bilevel='t' gain='98304f' blacklevel='6554f' cropleft='0.25' "
                            "cropbottom='16384f' o:title='x'/></v:shape>";
    ASSERT_TRUE(dom.load_string(xml.c_str()));
    const pugi::xml_node element = dom.first_child();
    EXPECT_TRUE(IsVmlPictureElement(element));
    CZorHtmlNode picture(kHtmlPicture);
    ASSERT_TRUE(ReadImageData(picture, element));
    EXPECT_EQ(std::u16string(HtmlGetString(picture, HtmlPictureKey::Path)), png.Wide());
    // Grayscale and bilevel are both set and bilevel wins with mode 2; grayscale alone gives 1
    // further down. Mode 2 is written back as both attributes.
    EXPECT_EQ(HtmlGetInt(picture, HtmlPictureKey::ColourMode, 0), 2);
    EXPECT_EQ(HtmlGetInt(picture, HtmlPictureKey::Contrast, 0), 34);
    EXPECT_EQ(HtmlGetInt(picture, HtmlPictureKey::Brightness, 0), 20);
    EXPECT_EQ(HtmlGetInt(picture, HtmlPictureKey::PictureWidth, 0), 7200);
    EXPECT_EQ(HtmlGetInt(picture, HtmlPictureKey::PictureHeight, 0), 3600);
    // Crops are fractions of the picture's own size, so that size has to be known first: 0.25 *
    // 7200 = 1800 from the left and 16384 / 65536 * 3600 = 900 from the bottom. The right crop has
    // no attribute and stays unset, as the default -1 shows.
    EXPECT_EQ(HtmlGetInt(picture, HtmlPictureKey::CropLeft, -1), 1800);
    EXPECT_EQ(HtmlGetInt(picture, HtmlPictureKey::CropBottom, -1), 900);
    EXPECT_EQ(HtmlGetInt(picture, HtmlPictureKey::CropRight, -1), -1);

    pugi::xml_document out;
    pugi::xml_node shape = out.append_child("v:shape");
    VmlPackedImages packed;
    WriteImageData(shape, picture, packed);
    const pugi::xml_node data = shape.child("v:imagedata");
    EXPECT_EQ(std::string(data.attribute("src").value()), "file://" + png.path);
    EXPECT_STREQ(data.attribute("grayscale").value(), "t");
    EXPECT_STREQ(data.attribute("bilevel").value(), "t");
    // Writing starts from whole percentages, so the text differs from what was read. Contrast 34
    // gives 65536 * 100 / 66 = 99296 after truncation, and brightness 20 gives 20 * 327 = 6540,
    // where 327 is 32768 / 100 truncated.
    EXPECT_STREQ(data.attribute("gain").value(), "99296f");
    EXPECT_STREQ(data.attribute("blacklevel").value(), "6540f");
    EXPECT_STREQ(data.attribute("cropleft").value(), "16384f");
    EXPECT_STREQ(data.attribute("cropbottom").value(), "16384f");
    EXPECT_FALSE(data.attribute("cropright"));
    const std::string title = png.path.substr(png.path.rfind('/') + 1);
    // The title is made from the file name without its extension; the title x of the source
    // element is not carried over.
    EXPECT_EQ(std::string(data.attribute("o:title").value()), title.substr(0, title.rfind('.')));
    EXPECT_TRUE(packed.Paths().empty());

    // A negative contrast writes its own gain.
    CZorHtmlNode darker(kHtmlPicture);
    EXPECT_TRUE(HtmlSetInt(darker, HtmlPictureKey::Contrast, -50));
    pugi::xml_node second = out.append_child("v:shape");
    WriteImageData(second, darker, packed);
    EXPECT_STREQ(second.child("v:imagedata").attribute("gain").value(), "32768f");
    // This node has no path, so there is no file name to make a title from.
    EXPECT_FALSE(second.child("v:imagedata").attribute("o:title"));

    // A picture outside the paste's folder is not named (its settings are
    // still read); a relative source is taken in the page's folder.
    pugi::xml_document elsewhere;
    ASSERT_TRUE(
        elsewhere.load_string("<v:image><v:imagedata src='file:///etc/hostname' grayscale='t'/></v:image>"));
    CZorHtmlNode refused(kHtmlPicture);
    EXPECT_TRUE(ReadImageData(refused, elsewhere.first_child()));
    EXPECT_EQ(HtmlGetString(refused, HtmlPictureKey::Path), nullptr);
    EXPECT_EQ(HtmlGetInt(refused, HtmlPictureKey::ColourMode, 0), 1);
    EXPECT_EQ(scope.Refused(), 1);
    const std::string name = png.path.substr(png.path.rfind('/') + 1);
    pugi::xml_document relative;
    ASSERT_TRUE(relative.load_string(("<v:image><v:imagedata src='" + name + "'/></v:image>").c_str()));
    CZorHtmlNode near(kHtmlPicture);
    EXPECT_TRUE(ReadImageData(near, relative.first_child(), FolderOf(png)));
    ASSERT_NE(HtmlGetString(near, HtmlPictureKey::Path), nullptr);
    EXPECT_EQ(std::u16string(HtmlGetString(near, HtmlPictureKey::Path)), png.Wide());

    // No v:imagedata, or one without src: nothing is read.
    pugi::xml_document bare;
    ASSERT_TRUE(bare.load_string("<v:image src='a.png'><v:imagedata title='x'/></v:image>"));
    CZorHtmlNode none(kHtmlPicture);
    EXPECT_FALSE(ReadImageData(none, bare.first_child()));
}

TEST(VmlImageData, CompressedMetafilesUnpackAndPackIntoPrivateFiles)
{
    const std::string metafile(5000, 'M');
    // The content is no real metafile, so unpacking has to go by extension and gzip format alone.
    // The upper-case EMZ checks that the extension is matched in either case.
    const TempFile emz("EMZ", metafile, true);
    const std::u16string unpacked = UnpackImageFile(emz.Wide());
    ASSERT_FALSE(unpacked.empty());
    const std::string unpackedPath = QelUtf16ToUtf8(unpacked);
    EXPECT_EQ(unpackedPath.substr(unpackedPath.size() - 4), ".emf");
    EXPECT_EQ(FileText(unpackedPath), metafile);

    // Read from a page, the unpacked copy (a private file outside the
    // page's folder) is a picture the paste may read.
    {
        // mkdtemp replaces the X characters in place, so the name must be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/vmlpage-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        const std::string page = std::string(folder) + "/drawing.emz";
        gzFile out = gzopen(page.c_str(), "wb");
        gzwrite(out, metafile.data(), unsigned(metafile.size()));
        gzclose(out);
        const HtmlPictureScope scope(QelUtf8ToUtf16(folder));
        pugi::xml_document dom;
        ASSERT_TRUE(dom.load_string("<v:image><v:imagedata src='drawing.emz'/></v:image>"));
        CZorHtmlNode picture(kHtmlPicture);
        ASSERT_TRUE(ReadImageData(picture, dom.first_child(), QelUtf8ToUtf16(folder)));
        ASSERT_NE(HtmlGetString(picture, HtmlPictureKey::Path), nullptr);
        const std::u16string copy = HtmlGetString(picture, HtmlPictureKey::Path);
        // The copy's path does not begin with the page's folder, yet the scope still resolves it
        // to itself and counts no refusal. A plain folder test would turn the copy away.
        EXPECT_EQ(QelUtf16ToUtf8(copy).rfind(folder, 0), std::string::npos);
        EXPECT_EQ(FileText(QelUtf16ToUtf8(copy)), metafile);
        EXPECT_EQ(ResolveHtmlPicturePath(copy), copy);
        EXPECT_EQ(scope.Refused(), 0);
        // The unpacked copy stays on disk until the caller removes it. The page file must go
        // before rmdir, which fails on a folder that is not empty.
        std::remove(QelUtf16ToUtf8(copy).c_str());
        std::remove(page.c_str());
        ::rmdir(folder);
    }

    const TempFile broken("wmz", "not gzip data at all, just text");
    // When reading, zlib's gz functions hand data without a gzip header through unchanged, so
    // plain text under a wmz name must be told apart from compressed data to give the empty
    // result.
    EXPECT_EQ(UnpackImageFile(broken.Wide()), u"");
    // Other extensions come back as they are, without a look at the disk: no such file is needed
    // here.
    EXPECT_EQ(UnpackImageFile(u"/pictures/a.png"), u"/pictures/a.png");

    std::string packedPath;
    {
        // The packed file belongs to this object and is deleted with it. The path is kept outside
        // the block so that the test can see the file gone afterwards.
        VmlPackedImages packed;
        const std::u16string made = PackImageFile(unpacked, packed);
        ASSERT_FALSE(made.empty());
        packedPath = QelUtf16ToUtf8(made);
        EXPECT_EQ(packedPath.substr(packedPath.size() - 4), ".emz");
        // Nothing is written beside the picture, which stays as it was.
        EXPECT_FALSE(Exists(unpackedPath.substr(0, unpackedPath.size() - 4) + ".emz"));
        EXPECT_EQ(FileText(unpackedPath), metafile);
        gzFile in = gzopen(packedPath.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        // The buffer is larger than the 5000 bytes expected, so surplus bytes in the packed file
        // would show in the comparison instead of being cut off.
        std::string round(6000, '\0');
        round.resize(size_t(gzread(in, round.data(), unsigned(round.size()))));
        gzclose(in);
        EXPECT_EQ(round, metafile);
        EXPECT_EQ(PackImageFile(u"/missing/picture.wmf", packed), u"");
        EXPECT_EQ(PackImageFile(u"/pictures/a.jpg", packed), u"/pictures/a.jpg");
    }
    EXPECT_FALSE(Exists(packedPath));
    std::remove(unpackedPath.c_str());
}

TEST(VmlImageData, PictureElementReadsIntoTheParagraphAndWritesBack)
{
    const TempFile png("png", PngBytes());
    const HtmlPictureScope scope(FolderOf(png));
    pugi::xml_document dom;
    const std::string xml =
        "<v:image style='width:100pt;height:50pt'><v:imagedata src='" + png.path + "'/></v:image>";
    ASSERT_TRUE(dom.load_string(xml.c_str()));
    HtmlContext context;
    CZorHtmlNode* root = context.Tree().SetRoot(CZorHtmlNode(kHtmlRoot)).Value();
    CZorHtmlNode* paragraph = context.Tree().AppendChild(*root, CZorHtmlNode(kHtmlParagraph)).Value();
    CZorHtmlNode* run = context.Tree().AppendChild(*root, CZorHtmlNode(kHtmlRun)).Value();
    // A run is refused as the parent and a paragraph is accepted, with the same element both
    // times.
    EXPECT_EQ(ReadVmlPicture(dom.first_child(), context, *run), nullptr);
    CZorHtmlNode* picture = ReadVmlPicture(dom.first_child(), context, *paragraph);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(FirstChildWithId(*picture, kHtmlLayout), nullptr);
    ASSERT_NE(FirstChildWithId(*picture, kHtmlStroke), nullptr);
    EXPECT_EQ(FirstChildWithId(*picture, kHtmlShading), nullptr);

    EXPECT_TRUE(HtmlSetInt(*FirstChildWithId(*picture, kHtmlLayout), HtmlShapeLayoutKey::Inline, 1));
    EXPECT_TRUE(HtmlSetInt(*FirstChildWithId(*picture, kHtmlLayout), HtmlShapeLayoutKey::ZIndex, 7));
    pugi::xml_document out;
    VmlPackedImages packed;
    const pugi::xml_node shape = WriteVmlPicture(out.append_child("p"), *picture, false, packed);
    ASSERT_TRUE(shape);
    EXPECT_STREQ(shape.attribute("type").value(), "#_x0000_t75");
    EXPECT_TRUE(shape.child("v:imagedata"));
    // An inline picture is written without z-index although its box holds 7. The writer must leave
    // the value out without clearing it in the node it was given.
    EXPECT_EQ(std::string(shape.attribute("style").value()).find("z-index"), std::string::npos);
    // The model's box keeps its z-index.
    EXPECT_EQ(HtmlGetInt(*FirstChildWithId(*picture, kHtmlLayout), HtmlShapeLayoutKey::ZIndex, 0), 7);
}

} // namespace VmlImageDataTest

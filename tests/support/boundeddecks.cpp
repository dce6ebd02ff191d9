/*
 * Builds test inputs in memory whose load is set by the arguments: presentation decks as lists of
 * named parts, and metafiles as raw bytes. Deck builders write shape XML, pass it with matching
 * relationships through OneSlideDeck, then append the media parts those relationships point to.
 * The relationship id is the link between the three, so it has to agree in the shape, the
 * relationship and the part's path. Metafile builders take an already encoded picture, such as
 * TwoColourJpeg returns, or draw a path, and their bytes can go into DeckWithMetafile.
 */
#include "tests/support/boundeddecks.h"

#include "tests/platform/gdiplus/metafile_builder.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

#include <cmath>
#include <cstdlib>

namespace OOXMLTest {

namespace {

using Qel::Gdiplus::Test::Bytes;
using Qel::Gdiplus::Test::Emf;
using Qel::Gdiplus::Test::EmfPlus;

constexpr long kEmuPerInch = 914400;

// Rounds to the nearest unit because the XML needs whole numbers: a seventh of 10 inches is
// 1306285.71 and becomes 1306286.
std::string Emu(double inches)
{
    return std::to_string(std::lround(inches * kEmuPerInch));
}

// A picture shape showing the relationship's picture over the box (inches).
std::string PictureXml(int id, const std::string& relationship, double x, double y, double width,
                       double height, const std::string& fill = "<a:stretch><a:fillRect/></a:stretch>")
{
    // The fill goes in right after the blip, so a caller can start it with a source rectangle, as
    // DeckWithCroppedPicture does. The id must differ from those of the slide's other shapes.
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Picture " +
           std::to_string(id) + "\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"" +
           relationship + "\"/>" + fill + "</p:blipFill><p:spPr><a:xfrm><a:off x=\"" + Emu(x) + "\" y=\"" +
           Emu(y) + "\"/><a:ext cx=\"" + Emu(width) + "\" cy=\"" + Emu(height) +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
}

// A text box over most of the slide holding the paragraphs' XML.
std::string TextBoxXml(const std::string& paragraphs)
{
    // In inches the box starts at 0.5, 0.5 and measures 9 x 6.5. Its shape id is fixed at 2, so a
    // slide can hold one such box and no picture numbered 2.
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Text 2\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
           "<p:spPr><a:xfrm><a:off x=\"457200\" y=\"457200\"/><a:ext cx=\"8229600\" cy=\"5943600\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr wrap=\"square\"/>"
           "<a:lstStyle/>" +
           paragraphs + "</p:txBody></p:sp>";
}

// One slide (slide 1 of MinimalPresentation) holding the shapes, related to
// its layout and the relationships given.
std::vector<Entry> OneSlideDeck(const std::string& shapes, const std::string& relationships)
{
    std::vector<Entry> deck = MinimalPresentation(1, 0);
    PutPart(deck, "ppt/slides/slide1.xml", SlideWithShapes(shapes));
    // The layout takes rId1, so relationships passed in have to start at rId2.
    PutPart(deck, "ppt/slides/_rels/slide1.xml.rels",
            RelationshipsPartXml(RelationshipXml("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                                 relationships));
    return deck;
}

// Owns the compressor and the output buffer, which the library allocates but leaves to the caller
// to free. The compressor points at the error member beside it, so a sink must not be copied.
// Zeroed members let the destructor run even if nothing was set up.
struct JpegSink
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    ~JpegSink()
    {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

} // namespace

// The left width / 2 columns get the colour and the rest stay white; a width of 5 gives 2 coloured
// columns and 3 white ones. Both dimensions must be at least 1, as the library refuses an empty
// image.
std::string TwoColourJpeg(int width, int height, uint32_t rgb)
{
    JpegSink sink;
    // Has to come before the compressor is created, since creation already reports errors through
    // it.
    sink.cinfo.err = jpeg_std_error(&sink.error);
    jpeg_create_compress(&sink.cinfo);
    jpeg_mem_dest(&sink.cinfo, &sink.buffer, &sink.length);
    sink.cinfo.image_width = JDIMENSION(width);
    sink.cinfo.image_height = JDIMENSION(height);
    sink.cinfo.input_components = 3;
    sink.cinfo.in_color_space = JCS_RGB;
    // Derives its settings from the input colour space, so that must be set first; quality is
    // adjusted afterwards or the defaults would overwrite it.
    jpeg_set_defaults(&sink.cinfo);
    jpeg_set_quality(&sink.cinfo, 75, TRUE);
    jpeg_start_compress(&sink.cinfo, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3, 0xFF);
    for (int x = 0; x < width / 2; ++x) {
        row[size_t(x) * 3] = (rgb >> 16) & 0xFF;
        row[size_t(x) * 3 + 1] = (rgb >> 8) & 0xFF;
        row[size_t(x) * 3 + 2] = rgb & 0xFF;
    }
    // Writing a line advances next_scanline, which ends the loop; the same row serves for the
    // whole height.
    while (sink.cinfo.next_scanline < sink.cinfo.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&sink.cinfo, &line, 1);
    }
    // Flushes the last bytes and sets the final buffer and length, so the copy below must follow
    // it and be made before the sink frees the buffer.
    jpeg_finish_compress(&sink.cinfo);
    return std::string(reinterpret_cast<const char*>(sink.buffer), sink.length);
}

// The bullets share one relationship and one media part, so more paragraphs add uses of the
// picture but no further picture data.
std::vector<Entry> DeckWithPictureBullets(int paragraphs, int width, int height)
{
    std::string text;
    for (int i = 1; i <= paragraphs; ++i)
        text += "<a:p><a:pPr marL=\"342900\" indent=\"-342900\"><a:buSzPct val=\"100000\"/><a:buBlip>"
                "<a:blip r:embed=\"rId2\"/></a:buBlip></a:pPr><a:r><a:rPr lang=\"en-US\" "
                "sz=\"1400\"/><a:t>Item " +
                std::to_string(i) + "</a:t></a:r></a:p>";
    std::vector<Entry> deck =
        OneSlideDeck(TextBoxXml(text), RelationshipXml("rId2", "image", "../media/bullet.png"));
    deck.push_back({"ppt/media/bullet.png", TwoColourPng(width, height, 0xC02020)});
    return deck;
}

std::vector<Entry> DeckWithPicturesOnOneSlide(int pictures, int width, int height, bool jpeg)
{
    // Columns and rows that fill the slide's 10 x 7.5 inches.
    const int columns = std::max(1, int(std::ceil(std::sqrt(pictures * 4.0 / 3.0))));
    // Rounds up so that a part-filled last row still counts: 5 pictures give 3 columns and 2 rows,
    // 12 give 4 and 3. The minimum of one column keeps this division valid for zero pictures.
    const int rows = (pictures + columns - 1) / columns;
    const double boxWidth = 10.0 / columns, boxHeight = 7.5 / rows;
    std::string shapes, relationships;
    std::vector<Entry> media;
    const std::string extension = jpeg ? ".jpeg" : ".png";
    for (int i = 0; i < pictures; ++i) {
        // Shape and relationship numbers run one ahead of the file number because rId1 is the
        // layout's: the first picture is picture1 under rId2.
        const std::string n = std::to_string(i + 1), id = "rId" + std::to_string(i + 2);
        shapes +=
            PictureXml(i + 2, id, (i % columns) * boxWidth, (i / columns) * boxHeight, boxWidth, boxHeight);
        relationships += RelationshipXml(id, "image", "../media/picture" + n + extension);
        // The mask leaves the top two bits of each channel alone, so the colours stay reddish
        // while the pictures' data differs. The first is 0xC02020 ^ 0x10301D = 0xD0103D. The odd
        // multiplier gives 64 pictures in a row different blue values.
        const uint32_t colour = 0xC02020u ^ (uint32_t(i + 1) * 0x10305Du & 0x3F3F3Fu);
        media.push_back({"ppt/media/picture" + n + extension,
                         jpeg ? TwoColourJpeg(width, height, colour) : TwoColourPng(width, height, colour)});
    }
    std::vector<Entry> deck = OneSlideDeck(shapes, relationships);
    if (jpeg) AddDefaultContentType(deck, "jpeg", "image/jpeg");
    deck.insert(deck.end(), media.begin(), media.end());
    return deck;
}

std::vector<Entry> DeckWithCroppedPicture(int width, int height, double kept, double inches)
{
    // Crops are in thousandths of a percent and taken equally from the four edges. Keeping 0.1
    // gives 45000, or 45% off each edge, which leaves a tenth of the width and height. The kept
    // share is meant to lie between 0 and 1.
    const std::string crop = std::to_string(std::lround((1.0 - kept) / 2.0 * 100000.0));
    const std::string fill = "<a:srcRect l=\"" + crop + "\" t=\"" + crop + "\" r=\"" + crop + "\" b=\"" +
                             crop + "\"/><a:stretch><a:fillRect/></a:stretch>";
    std::vector<Entry> deck = OneSlideDeck(PictureXml(2, "rId2", 1.0, 1.0, inches, inches, fill),
                                           RelationshipXml("rId2", "image", "../media/cropped.png"));
    deck.push_back({"ppt/media/cropped.png", TwoColourPng(width, height, 0xC02020)});
    return deck;
}

std::vector<Entry> DeckWithMetafile(const std::vector<uint8_t>& emf)
{
    std::vector<Entry> deck = OneSlideDeck(PictureXml(2, "rId2", 1.0, 1.0, 8.0, 6.0),
                                           RelationshipXml("rId2", "image", "../media/picture.emf"));
    AddDefaultContentType(deck, "emf", "image/x-emf");
    deck.push_back({"ppt/media/picture.emf", std::string(emf.begin(), emf.end())});
    return deck;
}

// The whole picture file is embedded again for each object, so the result grows with objects times
// picture size. Width and height go just into the source rectangle of the draw.
std::vector<uint8_t> EmfWithPictureObjects(int objects, const std::string& picture, int width, int height)
{
    constexpr int kWidth = 600, kHeight = 450;
    const std::vector<uint8_t> bytes(picture.begin(), picture.end());
    EmfPlus p;
    p.header(false);
    for (int i = 0; i < objects; ++i) {
        // A bitmap object of compressed data: its size and format are the
        // file's own to tell.
        Bytes object;
        object.u32(0xDBC01002).u32(1).i32(0).i32(0).i32(0).u32(0x0026200A).u32(1).append(bytes);
        // The index fills the low byte of the flags and the draw record below names the same
        // index, so it must stay under 256 to leave the high byte intact.
        p.rec(0x4008, uint16_t(0x0500 | i), object);
        // Four columns of 150 and rows of 60: object 5 lands at 150, 60. Beyond 28 objects the
        // rows run past the 450 high frame.
        const float x = float(i % 4) * kWidth / 4.0f, y = float(i / 4) * 60.0f;
        p.rec(0x401A, uint16_t(i),
              Bytes()
                  .u32(0xFFFFFFFF)
                  .u32(2)
                  .floats({0, 0, float(width), float(height)})
                  .floats({x, y, kWidth / 4.0f, 60}));
    }
    p.endOfFile();
    return Emf(kWidth, kHeight).plus(p).bytes();
}

std::vector<uint8_t> EmfWithPictureDibRecords(int records, const std::string& picture, int claimedWidth,
                                              int claimedHeight)
{
    constexpr int kWidth = 600, kHeight = 450;
    // The compression of the bits: JPEG (4) or PNG (5).
    const uint32_t compression =
        picture.size() > 2 && uint8_t(picture[0]) == 0xFF && uint8_t(picture[1]) == 0xD8 ? 4 : 5;
    Emf e(kWidth, kHeight);
    for (int i = 0; i < records; ++i) {
        // A header that claims its size for the file's bits.
        Bytes dib;
        dib.u32(40)
            .i32(claimedWidth)
            .i32(claimedHeight)
            .u16(1)
            .u16(0)
            .u32(compression)
            .u32(uint32_t(picture.size()));
        dib.i32(0).i32(0).u32(0).u32(0);
        dib.append(std::vector<uint8_t>(picture.begin(), picture.end()));
        const int x = (i % 5) * kWidth / 5, y = (i / 5) * 60;
        Bytes s;
        s.words({0, 0, 0, 0}).words({x, y, 0, 0, claimedWidth, claimedHeight});
        // Offsets count from the record's start: 8 bytes of type and size plus 72 of fields put
        // the header at 80, and its 40 bytes put the picture's bits at 120. Adding a field before
        // them shifts both.
        s.u32(80).u32(40).u32(120).u32(uint32_t(picture.size())).u32(0).u32(0xCC0020).words({kWidth / 5, 60});
        e.rec(81, s.append(dib));
    }
    return e.bytes();
}

// A negative fill colour selects no brush, leaving the context's initial one; the wide parameter
// type keeps that apart from 32-bit colours.
std::vector<uint8_t> EmfWithRepeatedWidens(int widens, int64_t fillColour)
{
    Emf e(400, 400);
    e.rec(38, {1, 0, 12, 0, 0x00802020}); // a solid pen 12 units wide
    e.rec(37, {1});
    if (fillColour >= 0) e.rec(39, {2, 0, int32_t(fillColour), 0}).rec(37, {2});
    e.rec(59); // begin the path
    e.rec(27, {50, 200});
    // Six points make two cubic curves from the current point 50, 200, ending at 250, 200 and 350,
    // 200.
    e.rec(88, Bytes()
                  .words({0, 0, 0, 0})
                  .u32(6)
                  .i16(100)
                  .i16(50)
                  .i16(200)
                  .i16(50)
                  .i16(250)
                  .i16(200)
                  .i16(300)
                  .i16(350)
                  .i16(350)
                  .i16(350)
                  .i16(350)
                  .i16(200));
    e.rec(54, {200, 380});
    e.rec(61); // close the figure
    e.rec(60); // end the path
    // Widening replaces the path with the outline of its stroke, so each pass works on the
    // previous result. It needs the pen selected and the path ended beforehand; zero passes fill
    // the plain figure.
    for (int i = 0; i < widens; ++i)
        e.rec(66);
    e.rec(62, {0, 0, 400, 400}); // fill it
    return e.bytes();
}

std::vector<Entry> DeckWithSharedPicturePart(int pictures, size_t partBytes)
{
    const int columns = std::max(1, int(std::ceil(std::sqrt(pictures * 4.0 / 3.0))));
    const int rows = (pictures + columns - 1) / columns;
    const double width = 10.0 / columns, height = 7.5 / rows;
    std::string shapes;
    for (int i = 0; i < pictures; ++i)
        shapes += PictureXml(i + 2, "rId2", (i % columns) * width, (i / columns) * height, width, height);
    std::vector<Entry> deck = OneSlideDeck(shapes, RelationshipXml("rId2", "image", "../media/shared.png"));
    // Filler after the picture's end: zeros with a byte of its own every
    // 16 KiB, which deflate takes to about an 840th of its size.
    std::string part = TwoColourPng(64, 48, 0x2050C0);
    const size_t start = part.size();
    // The larger of the two sizes is used, so a small partBytes leaves the picture whole and adds
    // no filler.
    part.resize(std::max(partBytes, start), '\0');
    uint32_t seed = 12345;
    for (size_t at = start; at < part.size(); at += 16384) {
        seed = seed * 1103515245u + 12345u;
        // The value lies between 1 and 255, so a marker is never zero like its surroundings. The
        // fixed seed makes the part the same on every run.
        part[at] = char(1 + (seed >> 16) % 255);
    }
    deck.push_back({"ppt/media/shared.png", std::move(part)});
    return deck;
}

std::vector<Entry> DeckWithLinkedParagraphs(int paragraphs, int longRun)
{
    const auto linked = [](const std::string& letters) {
        return "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"100\"><a:hlinkClick r:id=\"rId2\"/></a:rPr><a:t>" +
               letters + "</a:t></a:r></a:p>";
    };
    std::string text;
    // A one-letter paragraph takes 98 bytes, so 120 leaves room. A negative longRun counts as zero
    // here, as it would otherwise become a huge size.
    text.reserve(size_t(paragraphs) * 120 + size_t(std::max(longRun, 0)));
    if (longRun > 0) {
        std::string letters;
        // A space at every eighth place gives the run points to wrap at: 20 characters read
        // "abcdefg ijklmno qrst".
        for (int i = 0; i < longRun; ++i)
            letters += i % 8 == 7 ? ' ' : char('a' + i % 26);
        text += linked(letters);
    }
    for (int i = 0; i < paragraphs; ++i)
        text += linked(std::string(1, char('a' + i % 26)));
    return OneSlideDeck(TextBoxXml(text), RelationshipXml("rId2", "hyperlink", "https://example.org/", true));
}

} // namespace OOXMLTest

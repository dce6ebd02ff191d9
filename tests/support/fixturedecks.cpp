/*
 * Reads and writes zip packages and builds, in memory, the XML and picture bytes of small
 * presentations. A deck is a vector of named parts: MinimalPresentation makes the base, the other
 * deck builders replace or add parts in it by exact name, and WriteZip turns the vector into a
 * file. A slide's XML refers to pictures, links and sounds by relationship id, so slide and
 * relationships part have to be changed together. Names, texts and targets are joined into the XML
 * as given; callers pass them already escaped.
 */
#include "tests/support/fixturedecks.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <zip.h>
#include <zlib.h>

namespace OOXMLTest {

// The archive is built up as a list of sources and written out by zip_close, so a failure before
// that ends in zip_discard and nothing is written.
bool WriteZip(const std::string& path, const std::vector<Entry>& entries)
{
    int error = 0;
    // ZIP_TRUNCATE drops the entries of an archive already at this path; without it the new
    // entries would be added to the old ones.
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) return false;
    for (const Entry& e : entries) {
        // The last argument 0 leaves the buffer with the caller, and libzip reads it as late as
        // zip_close. The entries must therefore stay alive and unchanged until then, which the
        // reference to the caller's vector ensures.
        zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        if (!src || zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
            // A source belongs to the archive only once zip_file_add succeeds; after a failure it
            // is still ours to free.
            if (src) zip_source_free(src);
            zip_discard(za);
            return false;
        }
    }
    return zip_close(za) == 0;
}

// Appends to the vector without clearing it, so a caller that reuses one gets both sets of
// entries. After a failure the entries read before the bad one remain in it.
bool ReadZip(const std::string& path, std::vector<Entry>& entries)
{
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!za) return false;
    zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        Entry e;
        e.name = st.name;
        // The string is sized first because zip_fread fills it in place; st.size is the
        // uncompressed size.
        e.data.resize(st.size);
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        // A short read counts as a failure, as does -1 from libzip. An entry of no bytes passes,
        // since 0 bytes read equals its size of 0.
        if (!f || zip_fread(f, e.data.data(), st.size) != static_cast<zip_int64_t>(st.size)) {
            if (f) zip_fclose(f);
            zip_discard(za);
            return false;
        }
        zip_fclose(f);
        entries.push_back(std::move(e));
    }
    // Nothing was changed, so discarding just closes the archive.
    zip_discard(za);
    return true;
}

// A file that cannot be opened gives an empty string, the same as an empty file; a caller that
// must tell them apart has to check for itself.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps line ends as they are, so the \r\n after an XML declaration and the bytes
    // of a picture arrive unaltered on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

namespace {

const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// The prefixes a, r and p that all slide XML here relies on; shapes passed in from outside can use
// them without declaring them, but must declare others themselves.
const char* kFixtureNs = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                         "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// Ends in a slash because Rel appends the short type straight to it.
const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Rel(const std::string& id, const std::string& type, const std::string& target,
                bool external = false)
{
    // A type holding "://" is taken as a whole URI, others are completed: "image" becomes the
    // office relationships namespace followed by image. Core properties need the whole form, as
    // their type lies in the package namespace.
    std::string type2 = type.find("://") == std::string::npos ? kRelNs + type : type;
    return "<Relationship Id=\"" + id + "\" Type=\"" + type2 + "\" Target=\"" + target + "\"" +
           (external ? " TargetMode=\"External\"" : "") + "/>";
}

std::string FixtureRels(const std::string& body)
{
    return std::string(kDecl) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
           "</Relationships>";
}

// Lengths are in EMU, 914400 to the inch: y 457200 is half an inch and the size 9 by 1.25 inches.
// The rotation counts 60000ths of a degree, so 5400000 is a quarter turn. A theme colour with a
// modifier, an outline and bold text give readers and writers something to keep in each shape.
std::string FixtureShape(int id, const std::string& name, long long x, const std::string& text, bool title)
{
    // The placeholder mark is what makes a shape the slide's title; the rest of the shape is alike
    // for both kinds.
    std::string ph = title ? "<p:nvPr><p:ph type=\"title\"/></p:nvPr>" : "<p:nvPr/>";
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name + "\"/><p:cNvSpPr/>" +
           ph + "</p:nvSpPr><p:spPr><a:xfrm rot=\"5400000\"><a:off x=\"" + std::to_string(x) +
           "\" y=\"457200\"/><a:ext cx=\"8229600\" cy=\"1143000\"/></a:xfrm><a:prstGeom "
           "prst=\"rect\"><a:avLst/>"
           "</a:prstGeom><a:solidFill><a:schemeClr val=\"accent1\"><a:lumMod val=\"75000\"/></a:schemeClr>"
           "</a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr "
           "val=\"FF0000\"/></a:solidFill></a:ln></p:spPr>"
           "<p:txBody><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\" "
           "b=\"1\"/>"
           "<a:t>" +
           text + "</a:t></a:r></a:p></p:txBody></p:sp>";
}

} // namespace

std::string SlideXml(int index, int shapes)
{
    // Id 1 belongs to the shape tree's own group and 2 to the title, so the further shapes count
    // from 3 and ids stay unique on the slide.
    std::string body = FixtureShape(2, "Title 1", 457200, "Slide " + std::to_string(index), true);
    // Each rectangle lies 1000 EMU right of the one before, so they overlap almost wholly but
    // differ in position: with shapes = 2 they get ids 3 and 4 at x 457200 and 458200.
    for (int i = 0; i < shapes; ++i)
        body +=
            FixtureShape(3 + i, "Rectangle " + std::to_string(i + 1), 457200 + 1000 * i, "Shape text", false);
    return std::string(kDecl) + "<p:sld " + kFixtureNs +
           "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/>" +
           "<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" + body + "</p:spTree></p:cSld>" +
           "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
}

// Gives the same XML as SlideWithShapes, so a change to the wrapping belongs in both. The tree's
// group takes id 1; the shapes passed in should start at 2.
std::string SlideOfShapes(const std::string& shapes)
{
    return std::string(kDecl) + "<p:sld " + kFixtureNs +
           "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" "
           "name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr/>" +
           shapes + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
}

// Builds the parts in a fixed order, content types first. Three places must agree for each slide:
// its override in the content types, its id in the presentation with the matching relationship,
// and the slide part with its own relationships.
std::vector<Entry> MinimalPresentation(int slides, int shapes)
{
    std::vector<Entry> e;
    // The default for xml says no more than application/xml, so each part with a meaning of its
    // own needs an override by name. A part added to the deck later gets just the default of its
    // extension unless its type is added here too.
    std::string types =
        std::string(kDecl) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Override PartName=\"/ppt/presentation.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/>"
        "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml\"/>"
        "<Override PartName=\"/ppt/slideLayouts/slideLayout1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml\"/>"
        "<Override PartName=\"/ppt/theme/theme1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>";
    for (int i = 1; i <= slides; ++i)
        types +=
            "<Override PartName=\"/ppt/slides/slide" + std::to_string(i) +
            ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.slide+xml\"/>";
    types += "</Types>";
    e.push_back({"[Content_Types].xml", types});
    e.push_back(
        {"_rels/.rels",
         FixtureRels(
             Rel("rId1", "officeDocument", "ppt/presentation.xml") +
             Rel("rId2",
                 "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                 "docProps/core.xml") +
             Rel("rId3", "extended-properties", "docProps/app.xml"))});
    e.push_back(
        {"docProps/core.xml",
         std::string(kDecl) +
             "<cp:coreProperties "
             "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
             "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>Fixture &amp; test</dc:title>"
             "<dc:creator>Tests</dc:creator><cp:revision>3</cp:revision>"
             "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-01-02T03:04:05Z</dcterms:created>"
             "</cp:coreProperties>"});
    e.push_back({"docProps/app.xml",
                 std::string(kDecl) +
                     "<Properties "
                     "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
                     "<TotalTime>12</TotalTime><Application>Tests</Application><AppVersion>1.0</AppVersion>"
                     "</Properties>"});
    // rId1 and rId2 are taken by the master and the theme; slide i uses rId(10 + i), which keeps
    // clear of them.
    std::string ids, presRels = Rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml") +
                                Rel("rId2", "theme", "theme/theme1.xml");
    for (int i = 1; i <= slides; ++i) {
        // Slide ids start at 256, the lowest the format allows: slide 1 becomes id 256 with rId11,
        // slide 2 id 257 with rId12.
        ids += "<p:sldId id=\"" + std::to_string(255 + i) + "\" r:id=\"rId" + std::to_string(10 + i) + "\"/>";
        presRels += Rel("rId" + std::to_string(10 + i), "slide", "slides/slide" + std::to_string(i) + ".xml");
    }
    e.push_back(
        {"ppt/presentation.xml",
         std::string(kDecl) + "<p:presentation " + kFixtureNs +
             " saveSubsetFonts=\"1\"><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
             "</p:sldMasterIdLst><p:sldIdLst>" +
             ids +
             "</p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\" type=\"screen4x3\"/>"
             "<p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>"});
    e.push_back({"ppt/_rels/presentation.xml.rels", FixtureRels(presRels)});
    e.push_back(
        {"ppt/slideMasters/slideMaster1.xml",
         std::string(kDecl) + "<p:sldMaster " + kFixtureNs +
             "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
             "</p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" "
             "tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" "
             "accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
             "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
             "</p:sldMaster>"});
    // Targets are relative to the folder of the part that owns the relationships, hence the "../".
    // Master and layout name each other, and the master's rId1 is the id its layout list uses.
    e.push_back({"ppt/slideMasters/_rels/slideMaster1.xml.rels",
                 FixtureRels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                             Rel("rId2", "theme", "../theme/theme1.xml"))});
    e.push_back(
        {"ppt/slideLayouts/slideLayout1.xml",
         std::string(kDecl) + "<p:sldLayout " + kFixtureNs +
             " type=\"title\" preserve=\"1\"><p:cSld name=\"Title Slide\"><p:spTree><p:nvGrpSpPr>"
             "<p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree>"
             "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>"});
    e.push_back({"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                 FixtureRels(Rel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"))});
    e.push_back(
        {"ppt/theme/theme1.xml",
         std::string(kDecl) +
             "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office\">"
             "<a:themeElements><a:clrScheme name=\"Office\"><a:dk1><a:sysClr val=\"windowText\" "
             "lastClr=\"000000\"/></a:dk1><a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
             "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
             "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/>"
             "</a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr "
             "val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6>"
             "<a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink>"
             "<a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme><a:fontScheme "
             "name=\"Office\"><a:majorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs "
             "typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/>"
             "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"Office\">"
             "<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst>"
             "<a:lnStyleLst><a:ln w=\"9525\"/></a:lnStyleLst><a:effectStyleLst><a:effectStyle>"
             "<a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst><a:solidFill>"
             "<a:schemeClr val=\"phClr\"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme>"
             "</a:themeElements></a:theme>"});
    for (int i = 1; i <= slides; ++i) {
        std::string n = std::to_string(i);
        e.push_back({"ppt/slides/slide" + n + ".xml", SlideXml(i, shapes)});
        // Every slide has its layout as rId1; the deck builders below that rewrite this part keep
        // it so.
        std::string rels = Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml");
        // The first slide alone names the picture and an outside link. SlideXml uses neither id,
        // so they test that relationships are carried along; DeckWithLinksThatLeadNowhere also
        // relies on rId2 being a picture.
        if (i == 1)
            rels += Rel("rId2", "image", "../media/image1.png") +
                    Rel("rId3", "hyperlink", "https://example.org/a%20b?x=1", true);
        e.push_back({"ppt/slides/_rels/slide" + n + ".xml.rels", FixtureRels(rels)});
    }
    // A PNG signature followed by filler, without any chunk: enough for code that carries the
    // bytes along, but not a picture that can be decoded. Use TwoColourPng where pixels matter.
    // The length is given because the bytes are data, not text.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += std::string(64, '\x01');
    e.push_back({"ppt/media/image1.png", png});
    return e;
}

// Rows are fed to zlib one by one and only the compressed bytes pile up, which is what keeps large
// pictures small in memory. The top byte of rgb is ignored. An empty string comes back when zlib
// cannot start.
std::string TwoColourPng(int width, int height, uint32_t rgb)
{
    // PNG stores its numbers with the highest byte first, whatever the machine's own order.
    const auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((v >> shift) & 0xFF);
    };
    const auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        // The length counts the data alone while the checksum covers type and data: for IHDR that
        // is a length of 13 and a checksum over 17 bytes, for the empty IEND 0 and 4.
        be32(out, uint32_t(data.size()));
        const std::string body = std::string(type, 4) + data;
        out += body;
        be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string png("\x89PNG\r\n\x1a\n", 8), header;
    be32(header, uint32_t(width));
    be32(header, uint32_t(height));
    // The explicit length matters, since the zero bytes would otherwise end the string after two.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, not interlaced
    chunk(png, "IHDR", header);
    // Every row the same: no filter, the colour, then white.
    std::string row(size_t(width) * 3 + 1, '\xFF');
    // The row starts out all 0xFF, so this byte has to be set back to 0, the filter type for no
    // filtering; pixel x then takes bytes 3x + 1 to 3x + 3.
    row[0] = 0;
    // An odd width rounds the coloured part down: of 5 pixels, 2 are coloured and 3 stay white.
    for (int x = 0; x < width / 2; ++x) {
        row[size_t(x) * 3 + 1] = char((rgb >> 16) & 0xFF);
        row[size_t(x) * 3 + 2] = char((rgb >> 8) & 0xFF);
        row[size_t(x) * 3 + 3] = char(rgb & 0xFF);
    }
    // Zeroed fields make zlib use its own memory functions.
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) return {};
    std::string data;
    char out[65536];
    // One pass more than there are rows: with height 2, passes 0 and 1 feed a row each and pass 2
    // feeds nothing and finishes the stream.
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        // The same row buffer is offered again each time; zlib moves next_in and avail_in as it
        // reads, so both are set afresh for every row.
        z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        int status = Z_OK;
        // A full output buffer may mean more is waiting, so deflate is called again until it
        // leaves room. The last pass goes on until zlib reports the end of the stream; stopping
        // earlier would cut off its tail.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
    }
    deflateEnd(&z);
    // All the compressed data goes into one IDAT chunk, which needs its full size before it is
    // written.
    chunk(png, "IDAT", data);
    chunk(png, "IEND", "");
    return png;
}

// Starts from slides without further shapes and replaces both the XML and the relationships of
// each, so the title and, on slide 1, the outside link are gone. The small image1.png stays in the
// package unnamed.
std::vector<Entry> DeckWithLargePictures(int slides, int side, double boxInches)
{
    std::vector<Entry> e = MinimalPresentation(slides, 0);
    // Inches to EMU, cut to a whole number: 7.5 inches give 6858000, the height of the slide. The
    // box starts an inch down, so anything above 6.5 inches runs past the lower edge.
    const std::string box = std::to_string(long(boxInches * 914400));
    for (int i = 1; i <= slides; ++i) {
        const std::string n = std::to_string(i);
        for (Entry& entry : e) {
            // The whole name is compared, so slide 1 does not also match slide10.xml.
            if (entry.name == "ppt/slides/slide" + n + ".xml")
                entry.data = std::string(kDecl) + "<p:sld " + kFixtureNs +
                             "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/>"
                             "<p:nvPr/></p:nvGrpSpPr><p:grpSpPr/><p:pic><p:nvPicPr><p:cNvPr id=\"2\" "
                             "name=\"Picture " +
                             n +
                             "\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/>"
                             "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off "
                             "x=\"914400\" y=\"914400\"/><a:ext cx=\"" +
                             box + "\" cy=\"" + box +
                             "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>"
                             "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
            if (entry.name == "ppt/slides/_rels/slide" + n + ".xml.rels")
                entry.data = FixtureRels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                                         Rel("rId2", "image", "../media/large" + n + ".png"));
        }
        // A colour of its own for every slide's picture.
        const uint32_t colour = 0xC02020u ^ (uint32_t(i) * 0x10305Du & 0x3F3F3Fu);
        // Added after the loop over e has ended, because push_back may move the entries the loop
        // refers to. The mask leaves the two top bits of each colour byte alone, so red stays at
        // 0xC0 or more, green and blue at 0x3F or less, and the left half stands out from the
        // white: i = 1 gives 0xD0103D.
        e.push_back({"ppt/media/large" + n + ".png", TwoColourPng(side, side, colour)});
    }
    return e;
}

std::string SlideWithShapes(const std::string& shapes)
{
    return std::string(kDecl) + "<p:sld " + kFixtureNs +
           "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
           "</p:nvGrpSpPr><p:grpSpPr/>" +
           shapes + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
}

// Makes Rel reachable from other sources; the ids must be unique within one relationships part,
// which nothing here checks.
std::string RelationshipXml(const std::string& id, const std::string& type, const std::string& target,
                            bool external)
{
    return Rel(id, type, target, external);
}

std::string RelationshipsPartXml(const std::string& relationships)
{
    return FixtureRels(relationships);
}

// Does nothing when the deck has no content types part or that part holds no default. An extension
// already declared is not noticed and would appear twice, so rels, xml and png must not be added
// to a deck from MinimalPresentation.
void AddDefaultContentType(std::vector<Entry>& deck, const std::string& extension, const std::string& type)
{
    for (Entry& entry : deck) {
        if (entry.name != "[Content_Types].xml") continue;
        // The new default goes in front of the first one, which keeps it inside the Types element.
        const size_t at = entry.data.find("<Default ");
        if (at != std::string::npos)
            entry.data.insert(at, "<Default Extension=\"" + extension + "\" ContentType=\"" + type + "\"/>");
    }
}

// Touches the part alone: a new part still needs a relationship that names it and, if its
// extension has no default, a content type.
void PutPart(std::vector<Entry>& deck, const std::string& name, std::string data)
{
    for (Entry& entry : deck)
        if (entry.name == name) {
            // Only the first part of that name is replaced; the position in the package stays the
            // same, while a new part goes to the end.
            entry.data = std::move(data);
            return;
        }
    deck.push_back({name, std::move(data)});
}

// In the order the words appear on the slide: title, text box, button, then the table row by row.
// The words are repeated in the runs of DeckWithLinksThatLeadNowhere, so both change together. The
// closing null is what ends a walk over the array.
const char* const kLinksThatLeadNowhereWords[] = {"Agenda",   "Jumpwise",  "Pictorial", "Nowhere", "Filed",
                                                  "Sounding", "Clickable", "Roundly",   "Cellar",  "Tabled",
                                                  "Missing",  "Ledger",    "Echoing",   nullptr};

std::vector<Entry> DeckWithLinksThatLeadNowhere()
{
    std::vector<Entry> e = MinimalPresentation(2, 0);
    const std::string jump = "action=\"ppaction://hlinksldjump\"";
    // Puts the link inside the run's properties, so it belongs to the text; the space after the
    // word keeps neighbouring runs apart.
    const auto run = [](const std::string& text, const std::string& link) {
        return "<a:r><a:rPr lang=\"en-US\" sz=\"2000\">" + link + "</a:rPr><a:t>" + text + " </a:t></a:r>";
    };
    // Without a sound the element closes itself; with one it has to wrap the sound as its child.
    const auto click = [](const std::string& attributes, const std::string& sound = "") {
        return "<a:hlinkClick " + attributes + (sound.empty() ? "/>" : ">" + sound + "</a:hlinkClick>");
    };
    // rId7 is added to the slide's relationships below and names slide9.xml, while the deck has
    // two slides.
    const std::string missingSlide = click("r:id=\"rId7\" " + jump);
    // rId2 exists but is the picture MinimalPresentation gives the first slide, so the jump finds
    // a part of the wrong kind.
    const std::string notASlide = click("r:id=\"rId2\" " + jump);
    // Neither rId404 nor rId405 is in the slide's relationships; the first asks for a jump, the
    // second for a file.
    const std::string unknownId = click("r:id=\"rId404\" " + jump + " tooltip=\"Gone\"");
    const std::string unknownFile = click("r:id=\"rId405\" action=\"ppaction://hlinkfile\"");
    // Here the link asks for no action, and what is missing is the sound: rId8 is declared, but
    // its file is not in the package.
    const std::string missingSound = click("r:id=\"\" action=\"ppaction://noaction\" highlightClick=\"1\"",
                                           "<a:snd r:embed=\"rId8\" name=\"gone.wav\"/>");
    // A link given here sits in the shape's own properties and is the click on the whole shape,
    // unlike the links in its runs.
    const auto box = [](int id, const std::string& name, long long y, const std::string& link,
                        const std::string& runs) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name + "\">" + link +
               "</p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" y=\"" +
               std::to_string(y) +
               "\"/><a:ext cx=\"8229600\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
               "</a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p>" +
               runs + "</a:p></p:txBody></p:sp>";
    };
    const auto cell = [](const std::string& runs) {
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p>" + runs + "</a:p></a:txBody><a:tcPr/></a:tc>";
    };
    // Two columns of 4114800 fill the frame's width of 8229600, and two rows of 457200 its height
    // of 914400.
    const std::string table =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"5\" name=\"Table 4\"/><p:cNvGraphicFramePr>"
        "<a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr><p:xfrm>"
        "<a:off x=\"457200\" y=\"4572000\"/><a:ext cx=\"8229600\" cy=\"914400\"/></p:xfrm><a:graphic>"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/>"
        "<a:tblGrid><a:gridCol w=\"4114800\"/><a:gridCol w=\"4114800\"/></a:tblGrid><a:tr h=\"457200\">" +
        cell(run("Cellar", missingSlide)) + cell(run("Tabled", notASlide)) + "</a:tr><a:tr h=\"457200\">" +
        cell(run("Missing", unknownId)) + cell(run("Ledger", unknownFile) + run("Echoing", missingSound)) +
        "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    // Boxes are 914400 high and do not overlap: they start at 457200, 1600200 and 2971800, and the
    // table at 4572000, ending at 5486400 on a slide 6858000 high. Shape ids run from 2 to 5.
    const std::string slide =
        std::string(kDecl) + "<p:sld " + kFixtureNs +
        "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
        "<p:grpSpPr/>" +
        box(2, "Title 1", 457200, "", run("Agenda", "")) +
        box(3, "Links", 1600200, "",
            run("Jumpwise", missingSlide) + run("Pictorial", notASlide) + run("Nowhere", unknownId) +
                run("Filed", unknownFile) + run("Sounding", missingSound)) +
        box(4, "Button", 2971800, unknownId, run("Clickable", "") + run("Roundly", "")) + table +
        "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
    for (Entry& entry : e) {
        if (entry.name == "ppt/slides/slide1.xml") entry.data = slide;
        // Inserted before the closing tag instead of replacing the part, because the picture
        // behind rId2 has to stay for notASlide.
        if (entry.name == "ppt/slides/_rels/slide1.xml.rels")
            entry.data.insert(entry.data.rfind("</Relationships>"),
                              Rel("rId7", "slide", "slide9.xml") + Rel("rId8", "audio", "../media/gone.wav"));
    }
    return e;
}

// Takes just the list of slides out of the presentation part; the slide parts and their
// relationships stay in the package, no longer listed.
bool WriteDeckWithoutSlides(const std::string& deck, const std::string& target)
{
    std::vector<Entry> entries;
    if (!ReadZip(deck, entries)) return false;
    for (Entry& entry : entries) {
        if (entry.name != "ppt/presentation.xml") continue;
        const size_t start = entry.data.find("<p:sldIdLst>");
        const size_t end = entry.data.find("</p:sldIdLst>");
        // A list written as one self-closing element has no closing tag to find and so counts as a
        // failure, as does a deck without a presentation part.
        if (start == std::string::npos || end == std::string::npos || end < start) return false;
        // 13 is the length of the closing tag </p:sldIdLst>, so the whole element goes and no
        // empty list is left behind.
        entry.data.erase(start, end + 13 - start);
        return WriteZip(target, entries);
    }
    return false;
}

} // namespace OOXMLTest

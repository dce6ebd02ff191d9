/*
 * Builds whole presentation packages in memory as benchmark input, from strings of XML and
 * generated JPEG pictures. Small helpers write runs, text boxes, shapes and pictures; a deck
 * function joins them into slide specs and extra parts, and Assemble adds the master, layout,
 * theme, content types and relationships around them. Relationship ids tie it together: rId1 of a
 * slide or layout is taken by Assemble, so a deck's own ids start at rId2 and must match the ids
 * its XML names. Content depends on the arguments alone, so the same call gives the same slides.
 */
#include "bench/benchdecks.h"

#include "platform/gdiplus/image.h"
#include "platform/gdiplus/types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace BenchDecks {

namespace {

using OOXMLTest::Entry;

const char* const kDeckDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// The prefixes a, r and p for the root elements of the presentation, master, layout and slides.
// The helpers below write these prefixes without declaring them, so their output is valid only
// inside such a root.
const char* const kNs = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// The common start of the standard relationship types; DeckRel adds the last word.
const char* const kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char* const kTypes = "application/vnd.openxmlformats-officedocument.";

// In EMU, 914400 to the inch: a slide of 10 x 7.5 inches. Positions and sizes in the decks below
// use the same unit.
constexpr long kSlideWidth = 9144000, kSlideHeight = 6858000;

std::string DeckRel(const std::string& id, const std::string& type, const std::string& target)
{
    // A type with a scheme in it is taken as complete, and a short one gets the standard prefix:
    // "image" becomes the officeDocument image type, while the diagram drawing's type, which lies
    // outside that namespace, passes through unchanged.
    const std::string full = type.find("://") == std::string::npos ? kRelTypes + type : type;
    return "<Relationship Id=\"" + id + "\" Type=\"" + full + "\" Target=\"" + target + "\"/>";
}

std::string Rels(const std::string& body)
{
    return std::string(kDeckDecl) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
           "</Relationships>";
}

std::string N(long value)
{
    return std::to_string(value);
}

// One slide: the children of its shape tree and its relationships beside
// the layout's.
struct SlideSpec
{
    // Shape ids in here start at 2, since Tree gives 1 to the root group.
    std::string shapes;
    // Ids start at rId2: Assemble puts the layout's rId1 in front of these.
    std::string rels;
    // Written ahead of the shape tree, where the format expects it.
    std::string background; // the slide's own p:bg, or empty
};

// What the one layout holds besides its empty frame: shapes drawn under
// every slide and the relationships they name.
struct LayoutSpec
{
    std::string shapes;
    // As with slides, ids start at rId2, because rId1 leads to the master. A layout's ids are
    // resolved in its own relationships and not in those of the slide.
    std::string rels;
};

// A part beside the slides: its name, content type and bytes.
struct PartSpec
{
    // Without a leading slash, as the package entry is named; Assemble adds the slash that a
    // content type override needs.
    std::string name;
    // Empty for the JPEG pictures: the default for the jpeg extension covers them, and Assemble
    // then writes no override.
    std::string contentType;
    // Raw bytes that may include zeros, so it must be handled by its size and not as a C string.
    std::string data;
};

// The decks draw on this for accent1 in glows and diagram boxes, and for the major and minor fonts
// the master's text styles name. The format asks for at least three entries in each style list,
// hence the repeated fills and effects. phClr stands for the colour given by whoever refers to the
// style.
const char* const kTheme =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Bench\">"
    "<a:themeElements><a:clrScheme name=\"Bench\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/>"
    "</a:dk1><a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/>"
    "</a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1>"
    "<a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3>"
    "<a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5>"
    "<a:accent6><a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink>"
    "<a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme><a:fontScheme name=\"Bench\">"
    "<a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
    "<a:font script=\"Hang\" typeface=\"Malgun Gothic\"/><a:font script=\"Jpan\" typeface=\"MS Gothic\"/>"
    "</a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
    "<a:font script=\"Hang\" typeface=\"Malgun Gothic\"/><a:font script=\"Jpan\" typeface=\"MS Gothic\"/>"
    "</a:minorFont></a:fontScheme><a:fmtScheme name=\"Bench\"><a:fillStyleLst><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill>"
    "<a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w=\"9525\"><a:solidFill>"
    "<a:schemeClr val=\"phClr\"/></a:solidFill></a:ln><a:ln w=\"25400\"><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill></a:ln><a:ln w=\"38100\"><a:solidFill><a:schemeClr val=\"phClr\"/>"
    "</a:solidFill></a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle>"
    "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
    "</a:effectStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/>"
    "</a:solidFill></a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";

// Turns the roles used in slides into theme colours: bg1 is lt1 and so white, tx1 is dk1 and so
// black. The layout and the slides take over the master's map.
const char* const kClrMap = "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                            "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
                            "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>";

// Wraps shapes in the root group each slide, layout and master must have. The group takes id 1,
// and an empty argument gives a valid empty tree.
std::string Tree(const std::string& children)
{
    return "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr/>" +
           children + "</p:spTree>";
}

// The master's text styles: titles in the major font, body text in the
// minor one with bullets.
const char* const kTextStyles =
    "<p:txStyles><p:titleStyle><a:lvl1pPr algn=\"l\"><a:defRPr sz=\"3600\"><a:solidFill><a:schemeClr "
    "val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mj-lt\"/><a:ea typeface=\"+mj-ea\"/><a:cs "
    "typeface=\"+mj-cs\"/></a:defRPr></a:lvl1pPr></p:titleStyle><p:bodyStyle><a:lvl1pPr marL=\"228600\" "
    "indent=\"-228600\"><a:buFont typeface=\"Arial\"/><a:buChar char=\"&#8226;\"/><a:defRPr sz=\"2000\">"
    "<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mn-lt\"/><a:ea "
    "typeface=\"+mn-ea\"/><a:cs typeface=\"+mn-cs\"/></a:defRPr></a:lvl1pPr><a:lvl2pPr marL=\"685800\" "
    "indent=\"-228600\"><a:buFont typeface=\"Arial\"/><a:buChar char=\"&#8211;\"/><a:defRPr sz=\"1800\">"
    "<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mn-lt\"/><a:ea "
    "typeface=\"+mn-ea\"/><a:cs typeface=\"+mn-cs\"/></a:defRPr></a:lvl2pPr></p:bodyStyle><p:otherStyle>"
    "<a:lvl1pPr><a:defRPr sz=\"1800\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin "
    "typeface=\"+mn-lt\"/><a:ea typeface=\"+mn-ea\"/><a:cs typeface=\"+mn-cs\"/></a:defRPr></a:lvl1pPr>"
    "</p:otherStyle></p:txStyles>";

// Lays out the package: content types and root relationships, then presentation, master, layout,
// theme, slides and extra parts. Every slide uses the one layout, and the layout the one master. A
// part has to appear in up to three places, as an entry, in the content types and in the
// relationships of the part that uses it, and a name changed here must change in all of them.
Package Assemble(const std::vector<SlideSpec>& slides, const std::vector<PartSpec>& parts,
                 const LayoutSpec& layout = {})
{
    Package e;
    std::string types = std::string(kDeckDecl) +
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" "
                        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
                        "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"" +
                        kTypes +
                        "presentationml.presentation.main+xml\"/>"
                        "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" ContentType=\"" +
                        kTypes +
                        "presentationml.slideMaster+xml\"/>"
                        "<Override PartName=\"/ppt/slideLayouts/slideLayout1.xml\" ContentType=\"" +
                        kTypes +
                        "presentationml.slideLayout+xml\"/>"
                        "<Override PartName=\"/ppt/theme/theme1.xml\" ContentType=\"" +
                        kTypes + "theme+xml\"/>";
    // Each slide needs an override, since the default for xml says no more than application/xml.
    for (size_t i = 1; i <= slides.size(); ++i)
        types += "<Override PartName=\"/ppt/slides/slide" + N(long(i)) + ".xml\" ContentType=\"" + kTypes +
                 "presentationml.slide+xml\"/>";
    for (const PartSpec& part : parts)
        if (!part.contentType.empty())
            types += "<Override PartName=\"/" + part.name + "\" ContentType=\"" + part.contentType + "\"/>";
    types += "</Types>";
    e.push_back({"[Content_Types].xml", types});
    e.push_back({"_rels/.rels", Rels(DeckRel("rId1", "officeDocument", "ppt/presentation.xml"))});

    std::string ids, presentationRels = DeckRel("rId1", "slideMaster", "slideMasters/slideMaster1.xml") +
                                        DeckRel("rId2", "theme", "theme/theme1.xml");
    // Slide i gets id 255 + i, as the format allows slide ids from 256 up, and relationship rId(10
    // + i), clear of the master's rId1 and the theme's rId2. Slide 3 has id 258 and rId13.
    for (size_t i = 1; i <= slides.size(); ++i) {
        ids += "<p:sldId id=\"" + N(long(255 + i)) + "\" r:id=\"rId" + N(long(10 + i)) + "\"/>";
        presentationRels += DeckRel("rId" + N(long(10 + i)), "slide", "slides/slide" + N(long(i)) + ".xml");
    }
    e.push_back({"ppt/presentation.xml",
                 std::string(kDeckDecl) + "<p:presentation " + kNs +
                     "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                     "<p:sldIdLst>" +
                     ids + "</p:sldIdLst><p:sldSz cx=\"" + N(kSlideWidth) + "\" cy=\"" + N(kSlideHeight) +
                     "\" type=\"screen4x3\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>"});
    e.push_back({"ppt/_rels/presentation.xml.rels", Rels(presentationRels)});
    // The background reference 1001 picks the first entry of the theme's background fills, painted
    // in bg1, so slides without a background of their own are white. The layout's id is one above
    // the master's because both are drawn from the same range and must differ.
    e.push_back({"ppt/slideMasters/slideMaster1.xml",
                 std::string(kDeckDecl) + "<p:sldMaster " + kNs +
                     "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>" +
                     Tree("") + "</p:cSld>" + kClrMap +
                     "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>" +
                     kTextStyles + "</p:sldMaster>"});
    e.push_back({"ppt/slideMasters/_rels/slideMaster1.xml.rels",
                 Rels(DeckRel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                      DeckRel("rId2", "theme", "../theme/theme1.xml"))});
    e.push_back({"ppt/slideLayouts/slideLayout1.xml",
                 std::string(kDeckDecl) + "<p:sldLayout " + kNs +
                     " type=\"blank\" preserve=\"1\"><p:cSld name=\"Blank\">" + Tree(layout.shapes) +
                     "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>"});
    // The master must come first as rId1; the layout's own relationships follow it.
    e.push_back({"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                 Rels(DeckRel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml") + layout.rels)});
    e.push_back({"ppt/theme/theme1.xml", std::string(kDeckDecl) + kTheme});
    for (size_t i = 1; i <= slides.size(); ++i) {
        const SlideSpec& slide = slides[i - 1];
        e.push_back({"ppt/slides/slide" + N(long(i)) + ".xml",
                     std::string(kDeckDecl) + "<p:sld " + kNs + "><p:cSld>" + slide.background +
                         Tree(slide.shapes) +
                         "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>"});
        e.push_back({"ppt/slides/_rels/slide" + N(long(i)) + ".xml.rels",
                     Rels(DeckRel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") + slide.rels)});
    }
    // Extra parts go in under their own names, with their bytes unchanged. Reaching them is up to
    // the relationships in the slide or layout specs.
    for (const PartSpec& part : parts)
        e.push_back({part.name, part.data});
    return e;
}

// The offset and extent of a placement.
std::string OffExt(long x, long y, long cx, long cy)
{
    // Kept apart from Offset because the text frame of a diagram box takes these two elements
    // directly, without the a:xfrm around them.
    return "<a:off x=\"" + N(x) + "\" y=\"" + N(y) + "\"/><a:ext cx=\"" + N(cx) + "\" cy=\"" + N(cy) + "\"/>";
}

std::string Offset(long x, long y, long cx, long cy)
{
    return "<a:xfrm>" + OffExt(x, y, cx, cy) + "</a:xfrm>";
}

// rid must be an image relationship of the part the picture is put in. The picture is stretched
// over the given box, so a box of another aspect distorts it. The effects follow the geometry, the
// order the format requires.
std::string Picture(int id, const std::string& rid, long x, long y, long cx, long cy,
                    const std::string& effects)
{
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + N(id) +
           "\" name=\"Photo\"/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/>"
           "</p:nvPicPr><p:blipFill><a:blip r:embed=\"" +
           rid + "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" + Offset(x, y, cx, cy) +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + effects + "</p:spPr></p:pic>";
}

// The radius is in EMU, 12700 to the point, so 228600 is 18 points. Alpha is in thousandths of a
// percent: 40000 is 40% opaque.
const char* const kGlow = "<a:effectLst><a:glow rad=\"228600\"><a:schemeClr val=\"accent1\"><a:satMod "
                          "val=\"175000\"/><a:alpha val=\"40000\"/></a:schemeClr></a:glow></a:effectLst>";
// A blur of 6 points, moved by 3 points. The direction is in 60000ths of a degree, so 2700000 is
// 45 degrees, down and to the right.
const char* const kShadow = "<a:effectLst><a:outerShdw blurRad=\"76200\" dist=\"38100\" dir=\"2700000\" "
                            "algn=\"tl\" rotWithShape=\"0\"><a:prstClr val=\"black\"><a:alpha val=\"40000\"/>"
                            "</a:prstClr></a:outerShdw></a:effectLst>";

// A text run of the language; Korean runs name the East Asian face.
std::string Run(const std::string& text, const char* language, int size, bool bold = false)
{
    // The size is in hundredths of a point: 2000 is 20 points. The text is inserted as it stands,
    // which lets the Korean strings pass character references, so a caller must itself escape an
    // ampersand or a less-than sign.
    return std::string("<a:r><a:rPr lang=\"") + language + "\" altLang=\"en-US\" sz=\"" + N(size) + "\"" +
           (bold ? " b=\"1\"" : "") + " dirty=\"0\"/><a:t>" + text + "</a:t></a:r>";
}

// The paragraphs must hold at least one a:p, since a text body may not be without one. Fill and
// effects are whole elements placed after the geometry in the order the format requires, and a
// caller who names neither gets a clear box.
std::string TextBox(int id, long x, long y, long cx, long cy, const std::string& paragraphs,
                    const std::string& fill = "<a:noFill/>", const std::string& effects = "")
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + N(id) +
           "\" name=\"Text\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" + Offset(x, y, cx, cy) +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + fill + effects +
           "</p:spPr><p:txBody><a:bodyPr wrap=\"square\" "
           "rtlCol=\"0\"><a:normAutofit/></a:bodyPr><a:lstStyle/>" +
           paragraphs + "</p:txBody></p:sp>";
}

// The colour is six hex digits without a hash sign. The line is 12700 EMU, or 1 point, wide and
// comes between the fill and the effects, as the format orders them. The words are centred at 16
// points.
std::string Shape(int id, const char* preset, long x, long y, long cx, long cy, const char* colour,
                  const std::string& effects, const std::string& words)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + N(id) +
           "\" name=\"Shape\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" + Offset(x, y, cx, cy) +
           "<a:prstGeom prst=\"" + preset + "\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"" +
           colour +
           "\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr "
           "val=\"1F3864\"/></a:solidFill></a:ln>" +
           effects +
           "</p:spPr><p:txBody><a:bodyPr rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr "
           "algn=\"ctr\"/>" +
           Run(words, "en-US", 1600) + "</a:p></p:txBody></p:sp>";
}

// The users of this list take an index modulo 5, written out as a number, so a change in its
// length needs the same change there.
const char* const kLatin[] = {
    "Quarterly results exceeded the plan in every region",
    "The new line of products ships in the third quarter",
    "Customer satisfaction rose for the fifth year running",
    "Costs fell as the warehouses were brought together",
    "Three teams share one roadmap from now on",
};
// Written as numeric character references, which keeps this source in ASCII; the XML reader turns
// them into Hangul.
const char* const kKorean[] = {
    "&#xBD84;&#xAE30; &#xC2E4;&#xC801;&#xC774; &#xBAA8;&#xB4E0; &#xC9C0;&#xC5ED;&#xC5D0;&#xC11C; "
    "&#xACC4;&#xD68D;&#xC744; &#xB118;&#xC5C8;&#xC2B5;&#xB2C8;&#xB2E4;",
    "&#xC0C8; &#xC81C;&#xD488;&#xC740; 3&#xBD84;&#xAE30;&#xC5D0; &#xCD9C;&#xC2DC;&#xB429;&#xB2C8;&#xB2E4;",
    "&#xACE0;&#xAC1D; &#xB9CC;&#xC871;&#xB3C4;&#xAC00; &#xB2E4;&#xC12F; &#xD574; &#xC5F0;&#xC18D; "
    "&#xC62C;&#xB790;&#xC2B5;&#xB2C8;&#xB2E4;",
};

std::string BulletParagraphs(int seed, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        // The seed moves the choice of sentences, so neighbouring slides differ. Where k leaves 2
        // on division by 3 the paragraph is Korean: seed 1 and count 4 give k = 1 to 4, Korean at
        // 2 and Latin sentences 1, 3 and 4 around it.
        const int k = seed + i;
        const bool korean = k % 3 == 2;
        out += "<a:p><a:pPr marL=\"285750\" indent=\"-285750\"><a:buFont typeface=\"Arial\"/><a:buChar "
               "char=\"&#8226;\"/></a:pPr>" +
               (korean ? Run(kKorean[size_t(k) % 3], "ko-KR", 2000)
                       : Run(kLatin[size_t(k) % 5], "en-US", 2000)) +
               "</a:p>";
    }
    return out;
}

std::string Title(int id, const std::string& words)
{
    // A plain text box and not a title placeholder. It leaves half an inch at either side, 457200
    // + 8229600 + 457200 being the slide's width, and ends at 1143000, above the content that the
    // decks start at 1371600.
    return TextBox(id, 457200, 228600, 8229600, 914400, "<a:p>" + Run(words, "en-US", 3600, true) + "</a:p>");
}

} // namespace

// Computes a picture from smooth waves with grain over them and returns it as JPEG bytes. The
// grain gives the encoder detail that plain waves would lack. The result is empty when locking,
// finding the encoder or saving fails, so a caller that needs a picture has to look at the size.
std::string Photograph(int width, int height, int seed)
{
    using namespace Qel::Gdiplus;
    Bitmap bitmap(width, height, PixelFormat32bppARGB);
    BitmapData data{};
    const Rect all{0, 0, width, height};
    if (bitmap.LockBits(&all, ImageLockModeWrite, PixelFormat32bppARGB, &data) != Status::Ok) return {};
    // The seed is raised by one so that seed 0 does not start the sequence at 0. The arithmetic is
    // unsigned and wraps by design.
    uint32_t noise = 0x9E3779B9u * uint32_t(seed + 1);
    // Wave lengths repeat only when the seed moves by 5 x 7 x 3 = 105, and the seed also shifts
    // the phase of sky and hill, so pictures of nearby seeds are different.
    const double a = 0.7 + 0.1 * (seed % 5), b = 1.3 + 0.07 * (seed % 7), c = 0.4 + 0.05 * (seed % 3);
    for (int y = 0; y < height; ++y) {
        // Stride counts bytes and can be negative for a bitmap stored bottom up, hence the byte
        // pointer and the signed offset.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + ptrdiff_t(y) * data.Stride);
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            noise = noise * 1664525u + 1013904223u;
            // Grain from -6 to 6. It is taken from the top byte, since the low bits of such a
            // generator repeat after short periods. The cast to int comes before the subtraction,
            // which in unsigned arithmetic would wrap.
            const int grain = int((noise >> 24) % 13) - 6;
            const double sky = 0.5 + 0.5 * std::sin(6.0 * a * u + 3.0 * v + seed);
            const double hill = 0.5 + 0.5 * std::sin(9.0 * b * v - 4.0 * u * c + seed * 0.3);
            const double leaf = 0.5 + 0.5 * std::sin(23.0 * u * v + 11.0 * c * u - 7.0 * v);
            // Red can reach 60 + 150 + 40 + 6 = 256, and without the clamp that would spill into
            // the alpha bits when the pixel is packed below.
            const int r = std::clamp(int(60 + 150 * sky * (1 - v) + 40 * leaf) + grain, 0, 255);
            const int g = std::clamp(int(50 + 120 * hill + 60 * leaf * v) + grain, 0, 255);
            const int bl = std::clamp(int(40 + 180 * (1 - hill) * (1 - v * 0.6)) + grain, 0, 255);
            row[x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(bl);
        }
    }
    // The pixels must be given back before Save reads the bitmap.
    bitmap.UnlockBits(&data);
    CLSID jpeg;
    if (!FindEncoderByMimeType(u"image/jpeg", &jpeg)) return {};
    EncoderParameters quality;
    quality.Quality = 85;
    std::vector<BYTE> bytes;
    if (bitmap.Save(bytes, &jpeg, &quality) != Status::Ok) return {};
    return std::string(bytes.begin(), bytes.end());
}

// One picture of its own for each slide, so the picture data grows with the deck. pictureBytes
// receives the sum of the JPEG sizes, without the XML or the zip's overhead.
Package PhotoDeck(int slides, size_t& pictureBytes)
{
    pictureBytes = 0;
    std::vector<SlideSpec> specs;
    std::vector<PartSpec> parts;
    for (int i = 1; i <= slides; ++i) {
        // The slide's number is the seed, which makes the pictures differ and keeps them the same
        // from run to run.
        const std::string photo = Photograph(1600, 1200, i);
        pictureBytes += photo.size();
        const std::string name = "image" + N(i) + ".jpeg";
        parts.push_back({"ppt/media/" + name, "", photo});
        // The box has the picture's 4:3 shape and is centred: (6858000 - 6172200) / 2 = 342900.
        // The rId2 here and in the relationship beside it must stay the same.
        specs.push_back({Picture(2, "rId2", 457200, 342900, 8229600, 6172200, kGlow),
                         DeckRel("rId2", "image", "../media/" + name), ""});
    }
    return Assemble(specs, parts);
}

// A single slide with a title and a diagram whose boxes are already placed. The boxes are written
// to the drawing part; the data, layout, style and colour parts are bare shells that complete the
// set of relationships.
Package DiagramDeck(int boxes)
{
    // Boxes in a grid of columns over the diagram's frame (8 x 5.5 inches).
    const int columns = std::max(1, int(std::ceil(std::sqrt(boxes * 1.6))));
    // Rounds up, so a partly filled last row counts: 20 boxes give ceil(sqrt(32)) = 6 columns and
    // (20 + 5) / 6 = 4 rows. With no boxes there is still one column, which keeps this division
    // valid, but no row, so the cell height below divides by at least 1.
    const int rows = (boxes + columns - 1) / columns;
    const long frameWidth = 7315200, frameHeight = 5029200;
    const long cellWidth = frameWidth / columns, cellHeight = frameHeight / std::max(1, rows);
    std::string shapes;
    for (int k = 0; k < boxes; ++k) {
        // Positions are relative to the diagram's own frame and not to the slide; the graphic
        // frame below sets where the whole diagram goes.
        const long x = (k % columns) * cellWidth, y = (k / columns) * cellHeight;
        // The box is smaller than its cell, which leaves gaps between neighbours. For 20 boxes a
        // cell of 1219200 x 1257300 holds a box of 1097280 x 1005840.
        const long w = cellWidth * 9 / 10, h = cellHeight * 8 / 10;
        const bool korean = k % 4 == 3;
        const std::string words = korean ? Run("&#xB2E8;&#xACC4; " + N(k + 1), "ko-KR", 1000)
                                         : Run("Step " + N(k + 1) + " of the plan", "en-US", 1000);
        // The hue moves on by 150000, or 2.5 degrees, from box to box and wraps below 2000000: box
        // 13 counted from 0 has 1950000, box 14 has 100000. The text frame repeats the box's
        // rectangle, so the words fill the whole box.
        shapes += "<dsp:sp modelId=\"{" + N(k + 1) +
                  "}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr>" +
                  Offset(x, y, w, h) +
                  "<a:prstGeom prst=\"roundRect\"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr "
                  "val=\"accent1\"><a:hueOff val=\"" +
                  N(k * 150000 % 2000000) +
                  "\"/></a:schemeClr></a:solidFill><a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"lt1\"/>"
                  "</a:solidFill></a:ln></dsp:spPr><dsp:style><a:lnRef idx=\"2\"><a:scrgbClr r=\"0\" g=\"0\" "
                  "b=\"0\"/></a:lnRef><a:fillRef idx=\"1\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:fillRef>"
                  "<a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:effectRef><a:fontRef "
                  "idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></dsp:style><dsp:txBody><a:bodyPr "
                  "spcFirstLastPara=\"0\" vert=\"horz\" wrap=\"square\" lIns=\"38100\" tIns=\"38100\" "
                  "rIns=\"38100\" bIns=\"38100\" numCol=\"1\" spcCol=\"1270\" anchor=\"ctr\" anchorCtr=\"0\">"
                  "<a:noAutofit/></a:bodyPr><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/>" +
                  words + "</a:p></dsp:txBody><dsp:txXfrm>" + OffExt(x, y, w, h) + "</dsp:txXfrm></dsp:sp>";
    }
    const std::string drawing =
        std::string(kDeckDecl) +
        "<dsp:drawing xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
        "xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr>"
        "<dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>" +
        shapes + "</dsp:spTree></dsp:drawing>";
    // The lists of points and connections are empty, so a reader can't lay the diagram out from
    // this part and has to take the boxes from the drawing.
    const std::string data =
        std::string(kDeckDecl) +
        "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst/>"
        "<dgm:cxnLst/><dgm:bg/><dgm:whole/></dgm:dataModel>";
    // Names the data, layout, style and colour parts as rId2 to rId5, in step with the
    // relationships below. The drawing's rId6 is named neither here nor in the data model, so it
    // has to be found by its relationship type.
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"Diagram\"/><p:cNvGraphicFramePr/>"
        "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" y=\"1371600\"/><a:ext cx=\"" +
        N(frameWidth) + "\" cy=\"" + N(frameHeight) +
        "\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
        "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId2\" "
        "r:lo=\"rId3\" r:qs=\"rId4\" r:cs=\"rId5\"/></a:graphicData></a:graphic></p:graphicFrame>";
    const std::string rels =
        DeckRel("rId2", "diagramData", "../diagrams/data1.xml") +
        DeckRel("rId3", "diagramLayout", "../diagrams/layout1.xml") +
        DeckRel("rId4", "diagramQuickStyle", "../diagrams/quickStyle1.xml") +
        DeckRel("rId5", "diagramColors", "../diagrams/colors1.xml") +
        DeckRel("rId6", "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
                "../diagrams/drawing1.xml");
    const std::string dgm = "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"";
    // These parts state their content types, since the default for xml would make them plain
    // application/xml. The part names must match the targets above, which are written relative to
    // the slides folder.
    std::vector<PartSpec> parts = {
        {"ppt/diagrams/data1.xml", std::string(kTypes) + "drawingml.diagramData+xml", data},
        {"ppt/diagrams/layout1.xml", std::string(kTypes) + "drawingml.diagramLayout+xml",
         std::string(kDeckDecl) + "<dgm:layoutDef " + dgm + "/>"},
        {"ppt/diagrams/quickStyle1.xml", std::string(kTypes) + "drawingml.diagramStyle+xml",
         std::string(kDeckDecl) + "<dgm:styleDef " + dgm + "/>"},
        {"ppt/diagrams/colors1.xml", std::string(kTypes) + "drawingml.diagramColors+xml",
         std::string(kDeckDecl) + "<dgm:colorsDef " + dgm + "/>"},
        {"ppt/diagrams/drawing1.xml", "application/vnd.ms-office.drawingml.diagramDrawing+xml", drawing},
    };
    return Assemble({SlideSpec{Title(2, "A plan of " + N(boxes) + " steps") + frame, rels, ""}}, parts);
}

// A deck of varied slides: five kinds take turns by the slide's number, and four photographs are
// shared between them, so picture data stays the same size however long the deck is.
Package MixedDeck(int slides)
{
    std::vector<PartSpec> parts;
    for (int p = 1; p <= 4; ++p)
        parts.push_back({"ppt/media/image" + N(p) + ".jpeg", "", Photograph(800, 600, 100 + p)});
    std::vector<SlideSpec> specs;
    for (int i = 1; i <= slides; ++i) {
        // Slide 1 shows image2, slide 3 image4 and slide 4 image1. The relationship is written for
        // each slide, though just the kinds with a photograph, cases 1 and 3, name it.
        const int picture = 1 + i % 4;
        const std::string rels = DeckRel("rId2", "image", "../media/image" + N(picture) + ".jpeg");
        std::string shapes = Title(2, "Slide " + N(i) + ": " + kLatin[size_t(i) % 5]);
        switch (i % 5) {
        case 0:
            shapes += TextBox(3, 457200, 1371600, 8229600, 4572000, BulletParagraphs(i, 6));
            break;
        case 1:
            // Text on the left up to 4572000, then the picture from 4800600 to 8686800, which is
            // the right margin of the title. Its box keeps the photograph's 4:3.
            shapes += TextBox(3, 457200, 1371600, 4114800, 4572000, BulletParagraphs(i, 4)) +
                      Picture(4, "rId2", 4800600, 1600200, 3886200, 2914650, kGlow);
            break;
        case 2:
            // Four shapes side by side with ids 3 to 6, round rectangles and ellipses by turns.
            // The last one starts at 457200 + 3 x 2103120 = 6766560 and ends at 8595360, within
            // the margin.
            for (int k = 0; k < 4; ++k)
                shapes += Shape(3 + k, k % 2 ? "ellipse" : "roundRect", 457200 + k * 2103120, 2286000,
                                1828800, 1371600, k % 2 ? "C0504D" : "9BBB59", kShadow, "Stage " + N(k + 1));
            break;
        case 3:
            shapes += Picture(3, "rId2", 1371600, 1371600, 6400800, 4800600, kGlow);
            break;
        default:
            // Slides 4, 9 and so on. The seed is moved by 2, and the arrow and the box sit under
            // the text, which ends at 3657600.
            shapes += TextBox(3, 457200, 1371600, 8229600, 2286000, BulletParagraphs(i + 2, 3)) +
                      Shape(4, "rightArrow", 457200, 4114800, 3657600, 1143000, "4BACC6", kShadow, "Next") +
                      Shape(5, "rect", 4572000, 4114800, 3657600, 1143000, "F79646", kShadow, "Later");
            break;
        }
        specs.push_back({shapes, rels, ""});
    }
    return Assemble(specs, parts);
}

// Large photographs as slide backgrounds, four of them in rotation. Slides that share a picture
// point at the same part, so a reader that keeps decoded pictures can use one again from the fifth
// slide on.
Package BackgroundDeck(int slides, size_t& pictureBytes)
{
    pictureBytes = 0;
    std::vector<PartSpec> parts;
    for (int p = 1; p <= 4; ++p) {
        parts.push_back({"ppt/media/image" + N(p) + ".jpeg", "", Photograph(1920, 1440, 200 + p)});
        // Adds each picture once, whatever the number of slides that use it.
        pictureBytes += parts.back().data.size();
    }
    std::vector<SlideSpec> specs;
    for (int i = 1; i <= slides; ++i) {
        // The text is the same for each slide; which photograph it shows is settled by the slide's
        // own rId2.
        const std::string background = "<p:bg><p:bgPr><a:blipFill dpi=\"0\" rotWithShape=\"1\"><a:blip "
                                       "r:embed=\"rId2\"/><a:srcRect/><a:stretch><a:fillRect/></a:stretch>"
                                       "</a:blipFill><a:effectLst/></p:bgPr></p:bg>";
        const std::string shapes = Title(2, "Slide " + N(i) + ": " + kLatin[size_t(i) % 5]) +
                                   TextBox(3, 457200, 1371600, 8229600, 3200400, BulletParagraphs(i, 4));
        specs.push_back(
            {shapes, DeckRel("rId2", "image", "../media/image" + N(1 + i % 4) + ".jpeg"), background});
    }
    return Assemble(specs, parts);
}

// The counterpart of BackgroundDeck with one small picture repeated across the slide: the cost
// lies in the tiling and hardly in the decoding. pictureBytes is the size of that one tile.
Package TiledBackgroundDeck(int slides, size_t& pictureBytes)
{
    const std::string tile = Photograph(96, 72, 400);
    pictureBytes = tile.size();
    const std::vector<PartSpec> parts = {{"ppt/media/image1.jpeg", "", tile}};
    // The tile is used at its natural size, 100000 being 100%, starting from the top left corner
    // without mirroring.
    const std::string background = "<p:bg><p:bgPr><a:blipFill dpi=\"0\" rotWithShape=\"1\"><a:blip "
                                   "r:embed=\"rId2\"/><a:srcRect/><a:tile tx=\"0\" ty=\"0\" sx=\"100000\" "
                                   "sy=\"100000\" flip=\"none\" algn=\"tl\"/></a:blipFill><a:effectLst/>"
                                   "</p:bgPr></p:bg>";
    std::vector<SlideSpec> specs;
    for (int i = 1; i <= slides; ++i)
        specs.push_back({Title(2, "Slide " + N(i) + ": " + kLatin[size_t(i) % 5]) +
                             TextBox(3, 457200, 1371600, 8229600, 3200400, BulletParagraphs(i, 4)),
                         DeckRel("rId2", "image", "../media/image1.jpeg"), background});
    return Assemble(specs, parts);
}

// Puts the glowing pictures on the layout, so they lie under every slide while the slides hold
// nothing but text. This shows whether work on a layout is repeated from slide to slide.
Package LayoutGlowDeck(int slides, size_t& pictureBytes)
{
    const std::string first = Photograph(640, 480, 300), second = Photograph(480, 480, 301);
    pictureBytes = first.size() + second.size();
    const std::vector<PartSpec> parts = {{"ppt/media/image1.jpeg", "", first},
                                         {"ppt/media/image2.jpeg", "", second}};
    // The ids refer to the layout's relationships, where rId1 is the master. The boxes keep the
    // pictures' shapes, 4:3 for the first and square for the second.
    const LayoutSpec layout{Picture(10, "rId2", 6400800, 228600, 2286000, 1714500, kGlow) +
                                Picture(11, "rId3", 7315200, 5029200, 1371600, 1371600, kGlow),
                            DeckRel("rId2", "image", "../media/image1.jpeg") +
                                DeckRel("rId3", "image", "../media/image2.jpeg")};
    std::vector<SlideSpec> specs;
    // The text box ends at 457200 + 5943600 = 6400800, where the first picture begins, and at
    // 5029200, where the second one does. The slides name no pictures, so their own relationships
    // are empty.
    for (int i = 1; i <= slides; ++i)
        specs.push_back({Title(2, "Slide " + N(i)) +
                             TextBox(3, 457200, 1371600, 5943600, 3657600, BulletParagraphs(i, 5)),
                         "", ""});
    return Assemble(specs, parts, layout);
}

// A freeform of points around an ellipse of the box, its radius waving (a
// cubic curve between each two), filled and outlined, with the effects.
std::string Freeform(int id, long x, long y, long cx, long cy, int points, int seed, const char* colour,
                     const std::string& effects)
{
    // The path has its own square of 100000 units, which the reader scales to cx by cy; a box that
    // is not square therefore stretches the circle to an ellipse.
    const long w = 100000, h = 100000;
    const auto at = [&](int k, double r, long& px, long& py) {
        const double angle = 6.283185307179586 * double(k) / double(points);
        px = std::lround(double(w) / 2 + std::cos(angle) * r * double(w) / 2);
        py = std::lround(double(h) / 2 + std::sin(angle) * r * double(h) / 2);
    };
    // Stays between 0.4 and 1.0 of the half width, so the outline never reaches the centre. The
    // seed changes both the number of waves and their phase.
    const auto radius = [&](int k) { return 0.7 + 0.3 * std::sin(double(k * (3 + seed % 4)) * 0.9 + seed); };
    long px = 0, py = 0;
    at(0, radius(0), px, py);
    std::string path = "<a:moveTo><a:pt x=\"" + N(px) + "\" y=\"" + N(py) + "\"/></a:moveTo>";
    for (int k = 1; k <= points; ++k) {
        long ax = 0, ay = 0, bx = 0, by = 0;
        at(2 * k - 1, radius(2 * k - 1) * 1.08, ax, ay);
        // A point halfway in angle between point j - 1 and point j, at the radius of j. It serves
        // as the curve's second control point.
        const auto half = [&](int j, long& qx, long& qy) {
            const double angle = 6.283185307179586 * (double(j) - 0.5) / double(points);
            qx = std::lround(double(w) / 2 + std::cos(angle) * radius(j) * double(w) / 2);
            qy = std::lround(double(h) / 2 + std::sin(angle) * radius(j) * double(h) / 2);
        };
        half(k, bx, by);
        // The modulo brings the last curve back to point 0: with 24 points, k = 24 gives 0.
        // Without it the radius would be taken at 24, where the wave has another value, and the
        // outline would end beside its start.
        at(k % points, radius(k % points), px, py);
        // A cubic segment names two control points and its end; it starts where the one before
        // ended, so the segments have to be written in order.
        path += "<a:cubicBezTo><a:pt x=\"" + N(ax) + "\" y=\"" + N(ay) + "\"/><a:pt x=\"" + N(bx) +
                "\" y=\"" + N(by) + "\"/><a:pt x=\"" + N(px) + "\" y=\"" + N(py) + "\"/></a:cubicBezTo>";
    }
    path += "<a:close/>";
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + N(id) +
           "\" name=\"Freeform\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" + Offset(x, y, cx, cy) +
           "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/>"
           "<a:pathLst><a:path w=\"" +
           N(w) + "\" h=\"" + N(h) + "\">" + path +
           "</a:path></a:pathLst></a:custGeom><a:solidFill><a:srgbClr val=\"" + colour +
           "\"/></a:solidFill><a:ln w=\"9525\"><a:solidFill><a:srgbClr "
           "val=\"1F3864\"/></a:solidFill></a:ln>" +
           effects + "</p:spPr></p:sp>";
}

// Twenty shadowed outlines a slide, each different from the others, so a shadow made for one can't
// serve for the next. The deck holds no pictures and passes no extra parts.
Package CustomShadowDeck(int slides)
{
    static const char* const kColours[] = {"4F81BD", "C0504D", "9BBB59", "8064A2", "4BACC6", "F79646"};
    std::vector<SlideSpec> specs;
    for (int i = 1; i <= slides; ++i) {
        // The grid below fills the width exactly, 457200 + 4 x 1691640 + 1463040 = 8686800. Seeds
        // are i x 31 + k with k below 20, so no two slides share one, and shape ids run from 3 to
        // 22 after the title's 2.
        std::string shapes = Title(2, "Slide " + N(i) + ": " + kLatin[size_t(i) % 5]);
        // Four rows of five freeforms of 24 to 40 curves each.
        for (int k = 0; k < 20; ++k)
            shapes += Freeform(3 + k, 457200 + (k % 5) * 1691640, 1371600 + (k / 5) * 1257300, 1463040,
                               1097280, 24 + (i + k) % 17, i * 31 + k, kColours[size_t(i + k) % 6], kShadow);
        specs.push_back({shapes, "", ""});
    }
    return Assemble(specs, {});
}

bool WritePackage(const std::string& path, const Package& package)
{
    // Entries are handed over as they were assembled, and the result is whatever the zip writer
    // reports, so the caller has to check it before using the file.
    return OOXMLTest::WriteZip(path, package);
}

} // namespace BenchDecks

/*
 * Builds a small presentation package in memory, as a list of part names with their contents:
 * three slides, two layouts, a master, notes, two themes, comments, properties and a picture.
 * Small functions write runs of shapes, paragraphs and table rows, part functions wrap them in a
 * root element, and FullDeck() adds the content types and relationships. The parts refer to one
 * another by part name, relationship id and shape id, all typed as literals in several places, so
 * a change to one has to be carried to the others. Text is joined as it is, without XML escaping.
 */
#include "tests/formats/ooxml/presentationml/fulldeck.h"

#include "tests/formats/testelements.h"

#include <array>
#include <utility>

namespace FormatsTest {

namespace {

// Starts the XML parts and ends in a line break. Like the other string constants here it is set up
// when the globals of this unit are, so FullDeck() must not be called from the global initialiser
// of another unit.
const std::string kFullDeckDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// Ends in a dot so that a suffix can follow directly: "theme+xml" as it is, or "presentationml."
// and then the kind of part.
const std::string kOpenXml = "application/vnd.openxmlformats-officedocument.";
const std::string kRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Each triple is id, type, target. The targets used here have no leading slash, so they are
// resolved from the folder of the part that owns the relationships: "../theme/theme1.xml" from
// ppt/slideMasters is ppt/theme/theme1.xml.
std::string Rels(const std::vector<std::array<std::string, 3>>& rels)
{
    std::string out =
        kFullDeckDecl +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto& [id, type, target] : rels) {
        // A short type such as "slide" gets the common prefix. One that holds "://" is taken
        // whole, which the core properties need because their type lies under a different base.
        const std::string fullType = type.find("://") == std::string::npos ? kRelations + type : type;
        out += "<Relationship Id=\"" + id + "\" Type=\"" + fullType + "\" Target=\"" + target + "\"/>";
    }
    return out + "</Relationships>";
}

// The attributes follow the namespaces with no separator, so a non-empty value must start with a
// space, as " lastView=..." does. The name carries its prefix and is used for both tags.
std::string Root(const std::string& name, const std::string& attributes, const std::string& body)
{
    return kFullDeckDecl + "<" + name + " " + kPmlNamespaces + attributes + ">" + body + "</" + name + ">";
}

// Opens the shape tree of the master, layouts, slides and notes parts. It takes shape id 1 for the
// group itself, which is why the shapes in each tree count from 2.
const std::string kGroupHead =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
    "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";

// A placeholder shape; an empty frame inherits the one of its layout or master.
std::string Placeholder(int id, const std::string& name, const std::string& ph, const std::string& frame,
                        const std::string& paragraphs, const std::string& listStyle = "")
{
    // ph is the complete p:ph element, and frame may hold a geometry after the transform. With an
    // empty frame the shape gets an empty p:spPr, with no position of its own. listStyle goes
    // inside a:lstStyle, so leaving it out still writes the element.
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
           "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + ph +
           "</p:nvPr></p:nvSpPr><p:spPr>" + frame + "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle>" + listStyle +
           "</a:lstStyle>" + paragraphs + "</p:txBody></p:sp>";
}

// Levels count from 0 here, while the list styles count from 1: level 1 writes lvl="1" and takes
// its look from a:lvl2pPr.
std::string Paragraph(const std::string& text, int level = 0, const std::string& runProperties = "")
{
    // Level 0 is the default in the format, so no a:pPr is written for it.
    const std::string pPr = level ? "<a:pPr lvl=\"" + std::to_string(level) + "\"/>" : "";
    return "<a:p>" + pPr + "<a:r><a:rPr lang=\"en-US\" dirty=\"0\">" + runProperties + "</a:rPr><a:t>" +
           text + "</a:t></a:r></a:p>";
}

// Used as run properties on the title slide, whose dark fill would make the theme's black text
// hard to read.
const std::string kWhite = "<a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill>";

// The name goes to the theme element alone. The colour, font and format schemes are the same, name
// included, for each theme built here.
std::string Theme(const std::string& name)
{
    // For example, "dk2" and "1F497D" give an a:dk2 element around an a:srgbClr with that value.
    // The first piece is made a std::string because two character pointers can't be added.
    auto colour = [](const char* slot, const char* value) {
        return std::string("<a:") + slot + "><a:srgbClr val=\"" + value + "\"/></a:" + slot + ">";
    };
    // phClr stands for the colour that the referring shape or background supplies, so one gradient
    // serves any colour: from a 50% tint at the start to an 80% shade at the end. Angles are in
    // 60000ths of a degree, so 5400000 is 90 degrees.
    const std::string gradient =
        "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:tint "
        "val=\"50000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:shade "
        "val=\"80000\"/></a:schemeClr></a:gs></a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>";
    const std::string line =
        "<a:ln w=\"9525\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr "
        "val=\"phClr\"/></a:solidFill><a:prstDash val=\"solid\"/></a:ln>";
    // Each list of the format scheme has three entries, the least the schema allows: a solid fill
    // and two gradients, the same line three times, three empty effect styles, and again one solid
    // and two gradients for backgrounds. Style references count by position, so the order matters.
    return kFullDeckDecl +
           "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"" + name +
           "\"><a:themeElements><a:clrScheme name=\"Harbour\"><a:dk1><a:sysClr val=\"windowText\" "
           "lastClr=\"000000\"/></a:dk1><a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>" +
           colour("dk2", "1F497D") + colour("lt2", "EEECE1") + colour("accent1", "4F81BD") +
           colour("accent2", "C0504D") + colour("accent3", "9BBB59") + colour("accent4", "8064A2") +
           colour("accent5", "4BACC6") + colour("accent6", "F79646") + colour("hlink", "0000FF") +
           colour("folHlink", "800080") +
           "</a:clrScheme><a:fontScheme name=\"Harbour\"><a:majorFont><a:latin typeface=\"DejaVu "
           "Sans\"/><a:ea "
           "typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"DejaVu "
           "Sans\"/><a:ea "
           "typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"Harbour\">"
           "<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>" +
           gradient + gradient + "</a:fillStyleLst><a:lnStyleLst>" + line + line + line +
           "</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle>"
           "<a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
           "<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>" +
           gradient + gradient +
           "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/>"
           "<a:extraClrSchemeLst/></a:theme>";
}

// Ties the names used in slide content to theme slots: tx1 is dk1 and bg1 is lt1. The master and
// the notes master each carry this map.
const std::string kColourMap =
    "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
    "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
    "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>";

// n counts from 1. The attributes come after a space already written here, so unlike those for
// Root() they need no leading one. The size is in hundredths of a point: 3200 is 32 pt.
std::string FullDeckLevel(int n, const std::string& attributes, const std::string& bullet, int size)
{
    const std::string name = "a:lvl" + std::to_string(n) + "pPr";
    // The attributes passed in must not repeat those fixed here, since a duplicate attribute makes
    // the XML ill-formed. The bullet stands between the spacing and a:defRPr because the schema
    // sets that order; an empty one writes no bullet element.
    return "<" + name + " " + attributes +
           " defTabSz=\"914400\" rtl=\"0\" eaLnBrk=\"1\" latinLnBrk=\"0\" "
           "hangingPunct=\"1\"><a:spcBef><a:spcPct val=\"20000\"/></a:spcBef>" +
           bullet + "<a:defRPr sz=\"" + std::to_string(size) +
           "\" kern=\"1200\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin "
           "typeface=\"+mn-lt\"/><a:ea typeface=\"+mn-ea\"/><a:cs typeface=\"+mn-cs\"/></a:defRPr></" +
           name + ">";
}

std::string Master()
{
    // These two frames are the ones that shapes without a frame fall back to in the end. Both are
    // centred on the slide: 457200 + 8229600 + 457200 is the slide width of 9144000.
    const std::string tree =
        kGroupHead +
        Placeholder(2, "Title Placeholder 1", "<p:ph type=\"title\"/>",
                    Xfrm(457200, 274638, 8229600, 1143000) +
                        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>",
                    Paragraph("Click to edit Master title style")) +
        Placeholder(3, "Text Placeholder 2", "<p:ph type=\"body\" idx=\"1\"/>",
                    Xfrm(457200, 1600200, 8229600, 4525963) +
                        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>",
                    Paragraph("Click to edit Master text styles") + Paragraph("Second level", 1));
    // Character references keep the source plain ASCII. The font comes before the character, as
    // the schema orders them.
    const std::string bullet = "<a:buFont typeface=\"Arial\"/><a:buChar char=\"&#8226;\"/>";
    const std::string dash = "<a:buFont typeface=\"Arial\"/><a:buChar char=\"&#8211;\"/>";
    // The body style defines two levels, as many as the paragraphs of this deck use. A negative
    // indent hangs the bullet left of the text: at level 2 the text starts at 742950 and the
    // bullet at 742950 - 285750 = 457200.
    const std::string styles =
        "<p:txStyles><p:titleStyle><a:lvl1pPr algn=\"ctr\" defTabSz=\"914400\" rtl=\"0\" eaLnBrk=\"1\" "
        "latinLnBrk=\"0\" hangingPunct=\"1\"><a:spcBef><a:spcPct val=\"0\"/></a:spcBef><a:buNone/><a:defRPr "
        "sz=\"4400\" kern=\"1200\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin "
        "typeface=\"+mj-lt\"/><a:ea typeface=\"+mj-ea\"/><a:cs typeface=\"+mj-cs\"/></a:defRPr></a:lvl1pPr>"
        "</p:titleStyle><p:bodyStyle>" +
        FullDeckLevel(1, "marL=\"342900\" indent=\"-342900\" algn=\"l\"", bullet, 3200) +
        FullDeckLevel(2, "marL=\"742950\" indent=\"-285750\" algn=\"l\"", dash, 2800) +
        "</p:bodyStyle><p:otherStyle><a:defPPr><a:defRPr lang=\"en-US\"/></a:defPPr>" +
        FullDeckLevel(1, "marL=\"0\" algn=\"l\"", "", 1800) + "</p:otherStyle></p:txStyles>";
    // Background index 1001 picks the first entry of the theme's background fills, the solid one,
    // and bg1 becomes its phClr: through the colour map that is lt1, white. The layout ids follow
    // the master's 2147483648 in presentation.xml and must not repeat it. rId1 and rId2 are looked
    // up in the master's own relationships.
    return Root("p:sldMaster", "",
                "<p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg><p:spTree>" +
                    tree + "</p:spTree></p:cSld>" + kColourMap +
                    "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/><p:sldLayoutId "
                    "id=\"2147483650\" r:id=\"rId2\"/></p:sldLayoutIdLst>" +
                    styles);
}

// Leaves the colour map of the master in force; the layouts, slides and notes slide all use it.
const std::string kKeepColours = "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>";

// Gives both shapes frames of their own instead of the master's. The first slide finds them by the
// same placeholder types, ctrTitle and subTitle, so the types have to stay alike in both.
std::string TitleLayout()
{
    // Undoes the body style of the master for the subtitle: no bullet, no hanging indent, centred.
    const std::string centred = "<a:lvl1pPr marL=\"0\" indent=\"0\" algn=\"ctr\"><a:buNone/></a:lvl1pPr>";
    return Root("p:sldLayout", " type=\"title\" preserve=\"1\"",
                "<p:cSld name=\"Title Slide\"><p:spTree>" + kGroupHead +
                    Placeholder(2, "Title 1", "<p:ph type=\"ctrTitle\"/>",
                                Xfrm(685800, 2130425, 7772400, 1470025),
                                Paragraph("Click to edit Master title style")) +
                    Placeholder(3, "Subtitle 2", "<p:ph type=\"subTitle\" idx=\"1\"/>",
                                Xfrm(1371600, 3886200, 6400800, 1752600),
                                Paragraph("Click to edit Master subtitle style"), centred) +
                    "</p:spTree></p:cSld>" + kKeepColours);
}

// Both frames are left empty, so position and size come from the master: the title by its type,
// the content by idx 1, which the master's body placeholder also has.
std::string ContentLayout()
{
    return Root(
        "p:sldLayout", " type=\"obj\" preserve=\"1\"",
        "<p:cSld name=\"Title and Content\"><p:spTree>" + kGroupHead +
            Placeholder(2, "Title 1", "<p:ph type=\"title\"/>", "",
                        Paragraph("Click to edit Master title style")) +
            Placeholder(3, "Content Placeholder 2", "<p:ph idx=\"1\"/>", "",
                        Paragraph("Click to edit Master text styles") + Paragraph("Second level", 1)) +
            "</p:spTree></p:cSld>" + kKeepColours);
}

// Has its own background fill in place of the master's, and no frames, so its shapes sit where the
// title layout puts them. The transition must follow the colour map override, by the order of the
// schema.
std::string TitleSlide()
{
    return Root(
        "p:sld", "",
        "<p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"1F3864\"/></a:solidFill><a:effectLst/></p:bgPr>"
        "</p:bg><p:spTree>" +
            kGroupHead +
            Placeholder(2, "Title 1", "<p:ph type=\"ctrTitle\"/>", "",
                        Paragraph("Quarterly Review", 0, kWhite)) +
            Placeholder(3, "Subtitle 2", "<p:ph type=\"subTitle\" idx=\"1\"/>", "",
                        Paragraph("Second quarter", 0, kWhite)) +
            "</p:spTree></p:cSld>" + kKeepColours + "<p:transition spd=\"med\"><p:fade/></p:transition>");
}

std::string ListSlide()
{
    // The picture data is found through rId2, which must name the image in the relationships of
    // slide2.xml. The frame is a square of 2743200, or 3 inches at 914400 to the inch.
    const std::string picture = "<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"Picture 3\" descr=\"Green "
                                "square\"/><p:cNvPicPr><a:picLocks "
                                "noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill><a:blip "
                                "r:embed=\"rId2\"/><a:stretch>"
                                "<a:fillRect/></a:stretch></p:blipFill><p:spPr>" +
                                Xfrm(5486400, 2286000, 2743200, 2743200) +
                                "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    // The content shape overrides the inherited width to make room for the picture: it ends at
    // 457200 + 4572000 = 5029200, and the picture starts at 5486400. Its paragraphs run through
    // levels 0, 1, 1, 0.
    return Root("p:sld", "",
                "<p:cSld><p:spTree>" + kGroupHead +
                    Placeholder(2, "Title 1", "<p:ph type=\"title\"/>", "", Paragraph("Agenda")) +
                    Placeholder(3, "Content Placeholder 2", "<p:ph idx=\"1\"/>",
                                Xfrm(457200, 1600200, 4572000, 4525963),
                                Paragraph("Results") + Paragraph("Revenue up", 1) +
                                    Paragraph("Costs down", 1) + Paragraph("Plans")) +
                    picture + "</p:spTree></p:cSld>" + kKeepColours +
                    "<p:transition spd=\"slow\"><p:push dir=\"u\"/></p:transition>");
}

// Cell text sits in an a:txBody of the drawing namespace, not the p:txBody that shapes use, so
// Placeholder() can't serve here.
std::string FullDeckCell(const std::string& text)
{
    return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" + Paragraph(text) + "</a:txBody><a:tcPr/></a:tc>";
}

// Two cells to a row, to match the two grid columns of the table; a column added there needs a
// cell here.
std::string Row(const std::string& a, const std::string& b)
{
    return "<a:tr h=\"370840\">" + FullDeckCell(a) + FullDeckCell(b) + "</a:tr>";
}

// An entrance effect (appear) on the table, clicked in.
const std::string kTiming =
    "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\">"
    "<p:childTnLst><p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn id=\"2\" dur=\"indefinite\" "
    "nodeType=\"mainSeq\">"
    "<p:childTnLst><p:par><p:cTn id=\"3\" fill=\"hold\"><p:stCondLst><p:cond "
    "delay=\"indefinite\"/></p:stCondLst>"
    "<p:childTnLst><p:par><p:cTn id=\"4\" fill=\"hold\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst>"
    "<p:childTnLst><p:par><p:cTn id=\"5\" presetID=\"1\" presetClass=\"entr\" presetSubtype=\"0\" "
    "fill=\"hold\" "
    "nodeType=\"clickEffect\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:childTnLst><p:set><p:cBhvr>"
    "<p:cTn id=\"6\" dur=\"1\" fill=\"hold\"><p:stCondLst><p:cond "
    "delay=\"499\"/></p:stCondLst></p:cTn><p:tgtEl>"
    "<p:spTgt spid=\"4\"/></p:tgtEl><p:attrNameLst><p:attrName>style.visibility</p:attrName></p:attrNameLst>"
    "</p:cBhvr><p:to><p:strVal val=\"visible\"/></p:to></p:set></p:childTnLst></p:cTn></p:par></p:childTnLst>"
    "</p:cTn></p:par></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn><p:prevCondLst><p:cond "
    "evt=\"onPrev\" "
    "delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:prevCondLst><p:nextCondLst><p:cond "
    "evt=\"onNext\" "
    "delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:nextCondLst></p:seq></p:childTnLst></p:cTn></"
    "p:par>"
    "</p:tnLst><p:bldLst><p:bldGraphic spid=\"4\" "
    "grpId=\"0\"><p:bldAsOne/></p:bldGraphic></p:bldLst></p:timing>";

std::string TableSlide()
{
    // Shape id 4 is also the target named twice in kTiming, by the effect and by the build list,
    // so it can't change alone. The sizes agree with the frame: two columns of 4114800 make
    // 8229600, and three rows of 370840 make 1112520.
    const std::string table =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"Table 3\"/><p:cNvGraphicFramePr>"
        "<a:graphicFrameLocks "
        "noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off "
        "x=\"457200\" y=\"1600200\"/><a:ext cx=\"8229600\" "
        "cy=\"1112520\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr firstRow=\"1\" "
        "bandRow=\"1\"><a:tableStyleId>{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}</a:tableStyleId></a:tblPr>"
        "<a:tblGrid><a:gridCol w=\"4114800\"/><a:gridCol w=\"4114800\"/></a:tblGrid>" +
        Row("Region", "Sales") + Row("North", "120") + Row("South", "95") +
        "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    // Colour map override, transition, timing and extension list follow one another in schema
    // order. The extension declares the p14 prefix on its own element, so the root doesn't have
    // to.
    return Root(
        "p:sld", "",
        "<p:cSld><p:spTree>" + kGroupHead +
            Placeholder(2, "Title 1", "<p:ph type=\"title\"/>", "", Paragraph("Figures")) + table +
            "</p:spTree></p:cSld>" + kKeepColours + "<p:transition><p:wipe dir=\"r\"/></p:transition>" +
            kTiming +
            "<p:extLst><p:ext uri=\"{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}\"><p14:creationId "
            "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" val=\"2041553611\"/>"
            "</p:ext></p:extLst>");
}

// Has a colour map and text style of its own, as a master does, with 12 pt text. The frame is
// centred on the notes page: 685800 + 5486400 + 685800 is its width of 6858000.
std::string NotesMaster()
{
    return Root("p:notesMaster", "",
                "<p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg><p:spTree>" +
                    kGroupHead +
                    Placeholder(2, "Notes Placeholder 1", "<p:ph type=\"body\" sz=\"quarter\" idx=\"3\"/>",
                                Xfrm(685800, 4343400, 5486400, 4114800),
                                Paragraph("Click to edit Master text styles")) +
                    "</p:spTree></p:cSld>" + kColourMap + "<p:notesStyle>" +
                    FullDeckLevel(1, "marL=\"0\" algn=\"l\"", "", 1200) + "</p:notesStyle>");
}

// The extension holds an element from a namespace that is not part of the format, declared on the
// spot. It gives the deck content that a reader can't know and can at most carry along.
std::string NotesSlide()
{
    return Root("p:notes", "",
                "<p:cSld><p:spTree>" + kGroupHead +
                    Placeholder(2, "Notes Placeholder 1", "<p:ph type=\"body\" idx=\"1\"/>", "",
                                Paragraph("Mention the new region.")) +
                    "</p:spTree></p:cSld>" + kKeepColours +
                    "<p:extLst><p:ext uri=\"{A1B2C3D4-0000-4000-8000-000000000001}\"><zx:note "
                    "xmlns:zx=\"urn:example:notes\" kept=\"1\"/></p:ext></p:extLst>");
}

} // namespace

// The length is passed because the data contains zero bytes, at the first of which a plain C
// string would end. It counts the bytes of the four pieces, 23 + 22 + 22 + 6 = 73, and must change
// with them.
std::string FullDeckPicture()
{
    return std::string(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00"
        "\x04\x08\x02\x00\x00\x00\x26\x93\x09\x29\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\x50"
        "\x58\x60\x00\x47\x0c\xc4\x71\x00\x85\x43\x0f\x01\x37\x75\xa0\xd9\x00\x00\x00\x00\x49\x45"
        "\x4e\x44\xae\x42\x60\x82",
        73);
}

// Makes a new list at each call, so a caller can change or extend its copy without touching
// another's.
std::vector<Entry> FullDeck()
{
    const std::string pml = kOpenXml + "presentationml.";
    // Part names in the content types start with a slash, while the entry names further down
    // don't. A part added below needs a line here unless a default by extension fits it.
    const std::vector<std::pair<std::string, std::string>> types = {
        {"/ppt/presentation.xml", pml + "presentation.main+xml"},
        {"/ppt/slideMasters/slideMaster1.xml", pml + "slideMaster+xml"},
        {"/ppt/slideLayouts/slideLayout1.xml", pml + "slideLayout+xml"},
        {"/ppt/slideLayouts/slideLayout2.xml", pml + "slideLayout+xml"},
        {"/ppt/slides/slide1.xml", pml + "slide+xml"},
        {"/ppt/slides/slide2.xml", pml + "slide+xml"},
        {"/ppt/slides/slide3.xml", pml + "slide+xml"},
        {"/ppt/notesMasters/notesMaster1.xml", pml + "notesMaster+xml"},
        {"/ppt/notesSlides/notesSlide1.xml", pml + "notesSlide+xml"},
        {"/ppt/theme/theme1.xml", kOpenXml + "theme+xml"},
        {"/ppt/theme/theme2.xml", kOpenXml + "theme+xml"},
        {"/ppt/commentAuthors.xml", pml + "commentAuthors+xml"},
        {"/ppt/comments/comment1.xml", pml + "comments+xml"},
        {"/ppt/presProps.xml", pml + "presProps+xml"},
        {"/ppt/viewProps.xml", pml + "viewProps+xml"},
        {"/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"},
        {"/docProps/app.xml", kOpenXml + "extended-properties+xml"},
    };
    // The defaults cover the .rels parts and the PNG, which therefore have no override. The other
    // XML parts would count as plain application/xml without theirs.
    std::string contentTypes =
        kFullDeckDecl +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
        "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" "
        "ContentType=\"image/png\"/>";
    for (const auto& [name, type] : types)
        contentTypes += "<Override PartName=\"" + name + "\" ContentType=\"" + type + "\"/>";
    contentTypes += "</Types>";

    std::vector<Entry> e;
    e.push_back({"[Content_Types].xml", contentTypes});
    // The way into the package: a reader gets from here to presentation.xml and the two property
    // parts by relationship type.
    e.push_back(
        {"_rels/.rels",
         Rels({{"rId1", "officeDocument", "ppt/presentation.xml"},
               {"rId2",
                "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                "docProps/core.xml"},
               {"rId3", "extended-properties", "docProps/app.xml"}})});
    // The counts are literals, not worked out from the deck. Slides and Notes agree with the three
    // slides and one notes slide below and need changing along with them.
    e.push_back(
        {"docProps/app.xml",
         kFullDeckDecl +
             "<Properties "
             "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
             "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><TotalTime>"
             "42</TotalTime><Words>24</Words><Application>Office Program</Application><PresentationFormat>"
             "On-screen Show (4:3)</PresentationFormat><Paragraphs>12</Paragraphs><Slides>3</Slides><Notes>"
             "1</Notes><HiddenSlides>0</HiddenSlides><Company>Harbour Ltd</Company><AppVersion>12.0000"
             "</AppVersion></Properties>"});
    // The two dates need the xsi:type attribute, and with it the dcterms and xsi prefixes declared
    // on the root. The title repeats the text of the first slide.
    e.push_back(
        {"docProps/core.xml",
         kFullDeckDecl +
             "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
             "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
             "xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>Quarterly Review</dc:title>"
             "<dc:creator>Ann Lee</dc:creator><cp:lastModifiedBy>Bo Park</cp:lastModifiedBy><cp:revision>7"
             "</cp:revision><dcterms:created "
             "xsi:type=\"dcterms:W3CDTF\">2026-02-27T08:00:00Z</dcterms:created>"
             "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2026-03-02T14:06:00Z</dcterms:modified>"
             "</cp:coreProperties>"});
    // The order of p:sldIdLst is the order of the slides, whatever their part names. Slide ids
    // start at 256, the lowest the schema allows. The slide is 9144000 by 6858000, or 10 by 7.5
    // inches, and the notes page has the same sides swapped.
    e.push_back(
        {"ppt/presentation.xml",
         Root("p:presentation", " saveSubsetFonts=\"1\"",
              "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
              "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId5\"/></p:notesMasterIdLst><p:sldIdLst><p:sldId "
              "id=\"256\" r:id=\"rId2\"/><p:sldId id=\"257\" r:id=\"rId3\"/><p:sldId id=\"258\" "
              "r:id=\"rId4\"/>"
              "</p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\" type=\"screen4x3\"/><p:notesSz "
              "cx=\"6858000\" "
              "cy=\"9144000\"/><p:defaultTextStyle><a:defPPr><a:defRPr lang=\"en-US\"/></a:defPPr>" +
                  FullDeckLevel(1, "marL=\"0\" algn=\"l\"", "", 1800) + "</p:defaultTextStyle>")});
    // rId1 to rId5 are used by presentation.xml and must match it. The other four are not
    // mentioned there and are found by their type.
    e.push_back(
        {"ppt/_rels/presentation.xml.rels", Rels({{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"},
                                                  {"rId2", "slide", "slides/slide1.xml"},
                                                  {"rId3", "slide", "slides/slide2.xml"},
                                                  {"rId4", "slide", "slides/slide3.xml"},
                                                  {"rId5", "notesMaster", "notesMasters/notesMaster1.xml"},
                                                  {"rId6", "commentAuthors", "commentAuthors.xml"},
                                                  {"rId7", "presProps", "presProps.xml"},
                                                  {"rId8", "viewProps", "viewProps.xml"},
                                                  {"rId9", "theme", "theme/theme1.xml"}})});
    e.push_back(
        {"ppt/presProps.xml",
         Root("p:presentationPr", "",
              "<p:showPr showNarration=\"1\"><p:present/><p:sldAll/><p:penClr><a:srgbClr val=\"FF0000\"/>"
              "</p:penClr></p:showPr>")});
    // The outline list uses the relationships of this part, not those of the presentation: rId1 is
    // slide3 and rId2 is slide1. It thus reads slide3 collapsed, slide1, then slide3 again, so one
    // relationship is used twice.
    e.push_back(
        {"ppt/viewProps.xml",
         Root("p:viewPr", " lastView=\"sldView\"",
              "<p:normalViewPr><p:restoredLeft sz=\"15620\"/><p:restoredTop sz=\"94660\"/></p:normalViewPr>"
              "<p:slideViewPr><p:cSldViewPr><p:cViewPr varScale=\"1\"><p:scale><a:sx n=\"70\" d=\"100\"/>"
              "<a:sy n=\"70\" d=\"100\"/></p:scale><p:origin x=\"-1074\" y=\"-90\"/></p:cViewPr><p:guideLst>"
              "<p:guide orient=\"horz\" pos=\"2160\"/><p:guide pos=\"2880\"/></p:guideLst></p:cSldViewPr>"
              "</p:slideViewPr><p:outlineViewPr><p:cViewPr><p:scale><a:sx n=\"33\" d=\"100\"/><a:sy n=\"33\" "
              "d=\"100\"/></p:scale><p:origin x=\"0\" y=\"0\"/></p:cViewPr><p:sldLst><p:sld r:id=\"rId1\" "
              "collapse=\"1\"/><p:sld r:id=\"rId2\"/><p:sld r:id=\"rId1\"/></p:sldLst></p:outlineViewPr>"
              "<p:notesTextViewPr><p:cViewPr><p:scale><a:sx n=\"100\" d=\"100\"/><a:sy "
              "n=\"100\" d=\"100\"/></p:scale><p:origin x=\"0\" y=\"0\"/></p:cViewPr></p:notesTextViewPr>"
              "<p:gridSpacing cx=\"76200\" cy=\"76200\"/>")});
    e.push_back({"ppt/_rels/viewProps.xml.rels",
                 Rels({{"rId1", "slide", "slides/slide3.xml"}, {"rId2", "slide", "slides/slide1.xml"}})});
    // The ids 0 and 1 are what authorId in the comments part refers to. Each lastIdx is 1 because
    // each author has one comment.
    e.push_back({"ppt/commentAuthors.xml",
                 Root("p:cmAuthorLst", "",
                      "<p:cmAuthor id=\"0\" name=\"Ann Lee\" initials=\"AL\" lastIdx=\"1\" clrIdx=\"0\"/>"
                      "<p:cmAuthor id=\"1\" name=\"Bo Park\" initials=\"BP\" lastIdx=\"1\" clrIdx=\"1\"/>")});
    // Both comments have idx 1 without a clash, since the numbers run separately for each author.
    e.push_back(
        {"ppt/comments/comment1.xml",
         Root("p:cmLst", "",
              "<p:cm authorId=\"0\" dt=\"2026-03-01T09:30:15.123\" idx=\"1\"><p:pos x=\"10\" y=\"10\"/>"
              "<p:text>Check the totals</p:text></p:cm><p:cm authorId=\"1\" dt=\"2026-03-02T14:05:00.000\" "
              "idx=\"1\"><p:pos x=\"100\" y=\"20\"/><p:text>Looks good to me</p:text></p:cm>")});
    e.push_back({"ppt/theme/theme1.xml", Theme("Harbour")});
    // Belongs to the notes master, while theme1 serves the slide master and the presentation. The
    // different name is what tells the two themes apart.
    e.push_back({"ppt/theme/theme2.xml", Theme("Harbour Notes")});
    e.push_back({"ppt/slideMasters/slideMaster1.xml", Master()});
    // The first two ids must match the layout list in Master(). The theme is not named in the
    // master's XML and is found by type.
    e.push_back({"ppt/slideMasters/_rels/slideMaster1.xml.rels",
                 Rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                       {"rId2", "slideLayout", "../slideLayouts/slideLayout2.xml"},
                       {"rId3", "theme", "../theme/theme1.xml"}})});
    e.push_back({"ppt/slideLayouts/slideLayout1.xml", TitleLayout()});
    // Points back to the master that lists this layout, so the two parts refer to each other and
    // following relationships without keeping track would not end.
    e.push_back({"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                 Rels({{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}})});
    e.push_back({"ppt/slideLayouts/slideLayout2.xml", ContentLayout()});
    e.push_back({"ppt/slideLayouts/_rels/slideLayout2.xml.rels",
                 Rels({{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}})});
    e.push_back({"ppt/slides/slide1.xml", TitleSlide()});
    // The layout chosen here decides what the slide inherits: the title layout for this one, the
    // content layout for the other two. The comments are attached by the relationship alone.
    e.push_back({"ppt/slides/_rels/slide1.xml.rels",
                 Rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                       {"rId2", "comments", "../comments/comment1.xml"}})});
    e.push_back({"ppt/slides/slide2.xml", ListSlide()});
    // rId2 must stay the image, as the picture in ListSlide() embeds it by that id.
    e.push_back({"ppt/slides/_rels/slide2.xml.rels",
                 Rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"},
                       {"rId2", "image", "../media/image1.png"},
                       {"rId3", "notesSlide", "../notesSlides/notesSlide1.xml"}})});
    e.push_back({"ppt/slides/slide3.xml", TableSlide()});
    e.push_back({"ppt/slides/_rels/slide3.xml.rels",
                 Rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"}})});
    // The one entry that is not text; its std::string keeps the zero bytes because it was built
    // with a length.
    e.push_back({"ppt/media/image1.png", FullDeckPicture()});
    e.push_back({"ppt/notesMasters/notesMaster1.xml", NotesMaster()});
    e.push_back(
        {"ppt/notesMasters/_rels/notesMaster1.xml.rels", Rels({{"rId1", "theme", "../theme/theme2.xml"}})});
    e.push_back({"ppt/notesSlides/notesSlide1.xml", NotesSlide()});
    // The notes slide names its slide and slide2 names the notes slide, so moving the notes to
    // another slide means changing both sets of relationships.
    e.push_back({"ppt/notesSlides/_rels/notesSlide1.xml.rels",
                 Rels({{"rId1", "notesMaster", "../notesMasters/notesMaster1.xml"},
                       {"rId2", "slide", "../slides/slide2.xml"}})});
    return e;
}

} // namespace FormatsTest

/*
 * Builds an in-memory presentation package by adding parts and relationships to a plain
 * three-slide one. RichDeck appends a part with its content type and XML, then ties it in with a
 * relationship from the part that refers to it, so names, relationship ids and relative targets
 * have to agree across calls. ReplaceInEntry edits the text of an entry already in the list, which
 * is how the presentation gets its notes master list once the matching relationship is there.
 */
#include "tests/formats/ooxml/package/testdeck.h"

namespace FormatsTest {

// An entry or text that is not found leaves the list as it was and reports nothing, so a mistyped
// search text shows up only in the test that uses the deck.
void ReplaceInEntry(std::vector<Entry>& entries, const std::string& name, const std::string& from,
                    const std::string& to)
{
    for (Entry& e : entries) {
        if (e.name != name) continue;
        const size_t at = e.data.find(from);
        if (at != std::string::npos) e.data.replace(at, from.size(), to);
    }
}

// A const pointer at namespace scope has internal linkage unless it was first declared extern, so
// the include of the header is what lets other test sources link to these two names.
const char* const kNotesMasterType =
    "application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml";
const char* const kNotesSlideType =
    "application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml";

// The fixture presentation with three slides, a notes master and a notes
// slide for slide 2, comment authors and comments on slide 1, presentation
// properties and a theme override on slide 3.
std::vector<Entry> RichDeck(bool listsNotesMaster)
{
    std::vector<Entry> e = PresentationOfKind(kPresentationMain, 3);
    // A std::string, because the bodies below are joined with + and two character pointers cannot
    // be added.
    const std::string decl = kXmlDecl;
    AddPart(e, "ppt/notesMasters/notesMaster1.xml", kNotesMasterType,
            decl + "<p:notesMaster " + kPmlNamespaces +
                "><p:cSld name=\"Notes Master\"><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" "
                "name=\"\"/><p:cNvGrpSpPr/>"
                "<p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" "
                "bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent2\" accent2=\"accent2\" accent3=\"accent3\" "
                "accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
                "folHlink=\"folHlink\"/><p:hf hdr=\"0\"/><p:notesStyle><a:lvl1pPr/></p:notesStyle>"
                "</p:notesMaster>");
    // Targets are relative to the folder of the source part: from ppt/notesMasters this is
    // ppt/theme/theme1.xml, which the base presentation has to supply.
    AddRelationship(e, "ppt/notesMasters/notesMaster1.xml", "rId1", "theme", "../theme/theme1.xml");
    AddPart(
        e, "ppt/notesSlides/notesSlide1.xml", kNotesSlideType,
        decl + "<p:notes " + kPmlNamespaces +
            " showMasterSp=\"0\"><p:cSld name=\"Notes 2\"><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" "
            "name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld></p:notes>");
    AddRelationship(e, "ppt/notesSlides/notesSlide1.xml", "rId1", "notesMaster",
                    "../notesMasters/notesMaster1.xml");
    AddRelationship(e, "ppt/notesSlides/notesSlide1.xml", "rId2", "slide", "../slides/slide2.xml");
    // The slide and its notes point at each other. Relationship ids need to be unique only within
    // their source part, so the ids used here must stay clear of those the base presentation gives
    // the same slide.
    AddRelationship(e, "ppt/slides/slide2.xml", "rId9", "notesSlide", "../notesSlides/notesSlide1.xml");
    AddPart(
        e, "ppt/commentAuthors.xml",
        "application/vnd.openxmlformats-officedocument.presentationml.commentAuthors+xml",
        decl + "<p:cmAuthorLst " + kPmlNamespaces +
            "><p:cmAuthor id=\"0\" name=\"Ann\" initials=\"A\" lastIdx=\"2\" clrIdx=\"0\"/></p:cmAuthorLst>");
    AddPart(
        e, "ppt/comments/comment1.xml",
        "application/vnd.openxmlformats-officedocument.presentationml.comments+xml",
        decl + "<p:cmLst " + kPmlNamespaces +
            "><p:cm authorId=\"0\" idx=\"1\"><p:pos x=\"10\" y=\"10\"/><p:text>One</p:text></p:cm>"
            "<p:cm authorId=\"0\" idx=\"2\"><p:pos x=\"10\" y=\"10\"/><p:text>Two</p:text></p:cm></p:cmLst>");
    AddRelationship(e, "ppt/slides/slide1.xml", "rId8", "comments", "../comments/comment1.xml");
    AddPart(e, "ppt/presProps.xml",
            "application/vnd.openxmlformats-officedocument.presentationml.presProps+xml",
            decl + "<p:presentationPr " + kPmlNamespaces + "/>");
    AddPart(
        e, "ppt/theme/themeOverride1.xml", "application/vnd.openxmlformats-officedocument.themeOverride+xml",
        decl +
            "<a:themeOverride xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
            "<a:clrScheme name=\"Override colours\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1></a:clrScheme>"
            "<a:fontScheme name=\"Override fonts\"><a:majorFont><a:latin typeface=\"A\"/></a:majorFont>"
            "<a:minorFont><a:latin typeface=\"B\"/></a:minorFont></a:fontScheme></a:themeOverride>");
    AddRelationship(e, "ppt/slides/slide3.xml", "rId7", "themeOverride", "../theme/themeOverride1.xml");
    AddRelationship(e, "ppt/presentation.xml", "rId30", "commentAuthors", "commentAuthors.xml");
    AddRelationship(e, "ppt/presentation.xml", "rId31", "presProps", "presProps.xml");
    // Without the flag the notes master is still in the package, but here only the notes slide's
    // relationship leads to it.
    if (listsNotesMaster) {
        AddRelationship(e, "ppt/presentation.xml", "rId32", "notesMaster", "notesMasters/notesMaster1.xml");
        // The schema wants the notes master list straight after the slide master list, so the
        // closing tag serves as the anchor. The rId32 in the text must equal the id of the
        // relationship added above.
        ReplaceInEntry(e, "ppt/presentation.xml", "</p:sldMasterIdLst>",
                       "</p:sldMasterIdLst><p:notesMasterIdLst><p:notesMasterId r:id=\"rId32\"/>"
                       "</p:notesMasterIdLst>");
    }
    return e;
}

} // namespace FormatsTest

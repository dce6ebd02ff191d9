// A presentation opened and saved unchanged keeps everything it had. Every
// sample deck and every presentation the tests build goes through the
// roundtrip tool, as a user would run it: opened with the program's readers,
// every page read, saved through the export and compared item by item with
// what was read (nothing lost or changed outside the tool's short list of
// intended changes), then opened and saved again (every XML part the same,
// byte for byte).
#include "formats/ooxml/drawingml/alternateblock.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "tests/formats/ooxml/package/testdeck.h"
#include "tests/formats/ooxml/presentationml/fulldeck.h"
#include "tests/formats/ooxml/vml/vmlfixture.h"
#include "tests/formats/packagefixtures.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace FormatsTest;

#ifdef QEL_ROUNDTRIP

namespace {

// Builds presentations as lists of named parts in memory, writes them as zip packages into a
// temporary folder and runs a separate round-trip program on them through the shell. The exit
// status is the verdict, and the captured output becomes the failure message. A typical test takes
// a small deck, lets a helper edit its parts by plain text replacement, relates the parts that
// were added and runs the tool. Where the status says too little, the tool is told to keep its
// saved packages and the test searches their entries. Edits depend on the text present at that
// moment, so their order matters. One test calls the package classes directly instead of the tool.
struct SaveFidelityRun
{
    // An exit status lies between 0 and 255, so -1 cannot be mistaken for one. It stands for a run
    // that gave no exit status at all, and a test that expects 0 or 7 fails on it.
    int status = -1;
    std::string report;
};

// Runs the tool on files; its report is standard output and error. With a
// folder the saved packages stay there.
SaveFidelityRun RunRoundTrip(const std::vector<std::string>& files, const TempDir& dir,
                             const std::string& keep = "")
{
    // The name is the same for each run in one folder, so a later run overwrites the report of an
    // earlier one. That works because the text is read into the result before the function
    // returns.
    const std::string output = dir.File("report.txt");
    // The macro must be a string literal, since the compiler joins it with the two quote
    // characters beside it. Single quotes make the shell take the path as one word, with blanks
    // and dollar signs left alone, so the path itself must hold no single quote.
    std::string command = "'" QEL_ROUNDTRIP "'";
    // Each entry becomes one quoted word of the command. The shell strips the quotes, so an option
    // can travel in the same list: the tests that pass "--unread" after the file name rely on
    // this, and the tool receives it as an argument of its own.
    for (const std::string& file : files)
        command += " '" + file + "'";
    // The order of the redirections matters: standard output goes to the file first, then standard
    // error is made a copy of it, so both land in the report. The other way round, errors would
    // still go to the terminal and be missing from the failure message.
    command += (keep.empty() ? "" : " --keep '" + keep + "'") + std::string(" >'") + output + "' 2>&1";
    SaveFidelityRun result;
    // The call blocks until the tool has ended, so the report file is complete when it is read
    // below. On POSIX the value returned is a wait status and not the exit code: an exit with 7
    // commonly arrives as 7 * 256 = 1792.
    const int raw = std::system(command.c_str());
    // The macros take the wait status apart. An ordinary exit gives its code, so 1792 becomes 7. A
    // shell ended by a signal, or a command that could not be started at all, gives -1. A tool the
    // shell cannot find shows up as the shell's own code 127, which fails the expectations too.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // A report that cannot be opened, or is empty, leaves the text empty and raises no error here.
    // The verdict does not depend on it, because the tests judge by the status and use the text
    // for messages, apart from the one that looks for a loss in it.
    std::ifstream in(output);
    std::ostringstream text;
    text << in.rdbuf();
    result.report = text.str();
    return result;
}

SaveFidelityRun RunRoundTrip(const std::string& file, const TempDir& dir, const std::string& keep = "")
{
    // The vector type is spelled out so that the call picks the overload for lists. A bare braced
    // file name would fit a string as well as a vector and leave the choice between the two
    // overloads open.
    return RunRoundTrip(std::vector<std::string>{file}, dir, keep);
}

// The presentations the tests build, by name.
std::vector<std::pair<std::string, std::vector<Entry>>> Fixtures()
{
    // The names serve as file names on disk, so each extension has to fit the main part's kind:
    // the template has its own main type and .potx, the show its own and .ppsx. The entries are
    // built anew on each call, so one caller's edits cannot reach another.
    return {
        {"full.pptx", FullDeck()},
        {"rich.pptx", RichDeck()},
        {"rich-notes-master.pptx", RichDeck(true)},
        {"minimal.pptx", OOXMLTest::MinimalPresentation(3, 4)},
        {"template.potx", PresentationOfKind(kTemplateMain, 2)},
        {"show.ppsx", PresentationOfKind(kShowMain, 2)},
    };
}

// The files of a folder whose names end so, in name order.
std::vector<std::string> FilesOf(const std::string& folder, const std::string& ending)
{
    std::vector<std::string> files;
    // With an error code given, a folder that cannot be opened yields an empty range instead of an
    // exception. The callers that need files therefore check how many they got, otherwise a wrong
    // path would pass as a test of nothing.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The length is compared before the subtraction, which would wrap around for a name
        // shorter than the ending. The comparison is strict, so a file called just ".pptx" has no
        // name of its own and is passed over.
        if (entry.is_regular_file() && name.size() > ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            files.push_back(entry.path().string());
    }
    // A directory is listed in no particular order. Sorting gives each process that lists the
    // folder the same sequence, and the sample groups need that: they pick decks by index, and
    // different orders in two shards would run some decks twice and others not at all.
    std::sort(files.begin(), files.end());
    return files;
}

// Every sample deck, in three groups that run apart (the test shards share
// them out).
class SaveFidelitySamples : public testing::TestWithParam<int>
{};

TEST_P(SaveFidelitySamples, EverySampleDeckKeepsEverythingItHad)
{
    const std::vector<std::string> decks = FilesOf(QEL_SAMPLES_DIR, ".pptx");
    // Seven is a floor and not the exact number, so samples can be added freely. It catches an
    // empty or wrong folder, which the listing reports as no files, and it makes sure that each of
    // the three groups has at least two decks to run.
    ASSERT_GE(decks.size(), 7u);
    std::vector<std::string> group;
    // The parameter is the first index and the step is the number of groups. With seven decks,
    // group 0 takes 0, 3 and 6, group 1 takes 1 and 4, and group 2 takes 2 and 5, so each deck
    // falls into exactly one group.
    for (size_t i = size_t(GetParam()); i < decks.size(); i += 3)
        group.push_back(decks[i]);
    TempDir dir;
    const SaveFidelityRun result = RunRoundTrip(group, dir);
    EXPECT_EQ(result.status, 0) << result.report;
}

// The range excludes its end and gives 0, 1 and 2. Its length must equal the step of the loop in
// the test: with two values and a step of three, the decks at 2, 5 and so on would never run.
INSTANTIATE_TEST_SUITE_P(Groups, SaveFidelitySamples, testing::Range(0, 3));

// The fuzz targets' seed presentations: package files, and part lists (a
// line "@@ NAME" before each part's bytes) of presentations.
std::vector<Entry> PartList(const std::string& file)
{
    // Binary mode keeps the bytes as they are stored. Parts may be pictures or other binary data,
    // and a translated line end would change their content and shift the positions worked out
    // below.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string list = text.str();
    std::vector<Entry> parts;
    // A marker counts only at the start of a line: either the file begins with it, which the
    // search limited to position 0 tests, or a line break stands before it. The same three
    // characters in the middle of a line stay part of the data. A file with no marker gives an
    // empty list.
    size_t at = list.rfind("@@ ", 0) == 0 ? 0 : list.find("\n@@ ");
    if (at == std::string::npos) return parts;
    // The search for a later marker stops on the line break before it. One step on, the position
    // is at the first "@", which the loop expects, because it takes the name from three characters
    // further.
    if (at != 0) ++at;
    while (at != std::string::npos) {
        // Traced on "@@ a.xml", a line break, "BYTES", a line break and "@@ b.xml": the marker is
        // at 0, the name ends at 8, and the next marker's line break is at 14. The name is the 5
        // characters from 3, and the data the 5 bytes from 9.
        const size_t nameEnd = list.find('\n', at + 3);
        // A marker line that is not ended has no data after it. The list closes there, and the
        // parts read so far are returned.
        if (nameEnd == std::string::npos) break;
        const size_t next = list.find("\n@@ ", nameEnd);
        // The line break in front of the next marker belongs to the marker and is cut from the
        // data, while the last part runs to the end of the file with whatever line break stands
        // there. A writer of such lists has to count on that difference.
        const size_t end = next == std::string::npos ? list.size() : next;
        parts.push_back({list.substr(at + 3, nameEnd - at - 3), list.substr(nameEnd + 1, end - nameEnd - 1)});
        // One past the found line break is the next marker's first character, the same state as at
        // the start of the loop. At the end of the list the not-found value is passed on
        // unchanged, which ends the loop; adding one to it would wrap round to 0 and start over.
        at = next == std::string::npos ? next : next + 1;
    }
    return parts;
}

// Gathers decks from two sources before a single run: package files used where they lie, and part
// lists that are first zipped into the temporary folder. That folder must outlive the run, since
// the tool opens the files by path.
TEST(SaveFidelity, EveryFuzzSeedPresentationKeepsEverythingItHad)
{
    TempDir dir;
    std::vector<std::string> decks;
    // A seed folder that is missing adds nothing and raises no error here; the count checked
    // before the run notices it. The macro is joined with the slash at compile time, and the name
    // of the target is added at run time.
    for (const char* target : {"package", "presentation_import"})
        for (const std::string& file : FilesOf(std::string(QEL_FUZZ_CORPUS_DIR "/") + target, ".pptx"))
            decks.push_back(file);
    // The part lists that hold a presentation (the theme and clipboard seeds
    // are no presentations). The seed of many part kinds is left out: its
    // embedded object names an embedding the package does not hold, so the
    // object is read as a shape that cannot be read (left out, the rest of
    // its slide shown) and a save has nothing to write for it.
    for (const std::string& file : FilesOf(QEL_FUZZ_CORPUS_DIR "/deck_open", ".parts")) {
        if (std::filesystem::path(file).filename() == "parts.parts") continue;
        const std::vector<Entry> parts = PartList(file);
        // The name is compared whole and without a leading slash, the form in which a list names
        // its parts. The presence of the main part decides, not the name of the file, so new seeds
        // of either kind sort themselves.
        const bool presentation = std::any_of(
            parts.begin(), parts.end(), [](const Entry& e) { return e.name == "ppt/presentation.xml"; });
        if (!presentation) continue;
        // The path is stored first and the package is then written to the stored path, so the list
        // names exactly what exists on disk. The stem keeps the packages apart: "a.parts" becomes
        // "seed-a.pptx" and "b.parts" becomes "seed-b.pptx".
        decks.push_back(dir.File("seed-" + std::filesystem::path(file).stem().string() + ".pptx"));
        ASSERT_TRUE(OOXMLTest::WriteZip(decks.back(), parts)) << file;
    }
    // The floor covers both sources together. It stops the test when the corpus folder moved, or
    // when too few part lists were recognised as presentations, instead of handing the tool a
    // short or empty list and taking its status for a result.
    ASSERT_GE(decks.size(), 8u);
    const SaveFidelityRun result = RunRoundTrip(decks, dir);
    EXPECT_EQ(result.status, 0) << result.report;
}

// Each fixture gets a run of its own, so a failure carries the name of the deck beside the report,
// and one failing deck does not keep the rest from being tried.
TEST(SaveFidelity, EveryPresentationOfTheTestsKeepsEverythingItHad)
{
    TempDir dir;
    // QEL_FORMATS_FIXTURE_DIR names a folder to leave the fixtures in.
    const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR");
    for (const auto& [name, entries] : Fixtures()) {
        const std::string file = dir.File(name);
        // Writing the package is a condition of the test and stops it on failure. The copy for the
        // fixture folder below is a by-product: its result is not looked at, so a folder that
        // cannot be written does not fail the test.
        ASSERT_TRUE(OOXMLTest::WriteZip(file, entries)) << name;
        if (keep) OOXMLTest::WriteZip(std::string(keep) + "/" + name, entries);
        const SaveFidelityRun result = RunRoundTrip(file, dir);
        EXPECT_EQ(result.status, 0) << name << "\n" << result.report;
    }
    // The encryption tests' plain package holds a presentation part alone:
    // no master, so nothing a save could write.
}

// The value ends with a slash, so a short kind such as "image" or "slideLayout" completes it to a
// relationship type. Types that live under another base, such as those for ink and for macros,
// cannot be made with it and are written out in full where they are needed.
constexpr const char* kRelationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Replaces text in an entry; the text must be there.
void Replace(std::vector<Entry>& deck, const std::string& name, const std::string& from,
             const std::string& to)
{
    // The first entry with that name and that text is changed, at the first place where the text
    // occurs. Most helpers put the anchor back into the new text, so it can be used again: text
    // placed before "</p:spTree>" stacks in call order, while text placed after "</p:clrMapOvr>"
    // ends up in front of what an earlier call put there.
    for (Entry& e : deck)
        if (e.name == name && e.data.find(from) != std::string::npos) {
            e.data.replace(e.data.find(from), from.size(), to);
            return;
        }
    // The failure is recorded and the caller goes on, which works from inside a helper that
    // returns nothing. Without it a change in the small base deck would leave an edit undone, and
    // the case would pass while testing a deck without the markup it is about.
    ADD_FAILURE() << name << " holds no " << from;
}

// Adds a relationship to a part's relationships entry.
void Relate(std::vector<Entry>& deck, const std::string& rels, const std::string& id, const std::string& type,
            const std::string& target)
{
    // The relationships entry must exist already, since its closing tag is the anchor; a new part
    // without one needs its entry added whole. The target is written without a mode and so names a
    // part inside the package. Links to the outside need the external mode and are added with
    // Replace.
    Replace(deck, rels, "</Relationships>",
            "<Relationship Id=\"" + id + "\" Type=\"" + kRelationshipTypes + type + "\" Target=\"" + target +
                "\"/></Relationships>");
}

// The twelve colours stand in the order the schema asks for, without the element around them, so
// that the user supplies the name of the scheme. Dark 1 is white and light 1 is black here, which
// tells this scheme apart from an ordinary light one if the two were ever mixed up.
const std::string kScheme =
    "<a:dk1><a:srgbClr val=\"FFFFFF\"/></a:dk1><a:lt1><a:srgbClr val=\"000000\"/></a:lt1><a:dk2><a:srgbClr "
    "val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr val=\"4F81BD\"/>"
    "</a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/>"
    "</a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr val=\"4BACC6\"/>"
    "</a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/>"
    "</a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink>";
// Only the attributes are kept, because the same mapping is needed on elements of different
// namespaces: on the theme's extra colour scheme and on the notes and handout masters. The leading
// element name and the closing slash come from the user.
const std::string kMapping =
    "bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
    "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
    "folHlink=\"folHlink\"";

// A theme with the parts a theme carries beside its schemes: a 3-D effect
// style, object defaults (a line ending in nothing at its head), a further
// colour scheme, custom colours and an extension.
void WithFullTheme(std::vector<Entry>& deck)
{
    // The first effect style that holds nothing but an empty effect list is widened. The scene and
    // the 3-D shape follow the effect list because the schema fixes that order. Angles count 60000
    // to the degree, so the light's turn of 1200000 is 20 degrees; the bevel is 63500 by 25400
    // EMU, or 5 by 2 points.
    Replace(deck, "ppt/theme/theme1.xml", "<a:effectStyle><a:effectLst/></a:effectStyle>",
            "<a:effectStyle><a:effectLst/><a:scene3d><a:camera prst=\"orthographicFront\"><a:rot lat=\"0\" "
            "lon=\"0\" rev=\"0\"/></a:camera><a:lightRig rig=\"threePt\" dir=\"t\"><a:rot lat=\"0\" "
            "lon=\"0\" rev=\"1200000\"/></a:lightRig></a:scene3d><a:sp3d><a:bevelT w=\"63500\" "
            "h=\"25400\"/></a:sp3d></a:effectStyle>");
    // The anchor is the very end of the theme, so the additions follow the schemes in schema
    // order: object defaults, extra colour schemes, custom colours, extensions. A head end of type
    // "none" says the same as no head end, yet it is written markup, and a save that drops it as a
    // default has changed the file.
    Replace(
        deck, "ppt/theme/theme1.xml", "</a:themeElements></a:theme>",
        "</a:themeElements><a:objectDefaults><a:lnDef><a:spPr><a:ln w=\"19050\"><a:headEnd type=\"none\"/>"
        "<a:tailEnd type=\"triangle\" w=\"med\" "
        "len=\"lg\"/></a:ln></a:spPr><a:bodyPr/><a:lstStyle/></a:lnDef>"
        "</a:objectDefaults><a:extraClrSchemeLst><a:extraClrScheme><a:clrScheme name=\"Night\">" +
            kScheme + "</a:clrScheme><a:clrMap " + kMapping +
            "/></a:extraClrScheme></a:extraClrSchemeLst><a:custClrLst><a:custClr name=\"Brand\"><a:srgbClr "
            "val=\"123456\"/></a:custClr></a:custClrLst><a:extLst><a:ext "
            "uri=\"{05A4C25C-085E-4340-85A3-A5531E510DB2}\"><thm15:themeFamily "
            "xmlns:thm15=\"http://schemas.microsoft.com/office/thememl/2012/main\" name=\"Office\" "
            "id=\"{62F939B6-93AF-4DB8-9C6B-D6C7DFDC589F}\" vid=\"{4A3C46E8-61CC-4603-A589-7422A47A8E4A}\"/>"
            "</a:ext></a:extLst></a:theme>");
}

// The extension list is complete and declares its prefix on the element that uses it. The same
// text can therefore go into a master, a layout or a slide without a look at what the root of that
// part declares.
const std::string kCreationId =
    "<p:extLst><p:ext uri=\"{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}\"><p14:creationId "
    "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" "
    "val=\"1234\"/></p:ext></p:extLst>";

// Pages with transitions on the master and the layout, extensions on every
// page and on a shape's non-visual properties, tags on the slide and on a
// shape (custom data naming tag parts), and a background with effects.
void WithPageExtras(std::vector<Entry>& deck)
{
    // On a master the transition has its place after the list of layouts and before the
    // extensions, which are put in front of the closing tag below. The fade and the slow speed
    // differ from the layout's push, so a save that mixed up the two pages would show.
    Replace(deck, "ppt/slideMasters/slideMaster1.xml", "</p:sldLayoutIdLst>",
            "</p:sldLayoutIdLst><p:transition spd=\"slow\"><p:fade/></p:transition>");
    Replace(deck, "ppt/slideMasters/slideMaster1.xml", "</p:sldMaster>", kCreationId + "</p:sldMaster>");
    // Transition and extension go in with one edit, since both follow the colour map override and
    // the extension list has to be last. Two edits with the same anchor would need the opposite
    // call order to give this sequence.
    Replace(deck, "ppt/slideLayouts/slideLayout1.xml", "</p:clrMapOvr>",
            "</p:clrMapOvr><p:transition><p:push dir=\"u\"/></p:transition>" + kCreationId);
    // The list of custom data stands beside the shape tree and not inside it, so it belongs to the
    // slide as a whole. It names the first tag part by rId7; the shape further down names the
    // second one by rId8.
    Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>",
            "</p:spTree><p:custDataLst><p:tags r:id=\"rId7\"/></p:custDataLst>");
    Replace(deck, "ppt/slides/slide1.xml", "</p:clrMapOvr>", "</p:clrMapOvr>" + kCreationId);
    // A background has to be the first child of the page's data, in front of the tree, so the
    // opening tag is the anchor. Only the second slide gets one, and the first shows that none is
    // added. The soft edge of 63500 EMU is 5 points.
    Replace(deck, "ppt/slides/slide2.xml", "<p:cSld>",
            "<p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"203040\"/></a:solidFill><a:effectLst>"
            "<a:softEdge rad=\"63500\"/></a:effectLst></p:bgPr></p:bg>");
    // The element closed itself before and now has a child, so the new text has to bring the
    // closing tag as well. The match includes the name, which picks this shape and no other.
    Replace(deck, "ppt/slides/slide1.xml", "name=\"Rectangle 1\"/>",
            "name=\"Rectangle 1\"><a:extLst><a:ext uri=\"{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}\">"
            "<a16:creationId xmlns:a16=\"http://schemas.microsoft.com/office/drawing/2014/main\" "
            "id=\"{11111111-2222-3333-4444-555555555555}\"/></a:ext></a:extLst></p:cNvPr>");
    Replace(deck, "ppt/slides/slide1.xml", "<p:cNvSpPr/><p:nvPr/>",
            "<p:cNvSpPr/><p:nvPr><p:custDataLst><p:tags r:id=\"rId8\"/></p:custDataLst></p:nvPr>");
    // The ids must be free in the slide's relationships, because two entries with one id make the
    // part invalid. Both tag parts are related from the slide, also the one that only a shape
    // names, since relationships belong to parts and not to elements.
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rId7", "tags", "../tags/tag1.xml");
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rId8", "tags", "../tags/tag2.xml");
    // The name of the part is repeated in the tag's name attribute. If a save exchanged the two
    // targets, the slide would hold the tag of its shape, and the comparison could tell that from
    // the content.
    for (const char* tag : {"tag1", "tag2"})
        AddPart(deck, std::string("ppt/tags/") + tag + ".xml",
                "application/vnd.openxmlformats-officedocument.presentationml.tags+xml",
                "<p:tagLst xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:tag "
                "name=\"" +
                    std::string(tag) + "\" val=\"kept\"/></p:tagLst>");
}

// What a presentation carries beside its pages: printer settings, custom XML
// data with its properties, custom document properties, embedded fonts,
// extensions (slide sections naming the slide by its id) and its own ids.
void WithPackageExtras(std::vector<Entry>& deck)
{
    // The slide's id is moved away from 256, the lowest value the format allows. The section list
    // added below names the slide by 300, so a save that numbered slides afresh would leave the
    // section pointing at a slide that does not exist.
    Replace(deck, "ppt/presentation.xml", "<p:sldId id=\"256\"", "<p:sldId id=\"300\"");
    Replace(deck, "ppt/presentation.xml", "</p:presentation>",
            "<p:extLst><p:ext uri=\"{521415D9-36F7-43E2-AB2F-B90AF26B5E84}\"><p14:sectionLst "
            "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\"><p14:section "
            "name=\"Start\" id=\"{0D1E2F30-4152-6374-8596-A7B8C9DAEBFC}\"><p14:sldIdLst><p14:sldId "
            "id=\"300\"/></p14:sldIdLst></p14:section></p14:sectionLst></p:ext></p:extLst></p:presentation>");
    // The font list follows the notes size in schema order, so that element is matched whole and
    // put back first. Its one embedded face names the font part by rId30.
    Replace(deck, "ppt/presentation.xml", "<p:notesSz cx=\"6858000\" cy=\"9144000\"/>",
            "<p:notesSz cx=\"6858000\" cy=\"9144000\"/><p:embeddedFontLst><p:embeddedFont><p:font "
            "typeface=\"Sample Sans\"/><p:regular r:id=\"rId30\"/></p:embeddedFont></p:embeddedFontLst>");
    // The font is named from the presentation's text, but rId31 and rId32 stand in its
    // relationships alone. A save that carried only the parts whose ids it met while writing the
    // text would lose the printer settings and the custom XML data.
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId30", "font", "fonts/font1.fntdata");
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId31", "printerSettings",
           "printerSettings/printerSettings1.bin");
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId32", "customXml", "../customXml/item1.xml");
    // The count is given because the data starts with a zero byte; built from the plain literal,
    // the string would be empty. It holds the 2 control bytes and the 10 characters after them, 12
    // in all. The printer settings below count the same way: 2 + 7 + 1 + 8 = 18.
    AddPart(deck, "ppt/fonts/font1.fntdata", "application/x-fontdata", std::string("\0\1font bytes", 12));
    AddPart(deck, "ppt/printerSettings/printerSettings1.bin",
            "application/vnd.openxmlformats-officedocument.presentationml.printerSettings",
            std::string("\x10\0printer\0settings", 18));
    AddPart(deck, "customXml/item1.xml", "application/xml",
            "<review xmlns=\"urn:example:review\"><status>draft</status></review>");
    // The data item is a new part and has no relationships entry that could be extended, so the
    // entry is added whole. It is the second step of a chain: the presentation leads to the item,
    // and only the item leads to its properties part.
    deck.push_back({"customXml/_rels/item1.xml.rels",
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"" +
                        std::string(kRelationshipTypes) +
                        "customXmlProps\" Target=\"itemProps1.xml\"/></Relationships>"});
    AddPart(deck, "customXml/itemProps1.xml",
            "application/vnd.openxmlformats-officedocument.customXmlProperties+xml",
            "<ds:datastoreItem ds:itemID=\"{6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}\" "
            "xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\"/>");
    AddPart(deck, "docProps/custom.xml",
            "application/vnd.openxmlformats-officedocument.custom-properties+xml",
            "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
            "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><property "
            "fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Owner\"><vt:lpwstr>Tests"
            "</vt:lpwstr></property></Properties>");
    // These properties belong to the package and not to the presentation part, so they are related
    // from the package's root relationships, and the target is given from the root folder.
    Relate(deck, "_rels/.rels", "rId9", "custom-properties", "docProps/custom.xml");
}

// Text at the file's precision: tab stops of an inch on one paragraph only,
// character spacing of 3 points, line spacing of 150 % reduced to fit, a
// bullet of 14 points in a symbol face with its PANOSE, pitch and character
// set, faces with theirs, bullets following the text, no fill, an empty
// effect list and an extension on the paragraph.
void WithPreciseText(std::vector<Entry>& deck)
{
    // The whole text body of one shape is exchanged. The units are those of the file: 92500 is
    // 92.5 %, 342900 EMU are 27 points, 914400 EMU are one inch, and sizes and spacing count
    // hundredths of a point, so 300 is 3 points and 1400 is 14. The second paragraph has no tab
    // stops, which shows whether those of the first one spread.
    Replace(
        deck, "ppt/slides/slide1.xml",
        "<p:txBody><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\" "
        "b=\"1\"/><a:t>Shape text</a:t></a:r></a:p></p:txBody>",
        "<p:txBody><a:bodyPr anchor=\"ctr\"><a:normAutofit fontScale=\"92500\" lnSpcReduction=\"10000\"/>"
        "</a:bodyPr><a:lstStyle><a:lvl1pPr><a:buClrTx/><a:buSzTx/><a:buFontTx/><a:buNone/></a:lvl1pPr>"
        "</a:lstStyle><a:p><a:pPr marL=\"342900\" indent=\"-342900\"><a:lnSpc><a:spcPct val=\"150000\"/>"
        "</a:lnSpc><a:buSzPts val=\"1400\"/><a:buFont typeface=\"Wingdings\" panose=\"05000000000000000000\" "
        "pitchFamily=\"2\" charset=\"2\"/><a:buChar char=\"&#167;\"/><a:tabLst><a:tab pos=\"914400\" "
        "algn=\"l\"/></a:tabLst><a:extLst><a:ext uri=\"{35155182-B16C-46BC-9424-99874614C6A1}\"><wp15:x "
        "xmlns:wp15=\"urn:example:paragraph\" v=\"1\"/></a:ext></a:extLst></a:pPr><a:r><a:rPr lang=\"en-US\" "
        "sz=\"2400\" spc=\"300\"><a:effectLst/><a:latin typeface=\"Liberation Serif\" "
        "panose=\"02020603050405020304\" pitchFamily=\"18\" charset=\"0\"/></a:rPr><a:t>Name\tValue</a:t>"
        "</a:r></a:p><a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\"><a:noFill/></a:rPr><a:t>Hidden "
        "text</a:t></a:r>"
        "</a:p></p:txBody>");
}

// Shapes with 3-D settings, an automatic black-and-white mode and line ends.
void WithShapeDetails(std::vector<Entry>& deck)
{
    // The anchor runs from the red line on to the text, because another shape of the slide has the
    // same line and starts with other text. Scene and 3-D settings must follow the line. The field
    // of view of 2700000 is 45 degrees, the zoom 95 %, the depth 76200 EMU or 6 points and the
    // contour 1 point.
    Replace(deck, "ppt/slides/slide1.xml",
            "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
            "</a:solidFill></a:ln></p:spPr><p:txBody><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:r>"
            "<a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Shape text",
            "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:headEnd "
            "type=\"none\"/><a:tailEnd type=\"arrow\" w=\"lg\" len=\"sm\"/></a:ln><a:scene3d><a:camera "
            "prst=\"isometricOffAxis2Left\" fov=\"2700000\" zoom=\"95000\"/><a:lightRig rig=\"threePt\" "
            "dir=\"t\"><a:rot lat=\"0\" lon=\"0\" rev=\"1200000\"/></a:lightRig></a:scene3d><a:sp3d "
            "extrusionH=\"76200\" contourW=\"12700\" prstMaterial=\"plastic\"><a:bevelT w=\"50800\" "
            "h=\"38100\" prst=\"circle\"/><a:extrusionClr><a:srgbClr val=\"1F3A5F\"/></a:extrusionClr>"
            "</a:sp3d></p:spPr><p:txBody><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:r>"
            "<a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Shape text");
    // The black-and-white mode is an attribute of the shape properties, whose opening tag occurs
    // in many shapes. The match therefore starts at the shape's name and takes in everything up to
    // that tag.
    Replace(deck, "ppt/slides/slide1.xml", "name=\"Rectangle 1\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>",
            "name=\"Rectangle 1\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr bwMode=\"auto\">");
}

// The declarations for the root of a part that is written whole. The prefixes of newer extensions
// are kept apart from them, because the decks here declare those on the extension elements, and a
// save has to keep them working wherever they were declared.
const std::string kPmlRoot =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
const std::string kP14 = "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\"";
const std::string kP15 = "xmlns:p15=\"http://schemas.microsoft.com/office/powerpoint/2012/main\"";

// What the parts beside the pages carry from other programs: the show and
// web settings' extensions, the views' extensions, comment authors with their
// accounts and comments with their threading, document properties the model
// holds no field for, and custom shows numbered as a file numbers them after
// shows were deleted (one left without slides), named so by a link with an
// extension.
void WithPresentationExtras(std::vector<Entry>& deck)
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    // Extensions stand at two levels, inside the show settings and at the end of the part, with
    // different identifiers. Losing one level, or moving its content to the other, is therefore
    // visible. The web and publishing settings come before the show settings, as the schema orders
    // them.
    AddPart(
        deck, "ppt/presProps.xml",
        "application/vnd.openxmlformats-officedocument.presentationml.presProps+xml",
        decl + "<p:presentationPr " + kPmlRoot +
            "><p:htmlPubPr><p:sldAll/></p:htmlPubPr><p:webPr encoding=\"windows-1252\"/><p:showPr "
            "showNarration=\"1\"><p:sldAll/><p:penClr><a:prstClr val=\"red\"/></p:penClr><p:extLst><p:ext "
            "uri=\"{EC167BDD-8182-4AB7-AECC-EB403E3ABB37}\"><p14:laserClr " +
            kP14 +
            "><a:srgbClr val=\"FF0000\"/></p14:laserClr></p:ext></p:extLst></p:showPr><p:extLst><p:ext "
            "uri=\"{E76CE94A-603C-4142-B9EB-6D1370010A27}\"><p14:discardImageEditData " +
            kP14 +
            " val=\"0\"/></p:ext><p:ext uri=\"{FD5EFAAD-0ECE-453E-9831-46B23BE46B34}\">"
            "<p15:chartTrackingRefBased " +
            kP15 + "/></p:ext></p:extLst></p:presentationPr>");
    // The invented identifiers "{N}" and "{V}" belong to no known program, so a reader cannot
    // treat them specially and has to carry them as they are. The letters differ between the
    // normal view and the whole part, which shows an extension put back in the wrong place.
    AddPart(
        deck, "ppt/viewProps.xml",
        "application/vnd.openxmlformats-officedocument.presentationml.viewProps+xml",
        decl + "<p:viewPr " + kPmlRoot +
            "><p:normalViewPr><p:restoredLeft sz=\"15620\"/><p:restoredTop sz=\"94660\"/><p:extLst><p:ext "
            "uri=\"{N}\"><x:n xmlns:x=\"urn:example:view\"/></p:ext></p:extLst></p:normalViewPr>"
            "<p:gridSpacing cx=\"76200\" cy=\"76200\"/><p:extLst><p:ext uri=\"{V}\"><x:v "
            "xmlns:x=\"urn:example:view\"/></p:ext></p:extLst></p:viewPr>");
    // The author's id is what the comment below refers to, and the last index of 1 agrees with the
    // one comment there is. Numbering the authors afresh without changing the comment would leave
    // the comment without an author.
    AddPart(
        deck, "ppt/commentAuthors.xml",
        "application/vnd.openxmlformats-officedocument.presentationml.commentAuthors+xml",
        decl + "<p:cmAuthorLst " + kPmlRoot +
            "><p:cmAuthor id=\"1\" name=\"Ann Example\" initials=\"AE\" lastIdx=\"1\" clrIdx=\"0\"><p:extLst>"
            "<p:ext uri=\"{19B8F6BF-5375-455C-9EA6-DF929625EA0E}\"><p15:presenceInfo " +
            kP15 +
            " userId=\"Ann Example\" providerId=\"None\"/></p:ext></p:extLst></p:cmAuthor>"
            "</p:cmAuthorLst>");
    // The time is written down to the millisecond, so a model that kept whole seconds would lose
    // ".345". The threading extension belongs to the single comment and not to the list.
    AddPart(deck, "ppt/comments/comment1.xml",
            "application/vnd.openxmlformats-officedocument.presentationml.comments+xml",
            decl + "<p:cmLst " + kPmlRoot +
                "><p:cm authorId=\"1\" dt=\"2024-05-06T10:11:12.345\" idx=\"1\"><p:pos x=\"10\" "
                "y=\"20\"/><p:text>"
                "Look here</p:text><p:extLst><p:ext uri=\"{C676402C-5697-4E1C-873F-D02D1690AC5C}\">"
                "<p15:threadingInfo " +
                kP15 + " timeZoneBias=\"-120\"/></p:ext></p:extLst></p:cm></p:cmLst>");
    // The slide's relationships use rId40 as well, for the comments. That is no clash: ids are
    // unique within one part's relationships, and the two entries belong to different parts.
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId40", "presProps", "presProps.xml");
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId41", "viewProps", "viewProps.xml");
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId42", "commentAuthors", "commentAuthors.xml");
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rId40", "comments", "../comments/comment1.xml");
    // Four core properties are added in front of the closing tag: language, time of the last
    // printing, version and identifier. The prefixes are not declared here, so the base deck's
    // root element has to declare them already.
    Replace(
        deck, "docProps/core.xml", "</cp:coreProperties>",
        "<dc:language>en-GB</dc:language><cp:lastPrinted>2024-01-02T03:04:05Z</cp:lastPrinted>"
        "<cp:version>2.1</cp:version><dc:identifier>urn:example:deck</dc:identifier></cp:coreProperties>");
    // The ids 5 and 2 are neither in order nor counted from zero, and the first show lists rId12
    // before rId11, so its order is not the order of the ids. The second show is empty and has an
    // extension, which tests that an empty show is kept and not dropped.
    Replace(
        deck, "ppt/presentation.xml", "</p:presentation>",
        "<p:custShowLst><p:custShow name=\"Tour\" id=\"5\"><p:sldLst><p:sld r:id=\"rId12\"/><p:sld "
        "r:id=\"rId11\"/></p:sldLst></p:custShow><p:custShow name=\"Emptied\" id=\"2\"><p:sldLst/><p:extLst>"
        "<p:ext uri=\"{S}\"><x:s xmlns:x=\"urn:example:show\"/></p:ext></p:extLst></p:custShow>"
        "</p:custShowLst></p:presentation>");
    // One run becomes two. The old run keeps its properties and now ends after "Tour ", and a new
    // run with the link takes over "Shape text" and the closing tags that were there. The link has
    // an empty relationship id, as the action alone names show 5; if a save renumbered the shows,
    // the action would have to follow.
    Replace(deck, "ppt/slides/slide1.xml", "<a:t>Shape text",
            "<a:t>Tour </a:t></a:r><a:r><a:rPr lang=\"en-US\"><a:hlinkClick r:id=\"\" "
            "action=\"ppaction://customshow?id=5&amp;return=true\"><a:extLst><a:ext uri=\"{H}\"><x:h "
            "xmlns:x=\"urn:example:link\"/></a:ext></a:extLst></a:hlinkClick></a:rPr><a:t>Shape text");
}

// Transitions newer programs write: a prism behind the markup-compatibility
// stand-in this program reads (a fade), and a push with an extension list.
void WithNewerTransitions(std::vector<Entry>& deck)
{
    // The choice may only be taken by a program that knows the prefix in its "Requires", and that
    // prefix must be declared where it is used, so the declaration is on the choice itself. Both
    // branches move on after 3000 milliseconds; the choice adds a duration of 2000 and the prism,
    // which the fallback cannot say.
    Replace(deck, "ppt/slides/slide1.xml", "</p:clrMapOvr>",
            "</p:clrMapOvr><mc:AlternateContent "
            "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><mc:Choice " +
                kP14 +
                " Requires=\"p14\"><p:transition spd=\"slow\" p14:dur=\"2000\" advTm=\"3000\"><p14:prism "
                "isContent=\"1\"/></p:transition></mc:Choice><mc:Fallback><p:transition spd=\"slow\" "
                "advTm=\"3000\"><p:fade/></p:transition></mc:Fallback></mc:AlternateContent>");
    // The extension list is a child of the transition and follows the effect. A reader that takes
    // the first child for the effect and stops there never sees it, so it has to be kept apart
    // from what the model holds.
    Replace(deck, "ppt/slides/slide2.xml", "</p:clrMapOvr>",
            "</p:clrMapOvr><p:transition><p:push dir=\"u\"/><p:extLst><p:ext uri=\"{T}\"><x:t "
            "xmlns:x=\"urn:example:transition\"/></p:ext></p:extLst></p:transition>");
}

// Tables with what the model does not hold: a cell's 3-D look, the
// extensions of cells, their properties and the table's frame, a cell beyond
// the grid, and a
// table style of the document with a 3-D look of its cells and extensions.
void WithTableExtras(std::vector<Entry>& deck)
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const std::string ext =
        "<a:extLst><a:ext uri=\"{E}\"><x:e xmlns:x=\"urn:example:table\"/></a:ext></a:extLst>";
    // Two places for extras are offered: inside the cell's properties, and after them as a child
    // of the cell. Cell A1 uses the first for its extension and B1 the second, so the comparison
    // covers both levels.
    const auto cell = [](const std::string& text, const std::string& properties,
                         const std::string& after = "") {
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" sz=\"1200\"/><a:t>" +
               text + "</a:t></a:r></a:p></a:txBody><a:tcPr>" + properties + "</a:tcPr>" + after + "</a:tc>";
    };
    // The numbers agree with one another: two columns of 3048000 make the frame's width of
    // 6096000, and two rows of 370840 its height of 741680. The first row nevertheless has a third
    // cell, for which the grid has no column, while the second row has the two cells that fit.
    const std::string table =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"30\" name=\"Table 29\"/><p:cNvGraphicFramePr>"
        "<a:graphicFrameLocks "
        "noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off "
        "x=\"457200\" y=\"3657600\"/><a:ext cx=\"6096000\" cy=\"741680\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr firstRow=\"1\" "
        "bandRow=\"1\"><a:tableStyleId>{11111111-2222-3333-4444-555555555555}</a:tableStyleId></a:tblPr>"
        "<a:tblGrid><a:gridCol w=\"3048000\"/><a:gridCol w=\"3048000\"/></a:tblGrid><a:tr h=\"370840\">" +
        cell("A1", "<a:cell3D prstMaterial=\"metal\"><a:bevel w=\"50800\" h=\"50800\"/></a:cell3D>" + ext) +
        cell("B1", "", ext) + cell("beyond", "") + "</a:tr><a:tr h=\"370840\">" + cell("A2", "") +
        cell("B2", "") +
        "</a:tr></a:tbl></a:graphicData></a:graphic><p:extLst><p:ext uri=\"{F}\"><x:f "
        "xmlns:x=\"urn:example:frame\"/></p:ext></p:extLst></p:graphicFrame>";
    Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>", table + "</p:spTree>");
    // The table names this style by its id, and the list's default names a different one that is
    // not in the list. The 3-D look is set here for the whole table and, with another material, in
    // one cell, so the two cannot stand in for each other.
    AddPart(
        deck, "ppt/tableStyles.xml",
        "application/vnd.openxmlformats-officedocument.presentationml.tableStyles+xml",
        decl +
            "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "def=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\"><a:tblStyle "
            "styleId=\"{11111111-2222-3333-4444-555555555555}\" styleName=\"Custom\"><a:wholeTbl><a:tcStyle>"
            "<a:tcBdr/><a:fill><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></a:fill><a:cell3D "
            "prstMaterial=\"clear\"><a:bevel/></a:cell3D></a:tcStyle></a:wholeTbl>" +
            ext + "</a:tblStyle></a:tblStyleLst>");
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId43", "tableStyles", "tableStyles.xml");
}

// Shape trees with what the model does not read: the tree's extensions, a
// grouped shape's extensions, and content parts (ink of another program)
// standing in the tree and in a group, with the parts they name.
void WithTreeExtras(std::vector<Entry>& deck)
{
    // One text serves twice, on the shape inside the group and at the end of the slide's tree. The
    // places alone tell the two apart, so a save must keep each with the element that had it.
    const std::string ext =
        "<p:extLst><p:ext uri=\"{E}\"><x:e xmlns:x=\"urn:example:tree\"/></p:ext></p:extLst>";
    // The group's child frame equals its own frame, so the shapes inside are placed in slide
    // coordinates without scaling. The content part in the group is written in its shortest form,
    // with a relationship id and nothing else, while the one in the tree has properties and a
    // place.
    const std::string group =
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"60\" name=\"Group 59\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
        "<p:grpSpPr><a:xfrm><a:off x=\"2000000\" y=\"2000000\"/><a:ext cx=\"1000000\" "
        "cy=\"1000000\"/><a:chOff "
        "x=\"2000000\" y=\"2000000\"/><a:chExt cx=\"1000000\" cy=\"1000000\"/></a:xfrm></p:grpSpPr><p:sp>"
        "<p:nvSpPr><p:cNvPr id=\"61\" name=\"Grouped "
        "60\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off "
        "x=\"2000000\" y=\"2000000\"/><a:ext cx=\"500000\" cy=\"500000\"/></a:xfrm><a:prstGeom prst=\"rect\">"
        "<a:avLst/></a:prstGeom></p:spPr>" +
        ext + "</p:sp><p:contentPart r:id=\"rId51\"/></p:grpSp>";
    const std::string ink =
        "<p:contentPart xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" "
        "p14:bwMode=\"auto\" r:id=\"rId50\"><p14:nvContentPartPr><p14:cNvPr id=\"62\" name=\"Ink 61\"/>"
        "<p14:cNvContentPartPr/><p14:nvPr/></p14:nvContentPartPr><p14:xfrm><a:off x=\"100000\" y=\"100000\"/>"
        "<a:ext cx=\"500000\" cy=\"300000\"/></p14:xfrm></p:contentPart>";
    // The order is fixed at one point: the extension list must be the last child of the tree,
    // after the shapes. Another edit with the same anchor made afterwards would put its shapes
    // behind the list.
    Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>", ink + group + ext + "</p:spTree>");
    const std::string inkml = "<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"><inkml:trace>0 0, 10 "
                              "10</inkml:trace></inkml:ink>";
    AddPart(deck, "ppt/ink/ink1.xml", "application/inkml+xml", inkml);
    AddPart(deck, "ppt/ink/ink2.xml", "application/inkml+xml", inkml);
    // The type of an ink relationship has another base than the one Relate puts in front, so the
    // entry is written out in full. Both ink parts have the same bytes and remain two parts, each
    // with its own id.
    for (const auto& [id, part] : {std::pair{"rId50", "ink1.xml"}, std::pair{"rId51", "ink2.xml"}})
        Replace(
            deck, "ppt/slides/_rels/slide1.xml.rels", "</Relationships>",
            std::string("<Relationship Id=\"") + id +
                "\" Type=\"http://schemas.microsoft.com/office/2011/relationships/ink\" Target=\"../ink/" +
                part + "\"/></Relationships>");
}

// Mouse-over links of text runs, in a text box and a table cell: one to a
// web page (with a tooltip), one to a slide the package lacks, and a run
// with a click link to a web page and a mouse-over link to the second slide.
void WithHoverLinks(std::vector<Entry>& deck)
{
    // The links go inside the run's properties, so the argument may hold one link element or two
    // in a row. The callers pass the click link first, because the schema puts it before the
    // mouse-over link.
    const auto run = [](const std::string& text, const std::string& links) {
        return "<a:r><a:rPr lang=\"en-US\">" + links + "</a:rPr><a:t>" + text + "</a:t></a:r>";
    };
    // The web link's id is used again by the click link of the third run, so one relationship
    // serves two links of different kinds. A save may not assume that an id, once written, is
    // finished with.
    const std::string web = "<a:hlinkMouseOver r:id=\"rIdHoverWeb\" tooltip=\"Rest here\"/>";
    // The target of this id, added further down, is a ninth slide in a deck that has two. The link
    // leads nowhere in the file as it is read, and it still has to come back as a link.
    const std::string gone = "<a:hlinkMouseOver r:id=\"rIdHoverGone\" action=\"ppaction://hlinksldjump\"/>";
    const std::string both = "<a:hlinkClick r:id=\"rIdHoverWeb\"/><a:hlinkMouseOver r:id=\"rIdHoverSlide\" "
                             "action=\"ppaction://hlinksldjump\" highlightClick=\"1\"/>";
    // The same three runs are put in a text box and in a table cell. Cell text is held in a table
    // rather than directly in a shape, and both places have to resolve the ids against the
    // relationships of the one slide.
    const std::string runs = run("Web ", web) + run("Gone ", gone) + run("Both ", both);
    Replace(deck, "ppt/slides/slide1.xml", "<a:t>Shape text</a:t></a:r>",
            "<a:t>Shape text</a:t></a:r>" + runs);
    const std::string table =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"40\" name=\"Table 39\"/><p:cNvGraphicFramePr>"
        "<a:graphicFrameLocks "
        "noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off "
        "x=\"457200\" y=\"4572000\"/><a:ext cx=\"6096000\" cy=\"370840\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/"
        "><a:tblGrid><a:gridCol "
        "w=\"6096000\"/></a:tblGrid><a:tr h=\"370840\"><a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p>" +
        runs +
        "</a:p></a:txBody><a:tcPr/></a:tc></a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>", table + "</p:spTree>");
    // A web address needs the external mode, which Relate does not write, so the entry is spelled
    // out. Without that mode the address would be read as the name of a part in the package.
    Replace(deck, "ppt/slides/_rels/slide1.xml.rels", "</Relationships>",
            "<Relationship Id=\"rIdHoverWeb\" Type=\"" + std::string(kRelationshipTypes) +
                "hyperlink\" Target=\"https://example.org/hover\" TargetMode=\"External\"/></Relationships>");
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rIdHoverGone", "slide", "slide9.xml");
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rIdHoverSlide", "slide", "slide2.xml");
}

// An embedded object as newer programs write it: the object behind a
// markup-compatibility block whose choice needs the VML drawing (the twin
// there) and whose fallback holds the object with its picture and the
// picture's shape properties (hidden fill, line and effects), beside the
// frame's extensions.
void WithModernOleObject(std::vector<Entry>& deck)
{
    const std::string a14 = "xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\"";
    // Both branches describe the same embedded object, so the shared attributes are written once.
    // The text starts with a blank because it follows the element's name in one case and the
    // attribute before it in the other. The picture is 3657600 EMU wide, which is 4 inches.
    const std::string named = " name=\"Worksheet\" r:id=\"rIdO1\" imgW=\"3657600\" imgH=\"2438400\" "
                              "progId=\"Excel.Sheet.12\"";
    // The two branches find the preview in different ways: the choice has no picture and names a
    // legacy shape by its id, while the fallback has the picture inside. The frame around them is
    // outside the block and common to both, so its place and its extension apply whichever branch
    // is read.
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"44\" name=\"Object 43\"/><p:cNvGraphicFramePr>"
        "<a:graphicFrameLocks noChangeAspect=\"1\"/></p:cNvGraphicFramePr><p:nvPr><p:extLst><p:ext "
        "uri=\"{D42A27DB-BD31-4B8C-83A1-F6EECF244321}\"><p14:modId " +
        kP14 +
        " val=\"1234\"/></p:ext></p:extLst></p:nvPr></p:nvGraphicFramePr><p:xfrm><a:off x=\"1524000\" "
        "y=\"1397000\"/><a:ext cx=\"6096000\" cy=\"4064000\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\"><mc:AlternateContent "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><mc:Choice "
        "xmlns:v=\"urn:schemas-microsoft-com:vml\" Requires=\"v\">" +
        "<p:oleObj spid=\"_x0000_s1026\"" + named +
        "><p:embed/></p:oleObj></mc:Choice><mc:Fallback><p:oleObj" + named +
        "><p:embed/><p:pic><p:nvPicPr><p:cNvPr id=\"44\" name=\"Object "
        "43\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
        "<p:blipFill><a:blip "
        "r:embed=\"rIdO2\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>"
        "<a:off x=\"1524000\" y=\"1397000\"/><a:ext cx=\"6096000\" cy=\"4064000\"/></a:xfrm><a:prstGeom "
        "prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln><a:effectLst/"
        "><a:extLst><a:ext "
        "uri=\"{909E8E84-426E-40DD-AFC4-6F175D3DCCD1}\"><a14:hiddenFill " +
        a14 +
        "><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></a14:hiddenFill></a:ext><a:ext "
        "uri=\"{91240B29-F687-4F45-9708-019B960494DF}\"><a14:hiddenLine " +
        a14 +
        " w=\"9525\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:miter "
        "lim=\"800000\"/><a:headEnd/>"
        "<a:tailEnd/></a14:hiddenLine></a:ext></a:extLst></p:spPr></p:pic></p:oleObj></mc:Fallback>"
        "</mc:AlternateContent></a:graphicData></a:graphic></p:graphicFrame>";
    Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>", frame + "</p:spTree>");
    // The slide's text names rIdO1 and rIdO2. The drawing's rIdO3 stands in the relationships
    // alone, and the choice reaches its shape by the shape id, so a save must carry a drawing that
    // no element of the slide names by relationship.
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rIdO1", "oleObject", "../embeddings/oleObject1.bin");
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rIdO2", "image", "../media/olepreview.png");
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rIdO3", "vmlDrawing", "../drawings/vmlDrawing1.vml");
    AddPart(deck, "ppt/embeddings/oleObject1.bin", "application/vnd.openxmlformats-officedocument.oleObject",
            std::string("\1\0 an object", 12));
    // Eight bytes of PNG signature and 24 bytes of filling: enough to be taken for a PNG by its
    // start, yet not a picture that can be decoded. The case depends on the bytes being carried
    // along unchanged, not on drawing them.
    std::string preview("\x89PNG\r\n\x1a\n", 8);
    preview += std::string(24, '\x06');
    AddPart(deck, "ppt/media/olepreview.png", "image/png", preview);
    // The shape's id is the one the choice names, and its place repeats the frame's in points.
    // With 12700 EMU to the point, 1524000 gives the left of 120, 1397000 the top of 110, 6096000
    // the width of 480 and 4064000 the height of 320.
    AddPart(
        deck, "ppt/drawings/vmlDrawing1.vml", "application/vnd.openxmlformats-officedocument.vmlDrawing",
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
        "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout><v:shapetype "
        "id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\" "
        "path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\"><v:path o:extrusionok=\"f\" "
        "gradientshapeok=\"t\" o:connecttype=\"rect\"/><o:lock v:ext=\"edit\" aspectratio=\"t\"/>"
        "</v:shapetype><v:shape id=\"_x0000_s1026\" type=\"#_x0000_t75\" "
        "style=\"position:absolute;left:120pt;top:110pt;width:480pt;height:320pt\"><v:imagedata "
        "o:relid=\"rId1\" o:title=\"\"/></v:shape></xml>");
    // The image in the drawing is named by an id of the drawing's own relationships, so the
    // slide's entry for the same file is of no use to it. One media part is thus related from two
    // places and should stay one part.
    AddRelationship(deck, "ppt/drawings/vmlDrawing1.vml", "rId1", "image", "../media/olepreview.png");
}

// An entrance effect as newer programs write it: the effect with its bounce
// behind a markup-compatibility block whose fallback is the effect without
// it, and the slide's creation id.
void WithNewerEffects(std::vector<Entry>& deck)
{
    // Both branches come from one function so that they differ in the bounce alone, which is added
    // in two places, on the effect's time node and on its animation. The node ids 5 to 7 occur in
    // both branches; that causes no clash, because a reader takes one branch and leaves the other.
    const auto effect = [](bool newer) {
        const std::string bounce = newer ? " p14:presetBounceEnd=\"60000\"" : "";
        return "<p:par><p:cTn id=\"5\" presetID=\"26\" presetClass=\"entr\" presetSubtype=\"0\" "
               "fill=\"hold\" nodeType=\"clickEffect\"" +
               bounce +
               "><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:childTnLst><p:set><p:cBhvr><p:cTn "
               "id=\"6\" "
               "dur=\"1\" fill=\"hold\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst></p:cTn><p:tgtEl>"
               "<p:spTgt spid=\"3\"/></p:tgtEl><p:attrNameLst><p:attrName>style.visibility</p:attrName>"
               "</p:attrNameLst></p:cBhvr><p:to><p:strVal val=\"visible\"/></p:to></p:set><p:animEffect "
               "transition=\"in\" filter=\"wipe(down)\"" +
               bounce +
               "><p:cBhvr><p:cTn id=\"7\" dur=\"580\"><p:stCondLst><p:cond "
               "delay=\"0\"/></p:stCondLst></p:cTn>"
               "<p:tgtEl><p:spTgt "
               "spid=\"3\"/></p:tgtEl></p:cBhvr></p:animEffect></p:childTnLst></p:cTn></p:par>";
    };
    // The outer time nodes use the ids 1 to 4, and the effect goes on with 5, whichever branch is
    // taken. The block sits deep inside the tree, in a list of child nodes, so a reader that
    // resolves such blocks only among shapes would miss it. The prefix is declared on the block,
    // where the choice's requirement can see it.
    const std::string timing =
        "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\">"
        "<p:childTnLst><p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn id=\"2\" dur=\"indefinite\" "
        "nodeType=\"mainSeq\"><p:childTnLst><p:par><p:cTn id=\"3\" fill=\"hold\"><p:stCondLst><p:cond "
        "delay=\"indefinite\"/></p:stCondLst><p:childTnLst><p:par><p:cTn id=\"4\" fill=\"hold\"><p:stCondLst>"
        "<p:cond delay=\"0\"/></p:stCondLst><p:childTnLst><mc:AlternateContent "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" " +
        kP14 + "><mc:Choice Requires=\"p14\">" + effect(true) + "</mc:Choice><mc:Fallback>" + effect(false) +
        "</mc:Fallback></mc:AlternateContent></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>"
        "</p:childTnLst></p:cTn><p:prevCondLst><p:cond evt=\"onPrev\" "
        "delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl>"
        "</p:cond></p:prevCondLst><p:nextCondLst><p:cond evt=\"onNext\" delay=\"0\"><p:tgtEl><p:sldTgt/>"
        "</p:tgtEl></p:cond></p:nextCondLst></p:seq></p:childTnLst></p:cTn></p:par></"
        "p:tnLst><p:bldLst><p:bldP "
        "spid=\"3\" grpId=\"0\" animBg=\"1\"/></p:bldLst></p:timing>";
    // The timing comes after the colour map override and before the extension list, as the schema
    // orders a slide. Both are inserted with one edit, which keeps them in that order.
    Replace(deck, "ppt/slides/slide1.xml", "</p:clrMapOvr>",
            "</p:clrMapOvr>" + timing +
                "<p:extLst><p:ext uri=\"{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}\"><p14:creationId " + kP14 +
                " val=\"1234567890\"/></p:ext></p:extLst>");
}

// Markup-compatibility blocks as newer programs write them: a block that
// declares the namespace its choice requires on itself (a prism transition
// on a slide and on the master, where the master's root declares that
// namespace too), and a master shape behind a block that does the same. The
// saved parts must be XML any strict reader takes (no namespace declared
// twice on an element).
void WithDeclaringAlternateContent(std::vector<Entry>& deck)
{
    const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
    const std::string a14 = "xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\"";
    // The declaration is a parameter placed on the block itself, not on the choice as in the other
    // transition case. When the block is written back, a writer that also adds the prefix for its
    // own use would put the same declaration twice on one element, and that is not well-formed
    // XML.
    const auto prism = [&](const std::string& declared) {
        return "<mc:AlternateContent " + mc + " " + declared +
               "><mc:Choice Requires=\"p14\"><p:transition spd=\"slow\" p14:dur=\"1600\"><p14:prism "
               "isInverted=\"1\"/></p:transition></mc:Choice><mc:Fallback><p:transition "
               "spd=\"slow\"><p:fade/>"
               "</p:transition></mc:Fallback></mc:AlternateContent>";
    };
    Replace(deck, "ppt/slides/slide1.xml", "</p:clrMapOvr>", "</p:clrMapOvr>" + prism(kP14));
    Replace(deck, "ppt/slides/slide2.xml", "</p:clrMapOvr>", "</p:clrMapOvr>" + prism(kP14));
    // The blank at the end of the anchor matters: it matches the root's opening tag with
    // attributes after it and not longer names that start alike. With the prefix declared on the
    // root as well as on the block below, the declarations are nested, which XML allows.
    Replace(deck, "ppt/slideMasters/slideMaster1.xml", "<p:sldMaster ", "<p:sldMaster " + kP14 + " ");
    // The shape is a band along the lower edge: 6400800 + 457200 = 6858000. Both branches have the
    // same id, name and place, and only the fill differs, so the branch that was read can be told
    // from the fill.
    const auto shape = [](const std::string& fill) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"7\" name=\"Band 6\"/><p:cNvSpPr/><p:nvPr userDrawn=\"1\"/>"
               "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"6400800\"/><a:ext cx=\"9144000\" "
               "cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" +
               fill + "</p:spPr></p:sp>";
    };
    // The master's tree must still be empty here, since the anchor is the empty group properties
    // directly before the end of the tree. The choice fills the band at 80 % opacity and the
    // fallback fully.
    Replace(deck, "ppt/slideMasters/slideMaster1.xml", "<p:grpSpPr/></p:spTree>",
            "<p:grpSpPr/><mc:AlternateContent " + mc + " " + a14 + "><mc:Choice Requires=\"a14\">" +
                shape("<a:solidFill><a:srgbClr val=\"1F497D\"><a:alpha val=\"80000\"/></a:srgbClr>"
                      "</a:solidFill>") +
                "</mc:Choice><mc:Fallback>" +
                shape("<a:solidFill><a:srgbClr val=\"1F497D\"/></a:solidFill>") +
                "</mc:Fallback></mc:AlternateContent></p:spTree>");
    Replace(deck, "ppt/slideMasters/slideMaster1.xml", "</p:sldLayoutIdLst>",
            "</p:sldLayoutIdLst>" + prism(kP14));
}

TEST(SaveFidelity, EachKindOfKeptMarkupComesBackAsRead)
{
    TempDir dir;
    // A maker is a plain function that takes the deck and edits it in place. Adding a case takes
    // such a function and a file name; the name must be unique, because it is both the package on
    // disk and the label of a failure.
    const std::pair<const char*, void (*)(std::vector<Entry>&)> cases[] = {
        {"theme.pptx", &WithFullTheme},
        {"pages.pptx", &WithPageExtras},
        {"package.pptx", &WithPackageExtras},
        {"text.pptx", &WithPreciseText},
        {"shapes.pptx", &WithShapeDetails},
        {"presentation.pptx", &WithPresentationExtras},
        {"transitions.pptx", &WithNewerTransitions},
        {"tables.pptx", &WithTableExtras},
        {"trees.pptx", &WithTreeExtras},
        {"alternates.pptx", &WithDeclaringAlternateContent},
        {"hover.pptx", &WithHoverLinks},
        {"object.pptx", &WithModernOleObject},
        {"effects.pptx", &WithNewerEffects},
    };
    const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR");
    for (const auto& [name, make] : cases) {
        // Two slides are needed: several makers edit the second slide, and others link to it or
        // list it in a custom show. The deck is built anew for each case, so an anchor that one
        // maker used up is there again for the next.
        std::vector<Entry> deck = OOXMLTest::MinimalPresentation(2, 1);
        make(deck);
        const std::string file = dir.File(name);
        ASSERT_TRUE(OOXMLTest::WriteZip(file, deck)) << name;
        // The prefix keeps these copies apart from those of other tests, which write into the same
        // folder under "real-" or with no prefix. The copy's result is not checked, as it plays no
        // part in the verdict.
        if (keep) OOXMLTest::WriteZip(std::string(keep) + "/kind-" + name, deck);
        const SaveFidelityRun result = RunRoundTrip(file, dir);
        EXPECT_EQ(result.status, 0) << name << "\n" << result.report;
    }
}

// ---- what real decks carry -----------------------------------------------------

const std::string kA16 = "xmlns:a16=\"http://schemas.microsoft.com/office/drawing/2014/main\"";
// Declared on the elements that use the prefix, as in the decks these cases imitate, so a fragment
// can be put into any part. A save that gathers declarations on the root must still leave each
// prefix bound to the same name.
const std::string kA14 = "xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\"";

// A shape's non-visual properties with the creation id other programs give
// every shape.
std::string NamedWithId(int id, const std::string& name, const std::string& guid)
{
    // The name is put into the XML as it is, so it must hold no quotes, angle brackets or
    // ampersands. The id value comes without its braces, which are added here.
    return "<p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
           "\"><a:extLst><a:ext uri=\"{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}\"><a16:creationId " + kA16 +
           " id=\"{" + guid + "}\"/></a:ext></a:extLst></p:cNvPr>";
}

// A placeholder of a master or layout: its ph element as written, a place,
// and a paragraph of prompt text.
std::string PlaceholderShape(int id, const std::string& name, const std::string& guid, const std::string& ph,
                             const std::string& lstStyle = "")
{
    // The vertical place grows with the id so that shapes do not coincide: id 2 stands at 549276
    // and id 3 at 823914 EMU. The name serves as the prompt text as well. Without a list style the
    // element is still written, with nothing in it.
    return "<p:sp><p:nvSpPr>" + NamedWithId(id, name, guid) +
           "<p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + ph +
           "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" y=\"" + std::to_string(274638 * id) +
           "\"/><a:ext cx=\"8229600\" cy=\"1143000\"/></a:xfrm><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom>"
           "</p:spPr><p:txBody><a:bodyPr vert=\"horz\" lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" "
           "bIns=\"45720\" rtlCol=\"0\" anchor=\"ctr\"><a:normAutofit/></a:bodyPr><a:lstStyle>" +
           lstStyle + "</a:lstStyle><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + name +
           "</a:t></a:r><a:endParaRPr lang=\"en-US\"/></a:p></p:txBody></p:sp>";
}

// A shape that is no placeholder, with a line and line ends.
std::string LineShape(int id, const std::string& name, const std::string& guid, const std::string& line)
{
    // The line comes in as a complete element, so the caller decides on its width, fill and ends.
    // The shape has a height of 0 and is a level line; such an extent is valid and must not be
    // taken for a missing size.
    return "<p:cxnSp><p:nvCxnSpPr>" + NamedWithId(id, name, guid) +
           "<p:cNvCxnSpPr/><p:nvPr userDrawn=\"1\"/></p:nvCxnSpPr><p:spPr><a:xfrm><a:off x=\"457200\" "
           "y=\"6400800\"/><a:ext cx=\"8229600\" cy=\"0\"/></a:xfrm><a:prstGeom prst=\"line\"><a:avLst/>"
           "</a:prstGeom>" +
           line + "</p:spPr></p:cxnSp>";
}

// Masters and layouts as other programs write them: every shape with its
// creation id, placeholders naming only what differs from the defaults (the
// tool fails on an attribute a save adds to them), line ends without a type,
// and text styles with tab lists.
void WithMasterShapes(std::vector<Entry>& deck)
{
    // The tree must be empty for the anchor to match, so these shapes have to be the first the
    // master gets. The head end without a type and the tail end with only width and length differ
    // from ends that spell out "none": a save that fills in the type adds an attribute the file
    // did not have.
    Replace(deck, "ppt/slideMasters/slideMaster1.xml", "<p:grpSpPr/></p:spTree>",
            "<p:grpSpPr/>" +
                PlaceholderShape(2, "Title Placeholder 1", "0A1B2C3D-0000-4000-8000-000000000001",
                                 "<p:ph type=\"title\"/>") +
                PlaceholderShape(3, "Text Placeholder 2", "0A1B2C3D-0000-4000-8000-000000000002",
                                 "<p:ph type=\"body\" idx=\"1\"/>") +
                PlaceholderShape(4, "Date Placeholder 3", "0A1B2C3D-0000-4000-8000-000000000003",
                                 "<p:ph type=\"dt\" sz=\"half\" idx=\"2\"/>") +
                LineShape(5, "Straight Connector 4", "0A1B2C3D-0000-4000-8000-000000000004",
                          "<a:ln w=\"19050\"><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>"
                          "<a:headEnd/><a:tailEnd w=\"lg\" len=\"sm\"/></a:ln>") +
                "</p:spTree>");
    // The styles follow the list of layouts, as the schema orders a master. Sizes are hundredths
    // of a point, so 4400 is 44 points; 90000 is 90 % line spacing, and the indent of 228600 EMU
    // is 18 points. The tab stop sits 1828800 EMU, or 2 inches, from the edge and is centred.
    Replace(
        deck, "ppt/slideMasters/slideMaster1.xml", "</p:sldLayoutIdLst>",
        "</p:sldLayoutIdLst><p:txStyles><p:titleStyle><a:lvl1pPr algn=\"l\" defTabSz=\"914400\" rtl=\"0\" "
        "eaLnBrk=\"1\" latinLnBrk=\"0\" hangingPunct=\"1\"><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc>"
        "<a:spcBef><a:spcPct val=\"0\"/></a:spcBef><a:buNone/><a:defRPr sz=\"4400\" kern=\"1200\">"
        "<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mj-lt\"/><a:ea "
        "typeface=\"+mj-ea\"/><a:cs typeface=\"+mj-cs\"/></a:defRPr></a:lvl1pPr></p:titleStyle><p:bodyStyle>"
        "<a:lvl1pPr marL=\"228600\" indent=\"-228600\"><a:buFont typeface=\"Arial\" "
        "panose=\"020B0604020202020204\" pitchFamily=\"34\" charset=\"0\"/><a:buChar char=\"&#8226;\"/>"
        "<a:tabLst><a:tab pos=\"1828800\" algn=\"ctr\"/></a:tabLst><a:defRPr sz=\"2800\"/></a:lvl1pPr>"
        "</p:bodyStyle><p:otherStyle><a:defPPr><a:defRPr lang=\"en-US\"/></a:defPPr></p:otherStyle>"
        "</p:txStyles>");
    // The title's list style has an empty tab list, which states that there are no tab stops and
    // is not the same as saying nothing. The subtitle is found by its index of 1, and the arrow
    // has two ends that are both fully described.
    Replace(
        deck, "ppt/slideLayouts/slideLayout1.xml", "<p:grpSpPr/></p:spTree>",
        "<p:grpSpPr/>" +
            PlaceholderShape(2, "Title 1", "0A1B2C3D-0000-4000-8000-000000000011",
                             "<p:ph type=\"ctrTitle\"/>",
                             "<a:lvl1pPr algn=\"ctr\"><a:tabLst/><a:defRPr sz=\"6000\"/></a:lvl1pPr>") +
            PlaceholderShape(3, "Subtitle 2", "0A1B2C3D-0000-4000-8000-000000000012",
                             "<p:ph type=\"subTitle\" idx=\"1\"/>") +
            LineShape(4, "Arrow 3", "0A1B2C3D-0000-4000-8000-000000000013",
                      "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"404040\"/></a:solidFill><a:headEnd "
                      "type=\"oval\"/><a:tailEnd type=\"triangle\" w=\"sm\" len=\"lg\"/></a:ln>") +
            "</p:spTree>");
    // The slide's own title names its layout's by index.
    Replace(deck, "ppt/slides/slide1.xml", "<p:ph type=\"title\"/>", "<p:ph type=\"ctrTitle\"/>");
}

// A table as other programs write it: ids on its columns and rows, cell
// borders with their line ends.
void WithTableIds(std::vector<Entry>& deck)
{
    // The border text starts in the middle of an opening tag and stops before the closing one, so
    // that it can serve all four sides: each side adds its own element name in front and behind.
    // The ends are spelled out with "none" and medium sizes, which a save must not drop as
    // defaults.
    const auto cell = [](const std::string& text) {
        const std::string border =
            "w=\"12700\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr "
            "val=\"tx1\"/></a:solidFill><a:prstDash val=\"solid\"/><a:round/><a:headEnd "
            "type=\"none\" w=\"med\" len=\"med\"/><a:tailEnd type=\"none\" w=\"med\" "
            "len=\"med\"/>";
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t>" +
               text +
               "</a:t></a:r><a:endParaRPr lang=\"en-US\" dirty=\"0\"/></a:p></a:txBody><a:tcPr><a:lnL " +
               border + "</a:lnL><a:lnR " + border + "</a:lnR><a:lnT " + border + "</a:lnT><a:lnB " + border +
               "</a:lnB></a:tcPr></a:tc>";
    };
    // The row's id is in an extension after the cells, the last child of the row. The value is a
    // string and goes into the file as given; it is an identifier, not a position, so a save may
    // not renumber it.
    const auto row = [&](const std::string& a, const std::string& b, const char* id) {
        return "<a:tr h=\"370840\">" + cell(a) + cell(b) +
               "<a:extLst><a:ext uri=\"{0D108BD9-81ED-4DB2-BD59-A6C34878D82A}\"><a16:rowId " + kA16 +
               " val=\"" + id + "\"/></a:ext></a:extLst></a:tr>";
    };
    // The id sits inside the column, which is usually an empty element. Both columns are 4114800
    // wide and together make the frame's 8229600.
    const auto column = [](const char* id) {
        return "<a:gridCol w=\"4114800\"><a:extLst><a:ext uri=\"{9D8B030D-6E8A-4147-A177-3AD203B41FA5}\">"
               "<a16:colId " +
               kA16 + " val=\"" + id + "\"/></a:ext></a:extLst></a:gridCol>";
    };
    Replace(
        deck, "ppt/slides/slide1.xml", "</p:spTree>",
        "<p:graphicFrame><p:nvGraphicFramePr>" +
            NamedWithId(9, "Table 8", "0A1B2C3D-0000-4000-8000-000000000021") +
            "<p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/>"
            "</p:nvGraphicFramePr><p:xfrm><a:off x=\"457200\" y=\"2743200\"/><a:ext cx=\"8229600\" "
            "cy=\"741680\"/></p:xfrm><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr firstRow=\"1\" "
            "bandRow=\"1\"/><a:tblGrid>" +
            column("1836462241") + column("2983451037") + "</a:tblGrid>" + row("Year", "Sales", "10000") +
            row("2024", "1 200", "10001") +
            "</a:tbl></a:graphicData></a:graphic></p:graphicFrame></p:spTree>");
}

// Runs that only differ in what a spelling checker and a writer note about
// them: each stays a run of its own with its notes.
void WithNotedRuns(std::vector<Entry>& deck)
{
    // The last two runs, " the " and "sea", have exactly the same properties, and other neighbours
    // differ only in a spelling mark, a language or a checking note. A model that joins
    // neighbouring runs of equal looks would return fewer runs than the file had.
    Replace(
        deck, "ppt/slides/slide1.xml",
        "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Shape text</a:t></a:r></a:p>",
        "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\" dirty=\"0\"/><a:t>The </a:t></a:r><a:r><a:rPr "
        "lang=\"en-GB\" sz=\"2400\" dirty=\"0\" err=\"1\"/><a:t>colour</a:t></a:r><a:r><a:rPr lang=\"en-US\" "
        "sz=\"2400\" dirty=\"0\" smtClean=\"0\"/><a:t> of</a:t></a:r><a:r><a:rPr lang=\"en-US\" sz=\"2400\" "
        "dirty=\"0\"/><a:t> the </a:t></a:r><a:r><a:rPr lang=\"en-US\" sz=\"2400\" dirty=\"0\"/><a:t>sea"
        "</a:t></a:r><a:endParaRPr lang=\"en-US\" sz=\"2400\" dirty=\"0\"/></a:p>");
}

// Tab lists (an empty one among them), run faces with their character sets
// (one below zero, as East Asian faces have) and empty and partial effect
// lists on shapes, runs and the background.
void WithTextAndEffectDetails(std::vector<Entry>& deck)
{
    // The character set of -122 is the value 134 read as a signed byte, since 256 - 122 = 134, and
    // it has to be written back with its sign. The first paragraph has an empty tab list and the
    // second has two stops, so "none stated", "stated as none" and "some" remain three different
    // things.
    Replace(
        deck, "ppt/slides/slide1.xml",
        "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Shape text</a:t></a:r></a:p>",
        "<a:p><a:pPr><a:tabLst/></a:pPr><a:r><a:rPr lang=\"zh-CN\" altLang=\"en-US\" "
        "sz=\"2400\"><a:effectLst>"
        "<a:outerShdw blurRad=\"38100\" dist=\"38100\" dir=\"2700000\" algn=\"tl\"><a:srgbClr val=\"000000\">"
        "<a:alpha val=\"43137\"/></a:srgbClr></a:outerShdw></a:effectLst><a:latin typeface=\"Arial Black\" "
        "charset=\"0\"/><a:ea typeface=\"SimSun\" panose=\"02010600030101010101\" pitchFamily=\"2\" "
        "charset=\"-122\"/><a:cs typeface=\"Arial\" charset=\"0\"/><a:sym typeface=\"Symbol\" "
        "charset=\"2\"/></a:rPr><a:t>Text</a:t></a:r></a:p><a:p><a:pPr><a:tabLst><a:tab pos=\"457200\" "
        "algn=\"l\"/><a:tab pos=\"2743200\" algn=\"dec\"/></a:tabLst></a:pPr><a:r><a:rPr lang=\"en-US\" "
        "sz=\"2400\"/><a:t>a\tb</a:t></a:r></a:p>");
    // The match reaches from the red line to the start of the text, since the shape edited above
    // has the same line. This one gets an empty effect list after its line, which switches off any
    // effect a style would give and so means more than a missing list.
    Replace(deck, "ppt/slides/slide1.xml",
            "<a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></p:spPr><p:txBody><a:bodyPr anchor=\"ctr\"/>"
            "<a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Slide",
            "<a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln><a:effectLst/></p:spPr><p:txBody><a:bodyPr "
            "anchor=\"ctr\"/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Slide");
    Replace(
        deck, "ppt/slides/slide1.xml", "<p:cSld>",
        "<p:cSld><p:bg><p:bgPr><a:solidFill><a:schemeClr val=\"bg1\"/></a:solidFill><a:effectLst/></p:bgPr>"
        "</p:bg>");
    // One effect style becomes three, the number of steps a theme's effect list is meant to have.
    // The first two are empty and the third has a shadow straight down: a direction of 5400000 is
    // 90 degrees, the distance 19050 EMU is 1.5 points and the blur 4.5.
    Replace(deck, "ppt/theme/theme1.xml", "<a:effectStyle><a:effectLst/></a:effectStyle>",
            "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
            "<a:effectStyle><a:effectLst><a:outerShdw blurRad=\"57150\" dist=\"19050\" dir=\"5400000\" "
            "algn=\"ctr\" rotWithShape=\"0\"><a:srgbClr val=\"000000\"><a:alpha val=\"63000\"/></a:srgbClr>"
            "</a:outerShdw></a:effectLst></a:effectStyle>");
}

// Pictures as other programs write them: the compression state and the
// resolution note of the picture, a vector twin named from an extension, and
// a picture that only a shape of an unused layout shows.
void WithPictureDetails(std::vector<Entry>& deck)
{
    // The picture uses rId2, which is not added here, so the base deck's slide must already relate
    // an image under that id. The vector twin is named by rId9 from inside an extension; a save
    // that looks for relationship ids only in the markup it understands would drop that part.
    Replace(
        deck, "ppt/slides/slide1.xml", "</p:spTree>",
        "<p:pic><p:nvPicPr>" + NamedWithId(9, "Picture 8", "0A1B2C3D-0000-4000-8000-000000000031") +
            "<p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill>"
            "<a:blip r:embed=\"rId2\" cstate=\"print\"><a:extLst><a:ext "
            "uri=\"{28A0092B-C50C-407E-A947-70E740481C1C}\"><a14:useLocalDpi " +
            kA14 +
            " val=\"0\"/></a:ext><a:ext uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\"><asvg:svgBlip "
            "xmlns:asvg=\"http://schemas.microsoft.com/office/drawing/2016/SVG/main\" r:embed=\"rId9\"/>"
            "</a:ext></a:extLst></a:blip><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>"
            "<a:off x=\"457200\" y=\"2743200\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom "
            "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic></p:spTree>");
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rId9", "image", "../media/image2.svg");
    AddPart(
        deck, "ppt/media/image2.svg", "image/svg+xml",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\" "
        "fill=\"#1F497D\"/></svg>");
    // A second layout that no slide uses, with a picture of its own.
    std::string layout = EntryData(deck, "ppt/slideLayouts/slideLayout1.xml");
    // The position and the length of 12, the number of characters in type="title", must fit the
    // text exactly. If the layout did not hold it, the search would give the not-found value and
    // the replacement would throw, ending the test instead of building a wrong deck.
    layout.replace(layout.find("type=\"title\""), 12, "type=\"obj\"");
    // The anchor is 23 characters long, 12 for the empty group properties and 11 for the closing
    // tag. The copied layout must still have an empty tree, so the logo becomes its only shape.
    layout.replace(
        layout.find("<p:grpSpPr/></p:spTree>"), 23,
        "<p:grpSpPr/><p:pic><p:nvPicPr>" + NamedWithId(2, "Logo 1", "0A1B2C3D-0000-4000-8000-000000000032") +
            "<p:cNvPicPr/><p:nvPr userDrawn=\"1\"/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/>"
            "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
            "<a:ext cx=\"457200\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
            "</a:prstGeom></p:spPr></p:pic></p:spTree>");
    AddPart(deck, "ppt/slideLayouts/slideLayout2.xml",
            "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml", layout);
    // A layout has to lead back to its master, so the new entry holds that relationship and the
    // logo's. It is added whole because the new part has no relationships yet. The id rId2 here
    // has nothing to do with the slide's rId2.
    deck.push_back(
        {"ppt/slideLayouts/_rels/slideLayout2.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             std::string(kRelationshipTypes) +
             "slideMaster\" Target=\"../slideMasters/slideMaster1.xml\"/><Relationship Id=\"rId2\" "
             "Type=\"" +
             kRelationshipTypes + "image\" Target=\"../media/logo.png\"/></Relationships>"});
    std::string logo("\x89PNG\r\n\x1a\n", 8);
    logo += std::string(32, '\x02');
    AddPart(deck, "ppt/media/logo.png", "image/png", logo);
    // The entry in the master's list is what makes the layout part of the deck, as no slide leads
    // to it. Its id is one above 2147483649, which the first layout has, because these ids must
    // differ.
    Replace(deck, "ppt/slideMasters/slideMaster1.xml", "</p:sldLayoutIdLst>",
            "<p:sldLayoutId id=\"2147483650\" r:id=\"rId3\"/></p:sldLayoutIdLst>");
    Relate(deck, "ppt/slideMasters/_rels/slideMaster1.xml.rels", "rId3", "slideLayout",
           "../slideLayouts/slideLayout2.xml");
}

// Object defaults with their geometry, transitions of the master (with a
// sound) and of the layout (advancing after a time).
void WithDefaultsAndTransitions(std::vector<Entry>& deck)
{
    // Both defaults carry geometry, which a shape takes from its own markup and not from here, so
    // it is easily dropped. The line default has a custom outline: a diagonal from 0,0 to 100,100
    // in a field of 100 by 100. The empty list of extra colour schemes at the end has to stay too.
    Replace(
        deck, "ppt/theme/theme1.xml", "</a:themeElements></a:theme>",
        "</a:themeElements><a:objectDefaults><a:spDef><a:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext "
        "cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill>"
        "<a:schemeClr val=\"accent1\"/></a:solidFill><a:ln><a:noFill/></a:ln></a:spPr><a:bodyPr rtlCol=\"0\" "
        "anchor=\"ctr\"/><a:lstStyle><a:defPPr algn=\"ctr\"><a:defRPr/></a:defPPr></a:lstStyle><a:style>"
        "<a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr></a:lnRef>"
        "<a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\"><a:schemeClr "
        "val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef>"
        "</a:style></a:spDef><a:lnDef><a:spPr><a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect "
        "l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" "
        "y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"100\" y=\"100\"/></a:lnTo></a:path></a:pathLst></a:custGeom>"
        "</a:spPr><a:bodyPr/><a:lstStyle/></a:lnDef></a:objectDefaults><a:extraClrSchemeLst/></a:theme>");
    // The sound is named by a relationship of the master, so the transition cannot be copied as
    // text alone: the entry rId5 and the audio part must come with it. The sound follows the
    // effect inside the transition.
    Replace(deck, "ppt/slideMasters/slideMaster1.xml", "</p:sldLayoutIdLst>",
            "</p:sldLayoutIdLst><p:transition spd=\"med\"><p:wipe/><p:sndAc><p:stSnd><p:snd r:embed=\"rId5\" "
            "name=\"chime.wav\"/></p:stSnd></p:sndAc></p:transition>");
    Relate(deck, "ppt/slideMasters/_rels/slideMaster1.xml.rels", "rId5", "audio", "../media/audio1.wav");
    // The count is needed because of the zero bytes. The four bytes after "RIFF" are the length 4
    // in little-endian order, which covers the word "WAVE" and nothing more, so the file is a
    // valid start of a sound without any sound in it: 4 + 4 + 4 = 12 bytes.
    AddPart(deck, "ppt/media/audio1.wav", "audio/wav", std::string("RIFF\x04\0\0\0WAVE", 12));
    // A click is switched off and the time set to 2500 milliseconds. The two belong together:
    // losing the time while keeping the click setting would leave a page with no way to move on by
    // itself or by a click.
    Replace(deck, "ppt/slideLayouts/slideLayout1.xml", "</p:clrMapOvr>",
            "</p:clrMapOvr><p:transition spd=\"slow\" advClick=\"0\" advTm=\"2500\"><p:split "
            "orient=\"vert\" dir=\"in\"/></p:transition>");
}

// Shapes that write their defaults out (an empty description, not hidden,
// not drawn by the user) next to shapes that leave
// them out: each comes back as it was, with no default added to the others.
void WithExplicitDefaults(std::vector<Entry>& deck)
{
    // The shapes come in contrasting pairs. Numbers 21 and 24 write defaults out, 23 and 25 leave
    // them out, and 22 has true values in the same attributes. False is written both as "0" and as
    // "false", which mean the same, and the vertical scale of -100000 is the full size mirrored.
    Replace(
        deck, "ppt/slides/slide1.xml", "</p:spTree>",
        "<p:sp><p:nvSpPr><p:cNvPr id=\"21\" name=\"Spelled out\" descr=\"\" hidden=\"0\"/><p:cNvSpPr/>"
        "<p:nvPr userDrawn=\"0\"/></p:nvSpPr><p:spPr><a:xfrm><a:off "
        "x=\"914400\" y=\"914400\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom "
        "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:sp>"
        "<p:sp><p:nvSpPr><p:cNvPr id=\"22\" name=\"Turned\" descr=\"A note\" hidden=\"1\"/><p:cNvSpPr/>"
        "<p:nvPr userDrawn=\"1\"/></p:nvSpPr><p:spPr><a:xfrm rot=\"5400000\" flipV=\"1\"><a:off "
        "x=\"2743200\" y=\"914400\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom "
        "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:sp>"
        "<p:sp><p:nvSpPr><p:cNvPr id=\"23\" name=\"Plain\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
        "<a:xfrm><a:off x=\"4572000\" y=\"914400\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:sp>"
        // A placement and effects that spell their defaults out, and
        // effects that leave them to the schema.
        "<p:sp><p:nvSpPr><p:cNvPr id=\"24\" name=\"Spelled placement\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
        "<p:spPr><a:xfrm rot=\"0\" flipH=\"0\" flipV=\"false\"><a:off x=\"914400\" y=\"2743200\"/><a:ext "
        "cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
        "<a:effectLst><a:outerShdw blurRad=\"0\" dist=\"38100\" dir=\"2700000\" sx=\"100000\" sy=\"100000\" "
        "kx=\"0\" ky=\"0\" algn=\"b\" rotWithShape=\"1\"><a:srgbClr val=\"000000\"/></a:outerShdw>"
        "<a:reflection blurRad=\"6350\" stA=\"52000\" endA=\"300\" endPos=\"35000\" dir=\"5400000\" "
        "sy=\"-100000\" algn=\"bl\" rotWithShape=\"0\"/></a:effectLst></p:spPr></p:sp>"
        "<p:sp><p:nvSpPr><p:cNvPr id=\"25\" name=\"Schema defaults\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
        "<p:spPr><a:xfrm><a:off x=\"2743200\" y=\"2743200\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:effectLst><a:outerShdw blurRad=\"40000\" "
        "dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\"><a:srgbClr val=\"000000\"><a:alpha "
        "val=\"35000\"/></a:srgbClr></a:outerShdw><a:reflection/></a:effectLst></p:spPr></p:sp></p:spTree>");
}

// Alternate content blocks: a shape whose markup only newer programs read,
// with a picture of it for the others (a relationship only the fallback
// names), and one whose fallback is the only branch this program reads.
void WithAlternateContent(std::vector<Entry>& deck)
{
    const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
    // The same outline serves both branches of the second block, so they differ in the name alone.
    // That makes the name a label for the branch that was read: "Present 10" is the fallback,
    // "Future 10" the choice.
    const auto shape = [](int id, const std::string& name) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
               "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"914400\" y=\"914400\"/>"
               "<a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
               "</a:prstGeom></p:spPr></p:sp>";
    };
    // The picture has the place and size of the shape it stands for, and the caller gives it the
    // same id, since only one of the two is shown. The relationship id is a parameter and must be
    // added to the page by the caller.
    const auto picture = [](int id, const std::string& name, const std::string& rel) {
        return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
               "\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"" + rel +
               "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"914400\" "
               "y=\"914400\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\">"
               "<a:avLst/></a:prstGeom></p:spPr></p:pic>";
    };
    // The two blocks require different prefixes. The first names one that newer programs define,
    // the second an invented one that no reader can know, so its choice must be passed over. The
    // order matters to the test of changed shapes, which takes the last element with a block and
    // expects the second.
    Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>",
            "<mc:AlternateContent " + mc +
                "><mc:Choice xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" "
                "Requires=\"p14\">" +
                shape(10, "Ink 9") + "</mc:Choice><mc:Fallback>" + picture(10, "Ink 9", "rId7") +
                "</mc:Fallback></mc:AlternateContent><mc:AlternateContent " + mc +
                "><mc:Choice xmlns:zz=\"urn:example:unknown\" Requires=\"zz\">" + shape(11, "Future 10") +
                "</mc:Choice><mc:Fallback>" + shape(11, "Present 10") +
                "</mc:Fallback></mc:AlternateContent></p:spTree>");
    // Only the fallback's picture uses rId7. A save that wrote the choice and forgot the other
    // branch's relationships would leave an id in the kept text with nothing behind it.
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rId7", "image", "../media/ink.png");
    std::string ink("\x89PNG\r\n\x1a\n", 8);
    ink += std::string(24, '\x05');
    AddPart(deck, "ppt/media/ink.png", "image/png", ink);
}

// Runs with underline colours, shadows and fonts with their full face
// description, on a slide, a layout and a master; a layout's shape of
// custom geometry; a master's own shape and object with their non-visual
// properties and places.
void WithUnderlinesGeometryAndMasterObjects(std::vector<Entry>& deck)
{
    // The underline has a colour of its own, which belongs to the run and not to its text fill.
    // The children stand in schema order: effects, underline fill, faces. The shadow lies 38100
    // EMU, or 3 points, away at 45 degrees.
    const auto run = [](const std::string& text) {
        return "<a:r><a:rPr lang=\"en-US\" sz=\"2400\" u=\"sng\" dirty=\"0\"><a:effectLst><a:outerShdw "
               "blurRad=\"38100\" dist=\"38100\" dir=\"2700000\" algn=\"tl\"><a:srgbClr "
               "val=\"000000\"><a:alpha "
               "val=\"43137\"/></a:srgbClr></a:outerShdw></a:effectLst><a:uFill><a:solidFill><a:srgbClr "
               "val=\"00B050\"/></a:solidFill></a:uFill><a:latin typeface=\"Georgia\" "
               "panose=\"02040502050405020303\" pitchFamily=\"18\" charset=\"0\"/></a:rPr><a:t>" +
               text + "</a:t></a:r>";
    };
    const auto body = [&](const std::string& text) {
        return "<p:txBody><a:bodyPr/><a:lstStyle/><a:p>" + run(text) + "</a:p></p:txBody>";
    };
    // The second run has a double underline that follows the text's fill, said by an empty
    // element. It is the counterpart of the explicit fill in the first run; dropping it would look
    // the same and still change the markup.
    Replace(deck, "ppt/slides/slide1.xml",
            "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Shape text</a:t></a:r></a:p>",
            "<a:p>" + run("Underlined") +
                "<a:r><a:rPr lang=\"en-US\" u=\"dbl\"><a:uFillTx/></a:rPr><a:t>Twice"
                "</a:t></a:r></a:p>");
    // The outline uses a guide computed as 0 * w / 200, a connection site, a cubic and a quadratic
    // curve and an arc with a quarter turn. The second path has no fill of its own. Flattening the
    // curves into lines, or working the guide out to a number, would draw much the same and lose
    // what was written.
    Replace(
        deck, "ppt/slideLayouts/slideLayout1.xml", "<p:grpSpPr/></p:spTree>",
        "<p:grpSpPr/><p:sp><p:nvSpPr>" +
            NamedWithId(9, "Freeform 8", "0A1B2C3D-0000-4000-8000-000000000021") +
            "<p:cNvSpPr/><p:nvPr userDrawn=\"1\"/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"914400\" "
            "y=\"914400\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm><a:custGeom><a:avLst/><a:gdLst>"
            "<a:gd name=\"connsiteX0\" fmla=\"*/ 0 w 200\"/></a:gdLst><a:ahLst/><a:cxnLst><a:cxn "
            "ang=\"0\"><a:pos x=\"connsiteX0\" y=\"0\"/></a:cxn></a:cxnLst><a:rect l=\"l\" t=\"t\" r=\"r\" "
            "b=\"b\"/><a:pathLst><a:path w=\"200\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"100\"/></a:moveTo>"
            "<a:lnTo><a:pt x=\"100\" y=\"0\"/></a:lnTo><a:cubicBezTo><a:pt x=\"130\" y=\"0\"/><a:pt "
            "x=\"170\" "
            "y=\"40\"/><a:pt x=\"200\" y=\"100\"/></a:cubicBezTo><a:quadBezTo><a:pt x=\"100\" "
            "y=\"80\"/><a:pt "
            "x=\"0\" y=\"100\"/></a:quadBezTo><a:close/></a:path><a:path w=\"200\" h=\"100\" fill=\"none\">"
            "<a:moveTo><a:pt x=\"20\" y=\"20\"/></a:moveTo><a:arcTo wR=\"20\" hR=\"10\" stAng=\"0\" "
            "swAng=\"5400000\"/></a:path></a:pathLst></a:custGeom><a:solidFill><a:schemeClr "
            "val=\"accent2\"/></a:solidFill></p:spPr>" +
            body("Layout") + "</p:sp></p:spTree>");
    // The shape is turned by 600000, which is 10 degrees, and mirrored. The object's inner picture
    // has the id 0 and an empty name, so a save that hands out ids to everything without a proper
    // one would change it. Both are marked as drawn by the user on the master.
    Replace(
        deck, "ppt/slideMasters/slideMaster1.xml", "<p:grpSpPr/></p:spTree>",
        "<p:grpSpPr/><p:sp><p:nvSpPr><p:cNvPr id=\"12\" name=\"Logo 11\" descr=\"The logo\"/><p:cNvSpPr/>"
        "<p:nvPr userDrawn=\"1\"/></p:nvSpPr><p:spPr><a:xfrm rot=\"600000\" flipH=\"1\"><a:off x=\"7315200\" "
        "y=\"6126480\"/><a:ext cx=\"1371600\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"roundRect\">"
        "<a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></p:spPr>" +
            body("Master") +
            "</p:sp><p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"13\" name=\"Object 12\"/>"
            "<p:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></p:cNvGraphicFramePr><p:nvPr "
            "userDrawn=\"1\"/></p:nvGraphicFramePr><p:xfrm><a:off x=\"457200\" y=\"6126480\"/><a:ext "
            "cx=\"457200\" cy=\"457200\"/></p:xfrm><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\"><p:oleObj "
            "name=\"Package\" r:id=\"rId91\" imgW=\"952500\" imgH=\"952500\" progId=\"Package\"><p:embed/>"
            "<p:pic><p:nvPicPr><p:cNvPr id=\"0\" name=\"\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
            "<a:blip r:embed=\"rId92\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>"
            "<a:off x=\"457200\" y=\"6126480\"/><a:ext cx=\"457200\" cy=\"457200\"/></a:xfrm><a:prstGeom "
            "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic></p:oleObj></a:graphicData></a:graphic>"
            "</p:graphicFrame></p:spTree>");
    Relate(deck, "ppt/slideMasters/_rels/slideMaster1.xml.rels", "rId91", "oleObject",
           "../embeddings/oleObject1.bin");
    Relate(deck, "ppt/slideMasters/_rels/slideMaster1.xml.rels", "rId92", "image", "../media/preview.png");
    AddPart(deck, "ppt/embeddings/oleObject1.bin", "application/vnd.openxmlformats-officedocument.oleObject",
            std::string("\1\0 an object", 12));
    std::string preview("\x89PNG\r\n\x1a\n", 8);
    preview += std::string(24, '\x06');
    AddPart(deck, "ppt/media/preview.png", "image/png", preview);
}

// Every kind of markup real decks carry that a save once lost comes back as
// it was read, and saving it again changes nothing.
TEST(SaveFidelity, WhatRealDecksCarryComesBackAsRead)
{
    TempDir dir;
    const std::pair<const char*, void (*)(std::vector<Entry>&)> cases[] = {
        {"masters.pptx", &WithMasterShapes},
        {"table-ids.pptx", &WithTableIds},
        {"noted-runs.pptx", &WithNotedRuns},
        {"text-effects.pptx", &WithTextAndEffectDetails},
        {"pictures.pptx", &WithPictureDetails},
        {"defaults-transitions.pptx", &WithDefaultsAndTransitions},
        {"alternate.pptx", &WithAlternateContent},
        {"defaults.pptx", &WithExplicitDefaults},
        {"underlines-geometry-masters.pptx", &WithUnderlinesGeometryAndMasterObjects},
    };
    const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR");
    std::vector<std::string> files;
    for (const auto& [name, make] : cases) {
        // One slide is enough here, since these makers touch the first slide, the layout, the
        // master and the theme. Each maker starts from a fresh deck and so finds the anchors it
        // needs.
        std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
        make(deck);
        files.push_back(dir.File(name));
        ASSERT_TRUE(OOXMLTest::WriteZip(files.back(), deck)) << name;
        if (keep) OOXMLTest::WriteZip(std::string(keep) + "/real-" + name, deck);
    }
    // The decks are gathered first and go through one run of the tool, so the status covers them
    // together and the report has to say which one failed. A package that cannot be written stops
    // the test before the run.
    const SaveFidelityRun result = RunRoundTrip(files, dir);
    EXPECT_EQ(result.status, 0) << result.report;
}

// Links in table cells go out against the slide's part as a text box's do:
// a jump to another slide and a web address keep their relationships, and
// the table's options (first row, banded rows) and an empty options element
// come back as read, the same on a second save.
TEST(SaveFidelity, TableCellLinksAndOptionsComeBackAsRead)
{
    TempDir dir;
    // The merge text starts with a blank, as it follows the element's name directly. A cell can be
    // made with an empty run, which leaves a paragraph without text; the cell covered by a merge
    // is made that way.
    const auto cell = [](const std::string& run, const std::string& merge = "") {
        return "<a:tc" + merge + "><a:txBody><a:bodyPr/><a:lstStyle/><a:p>" + run +
               "</a:p></a:txBody><a:tcPr><a:noFill/></a:tcPr></a:tc>";
    };
    const auto run = [](const std::string& link, const std::string& text) {
        return "<a:r><a:rPr lang=\"en-US\" sz=\"2000\">" + link + "</a:rPr><a:t>" + text + "</a:t></a:r>";
    };
    // The first row has one cell spanning two columns and a second one marked as merged, so each
    // row has as many cell elements as the grid has columns. The widths 914400 and 5486400 add up
    // to the frame's 6400800, and two rows of 731520 to its height of 1463040.
    const auto table = [&](int id, const std::string& options) {
        return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
               "\" name=\"Table " + std::to_string(id) +
               "\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/>"
               "</p:nvGraphicFramePr><p:xfrm><a:off x=\"457200\" y=\"" +
               std::to_string(id * 457200) +
               "\"/><a:ext cx=\"6400800\" cy=\"1463040\"/></p:xfrm><a:graphic><a:graphicData "
               "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl>" +
               options +
               "<a:tblGrid><a:gridCol w=\"914400\"/><a:gridCol w=\"5486400\"/></a:tblGrid><a:tr "
               "h=\"731520\">" +
               cell(run("<a:hlinkClick r:id=\"rIdCellWeb\"/>", "Web"), " gridSpan=\"2\"") +
               cell("", " hMerge=\"1\"") + "</a:tr><a:tr h=\"731520\">" + cell(run("", "Plain")) +
               cell(run("<a:hlinkClick r:id=\"rIdCellJump\" action=\"ppaction://hlinksldjump\"/>", "Jump")) +
               "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    };
    // The second slide is the target of the jump and has to exist, since here the link must lead
    // to a slide and not merely be kept.
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(2, 1);
    // The tables differ in their options: one has the first row and banded rows switched on, the
    // other an options element with nothing in it. Their cells use the same two link ids, so each
    // relationship is shared by two cells.
    Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>",
            table(20, "<a:tblPr firstRow=\"1\" bandRow=\"1\"/>") + table(21, "<a:tblPr/>") + "</p:spTree>");
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rIdCellJump", "slide", "slide2.xml");
    Replace(deck, "ppt/slides/_rels/slide1.xml.rels", "</Relationships>",
            "<Relationship Id=\"rIdCellWeb\" Type=\"" + std::string(kRelationshipTypes) +
                "hyperlink\" Target=\"https://example.invalid/\" TargetMode=\"External\"/></Relationships>");
    const std::string file = dir.File("table-links.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/real-table-links.pptx", deck);
    const SaveFidelityRun result = RunRoundTrip(file, dir);
    EXPECT_EQ(result.status, 0) << result.report;
}

// The block goes back only in the place of an element that holds everything
// it was read with (what a writer adds does not count): one the model moved
// is written as the model has it.
TEST(SaveFidelity, AChangedShapeIsWrittenWithoutItsAlternateBlock)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
    WithAlternateContent(deck);
    const std::string file = dir.File("alternate.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    // The number is how many fallbacks the written tree must hold. An added empty description
    // still counts as the same shape, because everything that was read is still there. A changed
    // position does not, and the block would then bring back the old place.
    const std::pair<const char*, int> cases[] = {
        {"as read", 1}, {"with an attribute added", 1}, {"moved", 0}};
    for (const auto& [change, blocks] : cases) {
        // The package is opened again for each case because the loop empties the shape tree and
        // builds another element in it. The next case needs the tree as the file has it.
        OOXML::COOXMLPackage package;
        ASSERT_EQ(package.OpenUtf8(file), S_OK);
        // Part names start with a slash here, while the same part is an entry without one in the
        // zip list. Mixing up the two forms finds nothing.
        OOXML::COOXMLPart* part = package.GetPartUtf8("/ppt/slides/slide1.xml");
        ASSERT_NE(part, nullptr);
        OOXML::CSDObject* tree =
            part->GetRootElement()->GetFirstChild(OOXML::El::p_cSld)->GetFirstChild(OOXML::El::p_spTree);
        ASSERT_NE(tree, nullptr);
        // The search goes on to the end, so the last child that carries a block wins. In this deck
        // that is the element from the second block, whose id 11 and name "Present 10" are rebuilt
        // below.
        const OOXML::CSDObject* read = nullptr;
        for (const OOXML::CSDObject* child : tree->GetChildList())
            if (child->GetAlternateBlock()) read = child; // the shape read from the fallback
        ASSERT_NE(read, nullptr);
        // The block has to be taken before the tree is emptied, as the element that was read is a
        // child of that tree. From here on the test works with the kept block and does not touch
        // the element again.
        const auto kept = Qel::Shape::OOXml::KeepAlternateBlock(read);
        ASSERT_NE(kept, nullptr);
        // The element as a writer makes it, alone in a tree of its own.
        while (tree->GetChildCount() > 0)
            tree->RemoveChild(tree->GetChildAt(0));
        OOXML::CSDObject* written = kept ? tree->SetChild(OOXML::El::p_sp) : nullptr;
        ASSERT_NE(written, nullptr);
        // What follows rebuilds the fallback's shape value by value: id 11, its name, the place
        // 914400, 914400, the size 1828800 by 914400 and a plain rectangle. It has to agree with
        // the shape that WithAlternateContent writes; a difference there would make the unchanged
        // case fail for the wrong reason.
        OOXML::CSDObject* nv = written->SetChild(OOXML::El::p_nvSpPr);
        OOXML::CSDObject* cNvPr = nv->SetChild(OOXML::El::p_cNvPr);
        cNvPr->SetUInt(OOXML::At::id, 11);
        cNvPr->SetString(OOXML::At::name, u"Present 10");
        // An empty description is an attribute the file did not have, such as a writer may add by
        // itself. The block must survive it, which is the difference between "holds everything it
        // was read with" and "is equal".
        if (std::string(change) == "with an attribute added") cNvPr->SetString(OOXML::At::descr, u"");
        nv->SetChild(OOXML::El::p_cNvSpPr);
        nv->SetChild(OOXML::El::p_nvPr);
        OOXML::CSDObject* xfrm = written->SetChild(OOXML::El::p_spPr)->SetChild(OOXML::El::a_xfrm);
        OOXML::CSDObject* off = xfrm->SetChild(OOXML::El::a_off);
        // Moving the shape means a single number, 0 in place of 914400. That is the smallest
        // change that makes the kept block untrue.
        off->SetLong(OOXML::At::x, std::string(change) == "moved" ? 0 : 914400);
        off->SetLong(OOXML::At::y, 914400);
        OOXML::CSDObject* ext = xfrm->SetChild(OOXML::El::a_ext);
        ext->SetLong(OOXML::At::cx, 1828800);
        ext->SetLong(OOXML::At::cy, 914400);
        written->GetFirstChild(OOXML::El::p_spPr)
            ->SetChild(OOXML::El::a_prstGeom)
            ->SetString(OOXML::At::prst, u"rect");
        written->GetFirstChild(OOXML::El::p_spPr)
            ->GetFirstChild(OOXML::El::a_prstGeom)
            ->SetChild(OOXML::El::a_avLst);
        Qel::Shape::OOXml::WriteAlternateBlock(*kept, written);
        // The text is taken from the tree and not from the element, since the block is written
        // around the element and lies outside it. The tree holds nothing else, so a fallback found
        // here can only come from this block.
        const std::string xml = OOXML::ElementXml(tree);
        int found = 0;
        // Counting instead of merely searching also catches a block written twice. The search goes
        // on one character after each hit, so no hit is counted again.
        for (size_t at = xml.find("<mc:Fallback>"); at != std::string::npos;
             at = xml.find("<mc:Fallback>", at + 1))
            ++found;
        EXPECT_EQ(found, blocks) << change << "\n" << xml;
    }
}

// An embedded object whose picture only its legacy twin holds, named by
// o:relid with an empty title as older writers leave it: the drawing, its
// picture and the way it names it come back as read.
TEST(SaveFidelity, AnObjectsLegacyTwinComesBackAsRead)
{
    TempDir dir;
    // The drawing's shape has the place of the frame added below: 72 and 144 points are 914400 and
    // 1828800 EMU, and 180 points are 2286000. The shape's id is what the object will name, and
    // the image is named from the drawing by its own rId1.
    std::vector<Entry> deck = WithLegacyDrawing(
        Drawing(
            "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
            "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\" "
            "path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\"><v:path o:extrusionok=\"f\" "
            "gradientshapeok=\"t\" o:connecttype=\"rect\"/><o:lock v:ext=\"edit\" aspectratio=\"t\"/>"
            "</v:shapetype><v:shape id=\"_x0000_s1026\" type=\"#_x0000_t75\" "
            "style=\"position:absolute;left:72pt;top:144pt;width:180pt;height:180pt\"><v:imagedata "
            "o:relid=\"rId1\" o:title=\"\"/></v:shape>"),
        true);
    // The object has no picture inside, so its shape id is the only way to the preview. If a save
    // wrote the object without the drawing, or gave the shape another id in one of the two places,
    // the preview would be gone.
    Replace(
        deck, "ppt/slides/slide1.xml", "</p:spTree>",
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"7\" name=\"Object 6\"/><p:cNvGraphicFramePr/>"
        "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" y=\"1828800\"/><a:ext "
        "cx=\"2286000\" cy=\"2286000\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\"><p:oleObj spid=\"_x0000_s1026\" "
        "name=\"Package\" r:id=\"rId91\" imgW=\"952500\" imgH=\"952500\" progId=\"Package\"><p:embed/>"
        "</p:oleObj></a:graphicData></a:graphic></p:graphicFrame></p:spTree>");
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rId91", "oleObject", "../embeddings/oleObject1.bin");
    AddPart(deck, "ppt/embeddings/oleObject1.bin", "application/vnd.openxmlformats-officedocument.oleObject",
            std::string("\1\0 an object", 12));
    const std::string file = dir.File("legacy.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/kind-legacy.pptx", deck);
    const SaveFidelityRun result = RunRoundTrip(file, dir);
    EXPECT_EQ(result.status, 0) << result.report;
}

// An old diagram kept only as a shape of the legacy drawing, behind a
// compatibility frame: the frame, the drawing and the drawing's picture come
// back as read, and a second save changes nothing.
TEST(SaveFidelity, ACompatibilityFrameAndItsLegacyShapeComeBackAsRead)
{
    TempDir dir;
    // The shape carries its id twice, as a plain id and as the office attribute. The frame below
    // refers to that same value, so a save that renames one of them breaks the tie. The drawing's
    // image comes in through the relationship rId1.
    std::vector<Entry> deck = WithLegacyDrawing(
        Drawing("<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
                "<v:shape id=\"_x0000_s1026\" o:spid=\"_x0000_s1026\" type=\"#_x0000_t75\" "
                "style=\"position:absolute;left:72pt;top:72pt;width:144pt;height:72pt\"><v:imagedata "
                "o:relid=\"rId1\" o:title=\"\"/></v:shape>"),
        true);
    // The frame holds nothing but a reference: no picture, no text, just the id of a shape in
    // another part. Its place repeats the shape's in EMU, 72 points being 914400 and 144 points
    // 1828800.
    Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>",
            "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"5\" name=\"Organization Chart 4\"/>"
            "<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" "
            "y=\"914400\"/><a:ext cx=\"1828800\" cy=\"914400\"/></p:xfrm><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/compatibility\"><com:legacyDrawing "
            "xmlns:com=\"http://schemas.openxmlformats.org/drawingml/2006/compatibility\" "
            "spid=\"_x0000_s1026\"/></a:graphicData></a:graphic></p:graphicFrame></p:spTree>");
    const std::string file = dir.File("compatibility.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/kind-compatibility.pptx", deck);
    // The folder is passed on with the keep option, so the packages the tool saves are still there
    // after it ended. The status says whether the tool found a difference; the entries read below
    // show the result directly, whatever the tool compares.
    const std::string kept = dir.File("kept");
    const SaveFidelityRun result = RunRoundTrip(file, dir, kept);
    EXPECT_EQ(result.status, 0) << result.report;
    std::vector<Entry> saved;
    ASSERT_TRUE(OOXMLTest::ReadZip(kept + "/saved.pptx", saved));
    const std::string slide = EntryData(saved, "ppt/slides/slide1.xml");
    // The frame's reference is checked on its own side first. Together with the drawing's check
    // below it shows that the two ends still carry the same id.
    EXPECT_NE(slide.find("spid=\"_x0000_s1026\""), std::string::npos) << slide;
    // The drawing still holds the shape the frame names.
    const auto drawing = std::find_if(saved.begin(), saved.end(), [](const Entry& e) {
        // The name is longer than the ending before the subtraction is made, so short names cannot
        // wrap the position. The ending is used instead of a full name, because a save is free to
        // number its drawings in its own way.
        return e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".vml") == 0;
    });
    ASSERT_NE(drawing, saved.end());
    EXPECT_NE(drawing->data.find("_x0000_s1026"), std::string::npos) << drawing->data;
}

// A compatibility frame on a slide whose save makes a legacy drawing of its
// own (for an embedded object's twin, or for ink): the shape the frame names
// goes into that drawing with its picture, beside what the save wrote.
TEST(SaveFidelity, ACompatibilityFrameKeepsItsShapeBesideAnObjectOrInk)
{
    // The id ends in 1030 and the object's in 1026, so each shape can be looked for by its own id
    // once both are in one drawing. The left edge of 300 points matches the frame's 3810000 EMU.
    const std::string compatShape =
        "<v:shape id=\"_x0000_s1030\" o:spid=\"_x0000_s1030\" type=\"#_x0000_t75\" "
        "style=\"position:absolute;left:300pt;top:72pt;width:144pt;height:72pt\"><v:imagedata "
        "o:relid=\"rId1\" o:title=\"\"/></v:shape>";
    const std::string compatFrame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"5\" name=\"Organization Chart 4\"/>"
        "<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"3810000\" "
        "y=\"914400\"/><a:ext cx=\"1828800\" cy=\"914400\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/compatibility\"><com:legacyDrawing "
        "xmlns:com=\"http://schemas.openxmlformats.org/drawingml/2006/compatibility\" "
        "spid=\"_x0000_s1030\"/></a:graphicData></a:graphic></p:graphicFrame>";
    const std::string objectTwin =
        "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\" "
        "path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\"><v:path o:extrusionok=\"f\" "
        "gradientshapeok=\"t\" o:connecttype=\"rect\"/><o:lock v:ext=\"edit\" aspectratio=\"t\"/>"
        "</v:shapetype><v:shape id=\"_x0000_s1026\" type=\"#_x0000_t75\" "
        "style=\"position:absolute;left:72pt;top:144pt;width:180pt;height:180pt\"><v:imagedata "
        "o:relid=\"rId1\" o:title=\"\"/></v:shape>";
    // The stroke has no id and its curve is in the shape's own path. Its stroke colour is the
    // attribute the check below looks for: the frame's shape and the layout text have none, so
    // finding it proves that the ink was written.
    const std::string ink =
        "<v:shape style=\"position:absolute;left:72pt;top:36pt;width:1in;height:36pt\" coordorigin=\"0,0\" "
        "coordsize=\"200,100\" path=\"m0,0c50,0,100,50,200,100e\" strokecolor=\"#c0504d\" "
        "strokeweight=\"3pt\"/>";
    const std::string layout =
        "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>";
    struct Case
    {
        const char* name;
        std::string drawing;
        bool object;
        bool faithful; // the round trip finds nothing lost or changed
    };
    // For the ink case the exit status is not judged, and the checks of the saved drawing decide
    // instead. For the object both have to hold. The drawing text is built from the same pieces in
    // each case, with the frame's shape last.
    const Case cases[] = {
        {"object", layout + objectTwin + compatShape, true, true},
        {"ink", layout + ink + compatShape, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder belongs to the case, so the packages kept by the first case cannot be read by
        // mistake in the second.
        TempDir dir;
        std::vector<Entry> deck = WithLegacyDrawing(Drawing(c.drawing), true);
        std::string shapes = compatFrame;
        if (c.object)
            shapes += "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"7\" name=\"Object "
                      "6\"/><p:cNvGraphicFramePr/>"
                      "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" y=\"1828800\"/><a:ext "
                      "cx=\"2286000\" cy=\"2286000\"/></p:xfrm><a:graphic><a:graphicData "
                      "uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\"><p:oleObj "
                      "spid=\"_x0000_s1026\" "
                      "name=\"Package\" r:id=\"rId91\" imgW=\"952500\" imgH=\"952500\" "
                      "progId=\"Package\"><p:embed/>"
                      "</p:oleObj></a:graphicData></a:graphic></p:graphicFrame>";
        Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>", shapes + "</p:spTree>");
        if (c.object) {
            Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rId91", "oleObject",
                   "../embeddings/oleObject1.bin");
            AddPart(deck, "ppt/embeddings/oleObject1.bin",
                    "application/vnd.openxmlformats-officedocument.oleObject",
                    std::string("\1\0 an object", 12));
        }
        const std::string file = dir.File(std::string("compatibility-") + c.name + ".pptx");
        ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
        const std::string kept = dir.File("kept");
        const SaveFidelityRun result = RunRoundTrip(file, dir, kept);
        if (c.faithful) {
            EXPECT_EQ(result.status, 0) << result.report;
        }
        std::vector<Entry> saved;
        // The report is shown here too, because for the ink case it is not shown anywhere else. If
        // the tool stopped before saving, there is no package, and the report is what explains it.
        ASSERT_TRUE(OOXMLTest::ReadZip(kept + "/saved.pptx", saved)) << result.report;
        // The pointers lead into the list of saved entries, which must not change while they are
        // used. It stays as it is until the end of the case.
        std::vector<const Entry*> drawings;
        for (const Entry& e : saved)
            if (e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".vml") == 0)
                drawings.push_back(&e);
        // One drawing, holding the frame's shape and what the save wrote.
        ASSERT_EQ(drawings.size(), 1u);
        const std::string& drawing = drawings[0]->data;
        EXPECT_NE(drawing.find("_x0000_s1030"), std::string::npos) << drawing;
        if (c.object) {
            EXPECT_NE(drawing.find("_x0000_s1026"), std::string::npos) << drawing;
        } else {
            EXPECT_NE(drawing.find("strokecolor"), std::string::npos) << drawing;
        }
        // Written once.
        const std::string id = " id=\"_x0000_s1030\"";
        // The first and the last hit are the same position when the text occurs once; that the
        // shape is there at all was checked above. The blank before "id" keeps the office
        // attribute from counting, which holds the same value and ends in the same letters.
        EXPECT_EQ(drawing.find(id), drawing.rfind(id)) << drawing;
        // The shape's picture is related from the drawing.
        const std::string rels =
            "ppt/drawings/_rels/" + drawings[0]->name.substr(drawings[0]->name.rfind('/') + 1) + ".rels";
        // The entry's path follows the package rule: the folder "_rels" beside the part, and the
        // part's name with ".rels" added. For "vmlDrawing1.vml" that gives
        // "ppt/drawings/_rels/vmlDrawing1.vml.rels". Without an image there, the shape would name
        // a picture that cannot be found.
        const std::string relations = EntryData(saved, rels);
        EXPECT_NE(relations.find("image"), std::string::npos) << relations;
    }
}

// A shape without text takes no face: after a symbol bullet face was the
// first face a slide's text named, an empty shape still names none (face set
// 0 is a set like any other, not "no face").
TEST(SaveFidelity, AnEmptyShapeDoesNotTakeTheFirstFaceOfItsSlide)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
    // The bullet comes before the run's text, so its symbol face is the first face the slide's
    // text names. That is the one a shape without text would show if an unset face were mistaken
    // for the first in the list.
    Replace(deck, "ppt/slides/slide1.xml",
            "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Shape text",
            "<a:p><a:pPr><a:buFont typeface=\"Wingdings\" pitchFamily=\"2\" charset=\"2\"/><a:buChar "
            "char=\"&#167;\"/></a:pPr><a:r><a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Shape text");
    // The shape has no text body at all. It is added at the end of the tree, which the check below
    // needs, because it searches from this shape to the end of the slide.
    Replace(
        deck, "ppt/slides/slide1.xml", "</p:spTree>",
        "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"Empty\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
        "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\">"
        "<a:avLst/></a:prstGeom></p:spPr></p:sp></p:spTree>");
    const std::string file = dir.File("faces.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    const std::string kept = dir.File("kept");
    const SaveFidelityRun result = RunRoundTrip(file, dir, kept);
    EXPECT_EQ(result.status, 0) << result.report;
    std::vector<Entry> saved;
    ASSERT_TRUE(OOXMLTest::ReadZip(kept + "/saved.pptx", saved));
    const std::string slide = EntryData(saved, "ppt/slides/slide1.xml");
    const size_t empty = slide.find("name=\"Empty\"");
    ASSERT_NE(empty, std::string::npos) << slide;
    // The search starts at the empty shape's name, so the bullet in the shape before it does not
    // count. The next check is the counterpart: the bullet keeps its face, which rules out passing
    // by losing the face everywhere.
    EXPECT_EQ(slide.find("Wingdings", empty), std::string::npos) << slide.substr(empty);
    EXPECT_NE(slide.find("<a:buFont typeface=\"Wingdings\" pitchFamily=\"2\" charset=\"2\"/>"),
              std::string::npos)
        << slide;
}

// The tool tells a loss: a part the export never writes, and an element a
// reader never reads, are reported with a failing status.
TEST(SaveFidelity, TheToolReportsWhatASaveLoses)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
    // A slide part that names a relationship no reader follows, and a child
    // of the slide root the schema does not have.
    ReplaceInEntry(deck, "ppt/slides/slide1.xml", "</p:sld>",
                   "<p:unknownThing xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>"
                   "</p:sld>");
    const std::string file = dir.File("lossy.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    const SaveFidelityRun result = RunRoundTrip(file, dir);
    // The status 7 is asked for exactly. A tool that failed in another way, or that was ended by a
    // signal, would also be non-zero, and would say nothing about whether it notices a loss. This
    // case is what gives the zero status in the other tests its meaning.
    EXPECT_EQ(result.status, 7) << result.report;
    // The line is matched as the report prints it: the kind, the part and the path of elements
    // from the root. Changing the tool's wording or its spacing means changing this text as well.
    EXPECT_NE(result.report.find("lost     /ppt/slides/slide1.xml  p:sld/p:unknownThing"), std::string::npos)
        << result.report;
}

// ---- a deck saved unchanged opens and looks the same elsewhere -------------------

// A real picture (4 x 4 of one colour) for the decks below: they are drawn.
std::string PngOf(Qel::Gdiplus::ARGB colour)
{
    const std::vector<BYTE> png = ShapeTest::EncodedPicture(4, 4, colour);
    // The bytes are copied by range and not as a C string, since a PNG holds zero bytes. The entry
    // keeps its data in a string, whatever the data is.
    return std::string(png.begin(), png.end());
}

// The names of the saved package's entries that start so and end so.
std::vector<std::string> EntriesOf(const std::vector<Entry>& saved, const std::string& start,
                                   const std::string& end)
{
    // Names are returned in the package's order. Start and end together may not be longer than the
    // name, so they cannot overlap. The relationships in "_rels" end in ".rels" and therefore do
    // not count as pages when the ending is ".xml".
    std::vector<std::string> names;
    for (const Entry& e : saved)
        if (e.name.rfind(start, 0) == 0 && e.name.size() >= start.size() + end.size() &&
            e.name.compare(e.name.size() - end.size(), end.size(), end) == 0)
            names.push_back(e.name);
    return names;
}

// Boxes that fit their text, drawn with this machine's faces before the save
// (the thumbnail and every slide), and shapes and groups turned by angles
// below zero: each keeps the place, size and angle it was read with.
TEST(SaveFidelity, FittedBoxesAndTurnsKeepThePlacementTheyWereReadWith)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 2);
    // The box asks to be fitted to its text, so a program that lays the text out works out a new
    // size. The wrap mode decides which side can change: without wrapping the width follows the
    // text, with wrapping the height does.
    const auto box = [](int id, const std::string& xfrm, const std::string& wrap, const std::string& text) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"TextBox " +
               std::to_string(id - 1) + "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" + xfrm +
               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody><a:bodyPr "
               "wrap=\"" +
               wrap +
               "\" rtlCol=\"0\"><a:spAutoFit/></a:bodyPr><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" "
               "sz=\"2800\" dirty=\"0\"/><a:t>" +
               text + "</a:t></a:r></a:p></p:txBody></p:sp>";
    };
    // The box is 457200 by 91440 EMU, or 36 by 7.2 points, far too small for a line of 28-point
    // text. Any refit would enlarge it, so a size that comes back unchanged shows that the file's
    // own numbers were kept.
    const std::string kNarrow = "<a:xfrm><a:off x=\"914400\" y=\"3657600\"/><a:ext cx=\"457200\" "
                                "cy=\"91440\"/></a:xfrm>";
    // Here the box is too big, 2743200 or 3 inches on each side, so a refit would shrink it. The
    // angle of -5400000 is -90 degrees and must not come back as 270, though both turn the box the
    // same way.
    const std::string kTall = "<a:xfrm rot=\"-5400000\"><a:off x=\"5486400\" y=\"1828800\"/><a:ext "
                              "cx=\"2743200\" cy=\"2743200\"/></a:xfrm>";
    // The group is turned by -30 degrees and the oval in it by -21600000, a full turn backwards.
    // That looks like no turn at all, so bringing angles into the range from 0 to 360 would write
    // 0 or leave the attribute out.
    Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>",
            box(9, kNarrow, "none", "A box that fits its text") +
                box(10, kTall, "square", "Wrapped text in a box that is far too tall for it") +
                "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"11\" name=\"Group 10\"/><p:cNvGrpSpPr/><p:nvPr/>"
                "</p:nvGrpSpPr><p:grpSpPr><a:xfrm rot=\"-1800000\"><a:off x=\"914400\" y=\"4572000\"/><a:ext "
                "cx=\"1828800\" cy=\"914400\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1828800\" "
                "cy=\"914400\"/></a:xfrm></p:grpSpPr><p:sp><p:nvSpPr><p:cNvPr id=\"12\" name=\"Oval 11\"/>"
                "<p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm rot=\"-21600000\"><a:off x=\"0\" y=\"0\"/>"
                "<a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"ellipse\"><a:avLst/>"
                "</a:prstGeom><a:solidFill><a:srgbClr val=\"C0504D\"/></a:solidFill></p:spPr></p:sp>"
                "</p:grpSp></p:spTree>");
    // An object of the base deck that stands at 90 degrees gets the same angle as a negative
    // number: 5400000 - 21600000 = -16200000. The anchor includes the place, so the base deck has
    // to keep that value.
    Replace(deck, "ppt/slides/slide1.xml", "<a:xfrm rot=\"5400000\"><a:off x=\"458200\"",
            "<a:xfrm rot=\"-16200000\"><a:off x=\"458200\"");
    const std::string file = dir.File("fitted.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/kind-fitted.pptx", deck);
    // Both ways to a save are run, once with the slides drawn before it and once with the file
    // saved straight away. The option is passed at the end of the file list. Each way has its own
    // folder, so the second cannot be judged by what the first left there.
    for (const bool unread : {false, true}) {
        SCOPED_TRACE(unread ? "opened and saved at once" : "every slide drawn");
        const std::string kept = dir.File(unread ? "kept-unread" : "kept");
        const SaveFidelityRun result = RunRoundTrip(
            unread ? std::vector<std::string>{file, "--unread"} : std::vector<std::string>{file}, dir, kept);
        EXPECT_EQ(result.status, 0) << result.report;
        std::vector<Entry> saved;
        ASSERT_TRUE(OOXMLTest::ReadZip(kept + "/saved.pptx", saved)) << result.report;
        const std::string slide = EntryData(saved, "ppt/slides/slide1.xml");
        // The placements are looked for as text, so the order of attributes and the way a number
        // is written count, not just the value. For the last three the opening tag is enough,
        // since the angle is what matters there.
        for (const std::string& placement :
             {kNarrow, kTall, std::string("<a:xfrm rot=\"-1800000\">"),
              std::string("<a:xfrm rot=\"-21600000\">"), std::string("<a:xfrm rot=\"-16200000\">")})
            EXPECT_NE(slide.find(placement), std::string::npos) << placement << "\n" << slide;
    }
}

// An embedded object on a master and on a layout, with its preview inside
// the object and in the legacy drawing of its page: both come back, the
// drawing related from the master's and the layout's own parts.
TEST(SaveFidelity, ObjectsOnMastersAndLayoutsKeepTheirPreviews)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
    // The preview is inside the object and its legacy shape is named as well, so both ways to the
    // picture exist at once. The shape id and the two relationship ids are parameters because
    // master and layout have separate drawings.
    const auto object = [](int id, const std::string& spid, const std::string& embed,
                           const std::string& pic) {
        return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
               "\" name=\"Object " + std::to_string(id - 1) +
               "\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></p:cNvGraphicFramePr>"
               "<p:nvPr userDrawn=\"1\"/></p:nvGraphicFramePr><p:xfrm><a:off x=\"7315200\" y=\"228600\"/>"
               "<a:ext cx=\"1371600\" cy=\"914400\"/></p:xfrm><a:graphic><a:graphicData "
               "uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\"><p:oleObj spid=\"" +
               spid + "\" name=\"Package\" r:id=\"" + embed +
               "\" imgW=\"1371600\" imgH=\"914400\" progId=\"Package\"><p:embed/><p:pic><p:nvPicPr><p:cNvPr "
               "id=\"0\" name=\"\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"" +
               pic +
               "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"7315200\" "
               "y=\"228600\"/><a:ext cx=\"1371600\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\">"
               "<a:avLst/></a:prstGeom></p:spPr></p:pic></p:oleObj></a:graphicData></a:graphic>"
               "</p:graphicFrame>";
    };
    // The place in points is the frame's in EMU: 576 is 7315200, 18 is 228600, 108 is 1371600 and
    // 72 is 914400. The map value tells which block of 1024 shape ids the drawing uses, and it has
    // to fit the shape's id.
    const auto drawing = [](const std::string& spid, const std::string& data) {
        return Drawing(
            "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"" + data +
            "\"/></o:shapelayout><v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" "
            "o:spt=\"75\" o:preferrelative=\"t\" path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" "
            "stroked=\"f\"><v:path o:extrusionok=\"f\" gradientshapeok=\"t\" o:connecttype=\"rect\"/>"
            "<o:lock v:ext=\"edit\" aspectratio=\"t\"/></v:shapetype><v:shape id=\"" +
            spid +
            "\" type=\"#_x0000_t75\" style=\"position:absolute;left:576pt;top:18pt;width:108pt;"
            "height:72pt\"><v:imagedata o:relid=\"rId1\" o:title=\"\"/></v:shape>");
    };
    const std::string ole = "application/vnd.openxmlformats-officedocument.oleObject";
    const std::string vml = "application/vnd.openxmlformats-officedocument.vmlDrawing";
    struct Page
    {
        std::string part, rels, spid, data, name;
        Qel::Gdiplus::ARGB colour;
    };
    // Block 1 holds the ids from 1024 on and block 2 those from 2048 on, so 1025 and 2049 are each
    // the first after the block's start. The colours differ, which keeps the two previews from
    // being the same picture and being stored as one.
    const Page pages[] = {
        {"ppt/slideMasters/slideMaster1.xml", "ppt/slideMasters/_rels/slideMaster1.xml.rels", "_x0000_s1025",
         "1", "master", 0xFF1F497D},
        {"ppt/slideLayouts/slideLayout1.xml", "ppt/slideLayouts/_rels/slideLayout1.xml.rels", "_x0000_s2049",
         "2", "layout", 0xFFC0504D},
    };
    // For each page three relationships are added to the page and one to its drawing, so the
    // preview is reached in two ways. The relationship ids are the same on both pages and do not
    // clash, because they belong to different parts.
    for (const Page& page : pages) {
        Replace(deck, page.part, "<p:grpSpPr/></p:spTree>",
                "<p:grpSpPr/>" + object(5, page.spid, "rId11", "rId12") + "</p:spTree>");
        Relate(deck, page.rels, "rId11", "oleObject", "../embeddings/" + page.name + ".bin");
        Relate(deck, page.rels, "rId12", "image", "../media/" + page.name + "-preview.png");
        Relate(deck, page.rels, "rId13", "vmlDrawing", "../drawings/" + page.name + ".vml");
        AddPart(deck, "ppt/embeddings/" + page.name + ".bin", ole, std::string("\1\0 an object", 12));
        AddPart(deck, "ppt/media/" + page.name + "-preview.png", "image/png", PngOf(page.colour));
        AddPart(deck, "ppt/drawings/" + page.name + ".vml", vml, drawing(page.spid, page.data));
        deck.push_back(
            {"ppt/drawings/_rels/" + page.name + ".vml.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"" +
                 std::string(kRelationshipTypes) + "image\" Target=\"../media/" + page.name +
                 "-preview.png\"/></Relationships>"});
    }
    const std::string file = dir.File("objects.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/kind-objects.pptx", deck);
    const std::string kept = dir.File("kept");
    const SaveFidelityRun result = RunRoundTrip(file, dir, kept);
    EXPECT_EQ(result.status, 0) << result.report;
    std::vector<Entry> saved;
    ASSERT_TRUE(OOXMLTest::ReadZip(kept + "/saved.pptx", saved)) << result.report;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        // The name a page gets in the saved package is not assumed; its folder is, cut from the
        // name it was read with. For the master that is "ppt/slideMasters/". Exactly one page per
        // folder also shows that none was written twice.
        const std::vector<std::string> parts =
            EntriesOf(saved, page.part.substr(0, page.part.rfind('/') + 1), ".xml");
        ASSERT_EQ(parts.size(), 1u);
        const std::string xml = EntryData(saved, parts[0]);
        const size_t oleObj = xml.find("<p:oleObj");
        ASSERT_NE(oleObj, std::string::npos) << xml;
        // The search for the picture starts at the object, so a picture elsewhere before it would
        // not count. The page's tree was empty before, so the object is the only thing on it that
        // has one.
        EXPECT_NE(xml.find("<p:pic>", oleObj), std::string::npos) << xml;
        const std::string folder = parts[0].substr(0, parts[0].rfind('/') + 1);
        const std::string rels =
            EntryData(saved, folder + "_rels/" + parts[0].substr(parts[0].rfind('/') + 1) + ".rels");
        // The slash before and the quote after make this the end of a relationship type, not a
        // file name that happens to contain the word. It is looked for in the page's own
        // relationships, because a drawing related from another page would not serve.
        EXPECT_NE(rels.find("/vmlDrawing\""), std::string::npos) << rels;
    }
}

// Slides that link to one another, forwards and backwards, and a layout no
// slide uses that links to a slide: every link leads to the slide of the
// slide list, and no slide is written twice, whether the slides were read
// before the save or copied by it.
TEST(SaveFidelity, LinksBetweenSlidesLeadToTheSlidesOfTheList)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(3, 1);
    const auto link = [](const std::string& id) {
        return "<a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"><a:hlinkClick r:id=\"" + id +
               "\" action=\"ppaction://hlinksldjump\"/></a:rPr>";
    };
    // The three links form a ring: 1 leads forwards to 3, 3 back to 2 and 2 back to 1. Following
    // links while copying slides therefore returns to a slide already begun, and a save that does
    // not notice would copy it again.
    const std::pair<int, int> links[] = {{1, 3}, {3, 2}, {2, 1}};
    for (const auto& [from, to] : links) {
        const std::string part = "ppt/slides/slide" + std::to_string(from) + ".xml";
        // The run's properties closed themselves and are exchanged for an element with the link
        // inside, while size and weight stay. The anchor takes in the start of the text, because
        // the slide's other shape has a run with the same properties.
        Replace(deck, part, "<a:rPr lang=\"en-US\" sz=\"2400\" b=\"1\"/><a:t>Slide",
                link("rId20") + "<a:t>Slide");
        Relate(deck, "ppt/slides/_rels/slide" + std::to_string(from) + ".xml.rels", "rId20", "slide",
               "slide" + std::to_string(to) + ".xml");
    }
    // A second layout, used by no slide, with a link to the second slide.
    std::string layout = EntryData(deck, "ppt/slideLayouts/slideLayout1.xml");
    // The link is on the shape itself and not on its text. No slide uses this layout, so its link
    // to the second slide is followed only when the layout is written, which is one more way for a
    // slide to be copied twice.
    layout.replace(
        layout.find("<p:grpSpPr/></p:spTree>"), 23,
        "<p:grpSpPr/><p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Link 1\"><a:hlinkClick r:id=\"rId2\" "
        "action=\"ppaction://hlinksldjump\"/></p:cNvPr><p:cNvSpPr/><p:nvPr userDrawn=\"1\"/></p:nvSpPr>"
        "<p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:sp></p:spTree>");
    AddPart(deck, "ppt/slideLayouts/slideLayout2.xml",
            "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml", layout);
    deck.push_back(
        {"ppt/slideLayouts/_rels/slideLayout2.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             std::string(kRelationshipTypes) +
             "slideMaster\" Target=\"../slideMasters/slideMaster1.xml\"/><Relationship Id=\"rId2\" "
             "Type=\"" +
             kRelationshipTypes + "slide\" Target=\"../slides/slide2.xml\"/></Relationships>"});
    // Listing the layout in the master is what keeps it in the deck. Its id is the one after the
    // first layout's, and rId3 is related to it just below.
    Replace(deck, "ppt/slideMasters/slideMaster1.xml", "</p:sldLayoutIdLst>",
            "<p:sldLayoutId id=\"2147483650\" r:id=\"rId3\"/></p:sldLayoutIdLst>");
    Relate(deck, "ppt/slideMasters/_rels/slideMaster1.xml.rels", "rId3", "slideLayout",
           "../slideLayouts/slideLayout2.xml");
    const std::string file = dir.File("links.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/kind-links.pptx", deck);
    for (const bool unread : {false, true}) {
        SCOPED_TRACE(unread ? "opened and saved at once" : "every slide drawn");
        const std::string kept = dir.File(unread ? "kept-unread" : "kept");
        const SaveFidelityRun result = RunRoundTrip(
            unread ? std::vector<std::string>{file, "--unread"} : std::vector<std::string>{file}, dir, kept);
        EXPECT_EQ(result.status, 0) << result.report;
        // All three packages the tool leaves are checked, so a slide that is doubled only in a
        // later save is found as well. Each one is read into a new list, and nothing of the
        // package before it remains.
        for (const char* save : {"/saved.pptx", "/saved-twice.pptx", "/saved-again.pptx"}) {
            std::vector<Entry> saved;
            ASSERT_TRUE(OOXMLTest::ReadZip(kept + save, saved)) << save << "\n" << result.report;
            EXPECT_EQ(EntriesOf(saved, "ppt/slides/slide", ".xml").size(), 3u) << save;
            // Each link names a slide of the list.
            const std::string list = EntryData(saved, "ppt/_rels/presentation.xml.rels");
            // Each slide part must be a target in the presentation's relationships. A copy made
            // for a link would be a part the presentation does not name. The closing quote belongs
            // to the search, so one name cannot match as the beginning of a longer one.
            for (const std::string& slide : EntriesOf(saved, "ppt/slides/slide", ".xml")) {
                const std::string name = slide.substr(slide.rfind('/') + 1);
                EXPECT_NE(list.find("slides/" + name + "\""), std::string::npos) << save << " " << name;
            }
        }
    }
}

// What the writers write from the model keeps what was read: a layout
// (written from the model once a slide drew it) with a custom outline of
// curves, a run with an underline fill, effects, extensions and faces with
// their PANOSE, pitch and character set, a shape behind an alternate
// content block (on the layout and in a group of the slide), shapes named as
// the file named them, and an extension of the master's body text style.
TEST(SaveFidelity, WhatTheWritersWriteKeepsWhatWasRead)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
    const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
    // The outline's field is as large as the shape, 2743200 by 1371600, so its points are in EMU
    // and need no scaling; a writer that rounds or converts them shows at once. The shape also has
    // an extension after its effects and a run with a glow, an underline fill and two faces.
    const std::string shapes =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Freeform: Shape 1\"><a:extLst><a:ext "
        "uri=\"{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}\"><a16:creationId " +
        kA16 +
        " id=\"{0A1B2C3D-0000-4000-8000-000000000041}\"/></a:ext></a:extLst></p:cNvPr><p:cNvSpPr/>"
        "<p:nvPr userDrawn=\"1\"/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" y=\"457200\"/><a:ext "
        "cx=\"2743200\" "
        "cy=\"1371600\"/></a:xfrm><a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect "
        "l=\"l\" t=\"t\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"2743200\" h=\"1371600\"><a:moveTo><a:pt "
        "x=\"0\" y=\"1371600\"/></a:moveTo><a:cubicBezTo><a:pt x=\"457200\" y=\"0\"/><a:pt x=\"2286000\" "
        "y=\"0\"/><a:pt x=\"2743200\" y=\"1371600\"/></a:cubicBezTo><a:quadBezTo><a:pt x=\"1371600\" "
        "y=\"685800\"/><a:pt x=\"0\" y=\"1371600\"/></a:quadBezTo><a:close/></a:path></a:pathLst>"
        "</a:custGeom><a:solidFill><a:srgbClr val=\"4F81BD\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill>"
        "<a:srgbClr val=\"1F497D\"/></a:solidFill></a:ln><a:effectLst><a:outerShdw blurRad=\"50800\" "
        "dist=\"38100\" dir=\"2700000\" algn=\"tl\" rotWithShape=\"0\"><a:prstClr val=\"black\"><a:alpha "
        "val=\"40000\"/></a:prstClr></a:outerShdw></a:effectLst><a:extLst><a:ext "
        "uri=\"{91240B29-F687-4F45-9708-019B960494DF}\"><a14:hiddenLine " +
        kA14 +
        " w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a14:hiddenLine></a:ext>"
        "</a:extLst></p:spPr><p:txBody><a:bodyPr rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/><a:p><a:r><a:rPr "
        "lang=\"en-US\" sz=\"2000\" u=\"sng\" dirty=\"0\"><a:solidFill><a:srgbClr val=\"FFFFFF\"/>"
        "</a:solidFill><a:effectLst><a:glow rad=\"63500\"><a:srgbClr val=\"F79646\"><a:alpha "
        "val=\"40000\"/></a:srgbClr></a:glow></a:effectLst><a:uFill><a:solidFill><a:srgbClr "
        "val=\"C0504D\"/></a:solidFill></a:uFill><a:latin typeface=\"Georgia\" "
        "panose=\"02040502050405020303\" "
        "pitchFamily=\"18\" charset=\"0\"/><a:cs typeface=\"Arial\" panose=\"020B0604020202020204\" "
        "pitchFamily=\"34\" charset=\"0\"/></a:rPr><a:t>Curves</a:t></a:r><a:endParaRPr lang=\"en-US\" "
        "sz=\"2000\" dirty=\"0\"/></a:p></p:txBody></p:sp>";
    // The text is used twice, in the layout and in a group of the slide. For the slide a pattern
    // turns the id 3 into 23 in both branches; the quotes are part of the pattern, so longer ids
    // that contain a 3 stay as they are. The choice darkens the fill to 75 %, the fallback leaves
    // it.
    const std::string alternate =
        "<mc:AlternateContent " + mc +
        "><mc:Choice xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" Requires=\"a14\">"
        "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Rectangle 2\"/><p:cNvSpPr/><p:nvPr userDrawn=\"1\"/>"
        "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" y=\"2286000\"/><a:ext cx=\"914400\" cy=\"457200\"/>"
        "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"9BBB59\">"
        "<a14:lumMod val=\"75000\"/></a:srgbClr></a:solidFill></p:spPr></p:sp></mc:Choice><mc:Fallback>"
        "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Rectangle 2\"/><p:cNvSpPr/><p:nvPr userDrawn=\"1\"/>"
        "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" y=\"2286000\"/><a:ext cx=\"914400\" cy=\"457200\"/>"
        "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"9BBB59\"/>"
        "</a:solidFill></p:spPr></p:sp></mc:Fallback></mc:AlternateContent>";
    // A placeholder drawn with a custom outline, and a freeform in a group.
    const std::string outline =
        "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/>"
        "<a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"50\"/></a:moveTo><a:cubicBezTo>"
        "<a:pt x=\"25\" y=\"0\"/><a:pt x=\"75\" y=\"100\"/><a:pt x=\"100\" y=\"50\"/></a:cubicBezTo>"
        "<a:lnTo><a:pt x=\"100\" y=\"100\"/></a:lnTo><a:lnTo><a:pt x=\"0\" y=\"100\"/></a:lnTo><a:close/>"
        "</a:path></a:pathLst></a:custGeom>";
    // The same outline, drawn in a field of 100 by 100, is put on a wide title and on a shape in a
    // group, so it is scaled differently in each. The title is a placeholder, which usually has no
    // geometry of its own, and must keep this one.
    const std::string more =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"Title 3\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr>"
        "<p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" "
        "y=\"3657600\"/><a:ext cx=\"8229600\" cy=\"1143000\"/></a:xfrm>" +
        outline +
        "<a:solidFill><a:srgbClr val=\"DDD9C3\"/></a:solidFill></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>"
        "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>Title</a:t></a:r></a:p></p:txBody></p:sp>"
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"5\" name=\"Group 4\"/><p:cNvGrpSpPr/><p:nvPr userDrawn=\"1\"/>"
        "</p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x=\"4572000\" y=\"457200\"/><a:ext cx=\"1828800\" "
        "cy=\"914400\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1828800\" cy=\"914400\"/></a:xfrm>"
        "</p:grpSpPr><p:sp><p:nvSpPr><p:cNvPr id=\"6\" name=\"Freeform 5\"/><p:cNvSpPr/><p:nvPr "
        "userDrawn=\"1\"/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" "
        "cy=\"914400\"/></a:xfrm>" +
        outline + "<a:solidFill><a:srgbClr val=\"8064A2\"/></a:solidFill></p:spPr></p:sp></p:grpSp>";
    Replace(deck, "ppt/slideLayouts/slideLayout1.xml", "<p:grpSpPr/></p:spTree>",
            "<p:grpSpPr/>" + shapes + alternate + more + "</p:spTree>");
    // Master text styles with an extension on a list.
    Replace(
        deck, "ppt/slideMasters/slideMaster1.xml", "</p:sldLayoutIdLst>",
        "</p:sldLayoutIdLst><p:txStyles><p:titleStyle><a:lvl1pPr algn=\"l\"><a:defRPr sz=\"4400\"/>"
        "</a:lvl1pPr></p:titleStyle><p:bodyStyle><a:lvl1pPr marL=\"228600\" indent=\"-228600\"><a:defRPr "
        "sz=\"2800\"/></a:lvl1pPr><a:extLst><a:ext uri=\"{0A1B2C3D-0000-4000-8000-000000000051}\"><x:list "
        "xmlns:x=\"urn:example:list\" v=\"1\"/></a:ext></a:extLst></p:bodyStyle><p:otherStyle><a:defPPr>"
        "<a:defRPr lang=\"en-US\"/></a:defPPr></p:otherStyle></p:txStyles>");
    // The block in a group of the slide.
    Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>",
            "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"20\" name=\"Group 19\"/><p:cNvGrpSpPr/><p:nvPr/>"
            "</p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"9144000\" cy=\"6858000\"/>"
            "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"9144000\" cy=\"6858000\"/></a:xfrm></p:grpSpPr>" +
                std::regex_replace(alternate, std::regex("id=\"3\""), "id=\"23\"") + "</p:grpSp></p:spTree>");
    const std::string file = dir.File("writers.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/kind-writers.pptx", deck);
    const SaveFidelityRun result = RunRoundTrip(file, dir);
    EXPECT_EQ(result.status, 0) << result.report;
}

// A deck with macros stays macro-enabled; a picture a master and its layout
// share is written once; a picture both embedded and linked keeps its link.
TEST(SaveFidelity, ContentTypesSharedPicturesAndLinksComeBackAsRead)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
    const std::string macroType = "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml";
    // The main part's type is changed in the list of content types, the only place where a package
    // says that it has macros allowed. The part's own text is the same for a deck with macros and
    // one without.
    Replace(deck, "[Content_Types].xml",
            "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml", macroType);
    // The count takes in the two leading bytes and the seven characters after them. The macro
    // project is opaque data here: it has to be carried along, and nothing reads it.
    AddPart(deck, "ppt/vbaProject.bin", "application/vnd.ms-office.vbaProject",
            std::string("\xCC\x61 macros", 9));
    // The type of this relationship has another base than the office ones, so Relate cannot make
    // it, and it is written in full.
    Replace(deck, "ppt/_rels/presentation.xml.rels", "</Relationships>",
            "<Relationship Id=\"rId40\" Type=\"http://schemas.microsoft.com/office/2006/relationships/"
            "vbaProject\" Target=\"vbaProject.bin\"/></Relationships>");
    // One logo, shown by the master and by its layout.
    const std::string logo =
        "<p:pic><p:nvPicPr><p:cNvPr id=\"7\" name=\"Logo 6\"/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/>"
        "</p:cNvPicPr><p:nvPr userDrawn=\"1\"/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId21\"/><a:stretch>"
        "<a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"8229600\" y=\"6172200\"/><a:ext "
        "cx=\"457200\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>"
        "</p:pic>";
    Replace(deck, "ppt/slideMasters/slideMaster1.xml", "<p:grpSpPr/></p:spTree>",
            "<p:grpSpPr/>" + logo + "</p:spTree>");
    Replace(deck, "ppt/slideLayouts/slideLayout1.xml", "<p:grpSpPr/></p:spTree>",
            "<p:grpSpPr/>" + logo + "</p:spTree>");
    // Master and layout relate the same media part, under ids that only happen to be equal. A save
    // that stores a picture for each page that shows it would make two copies of the logo, and the
    // count at the end looks for that.
    Relate(deck, "ppt/slideMasters/_rels/slideMaster1.xml.rels", "rId21", "image", "../media/logo.png");
    Relate(deck, "ppt/slideLayouts/_rels/slideLayout1.xml.rels", "rId21", "image", "../media/logo.png");
    // The bytes are kept in a variable for the check at the end, which finds the logo in the saved
    // package by its content.
    const std::string logoBytes = PngOf(0xFF8064A2);
    AddPart(deck, "ppt/media/logo.png", "image/png", logoBytes);
    // A picture embedded and linked to the file it came from.
    Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>",
            "<p:pic><p:nvPicPr><p:cNvPr id=\"8\" name=\"Photo 7\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
            "<p:blipFill><a:blip r:embed=\"rId22\" r:link=\"rId23\"/><a:stretch><a:fillRect/></a:stretch>"
            "</p:blipFill><p:spPr><a:xfrm><a:off x=\"457200\" y=\"4572000\"/><a:ext cx=\"914400\" "
            "cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>"
            "</p:spTree>");
    // This picture has two sources: rId22 is the copy in the package, rId23 a file outside. The
    // second needs the external mode, so it is not added with Relate. The file it names belongs to
    // no fixture and is not created here.
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rId22", "image", "../media/photo.png");
    Replace(deck, "ppt/slides/_rels/slide1.xml.rels", "</Relationships>",
            "<Relationship Id=\"rId23\" Type=\"" + std::string(kRelationshipTypes) +
                "image\" Target=\"file:///home/user/photo.png\" TargetMode=\"External\"/></Relationships>");
    AddPart(deck, "ppt/media/photo.png", "image/png", PngOf(0xFF4BACC6));
    // And one whose linked file is there (the link is drawn): its embedded
    // picture stays.
    const std::string linked = dir.File("linked.png");
    // The linked file is really written, so a reader that prefers the link can load it. Then the
    // embedded copy is no longer needed for drawing, and a save that writes only what was drawn
    // would lose it.
    ASSERT_TRUE(OOXMLTest::WriteFile(linked, PngOf(0xFF9BBB59)));
    Replace(deck, "ppt/slides/slide1.xml", "</p:spTree>",
            "<p:pic><p:nvPicPr><p:cNvPr id=\"9\" name=\"Photo 8\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
            "<p:blipFill><a:blip r:embed=\"rId24\" r:link=\"rId25\"/><a:stretch><a:fillRect/></a:stretch>"
            "</p:blipFill><p:spPr><a:xfrm><a:off x=\"1828800\" y=\"4572000\"/><a:ext cx=\"914400\" "
            "cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>"
            "</p:spTree>");
    Relate(deck, "ppt/slides/_rels/slide1.xml.rels", "rId24", "image", "../media/photo2.png");
    Replace(deck, "ppt/slides/_rels/slide1.xml.rels", "</Relationships>",
            "<Relationship Id=\"rId25\" Type=\"" + std::string(kRelationshipTypes) +
                "image\" Target=\"file://" + linked + "\" TargetMode=\"External\"/></Relationships>");
    AddPart(deck, "ppt/media/photo2.png", "image/png", PngOf(0xFF9BBB59));
    const std::string file = dir.File("macros.pptm");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/kind-macros.pptm", deck);
    const std::string kept = dir.File("kept");
    const SaveFidelityRun result = RunRoundTrip(file, dir, kept);
    EXPECT_EQ(result.status, 0) << result.report;
    std::vector<Entry> saved;
    // The saved package has the extension of the file that was read, so the name to look for is
    // "saved.pptm" here and not "saved.pptx".
    ASSERT_TRUE(OOXMLTest::ReadZip(kept + "/saved.pptm", saved)) << result.report;
    const std::string types = EntryData(saved, "[Content_Types].xml");
    // Part name and type are matched together as one piece of text. The macro type somewhere in
    // the list would not be enough, as it must belong to the presentation part.
    EXPECT_NE(types.find("PartName=\"/ppt/presentation.xml\" ContentType=\"" + macroType + "\""),
              std::string::npos)
        << types;
    // Entries are compared by their bytes and not by name, since a save may rename its media. The
    // other pictures have other colours and so other bytes.
    int logos = 0;
    for (const Entry& e : saved)
        if (e.data == logoBytes) ++logos;
    EXPECT_EQ(logos, 1);
    // Both pictures keep their embedded picture and their link.
    const std::string slide = EntryData(saved, "ppt/slides/slide1.xml");
    for (const char* name : {"name=\"Photo 7\"", "name=\"Photo 8\""}) {
        const size_t at = slide.find(name);
        ASSERT_NE(at, std::string::npos) << slide;
        // The element is cut from its start to its first closing bracket, so the attributes looked
        // for are those of this picture and not of the next one. The order of the two attributes
        // is left open.
        const size_t blip = slide.find("<a:blip ", at);
        const std::string element = slide.substr(blip, slide.find('>', blip) - blip);
        EXPECT_NE(element.find("r:embed=\""), std::string::npos) << element;
        EXPECT_NE(element.find("r:link=\""), std::string::npos) << element;
    }
    const std::string rels = EntryData(saved, "ppt/slides/_rels/slide1.xml.rels");
    EXPECT_NE(rels.find("file:///home/user/photo.png"), std::string::npos) << rels;
    EXPECT_NE(rels.find("file://" + linked), std::string::npos) << rels;
}

// Text in table cells whose style makes it bold and coloured: runs with
// effects, an underline fill and character spacing the model holds rounded
// are written as read (the first table has a style of its own, whose id
// stays; the second names a built-in style), and a second save writes the
// same slide.
TEST(SaveFidelity, TableCellRunsUnderATableStyleComeBackAsRead)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
    // An effect list and an underline fill in schema order, shared by the runs below. A table
    // style can say nothing about these, so they have to come from the run itself when the cell is
    // written.
    const std::string effects =
        "<a:effectLst><a:glow rad=\"63500\"><a:srgbClr val=\"F79646\"><a:alpha val=\"40000\"/></a:srgbClr>"
        "</a:glow></a:effectLst><a:uFill><a:solidFill><a:srgbClr val=\"C0504D\"/></a:solidFill></a:uFill>";
    // Runs with nothing of what the style sets, with bold and a fill of
    // their own, with a face, and two runs in one paragraph.
    const std::string runs[] = {
        "<a:r><a:rPr lang=\"en-US\" sz=\"1800\" u=\"sng\" spc=\"300\" dirty=\"0\">" + effects +
            "</a:rPr><a:t>Plain</a:t></a:r>",
        "<a:r><a:rPr lang=\"en-US\" sz=\"1800\" b=\"0\" u=\"sng\" spc=\"300\" dirty=\"0\"><a:solidFill>"
        "<a:srgbClr val=\"FF0000\"/></a:solidFill>" +
            effects + "</a:rPr><a:t>Own bold</a:t></a:r>",
        "<a:r><a:rPr lang=\"en-US\" u=\"sng\" spc=\"300\">" + effects +
            "<a:latin typeface=\"Georgia\"/></a:rPr><a:t>Face</a:t></a:r>",
        "<a:r><a:rPr lang=\"en-US\" sz=\"1400\" spc=\"300\" dirty=\"0\">" + effects +
            "</a:rPr><a:t>First </a:t></a:r><a:r><a:rPr lang=\"en-US\" sz=\"1400\" spc=\"-150\" "
            "dirty=\"0\"><a:effectLst/></a:rPr><a:t>second</a:t></a:r>",
    };
    // The run is put directly behind the paragraph's start, and the end mark has properties of its
    // own. The argument may hold several runs in a row, as the last of the four does.
    const auto cell = [](const std::string& run) {
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p>" + run +
               "<a:endParaRPr lang=\"en-US\" dirty=\"0\"/></a:p></a:txBody><a:tcPr/></a:tc>";
    };
    // The first row has the plain run and the one with its own bold and fill, right where the
    // style makes text bold and coloured. There a writer could wrongly write the style's values
    // into the runs. The second row has the face and the pair of runs.
    const std::string rows = "<a:tr h=\"457200\">" + cell(runs[0]) + cell(runs[1]) +
                             "</a:tr><a:tr h=\"457200\">" + cell(runs[2]) + cell(runs[3]) + "</a:tr>";
    // Both tables get the same rows and switch on the first row, so the style's header look
    // applies. They differ in the id, the height on the page and the style, which is either given
    // inside the table or named by an id.
    const auto table = [&](int id, int y, const std::string& style) {
        return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
               "\" name=\"Table " + std::to_string(id - 1) +
               "\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/>"
               "</p:nvGraphicFramePr><p:xfrm><a:off x=\"457200\" y=\"" +
               std::to_string(y) +
               "\"/><a:ext cx=\"8229600\" cy=\"914400\"/></p:xfrm><a:graphic><a:graphicData "
               "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr "
               "firstRow=\"1\" "
               "bandRow=\"1\">" +
               style +
               "</a:tblPr><a:tblGrid><a:gridCol w=\"4114800\"/><a:gridCol w=\"4114800\"/></a:tblGrid>" +
               rows + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    };
    // The style stands inside the table and not in the part for table styles. It makes the first
    // row bold and white on a blue fill, while one run there says it is not bold and is red; the
    // run has the last word, and its own values must remain as written.
    const std::string own =
        "<a:tableStyle styleId=\"{0A1B2C3D-0000-4000-8000-000000000061}\" styleName=\"Header\"><a:wholeTbl>"
        "<a:tcTxStyle><a:fontRef idx=\"minor\"><a:prstClr val=\"black\"/></a:fontRef><a:schemeClr "
        "val=\"dk1\"/></a:tcTxStyle><a:tcStyle><a:tcBdr/></a:tcStyle></a:wholeTbl><a:firstRow><a:tcTxStyle "
        "b=\"on\"><a:fontRef idx=\"minor\"><a:prstClr val=\"black\"/></a:fontRef><a:srgbClr val=\"FFFFFF\"/>"
        "</a:tcTxStyle><a:tcStyle><a:tcBdr/><a:fill><a:solidFill><a:srgbClr val=\"1F3FAF\"/></a:solidFill>"
        "</a:fill></a:tcStyle></a:firstRow></a:tableStyle>";
    Replace(
        deck, "ppt/slides/slide1.xml", "</p:spTree>",
        table(30, 3200400, own) +
            table(31, 4572000, "<a:tableStyleId>{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}</a:tableStyleId>") +
            "</p:spTree>");
    const std::string file = dir.File("cells.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/kind-cells.pptx", deck);
    const std::string kept = dir.File("kept");
    const SaveFidelityRun result = RunRoundTrip(file, dir, kept);
    EXPECT_EQ(result.status, 0) << result.report;
    std::vector<Entry> saved, twice;
    ASSERT_TRUE(OOXMLTest::ReadZip(kept + "/saved.pptx", saved)) << result.report;
    ASSERT_TRUE(OOXMLTest::ReadZip(kept + "/saved-twice.pptx", twice)) << result.report;
    const std::string slide = EntryData(saved, "ppt/slides/slide1.xml");
    for (const std::string& run : runs) {
        // Each run must occur twice, once in each table, and letter for letter. A count of 1 would
        // mean that one style changed its runs, and a count of 0 that both did. The fourth entry
        // is two runs in one string, so it also checks that they stay next to each other.
        size_t count = 0;
        for (size_t at = slide.find(run); at != std::string::npos; at = slide.find(run, at + 1))
            ++count;
        EXPECT_EQ(count, 2u) << run << "\n" << slide;
    }
    EXPECT_NE(slide.find("styleId=\"{0A1B2C3D-0000-4000-8000-000000000061}\""), std::string::npos) << slide;
    // The slides of the first and the second save are compared whole. If a value had come close
    // but not quite back, reading it again would shift it once more, and the two texts would
    // differ.
    EXPECT_EQ(EntryData(twice, "ppt/slides/slide1.xml"), slide);
}

// ---- decks of several masters -----------------------------------------------------

const char* kSecondMasterType =
    "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml";
// Content types for parts that the base deck has once and that are added here a second time.
// AddPart takes the type with each part, so a copied part needs it stated again.
const char* kSecondLayoutType =
    "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml";
const char* kSecondSlideType = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
// The theme type serves the second master and the themes of the notes and handout masters alike,
// since a theme has the same type whichever page uses it.
const char* kSecondThemeType = "application/vnd.openxmlformats-officedocument.theme+xml";

// A second master (with a theme of other faces), its layout and a slide on
// it, made from the first ones.
void WithSecondMaster(std::vector<Entry>& deck)
{
    // The copies are taken from the deck as it is at the time of the call. Shapes put on the first
    // slide, layout or master before it are copied with the page, while those added later are on
    // the first ones only, so the order of calls decides what the second master shows.
    std::string theme = EntryData(deck, "ppt/theme/theme1.xml");
    // Each place where the face is named is changed, unlike with Replace, which stops after the
    // first. The two masters then give different faces to the same theme reference, so text bound
    // to the wrong master would be noticed.
    theme = std::regex_replace(theme, std::regex("typeface=\"Calibri\""), "typeface=\"Cambria\"");
    AddPart(deck, "ppt/theme/theme2.xml", kSecondThemeType, theme);
    std::string master = EntryData(deck, "ppt/slideMasters/slideMaster1.xml");
    // The text replaced has 15 characters: four up to the opening quote, ten digits and the
    // closing quote. The layout gets 2147483651 because 2147483650 goes to the second master
    // further down, and masters and layouts must not share an id.
    master.replace(master.find("id=\"2147483649\""), 15, "id=\"2147483651\"");
    AddPart(deck, "ppt/slideMasters/slideMaster2.xml", kSecondMasterType, master);
    // The master's text was copied with its ids, so its list still names the layout by rId1. The
    // new relationships give that same id the second layout as its target, and no text has to be
    // changed.
    AddRelationship(deck, "ppt/slideMasters/slideMaster2.xml", "rId1", "slideLayout",
                    "../slideLayouts/slideLayout2.xml");
    AddRelationship(deck, "ppt/slideMasters/slideMaster2.xml", "rId2", "theme", "../theme/theme2.xml");
    AddPart(deck, "ppt/slideLayouts/slideLayout2.xml", kSecondLayoutType,
            EntryData(deck, "ppt/slideLayouts/slideLayout1.xml"));
    AddRelationship(deck, "ppt/slideLayouts/slideLayout2.xml", "rId1", "slideMaster",
                    "../slideMasters/slideMaster2.xml");
    // The number 9 leaves a gap after the slides of the deck, so the name is free. The saved
    // package does not keep it: the test that uses this deck finds the slide as the second one.
    AddPart(deck, "ppt/slides/slide9.xml", kSecondSlideType, EntryData(deck, "ppt/slides/slide1.xml"));
    AddRelationship(deck, "ppt/slides/slide9.xml", "rId1", "slideLayout", "../slideLayouts/slideLayout2.xml");
    // The master's own id is the value left free between the two layouts' ids. The entry goes to
    // the end of the list, so the first master stays first, and the slide is likewise put behind
    // the others below.
    Replace(deck, "ppt/presentation.xml", "</p:sldMasterIdLst>",
            "<p:sldMasterId id=\"2147483650\" r:id=\"rId50\"/></p:sldMasterIdLst>");
    Replace(deck, "ppt/presentation.xml", "</p:sldIdLst>",
            "<p:sldId id=\"290\" r:id=\"rId51\"/></p:sldIdLst>");
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId50", "slideMaster", "slideMasters/slideMaster2.xml");
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId51", "slide", "slides/slide9.xml");
}

// Runs as other programs write them: an underline fill, an underline line
// and underlines that follow the text on runs that are not underlined,
// character spacing below a hundredth of the size (-1, -50), effects and
// faces with their PANOSE, pitch and character set, the run's direction,
// the same at the end of the paragraph; a colour in lower-case hexadecimal
// (the same colour, written in upper case).
const std::string kFaithfulRuns =
    "<a:r><a:rPr lang=\"en-US\" sz=\"1800\" b=\"0\" strike=\"noStrike\" spc=\"-1\"><a:solidFill><a:srgbClr "
    "val=\"000000\"/></a:solidFill><a:uFill><a:solidFill><a:srgbClr val=\"ffffff\"/></a:solidFill></a:uFill>"
    "<a:latin typeface=\"Arial\"/></a:rPr><a:t>Filled </a:t></a:r><a:r><a:rPr lang=\"en-US\" sz=\"1800\" "
    "spc=\"-50\" dirty=\"0\"><a:uLn w=\"12700\"><a:solidFill><a:srgbClr "
    "val=\"00B050\"/></a:solidFill></a:uLn>"
    "<a:uFillTx/></a:rPr><a:t>line </a:t></a:r><a:r><a:rPr lang=\"en-US\" sz=\"1800\" "
    "dirty=\"0\"><a:effectLst>"
    "<a:outerShdw blurRad=\"38100\" dist=\"38100\" dir=\"2700000\" algn=\"tl\"><a:srgbClr val=\"000000\">"
    "<a:alpha val=\"43137\"/></a:srgbClr></a:outerShdw></a:effectLst><a:uLnTx/><a:latin typeface=\"Georgia\" "
    "panose=\"02040502050405020303\" pitchFamily=\"18\" charset=\"0\"/><a:ea typeface=\"SimSun\" "
    "panose=\"02010600030101010101\" pitchFamily=\"2\" charset=\"-122\"/><a:cs typeface=\"Tahoma\" "
    "panose=\"020B0604030504040204\" pitchFamily=\"34\" charset=\"0\"/><a:sym typeface=\"Symbol\" "
    "panose=\"05050102010706020507\" pitchFamily=\"18\" charset=\"2\"/><a:rtl val=\"0\"/></a:rPr>"
    "<a:t>shadow</a:t></a:r>"
    "<a:endParaRPr lang=\"en-US\" sz=\"1800\" b=\"0\" strike=\"noStrike\" spc=\"-1\"><a:solidFill><a:srgbClr "
    "val=\"000000\"/></a:solidFill><a:uFill><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill></a:uFill>"
    "<a:latin typeface=\"Arial\"/></a:endParaRPr>";

// A shape holding the runs behind an alternate content block: a choice for
// newer programs (named as such) and a fallback of another name.
std::string AlternateRunShape(int id)
{
    // The two shapes have the same id, place and runs, and the name alone says which branch a
    // shape came from. The id counts from the caller's number, and the number in the name is one
    // less, as the programs that write such names do it.
    const auto box = [&](const std::string& name) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name + " " +
               std::to_string(id - 1) +
               "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr userDrawn=\"1\"/></p:nvSpPr><p:spPr><a:xfrm><a:off "
               "x=\"457200\" y=\"3657600\"/><a:ext cx=\"8229600\" cy=\"457200\"/></a:xfrm><a:prstGeom "
               "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p>" +
               kFaithfulRuns + "</a:p></p:txBody></p:sp>";
    };
    // Both prefixes are declared right here, so the block can be put into a slide, a layout or a
    // master alike. The choice's prefix is declared on the choice, the innermost place where its
    // requirement can still see it.
    return "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
           "<mc:Choice xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" "
           "Requires=\"p14\">" +
           box("Choice") + "</mc:Choice><mc:Fallback>" + box("Fallback") +
           "</mc:Fallback></mc:AlternateContent>";
}

// A text box in a face of its own, then a table of two cells holding the
// runs: the page's faces are named before the cells' faces, so that these
// stand at other places in the page's face table than where the cells
// first named them.
std::string FaithfulRunShapes(int id)
{
    const std::string cell =
        "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p>" + kFaithfulRuns + "</a:p></a:txBody><a:tcPr/></a:tc>";
    // The ids used are the given number for the table, the next for the text box and the one after
    // for the shape behind the block: 40 gives 40, 41 and 42. They must be free on the page, so a
    // caller adding this twice needs numbers at least three apart.
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id + 1) + "\" name=\"TextBox " +
           std::to_string(id) +
           "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" "
           "y=\"5486400\"/><a:ext cx=\"8229600\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
           "</a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"><a:latin "
           "typeface=\"Verdana\"/></a:rPr><a:t>Box </a:t></a:r>" +
           kFaithfulRuns + "</a:p></p:txBody></p:sp><p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" +
           std::to_string(id) + "\" name=\"Table " + std::to_string(id - 1) +
           "\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/>"
           "</p:nvGraphicFramePr><p:xfrm><a:off x=\"457200\" y=\"4572000\"/><a:ext cx=\"8229600\" "
           "cy=\"457200\"/></p:xfrm><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/><a:tblGrid>"
           "<a:gridCol w=\"4114800\"/><a:gridCol w=\"4114800\"/></a:tblGrid><a:tr h=\"457200\">" +
           cell + cell + "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>" +
           AlternateRunShape(id + 2);
}

// Runs in tables, text boxes and shapes behind alternate content blocks of
// the slides, layouts and masters of a deck of two masters come back as
// read: the faces of cell texts move to their master's faces when the page
// binds them, and the runs still go out as the records they were read from;
// each block keeps its choice and fallback with their names.
TEST(SaveFidelity, RunsOnThePagesOfEveryMasterComeBackAsRead)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
    for (const char* page : {"ppt/slides/slide1.xml", "ppt/slideLayouts/slideLayout1.xml",
                             "ppt/slideMasters/slideMaster1.xml"}) {
        const std::string data = EntryData(deck, page);
        // A tree without shapes is matched together with its empty group properties, any other
        // tree by its closing tag. The text found decides how much has to be put back in the next
        // step.
        const std::string end = data.find("<p:grpSpPr/></p:spTree>") != std::string::npos
                                    ? "<p:grpSpPr/></p:spTree>"
                                    : "</p:spTree>";
        // The last 11 characters of the anchor are the closing tag, so what remains is what must
        // stay in front of the shapes. For the empty tree 23 - 11 = 12 characters are left, the
        // group properties; for the other 11 - 11 = 0, and nothing is.
        Replace(deck, page, end, end.substr(0, end.size() - 11) + FaithfulRunShapes(40) + "</p:spTree>");
    }
    // The second master is made after the shapes were added, since it copies the pages as they
    // stand. In this order the runs are on the slides, layouts and masters of both; the other way
    // round the second master would have none.
    WithSecondMaster(deck);
    const std::string file = dir.File("two-masters.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/real-two-masters.pptx", deck);
    const std::string kept = dir.File("kept");
    const SaveFidelityRun result = RunRoundTrip(file, dir, kept);
    EXPECT_EQ(result.status, 0) << result.report;
    std::vector<Entry> saved;
    ASSERT_TRUE(OOXMLTest::ReadZip(kept + "/saved.pptx", saved)) << result.report;
    // The slide added as number 9 is looked for as slide 2, the name it has after the save. A
    // spacing of -1 is a hundredth of a point and becomes 0 in a model that rounds, so the text
    // must hold -1 and nowhere 0.
    for (const char* page : {"ppt/slides/slide1.xml", "ppt/slides/slide2.xml"}) {
        const std::string slide = EntryData(saved, page);
        EXPECT_NE(slide.find("spc=\"-1\""), std::string::npos) << page << "\n" << slide;
        EXPECT_EQ(slide.find("spc=\"0\""), std::string::npos) << page << "\n" << slide;
    }
}

// ---- shapes on every kind of page -------------------------------------------------

// The pages of a deck that hold shapes: a slide, its layout and master, a
// notes master and a handout master (each added to the deck).
const char* const kEveryPage[] = {
    "ppt/slides/slide1.xml",
    "ppt/slideLayouts/slideLayout1.xml",
    "ppt/slideMasters/slideMaster1.xml",
    "ppt/notesMasters/notesMaster1.xml",
    "ppt/handoutMasters/handoutMaster1.xml",
};

// A notes master and a handout master (with themes of their own), empty.
void WithNotesAndHandoutMasters(std::vector<Entry>& deck)
{
    // Both new masters get a copy of the first theme under a name of its own, because a master
    // needs its own theme part. The second theme's name is also the one WithSecondMaster uses, so
    // the two helpers are not meant for the same deck.
    const std::string theme = EntryData(deck, "ppt/theme/theme1.xml");
    // The tree has no shapes and its group properties are empty, which is the form that AddShapes
    // looks for first. The colour map is required on both kinds of master and comes after the
    // page's data.
    const std::string tree = "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/>"
                             "<p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld><p:clrMap " +
                             kMapping + "/>";
    const std::string ns = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                           "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
    const std::string type = "application/vnd.openxmlformats-officedocument.presentationml.";
    AddPart(deck, "ppt/theme/theme2.xml", kSecondThemeType, theme);
    AddPart(deck, "ppt/theme/theme3.xml", kSecondThemeType, theme);
    AddPart(deck, "ppt/notesMasters/notesMaster1.xml", type + "notesMaster+xml",
            "<p:notesMaster " + ns + ">" + tree + "</p:notesMaster>");
    AddRelationship(deck, "ppt/notesMasters/notesMaster1.xml", "rId1", "theme", "../theme/theme2.xml");
    AddPart(deck, "ppt/handoutMasters/handoutMaster1.xml", type + "handoutMaster+xml",
            "<p:handoutMaster " + ns + ">" + tree + "</p:handoutMaster>");
    AddRelationship(deck, "ppt/handoutMasters/handoutMaster1.xml", "rId1", "theme", "../theme/theme3.xml");
    // The order is fixed: slide masters, notes master, handout master, then the slides. Both lists
    // go in with one edit right behind the first one. These entries have only a relationship id,
    // unlike the slide masters' entries, which also carry a number.
    Replace(deck, "ppt/presentation.xml", "</p:sldMasterIdLst>",
            "</p:sldMasterIdLst><p:notesMasterIdLst><p:notesMasterId r:id=\"rId60\"/></p:notesMasterIdLst>"
            "<p:handoutMasterIdLst><p:handoutMasterId r:id=\"rId61\"/></p:handoutMasterIdLst>");
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId60", "notesMaster", "notesMasters/notesMaster1.xml");
    Relate(deck, "ppt/_rels/presentation.xml.rels", "rId61", "handoutMaster",
           "handoutMasters/handoutMaster1.xml");
}

// Appends shapes to the shape tree of a page.
void AddShapes(std::vector<Entry>& deck, const std::string& page, const std::string& shapes)
{
    // In both branches the shapes end up in front of the closing tag, behind those that are there
    // already, so they are drawn on top. Once a first call has filled an empty tree, a second call
    // takes the other branch and appends.
    const std::string data = EntryData(deck, page);
    if (data.find("<p:grpSpPr/></p:spTree>") != std::string::npos)
        Replace(deck, page, "<p:grpSpPr/></p:spTree>", "<p:grpSpPr/>" + shapes + "</p:spTree>");
    else
        Replace(deck, page, "</p:spTree>", shapes + "</p:spTree>");
}

// Outlines as freeform tools write them: large coordinates, a cubic curve
// whose control points meet, a quadratic curve, a figure closed right after
// its start, guides, handles, sites and a text box.
const std::string kFreeformOutline =
    "<a:custGeom><a:avLst><a:gd name=\"adj\" fmla=\"val 5000\"/></a:avLst><a:gdLst><a:gd name=\"T0\" "
    "fmla=\"*/ 2743199 w 9144001\"/></a:gdLst><a:ahLst><a:ahXY gdRefX=\"adj\" minX=\"0\" "
    "maxX=\"100000\"><a:pos "
    "x=\"T0\" y=\"0\"/></a:ahXY></a:ahLst><a:cxnLst><a:cxn ang=\"16200000\"><a:pos x=\"1234567\" "
    "y=\"7654321\"/></a:cxn></a:cxnLst><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst><a:path "
    "w=\"9144001\" h=\"6858001\"><a:moveTo><a:pt x=\"1234567\" y=\"7654321\"/></a:moveTo><a:cubicBezTo><a:pt "
    "x=\"2000001\" y=\"3000001\"/><a:pt x=\"2000001\" y=\"3000001\"/><a:pt x=\"4000003\" y=\"5000005\"/>"
    "</a:cubicBezTo><a:quadBezTo><a:pt x=\"4500001\" y=\"100\"/><a:pt x=\"T0\" y=\"h\"/></a:quadBezTo>"
    "<a:close/><a:moveTo><a:pt x=\"1\" y=\"1\"/></a:moveTo><a:close/></a:path><a:path w=\"21600\" "
    "h=\"21600\" fill=\"none\" stroke=\"0\" extrusionOk=\"0\"><a:moveTo><a:pt x=\"10800\" y=\"0\"/>"
    "</a:moveTo><a:arcTo wR=\"10800\" hR=\"10800\" stAng=\"-5400000\" swAng=\"5400000\"/></a:path>"
    "</a:pathLst></a:custGeom>";

// A freeform and a connector of that outline with their locks (set, all
// "0", empty, with an extension), and pictures cropped by odd amounts (one of
// that outline), in a group.
std::string OutlinedShapes(int id, const std::string& picture)
{
    // The name is made from the kind and one less than the id, so shape 30 becomes "Freeform 29".
    // The element closes itself, which leaves no room for extensions on these shapes.
    const auto name = [](int n, const char* kind) {
        return "<p:cNvPr id=\"" + std::to_string(n) + "\" name=\"" + kind + " " + std::to_string(n - 1) +
               "\"/>";
    };
    const std::string place = "<a:xfrm><a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"1828800\" "
                              "cy=\"914400\"/></a:xfrm>";
    // The locks come in as a whole element, so a shape can have some set, some written as "0", or
    // an element with nothing in it. Those forms lock the same or nothing, yet each is different
    // markup that has to come back in its own form.
    const auto freeform = [&](int n, const std::string& locks) {
        return "<p:sp><p:nvSpPr>" + name(n, "Freeform") + "<p:cNvSpPr>" + locks +
               "</p:cNvSpPr><p:nvPr userDrawn=\"1\"/></p:nvSpPr><p:spPr bwMode=\"auto\">" + place +
               kFreeformOutline +
               "<a:noFill/><a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill><a:round/>"
               "<a:headEnd/><a:tailEnd/></a:ln></p:spPr></p:sp>";
    };
    // Crops count in thousandths of a percent: 12345 is 12.345 %, 33333 is 33.333 %, and 1 is the
    // smallest step there is. The top of -2000 reaches 2 % beyond the picture. Rounding to whole
    // percents, or holding a crop as picture pixels, would change each of them.
    const auto crop = [&](int n, const std::string& geometry) {
        return "<p:pic><p:nvPicPr>" + name(n, "Picture") +
               "<p:cNvPicPr><a:picLocks noGrp=\"1\" noChangeAspect=\"1\" noCrop=\"0\"/></p:cNvPicPr><p:nvPr "
               "userDrawn=\"1\"/></p:nvPicPr><p:blipFill rotWithShape=\"1\"><a:blip r:embed=\"" +
               picture +
               "\"/><a:srcRect l=\"12345\" t=\"-2000\" r=\"33333\" "
               "b=\"1\"/><a:stretch><a:fillRect/></a:stretch>"
               "</p:blipFill><p:spPr>" +
               place + geometry + "</p:spPr></p:pic>";
    };
    // Nine ids in a row are used, from the given number to eight above it: 30 gives 30 to 38. The
    // last two shapes are inside the group, whose child frame equals its own frame, so their
    // places mean the same as outside.
    return freeform(id, "<a:spLocks noChangeArrowheads=\"1\" noChangeShapeType=\"1\"/>") +
           freeform(id + 1, "<a:spLocks noGrp=\"0\" noRot=\"0\"/>") + freeform(id + 2, "<a:spLocks/>") +
           freeform(id + 3,
                    "<a:spLocks noMove=\"1\" noResize=\"0\"><a:extLst><a:ext "
                    "uri=\"{0A1B2C3D-0000-4000-8000-000000000071}\"><x:lock xmlns:x=\"urn:example:lock\"/>"
                    "</a:ext></a:extLst></a:spLocks>") +
           "<p:cxnSp><p:nvCxnSpPr>" + name(id + 4, "Connector") +
           "<p:cNvCxnSpPr><a:cxnSpLocks noChangeShapeType=\"1\"/></p:cNvCxnSpPr><p:nvPr userDrawn=\"1\"/>"
           "</p:nvCxnSpPr><p:spPr>" +
           place + kFreeformOutline +
           "<a:ln w=\"12700\"><a:solidFill><a:srgbClr "
           "val=\"1F497D\"/></a:solidFill></a:ln></p:spPr></p:cxnSp>" +
           crop(id + 5, "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>") + "<p:grpSp><p:nvGrpSpPr>" +
           name(id + 6, "Group") +
           "<p:cNvGrpSpPr><a:grpSpLocks noUngrp=\"1\"/></p:cNvGrpSpPr><p:nvPr userDrawn=\"1\"/></p:nvGrpSpPr>"
           "<p:grpSpPr><a:xfrm><a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"1828800\" "
           "cy=\"914400\"/><a:chOff "
           "x=\"914400\" y=\"914400\"/><a:chExt cx=\"1828800\" cy=\"914400\"/></a:xfrm></p:grpSpPr>" +
           crop(id + 7, kFreeformOutline) + freeform(id + 8, "<a:spLocks noGrp=\"0\"/>") + "</p:grpSp>";
}

// Custom outlines with their points at the file's precision, the locks of
// shapes, connectors, pictures and groups as written, and pictures cropped
// by odd amounts, on a slide, a layout, a master, a notes master and a
// handout master.
TEST(SaveFidelity, OutlinesLocksAndCropsOnEveryPageComeBackAsRead)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
    WithNotesAndHandoutMasters(deck);
    for (const char* page : kEveryPage) {
        // Each page has its own relationship to the one picture, under the same id, so the shapes'
        // text can be the same everywhere. The number 70 lies above the ids that the base deck and
        // the masters' helper use on these pages.
        AddShapes(deck, page, OutlinedShapes(30, "rId70"));
        AddRelationship(deck, page, "rId70", "image", "../media/crop.png");
    }
    AddPart(deck, "ppt/media/crop.png", "image/png", PngOf(0xFF9BBB59));
    const std::string file = dir.File("outlines.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/real-outlines.pptx", deck);
    const SaveFidelityRun result = RunRoundTrip(file, dir);
    EXPECT_EQ(result.status, 0) << result.report;
}

// Embedded objects as other programs write them on a master, a layout and a
// slide: one whose preview has no line and no fill of its own (its legacy
// twin, made by the save, is not stroked: the object draws and saves again
// as read), and one behind an alternate content block whose choice names its
// legacy shape and whose fallback holds the preview.
TEST(SaveFidelity, ObjectsKeepTheirShapePropertiesOnEveryPage)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
    // The spid argument is either empty or starts with a blank, as it follows the element's name,
    // and the preview is either empty or a whole picture. That gives the three forms needed below:
    // preview alone, legacy shape alone, and the fallback with the preview.
    const auto frame = [](int id, const std::string& spid, const std::string& preview) {
        return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
               "\" name=\"Object " + std::to_string(id - 1) +
               "\"><a:extLst><a:ext "
               "uri=\"{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}\"><a16:creationId " +
               kA16 + " id=\"{0A1B2C3D-0000-4000-8000-0000000000" + std::to_string(id) +
               "}\"/></a:ext></a:extLst></p:cNvPr><p:cNvGraphicFramePr><a:graphicFrameLocks "
               "noChangeAspect=\"1\"/></p:cNvGraphicFramePr><p:nvPr userDrawn=\"1\"/></p:nvGraphicFramePr>"
               "<p:xfrm><a:off x=\"457200\" y=\"" +
               std::to_string(id * 457200) +
               "\"/><a:ext cx=\"914400\" cy=\"457200\"/></p:xfrm><a:graphic><a:graphicData "
               "uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\"><p:oleObj" +
               spid +
               " name=\"Worksheet\" r:id=\"rId81\" imgW=\"952500\" imgH=\"476250\" "
               "progId=\"Excel.Sheet.12\"><p:embed/>" +
               preview + "</p:oleObj></a:graphicData></a:graphic></p:graphicFrame>";
    };
    // The preview says outright that it has no fill, no line and no effects, and an extension
    // holds the fill that is hidden. The crop element is there with nothing in it. Its place
    // repeats the frame's, worked out from the same id.
    const auto preview = [](int id) {
        return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Object " +
               std::to_string(id - 1) +
               "\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId82\"/><a:srcRect/>"
               "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr bwMode=\"auto\"><a:xfrm><a:off "
               "x=\"457200\" y=\"" +
               std::to_string(id * 457200) +
               "\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
               "</a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln><a:effectLst/><a:extLst><a:ext "
               "uri=\"{909E8E84-426E-40DD-AFC4-6F175D3DCCD1}\"><a14:hiddenFill " +
               kA14 +
               "><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill></a14:hiddenFill></a:ext></a:extLst>"
               "</p:spPr></p:pic>";
    };
    const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
    struct Page
    {
        std::string part, data;
    };
    const Page pages[] = {{"ppt/slideMasters/slideMaster1.xml", "1"},
                          {"ppt/slideLayouts/slideLayout1.xml", "2"},
                          {"ppt/slides/slide1.xml", "3"}};
    for (const Page& page : pages) {
        // Shape ids come in blocks of 1024, and the drawing's map value is the number of the
        // block. So 1 gives 1 * 1024 + 2 = 1026, 2 gives 2050 and 3 gives 3074, and the ids of the
        // three drawings cannot meet.
        const std::string spid = "_x0000_s" + std::to_string(std::stoi(page.data) * 1024 + 2);
        // The first object has a preview and names no legacy shape, so a save has to make its
        // twin. The second is the block around whole frames: the choice names the drawing's shape,
        // the fallback has the picture, and both have the same id and place.
        AddShapes(deck, page.part,
                  frame(5, "", preview(5)) + "<mc:AlternateContent " + mc +
                      "><mc:Choice xmlns:v=\"urn:schemas-microsoft-com:vml\" Requires=\"v\">" +
                      frame(6, " spid=\"" + spid + "\"", "") + "</mc:Choice><mc:Fallback>" +
                      frame(6, "", preview(6)) + "</mc:Fallback></mc:AlternateContent>");
        AddRelationship(deck, page.part, "rId81", "oleObject", "../embeddings/oleObject1.bin");
        AddRelationship(deck, page.part, "rId82", "image", "../media/preview.png");
        AddRelationship(deck, page.part, "rId83", "vmlDrawing",
                        "../drawings/vmlDrawing" + page.data + ".vml");
        // The drawing holds a shape for the second object only. Its place fits the frame with id
        // 6: 36 points are 457200 EMU, and 216 points are 2743200, which is 6 * 457200. The shape
        // type says that it has no stroke, and the shape adds nothing to that.
        AddPart(deck, "ppt/drawings/vmlDrawing" + page.data + ".vml",
                "application/vnd.openxmlformats-officedocument.vmlDrawing",
                Drawing("<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"" + page.data +
                        "\"/></o:shapelayout><v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" "
                        "o:spt=\"75\" o:preferrelative=\"t\" path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" "
                        "stroked=\"f\"><v:path o:extrusionok=\"f\" gradientshapeok=\"t\" "
                        "o:connecttype=\"rect\"/><o:lock v:ext=\"edit\" aspectratio=\"t\"/></v:shapetype>"
                        "<v:shape id=\"" +
                        spid +
                        "\" type=\"#_x0000_t75\" style=\"position:absolute;left:36pt;top:216pt;width:72pt;"
                        "height:36pt\"><v:imagedata o:relid=\"rId1\" o:title=\"\"/></v:shape>"));
        AddRelationship(deck, "ppt/drawings/vmlDrawing" + page.data + ".vml", "rId1", "image",
                        "../media/preview.png");
    }
    // The object's data and the preview are added once, after the loop, and related from each of
    // the three pages and from their drawings.
    AddPart(deck, "ppt/embeddings/oleObject1.bin", "application/vnd.openxmlformats-officedocument.oleObject",
            std::string("\1\0 an object", 12));
    AddPart(deck, "ppt/media/preview.png", "image/png", PngOf(0xFF4F81BD));
    const std::string file = dir.File("objects-everywhere.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/real-objects-everywhere.pptx", deck);
    const std::string kept = dir.File("kept");
    const SaveFidelityRun result = RunRoundTrip(file, dir, kept);
    EXPECT_EQ(result.status, 0) << result.report;
    // The twins the save made for the objects without one draw no line.
    std::vector<Entry> saved;
    ASSERT_TRUE(OOXMLTest::ReadZip(kept + "/saved.pptx", saved)) << result.report;
    // The drawings are found by the start and end of their names, as a save numbers them itself. A
    // stroke switched on in any of them would draw a frame around an object whose preview says it
    // has no line, and the next save would read that frame as part of the object.
    for (const std::string& drawing : EntriesOf(saved, "ppt/drawings/vmlDrawing", ".vml"))
        EXPECT_EQ(EntryData(saved, drawing).find("stroked=\"t\""), std::string::npos)
            << drawing << "\n"
            << EntryData(saved, drawing);
}

// Placements as real decks write them, on every kind of page: rotations of
// any step (below and above 256 degrees, which single precision holds to
// within a step) with flips, places and sizes beyond 2^24 EMU (a poster's
// page), a group whose child frame is that large, and non-visual properties
// with their extensions; a second save writes the same.
TEST(SaveFidelity, PlacementsOnEveryPageComeBackAsRead)
{
    TempDir dir;
    std::vector<Entry> deck = OOXMLTest::MinimalPresentation(1, 1);
    WithNotesAndHandoutMasters(deck);
    // The extension repeats the shape's id as a value, so each shape has a note of its own, and
    // one that landed on another shape would be seen. It belongs to the non-visual properties,
    // which have to open up for it.
    const auto shape = [](int id, const std::string& xfrm) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Placed " +
               std::to_string(id - 1) +
               "\"/><p:cNvSpPr/><p:nvPr userDrawn=\"1\"><p:extLst><p:ext "
               "uri=\"{0A1B2C3D-0000-4000-8000-000000000081}\"><x:note xmlns:x=\"urn:example:note\" v=\"" +
               std::to_string(id) + "\"/></p:ext></p:extLst></p:nvPr></p:nvSpPr><p:spPr>" + xfrm +
               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"4F81BD\"/>"
               "</a:solidFill></p:spPr></p:sp>";
    };
    // Angles count 60000 to the degree. From 256 degrees on, single precision steps by about 1.8
    // of these units, so 19999999 (333.3 degrees) and 21599999 need care. 16777217 is 2^24 + 1,
    // the first whole number that single precision cannot hold. The shape in the group fills its
    // child frame exactly: 17000001, 0 and 36000001 by 18000001.
    const std::string shapes =
        shape(50, "<a:xfrm rot=\"1234567\"><a:off x=\"457200\" y=\"457200\"/><a:ext cx=\"914400\" "
                  "cy=\"457200\"/></a:xfrm>") +
        shape(51,
              "<a:xfrm rot=\"19999999\" flipH=\"1\"><a:off x=\"1371600\" y=\"457200\"/><a:ext cx=\"914400\" "
              "cy=\"457200\"/></a:xfrm>") +
        shape(52, "<a:xfrm rot=\"21599999\" flipV=\"1\"><a:off x=\"2286000\" y=\"457200\"/><a:ext "
                  "cx=\"914400\" cy=\"457200\"/></a:xfrm>") +
        shape(53, "<a:xfrm rot=\"16777217\"><a:off x=\"17000001\" y=\"-16777217\"/><a:ext cx=\"33333333\" "
                  "cy=\"16777219\"/></a:xfrm>") +
        shape(54, "<a:xfrm flipH=\"1\"><a:off x=\"20000001\" y=\"457200\"/><a:ext cx=\"17777777\" "
                  "cy=\"457200\"/></a:xfrm>") +
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"55\" name=\"Group 54\"/><p:cNvGrpSpPr/><p:nvPr userDrawn=\"1\"/>"
        "</p:nvGrpSpPr><p:grpSpPr><a:xfrm rot=\"7654321\"><a:off x=\"457200\" y=\"1828800\"/><a:ext "
        "cx=\"1828800\" cy=\"914400\"/><a:chOff x=\"17000001\" y=\"0\"/><a:chExt cx=\"36000001\" "
        "cy=\"18000001\"/></a:xfrm></p:grpSpPr>" +
        shape(56, "<a:xfrm rot=\"60001\"><a:off x=\"17000001\" y=\"0\"/><a:ext cx=\"36000001\" "
                  "cy=\"18000001\"/></a:xfrm>") +
        "</p:grpSp>";
    // The five kinds of page get the same shapes with the same ids, which need to be unique only
    // within a page. A page whose reader or writer handles places in its own way therefore shows
    // as a difference on that page alone.
    for (const char* page : kEveryPage)
        AddShapes(deck, page, shapes);
    const std::string file = dir.File("placements.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(file, deck));
    if (const char* keep = std::getenv("QEL_FORMATS_FIXTURE_DIR"))
        OOXMLTest::WriteZip(std::string(keep) + "/real-placements.pptx", deck);
    const SaveFidelityRun result = RunRoundTrip(file, dir);
    EXPECT_EQ(result.status, 0) << result.report;
}
} // namespace

#endif

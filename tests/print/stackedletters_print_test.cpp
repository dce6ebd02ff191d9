// Word art's stacked letters printed: a deck with a text box of each
// stacking kind (wordArtVert, wordArtVertRtl) and a table cell of the first
// is printed to PDF through deck-render, as a user prints a file, and the
// place of every printed letter is read back with pdftotext: each letter
// below the one before at the same x, the next line to the right (or to the
// left).
#include "tests/print/printtestsupport.h"
#include "tests/support/fixturedecks.h"
#include "tests/support/textpatterns.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace PrintTest;

#ifdef QEL_DECK_RENDER

namespace {

// A printed letter: its text and the centre of its box, in points.
struct PrintedLetter
{
    std::string text;
    double x = 0;
    double y = 0;
};

// The words of the page as pdftotext places them (each stacked letter is a
// word of its own).
std::vector<PrintedLetter> PrintedLetters(const std::string& pdf)
{
    const std::string html = Run("pdftotext -f 1 -l 1 -bbox '" + pdf + "' -");
    const std::string word =
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>";
    std::vector<PrintedLetter> letters;
    for (const QelTest::PatternMatch& m : QelTest::FindAllMatches(html, word))
        letters.push_back(
            {m[5], (std::stod(m[1]) + std::stod(m[3])) / 2, (std::stod(m[2]) + std::stod(m[4])) / 2});
    return letters;
}

std::string StackedRun(const std::string& text)
{
    return "<a:p><a:r><a:rPr lang=\"en-GB\" sz=\"2000\"><a:solidFill><a:srgbClr "
           "val=\"000000\"/></a:solidFill>"
           "<a:latin typeface=\"DejaVu Sans\"/></a:rPr><a:t>" +
           text + "</a:t></a:r></a:p>";
}

// A text box of the vertical kind at x (EMU), 2 by 3 inches, its two lines
// of letters.
std::string StackedBox(int id, long long x, const std::string& vert, const std::string& first,
                       const std::string& second)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"Stacked\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" +
           std::to_string(x) +
           "\" y=\"914400\"/><a:ext cx=\"1828800\" cy=\"2743200\"/></a:xfrm><a:prstGeom prst=\"rect\">"
           "<a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr vert=\"" +
           vert + "\"/><a:lstStyle/>" + StackedRun(first) + StackedRun(second) + "</p:txBody></p:sp>";
}

void WriteStackedDeck(const std::string& path)
{
    std::vector<OOXMLTest::Entry> entries = OOXMLTest::MinimalPresentation(1, 0);
    const std::string table =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" "
        "name=\"Table\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"6400800\" y=\"914400\"/><a:ext cx=\"1828800\" "
        "cy=\"2743200\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/"
        "><a:tblGrid><a:gridCol "
        "w=\"1828800\"/></a:tblGrid><a:tr h=\"2743200\"><a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" +
        StackedRun("LMNO") + StackedRun("PR") +
        "</a:txBody><a:tcPr vert=\"wordArtVert\"/></a:tc></a:tr></a:tbl></a:graphicData></a:graphic>"
        "</p:graphicFrame>";
    for (OOXMLTest::Entry& e : entries)
        if (e.name == "ppt/slides/slide1.xml")
            e.data = OOXMLTest::SlideOfShapes(StackedBox(2, 914400, "wordArtVert", "ABCD", "EF") +
                                              StackedBox(3, 3657600, "wordArtVertRtl", "GHIK", "UV") + table);
    ASSERT_TRUE(OOXMLTest::WriteZip(path, entries));
}

} // namespace

TEST(StackedLettersPrinted, EachLetterBelowTheOneBeforeAndTheNextLineBeside)
{
    const std::string folder = TempFolder();
    WriteStackedDeck(folder + "/stacked.pptx");
    const std::string pdf = folder + "/stacked.pdf";
    const std::string command = "'" QEL_DECK_RENDER "' '" + folder + "/stacked.pptx' --pdf '" + pdf +
                                "' </dev/null 2>'" + folder + "/stderr'";
    ASSERT_EQ(std::system(command.c_str()), 0) << PrintTest::Run("cat '" + folder + "/stderr'");
    KeepPdf(pdf, "stacked-letters");
    std::map<std::string, PrintedLetter> at;
    for (const PrintedLetter& letter : PrintedLetters(pdf))
        at[letter.text] = letter;
    // Every letter printed once, as a word of its own.
    ASSERT_EQ(at.size(), 18u) << PdfText(pdf, 1);

    struct Lines
    {
        const char* name;
        std::string first, second;
        bool rightward;
    };
    const Lines boxes[] = {
        {"wordArtVert", "ABCD", "EF", true},
        {"wordArtVertRtl", "GHIK", "UV", false},
        {"cell", "LMNO", "PR", true},
    };
    for (const Lines& box : boxes) {
        SCOPED_TRACE(box.name);
        for (const std::string& line : {box.first, box.second})
            for (size_t i = 1; i < line.size(); ++i) {
                const PrintedLetter& above = at[line.substr(i - 1, 1)];
                const PrintedLetter& letter = at[line.substr(i, 1)];
                EXPECT_NEAR(letter.x, above.x, 0.75) << letter.text;
                // The upright cells of 20 point letters: 23 points apart.
                EXPECT_NEAR(letter.y - above.y, 23.3, 1.5) << letter.text;
            }
        // The lines start together; the second a line's pitch (24 points)
        // to the right or to the left of the first.
        const PrintedLetter& first = at[box.first.substr(0, 1)];
        const PrintedLetter& second = at[box.second.substr(0, 1)];
        EXPECT_NEAR(second.y, first.y, 1.0);
        EXPECT_NEAR(box.rightward ? second.x - first.x : first.x - second.x, 24.0, 3.0);
    }
}

#endif

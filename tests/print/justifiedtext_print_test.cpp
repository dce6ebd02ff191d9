// A justified paragraph printed: a deck whose text box holds a justified
// paragraph of numbers, quotes, hyphens and punctuation is printed to PDF
// through deck-render, as a user prints a file, and the PDF's text is read
// back with pdftotext: the words come out whole and in order, so the PDF can
// be searched and its text copied, and the lines still end together at the
// right edge of the box.
#include "tests/print/printtestsupport.h"
#include "tests/support/fixturedecks.h"
#include "tests/support/textpatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace PrintTest;

#ifdef QEL_DECK_RENDER

namespace {

const char* const kParagraph =
    "Around 300BC, the Greek mathematician Euclid\xE2\x80\x99s 465 propositions were gathered in a set of 13 "
    "books. The subject had to be developed. Indeed it was. Thanks to Ki-Yung Ahn, Barry Anderson, and "
    "many more.";

// A slide with a text box 4 inches wide at an inch from the left, its
// paragraph justified in 18 point DejaVu Sans.
void WriteJustifiedDeck(const std::string& path)
{
    std::vector<OOXMLTest::Entry> entries = OOXMLTest::MinimalPresentation(1, 0);
    const std::string box =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Justified\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
        "<p:spPr><a:xfrm><a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"3657600\" cy=\"3657600\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr wrap=\"square\" "
        "lIns=\"0\" rIns=\"0\" anchor=\"t\"/><a:lstStyle/><a:p><a:pPr algn=\"just\"/><a:r><a:rPr "
        "lang=\"en-GB\" sz=\"1800\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill><a:latin "
        "typeface=\"DejaVu Sans\"/></a:rPr><a:t>" +
        std::string(kParagraph) + "</a:t></a:r></a:p></p:txBody></p:sp>";
    for (OOXMLTest::Entry& e : entries)
        if (e.name == "ppt/slides/slide1.xml") e.data = OOXMLTest::SlideOfShapes(box);
    ASSERT_TRUE(OOXMLTest::WriteZip(path, entries));
}

// A printed word: its text and its box's left and right edges, in points.
struct PrintedWord
{
    std::string text;
    double left = 0;
    double right = 0;
    double y = 0;
};

std::vector<PrintedWord> PrintedWords(const std::string& pdf)
{
    const std::string html = Run("pdftotext -f 1 -l 1 -bbox '" + pdf + "' -");
    const std::string word =
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>";
    std::vector<PrintedWord> words;
    for (const QelTest::PatternMatch& m : QelTest::FindAllMatches(html, word))
        words.push_back({m[5], std::stod(m[1]), std::stod(m[3]), std::stod(m[4])});
    return words;
}

} // namespace

TEST(JustifiedTextPrinted, WordsStayWholeAndLinesEndAtTheBoxsEdge)
{
    const std::string folder = TempFolder();
    WriteJustifiedDeck(folder + "/justified.pptx");
    const std::string pdf = folder + "/justified.pdf";
    const std::string command = "'" QEL_DECK_RENDER "' '" + folder + "/justified.pptx' --pdf '" + pdf +
                                "' </dev/null 2>'" + folder + "/stderr'";
    ASSERT_EQ(std::system(command.c_str()), 0) << PrintTest::Run("cat '" + folder + "/stderr'");
    KeepPdf(pdf, "justified-text");
    // The text as typed: every word whole (no "3 0 0BC ,", "Ki -Yung").
    std::string text = PdfText(pdf, 1);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    EXPECT_EQ(text, kParagraph);

    // Lines by their baselines: every line but the last ends at the box's
    // right edge (5 inches: 360 points), the last ends short of it.
    std::map<long, double> lineEnds;
    for (const PrintedWord& word : PrintedWords(pdf)) {
        double& end = lineEnds[std::lround(word.y)];
        end = std::max(end, word.right);
    }
    ASSERT_GT(lineEnds.size(), 3u);
    const double last = lineEnds.rbegin()->second;
    lineEnds.erase(std::prev(lineEnds.end()));
    for (const auto& [y, end] : lineEnds)
        EXPECT_NEAR(end, 360.0, 1.5) << "the line at " << y;
    EXPECT_LT(last, 340.0);
}

#endif

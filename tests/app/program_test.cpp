// The program itself, run as a user runs it (without a display), and its
// command-line requests acted on in this process: the same start, request
// and end as a run of the program, without starting the sanitizer-built
// program again for each case once a run of it shows the road.
#include "apptestsupport.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/image.h"
#include "tests/support/fixturedecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace ProgramTest {

struct Outcome
{
    int status = -1;
    std::string output;
    // The frame library's record of the line, as start-up left it.
    CQelFrameCommandLineInfo frame;
};

// The viewer run with the arguments; `environment` adds NAME=VALUE settings.
Outcome RunProgram(const std::string& config, const std::string& arguments,
                   const std::string& environment = "")
{
    const std::string command = "env " + environment + " QEL_HEADLESS=1 XDG_CONFIG_HOME='" + config +
                                "' XDG_STATE_HOME='" + config + "/state' '" QEL_VIEWER_PROGRAM "' " +
                                arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.output.append(buffer, n);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// The standard output of a command.
std::string Capture(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

class Program : public SettingsFiles
{};

// The program's start, request and end in this process (without a display),
// with what it wrote on standard error and its exit status.
Outcome RunInProcess(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"pellimore-viewer"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    Outcome outcome;
    testing::internal::CaptureStderr();
    {
        CZorViewerApp app;
        app.SetCommandLine(int(argv.size()), argv.data());
        // Printing and writing pictures end the program: no message loop.
        EXPECT_EQ(app.InitInstance(), 0);
        outcome.frame = app.GetFrameCommandLineInfo();
        outcome.status = app.ExitInstance();
    }
    outcome.output = testing::internal::GetCapturedStderr();
    return outcome;
}

class ProgramRequests : public SettingsFiles
{};

// A JPEG of width x height pixels of coloured noise: it compresses as badly
// as a photograph, so that a PDF holding its pixels once per page is plainly
// larger than one holding the file once.
std::string NoisyJpeg(int width, int height)
{
    Qel::Gdiplus::Bitmap bitmap(width, height);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            bitmap.SetPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    CLSID jpeg{};
    std::vector<BYTE> bytes;
    if (!Qel::Gdiplus::FindEncoderByMimeType(u"image/jpeg", &jpeg) ||
        bitmap.Save(bytes, &jpeg) != Qel::Gdiplus::Status::Ok)
        return {};
    return std::string(bytes.begin(), bytes.end());
}

// A copy of a sample whose master's background is the picture (a JPEG),
// stretched over the slide or tiled.
bool WriteDeckWithPictureBackground(const std::string& sample, const std::string& jpeg,
                                    const std::string& target, bool tiled = false)
{
    std::vector<OOXMLTest::Entry> entries;
    if (jpeg.empty() || !OOXMLTest::ReadZip(sample, entries)) return false;
    const std::string fill = tiled ? "<a:tile tx=\"0\" ty=\"0\" sx=\"100000\" sy=\"100000\" flip=\"none\" "
                                     "algn=\"tl\"/>"
                                   : "<a:stretch><a:fillRect/></a:stretch>";
    bool master = false;
    for (OOXMLTest::Entry& entry : entries) {
        std::string& data = entry.data;
        if (entry.name == "ppt/slideMasters/slideMaster1.xml") {
            const size_t start = data.find("<p:bg>"), end = data.find("</p:bg>");
            if (start == std::string::npos || end == std::string::npos) return false;
            data.replace(
                start, end + 7 - start,
                "<p:bg><p:bgPr><a:blipFill dpi=\"0\" rotWithShape=\"1\"><a:blip r:embed=\"rIdPicture\"/>"
                "<a:srcRect/>" +
                    fill + "</a:blipFill><a:effectLst/></p:bgPr></p:bg>");
            master = true;
        } else if (entry.name == "ppt/slideMasters/_rels/slideMaster1.xml.rels") {
            data.insert(data.rfind("</Relationships>"),
                        "<Relationship Id=\"rIdPicture\" Type=\"http://schemas.openxmlformats.org/"
                        "officeDocument/2006/relationships/image\" Target=\"../media/background.jpeg\"/>");
        } else if (entry.name == "[Content_Types].xml" &&
                   data.find("Extension=\"jpeg\"") == std::string::npos) {
            data.insert(data.find("<Default "), "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>");
        }
    }
    entries.push_back({"ppt/media/background.jpeg", jpeg});
    return master && OOXMLTest::WriteZip(target, entries);
}

TEST_F(Program, HelpPrintsTheUsage)
{
    const auto outcome = RunProgram(folder, "--help");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(outcome.output.rfind("usage: pellimore-viewer", 0), 0u) << outcome.output;

    const auto wrong = RunProgram(folder, "--bogus");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.output.find("unknown option --bogus"), std::string::npos) << wrong.output;
}

TEST_F(Program, StartsAndShutsDownWithoutADocument)
{
    // Without a display and without a file nothing can be shown: the
    // program says so and fails, and still starts and ends whole.
    const auto outcome = RunProgram(folder, "");
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("no display"), std::string::npos) << outcome.output;
    // The settings were written on the way out.
    EXPECT_NE(ReadText(folder + "/pellimore-viewer/registry").find("OptionEditUndoCount"), std::string::npos)
        << outcome.output;

    // A damaged settings file: a warning, the program still runs, the file
    // stays as it was.
    const std::string damaged = "[Software\\Brimvale\\PellimoreViewer\\Program]\nnot a value\n";
    WriteText(folder + "/pellimore-viewer/registry", damaged);
    const auto again = RunProgram(folder, "");
    EXPECT_EQ(again.status, 1) << again.output;
    EXPECT_NE(again.output.find("warning"), std::string::npos) << again.output;
    EXPECT_EQ(ReadText(folder + "/pellimore-viewer/registry"), damaged);
}

TEST_F(Program, WithoutADisplayItPrintsButShowsNothing)
{
    const auto shown = RunProgram(folder, "'" QEL_SAMPLES_DIR "/welcome.pptx'");
    EXPECT_EQ(shown.status, 1) << shown.output;
    EXPECT_NE(shown.output.find("no display"), std::string::npos) << shown.output;

    // Print options before the file keep the PDF road (a colour mode); the
    // pages hold the slides' words.
    const std::string grey = folder + "/grey.pdf";
    const auto greyPrint = RunProgram(folder, "/pdf -c2 '" QEL_SAMPLES_DIR "/welcome.pptx' '" + grey + "'");
    EXPECT_EQ(greyPrint.status, 0) << greyPrint.output;
    EXPECT_NE(Capture("pdfinfo '" + grey + "' 2>&1").find("Pages:           6\n"), std::string::npos);
    const std::string words = Capture("pdftotext '" + grey + "' - 2>&1");
    EXPECT_NE(words.find("Welcome to Pellimore Viewer"), std::string::npos) << words;
    EXPECT_NE(words.find("Thank you"), std::string::npos) << words;
}

TEST_F(ProgramRequests, WithoutADisplayNothingToShowIsAFailureThatSaysSo)
{
    // Whatever asks to show something (nothing, a show, the open dialog, the
    // frame library's server switches, a switch nobody knows) fails with the
    // same words; the unknown switch is named, the known ones are not.
    struct Case
    {
        std::vector<std::string> arguments;
        const char* named; // null: no switch named
    };
    const Case cases[] = {
        {{}, nullptr},
        {{"/Embedding"}, nullptr},
        {{"/Register"}, nullptr},
        {{"-AutoPlay"}, nullptr},
        {{"/l", "-AutoPlay"}, nullptr},
        {{"/pt"}, nullptr},
        {{"/frobnicate"}, "unknown switch /frobnicate\n"},
        {{"-x", "/y"}, "unknown switch -x\n"},
        {{"-x", QEL_SAMPLES_DIR "/welcome.pptx"}, "unknown switch -x\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.arguments)
            line += a + " ";
        SCOPED_TRACE(line);
        const auto outcome = RunInProcess(c.arguments);
        EXPECT_EQ(outcome.status, 1) << outcome.output;
        EXPECT_NE(outcome.output.find("no display: presentations can only be printed"), std::string::npos)
            << outcome.output;
        EXPECT_EQ(outcome.output.find("unknown switch") != std::string::npos, c.named != nullptr)
            << outcome.output;
        if (c.named) {
            EXPECT_NE(outcome.output.find(c.named), std::string::npos) << outcome.output;
        }
    }
}

TEST_F(ProgramRequests, EveryKindOfPrintAndItsFailures)
{
    // Every kind of print writes its pages with the slides' words: handouts
    // (six to a page, three with note lines), notes pages and the outline.
    struct Kind
    {
        const char* option;
        const char* pages;
    } kinds[] = {{"-p+6", "Pages:           1\n"},
                 {"-pn+3", "Pages:           2\n"},
                 {"-n", "Pages:           6\n"},
                 {"-m", "Pages:"}};
    for (const Kind& kind : kinds) {
        const std::string out = folder + "/kind" + std::string(kind.option + 1) + ".pdf";
        const auto printed = RunInProcess({"/pdf", kind.option, QEL_SAMPLES_DIR "/welcome.pptx", out});
        EXPECT_EQ(printed.status, 0) << kind.option << ": " << printed.output;
        EXPECT_NE(Capture("pdfinfo '" + out + "' 2>&1").find(kind.pages), std::string::npos) << kind.option;
        EXPECT_NE(Capture("pdftotext '" + out + "' - 2>&1").find("Welcome to Pellimore Viewer"),
                  std::string::npos)
            << kind.option;
    }
    // Without the PDF file to write nothing is printed.
    const auto noOutput = RunInProcess({"/pdf", QEL_SAMPLES_DIR "/welcome.pptx"});
    EXPECT_EQ(noOutput.status, 1) << noOutput.output;
    EXPECT_NE(noOutput.output.find("/pdf needs the PDF file"), std::string::npos) << noOutput.output;
}

TEST_F(ProgramRequests, ASlideWithLinksThatLeadNowherePrintsWhole)
{
    // Runs, a shape's click and table cells whose links name a missing
    // slide, a part that is no slide, unknown ids and a missing sound: the
    // slide prints every word it holds.
    const std::string deck = folder + "/links.pptx";
    ASSERT_TRUE(OOXMLTest::WriteZip(deck, OOXMLTest::DeckWithLinksThatLeadNowhere()));
    const std::string out = folder + "/links.pdf";
    const auto printed = RunInProcess({"/pdf", deck, out});
    EXPECT_EQ(printed.status, 0) << printed.output;
    const std::string words = Capture("pdftotext -f 1 -l 1 '" + out + "' - 2>&1");
    for (const char* const* word = OOXMLTest::kLinksThatLeadNowhereWords; *word; ++word)
        EXPECT_NE(words.find(*word), std::string::npos) << *word << "\n" << words;
}

TEST_F(ProgramRequests, StartUpFillsTheFrameRecordOfTheCommandLine)
{
    // Start-up reads the process's arguments into the frame library's
    // record: the print options are the program's own and leave the PDF
    // mode alone, the file and the PDF file are taken; the program still
    // does what its own request says (the PDF is written).
    const std::string deck = QEL_SAMPLES_DIR "/welcome.pptx";
    const std::string out = folder + "/record.pdf";
    const auto printed = RunInProcess({"/pdf", "-p+6", "-c2", deck, out});
    EXPECT_EQ(printed.status, 0) << printed.output;
    EXPECT_TRUE(std::filesystem::exists(out));
    const CQelFrameCommandLineInfo& info = printed.frame;
    EXPECT_EQ(info.mode, 10);
    EXPECT_EQ(info.flags, 1u);
    EXPECT_EQ(info.file, QelUtf8ToUtf16(deck));
    EXPECT_EQ(info.output, QelUtf8ToUtf16(out));

    // Each start-up reads its own line: "--print" is the print switch.
    const auto plain = RunInProcess({"--print", "--", folder + "/none.pptx"});
    EXPECT_EQ(plain.status, 1) << plain.output;
    EXPECT_EQ(plain.frame.mode, 2);
    EXPECT_EQ(plain.frame.flags, 0u);
    EXPECT_EQ(plain.frame.file, QelUtf8ToUtf16(folder + "/none.pptx"));
    EXPECT_TRUE(plain.frame.output.empty());
}

#ifdef QEL_DECK_RENDER_PROGRAM
// A grey map (a PGM file) read into its size and bytes; empty when it cannot
// be read.
struct GreyMap
{
    int width = 0, height = 0;
    std::string pixels;
    int At(int x, int y) const { return int(BYTE(pixels[size_t(y) * size_t(width) + size_t(x)])); }
};

GreyMap ReadGreyMap(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    GreyMap map;
    std::string magic;
    int top = 0;
    if (!(in >> magic >> map.width >> map.height >> top) || magic != "P5" || map.width <= 0 ||
        map.height <= 0)
        return {};
    in.get();
    map.pixels.resize(size_t(map.width) * size_t(map.height));
    if (!in.read(map.pixels.data(), std::streamsize(map.pixels.size()))) return {};
    return map;
}

// The page's size in points, from pdfinfo.
std::pair<double, double> PageSize(const std::string& pdf, int page)
{
    const std::string info = Capture("pdfinfo -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                     " '" + pdf + "' 2>/dev/null");
    const size_t at = info.find(" size:");
    double width = 0, height = 0;
    if (at != std::string::npos) std::sscanf(info.c_str() + at + 6, "%lf x %lf", &width, &height);
    return {width, height};
}

// The texts of a PDF's pages (pdftotext ends each with a form feed).
std::vector<std::string> PageTexts(const std::string& pdf)
{
    const std::string raw = Capture("pdftotext -enc UTF-8 '" + pdf + "' - 2>/dev/null");
    std::vector<std::string> pages;
    size_t from = 0;
    for (size_t end = raw.find('\f'); end != std::string::npos; end = raw.find('\f', from)) {
        std::string text;
        for (const char c : raw.substr(from, end - from))
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') text += c;
        pages.push_back(text);
        from = end + 1;
    }
    return pages;
}

// A copy of a deck that keeps its first `keep` slides in the presentation's
// slide list (the rest of its parts stay, unlisted).
bool WriteFirstSlides(const std::string& deck, int keep, const std::string& target)
{
    std::vector<OOXMLTest::Entry> entries;
    if (!OOXMLTest::ReadZip(deck, entries)) return false;
    for (OOXMLTest::Entry& entry : entries) {
        if (entry.name != "ppt/presentation.xml") continue;
        size_t at = 0;
        for (int i = 0; i < keep && at != std::string::npos; ++i) {
            at = entry.data.find("<p:sldId ", at);
            if (at != std::string::npos) at = entry.data.find("/>", at);
        }
        if (at == std::string::npos) return OOXMLTest::WriteZip(target, entries);
        at += 2;
        const size_t end = entry.data.find("</p:sldIdLst>", at);
        if (end == std::string::npos) return false;
        entry.data.erase(at, end - at);
    }
    return OOXMLTest::WriteZip(target, entries);
}

// The viewer's /pdf and the renderer's --pdf draw the same pages of every
// sample and test deck, and of decks whose master's background is a JPEG
// (stretched over the slide and tiled): the viewer prints the slides at their
// size, centred on its paper, the renderer on paper of the slide's size. The
// part of each slide the paper shows is compared at 20 dots per inch, pages
// matched by their words (the viewer's print leaves hidden slides out, and
// the paper may cut words off).
TEST_F(ProgramRequests, ThePdfRoadAndTheRendererDrawTheSamePages)
{
    std::vector<std::string> decks;
    for (const char* sample : {"welcome", "animations", "deck48", "effects", "fidelity", "text", "themes"})
        decks.push_back(std::string(QEL_SAMPLES_DIR "/") + sample + ".pptx");
    for (const char* seed : {"fuzz/corpus/presentation_import/minimal.pptx",
                             "fuzz/corpus/presentation_import/rich.pptx", "fuzz/corpus/package/compat.pptx"})
        decks.push_back(std::string(QEL_SAMPLES_DIR "/../") + seed);
    const std::string odd = NoisyJpeg(807, 605);
    ASSERT_FALSE(odd.empty());
    ASSERT_TRUE(
        WriteDeckWithPictureBackground(QEL_SAMPLES_DIR "/welcome.pptx", odd, folder + "/stretched.pptx"));
    ASSERT_TRUE(WriteDeckWithPictureBackground(QEL_SAMPLES_DIR "/deck48.pptx", NoisyJpeg(37, 29),
                                               folder + "/tiled.pptx", true));
    decks.push_back(folder + "/stretched.pptx");
    decks.push_back(folder + "/tiled.pptx");
    int compared = 0;
    for (size_t d = 0; d < decks.size(); ++d) {
        const std::string deck = folder + "/deck" + std::to_string(d) + ".pptx";
        // Two slides of each, three of the picture backgrounds (the second
        // page draws the master's picture again).
        const int slides = d + 2 >= decks.size() ? 3 : 2;
        ASSERT_TRUE(WriteFirstSlides(decks[d], slides, deck)) << decks[d];
        const std::string viewer = folder + "/viewer" + std::to_string(d) + ".pdf",
                          rendered = folder + "/rendered" + std::to_string(d) + ".pdf";
        const auto printed = RunInProcess({"/pdf", deck, viewer});
        ASSERT_EQ(printed.status, 0) << decks[d] << ": " << printed.output;
        Capture("'" QEL_DECK_RENDER_PROGRAM "' '" + deck + "' --pdf '" + rendered + "' 2>&1");
        const std::vector<std::string> ours = PageTexts(viewer), theirs = PageTexts(rendered);
        ASSERT_FALSE(ours.empty()) << decks[d];
        ASSERT_GE(theirs.size(), ours.size()) << decks[d];
        size_t next = 0;
        for (size_t page = 0; page < ours.size(); ++page) {
            // The renderer's page of the same words (the first one left).
            size_t match = next;
            // Words the paper cuts off are missing from ours: its letters are
            // those of the renderer's page, in order, with some left out.
            const auto within = [](const std::string& part, const std::string& whole) {
                size_t at = 0;
                for (const char c : part) {
                    at = whole.find(c, at);
                    if (at == std::string::npos) return false;
                    ++at;
                }
                return part.size() * 2 >= whole.size();
            };
            while (match < theirs.size() && !within(ours[page], theirs[match]))
                ++match;
            ASSERT_LT(match, theirs.size()) << decks[d] << " page " << page + 1 << ": " << ours[page];
            next = match + 1;
            const auto paper = PageSize(viewer, int(page) + 1), slide = PageSize(rendered, int(match) + 1);
            ASSERT_GT(paper.first * slide.first, 0) << decks[d];
            // The part of the slide on the paper, in pixels at 20 dpi.
            const double k = 20.0 / 72.0;
            const double left = (paper.first - slide.first) / 2, top = (paper.second - slide.second) / 2;
            const int width = int((std::min(paper.first, slide.first)) * k) - 2,
                      height = int((std::min(paper.second, slide.second)) * k) - 2;
            auto area = [&](const std::string& pdf, int number, double x, double y, const std::string& name) {
                Capture("pdftoppm -r 20 -gray -f " + std::to_string(number) + " -l " +
                        std::to_string(number) + " -x " + std::to_string(int(std::lround(x * k)) + 1) +
                        " -y " + std::to_string(int(std::lround(y * k)) + 1) + " -W " +
                        std::to_string(width) + " -H " + std::to_string(height) + " -singlefile '" + pdf +
                        "' '" + folder + "/" + name + "'");
                return ReadGreyMap(folder + "/" + name + ".pgm");
            };
            const GreyMap a = area(viewer, int(page) + 1, std::max(left, 0.0), std::max(top, 0.0), "ours");
            const GreyMap b =
                area(rendered, int(match) + 1, std::max(-left, 0.0), std::max(-top, 0.0), "theirs");
            ASSERT_EQ(a.pixels.size(), b.pixels.size()) << decks[d];
            ASSERT_GT(a.pixels.size(), 1000u) << decks[d];
            // Pixels of the one page far from the other's and from both
            // their neighbours (a page may stand half a pixel apart).
            int differing = 0;
            for (int y = 1; y + 1 < a.height; ++y)
                for (int x = 1; x + 1 < a.width; ++x) {
                    int nearest = 255;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            nearest = std::min(nearest, std::abs(a.At(x, y) - b.At(x + dx, y + dy)));
                    differing += nearest > 40;
                }
            EXPECT_LT(differing, a.width * a.height / 100)
                << decks[d] << " page " << page + 1 << " against the renderer's page " << match + 1;
            ++compared;
        }
    }
    EXPECT_GT(compared, 15);
}
#endif

// Notes pages and handouts of a deck of 48 slides over a picture
// background tiled from a small photograph hold the picture once: the PDF
// is no larger than a few times the deck.
TEST_F(ProgramRequests, PrintsOfManyPagesHoldTheirBackgroundOnce)
{
    const std::string deck = folder + "/tiled48.pptx";
    ASSERT_TRUE(
        WriteDeckWithPictureBackground(QEL_SAMPLES_DIR "/deck48.pptx", NoisyJpeg(96, 72), deck, true));
    const auto deckBytes = std::filesystem::file_size(deck);
    struct Kind
    {
        const char* option;
        const char* pages;
    } kinds[] = {{"-n", "Pages:           48\n"}, {"-p+6", "Pages:           8\n"}};
    for (const Kind& kind : kinds) {
        const std::string pdf = folder + "/tiled" + std::string(kind.option + 1) + ".pdf";
        const auto printed = RunInProcess({"/pdf", kind.option, deck, pdf});
        ASSERT_EQ(printed.status, 0) << printed.output;
        EXPECT_NE(Capture("pdfinfo '" + pdf + "' 2>&1").find(kind.pages), std::string::npos) << kind.option;
        EXPECT_LE(std::filesystem::file_size(pdf), 3 * deckBytes) << kind.option;
    }
}

// A copy of a sample whose master shows the picture (a JPEG) as a picture
// shape on every slide.
bool WriteDeckWithPictureOnEverySlide(const std::string& sample, const std::string& jpeg,
                                      const std::string& target)
{
    std::vector<OOXMLTest::Entry> entries;
    if (jpeg.empty() || !OOXMLTest::ReadZip(sample, entries)) return false;
    bool master = false;
    for (OOXMLTest::Entry& entry : entries) {
        std::string& data = entry.data;
        if (entry.name == "ppt/slideMasters/slideMaster1.xml") {
            const size_t tree = data.find("</p:grpSpPr>");
            if (tree == std::string::npos) return false;
            data.insert(tree + 12,
                        "<p:pic><p:nvPicPr><p:cNvPr id=\"99\" name=\"Photo\"/><p:cNvPicPr/><p:nvPr "
                        "userDrawn=\"1\"/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rIdPicture\"/><a:stretch>"
                        "<a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"457200\" "
                        "y=\"3657600\"/><a:ext cx=\"2743200\" cy=\"2057400\"/></a:xfrm><a:prstGeom "
                        "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>");
            master = true;
        } else if (entry.name == "ppt/slideMasters/_rels/slideMaster1.xml.rels") {
            data.insert(data.rfind("</Relationships>"),
                        "<Relationship Id=\"rIdPicture\" Type=\"http://schemas.openxmlformats.org/"
                        "officeDocument/2006/relationships/image\" Target=\"../media/photo.jpeg\"/>");
        } else if (entry.name == "[Content_Types].xml" &&
                   data.find("Extension=\"jpeg\"") == std::string::npos) {
            data.insert(data.find("<Default "), "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>");
        }
    }
    entries.push_back({"ppt/media/photo.jpeg", jpeg});
    return master && OOXMLTest::WriteZip(target, entries);
}

// Grey and black-and-white prints of a photograph on every page hold one
// grey JPEG of it, made once: they are no larger than the colour print,
// whose PDF holds the photograph's own file once.
TEST_F(ProgramRequests, GreyPrintsHoldEachPictureOnceAsAJpeg)
{
    const std::string deck = folder + "/photo48.pptx";
    ASSERT_TRUE(WriteDeckWithPictureOnEverySlide(QEL_SAMPLES_DIR "/deck48.pptx", NoisyJpeg(480, 360), deck));
    std::uintmax_t colour = 0;
    for (const char* mode : {"-c1", "-c2", "-c3"}) {
        const std::string pdf = folder + "/photo" + std::string(mode + 1) + ".pdf";
        const auto printed = RunInProcess({"/pdf", mode, deck, pdf});
        ASSERT_EQ(printed.status, 0) << mode << ": " << printed.output;
        const std::uintmax_t size = std::filesystem::file_size(pdf);
        if (colour == 0) colour = size;
        EXPECT_LE(size, colour + colour / 10) << mode << " against colour " << colour;
        // The photograph's pictures: one object, a JPEG, however many pages.
        std::istringstream list(Capture("pdfimages -list '" + pdf + "' 2>&1"));
        std::set<std::string> objects;
        std::string line;
        while (std::getline(list, line)) {
            std::istringstream fields(line);
            std::string page, num, type, width, height, color, comp, bpc, enc, interp, object;
            fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >>
                object;
            if (width == "480" && height == "360") {
                EXPECT_EQ(enc, "jpeg") << mode << ": " << line;
                objects.insert(object);
            }
        }
        EXPECT_EQ(objects.size(), 1u) << mode;
    }
}

// A metafile picture (the preview of the sample's embedded object, on its
// fourth slide) printed in grey or black and white stays vectors with grey
// colours: the PDF holds no picture for it, and its page shows no colour.
TEST_F(ProgramRequests, GreyPrintsKeepMetafilesAsVectors)
{
    for (const char* mode : {"-c2", "-c3"}) {
        const std::string pdf = folder + "/fidelity" + std::string(mode + 1) + ".pdf";
        const auto printed = RunInProcess({"/pdf", mode, QEL_SAMPLES_DIR "/fidelity.pptx", pdf});
        ASSERT_EQ(printed.status, 0) << mode << ": " << printed.output;
        const std::string images = Capture("pdfimages -f 4 -l 4 -list '" + pdf + "' 2>&1");
        EXPECT_EQ(images.find(" image "), std::string::npos) << mode << ":\n" << images;
        // The page as 8-bit RGB pixels (a binary PPM): every pixel grey.
        const std::string ppm = Capture("pdftoppm -f 4 -l 4 -r 40 '" + pdf + "' 2>/dev/null");
        std::istringstream in(ppm);
        std::string magic;
        int width = 0, height = 0, depth = 0;
        in >> magic >> width >> height >> depth;
        in.get();
        ASSERT_EQ(magic, "P6") << mode;
        ASSERT_GT(width, 0);
        ASSERT_GT(height, 0);
        const size_t offset = size_t(in.tellg());
        ASSERT_EQ(ppm.size(), offset + size_t(width) * size_t(height) * 3) << mode;
        size_t coloured = 0;
        for (size_t i = offset; i + 2 < ppm.size(); i += 3)
            coloured += ppm[i] != ppm[i + 1] || ppm[i] != ppm[i + 2];
        EXPECT_EQ(coloured, 0u) << mode;
    }
}

// The pixels of a page of a PDF as 8-bit RGB (pdftoppm's binary PPM), and
// how many of them are not grey; -1 when the page cannot be rendered.
long ColouredPixels(const std::string& pdf, int page, const std::string& keepAs = "")
{
    const std::string pages = " -f " + std::to_string(page) + " -l " + std::to_string(page);
    if (const char* keep = std::getenv("QEL_PRINT_PNG_DIR"); keep && !keepAs.empty())
        Capture("pdftoppm" + pages + " -r 72 -png '" + pdf + "' '" + std::string(keep) + "/" + keepAs +
                "' 2>&1");
    const std::string ppm = Capture("pdftoppm" + pages + " -r 40 '" + pdf + "' 2>/dev/null");
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    in >> magic >> width >> height >> depth;
    in.get();
    if (magic != "P6" || width <= 0 || height <= 0 || !in) return -1;
    const size_t offset = size_t(in.tellg());
    if (ppm.size() != offset + size_t(width) * size_t(height) * 3) return -1;
    long coloured = 0;
    for (size_t i = offset; i + 2 < ppm.size(); i += 3)
        coloured += ppm[i] != ppm[i + 1] || ppm[i] != ppm[i + 2];
    return coloured;
}

// An SVG picture printed in grey or black and white stays vectors with its
// colours converted wherever the SVG sets them: presentation attributes,
// style attributes, a style sheet, gradient stops and the current colour,
// written as names, #rgb, #rrggbb, rgb() and rgba(). The PDF holds no picture
// for it and its page shows no colour; printed in colour it does.
TEST_F(ProgramRequests, GreyPrintsKeepSvgPicturesAsVectors)
{
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"160\" height=\"110\" viewBox=\"0 0 160 110\">"
        "<style>.b { fill: rgb(0, 160, 40); stroke: #00F }\n#d{fill:#c0c}</style>"
        "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" "
        "style=\"stop-color:#FFCC00\"/></linearGradient><filter id=\"f\"><feFlood flood-color=\"lime\"/>"
        "</filter></defs><rect width=\"160\" height=\"110\" fill=\"#fff\"/>"
        "<rect x=\"5\" y=\"5\" width=\"70\" height=\"45\" fill=\"url(#g) blue\"/>"
        "<circle class=\"b\" cx=\"115\" cy=\"28\" r=\"20\" stroke-width=\"4\"/>"
        "<path d=\"M5 60h70v45h-70z\" style=\"fill: rgba(200, 0, 200, 0.8); stroke: ORANGE\" "
        "stroke-width=\"3\"/><g color=\"#3a7\"><rect x=\"85\" y=\"60\" width=\"30\" height=\"45\" "
        "fill=\"currentColor\"/></g><rect id=\"d\" x=\"120\" y=\"60\" width=\"35\" height=\"45\"/></svg>";
    const std::string slide =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<p:sld "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>"
        "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>"
        "<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"Drawing\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
        "<p:blipFill><a:blip r:embed=\"rId4\"><a:extLst><a:ext "
        "uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\"><asvg:svgBlip "
        "xmlns:asvg=\"http://schemas.microsoft.com/office/drawing/2016/SVG/main\" r:embed=\"rId4\"/>"
        "</a:ext></a:extLst></a:blip><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>"
        "<a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"7315200\" cy=\"5029200\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic></p:spTree></p:cSld></p:sld>";
    std::vector<OOXMLTest::Entry> entries = OOXMLTest::MinimalPresentation(1, 0);
    for (OOXMLTest::Entry& entry : entries) {
        if (entry.name == "ppt/slides/slide1.xml") entry.data = slide;
        if (entry.name == "ppt/slides/_rels/slide1.xml.rels")
            entry.data.insert(entry.data.rfind("</Relationships>"),
                              "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/"
                              "officeDocument/2006/relationships/image\" Target=\"../media/image2.svg\"/>");
        if (entry.name == "[Content_Types].xml")
            entry.data.insert(entry.data.find("<Default "),
                              "<Default Extension=\"svg\" ContentType=\"image/svg+xml\"/>");
    }
    entries.push_back({"ppt/media/image2.svg", svg});
    const std::string deck = folder + "/drawing.pptx";
    ASSERT_TRUE(OOXMLTest::WriteZip(deck, entries));
    for (const char* mode : {"", "-c2", "-c3"}) {
        const std::string name = std::string("drawing") + (*mode ? mode + 1 : "colour");
        const std::string pdf = folder + "/" + name + ".pdf";
        std::vector<std::string> arguments{"/pdf", deck, pdf};
        if (*mode) arguments.insert(arguments.begin() + 1, mode);
        const auto printed = RunInProcess(arguments);
        ASSERT_EQ(printed.status, 0) << mode << ": " << printed.output;
        const std::string images = Capture("pdfimages -list '" + pdf + "' 2>&1");
        EXPECT_EQ(images.find(" image "), std::string::npos) << mode << ":\n" << images;
        const long coloured = ColouredPixels(pdf, 1, "printed-" + name);
        if (*mode)
            EXPECT_EQ(coloured, 0) << mode;
        else
            EXPECT_GT(coloured, 1000) << "the drawing's colours";
    }
}

// A print that cannot be done says why on standard error, naming what is
// wrong (the presentation, or the PDF file that cannot be written), writes
// nothing and ends with status 1.
TEST_F(ProgramRequests, APrintThatCannotBeDoneSaysWhy)
{
    const std::string text = folder + "/notes.pptx", empty = folder + "/empty.pptx",
                      emptyFolder = folder + "/deck";
    WriteText(text, "These are not slides.\n");
    WriteText(empty, "");
    std::filesystem::create_directories(emptyFolder);
    const std::string welcome = QEL_SAMPLES_DIR "/welcome.pptx";
    // A deck without slides (its master's prompts are no slide).
    const std::string noSlides = folder + "/noslides.pptx";
    ASSERT_TRUE(OOXMLTest::WriteDeckWithoutSlides(welcome, noSlides));
    struct Case
    {
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {{"/pdf", text, folder + "/text.pdf"}, text},
        {{"/pdf", noSlides, folder + "/noslides.pdf"},
         noSlides + " cannot be printed: the presentation has no slides"},
        {{"/pdf", "-c2", "-m", noSlides, folder + "/noslides.pdf"},
         noSlides + " cannot be printed: the presentation has no slides"},
        {{"/images", noSlides, folder + "/pictures/deck.png"},
         "no pictures were written from " + noSlides + ": the presentation has no slides"},
        {{"/pdf", empty, folder + "/empty.pdf"}, empty},
        {{"/pdf", folder + "/none.pptx", folder + "/none.pdf"},
         folder + "/none.pptx cannot be printed: there is no such file"},
        {{"--print", folder + "/none.pptx"}, folder + "/none.pptx cannot be printed: there is no such file"},
        {{"/pdf", "-p+6", emptyFolder, folder + "/folder.pdf"},
         emptyFolder + " is a folder, not a presentation"},
        {{"/pdf", welcome, folder + "/missing/out.pdf"},
         "the PDF file " + folder + "/missing/out.pdf cannot be written: there is no folder " + folder +
             "/missing"},
        {{"/pdf", welcome, emptyFolder},
         "the PDF file " + emptyFolder + " cannot be written: it is a folder"},
        // A plain file where the folder belongs, and a folder that takes no
        // new files (the system's own reason follows).
        {{"/pdf", welcome, text + "/out.pdf"},
         "the PDF file " + text + "/out.pdf cannot be written: " + text + " is not a folder"},
        {{"/images", welcome, text + "/deck.png"},
         "the folder " + text + "/deck cannot be made: " + text + " is not a folder"},
        {{"/pdf", welcome, "/proc/out.pdf"}, "the PDF file /proc/out.pdf cannot be written: "},
    };
    for (const Case& c : cases) {
        const auto failed = RunInProcess(c.arguments);
        EXPECT_EQ(failed.status, 1) << c.arguments[1] << ": " << failed.output;
        EXPECT_EQ(failed.output.find("could not be written"), std::string::npos) << failed.output;
        // Messages are printed as they are, without a message box's wrapping.
        EXPECT_EQ(failed.output.find("message box"), std::string::npos) << failed.output;
        EXPECT_NE(failed.output.find(c.said), std::string::npos) << failed.output;
    }
    // The not-presentations say what they are not.
    const auto notSlides = RunInProcess({"/pdf", text, folder + "/text.pdf"});
    EXPECT_NE(notSlides.output.find("could not be printed"), std::string::npos) << notSlides.output;
    for (const char* written :
         {"/text.pdf", "/empty.pdf", "/none.pdf", "/folder.pdf", "/missing", "/noslides.pdf", "/pictures"})
        EXPECT_FALSE(std::filesystem::exists(folder + written)) << written;
    EXPECT_TRUE(std::filesystem::is_empty(emptyFolder));
}

// Printing into a PDF file, from the viewer and from the renderer, loads
// neither the print system's library nor the network library, nor the SVG
// and TIFF libraries for a deck without such pictures, nor the compound-file
// and libxml2 libraries for a package (the dynamic loader names every file it
// loads), and still writes the pages; the renderer loads no GTK at all.
TEST_F(Program, PrintingIntoAFileLoadsNoPrintSystemNorNetworkLibrary)
{
    // The loader's lines of the program's own process (the first process it
    // speaks for): a sanitizer may start a symbolizer of its own, whose
    // libraries are not the program's.
    const auto ownLines = [](const std::string& output) {
        // The process a loader line speaks for: the number before its colon.
        const auto processOf = [](const std::string& line) {
            const size_t start = line.find_first_not_of(" \t");
            const size_t colon = line.find(':');
            if (start == std::string::npos || colon == std::string::npos || colon == start ||
                line.find_first_not_of("0123456789", start) != colon)
                return std::string();
            return line.substr(start, colon - start);
        };
        std::istringstream lines(output);
        std::string line, own, kept;
        while (std::getline(lines, line)) {
            const std::string process = processOf(line);
            if (own.empty()) own = process;
            if (process.empty() || process == own) kept += line + '\n';
        }
        return kept;
    };
    const auto loadedNone = [&](const std::string& output, const std::string& what,
                                std::initializer_list<const char*> libraries) {
        const std::string own = ownLines(output);
        for (const char* library : libraries)
            EXPECT_EQ(own.find(library), std::string::npos) << what << " loaded " << library;
    };
    const std::string pdf = folder + "/viewer.pdf";
    const auto traced =
        RunProgram(folder, "/pdf '" QEL_SAMPLES_DIR "/welcome.pptx' '" + pdf + "'", "LD_DEBUG=files");
    EXPECT_EQ(traced.status, 0);
    EXPECT_NE(Capture("pdfinfo '" + pdf + "' 2>&1").find("Pages:           6\n"), std::string::npos);
    EXPECT_NE(traced.output.find("libcairo"), std::string::npos) << "the loader named no files";
    loadedNone(traced.output, "the viewer's /pdf",
               {"libcups.so", "libcurl.so", "librsvg", "libtiff", "libgsf", "libxml2", "libicuuc"});
#ifdef QEL_DECK_RENDER_PROGRAM
    const std::string rendered = folder + "/rendered.pdf";
    const std::string output = Capture("env LD_DEBUG=files '" QEL_DECK_RENDER_PROGRAM "' '" QEL_SAMPLES_DIR
                                       "/welcome.pptx' --pdf '" +
                                       rendered + "' 2>&1");
    EXPECT_NE(Capture("pdfinfo '" + rendered + "' 2>&1").find("Pages:           6\n"), std::string::npos)
        << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
    // The renderer has no windows: it loads no window system either.
    loadedNone(output, "deck-render --pdf",
               {"libcups.so", "libcurl.so", "librsvg", "libtiff", "libgsf", "libxml2", "libicuuc",
                "libgtk-3.so", "libgdk-3.so", "libatk-1.0.so"});
#endif
}

// The pixels of a picture file, re-encoded without the file's own settings
// (compression, resolution): the bitmap rows after the 54-byte header.
std::vector<BYTE> PicturePixels(const std::string& path, UINT* width = nullptr)
{
    std::unique_ptr<Qel::Gdiplus::Image> image(Qel::Gdiplus::Image::FromFile(path.c_str()));
    if (!image) return {};
    if (width) *width = image->GetWidth();
    CLSID bmp{};
    std::vector<BYTE> bytes;
    if (!Qel::Gdiplus::FindEncoderByMimeType(u"image/bmp", &bmp) ||
        image->Save(bytes, &bmp) != Qel::Gdiplus::Status::Ok || bytes.size() < 54)
        return {};
    return std::vector<BYTE>(bytes.begin() + 54, bytes.end());
}

TEST_F(Program, WritesTheSlidesAsPicturesWithoutADisplay)
{
    const std::string target = folder + "/pictures/deck.png";
    std::filesystem::create_directories(folder + "/pictures");
    const auto exported = RunProgram(folder, "/images '" QEL_SAMPLES_DIR "/welcome.pptx' '" + target + "'");
    EXPECT_EQ(exported.status, 0) << exported.output;
    EXPECT_NE(exported.output.find("slide 6 of 6"), std::string::npos) << exported.output;
#ifdef QEL_DECK_RENDER_PROGRAM
    // The same pixels as the renderer's pictures of the same size (800 x 600
    // for the 4:3 slides: its scale gives 799 x 599 plus a pixel).
    const std::string rendered = folder + "/rendered";
    Capture("'" QEL_DECK_RENDER_PROGRAM "' '" QEL_SAMPLES_DIR "/welcome.pptx' --png '" + rendered +
            "' --scale 0.83229166 2>&1");
    for (int slide = 1; slide <= 6; ++slide) {
        char name[32];
        std::snprintf(name, sizeof name, "/slide-%03d.png", slide);
        UINT width = 0;
        const std::vector<BYTE> ours =
            PicturePixels(folder + "/pictures/deck/Slide" + std::to_string(slide) + ".png", &width);
        EXPECT_EQ(width, 800u) << slide;
        ASSERT_FALSE(ours.empty()) << slide;
        EXPECT_TRUE(ours == PicturePixels(rendered + name)) << "slide " << slide;
    }
#endif
    // What it says names the folder the pictures went to.
    EXPECT_NE(exported.output.find("6 slides written to " + folder + "/pictures/deck\n"), std::string::npos)
        << exported.output;
}

// A copy of the sample deck "text" in which each entry named has the part
// between the first occurrence of the start text and the end text after it
// (both included) replaced.
struct DeckChange
{
    std::string entry, from, to, with;
};

std::string ChangedTextDeck(const std::string& folder, const std::string& name,
                            const std::vector<DeckChange>& changes)
{
    std::vector<OOXMLTest::Entry> entries;
    if (!OOXMLTest::ReadZip(QEL_SAMPLES_DIR "/text.pptx", entries)) return {};
    for (const DeckChange& change : changes)
        for (OOXMLTest::Entry& e : entries) {
            if (e.name != change.entry) continue;
            const size_t at = e.data.find(change.from);
            const size_t end = at == std::string::npos ? at : e.data.find(change.to, at);
            if (end == std::string::npos) return {};
            e.data.replace(at, end + change.to.size() - at, change.with);
        }
    const std::string path = folder + "/" + name + ".pptx";
    return OOXMLTest::WriteZip(path, entries) ? path : std::string();
}

// The box of the pixels of a picture file darker than the slides' light
// background within a rectangle; right < left when there are none.
struct InkBounds
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

InkBounds InkOf(const std::string& path, int left, int top, int right, int bottom)
{
    InkBounds ink;
    std::unique_ptr<Qel::Gdiplus::Image> image(Qel::Gdiplus::Image::FromFile(path.c_str()));
    auto* bitmap = dynamic_cast<Qel::Gdiplus::Bitmap*>(image.get());
    if (!bitmap) return ink;
    for (int y = top; y < std::min<int>(bottom, int(bitmap->GetHeight())); ++y)
        for (int x = left; x < std::min<int>(right, int(bitmap->GetWidth())); ++x) {
            Qel::Gdiplus::ARGB c = 0;
            bitmap->GetPixel(x, y, &c);
            // (A picture's edge may hold transparent pixels.)
            if ((c >> 24) < 0x80 || ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) >= 3 * 128) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

// Slides written as pictures show text as their bodies lay it out: a title
// whose body names no rotation takes its layout's (drawn across, taller than
// wide), and a body that fits its shape to its text and overflows shrinks
// until it fits.
TEST_F(ProgramRequests, PicturesShowInheritedTextRotationAndShrunkBodies)
{
    const std::string many = [] {
        std::string paragraphs;
        for (int i = 1; i <= 14; ++i)
            paragraphs += "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>Paragraph number " + std::to_string(i) +
                          " of a long body</a:t></a:r></a:p>";
        return paragraphs;
    }();
    const std::string deck = ChangedTextDeck(
        folder, "changed",
        {{"ppt/slideLayouts/slideLayout1.xml", "<a:bodyPr anchor=\"b\"/>", "/>",
          "<a:bodyPr anchor=\"b\" rot=\"5400000\"/>"},
         {"ppt/slides/slide2.xml",
          "<a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" dirty=\"0\"></a:rPr><a:t>Level one",
          "</p:txBody>", "<a:bodyPr><a:spAutoFit/></a:bodyPr><a:lstStyle/>" + many + "</p:txBody>"}});
    ASSERT_FALSE(deck.empty());
    std::filesystem::create_directories(folder + "/pictures");
    const auto exported = RunInProcess({"/images", "-i640", deck, folder + "/pictures/deck.png"});
    ASSERT_EQ(exported.status, 0) << exported.output;
    // The 16:9 slides are 640 by 360 pixels (a mark in the top right
    // corner); the title of slide 1 stands across the middle of its frame,
    // the subtitle under it.
    const InkBounds title = InkOf(folder + "/pictures/deck/Slide1.png", 0, 0, 600, 190);
    ASSERT_GE(title.right, title.left);
    EXPECT_GT(title.bottom - title.top, 2 * (title.right - title.left));
    // Every paragraph of slide 2 stays on the slide: its last rows are empty.
    const InkBounds body = InkOf(folder + "/pictures/deck/Slide2.png", 0, 60, 640, 360);
    ASSERT_GE(body.right, body.left);
    EXPECT_LT(body.bottom, 340);
}

TEST_F(ProgramRequests, PicturesAtAnotherSizeOfOneSlideAndTheirFailures)
{
    std::filesystem::create_directories(folder + "/pictures");
    // JPEG at another size.
    const auto jpeg =
        RunInProcess({"/images", "-i1024", QEL_SAMPLES_DIR "/welcome.pptx", folder + "/pictures/big.JPG"});
    EXPECT_EQ(jpeg.status, 0) << jpeg.output;
    UINT width = 0;
    EXPECT_FALSE(PicturePixels(folder + "/pictures/big/Slide2.JPG", &width).empty());
    EXPECT_EQ(width, 1024u);

    // Failures say so and write nothing: no target, a kind no encoder writes,
    // a width that is not offered.
    struct Case
    {
        std::vector<std::string> arguments;
        const char* said;
    } failures[] = {
        {{"/images", QEL_SAMPLES_DIR "/welcome.pptx"}, "/images needs"},
        {{"/images", QEL_SAMPLES_DIR "/welcome.pptx", folder + "/pictures/other.xyz"},
         "no pictures were written"},
        {{"/images", "-i999", QEL_SAMPLES_DIR "/welcome.pptx", folder + "/pictures/deck.png"}, "-i takes"},
        // The folder of the pictures cannot be made: the reason is said.
        {{"/images", QEL_SAMPLES_DIR "/welcome.pptx", folder + "/missing/deck.png"},
         "the folder %/missing/deck cannot be made: there is no folder %/missing"},
        {{"/images", QEL_SAMPLES_DIR "/welcome.pptx", folder + "/pictures/taken.png"},
         "the folder %/pictures/taken cannot be made: a file of that name is there"},
    };
    WriteText(folder + "/pictures/taken", "in the way\n");
    for (const Case& c : failures) {
        std::string said = c.said;
        for (size_t at = said.find('%'); at != std::string::npos; at = said.find('%', at + folder.size()))
            said.replace(at, 1, folder);
        const auto failed = RunInProcess(c.arguments);
        EXPECT_EQ(failed.status, 1) << c.arguments.back();
        EXPECT_NE(failed.output.find(said), std::string::npos) << failed.output;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/pictures/other"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/pictures/deck"));

    // A deck of one slide gets its folder like any other, and the message
    // says so in the singular.
    const std::string single = folder + "/single.pptx";
    ASSERT_TRUE(OOXMLTest::WriteZip(single, OOXMLTest::MinimalPresentation(1)));
    const auto one = RunInProcess({"/images", single, folder + "/pictures/single.jpg"});
    EXPECT_EQ(one.status, 0) << one.output;
    EXPECT_NE(one.output.find("1 slide written to " + folder + "/pictures/single\n"), std::string::npos)
        << one.output;
    EXPECT_FALSE(PicturePixels(folder + "/pictures/single/Slide1.jpg").empty());
    EXPECT_FALSE(std::filesystem::exists(folder + "/pictures/single.jpg"));
}

// A part of a deck that cannot be read: the message names the file and the
// slide that was left out, and the rest prints.
TEST_F(ProgramRequests, TheDamageMessageNamesTheFileAndTheSlide)
{
    std::vector<OOXMLTest::Entry> entries = OOXMLTest::MinimalPresentation(3);
    for (OOXMLTest::Entry& entry : entries)
        if (entry.name == "ppt/slides/slide2.xml") entry.data = "<p:sld xmlns:p=\"broken";
    const std::string deck = folder + "/damaged.pptx";
    ASSERT_TRUE(OOXMLTest::WriteZip(deck, entries));
    const auto printed = RunInProcess({"/pdf", deck, folder + "/damaged.pdf"});
    EXPECT_NE(printed.output.find("Some parts of " + deck +
                                  " could not be read and were left out, among them "
                                  "slide 2."),
              std::string::npos)
        << printed.output;
}

// Words a print draws are words of the PDF, whatever way they are drawn:
// hollow text (outlined glyphs, no fill) and characters outside the Basic
// Multilingual Plane (surrogate pairs) are found as their characters.
TEST_F(ProgramRequests, PrintedWordsAreTextOfThePdfHollowFilledOrBeyondTheBasicPlane)
{
    const auto run = [](const std::string& text, const std::string& properties) {
        return "<a:r><a:rPr lang=\"en-GB\" sz=\"4000\" b=\"1\">" + properties +
               "<a:latin typeface=\"DejaVu Serif\"/><a:ea typeface=\"Noto Sans CJK JP\"/></a:rPr><a:t>" +
               text + "</a:t></a:r>";
    };
    const std::string hollow =
        "<a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"C00000\"/></a:solidFill></a:ln><a:noFill/>";
    const std::string paragraphs = "<a:p>" + run("Hollowword", hollow) + "</a:p><a:p>" +
                                   run("Plainword", "") + "</a:p><a:p>" +
                                   // Ideographs of the second plane (U+20B9F, U+2000B, U+29E3D).
                                   run("x\xF0\xA0\xAE\x9F\xF0\xA0\x80\x8B\xF0\xA9\xB8\xBDy", "") +
                                   "</a:p><a:p>" + run("z\xF0\xA0\xAE\x9Fq", hollow) + "</a:p>";
    const std::string slide =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<p:sld "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>"
        "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>"
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Words\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
        "<p:spPr><a:xfrm><a:off x=\"457200\" y=\"457200\"/><a:ext cx=\"8229600\" cy=\"5486400\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody>"
        "<a:bodyPr wrap=\"square\"/><a:lstStyle/>" +
        paragraphs + "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
    std::vector<OOXMLTest::Entry> entries = OOXMLTest::MinimalPresentation(1, 0);
    for (OOXMLTest::Entry& entry : entries)
        if (entry.name == "ppt/slides/slide1.xml") entry.data = slide;
    const std::string deck = folder + "/words.pptx", pdf = folder + "/words.pdf";
    ASSERT_TRUE(OOXMLTest::WriteZip(deck, entries));
    const auto printed = RunInProcess({"/pdf", deck, pdf});
    ASSERT_EQ(printed.status, 0) << printed.output;
    if (const char* keep = std::getenv("QEL_PRINT_PNG_DIR")) {
        std::filesystem::copy_file(pdf, std::string(keep) + "/printed-words.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
        Capture("pdftoppm -r 72 -png '" + pdf + "' '" + std::string(keep) + "/printed-words' 2>&1");
    }
    // Without the blanks a reader puts between glyphs set apart.
    std::string text;
    for (const char c : Capture("pdftotext -enc UTF-8 '" + pdf + "' - 2>&1"))
        if (c != ' ') text += c;
    for (const char* words : {"Hollowword", "Plainword", "x\xF0\xA0\xAE\x9F\xF0\xA0\x80\x8B\xF0\xA9\xB8\xBDy",
                              "z\xF0\xA0\xAE\x9Fq"})
        EXPECT_NE(text.find(words), std::string::npos) << words << " missing from:\n" << text;
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << text; // no U+FFFD
    // Hollow words are written once: their text is not drawn a second time.
    EXPECT_EQ(text.find("Hollowword", text.find("Hollowword") + 1), std::string::npos) << text;
}

} // namespace ProgramTest

namespace ProgramTest {

std::string& DeckEntry(std::vector<OOXMLTest::Entry>& entries, const std::string& name)
{
    for (OOXMLTest::Entry& entry : entries)
        if (entry.name == name) return entry.data;
    entries.push_back({name, ""});
    return entries.back().data;
}

// The green of a pixel of a picture (0 when it cannot be read).
int GreenAt(const std::string& path, int x, int y)
{
    std::unique_ptr<Qel::Gdiplus::Image> image(Qel::Gdiplus::Image::FromFile(path.c_str()));
    auto* bitmap = dynamic_cast<Qel::Gdiplus::Bitmap*>(image.get());
    Qel::Gdiplus::ARGB colour = 0;
    if (!bitmap || bitmap->GetPixel(x, y, &colour) != Qel::Gdiplus::Status::Ok) return 0;
    return int((colour >> 8) & 0xFF);
}

// A deck's pictures show what other programs' files hold as the program
// draws them: highlighter ink (a stroke with an opacity) 70 per cent
// opaque, and a slide whose text names a bullet colour without a colour
// with its text.
TEST_F(ProgramRequests, PicturesShowHighlighterInkAndTextWithAnEmptyBulletColour)
{
    std::vector<OOXMLTest::Entry> deck;
    ASSERT_TRUE(OOXMLTest::ReadZip(QEL_SAMPLES_DIR "/welcome.pptx", deck));
    std::string& types = DeckEntry(deck, "[Content_Types].xml");
    types.replace(types.find("<Default Extension=\"xml\""), 0,
                  "<Default Extension=\"vml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>");
    std::string& rels = DeckEntry(deck, "ppt/slides/_rels/slide2.xml.rels");
    rels.replace(rels.find("</Relationships>"), 0,
                 "<Relationship Id=\"rId9\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing\" "
                 "Target=\"../drawings/vmlDrawing1.vml\"/>");
    // A red highlighter band across the slide's left edge, 40 points high.
    DeckEntry(deck, "ppt/drawings/vmlDrawing1.vml") =
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
        "<v:shape style=\"position:absolute;left:0;top:0;width:720pt;height:540pt\" coordorigin=\"0,0\" "
        "coordsize=\"720,540\" path=\"m0,520l40,520e\" strokecolor=\"red\" strokeweight=\"30pt\">"
        "<v:stroke opacity=\"21845f\"/></v:shape></xml>";
    std::string& first = DeckEntry(deck, "ppt/slides/slide1.xml");
    first.replace(first.find("<a:p><a:r>"), 10, "<a:p><a:pPr><a:buClr/></a:pPr><a:r>");
    const std::string source = folder + "/marked.pptx";
    ASSERT_TRUE(OOXMLTest::WriteZip(source, deck));

    std::filesystem::create_directories(folder + "/pictures");
    const auto plain =
        RunInProcess({"/images", QEL_SAMPLES_DIR "/welcome.pptx", folder + "/pictures/plain.png"});
    ASSERT_EQ(plain.status, 0) << plain.output;
    const auto marked = RunInProcess({"/images", source, folder + "/pictures/marked.png"});
    ASSERT_EQ(marked.status, 0) << marked.output;
    EXPECT_EQ(marked.output.find("damaged"), std::string::npos) << marked.output;

    // 800 x 600 pictures: the band's middle is at (22, 578).
    const int before = GreenAt(folder + "/pictures/plain/Slide2.png", 22, 578);
    const int inked = GreenAt(folder + "/pictures/marked/Slide2.png", 22, 578);
    ASSERT_GT(before, 100);
    EXPECT_NEAR(inked, before * 0.3, 12.0) << before;
    // The first slide is drawn with its text, as the sample's own.
    EXPECT_TRUE(PicturePixels(folder + "/pictures/marked/Slide1.png") ==
                PicturePixels(folder + "/pictures/plain/Slide1.png"));
}

} // namespace ProgramTest

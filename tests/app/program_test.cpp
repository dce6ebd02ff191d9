// The program itself, run as a user runs it (without a display), and its
// command-line requests acted on in this process: the same start, request
// and end as a run of the program, without starting the sanitizer-built
// program again for each case once a run of it shows the road.
#include "apptestsupport.h"
#include "platform/gdiplus/image.h"
#include "tests/support/fixturedecks.h"

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <vector>

namespace ProgramTest {

struct Outcome
{
    int status = -1;
    std::string output;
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
        outcome.status = app.ExitInstance();
    }
    outcome.output = testing::internal::GetCapturedStderr();
    return outcome;
}

class ProgramRequests : public SettingsFiles
{};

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
    const auto outcome = RunProgram(folder, "");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // The settings were written on the way out.
    EXPECT_NE(ReadText(folder + "/pellimore-viewer/registry").find("OptionEditUndoCount"), std::string::npos)
        << outcome.output;

    // A damaged settings file: a warning, the program still runs, the file
    // stays as it was.
    const std::string damaged = "[Software\\Brimvale\\PellimoreViewer\\Program]\nnot a value\n";
    WriteText(folder + "/pellimore-viewer/registry", damaged);
    const auto again = RunProgram(folder, "");
    EXPECT_EQ(again.status, 0) << again.output;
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
    // A print that cannot be done says so and ends with status 1.
    const auto unreadable = RunInProcess({"/pdf", "-p+6", folder, folder + "/none.pdf"});
    EXPECT_EQ(unreadable.status, 1) << unreadable.output;
    EXPECT_NE(unreadable.output.find("could not be printed"), std::string::npos) << unreadable.output;
    EXPECT_FALSE(std::filesystem::exists(folder + "/none.pdf"));

    // Without the PDF file to write nothing is printed.
    const auto noOutput = RunInProcess({"/pdf", QEL_SAMPLES_DIR "/welcome.pptx"});
    EXPECT_EQ(noOutput.status, 1) << noOutput.output;
    EXPECT_NE(noOutput.output.find("/pdf needs the PDF file"), std::string::npos) << noOutput.output;

    // A file that is missing: the message names it, the status says so.
    const auto missing = RunInProcess({"--print", folder + "/none.pptx"});
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_NE(missing.output.find(folder + "/none.pptx"), std::string::npos) << missing.output;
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
    };
    for (const Case& c : failures) {
        const auto failed = RunInProcess(c.arguments);
        EXPECT_EQ(failed.status, 1) << c.arguments.back();
        EXPECT_NE(failed.output.find(c.said), std::string::npos) << failed.output;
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

} // namespace ProgramTest

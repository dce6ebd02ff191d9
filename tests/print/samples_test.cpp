// The sample decks go through deck-render, the way a user prints a file to
// PDF: opened through the filter manager, printed through the printing
// layer. Each PDF must have one page per slide, pages of the slide's size and
// the slide's words on its page (samples/expected.txt, written with the
// decks by scripts/make-samples.py).
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "tests/print/printtestsupport.h"

#include <sys/wait.h>

#include <map>

using namespace PrintTest;

#ifdef QEL_DECK_RENDER

namespace {

// What the lines of expected.txt say about one deck, gathered under its file name. Sizes are kept
// in points, the unit the PDF's pages are compared in.
struct Expected
{
    int slides = 0;
    double width = 0, height = 0; // points
    // Keyed by page number counting from 1, like the page loop of the test. A multimap, because
    // one page may list several texts.
    std::multimap<int, std::string> words;
};

// Each line holds tab-separated fields: the deck's file name, the kind of entry (slides, size or
// text), then its values. A file that cannot be opened gives an empty map, which the caller's
// check of the deck count catches.
std::map<std::string, Expected> ReadExpected()
{
    std::map<std::string, Expected> decks;
    std::ifstream in(QEL_SAMPLES_DIR "/expected.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        // getline yields no field after a trailing tab, so a "text" line with nothing behind its
        // last tab has three fields and adds no words.
        for (std::string s; std::getline(fields, s, '\t');)
            f.push_back(s);
        // Comes before the lookup below, so that blank or short lines neither index past the
        // fields nor create a deck.
        if (f.size() < 3) continue;
        // The deck is created by its first line and found again by later ones, so its lines may
        // come in any order.
        Expected& e = decks[f[0]];
        if (f[1] == "slides") e.slides = std::stoi(f[2]);
        if (f[1] == "size" && f.size() == 4) {
            // EMU to points: an inch is 914400 EMU or 72 points, so a point is 12700 EMU. A width
            // of 9144000 becomes 720 points.
            e.width = std::stod(f[2]) / 12700.0;
            e.height = std::stod(f[3]) / 12700.0;
        }
        // Exactly four fields are required, so the words themselves must not contain a tab.
        if (f[1] == "text" && f.size() == 4) e.words.emplace(std::stoi(f[2]), f[3]);
    }
    return decks;
}

struct Result
{
    // The exit status of the run; -1 means there was none, because the command did not end by
    // exiting.
    int status = -1;
    std::string errors;
};

// Runs deck-render with the arguments (each quoted) and standard input from
// /dev/null unless given.
Result DeckRender(const std::vector<std::string>& arguments, const std::string& input = "/dev/null")
{
    const std::string errors = TempFolder() + "/stderr";
    // The single quotes keep blanks in paths from splitting an argument in the shell; the
    // arguments must therefore hold no single quote of their own.
    std::string command = "'" QEL_DECK_RENDER "'";
    for (const std::string& a : arguments)
        command += " '" + a + "'";
    // Standard input is always redirected, so a run cannot wait for the terminal. Standard error
    // goes to a file because std::system hands back a status and no output.
    command += " <'" + input + "' 2>'" + errors + "'";
    Result result;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 5 arrives as
    // 1280 (5 * 256). The macros unpack it.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errors);
    std::ostringstream text;
    text << in.rdbuf();
    result.errors = text.str();
    return result;
}

// Binary mode keeps the zip's bytes as they are. A file that cannot be read gives an empty string,
// so callers check for that.
std::string ReadSampleBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

// Works in two passes: all decks are run first, because whether to skip or to check depends on all
// their statuses together.
TEST(SampleDecks, EveryDeckPrintsOnePagePerSlideWithItsWords)
{
    const std::map<std::string, Expected> decks = ReadExpected();
    // Without this count an unreadable or shortened expected.txt would leave the loops with little
    // or nothing to check, and the test would pass.
    ASSERT_EQ(decks.size(), 7u);
    const std::string folder = TempFolder();
    std::map<std::string, Result> runs;
    bool anyOpened = false;
    for (const auto& [name, expected] : decks) {
        runs[name] = DeckRender({QEL_SAMPLES_DIR "/" + name, "--pdf", folder + "/" + name + ".pdf"});
        // Status 5 is what deck-render gives for a deck it cannot open. A single deck with another
        // status, even a failing one, rules out the skip.
        anyOpened = anyOpened || runs[name].status != 5;
    }
    // Until the open road (package import, PresentationML and DrawingML
    // readers) is complete no deck opens; once one does, every one must.
    if (!anyOpened)
        GTEST_SKIP() << "opening presentations is not complete yet: deck-render says: "
                     << runs.begin()->second.errors;
    for (const auto& [name, expected] : decks) {
        SCOPED_TRACE(name);
        const std::string pdf = folder + "/" + name + ".pdf";
        const Result& run = runs[name];
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_EQ(PdfPages(pdf), expected.slides);
        const std::vector<std::pair<double, double>> sizes = PdfPageSizes(pdf, expected.slides);
        const std::vector<std::string> texts = PdfTexts(pdf);
        // The two counts guard the indexing by page below.
        ASSERT_EQ(sizes.size(), size_t(expected.slides));
        ASSERT_EQ(texts.size(), size_t(expected.slides));
        for (int page = 1; page <= expected.slides; ++page) {
            const auto [width, height] = sizes[size_t(page - 1)];
            EXPECT_NEAR(width, expected.width, 1.0) << "page " << page;
            EXPECT_NEAR(height, expected.height, 1.0) << "page " << page;
            const std::string& text = texts[size_t(page - 1)];
            // A page without listed words gives an empty range, and then just its size is checked.
            const auto [from, to] = expected.words.equal_range(page);
            for (auto it = from; it != to; ++it)
                EXPECT_NE(text.find(it->second), std::string::npos)
                    << "page " << page << " lacks \"" << it->second << "\"; it reads: " << text;
        }
    }
}

TEST(SampleDecks, DeckRenderDrawsPngsOfEverySlide)
{
    const std::string folder = TempFolder() + "/pictures";
    const Result run = DeckRender({QEL_SAMPLES_DIR "/themes.pptx", "--png", folder, "--scale", "0.25"});
    if (run.status == 5) GTEST_SKIP() << "opening presentations is not complete yet: " << run.errors;
    ASSERT_EQ(run.status, 0) << run.errors;
    for (int i = 1; i <= 4; ++i) {
        char name[32];
        // Numbers are padded to three digits, so the first slide is slide-001.png.
        std::snprintf(name, sizeof name, "/slide-%03d.png", i);
        EXPECT_TRUE(FileExists(folder + name)) << name;
    }
    // The deck has four slides; a fifth picture would mean the run drew one too many.
    EXPECT_FALSE(FileExists(folder + "/slide-005.png"));
}

TEST(SampleDecks, DeckRenderReportsErrorsWithTheirExitStatus)
{
    const std::string folder = TempFolder();
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    };
    {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before deck-render reads it.
        std::ofstream(folder + "/notes.txt") << "not a presentation\n";
    }
    // The statuses tell the failures apart: 1 for wrong arguments, 2 for a path that cannot be
    // read as a file, 3 for a file of another kind. The first case names an input that the test
    // never creates and still expects 1, not 2: the arguments are judged before the input is read.
    const Case cases[] = {
        {{"a.pptx", "--pdf", "x.pdf", "--png", "dir"}, 1, "usage"}, // one output only
        {{folder + "/missing.pptx", "--pdf", folder + "/x.pdf"}, 2, "cannot read"},
        {{folder, "--png", folder + "/x", "--scale", "0.5"}, 2, "not a file"},
        {{folder + "/notes.txt", "--pdf", folder + "/x.pdf"}, 3, "not a presentation"},
    };
    for (const Case& c : cases) {
        const Result run = DeckRender(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }
    // Two of the failing cases name this output; neither may leave a file behind.
    EXPECT_FALSE(FileExists(folder + "/x.pdf"));
}

TEST(SampleDecks, DeckRenderOpensWhatOtherReadersOpenAndTellsWhatItCannot)
{
    const std::string folder = TempFolder();
    const std::string sample = ReadSampleBytes(QEL_SAMPLES_DIR "/welcome.pptx");
    ASSERT_FALSE(sample.empty());
    // Bytes after the zip's end record (a trailing newline, padding) are
    // ignored as other readers ignore them.
    std::ofstream(folder + "/newline.pptx", std::ios::binary) << sample << "\n";
    // The string is written by its length, so all 300 zero bytes reach the file.
    std::ofstream(folder + "/padded.pptx", std::ios::binary) << sample << std::string(300, '\0');
    // A package cut short is damaged, not of another kind.
    std::ofstream(folder + "/cut.pptx", std::ios::binary) << sample.substr(0, sample.size() / 2);
    // A presentation without slides opens, and has nothing to print.
    {
        OOXML::COOXMLPackage package;
        ASSERT_EQ(package.OpenUtf8(QEL_SAMPLES_DIR "/welcome.pptx"), S_OK);
        OOXML::COOXMLPart* main = package.GetPartUtf8("/ppt/presentation.xml");
        ASSERT_NE(main, nullptr);
        OOXML::CSDObject* root = main->GetRootElement();
        ASSERT_NE(root, nullptr);
        // Taking the slide list out of the main part is enough to leave the deck without slides;
        // the slide parts themselves are not touched here. The change is saved under a new name,
        // so the sample stays as it was.
        OOXML::CSDObject* slides = root->GetFirstChild(OOXML::El::p_sldIdLst);
        ASSERT_NE(slides, nullptr);
        ASSERT_TRUE(root->RemoveChild(slides));
        main->MarkModified();
        ASSERT_EQ(package.SaveUtf8(folder + "/empty.pptx"), S_OK);
    }
    struct Case
    {
        const char* file;
        int status;
        const char* says;
    } cases[] = {
        {"newline.pptx", 0, "6 slides printed"},
        {"padded.pptx", 0, "6 slides printed"},
        {"cut.pptx", 5, "is damaged"},
        {"empty.pptx", 7, "has no slides"},
    };
    for (const Case& c : cases) {
        // Each case has a PDF of its own, so the check for the file below cannot see one left by
        // an earlier case.
        const std::string pdf = folder + "/" + c.file + ".pdf";
        const Result run = DeckRender({folder + "/" + c.file, "--pdf", pdf});
        EXPECT_EQ(run.status, c.status) << c.file << ": " << run.errors;
        // The success message is looked for in standard error too, as that is the stream
        // DeckRender captures.
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.file << ": " << run.errors;
        // The PDF must exist exactly when the run succeeds: the cut and the empty deck leave none.
        EXPECT_EQ(FileExists(pdf), c.status == 0) << c.file;
        if (c.status == 0) {
            EXPECT_EQ(PdfPages(pdf), 6) << c.file;
        }
    }
    // Drawn into pictures, the empty deck says the same.
    const Result pictures = DeckRender({folder + "/empty.pptx", "--png", folder + "/pictures"});
    EXPECT_EQ(pictures.status, 7) << pictures.errors;
}

// pdftotext's text of the whole file in the order it was drawn.
std::string SampleRawText(const std::string& pdf)
{
    return PrintTest::Run("pdftotext -raw -enc UTF-8 '" + pdf + "' -");
}

TEST(SampleDecks, NotesPagesPrintOnePerSlideWithTheSlideAndItsNotes)
{
    const std::string folder = TempFolder();
    struct Case
    {
        const char* deck;
        int pages;
        // A null entry means no words to look for; such a deck's first page must merely have some
        // text.
        const char* firstPageWords[2];
    } cases[] = {
        {"welcome.pptx", 6, {"Welcome to Pellimore Viewer", "Say hello"}},
        // Notes pages made for the run: the slides have none of their own.
        {"themes.pptx", 4, {nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck);
        const std::string pdf = folder + "/" + c.deck + ".notes.pdf";
        const Result run =
            DeckRender({QEL_SAMPLES_DIR "/" + std::string(c.deck), "--pdf", pdf, "--print", "notes"});
        if (run.status == 5) GTEST_SKIP() << "opening presentations is not complete yet: " << run.errors;
        ASSERT_EQ(run.status, 0) << run.errors;
        KeepPdf(pdf, (std::string("notes-") + c.deck).c_str());
        ASSERT_EQ(PdfPages(pdf), c.pages);
        double width = 0, height = 0;
        // Measures the last page, which stands for the others.
        PdfPageSize(pdf, c.pages, width, height);
        EXPECT_NEAR(width, 540, 1.0); // the notes page, 7.5 x 10 inches
        EXPECT_NEAR(height, 720, 1.0);
        const std::string text = PdfText(pdf, 1);
        EXPECT_FALSE(text.empty());
        for (const char* words : c.firstPageWords) {
            if (!words) continue;
            EXPECT_NE(text.find(words), std::string::npos) << text;
        }
    }
}

TEST(SampleDecks, TheOutlineListsNumbersTitlesAndBodyTextInOrder)
{
    const std::string folder = TempFolder();
    const std::string pdf = folder + "/welcome.outline.pdf";
    Result run = DeckRender({QEL_SAMPLES_DIR "/welcome.pptx", "--pdf", pdf, "--print", "outline"});
    if (run.status == 5) GTEST_SKIP() << "opening presentations is not complete yet: " << run.errors;
    ASSERT_EQ(run.status, 0) << run.errors;
    KeepPdf(pdf, "outline-welcome");
    ASSERT_EQ(PdfPages(pdf), 1);
    const std::string text = SampleRawText(pdf);
    const char* const lines[] = {"1 Welcome to Pellimore Viewer",
                                 "A sample presentation",
                                 "2 What it shows",
                                 "Slides with text and bullets",
                                 "Second-level points",
                                 "Third-level points",
                                 "Shapes, pictures and tables",
                                 "3 Shapes and effects",
                                 "4 Pictures",
                                 "5 A table",
                                 "6 Thank you",
                                 "Questions and answers"};
    // Each search starts behind the previous match, so a line that is present but too early counts
    // as missing. That is how the loop checks order as well as presence.
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = text.find(line, at);
        // Has to stop the test on a miss, since the next start is computed from the position
        // found.
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing or out of order in:\n" << text;
        at = found + std::strlen(line);
    }
    // Body paragraphs print the bullet the master's body style gives them;
    // the title slide's subtitle, whose layout turns bullets off, has none.
    EXPECT_NE(text.find("\u2022 Slides with text and bullets"), std::string::npos) << text;
    EXPECT_EQ(text.find("\u2022 A sample presentation"), std::string::npos) << text;
    // Deeper levels are indented: the layout keeps their blanks.
    const std::string layout = PrintTest::Run("pdftotext -layout -enc UTF-8 '" + pdf + "' -");
    const auto column = [&](const char* words) {
        const size_t found = layout.find(words);
        // Distance from the line break before the words. On the first line rfind gives npos, and
        // the unsigned subtraction wraps to found + 1, as if a break stood just before the text:
        // words at offset 2 get column 3, the same as words at 12 after a break at 9.
        return found == std::string::npos ? std::string::npos : found - layout.rfind('\n', found);
    };
    EXPECT_LT(column("Slides with text"), column("Second-level points"));
    EXPECT_LT(column("Second-level points"), column("Third-level points"));
    // Every slide's number has the program's slide symbol beside it.
    std::istringstream images(PrintTest::Run("pdfimages -list '" + pdf + "'"));
    int symbols = 0;
    for (std::string line; std::getline(images, line);) {
        std::istringstream fields(line);
        std::string page, number, type, width, height;
        fields >> page >> number >> type >> width >> height;
        // The table's heading lines fail these comparisons and add 0, as do images of another type
        // or size; a matching row adds 1.
        symbols += type == "image" && width == "24" && height == "17";
    }
    EXPECT_EQ(symbols, 6);

    // A long outline runs over two pages.
    const std::string longPdf = folder + "/deck48.outline.pdf";
    run = DeckRender({QEL_SAMPLES_DIR "/deck48.pptx", "--pdf", longPdf, "--print", "outline"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(PdfPages(longPdf), 2);
    // The last slide's number must land on the second page, so the overflow is carried on and not
    // cut off.
    EXPECT_NE(PdfText(longPdf, 2).find("48 "), std::string::npos);
    // An unknown kind of printout is a usage error, with the same status 1 as conflicting outputs.
    // Only the status is checked, since the PDF named here already exists from the first run.
    EXPECT_EQ(DeckRender({QEL_SAMPLES_DIR "/welcome.pptx", "--pdf", pdf, "--print", "handouts7"}).status, 1);
}

#endif

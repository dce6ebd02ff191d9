#include "app/commandline/commandline.h"
#include "platform/base/convert.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace CommandLineTest {

ZorViewRequest Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "pellimore-viewer");
    return ParseViewRequest(int(args.size()), args.data());
}

TEST(CommandLine, SlashArgumentsAreSwitchesOnlyWhenTheyNameNothing)
{
    // "/print" is a known word naming nothing; "/tmp" an existing folder and
    // "/home/me/deck.pptx" an absolute path are paths; after "--" "/l" is a
    // path too.
    const ZorViewRequest line =
        Parse({"/print", "/tmp", "/home/me/deck.pptx", "-s", "--", "-odd.pptx", "/l"});
    ASSERT_EQ(line.result, ZorViewRequest::Result::Run);
    EXPECT_EQ(line.mode, ZorRequestMode::Print);
    EXPECT_EQ(line.path, u"/tmp");
    EXPECT_EQ(line.output, u"/home/me/deck.pptx");
    const ZorViewRequest after = Parse({"--", "/l", "-n"});
    EXPECT_EQ(after.mode, ZorRequestMode::Open);
    EXPECT_EQ(after.path, u"/l");
    EXPECT_EQ(after.output, u"-n");
    EXPECT_EQ(after.printKind, 1);
    EXPECT_EQ(Parse({"a.pptx", "--help"}).result, ZorViewRequest::Result::Help);
    const ZorViewRequest unknown = Parse({"--show"});
    EXPECT_EQ(unknown.result, ZorViewRequest::Result::Usage);
    EXPECT_EQ(unknown.unknownSwitch, "--show");
    EXPECT_EQ(Parse({"--print", "a.pptx"}).mode, ZorRequestMode::Print);
    EXPECT_NE(ZorCommandLineUsage("pellimore-viewer").find("/print FILE"), std::string::npos);
}

// Every file named is kept, in order (the shell hands an expanded pattern as
// one argument per file); quotes go, switches between them stay switches.
TEST(CommandLine, EveryPathArgumentIsKeptInOrder)
{
    const ZorViewRequest line = Parse({"a.pptx", "-n", "\"b c.pptx\"", "/l", "/tmp"});
    EXPECT_EQ(line.mode, ZorRequestMode::AutoPlay);
    EXPECT_EQ(line.path, u"a.pptx");
    EXPECT_EQ(line.paths, (std::vector<std::u16string>{u"a.pptx", u"b c.pptx", u"/tmp"}));
    EXPECT_TRUE(Parse({"-s"}).paths.empty());
    EXPECT_NE(ZorCommandLineUsage("pellimore-viewer").find("[FILE...]"), std::string::npos);
}

TEST(CommandLine, ModesAndPrintSettings)
{
    using M = ZorRequestMode;
    struct Case
    {
        std::vector<const char*> args;
        ZorRequestMode mode;
        int kind, handout, colour;
        bool autoPlay;
    };
    const Case cases[] = {
        {{"a.pptx"}, M::Open, 1, 1, 1, false},
        {{"/print", "a.pptx"}, M::Print, 1, 1, 1, false},
        {{"/P", "a.pptx"}, M::Open, 1, 1, 1, false}, // upper-case P changes nothing
        {{"/pt"}, M::OpenDialog, 1, 1, 1, false},
        {{"/l", "-AutoPlay", "a.pptx"}, M::AutoPlay, 1, 1, 1, true},
        {{"/images", "a.pptx", "out.png"}, M::ExportImages, 1, 1, 1, false},
        {{"/print", "/o", "a.pptx"}, M::Open, 1, 1, 1, false}, // the last mode wins
        {{"-p+6"}, M::Open, 2, 5, 1, false},
        {{"-p+5"}, M::Open, 2, 1, 1, false},
        {{"-p6"}, M::Open, 1, 1, 1, false},
        {{"-pn+9"}, M::Open, 3, 6, 1, false},
        {{"-Pn+2"}, M::Open, 1, 1, 1, false}, // "P" then "n": no "+"
        {{"-n"}, M::Open, 4, 1, 1, false},
        {{"-m"}, M::Open, 5, 1, 1, false},
        {{"-p+2", "-s"}, M::Open, 1, 2, 1, false},
        {{"-c3"}, M::Open, 1, 1, 3, false},
        {{"-c7"}, M::Open, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        const ZorViewRequest r = Parse(c.args);
        EXPECT_EQ(r.result, ZorViewRequest::Result::Run) << c.args[0];
        EXPECT_EQ(r.mode, c.mode) << c.args[0];
        EXPECT_EQ(r.printKind, c.kind) << c.args[0];
        EXPECT_EQ(r.handoutCode, c.handout) << c.args[0];
        EXPECT_EQ(r.printModeCode, c.colour) << c.args[0];
        EXPECT_EQ(r.autoPlay, c.autoPlay) << c.args[0];
    }
}

TEST(CommandLine, TheFirstSwitchNobodyKnowsIsKept)
{
    // The program's switches and the frame library's ("/Embedding",
    // "-Register") are known, also where they change nothing ("-p6"); a
    // path is never a switch.
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"/x", "a.pptx"}, "/x"},
        {{"-x", "/y"}, "-x"},
        {{"/P"}, "/P"},
        {{"/Embedding"}, ""},
        {{"-Register", "/pdf"}, ""},
        {{"-p6", "-AutoPlay", "/l"}, ""},
        {{"--", "/x"}, ""},
        {{"/tmp"}, ""},
    };
    for (const auto& [args, ignored] : cases)
        EXPECT_EQ(Parse(args).ignoredSwitch, ignored) << args[0];
}

TEST(CommandLine, PdfPrintKeepsItsFileWhateverOptionsStandAround)
{
    // "/pdf" prints into its second path; the print options around it leave
    // the mode and the file alone.
    const ZorViewRequest pdf = Parse({"/pdf", "-p+6", "-n", "-c2", "-AutoPlay", "a.pptx", "out.pdf"});
    EXPECT_EQ(pdf.mode, ZorRequestMode::Print);
    EXPECT_TRUE(pdf.toPdf);
    EXPECT_EQ(pdf.path, u"a.pptx");
    EXPECT_EQ(pdf.output, u"out.pdf");
    EXPECT_EQ(pdf.printKind, 4);
    EXPECT_EQ(pdf.handoutCode, 5);
    EXPECT_EQ(pdf.printModeCode, 2);
    // An unknown switch does not turn a PDF print into a printer's job.
    EXPECT_TRUE(Parse({"/pdf", "-x", "a.pptx", "out.pdf"}).toPdf);
    // A later mode switch ends the PDF print; "/print" is no PDF print.
    EXPECT_FALSE(Parse({"/pdf", "/print", "a.pptx", "out.pdf"}).toPdf);
    EXPECT_FALSE(Parse({"/pdf", "/o", "a.pptx"}).toPdf);
    EXPECT_FALSE(Parse({"/print", "a.pptx", "out.pdf"}).toPdf);
}

TEST(CommandLine, Paths)
{
    EXPECT_EQ(Parse({"first.pptx", "second.pptx"}).path, u"first.pptx");
    EXPECT_EQ(Parse({"\"my deck.pptx\""}).path, u"my deck.pptx");
    EXPECT_EQ(Parse({"\"open.pptx"}).result, ZorViewRequest::Result::UnclosedQuote);
    EXPECT_EQ(Parse({"/home/me/deck.pptx"}).path, u"/home/me/deck.pptx");
    const ZorViewRequest images = Parse({"/images", "-i1024", "a.pptx", "out/deck.png"});
    EXPECT_EQ(images.output, u"out/deck.png");
    EXPECT_EQ(images.imageSizeCode, 2);
    EXPECT_EQ(Parse({"-i999"}).imageSizeCode, -1);
}

} // namespace CommandLineTest

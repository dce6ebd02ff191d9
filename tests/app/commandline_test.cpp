#include "app/commandline.h"
#include "platform/base/convert.h"

#include <gtest/gtest.h>

#include <vector>

namespace CommandLineTest {

ZorCommandLine Prepare(std::vector<const char*> args)
{
    args.insert(args.begin(), "pellimore-viewer");
    return PrepareZorCommandLine(int(args.size()), args.data());
}

CZorViewerCommandParser Parse(std::vector<const char*> args, int* result = nullptr)
{
    CZorViewerCommandParser parser;
    const int r = parser.Parse(Prepare(std::move(args)).arguments);
    if (result) *result = r;
    return parser;
}

TEST(CommandLine, SlashArgumentsAreSwitchesOnlyWhenTheyNameNothing)
{
    const ZorCommandLine line =
        Prepare({"/print", "/tmp", "/home/me/deck.pptx", "-s", "--", "-odd.pptx", "/l"});
    ASSERT_EQ(line.result, ZorCommandLine::Result::Run);
    ASSERT_EQ(line.arguments.size(), 7u);
    EXPECT_TRUE(line.arguments[1].isSwitch);  // a known word, nothing of that name
    EXPECT_FALSE(line.arguments[2].isSwitch); // an existing folder
    EXPECT_FALSE(line.arguments[3].isSwitch); // an absolute path
    EXPECT_TRUE(line.arguments[4].isSwitch);
    EXPECT_FALSE(line.arguments[5].isSwitch); // after "--"
    EXPECT_FALSE(line.arguments[6].isSwitch);
    EXPECT_EQ(Prepare({"a.pptx", "--help"}).result, ZorCommandLine::Result::Help);
    const ZorCommandLine unknown = Prepare({"--show"});
    EXPECT_EQ(unknown.result, ZorCommandLine::Result::Usage);
    EXPECT_EQ(unknown.unknownSwitch, "--show");
    EXPECT_EQ(Parse({"--print", "a.pptx"}).GetMode(), CZorViewerCommandParser::kPrint);
    EXPECT_NE(ZorCommandLineUsage("pellimore-viewer").find("/print FILE"), std::string::npos);
}

TEST(CommandLine, ModesAndPrintSettings)
{
    struct Case
    {
        std::vector<const char*> args;
        int mode, kind, handout, colour, autoPlay;
    };
    const Case cases[] = {
        {{"a.pptx"}, 0, 1, 1, 1, 0},
        {{"/print", "a.pptx"}, 1, 1, 1, 1, 0},
        {{"/P", "a.pptx"}, 0, 1, 1, 1, 0}, // upper-case P changes nothing
        {{"/pt"}, 2, 1, 1, 1, 0},
        {{"/l", "-AutoPlay", "a.pptx"}, 3, 1, 1, 1, 1},
        {{"/print", "/o", "a.pptx"}, 0, 1, 1, 1, 0}, // the last mode wins
        {{"-p+6"}, 0, 2, 5, 1, 0},
        {{"-p+5"}, 0, 2, 1, 1, 0},
        {{"-p6"}, 0, 1, 1, 1, 0},
        {{"-pn+9"}, 0, 3, 6, 1, 0},
        {{"-Pn+2"}, 0, 1, 1, 1, 0}, // "P" then "n": no "+"
        {{"-n"}, 0, 4, 1, 1, 0},
        {{"-m"}, 0, 5, 1, 1, 0},
        {{"-p+2", "-s"}, 0, 1, 2, 1, 0},
        {{"-c3"}, 0, 1, 1, 3, 0},
        {{"-c7"}, 0, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        const CZorViewerCommandParser p = Parse(c.args);
        EXPECT_EQ(p.GetMode(), c.mode) << c.args[0];
        EXPECT_EQ(p.GetPrintKind(), c.kind) << c.args[0];
        EXPECT_EQ(p.GetHandoutCode(), c.handout) << c.args[0];
        EXPECT_EQ(p.GetPrintModeCode(), c.colour) << c.args[0];
        EXPECT_EQ(p.autoPlay, c.autoPlay) << c.args[0];
    }
}

TEST(CommandLine, TheViewersOptionsLeaveTheFrameLibrarysModeAlone)
{
    // "/pdf" is the frame library's PDF mode; the print options around it
    // are the viewer's and must not reset it.
    CQelFrameCommandLineInfo info;
    ParseFrameCommandLine(Prepare({"/pdf", "-p+6", "-n", "-c2", "-AutoPlay", "a.pptx", "out.pdf"}).arguments,
                          info, IsViewerOptionSwitch);
    EXPECT_EQ(info.mode, 10);
    EXPECT_EQ(info.file, u"a.pptx");
    EXPECT_EQ(info.output, u"out.pdf");
    // The frame library's own switches stay its own.
    for (const char16_t* own : {u"pt", u"p", u"pdf", u"Embedding", u"Automation", u"Register", u"P"})
        EXPECT_FALSE(IsViewerOptionSwitch(own)) << QelUtf16ToUtf8(own);
}

TEST(CommandLine, Paths)
{
    EXPECT_EQ(Parse({"first.pptx", "second.pptx"}).GetPath(), u"first.pptx");
    EXPECT_EQ(Parse({"\"my deck.pptx\""}).GetPath(), u"my deck.pptx");
    int result = 0;
    Parse({"\"open.pptx"}, &result);
    EXPECT_EQ(result, CZorViewerCommandParser::kUnclosedQuote);
    EXPECT_EQ(Parse({"/home/me/deck.pptx"}).GetPath(), u"/home/me/deck.pptx");
}

} // namespace CommandLineTest

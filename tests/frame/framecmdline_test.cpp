#include "frame/core/framecmdline.h"
#include "platform/base/recovery.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

namespace FrameCmdLineTest {

std::vector<QelArgument> Args(std::initializer_list<const char16_t*> texts)
{
    std::vector<QelArgument> out{{u"program", false}};
    for (const char16_t* t : texts) {
        const std::u16string text = t;
        out.push_back({text, !text.empty() && (text[0] == u'-' || text[0] == u'/')});
    }
    return out;
}

TEST(FrameCommandLine, SwitchesModesAndFlags)
{
    struct Case
    {
        std::vector<QelArgument> args;
        int mode;
        DWORD flags;
    };
    const Case cases[] = {
        {Args({}), 1, 2},
        {Args({u"/p", u"a.pptx"}), 2, 0},
        {Args({u"-n"}), 1, 0},
        {Args({u"-r"}), 1, 6},
        {Args({u"/Register"}), 5, 1},
        {Args({u"/Unregserver"}), 6, 1},
        {Args({u"/Automation", u"/Embedding"}), 8, 1},
        {Args({u"/Embedding"}), 7, 1},
        {Args({u"/PT"}), 1, 2}, // case matters
        {Args({u"/pdf", u"a.pptx", u"out.pdf"}), 10, 1},
    };
    for (const Case& c : cases) {
        CQelFrameCommandLineInfo info;
        ParseFrameCommandLine(c.args, info);
        EXPECT_EQ(info.mode, c.mode);
        EXPECT_EQ(info.flags, c.flags);
    }
}

TEST(FrameCommandLine, PlainArguments)
{
    CQelFrameCommandLineInfo info;
    ParseFrameCommandLine(Args({u"/pt", u"a.pptx", u"printer", u"driver", u"port", u"more"}), info);
    EXPECT_EQ(info.mode, 3);
    EXPECT_EQ(info.file, u"a.pptx");
    EXPECT_EQ(info.printer, u"printer");
    EXPECT_EQ(info.driver, u"driver");
    EXPECT_EQ(info.port, u"port");

    CQelFrameCommandLineInfo pdf;
    ParseFrameCommandLine(Args({u"/pdf", u"a.pptx", u"out.pdf"}), pdf);
    EXPECT_EQ(pdf.output, u"out.pdf");

    CQelFrameCommandLineInfo quoted;
    ParseFrameCommandLine(Args({u"x\"my deck.pptx\"y"}), quoted);
    EXPECT_EQ(quoted.file, u"my deck.pptx");
    CQelFrameCommandLineInfo single;
    ParseFrameCommandLine(Args({u"a\"b.pptx"}), single);
    EXPECT_EQ(single.file, u"a\"b.pptx");

    // A switch the application takes is not looked at again; an absolute
    // path marked as a path is the file.
    CQelFrameCommandLineInfo taken;
    std::vector<QelArgument> args = Args({u"/p"});
    args.push_back({u"/home/me/deck.pptx", false});
    ParseFrameCommandLine(args, taken, [](const std::u16string& text) { return text == u"p"; });
    EXPECT_EQ(taken.mode, 1);
    EXPECT_EQ(taken.file, u"/home/me/deck.pptx");
}

TEST(FrameCommandLine, SafeModePromptFollowsTheRecoveryMode)
{
    QelUiSetHeadless(true);
    const DWORD saved = QelGetRecoveryMode();
    QelSetRecoveryMode(QEL_RECOVERY_OFF);
    EXPECT_EQ(SafeModePrompt(7), 7);
    QelSetRecoveryMode(QEL_RECOVERY_KEEP);
    EXPECT_EQ(SafeModePrompt(0), kFrameExceptionContinueExecution);
    EXPECT_EQ(QelGetRecoveryMode(), QEL_RECOVERY_KEEP);
    // Asked (headless: the default button, "Recover"): recover once.
    QelSetRecoveryMode(1);
    EXPECT_EQ(SafeModePrompt(0), kFrameExceptionContinueExecution);
    EXPECT_EQ(QelGetRecoveryMode(), QEL_RECOVERY_ONCE);
    QelSetRecoveryMode(saved);
}

} // namespace FrameCmdLineTest

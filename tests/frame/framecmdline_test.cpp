#include "frame/core/framecmdline.h"
#include "platform/base/recovery.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <vector>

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

TEST(FrameCommandLine, SwitchesAndArgumentsFillTheRecord)
{
    struct Case
    {
        std::vector<QelArgument> args;
        int mode;
        DWORD flags;
        std::u16string file, printer, driver, port, output;
    };
    const Case cases[] = {
        {Args({}), 1, 2, u"", u"", u"", u"", u""},
        {Args({u"/p", u"a.pptx"}), 2, 0, u"a.pptx", u"", u"", u"", u""},
        {Args({u"-n"}), 1, 0, u"", u"", u"", u"", u""},
        {Args({u"-r"}), 1, 6, u"", u"", u"", u"", u""},
        {Args({u"/Register"}), 5, 1, u"", u"", u"", u"", u""},
        {Args({u"/Regserver"}), 5, 1, u"", u"", u"", u"", u""},
        {Args({u"/Unregister"}), 6, 1, u"", u"", u"", u"", u""},
        {Args({u"/Unregserver"}), 6, 1, u"", u"", u"", u"", u""},
        {Args({u"/Embedding"}), 7, 1, u"", u"", u"", u"", u""},
        // An earlier automation request stays in force.
        {Args({u"/Automation", u"/Embedding"}), 8, 1, u"", u"", u"", u"", u""},
        // Case matters; an unknown switch falls back to mode 1, flags kept.
        {Args({u"/PT"}), 1, 2, u"", u"", u"", u"", u""},
        {Args({u"/p", u"/what"}), 1, 0, u"", u"", u"", u"", u""},
        // Print to: the three strings after the file; a further one is left.
        {Args({u"/pt", u"a.pptx", u"printer", u"driver", u"port", u"more"}), 3, 0, u"a.pptx", u"printer",
         u"driver", u"port", u""},
        {Args({u"/pt", u"a.pptx", u"", u"printer"}), 3, 0, u"a.pptx", u"printer", u"", u"", u""},
        // PDF: the output after the file; only the first.
        {Args({u"/pdf", u"a.pptx", u"out.pdf", u"other.pdf"}), 10, 1, u"a.pptx", u"", u"", u"", u"out.pdf"},
        // Arguments after the file go nowhere in the other modes.
        {Args({u"a.pptx", u"b.pptx"}), 1, 2, u"a.pptx", u"", u"", u"", u""},
        // Quotes: the text between two of them; one alone or an empty pair
        // leave the argument whole; an empty argument is passed over.
        {Args({u"", u"x\"my deck.pptx\"y"}), 1, 2, u"my deck.pptx", u"", u"", u"", u""},
        {Args({u"a\"b.pptx"}), 1, 2, u"a\"b.pptx", u"", u"", u"", u""},
        {Args({u"a\"\"b.pptx"}), 1, 2, u"a\"\"b.pptx", u"", u"", u"", u""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        CQelFrameCommandLineInfo info;
        EXPECT_EQ(info.mode, 0);
        ParseFrameCommandLine(c.args, info);
        EXPECT_EQ(info.mode, c.mode) << i;
        EXPECT_EQ(info.flags, c.flags) << i;
        EXPECT_EQ(info.file, c.file) << i;
        EXPECT_EQ(info.printer, c.printer) << i;
        EXPECT_EQ(info.driver, c.driver) << i;
        EXPECT_EQ(info.port, c.port) << i;
        EXPECT_EQ(info.output, c.output) << i;
    }

    // A switch the application takes is not looked at again; an absolute
    // path the program marks as a path is the file.
    CQelFrameCommandLineInfo taken;
    std::vector<QelArgument> args = Args({u"/p"});
    args.push_back({u"/home/me/deck.pptx", false});
    ParseFrameCommandLine(args, taken, [](const std::u16string& text) { return text == u"p"; });
    EXPECT_EQ(taken.mode, 1);
    EXPECT_EQ(taken.flags, 2u);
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

TEST(FrameCommandLine, SafeModeQuestionNamesTheSectionAndKeepsItsTextWhole)
{
    QelUiSetHeadless(true);
    const DWORD saved = QelGetRecoveryMode();
    // The question up to its buttons' labels (a headless box shows the
    // text without them).
    const std::string question =
        "\xEC\x98\x81\xEC\x97\xAD\xEC\x97\x90\xEC\x84\x9C \xEC\x95\x8C \xEC\x88\x98 "
        "\xEC\x97\x86\xEB\x8A\x94 \xEC\x98\xA4\xEB\xA5\x98\xEA\xB0\x80"; // its first words
    const std::string end = "\xEC\x8B\x9C\xEB\x8F\x84\xED\x95\xA0\xEA\xB9\x8C\xEC\x9A\x94?";
    struct Case
    {
        std::u16string label;
        std::string shown;
    };
    // A label too long for the message is cut; the question stays whole.
    const Case cases[] = {
        {u"slide view", "[slide view] "},
        {std::u16string(300, u'x'), "[" + std::string(259 - 3 - 180, 'x') + "] "},
    };
    for (const Case& c : cases) {
        QelSetRecoveryName(c.label.c_str());
        QelSetRecoveryMode(1);
        EXPECT_EQ(SafeModePrompt(0), kFrameExceptionContinueExecution);
        const std::vector<std::string> texts = QelHeadlessMessageBoxTexts();
        ASSERT_FALSE(texts.empty());
        const std::string& shown = texts.back();
        EXPECT_EQ(shown.rfind(c.shown + question, 0), 0u) << shown;
        ASSERT_GE(shown.size(), end.size());
        EXPECT_EQ(shown.substr(shown.size() - end.size()), end) << shown;
    }
    QelSetRecoveryName(nullptr);
    QelSetRecoveryMode(saved);
}

} // namespace FrameCmdLineTest

// The program itself, run as a user runs it (without a display).
#include "apptestsupport.h"

#include <cstdio>
#include <sys/wait.h>

namespace ProgramTest {

struct Outcome
{
    int status = -1;
    std::string output;
};

Outcome RunProgram(const std::string& config, const std::string& arguments)
{
    const std::string command =
        "env QEL_HEADLESS=1 XDG_CONFIG_HOME='" + config + "' '" QEL_VIEWER_PROGRAM "' " + arguments + " 2>&1";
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

class Program : public SettingsFiles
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
    EXPECT_NE(ReadText(folder + "/pellimore-viewer/registry").find("OptionEditUndoCount"), std::string::npos);

    // A damaged settings file: a warning, the program still runs, the file
    // stays as it was.
    const std::string damaged = "[Software\\Brimvale\\PellimoreViewer\\Program]\nnot a value\n";
    WriteText(folder + "/pellimore-viewer/registry", damaged);
    const auto again = RunProgram(folder, "");
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("warning"), std::string::npos) << again.output;
    EXPECT_EQ(ReadText(folder + "/pellimore-viewer/registry"), damaged);
}

TEST_F(Program, SaysSoWhenItCannotShowAPresentation)
{
    const auto outcome = RunProgram(folder, "'" QEL_TEST_DATA_DIR "/none.pptx'");
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("cannot show presentations yet"), std::string::npos) << outcome.output;
}

} // namespace ProgramTest

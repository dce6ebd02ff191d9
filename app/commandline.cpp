/*
 * Sorts the arguments into switches and paths and builds the usage text. A request for help ends
 * the reading at once, while an unknown switch only marks the result and reading goes on, so a
 * later "--help" still wins.
 */
#include "app/commandline.h"

#include <cstring>

ZorCommandLine ParseZorCommandLine(int argc, const char* const* argv)
{
    ZorCommandLine line;
    bool switches = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg) continue;
        if (switches && std::strcmp(arg, "--") == 0) {
            switches = false;
            continue;
        }
        // A lone "-" has nothing after the dash and counts as a path.
        if (switches && arg[0] == '-' && arg[1] != 0) {
            if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
                line.result = ZorCommandLine::Result::Help;
                return line;
            }
            // Keeps the first unknown switch; later ones do not replace it.
            if (line.unknownSwitch.empty()) line.unknownSwitch = arg;
            line.result = ZorCommandLine::Result::Usage;
            continue;
        }
        line.paths.emplace_back(arg);
    }
    return line;
}

std::string ZorCommandLineUsage(const char* program)
{
    const std::string name = program && *program ? program : "pellimore-viewer";
    return "usage: " + name +
           " [--help] [FILE...]\n"
           "\n"
           "Pellimore Viewer, a presentation viewer.\n"
           "\n"
           "  FILE      a presentation to show; this version starts the program's engines and\n"
           "            closes them again, and cannot show a presentation yet (deck-render\n"
           "            prints one to PDF)\n"
           "  --help    print this help and end\n";
}

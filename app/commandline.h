// The program's arguments as far as this version acts on them: the help
// switch and the presentations named on the command line.
#pragma once

#include <string>
#include <vector>

struct ZorCommandLine
{
    enum class Result
    {
        Run,   // start the program
        Help,  // print the usage and end
        Usage, // a switch the program does not know: print the usage and fail
    };
    Result result = Result::Run;
    std::vector<std::string> paths;
    std::string unknownSwitch;
};

// "--help" and "-h" ask for the usage; any other argument that starts with
// "-" is unknown, except a lone "-" and everything after "--", which are
// paths. An absolute path starts with "/" and is a path, never a switch.
ZorCommandLine ParseZorCommandLine(int argc, const char* const* argv);

// The usage text, ending in a newline.
std::string ZorCommandLineUsage(const char* program);

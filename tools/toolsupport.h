// What the developer tools share: the --help answer and command-line paths
// taken from the current folder.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace QelTool {

// True when an argument asks for help (--help or -h).
inline bool AsksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

// A path from the command line made absolute against the current folder.
// The drawing and printing layers take a relative path from the program's
// own folder, which is not where a person running a tool means.
inline std::string FromCurrentFolder(const std::string& path)
{
    if (path.empty()) return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

} // namespace QelTool

// The viewer program's command line: the input is the arguments after the
// program's name, each ended by a 0 byte. Besides not failing, the parse
// keeps what the usage promises: no argument is made up, an unknown
// switch is one of the arguments and starts with '-', and help wins only
// when asked for.
#include "../fuzzinput.h"

#include "app/commandline/commandline.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments{"pellimore-viewer"};
    std::string current;
    for (size_t i = 0; i < size && arguments.size() < 256; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    if (!current.empty()) arguments.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);

    const ZorViewRequest line = ParseViewRequest(int(arguments.size()), argv.data());
    auto given = [&](const std::string& text) {
        return std::find(arguments.begin() + 1, arguments.end(), text) != arguments.end();
    };
    // A path is only taken from a path argument: without one the request
    // has none.
    if (arguments.size() == 1) QEL_FUZZ_CHECK(line.path.empty() && line.output.empty());
    if (line.result == ZorViewRequest::Result::Usage)
        QEL_FUZZ_CHECK(!line.unknownSwitch.empty() && line.unknownSwitch[0] == '-' &&
                       given(line.unknownSwitch));
    if (line.result == ZorViewRequest::Result::Help) QEL_FUZZ_CHECK(given("--help") || given("-h"));
    const std::string usage = ZorCommandLineUsage(arguments[1 % arguments.size()].c_str());
    QEL_FUZZ_CHECK(!usage.empty() && usage.back() == '\n');
    return 0;
}

// Running another program as a child process: an argument vector handed to
// the program as it stands (no shell reads it), no input, output thrown
// away, a working folder of the caller's, and a time limit after which the
// child and whatever it started are killed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The full path of an executable file of the name in a folder of PATH;
// empty when there is none. A name holding '/' is taken as a path.
std::string QelFindProgram(std::string_view name);

// Runs argv[0] (a full path) with the arguments in the folder (empty: the
// current one) and waits at most timeoutMs. The child's exit code, or -1
// when it could not be started, was killed by a signal or ran out of time.
int QelRunProgram(const std::vector<std::string>& argv, const std::string& folder, int timeoutMs);

// The picture of the program's window kept beside a crash record: a small
// program of its own (pellimore-crash-picture PID PATH), started by the
// crash handler and awaited by it while the crashed process's windows are
// still on the display. It finds the process's first viewable top-level
// window on the X display (the window carrying its process id), copies the
// window's pixels and writes them as a 24-bit BMP file. A separate program,
// because nothing that draws or talks to the display is safe inside a
// crashed process.
#pragma once

#include <string>
#include <sys/types.h>

// Writes the picture of the process's window to the path; false (and no
// file) when there is no display, no such window or it cannot be read or
// written.
bool SaveProcessWindowPicture(pid_t pid, const std::string& path);

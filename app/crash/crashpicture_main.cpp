// pellimore-crash-picture PID PATH: writes the picture of the process's
// window as a BMP file at the path (see app/crash/crashpicture.h). Exit status 0
// written, 1 wrong usage, 2 no picture.
#include "app/crash/crashpicture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PID PATH\n", argv[0]);
        return 1;
    }
    char* end = nullptr;
    const long pid = std::strtol(argv[1], &end, 10);
    if (!end || *end || pid <= 0) {
        std::fprintf(stderr, "%s: not a process id: %s\n", argv[0], argv[1]);
        return 1;
    }
    return SaveProcessWindowPicture(pid_t(pid), argv[2]) ? 0 : 2;
}

// Writes the media the display tests play: "make-test-media wav PATH MS"
// (silence of that length) or "make-test-media movie PATH FRAMES PATTERN"
// (a 32 x 24 movie of the test source's pattern at 10 frames a second).
#include "tests/platform/media/testmedia.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "wav") == 0)
        return QelTestMedia::WriteWav(argv[2], std::atoi(argv[3])) ? 0 : 1;
    if (argc >= 5 && std::strcmp(argv[1], "movie") == 0)
        return QelTestMedia::WriteMovie(argv[2], std::atoi(argv[3]), argv[4]) ? 0 : 1;
    return 2;
}

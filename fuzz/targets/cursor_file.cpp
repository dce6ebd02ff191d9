// A pointer file the show reads (an animated cursor, RIFF "ACON", or a plain
// cursor or icon file): its first picture as straight ARGB rows. Besides not
// failing, a picture that is read has a size within the reader's bounds,
// one pixel per point and its hot spot on the picture.
#include "../fuzzinput.h"

#include "ruzu/modes/ruzucursor.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Stsa::RuzuCursorPicture picture;
    if (!Stsa::ReadFirstCursorPicture(data, size, &picture)) return 0;
    QEL_FUZZ_CHECK(picture.width > 0 && picture.height > 0 && picture.width <= 1024 &&
                   picture.height <= 1024);
    QEL_FUZZ_CHECK(picture.argb.size() == size_t(picture.width) * size_t(picture.height));
    QEL_FUZZ_CHECK(picture.hotSpot.x >= 0 && picture.hotSpot.x < picture.width && picture.hotSpot.y >= 0 &&
                   picture.hotSpot.y < picture.height);
    return 0;
}

// The layout picture of the print dialog: a page of handouts as the chosen
// slides per page, their order and the notes page's orientation put them,
// with note lines beside the slides when they are asked for. The pictures
// are drawn here, by the picture index of PrintLayoutImageIndex.
#pragma once

#include "platform/base/wintypes.h"

#include <vector>

constexpr int kPrintLayoutPictureSize = 57;

// What a picture index (0 to 17) shows: the slides per page (1, 2, 3, 4, 6
// or 9), whether they run across first, and whether the page lies
// landscape. False for an index outside 0 to 17.
struct PrintLayoutOfPicture
{
    int perPage = 1;
    bool across = true;
    bool landscape = false;
};
bool DecodePrintLayoutImageIndex(int imageIndex, PrintLayoutOfPicture& out);

// The picture of the index, 57 x 57 ARGB words row by row (transparent
// round the page); empty for an index outside 0 to 17.
std::vector<DWORD> DrawPrintLayoutPicture(int imageIndex, bool noteLines);

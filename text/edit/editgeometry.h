// Where character positions of a laid-out text body stand, in the text's
// layout pixels (before zoom, without the text origin): the line that holds
// a position, the band the line covers across its direction and the place
// along it. Shared by the range rectangles, the caret and hit testing.
#pragma once

#include "platform/base/wintypes.h"

class CZorTextObject;
class CZorTextParagraphSite;

struct TextPlace
{
    int paragraph = 0;
    int line = 0;
    // Across the line: top and bottom (horizontal), left and right (vertical).
    float bandFrom = 0, bandTo = 0;
    // Along the line: the leading edge of the character at the position (the
    // trailing edge of the last one when the position is a paragraph's mark).
    float along = 0;
    // The character's own extent along the line (0 at a mark).
    float charFrom = 0, charTo = 0;
    bool vertical = false;
};

// False when the position's paragraph or line has no layout record.
bool PlaceOfPosition(const CZorTextObject& text, int offset, TextPlace& out);
// The band of a line of a paragraph of a body (see TextPlace).
void LineBand(const CZorTextObject& text, int body, int paragraph, const CZorTextParagraphSite& site,
              int line, float& from, float& to);
// Where a character box of a paragraph stands along its line.
float CharLeading(const CZorTextParagraphSite& site, int index);
float CharTrailing(const CZorTextParagraphSite& site, int index);

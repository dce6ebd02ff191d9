// The old-Hangul syllable block around a position of a text document, for
// the caret. The block rules are the fonts layer's (text/fonts/oldhangul.h);
// the paragraphs they are applied to are the model's.
#pragma once

#include "text/fonts/oldhangul.h"

class CZorTextDocument;
class CZorTextString;

// The range of the syllable block at the position, for the caret: with
// exact, the block that starts there; otherwise the block of the position's
// paragraph that contains it. The empty range at the position when no block
// is there.
void JamoBlockRange(const CZorTextDocument* document, JamoRange& out, const CZorTextString* string,
                    int position, bool exact);

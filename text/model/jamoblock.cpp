/*
 * Finds the characters the caret should treat as one old-Hangul syllable. The result starts as an
 * empty range at the position and is widened only if the character there is a jamo.
 */
#include "text/model/jamoblock.h"

#include "platform/base/jamo.h"
#include "text/model/textdocument.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <algorithm>
#include <string>

void JamoBlockRange(const CZorTextDocument* document, JamoRange& out, const CZorTextString* string,
                    int position, bool exact)
{
    out = JamoRange{};
    // Offsets are 16 bits wide, so a position of -1 gives an empty range at 0.
    const WORD at = WORD(std::clamp(position, 0, 0xFFFF));
    out.start.offset = out.end.offset = at;
    if (!document || !string || position < 0 || position >= string->Length() || IsOldHangulOff()) return;
    if (!IsHangulJamo(string->At(position).GetCode())) return;
    auto unitsOf = [&](int from, int to) {
        std::u16string units;
        for (int i = from; i < to; ++i)
            units.push_back(string->At(i).GetCode());
        return units;
    };
    if (exact) {
        // At most three units are read, fewer near the end of the string.
        const std::u16string units = unitsOf(position, std::min(position + 3, string->Length()));
        const int n = QelGetJamoBlock(units.data(), int(units.size()), nullptr, nullptr, nullptr);
        out.end.offset = WORD(std::clamp(position + n, 0, 0xFFFF));
        return;
    }
    int index = 0;
    if (!document->ParagraphOfChar(position, index)) return;
    const CZorTextParagraph* paragraph = document->ParagraphAt(index);
    if (!paragraph) return;
    const int first = int(paragraph->GetStart());
    const int last = std::min(first + int(paragraph->GetLength()), string->Length());
    const std::u16string units = unitsOf(first, last);
    // Blocks are measured from the paragraph's start, since the position may lie inside one.
    for (int b = first; b < last;) {
        const int n = QelGetJamoBlock(units.data() + (b - first), last - b, nullptr, nullptr, nullptr);
        // The end counts as inside: with blocks 0-3 and 3-5, position 3 gives 0-3.
        if (b <= position && position <= b + n) {
            out.start.offset = WORD(std::clamp(b, 0, 0xFFFF));
            out.end.offset = WORD(std::clamp(b + n, 0, 0xFFFF));
            return;
        }
        // Moving by at least 1 keeps the loop from standing still when no block is found.
        b += std::max(n, 1);
    }
}

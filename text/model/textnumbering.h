// Automatic numbering of bulleted paragraphs: the text of a number in each
// numbering scheme and the running counters of numbered paragraphs per
// outline level.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "text/model/textparadata.h"

// The text of number n + 1 (n counts from 0) in the scheme: bits 4-7 the
// format (0 decimal, 1 circled digits up to 10, 2 upper-case Roman, 3
// upper-case letters, 4 lower-case letters, 5 CJK digits, others none), bits
// 0-3 the delimiter after a non-empty number (1 ".", 2 ")", others none).
CQelStringW FormatAutoNumber(int n, WORD scheme);
// Roman numerals of m (1 to 10 as the single Roman number characters).
CQelStringW FormatUpperRoman(int m);
// Letters of m: A to Z, then AA, AB ... (m counts from 1).
CQelStringW FormatUpperLetters(int m);

// Before an auto-numbered paragraph is numbered: its level's counter starts
// over when the level is deeper than the previous paragraph's (previousLevel),
// when the numbering changes from another bullet kind, or when its own start
// value differs from the one recorded for the level. Levels index the arrays
// through AutoNumberCounterIndex.
void UpdateAutoNumberCounter(const CZorTextParaData& data, WORD* counters, const LONG* kinds, SHORT* starts,
                             int previousLevel);

// The running numbers of one text body, walked paragraph by paragraph in the
// same way by the layout and by the drawing of the text.
class TextAutoNumbering
{
public:
    TextAutoNumbering() { Restart(); }
    // A new body.
    void Restart();
    // The counter a paragraph of the level is numbered with (the first
    // paragraph of a body counts as following its own level).
    WORD Before(const CZorTextParaData& data, int level);
    // Records the paragraph's bullet kind: another kind resets its level's
    // counter, a numbered paragraph with characters advances it.
    void After(const CZorTextParaData& data, int level, bool hasCharacters);

private:
    WORD m_counters[ZorAutoNumberLevels];
    LONG m_kinds[ZorAutoNumberLevels];
    SHORT m_starts[ZorAutoNumberLevels];
    int m_previousLevel = -1;
};

// The running counters of the numbered paragraphs of one text body (the
// number texts and the counter rule are in textbullets.h).
#pragma once

#include "platform/base/wintypes.h"
#include "text/model/textparadata.h"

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
    int m_counters[ZorAutoNumberLevels];
    int m_kinds[ZorAutoNumberLevels];
    int m_starts[ZorAutoNumberLevels];
    int m_previousLevel = -1;
};

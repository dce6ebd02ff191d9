// The line-break rules the text editing and the line breaker share: the
// characters after which a Western line may break, and the East-Asian
// prohibited characters (which may not start, or end, a line) of a
// presentation's line-break rule record or of the default sets.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

// The presentation's line-break rule record: with the own-sets flag set, its
// two strings replace the default prohibited sets.
struct LineBreakRuleRecord
{
    int reserved = 0;
    int ownSets = 0;
    CQelStringW lineStartProhibited;
    CQelStringW lineEndProhibited;
};

// The default sets.
const WCHAR* DefaultLineStartProhibited();
const WCHAR* DefaultLineEndProhibited();

// 1 when the code may not start a line, 2 when it may not end one, else 0;
// the line-start set is searched first.
int CheckLineBreakRule(WCHAR code, const LineBreakRuleRecord& rule);
// 1 for a space character and for 9, 10, ',', '.', ':', ';' and every code
// above 255, else 0.
int IsBreakAfterWestern(WCHAR code);

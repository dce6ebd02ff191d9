/*
 * Loads the string table before reading from it, so TextEngineString needs no earlier
 * RegisterTextEngineStrings call.
 */
#include "text/fonts/textstrings.h"

#include "platform/win/resource.h"

void RegisterTextEngineStrings()
{
    QelLoadProgramStringTable();
}

CQelStringW TextEngineString(UINT id)
{
    QelLoadProgramStringTable();
    CQelStringW text;
    text.LoadString(QelGetProgramInstance(), id);
    return text;
}

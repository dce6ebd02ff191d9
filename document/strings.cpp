/*
 * Hands out the program's instance once its string table is loaded.
 */
#include "document/strings.h"

#include "platform/win/resource.h"

HMODULE DocumentResourceModule()
{
    QelLoadProgramStringTable();
    return QelGetProgramInstance();
}

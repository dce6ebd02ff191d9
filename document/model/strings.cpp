/*
 * Requests the program's string table before returning the program's module handle.
 */
#include "document/model/strings.h"

#include "platform/win/resource.h"

HMODULE DocumentResourceModule()
{
    QelLoadProgramStringTable();
    return QelGetProgramInstance();
}

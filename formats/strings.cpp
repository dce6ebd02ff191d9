#include "formats/strings.h"

#include "platform/win/resource.h"

HMODULE FormatsResourceModule()
{
    QelLoadProgramStringTable();
    return QelGetProgramInstance();
}

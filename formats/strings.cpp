/*
 * Hands the file formats the program's own string table module.
 */
#include "formats/strings.h"

#include "platform/win/resource.h"

HMODULE FormatsResourceModule()
{
    return QelProgramStringModule();
}

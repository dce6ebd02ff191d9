/*
 * Holds the program's one module definition, binds it to the program's instance when the string
 * table is read, and turns a module's file path into a folder variable.
 */
#include "platform/win/moduledef.h"

#include "platform/base/paths.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"

#include <iterator>
#include <string>

namespace QelModuleDef {

QEL_MODULE_DEF g_programModule;

} // namespace QelModuleDef

QEL_MODULE_DEF* QelGetModuleDef(int index)
{
    return index == 0 ? &QelModuleDef::g_programModule : nullptr;
}

HINSTANCE QelInitModule(QEL_MODULE_DEF* module)
{
    if (!module) return nullptr;
    if (!module->instance) module->instance = QelGetProgramInstance();
    // Recorded before the checks below, so it stays set even when they fail and null is returned.
    module->resourceInstance = module->instance;
    // The string table is read only for the program's own instance.
    if (module->instance != QelGetProgramInstance() || !QelLoadProgramStringTable()) return nullptr;
    return module->resourceInstance;
}

void QelExitModule(QEL_MODULE_DEF* module)
{
    if (module) module->resourceInstance = nullptr;
}

BOOL QelRegisterModulePath(const WCHAR* name, HINSTANCE module)
{
    if (!name || !*name) return FALSE;
    WCHAR path[4096];
    const DWORD length = GetModuleFileNameW(module, path, DWORD(std::size(path)));
    // A length equal to the buffer size means the path was cut, and its folder could be wrong.
    if (length == 0 || length >= std::size(path)) return FALSE;
    std::u16string folder(path, length);
    const size_t slash = folder.find_last_of(u'/');
    if (slash == std::u16string::npos) return FALSE;
    // A file directly under the root keeps "/" as its folder; "/opt/x/app" becomes "/opt/x".
    folder.resize(slash == 0 ? 1 : slash);
    const std::u16string variable = u"${" + std::u16string(name) + u"}";
    return QelSetFolderVariable(variable.c_str(), folder.c_str());
}

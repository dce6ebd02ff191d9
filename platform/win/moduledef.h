// The program's module definition, a service of the maker's base library:
// the program's instance and the instance whose resources hold its texts,
// the reading of its string table, and the folder variable of a module's
// file. It works through the modules and resources of this folder.
#pragma once

#include "platform/base/wintypes.h"

// A program module as the base library knows it: its instance and the
// instance whose resources hold its texts (set by QelInitModule).
struct QEL_MODULE_DEF
{
    HINSTANCE instance = nullptr;
    HINSTANCE resourceInstance = nullptr;
};

// The program's module definition (index 0; other indexes give null).
QEL_MODULE_DEF* QelGetModuleDef(int index);
// Reads the program's string table into the module's resources and records
// the resource instance; null when the string table cannot be read (the
// instance is still recorded, its texts are then missing).
HINSTANCE QelInitModule(QEL_MODULE_DEF* module);
// Forgets the resource instance of the module.
void QelExitModule(QEL_MODULE_DEF* module);

// Defines the folder variable "${name}" as the folder of the module's file;
// FALSE when the module has no file or the variable cannot be set.
[[nodiscard]] BOOL QelRegisterModulePath(const WCHAR* name, HINSTANCE module);

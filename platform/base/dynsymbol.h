// Functions of a system library opened with dlopen on first use: one symbol
// read into a typed function pointer. A library loaded this way is named by a
// fixed system name, never by a path from input.
#pragma once

#include <dlfcn.h>

// Reads the symbol `name` of `module` into `function`; false (and `function`
// null) when the library has no such symbol.
template <typename Function>
bool QelLoadSymbol(void* module, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(module, name));
    return function != nullptr;
}

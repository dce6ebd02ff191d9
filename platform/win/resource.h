// Resources of modules. String resources use the Windows string-table
// layout: resource block id / 16 + 1 of type RT_STRING holds 16 entries, each
// a 16-bit length followed by that many UTF-16 units without terminator.
// Resources of other types are byte blocks, given as bytes or as a file of
// the program's data that is read when the resource is first found.
//
// Modules register their resources at start-up (the program's own table is
// compiled in and registered by its owner); lookups then behave as the
// Windows resource functions do.
#pragma once

#include "platform/base/wintypes.h"

#include <cstddef>

// Integer resource names and types, as MAKEINTRESOURCEW makes them.
inline LPCWSTR MAKEINTRESOURCEW(UINT_PTR id)
{
    return reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(WORD(id)));
}
inline bool IS_INTRESOURCE(LPCWSTR p)
{
    return (reinterpret_cast<UINT_PTR>(p) >> 16) == 0;
}
inline LPCWSTR const RT_STRING = MAKEINTRESOURCEW(6);

struct QelStringResource
{
    UINT id;
    const WCHAR* text;
};

// The handle under which the program's own resources are registered.
HINSTANCE QelGetProgramInstance();

// Adds (or replaces) texts of a module. A null text removes the entry.
void QelRegisterStringResources(HMODULE module, const QelStringResource* entries, size_t count);
void QelRegisterStringResource(HMODULE module, UINT id, const WCHAR* text);
// Drops every text of a module.
void QelUnregisterStringResources(HMODULE module);
// Adds the texts of a string table file to a module: UTF-8 lines "ID<TAB>TEXT"
// (the text may hold the escapes \n, \t and \\); empty lines and lines
// starting with '#' are skipped, and so are lines that do not parse. Returns
// the number of texts added, -1 when the file cannot be read.
int QelRegisterStringTableFile(HMODULE module, const char* path);
// The program's string table: the data file "strings.txt" of the program's
// data folder, registered under the program instance on the first call.
// TRUE when it was read (now or before).
BOOL QelLoadProgramStringTable();
// The module the program's strings are loaded from: the program instance,
// with the program's string table read on first use.
HMODULE QelProgramStringModule();

// Registers a resource of another type than RT_STRING (type and name are
// texts or MAKEINTRESOURCEW ids). The file is read whole when the resource is
// first found; a missing or unreadable file leaves the resource missing. A
// null path removes the resource.
void QelRegisterResourceFile(HMODULE module, LPCWSTR type, LPCWSTR name, const WCHAR* path);
void QelRegisterResourceData(HMODULE module, LPCWSTR type, LPCWSTR name, const void* bytes, size_t size);

// Windows resource look-up: null when the module has no such resource (for
// RT_STRING, no text in that block). The data stays valid until the module's
// resources change.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Resources stay with their module; always FALSE, as on Windows.
BOOL FreeResource(HGLOBAL data);

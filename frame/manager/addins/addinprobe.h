// Add-in modules: where each application keeps its add-ins, and the check
// of an add-in library for the export its kind requires. The library is
// never loaded for the check (loading runs its code, and add-ins live in
// paths the user can write): its dynamic symbol table is read from the file.
#pragma once

#include <string>
#include <vector>

// Status of an add-in entry.
enum QelAddInStatus
{
    kQelAddInReady = 0,   // the library has the export of its kind
    kQelAddInMissing = 2, // no such file
    kQelAddInInvalid = 3, // not a library of this machine, or no export
    kQelAddInRemoved = 4, // removed in the dialog, not yet written
};

// The names of the functions and objects a shared library exports (defined
// dynamic symbols of global or weak binding); false when the file is not an
// ELF file libelf can read.
bool QelReadElfExports(const std::string& path, std::vector<std::string>& names);
// Checks a library from the given kind: the status (ready or invalid) and,
// for the automation and control kinds, the kind its exports make it.
int QelProbeAddInModule(const std::string& path, int& kind);
// The settings key of an application's add-ins of a kind; null for none.
const char16_t* QelGetAddInModulesKey(int kind, int application);

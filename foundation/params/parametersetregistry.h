// Saving parameter sets to the settings store and loading them back (the
// registry slots of IQelParameterSet). Internal to the parameter set.
#pragma once

#include "foundation/params/qelparameterset.h"

// The key below which sets are saved when the caller names none.
extern const WCHAR* const kParameterSetDefaultKey;

[[nodiscard]] BOOL SaveParameterSetToRegistry(IQelParameterSet* set, DWORD itemId, const WCHAR* keyName,
                                              BOOL nested, int option);
[[nodiscard]] BOOL LoadParameterSetFromRegistry(IQelParameterSet* set, DWORD itemId, WORD type,
                                                const WCHAR* keyName, BOOL nested, int option);

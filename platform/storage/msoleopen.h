// Opening a compound file with libgsf, for every reader of compound files.
#pragma once

#include "platform/base/leakcheck.h"
#include "platform/storage/gsflibrary.h"

// The compound file on the input, or null (with the error set when error is
// given) when it is not one. `gsf` is the loaded library (QelGsf()).
//
// The leak checker of the sanitizer build passes over this call. libgsf
// 1.14 (Debian 12) loses the directory entries it has made (each with its
// name and sort key) when it gives up on a damaged directory, one whose
// first entry is not the root ("Root directory is not marked as such"): a
// plain libgsf program that opens the same file and releases what it got
// loses the same, and no entry reaches the caller. libgsf's stack has no
// frame pointers, so a suppression by function name would not match.
inline GsfInfile* QelOpenMsoleInfile(const QelGsfLibrary& gsf, GsfInput* input, GError** error)
{
#ifdef QEL_LEAK_CHECK
    __lsan_disable();
#endif
    GsfInfile* infile = gsf.infile_msole_new(input, error);
#ifdef QEL_LEAK_CHECK
    __lsan_enable();
#endif
    return infile;
}

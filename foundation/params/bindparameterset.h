// Table-driven binding of a plain structure to a parameter set: a class
// describes its persistent fields once in a table of ParameterSetFieldEntry
// (ended by an entry of type PSF_END) and BindParameterSet saves the fields
// into a set or loads them back.
#pragma once

#include "platform/base/wintypes.h"

class CQelParameterSet;
struct IQelParameterValueHandler;

constexpr int PARAM_BIND_LOAD = 0;
constexpr int PARAM_BIND_SAVE = 1;

// Field types of a table entry.
enum : WORD
{
    PSF_END = 0,
    PSF_NESTED = 1,    // nested structure with its own table, saved as a nested set
    PSF_CALLBACK = 2,  // handled by the entry's field callback
    PSF_CALLBACK2 = 3, // likewise
    PSF_INT8 = 16,     // integers: item codes 2 to 9 in this order
    PSF_INT16 = 17,
    PSF_INT32 = 18,
    PSF_LONG = 19,
    PSF_UINT8 = 20,
    PSF_UINT16 = 21,
    PSF_UINT32 = 22,
    PSF_ULONG = 23,
    PSF_ANSI_CHARS = 48, // char[count] in the ANSI code page
    PSF_WIDE_CHARS = 49, // WCHAR[count]
    PSF_BSTR = 50,
    PSF_STRINGA = 51, // CQelStringA
    PSF_STRINGW = 52, // CQelStringW
    PSF_CUSTOM = 53,  // 16-bit handle of a custom value
};

// bitShift/bitWidth value of an integer entry that is not a bit field.
constexpr BYTE PSF_WHOLE_FIELD = 255;

// Field callback: (structure start, direction, set holder, item id); reads or
// writes the items itself and returns nonzero on success.
using ParameterSetFieldFn = BOOL (*)(void* structure, int direction, const CQelParameterSet& set,
                                     DWORD itemId);
// Handler callback: fills in the handler of the field's custom values.
using ParameterSetHandlerFn = BOOL (*)(IQelParameterValueHandler** handler);

struct ParameterSetFieldEntry
{
    DWORD itemId;
    // Element count of an integer array, capacity of a character array, set id
    // of a nested set, or minimum of a range-checked integer; -1 = none.
    LONG count;
    LONG fieldOffset; // from the structure's start; -1 for callback entries
    union
    {
        LONG maximum; // of a range-checked integer; -1 = none
        const ParameterSetFieldEntry* nestedTable;
    };
    WORD type;
    BYTE bitShift; // first bit of a bit field, PSF_WHOLE_FIELD when whole
    BYTE bitWidth;
    ParameterSetFieldFn fieldCallback;
    ParameterSetHandlerFn handlerCallback;
};

// Saves the structure's fields into the set (PARAM_BIND_SAVE) or loads them
// from it (PARAM_BIND_LOAD). FALSE when the set, the structure or the table is
// missing; otherwise TRUE, whatever single entries gave: an entry that fails
// leaves its field or item as it was.
[[nodiscard]] BOOL BindParameterSet(const CQelParameterSet& set, void* structure,
                                    const ParameterSetFieldEntry* table, int direction);

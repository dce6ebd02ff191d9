/*
 * Copies values between a C structure and a parameter set, in either direction, following a table
 * of field entries that ends with PSF_END. BindParameterSet picks the entries that take part and
 * hands each to bindEntry, which chooses a bind function by the entry's type; a nested structure
 * goes back into BindParameterSet with its own table and set. Text passes through storeText on a
 * save and itemText on a load, with a code page conversion for the 8-bit kinds. The structure's
 * present contents matter on a load too, because string and custom fields release or replace what
 * they hold.
 */
#include "foundation/params/bindparameterset.h"

#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// Since -1 means "no bound", a real limit of -1 cannot be given in a table.
constexpr LONG kNone = -1;

struct IntKind
{
    int bytes;
    bool isSigned;
    WORD code; // item code of a whole field
};

bool intKind(WORD type, IntKind& kind)
{
    // Indexed by the distance from PSF_INT8, so the rows must follow the order of the PSF_ integer
    // types.
    static constexpr IntKind kinds[] = {
        {1, true, PARAM_INT8},   {2, true, PARAM_INT16},   {4, true, PARAM_INT32},   {4, true, PARAM_LONG},
        {1, false, PARAM_UINT8}, {2, false, PARAM_UINT16}, {4, false, PARAM_UINT32}, {4, false, PARAM_ULONG},
    };
    if (type < PSF_INT8 || type > PSF_ULONG) return false;
    kind = kinds[type - PSF_INT8];
    return true;
}

// Reads an integer field, sign- or zero-extended to 32 bits.
LONG readInt(const BYTE* p, const IntKind& kind)
{
    // The byte 0xFF gives -1 for a signed field and 255 for an unsigned one. Copying with memcpy
    // puts no alignment demand on the field's address.
    switch (kind.bytes) {
    case 1: {
        uint8_t v;
        std::memcpy(&v, p, 1);
        return kind.isSigned ? static_cast<int8_t>(v) : static_cast<LONG>(v);
    }
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return kind.isSigned ? static_cast<int16_t>(v) : static_cast<LONG>(v);
    }
    default: {
        LONG v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Writes the value truncated to the field's width.
void writeInt(BYTE* p, const IntKind& kind, LONG value)
{
    // Only the low bytes are kept: 300 written to a one-byte field is stored as 44. Callers that
    // care must have set bounds for inRange.
    const DWORD v = static_cast<DWORD>(value);
    if (kind.bytes == 1) {
        const uint8_t b = static_cast<uint8_t>(v);
        std::memcpy(p, &b, 1);
    } else if (kind.bytes == 2) {
        const uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(p, &w, 2);
    } else {
        std::memcpy(p, &v, 4);
    }
}

// Range check of a loaded value; a bound of -1 is absent.
bool inRange(const IntKind& kind, LONG value, LONG minimum, LONG maximum)
{
    if (kind.isSigned) {
        if (minimum != kNone && value < minimum) return false;
        if (maximum != kNone && value > maximum) return false;
    } else {
        // Unsigned fields compare as DWORD, so a loaded -1 counts as 4294967295 and fails any
        // maximum below that.
        const DWORD v = static_cast<DWORD>(value);
        if (minimum != kNone && v < static_cast<DWORD>(minimum)) return false;
        if (maximum != kNone && v > static_cast<DWORD>(maximum)) return false;
    }
    return true;
}

// Stores len units of text as a string item.
bool storeText(IQelParameterSet* set, DWORD id, const WCHAR* text, size_t len)
{
    // At two bytes a unit this limit keeps the byte size within a signed 32-bit number, and the
    // cast to UINT loses nothing.
    if (len > 0x3FFFFFFF) return false;
    BSTR copy = SysAllocStringLen(len ? text : nullptr, static_cast<UINT>(len));
    if (!copy) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return false;
    }
    ParameterItem item;
    item.type = PARAM_STRING;
    item.value.bstrVal = copy;
    return set->SetItem(id, &item);
}

// The text of the item: a string item's units, an empty text for another
// item; false when the item is absent.
bool itemText(IQelParameterSet* set, DWORD id, const WCHAR*& text, size_t& len)
{
    ParameterItem item;
    if (!set->GetItem(id, &item)) return false;
    if (item.type == PARAM_STRING && item.value.bstrVal) {
        text = item.value.bstrVal;
        len = SysStringLen(item.value.bstrVal);
    } else {
        // An item of another type loads as empty text, so a character array is cleared rather than
        // left with its old contents.
        text = u"";
        len = 0;
    }
    return true;
}

// Converts in two passes, the first only to learn the size. The length is passed explicitly, so no
// terminator is needed or counted. Empty input returns early because a conversion result of 0 is
// taken as a failure.
bool ansiToWide(const char* text, size_t len, std::u16string& out)
{
    out.clear();
    if (len == 0) return true;
    if (len > 0x3FFFFFFF) return false;
    try {
        const int need = QelAnsiToUnicode(CP_ACP, 0, text, static_cast<int>(len), nullptr, 0);
        if (need <= 0) return false;
        out.resize(static_cast<size_t>(need));
        return QelAnsiToUnicode(CP_ACP, 0, text, static_cast<int>(len), out.data(), need) == need;
    } catch (const std::bad_alloc&) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return false;
    }
}

// The counterpart of ansiToWide. The result is measured in bytes and can be longer than the input:
// in a UTF-8 code page "é" is one unit but two bytes, so callers cut to the field's capacity after
// converting.
bool wideToAnsi(const WCHAR* text, size_t len, std::string& out)
{
    out.clear();
    if (len == 0) return true;
    if (len > 0x3FFFFFFF) return false;
    try {
        const int need = QelUnicodeToAnsi(CP_ACP, 0, text, static_cast<int>(len), nullptr, 0);
        if (need <= 0) return false;
        out.resize(static_cast<size_t>(need));
        return QelUnicodeToAnsi(CP_ACP, 0, text, static_cast<int>(len), out.data(), need) == need;
    } catch (const std::bad_alloc&) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return false;
    }
}

// How many of the first n bytes to keep so that a UTF-8 sequence is not cut.
size_t ansiCut(const std::string& text, size_t n)
{
    if (n >= text.size() || QelGetAnsiCodePage() != CP_UTF8) return n;
    size_t k = n;
    // text[k] is the first byte to be dropped; while it continues a sequence, the cut moves back
    // to that sequence's start. For "aé" (61 C3 A9) and n = 2 it stops at 1 and keeps only "a".
    while (k > 0 && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80)
        --k;
    return k;
}

// How many of the first n units to keep so that a surrogate pair is not cut.
size_t wideCut(const WCHAR* text, size_t len, size_t n)
{
    if (n >= len || n == 0) return n;
    // If the last unit kept is a high surrogate, its other half would be lost, so it is dropped as
    // well.
    return text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF ? n - 1 : n;
}

// Handles three layouts: a bit field when bitShift is set, an array when count is given without a
// maximum, and otherwise a single value. The entry's count is the array's length in the second
// case and the minimum in the other two, so a whole field with only a lower bound is treated as an
// array.
bool bindInteger(IQelParameterSet* set, BYTE* field, const ParameterSetFieldEntry& e, const IntKind& kind,
                 bool save)
{
    const CQelParameterSet holder(set);
    if (e.bitShift != PSF_WHOLE_FIELD) {
        const int bits = kind.bytes * 8;
        const int width = e.bitWidth;
        // The bits must lie entirely inside the field; a one-byte field with shift 6 and width 3
        // is refused.
        if (width == 0 || e.bitShift + width > bits) return false;
        // Shifting a 32-bit value by 32 is undefined, so the full width gets its mask directly.
        const DWORD mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
        const DWORD raw = static_cast<DWORD>(readInt(field, kind));
        if (save) {
            DWORD v = (raw >> e.bitShift) & mask;
            // Extends the sign of a narrow field: with width 3 the bits 101 have their top bit
            // set, and 5 becomes 0xFFFFFFFD, which is -3.
            if (kind.isSigned && (v & (1u << (width - 1)))) v |= ~mask;
            const WORD base = kind.isSigned ? PARAM_INT8 : PARAM_UINT8;
            // Picks the smallest item code that holds the width, so a signed 12-bit field is saved
            // with PARAM_INT8 + 1. This needs the codes of each signedness to be consecutive.
            const WORD code = static_cast<WORD>(base + (width <= 8    ? 0
                                                        : width <= 16 ? 1
                                                        : width <= 32 ? 2
                                                                      : 3));
            return ParamSetInt(holder, e.itemId, static_cast<LONG>(v), code);
        }
        const LONG v = ParamGetInt(holder, e.itemId);
        if (!inRange(kind, v, e.count, e.maximum)) return false;
        // Replaces only the entry's own bits, since neighbours share the storage. With raw 0xFF,
        // shift 2, width 3 and value 1, clearing 0x1C leaves 0xE3 and the result is 0xE7.
        const DWORD updated = (raw & ~(mask << e.bitShift)) | ((static_cast<DWORD>(v) & mask) << e.bitShift);
        writeInt(field, kind, static_cast<LONG>(updated));
        return true;
    }

    if (e.count != kNone && e.maximum == kNone) {
        // An array of count elements.
        if (e.count < 0) return false;
        if (save) {
            IQelParameterArray* array = set->GetArray(e.itemId);
            // An array already in the set is reused, and only its first count elements are
            // written.
            if (!array) array = set->CreateArray(e.itemId, e.count);
            if (!array) return false;
            const CQelParameterArrayPtr arrayHolder(array);
            for (LONG j = 0; j < e.count; ++j)
                if (!ParamArraySetInt(arrayHolder, j, readInt(field + j * kind.bytes, kind), kind.code))
                    return false;
            return true;
        }
        IQelParameterArray* array = set->GetArray(e.itemId);
        // Without an array the field keeps its contents, and the entry still counts as done.
        if (!array) return true;
        for (LONG j = 0; j < e.count; ++j) {
            ParameterItem item;
            const bool isInt = array->GetAt(j, &item) && item.type >= PARAM_INT8 && item.type <= PARAM_ULONG;
            // A missing or non-integer element becomes 0, so all count elements are written. There
            // is no range check, as an array entry has no bounds.
            writeInt(field + j * kind.bytes, kind, isInt ? item.value.lVal : 0);
        }
        return true;
    }

    if (save) return ParamSetInt(holder, e.itemId, readInt(field, kind), kind.code);
    const LONG v = ParamGetInt(holder, e.itemId);
    // A value out of bounds is refused rather than clamped, and the field stays as it was.
    if (!inRange(kind, v, e.count, e.maximum)) return false;
    writeInt(field, kind, v);
    return true;
}

bool bindAnsiChars(IQelParameterSet* set, BYTE* field, const ParameterSetFieldEntry& e, bool save)
{
    // The capacity is in bytes and includes the terminator, so at least one byte is needed.
    if (e.count <= 0) return false;
    const size_t capacity = static_cast<size_t>(e.count);
    auto* chars = reinterpret_cast<char*>(field);
    if (save) {
        // The field may lack a terminator: never read past its capacity.
        std::u16string wide;
        return ansiToWide(chars, strnlen(chars, capacity), wide) &&
               storeText(set, e.itemId, wide.data(), wide.size());
    }
    const WCHAR* text;
    size_t len;
    std::string ansi;
    if (!itemText(set, e.itemId, text, len) || !wideToAnsi(text, len, ansi)) return false;
    // One byte is held back for the terminator: "hello" in a field of 4 becomes "hel" and a NUL.
    const size_t n = ansiCut(ansi, std::min(ansi.size(), capacity - 1));
    std::memcpy(chars, ansi.data(), n);
    chars[n] = 0;
    return true;
}

bool bindWideChars(IQelParameterSet* set, BYTE* field, const ParameterSetFieldEntry& e, bool save)
{
    if (e.count <= 0) return false;
    const size_t capacity = static_cast<size_t>(e.count);
    if (save) {
        size_t len = 0;
        // Stops at the first NUL or at the capacity, whichever comes first, so a full field
        // without a terminator is read to its end and no further. Units are copied out one at a
        // time, so the field needs no alignment.
        for (WCHAR unit; len < capacity; ++len) {
            std::memcpy(&unit, field + len * sizeof(WCHAR), sizeof unit);
            if (!unit) break;
        }
        std::u16string text(len, u'\0');
        if (len) std::memcpy(text.data(), field, len * sizeof(WCHAR));
        return storeText(set, e.itemId, text.data(), len);
    }
    const WCHAR* text;
    size_t len;
    if (!itemText(set, e.itemId, text, len)) return false;
    // Leaves room for the terminator, then gives up one more unit if the cut would split a
    // surrogate pair.
    const size_t n = wideCut(text, len, std::min(len, capacity - 1));
    std::memcpy(field, text, n * sizeof(WCHAR));
    const WCHAR terminator = 0;
    std::memcpy(field + n * sizeof(WCHAR), &terminator, sizeof terminator);
    return true;
}

// The field holds an owned BSTR, so before a load it must be null or a valid string: the old one
// is freed.
bool bindBstr(IQelParameterSet* set, BYTE* field, const ParameterSetFieldEntry& e, bool save)
{
    BSTR old;
    std::memcpy(&old, field, sizeof old);
    if (save) return storeText(set, e.itemId, old, SysStringLen(old));
    const WCHAR* text;
    size_t len;
    if (!itemText(set, e.itemId, text, len)) return false;
    BSTR copy = SysAllocStringLen(len ? text : nullptr, static_cast<UINT>(len));
    if (!copy) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return false;
    }
    // Freed only once the copy exists, so running out of memory leaves the old string in place.
    SysFreeString(old);
    std::memcpy(field, &copy, sizeof copy);
    return true;
}

bool bindStringA(IQelParameterSet* set, BYTE* field, const ParameterSetFieldEntry& e, bool save)
{
    // The field must be a constructed CQelStringA, because its methods are called in place; zeroed
    // or raw memory is not enough.
    auto* str = reinterpret_cast<CQelStringA*>(field);
    if (save) {
        std::u16string wide;
        return ansiToWide(str->GetString(), static_cast<size_t>(str->GetLength()), wide) &&
               storeText(set, e.itemId, wide.data(), wide.size());
    }
    const WCHAR* text;
    size_t len;
    std::string ansi;
    if (!itemText(set, e.itemId, text, len) || !wideToAnsi(text, len, ansi)) return false;
    return str->AssignCopy(static_cast<int>(ansi.size()), ansi.data());
}

bool bindStringW(IQelParameterSet* set, BYTE* field, const ParameterSetFieldEntry& e, bool save)
{
    // Needs a constructed CQelStringW in the field, as bindStringA does for its type, but the
    // units are stored without conversion.
    auto* str = reinterpret_cast<CQelStringW*>(field);
    if (save) return storeText(set, e.itemId, str->GetString(), static_cast<size_t>(str->GetLength()));
    const WCHAR* text;
    size_t len;
    if (!itemText(set, e.itemId, text, len)) return false;
    return str->AssignCopy(static_cast<int>(len), text);
}

// The field holds a 16-bit handle, which travels to and from the value handler widened to a
// pointer. A save gets the handler from the entry's callback; a load uses the one kept with the
// item.
bool bindCustom(IQelParameterSet* set, BYTE* field, const ParameterSetFieldEntry& e, bool save)
{
    const CQelParameterSet holder(set);
    WORD handle;
    std::memcpy(&handle, field, sizeof handle);
    if (save) {
        IQelParameterValueHandler* handler = nullptr;
        if (!e.handlerCallback || !e.handlerCallback(&handler) || !handler) return false;
        return ParamSetCustom(holder, e.itemId, handler,
                              reinterpret_cast<void*>(static_cast<UINT_PTR>(handle)));
    }
    IQelParameterValueHandler* handler = ParamGetItemHandler(holder, e.itemId);
    if (!handler) return false;
    void* value = ParamGetCustom(holder, e.itemId);
    // The field receives its own clone, so the structure and the set do not share one value. The
    // old handle is released only after the clone has been made.
    const WORD copy = value ? static_cast<WORD>(reinterpret_cast<UINT_PTR>(handler->CloneValue(value))) : 0;
    if (handle) handler->ReleaseValue(reinterpret_cast<void*>(static_cast<UINT_PTR>(handle)));
    // Stored even when the clone is 0, because the old handle has been released and must not stay
    // in the field.
    std::memcpy(field, &copy, sizeof copy);
    return copy != 0;
}

bool bindEntry(IQelParameterSet* set, BYTE* structure, const ParameterSetFieldEntry& e, bool save)
{
    // Callbacks come before the offset check because they receive the whole structure and find
    // their fields themselves.
    if (e.type == PSF_CALLBACK || e.type == PSF_CALLBACK2) {
        return e.fieldCallback && e.fieldCallback(structure, save ? PARAM_BIND_SAVE : PARAM_BIND_LOAD,
                                                  CQelParameterSet(set), e.itemId);
    }
    if (e.fieldOffset < 0) return false;
    BYTE* field = structure + e.fieldOffset;
    IntKind kind;
    if (intKind(e.type, kind)) return bindInteger(set, field, e, kind, save);
    switch (e.type) {
    case PSF_NESTED: {
        IQelParameterSet* nested = set->GetSubSet(e.itemId);
        // Only a save creates a missing nested set, and the entry's count is passed as its second
        // argument.
        if (!nested && save) nested = set->CreateSubSet(e.itemId, static_cast<DWORD>(e.count));
        if (!nested) return false;
        // The nested call reads item 5 of the nested set, not of the outer one, so each level
        // chooses its own save mode.
        return BindParameterSet(CQelParameterSet(nested), field, e.nestedTable,
                                save ? PARAM_BIND_SAVE : PARAM_BIND_LOAD);
    }
    case PSF_ANSI_CHARS:
        return bindAnsiChars(set, field, e, save);
    case PSF_WIDE_CHARS:
        return bindWideChars(set, field, e, save);
    case PSF_BSTR:
        return bindBstr(set, field, e, save);
    case PSF_STRINGA:
        return bindStringA(set, field, e, save);
    case PSF_STRINGW:
        return bindStringW(set, field, e, save);
    case PSF_CUSTOM:
        return bindCustom(set, field, e, save);
    default:
        return true; // unknown types are ignored
    }
}

} // namespace

BOOL BindParameterSet(const CQelParameterSet& set, void* structure, const ParameterSetFieldEntry* table,
                      int direction)
{
    IQelParameterSet* s = set.Get();
    if (!s || !structure || !table) return FALSE;
    // Every direction other than PARAM_BIND_LOAD is treated as a save.
    const bool save = direction != PARAM_BIND_LOAD;
    // Item 5 of the set chooses what a save writes: 0 everything, 2 only the
    // nested structures already present, otherwise everything except nested
    // structures not yet present.
    const LONG mode = save ? ParamGetInt(set, 5) : 0;
    auto* base = static_cast<BYTE*>(structure);
    for (const ParameterSetFieldEntry* e = table; e->type != PSF_END; ++e) {
        if (save) {
            if (mode != 0) {
                const bool nested = e->type == PSF_NESTED;
                const bool present = nested && s->GetSubSet(e->itemId);
                // In mode 2 present is false for every plain field, so those are skipped along
                // with the missing nested ones. In the other non-zero modes only a nested entry
                // without a subset is skipped.
                if (mode == 2 ? !present : nested && !present) continue;
            }
        } else if (!s->HasItem(e->itemId)) {
            // Fields without an item keep what the structure already holds, so defaults can be
            // filled in before a load. Callback entries are skipped in the same way.
            continue;
        }
        // The entry's result is not used: a failed field does not stop the ones after it, and TRUE
        // tells the caller only that set, structure and table were all given.
        bindEntry(s, base, *e, save);
    }
    return TRUE;
}

// Compound files (structured storage) on libgsf: a file holding named streams
// and storages (folders of streams), opened with StgOpenStorage or made with
// StgCreateDocfile.
//
// The whole tree is read when the file is opened; stream contents are read
// when a stream is first opened. Changes are kept in memory and written, as
// one atomic replacement of the file, by Commit of the root storage or when
// its last reference goes (unless the storage is transacted, where only
// Commit writes, and Revert of the root storage brings back what the file
// holds, the storages opened inside it answering STG_E_REVERTED from then
// on; storages inside are no transactions of their own, and without
// STGM_TRANSACTED there is nothing to revert). Sharing follows the mode: a share-exclusive storage locks
// the file against every other opening, any other mode against exclusive
// ones (locks of the open file, so two openings in one process conflict
// too); a conflict fails with STG_E_SHAREVIOLATION.
//
// Elements are listed (EnumElements: a snapshot of the storage's elements
// at the call), renamed, copied between storages of one file or of two
// (CopyTo, MoveElementTo with STGMOVE_COPY) and moved. A storage's class id
// is written to the file and read back. Stat and the listing give element
// names in memory from CoTaskMemAlloc (the root's name is its file's path)
// unless STATFLAG_NONAME is given.
//
// Not offered (STG_E_INVALIDFUNCTION): SetElementTimes, SetStateBits.
#pragma once

#include "platform/win/stream.h"

constexpr DWORD STGM_READ = 0x0;
constexpr DWORD STGM_WRITE = 0x1;
constexpr DWORD STGM_READWRITE = 0x2;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x40;
constexpr DWORD STGM_SHARE_DENY_READ = 0x30;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x20;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
constexpr DWORD STGM_DIRECT = 0x0;
constexpr DWORD STGM_TRANSACTED = 0x10000;
constexpr DWORD STGM_FAILIFTHERE = 0x0;
constexpr DWORD STGM_CREATE = 0x1000;
constexpr DWORD STGM_DELETEONRELEASE = 0x4000000;

constexpr DWORD STGTY_STORAGE = 1;
constexpr DWORD STGC_DEFAULT = 0;
constexpr DWORD STGMOVE_MOVE = 0;
constexpr DWORD STGMOVE_COPY = 1;

constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003u);
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = static_cast<HRESULT>(0x80030008u);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu);
constexpr HRESULT STG_E_SHAREVIOLATION = static_cast<HRESULT>(0x80030020u);
constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050u);
constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FCu);
constexpr HRESULT STG_E_INVALIDFLAG = static_cast<HRESULT>(0x800300FFu);
constexpr HRESULT STG_E_REVERTED = static_cast<HRESULT>(0x80030102u);

using SNB = WCHAR**;

// {0000000d-0000-0000-C000-000000000046}
constexpr IID IID_IEnumSTATSTG = {
    0x0000000d, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The elements of a storage, one STATSTG each; the receiver frees every
// pwcsName with CoTaskMemFree.
struct IEnumSTATSTG : IUnknown
{
    // Up to count elements from the current position; S_FALSE when fewer
    // were left. fetched may be null only when count is 1.
    [[nodiscard]] virtual HRESULT Next(ULONG count, STATSTG* elements, ULONG* fetched) = 0;
    // S_FALSE when fewer than count were left.
    [[nodiscard]] virtual HRESULT Skip(ULONG count) = 0;
    [[nodiscard]] virtual HRESULT Reset() = 0;
    // The same list at the same position.
    [[nodiscard]] virtual HRESULT Clone(IEnumSTATSTG** out) = 0;

protected:
    ~IEnumSTATSTG() = default;
};

// {0000000b-0000-0000-C000-000000000046}
constexpr IID IID_IStorage = {0x0000000b, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IStorage : IUnknown
{
    // Element names are 1 to 31 units without '/', '\', ':' or '!'.
    [[nodiscard]] virtual HRESULT CreateStream(const WCHAR* name, DWORD mode, DWORD reserved1,
                                               DWORD reserved2, IStream** stream) = 0;
    [[nodiscard]] virtual HRESULT OpenStream(const WCHAR* name, void* reserved1, DWORD mode, DWORD reserved2,
                                             IStream** stream) = 0;
    [[nodiscard]] virtual HRESULT CreateStorage(const WCHAR* name, DWORD mode, DWORD reserved1,
                                                DWORD reserved2, IStorage** storage) = 0;
    [[nodiscard]] virtual HRESULT OpenStorage(const WCHAR* name, IStorage* priority, DWORD mode, SNB exclude,
                                              DWORD reserved, IStorage** storage) = 0;
    // Copies every element (and the class id) into the target, which may
    // belong to another file: a stream of the same name is replaced, a
    // storage of the same name takes the copied elements beside its own.
    // Streams are left out when IID_IStream is among the excluded
    // interfaces, storages when IID_IStorage is; excludeNames (a null-ended
    // list) leaves out elements of this storage by name. A target inside
    // this storage is refused (STG_E_ACCESSDENIED).
    [[nodiscard]] virtual HRESULT CopyTo(DWORD excludeCount, const IID* exclude, SNB excludeNames,
                                         IStorage* target) = 0;
    // Copies (STGMOVE_COPY) or moves (STGMOVE_MOVE) one element into the
    // target under a new name, replacing an element of that name.
    [[nodiscard]] virtual HRESULT MoveElementTo(const WCHAR* name, IStorage* target, const WCHAR* newName,
                                                DWORD flags) = 0;
    [[nodiscard]] virtual HRESULT Commit(DWORD flags) = 0;
    [[nodiscard]] virtual HRESULT Revert() = 0;
    [[nodiscard]] virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                                               IEnumSTATSTG** elements) = 0;
    [[nodiscard]] virtual HRESULT DestroyElement(const WCHAR* name) = 0;
    // STG_E_FILEALREADYEXISTS when another element has the new name (a
    // change of case alone renames).
    [[nodiscard]] virtual HRESULT RenameElement(const WCHAR* oldName, const WCHAR* newName) = 0;
    [[nodiscard]] virtual HRESULT SetElementTimes(const WCHAR* name, const FILETIME* created,
                                                  const FILETIME* accessed, const FILETIME* modified) = 0;
    [[nodiscard]] virtual HRESULT SetClass(REFCLSID clsid) = 0;
    [[nodiscard]] virtual HRESULT SetStateBits(DWORD bits, DWORD mask) = 0;
    [[nodiscard]] virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;

protected:
    ~IStorage() = default;
};

// Opens a compound file. STG_E_FILENOTFOUND / STG_E_PATHNOTFOUND when it is
// missing, STG_E_ACCESSDENIED when it cannot be opened or is not a regular
// file, STG_E_SHAREVIOLATION when the sharing conflicts, and
// STG_E_FILEALREADYEXISTS when the file is not a compound file.
[[nodiscard]] HRESULT StgOpenStorage(const WCHAR* name, IStorage* priority, DWORD mode, SNB exclude,
                                     DWORD reserved, IStorage** storage);
// Makes an empty compound file (replacing an existing one only with
// STGM_CREATE, else STG_E_FILEALREADYEXISTS). A null name makes a temporary
// file in the program's private temporary folder, removed with the storage.
[[nodiscard]] HRESULT StgCreateDocfile(const WCHAR* name, DWORD mode, DWORD reserved, IStorage** storage);

// COM byte streams: the IStream interface and the in-memory stream that
// CreateStreamOnHGlobal makes. Clones share the bytes and keep their own
// seek position.
#pragma once

#include "platform/win/unknown.h"

struct LARGE_INTEGER
{
    LONGLONG QuadPart;
};
struct ULARGE_INTEGER
{
    ULONGLONG QuadPart;
};

enum STREAM_SEEK : DWORD
{
    STREAM_SEEK_SET = 0,
    STREAM_SEEK_CUR = 1,
    STREAM_SEEK_END = 2,
};

constexpr DWORD STGTY_STREAM = 2;
constexpr DWORD STATFLAG_DEFAULT = 0;
constexpr DWORD STATFLAG_NONAME = 1;

constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);

// Memory handed across interfaces (the element names of STATSTG): the
// receiver frees it with CoTaskMemFree.
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* memory);

struct STATSTG
{
    LPWSTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

// {0c733a30-2a1c-11ce-ade5-00aa0044773d}
constexpr IID IID_ISequentialStream = {
    0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
// {0000000c-0000-0000-C000-000000000046}
constexpr IID IID_IStream = {0x0000000c, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IStream : IUnknown
{
    [[nodiscard]] virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    [[nodiscard]] virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;
    [[nodiscard]] virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
    [[nodiscard]] virtual HRESULT SetSize(ULARGE_INTEGER newSize) = 0;
    [[nodiscard]] virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                         ULARGE_INTEGER* written) = 0;
    [[nodiscard]] virtual HRESULT Commit(DWORD flags) = 0;
    [[nodiscard]] virtual HRESULT Revert() = 0;
    [[nodiscard]] virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD lockType) = 0;
    [[nodiscard]] virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count,
                                               DWORD lockType) = 0;
    [[nodiscard]] virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
    [[nodiscard]] virtual HRESULT Clone(IStream** stream) = 0;

protected:
    ~IStream() = default;
};

// A new empty in-memory stream. Only a null memory block is supported (the
// stream owns its bytes and frees them with its last clone); any other block
// gives E_INVALIDARG.
[[nodiscard]] HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** stream);

// Holders of module and resource handles.
#pragma once

#include "foundation/string/qelstring.h"

namespace Qel::Util {

// A module handle; an owned one (loaded by this holder) is freed when the
// holder goes.
class LibraryHandle
{
public:
    LibraryHandle() = default;
    // A module the holder does not own.
    explicit LibraryHandle(HMODULE module) : m_module(module) {}
    ~LibraryHandle() { Reset(); }
    LibraryHandle(const LibraryHandle&) = delete;
    LibraryHandle& operator=(const LibraryHandle&) = delete;

    // Loads the library at an absolute path and owns it; false when it cannot
    // be loaded.
    bool Load(const CQelStringW& path);
    void Reset();
    HMODULE Get() const { return m_module; }

private:
    HMODULE m_module = nullptr;
    bool m_owned = false;
};

struct ResourceBytes
{
    HGLOBAL data = nullptr;
    DWORD size = 0;
};

// The resource's data handle and size, nothing locked; (none, 0) when the
// module or the resource is missing.
ResourceBytes LoadResourceRaw(const LibraryHandle& module, LPCWSTR type, LPCWSTR name);

} // namespace Qel::Util

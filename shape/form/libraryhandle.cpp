/*
 * Loads and frees library modules and looks up raw resources in them.
 */
#include "shape/form/libraryhandle.h"

#include "platform/win/module.h"
#include "platform/win/resource.h"

namespace Qel::Util {

bool LibraryHandle::Load(const CQelStringW& path)
{
    // Releases the earlier module first, so a failed load leaves the holder empty.
    Reset();
    m_module = LoadLibraryW(path.GetString());
    m_owned = m_module != nullptr;
    return m_owned;
}

void LibraryHandle::Reset()
{
    // A module that is not owned is just forgotten.
    if (m_owned && m_module) FreeLibrary(m_module);
    m_module = nullptr;
    m_owned = false;
}

ResourceBytes LoadResourceRaw(const LibraryHandle& module, LPCWSTR type, LPCWSTR name)
{
    if (!module.Get()) return {};
    HRSRC res = FindResourceW(module.Get(), name, type);
    if (!res) return {};
    HGLOBAL data = LoadResource(module.Get(), res);
    if (!data) return {};
    return {data, SizeofResource(module.Get(), res)};
}

} // namespace Qel::Util

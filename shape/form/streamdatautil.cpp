/*
 * Copies a module's resource into StreamData and writes StreamData out to a file.
 */
#include "shape/form/streamdatautil.h"

#include "platform/win/resource.h"
#include "shape/core/fileutil.h"
#include "shape/form/libraryhandle.h"

namespace Qel::Shape {

StreamDataPtr LoadResourceData(LPCWSTR type, LPCWSTR name, const Qel::Util::LibraryHandle& module)
{
    const Qel::Util::ResourceBytes res = Qel::Util::LoadResourceRaw(module, type, name);
    if (!res.data || res.size == 0) return StreamDataPtr();
    const void* p = LockResource(res.data);
    StreamDataPtr result =
        p ? CreateStreamDataFromBytes(static_cast<const BYTE*>(p), res.size) : StreamDataPtr();
    // The result holds its own copy of the bytes by now, so the resource can be given back first.
    FreeResource(res.data);
    return result;
}

bool SaveStreamDataToFile(const StreamDataPtr& data, const CQelStringW& path)
{
    // Has to come before the handle is dereferenced below.
    if (IsEmpty(data)) return false;
    ULONG n = 0;
    const BYTE* bytes = data->GetBytes(&n);
    if (!bytes || n == 0) return false;
    return Qel::Util::WriteWholeFile(bytes, n, path);
}

} // namespace Qel::Shape

/*
 * Builds, loads and compares shared in-memory byte blocks. Loading a file reads it into a buffer
 * and hands that to the function that copies raw bytes, so both ways in pass the same size checks
 * and report a failure as an empty handle.
 */
#include "shape/form/streamdata.h"

#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/base/readfile.h"

#include <cstring>
#include <memory>
#include <new>

namespace Qel::Util {

const BYTE* StreamData::GetBytes(ULONG* size)
{
    if (size) *size = GetSize();
    return m_bytes.empty() ? nullptr : m_bytes.data();
}

bool StreamData::Equals(StreamData& other)
{
    // Two empty blocks are equal without a call to memcmp, since data() of an empty vector may be
    // null.
    return this == &other ||
           (m_bytes.size() == other.m_bytes.size() &&
            (m_bytes.empty() || std::memcmp(m_bytes.data(), other.m_bytes.data(), m_bytes.size()) == 0));
}

StreamDataPtr CreateStreamDataFromBytes(const BYTE* bytes, size_t count)
{
    // The upper limit keeps GetSize exact, as it narrows the count to ULONG.
    if (!bytes || count == 0 || count > 0xFFFFFFFFu) return StreamDataPtr();
    std::vector<BYTE> copy;
    try {
        copy.assign(bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        return StreamDataPtr();
    }
    return StreamDataPtr::Adopt(std::unique_ptr<StreamData>(new (std::nothrow) StreamData(std::move(copy))));
}

StreamDataPtr LoadStreamDataFromFile(const CQelStringW& path)
{
    if (path.IsEmpty()) return StreamDataPtr();
    const std::u16string absolute =
        QelPathToAbsolute(std::u16string(path.GetString(), size_t(path.GetLength())));
    std::vector<BYTE> bytes;
    // The size limit passed to the read is 256 << 20 = 268435456 bytes.
    if (absolute.empty() || FAILED(QelReadRegularFile(QelUtf16ToUtf8(absolute), size_t(256) << 20, bytes)))
        return StreamDataPtr();
    return CreateStreamDataFromBytes(bytes.data(), bytes.size());
}

bool StreamDataPtrEquals(const StreamDataPtr& data, StreamData* other)
{
    if (!other) return data.IsEmpty();
    if (data.IsEmpty()) return false;
    return data.Get() == other || data->Equals(*other);
}

} // namespace Qel::Util

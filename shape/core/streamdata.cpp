/*
 * Creates and compares shared blocks of bytes, filled from memory or from a file. Both creating
 * functions return an empty handle when there is nothing to hold, so callers test the handle
 * instead of catching an error.
 */
#include "shape/core/streamdata.h"

#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/base/readfile.h"

#include <cstring>
#include <memory>
#include <new>

namespace Qel::Shape {

const BYTE* StreamData::GetBytes(ULONG* size) const
{
    if (size) *size = GetSize();
    // An empty vector may still return a non-null data pointer, hence the explicit null.
    return m_bytes.empty() ? nullptr : m_bytes.data();
}

bool StreamData::operator==(const StreamData& other) const
{
    return m_bytes.size() == other.m_bytes.size() &&
           (m_bytes.empty() || std::memcmp(m_bytes.data(), other.m_bytes.data(), m_bytes.size()) == 0);
}

StreamDataPtr CreateStreamDataFromBytes(const BYTE* bytes, ULONG count)
{
    if (!bytes || count == 0) return StreamDataPtr();
    std::vector<BYTE> copy;
    try {
        copy.assign(bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        return StreamDataPtr();
    }
    std::unique_ptr<StreamData> data(new (std::nothrow) StreamData(std::move(copy)));
    return StreamDataPtr::Adopt(std::move(data));
}

StreamDataPtr LoadStreamDataFromFile(const CQelStringW& path)
{
    if (path.IsEmpty()) return StreamDataPtr();
    const std::u16string absolute =
        QelPathToAbsolute(std::u16string(path.GetString(), size_t(path.GetLength())));
    if (absolute.empty()) return StreamDataPtr();
    std::vector<BYTE> bytes;
    // An empty file is treated like a failed read, so no StreamData without bytes is made here.
    if (FAILED(QelReadRegularFile(QelUtf16ToUtf8(absolute), kMaxStreamDataFileBytes, bytes)) || bytes.empty())
        return StreamDataPtr();
    std::unique_ptr<StreamData> data(new (std::nothrow) StreamData(std::move(bytes)));
    return StreamDataPtr::Adopt(std::move(data));
}

bool StreamDataPtrEquals(const StreamDataPtr& data, const StreamData* other)
{
    // A null other matches only a handle without an object; a handle to a StreamData of 0 bytes
    // compares unequal to it.
    if (!other) return data.IsEmpty();
    if (data.IsEmpty()) return false;
    // The pointer test spares comparing the bytes of a shared object with themselves.
    return data.Get() == other || *data == *other;
}

} // namespace Qel::Shape

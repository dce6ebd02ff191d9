// StreamData: shared in-memory bytes (encoded pictures and other embedded
// data). Handed around as a shared handle; an empty handle and a StreamData
// without bytes both count as empty.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"

#include <vector>

namespace Qel::Util {

class StreamData
{
public:
    explicit StreamData(std::vector<BYTE>&& bytes) : m_bytes(std::move(bytes)) {}
    StreamData(const StreamData&) = delete;
    StreamData& operator=(const StreamData&) = delete;

    ULONG GetSize() const { return static_cast<ULONG>(m_bytes.size()); }
    // The bytes and their count; (null, 0) when there are none.
    const BYTE* GetBytes(ULONG* size);
    bool IsEmpty() const { return m_bytes.empty(); }
    // Equal sizes and equal bytes.
    bool Equals(StreamData& other);

private:
    std::vector<BYTE> m_bytes;
};

using StreamDataPtr = Qel::Memory::SharePtr<StreamData>;

// Empty for no bytes or a count of 0.
StreamDataPtr CreateStreamDataFromBytes(const BYTE* bytes, size_t count);
StreamDataPtr LoadStreamDataFromFile(const CQelStringW& path);
// With no other StreamData, equal when the handle holds none.
bool StreamDataPtrEquals(const StreamDataPtr& data, StreamData* other);

} // namespace Qel::Util

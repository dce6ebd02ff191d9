// StreamData: the shared in-memory bytes of encoded pictures and other
// embedded data, passed around as Memory::SharePtr<StreamData>. An empty handle
// and a StreamData without bytes both count as empty.
#pragma once

#include "foundation/memory/shareptr.h"
#include "platform/base/wintypes.h"

#include <vector>

class CQelStringW;

namespace Qel::Shape {

class StreamData
{
public:
    StreamData() = default;
    explicit StreamData(std::vector<BYTE>&& bytes) : m_bytes(std::move(bytes)) {}

    ULONG GetSize() const { return static_cast<ULONG>(m_bytes.size()); }
    // The bytes and their count; (null, 0) when there are none. The pointer
    // stays the same for the life of the StreamData.
    const BYTE* GetBytes(ULONG* size = nullptr) const;
    bool IsEmpty() const { return m_bytes.empty(); }
    // Equal sizes and equal bytes.
    bool operator==(const StreamData& other) const;
    bool operator!=(const StreamData& other) const { return !(*this == other); }

private:
    std::vector<BYTE> m_bytes;
};

using StreamDataPtr = Memory::SharePtr<StreamData>;

inline bool IsEmpty(const StreamDataPtr& data)
{
    return data.IsEmpty() || data->IsEmpty();
}

// Empty for no bytes or a count of 0.
[[nodiscard]] StreamDataPtr CreateStreamDataFromBytes(const BYTE* bytes, ULONG count);
// The whole file at the path (folder variables and either separator allowed);
// empty when it is not a regular file, is empty, cannot be read or is larger
// than the limit for encoded data.
[[nodiscard]] StreamDataPtr LoadStreamDataFromFile(const CQelStringW& path);
// With no other StreamData: equal when the handle holds none; otherwise the
// same object, or equal bytes.
bool StreamDataPtrEquals(const StreamDataPtr& data, const StreamData* other);

// The most bytes read from one file into a StreamData.
constexpr size_t kMaxStreamDataFileBytes = size_t(256) << 20;

} // namespace Qel::Shape

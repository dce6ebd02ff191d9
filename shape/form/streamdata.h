// StreamData: shared in-memory bytes (encoded pictures and other embedded
// data) carried by a COM stream, with a byte cache filled on first use.
// Handed around as a shared handle; an empty handle and a StreamData without
// a stream both count as empty.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"

#include <vector>

struct IStream;

namespace Qel::Util {

class LibraryHandle;

class StreamData
{
public:
    // Takes over the caller's reference and moves the stream to its start.
    explicit StreamData(IStream* stream);
    ~StreamData();
    StreamData(const StreamData&) = delete;
    StreamData& operator=(const StreamData&) = delete;

    // The low 32 bits of the stream's size; 0 without a stream.
    ULONG GetSize() const;
    // The whole content, read once into the cache; (null, 0) without a stream,
    // for an empty stream or when the read fails or comes short.
    const BYTE* GetBytes(ULONG* size);
    bool IsEmpty() const { return m_stream == nullptr; }
    bool HasStream() const { return m_stream != nullptr; }
    IStream* GetStream() const { return m_stream; }

    // The same stream, both without one, or equal sizes and bytes (two whose
    // bytes cannot be read count as equal when their sizes agree).
    bool Equals(StreamData& other);

private:
    IStream* m_stream;
    std::vector<BYTE> m_cache;
};

using StreamDataPtr = Qel::Memory::SharePtr<StreamData>;

StreamDataPtr CreateEmptyStreamData();
StreamDataPtr CreateStreamDataFromStream(IStream* stream);
StreamDataPtr CreateHGlobalStreamData();
// Empty for no bytes, a count of 0 or a failed or short write.
StreamDataPtr CreateStreamDataFromBytes(const BYTE* bytes, size_t count);
StreamDataPtr LoadStreamDataFromFile(const CQelStringW& path);
bool SaveStreamDataToFile(const StreamDataPtr& data, const CQelStringW& path);
// A resource's bytes copied into new StreamData; empty when anything is missing.
StreamDataPtr LoadResourceData(LPCWSTR type, LPCWSTR name, const LibraryHandle& module);
// A handle over a clone of the stream (own seek position, same bytes).
StreamDataPtr CloneStreamData(const StreamDataPtr& data);
// With no other StreamData, equal when the handle holds none.
bool StreamDataPtrEquals(const StreamDataPtr& data, StreamData* other);

} // namespace Qel::Util

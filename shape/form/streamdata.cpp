#include "shape/form/streamdata.h"

#include "platform/win/resource.h"
#include "platform/win/stream.h"
#include "shape/form/fileutil.h"
#include "shape/form/libraryhandle.h"

#include <cstring>
#include <memory>
#include <new>

namespace Qel::Util {

namespace {

void Rewind(IStream* s)
{
    LARGE_INTEGER zero{0};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
}

StreamDataPtr Wrap(IStream* stream)
{
    std::unique_ptr<StreamData> d(new (std::nothrow) StreamData(stream));
    if (!d) {
        if (stream) stream->Release();
        return StreamDataPtr();
    }
    return StreamDataPtr::Adopt(std::move(d));
}

} // namespace

StreamData::StreamData(IStream* stream) : m_stream(stream)
{
    if (m_stream) Rewind(m_stream);
}

StreamData::~StreamData()
{
    if (m_stream) m_stream->Release();
}

ULONG StreamData::GetSize() const
{
    if (!m_stream) return 0;
    STATSTG st;
    if (FAILED(m_stream->Stat(&st, STATFLAG_NONAME))) return 0;
    return static_cast<ULONG>(st.cbSize.QuadPart & 0xFFFFFFFFu);
}

const BYTE* StreamData::GetBytes(ULONG* size)
{
    if (size) *size = 0;
    if (!m_stream) return nullptr;
    const ULONG n = GetSize();
    if (n == 0) return nullptr;
    if (m_cache.empty()) {
        std::vector<BYTE> buf;
        try {
            buf.resize(n);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        Rewind(m_stream);
        ULONG read = 0;
        const HRESULT hr = m_stream->Read(buf.data(), n, &read);
        Rewind(m_stream);
        if (FAILED(hr) || read != n) return nullptr;
        m_cache = std::move(buf);
    }
    if (size) *size = static_cast<ULONG>(m_cache.size());
    return m_cache.data();
}

bool StreamData::Equals(StreamData& other)
{
    if (m_stream == other.m_stream) return true;
    if (!m_stream || !other.m_stream) return false;
    if (GetSize() != other.GetSize()) return false;
    ULONG na = 0, nb = 0;
    const BYTE* a = GetBytes(&na);
    const BYTE* b = other.GetBytes(&nb);
    if (!a || !b) return !a && !b;
    return na == nb && std::memcmp(a, b, na) == 0;
}

StreamDataPtr CreateEmptyStreamData()
{
    return StreamDataPtr();
}

StreamDataPtr CreateStreamDataFromStream(IStream* stream)
{
    return Wrap(stream);
}

StreamDataPtr CreateHGlobalStreamData()
{
    IStream* s = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &s)) || !s) return StreamDataPtr();
    return Wrap(s);
}

StreamDataPtr CreateStreamDataFromBytes(const BYTE* bytes, size_t count)
{
    if (!bytes || count == 0 || count > 0xFFFFFFFFu) return StreamDataPtr();
    IStream* s = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &s)) || !s) return StreamDataPtr();
    ULONG written = 0;
    if (FAILED(s->Write(bytes, static_cast<ULONG>(count), &written)) || written != count) {
        s->Release();
        return StreamDataPtr();
    }
    return Wrap(s);
}

StreamDataPtr LoadStreamDataFromFile(const CQelStringW& path)
{
    FileBuffer file;
    if (!file.Open(path)) return StreamDataPtr();
    return CreateStreamDataFromBytes(file.GetBytes(), file.GetSize());
}

bool SaveStreamDataToFile(const StreamDataPtr& data, const CQelStringW& path)
{
    if (data.IsEmpty()) return false;
    ULONG n = 0;
    const BYTE* bytes = data->GetBytes(&n);
    if (!bytes || n == 0) return false;
    return WriteWholeFile(bytes, n, path);
}

StreamDataPtr LoadResourceData(LPCWSTR type, LPCWSTR name, const LibraryHandle& module)
{
    const ResourceBytes res = LoadResourceRaw(module, type, name);
    if (!res.data || res.size == 0) return StreamDataPtr();
    const void* p = LockResource(res.data);
    StreamDataPtr result =
        p ? CreateStreamDataFromBytes(static_cast<const BYTE*>(p), res.size) : StreamDataPtr();
    FreeResource(res.data);
    return result;
}

StreamDataPtr CloneStreamData(const StreamDataPtr& data)
{
    if (data.IsEmpty() || !data->GetStream()) return StreamDataPtr();
    IStream* clone = nullptr;
    if (FAILED(data->GetStream()->Clone(&clone)) || !clone) return StreamDataPtr();
    return Wrap(clone);
}

bool StreamDataPtrEquals(const StreamDataPtr& data, StreamData* other)
{
    StreamData* mine = data.Get();
    if (!other) return mine == nullptr;
    if (!mine) return false;
    if (mine == other) return true;
    return mine->Equals(*other);
}

} // namespace Qel::Util

/*
 * Implements IStream over a growable byte buffer in memory, together with the task memory
 * functions on malloc and free. CreateStreamOnHGlobal starts a stream on an empty buffer; Clone
 * makes another stream that shares the buffer but moves its own position. The buffer lives until
 * the last stream sharing it is released. Neither buffer nor position is locked, so callers must
 * keep calls on a stream and its clones from overlapping.
 */
#include "platform/win/stream.h"

#include "platform/win/refcounted.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

class MemoryStream final : public CQelRefCounted<IStream>
{
public:
    // The pointer must not be null: the methods use the buffer without checking it.
    explicit MemoryStream(std::shared_ptr<std::vector<BYTE>> bytes) : m_bytes(std::move(bytes)) {}
    virtual ~MemoryStream() = default;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IStream) ||
            IsEqualIID(riid, IID_ISequentialStream)) {
            AddRef();
            *ppv = static_cast<IStream*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    // A short read still succeeds, with S_FALSE. With 10 bytes and the position at 8, asking for 5
    // copies 2, moves to 10 and returns S_FALSE.
    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        if (!buffer && count) return STG_E_INVALIDPOINTER;
        const size_t size = m_bytes->size();
        const size_t avail = m_pos < size ? size - m_pos : 0;
        const size_t n = std::min<size_t>(avail, count);
        // Skipped for nothing to copy, when buffer may be null and the position may lie past the
        // end.
        if (n) std::memcpy(buffer, m_bytes->data() + m_pos, n);
        m_pos += n;
        if (read) *read = static_cast<ULONG>(n);
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override
    {
        // Set first so that each failure below reports 0 bytes written.
        if (written) *written = 0;
        if (!buffer && count) return STG_E_INVALIDPOINTER;
        if (count == 0) return S_OK;
        const size_t end = m_pos + count;
        if (end > kMaxSize) return STG_E_MEDIUMFULL;
        try {
            // Only grows; a write inside the buffer keeps what follows it. A gap left by seeking
            // past the end is filled with zeros: size 4, position 10 and 2 bytes written give size
            // 12 with bytes 4 to 9 zero.
            if (end > m_bytes->size()) m_bytes->resize(end);
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        std::memcpy(m_bytes->data() + m_pos, buffer, count);
        m_pos = end;
        if (written) *written = count;
        return S_OK;
    }
    // The target may lie past the end, up to kMaxSize. From STREAM_SEEK_END, a move of -3 in 10
    // bytes gives 7. On failure the position stays where it was.
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override
    {
        long double base;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<long double>(m_pos);
            break;
        case STREAM_SEEK_END:
            base = static_cast<long double>(m_bytes->size());
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        // Added in floating point, where an extreme move cannot overflow; the range check comes
        // before the conversion back to size_t.
        const long double target = base + static_cast<long double>(move.QuadPart);
        if (target < 0 || target > static_cast<long double>(kMaxSize)) return STG_E_INVALIDFUNCTION;
        m_pos = static_cast<size_t>(target);
        if (newPosition) newPosition->QuadPart = m_pos;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER newSize) override
    {
        if (newSize.QuadPart > kMaxSize) return STG_E_MEDIUMFULL;
        try {
            // The position is not touched, so after shrinking it may lie past the end, where Read
            // returns no bytes. Added bytes are zero.
            m_bytes->resize(static_cast<size_t>(newSize.QuadPart));
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                   ULARGE_INTEGER* written) override
    {
        if (!target) return STG_E_INVALIDPOINTER;
        const size_t size = m_bytes->size();
        const size_t avail = m_pos < size ? size - m_pos : 0;
        size_t n = static_cast<size_t>(std::min<ULONGLONG>(avail, count.QuadPart));
        // Write takes a ULONG count, so one call copies no more than that type can hold.
        n = std::min<size_t>(n, std::numeric_limits<ULONG>::max());
        ULONG done = 0;
        const HRESULT hr = target->Write(m_bytes->data() + m_pos, static_cast<ULONG>(n), &done);
        m_pos += n;
        if (read) read->QuadPart = n;
        if (written) written->QuadPart = done;
        return hr;
    }
    // Writes reach the shared buffer at once, so Commit has nothing left to do and Revert takes
    // nothing back.
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* stat, DWORD) override
    {
        if (!stat) return STG_E_INVALIDPOINTER;
        // Only type and size are filled in; the other fields stay zero whatever the flag asks for.
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = m_bytes->size();
        return S_OK;
    }
    HRESULT Clone(IStream** stream) override
    {
        if (!stream) return STG_E_INVALIDPOINTER;
        auto s = QelMakeCountedNoThrow<MemoryStream>(m_bytes);
        if (!s) {
            *stream = nullptr;
            return E_OUTOFMEMORY;
        }
        // Both streams start at the same place and then move apart, while bytes written through
        // one show in the other.
        s->m_pos = m_pos;
        *stream = s.release();
        return S_OK;
    }

private:
    static constexpr size_t kMaxSize = size_t(1) << 31;
    std::shared_ptr<std::vector<BYTE>> m_bytes;
    // May exceed the buffer's size but not kMaxSize, which keeps the sum in Write small.
    size_t m_pos = 0;
};

} // namespace

void* CoTaskMemAlloc(size_t size)
{
    // malloc(0) may return null, so one byte is asked for instead; null then means that memory ran
    // out.
    return std::malloc(size ? size : 1);
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}

// Works only with a null memory handle; an existing block is refused with E_INVALIDARG. The BOOL
// is ignored, since the buffer belongs to the streams.
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL, IStream** stream)
{
    if (!stream) return E_INVALIDARG;
    *stream = nullptr;
    if (memory) return E_INVALIDARG;
    std::shared_ptr<std::vector<BYTE>> bytes;
    try {
        // This allocation throws while the one for the stream returns null; both end as
        // E_OUTOFMEMORY, with the out-parameter already null.
        bytes = std::make_shared<std::vector<BYTE>>();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    auto s = QelMakeCountedNoThrow<MemoryStream>(std::move(bytes));
    if (!s) return E_OUTOFMEMORY;
    *stream = s.release();
    return S_OK;
}

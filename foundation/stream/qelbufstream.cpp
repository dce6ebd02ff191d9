/*
 * Puts a read buffer between callers and a byte stream, and on top of it reads and writes integers
 * and length-prefixed texts in the stream's byte order. The unread bytes are the m_available bytes
 * at m_pointer, so the stream beneath stands that far ahead of the reader. Reading, skipping and
 * peeking draw on these bytes and fetch more when they run out; writing bypasses the buffer and
 * must first bring the stream back to the reader's place.
 */
#include "foundation/stream/qelbufstream.h"

#include "foundation/stream/qelbufio.h"
#include "foundation/string/qelstring.h"
#include "platform/base/error.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Dereferences the stream at once, so callers test GetIO for null first.
bool swapped(CQelBufStream& stream)
{
    return stream.GetIO()->GetByteOrder() != CQelBufIO::MachineByteOrder;
}

} // namespace

// The buffer itself is allocated later, by the first Refill or Peek that needs it.
CQelBufStream::CQelBufStream(CQelBufIO* io, LONG bufferSize)
    : m_io(io), m_bufferSize(bufferSize > 0 ? bufferSize : 4096)
{}

CQelBufStream::~CQelBufStream()
{
    std::free(m_buffer);
}

// Unread bytes are dropped without seeking back, so the detached stream stays where it stood. A
// later Read of one or more bytes fails with E_INVALIDARG.
void CQelBufStream::Reset()
{
    m_io = nullptr;
    std::free(m_buffer);
    m_buffer = m_pointer = nullptr;
    m_available = 0;
    m_position = 0;
}

// Overwrites the buffer from its start, so callers use it when m_available is 0. Gives 0 at the
// end of the data.
LONG CQelBufStream::Refill()
{
    m_available = 0;
    if (!m_io) {
        QelSetError(static_cast<DWORD>(E_INVALIDARG));
        return -1;
    }
    if (!m_buffer) {
        m_buffer = static_cast<BYTE*>(std::malloc(static_cast<size_t>(m_bufferSize)));
        if (!m_buffer) {
            QelSetError(QEL_ERROR_OUTOFMEMORY);
            return -1;
        }
    }
    const LONG n = m_io->Read(m_buffer, m_bufferSize);
    if (n < 0) return -1;
    m_pointer = m_buffer;
    m_available = n;
    return n;
}

LONG CQelBufStream::Read(void* buffer, LONG count)
{
    if (count < 0 || (!buffer && count > 0)) {
        QelSetError(static_cast<DWORD>(E_INVALIDARG));
        return -1;
    }
    LONG copied = 0;
    // A request may span several refills: with full 4096-byte refills, 5000 bytes take 4096 from
    // the first and 904 from the second, leaving 3192 unread.
    while (copied < count) {
        if (m_available == 0) {
            const LONG n = Refill();
            if (n < 0) return -1;
            if (n == 0) break;
        }
        const LONG n = std::min(m_available, count - copied);
        std::memcpy(static_cast<BYTE*>(buffer) + copied, m_pointer, static_cast<size_t>(n));
        m_pointer += n;
        m_available -= n;
        copied += n;
    }
    m_position += copied;
    return copied;
}

LONG CQelBufStream::Write(const void* buffer, LONG count)
{
    if (!m_io) {
        QelSetError(static_cast<DWORD>(E_INVALIDARG));
        return -1;
    }
    if (m_available > 0) {
        // The stream stands after the buffered bytes: step back over them so
        // the write lands where the reader stopped.
        if (m_io->Seek(-m_available, 1) < 0) return -1;
        // With 4096 bytes buffered and 10 consumed, the seek goes back 4086 to position 10. The
        // bytes are then forgotten, since the write may replace them in the stream.
        m_available = 0;
    }
    const LONG n = m_io->Write(buffer, count);
    // An error result of -1 must not move the position back.
    if (n > 0) m_position += n;
    return n;
}

// Reads through the data instead of seeking, so the result counts bytes that were really there and
// a short result reveals the end.
LONG CQelBufStream::Skip(LONG count)
{
    if (count < 0) {
        QelSetError(static_cast<DWORD>(E_INVALIDARG));
        return -1;
    }
    LONG skipped = 0;
    while (skipped < count) {
        if (m_available == 0) {
            const LONG n = Refill();
            if (n < 0) return -1;
            if (n == 0) break;
        }
        const LONG n = std::min(m_available, count - skipped);
        m_pointer += n;
        m_available -= n;
        skipped += n;
    }
    m_position += skipped;
    return skipped;
}

LONG CQelBufStream::Peek(void* buffer, LONG count)
{
    if (count < 0 || (!buffer && count > 0)) {
        QelSetError(static_cast<DWORD>(E_INVALIDARG));
        return -1;
    }
    // The stream is needed from here on; a look that the buffered bytes satisfy works without
    // touching it.
    if (m_available < count) {
        if (!m_io) {
            QelSetError(static_cast<DWORD>(E_INVALIDARG));
            return -1;
        }
        // A look further ahead than the buffer holds grows the buffer.
        if (!m_buffer || count > m_bufferSize) {
            const LONG size = std::max(count, m_bufferSize);
            BYTE* grown = static_cast<BYTE*>(std::malloc(static_cast<size_t>(size)));
            if (!grown) {
                QelSetError(QEL_ERROR_OUTOFMEMORY);
                return -1;
            }
            if (m_available > 0) std::memcpy(grown, m_pointer, static_cast<size_t>(m_available));
            // m_pointer points into the old block, so this must follow the copy of the unread
            // bytes.
            std::free(m_buffer);
            m_buffer = m_pointer = grown;
            m_bufferSize = size;
        }
        // The unread bytes move to the front and the rest of the buffer is
        // filled behind them.
        if (m_available > 0 && m_pointer != m_buffer)
            std::memmove(m_buffer, m_pointer, static_cast<size_t>(m_available));
        // Needed even with nothing unread, because m_pointer may stand at the end of the consumed
        // bytes.
        m_pointer = m_buffer;
        while (m_available < count) {
            // The room is at least 1 byte, as m_available < count <= m_bufferSize. Bytes beyond
            // count stay buffered for later reads.
            const LONG n = m_io->Read(m_buffer + m_available, m_bufferSize - m_available);
            if (n < 0) return -1;
            if (n == 0) break;
            m_available += n;
        }
    }
    const LONG n = std::min(m_available, count);
    if (n > 0) std::memcpy(buffer, m_pointer, static_cast<size_t>(n));
    return n;
}

BOOL StreamReadInt32(LONG& value, CQelBufStream& stream)
{
    value = 0;
    if (!stream.GetIO()) return FALSE;
    uint32_t raw = 0;
    if (stream.Read(&raw, 4) != 4) return FALSE;
    // In swapped order the bytes 00 00 00 05 load as 0x05000000 and become 5.
    if (swapped(stream)) raw = __builtin_bswap32(raw);
    value = static_cast<LONG>(raw);
    return TRUE;
}

BOOL StreamWriteInt32(CQelBufStream& stream, LONG value)
{
    if (!stream.GetIO()) return FALSE;
    uint32_t raw = static_cast<uint32_t>(value);
    if (swapped(stream)) raw = __builtin_bswap32(raw);
    return stream.Write(&raw, 4) == 4;
}

BOOL StreamWriteString(int limit, CQelBufStream& stream, const CQelStringW& text)
{
    if (!stream.GetIO()) return FALSE;
    int length = text.GetLength();
    // With a limit of 10, a text of 12 units is cut to 9, which fits a reader's buffer of 10 with
    // the terminator.
    if (limit > 0 && length >= limit - 1) length = limit - 1;
    if (length > 0xFFFF) {
        // The length field has 16 bits: a longer text would be stored with a
        // wrong length and corrupt everything after it.
        QelSetError(static_cast<DWORD>(E_INVALIDARG));
        return FALSE;
    }
    const bool swap = swapped(stream);
    // The length goes in front of the text so that one swap loop and one write cover both: 3 units
    // of text make 8 bytes.
    std::vector<uint16_t> units(static_cast<size_t>(length) + 1);
    units[0] = static_cast<uint16_t>(length);
    const WCHAR* chars = text.GetString();
    for (int i = 0; i < length; ++i)
        units[static_cast<size_t>(i) + 1] = chars[i];
    if (swap) {
        for (uint16_t& u : units)
            u = __builtin_bswap16(u);
    }
    const LONG bytes = static_cast<LONG>(units.size() * 2);
    return stream.Write(units.data(), bytes) == bytes;
}

BOOL StreamReadString(CQelBufStream& stream, WCHAR* buffer, int size)
{
    if (!stream.GetIO()) return FALSE;
    uint16_t n = 0;
    if (stream.Read(&n, 2) != 2) return FALSE;
    if (swapped(stream)) n = __builtin_bswap16(n);
    if (!buffer) return stream.Skip(2 * LONG(n)) == 2 * LONG(n);
    return StreamReadChars(stream, n, buffer, size);
}

BOOL StreamReadChars(CQelBufStream& stream, int n, WCHAR* buffer, int size)
{
    if (!buffer || size < 1 || n < 0 || !stream.GetIO()) return FALSE;
    // One unit is kept for the terminator. For n = 10 and size = 4, 3 units are read and the other
    // 7 (14 bytes) skipped below.
    const int count = std::min(n, size - 1);
    const LONG want = 2 * LONG(count);
    const LONG got = stream.Read(buffer, want);
    // A failed read counts as no units, and half a unit is dropped: 5 bytes give 2 whole units.
    const LONG whole = got < 0 ? 0 : got / 2;
    // Units that could not be read are 0.
    std::fill(buffer + whole, buffer + count, WCHAR(0));
    if (swapped(stream)) {
        for (int i = 0; i < whole; ++i)
            buffer[i] = static_cast<WCHAR>(__builtin_bswap16(static_cast<uint16_t>(buffer[i])));
    }
    // Set before the length check, so the buffer holds a terminated text even when the read came
    // up short.
    buffer[count] = 0;
    if (got != want) return FALSE;
    const LONG rest = 2 * LONG(n - count);
    // Skipping the cut part leaves the stream at whatever follows the text.
    return rest == 0 || stream.Skip(rest) == rest;
}

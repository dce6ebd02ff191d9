// CQelBufStream: a read buffer over a CQelBufIO, and the readers and writers
// of 32-bit integers and length-prefixed UTF-16 texts in the stream's byte
// order.
#pragma once

#include "platform/base/wintypes.h"

class CQelBufIO;
class CQelStringW;

class CQelBufStream
{
public:
    // The stream is not owned. Common buffer sizes are 4096 and 10240 bytes.
    CQelBufStream(CQelBufIO* io, LONG bufferSize);
    virtual ~CQelBufStream();
    CQelBufStream(const CQelBufStream&) = delete;
    CQelBufStream& operator=(const CQelBufStream&) = delete;

    // Detaches from the stream and frees the buffer.
    virtual void Reset();
    // The bytes copied (fewer at the end of the data); -1 when a refill fails.
    virtual LONG Read(void* buffer, LONG count);
    // Writes straight to the stream, after giving back unread buffered bytes.
    virtual LONG Write(const void* buffer, LONG count);
    // Consumes bytes like Read without copying them.
    virtual LONG Skip(LONG count);
    // Copies up to count of the next bytes without consuming them, reading
    // more from the stream when the buffer holds fewer (the buffer grows to
    // count when it is smaller); the bytes copied, fewer at the end of the
    // data; -1 on a failure.
    LONG Peek(void* buffer, LONG count);

    CQelBufIO* GetIO() const { return m_io; }
    // Bytes consumed or written through this object.
    LONG GetPosition() const { return m_position; }

private:
    LONG Refill();

    CQelBufIO* m_io;
    LONG m_bufferSize;
    BYTE* m_buffer = nullptr;
    BYTE* m_pointer = nullptr;
    LONG m_available = 0;
    LONG m_position = 0;
};

// 4 bytes (value 0 first); FALSE when fewer came.
[[nodiscard]] BOOL StreamReadInt32(LONG& value, CQelBufStream& stream);
[[nodiscard]] BOOL StreamWriteInt32(CQelBufStream& stream, LONG value);
// A 16-bit length and that many UTF-16 units. A limit above 0 cuts the text to
// limit - 1 units. A text still longer than 65535 units is refused (nothing
// written, FALSE) rather than stored with a wrong length.
[[nodiscard]] BOOL StreamWriteString(int limit, CQelBufStream& stream, const CQelStringW& text);
// Reads a text written by StreamWriteString into buffer (size units with the
// terminator; a longer text is cut and the rest skipped). A null buffer skips
// the text. FALSE when the stream ended before the text did.
[[nodiscard]] BOOL StreamReadString(CQelBufStream& stream, WCHAR* buffer, int size);
// Reads n units into buffer as above; FALSE for a null buffer or size below 1.
[[nodiscard]] BOOL StreamReadChars(CQelBufStream& stream, int n, WCHAR* buffer, int size);

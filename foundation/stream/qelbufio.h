// Byte streams: CQelBufIO is the abstract stream, CQelFile a file over a
// descriptor, CQelMemoryIO a block of memory. Results are byte counts or
// positions; -1 marks an error, recorded in the base library's error state
// (failed system calls as HRESULTs of facility WIN32).
#pragma once

#include "platform/base/wintypes.h"

class CQelBufIO
{
public:
    // Access modes (two bits).
    static constexpr DWORD ModeReadWrite = 0;
    static constexpr DWORD ModeRead = 1;
    static constexpr DWORD ModeWrite = 2;
    // The byte order of data in the machine's (little-endian) order; any
    // other value makes the integer and text functions swap bytes.
    static constexpr LONG MachineByteOrder = 1234;

    CQelBufIO() = default;
    virtual ~CQelBufIO();
    CQelBufIO(const CQelBufIO&) = delete;
    CQelBufIO& operator=(const CQelBufIO&) = delete;

    virtual LONG Read(void* buffer, LONG count) = 0;
    virtual LONG Write(const void* buffer, LONG count) = 0;
    // origin 0 start, 1 current position, 2 end; the new position.
    virtual LONG Seek(LONG offset, int origin) = 0;
    virtual LONG GetSize() = 0;
    // The size, or -1.
    virtual LONG SetSize(LONG size) = 0;
    virtual void Close();
    // A file that holds the data; null when there is none.
    virtual const WCHAR* GetFilePath();

    DWORD GetMode() const { return m_mode; }
    void SetMode(DWORD mode) { m_mode = mode & 3; }
    LONG GetByteOrder() const { return m_byteOrder; }
    void SetByteOrder(LONG order) { m_byteOrder = order; }

private:
    DWORD m_mode = ModeRead;
    LONG m_byteOrder = MachineByteOrder;
};

class CQelFile : public CQelBufIO
{
public:
    CQelFile() = default;
    ~CQelFile() override;

    // Takes over a descriptor the owner opened, with the file's path (at most
    // 259 units are kept); the owner sets the mode.
    void Attach(int fd, const WCHAR* path);
    int GetHandle() const { return m_fd; }

    // Read and write give 0 without a descriptor.
    LONG Read(void* buffer, LONG count) override;
    LONG Write(const void* buffer, LONG count) override;
    LONG Seek(LONG offset, int origin) override;
    LONG GetSize() override;
    // Ends the file at the size.
    LONG SetSize(LONG size) override;
    void Close() override;
    const WCHAR* GetFilePath() override { return m_path; }

private:
    int m_fd = -1;
    WCHAR m_path[260] = {};
};

class CQelMemoryIO : public CQelBufIO
{
public:
    // Takes over a block from the malloc family holding size bytes of data;
    // a null block gives a closed stream.
    CQelMemoryIO(void* block, LONG size);
    // Frees the block and deletes the temporary file when one was made.
    ~CQelMemoryIO() override;

    // Read, write and seek on a closed stream fail with E_INVALIDARG.
    LONG Read(void* buffer, LONG count) override;
    LONG Write(const void* buffer, LONG count) override;
    // The new position must lie within 0 to the size.
    LONG Seek(LONG offset, int origin) override;
    LONG GetSize() override { return m_size; }
    // Grows the data (new bytes are 0); a smaller size changes nothing.
    LONG SetSize(LONG size) override;
    // Trims the block to the size and refuses further access; the data stays.
    void Close() override;
    // A temporary file holding the data, made once in the program's private
    // temporary folder (mode 0600) and deleted with the stream; null when it
    // cannot be made (a later call tries again).
    const WCHAR* GetFilePath() override;

    const BYTE* GetData() const { return m_data; }
    LONG GetPosition() const { return m_position; }
    LONG GetCapacity() const { return m_capacity; }
    bool IsClosed() const { return m_capacity == -1; }
    // The temporary file's extension: the caller's one, else "gif" for a GIF
    // picture, else "tmp". FALSE when the extension is longer than 255 units.
    void SetGif(bool gif) { m_gif = gif; }
    [[nodiscard]] BOOL SetExtension(const WCHAR* extension);
    // Hands the block to the caller (who frees it with free) with the data's
    // size: an open stream is closed first, so the block holds exactly the
    // data (a stream without a block gives an empty allocation). The stream
    // keeps nothing and stays closed. Null when memory runs out.
    void* DetachBlock(LONG* size);
    // Frees the block and makes the stream an empty one open for writing.
    void ResetForWrite();

private:
    [[nodiscard]] BOOL Grow(LONG end);

    BYTE* m_data = nullptr;
    LONG m_position = 0;
    LONG m_capacity = -1; // -1: closed
    LONG m_size = 0;
    bool m_gif = false;
    WCHAR m_tempPath[260] = {};
    WCHAR m_extension[256] = {};
};

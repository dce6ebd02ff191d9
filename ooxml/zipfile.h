// A zip archive read through libzip with the checks a package from anywhere
// needs: entry names, entry count, sizes and compression ratios, the
// directory's sizes against the archive itself, and entries against each
// other (no two may share stored bytes). Internal to ooxml; shared
// by the packages whose parts it holds.
#pragma once

#include "ooxml/ooxmlpackage.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct zip;

namespace OOXML {

class CZipFile
{
public:
    struct Entry
    {
        std::string rawName;  // as stored in the archive
        std::string partName; // its part name; empty when the name was rejected
        uint64_t index = 0;
        uint64_t size = 0;
        uint64_t compressedSize = 0;
        // Why the entry cannot be read: its size or ratio, encryption, or
        // sizes the archive cannot hold (stored bytes past the file's end,
        // a stored entry whose sizes differ).
        HRESULT status = S_OK;
        bool deflated = false; // stored deflated, with its CRC-32 in the directory
        uint32_t crc = 0;
    };

    ~CZipFile();
    // Opens an archive; null with a result and a text on failure.
    static std::shared_ptr<CZipFile> Open(const std::string& path, const COOXMLPackageLimits& limits,
                                          HRESULT* hr, std::string* text);
    // Opens an archive on a stream the archive owns from here on (closed on
    // failure too); null with a result and a text on failure.
    static std::shared_ptr<CZipFile> Open(FILE* file, const COOXMLPackageLimits& limits, HRESULT* hr,
                                          std::string* text);

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    // A number no other archive opened in the process has.
    uint64_t GetSerial() const { return m_serial; }
    // Reads a whole entry (at most maxSize bytes). A small entry read a
    // second time is kept (the last few of them): a picture that every
    // slide's background names is unpacked once, not once for each slide.
    [[nodiscard]] HRESULT Read(const Entry& entry, std::string& out, uint64_t maxSize) const;
    // Reads a whole entry into room for entry.size bytes.
    [[nodiscard]] HRESULT ReadInto(const Entry& entry, char* out) const;
    // Copies a whole entry into an open file descriptor.
    [[nodiscard]] HRESULT CopyTo(const Entry& entry, int fd) const;
    zip* GetArchive() const { return m_archive; }
    // Entries larger than this are read as their data comes: room for
    // them grows with it.
    static constexpr uint64_t kGrowingReadSize = 4 * 1024 * 1024;

private:
    CZipFile() = default;
    // Where the directory says an entry's bytes lie: its local header's
    // offset and the bytes it stores.
    struct StoredRange
    {
        uint64_t offset = 0;
        uint64_t compressedSize = 0;
    };
    // The stored range of every entry of the archive's central directory,
    // in its order (as libzip numbers them), read from the file of fileSize
    // bytes on fd; none when the directory cannot be read whole.
    static std::optional<std::vector<StoredRange>> StoredRanges(int fd, uint64_t fileSize);
    // Reads a deflated entry as stored and inflates it in one piece; S_FALSE
    // when the entry is not one to read so (the caller streams it instead).
    [[nodiscard]] HRESULT InflateInto(const Entry& entry, char* out) const;
    // Reads a whole entry into out, growing it as the data comes (up to the
    // entry's size): a size the directory claims is not allocated before
    // the bytes are there.
    [[nodiscard]] HRESULT ReadGrowing(const Entry& entry, std::string& out) const;

    zip* m_archive = nullptr;
    uint64_t m_serial = 0;
    std::vector<Entry> m_entries;
    // What Read keeps: the entries read once (their indexes, the latest
    // last) and the bytes of those read again, the latest first.
    mutable std::mutex m_keptLock;
    mutable std::vector<uint64_t> m_readOnce;
    mutable std::vector<std::pair<uint64_t, std::string>> m_kept;
};

} // namespace OOXML

#include "ooxml/zipfile.h"

#include "ooxml/ooxmlerror.h"
#include "ooxml/partname.h"
#include "platform/base/error.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <libdeflate.h>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace OOXML {

namespace {

uint16_t Le16(const unsigned char* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t Le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Le64(const unsigned char* p)
{
    return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32;
}

bool ReadAt(int fd, uint64_t offset, void* out, size_t count)
{
    auto* bytes = static_cast<char*>(out);
    while (count > 0) {
        const ssize_t n = ::pread(fd, bytes, count, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        offset += uint64_t(n);
        count -= size_t(n);
    }
    return true;
}

uint64_t SaturatingSum(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The central directory is read in windows of this many bytes (and at most
// one entry record more), however large it is.
constexpr size_t kDirectoryWindowBytes = size_t(1) << 20;
// The largest entry record: its fixed part and a name, an extra field and a
// comment of at most 65,535 bytes each.
constexpr size_t kMaxEntryRecordBytes = 46 + 3 * 65535;

} // namespace

std::optional<std::vector<CZipFile::StoredRange>> CZipFile::StoredRanges(int fd, uint64_t fileSize)
{
    std::vector<StoredRange> ranges;
    // The end record: the last one in the final 64 KiB and 22 bytes.
    const uint64_t tail = std::min<uint64_t>(fileSize, 65535 + 22);
    std::vector<unsigned char> end(static_cast<size_t>(tail));
    if (tail < 22 || !ReadAt(fd, fileSize - tail, end.data(), end.size())) return std::nullopt;
    size_t at = end.size() - 22;
    while (Le32(end.data() + at) != 0x06054b50) {
        if (at == 0) return std::nullopt;
        --at;
    }
    const unsigned char* eocd = end.data() + at;
    uint64_t count = Le16(eocd + 10), size = Le32(eocd + 12), offset = Le32(eocd + 16);
    if (count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
        // Zip64: the locator before the end record names the larger record.
        const uint64_t eocdAt = fileSize - tail + at;
        unsigned char locator[20], record[56];
        if (eocdAt < 20 || !ReadAt(fd, eocdAt - 20, locator, sizeof locator) || Le32(locator) != 0x07064b50)
            return std::nullopt;
        const uint64_t recordAt = Le64(locator + 8);
        if (fileSize < sizeof record || recordAt > fileSize - sizeof record ||
            !ReadAt(fd, recordAt, record, sizeof record) || Le32(record) != 0x06064b50)
            return std::nullopt;
        count = Le64(record + 32);
        size = Le64(record + 40);
        offset = Le64(record + 48);
    }
    if (offset > fileSize || size > fileSize - offset) return std::nullopt;
    // The window of the directory in memory: bytes from windowAt (relative
    // to the directory's start).
    std::vector<unsigned char> window;
    uint64_t windowAt = 0;
    // The directory's bytes [p, p + n) in the window, read as needed; null
    // past the directory's end or when the file cannot be read.
    const auto bytesAt = [&](uint64_t p, size_t n) -> const unsigned char* {
        if (n > size || p > size - n) return nullptr;
        if (p < windowAt || p + n > windowAt + window.size()) {
            const size_t length = static_cast<size_t>(
                std::min<uint64_t>(size - p, kDirectoryWindowBytes + kMaxEntryRecordBytes));
            window.resize(length);
            windowAt = p;
            if (!ReadAt(fd, offset + p, window.data(), length)) {
                window.clear();
                return nullptr;
            }
        }
        return window.data() + (p - windowAt);
    };
    try {
        for (uint64_t p = 0; ranges.size() < count;) {
            const unsigned char* fixed = bytesAt(p, 46);
            if (!fixed || Le32(fixed) != 0x02014b50) return std::nullopt;
            const size_t nameLength = Le16(fixed + 28), extraLength = Le16(fixed + 30),
                         commentLength = Le16(fixed + 32);
            const size_t recordLength = 46 + nameLength + extraLength + commentLength;
            const unsigned char* e = bytesAt(p, recordLength);
            if (!e) return std::nullopt;
            StoredRange range;
            range.compressedSize = Le32(e + 20);
            range.offset = Le32(e + 42);
            // Zip64 sizes and offset, in that order, for the fields that
            // overflowed.
            const bool bigSize = Le32(e + 24) == 0xFFFFFFFF, bigPacked = range.compressedSize == 0xFFFFFFFF,
                       bigOffset = range.offset == 0xFFFFFFFF;
            for (size_t x = 46 + nameLength; x + 4 <= 46 + nameLength + extraLength;) {
                const uint16_t id = Le16(e + x), length = Le16(e + x + 2);
                if (x + 4 + length > 46 + nameLength + extraLength) break;
                if (id == 0x0001) {
                    size_t field = x + 4;
                    const size_t stop = x + 4 + length;
                    const auto next = [&](uint64_t& value) {
                        if (field + 8 <= stop) value = Le64(e + field);
                        field += 8;
                    };
                    uint64_t ignored = 0;
                    if (bigSize) next(ignored);
                    if (bigPacked) next(range.compressedSize);
                    if (bigOffset) next(range.offset);
                    break;
                }
                x += 4 + length;
            }
            ranges.push_back(range);
            p += recordLength;
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return ranges;
}

CZipFile::~CZipFile()
{
    if (m_archive) zip_discard(m_archive);
}

std::shared_ptr<CZipFile> CZipFile::Open(const std::string& path, const COOXMLPackageLimits& limits,
                                         HRESULT* hr, std::string* text)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        int err = errno;
        QelSetFileError(err);
        *hr = HRESULT_FROM_WIN32(QelWin32ErrorFromErrno(err));
        *text = "cannot open the file";
        return nullptr;
    }
    return Open(file, limits, hr, text);
}

std::shared_ptr<CZipFile> CZipFile::Open(FILE* file, const COOXMLPackageLimits& limits, HRESULT* hr,
                                         std::string* text)
{
    if (!file) {
        *hr = OOXML_E_NOTZIP;
        *text = "cannot read the file";
        return nullptr;
    }
    // The archive's size, which every entry's stored bytes must fit in: a
    // regular file's, else the end a seek finds (the read position is kept).
    struct stat fileStat;
    const int fd = fileno(file);
    uint64_t fileSize = 0;
    bool sizeKnown = fd >= 0 && fstat(fd, &fileStat) == 0 && S_ISREG(fileStat.st_mode);
    if (sizeKnown) {
        fileSize = static_cast<uint64_t>(fileStat.st_size);
    } else if (fd >= 0) {
        const off_t here = ::lseek(fd, 0, SEEK_CUR), last = here < 0 ? -1 : ::lseek(fd, 0, SEEK_END);
        sizeKnown = last >= 0 && ::lseek(fd, here, SEEK_SET) == here;
        if (sizeKnown) fileSize = static_cast<uint64_t>(last);
    }
    // Where each entry's stored bytes lie, read from the directory itself:
    // entries that share stored bytes (a local header and its data named by
    // several entries) are refused below.
    const std::optional<std::vector<StoredRange>> ranges =
        sizeKnown ? StoredRanges(fd, fileSize) : std::optional<std::vector<StoredRange>>();
    zip_error_t error;
    zip_error_init(&error);
    // The source owns the file from here on and keeps it open while the
    // archive lives, so a file later renamed over this path does not matter.
    zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);
    if (!source) {
        fclose(file);
        zip_error_fini(&error);
        *hr = OOXML_E_NOTZIP;
        *text = "cannot read the file";
        return nullptr;
    }
    // No whole-archive consistency check: packages with bytes after the end
    // record (a trailing newline is common) open as other readers open them.
    // Each entry is still checked as it is read (sizes, CRC, its own end).
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        zip_source_free(source);
        *hr = OOXML_E_NOTZIP;
        *text = std::string("not a readable zip archive: ") + zip_error_strerror(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);

    std::shared_ptr<CZipFile> zipFile(new CZipFile);
    static std::atomic<uint64_t> nextSerial{1};
    zipFile->m_serial = nextSerial.fetch_add(1);
    zipFile->m_archive = archive;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || static_cast<uint64_t>(count) > limits.maxEntries) {
        *hr = OOXML_E_TOOLARGE;
        *text = "the archive has too many entries";
        return nullptr;
    }
    // An archive whose directory does not read here as libzip read it (its
    // own reading failed, or found another number of entries) is refused
    // whole: where its entries lie cannot be checked.
    if (!ranges || ranges->size() != static_cast<uint64_t>(count)) {
        *hr = OOXML_E_NOTZIP;
        *text = "not a readable zip archive: its directory does not tell where its entries lie";
        return nullptr;
    }
    uint64_t total = 0;
    zipFile->m_entries.reserve(static_cast<size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        Entry entry;
        entry.index = static_cast<uint64_t>(i);
        entry.rawName = st.name;
        entry.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        entry.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE &&
            (st.valid & ZIP_STAT_CRC)) {
            entry.deflated = true;
            entry.crc = st.crc;
        }
        if (!entry.rawName.empty() && entry.rawName.back() != '/')
            entry.partName = PartName::FromZipName(entry.rawName);
        // The directory's sizes are claims, checked against the archive
        // before anything is allocated for them: the stored bytes and their
        // local header lie within the file, data comes from stored bytes,
        // and an entry stored as it is holds as many bytes as it stores.
        const uint64_t localHeader = 30 + entry.rawName.size();
        const bool stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
        if (fileSize < localHeader || entry.compressedSize > fileSize - localHeader ||
            (entry.size > 0 && entry.compressedSize == 0))
            entry.status = OOXML_E_READ;
        else if (stored &&
                 !((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) &&
                 entry.size != entry.compressedSize)
            entry.status = OOXML_E_READ;
        else if (entry.size > limits.maxPartSize)
            entry.status = OOXML_E_TOOLARGE;
        else if (entry.size > limits.ratioThreshold &&
                 entry.size / (entry.compressedSize ? entry.compressedSize : 1) > limits.maxRatio)
            entry.status = OOXML_E_TOOLARGE;
        else if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            entry.status = OOXML_E_READ;
        if (entry.status == S_OK) total += entry.size;
        zipFile->m_entries.push_back(std::move(entry));
    }
    {
        // Each entry's bytes (its local header and the bytes it stores) run
        // from its offset for at least 30 + stored bytes. An entry whose
        // bytes reach another's start, and one that starts where another
        // does, read bytes that are not theirs alone: both are refused (a
        // run of entries each holding the next one's start leaves its last,
        // which is read once).
        std::vector<size_t> order(zipFile->m_entries.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        const auto rangeOf = [&](size_t i) {
            return (*ranges)[static_cast<size_t>(zipFile->m_entries[i].index)];
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return rangeOf(a).offset < rangeOf(b).offset; });
        for (size_t k = 0; k < order.size(); ++k) {
            const StoredRange r = rangeOf(order[k]);
            const uint64_t end = SaturatingSum(SaturatingSum(r.offset, 30), r.compressedSize);
            const bool holdsNext = k + 1 < order.size() && rangeOf(order[k + 1]).offset < end;
            const bool sharesStart = k > 0 && rangeOf(order[k - 1]).offset == r.offset;
            Entry& entry = zipFile->m_entries[order[k]];
            if ((holdsNext || sharesStart) && entry.status == S_OK) {
                total -= entry.size;
                entry.status = OOXML_E_READ;
            }
        }
    }
    if (total > limits.maxTotalSize) {
        *hr = OOXML_E_TOOLARGE;
        *text = "the archive is too large once uncompressed";
        return nullptr;
    }
    *hr = S_OK;
    return zipFile;
}

HRESULT CZipFile::Read(const Entry& entry, std::string& out, uint64_t maxSize) const
{
    // Entries kept: small ones, few (the archive is read-only, so kept
    // bytes stay its bytes).
    constexpr uint64_t kKeptSize = 256 * 1024;
    constexpr size_t kKeptEntries = 4, kReadOnce = 64;
    out.clear();
    if (entry.status != S_OK) return entry.status;
    if (entry.size > maxSize) return OOXML_E_TOOLARGE;
    const bool small = entry.size <= kKeptSize;
    if (small) {
        std::lock_guard<std::mutex> g(m_keptLock);
        for (const auto& kept : m_kept)
            if (kept.first == entry.index) {
                out = kept.second;
                return S_OK;
            }
    }
    HRESULT hr = S_OK;
    if (entry.size > kGrowingReadSize) {
        // The claimed size is no promise: the room grows as data comes.
        hr = ReadGrowing(entry, out);
    } else {
        out.resize(static_cast<size_t>(entry.size));
        hr = ReadInto(entry, out.data());
    }
    if (hr != S_OK) {
        out.clear();
        return hr;
    }
    if (small) {
        try {
            std::lock_guard<std::mutex> g(m_keptLock);
            const auto once = std::find(m_readOnce.begin(), m_readOnce.end(), entry.index);
            if (once == m_readOnce.end()) {
                if (m_readOnce.size() >= kReadOnce) m_readOnce.erase(m_readOnce.begin());
                m_readOnce.push_back(entry.index);
            } else {
                m_readOnce.erase(once);
                if (m_kept.size() >= kKeptEntries) m_kept.pop_back();
                m_kept.emplace(m_kept.begin(), entry.index, out);
            }
        } catch (const std::bad_alloc&) {
            // Read again next time.
        }
    }
    return S_OK;
}

namespace {

// Entries up to this size are inflated in one piece (their stored bytes are
// held meanwhile); larger ones are streamed, which holds only a window.
constexpr uint64_t kWholeInflateSize = 1024 * 1024;

struct FreeDecompressor
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One decompressor for each thread, made on its first entry: making one
// costs more than inflating a small part.
libdeflate_decompressor* ThreadDecompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor.get();
}

} // namespace

HRESULT CZipFile::InflateInto(const Entry& entry, char* out) const
{
    // Deflate's stored blocks add 5 bytes to every 65,535: more stored bytes
    // than that allows for (and a little) are no concern of this path.
    if (!entry.deflated || entry.size == 0 || entry.size > kWholeInflateSize || entry.compressedSize == 0 ||
        entry.compressedSize > entry.size + entry.size / 8 + 1024)
        return S_FALSE;
    std::unique_ptr<char[]> packed(new (std::nothrow) char[entry.compressedSize]);
    libdeflate_decompressor* decompressor = ThreadDecompressor();
    if (!packed || !decompressor) return S_FALSE;
    zip_file_t* file = zip_fopen_index(m_archive, entry.index, ZIP_FL_COMPRESSED);
    if (!file) return OOXML_E_READ;
    uint64_t done = 0;
    while (done < entry.compressedSize) {
        const zip_int64_t n = zip_fread(file, packed.get() + done, entry.compressedSize - done);
        if (n <= 0) break;
        done += static_cast<uint64_t>(n);
    }
    zip_fclose(file);
    if (done != entry.compressedSize) return OOXML_E_READ;
    // Exactly entry.size bytes, or a failure: fewer, more and damaged data
    // are all told apart by the inflater.
    if (libdeflate_deflate_decompress(decompressor, packed.get(), entry.compressedSize, out, entry.size,
                                      nullptr) != LIBDEFLATE_SUCCESS)
        return OOXML_E_READ;
    return libdeflate_crc32(0, out, entry.size) == entry.crc ? S_OK : OOXML_E_READ;
}

HRESULT CZipFile::ReadInto(const Entry& entry, char* out) const
{
    if (entry.status != S_OK) return entry.status;
    if (const HRESULT inflated = InflateInto(entry, out); inflated != S_FALSE) return inflated;
    zip_file_t* file = zip_fopen_index(m_archive, entry.index, 0);
    if (!file) return OOXML_E_READ;
    uint64_t done = 0;
    HRESULT hr = S_OK;
    while (done < entry.size) {
        zip_int64_t n = zip_fread(file, out + done, entry.size - done);
        if (n <= 0) {
            hr = OOXML_E_READ;
            break;
        }
        done += static_cast<uint64_t>(n);
    }
    if (hr == S_OK) {
        // The entry must end where its directory says: anything more is damage.
        char extra;
        if (zip_fread(file, &extra, 1) != 0) hr = OOXML_E_READ;
    }
    zip_fclose(file);
    return hr;
}

HRESULT CZipFile::ReadGrowing(const Entry& entry, std::string& out) const
{
    zip_file_t* file = zip_fopen_index(m_archive, entry.index, 0);
    if (!file) return OOXML_E_READ;
    uint64_t done = 0;
    HRESULT hr = S_OK;
    try {
        while (done < entry.size) {
            // Room for twice what came so far, at most the claimed size.
            const uint64_t room = std::min(entry.size, std::max<uint64_t>(kGrowingReadSize, done * 2));
            if (out.size() < room) out.resize(static_cast<size_t>(room));
            const zip_int64_t n = zip_fread(file, out.data() + done, room - done);
            if (n <= 0) {
                hr = OOXML_E_READ;
                break;
            }
            done += static_cast<uint64_t>(n);
        }
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    if (hr == S_OK) {
        char extra;
        if (zip_fread(file, &extra, 1) != 0) hr = OOXML_E_READ;
    }
    zip_fclose(file);
    return hr;
}

HRESULT CZipFile::CopyTo(const Entry& entry, int fd) const
{
    if (entry.status != S_OK) return entry.status;
    zip_file_t* file = zip_fopen_index(m_archive, entry.index, 0);
    if (!file) return OOXML_E_READ;
    char buffer[65536];
    uint64_t done = 0;
    HRESULT hr = S_OK;
    for (;;) {
        zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            hr = OOXML_E_READ;
            break;
        }
        if (n == 0) break;
        done += static_cast<uint64_t>(n);
        if (done > entry.size) {
            hr = OOXML_E_READ;
            break;
        }
        for (zip_int64_t off = 0; off < n;) {
            ssize_t w = write(fd, buffer + off, static_cast<size_t>(n - off));
            if (w < 0) {
                if (errno == EINTR) continue;
                QelSetFileError(errno);
                hr = OOXML_E_WRITE;
                break;
            }
            off += w;
        }
        if (hr != S_OK) break;
    }
    zip_fclose(file);
    if (hr == S_OK && done != entry.size) hr = OOXML_E_READ;
    return hr;
}

} // namespace OOXML

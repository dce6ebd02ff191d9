#include "ooxml/zipfile.h"

#include "ooxml/ooxmlerror.h"
#include "ooxml/partname.h"
#include "platform/base/error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <libdeflate.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace OOXML {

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
    // The archive's size, which every entry's stored bytes must fit in
    // (known for a regular file).
    struct stat fileStat;
    const bool sizeKnown = fstat(fileno(file), &fileStat) == 0 && S_ISREG(fileStat.st_mode);
    const uint64_t fileSize = sizeKnown ? static_cast<uint64_t>(fileStat.st_size) : 0;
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
    zipFile->m_archive = archive;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || static_cast<uint64_t>(count) > limits.maxEntries) {
        *hr = OOXML_E_TOOLARGE;
        *text = "the archive has too many entries";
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
        if ((sizeKnown && (fileSize < localHeader || entry.compressedSize > fileSize - localHeader)) ||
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

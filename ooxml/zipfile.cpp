#include "ooxml/zipfile.h"

#include "ooxml/ooxmlerror.h"
#include "ooxml/partname.h"
#include "platform/base/error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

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
        if (st.valid & ZIP_STAT_COMP_METHOD) entry.method = st.comp_method;
        if (st.valid & ZIP_STAT_CRC) {
            entry.crc = st.crc;
            entry.hasCrc = true;
        }
        if (!entry.rawName.empty() && entry.rawName.back() != '/')
            entry.partName = PartName::FromZipName(entry.rawName);
        if (entry.size > limits.maxPartSize)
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
    out.resize(static_cast<size_t>(entry.size));
    HRESULT hr = ReadInto(entry, out.data());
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

// A raw deflate stream and the room its compressed bytes are read into, made
// once for each thread and reset for each entry: a package's many small
// parts would otherwise each make and free both.
struct Inflater
{
    static constexpr size_t kInput = 64 * 1024;

    Inflater()
    {
        ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
        input.reset(new (std::nothrow) char[kInput]);
    }
    ~Inflater()
    {
        if (ready) inflateEnd(&stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    z_stream stream{};
    bool ready = false;
    std::unique_ptr<char[]> input;
};

} // namespace

// A deflated entry is read as it is stored and inflated here: exactly
// entry.size bytes that end the stream, and whose CRC is the directory's.
HRESULT CZipFile::InflateInto(const Entry& entry, char* out) const
{
    thread_local Inflater inflater;
    if (!inflater.ready || !inflater.input) return S_FALSE;
    zip_file_t* file = zip_fopen_index(m_archive, entry.index, ZIP_FL_COMPRESSED);
    if (!file) return OOXML_E_READ;
    z_stream& z = inflater.stream;
    HRESULT hr = inflateReset(&z) == Z_OK ? S_OK : OOXML_E_READ;
    char spare = 0;
    bool spareUsed = false;
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = 0;
    uint64_t produced = 0;
    uint64_t compressedLeft = entry.compressedSize;
    bool ended = false;
    while (hr == S_OK && !ended) {
        if (z.avail_in == 0) {
            if (compressedLeft == 0) {
                hr = OOXML_E_READ; // the stream ends before its end
                break;
            }
            const zip_int64_t n =
                zip_fread(file, inflater.input.get(), std::min<uint64_t>(Inflater::kInput, compressedLeft));
            if (n <= 0) {
                hr = OOXML_E_READ;
                break;
            }
            compressedLeft -= static_cast<uint64_t>(n);
            z.next_in = reinterpret_cast<Bytef*>(inflater.input.get());
            z.avail_in = static_cast<uInt>(n);
        }
        if (z.avail_out == 0) {
            if (produced < entry.size) {
                const uint64_t room = std::min<uint64_t>(entry.size - produced, 1u << 30);
                z.next_out = reinterpret_cast<Bytef*>(out + produced);
                z.avail_out = static_cast<uInt>(room);
            } else if (!spareUsed) {
                // One more byte tells a stream that goes on past the size.
                z.next_out = reinterpret_cast<Bytef*>(&spare);
                z.avail_out = 1;
                spareUsed = true;
            } else {
                hr = OOXML_E_READ;
                break;
            }
        }
        const uInt before = z.avail_out;
        const int result = inflate(&z, Z_NO_FLUSH);
        const uInt made = before - z.avail_out;
        if (spareUsed) {
            if (made != 0) hr = OOXML_E_READ;
        } else {
            produced += made;
        }
        if (result == Z_STREAM_END)
            ended = true;
        else if (result != Z_OK && result != Z_BUF_ERROR)
            hr = OOXML_E_READ;
        else if (result == Z_BUF_ERROR && z.avail_in != 0 && z.avail_out != 0)
            hr = OOXML_E_READ;
    }
    z.next_in = nullptr;
    z.avail_in = 0;
    zip_fclose(file);
    if (hr != S_OK) return hr;
    if (produced != entry.size) return OOXML_E_READ;
    uLong crc = crc32(0, nullptr, 0);
    for (uint64_t done = 0; done < entry.size;) {
        const uInt piece = static_cast<uInt>(std::min<uint64_t>(entry.size - done, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(out + done), piece);
        done += piece;
    }
    return static_cast<uint32_t>(crc) == entry.crc ? S_OK : OOXML_E_READ;
}

HRESULT CZipFile::ReadInto(const Entry& entry, char* out) const
{
    if (entry.status != S_OK) return entry.status;
    if (entry.method == ZIP_CM_DEFLATE && entry.hasCrc && entry.size > 0 && entry.compressedSize > 0) {
        const HRESULT hr = InflateInto(entry, out);
        if (hr != S_FALSE) return hr;
    }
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

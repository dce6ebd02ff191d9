/*
 * Stores embedded content under process-wide ids and turns it into real files when asked. Add and
 * AddFile append entries; GetData reads the bytes back, and GetFilePath returns a kept copy or
 * writes the bytes out through CreateCacheFile. That function records each file and folder it
 * makes, and the cache's destructor uses those records to remove them. DocEngine owns the cache
 * between Initialize and Shutdown, and callers reach it through GetBinaryCache, so ids and data
 * pointers are of no use after Shutdown.
 */
#include "document/model/docengine.h"

#include "document/model/docglobals.h"
#include "document/model/textservices.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/base/convert.h"
#include "platform/base/copyfile.h"
#include "platform/base/error.h"
#include "platform/base/missingservice.h"
#include "platform/base/tempfile.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/theme.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textfont.h"
#include "text/model/textdrawattribute.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using Qel::Memory::SharePtr;

// ---- CZorBinCacheManager ----

namespace {

// Keeps up to 16 ASCII letters and digits, so ".png" gives "png" and "tar.gz" gives "targz".
// Dropping '/' and '.' means the extension cannot lead the file name out of its folder.
std::u16string BinCacheExtension(const WCHAR* extension)
{
    std::u16string clean;
    for (const WCHAR* c = extension; c && *c && clean.size() < 16; ++c)
        if ((*c >= u'a' && *c <= u'z') || (*c >= u'A' && *c <= u'Z') || (*c >= u'0' && *c <= u'9'))
            clean.push_back(*c);
    return clean;
}

bool BinCacheWriteAll(int fd, const BYTE* bytes, size_t size)
{
    size_t written = 0;
    while (written < size) {
        // write may take fewer bytes than asked, so the loop continues from the count so far and
        // retries when a signal interrupts it.
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// The largest file whose bytes an entry holds in memory; a larger one is
// kept as a copy of the file.
constexpr off_t kBinCacheMaxInMemory = off_t(256) << 20;

// The whole content of a regular file; false when it cannot be read, is
// empty or larger than an entry holds in memory (the error state says why).
// A pipe is never waited for (O_NONBLOCK; only regular files are read).
bool BinCacheReadFile(const std::string& path, std::vector<BYTE>& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        QelSetFileError(errno);
        return false;
    }
    struct stat info
    {};
    // The limit is 268,435,456 bytes, and a file of exactly that size still goes into memory.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
              info.st_size <= kBinCacheMaxInMemory;
    if (ok) {
        try {
            out.resize(static_cast<size_t>(info.st_size));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    size_t done = 0;
    while (ok && done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) QelSetFileError(errno);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // A file that shrank after fstat ends early and counts as unread; its partial bytes are
    // dropped so that AddFile falls back to copying it.
    if (!ok || done != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

CQelStringW BinCacheWide(const std::string& path)
{
    const std::u16string wide = QelUtf8ToUtf16(path);
    return CQelStringW(wide.c_str(), static_cast<int>(wide.size()));
}

} // namespace

// Files go before the folders that hold them and the private folder goes last, because rmdir
// removes only empty folders.
CZorBinCacheManager::~CZorBinCacheManager()
{
    for (const std::string& file : m_madeFiles)
        ::unlink(file.c_str());
    for (auto it = m_madeFolders.rbegin(); it != m_madeFolders.rend(); ++it)
        ::rmdir(it->c_str());
    if (!m_folder.empty()) ::rmdir(m_folder.c_str());
}

const CZorBinCacheManager::Entry* CZorBinCacheManager::Find(int id) const
{
    return Contains(id) ? &m_entries[static_cast<size_t>(id) - 1] : nullptr;
}

// The id is only computed here; it becomes valid when the caller appends its entry, so nothing may
// be appended in between. Find relies on this by reading id 1 at position 0.
int CZorBinCacheManager::NextId() const
{
    // Entries are never removed: the next id is one past their number.
    if (m_entries.size() >= 0x7FFFFFFEu) return -2;
    return static_cast<int>(m_entries.size()) + 1;
}

int CZorBinCacheManager::Add(const void* bytes, size_t size)
{
    if (!bytes || size == 0) return -2;
    const int id = NextId();
    if (id < 0) return -2;
    const BYTE* data = static_cast<const BYTE*>(bytes);
    m_entries.push_back({std::vector<BYTE>(data, data + size), std::string()});
    return id;
}

int CZorBinCacheManager::AddFile(const CQelStringW& path, int keepAsFile)
{
    if (path.IsEmpty()) return -2;
    // Only the path is compared, so a file that changed on disk since it was first added still
    // gives the old entry.
    for (const auto& [id, source] : m_sources)
        if (source == path) return id;
    const int id = NextId();
    if (id < 0) return -2;

    const std::string source =
        QelUtf16ToUtf8(std::u16string_view(path.GetString(), size_t(path.GetLength())));
    Entry entry;
    if (keepAsFile || !BinCacheReadFile(source, entry.bytes)) {
        entry.bytes.clear();
        const size_t slash = source.rfind('/');
        const size_t dot = source.rfind('.');
        // A dot counts only after the last slash: "/a/clip.mp4" gives "mp4", while "/a.b/clip"
        // gives no extension.
        const std::string extension = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                          ? source.substr(dot + 1)
                                          : "";
        const int out = CreateCacheFile(id, QelUtf8ToUtf16(extension), entry.cacheFile);
        if (out >= 0) {
            const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            struct stat info
            {};
            const bool readable = in >= 0 && ::fstat(in, &info) == 0 && S_ISREG(info.st_mode);
            // Only a regular file is copied, so a pipe or device is not read here either.
            const bool failed = readable && QelCopyFileData(in, out) != 0;
            if (in >= 0) ::close(in);
            // A copy that stopped part-way (a full disk) is not kept as the
            // entry's file.
            if (::close(out) != 0 || failed) {
                ::unlink(entry.cacheFile.c_str());
                entry.cacheFile.clear();
            }
        }
    }
    m_entries.push_back(std::move(entry));
    // Only AddFile records a path, so GetSourcePath is empty for entries made by Add.
    m_sources[id] = path;
    return id;
}

const BYTE* CZorBinCacheManager::GetData(int id) const
{
    const Entry* entry = Find(id);
    return entry && !entry->bytes.empty() ? entry->bytes.data() : nullptr;
}

size_t CZorBinCacheManager::GetSize(int id) const
{
    const Entry* entry = Find(id);
    return entry ? entry->bytes.size() : 0;
}

CQelStringW CZorBinCacheManager::GetSourcePath(int id) const
{
    const auto found = m_sources.find(id);
    return found == m_sources.end() ? CQelStringW() : found->second;
}

void CZorBinCacheManager::SetData(int id, const void* bytes, size_t size)
{
    if (!Contains(id) || !bytes || size == 0) return;
    const BYTE* data = static_cast<const BYTE*>(bytes);
    // The vector may reallocate, so pointers from an earlier GetData call for this id must not be
    // used afterwards. A cacheFile path stays in the entry, but GetFilePath passes over it once
    // there are bytes.
    m_entries[static_cast<size_t>(id) - 1].bytes.assign(data, data + size);
}

int CZorBinCacheManager::CreateCacheFile(int id, const std::u16string& extension, std::string& path)
{
    path.clear();
    if (m_folder.empty()) {
        // The private folder is made on the first request, so a cache that holds only bytes leaves
        // nothing on disk.
        m_folder = QelCreateTempFolder("bincache");
        if (m_folder.empty()) return -1;
    }
    char name[32];
    // Id 7 with extension "png" gives the folder "cif00007" and in it "cif00007.png".
    std::snprintf(name, sizeof name, "cif%.5d", id);
    const std::string folder = m_folder + "/" + name;
    if (::mkdir(folder.c_str(), 0700) == 0) {
        m_madeFolders.push_back(folder);
    } else {
        struct stat info
        {};
        // lstat does not follow links, so a symbolic link under this name is refused instead of
        // being used as the folder.
        if (errno != EEXIST || ::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            QelSetFileError(errno ? errno : ENOTDIR);
            return -1;
        }
        // A folder of the private folder that the cache did not make goes
        // with it all the same (when empty).
        if (std::find(m_madeFolders.begin(), m_madeFolders.end(), folder) == m_madeFolders.end())
            m_madeFolders.push_back(folder);
    }
    const std::string ext = QelUtf16ToUtf8(BinCacheExtension(extension.c_str()));
    const std::string suffix = ext.empty() ? std::string() : "." + ext;
    std::string candidate = folder + "/" + name + suffix;
    // O_EXCL makes creation fail if the name exists, so a file handed out earlier is not
    // overwritten and its reader keeps its content.
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        // Taken by an earlier request: a fresh name beside it.
        candidate = folder + "/~XXXXXXX" + suffix;
        // The suffix length tells mkostemps to leave the extension in place and vary only the
        // characters before it.
        fd = ::mkostemps(candidate.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    }
    if (fd < 0) {
        QelSetFileError(errno);
        return -1;
    }
    // Recorded before any content is written, so the destructor also removes a file whose writing
    // later fails. The caller must close the returned descriptor.
    m_madeFiles.push_back(candidate);
    path = candidate;
    return fd;
}

CQelStringW CZorBinCacheManager::GetFilePath(int id, const WCHAR* extension)
{
    const Entry* entry = Find(id);
    if (!entry) return CQelStringW();
    // A kept file is returned under its own extension, whatever extension was asked for. Once
    // SetData has given the entry bytes, this is skipped and a new file is written from them.
    if (!entry->cacheFile.empty() && entry->bytes.empty()) return BinCacheWide(entry->cacheFile);
    if (BinCacheExtension(extension).empty()) return CQelStringW();
    std::string path;
    const int fd = CreateCacheFile(id, BinCacheExtension(extension), path);
    if (fd < 0) return CQelStringW();
    const bool written = BinCacheWriteAll(fd, entry->bytes.data(), entry->bytes.size());
    if (written)
        ::close(fd);
    else {
        QelSetFileError(errno ? errno : EIO);
        ::close(fd);
        return CQelStringW();
    }
    return BinCacheWide(path);
}

// ---- DocEngine ----

DocEngine::DocEngine() = default;
DocEngine::~DocEngine() = default;

void DocEngine::Initialize(DocEngine& engine)
{
    // Calling this again keeps the existing cache, so ids already handed out stay valid.
    if (!engine.m_binCache) engine.m_binCache = std::make_unique<CZorBinCacheManager>();
    engine.m_initialized = 1;
}

void DocEngine::Shutdown(DocEngine& engine)
{
    // The cache goes with the engines, and its files with it.
    engine.m_binCache.reset();
    if (IZorDocGlobals* globals = GetDocGlobals()) globals->ResetDefaultTextBrush();
    // Stopped: the engines' check of their services finds it missing until
    // the next start, instead of a cache that is gone.
    engine.m_initialized = 0;
}

DocEngine* DocEngineObject()
{
    // The static getter is built on the first call and serves later ones. It works with untyped
    // objects, hence the typed create and delete functions and the cast below.
    static CQelProcessObjectGetter getter(u"Zor_Doc_Engine", &QelNewProcessObject<DocEngine>,
                                          &QelDeleteProcessObject<DocEngine>);
    return static_cast<DocEngine*>(getter.Get());
}

CZorBinCacheManager* GetBinaryCache()
{
    DocEngine* engine = DocEngineObject();
    // The cache is missing both before Initialize and after Shutdown, and either case is reported,
    // so callers must handle null.
    CZorBinCacheManager* cache = engine ? engine->GetBinCacheManager() : nullptr;
    if (!cache) QelReportMissingService("binary cache");
    return cache;
}

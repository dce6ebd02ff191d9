#include "platform/storage/storage.h"

#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/disk.h"
#include "platform/base/tempfile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Limits on what a file may hold, so a damaged or hostile file cannot
// exhaust memory or the stack.
constexpr int kMaxDepth = 32;
constexpr size_t kMaxElements = 100000;
constexpr gsf_off_t kMaxStreamBytes = gsf_off_t(1) << 30;

void initGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

bool validName(const WCHAR* name)
{
    if (!name || !*name) return false;
    size_t n = 0;
    for (const WCHAR* p = name; *p; ++p, ++n)
        if (*p == u'/' || *p == u'\\' || *p == u':' || *p == u'!' || n >= 31) return false;
    return true;
}

bool sameName(const std::u16string& a, const WCHAR* b)
{
    // Element names compare without regard to ASCII case.
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

struct Node
{
    std::u16string name;
    bool isStorage = false;
    std::vector<std::unique_ptr<Node>> children;
    GsfInput* source = nullptr;  // content still in the file (a stream not yet read)
    CQelComPtr<IStream> content; // content in memory
    CLSID clsid{};
    int openStorages = 0;

    ~Node()
    {
        if (source) g_object_unref(source);
    }

    Node* Child(const WCHAR* childName)
    {
        for (auto& c : children)
            if (sameName(c->name, childName)) return c.get();
        return nullptr;
    }

    // The content as a memory stream, read from the file on first use.
    HRESULT Content(IStream** out)
    {
        if (!content.Get()) {
            IStream* s = nullptr;
            HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &s);
            if (FAILED(hr)) return STG_E_INSUFFICIENTMEMORY;
            content.Attach(s);
            if (source) {
                const gsf_off_t size = gsf_input_size(source);
                if (size < 0 || size > kMaxStreamBytes) {
                    content = CQelComPtr<IStream>();
                    return STG_E_INSUFFICIENTMEMORY;
                }
                std::vector<guint8> chunk(64 * 1024);
                gsf_input_seek(source, 0, G_SEEK_SET);
                for (gsf_off_t left = size; left > 0;) {
                    const size_t n = size_t(std::min<gsf_off_t>(left, gsf_off_t(chunk.size())));
                    if (!gsf_input_read(source, n, chunk.data()) ||
                        FAILED(s->Write(chunk.data(), ULONG(n), nullptr))) {
                        content = CQelComPtr<IStream>();
                        return STG_E_READFAULT;
                    }
                    left -= gsf_off_t(n);
                }
                g_object_unref(source);
                source = nullptr;
            }
        }
        LARGE_INTEGER zero{0};
        IStream* clone = nullptr;
        const HRESULT hr = content->Clone(&clone);
        if (FAILED(hr)) return hr;
        clone->Seek(zero, STREAM_SEEK_SET, nullptr);
        *out = clone;
        return S_OK;
    }
};

HRESULT errnoToStg(int err)
{
    switch (err) {
    case ENOENT:
        return STG_E_FILENOTFOUND;
    case ENOTDIR:
        return STG_E_PATHNOTFOUND;
    case ENOMEM:
        return STG_E_INSUFFICIENTMEMORY;
    default:
        return STG_E_ACCESSDENIED;
    }
}

// What every storage object of one file shares: the tree, the file, its lock.
struct Root
{
    std::string path;
    int lockFd = -1;
    bool writable = false;
    bool transacted = false;
    bool deleteOnRelease = false;
    bool dirty = false;
    DWORD mode = 0;
    Node tree;

    ~Root()
    {
        if (dirty && writable && !transacted) Write();
        if (lockFd >= 0) ::close(lockFd);
        if (deleteOnRelease) ::unlink(path.c_str());
    }

    static bool writeNode(GsfOutfile* parent, Node& node)
    {
        for (auto& child : node.children) {
            const std::string name = QelUtf16ToUtf8(child->name);
            GsfOutput* out = gsf_outfile_new_child(parent, name.c_str(), child->isStorage);
            if (!out) return false;
            bool ok = true;
            if (child->isStorage) {
                ok = writeNode(GSF_OUTFILE(out), *child);
            } else {
                IStream* s = nullptr;
                ok = SUCCEEDED(child->Content(&s));
                std::vector<guint8> chunk(64 * 1024);
                while (ok) {
                    ULONG got = 0;
                    s->Read(chunk.data(), ULONG(chunk.size()), &got);
                    if (got == 0) break;
                    ok = gsf_output_write(out, got, chunk.data());
                }
                if (s) s->Release();
            }
            ok = gsf_output_close(out) && ok;
            g_object_unref(out);
            if (!ok) return false;
        }
        return true;
    }

    // Replaces the file with the tree; the lock moves to the new file.
    HRESULT Write()
    {
        int err = QelWriteFileAtomic(path, [&](int fd) {
            const int copy = ::dup(fd);
            FILE* file = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
            if (!file) {
                if (copy >= 0) ::close(copy);
                return false;
            }
            GsfOutput* sink = gsf_output_stdio_new_FILE(path.c_str(), file, FALSE);
            if (!sink) {
                std::fclose(file);
                return false;
            }
            GsfOutfile* outfile = gsf_outfile_msole_new(sink);
            bool ok = outfile && writeNode(outfile, tree);
            if (outfile) {
                ok = gsf_output_close(GSF_OUTPUT(outfile)) && ok;
                g_object_unref(outfile);
            }
            // Closing the compound file closed its sink too.
            if (!gsf_output_is_closed(sink)) ok = gsf_output_close(sink) && ok;
            g_object_unref(sink);
            if (!ok) errno = EIO;
            return ok;
        });
        if (err) {
            switch (err) {
            case ENOSPC:
            case EDQUOT:
                return STG_E_MEDIUMFULL;
            case EIO:
                return STG_E_WRITEFAULT;
            default:
                return errnoToStg(err);
            }
        }
        dirty = false;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            if (lockFd >= 0) ::close(lockFd);
            lockFd = fd;
            lock(fd, mode);
        }
        return S_OK;
    }

    // Takes the lock the mode asks for; false when another opening conflicts.
    static bool lock(int fd, DWORD mode)
    {
        return QelLockOpenFile(fd, (mode & 0x70) == STGM_SHARE_EXCLUSIVE);
    }
};

bool readTree(GsfInfile* dir, Node& node, int depth, size_t& count)
{
    if (depth > kMaxDepth) return false;
    const int n = gsf_infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
        if (++count > kMaxElements) return false;
        GsfInput* child = gsf_infile_child_by_index(dir, i);
        if (!child) return false;
        auto element = std::make_unique<Node>();
        const char* name = gsf_input_name(child);
        element->name = QelUtf8ToUtf16(name ? name : "");
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            element->isStorage = true;
            const bool ok = readTree(GSF_INFILE(child), *element, depth + 1, count);
            g_object_unref(child);
            if (!ok) return false;
        } else {
            element->source = child;
        }
        node.children.push_back(std::move(element));
    }
    return true;
}

class Storage final : public IStorage
{
public:
    Storage(std::shared_ptr<Root> root, Node* node) : m_root(std::move(root)), m_node(node)
    {
        ++m_node->openStorages;
        QelModuleLock();
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IStorage)) {
            AddRef();
            *ppv = static_cast<IStorage*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return m_refs.AddRefImpl(); }
    ULONG Release() override
    {
        const ULONG n = m_refs.ReleaseImpl();
        if (n == 0) delete this;
        return n;
    }

    HRESULT CreateStream(const WCHAR* name, DWORD, DWORD, DWORD, IStream** stream) override
    {
        if (!stream) return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        if (!validName(name)) return STG_E_INVALIDNAME;
        if (!m_root->writable) return STG_E_ACCESSDENIED;
        Node* existing = m_node->Child(name);
        if (existing && (existing->isStorage || existing->openStorages)) return STG_E_FILEALREADYEXISTS;
        if (existing) {
            existing->content = CQelComPtr<IStream>();
            if (existing->source) g_object_unref(existing->source);
            existing->source = nullptr;
        } else {
            auto node = std::make_unique<Node>();
            node->name = name;
            existing = node.get();
            m_node->children.push_back(std::move(node));
        }
        m_root->dirty = true;
        return existing->Content(stream);
    }

    HRESULT OpenStream(const WCHAR* name, void*, DWORD mode, DWORD, IStream** stream) override
    {
        if (!stream) return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        if (!validName(name)) return STG_E_INVALIDNAME;
        Node* node = m_node->Child(name);
        if (!node || node->isStorage) return STG_E_FILENOTFOUND;
        if ((mode & 3) != STGM_READ) {
            if (!m_root->writable) return STG_E_ACCESSDENIED;
            m_root->dirty = true;
        }
        return node->Content(stream);
    }

    HRESULT CreateStorage(const WCHAR* name, DWORD, DWORD, DWORD, IStorage** storage) override
    {
        if (!storage) return STG_E_INVALIDPOINTER;
        *storage = nullptr;
        if (!validName(name)) return STG_E_INVALIDNAME;
        if (!m_root->writable) return STG_E_ACCESSDENIED;
        Node* existing = m_node->Child(name);
        if (existing) {
            if (!existing->isStorage || existing->openStorages) return STG_E_FILEALREADYEXISTS;
            existing->children.clear();
        } else {
            auto node = std::make_unique<Node>();
            node->name = name;
            node->isStorage = true;
            existing = node.get();
            m_node->children.push_back(std::move(node));
        }
        m_root->dirty = true;
        return make(existing, storage);
    }

    HRESULT OpenStorage(const WCHAR* name, IStorage*, DWORD, SNB, DWORD, IStorage** storage) override
    {
        if (!storage) return STG_E_INVALIDPOINTER;
        *storage = nullptr;
        if (!validName(name)) return STG_E_INVALIDNAME;
        Node* node = m_node->Child(name);
        if (!node || !node->isStorage) return STG_E_FILENOTFOUND;
        return make(node, storage);
    }

    HRESULT CopyTo(DWORD, const IID*, SNB, IStorage*) override { return STG_E_INVALIDFUNCTION; }
    HRESULT MoveElementTo(const WCHAR*, IStorage*, const WCHAR*, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }

    HRESULT Commit(DWORD) override
    {
        if (m_node != &m_root->tree || !m_root->writable || !m_root->dirty) return S_OK;
        return m_root->Write();
    }
    HRESULT Revert() override { return S_OK; }
    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG**) override { return STG_E_INVALIDFUNCTION; }

    HRESULT DestroyElement(const WCHAR* name) override
    {
        if (!validName(name)) return STG_E_INVALIDNAME;
        if (!m_root->writable) return STG_E_ACCESSDENIED;
        for (auto it = m_node->children.begin(); it != m_node->children.end(); ++it) {
            if (!sameName((*it)->name, name)) continue;
            if ((*it)->openStorages || hasOpenStorage(**it)) return STG_E_ACCESSDENIED;
            m_node->children.erase(it);
            m_root->dirty = true;
            return S_OK;
        }
        return STG_E_FILENOTFOUND;
    }

    HRESULT RenameElement(const WCHAR*, const WCHAR*) override { return STG_E_INVALIDFUNCTION; }
    HRESULT SetElementTimes(const WCHAR*, const FILETIME*, const FILETIME*, const FILETIME*) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT SetClass(REFCLSID clsid) override
    {
        if (!m_root->writable) return STG_E_ACCESSDENIED;
        m_node->clsid = clsid;
        m_root->dirty = true;
        return S_OK;
    }
    HRESULT SetStateBits(DWORD, DWORD) override { return STG_E_INVALIDFUNCTION; }

    HRESULT Stat(STATSTG* stat, DWORD) override
    {
        if (!stat) return STG_E_INVALIDPOINTER;
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STORAGE;
        stat->grfMode = m_root->mode;
        stat->clsid = m_node->clsid;
        return S_OK;
    }

private:
    CQelComRefCount m_refs;
    std::shared_ptr<Root> m_root;
    Node* m_node;

    ~Storage()
    {
        --m_node->openStorages;
        QelModuleUnlock();
    }

    static bool hasOpenStorage(const Node& node)
    {
        for (const auto& c : node.children)
            if (c->openStorages || hasOpenStorage(*c)) return true;
        return false;
    }

    HRESULT make(Node* node, IStorage** out)
    {
        auto* s = new (std::nothrow) Storage(m_root, node);
        if (!s) return STG_E_INSUFFICIENTMEMORY;
        *out = s;
        return S_OK;
    }
};

HRESULT checkMode(DWORD mode)
{
    const DWORD access = mode & 3;
    const DWORD share = mode & 0x70;
    if (access == 3 || (share != 0 && share != STGM_SHARE_DENY_NONE && share != STGM_SHARE_DENY_READ &&
                        share != STGM_SHARE_DENY_WRITE && share != STGM_SHARE_EXCLUSIVE))
        return STG_E_INVALIDFLAG;
    return S_OK;
}

} // namespace

HRESULT StgOpenStorage(const WCHAR* name, IStorage*, DWORD mode, SNB, DWORD, IStorage** storage)
{
    if (!storage) return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    if (!name || !*name) return STG_E_INVALIDNAME;
    if (const HRESULT hr = checkMode(mode); FAILED(hr)) return hr;
    initGsf();
    auto root = std::make_shared<Root>();
    root->path = QelUtf16ToUtf8(name);
    root->mode = mode;
    root->writable = (mode & 3) != STGM_READ;
    root->transacted = (mode & STGM_TRANSACTED) != 0;
    // O_NONBLOCK so that a FIFO cannot hang the open; it is refused below.
    root->lockFd = ::open(root->path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (root->lockFd < 0) return errnoToStg(errno);
    struct stat st;
    if (::fstat(root->lockFd, &st) != 0 || !S_ISREG(st.st_mode)) return STG_E_ACCESSDENIED;
    if (!Root::lock(root->lockFd, mode)) return STG_E_SHAREVIOLATION;

    const int copy = ::dup(root->lockFd);
    FILE* file = copy >= 0 ? ::fdopen(copy, "rb") : nullptr;
    if (!file) {
        if (copy >= 0) ::close(copy);
        return STG_E_INSUFFICIENTMEMORY;
    }
    GsfInput* input = gsf_input_stdio_new_FILE(root->path.c_str(), file, FALSE);
    if (!input) {
        std::fclose(file);
        return STG_E_READFAULT;
    }
    GsfInfile* infile = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);
    if (!infile) return STG_E_FILEALREADYEXISTS; // not a compound file
    size_t count = 0;
    const bool ok = readTree(infile, root->tree, 0, count);
    g_object_unref(infile);
    if (!ok) return STG_E_READFAULT;
    auto* s = new (std::nothrow) Storage(root, &root->tree);
    if (!s) return STG_E_INSUFFICIENTMEMORY;
    *storage = s;
    return S_OK;
}

HRESULT StgCreateDocfile(const WCHAR* name, DWORD mode, DWORD, IStorage** storage)
{
    if (!storage) return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    if (const HRESULT hr = checkMode(mode); FAILED(hr)) return hr;
    if ((mode & 3) == STGM_READ) return STG_E_INVALIDFLAG;
    initGsf();
    auto root = std::make_shared<Root>();
    root->mode = mode;
    root->writable = true;
    root->transacted = (mode & STGM_TRANSACTED) != 0;
    if (name && *name) {
        root->path = QelUtf16ToUtf8(name);
        root->deleteOnRelease = (mode & STGM_DELETEONRELEASE) != 0;
        const int existing = ::open(root->path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (existing >= 0) {
            // Somebody else's opening wins over a replacement.
            const bool free = Root::lock(existing, STGM_SHARE_EXCLUSIVE);
            ::close(existing);
            if (!free) return STG_E_SHAREVIOLATION;
            if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
        } else if (errno != ENOENT) {
            return errnoToStg(errno);
        }
    } else {
        root->path = QelCreateTempFile("stg", "tmp");
        if (root->path.empty()) return STG_E_ACCESSDENIED;
        root->deleteOnRelease = true;
    }
    root->dirty = true;
    if (const HRESULT hr = root->Write(); FAILED(hr)) {
        // A temporary file goes; a named target was left as it was.
        if (!name || !*name) ::unlink(root->path.c_str());
        root->deleteOnRelease = false;
        root->dirty = false;
        return hr;
    }
    if (root->lockFd < 0) return STG_E_ACCESSDENIED;
    auto* s = new (std::nothrow) Storage(root, &root->tree);
    if (!s) return STG_E_INSUFFICIENTMEMORY;
    *storage = s;
    return S_OK;
}

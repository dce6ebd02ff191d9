/*
 * Implements structured storage (IStorage and its enumerator) over compound files that libgsf
 * reads and writes. Opening a file takes its lock and builds a tree of nodes, while the bytes of a
 * stream stay in the file until somebody asks for them. Storage objects are thin handles that
 * share one Root and change its tree in memory. The file is replaced as a whole by Root::Write,
 * run by Commit on the root storage, by creation, or by the Root's destructor when the file is not
 * transacted. A copy between storages goes through a detached snapshot first.
 */
#include "platform/storage/storage.h"

#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/disk.h"
#include "platform/base/tempfile.h"
#include "platform/storage/gsflibrary.h"
#include "platform/storage/msoleopen.h"
#include "platform/win/refcounted.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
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
// 1 GiB for one stream, checked by Content() before it reads; a length within it also fits the
// 32-bit counts that IStream::Read takes.
constexpr gsf_off_t kMaxStreamBytes = gsf_off_t(1) << 30;

// The compound-file library; only reached once an opening or a creation has
// found it loaded (a tree of nodes exists only then).
const QelGsfLibrary& gsf()
{
    return *QelGsf();
}

// A name holds 1 to 31 UTF-16 units and none of the four characters tested below. n is the count
// of units before *p, so the 31st unit is met with n = 30 and passes, while a 32nd is met with n =
// 31 and fails. The cap leaves room for the terminating zero in the 32 units a compound file's
// directory entry has.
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
    // Both must end together: "Data" against "Data1" leaves the loop at i = 4 with b[4] still '1',
    // so they differ.
    return i == a.size() && !b[i];
}

// One element of the tree, either a storage (children, clsid) or a stream. A stream's bytes are in
// source until Content() has read them and in content after that; with neither set it is an empty
// stream. The node owns one reference on source, and a parent owns its children, so removing a
// node frees everything below it.
struct Node
{
    std::u16string name;
    bool isStorage = false;
    std::vector<std::unique_ptr<Node>> children;
    GsfInput* source = nullptr;  // content still in the file (a stream not yet read)
    CQelComPtr<IStream> content; // content in memory
    CLSID clsid{};
    // Live Storage objects on this very node; those on nodes further down are not in the count,
    // which is why Root::IsOpen walks the subtree.
    int openStorages = 0;
    // Taken out of the tree by a Revert: storages still open on it answer
    // STG_E_REVERTED.
    bool reverted = false;

    ~Node()
    {
        if (source) g_object_unref(source);
    }

    // The stream's length in bytes.
    ULONGLONG Size()
    {
        // Once in memory the stream object knows the length, which writers may have changed;
        // before that the library gives it without loading the bytes.
        if (content.Get()) {
            STATSTG stat;
            if (SUCCEEDED(content->Stat(&stat, STATFLAG_NONAME))) return stat.cbSize.QuadPart;
            return 0;
        }
        const gsf_off_t size = source ? gsf().input_size(source) : 0;
        return size > 0 ? ULONGLONG(size) : 0;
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
        // Runs when nothing is in memory yet: the stream is filled from source if the element came
        // from the file, else it starts empty. On a failed read content is dropped again while
        // source stays, so a later call starts over instead of finding a half-filled stream.
        if (!content.Get()) {
            IStream* s = nullptr;
            HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &s);
            if (FAILED(hr)) return STG_E_INSUFFICIENTMEMORY;
            content.Attach(s);
            if (source) {
                const gsf_off_t size = gsf().input_size(source);
                if (size < 0 || size > kMaxStreamBytes) {
                    content = CQelComPtr<IStream>();
                    return STG_E_INSUFFICIENTMEMORY;
                }
                std::vector<guint8> chunk(64 * 1024);
                gsf().input_seek(source, 0, G_SEEK_SET);
                // Copies in pieces of 64 KiB: a stream of 150000 bytes is read as 65536, 65536 and
                // 18928.
                for (gsf_off_t left = size; left > 0;) {
                    const size_t n = size_t(std::min<gsf_off_t>(left, gsf_off_t(chunk.size())));
                    if (!gsf().input_read(source, n, chunk.data()) ||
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
        // A clone shares the bytes but has its own seek position, so callers do not disturb each
        // other. The position is set to 0 because the clone starts where content stands, which is
        // the end after the loop above.
        const HRESULT hr = content->Clone(&clone);
        if (FAILED(hr)) return hr;
        if (const HRESULT seek = clone->Seek(zero, STREAM_SEEK_SET, nullptr); FAILED(seek)) {
            clone->Release();
            return seek;
        }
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
    // Open on the file as last read or written, or -1. It carries the lock and is also what Revert
    // reads the committed tree from.
    int lockFd = -1;
    bool writable = false;
    bool transacted = false;
    bool deleteOnRelease = false;
    bool dirty = false;
    DWORD mode = 0;
    Node tree;
    // Elements a Revert took out of the tree, kept only while a storage
    // opened on them (or inside them) lives, which may still be asked.
    std::vector<std::unique_ptr<Node>> reverted;

    // Lets go of the reverted elements nothing is opened on any more.
    void DropUnopenedReverted()
    {
        // The test is on whole elements: one storage still open deep inside keeps the entire
        // reverted element, since that storage points at a node owned by it.
        reverted.erase(std::remove_if(reverted.begin(), reverted.end(),
                                      [](const std::unique_ptr<Node>& node) { return !IsOpen(*node); }),
                       reverted.end());
    }
    // Whether a storage is open on the element or on one inside it.
    static bool IsOpen(const Node& node)
    {
        if (node.openStorages) return true;
        for (const auto& c : node.children)
            if (IsOpen(*c)) return true;
        return false;
    }

    ~Root()
    {
        // Runs when the last Storage lets go of the Root. Pending changes are saved for a direct
        // file and dropped for a transacted one that was not committed. The save comes first,
        // since it still needs the lock and may open a new descriptor, and the removal comes last,
        // or the save would bring the file back.
        if (dirty && writable && !transacted) Write();
        if (lockFd >= 0) ::close(lockFd);
        if (deleteOnRelease) ::unlink(path.c_str());
    }

    static void setClass(GsfOutput* storage, const CLSID& clsid)
    {
        static_assert(sizeof(CLSID) == 16);
        if (clsid == CLSID{}) return;
        guint8 bytes[16];
        std::memcpy(bytes, &clsid, sizeof bytes);
        gsf().outfile_msole_set_class_id(reinterpret_cast<GsfOutfileMSOle*>(storage), bytes);
    }

    // Writes the children of node into parent, depth first. A child is closed and released before
    // the next one is made, and a failure anywhere ends the walk, so the caller can discard the
    // whole output.
    static bool writeNode(GsfOutfile* parent, Node& node)
    {
        for (auto& child : node.children) {
            const std::string name = QelUtf16ToUtf8(child->name);
            GsfOutput* out = gsf().outfile_new_child(parent, name.c_str(), child->isStorage);
            if (!out) return false;
            bool ok = true;
            if (child->isStorage) {
                // A child made as a storage is a compound file's folder.
                setClass(out, child->clsid);
                ok = writeNode(reinterpret_cast<GsfOutfile*>(out), *child);
            } else {
                IStream* s = nullptr;
                // Content() pulls a stream still in the old file into memory and releases its
                // source. After a complete Write no node depends on the file that was replaced.
                ok = SUCCEEDED(child->Content(&s));
                std::vector<guint8> chunk(64 * 1024);
                while (ok) {
                    ULONG got = 0;
                    // A stream that cannot be read fails the save instead of
                    // ending its copy short.
                    if (FAILED(s->Read(chunk.data(), ULONG(chunk.size()), &got))) {
                        ok = false;
                        break;
                    }
                    if (got == 0) break;
                    ok = gsf().output_write(out, got, chunk.data());
                }
                if (s) s->Release();
            }
            // Close is called even after a failure, hence its place on the left of &&.
            ok = gsf().output_close(out) && ok;
            g_object_unref(out);
            if (!ok) return false;
        }
        return true;
    }

    // Replaces the file with the tree; the lock moves to the new file.
    HRESULT Write()
    {
        int err = QelWriteFileAtomic(path, [&](int fd) {
            // The FILE will close its descriptor, so it gets a copy and fd stays open for
            // QelWriteFileAtomic. Until a sink exists the FILE is closed by hand; after that the
            // sink closes it, as FALSE asks it not to keep it open.
            const int copy = ::dup(fd);
            FILE* file = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
            if (!file) {
                if (copy >= 0) ::close(copy);
                return false;
            }
            GsfOutput* sink = gsf().output_stdio_new_FILE(path.c_str(), file, FALSE);
            if (!sink) {
                std::fclose(file);
                return false;
            }
            GsfOutfile* outfile = gsf().outfile_msole_new(sink);
            if (outfile) setClass(reinterpret_cast<GsfOutput*>(outfile), tree.clsid);
            bool ok = outfile && writeNode(outfile, tree);
            if (outfile) {
                ok = gsf().output_close(reinterpret_cast<GsfOutput*>(outfile)) && ok;
                g_object_unref(outfile);
            }
            // Closing the compound file closed its sink too.
            if (!gsf().output_is_closed(sink)) ok = gsf().output_close(sink) && ok;
            g_object_unref(sink);
            // libgsf reports failure as a bare false, so errno is given a definite value here, the
            // one the switch below maps to STG_E_WRITEFAULT.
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
        // The path now names another file, and the old descriptor still refers to the replaced
        // one. The new file is opened before the old descriptor is let go; if that fails, lockFd
        // stays as it was.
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

// Leaves out untouched when the input is not a compound-file storage or the library gives no
// class, so the node keeps its zero class.
void readClass(GsfInput* storage, CLSID& out)
{
    guint8 bytes[16];
    if (QelGsfIsA(storage, gsf().infile_msole_get_type()) &&
        gsf().infile_msole_get_class_id(reinterpret_cast<GsfInfileMSOle*>(storage), bytes))
        std::memcpy(&out, bytes, sizeof out);
}

// Fills node with the children of dir, recursively. It fails as a whole on the first child that
// cannot be had and on a limit: the root is depth 0 and depth 32 is still read, while a storage
// found inside that one, depth 33, ends it. count runs across all levels. What was read so far is
// left in node for the caller to discard.
bool readTree(GsfInfile* dir, Node& node, int depth, size_t& count)
{
    if (depth > kMaxDepth) return false;
    const int n = gsf().infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
        if (++count > kMaxElements) return false;
        GsfInput* child = gsf().infile_child_by_index(dir, i);
        if (!child) return false;
        auto element = std::make_unique<Node>();
        const char* name = gsf().input_name(child);
        element->name = QelUtf8ToUtf16(name ? name : "");
        GsfInfile* folder =
            QelGsfIsA(child, gsf().infile_get_type()) ? reinterpret_cast<GsfInfile*>(child) : nullptr;
        // The type test alone does not make a storage; the child count must not be negative
        // either. Zero is an empty storage, so the comparison is >= 0.
        if (folder && gsf().infile_num_children(folder) >= 0) {
            element->isStorage = true;
            readClass(child, element->clsid);
            const bool ok = readTree(folder, *element, depth + 1, count);
            g_object_unref(child);
            if (!ok) return false;
        } else {
            // The reference from child_by_index passes to the node, whose destructor drops it.
            // Nothing is read yet, and the source remains usable after readCompoundFile has
            // released the infile.
            element->source = child;
        }
        node.children.push_back(std::move(element));
    }
    return true;
}

// The tree of the compound file open at fd (named path) read into node.
HRESULT readCompoundFile(int fd, const std::string& path, Node& node)
{
    // The copy shares the file's offset, which earlier reads moved: the
    // library's input takes the place it starts from as the file's start.
    const int copy = ::dup(fd);
    if (copy >= 0 && ::lseek(copy, 0, SEEK_SET) != 0) {
        ::close(copy);
        return STG_E_READFAULT;
    }
    // Ownership passes along step by step: fdopen takes the copy, the library's input takes the
    // FILE, and the infile keeps its own reference on the input. Each failure branch therefore
    // releases just the last thing still held here.
    FILE* file = copy >= 0 ? ::fdopen(copy, "rb") : nullptr;
    if (!file) {
        if (copy >= 0) ::close(copy);
        return STG_E_INSUFFICIENTMEMORY;
    }
    GsfInput* input = gsf().input_stdio_new_FILE(path.c_str(), file, FALSE);
    if (!input) {
        std::fclose(file);
        return STG_E_READFAULT;
    }
    GsfInfile* infile = QelOpenMsoleInfile(gsf(), input, nullptr);
    g_object_unref(input);
    if (!infile) return STG_E_FILEALREADYEXISTS; // not a compound file
    size_t count = 0;
    readClass(reinterpret_cast<GsfInput*>(infile), node.clsid);
    const bool ok = readTree(infile, node, 0, count);
    g_object_unref(infile);
    return ok ? S_OK : STG_E_READFAULT;
}

void markReverted(Node& node)
{
    node.reverted = true;
    for (auto& c : node.children)
        markReverted(*c);
}

// A copy of one element and everything under it, taken before it is written
// anywhere, so that a copy into the storage it comes from (or under its own
// name) reads nothing it has already changed.
struct CopiedStorageElement
{
    std::u16string name;
    bool isStorage = false;
    std::vector<BYTE> bytes;
    CLSID clsid{};
    std::vector<CopiedStorageElement> children;
};

HRESULT copyStorageNode(Node& node, CopiedStorageElement& out)
{
    out.name = node.name;
    out.isStorage = node.isStorage;
    out.clsid = node.clsid;
    if (!node.isStorage) {
        IStream* s = nullptr;
        if (const HRESULT hr = node.Content(&s); FAILED(hr)) return hr;
        CQelComPtr<IStream> stream;
        stream.Attach(s);
        // Asked after Content(), so the size is that of the memory stream about to be read.
        const ULONGLONG size = node.Size();
        try {
            out.bytes.resize(size_t(size));
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        ULONG got = 0;
        // An empty stream needs no read; for the rest, fewer bytes than Size() gave is an error
        // and not a shorter copy.
        if (size && (FAILED(s->Read(out.bytes.data(), ULONG(size), &got)) || got != size))
            return STG_E_READFAULT;
        return S_OK;
    }
    out.children.resize(node.children.size());
    for (size_t i = 0; i < node.children.size(); ++i)
        if (const HRESULT hr = copyStorageNode(*node.children[i], out.children[i]); FAILED(hr)) return hr;
    return S_OK;
}

constexpr DWORD kCopyTargetMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

HRESULT writeCopiedElement(const CopiedStorageElement& element, IStorage* target, const WCHAR* name);

HRESULT writeCopiedChildren(const CopiedStorageElement& element, IStorage* target)
{
    if (element.clsid != CLSID{})
        if (const HRESULT hr = target->SetClass(element.clsid); FAILED(hr)) return hr;
    for (const CopiedStorageElement& child : element.children)
        if (const HRESULT hr = writeCopiedElement(child, target, child.name.c_str()); FAILED(hr)) return hr;
    return S_OK;
}

// A stream replaces what the target has under the name; a storage joins a
// storage of that name (or replaces a stream of it).
HRESULT writeCopiedElement(const CopiedStorageElement& element, IStorage* target, const WCHAR* name)
{
    if (!element.isStorage) {
        IStream* out = nullptr;
        HRESULT hr = target->CreateStream(name, kCopyTargetMode | STGM_CREATE, 0, 0, &out);
        // A storage of that name is in the way. It is destroyed and the creation tried once more;
        // if it cannot be destroyed, for instance because it is open, the first error stands.
        if (hr == STG_E_FILEALREADYEXISTS && SUCCEEDED(target->DestroyElement(name)))
            hr = target->CreateStream(name, kCopyTargetMode | STGM_CREATE, 0, 0, &out);
        if (FAILED(hr)) return hr;
        CQelComPtr<IStream> stream;
        stream.Attach(out);
        ULARGE_INTEGER zero{0};
        if (FAILED(hr = out->SetSize(zero))) return hr;
        for (size_t done = 0; done < element.bytes.size();) {
            const ULONG n = ULONG(std::min<size_t>(element.bytes.size() - done, 1u << 20));
            ULONG written = 0;
            if (FAILED(hr = out->Write(element.bytes.data() + done, n, &written))) return hr;
            if (written != n) return STG_E_WRITEFAULT;
            done += n;
        }
        return S_OK;
    }
    IStorage* sub = nullptr;
    // Storage::OpenStorage answers STG_E_FILENOTFOUND both for a missing name and for a stream
    // under it. CreateStorage tells the two apart: it makes the missing one, and refuses with
    // STG_E_FILEALREADYEXISTS for the stream, which is then destroyed before a second try.
    HRESULT hr = target->OpenStorage(name, nullptr, kCopyTargetMode, nullptr, 0, &sub);
    if (hr == STG_E_FILENOTFOUND) {
        hr = target->CreateStorage(name, kCopyTargetMode, 0, 0, &sub);
        if (hr == STG_E_FILEALREADYEXISTS && SUCCEEDED(target->DestroyElement(name)))
            hr = target->CreateStorage(name, kCopyTargetMode, 0, 0, &sub);
    }
    if (FAILED(hr)) return hr;
    CQelComPtr<IStorage> storage;
    storage.Attach(sub);
    return writeCopiedChildren(element, sub);
}

bool storageContains(const Node& ancestor, const Node* node)
{
    if (&ancestor == node) return true;
    for (const auto& c : ancestor.children)
        if (storageContains(*c, node)) return true;
    return false;
}

// The listing EnumElements hands out: a snapshot shared by its clones.
struct StorageElementEntry
{
    std::u16string name;
    DWORD type = STGTY_STREAM;
    ULONGLONG size = 0;
    CLSID clsid{};
};

// The entries are const and shared, so clones cost no copy and each list moves only its own
// position. The module lock is held from constructor to destructor.
class StorageElementList final : public CQelRefCounted<IEnumSTATSTG>
{
public:
    StorageElementList(std::shared_ptr<const std::vector<StorageElementEntry>> entries, size_t position)
        : m_entries(std::move(entries)), m_position(position)
    {
        QelModuleLock();
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEnumSTATSTG)) {
            AddRef();
            *ppv = static_cast<IEnumSTATSTG*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT Next(ULONG count, STATSTG* elements, ULONG* fetched) override
    {
        if (fetched) *fetched = 0;
        // Without fetched the caller could not learn how many were filled in, so it may be left
        // out only when asking for one element.
        if (!elements || (!fetched && count != 1)) return STG_E_INVALIDPOINTER;
        ULONG n = 0;
        for (; n < count && m_position < m_entries->size(); ++n, ++m_position) {
            const StorageElementEntry& entry = (*m_entries)[m_position];
            STATSTG& out = elements[n];
            std::memset(&out, 0, sizeof out);
            const size_t bytes = (entry.name.size() + 1) * sizeof(WCHAR);
            out.pwcsName = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
            if (!out.pwcsName) {
                // All or nothing: if the third name cannot be allocated (n = 2), the first two are
                // freed and the position goes back by 2, so the same call can be repeated.
                for (ULONG i = 0; i < n; ++i) {
                    CoTaskMemFree(elements[i].pwcsName);
                    elements[i].pwcsName = nullptr;
                }
                m_position -= n;
                return STG_E_INSUFFICIENTMEMORY;
            }
            std::memcpy(out.pwcsName, entry.name.c_str(), bytes);
            out.type = entry.type;
            out.cbSize.QuadPart = entry.size;
            out.clsid = entry.clsid;
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        const size_t left = m_entries->size() - m_position;
        // Stops at the end: with 2 left, a skip of 5 moves by 2 and answers S_FALSE.
        m_position += std::min<size_t>(left, count);
        return left >= count ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumSTATSTG** out) override
    {
        if (!out) return STG_E_INVALIDPOINTER;
        auto copy = QelMakeCountedNoThrow<StorageElementList>(m_entries, m_position);
        const bool made = copy != nullptr;
        *out = copy.release();
        return made ? S_OK : STG_E_INSUFFICIENTMEMORY;
    }

private:
    ~StorageElementList() { QelModuleUnlock(); }

    std::shared_ptr<const std::vector<StorageElementEntry>> m_entries;
    size_t m_position;
};

// A handle on one storage node. It shares the Root and points at a node inside that Root's tree,
// so its methods act on the common tree and a second handle on the same node sees a change at
// once. Methods that work on the tree first refuse with STG_E_REVERTED if a Revert took their node
// out.
class Storage final : public CQelRefCounted<IStorage>
{
public:
    Storage(std::shared_ptr<Root> root, Node* node, int depth)
        : m_root(std::move(root)), m_node(node), m_depth(depth)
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

    HRESULT CreateStream(const WCHAR* name, DWORD, DWORD, DWORD, IStream** stream) override
    {
        if (m_node->reverted) return STG_E_REVERTED;
        if (!stream) return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        if (!validName(name)) return STG_E_INVALIDNAME;
        if (!m_root->writable) return STG_E_ACCESSDENIED;
        Node* existing = m_node->Child(name);
        if (existing && (existing->isStorage || existing->openStorages)) return STG_E_FILEALREADYEXISTS;
        if (existing) {
            // An existing stream is emptied by dropping its content and its source: Content()
            // below then finds neither and makes a new empty stream. If source stayed, the old
            // bytes would be read back in. Streams handed out earlier are clones and keep the old
            // bytes.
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
        if (m_node->reverted) return STG_E_REVERTED;
        if (!stream) return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        if (!validName(name)) return STG_E_INVALIDNAME;
        Node* node = m_node->Child(name);
        if (!node || node->isStorage) return STG_E_FILENOTFOUND;
        if ((mode & 3) != STGM_READ) {
            if (!m_root->writable) return STG_E_ACCESSDENIED;
            // Writes to the stream do not pass through Storage, so the root is marked when a
            // writable stream is handed out, even if nothing is written later.
            m_root->dirty = true;
        }
        return node->Content(stream);
    }

    HRESULT CreateStorage(const WCHAR* name, DWORD, DWORD, DWORD, IStorage** storage) override
    {
        if (m_node->reverted) return STG_E_REVERTED;
        if (!storage) return STG_E_INVALIDPOINTER;
        *storage = nullptr;
        if (!validName(name)) return STG_E_INVALIDNAME;
        if (!m_root->writable) return STG_E_ACCESSDENIED;
        // A deeper storage could not be read back.
        if (m_depth >= kMaxDepth) return STG_E_ACCESSDENIED;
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
        if (m_node->reverted) return STG_E_REVERTED;
        if (!storage) return STG_E_INVALIDPOINTER;
        *storage = nullptr;
        if (!validName(name)) return STG_E_INVALIDNAME;
        Node* node = m_node->Child(name);
        if (!node || !node->isStorage) return STG_E_FILENOTFOUND;
        return make(node, storage);
    }

    HRESULT CopyTo(DWORD excludeCount, const IID* exclude, SNB excludeNames, IStorage* target) override
    {
        if (m_node->reverted) return STG_E_REVERTED;
        if (!target || (excludeCount && !exclude)) return STG_E_INVALIDPOINTER;
        // A target in this very subtree is refused, this storage itself included. The comparison
        // of m_root limits the test to one opening of the file; a foreign IStorage fails the cast
        // and is not checked.
        if (const Storage* other = dynamic_cast<Storage*>(target);
            other && other->m_root == m_root && storageContains(*m_node, other->m_node))
            return STG_E_ACCESSDENIED;
        bool streams = true, storages = true;
        for (DWORD i = 0; i < excludeCount; ++i) {
            if (IsEqualIID(exclude[i], IID_IStream)) streams = false;
            if (IsEqualIID(exclude[i], IID_IStorage)) storages = false;
        }
        const auto excluded = [&](const Node& node) {
            if (node.isStorage ? !storages : !streams) return true;
            for (WCHAR** name = excludeNames; name && *name; ++name)
                if (sameName(node.name, *name)) return true;
            return false;
        };
        CopiedStorageElement copy;
        copy.isStorage = true;
        copy.clsid = m_node->clsid;
        for (const auto& child : m_node->children) {
            if (excluded(*child)) continue;
            copy.children.emplace_back();
            if (const HRESULT hr = copyStorageNode(*child, copy.children.back()); FAILED(hr)) return hr;
        }
        return writeCopiedChildren(copy, target);
    }

    HRESULT MoveElementTo(const WCHAR* name, IStorage* target, const WCHAR* newName, DWORD flags) override
    {
        if (m_node->reverted) return STG_E_REVERTED;
        if (!target) return STG_E_INVALIDPOINTER;
        if (!validName(name) || !validName(newName)) return STG_E_INVALIDNAME;
        if (flags != STGMOVE_MOVE && flags != STGMOVE_COPY) return STG_E_INVALIDFLAG;
        const bool move = flags == STGMOVE_MOVE;
        if (move && !m_root->writable) return STG_E_ACCESSDENIED;
        Node* node = m_node->Child(name);
        if (!node) return STG_E_FILENOTFOUND;
        if (const Storage* other = dynamic_cast<Storage*>(target); other && other->m_root == m_root) {
            // Onto itself: nothing changes.
            if (other->m_node == m_node && sameName(node->name, newName)) return S_OK;
            if (storageContains(*node, other->m_node)) return STG_E_ACCESSDENIED;
        }
        // What cannot be removed is not copied either.
        if (move && Root::IsOpen(*node)) return STG_E_ACCESSDENIED;
        // A move is copy, write, then destroy, so a failure while copying or writing leaves the
        // source in place.
        CopiedStorageElement copy;
        if (const HRESULT hr = copyStorageNode(*node, copy); FAILED(hr)) return hr;
        if (const HRESULT hr = writeCopiedElement(copy, target, newName); FAILED(hr)) return hr;
        return move ? DestroyElement(copy.name.c_str()) : S_OK;
    }

    HRESULT Commit(DWORD) override
    {
        if (m_node->reverted) return STG_E_REVERTED;
        if (m_node != &m_root->tree || !m_root->writable || !m_root->dirty) return S_OK;
        return m_root->Write();
    }
    // A transacted file's root goes back to what the file holds (what the
    // last Commit wrote, or what was opened): the elements changed, made or
    // removed since come back as they were, and storages opened inside
    // answer STG_E_REVERTED from then on (streams opened before keep what
    // they hold, apart from the file). A storage inside is no transaction
    // of its own (its changes are the root's at once, as its Commit says),
    // and a file opened without STGM_TRANSACTED has its changes as they are
    // made: their Revert has nothing to undo.
    HRESULT Revert() override
    {
        if (m_node->reverted) return STG_E_REVERTED;
        if (m_node != &m_root->tree || !m_root->transacted || !m_root->writable) return S_OK;
        Node committed;
        // Read into a separate tree first, so a file that cannot be read leaves the current one as
        // it is.
        if (const HRESULT hr = readCompoundFile(m_root->lockFd, m_root->path, committed); FAILED(hr))
            return hr;
        try {
            // Room for the worst case, all children still open, so push_back below cannot throw
            // with half of them moved out.
            m_root->reverted.reserve(m_root->reverted.size() + m_node->children.size());
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        // What nothing is opened on goes now (streams opened on it keep
        // their own content); the rest goes with the last storage on it.
        for (auto& child : m_node->children) {
            markReverted(*child);
            if (Root::IsOpen(*child)) m_root->reverted.push_back(std::move(child));
        }
        // Frees the old children not moved away above. Just children and class are taken over: the
        // root node itself stays, with its count of open storages, because handles point at it.
        m_node->children = std::move(committed.children);
        m_node->clsid = committed.clsid;
        m_root->dirty = false;
        return S_OK;
    }
    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** elements) override
    {
        if (m_node->reverted) return STG_E_REVERTED;
        if (!elements) return STG_E_INVALIDPOINTER;
        *elements = nullptr;
        // Built as a copy, so later changes to the storage do not show in a list already handed
        // out.
        auto entries = std::make_shared<std::vector<StorageElementEntry>>();
        try {
            entries->reserve(m_node->children.size());
            for (const auto& child : m_node->children) {
                StorageElementEntry entry;
                entry.name = child->name;
                entry.type = child->isStorage ? STGTY_STORAGE : STGTY_STREAM;
                entry.size = child->isStorage ? 0 : child->Size();
                entry.clsid = child->clsid;
                entries->push_back(std::move(entry));
            }
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        auto list = QelMakeCountedNoThrow<StorageElementList>(std::move(entries), 0);
        if (!list) return STG_E_INSUFFICIENTMEMORY;
        *elements = list.release();
        return S_OK;
    }

    HRESULT DestroyElement(const WCHAR* name) override
    {
        if (m_node->reverted) return STG_E_REVERTED;
        if (!validName(name)) return STG_E_INVALIDNAME;
        if (!m_root->writable) return STG_E_ACCESSDENIED;
        for (auto it = m_node->children.begin(); it != m_node->children.end(); ++it) {
            if (!sameName((*it)->name, name)) continue;
            // A Storage open here or anywhere below points into nodes the erase would free.
            if (Root::IsOpen(**it)) return STG_E_ACCESSDENIED;
            m_node->children.erase(it);
            m_root->dirty = true;
            return S_OK;
        }
        return STG_E_FILENOTFOUND;
    }

    HRESULT RenameElement(const WCHAR* oldName, const WCHAR* newName) override
    {
        if (m_node->reverted) return STG_E_REVERTED;
        if (!validName(oldName) || !validName(newName)) return STG_E_INVALIDNAME;
        if (!m_root->writable) return STG_E_ACCESSDENIED;
        Node* node = m_node->Child(oldName);
        if (!node) return STG_E_FILENOTFOUND;
        // The new name may match the element itself, which allows a mere change of case: "data" to
        // "DATA" finds the same node and goes through.
        if (Node* taken = m_node->Child(newName); taken && taken != node) return STG_E_FILEALREADYEXISTS;
        node->name = newName;
        m_root->dirty = true;
        return S_OK;
    }
    HRESULT SetElementTimes(const WCHAR*, const FILETIME*, const FILETIME*, const FILETIME*) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT SetClass(REFCLSID clsid) override
    {
        if (m_node->reverted) return STG_E_REVERTED;
        if (!m_root->writable) return STG_E_ACCESSDENIED;
        m_node->clsid = clsid;
        m_root->dirty = true;
        return S_OK;
    }
    HRESULT SetStateBits(DWORD, DWORD) override { return STG_E_INVALIDFUNCTION; }

    HRESULT Stat(STATSTG* stat, DWORD flags) override
    {
        if (m_node->reverted) return STG_E_REVERTED;
        if (!stat) return STG_E_INVALIDPOINTER;
        std::memset(stat, 0, sizeof *stat);
        if (!(flags & STATFLAG_NONAME)) {
            const std::u16string name = m_node == &m_root->tree ? QelUtf8ToUtf16(m_root->path) : m_node->name;
            const size_t bytes = (name.size() + 1) * sizeof(WCHAR);
            stat->pwcsName = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
            if (!stat->pwcsName) return STG_E_INSUFFICIENTMEMORY;
            std::memcpy(stat->pwcsName, name.c_str(), bytes);
        }
        stat->type = STGTY_STORAGE;
        stat->grfMode = m_root->mode;
        stat->clsid = m_node->clsid;
        return S_OK;
    }

private:
    std::shared_ptr<Root> m_root;
    // Not owned; it lives in m_root's tree, or in its reverted list after a Revert.
    Node* m_node;
    int m_depth; // 0 for the root

    ~Storage()
    {
        // The count drops first, or DropUnopenedReverted would still find this node open and keep
        // its element. That call may free m_node, so nothing touches it afterwards.
        --m_node->openStorages;
        if (m_node->reverted) m_root->DropUnopenedReverted();
        QelModuleUnlock();
    }

    HRESULT make(Node* node, IStorage** out)
    {
        auto s = QelMakeCountedNoThrow<Storage>(m_root, node, m_depth + 1);
        if (!s) return STG_E_INSUFFICIENTMEMORY;
        *out = s.release();
        return S_OK;
    }
};

// Checks just the access and share bits: 0x12 (read-write, exclusive) splits into 2 and 0x10 and
// passes, while 0x50 is no share mode and fails. Share bits of 0 are accepted too.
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
    if (!QelGsf()) return STG_E_READFAULT;
    // From here on root owns the descriptor: an early return lets ~Root close it, and with dirty
    // false nothing is written.
    auto root = std::make_shared<Root>();
    root->path = QelUtf16ToUtf8(name);
    root->mode = mode;
    // A writable opening still opens the file read-only below: saving replaces the file and does
    // not write through this descriptor.
    root->writable = (mode & 3) != STGM_READ;
    root->transacted = (mode & STGM_TRANSACTED) != 0;
    // O_NONBLOCK so that a FIFO cannot hang the open; it is refused below.
    root->lockFd = ::open(root->path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (root->lockFd < 0) return errnoToStg(errno);
    struct stat st;
    if (::fstat(root->lockFd, &st) != 0 || !S_ISREG(st.st_mode)) return STG_E_ACCESSDENIED;
    if (!Root::lock(root->lockFd, mode)) return STG_E_SHAREVIOLATION;

    if (const HRESULT hr = readCompoundFile(root->lockFd, root->path, root->tree); FAILED(hr)) return hr;
    auto s = QelMakeCountedNoThrow<Storage>(root, &root->tree, 0);
    if (!s) return STG_E_INSUFFICIENTMEMORY;
    *storage = s.release();
    return S_OK;
}

HRESULT StgCreateDocfile(const WCHAR* name, DWORD mode, DWORD, IStorage** storage)
{
    if (!storage) return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    if (const HRESULT hr = checkMode(mode); FAILED(hr)) return hr;
    if ((mode & 3) == STGM_READ) return STG_E_INVALIDFLAG;
    if (!QelGsf()) return STG_E_WRITEFAULT;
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
            // A conflict is reported before the missing STGM_CREATE, so a locked file answers
            // STG_E_SHAREVIOLATION with or without that flag.
            if (!free) return STG_E_SHAREVIOLATION;
            if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
        } else if (errno != ENOENT) {
            return errnoToStg(errno);
        }
    } else {
        // Without a name the storage lives in a temporary file that goes with the last reference,
        // whatever the mode says about it.
        root->path = QelCreateTempFile("stg", "tmp");
        if (root->path.empty()) return STG_E_ACCESSDENIED;
        root->deleteOnRelease = true;
    }
    // An empty compound file is written at once, also for a transacted creation: this opens lockFd
    // on the new file and gives Revert something to go back to.
    root->dirty = true;
    if (const HRESULT hr = root->Write(); FAILED(hr)) {
        // A temporary file goes; a named target was left as it was.
        if (!name || !*name) ::unlink(root->path.c_str());
        // Cleared so that ~Root neither deletes a file this call did not make nor tries the failed
        // save again.
        root->deleteOnRelease = false;
        root->dirty = false;
        return hr;
    }
    if (root->lockFd < 0) return STG_E_ACCESSDENIED;
    auto s = QelMakeCountedNoThrow<Storage>(root, &root->tree, 0);
    if (!s) return STG_E_INSUFFICIENTMEMORY;
    *storage = s.release();
    return S_OK;
}

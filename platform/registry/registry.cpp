/*
 * Keeps settings as trees of keys and values, one file per root: the HKEY_CURRENT_USER file is
 * read and written, the HKEY_LOCAL_MACHINE file is only read. CQelRegistry checks names and paths
 * and then works through the single Store, which caches both trees and reads a file again when it
 * changed on disk. A write becomes an Op that is applied to the cached tree and queued; Flush
 * reads the file afresh under a lock, replays the queue on it and writes the result. The Store's
 * mutex must be held around a tree and the pointers taken from it, and a transaction holds it from
 * Begin to End, putting off the writing until the outermost level ends.
 */
#include "platform/registry/registry.h"

#include "platform/base/atomicfile.h"
#include "platform/base/error.h"
#include "platform/base/log.h"
#include "platform/base/nodestructor.h"
#include "platform/base/paths.h"
#include "platform/base/readfile.h"
#include "platform/registry/registrytree.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace QelRegistryTree;

namespace {

constexpr size_t kMaxFileBytes = 16u << 20;
// Counted in UTF-16 units without the closing zero.
constexpr size_t kMaxValueNameUnits = 16383;
// 1,048,576 bytes. For a string that means at most 524,287 units and the closing zero.
constexpr DWORD kMaxValueBytes = 1u << 20;

// Sets the error code in its HRESULT form and returns false, so that a check can fail with a
// single return statement.
bool fail(DWORD win32)
{
    QelSetError(static_cast<DWORD>(HRESULT_FROM_WIN32(win32)));
    return false;
}

// One change, kept as a record and not just made in the tree, so that it can be made again on a
// tree freshly read from the file.
struct Op
{
    enum Kind
    {
        SetValue,
        DeleteValue,
        DeleteKey,
    } kind;
    std::vector<std::u16string> path;
    Value value; // SetValue; DeleteValue uses its name
};

// Runs more than once for the same Op: when the change is made, and again each time the file is
// reread while the Op is pending. Each kind must therefore give the same result when repeated.
void apply(Key& root, const Op& op)
{
    switch (op.kind) {
    case Op::SetValue:
        // Make supplies the keys missing on the path. Names that fold alike share one entry, and
        // the value keeps the spelling of the last write.
        Make(root, op.path).values[Fold(op.value.name)] = op.value;
        break;
    case Op::DeleteValue:
        // Uses Find and not Make, so deleting a value under a missing key does not create that
        // key.
        if (Key* key = Find(root, op.path)) key->values.erase(Fold(op.value.name));
        break;
    case Op::DeleteKey:
        Remove(root, op.path);
        break;
    }
}

// One settings file as last read, and how it looked on disk then.
struct File
{
    std::string path;
    std::unique_ptr<Key> tree = std::make_unique<Key>();
    bool loaded = false;
    bool readable = true; // false: the file exists but cannot be read, so it is never overwritten
    bool damaged = false; // lines of the file could not be read
    struct stat seen
    {};
    bool existed = false;

    // For use when the tree holds changes that did not reach the file: the empty tree replaces it
    // at once, and clearing loaded makes the next refresh read the file.
    void forget()
    {
        loaded = false;
        tree = std::make_unique<Key>();
    }

    // Reads the file again when it changed on disk (or was never read).
    // Returns whether the tree was replaced.
    bool refresh()
    {
        struct stat st
        {};
        // An empty path, meaning that no folder for the file is known, counts as a file that does
        // not exist.
        const bool exists = !path.empty() && ::stat(path.c_str(), &st) == 0;
        // Unchanged means still missing, or the same inode, device, size and modification time to
        // the nanosecond. Comparing these spares reading the file on each access to a setting.
        if (loaded && exists == existed &&
            (!exists ||
             (st.st_ino == seen.st_ino && st.st_dev == seen.st_dev && st.st_size == seen.st_size &&
              st.st_mtim.tv_sec == seen.st_mtim.tv_sec && st.st_mtim.tv_nsec == seen.st_mtim.tv_nsec)))
            return false;
        // The state is recorded before the file is read. If the file changes after the stat, the
        // next comparison sees a difference and reads it again; if reading fails, the failure
        // stands until the file changes or the state is dropped.
        loaded = true;
        existed = exists;
        seen = st;
        readable = true;
        damaged = false;
        if (!exists) {
            tree = std::make_unique<Key>();
            return true;
        }
        std::vector<BYTE> bytes;
        if (FAILED(QelReadRegularFile(path, kMaxFileBytes, bytes))) {
            readable = false;
            tree = std::make_unique<Key>();
            return true;
        }
        size_t skipped = 0, tooDeep = 0;
        tree = Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &skipped,
                     &tooDeep);
        damaged = skipped > 0;
        if (tooDeep > 0)
            QelLogWarning("settings file " + path + ": " + std::to_string(tooDeep) +
                          " section(s) nested deeper than " + std::to_string(kMaxDepth) +
                          " keys left out; the rest was read");
        return true;
    }
};

// Stays empty when there is no configuration folder; reads then find no settings and Change
// refuses writes.
std::string defaultUserFile()
{
    const std::string config = QelConfigFolder();
    return config.empty() ? config : config + "/pellimore-viewer/registry";
}

// Creates the folders above the file from the top down: "/a/b/registry" makes "/a" and then
// "/a/b". The search starts at 1 to pass over the leading slash. A folder that is already there is
// no error, and on failure errno is left for the caller to read.
bool makeFolders(const std::string& file)
{
    for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
        const std::string folder = file.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Apart from SetFiles, Begin and End, the methods do not lock for themselves: the caller holds the
// mutex, because the trees and pointers they return are valid only until the next refresh or
// change.
class Store
{
public:
    // Recursive, because a thread inside a transaction already owns it when its reads and writes
    // lock it again.
    std::recursive_mutex mutex;

    static Store& Get()
    {
        static QelNoDestructor<Store> store; // lives until exit; settings may be read from exit handlers
        return *store;
    }

    // Replaces both files and forgets cached trees and unwritten changes. Setting m_configured
    // keeps configure() from putting the default paths back.
    void SetFiles(const std::string& userFile, const std::string& machineFile)
    {
        std::lock_guard<std::recursive_mutex> g(mutex);
        m_configured = true;
        m_user = File();
        m_user.path = userFile;
        m_machine = File();
        m_machine.path = machineFile;
        m_pending.clear();
    }

    // The tree of a root as it is now; null for an unknown root.
    Key* Tree(HKEY root)
    {
        configure();
        if (root == HKEY_LOCAL_MACHINE) {
            m_machine.refresh();
            return m_machine.tree.get();
        }
        if (root != HKEY_CURRENT_USER) return nullptr;
        // A replaced tree shows the file alone, so the changes still pending in a transaction are
        // made on it again. Without this, a reread would hide the transaction's own writes from
        // its later reads.
        if (m_user.refresh())
            for (const Op& op : m_pending)
                apply(*m_user.tree, op);
        return m_user.tree.get();
    }

    // The file of a root as it reads now; null for an unknown root.
    const File* FileOf(HKEY root)
    {
        // Goes through Tree so that the state returned is that of the file on disk now.
        if (!Tree(root)) return nullptr;
        return root == HKEY_LOCAL_MACHINE ? &m_machine : &m_user;
    }

    // Applies a change of HKEY_CURRENT_USER and writes it unless a
    // transaction is open.
    bool Change(Op op)
    {
        // Has to come first: Tree sets the default paths on first use and finds out whether the
        // file is readable, which the next two checks depend on.
        Key* tree = Tree(HKEY_CURRENT_USER);
        if (m_user.path.empty()) return fail(ERROR_PATH_NOT_FOUND);
        if (!m_user.readable) return fail(ERROR_ACCESS_DENIED);
        apply(*tree, op);
        m_pending.push_back(std::move(op));
        // Inside a transaction success means that the change is queued; whether it reaches the
        // file is known only when the outermost level ends.
        return m_depth > 0 || Flush();
    }

    // The lock is kept after returning, so other threads wait for their settings until the
    // matching End, which must run on the same thread.
    void Begin()
    {
        mutex.lock();
        ++m_depth;
    }

    // Ends a transaction level; the outermost one writes (commit) or drops
    // its changes.
    bool End(bool commit)
    {
        bool ok = true;
        // One level that ends without a commit spoils the whole transaction. If an inner level is
        // dropped and the outer one then commits, End finds m_failed set, drops the changes of
        // both and returns false.
        if (!commit) m_failed = true;
        if (m_depth == 1) {
            if (m_failed) {
                drop();
                ok = false;
            } else {
                ok = Flush();
            }
            m_failed = false;
        }
        // Lowered after the flush and before the unlock, since m_depth is guarded by the mutex.
        --m_depth;
        mutex.unlock();
        return ok;
    }

    // Writes the pending changes into the file as it is on disk now, under
    // a lock that other processes of the program take too.
    bool Flush()
    {
        if (m_pending.empty()) return true;
        if (!makeFolders(m_user.path)) {
            // Saved before drop() runs, as later calls may change errno.
            const int err = errno;
            drop();
            return fail(QelWin32ErrorFromErrno(err));
        }
        // The lock is taken on a file of its own beside the settings file. O_CLOEXEC keeps the
        // descriptor, and with it the lock, out of programs started meanwhile.
        const std::string lockPath = m_user.path + ".lock";
        const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock >= 0) {
            // Waits until the other holder lets go; a signal that interrupts the wait just starts
            // it again.
            while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {}
        }
        // Forces a read even if the file looks unchanged, and Tree then replays the pending
        // changes on it. If another process stored one value while this one was changing a
        // different value, the file ends up with both.
        m_user.loaded = false;
        Tree(HKEY_CURRENT_USER);
        // The file may have become unreadable since the change was accepted. Writing then would
        // replace its contents with little more than the pending changes.
        bool ok = m_user.readable;
        int err = ok ? 0 : EACCES;
        if (ok) {
            const std::string text = Serialize(*m_user.tree);
            err = QelWriteFileAtomic(m_user.path, text.data(), text.size());
            ok = err == 0;
        }
        // Emptied whether or not the write worked: a failed change is reported to its caller and
        // not tried again by a later one.
        m_pending.clear();
        m_user.loaded = false; // read back (and remember the file's new state) on next use
        // Closing releases the lock, so it comes after the write is finished.
        if (lock >= 0) ::close(lock);
        if (!ok) {
            m_user.forget();
            return fail(QelWin32ErrorFromErrno(err));
        }
        return true;
    }

private:
    File m_user, m_machine;
    std::vector<Op> m_pending;
    int m_depth = 0;
    bool m_failed = false;
    bool m_configured = false;

    void configure()
    {
        if (m_configured) return;
        m_configured = true;
        m_user.path = defaultUserFile();
        m_machine.path = "/etc/pellimore-viewer/registry";
    }

    // Removing the queue is not enough, because its changes were already made in the cached tree;
    // forgetting the tree brings the file's own contents back.
    void drop()
    {
        m_pending.clear();
        m_user.forget();
    }
};

// An empty name passes; null does not.
bool validName(const WCHAR* name)
{
    return name && std::char_traits<char16_t>::length(name) <= kMaxValueNameUnits;
}

} // namespace

CQelRegistry::CQelRegistry(int) {}

// The result is dropped, so a refused key name shows up here only as the error code that
// SetRegistryKey sets.
CQelRegistry::CQelRegistry(const WCHAR* keyName, HKEY root, int)
{
    (void)SetRegistryKey(keyName, root);
}

CQelRegistry::~CQelRegistry() = default;

// Checks everything before changing a member, so a refused call leaves the object on its former
// key. A successful one ends a running enumeration, whose names belong to that former key.
BOOL CQelRegistry::SetRegistryKey(const WCHAR* keyName, HKEY root)
{
    std::vector<std::u16string> parts;
    if (!keyName || (root != HKEY_CURRENT_USER && root != HKEY_LOCAL_MACHINE) || !SplitPath(keyName, parts) ||
        parts.size() > kMaxDepth)
        return fail(ERROR_INVALID_PARAMETER);
    m_root = root;
    m_key = keyName;
    EndEnumeration();
    return TRUE;
}

namespace {

// Joins the object's key and the optional subkey into one path. The depth limit applies to the
// sum, since two parts that are short enough alone can be too deep together. On false, path may be
// partly filled.
bool resolve(const std::u16string& key, const WCHAR* subKey, std::vector<std::u16string>& path)
{
    std::vector<std::u16string> sub;
    if (!SplitPath(key, path) || (subKey && !SplitPath(subKey, sub))) return false;
    path.insert(path.end(), sub.begin(), sub.end());
    return path.size() <= kMaxDepth;
}

// The value in the root's tree, or null with the error set.
const Value* findValue(HKEY root, const std::u16string& key, const WCHAR* subKey, const WCHAR* name)
{
    std::vector<std::u16string> path;
    if (!root || !validName(name) || !resolve(key, subKey, path)) {
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Key* tree = Store::Get().Tree(root);
    Key* k = tree ? Find(*tree, path) : nullptr;
    // With no key there is no map to take an iterator from, so an empty one stands in; the next
    // line tests k first and never compares it.
    auto it = k ? k->values.find(Fold(name)) : decltype(k->values.end()){};
    if (!k || it == k->values.end()) {
        fail(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return &it->second;
}

// The common end of the three typed writers. Bad arguments are reported before the root is looked
// at, and null data is accepted when the size is 0.
bool writeValue(HKEY root, const std::u16string& key, const WCHAR* subKey, const WCHAR* name, DWORD type,
                const BYTE* data, DWORD size)
{
    Op op{Op::SetValue, {}, {}};
    if (!root || !validName(name) || size > kMaxValueBytes || (!data && size) ||
        !resolve(key, subKey, op.path))
        return fail(ERROR_INVALID_PARAMETER);
    if (root != HKEY_CURRENT_USER) return fail(ERROR_ACCESS_DENIED);
    op.value.name = name;
    op.value.type = type;
    op.value.data.assign(data, data + size);
    Store& store = Store::Get();
    std::lock_guard<std::recursive_mutex> g(store.mutex);
    return store.Change(std::move(op));
}

} // namespace

BOOL CQelRegistry::WriteBinaryValue(const WCHAR* subKey, const WCHAR* name, const void* data, DWORD size)
{
    return writeValue(m_root, m_key, subKey, name, REG_BINARY, static_cast<const BYTE*>(data), size);
}

BOOL CQelRegistry::WriteDwordValue(const WCHAR* subKey, const WCHAR* name, DWORD value)
{
    // Lowest byte first whatever the processor's own order, as GetDwordValue expects: 0x12345678
    // is stored as 78 56 34 12.
    const BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    return writeValue(m_root, m_key, subKey, name, REG_DWORD, bytes, 4);
}

BOOL CQelRegistry::WriteStringValue(const WCHAR* subKey, const WCHAR* name, const WCHAR* text)
{
    if (!text) return fail(ERROR_INVALID_PARAMETER);
    // The closing zero is counted and stored too: "ab" gives 3 units and 6 bytes, 61 00 62 00 00
    // 00.
    const size_t units = std::char_traits<char16_t>::length(text) + 1;
    if (units > kMaxValueBytes / 2) return fail(ERROR_INVALID_PARAMETER);
    std::vector<BYTE> bytes(units * 2);
    for (size_t i = 0; i < units; ++i) {
        bytes[2 * i] = BYTE(text[i]);
        bytes[2 * i + 1] = BYTE(text[i] >> 8);
    }
    return writeValue(m_root, m_key, subKey, name, REG_SZ, bytes.data(), DWORD(bytes.size()));
}

BOOL CQelRegistry::GetStringValue(const WCHAR* subKey, const WCHAR* name, std::u16string& text)
{
    Store& store = Store::Get();
    std::lock_guard<std::recursive_mutex> g(store.mutex);
    const Value* v = findValue(m_root, m_key, subKey, name);
    if (!v) return FALSE;
    if (v->type != REG_SZ) return fail(ERROR_INVALID_PARAMETER);
    std::u16string out;
    // Joins two bytes into a unit, low byte first, so 34 12 reads as 0x1234. The text ends at the
    // first zero or at the end of the data, which need not hold a zero; an odd last byte is
    // ignored.
    for (size_t i = 0; i + 1 < v->data.size(); i += 2) {
        const char16_t unit = char16_t(v->data[i] | v->data[i + 1] << 8);
        if (unit == 0) break;
        out += unit;
    }
    // Assigned last, so text keeps its old contents on failure.
    text = std::move(out);
    return TRUE;
}

BOOL CQelRegistry::GetStringValue(const WCHAR* subKey, const WCHAR* name, WCHAR* buffer, DWORD characters)
{
    if (!buffer || characters == 0) return fail(ERROR_INVALID_PARAMETER);
    std::u16string text;
    if (!GetStringValue(subKey, name, text)) return FALSE;
    // Room for the closing zero is required: a buffer of 5 characters takes "abcd", while "abcde"
    // fails with ERROR_MORE_DATA and leaves the buffer untouched.
    if (text.size() >= characters) return fail(ERROR_MORE_DATA);
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL CQelRegistry::GetBinaryValue(const WCHAR* subKey, const WCHAR* name, void* buffer, DWORD* size)
{
    if (!size) return fail(ERROR_INVALID_PARAMETER);
    Store& store = Store::Get();
    std::lock_guard<std::recursive_mutex> g(store.mutex);
    const Value* v = findValue(m_root, m_key, subKey, name);
    if (!v) return FALSE;
    // The caller's capacity is saved first because *size then receives the real length, even on
    // failure. A call with a null buffer thus asks for the size: it returns FALSE with
    // ERROR_MORE_DATA and the length needed.
    const DWORD have = *size;
    *size = DWORD(v->data.size());
    if (!buffer || have < v->data.size()) return fail(ERROR_MORE_DATA);
    if (!v->data.empty()) std::memcpy(buffer, v->data.data(), v->data.size());
    return TRUE;
}

BOOL CQelRegistry::GetDwordValue(const WCHAR* subKey, const WCHAR* name, DWORD* value)
{
    if (!value) return fail(ERROR_INVALID_PARAMETER);
    Store& store = Store::Get();
    std::lock_guard<std::recursive_mutex> g(store.mutex);
    const Value* v = findValue(m_root, m_key, subKey, name);
    if (!v) return FALSE;
    // A value of the right type but a length other than 4 is refused too, since the four bytes are
    // read without further checks.
    if (v->type != REG_DWORD || v->data.size() != 4) return fail(ERROR_INVALID_PARAMETER);
    *value = DWORD(v->data[0]) | DWORD(v->data[1]) << 8 | DWORD(v->data[2]) << 16 | DWORD(v->data[3]) << 24;
    return TRUE;
}

BOOL CQelRegistry::DeleteValue(const WCHAR* subKey, const WCHAR* name)
{
    Store& store = Store::Get();
    std::lock_guard<std::recursive_mutex> g(store.mutex);
    // A missing value is reported before the root's write protection, so deleting one under
    // HKEY_LOCAL_MACHINE gives ERROR_FILE_NOT_FOUND if it is not there and ERROR_ACCESS_DENIED if
    // it is.
    if (!findValue(m_root, m_key, subKey, name)) return FALSE;
    if (m_root != HKEY_CURRENT_USER) return fail(ERROR_ACCESS_DENIED);
    Op op{Op::DeleteValue, {}, {}};
    // Cannot fail here, as findValue has just resolved the same key and subkey.
    resolve(m_key, subKey, op.path);
    op.value.name = name;
    return store.Change(std::move(op));
}

// Copies the names, so values may be written or deleted while GetNextValueName walks through them;
// the walk then still shows the names of this moment.
BOOL CQelRegistry::InitEnumeration()
{
    EndEnumeration();
    std::vector<std::u16string> path;
    if (!m_root || !resolve(m_key, nullptr, path)) return fail(ERROR_INVALID_PARAMETER);
    Store& store = Store::Get();
    std::lock_guard<std::recursive_mutex> g(store.mutex);
    Key* tree = store.Tree(m_root);
    const Key* key = tree ? Find(*tree, path) : nullptr;
    if (!key) return fail(ERROR_FILE_NOT_FOUND);
    // The map is keyed by folded names; the names handed out are those stored with the values, in
    // their original spelling.
    for (const auto& [folded, value] : key->values)
        m_names.push_back(value.name);
    return TRUE;
}

// Lists direct subkeys only. names is emptied first and so stays empty on failure.
BOOL CQelRegistry::GetSubKeyNames(std::vector<std::u16string>& names)
{
    names.clear();
    std::vector<std::u16string> path;
    if (!m_root || !resolve(m_key, nullptr, path)) return fail(ERROR_INVALID_PARAMETER);
    Store& store = Store::Get();
    std::lock_guard<std::recursive_mutex> g(store.mutex);
    Key* tree = store.Tree(m_root);
    const Key* key = tree ? Find(*tree, path) : nullptr;
    if (!key) return fail(ERROR_FILE_NOT_FOUND);
    for (const auto& [folded, sub] : key->subkeys)
        names.push_back(sub->name);
    return TRUE;
}

BOOL CQelRegistry::GetNextValueName(WCHAR* name, DWORD size)
{
    if (m_next >= m_names.size()) return fail(ERROR_NO_MORE_ITEMS);
    const std::u16string& next = m_names[m_next];
    // The position does not move on, so the caller can try the same name again with a larger
    // buffer.
    if (!name || size <= next.size()) return fail(ERROR_MORE_DATA);
    std::memcpy(name, next.c_str(), (next.size() + 1) * sizeof(WCHAR));
    ++m_next;
    return TRUE;
}

void CQelRegistry::EndEnumeration()
{
    m_names.clear();
    m_next = 0;
}

BOOL CQelRegistry::DeleteSubKey(const WCHAR* subKey)
{
    Op op{Op::DeleteKey, {}, {}};
    // An empty path would mean the root itself, which cannot be deleted this way.
    if (!m_root || !subKey || !resolve(m_key, subKey, op.path) || op.path.empty())
        return fail(ERROR_INVALID_PARAMETER);
    Store& store = Store::Get();
    std::lock_guard<std::recursive_mutex> g(store.mutex);
    Key* tree = store.Tree(m_root);
    // Asked before the change is queued, because apply does not report a key that was not there.
    if (!tree || !Find(*tree, op.path)) return fail(ERROR_FILE_NOT_FOUND);
    if (m_root != HKEY_CURRENT_USER) return fail(ERROR_ACCESS_DENIED);
    return store.Change(std::move(op));
}

CQelRegistryTransaction::CQelRegistryTransaction()
{
    Store::Get().Begin();
}

// Leaving the scope without Commit counts as a failure of the whole transaction, outer levels
// included.
CQelRegistryTransaction::~CQelRegistryTransaction()
{
    if (!m_done) Store::Get().End(false);
}

BOOL CQelRegistryTransaction::Commit()
{
    if (m_done) return FALSE;
    // Set before End and whatever its result, because End gives the lock back even when writing
    // fails; a second End from the destructor would unlock once too often.
    m_done = true;
    return Store::Get().End(true);
}

void QelRegistrySetFiles(const std::string& userFile, const std::string& machineFile)
{
    Store::Get().SetFiles(userFile, machineFile);
}

// An unknown root and a file that does not exist both count as Good; a file that cannot be read is
// reported as such before damage is considered.
QelSettingsFileState QelRegistryGetFileState(HKEY root)
{
    Store& store = Store::Get();
    std::lock_guard<std::recursive_mutex> g(store.mutex);
    const File* file = store.FileOf(root);
    if (!file) return QelSettingsFileState::Good;
    if (!file->readable) return QelSettingsFileState::Unreadable;
    return file->damaged ? QelSettingsFileState::Damaged : QelSettingsFileState::Good;
}

std::string QelRegistryGetFilePath(HKEY root)
{
    Store& store = Store::Get();
    std::lock_guard<std::recursive_mutex> g(store.mutex);
    const File* file = store.FileOf(root);
    return file ? file->path : std::string();
}

// A null table or a row outside 0 to rowCount - 1 gives null, so callers may pass an unchecked
// row.
const WCHAR* QelGetRegPath(int row, const WCHAR* const* table, int rowCount)
{
    return table && row >= 0 && row < rowCount ? table[row] : nullptr;
}

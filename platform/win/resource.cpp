/*
 * Keeps a table of texts and byte resources for each module handle and answers the Windows look-up
 * calls from it. Registration fills the table; FindResourceW then finds a byte resource, reading
 * its file on first use, or packs sixteen texts into a string block and caches it. The handle it
 * returns is the address of that block, so LoadResource passes it on and LockResource and
 * SizeofResource read through it without taking the registry's mutex. A handle goes stale when the
 * entry behind it is replaced or removed.
 */
#include "platform/win/resource.h"

#include "platform/base/convert.h"
#include "platform/base/nodestructor.h"
#include "platform/base/paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The bytes of one resource, as LockResource hands them out.
struct Block
{
    std::vector<BYTE> bytes;
};

// A resource of another type than RT_STRING: bytes given at registration, or
// a file read when the resource is first found.
struct DataResource : Block
{
    std::string path;
    // Stays false after a failed read, so the next look-up tries the file again.
    bool loaded = false;
};

// A resource type or name: an integer id or a text.
struct ResourceId
{
    // A text leaves id at 0 and an integer leaves text empty; comparing id first and then text
    // lets both kinds share one map.
    UINT id = 0;
    std::u16string text;
    bool operator<(const ResourceId& o) const { return id != o.id ? id < o.id : text < o.text; }
};

ResourceId toId(LPCWSTR p)
{
    ResourceId r;
    if (IS_INTRESOURCE(p))
        r.id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(p));
    else
        r.text = p;
    return r;
}

struct ModuleTable
{
    // Ordered by id, which lets FindResourceW ask with one lower_bound whether a block has a text
    // at all.
    std::map<UINT, std::u16string> texts;
    // Held by pointer because the block's address is the handle callers keep; it must not move
    // when the map changes.
    std::map<UINT, std::unique_ptr<Block>> blocks; // built on demand
    std::map<std::pair<ResourceId, ResourceId>, std::unique_ptr<DataResource>> data;
};

// Resource files are read whole; anything larger is refused.
constexpr size_t kMaxResourceFile = size_t(256) << 20;

// Succeeds only with the complete file: out is sized from fstat first, and a file that ends early
// or fails midway gives false and an empty out.
bool readFile(const std::string& path, std::vector<BYTE>& out)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<unsigned long long>(st.st_size) > kMaxResourceFile) {
        close(fd);
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = read(fd, out.data() + done, out.size() - done);
        // A signal may interrupt the read before any byte arrives; that is no failure, so the read
        // is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    if (done != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

struct ResourceRegistry
{
    std::mutex lock;
    std::map<HMODULE, ModuleTable> modules;
};

ResourceRegistry& resourceRegistry()
{
    static QelNoDestructor<ResourceRegistry> r; // lives until exit; lookups may run from exit handlers
    return *r;
}

// Only its address matters: it gives the program a handle that is not null and that no other
// object shares.
char programInstanceTag;

// The caller holds the registry's lock. The text is copied into the table, so the caller's string
// may go afterwards.
void setText(ModuleTable& table, UINT id, const WCHAR* text)
{
    id &= 0xFFFF; // string ids are 16-bit
    if (text)
        table.texts[id] = text;
    else
        table.texts.erase(id);
    // The cached block holds a copy of the old text, so it is dropped and rebuilt at the next
    // look-up. Id 100 lies in block 100 / 16 + 1 = 7, which covers ids 96 to 111; handles to that
    // block end here.
    table.blocks.erase(id / 16 + 1);
}

} // namespace

HINSTANCE QelGetProgramInstance()
{
    return reinterpret_cast<HINSTANCE>(&programInstanceTag);
}

void QelRegisterStringResources(HMODULE module, const QelStringResource* entries, size_t count)
{
    ResourceRegistry& r = resourceRegistry();
    // Held for the whole batch, so a look-up on another thread sees either none of these texts or
    // all of them.
    std::lock_guard<std::mutex> g(r.lock);
    ModuleTable& table = r.modules[module];
    for (size_t i = 0; i < count; ++i)
        setText(table, entries[i].id, entries[i].text);
}

void QelRegisterStringResource(HMODULE module, UINT id, const WCHAR* text)
{
    QelStringResource e{id, text};
    QelRegisterStringResources(module, &e, 1);
}

void QelUnregisterStringResources(HMODULE module)
{
    ResourceRegistry& r = resourceRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    // The module's whole entry goes, with its built blocks and byte resources as well as its
    // texts.
    r.modules.erase(module);
}

int QelRegisterStringTableFile(HMODULE module, const char* path)
{
    std::vector<BYTE> bytes;
    if (!path || !readFile(path, bytes)) return -1;
    const std::string text(bytes.begin(), bytes.end());
    int added = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const size_t tab = line.find('\t');
        // At most five characters may stand before the tab, so the number built below stays small;
        // 65536 passes here and is refused by the range check.
        if (tab == std::string_view::npos || tab == 0 || tab > 5) continue;
        unsigned long id = 0;
        bool digits = true;
        for (char c : line.substr(0, tab)) {
            if (c < '0' || c > '9') digits = false;
            // A character that is no digit makes the unsigned value wrap, which does no harm:
            // digits is false by then and the line is skipped.
            id = id * 10 + static_cast<unsigned long>(c - '0');
        }
        if (!digits || id > 0xFFFF) continue;
        std::string value;
        const std::string_view raw = line.substr(tab + 1);
        for (size_t i = 0; i < raw.size(); ++i) {
            // A backslash at the very end of the line has nothing to escape and is kept as it is.
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                value.push_back(raw[i]);
                continue;
            }
            const char next = raw[++i];
            // An unlisted escape yields the character itself, which is also how a doubled
            // backslash becomes one.
            value.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
        }
        const std::u16string wide = QelUtf8ToUtf16(value);
        // Takes the registry's lock anew for each line. A repeated id replaces the earlier text
        // but still counts as added, and an empty text is stored, not removed.
        QelRegisterStringResource(module, static_cast<UINT>(id), wide.c_str());
        ++added;
    }
    return added;
}

BOOL QelLoadProgramStringTable()
{
    // Read once it was read; a failed read (no data folder yet, or one
    // without the table) is tried again on the next call.
    static std::mutex lock;
    static bool loaded = false;
    std::lock_guard<std::mutex> g(lock);
    if (!loaded) {
        const std::string folder = QelProgramDataFolder();
        // A table that was read but held no valid line returns 0 and counts as loaded; only -1
        // leads to another try.
        loaded = !folder.empty() &&
                 QelRegisterStringTableFile(QelGetProgramInstance(), (folder + "/strings.txt").c_str()) >= 0;
    }
    return loaded ? TRUE : FALSE;
}

HMODULE QelProgramStringModule()
{
    // The result is not needed: the handle is the same whether or not the table could be read.
    QelLoadProgramStringTable();
    return QelGetProgramInstance();
}

void QelRegisterResourceFile(HMODULE module, LPCWSTR type, LPCWSTR name, const WCHAR* path)
{
    if (!type || !name) return;
    ResourceRegistry& r = resourceRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    auto& slot = r.modules[module].data[{toId(type), toId(name)}];
    if (!path) {
        // The key stays in the map with a null pointer, which FindResourceW treats as missing.
        slot.reset();
        return;
    }
    slot = std::make_unique<DataResource>();
    slot->path = QelUtf16ToUtf8(path);
}

void QelRegisterResourceData(HMODULE module, LPCWSTR type, LPCWSTR name, const void* bytes, size_t size)
{
    if (!type || !name) return;
    ResourceRegistry& r = resourceRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    auto& slot = r.modules[module].data[{toId(type), toId(name)}];
    slot = std::make_unique<DataResource>();
    const BYTE* b = static_cast<const BYTE*>(bytes);
    // The bytes are copied. A null pointer registers an empty resource, which is still found, with
    // size 0.
    if (b) slot->bytes.assign(b, b + size);
    slot->loaded = true;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    if (!name || !type) return nullptr;
    if (type != RT_STRING) {
        ResourceRegistry& r = resourceRegistry();
        std::lock_guard<std::mutex> g(r.lock);
        auto mod = r.modules.find(module);
        if (mod == r.modules.end()) return nullptr;
        auto it = mod->second.data.find({toId(type), toId(name)});
        if (it == mod->second.data.end() || !it->second) return nullptr;
        DataResource& d = *it->second;
        if (!d.loaded) {
            // Runs under the registry's lock, so two threads cannot fill the same resource at
            // once.
            if (!readFile(d.path, d.bytes)) return nullptr;
            d.loaded = true;
        }
        // Converted to Block first because LockResource and SizeofResource turn the bare handle
        // back into a Block pointer.
        return reinterpret_cast<HRSRC>(static_cast<Block*>(&d));
    }
    if (!IS_INTRESOURCE(name)) return nullptr;
    const UINT blockId = static_cast<UINT>(reinterpret_cast<UINT_PTR>(name));
    // Block numbers start at 1; 0 would make the subtraction below wrap.
    if (blockId == 0) return nullptr;
    ResourceRegistry& r = resourceRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    auto mod = r.modules.find(module);
    if (mod == r.modules.end()) return nullptr;
    ModuleTable& table = mod->second;
    auto cached = table.blocks.find(blockId);
    if (cached != table.blocks.end()) return reinterpret_cast<HRSRC>(cached->second.get());

    const UINT first = (blockId - 1) * 16;
    auto it = table.texts.lower_bound(first);
    if (it == table.texts.end() || it->first >= first + 16) return nullptr;
    auto block = std::make_unique<Block>();
    // A missing text takes just a zero length, so it reads like an empty one. With only id 97 set
    // to "Hi", block 7 holds 0, 2, 'H', 'i' and fourteen zeros: 18 units, 36 bytes.
    std::vector<WORD> units; // 16 entries of {length, units}
    for (UINT id = first; id < first + 16; ++id) {
        auto t = table.texts.find(id);
        if (t == table.texts.end()) {
            units.push_back(0);
            continue;
        }
        // The length must fit its 16-bit field, so a longer text is cut to 65535 units.
        const size_t n = std::min<size_t>(t->second.size(), 0xFFFF);
        units.push_back(static_cast<WORD>(n));
        units.insert(units.end(), t->second.begin(), t->second.begin() + n);
    }
    block->bytes.resize(units.size() * sizeof(WORD));
    std::memcpy(block->bytes.data(), units.data(), block->bytes.size());
    Block* raw = block.get();
    table.blocks[blockId] = std::move(block);
    return reinterpret_cast<HRSRC>(raw);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    return resource;
}

LPVOID LockResource(HGLOBAL data)
{
    if (!data) return nullptr;
    // Nothing is counted or pinned, so there is no unlocking; the pointer lasts as long as the
    // block.
    return static_cast<Block*>(data)->bytes.data();
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    if (!resource) return 0;
    return static_cast<DWORD>(reinterpret_cast<Block*>(resource)->bytes.size());
}

BOOL FreeResource(HGLOBAL)
{
    return FALSE; // resources stay with their module
}

#include "platform/win/resource.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Block
{
    std::vector<WORD> data; // 16 entries of {length, units}
};

struct ModuleTable
{
    std::map<UINT, std::u16string> texts;
    std::map<UINT, std::unique_ptr<Block>> blocks; // built on demand
};

struct Registry
{
    std::mutex lock;
    std::map<HMODULE, ModuleTable> modules;
};

Registry& registry()
{
    static Registry* r = new Registry; // lives until exit; lookups may run from exit handlers
    return *r;
}

char programInstanceTag;

void setText(ModuleTable& table, UINT id, const WCHAR* text)
{
    id &= 0xFFFF; // string ids are 16-bit
    if (text)
        table.texts[id] = text;
    else
        table.texts.erase(id);
    table.blocks.erase(id / 16 + 1);
}

} // namespace

HINSTANCE QelGetProgramInstance()
{
    return reinterpret_cast<HINSTANCE>(&programInstanceTag);
}

void QelRegisterStringResources(HMODULE module, const QelStringResource* entries, size_t count)
{
    Registry& r = registry();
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
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    r.modules.erase(module);
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    if (type != RT_STRING || !IS_INTRESOURCE(name)) return nullptr;
    const UINT blockId = static_cast<UINT>(reinterpret_cast<UINT_PTR>(name));
    if (blockId == 0) return nullptr;
    Registry& r = registry();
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
    for (UINT id = first; id < first + 16; ++id) {
        auto t = table.texts.find(id);
        if (t == table.texts.end()) {
            block->data.push_back(0);
            continue;
        }
        const size_t n = std::min<size_t>(t->second.size(), 0xFFFF);
        block->data.push_back(static_cast<WORD>(n));
        block->data.insert(block->data.end(), t->second.begin(), t->second.begin() + n);
    }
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
    return static_cast<Block*>(data)->data.data();
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    if (!resource) return 0;
    return static_cast<DWORD>(reinterpret_cast<Block*>(resource)->data.size() * sizeof(WORD));
}

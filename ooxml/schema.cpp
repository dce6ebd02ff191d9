// Look-ups in the generated element table. The hash tables are built once,
// on first use.
#include "ooxml/schema.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace OOXML::Schema {
namespace {

// A table of names by namespace and local name, looked up without building
// a string: open addressing over slots that hold the first sixteen bytes of
// their name, so that a look-up mostly touches one slot only.
class NameTable
{
public:
    // The callable gives the namespace and local name for an index. Slots keep a pointer to the
    // name's characters, so the names must outlive the table.
    template <class Entry>
    void Build(size_t count, Entry entry)
    {
        // A power of two lets the mask replace a division, and twice the count keeps at least half
        // the slots free. For 100 names the size goes 16, 32, 64, 128, 256.
        size_t size = 16;
        while (size < count * 2)
            size *= 2;
        m_mask = size - 1;
        m_slots.assign(size, Slot{});
        for (size_t i = 0; i < count; ++i) {
            const auto [ns, local] = entry(i);
            size_t slot = Hash(ns, local) & m_mask;
            // Entry 0 marks a free slot, which is why numbers start at 1. If a name occurs twice,
            // the later one lands further along and Find returns the first.
            while (m_slots[slot].entry != 0)
                slot = (slot + 1) & m_mask;
            Slot& s = m_slots[slot];
            s.entry = uint32_t(i + 1);
            s.ns = ns;
            s.size = uint16_t(std::min<size_t>(local.size(), 0xFFFF));
            Head(local, s.head);
            s.name = local.data();
        }
    }

    // The entry number, counted from 1; 0 when the name is not in the table.
    uint32_t Find(uint16_t ns, std::string_view local) const
    {
        uint64_t head[2];
        Head(local, head);
        // The loop has no bound of its own: it ends at a free slot, which Build guarantees.
        // Calling it on a table that was not built would index an empty vector.
        for (size_t slot = Hash(ns, local) & m_mask;; slot = (slot + 1) & m_mask) {
            const Slot& s = m_slots[slot];
            if (s.entry == 0) return 0;
            // The sizes must match as well as the heads, because the zero fill alone could not
            // tell a short name from one ending in zero bytes. The rest of the name is compared
            // only beyond sixteen bytes.
            if (s.ns == ns && s.size == local.size() && s.head[0] == head[0] && s.head[1] == head[1] &&
                (local.size() <= 16 || std::memcmp(s.name + 16, local.data() + 16, local.size() - 16) == 0))
                return s.entry;
        }
    }

private:
    // With eight-byte pointers the fields fill exactly 32 bytes, so the alignment adds no padding
    // and a slot does not straddle a 64-byte cache line.
    struct alignas(32) Slot
    {
        uint32_t entry = 0;
        uint16_t ns = 0;
        uint16_t size = 0;
        uint64_t head[2] = {0, 0}; // the name's first sixteen bytes, zero-filled
        const char* name = nullptr;
    };

    static void Head(std::string_view s, uint64_t head[2])
    {
        char bytes[16] = {};
        for (size_t i = 0; i < s.size() && i < 16; ++i)
            bytes[i] = s[i];
        std::memcpy(head, bytes, 16);
    }

    // Eight characters at a time: names are short.
    static size_t Hash(uint16_t ns, std::string_view s)
    {
        // Namespace and length seed the hash, so one local name used in several namespaces starts
        // from different values.
        uint64_t h = (uint64_t(ns) << 32 | s.size()) * 0x9E3779B97F4A7C15ull;
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t chunk;
            std::memcpy(&chunk, s.data() + i, 8);
            h = (h ^ chunk) * 0xFF51AFD7ED558CCDull;
        }
        if (i < s.size()) {
            // Packs the last one to seven bytes without reading past the view: "graphicFrame"
            // hashes "graphicF" as one chunk and "rame" here.
            uint64_t chunk = 0;
            for (size_t j = i; j < s.size(); ++j)
                chunk |= uint64_t(static_cast<unsigned char>(s[j])) << (8 * (j - i));
            h = (h ^ chunk) * 0xFF51AFD7ED558CCDull;
        }
        // The callers mask off all but the low bits, so the high half is folded into them.
        return size_t(h ^ (h >> 32));
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// The keys are views into the generated tables, which live as long as the program, so nothing is
// copied.
struct Maps
{
    std::unordered_map<std::string_view, int> namespaces;
    std::unordered_map<std::string_view, int> prefixes;
    NameTable elements;
    NameTable attributes;
    std::vector<std::unordered_map<std::string_view, int>> enums;

    Maps()
    {
        for (size_t i = 0; i < kNamespaceCount; ++i) {
            namespaces.emplace(kNamespaces[i].uri, static_cast<int>(i));
            // An empty prefix is left out, so looking one up gives -1.
            if (*kNamespaces[i].prefix) prefixes.emplace(kNamespaces[i].prefix, static_cast<int>(i));
        }
        elements.Build(kElementCount, [](size_t i) {
            return std::pair<uint16_t, std::string_view>(kElements[i].ns, kElements[i].local);
        });
        attributes.Build(kAttributeCount, [](size_t i) {
            return std::pair<uint16_t, std::string_view>(kAttributeNames[i].ns, kAttributeNames[i].local);
        });
        enums.resize(kEnumCount);
        for (size_t e = 0; e < kEnumCount; ++e)
            for (int v = 0; v < kEnums[e].count; ++v)
                enums[e].emplace(kEnumValues[kEnums[e].first + v], v);
    }
};

const Maps& GetMaps()
{
    // A local static is initialized once even when several threads arrive together, and is
    // read-only afterwards.
    static const Maps maps;
    return maps;
}

} // namespace

int FindNamespace(std::string_view uri)
{
    const auto& map = GetMaps().namespaces;
    auto it = map.find(uri);
    return it == map.end() ? -1 : it->second;
}

int FindNamespaceByPrefix(std::string_view prefix)
{
    const auto& map = GetMaps().prefixes;
    auto it = map.find(prefix);
    return it == map.end() ? -1 : it->second;
}

const ElementInfo* FindElement(int ns, std::string_view local)
{
    // A failed FindNamespace may be passed straight in; without this test the cast would turn -1
    // into kNoNamespace.
    if (ns < 0) return nullptr;
    const uint32_t n = GetMaps().elements.Find(static_cast<uint16_t>(ns), local);
    return n ? &kElements[n - 1] : nullptr;
}

const ElementInfo* FindElementById(uint32_t id)
{
    // The binary search depends on kElements being sorted by ascending id.
    const ElementInfo* end = kElements + kElementCount;
    const ElementInfo* it =
        std::lower_bound(kElements, end, id, [](const ElementInfo& e, uint32_t v) { return e.id < v; });
    return it != end && it->id == id ? it : nullptr;
}

uint16_t FindAttribute(uint16_t ns, std::string_view local)
{
    return static_cast<uint16_t>(GetMaps().attributes.Find(ns, local));
}

const AttributeName* GetAttributeName(uint32_t attr)
{
    return attr >= 1 && attr <= kAttributeCount ? &kAttributeNames[attr - 1] : nullptr;
}

const TypeInfo& GetType(uint16_t type)
{
    // An index out of range, such as the 0xFFFF of a failed FindType, falls back to type 0, so
    // callers get a usable reference.
    return kTypes[type < kTypeCount ? type : 0];
}

uint16_t FindType(std::string_view name)
{
    // This is a linear scan with string comparisons, so a caller that needs a type often should
    // keep the result.
    for (size_t i = 0; i < kTypeCount; ++i)
        if (name == kTypes[i].name) return static_cast<uint16_t>(i);
    return 0xFFFF;
}

const AttributeDecl* FindAttributeDecl(uint16_t type, uint32_t attr)
{
    const TypeInfo& t = GetType(type);
    for (uint32_t i = 0; i < t.attrCount; ++i)
        if (kAttributeDecls[t.attrFirst + i].attr == attr) return &kAttributeDecls[t.attrFirst + i];
    return nullptr;
}

const Particle* FindParticle(uint16_t type, uint32_t element)
{
    const TypeInfo& t = GetType(type);
    for (uint32_t i = 0; i < t.particleCount; ++i)
        if (kParticles[t.particleFirst + i].element == element) return &kParticles[t.particleFirst + i];
    return nullptr;
}

uint16_t ChildType(uint16_t parentType, const ElementInfo& child)
{
    // The parent's declaration comes first because the same element can have a different type
    // under another parent.
    const Particle* p = FindParticle(parentType, child.id);
    return p ? p->type : child.defaultType;
}

int FindEnumValue(uint16_t enumIndex, std::string_view value)
{
    if (enumIndex >= kEnumCount) return -1;
    const auto& map = GetMaps().enums[enumIndex];
    auto it = map.find(value);
    return it == map.end() ? -1 : it->second;
}

const char* GetEnumValue(uint16_t enumIndex, int position)
{
    if (enumIndex >= kEnumCount || position < 0 || position >= kEnums[enumIndex].count) return nullptr;
    return kEnumValues[kEnums[enumIndex].first + position];
}

int GetEnumCount(uint16_t enumIndex)
{
    return enumIndex < kEnumCount ? kEnums[enumIndex].count : 0;
}

} // namespace OOXML::Schema

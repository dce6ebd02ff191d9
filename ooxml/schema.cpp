// Look-ups in the generated element table. The hash maps are built once, on
// first use.
#include "ooxml/schema.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace OOXML::Schema {
namespace {

std::string Key(uint16_t ns, std::string_view local)
{
    std::string key;
    key.reserve(local.size() + 2);
    key.push_back(static_cast<char>(ns & 0xFF));
    key.push_back(static_cast<char>(ns >> 8));
    key.append(local);
    return key;
}

struct Maps
{
    std::unordered_map<std::string_view, int> namespaces;
    std::unordered_map<std::string_view, int> prefixes;
    std::unordered_map<std::string, const ElementInfo*> elements;
    std::unordered_map<std::string, uint16_t> attributes;
    std::vector<std::unordered_map<std::string_view, int>> enums;

    Maps()
    {
        for (size_t i = 0; i < kNamespaceCount; ++i) {
            namespaces.emplace(kNamespaces[i].uri, static_cast<int>(i));
            if (*kNamespaces[i].prefix) prefixes.emplace(kNamespaces[i].prefix, static_cast<int>(i));
        }
        elements.reserve(kElementCount);
        for (size_t i = 0; i < kElementCount; ++i)
            elements.emplace(Key(kElements[i].ns, kElements[i].local), &kElements[i]);
        attributes.reserve(kAttributeCount);
        for (size_t i = 0; i < kAttributeCount; ++i)
            attributes.emplace(Key(kAttributeNames[i].ns, kAttributeNames[i].local),
                               static_cast<uint16_t>(i + 1));
        enums.resize(kEnumCount);
        for (size_t e = 0; e < kEnumCount; ++e)
            for (int v = 0; v < kEnums[e].count; ++v)
                enums[e].emplace(kEnumValues[kEnums[e].first + v], v);
    }
};

const Maps& GetMaps()
{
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
    if (ns < 0) return nullptr;
    const auto& map = GetMaps().elements;
    auto it = map.find(Key(static_cast<uint16_t>(ns), local));
    return it == map.end() ? nullptr : it->second;
}

const ElementInfo* FindElementById(uint32_t id)
{
    const ElementInfo* end = kElements + kElementCount;
    const ElementInfo* it =
        std::lower_bound(kElements, end, id, [](const ElementInfo& e, uint32_t v) { return e.id < v; });
    return it != end && it->id == id ? it : nullptr;
}

uint16_t FindAttribute(uint16_t ns, std::string_view local)
{
    const auto& map = GetMaps().attributes;
    auto it = map.find(Key(ns, local));
    return it == map.end() ? 0 : it->second;
}

const AttributeName* GetAttributeName(uint32_t attr)
{
    return attr >= 1 && attr <= kAttributeCount ? &kAttributeNames[attr - 1] : nullptr;
}

const TypeInfo& GetType(uint16_t type)
{
    return kTypes[type < kTypeCount ? type : 0];
}

uint16_t FindType(std::string_view name)
{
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

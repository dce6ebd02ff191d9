// The element table of the OOXML layer (generated into schemadata.cpp) and
// the look-ups the element model makes in it. Internal to ooxml.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace OOXML::Schema {

enum class ValueKind : uint8_t
{
    String,
    Bool,
    Int,
    UInt,
    Long,
    Double,
    Enum,
    Coord,   // 64-bit EMU, also written as a universal measure ("2.5cm")
    Coord32, // 32-bit EMU, the same forms
    Percent, // thousandths of a percent, also written as "50%"
    Hex,
    AdjCoord, // a coordinate or a guide name
    AdjAngle, // an angle or a guide name
    TLTime,   // milliseconds or "indefinite"
    TLTimeAnimateValueTime,
    DateTime,
};

constexpr uint16_t kNoNamespace = 0xFFFF;
constexpr uint16_t kNoEnum = 0xFFFF;
constexpr uint8_t kUnbounded = 255;
constexpr uint8_t kTypeText = 1;      // simple text content
constexpr uint8_t kTypeExtension = 2; // extension: uninterpreted content kept as XML text

struct NamespaceInfo
{
    const char* uri;
    const char* prefix;
    uint8_t highByte;
};

struct ElementInfo
{
    uint32_t id;
    uint16_t ns;
    const char* local;
    uint16_t defaultType;
};

struct AttributeName
{
    uint16_t ns;
    const char* local;
};

struct EnumInfo
{
    const char* name;
    uint16_t first;
    uint16_t count;
};

struct AttributeDecl
{
    uint16_t attr;
    ValueKind kind;
    uint16_t enumIndex;
    const char* defaultValue;
    uint8_t required;
};

struct Particle
{
    uint32_t element;
    uint16_t type;
    uint16_t order;  // position in the content model; members of one choice share it
    uint16_t choice; // 0 or the id of the choice group within the type
    uint8_t min;
    uint8_t max;
    uint8_t choiceMax; // 1 when the choice holds one member, else kUnbounded
};

struct TypeInfo
{
    const char* name;
    uint32_t attrFirst;
    uint16_t attrCount;
    uint32_t particleFirst;
    uint16_t particleCount;
    uint8_t flags;
};

extern const NamespaceInfo kNamespaces[];
extern const size_t kNamespaceCount;
extern const ElementInfo kElements[];
extern const size_t kElementCount;
extern const AttributeName kAttributeNames[];
extern const size_t kAttributeCount;
extern const char* const kEnumValues[];
extern const EnumInfo kEnums[];
extern const size_t kEnumCount;
extern const AttributeDecl kAttributeDecls[];
extern const Particle kParticles[];
extern const TypeInfo kTypes[];
extern const size_t kTypeCount;

// Namespace index of a URI; -1 when the model does not know it.
int FindNamespace(std::string_view uri);
// Namespace index of a standard prefix ("p", "a", "zp" ...); -1 when none.
int FindNamespaceByPrefix(std::string_view prefix);
// Element of a namespace and local name; null when not in the table.
const ElementInfo* FindElement(int ns, std::string_view local);
const ElementInfo* FindElementById(uint32_t id);
// Attribute id of a namespace (kNoNamespace: unqualified) and local name; 0 when unknown.
uint16_t FindAttribute(uint16_t ns, std::string_view local);
const AttributeName* GetAttributeName(uint32_t attr);

const TypeInfo& GetType(uint16_t type);
// Index of a type by name; 0xFFFF when none.
uint16_t FindType(std::string_view name);
// The declaration of an attribute in a type; null when the type does not have it.
const AttributeDecl* FindAttributeDecl(uint16_t type, uint32_t attr);
// The particle of a child element in a type's content model; null when not there.
const Particle* FindParticle(uint16_t type, uint32_t element);
// The type of a child element under a parent type (the child's default type
// when the parent does not declare it).
uint16_t ChildType(uint16_t parentType, const ElementInfo& child);

// Position of a value in an enumeration; -1 when it is not a member.
int FindEnumValue(uint16_t enumIndex, std::string_view value);
const char* GetEnumValue(uint16_t enumIndex, int position);
int GetEnumCount(uint16_t enumIndex);

} // namespace OOXML::Schema

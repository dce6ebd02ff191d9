// Small Office drawing records built byte by byte for the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace MsdoFixtures {

using Bytes = std::vector<uint8_t>;

inline Bytes U16(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8)};
}

inline Bytes U32(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A record: header (version 0xF for containers) and data.
inline Bytes Rec(uint16_t type, uint16_t instance, const Bytes& data)
{
    const uint8_t version = type >= 0xF000 && type <= 0xF005 ? 0x0F : 0;
    return Cat({U16(uint32_t(instance) << 4 | version), U16(type), U32(uint32_t(data.size())), data});
}

struct Property
{
    uint16_t id;
    uint32_t value;
    Bytes complex = {};
};

// A property table record: entries, then the complex data in entry order.
inline Bytes Properties(std::initializer_list<Property> properties, uint16_t type = 0xF00B)
{
    Bytes entries;
    Bytes complex;
    for (const Property& p : properties) {
        const bool isComplex = !p.complex.empty();
        const Bytes entry = Cat({U16(p.id | (isComplex ? 0x8000 : 0)), U32(p.value)});
        entries.insert(entries.end(), entry.begin(), entry.end());
        complex.insert(complex.end(), p.complex.begin(), p.complex.end());
    }
    return Rec(type, uint16_t(properties.size()), Cat({entries, complex}));
}

// An array property's data: count, allocated, element size, elements.
inline Bytes Array(uint16_t count, uint16_t elementSize, const Bytes& elements)
{
    return Cat({U16(count), U16(count), U16(elementSize), elements});
}

inline Bytes ShapeRecord(uint16_t type, uint32_t id, uint32_t flags = 0)
{
    return Rec(0xF00A, type, Cat({U32(id), U32(flags)}));
}

inline Bytes Anchor(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t type = 0xF00F)
{
    return Rec(type, 0, Cat({U32(uint32_t(l)), U32(uint32_t(t)), U32(uint32_t(r)), U32(uint32_t(b))}));
}

inline Bytes Shape(std::initializer_list<Bytes> children)
{
    return Rec(0xF004, 0, Cat(children));
}

// A drawing: the drawing group (its children) and the drawing with one top
// group whose first child is the group's own shape record.
inline Bytes Drawing(const Bytes& groupChildren, std::initializer_list<Bytes> shapes,
                     const Bytes& pageExtra = {})
{
    Bytes top = Shape({ShapeRecord(0, 1024, 5)});
    for (const Bytes& s : shapes)
        top.insert(top.end(), s.begin(), s.end());
    return Cat({Rec(0xF000, 0, groupChildren), Rec(0xF002, 0, Cat({Rec(0xF003, 0, top), pageExtra}))});
}

// A blip store entry holding the picture record.
inline Bytes BlipEntry(const Bytes& picture, uint8_t nameLength = 0)
{
    Bytes header(36, 0);
    const Bytes size = U32(uint32_t(picture.size()));
    std::copy(size.begin(), size.end(), header.begin() + 20);
    header[33] = nameLength;
    return Rec(0xF007, 0, Cat({header, Bytes(nameLength, 'n'), picture}));
}

} // namespace MsdoFixtures

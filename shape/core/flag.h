// Qel::Type::Flag: a set of 64 flag bits in two 32-bit words, used for form
// locks and change masks.
#pragma once

#include <cstdint>

namespace Qel::Type {

class Flag
{
public:
    Flag() = default;
    Flag(uint32_t low, uint32_t high) : m_words{low, high} {}

    // Bits outside 0 to 63 read as clear and are not stored.
    bool Get(unsigned index) const { return index < 64 && (m_words[index / 32] >> (index % 32)) & 1u; }
    void Set(unsigned index, bool value)
    {
        if (index >= 64) return;
        const uint32_t bit = 1u << (index % 32);
        if (value)
            m_words[index / 32] |= bit;
        else
            m_words[index / 32] &= ~bit;
    }
    uint32_t Word(int i) const { return m_words[i & 1]; }
    // A mask holding the one bit (empty for bits 63 and above).
    static Flag FromBit(unsigned bit)
    {
        Flag f;
        if (bit < 63) f.Set(bit, true);
        return f;
    }

    bool operator==(const Flag& o) const { return m_words[0] == o.m_words[0] && m_words[1] == o.m_words[1]; }
    bool operator!=(const Flag& o) const { return !(*this == o); }
    Flag operator|(const Flag& o) const { return Flag(m_words[0] | o.m_words[0], m_words[1] | o.m_words[1]); }
    // Over bits 0 to 62 in increasing order, at the first index where the two
    // differ the Flag without that bit is the smaller; bit 63 is not looked at.
    bool operator<(const Flag& o) const
    {
        for (unsigned i = 0; i < 63; ++i) {
            const bool a = Get(i), b = o.Get(i);
            if (a != b) return !a;
        }
        return false;
    }

private:
    uint32_t m_words[2] = {0, 0};
};

} // namespace Qel::Type

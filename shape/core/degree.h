// Qel::Util::Degree: an angle in degrees kept in [0, 360] (360 itself stays
// 360). Every angle of the shape library that is stored in a value or a
// property bag is one of these.
#pragma once

namespace Qel::Util {

class Degree
{
public:
    Degree() = default;
    // Brings v into [0, 360]: values inside stay as they are; others lose whole
    // turns (counted on the integer part of v) and a negative rest gets 360 added.
    Degree(float v);

    // The normalised angle of v.
    static Degree Set(float v) { return Degree(v); }
    // a + b and a - b, normalised.
    static Degree Add(Degree a, Degree b);
    static Degree Subtract(Degree a, Degree b);

    float Value() const { return m_value; }
    operator float() const { return m_value; }

    // The opposite angle, normalised (-90 gives 270).
    Degree operator-() const { return Degree(-m_value); }

    bool operator==(const Degree& other) const { return m_value == other.m_value; }
    bool operator!=(const Degree& other) const { return m_value != other.m_value; }
    bool operator<(const Degree& other) const { return m_value < other.m_value; }

private:
    float m_value = 0.0f;
};

} // namespace Qel::Util

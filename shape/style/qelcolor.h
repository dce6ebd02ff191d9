// A picked colour as the colour pickers report it: a model colour, or no
// colour at all (state 2).
#pragma once

#include "shape/style/color.h"

class CQelColor
{
public:
    static constexpr int kStateColor = 0;
    static constexpr int kStateNone = 2;

    CQelColor() = default;
    explicit CQelColor(const Qel::Shape::Color& color) : m_state(kStateColor), m_color(color) {}

    int GetState() const { return m_state; }
    // Null for no colour.
    const Qel::Shape::Color* GetColor() const { return m_state == kStateColor ? &m_color : nullptr; }

private:
    int m_state = kStateNone;
    Qel::Shape::Color m_color;
};

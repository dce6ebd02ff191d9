/*
 * Keeps a theme's colours in a map from index to Color. Set adds or replaces an entry, while Get
 * and Resolve throw for an index that was never set.
 */
#include "shape/style/colorscheme.h"

#include "platform/win/syscolor.h"

#include <stdexcept>

namespace Qel::Shape {

ColorScheme::~ColorScheme() = default;

std::unique_ptr<ColorScheme> ColorScheme::CreateDefault()
{
    struct Entry
    {
        int32_t index;
        BYTE r, g, b;
    };
    static constexpr Entry kRgb[] = {
        {Color::kDk2, 0x1C, 0x3D, 0x62},     {Color::kLt2, 0xE3, 0xDC, 0xC1},
        {Color::kAccent1, 0x31, 0x5F, 0x97}, {Color::kAccent2, 0xC7, 0x52, 0x52},
        {Color::kAccent3, 0xE9, 0xAE, 0x2B}, {Color::kAccent4, 0x69, 0x9B, 0x37},
        {Color::kAccent5, 0x35, 0x87, 0x91}, {Color::kAccent6, 0xCA, 0x56, 0xA7},
        {Color::kHlink, 0, 0, 255},          {Color::kFolHlink, 128, 0, 128},
    };
    auto scheme = std::make_unique<ColorScheme>();
    // Text and background are stored as system colours, not as fixed RGB values like the ten
    // entries of the table.
    scheme->Set(Color::kDk1, Color::FromSystem(COLOR_WINDOWTEXT));
    scheme->Set(Color::kLt1, Color::FromSystem(COLOR_WINDOW));
    for (const Entry& e : kRgb)
        scheme->Set(e.index, Color::FromRgb(e.r, e.g, e.b));
    return scheme;
}

std::unique_ptr<ColorScheme> ColorScheme::Clone(const ColorScheme* scheme)
{
    // A null scheme clones to null, so callers need no test of their own.
    return scheme ? std::make_unique<ColorScheme>(*scheme) : nullptr;
}

const Color& ColorScheme::Get(int32_t index) const
{
    auto it = m_colors.find(index);
    if (it == m_colors.end()) throw std::out_of_range("style에 해당하는 색상이 없음");
    return it->second;
}

void ColorScheme::Set(int32_t index, const Color& color)
{
    // Searching first avoids operator[], which would require Color to have a default constructor.
    auto it = m_colors.find(index);
    if (it == m_colors.end())
        m_colors.emplace(index, color);
    else
        it->second = color;
}

void ColorScheme::Resolve(int32_t index, Render::ResolvedColor& out) const
{
    // No context is passed, so an entry cannot be resolved by way of another scheme.
    out = Get(index).Resolve(nullptr, kColorOutputAsIs);
}

bool ColorScheme::operator==(const ColorScheme& other) const
{
    // Two schemes with equal colours but different names are unequal.
    return m_name == other.m_name && m_colors == other.m_colors;
}

} // namespace Qel::Shape

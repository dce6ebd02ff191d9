/*
 * Holds up to three schemes that the override owns outright: copying clones them, and a setter
 * replaces one whole. A scheme that isn't set stays null, with no fallback to a theme here.
 */
#include "shape/style/themeoverride.h"

#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"

namespace Qel::Shape {

ThemeOverride::ThemeOverride() = default;

ThemeOverride::ThemeOverride(const ThemeOverride& other)
    : m_colorScheme(ColorScheme::Clone(other.m_colorScheme.get())),
      m_formatScheme(FormatScheme::Clone(other.m_formatScheme.get())),
      m_fontScheme(FontScheme::Clone(other.m_fontScheme.get()))
{}

// Defined here because deleting the schemes needs their full types, which the header only
// forward-declares.
ThemeOverride::~ThemeOverride() = default;

std::unique_ptr<ThemeOverride> ThemeOverride::Create()
{
    return std::make_unique<ThemeOverride>();
}

std::unique_ptr<ThemeOverride> ThemeOverride::Clone(const ThemeOverride* source)
{
    return source ? std::make_unique<ThemeOverride>(*source) : nullptr;
}

void ThemeOverride::SetColorScheme(std::unique_ptr<ColorScheme> scheme)
{
    // Null removes the override for this scheme; pointers borrowed from the old one end here.
    m_colorScheme = std::move(scheme);
}

void ThemeOverride::SetFormatScheme(std::unique_ptr<FormatScheme> scheme)
{
    m_formatScheme = std::move(scheme);
}

void ThemeOverride::SetFontScheme(std::unique_ptr<FontScheme> scheme)
{
    m_fontScheme = std::move(scheme);
}

} // namespace Qel::Shape

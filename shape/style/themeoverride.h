// ThemeOverride: the schemes a slide or layout puts over its master's theme,
// each optional. Undo snapshots keep deep copies of it.
#pragma once

#include <memory>

namespace Qel::Shape {

class ColorScheme;
class FontScheme;
class FormatScheme;

class ThemeOverride
{
public:
    ThemeOverride();
    // Each present scheme cloned; a missing one stays missing.
    ThemeOverride(const ThemeOverride& other);
    ThemeOverride& operator=(const ThemeOverride&) = delete;
    ~ThemeOverride();

    // No schemes.
    [[nodiscard]] static std::unique_ptr<ThemeOverride> Create();
    // A heap copy; null for null.
    [[nodiscard]] static std::unique_ptr<ThemeOverride> Clone(const ThemeOverride* source);

    const ColorScheme* GetColorScheme() const { return m_colorScheme.get(); }
    const FormatScheme* GetFormatScheme() const { return m_formatScheme.get(); }
    const FontScheme* GetFontScheme() const { return m_fontScheme.get(); }
    // Take the new scheme and delete the old one.
    void SetColorScheme(std::unique_ptr<ColorScheme> scheme);
    void SetFormatScheme(std::unique_ptr<FormatScheme> scheme);
    void SetFontScheme(std::unique_ptr<FontScheme> scheme);

private:
    std::unique_ptr<ColorScheme> m_colorScheme;
    std::unique_ptr<FormatScheme> m_formatScheme;
    std::unique_ptr<FontScheme> m_fontScheme;
};

} // namespace Qel::Shape

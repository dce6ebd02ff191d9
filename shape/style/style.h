// Qel::Shape::Style: a form's references into its theme's style matrix, one
// each for the fill, the line, the effects and the font. Styles are interned
// (UniquePtr<Style>) and never changed once shared.
#pragma once

#include "shape/style/color.h"

#include <memory>

namespace Qel::Shape {

// A reference into the style matrix: the entry's index and the colour that
// takes the place of the placeholder colour (phClr) inside the entry.
//   fill:   0 and 1000 no fill, 1 to 999 fill style idx, above 1000
//           background fill style idx - 1000
//   line:   0 and 1000 no line, any other value line style idx
//   effect: effect style idx (0 finds none)
//   font:   0 none, 1 major font, 2 minor font
struct StyleRef
{
    int32_t idx = 0;
    Color color;

    [[nodiscard]] static std::unique_ptr<StyleRef> Create(int32_t idx, const Color& color);
    static std::unique_ptr<StyleRef> Clone(const StyleRef* ref);
};

// Font reference indexes.
enum FontRefIndex : int32_t
{
    kFontRefNone = 0,
    kFontRefMajor = 1,
    kFontRefMinor = 2,
};

// Fill and line indexes that mean none, and the offset of background fills.
constexpr int32_t kStyleRefNone = 0;
constexpr int32_t kStyleRefNoneAlt = 1000;
constexpr int32_t kBackgroundFillOffset = 1000;

// Equal when both are absent, the same object, or idx and colour are equal.
bool StyleRefsEqual(const StyleRef* a, const StyleRef* b);

class Style
{
public:
    // Takes the four references; any may be null.
    Style(std::unique_ptr<StyleRef> fill, std::unique_ptr<StyleRef> line, std::unique_ptr<StyleRef> effect,
          std::unique_ptr<StyleRef> font);
    // Every reference copied.
    Style(const Style& other);
    Style& operator=(const Style&) = delete;
    ~Style();

    [[nodiscard]] static std::unique_ptr<Style> Create(std::unique_ptr<StyleRef> fill,
                                                       std::unique_ptr<StyleRef> line,
                                                       std::unique_ptr<StyleRef> effect,
                                                       std::unique_ptr<StyleRef> font);

    const StyleRef* GetFillRef() const { return m_fill.get(); }
    const StyleRef* GetLineRef() const { return m_line.get(); }
    const StyleRef* GetEffectRef() const { return m_effect.get(); }
    const StyleRef* GetFontRef() const { return m_font.get(); }

    // The four references pairwise.
    bool operator==(const Style& other) const;
    bool operator!=(const Style& other) const { return !(*this == other); }
    // Fill, line, effect, font; an absent reference before a present one,
    // then by idx and colour; the first difference decides.
    bool operator<(const Style& other) const;

private:
    std::unique_ptr<StyleRef> m_fill;
    std::unique_ptr<StyleRef> m_line;
    std::unique_ptr<StyleRef> m_effect;
    std::unique_ptr<StyleRef> m_font;
};

} // namespace Qel::Shape

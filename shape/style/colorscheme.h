// Qel::Shape::ColorScheme: a theme's twelve colours (dk1 to folHlink) under
// their scheme colour indexes, with a name.
#pragma once

#include "foundation/string/qelstring.h"
#include "shape/style/color.h"

#include <map>
#include <memory>

namespace Qel::Shape {

class ColorScheme
{
public:
    using Map = std::map<int32_t, Color>;

    ColorScheme() = default;
    // The name shared, every colour copied with its own modifier list.
    ColorScheme(const ColorScheme& other) = default;
    ColorScheme& operator=(const ColorScheme&) = delete;
    ~ColorScheme();

    // An empty name and the built-in default colours (indexes 0 to 11).
    [[nodiscard]] static std::unique_ptr<ColorScheme> CreateDefault();
    // A heap copy; null for null.
    [[nodiscard]] static std::unique_ptr<ColorScheme> Clone(const ColorScheme* scheme);

    const CQelStringW& GetName() const { return m_name; }
    void SetName(const CQelStringW& name) { m_name = name; }
    const Map& GetColors() const { return m_colors; }

    bool Has(int32_t index) const { return m_colors.count(index) != 0; }
    // The colour under the index; std::out_of_range when the scheme lacks it.
    const Color& Get(int32_t index) const;
    // Inserts a copy of the colour, or assigns it to the present entry.
    void Set(int32_t index, const Color& color);
    // The colour under the index resolved without a colour context and with
    // output mode 0 (a scheme colour inside the scheme resolves to black).
    // Throws as Get does.
    void Resolve(int32_t index, Render::ResolvedColor& out) const;

    // Names unit by unit, then the maps entry by entry.
    bool operator==(const ColorScheme& other) const;
    bool operator!=(const ColorScheme& other) const { return !(*this == other); }

private:
    CQelStringW m_name;
    Map m_colors;
};

} // namespace Qel::Shape

// The format scheme of a theme, its style matrix: fill styles, background
// fill styles, line styles and effect styles, each list keyed by its style
// index from 1. The entries are interned values shared with the forms that
// use them.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "foundation/string/qelstring.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Qel::Shape {

class Brush;
class EffectStyle;
class Pen;

class FormatScheme
{
public:
    using BrushMap = std::map<int32_t, Memory::UniquePtr<Brush>>;
    using PenMap = std::map<int32_t, Memory::UniquePtr<Pen>>;
    using EffectStyleMap = std::map<int32_t, Memory::UniquePtr<EffectStyle>>;

    FormatScheme();
    // The name and every entry's index copied, every entry's value shared.
    FormatScheme(const FormatScheme& other);
    FormatScheme& operator=(const FormatScheme&) = delete;
    ~FormatScheme();

    // An empty name and four empty lists.
    [[nodiscard]] static std::unique_ptr<FormatScheme> Create();
    // A heap copy; null for null.
    [[nodiscard]] static std::unique_ptr<FormatScheme> Clone(const FormatScheme* scheme);

    const CQelStringW& GetName() const { return m_name; }
    void SetName(const CQelStringW& name) { m_name = name; }

    // Insert under idx or replace the entry there; an empty handle is ignored.
    void SetFillStyle(int32_t idx, const Memory::UniquePtr<Brush>& brush);
    void SetBackgroundFillStyle(int32_t idx, const Memory::UniquePtr<Brush>& brush);
    void SetLineStyle(int32_t idx, const Memory::UniquePtr<Pen>& pen);
    void SetEffectStyle(int32_t idx, const Memory::UniquePtr<EffectStyle>& effectStyle);

    // The entry under idx, or an empty handle.
    [[nodiscard]] Memory::UniquePtr<Brush> GetFillStyle(int32_t idx) const;
    Memory::UniquePtr<Brush> GetBackgroundFillStyle(int32_t idx) const;
    [[nodiscard]] Memory::UniquePtr<Pen> GetLineStyle(int32_t idx) const;
    Memory::UniquePtr<EffectStyle> GetEffectStyle(int32_t idx) const;

    const BrushMap& GetFillStyles() const { return m_fills; }
    const BrushMap& GetBackgroundFillStyles() const { return m_backgroundFills; }
    const PenMap& GetLineStyles() const { return m_lines; }
    const EffectStyleMap& GetEffectStyles() const { return m_effectStyles; }

    // Names, then each list: same size, equal keys and equal values.
    bool operator==(const FormatScheme& other) const;
    bool operator!=(const FormatScheme& other) const { return !(*this == other); }

private:
    CQelStringW m_name;
    BrushMap m_fills;
    BrushMap m_backgroundFills;
    PenMap m_lines;
    EffectStyleMap m_effectStyles;
};

// The built-in style matrix: three fill, background fill, line and effect
// styles each.
[[nodiscard]] std::unique_ptr<FormatScheme> CreateDefaultFormatScheme();

} // namespace Qel::Shape

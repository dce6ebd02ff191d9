// Qel::Shape::Theme: a presentation's colour, font and format schemes and
// object defaults, shared through SharePtr<Theme>. A theme without an entry
// of its own asks its parent, and a theme without a parent that is not
// standalone asks the shape engine's built-in default theme. The style-matrix
// lookups and the resolution of a form's style references work on a theme.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "foundation/string/qelstring.h"
#include "shape/core/keptmarkup.h"

#include <memory>

namespace Qel::Shape {

class Brush;
class ColorScheme;
class Effects;
class FontCollection;
class FontScheme;
class FormatScheme;
class ObjectDefaults;
class Pen;
class Scene3D;
class Sp3D;
struct StyleRef;

class Theme
{
public:
    // Shares the parent, copies the flag and the name and clones the four
    // members.
    Theme(const Theme& other);
    Theme& operator=(const Theme&) = delete;
    // Deletes object defaults, font, format and colour schemes, then the name,
    // then releases the parent.
    ~Theme();

    // No parent and an empty name. A standalone theme is filled with the
    // built-in colour, format and font schemes and object defaults; any other
    // starts with none.
    [[nodiscard]] static std::unique_ptr<Theme> CreateDefault(bool standalone);
    // The same, inheriting from the parent.
    [[nodiscard]] static std::unique_ptr<Theme> CreateWithParent(const Memory::SharePtr<Theme>& parent,
                                                                 bool standalone);
    // A copy; see the copy constructor.
    [[nodiscard]] static std::unique_ptr<Theme> Create(const Theme& theme);

    const Memory::SharePtr<Theme>& GetParent() const { return m_parent; }
    bool IsStandalone() const { return m_standalone; }
    const CQelStringW& GetName() const { return m_name; }
    void SetName(const CQelStringW& name) { m_name = name; }

    // Without inherit the theme's own member, even when null. With inherit the
    // own member, else the parent's answer (final, even when null), else null
    // for a standalone theme, else the engine default theme's answer (null
    // before the engine is initialised). Borrowed pointers.
    const ColorScheme* GetColorScheme(bool inherit) const;
    const FormatScheme* GetFormatScheme(bool inherit) const;
    const FontScheme* GetFontScheme(bool inherit) const;
    const ObjectDefaults* GetObjectDefaults(bool inherit) const;

    // Take the new member and delete the old one.
    void SetColorScheme(std::unique_ptr<ColorScheme> scheme);
    void SetFormatScheme(std::unique_ptr<FormatScheme> scheme);
    void SetFontScheme(std::unique_ptr<FontScheme> scheme);
    void SetObjectDefaults(std::unique_ptr<ObjectDefaults> defaults);

    // What the file gave that the theme does not hold (further colour
    // schemes, custom colours, extensions), written back with it.
    const KeptMarkupPtr& GetKeptMarkup() const { return m_kept; }
    void SetKeptMarkup(KeptMarkupPtr kept) { m_kept = std::move(kept); }

    // The same parent object (or none), flag, name (unit by unit) and equal
    // members (two nulls equal, null and present unequal).
    bool operator==(const Theme& other) const;
    bool operator!=(const Theme& other) const { return !(*this == other); }

private:
    Theme(const Memory::SharePtr<Theme>& parent, bool standalone);

    template <class T>
    const T* Inherited(const T* own, const T* (Theme::*getter)(bool) const) const;

    Memory::SharePtr<Theme> m_parent;
    bool m_standalone = false;
    CQelStringW m_name;
    std::unique_ptr<ColorScheme> m_colorScheme;
    std::unique_ptr<FormatScheme> m_formatScheme;
    std::unique_ptr<FontScheme> m_fontScheme;
    std::unique_ptr<ObjectDefaults> m_objectDefaults;
    KeptMarkupPtr m_kept;
};

// A new reference to the shape engine's default theme; empty until the engine
// is initialised. The engine holds the theme and installs the source this
// asks (shape/form/shapeengine.h) when it is made; without a source there is
// no default theme.
Memory::SharePtr<Theme> GetDefaultTheme();
using DefaultThemeSource = Memory::SharePtr<Theme> (*)();
// Replaces the source of the default theme (null: none).
void SetDefaultThemeSource(DefaultThemeSource source);
// The theme the shape engine installs as its default: standalone, filled with
// the built-in schemes and object defaults, inheriting from the parent.
[[nodiscard]] std::unique_ptr<Theme> CreateEngineDefaultTheme(const Memory::SharePtr<Theme>& parent);

// Style-matrix lookups through the theme's inherited format scheme; an empty
// handle when there is no theme, no format scheme or no entry under idx.
[[nodiscard]] Memory::UniquePtr<Brush> GetFillStyle(const Theme* theme, int32_t idx);
Memory::UniquePtr<Brush> GetBackgroundFillStyle(const Theme* theme, int32_t idx);
[[nodiscard]] Memory::UniquePtr<Pen> GetLineStyle(const Theme* theme, int32_t idx);
// The parts of the effect style under idx; empty as well when the style
// lacks that part.
[[nodiscard]] Memory::UniquePtr<Effects> GetEffectStyleEffects(const Theme* theme, int32_t idx);
Memory::UniquePtr<Scene3D> GetEffectStyleScene3D(const Theme* theme, int32_t idx);
[[nodiscard]] Memory::UniquePtr<Sp3D> GetEffectStyleSp3D(const Theme* theme, int32_t idx);

// A form's style references resolved through a theme: the matrix entry the
// reference names with every placeholder colour replaced by the reference's
// colour. A fill reference of 0 or 1000 gives an empty brush, a line
// reference of 0 or 1000 an invisible line (an empty-brush pen 1/36 inch
// wide); an index with no entry gives an empty handle.
[[nodiscard]] Memory::UniquePtr<Brush> ResolveStyleFill(const Theme* theme, const StyleRef& ref);
Memory::UniquePtr<Pen> ResolveStyleLine(const Theme* theme, const StyleRef& ref);
[[nodiscard]] Memory::UniquePtr<Effects> ResolveStyleEffects(const Theme* theme, const StyleRef& ref);
// The matrix entry a fill or line reference resolves from (the reference's
// colour not yet in it); empty for the indexes 0 and 1000 and as above.
[[nodiscard]] Memory::UniquePtr<Brush> StyleFillEntry(const Theme* theme, const StyleRef& ref);
Memory::UniquePtr<Pen> StyleLineEntry(const Theme* theme, const StyleRef& ref);
// The major (1) or minor (2) font collection of the theme's inherited font
// scheme; null for any other index or without a font scheme.
const FontCollection* ResolveStyleFont(const Theme* theme, const StyleRef& ref);

} // namespace Qel::Shape

/*
 * Finds a theme's schemes through inheritance and turns style references into brushes, pens,
 * effects and fonts. A getter asked to inherit hands itself to a shared helper, which repeats the
 * same getter on the parent or on the default theme. The matrix lookups start from the inherited
 * format scheme, and the Resolve functions clone the entry found with the reference's colour,
 * leaving the theme's entry as it was. The default theme comes from one global source, which has
 * to be installed before that last fallback can find anything.
 */
#include "shape/style/theme.h"

#include "shape/core/shapeenvironment.h"
#include "shape/style/brush.h"
#include "shape/style/colorscheme.h"
#include "shape/style/effectlist.h"
#include "shape/style/effectstyle.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/style.h"

namespace Qel::Shape {

using Memory::SharePtr;
using Memory::UniquePtr;

namespace {

// Two members that may be missing: equal when both are missing, the same
// object, or equal values.
template <class T>
bool MembersEqual(const T* a, const T* b)
{
    // Settles the cases with a null, so the dereference below runs only when both members exist.
    if (!a || !b) return !a && !b;
    return a == b || *a == *b;
}

} // namespace

Theme::Theme(const SharePtr<Theme>& parent, bool standalone) : m_parent(parent), m_standalone(standalone) {}

// The parent handle is copied rather than the parent, so the copy inherits from the same object
// and passes the parent test in operator==, which compares addresses.
Theme::Theme(const Theme& other)
    : m_parent(other.m_parent), m_standalone(other.m_standalone), m_name(other.m_name),
      m_colorScheme(ColorScheme::Clone(other.m_colorScheme.get())),
      m_formatScheme(FormatScheme::Clone(other.m_formatScheme.get())),
      m_fontScheme(FontScheme::Clone(other.m_fontScheme.get())),
      m_objectDefaults(ObjectDefaults::Clone(other.m_objectDefaults.get())), m_kept(other.m_kept)
{}

// The members are declared in the order parent, flag, name, schemes, so they
// go in the reverse order.
Theme::~Theme() = default;

std::unique_ptr<Theme> Theme::CreateDefault(bool standalone)
{
    return CreateWithParent(SharePtr<Theme>(), standalone);
}

std::unique_ptr<Theme> Theme::CreateWithParent(const SharePtr<Theme>& parent, bool standalone)
{
    // The constructor is private, which std::make_unique can't reach, hence the plain new.
    std::unique_ptr<Theme> theme(new Theme(parent, standalone));
    // Other themes keep their four members null, because a filled member would hide the parent's.
    // In a standalone theme with a parent, the built-in members win, and the parent is asked only
    // for one that has since been set to null.
    if (standalone) {
        theme->m_colorScheme = ColorScheme::CreateDefault();
        theme->m_formatScheme = CreateDefaultFormatScheme();
        theme->m_fontScheme = FontScheme::Create(nullptr, nullptr);
        theme->m_objectDefaults = CreateDefaultObjectDefaults();
    }
    return theme;
}

std::unique_ptr<Theme> Theme::Create(const Theme& theme)
{
    return std::make_unique<Theme>(theme);
}

// Passing the getter as a member pointer lets one function serve the four members. The call with
// true makes the next theme go through the same steps, so the search climbs until a theme has the
// member or the chain ends.
template <class T>
const T* Theme::Inherited(const T* own, const T* (Theme::*getter)(bool) const) const
{
    if (own) return own;
    // The parent's answer is returned even when null, so the standalone flag counts only at the
    // top of the chain. A non-standalone child of a standalone theme without a font scheme gets
    // null, not the default theme's fonts.
    if (const Theme* parent = m_parent.Get()) return (parent->*getter)(true);
    if (m_standalone) return nullptr;
    // The engine holds its default theme, so the borrowed answer outlives the
    // handle taken here.
    const SharePtr<Theme> fallback = GetDefaultTheme();
    // A default theme with neither a parent nor the standalone flag would otherwise ask itself
    // without end.
    if (!fallback.Get() || fallback.Get() == this) return nullptr;
    return (fallback.Get()->*getter)(true);
}

const ColorScheme* Theme::GetColorScheme(bool inherit) const
{
    // The pointer returned may belong to another theme further up, and it lasts only until that
    // owner replaces the scheme or is destroyed.
    return inherit ? Inherited(m_colorScheme.get(), &Theme::GetColorScheme) : m_colorScheme.get();
}

const FormatScheme* Theme::GetFormatScheme(bool inherit) const
{
    return inherit ? Inherited(m_formatScheme.get(), &Theme::GetFormatScheme) : m_formatScheme.get();
}

const FontScheme* Theme::GetFontScheme(bool inherit) const
{
    return inherit ? Inherited(m_fontScheme.get(), &Theme::GetFontScheme) : m_fontScheme.get();
}

const ObjectDefaults* Theme::GetObjectDefaults(bool inherit) const
{
    return inherit ? Inherited(m_objectDefaults.get(), &Theme::GetObjectDefaults) : m_objectDefaults.get();
}

void Theme::SetColorScheme(std::unique_ptr<ColorScheme> scheme)
{
    // Pointers borrowed earlier from the old scheme dangle after this, including those handed out
    // through themes that inherit from this one. Null is accepted and makes the inheriting getter
    // look further up again.
    m_colorScheme = std::move(scheme);
}

void Theme::SetFormatScheme(std::unique_ptr<FormatScheme> scheme)
{
    m_formatScheme = std::move(scheme);
}

void Theme::SetFontScheme(std::unique_ptr<FontScheme> scheme)
{
    m_fontScheme = std::move(scheme);
}

void Theme::SetObjectDefaults(std::unique_ptr<ObjectDefaults> defaults)
{
    m_objectDefaults = std::move(defaults);
}

bool Theme::operator==(const Theme& other) const
{
    // Parents are compared by address: two themes with equal but separate parent objects are
    // unequal. The kept markup takes no part.
    return m_parent.Get() == other.m_parent.Get() && m_standalone == other.m_standalone &&
           m_name == other.m_name && MembersEqual(m_colorScheme.get(), other.m_colorScheme.get()) &&
           MembersEqual(m_formatScheme.get(), other.m_formatScheme.get()) &&
           MembersEqual(m_fontScheme.get(), other.m_fontScheme.get()) &&
           MembersEqual(m_objectDefaults.get(), other.m_objectDefaults.get());
}

namespace {

// Asked anew at each GetDefaultTheme call, so a replaced source takes effect with the next lookup.
DefaultThemeSource g_defaultThemeSource = nullptr;

} // namespace

SharePtr<Theme> GetDefaultTheme()
{
    return g_defaultThemeSource ? g_defaultThemeSource() : SharePtr<Theme>();
}

void SetDefaultThemeSource(DefaultThemeSource source)
{
    g_defaultThemeSource = source;
}

std::unique_ptr<Theme> CreateEngineDefaultTheme(const SharePtr<Theme>& parent)
{
    // A standalone theme is filled with the built-in schemes, its format
    // scheme a fresh copy of the built-in matrix.
    return Theme::CreateWithParent(parent, true);
}

// ---- Style-matrix lookups ----

namespace {

// Asks with inheritance, so a theme without a format scheme of its own still finds entries in its
// parent's or the default theme's matrix.
const FormatScheme* MatrixOf(const Theme* theme)
{
    return theme ? theme->GetFormatScheme(true) : nullptr;
}

UniquePtr<EffectStyle> ThemeEffectStyleOf(const Theme* theme, int32_t idx)
{
    const FormatScheme* scheme = MatrixOf(theme);
    return scheme ? scheme->GetEffectStyle(idx) : UniquePtr<EffectStyle>();
}

} // namespace

UniquePtr<Brush> GetFillStyle(const Theme* theme, int32_t idx)
{
    const FormatScheme* scheme = MatrixOf(theme);
    return scheme ? scheme->GetFillStyle(idx) : UniquePtr<Brush>();
}

UniquePtr<Brush> GetBackgroundFillStyle(const Theme* theme, int32_t idx)
{
    const FormatScheme* scheme = MatrixOf(theme);
    return scheme ? scheme->GetBackgroundFillStyle(idx) : UniquePtr<Brush>();
}

UniquePtr<Pen> GetLineStyle(const Theme* theme, int32_t idx)
{
    const FormatScheme* scheme = MatrixOf(theme);
    return scheme ? scheme->GetLineStyle(idx) : UniquePtr<Pen>();
}

UniquePtr<Effects> GetEffectStyleEffects(const Theme* theme, int32_t idx)
{
    // An effect style bundles effects, scene and shape 3D, so the style is fetched first and the
    // wanted part taken from it.
    const UniquePtr<EffectStyle> style = ThemeEffectStyleOf(theme, idx);
    return style.Get() ? style->GetEffects() : UniquePtr<Effects>();
}

UniquePtr<Scene3D> GetEffectStyleScene3D(const Theme* theme, int32_t idx)
{
    const UniquePtr<EffectStyle> style = ThemeEffectStyleOf(theme, idx);
    return style.Get() ? style->GetScene3D() : UniquePtr<Scene3D>();
}

UniquePtr<Sp3D> GetEffectStyleSp3D(const Theme* theme, int32_t idx)
{
    const UniquePtr<EffectStyle> style = ThemeEffectStyleOf(theme, idx);
    return style.Get() ? style->GetSp3D() : UniquePtr<Sp3D>();
}

// ---- Style references ----

UniquePtr<Brush> StyleFillEntry(const Theme* theme, const StyleRef& ref)
{
    // Has to come before the offset test: 1000 isn't above the offset and would be looked up as
    // fill style 1000. Past this line, 3 means fill style 3 and 1003 means background fill 1003 -
    // 1000 = 3.
    if (ref.idx == kStyleRefNone || ref.idx == kStyleRefNoneAlt) return UniquePtr<Brush>();
    return ref.idx > kBackgroundFillOffset ? GetBackgroundFillStyle(theme, ref.idx - kBackgroundFillOffset)
                                           : GetFillStyle(theme, ref.idx);
}

UniquePtr<Pen> StyleLineEntry(const Theme* theme, const StyleRef& ref)
{
    // Lines have no background range, so 1002 is looked up as line style 1002 with nothing
    // subtracted.
    if (ref.idx == kStyleRefNone || ref.idx == kStyleRefNoneAlt) return UniquePtr<Pen>();
    return GetLineStyle(theme, ref.idx);
}

UniquePtr<Brush> ResolveStyleFill(const Theme* theme, const StyleRef& ref)
{
    // Repeats the test in StyleFillEntry because that returns an empty handle both for no fill and
    // for a missing entry. Here a caller can tell them apart: an EmptyBrush means no fill, an
    // empty handle means nothing was found.
    if (ref.idx == kStyleRefNone || ref.idx == kStyleRefNoneAlt)
        return UniquePtr<Brush>::Adopt(EmptyBrush::Create());
    const UniquePtr<Brush> entry = StyleFillEntry(theme, ref);
    if (!entry.Get()) return UniquePtr<Brush>();
    return UniquePtr<Brush>::Adopt(entry->CloneWithPlaceholderColor(ref.color));
}

UniquePtr<Pen> ResolveStyleLine(const Theme* theme, const StyleRef& ref)
{
    if (ref.idx == kStyleRefNone || ref.idx == kStyleRefNoneAlt) {
        std::unique_ptr<Pen> none = Pen::CreateDefault();
        if (!none) return UniquePtr<Pen>();
        none->SetBrush(UniquePtr<Brush>::Adopt(EmptyBrush::Create()));
        // With 72 units per inch this gives a width of 2. Brush and width are set while the pen is
        // still singly owned, before Adopt takes it.
        none->SetWidth(ShapeEnvironment::Instance()->unitsPerInch / 36);
        return UniquePtr<Pen>::Adopt(std::move(none));
    }
    const UniquePtr<Pen> entry = StyleLineEntry(theme, ref);
    if (!entry.Get()) return UniquePtr<Pen>();
    return UniquePtr<Pen>::Adopt(entry->CloneWithPlaceholderColor(ref.color));
}

UniquePtr<Effects> ResolveStyleEffects(const Theme* theme, const StyleRef& ref)
{
    // No index is singled out as none here; 0 goes to the matrix like the others and yields
    // nothing if no entry is found.
    const UniquePtr<Effects> entry = GetEffectStyleEffects(theme, ref.idx);
    if (!entry.Get()) return UniquePtr<Effects>();
    return UniquePtr<Effects>::Adopt(entry->CloneWithPlaceholderColor(ref.color));
}

const FontCollection* ResolveStyleFont(const Theme* theme, const StyleRef& ref)
{
    // The result is borrowed from the font scheme and must not outlive it. The reference's colour
    // isn't applied, so callers that want it read it from the reference.
    const FontScheme* scheme = theme ? theme->GetFontScheme(true) : nullptr;
    if (!scheme) return nullptr;
    switch (ref.idx) {
    case kFontRefMajor:
        return scheme->GetMajorFont();
    case kFontRefMinor:
        return scheme->GetMinorFont();
    default:
        return nullptr;
    }
}

} // namespace Qel::Shape

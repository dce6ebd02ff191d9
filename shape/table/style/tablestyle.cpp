/*
 * Builds, copies, compares and resolves the records that make up a table style. A style keeps its
 * parts in a property bag under part codes, and a part's cell style keeps its borders in a second
 * bag under border keys; lookups test for the entry first and answer an empty handle when it is
 * absent. Fills, borders and effects arrive as unique pointers and become shared handles, so a
 * copy clones the bag but goes on using the same records. The comparisons leave the kept markup
 * out.
 */
#include "shape/table/style/tablestyle.h"

#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/effectstyle.h"
#include "shape/style/pen.h"

namespace Qel::Shape::Table {

using Memory::SharePtr;
using Memory::UniquePtr;
using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyKey;

namespace {

// Less over two optionally present records: absent first.
template <class T>
bool OptionalLess(const T* a, const T* b)
{
    // True only when a is absent and b present; two absent records are a tie.
    if (!a || !b) return !a && b;
    return a != b && *a < *b;
}

template <class T>
bool OptionalEquals(const T* a, const T* b)
{
    if (a == b) return true;
    return a && b && *a == *b;
}

} // namespace

// ---- TableCellStyle ----

TableCellStyle::TableCellStyle() : m_borders(PropertyBag::CreateShared(false)) {}

// Cloning the bag keeps a border set on the copy out of the source. A source without a bag still
// yields an empty one, because the border methods dereference m_borders unchecked.
TableCellStyle::TableCellStyle(const TableCellStyle& other)
    : kept(other.kept), m_fill(other.m_fill),
      m_borders(other.m_borders.Get() ? other.m_borders->CloneShared() : PropertyBag::CreateShared(false))
{}

TableCellStyle::~TableCellStyle() = default;

void TableCellStyle::SetFill(std::unique_ptr<BrushInfo> fill)
{
    // Replaces the handle and not the record, so copies that share the old fill keep it.
    m_fill = BrushInfoPtr::Adopt(std::move(fill));
}

UniquePtr<Brush> TableCellStyle::ResolveFill(const Theme* theme) const
{
    return m_fill.Get() ? m_fill->Resolve(theme) : UniquePtr<Brush>();
}

bool TableCellStyle::HasBorder(LONG key) const
{
    return m_borders->Contains(PropertyKey(key));
}

PenInfoPtr TableCellStyle::GetBorder(LONG key) const
{
    const PropertyKey k(key);
    if (!m_borders->Contains(k)) return PenInfoPtr();
    return m_borders->GetValue<PenInfoPtr>(k);
}

UniquePtr<Pen> TableCellStyle::ResolveBorder(LONG key, const Theme* theme) const
{
    // HasBorder can be true while the pen comes back empty: the entry may hold an empty handle, or
    // a reference with no theme to resolve it.
    const PenInfoPtr border = GetBorder(key);
    return border.Get() ? border->Resolve(theme) : UniquePtr<Pen>();
}

void TableCellStyle::SetBorder(LONG key, std::unique_ptr<PenInfo> border)
{
    m_borders->SetValue<PenInfoPtr>(PropertyKey(key), PenInfoPtr::Adopt(std::move(border)),
                                    Property::PropertyStateExplicit);
}

bool TableCellStyle::operator==(const TableCellStyle& other) const
{
    return InfoEquals(m_fill, other.m_fill) && Property::PropertyBagPtrEquals(m_borders, other.m_borders);
}

bool TableCellStyle::operator<(const TableCellStyle& other) const
{
    if (InfoLess(m_fill, other.m_fill)) return true;
    // The borders decide only when neither fill sorts before the other.
    if (InfoLess(other.m_fill, m_fill)) return false;
    return Property::PropertyBagPtrLess(m_borders, other.m_borders);
}

// ---- TableTextStyle ----

void TableTextStyle::SetFontRef(std::unique_ptr<FontRef> ref)
{
    m_fontRef = UniquePtr<FontRef>::Adopt(std::move(ref));
}

void TableTextStyle::MergeMissing(const TableTextStyle& other)
{
    // The font set and the reference are tested as a pair. A style that has only a reference takes
    // no font set from the other, so the two never come from different styles in one merge.
    if (m_font.IsEmpty() && m_fontRef.IsEmpty()) {
        if (other.m_font.Get()) m_font = other.m_font;
        if (other.m_fontRef.Get()) m_fontRef = other.m_fontRef;
    }
    // Off counts as set: 1 merged with 2 stays 1, while 0 merged with 2 becomes 2. When several
    // styles are merged in turn, the earlier ones therefore win.
    if (m_bold == kOnOffUnset) m_bold = other.m_bold;
    if (m_italic == kOnOffUnset) m_italic = other.m_italic;
    if (m_color.IsEmpty()) m_color = other.m_color;
}

bool TableTextStyle::operator==(const TableTextStyle& other) const
{
    return UniquePtr<FontSet>::Equals(m_font, other.m_font.Get()) &&
           UniquePtr<FontRef>::Equals(m_fontRef, other.m_fontRef.Get()) && m_bold == other.m_bold &&
           m_italic == other.m_italic && UniquePtr<Color>::Equals(m_color, other.m_color.Get());
}

bool TableTextStyle::operator<(const TableTextStyle& other) const
{
    if (UniquePtr<FontSet>::Less(m_font, other.m_font)) return true;
    if (UniquePtr<FontSet>::Less(other.m_font, m_font)) return false;
    if (UniquePtr<FontRef>::Less(m_fontRef, other.m_fontRef)) return true;
    if (UniquePtr<FontRef>::Less(other.m_fontRef, m_fontRef)) return false;
    // The stored numbers give the order: unset (0), off (1), on (2). The colour is reached only
    // when fonts, bold and italic all tie.
    if (m_bold != other.m_bold) return m_bold < other.m_bold;
    if (m_italic != other.m_italic) return m_italic < other.m_italic;
    return UniquePtr<Color>::Less(m_color, other.m_color);
}

// ---- TableBackground ----

void TableBackground::SetFill(std::unique_ptr<BrushInfo> fill)
{
    m_fill = BrushInfoPtr::Adopt(std::move(fill));
}

UniquePtr<Brush> TableBackground::ResolveFill(const Theme* theme) const
{
    return m_fill.Get() ? m_fill->Resolve(theme) : UniquePtr<Brush>();
}

void TableBackground::SetEffect(std::unique_ptr<EffectInfo> effect)
{
    m_effect = EffectInfoPtr::Adopt(std::move(effect));
}

UniquePtr<Effects> TableBackground::ResolveEffects(const Theme* theme) const
{
    return m_effect.Get() ? m_effect->ResolveEffects(theme) : UniquePtr<Effects>();
}

bool TableBackground::operator==(const TableBackground& other) const
{
    return InfoEquals(m_fill, other.m_fill) && InfoEquals(m_effect, other.m_effect);
}

// ---- CellProperty ----

CellProperty::CellProperty(std::unique_ptr<TableCellStyle> cellStyle,
                           std::unique_ptr<TableTextStyle> textStyle)
    : m_cellStyle(std::move(cellStyle)), m_textStyle(std::move(textStyle))
{}

CellProperty::~CellProperty()
{
    // The text style goes before the cell style, the same order that implicit destruction, in
    // reverse of declaration, would follow.
    m_textStyle.reset();
    m_cellStyle.reset();
}

bool CellProperty::operator==(const CellProperty& other) const
{
    if (this == &other) return true;
    return OptionalEquals(m_cellStyle.get(), other.m_cellStyle.get()) &&
           OptionalEquals(m_textStyle.get(), other.m_textStyle.get());
}

bool CellProperty::operator<(const CellProperty& other) const
{
    if (this == &other) return false;
    if (OptionalLess(m_cellStyle.get(), other.m_cellStyle.get())) return true;
    // A part without a cell style sorts before one that has it, whatever their text styles; those
    // count only on a tie here.
    if (OptionalLess(other.m_cellStyle.get(), m_cellStyle.get())) return false;
    return OptionalLess(m_textStyle.get(), other.m_textStyle.get());
}

bool CellPropertyPtrEquals(const CellPropertyPtr& a, const CellPropertyPtr& b)
{
    return OptionalEquals(a.Get(), b.Get());
}

bool CellPropertyPtrLess(const CellPropertyPtr& a, const CellPropertyPtr& b)
{
    return OptionalLess(a.Get(), b.Get());
}

// ---- TableStyle ----

TableStyle::TableStyle(const CQelStringW& name) : m_name(name), m_parts(PropertyBag::CreateShared(false)) {}

// SetPart on the copy changes its own bag and leaves the source alone, although both point to the
// same parts until then. The source's bag is dereferenced untested, which relies on the
// constructors having made one. The background is a new object because each style owns its own.
TableStyle::TableStyle(const TableStyle& other)
    : kept(other.kept), m_name(other.m_name), m_parts(other.m_parts->CloneShared()),
      m_background(other.m_background ? std::make_unique<TableBackground>(*other.m_background) : nullptr)
{}

TableStyle::~TableStyle() = default;

std::unique_ptr<TableStyle> TableStyle::Create(const CQelStringW& name)
{
    return std::make_unique<TableStyle>(name);
}

CellPropertyPtr TableStyle::GetPart(LONG code) const
{
    const PropertyKey key(code);
    if (!m_parts->Contains(key)) return CellPropertyPtr();
    return m_parts->GetValue<CellPropertyPtr>(key);
}

void TableStyle::SetPart(LONG code, const CellPropertyPtr& part)
{
    // An empty handle is stored as an entry too, so GetPart answers alike for a part stored empty
    // and one never stored.
    m_parts->SetValue<CellPropertyPtr>(PropertyKey(code), part, Property::PropertyStateExplicit);
}

void TableStyle::SetBackground(std::unique_ptr<TableBackground> background)
{
    m_background = std::move(background);
}

bool TableStyle::operator==(const TableStyle& other) const
{
    if (this == &other) return true;
    // Two styles without a background tie on it; a background on one side only makes them differ.
    return m_name == other.m_name && Property::PropertyBagPtrEquals(m_parts, other.m_parts) &&
           OptionalEquals(m_background.get(), other.m_background.get());
}

} // namespace Qel::Shape::Table

/*
 * Copies, compares and orders a form's style references so that equal styles can be found and
 * shared. Both comparisons go through one helper per reference, and those helpers deal with absent
 * references, so the operators can pass raw pointers without testing them first.
 */
#include "shape/style/style.h"

namespace Qel::Shape {

namespace {

// -1, 0 or 1 in the interning order of references.
int CompareRefs(const StyleRef* a, const StyleRef* b)
{
    // Runs before the pointers are read. An absent a with a present b gives 0 - 1 = -1, so absent
    // sorts first, and two absent ones give 0.
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    if (a == b) return 0;
    if (a->idx != b->idx) return a->idx < b->idx ? -1 : 1;
    // Two less-than tests stand in for a three-way comparison; 0 means that neither colour sorts
    // before the other.
    if (a->color < b->color) return -1;
    if (b->color < a->color) return 1;
    return 0;
}

} // namespace

std::unique_ptr<StyleRef> StyleRef::Create(int32_t idx, const Color& color)
{
    auto ref = std::make_unique<StyleRef>();
    ref->idx = idx;
    ref->color = color;
    return ref;
}

std::unique_ptr<StyleRef> StyleRef::Clone(const StyleRef* ref)
{
    return ref ? std::make_unique<StyleRef>(*ref) : nullptr;
}

bool StyleRefsEqual(const StyleRef* a, const StyleRef* b)
{
    if (!a || !b) return !a && !b;
    return a == b || (a->idx == b->idx && a->color == b->color);
}

Style::Style(std::unique_ptr<StyleRef> fill, std::unique_ptr<StyleRef> line, std::unique_ptr<StyleRef> effect,
             std::unique_ptr<StyleRef> font)
    : m_fill(std::move(fill)), m_line(std::move(line)), m_effect(std::move(effect)), m_font(std::move(font))
{}

Style::Style(const Style& other)
    : m_fill(StyleRef::Clone(other.m_fill.get())), m_line(StyleRef::Clone(other.m_line.get())),
      m_effect(StyleRef::Clone(other.m_effect.get())), m_font(StyleRef::Clone(other.m_font.get()))
{}

Style::~Style() = default;

std::unique_ptr<Style> Style::Create(std::unique_ptr<StyleRef> fill, std::unique_ptr<StyleRef> line,
                                     std::unique_ptr<StyleRef> effect, std::unique_ptr<StyleRef> font)
{
    return std::make_unique<Style>(std::move(fill), std::move(line), std::move(effect), std::move(font));
}

bool Style::operator==(const Style& other) const
{
    return StyleRefsEqual(m_fill.get(), other.m_fill.get()) &&
           StyleRefsEqual(m_line.get(), other.m_line.get()) &&
           StyleRefsEqual(m_effect.get(), other.m_effect.get()) &&
           StyleRefsEqual(m_font.get(), other.m_font.get());
}

bool Style::operator<(const Style& other) const
{
    // A nonzero result settles the order and 0 falls through to the next reference. With fill idx
    // 2 against 3, c is -1 and the answer is true whatever the lines hold.
    if (int c = CompareRefs(m_fill.get(), other.m_fill.get())) return c < 0;
    if (int c = CompareRefs(m_line.get(), other.m_line.get())) return c < 0;
    if (int c = CompareRefs(m_effect.get(), other.m_effect.get())) return c < 0;
    return CompareRefs(m_font.get(), other.m_font.get()) < 0;
}

} // namespace Qel::Shape

/*
 * Keeps a gradient's stops in insertion order and copies, edits and compares them. A copied list
 * gets stop objects of its own, so the colour edits can change stops in place through MutableStop
 * without reaching another list. A slot can hold an empty handle: copying keeps it, the edits skip
 * it, and the comparisons treat it as a value of its own.
 */
#include "shape/style/gradientstops.h"

#include "shape/core/colorbytes.h"

#include <new>

namespace Qel::Shape {

std::unique_ptr<GradientStop> GradientStop::Create(const Color& color, float position)
{
    std::unique_ptr<GradientStop> stop(new (std::nothrow) GradientStop());
    if (!stop) return nullptr;
    stop->color = color;
    stop->position = Render::Clamp01(position);
    return stop;
}

GradientStops::GradientStops()
{
    m_stops.reserve(20);
}

GradientStops::GradientStops(const GradientStops& other)
{
    // The capacity is at least 20 and covers the whole source, so the loop does not reallocate: 3
    // stops reserve 20, 25 stops reserve 25.
    m_stops.reserve(other.m_stops.size() < 20 ? 20 : other.m_stops.size());
    for (const StopPtr& stop : other.m_stops) {
        // An empty handle keeps its slot, so that indexes and counts match the source.
        if (stop.IsEmpty()) {
            m_stops.emplace_back();
            continue;
        }
        m_stops.push_back(StopPtr::Adopt(std::make_unique<GradientStop>(*stop)));
    }
}

GradientStops& GradientStops::operator=(const GradientStops& other)
{
    if (this != &other) {
        // The copy is made first, so an exception while copying leaves this list as it was; after
        // the swap the local takes the old stops with it.
        GradientStops copy(other);
        m_stops.swap(copy.m_stops);
    }
    return *this;
}

GradientStops::~GradientStops() = default;

std::unique_ptr<GradientStops> GradientStops::Create()
{
    return std::unique_ptr<GradientStops>(new (std::nothrow) GradientStops());
}

void GradientStops::Add(std::unique_ptr<GradientStop> stop)
{
    if (!stop) return;
    StopPtr handle = StopPtr::Adopt(std::move(stop));
    if (!handle.IsEmpty()) m_stops.push_back(std::move(handle));
}

void GradientStops::Insert(size_t index, const Color& color, float position)
{
    StopPtr handle = StopPtr::Adopt(GradientStop::Create(color, position));
    if (handle.IsEmpty()) return;
    if (index < m_stops.size())
        m_stops.insert(m_stops.begin() + static_cast<std::ptrdiff_t>(index), std::move(handle));
    else
        m_stops.push_back(std::move(handle));
}

const GradientStop* GradientStops::GetStop(size_t index) const
{
    return index < m_stops.size() ? m_stops[index].Get() : nullptr;
}

// Unlike GetStop this does no bounds check, so the index must be below the count. The result is
// null for an empty handle.
GradientStop* GradientStops::MutableStop(size_t index)
{
    // Copies of a list copy its stops, so every stop has this list as its only holder.
    return m_stops[index].Get();
}

void GradientStops::ReplacePlaceholder(const Color& color)
{
    for (size_t i = 0; i < m_stops.size(); ++i)
        if (GradientStop* stop = MutableStop(i)) stop->color.ReplacePlaceholder(color);
}

void GradientStops::ResolveToRgb(const ColorContext* context)
{
    for (size_t i = 0; i < m_stops.size(); ++i)
        if (GradientStop* stop = MutableStop(i)) stop->color.ResolveToRgb(context);
}

bool GradientStops::operator==(const GradientStops& other) const
{
    if (m_stops.size() != other.m_stops.size()) return false;
    for (size_t i = 0; i < m_stops.size(); ++i) {
        const GradientStop* a = m_stops[i].Get();
        const GradientStop* b = other.m_stops[i].Get();
        // True for the same stop and for two empty handles, so below this line at most one side is
        // null.
        if (a == b) continue;
        if (!a || !b) return false;
        if (a->color != b->color || a->position != b->position) return false;
    }
    return true;
}

bool GradientStops::operator<(const GradientStops& other) const
{
    const size_t n = m_stops.size() < other.m_stops.size() ? m_stops.size() : other.m_stops.size();
    for (size_t i = 0; i < n; ++i) {
        const GradientStop* a = m_stops[i].Get();
        const GradientStop* b = other.m_stops[i].Get();
        if (a == b) continue;
        if (!a || !b) return !a;
        if (a->color < b->color) return true;
        if (b->color < a->color) return false;
        if (a->position < b->position) return true;
        if (b->position < a->position) return false;
    }
    // All shared slots tie, so the count decides: two stops come before the same two followed by a
    // third.
    return m_stops.size() < other.m_stops.size();
}

} // namespace Qel::Shape

/*
 * Compares, assigns and tears down geometry records whose parts are shared references. The
 * comparison helpers test for the same object first and walk the values only when the objects
 * differ, so a record and its unchanged copy compare without visiting paths or sites. Assignment
 * copies the references, not the objects behind them, so a change made through one record shows in
 * the others that share the part.
 */
#include "shape/render/shapegeometry.h"

#include "shape/core/transformgeometry.h"

#include <cmath>
#include <utility>

namespace Qel::Shape {

namespace {

// Two empty references count as equal because both pointers are null; one empty reference never
// equals a filled one.
template <class T>
bool SameOrEqual(const Memory::SharePtr<T>& a, const Memory::SharePtr<T>& b)
{
    const T* x = a.Get();
    const T* y = b.Get();
    if (x == y) return true;
    if (!x || !y) return false;
    return *x == *y;
}

bool SameOrEqualPaths(const Memory::SharePtr<PathList>& a, const Memory::SharePtr<PathList>& b)
{
    const PathList* x = a.Get();
    const PathList* y = b.Get();
    if (x == y) return true;
    // Equal lengths are settled before the loop, which indexes both lists with one counter. The
    // order counts: the same paths in another order are unequal.
    if (!x || !y || x->paths.size() != y->paths.size()) return false;
    for (size_t i = 0; i < x->paths.size(); ++i) {
        const PathCommandList* p = x->paths[i].Get();
        const PathCommandList* q = y->paths[i].Get();
        if (p == q) continue;
        // The command counts are compared last here, which keeps the index into q's commands in
        // range below.
        if (!p || !q || p->fillMode != q->fillMode || p->stroke != q->stroke ||
            p->extrusionOk != q->extrusionOk || p->width != q->width || p->height != q->height ||
            p->commands.size() != q->commands.size())
            return false;
        for (size_t k = 0; k < p->commands.size(); ++k) {
            const PathCommand* c = p->commands[k].Get();
            const PathCommand* d = q->commands[k].Get();
            if (c == d) continue;
            if (!c || !d || *c != *d) return false;
        }
    }
    return true;
}

bool ShapeGeometrySameOrEqualSites(const Memory::SharePtr<ConnectionSiteList>& a,
                                   const Memory::SharePtr<ConnectionSiteList>& b)
{
    const ConnectionSiteList* x = a.Get();
    const ConnectionSiteList* y = b.Get();
    if (x == y) return true;
    if (!x || !y || x->sites.size() != y->sites.size()) return false;
    for (size_t i = 0; i < x->sites.size(); ++i) {
        const ConnectionSite* s = x->sites[i].Get();
        const ConnectionSite* t = y->sites[i].Get();
        if (s == t) continue;
        // Angles must match exactly, while positions are left to Differs.
        if (!s || !t || s->angle != t->angle || s->position.Differs(t->position)) return false;
    }
    return true;
}

} // namespace

GuideRect::GuideRect()
    : left(Variable::FromName(CQelStringW(u"l"))), top(Variable::FromName(CQelStringW(u"t"))),
      right(Variable::FromName(CQelStringW(u"r"))), bottom(Variable::FromName(CQelStringW(u"b")))
{}

std::unique_ptr<GuideRect> GuideRect::Create()
{
    return std::make_unique<GuideRect>();
}

bool GuideRect::operator==(const GuideRect& other) const
{
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

// Leaves textRect empty, whereas the constructor taking paths fills it, so records built the two
// ways compare unequal even when the rest matches.
ShapeGeometry::ShapeGeometry() = default;

ShapeGeometry::ShapeGeometry(std::unique_ptr<PathList> paths)
    : pathList(Memory::SharePtr<PathList>::Adopt(std::move(paths))),
      textRect(Memory::SharePtr<GuideRect>::Adopt(std::make_unique<GuideRect>()))
{}

ShapeGeometry& ShapeGeometry::operator=(const ShapeGeometry& other)
{
    // The copy holds the new parts before the old ones are let go, so assigning a record to itself
    // is harmless. The old references leave with the copy at the end.
    ShapeGeometry copy(other);
    Swap(copy);
    return *this;
}

ShapeGeometry::~ShapeGeometry()
{
    textRect.Release();
    adjustHandles.Release();
    pathList.Release();
    connectionSites.Release();
    guideValues.Release();
}

bool ShapeGeometry::operator==(const ShapeGeometry& other) const
{
    // The integer comes first because the chain stops at the first difference, which spares the
    // walk through lists when the preset types differ.
    return presetType == other.presetType && SameOrEqual(guideValues, other.guideValues) &&
           ShapeGeometrySameOrEqualSites(connectionSites, other.connectionSites) &&
           SameOrEqualPaths(pathList, other.pathList) && SameOrEqual(adjustHandles, other.adjustHandles) &&
           SameOrEqual(textRect, other.textRect);
}

void ShapeGeometry::Swap(ShapeGeometry& other)
{
    if (this == &other) return;
    std::swap(presetType, other.presetType);
    std::swap(guideValues, other.guideValues);
    std::swap(connectionSites, other.connectionSites);
    std::swap(pathList, other.pathList);
    std::swap(adjustHandles, other.adjustHandles);
    std::swap(textRect, other.textRect);
}

} // namespace Qel::Shape

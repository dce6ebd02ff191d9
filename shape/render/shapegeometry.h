// The geometry of a form: its preset type, guide values, connection sites,
// paths, adjust handles and text rectangle. Every member but the preset type
// is a shared reference that may be empty; copying a record shares them.
#pragma once

#include "shape/render/adjust.h"
#include "shape/render/guide.h"
#include "shape/render/pathmodel.h"

#include <memory>

namespace Qel::Shape {

// The text rectangle of a geometry: four coordinates, by default the guides
// "l", "t", "r" and "b".
class GuideRect
{
public:
    GuideRect();
    GuideRect(const Variable& l, const Variable& t, const Variable& r, const Variable& b)
        : left(l), top(t), right(r), bottom(b)
    {}
    // The whole shape ("l", "t", "r", "b") through an owning pointer.
    [[nodiscard]] static std::unique_ptr<GuideRect> Create();
    bool operator==(const GuideRect& other) const;

    Variable left;
    Variable top;
    Variable right;
    Variable bottom;
};

class ShapeGeometry
{
public:
    ShapeGeometry();
    // Preset type 0, the path list and a default text rectangle.
    explicit ShapeGeometry(std::unique_ptr<PathList> paths);
    ShapeGeometry(const ShapeGeometry& other) = default;
    ShapeGeometry& operator=(const ShapeGeometry& other);
    ~ShapeGeometry();

    // Equal preset types and, member by member, both empty, the same object or
    // equal values.
    bool operator==(const ShapeGeometry& other) const;
    bool operator!=(const ShapeGeometry& other) const { return !(*this == other); }
    void Swap(ShapeGeometry& other);

    int32_t presetType = 0;
    Memory::SharePtr<GuideValueTable> guideValues;
    Memory::SharePtr<ConnectionSiteList> connectionSites;
    Memory::SharePtr<PathList> pathList;
    Memory::SharePtr<AdjustList> adjustHandles;
    Memory::SharePtr<GuideRect> textRect;
};

} // namespace Qel::Shape

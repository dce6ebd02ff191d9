// Adjust handles (DrawingML ahXY and ahPolar) and connection sites (cxn).
// A handle ties a point of the shape to one or two adjust values with bounds;
// dragging it solves new adjust values that bring its position to the
// pointer. Evaluation failures of the guides (GuideError, and std::out_of_range
// for guides outside their table) pass to the caller.
#pragma once

#include "foundation/property/propertybag.h"
#include "shape/render/guide.h"
#include "shape/render/pathmodel.h"

#include <memory>
#include <vector>

namespace Qel::Shape {

// The keys of a handle's bag: the guides its coordinates drive and their bounds.
enum AdjustKey : LONG
{
    AdjustKeyRefX = 0, // gdRefX, or gdRefAng of a polar handle
    AdjustKeyRefY = 1, // gdRefY, or gdRefR
    AdjustKeyMinX = 2, // minX, or minAng
    AdjustKeyMaxX = 3, // maxX, or maxAng
    AdjustKeyMinY = 4, // minY, or minR
    AdjustKeyMaxY = 5, // maxY, or maxR
};

enum AdjustKind : int
{
    AdjustKindXY = 0,
    AdjustKindPolar = 1,
};

class Adjust
{
public:
    virtual ~Adjust();
    virtual bool Equals(const Adjust& other) const;
    bool NotEquals(const Adjust& other) const { return !Equals(other); }
    [[nodiscard]] virtual std::unique_ptr<Adjust> Clone() const = 0;
    virtual int GetKind() const = 0;
    // The handle's point in document units.
    virtual PointF GetPosition(GuideValueTable& table) const;
    // Solves the adjust values of the table for the dragged point (document
    // units) and resets the table's evaluation states.
    virtual void MoveHandle(GuideValueTable& table, PointF dragged) = 0;

    GuidePoint CopyPosition() const { return position; }
    // The bag holds the key, whatever its state.
    bool HasKey(LONG key) const;
    // The key's state is 1 or 5.
    bool HasValue(LONG key) const;
    // A missing key throws std::out_of_range("GetValue"), an entry without a
    // property std::bad_cast.
    GuideHolder GetGuideRef(LONG key) const;
    Variable GetBound(LONG key) const;
    void SetGuideRef(LONG key, const CQelStringW& name);
    void SetBound(LONG key, const Variable& bound);

    const Property::PropertyBagPtr& GetProperties() const { return properties; }

protected:
    explicit Adjust(const GuidePoint& pos);
    Adjust(const Adjust& other);

    // The adjust value a reference key names, or null (built-in or unknown).
    Guide* ResolveRef(GuideValueTable& table, LONG key) const;
    // [lower, upper] of a coordinate from its bound keys.
    void Bounds(GuideValueTable& table, LONG lowerKey, LONG upperKey, float& lower, float& upper) const;

    Property::PropertyBagPtr properties;
    GuidePoint position;
};

class XYAdjust final : public Adjust
{
public:
    explicit XYAdjust(const GuidePoint& pos) : Adjust(pos) {}
    XYAdjust(const XYAdjust& other) = default;
    [[nodiscard]] static std::unique_ptr<XYAdjust> Create(const GuidePoint& pos);
    std::unique_ptr<Adjust> Clone() const override;
    int GetKind() const override { return AdjustKindXY; }
    void MoveHandle(GuideValueTable& table, PointF dragged) override;
};

class PolarAdjust final : public Adjust
{
public:
    explicit PolarAdjust(const GuidePoint& pos) : Adjust(pos) {}
    PolarAdjust(const PolarAdjust& other) = default;
    [[nodiscard]] static std::unique_ptr<PolarAdjust> Create(const GuidePoint& pos);
    std::unique_ptr<Adjust> Clone() const override;
    int GetKind() const override { return AdjustKindPolar; }
    void MoveHandle(GuideValueTable& table, PointF dragged) override;
};

using AdjustPtr = Memory::SharePtr<Adjust>;

class AdjustList
{
public:
    AdjustList() { handles.reserve(20); }
    [[nodiscard]] static std::unique_ptr<AdjustList> Create();
    // Throws std::out_of_range("GetAt") outside the list.
    Adjust& GetAt(size_t index) const;
    size_t GetCount() const { return handles.size(); }
    bool operator==(const AdjustList& other) const;

    std::vector<AdjustPtr> handles;
};

class ConnectionSite
{
public:
    ConnectionSite(const GuidePoint& pos, const Variable& ang) : angle(ang), position(pos) {}
    [[nodiscard]] static std::unique_ptr<ConnectionSite> Create(const GuidePoint& pos, const Variable& ang);

    PointF GetPosition(GuideValueTable* table) const { return position.Evaluate(table); }
    // The direction a connector leaves in, degrees in [0, 360].
    float GetAngle(GuideValueTable* table) const;

    Variable angle; // 60000ths of a degree
    GuidePoint position;
};

using ConnectionSitePtr = Memory::SharePtr<ConnectionSite>;

class ConnectionSiteList
{
public:
    ConnectionSiteList() { sites.reserve(20); }
    ConnectionSiteList(const ConnectionSiteList& other); // deep
    ConnectionSiteList& operator=(const ConnectionSiteList& other);
    [[nodiscard]] static std::unique_ptr<ConnectionSiteList> Create();
    // Throws std::out_of_range("GetAt") outside the list.
    ConnectionSite& GetAt(size_t index) const;
    size_t GetCount() const { return sites.size(); }

    std::vector<ConnectionSitePtr> sites;
};

// The handle tolerances: half a pixel at 96 per inch, in EMU (4762.5), and
// the value tolerance (10 at 914400 units per inch).
float HandlePositionTolerance();
float HandleValueTolerance();

} // namespace Qel::Shape

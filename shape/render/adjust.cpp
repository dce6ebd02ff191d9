/*
 * Moves adjust handles by solving guide formulas and evaluates the positions and angles of handles
 * and connection sites. A handle's property bag names the adjust guides it drives and their
 * limits; a drag is turned into a target value, and SolveAdjustValue is called on the named guide
 * to reach it. The value table is shared by these steps, so its states are reset between solving
 * and later evaluation. Copied handles clone their bag, and copied site lists clone their sites.
 */
#include "shape/render/adjust.h"

#include "shape/core/degree.h"
#include "shape/core/emu.h"
#include "shape/core/shapeenvironment.h"
#include "shape/core/transformgeometry.h"

#include <cmath>
#include <stdexcept>

namespace Qel::Shape {

namespace {

using Property::PropertyBag;

// The offset from a to b, taken as a distance and direction and back.
PointF DragOffset(PointF from, PointF to)
{
    return PolarOffset(DistanceAndAngle(from, to));
}

} // namespace

// The units per inch cancel out apart from rounding, which leaves half of 1/96 inch, that is 1/192
// inch, in EMU. The casts round each step to float.
float HandlePositionTolerance()
{
    const float r = ShapeEnvironment::Instance()->unitsPerInch;
    return static_cast<float>(static_cast<float>(static_cast<float>(static_cast<float>(r / 96) * 0.5f) / r) *
                              kEmuPerInch);
}

// Ten document units in EMU; at 100 units per inch that is a tenth of an inch.
float HandleValueTolerance()
{
    const float r = ShapeEnvironment::Instance()->unitsPerInch;
    return static_cast<float>(static_cast<float>(10 / r) * kEmuPerInch);
}

// ---- Adjust ----

Adjust::Adjust(const GuidePoint& pos) : properties(PropertyBag::CreateShared(false)), position(pos) {}

// The bag is cloned, so a change to the copy's references or limits does not reach the source. A
// source without a bag gives the copy a new one.
Adjust::Adjust(const Adjust& other)
    : properties(other.properties.Get() ? other.properties->CloneShared() : PropertyBag::CreateShared(false)),
      position(other.position)
{}

Adjust::~Adjust() = default;

bool Adjust::Equals(const Adjust& other) const
{
    // The dynamic types must match too: an XYAdjust and a PolarAdjust differ even with the same
    // bag and position.
    return typeid(*this) == typeid(other) && Property::PropertyBagPtrEquals(properties, other.properties) &&
           !position.Differs(other.position);
}

PointF Adjust::GetPosition(GuideValueTable& table) const
{
    return position.Evaluate(&table);
}

bool Adjust::HasKey(LONG key) const
{
    return properties.Get() && properties->Contains(key);
}

// Stricter than HasKey: a key that is present in a state other than explicit or attached has no
// value here.
bool Adjust::HasValue(LONG key) const
{
    if (!HasKey(key)) return false;
    const LONG state = properties->GetState(key);
    return state == Property::PropertyStateExplicit || state == Property::PropertyStateAttached;
}

GuideHolder Adjust::GetGuideRef(LONG key) const
{
    if (!properties.Get()) throw std::out_of_range("GetValue");
    return properties->GetValue<GuideHolder>(key);
}

Variable Adjust::GetBound(LONG key) const
{
    if (!properties.Get()) throw std::out_of_range("GetValue");
    return properties->GetValue<Variable>(key);
}

void Adjust::SetGuideRef(LONG key, const CQelStringW& name)
{
    properties->SetValue<GuideHolder>(key, GuideHolder(name), Property::PropertyStateExplicit);
}

void Adjust::SetBound(LONG key, const Variable& bound)
{
    properties->SetValue<Variable>(key, bound, Property::PropertyStateExplicit);
}

// Needs a bag that holds the key; both MoveHandle methods make sure of that by testing HasKey
// first.
Guide* Adjust::ResolveRef(GuideValueTable& table, LONG key) const
{
    // The stored reference keeps the index it finds.
    GuideHolder& ref = properties->GetValue<GuideHolder>(key);
    return ref.Resolve(table, table.LastIndex());
}

// A single limit is returned as both ends and no limit as 0 and 0. With only an upper limit of
// 50000, both results are 50000.
void Adjust::Bounds(GuideValueTable& table, LONG lowerKey, LONG upperKey, float& lower, float& upper) const
{
    const int start = table.LastIndex();
    const bool hasLower = HasKey(lowerKey);
    const bool hasUpper = HasKey(upperKey);
    const float lo = hasLower ? properties->GetValue<Variable>(lowerKey).Evaluate(&table, start) : 0.0f;
    const float hi = hasUpper ? properties->GetValue<Variable>(upperKey).Evaluate(&table, start) : 0.0f;
    if (hasLower && hasUpper) {
        lower = lo;
        upper = hi;
    } else if (hasLower) {
        lower = upper = lo;
    } else if (hasUpper) {
        lower = upper = hi;
    } else {
        lower = upper = 0.0f;
    }
}

// ---- XYAdjust ----

std::unique_ptr<XYAdjust> XYAdjust::Create(const GuidePoint& pos)
{
    return std::make_unique<XYAdjust>(pos);
}

std::unique_ptr<Adjust> XYAdjust::Clone() const
{
    return std::make_unique<XYAdjust>(*this);
}

// The handle's position is taken once, before either axis is solved, so solving x does not shift
// the target for y.
void XYAdjust::MoveHandle(GuideValueTable& table, PointF dragged)
{
    const PointF current = GetPosition(table);
    const PointF offset = DragOffset(current, dragged);
    const float d = HandlePositionTolerance();
    const float e = HandleValueTolerance();
    const int last = table.LastIndex();

    struct Part
    {
        LONG refKey, lowerKey, upperKey;
        const Variable& coordinate;
        float target;
    } parts[] = {
        {AdjustKeyRefX, AdjustKeyMinX, AdjustKeyMaxX, position.x, current.x + offset.x},
        {AdjustKeyRefY, AdjustKeyMinY, AdjustKeyMaxY, position.y, current.y + offset.y},
    };
    for (const Part& part : parts) {
        // An axis is left alone when it names no adjust guide or when its coordinate is a
        // constant, which no guide could move.
        if (!HasKey(part.refKey) || !part.coordinate.HasGuide()) continue;
        Guide* adjust = ResolveRef(table, part.refKey);
        Guide* target = part.coordinate.Resolve(&table, last);
        // A reference that names no adjust value ends the move here.
        if (!adjust || !target) return;
        float lower, upper;
        Bounds(table, part.lowerKey, part.upperKey, lower, upper);
        // The target is converted because the guides compute in EMU while the drag is in document
        // units.
        adjust->SolveAdjustValue(table, *target, DocumentUnitsToEmu(part.target), lower, upper, d, e);
    }
    table.ResetStates();
}

// ---- PolarAdjust ----

std::unique_ptr<PolarAdjust> PolarAdjust::Create(const GuidePoint& pos)
{
    return std::make_unique<PolarAdjust>(pos);
}

std::unique_ptr<Adjust> PolarAdjust::Clone() const
{
    return std::make_unique<PolarAdjust>(*this);
}

// Solves the angle first and the radius second, each only when its reference key is present. The
// radius is fitted to the position that the new angle produces.
void PolarAdjust::MoveHandle(GuideValueTable& table, PointF dragged)
{
    const int last = table.LastIndex();
    const bool hasAngle = HasKey(AdjustKeyRefX);
    if (hasAngle) {
        Guide* angleGuide = ResolveRef(table, AdjustKeyRefX);
        if (!angleGuide) return;
        const PointF centre{table.width * 0.5f, table.height * 0.5f};
        const float newAngle = DistanceAndAngle(centre, dragged).angle;
        const float currentAngle = DistanceAndAngle(centre, GetPosition(table)).angle;
        // The drag is applied as a change of angle and not as the new angle itself, so the guide's
        // value need not equal the angle at which the handle is drawn.
        const Qel::Util::Degree delta(newAngle - currentAngle);
        const float currentValue = angleGuide->Evaluate(table);
        // The guide holds 60000 units per degree. A value of 2700000 is 45; a drag from 50 to 60
        // degrees adds 10, and 55 is stored as 3300000.
        float angle =
            Qel::Util::Degree(Qel::Util::Degree(currentValue / 60000).Value() + delta.Value()).Value();
        float lower, upper;
        Bounds(table, AdjustKeyMinX, AdjustKeyMaxX, lower, upper);
        // A range that starts below 0 gets the angle one turn lower, so 270 becomes -90.
        if (lower < 0) angle -= 360;
        // The guide is its own target here, so the wanted value is known exactly and both
        // tolerances are 0.
        angleGuide->SolveAdjustValue(table, *angleGuide, angle * 60000, lower, upper, 0, 0);
    }

    if (!HasKey(AdjustKeyRefY)) {
        table.ResetStates();
        return;
    }
    // The position was evaluated with the old angle above; it has to be worked out anew before the
    // radius is solved.
    if (hasAngle) table.ResetStates();
    Guide* radius = ResolveRef(table, AdjustKeyRefY);
    if (!radius) return;
    const PointF current = GetPosition(table);
    const PointF offset = DragOffset(current, dragged);
    Guide* xGuide = position.x.Resolve(&table, last);
    Guide* yGuide = position.y.Resolve(&table, last);
    const bool useX = xGuide && xGuide->DependsOn(radius, table);
    const bool useY = yGuide && yGuide->DependsOn(radius, table);
    Guide* target = nullptr;
    float targetValue = 0;
    // Only a coordinate that depends on the radius can serve as target. If both do, the larger
    // part of the drag decides: an offset of (3, -8) solves for y. If neither does, the radius
    // stays as it is.
    if (useX && (!useY || std::fabs(offset.x) >= std::fabs(offset.y))) {
        target = xGuide;
        targetValue = current.x + offset.x;
    } else if (useY) {
        target = yGuide;
        targetValue = current.y + offset.y;
    }
    if (target) {
        float lower, upper;
        Bounds(table, AdjustKeyMinY, AdjustKeyMaxY, lower, upper);
        radius->SolveAdjustValue(table, *target, DocumentUnitsToEmu(targetValue), lower, upper,
                                 HandlePositionTolerance(), HandleValueTolerance());
    }
    table.ResetStates();
}

// ---- AdjustList ----

std::unique_ptr<AdjustList> AdjustList::Create()
{
    return std::make_unique<AdjustList>();
}

Adjust& AdjustList::GetAt(size_t index) const
{
    // An empty slot is treated like an index past the end.
    if (index >= handles.size() || !handles[index].Get()) throw std::out_of_range("GetAt");
    return *handles[index];
}

bool AdjustList::operator==(const AdjustList& other) const
{
    if (handles.size() != other.handles.size()) return false;
    for (size_t i = 0; i < handles.size(); ++i) {
        const Adjust* a = handles[i].Get();
        const Adjust* b = other.handles[i].Get();
        // Covers a shared handle as well as two empty slots; an empty slot against a filled one
        // makes the lists differ.
        if (a == b) continue;
        if (!a || !b || !a->Equals(*b)) return false;
    }
    return true;
}

// ---- Connection sites ----

std::unique_ptr<ConnectionSite> ConnectionSite::Create(const GuidePoint& pos, const Variable& ang)
{
    return std::make_unique<ConnectionSite>(pos, ang);
}

// The angle is held in 60000ths of a degree, so 5400000 gives 90.
float ConnectionSite::GetAngle(GuideValueTable* table) const
{
    const int start = table ? table->LastIndex() : 0;
    return Qel::Util::Degree(angle.Evaluate(table, start) / 60000).Value();
}

ConnectionSiteList::ConnectionSiteList(const ConnectionSiteList& other) : ConnectionSiteList()
{
    // Empty slots are copied as empty ones, so each site keeps its index.
    for (const ConnectionSitePtr& s : other.sites)
        sites.push_back(s.Get() ? ConnectionSitePtr::Adopt(std::make_unique<ConnectionSite>(*s))
                                : ConnectionSitePtr());
}

ConnectionSiteList& ConnectionSiteList::operator=(const ConnectionSiteList& other)
{
    if (this != &other) {
        // The copy is complete before the swap, so an exception while copying leaves this list
        // unchanged.
        ConnectionSiteList copy(other);
        sites.swap(copy.sites);
    }
    return *this;
}

std::unique_ptr<ConnectionSiteList> ConnectionSiteList::Create()
{
    return std::make_unique<ConnectionSiteList>();
}

ConnectionSite& ConnectionSiteList::GetAt(size_t index) const
{
    if (index >= sites.size() || !sites[index].Get()) throw std::out_of_range("GetAt");
    return *sites[index];
}

} // namespace Qel::Shape

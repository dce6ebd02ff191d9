/*
 * Implements a connector: a shape whose two ends can each be tied to a site on another form. It
 * starts as a diagonal line, and its end points are found by mapping two corners of its frame
 * through the world transform. Changing the family takes geometry from a preset and reroutes
 * between the old end points. Snapshots exchange the ends together with the shape's state. An end
 * counts as tied only while its site index is not -1.
 */
#include "shape/form/connection.h"

#include "shape/core/transformgeometry.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/formbag.h"
#include "shape/form/holders.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/style/propertykeyshield.h"

#include <cmath>
#include <typeinfo>
#include <utility>

namespace Qel::Shape {

using Memory::SharePtr;
using Memory::UniquePtr;

namespace {

bool HasId(const SharePtr<Form>& form, int32_t id)
{
    return form.Get() && form->GetId() == static_cast<uint32_t>(id);
}

} // namespace

// ---- ConnectionEnd ----

SharePtr<Form> ConnectionEnd::GetForm() const
{
    // The site decides, not the pointer: SetForm can store a form while the site is -1, and it
    // must not show then.
    return m_siteIndex != -1 ? m_form : SharePtr<Form>();
}

// Site -1 clears the end whatever the other arguments say. Otherwise the id and site are kept even
// when the form does not match: id 7 with a form of id 9 leaves id 7 and no form, and SetForm can
// supply form 7 later.
void ConnectionEnd::Set(int32_t formId, int32_t siteIndex, const SharePtr<Form>& form)
{
    m_siteIndex = siteIndex;
    if (siteIndex == -1) {
        m_formId = 0;
        m_form.Release();
        return;
    }
    m_formId = formId;
    m_form = HasId(form, formId) ? form : SharePtr<Form>();
}

// Only the pointer changes; id and site stay. A form with another id drops the one held, so a
// stale form never remains.
void ConnectionEnd::SetForm(const SharePtr<Form>& form)
{
    if (!form.Get() || HasId(form, m_formId))
        m_form = form;
    else
        m_form.Release();
}

// Forms are compared by identity, not by content.
bool ConnectionEnd::operator==(const ConnectionEnd& other) const
{
    return m_formId == other.m_formId && m_siteIndex == other.m_siteIndex &&
           m_form.Get() == other.m_form.Get();
}

void ConnectionEnd::Swap(ConnectionEnd& other) noexcept
{
    std::swap(m_formId, other.m_formId);
    std::swap(m_siteIndex, other.m_siteIndex);
    std::swap(m_form, other.m_form);
}

// ---- Connection ----

namespace {

// Read from the engine, so the engine must be running before a connection is built.
float ConnectionInch()
{
    return ShapeEngine::Instance()->unitsPerInch;
}

// One path along the diagonal of the frame.
std::unique_ptr<PathList> DiagonalPath()
{
    const float r = ConnectionInch();
    auto path = PathCommandList::Create(SizeF{r, r}, kPathFillNormal, true, true);
    path->MoveTo(GuidePoint::FromDocumentUnitsXY(0, 0));
    path->LineTo(GuidePoint::FromDocumentUnitsXY(914400, 914400));
    return PathList::CreateWith(PathCommandListPtr::Adopt(std::move(path)));
}

} // namespace

Connection::Connection()
    : Shape(OptRectF{1, 0, 0, ConnectionInch(), ConnectionInch()}, UniquePtr<Brush>(), UniquePtr<Pen>(),
            UniquePtr<Effects>(), UniquePtr<Scene3D>(), UniquePtr<Sp3D>()),
      m_ends(std::make_unique<ConnectionEnds>())
{
    SetPathList(DiagonalPath());
    SetTextRectangle(nullptr);
}

// The ends are copied into an object of their own, so retying the copy leaves the original alone.
// other.m_ends must not be null.
Connection::Connection(const Connection& other)
    : Shape(other), m_ends(std::make_unique<ConnectionEnds>(*other.m_ends))
{}

Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::Create()
{
    return std::make_unique<Connection>();
}

// The exact type is compared first, which also makes the cast below valid.
bool Connection::Equals(const Form& other) const
{
    if (typeid(*this) != typeid(other) || !Shape::Equals(other)) return false;
    const auto& o = static_cast<const Connection&>(other);
    if (!m_ends || !o.m_ends) return !m_ends && !o.m_ends;
    return *m_ends == *o.m_ends;
}

std::unique_ptr<Form> Connection::Clone() const
{
    return std::make_unique<Connection>(*this);
}

// The fixed answers come before the stored flags, so a lock in this range reads true whatever
// SetLocked stored.
bool Connection::IsLocked(unsigned index) const
{
    if (index >= LockNoTextEdit && index <= LockNoDrilldown) return true;
    if (index == 14) return false;
    return Shape::IsLocked(index);
}

void Connection::SetLocked(unsigned index, bool value)
{
    if (index == LockNoTextEdit) return;
    Shape::SetLocked(index, value);
}

void Connection::ExportProperties(Property::PropertyBag& bag, const Theme* theme)
{
    // Declared before the base call so that it stays alive throughout it.
    PropertyKeyShield shield(bag);
    shield.Add(FormBagKey::CanChangeType);
    Shape::ExportProperties(bag, theme);
}

void Connection::ImportProperties(Property::PropertyBag& bag, const Theme* theme)
{
    PropertyKeyShield shield(bag);
    shield.Add(FormBagKey::GeometryFrom);
    Shape::ImportProperties(bag, theme);
}

void Connection::CreateData(SharePtr<Data>& out, const Qel::Type::Flag& parts)
{
    out = SharePtr<Data>::Adopt(std::make_unique<ConnectionData>(*this, parts));
}

void Connection::Accept(Visitor& visitor)
{
    visitor.VisitConnection(this);
}

namespace {

PointF FramePoint(const Form& form, bool end)
{
    const Transformation w = GetWorldTransform(form);
    // The box is made positive while w.frame keeps its signs, so mirroring is left to the matrix.
    const SizeF size{std::fabs(w.frame.width), std::fabs(w.frame.height)};
    Matrix3 m;
    MatrixFromSizeToRect(size, m, w.frame, w.rotation);
    return Matrix3::MapPoint(m, end ? PointF{size.width, size.height} : PointF{0, 0});
}

} // namespace

PointF Connection::GetStartPoint() const
{
    return FramePoint(*this, false);
}

PointF Connection::GetEndPoint() const
{
    return FramePoint(*this, true);
}

int Connection::GetConnectorFamily()
{
    const int32_t kind = GetEffectiveGeometry().presetType;
    if (kind >= 102 && kind <= 105) return 1;
    if (kind >= 106 && kind <= 109) return 2;
    return 0;
}

void Connection::SetConnectorFamily(int family)
{
    // An equal family returns early and keeps the exact preset: type 105 asked for family 1 stays
    // 105, not 103.
    if (family == GetConnectorFamily()) return;
    // Both points must be read before the geometry changes, since the reroute has to join the old
    // ones.
    const PointF start = GetStartPoint(), end = GetEndPoint();
    PresetCatalog* catalog = ShapeEngine::Instance()->catalog.get();
    std::unique_ptr<Form> temporary = catalog ? catalog->CreateForm(family == 1   ? 103
                                                                    : family == 2 ? 107
                                                                                  : 101,
                                                                    nullptr)
                                              : nullptr;
    // Without a catalog or a shape the geometry stays, but the reroute still runs.
    if (Shape* shape = ShapeHolder(temporary.get()).Get()) SetGeometry(shape->GetEffectiveGeometry());
    ConnectorRouter::Reroute(*this, start, end);
}

// ---- ConnectionData ----

ConnectionData::ConnectionData(Connection& connection, const Qel::Type::Flag& flags)
    : m_flags(flags), m_shape(connection, flags), m_target(&connection)
{
    // Swap tests the same flag; without it m_saved stays at its defaults and must not reach the
    // live ends.
    if (flags.Word(0) & SnapshotPart::Ends) m_saved = connection.GetEnds();
}

ConnectionData::~ConnectionData() = default;

// An exchange, not a copy: afterwards the snapshot holds what was live, so a second call puts it
// back. The connection is held by plain pointer and must outlive this object.
int ConnectionData::Swap()
{
    m_shape.Swap();
    if (m_flags.Word(0) & SnapshotPart::Ends) {
        ConnectionEnds& live = m_target->GetEnds();
        m_saved.start.Swap(live.start);
        m_saved.end.Swap(live.end);
    }
    return 0;
}

// Measures the live connection, so the answer can change after Swap.
void ConnectionData::GetBounds(OptRectF& out, const Theme* theme)
{
    m_target->GetDrawnBounds(out, theme, Qel::Type::Flag(0, 0));
}

} // namespace Qel::Shape

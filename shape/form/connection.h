// Qel::Shape::Connection: the connector, a shape whose two ends may be
// attached to connection sites of other forms. The id of an end's form is the
// lasting link (what files store); the form pointer is a resolved cache of
// it. Its geometry is one of the connector presets or a straight line, which
// the router (connectorrouter.h) re-shapes whenever an end moves.
#pragma once

#include "shape/form/formdata.h"
#include "shape/form/shape.h"

#include <memory>

namespace Qel::Shape {

class ConnectionEnd
{
public:
    // The form when the end is attached (site index not -1), else empty.
    Memory::SharePtr<Form> GetForm() const;
    // Stores all three; a site index of -1 detaches (id 0, no form), and a
    // form whose id is not the given id is not kept.
    void Set(int32_t formId, int32_t siteIndex, const Memory::SharePtr<Form>& form);
    // An empty form, or one with the end's id, becomes the end's form; a
    // form with another id clears it instead.
    void SetForm(const Memory::SharePtr<Form>& form);

    int32_t GetFormId() const { return m_formId; }
    int32_t GetSiteIndex() const { return m_siteIndex; }
    bool IsAttached() const { return m_siteIndex != -1; }

    // Equal ids and sites and the same form object (or both none).
    bool operator==(const ConnectionEnd& other) const;
    bool operator!=(const ConnectionEnd& other) const { return !(*this == other); }
    void Swap(ConnectionEnd& other) noexcept;

private:
    int32_t m_formId = 0;
    int32_t m_siteIndex = -1;
    Memory::SharePtr<Form> m_form;
};

struct ConnectionEnds
{
    ConnectionEnd start;
    ConnectionEnd end;

    bool operator==(const ConnectionEnds& other) const { return start == other.start && end == other.end; }
};

class Connection : public Shape
{
public:
    // One inch square at the origin, unattached, with one path along the
    // frame's diagonal and no text rectangle.
    Connection();
    // A copy as a shape; the ends copied, their forms shared.
    Connection(const Connection& other);
    ~Connection() override;
    [[nodiscard]] static std::unique_ptr<Connection> Create();

    bool Equals(const Form& other) const override;
    [[nodiscard]] std::unique_ptr<Form> Clone() const override;
    // Locks 10 to 13 always set (a connector never takes text), 14 clear;
    // lock 10 cannot be changed.
    bool IsLocked(unsigned index) const override;
    void SetLocked(unsigned index, bool value) override;
    // The shape's exchange, except that the export never changes key 112
    // (the shape type may change) and the import never takes another
    // shape's geometry (key 108).
    void ExportProperties(Property::PropertyBag& bag, const Theme* theme) override;
    void ImportProperties(Property::PropertyBag& bag, const Theme* theme) override;
    void CreateData(Memory::SharePtr<Data>& out, const Qel::Type::Flag& parts) override;
    void Accept(Visitor& visitor) override;

    ConnectionEnds& GetEnds() { return *m_ends; }
    const ConnectionEnds& GetEnds() const { return *m_ends; }
    ConnectionEnd& GetStart() { return m_ends->start; }
    ConnectionEnd& GetEnd() { return m_ends->end; }

    // The page points of the start (the local origin) and of the end (the
    // opposite corner of the frame), through flips, rotation and groups.
    PointF GetStartPoint() const;
    PointF GetEndPoint() const;
    // 1 for the elbow connectors (kinds 102 to 105), 2 for the curved ones
    // (106 to 109), 0 for any other kind.
    int GetConnectorFamily();
    // Makes the connector a member of the family (1 elbow, 2 curved, any
    // other value straight) running between its current end points.
    void SetConnectorFamily(int family);

private:
    std::unique_ptr<ConnectionEnds> m_ends;
};

// The snapshot of a connector: its shape state and, with bit 0x80, its ends.
class ConnectionData : public Data
{
public:
    ConnectionData(Connection& connection, const Qel::Type::Flag& flags);
    ~ConnectionData() override;
    int Swap() override;
    void GetBounds(OptRectF& out, const Theme* theme) override;

private:
    Qel::Type::Flag m_flags;
    ShapeData m_shape;
    Connection* m_target;
    ConnectionEnds m_saved;
};

} // namespace Qel::Shape

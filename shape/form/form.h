// The form interfaces of the shape library. Every form (shape, connector,
// picture, group, graphic frame) is a Form: a Drawable placed by a
// Transformable face, with an id, a name, lock flags, an owner and children.
// Typed access to the concrete class goes through a Visitor (double dispatch).
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "shape/core/colormap.h"
#include "shape/core/flag.h"
#include "shape/core/optrect.h"

#include <cstdint>
#include <memory>

namespace Qel::Property {
class PropertyBag;
} // namespace Qel::Property

namespace Qel::Shape {

class Form;
class Group;
class Shape;
class Connection;
class Picture;
class GraphicFrame;
class Transformation;
class TransformationRef;
class ConnectionSiteList;
class Surface;
class Theme;
class Data;

// The lock flags of a form (indexes into its Qel::Type::Flag of locks).
enum FormLockId : unsigned
{
    LockNoAdjustHandles = 0,
    LockNoChangeArrowheads = 1,
    LockNoChangeAspect = 2,
    LockNoMove = 3,
    LockNoResize = 4,
    LockNoRot = 5,
    LockNoChangeShapeType = 6,
    LockNoEditPoints = 7,
    LockNoGrp = 8,
    LockNoSelect = 9,
    LockNoTextEdit = 10,
    LockNoUngrp = 11,
    LockNoCrop = 12,
    LockNoDrilldown = 13,
    LockContentsFrozen = 17,
    LockNo3D = 18,
    LockSilent = 19,
    LockCount = 20,
    // Lock indexes from here on are none: they read as clear and are not
    // stored.
    LockIndexLimit = 63,
};

// The view a black-and-white mode is asked for: colour, grayscale or pure
// black and white.
enum BlackWhiteContext : int
{
    BlackWhiteContextColor = 0,
    BlackWhiteContextGray = 1,
    BlackWhiteContextBlackWhite = 2,
};

class Visitor
{
public:
    virtual ~Visitor() = default;
    virtual void VisitForm(Form* form) = 0;
    virtual void VisitGroup(Group* group) = 0;
    virtual void VisitShape(Shape* shape) = 0;
    virtual void VisitConnection(Connection* connection) = 0;
    virtual void VisitPicture(Picture* picture) = 0;
    virtual void VisitGraphicFrame(GraphicFrame* frame) = 0;
    virtual void VisitWidget(Form* widget) = 0;
    // The number of the higher layer whose own kinds of forms this visitor
    // also visits (1: the slide shapes' visitor, whose override is final),
    // or 0; a form of such a kind asks this rather than casting the visitor.
    virtual int ExtendedKinds() const { return 0; }
};

class Drawable
{
public:
    virtual ~Drawable() = default;
    // The black-and-white mode the form is shown with in a view.
    virtual BlackWhiteMode GetBlackWhiteMode(int context) const = 0;
    virtual void SetBlackWhiteMode(BlackWhiteMode mode) = 0;
    // Paints the form; the flags' first word holds the draw flags (see
    // shape/core/drawflags.h), the second is passed on to the render pipeline.
    virtual void Draw(Surface& surface, const Qel::Type::Flag& flags) = 0;
    // How far that painting reaches, in document units on the page.
    virtual void GetDrawnBounds(OptRectF& out, const Theme* theme, const Qel::Type::Flag& flags) = 0;
};

class Transformable
{
public:
    // The rectangle of the child space the form's frame shows.
    virtual void GetChildFrame(OptRectF& out) const = 0;
    virtual void SetChildFrame(const OptRectF& frame) = 0;
    virtual const Transformation& GetTransform() const = 0;
    virtual void SetTransform(const Transformation& transformation) = 0;
    virtual void SetTransformationSource(TransformationRef* source) = 0;

protected:
    ~Transformable() = default;
};

// Writes the transformation a form is to use (a placeholder's shape follows
// its layout this way).
class TransformationRef
{
public:
    virtual void GetTransformation(Transformation& out, const Transformation& current) = 0;

protected:
    ~TransformationRef() = default;
};

// The connection sites of a form, where connectors attach.
class ConnectionSitesable
{
public:
    // Null when the form has none.
    virtual ConnectionSiteList* GetConnectionSites() = 0;
    // Takes the list over (a form without sites of its own drops it).
    virtual void SetConnectionSites(std::unique_ptr<ConnectionSiteList> sites) = 0;

protected:
    ~ConnectionSitesable() = default;
};

class Form : public Drawable, public Transformable
{
public:
    virtual bool Equals(const Form& other) const = 0;
    bool NotEquals(const Form& other) const { return !Equals(other); }
    // A copy owned by the caller; null when it cannot be made.
    [[nodiscard]] virtual std::unique_ptr<Form> Clone() const = 0;

    virtual bool IsLocked(unsigned index) const = 0;
    virtual void SetLocked(unsigned index, bool value) = 0;

    virtual uint32_t& GetId() = 0;
    virtual void SetId(uint32_t id) = 0;
    virtual bool IsHidden() const = 0;
    virtual void SetHidden(bool hidden) = 0;
    virtual const CQelStringW& GetName() = 0;
    virtual void SetName(const CQelStringW& name) = 0;
    virtual const CQelStringW& GetDescription() const = 0;
    virtual void SetDescription(const CQelStringW& description) = 0;

    virtual int GetChildCount() const = 0;
    virtual void GetChild(Memory::SharePtr<Form>& out, int index) const = 0;
    virtual void AppendChild(const Memory::SharePtr<Form>& child) = 0;
    virtual void InsertChild(int index, const Memory::SharePtr<Form>& child) = 0;
    virtual void RemoveChild(Memory::SharePtr<Form>& out, int index) = 0;

    virtual Form* GetOwner() = 0;
    virtual const Form* GetOwner() const = 0;
    virtual void SetOwner(Form* owner) = 0;

    // Writes what the form looks like into a bag that may already hold the
    // merged values of other forms (a selection), and applies an edited bag
    // back; keys without a value are left alone.
    virtual void ExportProperties(Property::PropertyBag& bag, const Theme* theme) = 0;
    virtual void ImportProperties(Property::PropertyBag& bag, const Theme* theme) = 0;
    // A snapshot of the parts of the state the bits of parts choose (see
    // formdata.h); its Swap exchanges them with the live state (undo, redo).
    virtual void CreateData(Memory::SharePtr<Data>& out, const Qel::Type::Flag& parts) = 0;

    // Calls the one visit of the form's own kind.
    virtual void Accept(Visitor& visitor) = 0;
    // Whether a page point (document units) lies on the form's outline drawn
    // with its line widened by the tolerance, or inside its filled paths
    // (withFill: only when the form has a visible fill).
    virtual bool HitTestOutline(Surface& surface, const PointF& point, float tolerance) = 0;
    virtual bool HitTest(Surface& surface, const PointF& point, bool withFill) = 0;
    virtual void* GetExtension() = 0;
    // Drops what was derived from the old state and passes the change on to
    // the owner.
    virtual void Changed(int fromChild, bool dropAll) = 0;
};

} // namespace Qel::Shape

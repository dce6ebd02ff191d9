// Typed downcasts of forms: each holder is a visitor that, shown a form,
// remembers it when it is of the holder's class and stays empty otherwise.
// The held pointer lives only as long as the caller keeps the form alive.
#pragma once

#include "foundation/type/uncopyable.h"
#include "shape/form/form.h"

namespace Qel::Shape {

// The visits of a holder that answers none of them.
class HolderVisitor : public Visitor, Type::Uncopyable
{
public:
    void VisitForm(Form*) override {}
    void VisitGroup(Group*) override {}
    void VisitShape(Shape*) override {}
    void VisitConnection(Connection*) override {}
    void VisitPicture(Picture*) override {}
    void VisitGraphicFrame(GraphicFrame*) override {}
    void VisitWidget(Form*) override {}
};

// Shapes, connectors and pictures.
class ShapeHolder final : public HolderVisitor
{
public:
    explicit ShapeHolder(Form& form) { form.Accept(*this); }
    explicit ShapeHolder(Form* form)
    {
        if (form) form->Accept(*this);
    }
    void VisitShape(Shape* shape) override { m_held = shape; }
    void VisitConnection(Connection* connection) override;
    void VisitPicture(Picture* picture) override;
    Shape* Get() const { return m_held; }

private:
    Shape* m_held = nullptr;
};

class ConnectionHolder final : public HolderVisitor
{
public:
    explicit ConnectionHolder(Form& form) { form.Accept(*this); }
    explicit ConnectionHolder(Form* form)
    {
        if (form) form->Accept(*this);
    }
    void VisitConnection(Connection* connection) override { m_held = connection; }
    Connection* Get() const { return m_held; }

private:
    Connection* m_held = nullptr;
};

class PictureHolder final : public HolderVisitor
{
public:
    explicit PictureHolder(Form& form) { form.Accept(*this); }
    explicit PictureHolder(Form* form)
    {
        if (form) form->Accept(*this);
    }
    void VisitPicture(Picture* picture) override { m_held = picture; }
    Picture* Get() const { return m_held; }

private:
    Picture* m_held = nullptr;
};

class GroupHolder final : public HolderVisitor
{
public:
    explicit GroupHolder(Form& form) { form.Accept(*this); }
    explicit GroupHolder(Form* form)
    {
        if (form) form->Accept(*this);
    }
    void VisitGroup(Group* group) override { m_held = group; }
    Group* Get() const { return m_held; }

private:
    Group* m_held = nullptr;
};

class GraphicFrameHolder final : public HolderVisitor
{
public:
    explicit GraphicFrameHolder(Form& form) { form.Accept(*this); }
    explicit GraphicFrameHolder(Form* form)
    {
        if (form) form->Accept(*this);
    }
    void VisitGraphicFrame(GraphicFrame* frame) override { m_held = frame; }
    GraphicFrame* Get() const { return m_held; }

private:
    GraphicFrame* m_held = nullptr;
};

// The program's own forms that the library only hosts.
class WidgetHolder final : public HolderVisitor
{
public:
    explicit WidgetHolder(Form& form) { form.Accept(*this); }
    explicit WidgetHolder(Form* form)
    {
        if (form) form->Accept(*this);
    }
    void VisitWidget(Form* widget) override { m_held = widget; }
    Form* Get() const { return m_held; }

private:
    Form* m_held = nullptr;
};

// The connection-site face of a shape, widget or graphic frame; null for a
// connector (which is a shape, but offers no sites to attach to) and for
// every other form.
ConnectionSitesable* AsConnectionSitesable(Form& form);

} // namespace Qel::Shape

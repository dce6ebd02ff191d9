// Small builders of the form tests: page rectangles in 96-dpi pixels, solid
// fills and lines, effect lists, shapes and groups.
#pragma once

#include "shape/form/group.h"
#include "shape/form/shape.h"
#include "shape/style/solidbrush.h"

#include <initializer_list>
#include <memory>

namespace FormTest {

constexpr float kPx = 914400.0f / 96.0f; // document units per 96-dpi pixel

inline Qel::Shape::OptRectF Frame(float x, float y, float w, float h)
{
    return Qel::Shape::OptRectF{1, x * kPx, y * kPx, w * kPx, h * kPx};
}

inline Qel::Memory::UniquePtr<Qel::Shape::Brush> Solid(BYTE r, BYTE g, BYTE b)
{
    return Qel::Memory::UniquePtr<Qel::Shape::Brush>::Adopt(
        Qel::Shape::SolidBrush::Create(Qel::Shape::Color::FromRgb(r, g, b)));
}

inline Qel::Memory::UniquePtr<Qel::Shape::Pen> Line(BYTE r, BYTE g, BYTE b, float widthPx)
{
    using namespace Qel::Shape;
    return Qel::Memory::UniquePtr<Pen>::Adopt(
        Pen::Create(Color::FromRgb(r, g, b), widthPx * kPx, Render::CompoundSingle, Render::DashSolid,
                    Render::CapFlat, Render::JoinMiter, Render::ArrowNone, Render::ArrowSizeMediumMedium,
                    Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
}

template <class T>
Qel::Memory::SharePtr<Qel::Shape::Effect> ShareEffect(std::unique_ptr<T> effect)
{
    return Qel::Memory::SharePtr<Qel::Shape::Effect>::Adopt(
        std::unique_ptr<Qel::Shape::Effect>(std::move(effect)));
}

inline Qel::Memory::UniquePtr<Qel::Shape::Effects>
EffectList(std::initializer_list<Qel::Memory::SharePtr<Qel::Shape::Effect>> effects)
{
    std::unique_ptr<Qel::Shape::Effects> list = Qel::Shape::Effects::Create();
    for (const auto& e : effects)
        list->Set(e);
    return Qel::Memory::UniquePtr<Qel::Shape::Effects>::Adopt(std::move(list));
}

// A rectangle shape filling its frame (page pixels), without line.
inline Qel::Memory::SharePtr<Qel::Shape::Form> Box(const Qel::Shape::OptRectF& frame,
                                                   const Qel::Memory::UniquePtr<Qel::Shape::Brush>& fill,
                                                   const Qel::Memory::UniquePtr<Qel::Shape::Pen>& line = {})
{
    using namespace Qel::Shape;
    auto shape = std::make_unique<Shape>(frame, fill, line, Qel::Memory::UniquePtr<Effects>(),
                                         Qel::Memory::UniquePtr<Scene3D>(), Qel::Memory::UniquePtr<Sp3D>());
    return Qel::Memory::SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(shape)));
}

// A group placed at the frame (a negative side flips it) showing the child
// frame, turned by the rotation.
inline std::unique_ptr<Qel::Shape::Group> NewGroup(const Qel::Shape::OptRectF& frame,
                                                   const Qel::Shape::OptRectF& childFrame, float rotation = 0)
{
    auto group = Qel::Shape::Group::CreateGroup();
    group->GetRecord().transformation = Qel::Shape::Transformation(0, frame, rotation);
    group->GetRecord().childFrame = childFrame;
    return group;
}

// A new form (a group, a connection ...) held as a shared Form.
template <class FormKind>
Qel::Memory::SharePtr<Qel::Shape::Form> AsForm(std::unique_ptr<FormKind> form)
{
    return Qel::Memory::SharePtr<Qel::Shape::Form>::Adopt(std::unique_ptr<Qel::Shape::Form>(std::move(form)));
}

// A text body that counts how often it is laid out again.
class CountingContents : public Qel::Shape::Contents
{
public:
    void Draw(Qel::Shape::Surface&, const Qel::Type::Flag&) override {}
    void Relayout(int) override { ++relayouts; }
    Qel::Shape::OptRectF GetTextBounds() const override { return {}; }
    bool IsFlatText() const override { return false; }
    std::unique_ptr<Qel::Shape::Contents> Clone() const override
    {
        return std::make_unique<CountingContents>(*this);
    }
    int relayouts = 0;
};

// Counts the changes a form reports and keeps the last mask.
class RecordingListener : public Qel::Shape::FormListener
{
public:
    void OnChanged(const Qel::Type::Flag& mask) override
    {
        ++calls;
        last = mask.Word(0);
    }
    int calls = 0;
    uint32_t last = 0;
};

// A placeholder's render source lending its geometry and, where the shape
// has none, its fill and its effects.
class Lender : public Qel::Shape::RenderRef
{
public:
    template <class T>
    using Handle = Qel::Memory::UniquePtr<T>;
    using Style = Qel::Shape::Style;

    Qel::Shape::BlackWhiteMode GetBlackWhiteMode() override { return Qel::Shape::BlackWhiteUnset; }
    void GetFill(Handle<Qel::Shape::Brush>& out, const Handle<Qel::Shape::Brush>& own,
                 const Handle<Style>&) override
    {
        out = own.Get() ? own : fill;
    }
    void GetLine(Handle<Qel::Shape::Pen>& out, const Handle<Qel::Shape::Pen>& own,
                 const Handle<Style>&) override
    {
        out = own;
    }
    void GetEffects(Handle<Qel::Shape::Effects>& out, const Handle<Qel::Shape::Effects>& own,
                    const Handle<Style>&) override
    {
        out = own.Get() || !effects.Get() ? own : effects;
    }
    void GetScene3D(Handle<Qel::Shape::Scene3D>& out, const Handle<Qel::Shape::Scene3D>& own,
                    const Handle<Style>&) override
    {
        out = own;
    }
    void GetSp3D(Handle<Qel::Shape::Sp3D>& out, const Handle<Qel::Shape::Sp3D>& own,
                 const Handle<Style>&) override
    {
        out = own;
    }
    void GetStyle(Handle<Style>& out, const Handle<Style>& own) override { out = own; }
    Qel::Shape::PathList* GetPathList() override { return geometry.pathList.Get(); }
    Qel::Shape::ShapeGeometry* GetGeometry() override { return &geometry; }

    Qel::Shape::ShapeGeometry geometry;
    Handle<Qel::Shape::Brush> fill;
    Handle<Qel::Shape::Effects> effects;
};

} // namespace FormTest

// A minimal form for tests of placement arithmetic: a transformation, a child
// frame, lock flags, an owner and children.
#pragma once

#include "shape/core/flag.h"
#include "shape/form/form.h"
#include "shape/form/formdata.h"
#include "shape/style/transformation.h"

#include <vector>

// Stores what the placement functions read and write, and answers the rest of the interface with
// fixed values or empty bodies. The data members are public, so a test can set a childFrame or
// read a transform without going through the virtual methods. Ownership runs downwards only:
// children are held by shared handles, the owner by a plain pointer.
class TestForm : public Qel::Shape::Form
{
public:
    using FormPtr = Qel::Memory::SharePtr<Qel::Shape::Form>;

    explicit TestForm(const Qel::Shape::OptRectF& frame, float rotation = 0) : transform(frame, rotation) {}

    static Qel::Memory::SharePtr<TestForm> Make(const Qel::Shape::OptRectF& frame, float rotation = 0)
    {
        // The returned handle keeps the whole tree alive, so a test must hold on to the root for
        // as long as it uses pointers from Add.
        return Qel::Memory::SharePtr<TestForm>::Adopt(std::make_unique<TestForm>(frame, rotation));
    }
    // Adds a child (kept alive by the test's handle list).
    TestForm* Add(const Qel::Shape::OptRectF& frame, float rotation = 0)
    {
        auto child = std::make_unique<TestForm>(frame, rotation);
        child->owner = this;
        // Taken before the move, which leaves child null. The pointer stays valid while this
        // form's list or another handle holds the child.
        TestForm* raw = child.get();
        children.push_back(FormPtr::Adopt(std::move(child)));
        return raw;
    }

    Qel::Shape::BlackWhiteMode GetBlackWhiteMode(int) const override { return Qel::Shape::BlackWhiteColor; }
    void SetBlackWhiteMode(Qel::Shape::BlackWhiteMode) override {}
    void Draw(Qel::Shape::Surface&, const Qel::Type::Flag&) override {}
    void GetDrawnBounds(Qel::Shape::OptRectF& out, const Qel::Shape::Theme*, const Qel::Type::Flag&) override
    {
        // The bare frame: rotation, outline and children are not counted in.
        out = transform.frame;
    }
    bool HitTestOutline(Qel::Shape::Surface&, const Qel::Shape::PointF&, float) override { return false; }
    bool HitTest(Qel::Shape::Surface&, const Qel::Shape::PointF&, bool) override { return false; }
    void GetChildFrame(Qel::Shape::OptRectF& out) const override { out = childFrame; }
    void SetChildFrame(const Qel::Shape::OptRectF& frame) override { childFrame = frame; }
    const Qel::Shape::Transformation& GetTransform() const override { return transform; }
    void SetTransform(const Qel::Shape::Transformation& t) override { transform = t; }
    void SetTransformationSource(Qel::Shape::TransformationRef*) override {}
    // Identity, not content: two forms with the same placement are still unequal.
    bool Equals(const Form& other) const override { return &other == this; }
    // Gives null, so a test form must not be used where a real copy is needed.
    std::unique_ptr<Form> Clone() const override { return nullptr; }
    bool IsLocked(unsigned index) const override { return locks.Get(index); }
    void SetLocked(unsigned index, bool value) override { locks.Set(index, value); }
    uint32_t& GetId() override { return id; }
    void SetId(uint32_t v) override { id = v; }
    bool IsHidden() const override { return false; }
    void SetHidden(bool) override {}
    const CQelStringW& GetName() override { return name; }
    void SetName(const CQelStringW& n) override { name = n; }
    const CQelStringW& GetDescription() const override { return name; }
    void SetDescription(const CQelStringW&) override {}
    int GetChildCount() const override { return static_cast<int>(children.size()); }
    // The index must lie between 0 and GetChildCount() - 1, as the vector access does not check
    // it.
    void GetChild(FormPtr& out, int index) const override { out = children[static_cast<size_t>(index)]; }
    // Adds to the list only. Unlike Add, it leaves the child's owner alone, so the caller sets
    // that with SetOwner.
    void AppendChild(const FormPtr& child) override { children.push_back(child); }
    void InsertChild(int, const FormPtr&) override {}
    // Empties the caller's handle and leaves the list of children as it is.
    void RemoveChild(FormPtr& out, int) override { out = FormPtr(); }
    Form* GetOwner() override { return owner; }
    const Form* GetOwner() const override { return owner; }
    void SetOwner(Form* o) override { owner = o; }
    void ExportProperties(Qel::Property::PropertyBag&, const Qel::Shape::Theme*) override {}
    void ImportProperties(Qel::Property::PropertyBag&, const Qel::Shape::Theme*) override {}
    void CreateData(Qel::Memory::SharePtr<Qel::Shape::Data>& out, const Qel::Type::Flag&) override
    {
        out = Qel::Memory::SharePtr<Qel::Shape::Data>();
    }
    void Accept(Qel::Shape::Visitor& v) override { v.VisitForm(this); }
    void* GetExtension() override { return nullptr; }
    void Changed(int, bool) override {}

    // The frame is given in the owner's child frame, or on the page for a form without owner. A
    // negative width or height means mirrored: x = 100 with width -100 covers 0 to 100.
    Qel::Shape::Transformation transform;
    // The coordinate space in which the children are placed; it is mapped onto transform.frame.
    // Child frame width 100 under a frame width of 200 scales the children by 2 in x.
    Qel::Shape::OptRectF childFrame;
    Qel::Type::Flag locks;
    uint32_t id = 0;
    CQelStringW name;
    // Not owned; null for the root of a tree.
    Form* owner = nullptr;
    std::vector<FormPtr> children;
};

// Undo snapshots of forms. Before an edit the editing code asks a form for a
// snapshot of the parts it is about to change (CreateData with a mask of the
// SnapshotPart bits); each later Swap exchanges the saved and the live state,
// so the first call undoes the edit, the next redoes it, and so on. A
// snapshot holds a plain pointer to its form: whoever holds the snapshot
// keeps the form alive. Also the form factory hook and the snapshots'
// record copies.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/core/flag.h"
#include "shape/core/optrect.h"
#include "shape/form/group.h"
#include "shape/form/shape.h"

#include <memory>
#include <vector>

namespace Qel::Shape {

class Form;
class Theme;

// Bits of the first word of a snapshot's flags (the second word is kept and
// handed on to child snapshots unchanged).
namespace SnapshotPart {
constexpr uint32_t Identity = 0x1;    // locks, id, hidden flag, name, description
constexpr uint32_t Owner = 0x2;       // the owner
constexpr uint32_t Placement = 0x4;   // the transformation (a group's child frame too)
constexpr uint32_t Geometry = 0x8;    // the geometry (a graphic frame's connection sites)
constexpr uint32_t Values = 0x10;     // black-and-white mode, fill, line, effects, style
constexpr uint32_t ThreeD = 0x20;     // 3-D scene and 3-D shape properties
constexpr uint32_t Contents = 0x40;   // the text contents (a deep copy)
constexpr uint32_t Ends = 0x80;       // a connector's two ends
constexpr uint32_t Children = 0x100;  // a group's children and one snapshot each
constexpr uint32_t ImageFill = 0x200; // a picture's image fill and scale-to-image flag
} // namespace SnapshotPart

class Data
{
public:
    virtual ~Data() = default;
    // Exchanges the saved and the live state; 0.
    virtual int Swap() = 0;
    // The page area the form covers (its drawn bounds under no flags).
    virtual void GetBounds(OptRectF& out, const Theme* theme) = 0;
};
using DataPtr = Memory::SharePtr<Data>;

class ShapeData : public Data
{
public:
    // Copies the chosen fields of the shape's record; the others keep the
    // record's defaults and are never exchanged.
    ShapeData(Shape& shape, const Qel::Type::Flag& flags);
    ~ShapeData() override;
    // Exchanges the chosen fields, drops the shape's render data and
    // reports the change.
    int Swap() override;
    void GetBounds(OptRectF& out, const Theme* theme) override;

    const Qel::Type::Flag& GetFlags() const { return m_flags; }
    Shape* GetForm() const { return m_form; }
    const ShapeRecord& GetSaved() const { return m_saved; }

private:
    Qel::Type::Flag m_flags;
    Shape* m_form;
    ShapeRecord m_saved;
};

class GroupData : public Data
{
public:
    GroupData(Group& group, const Qel::Type::Flag& flags);
    ~GroupData() override;
    int Swap() override;
    void GetBounds(OptRectF& out, const Theme* theme) override;

    const GroupRecord& GetSaved() const { return m_saved; }

private:
    Qel::Type::Flag m_flags;
    Group* m_form;
    GroupRecord m_saved;
    std::vector<DataPtr> m_children;
};

// The hook through which the editing services adapt forms to the document's
// own form classes. The base hands a form back as it is and makes nothing.
class FormFactory
{
public:
    virtual ~FormFactory() = default;
    virtual void Wrap(Memory::SharePtr<Form>& out, const Memory::SharePtr<Form>& form);
    virtual void CreateOfKind(Memory::SharePtr<Form>& out, int kind);

    [[nodiscard]] static std::unique_ptr<FormFactory> Create();
};

} // namespace Qel::Shape

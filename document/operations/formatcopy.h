// Copying formatting from one shape or piece of text to others: the two
// select tools that carry the copied formatting while the copy state lasts,
// and the step by which the selection's editing-state holder takes what they
// carry into its format-copy record when it enters a copy state.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/params/qelparameterset.h"
#include "shape/editor/stateeditor.h"

#include <cstdint>

namespace Qel::Shape {
class DefaultProperty;
}

// The state codes of the shape-format and the text-format copy states.
constexpr int kStateShapeFormatCopy = 32772;
constexpr int kStateTextFormatCopy = 32774;
// The set id of the text attributes of a format-copy record.
constexpr DWORD kFormatCopyTextSetId = 12508;

// Carries a shape's formatting (may be empty).
class CZorShapeCopyProperty : public Qel::Shape::Editor::SelectStateEditor
{
public:
    explicit CZorShapeCopyProperty(Qel::Memory::SharePtr<Qel::Shape::DefaultProperty> property = {})
        : m_property(std::move(property))
    {}
    // The out handle shares the editor's value (empty when it holds none).
    Qel::Memory::SharePtr<Qel::Shape::DefaultProperty>&
    GetShapeProperty(Qel::Memory::SharePtr<Qel::Shape::DefaultProperty>& out) const;

private:
    Qel::Memory::SharePtr<Qel::Shape::DefaultProperty> m_property;
};

// Carries text attributes as a parameter set (may hold none).
class CZorCopyTextProperty : public Qel::Shape::Editor::SelectStateEditor
{
public:
    // Takes a reference of its own to the set.
    explicit CZorCopyTextProperty(IQelParameterSet* set = nullptr) : m_set(set) {}
    // The set with one more reference, which the caller releases; null when
    // the editor holds none.
    IQelParameterSet** GetTextProperty(IQelParameterSet** out) const;

private:
    CQelParameterSet m_set;
};

// What the editing-state holder keeps of a format copy.
struct ZorFormatCopyRecord
{
    int32_t kind = 0;
    Qel::Memory::SharePtr<Qel::Shape::DefaultProperty> shape;
    CQelParameterSet text;
};

// Entering a copy state: a shape-format copy editor's value replaces the
// record's shape handle (kept when both are the same value) and the kind
// becomes 32772; a text-format copy editor holding a set leaves a clone of
// it in the record (kind 32774). Any other editor or state changes nothing.
void TakeFormatCopyState(ZorFormatCopyRecord& record, int stateCode, Qel::Shape::StateEditor* current);

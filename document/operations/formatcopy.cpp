/*
 * Takes the copied formatting from the current select tool into the format-copy record, shape
 * formatting as a shared handle and text attributes as a clone; a tool that does not fit the state
 * code leaves the record as it was.
 */
#include "document/operations/formatcopy.h"

#include "shape/form/shape.h"
#include "shape/style/objectdefaults.h"

using Qel::Memory::SharePtr;
using Qel::Shape::DefaultProperty;

SharePtr<DefaultProperty>& CZorShapeCopyProperty::GetShapeProperty(SharePtr<DefaultProperty>& out) const
{
    out = m_property;
    return out;
}

IQelParameterSet** CZorCopyTextProperty::GetTextProperty(IQelParameterSet** out) const
{
    *out = m_set.Get();
    if (*out) (*out)->AddRef();
    return out;
}

void TakeFormatCopyState(ZorFormatCopyRecord& record, int stateCode, Qel::Shape::StateEditor* current)
{
    if (stateCode == kStateShapeFormatCopy) {
        if (auto* shape = dynamic_cast<CZorShapeCopyProperty*>(current)) {
            SharePtr<DefaultProperty> value;
            shape->GetShapeProperty(value);
            // An empty value from the tool empties the record's handle too, and the kind is still
            // set.
            if (value.Get() != record.shape.Get()) record.shape = value;
            record.kind = kStateShapeFormatCopy;
        }
        return;
    }
    if (stateCode != kStateTextFormatCopy) return;
    auto* text = dynamic_cast<CZorCopyTextProperty*>(current);
    if (!text) return;
    IQelParameterSet* set = nullptr;
    text->GetTextProperty(&set);
    if (!set) return;
    if (record.text.Get())
        record.text->Reset(kFormatCopyTextSetId);
    else
        record.text.Attach(CreateParameterSet(kFormatCopyTextSetId));
    CQelParameterSet clone;
    clone.Attach(set->Clone());
    // Gives back the reference GetTextProperty added; the record keeps only the clone.
    set->Release();
    if (clone.Get()) record.text.Attach(clone.Detach());
    record.kind = kStateTextFormatCopy;
}

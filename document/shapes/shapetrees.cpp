/*
 * Gathers form ids by walking each form's tree, shifts pasted forms to a free spot, and compares
 * themes and word-art settings. Both id collectors share WalkTree, so their ids come out in the
 * same order. OffsetPastedForms gets one offset from FindFreePlacement and applies it to the whole
 * pasted list.
 */
#include "document/shapes/shapetrees.h"

#include "document/shapes/glyphora.h"
#include "document/shapes/moveforms.h"
#include "document/shapes/shapefactory.h"
#include "shape/form/editresults.h"
#include "shape/form/form.h"
#include "shape/form/shapeengine.h"
#include "shape/style/theme.h"

#include <stdexcept>

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::Forms;
using Qel::Shape::Transformation;

namespace {

// One sixth of an inch as the float the placement arithmetic uses.
constexpr double kPasteOffsetInches = 0.1666666716337204;

// Visits a form before its children: a group 5 holding 6 and 7 gives 5, 6, 7. The child count is
// read once, after the visit to the form itself, so visiting a child must not add or remove its
// siblings.
template <class Visit>
void WalkTree(Form& form, const Visit& visit)
{
    visit(form);
    const int count = form.GetChildCount();
    for (int i = 0; i < count; ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get()) WalkTree(*child, visit);
    }
}

} // namespace

void CollectFormIds(std::vector<uint32_t>& ids, const Forms& forms)
{
    ids.clear();
    for (const SharePtr<Form>& form : forms)
        if (form.Get()) WalkTree(*form, [&](Form& f) { ids.push_back(f.GetId()); });
}

void CollectFormIdPairs(std::vector<uint32_t>& ids, std::vector<int32_t>& values,
                        const std::vector<int32_t>& valueList, const Forms& forms)
{
    ids.clear();
    values.clear();
    // Checked before the first append, so a throw leaves both vectors empty instead of half
    // filled. Surplus values are ignored.
    if (valueList.size() < static_cast<size_t>(forms.GetCount()))
        throw std::out_of_range("invalid vector<T> subscript");
    for (int i = 0; i < forms.GetCount(); ++i) {
        const SharePtr<Form>& form = forms.GetForms()[static_cast<size_t>(i)];
        // An empty entry still uses up its index, which keeps the later values matched to their
        // forms.
        if (!form.Get()) continue;
        const int32_t value = valueList[static_cast<size_t>(i)];
        WalkTree(*form, [&](Form& f) {
            ids.push_back(f.GetId());
            values.push_back(value);
        });
    }
}

float PasteOffsetStep()
{
    // At 96 units per inch the step is 16.
    return static_cast<float>(static_cast<double>(Qel::Shape::ShapeEngine::Instance()->unitsPerInch) *
                              kPasteOffsetInches);
}

// With a step of 16, a candidate at 0, 0 and page forms of the same size at 0, 0 and 16, 16, two
// rounds move it to 32, 32 and the third finds it free. Two forms allow exactly those three
// rounds.
Transformation FindFreePlacement(const Transformation& candidate, const Forms& pageForms)
{
    const float step = PasteOffsetStep();
    Transformation result = candidate;
    // Each step moves the candidate past every frame it met, so each form
    // can stop it at most once; the bound also ends the walk when the
    // coordinates are too large for the step to change them.
    for (int round = 0; round <= pageForms.GetCount(); ++round) {
        bool taken = false;
        for (const SharePtr<Form>& form : pageForms)
            if (form.Get() && form->GetTransform().frame == result.frame) {
                taken = true;
                break;
            }
        if (!taken) break;
        result.frame.x += step;
        result.frame.y += step;
    }
    return result;
}

std::unique_ptr<Qel::Shape::Api::FormResult> OffsetPastedForms(const Forms& pageForms, const Forms& pasted)
{
    if (pasted.GetCount() == 0) return nullptr;
    const SharePtr<Form> last = pasted.GetAt(pasted.GetCount() - 1);
    IZorShape* reference = AsZorShape(last.Get());
    if (!reference) return nullptr;
    // A copy, because the offset is the difference between the old and the new place. If the old
    // place is already free, the offset is 0, 0 and MoveFormsBy is still called.
    const Transformation old = reference->GetTransform();
    const Transformation placed = FindFreePlacement(old, pageForms);
    return MoveFormsBy(placed.frame.x - old.frame.x, placed.frame.y - old.frame.y, pasted.begin(),
                       pasted.end(), pasted.begin(), pasted.end());
}

bool IsSameTheme(const SharePtr<Qel::Shape::Theme>& share, const Qel::Shape::Theme* theme)
{
    const Qel::Shape::Theme* held = share.Get();
    // Identity settles the case of two nulls and saves a full comparison; the next line rules out
    // a single null before both are dereferenced.
    if (held == theme) return true;
    if (!held || !theme) return false;
    return *held == *theme;
}

bool IsSameWordArtSettings(const GlyphoraSettings* a, const GlyphoraSettings* b)
{
    if (a == b) return true;
    if (!a || !b) return false;
    return *a == *b;
}

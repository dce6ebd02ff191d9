// The 3-D look of the selected forms: a camera and light rig, a top bevel,
// the default scene and no top bevel, each one undo step that imports 3-D
// property bags into the forms.
#include "editing/services/markeredits.h"
#include "editing/services/textformatops.h"
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapeopframe.h"
#include "foundation/property/propertybag.h"
#include "shape/editor/orderresult.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/form.h"
#include "shape/form/formbag.h"
#include "shape/style/scene3d.h"

#include <vector>

namespace ZorScene3DEdits {

using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;
using Qel::Shape::FormHandles;
namespace Key3D = Qel::Shape::Key3D;

// The camera of a scene's bag: keys 1100, 1101, 1103, 1104 and 1105 when it
// has values for all of them (defaults count), else an empty bag.
PropertyBagPtr ToSceneBag(const PropertyBagPtr& scene)
{
    // A missing scene gives an empty bag and not a null one, so Nested has a bag to wrap.
    if (scene.IsEmpty()) return PropertyBag::CreateShared(true);
    return Qel::Shape::ExtractCameraStyle(*scene);
}

// Wraps a bag under one key of an outer bag, the form in which the edits below hand scene and
// shape properties to ApplyPropertiesToForms. The outer entry is attached even when an entry
// inside is marked for removal, as in RemoveTopBevel.
PropertyBagPtr Nested(LONG key, const PropertyBagPtr& value)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    bag->SetValue<PropertyBagPtr>(key, value, Qel::Property::PropertyStateAttached);
    return bag;
}

// A bag whose one entry is true under the key. The edits below use it for the two Remove keys, in
// a second pass after the real properties were applied.
PropertyBagPtr Flag(LONG key)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    bag->SetValue<bool>(key, true, Qel::Property::PropertyStateAttached);
    return bag;
}

// The selected forms' properties merged into one bag.
PropertyBagPtr MergedSelectionProperties(const FormHandles& range, const Qel::Shape::Theme* theme)
{
    PropertyBagPtr merged = PropertyBag::CreateShared(true);
    // The forms all export into the same bag, so the default checks made on it judge the selection
    // as a whole and not form by form.
    for (const SharePtr<Qel::Shape::Form>& form : range)
        if (form.Get()) form->ExportProperties(*merged, theme);
    return merged;
}

// A nested bag of the merged properties that holds nothing.
bool EmptyNested(const PropertyBagPtr& bag, LONG key)
{
    // A missing key, a null nested bag and a nested bag with no entries all count as nothing.
    if (!bag->HasValue(key)) return true;
    const PropertyBagPtr nested = bag->GetValue<PropertyBagPtr>(key);
    return nested.IsEmpty() || nested->GetCount() == 0;
}

// The type comes first here but last in Bevel::Create. Callers test the result for empty before
// they use it.
UniquePtr<Qel::Shape::Bevel> MakeBevel(int type, float width, float height)
{
    return UniquePtr<Qel::Shape::Bevel>::Adopt(
        Qel::Shape::Bevel::Create(width, height, Qel::Shape::Render::BevelStyle(type)));
}

} // namespace ZorScene3DEdits

// The shared frame of the 3-D edits: it finds the forms and their theme, lets the callback change
// them and records one undo step. Both returns of 10 come before BeginShapeEdit, so there is
// nothing to close on those paths.
int CZorShapeHandler::Run3DEdit(
    int kind, UINT descriptionId,
    const std::function<void(const Qel::Shape::FormHandles&, const Qel::Shape::Theme*)>& change)
{
    ZorShapeFrame::Target target;
    if (TakeSelection(target) != 0) return 10;
    const Qel::Shape::Theme* theme = ZorShapeFrame::PageTheme(target);
    if (!theme) return 10;
    ShapeEditArea area;
    BeginShapeEdit(area, m_marker, 0);
    // Made before the callback runs, so that it is built from the forms as they were; Record takes
    // it only after the change.
    auto result = Qel::Memory::SharePtr<Qel::Shape::Api::FormResult>::Adopt(
        Qel::Shape::Api::MakeFormResult(target.range, 0x3b5, 0, false, Qel::Shape::FormHandles()));
    // The callback reports nothing back, so the step is recorded even if it returned early without
    // touching a form.
    change(target.range, theme);
    ZorShapeFrame::Record(target, kind, descriptionId, result);
    EndShapeEdit(area);
    return 0;
}

// Returns 4 for a null or empty scene. Only what ToSceneBag extracts reaches the forms, not the
// scene's whole bag.
int CZorShapeHandler::ApplyScene3D(const Qel::Memory::UniquePtr<Qel::Shape::Scene3D>* scene)
{
    using namespace ZorScene3DEdits;
    if (!scene || scene->IsEmpty()) return 4;
    const PropertyBagPtr camera = ToSceneBag((*scene)->GetProperties());
    // The callbacks capture by reference, which holds because Run3DEdit calls them before it
    // returns.
    return Run3DEdit(186, 13275, [&](const FormHandles& range, const Qel::Shape::Theme* theme) {
        Qel::Shape::Api::ApplyPropertiesToForms(range, *Nested(Qel::Shape::FormBagKey::Scene3D, camera),
                                                theme);
    });
}

// The size comes from the default for the type, and the one bevel is built up front and shared by
// all the selected forms.
int CZorShapeHandler::ApplyBevelPreset(int bevelType)
{
    using namespace ZorScene3DEdits;
    float width = 0, height = 0;
    Qel::Shape::Bevel::GetDefaultSize(bevelType, width, height);
    const UniquePtr<Qel::Shape::Bevel> bevel = MakeBevel(bevelType, width, height);
    return Run3DEdit(187, 13276, [&](const FormHandles& range, const Qel::Shape::Theme* theme) {
        if (bevel.IsEmpty()) return;
        PropertyBagPtr shape = PropertyBag::CreateShared(true);
        // Only the preset: a form's bevel takes the new preset and keeps a
        // size of its own; a form without a bevel takes this one whole.
        shape->SetValue<UniquePtr<Qel::Shape::Bevel>>(Key3D::BevelTop, bevel,
                                                      Qel::Property::PropertyStateAttached);
        Qel::Shape::Api::ApplyPropertiesToForms(range, *Nested(Qel::Shape::FormBagKey::Sp3D, shape), theme);
    });
}

int CZorShapeHandler::ResetScene3D()
{
    using namespace ZorScene3DEdits;
    return Run3DEdit(188, 13277, [&](const FormHandles& range, const Qel::Shape::Theme* theme) {
        const UniquePtr<Qel::Shape::Scene3D> scene =
            UniquePtr<Qel::Shape::Scene3D>::Adopt(Qel::Shape::Scene3D::Create());
        if (scene.IsEmpty()) return;
        Qel::Shape::Api::ApplyPropertiesToForms(
            range, *Nested(Qel::Shape::FormBagKey::Scene3D, ToSceneBag(scene->GetProperties())), theme);
        // Exported after the default scene was applied, so the checks below see the forms' new
        // properties and not the old ones.
        const PropertyBagPtr merged = MergedSelectionProperties(range, theme);
        // The scene is dropped altogether only if the forms' own 3-D properties are empty or
        // default too. With a bevel that is not default in the merged bag, the second test fails
        // and the forms keep the default scene just applied.
        if (Qel::Shape::Is3DDefault(Qel::Shape::FormBagKey::Scene3D, merged) &&
            (EmptyNested(merged, Qel::Shape::FormBagKey::Sp3D) ||
             Qel::Shape::Is3DDefault(Qel::Shape::FormBagKey::Sp3D, merged)))
            Qel::Shape::Api::ApplyPropertiesToForms(range, *Flag(Qel::Shape::FormBagKey::RemoveScene3D),
                                                    theme);
    });
}

int CZorShapeHandler::RemoveTopBevel()
{
    using namespace ZorScene3DEdits;
    return Run3DEdit(189, 13278, [&](const FormHandles& range, const Qel::Shape::Theme* theme) {
        // This bevel is not a new look for the forms: it goes into the bag in the Remove state,
        // where ApplyBevelPreset uses Attached, and so marks the BevelTop entry for removal.
        const UniquePtr<Qel::Shape::Bevel> bevel = MakeBevel(2, 76200, 76200);
        if (!bevel.IsEmpty()) {
            PropertyBagPtr shape = PropertyBag::CreateShared(true);
            shape->SetValue<UniquePtr<Qel::Shape::Bevel>>(Key3D::BevelTop, bevel,
                                                          Qel::Property::PropertyStateRemove);
            Qel::Shape::Api::ApplyPropertiesToForms(range, *Nested(Qel::Shape::FormBagKey::Sp3D, shape),
                                                    theme);
        }
        // One merged bag, taken after the removal, serves both checks. The scene check therefore
        // does not see what the RemoveSp3D pass changes.
        const PropertyBagPtr merged = MergedSelectionProperties(range, theme);
        if (Qel::Shape::Is3DDefault(Qel::Shape::FormBagKey::Sp3D, merged))
            Qel::Shape::Api::ApplyPropertiesToForms(range, *Flag(Qel::Shape::FormBagKey::RemoveSp3D), theme);
        // Unlike in ResetScene3D, this test stands alone: a default scene goes even when the forms
        // keep other 3-D properties.
        if (Qel::Shape::Is3DDefault(Qel::Shape::FormBagKey::Scene3D, merged))
            Qel::Shape::Api::ApplyPropertiesToForms(range, *Flag(Qel::Shape::FormBagKey::RemoveScene3D),
                                                    theme);
    });
}

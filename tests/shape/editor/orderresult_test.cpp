/*
 * Checks that reordering forms in a list can be undone and redone exactly, and that property bags
 * for 3D scenes and picture colour modes hold what they should. The reordering test runs several
 * entries against one list, comparing form pointers before and after. Each entry has to leave the
 * list in its starting order, because the next one begins from it. The bag test builds its input
 * afresh and looks at keys, counts and nested values.
 */
#include "shape/editor/orderresult.h"

#include "shape/form/formbag.h"
#include "shape/form/forms.h"
#include "shape/style/effect.h"
#include "shape/style/scene3d.h"
#include "tests/shape/form/formtesthelpers.h"

#include <gtest/gtest.h>

namespace Qel::Shape {
namespace {

using Property::PropertyBag;
using Property::PropertyBagPtr;

TEST(OrderResult, UndoAndRedoAreExactInversesInBothMoveOrders)
{
    Forms list(true);
    for (int i = 0; i < 5; ++i)
        list.Append(IdPolicy::AssignTree,
                    FormTest::Box(FormTest::Frame(float(i), 0, 1, 1), FormTest::Solid(1, 1, 1)));
    // Compares forms by address, so the check is on which form stands where, not on equal content.
    auto order = [&] {
        std::vector<Form*> out;
        for (const auto& f : list.GetForms())
            out.push_back(f.Get());
        return out;
    };
    const std::vector<Form*> start = order();
    // Each row holds positions, offsets and the reverse flag. In the second row the order matters:
    // moving form 0 to 3 first would slide form 1 down to index 0, and position 1 would then name
    // another form. Taking 1 to 4 first leaves index 0 alone.
    const std::vector<std::tuple<std::vector<int32_t>, std::vector<int32_t>, bool>> entries = {
        {{2}, {2}, false},      // the form at 2 goes to 4
        {{0, 1}, {3, 3}, true}, // replayed from the last move
        {{1, 3}, {-1, 1}, false},
    };
    for (const auto& [positions, offsets, reverse] : entries) {
        Api::OrderResult result(&list);
        auto entry = std::make_unique<Api::OrderEntry>();
        entry->positions = positions;
        entry->offsets = offsets;
        entry->reverse = reverse;
        result.entries.push_back(Memory::SharePtr<Api::OrderEntry>::Adopt(std::move(entry)));
        OptRectF area;
        result.Redo(area, nullptr);
        const std::vector<Form*> moved = order();
        // Without this, a Redo that moved nothing would pass the checks that follow.
        EXPECT_NE(moved, start);
        result.Undo(area, nullptr);
        EXPECT_EQ(order(), start);
        result.Redo(area, nullptr);
        EXPECT_EQ(order(), moved);
        // Puts the starting order back for the next entry and for the direct MoveForms calls after
        // the loop.
        result.Undo(area, nullptr);
        EXPECT_TRUE(area.valid);
    }
    MoveForms(list, {2}, {2}, false);
    EXPECT_EQ(list.GetAt(4).Get(), start[2]);
    // Lists of different lengths move nothing.
    MoveForms(list, {0, 1}, {1}, false);
    EXPECT_EQ(list.GetAt(4).Get(), start[2]);
}

TEST(OrderResult, ThreeDDefaultsAndColourModeBags)
{
    auto bagWith = [](LONG key, const PropertyBagPtr& nested) {
        PropertyBagPtr bag = PropertyBag::CreateShared(true);
        bag->SetValue<PropertyBagPtr>(key, nested, Property::PropertyStateExplicit);
        return bag;
    };
    std::unique_ptr<Scene3D> scene = Scene3D::Create();
    PropertyBagPtr plain = PropertyBag::CreateShared(true);
    plain->MergeFrom(*scene->GetProperties());
    EXPECT_TRUE(Is3DDefault(FormBagKey::Scene3D, bagWith(FormBagKey::Scene3D, plain)));
    scene->SetCameraZoom(2.0f);
    PropertyBagPtr zoomed = PropertyBag::CreateShared(true);
    zoomed->MergeFrom(*scene->GetProperties());
    EXPECT_FALSE(Is3DDefault(FormBagKey::Scene3D, bagWith(FormBagKey::Scene3D, zoomed)));
    // The same nested bag passed under the Scene3D key, so the key alone makes the difference
    // here.
    EXPECT_FALSE(Is3DDefault(FormBagKey::Effects, bagWith(FormBagKey::Effects, plain)));
    // A bag without a scene does not count as holding the default one.
    EXPECT_FALSE(Is3DDefault(FormBagKey::Scene3D, PropertyBag::CreateShared(true)));

    namespace Key = EffectKey;
    // A mode sets its own effect and carries markers against the others, leaving out the marker
    // that would cancel itself: mode 2 fills LuminanceSlot and omits ResetLuminance. Mode 0 has no
    // effect, written as 0, and carries all four markers.
    const struct
    {
        int mode;
        LONG effect;
        std::vector<LONG> markers;
    } modes[] = {
        {0, 0, {Key::RemoveBiLevel, Key::RemoveGrayscale, Key::ResetLuminance, Key::RemoveDuotone}},
        {1, Key::GrayscaleSlot, {Key::RemoveBiLevel, Key::ResetLuminance, Key::RemoveDuotone}},
        {2, Key::LuminanceSlot, {Key::RemoveBiLevel, Key::RemoveGrayscale, Key::RemoveDuotone}},
        {3, Key::BiLevelSlot, {Key::RemoveGrayscale, Key::ResetLuminance, Key::RemoveDuotone}},
    };
    for (const auto& m : modes) {
        const PropertyBagPtr bag = PictureColorModeBag(m.mode);
        // The count catches extra keys that the marker loop would miss; each row comes to four, as
        // 4 + 0 or 3 + 1.
        EXPECT_EQ(bag->GetCount(), m.markers.size() + (m.effect ? 1 : 0)) << m.mode;
        for (LONG marker : m.markers)
            EXPECT_TRUE(bag->GetValue<bool>(marker)) << m.mode << " " << marker;
    }
    const PropertyBagPtr washout = PictureColorModeBag(2)->GetValue<PropertyBagPtr>(Key::LuminanceSlot);
    EXPECT_EQ(washout->GetValue<float>(Key::Brightness), 0.7f);
    EXPECT_EQ(washout->GetValue<float>(Key::Contrast), -0.7f);
    EXPECT_EQ(
        PictureColorModeBag(3)->GetValue<PropertyBagPtr>(Key::BiLevelSlot)->GetValue<float>(Key::Threshold),
        0.5f);
    // Mode 4, past the last row of the table, gives an empty bag and not a null pointer.
    EXPECT_EQ(PictureColorModeBag(4)->GetCount(), 0u);
}

} // namespace
} // namespace Qel::Shape

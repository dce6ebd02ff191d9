// Document-side body properties: their conversion into text-document body
// settings, the cached settings following every change, copies and equality.
#include "text/model/docbodyprops.h"

#include "shape/core/units.h"
#include "shape/form/shape.h"
#include "shape/render/shapegeometry.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Qel::Shape::OptRectF;

std::unique_ptr<CZorTextObject> BodyPropsNewText(Qel::Shape::ContentsSite* host = nullptr)
{
    return CZorTextObject::Create(nullptr, host, nullptr, 1, FaceTableKey());
}

TEST(DocBodyProperties, AttributesReachTheDocumentSettings)
{
    struct Case
    {
        const char* what;
        std::function<void(CZorDocTextBodyProperties&)> set;
        DWORD key;
        bool present;
        LONG value;
    } cases[] = {
        {"rotation", [](auto& b) { ParamSetInt(b.GetAttributes(), DocBodyKey::Rot, -90, PARAM_LONG); },
         ZorBodyKey::Rotation, true, -90},
        {"anchor ctr", [](auto& b) { b.SetAnchor(1); }, ZorBodyKey::Anchor, true, 32},
        {"anchor b", [](auto& b) { b.SetAnchor(2); }, ZorBodyKey::Anchor, true, 16},
        {"anchor just", [](auto& b) { b.SetAnchor(3); }, ZorBodyKey::Anchor, false, 0},
        {"eaVert", [](auto& b) { b.SetVert(4); }, ZorBodyKey::Vertical, true, 1},
        // Every vertical kind lays its lines out top to bottom; vert270 turns
        // that half round.
        {"vert", [](auto& b) { b.SetVert(1); }, ZorBodyKey::Vertical, true, 1},
        {"vert270", [](auto& b) { b.SetVert(2); }, ZorBodyKey::Vertical, true, 1},
        {"vert270 turned", [](auto& b) { b.SetVert(2); }, ZorBodyKey::TurnedLeft, true, 1},
        {"vert turned not", [](auto& b) { b.SetVert(1); }, ZorBodyKey::TurnedLeft, false, 0},
        // The rotation is written only from rot: a vertical kind alone
        // leaves the rotation the text inherits.
        {"vert270 keeps no rotation", [](auto& b) { b.SetVert(2); }, ZorBodyKey::Rotation, false, 0},
        {"eaVert keeps no rotation", [](auto& b) { b.SetVert(4); }, ZorBodyKey::Rotation, false, 0},
        {"vert270 on a rotation",
         [](auto& b) {
             b.SetVert(2);
             ParamSetInt(b.GetAttributes(), DocBodyKey::Rot, 90, PARAM_LONG);
         },
         ZorBodyKey::Rotation, true, 90},
        {"wordArtVert", [](auto& b) { b.SetVert(3); }, ZorBodyKey::Vertical, true, 1},
        // Word art's kinds stack upright letters, lines following rightwards
        // or leftwards; the other kinds stack none.
        {"wordArtVert stacks", [](auto& b) { b.SetVert(3); }, ZorBodyKey::StackedLetters, true, 1},
        {"wordArtVertRtl stacks", [](auto& b) { b.SetVert(6); }, ZorBodyKey::StackedLetters, true, 2},
        {"eaVert stacks none", [](auto& b) { b.SetVert(4); }, ZorBodyKey::StackedLetters, false, 0},
        {"horz", [](auto& b) { b.SetVert(0); }, ZorBodyKey::Vertical, true, 0},
        {"horz keeps no rotation", [](auto& b) { b.SetVert(0); }, ZorBodyKey::Rotation, false, 0},
        {"wrap none", [](auto& b) { b.SetWrap(0); }, ZorBodyKey::WordWrap, true, 0},
        {"wrap square", [](auto& b) { b.SetWrap(1); }, ZorBodyKey::WordWrap, true, 1},
        {"no wrap without a host", [](auto&) {}, ZorBodyKey::WordWrap, false, 0},
        {"anchorCtr", [](auto& b) { ParamSetInt(b.GetAttributes(), DocBodyKey::AnchorCtr, 1, PARAM_UINT8); },
         ZorBodyKey::AnchorCentred, true, 1},
        {"spAutoFit",
         [](auto& b) {
             auto fit = std::make_unique<TextAutofit>();
             fit->kind = 2;
             b.SetAutofit(std::move(fit));
         },
         ZorBodyKey::AutofitKind, true, 2},
        {"flat text", [](auto& b) { b.SetFlatTextDepth(std::make_unique<int32_t>(12700)); },
         ZorBodyKey::FlatTextDepth, true, 12700},
    };
    for (const Case& c : cases) {
        CZorDocTextBodyProperties body;
        c.set(body);
        auto text = BodyPropsNewText();
        ASSERT_TRUE(ApplyBodyPropertiesToDocument(*text, body));
        const CQelParameterSet& base = text->GetDocument()->BaseSet();
        EXPECT_EQ(base->HasItem(c.key) != FALSE, c.present) << c.what;
        if (c.present) {
            EXPECT_EQ(ParamGetInt(base, c.key), c.value) << c.what;
        }
    }
}

// A body that names its vertical kind but no rotation draws at the rotation
// its host passes on; the turn of vert270 goes on top of it, and a kind of
// its own drops a turn the host's kind had.
TEST(DocBodyProperties, AVerticalBodyWithoutRotationTakesTheInheritedOne)
{
    struct Case
    {
        int ownVert;       // -1: none
        int inheritedVert; // -1: none
        int drawn;
    } cases[] = {{4, -1, 90}, {2, -1, 270}, {-1, 2, 270}, {4, 2, 90}, {0, 2, 90}, {-1, -1, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ownVert << " " << c.inheritedVert);
        CZorDocTextBodyProperties inherited;
        ParamSetInt(inherited.GetAttributes(), DocBodyKey::Rot, 90, PARAM_LONG);
        if (c.inheritedVert >= 0) inherited.SetVert(c.inheritedVert);
        auto parent = BodyPropsNewText();
        ASSERT_TRUE(ApplyBodyPropertiesToDocument(*parent, inherited));
        CZorDocTextBodyProperties own;
        if (c.ownVert >= 0) own.SetVert(c.ownVert);
        auto text = BodyPropsNewText();
        ASSERT_TRUE(ApplyBodyPropertiesToDocument(*text, own));
        CZorTextDocument& document = *text->GetDocument();
        document.BuildOverrideSettings(parent->GetDocument()->BaseSet());
        EXPECT_EQ(document.GetDrawnRotation(), c.drawn);
    }
}

TEST(DocBodyProperties, AutofitInsetsAndRectangleHosts)
{
    CZorDocTextBodyProperties body;
    auto fit = std::make_unique<TextAutofit>();
    fit->kind = 1;
    fit->values = Qel::Memory::SharePtr<TextAutofitValues>::Adopt(
        std::make_unique<TextAutofitValues>(TextAutofitValues{62500, 20000}));
    body.SetAutofit(std::move(fit));
    ParamSetInt(body.GetAttributes(), DocBodyKey::LIns, 914400, PARAM_LONG);
    auto text = BodyPropsNewText();
    ASSERT_TRUE(ApplyBodyPropertiesToDocument(*text, body));
    CZorTextDocument& document = *text->GetDocument();
    EXPECT_EQ(ParamGetInt(document.BaseSet(), ZorBodyKey::FontScale), 6250);
    EXPECT_EQ(document.lineSpacingReduction, 20000);
    EXPECT_EQ(document.storedScalePending, 1);
    EXPECT_FLOAT_EQ(document.GetLeftInset(), Qel::Shape::InchesToUnits(1.0f));

    // Without a wrap attribute, a rectangle's text wraps; another shape's
    // text keeps its default.
    for (const int32_t preset : {100, 101}) {
        auto shape = Qel::Shape::Shape::CreateInFrame(OptRectF{1, 0, 0, 914400, 914400}, 0);
        shape->GetShapeProperties().geometry.presetType = preset;
        auto hosted = BodyPropsNewText(shape.get());
        ASSERT_TRUE(ApplyBodyPropertiesToDocument(*hosted, CZorDocTextBodyProperties()));
        EXPECT_EQ(hosted->GetDocument()->BaseSet()->HasItem(ZorBodyKey::WordWrap) != FALSE, preset == 100);
    }
}

TEST(DocBodyProperties, CachedSettingsFollowEveryChange)
{
    CZorDocTextBodyProperties body;
    body.SetAnchor(1);
    CQelParameterSet first;
    ASSERT_EQ(body.GetDocumentSettings(first), 1);
    EXPECT_EQ(first->GetSetId(), DWORD(0x30D5));
    EXPECT_EQ(ParamGetInt(first, ZorBodyKey::Anchor), 32);
    CQelParameterSet again;
    ASSERT_EQ(body.GetDocumentSettings(again), 1);
    EXPECT_NE(again.Get(), first.Get()); // a clone of the cache
    EXPECT_EQ(ParamGetInt(again, ZorBodyKey::Anchor), 32);

    struct Change
    {
        const char* what;
        std::function<void(CZorDocTextBodyProperties&)> change;
        DWORD key;
        LONG value;
    } changes[] = {
        {"anchor", [](auto& b) { b.SetAnchor(2); }, ZorBodyKey::Anchor, 16},
        {"flat-text depth", [](auto& b) { b.SetFlatTextDepth(std::make_unique<int32_t>(5)); },
         ZorBodyKey::FlatTextDepth, 5},
        {"attribute written directly",
         [](auto& b) { ParamSetInt(b.GetAttributes(), DocBodyKey::Rot, 45, PARAM_LONG); },
         ZorBodyKey::Rotation, 45},
    };
    for (const Change& c : changes) {
        c.change(body);
        CQelParameterSet settings;
        ASSERT_EQ(body.GetDocumentSettings(settings), 1) << c.what;
        EXPECT_EQ(ParamGetInt(settings, c.key), c.value) << c.what;
    }
}

// Equal bodies (every shape of a diagram) share the settings made for the
// first of them; each caller still gets a set of its own, a reader the kept
// one, and a body that changes makes its own again.
TEST(DocBodyProperties, EqualBodiesShareTheirSettings)
{
    CZorDocTextBodyProperties a, b;
    a.SetAnchor(1);
    b.SetAnchor(1);
    CQelParameterSet first, second;
    ASSERT_EQ(a.GetDocumentSettings(first), 1);
    ASSERT_EQ(b.GetDocumentSettings(second), 1);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_NE(first->IsEqual(second.Get(), nullptr), FALSE);

    CQelParameterSet read, readAgain;
    ASSERT_EQ(b.ReadDocumentSettings(read), 1);
    ASSERT_EQ(b.ReadDocumentSettings(readAgain), 1);
    EXPECT_EQ(read.Get(), readAgain.Get());
    EXPECT_NE(read.Get(), second.Get());
    EXPECT_EQ(ParamGetInt(read, ZorBodyKey::Anchor), 32);

    // What a caller does to its own set reaches neither body.
    ParamSetInt(first, ZorBodyKey::Anchor, 8, PARAM_LONG);
    ParamSetInt(second, ZorBodyKey::Anchor, 8, PARAM_LONG);
    for (CZorDocTextBodyProperties* body : {&a, &b}) {
        CQelParameterSet settings;
        ASSERT_EQ(body->GetDocumentSettings(settings), 1);
        EXPECT_EQ(ParamGetInt(settings, ZorBodyKey::Anchor), 32);
    }
    CZorDocTextBodyProperties c;
    c.SetAnchor(1);
    CQelParameterSet third;
    ASSERT_EQ(c.GetDocumentSettings(third), 1);
    EXPECT_EQ(ParamGetInt(third, ZorBodyKey::Anchor), 32);

    // One body changes: the other keeps its settings.
    b.SetAnchor(2);
    CQelParameterSet changed, unchanged;
    ASSERT_EQ(b.ReadDocumentSettings(changed), 1);
    ASSERT_EQ(a.ReadDocumentSettings(unchanged), 1);
    EXPECT_EQ(ParamGetInt(changed, ZorBodyKey::Anchor), 16);
    EXPECT_EQ(ParamGetInt(unchanged, ZorBodyKey::Anchor), 32);

    // An attribute written directly into a body that found its settings
    // kept: that body makes its own again, while the kept ones, and what
    // equal bodies read, stay as they were.
    CZorDocTextBodyProperties d, e;
    d.SetAnchor(1);
    e.SetAnchor(1);
    CQelParameterSet dRead, eRead;
    ASSERT_EQ(d.ReadDocumentSettings(dRead), 1);
    ASSERT_EQ(e.ReadDocumentSettings(eRead), 1);
    EXPECT_EQ(dRead.Get(), eRead.Get());
    ParamSetInt(e.GetAttributes(), DocBodyKey::Rot, 45, PARAM_LONG);
    CQelParameterSet eWritten, dAgain;
    ASSERT_EQ(e.ReadDocumentSettings(eWritten), 1);
    ASSERT_EQ(d.ReadDocumentSettings(dAgain), 1);
    EXPECT_EQ(ParamGetInt(eWritten, ZorBodyKey::Rotation), 45);
    EXPECT_EQ(ParamGetInt(eWritten, ZorBodyKey::Anchor), 32);
    EXPECT_FALSE(dAgain->HasItem(ZorBodyKey::Rotation));
    EXPECT_EQ(dAgain.Get(), dRead.Get());
    CZorDocTextBodyProperties f;
    f.SetAnchor(1);
    CQelParameterSet fRead;
    ASSERT_EQ(f.ReadDocumentSettings(fRead), 1);
    EXPECT_FALSE(fRead->HasItem(ZorBodyKey::Rotation));
    // Written back to what it was, the body finds the kept settings again.
    e.GetAttributes()->RemoveItem(DocBodyKey::Rot);
    CQelParameterSet eBack;
    ASSERT_EQ(e.ReadDocumentSettings(eBack), 1);
    EXPECT_EQ(eBack.Get(), dRead.Get());
}

TEST(DocBodyProperties, CopiesAndEquality)
{
    CZorDocTextBodyProperties body;
    auto warp = std::make_unique<TextWarp>();
    warp->preset = 7;
    body.SetTextWarp(std::move(warp));
    auto fit = std::make_unique<TextAutofit>();
    fit->kind = 1;
    fit->values = Qel::Memory::SharePtr<TextAutofitValues>::Adopt(std::make_unique<TextAutofitValues>());
    body.SetAutofit(std::move(fit));
    ParamSetInt(body.GetAttributes(), DocBodyKey::LIns, 91440, PARAM_LONG);
    const auto copy = body.Clone();
    auto& same = static_cast<CZorDocTextBodyProperties&>(*copy);
    EXPECT_TRUE(same.Equals(body));
    EXPECT_NE(same.GetTextWarp().Get(), body.GetTextWarp().Get());
    EXPECT_EQ(same.GetAutofit()->values.Get(), body.GetAutofit()->values.Get()); // the values are shared
    // Insets count.
    ParamSetInt(same.GetAttributes(), DocBodyKey::LIns, 0, PARAM_LONG);
    EXPECT_FALSE(same.Equals(body));
    CZorDocTextBodyProperties other;
    auto otherWarp = std::make_unique<TextWarp>();
    otherWarp->preset = 8;
    other.SetTextWarp(std::move(otherWarp));
    EXPECT_FALSE(other.Equals(CZorDocTextBodyProperties()));
}

} // namespace

// The shape state editor: the state codes and parameters each operation
// leaves, the refusals that leave everything as it was and ask nothing of
// the view, and the formatting the format-copy states take up and give up.
#include "document/operations/formatcopy.h"
#include "document/shapes/zorshape.h"
#include "editing/shapes/shapestateeditor.h"
#include "editing/shapes/shapetools.h"
#include "formats/marker/markersite.h"
#include "shape/core/units.h"
#include "shape/editor/cropeditor.h"
#include "shape/form/form.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "tests/editing/editingview.h"
#include "tests/formats/testengine.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

namespace {

using EditingTest::MarkerPtr;

// The catalog's rectangle.
constexpr int kStateRectanglePreset = 12;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;

// Text editing is on or off as the test says.
class EditingSwitch final : public IZorTextEditController
{
public:
    int IsEditing() override { return editing; }
    int BeginEdit(Qel::Shape::ContentsSite*, int) override { return 1; }
    void EndEdit(int, int) override {}
    void Commit() override {}
    CZorTextEditor* GetEditor() override { return nullptr; }
    int IsOutlineEditing() override { return 0; }
    void Refresh(int) override {}
    void RefreshAll(int) override {}

    int editing = 0;
};

// The view notes the tools it is asked for and shows the state editor the
// test gives it, or with makeTools the tools the program switches for it.
class ToolView final : public EditingTest::EditingView, public IZorShapeEditorInterface
{
public:
    IZorShapeEditorInterface* GetEditorInterface() override { return editorOpen ? this : nullptr; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(SharePtr<Qel::Property::PropertyBag>&) override {}
    void* GetObject() override { return nullptr; }
    void* SelectForm(int, void*, int) override { return nullptr; }
    IZorTextEditController* GetTextEditController() override { return &text; }
    Qel::Shape::Editor::EditorHolder* GetEditorHolder() override { return &Holder(); }
    void RestoreCropState() override { shapeTools.RestoreCropState(); }

    void OnResetState() override { Tell("select", kStateSelect); }
    void OnEnterFormState(const SharePtr<Form>& form, int value) override
    {
        drawnForms.push_back(form.Get());
        Tell("form " + std::to_string(value), 0);
    }
    void OnEnterFormState2(const SharePtr<Form>& form, int value) override
    {
        drawnForms.push_back(form.Get());
        Tell("form2 " + std::to_string(value), 0);
    }
    void OnEnterState15(int a, int b) override
    {
        Tell("15 " + std::to_string(a) + " " + std::to_string(b), 15);
    }
    void OnEnterKindState(int kind, bool flag1, bool flag2, int d) override
    {
        Tell("kind " + std::to_string(kind) + (flag1 ? " curved" : "") + (flag2 ? " arrow" : "") + " " +
                 std::to_string(d),
             0);
    }
    void OnEnterState10(int a) override { Tell("10 " + std::to_string(a), 10); }
    void OnEnterState32768(int a, int b) override
    {
        Tell("32768 " + std::to_string(a) + " " + std::to_string(b), 0);
    }
    void OnEnterState32770() override { Tell("32770", 32770); }
    void OnEnterState18() override { Tell("crop", kStateCrop); }
    void OnEnterState19() override { Tell("crop outline", kStateCropOutline); }
    void OnCopyShapeFormat(int a) override { Tell("copy shape " + std::to_string(a), 0); }
    void OnCopyTextFormat(int a) override { Tell("copy text " + std::to_string(a), 0); }
    void OnEnterEditPoints() override { Tell("points", kStateEditPoints); }

    Qel::Shape::Editor::EditorHolder& Holder() { return makeTools ? shapeTools.GetHolder() : holder; }

    bool editorOpen = true;
    EditingSwitch text;
    Qel::Shape::Editor::EditorHolder holder;
    // Whether the program's tools follow the states (else the holder keeps
    // what a test gives it).
    bool makeTools = false;
    CZorShapeTools shapeTools{selection};
    std::vector<std::string> tools;
    std::vector<Form*> drawnForms;

private:
    void Tell(const std::string& what, int state)
    {
        tools.push_back(what);
        if (makeTools && state) shapeTools.Enter(state);
    }
};

class ShapeStateEditorTest : public ::testing::Test
{
protected:
    void SetUp() override { marker->SetSite(&view); }
    void TearDown() override { marker->SetSite(nullptr); }
    CZorShapeStateEditor& states() { return *marker->GetShapeStateEditor(); }
    void SelectOnly(const SharePtr<Form>& form)
    {
        view.selection.Clear(true, false);
        if (form.Get()) view.Select(form, 0);
    }

    FormatsTest::TestEngine engine;
    MarkerPtr marker{CZorMarker::Create(nullptr)};
    ToolView view;
    const std::string picturePath = std::string(QEL_TEST_DATA_DIR) + "/../../fuzz/corpus/image_png/card.png";
    SharePtr<Form> picture =
        SharePtr<Form>::Adopt(std::unique_ptr<Form>(Qel::Shape::Picture::CreatePictureFromPath(
            CQelStringW(std::u16string(picturePath.begin(), picturePath.end()).c_str()), true, true)));
};

TEST_F(ShapeStateEditorTest, StatesAndParametersFollowTheOperations)
{
    ASSERT_NE(picture.Get(), nullptr);
    EXPECT_EQ(states().GetState().state, 0);
    struct Step
    {
        const char* what;
        std::function<int(CZorShapeStateEditor&)> run;
        int state, first, second;
    };
    const int pair[2] = {77, 5};
    const SharePtr<Form> drawn =
        SharePtr<Form>::Adopt(std::unique_ptr<Form>(NewZorShapeFromPreset(kStateRectanglePreset)));
    const Step steps[] = {
        {"kind 1 with one flag", [](auto& s) { return s.EnterKindState(1, true, false, 0x1FF); }, 5, 0, 0xFF},
        {"a kind above 2", [](auto& s) { return s.EnterKindState(3, true, true, 0x12); }, 0, 0, 0x12},
        {"a form tool", [&](auto& s) { return s.EnterFormState(drawn, 9, pair); }, 77, 5, 9},
        {"the second form tool", [&](auto& s) { return s.EnterFormState2(drawn, 8, pair); }, 77, 5, 8},
        {"two values", [](auto& s) { return s.EnterState15(3, 4); }, 15, 3, 4},
        {"two values for the view only", [](auto& s) { return s.EnterState32768(8, 9); }, 32768, 3, 4},
        {"selecting", [](auto& s) { return s.ResetState(); }, kStateSelect, 3, 4},
        {"cropping", [](auto& s) { return s.ToggleState18(); }, 18, 3, 4},
        {"cropping again selects", [](auto& s) { return s.ToggleState18(); }, kStateSelect, 3, 4},
    };
    SelectOnly(picture);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.run(states()), 0);
        EXPECT_EQ(states().GetState().state, step.state);
        EXPECT_EQ(states().GetState().first, step.first);
        EXPECT_EQ(states().GetState().second, step.second);
    }
    // The view is told each tool with all it needs: which line flags, the
    // whole value, the form a form tool draws.
    EXPECT_EQ(view.tools,
              (std::vector<std::string>{"kind 1 curved 511", "kind 3 curved arrow 18", "form 9", "form2 8",
                                        "15 3 4", "32768 8 9", "select", "crop", "select"}));
    EXPECT_EQ(view.drawnForms, (std::vector<Form*>{drawn.Get(), drawn.Get()}));
}

TEST_F(ShapeStateEditorTest, RefusalsChangeNothingAndAskNothingOfTheView)
{
    SelectOnly(picture);
    ASSERT_EQ(states().EnterState15(1, 2), 0);
    view.tools.clear();
    struct Refusal
    {
        const char* what;
        std::function<void()> arrange;
        std::function<int(CZorShapeStateEditor&)> run;
        int expected;
    };
    const Refusal refusals[] = {
        {"no shape editor", [&] { view.editorOpen = false; }, [](auto& s) { return s.ResetState(); }, 6},
        {"cropping without a picture", [&] { SelectOnly({}); }, [](auto& s) { return s.ToggleState19(); }, 1},
        {"copying a shape's format while typing",
         [&] {
             SelectOnly(picture);
             view.text.editing = 1;
         },
         [](auto& s) { return s.StartCopyShapeFormat(0); }, 4},
        {"copying text format of a shape not being typed in", [&] { SelectOnly(picture); },
         [](auto& s) { return s.StartCopyTextFormat(0); }, 11},
        {"copying text format of nothing", [&] { SelectOnly({}); },
         [](auto& s) { return s.StartCopyTextFormat(0); }, 1},
        {"leaving point editing that never began", [] {}, [](auto& s) { return s.LeaveEditPointsState(); },
         1},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        view.editorOpen = true;
        view.text.editing = 0;
        r.arrange();
        EXPECT_EQ(r.run(states()), r.expected);
        EXPECT_EQ(states().GetState().state, 15);
        EXPECT_EQ(states().GetState().first, 1);
        EXPECT_EQ(states().GetState().second, 2);
        EXPECT_TRUE(view.tools.empty());
    }
    // The two tools that need only a site.
    view.editorOpen = false;
    EXPECT_EQ(states().EnterState32770(), 0);
    EXPECT_EQ(states().GetState().state, 32770);
    marker->SetSite(nullptr);
    EXPECT_EQ(states().EnterState32771(), 6);
}

TEST_F(ShapeStateEditorTest, CopyingTextFormatTakesACloneThatSelectingGivesUp)
{
    const SharePtr<Form> rectangle =
        SharePtr<Form>::Adopt(std::unique_ptr<Form>(NewZorShapeFromPreset(kStateRectanglePreset)));
    SelectOnly(rectangle);
    CQelParameterSet attributes;
    attributes.Attach(CreateParameterSet(12493));
    constexpr DWORD kAnyItem = 0x7000; // the copy only has to carry it
    attributes->CreateSubSet(kAnyItem, 1);
    // The view was selecting before it took the copy tool.
    view.holder.Set(std::make_unique<Qel::Shape::Editor::SelectStateEditor>());
    view.holder.Set(std::make_unique<CZorCopyTextProperty>(attributes.Get()));
    view.text.editing = 1;
    ASSERT_EQ(states().StartCopyTextFormat(3), 0);
    EXPECT_EQ(states().GetState().state, kStateTextFormatCopy);
    EXPECT_EQ(states().GetState().second, 3);
    EXPECT_EQ(states().GetFormatCopy().kind, kStateTextFormatCopy);
    ASSERT_NE(states().GetFormatCopy().text.Get(), nullptr);
    EXPECT_NE(states().GetFormatCopy().text.Get(), attributes.Get());
    EXPECT_EQ(states().GetFormatCopy().text->GetCount(), 1);
    ASSERT_EQ(states().ResetState(), 0);
    EXPECT_EQ(states().GetFormatCopy().kind, 0);
    EXPECT_EQ(states().GetFormatCopy().text->GetSetId(), kFormatCopyTextSetId);
    EXPECT_EQ(states().GetFormatCopy().text->GetCount(), 0);

    // Copying a shape's format while typing in it is refused.
    EXPECT_EQ(states().StartCopyShapeFormat(0), 4);
    view.text.editing = 0;
    // Point editing takes the one shape.
    EXPECT_EQ(states().EnterEditPointsState(), 0);
    EXPECT_EQ(states().GetState().state, kStateEditPoints);
    EXPECT_EQ(states().LeaveEditPointsState(), 0);
}

// The crop and point tools follow their form while it stays selected; once
// it is gone the view is handed back to the select editor, and a view that
// selects again reports state 17.
TEST_F(ShapeStateEditorTest, ToolsFollowTheirFormAndHandTheViewBackToSelecting)
{
    using namespace Qel::Shape::Editor;
    ASSERT_NE(picture.Get(), nullptr);
    view.makeTools = true;
    SelectOnly(picture);
    ASSERT_EQ(states().ToggleState18(), 0);
    auto* crop = dynamic_cast<CropEditor*>(view.Holder().GetCurrent());
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->GetTarget().Get(), picture.Get());
    // The whole image, dimmed, with the picture's outline.
    ASSERT_FALSE(crop->GetPreview().IsEmpty());
    const Qel::Shape::Effects* dimming = crop->GetPreview().GetDimmedImage()->GetImageEffects();
    ASSERT_NE(dimming, nullptr);
    EXPECT_EQ(dimming->GetCount(), 3u);
    EXPECT_TRUE(crop->GetPreview().GetOutline());
    Qel::Shape::OptRectF drawn;
    picture->GetDrawnBounds(drawn, nullptr, Qel::Type::Flag());
    EXPECT_GE(crop->GetPreview().GetBounds().width, drawn.width * 0.99f);
    EXPECT_EQ(states().GetState().state, 18);
    states().RefreshEditor();
    EXPECT_EQ(view.Holder().GetCurrent(), crop);
    EXPECT_EQ(states().GetState().state, 18);
    // The selection's area takes the whole image in while it is cropped,
    // and the view paints the dimmed image.
    EXPECT_TRUE(view.selection.GetCropFlag(0));
    const Qel::Shape::OptRectF whole = crop->GetPreview().GetBounds();
    const float pixel = Qel::Shape::InchesToUnits(1.0f) / 96.0f;
    // The opacity at the middle of the whole image of a preview drawn now.
    auto previewOpacity = [&] {
        ShapeTest::Canvas canvas(int(whole.width / pixel) + 4, int(whole.height / pixel) + 4);
        view.shapeTools.DrawCropPreview(*canvas.surface);
        return double(canvas.Pixel(int((whole.x + whole.width / 2) / pixel),
                                   int((whole.y + whole.height / 2) / pixel)) >>
                      24);
    };
    const double opacity = previewOpacity();
    EXPECT_GT(opacity, 0.0);
    EXPECT_LE(opacity, 0.35 * 255 + 2); // faint: the dimmed image's opacity at most

    // The picture is no longer selected: the crop tool gives up.
    SelectOnly({});
    states().RefreshEditor();
    auto* select = dynamic_cast<SelectStateEditor*>(view.Holder().GetCurrent());
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(dynamic_cast<CropEditor*>(select), nullptr);
    EXPECT_TRUE(select->NeedsRefresh());
    EXPECT_EQ(states().GetState().state, kStateSelect);
    // An undo step that restores the cropped picture brings the crop tool
    // back on it.
    SelectOnly(picture);
    view.RestoreCropState();
    crop = dynamic_cast<CropEditor*>(view.Holder().GetCurrent());
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->GetTarget().Get(), picture.Get());
    ASSERT_EQ(states().ResetState(), 0);
    EXPECT_EQ(dynamic_cast<CropEditor*>(view.Holder().GetCurrent()), nullptr);
    EXPECT_FALSE(view.selection.GetCropFlag(0));
    EXPECT_EQ(previewOpacity(), 0.0);

    // A tool of the view's own (a preset shape to draw) is no select tool
    // either: its state stands.
    ASSERT_EQ(states().EnterState15(12, 1), 0);
    EXPECT_EQ(states().GetState().state, 15);
    ASSERT_EQ(states().ResetState(), 0);

    // Cropping along the outline is no select tool: its state stands.
    SelectOnly(picture);
    ASSERT_EQ(states().ToggleState19(), 0);
    auto* path = dynamic_cast<PathCropEditor*>(view.Holder().GetCurrent());
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->GetOutline());
    EXPECT_EQ(states().GetState().state, 19);

    // Point editing owns the state the selection shows while it lasts.
    const SharePtr<Form> rectangle =
        SharePtr<Form>::Adopt(std::unique_ptr<Form>(NewZorShapeFromPreset(kStateRectanglePreset)));
    SelectOnly(rectangle);
    ASSERT_EQ(states().EnterEditPointsState(), 0);
    auto* segment = dynamic_cast<SegmentEditor*>(view.Holder().GetCurrent());
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(view.selection.GetPointEdit(), &segment->GetState());
    ASSERT_TRUE(segment->GetState().GetKnobs().Get());
    segment->GetState().SetPoint(0, 1);
    states().RefreshEditor();
    EXPECT_EQ(view.Holder().GetCurrent(), segment);
    EXPECT_EQ(segment->GetState().GetPointIndex(), 1);
    EXPECT_EQ(states().LeaveEditPointsState(), 0);
    EXPECT_EQ(view.selection.GetPointEdit(), nullptr);
    EXPECT_EQ(states().GetState().state, kStateSelect);
    EXPECT_EQ(states().LeaveEditPointsState(), 1);
}

} // namespace

// The document side of the frame's pickers over a real document and marker:
// the gallery picks as parameter sets, the page kinds and selections, the
// transitions and the theme show written into the presentation with undo,
// the view option, the font queries, and what needs a view (the tools, the
// table pen) refused without one.
#include "commands/frameuidocument.h"

#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/pages/slidetransition.h"
#include "editing/marker/marker.h"
#include "editing/undo/undomanager.h"
#include "foundation/file/filenames.h"
#include "foundation/params/qelparameterset.h"
#include "platform/ui/ui.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "shape/core/units.h"
#include "shape/editor/brushconverter.h"
#include "shape/editor/pictureeffectconverter.h"
#include "shape/form/formbag.h"
#include "shape/table/table.h"
#include "shape/table/tableengine.h"
#include "shape/table/tablelayout.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/editing/editingtesthelpers.h"

#include <gtest/gtest.h>

namespace FrameUIDocumentTest {

using Qel::Memory::SharePtr;

class FrameUIDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QelUiSetHeadless(true);
        QelLoadProgramStringTable();
        auto model = std::make_unique<PresentationModel>();
        presentation = model.get();
        document->SetPresentation(std::move(model));
        auto master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>());
        presentation->AddMaster(master);
        auto layout = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get()));
        master->AddLayout(layout);
        for (int i = 0; i < 3; ++i)
            presentation->AddSlide(
                SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layout.Get())));
        marker = CZorMarker::Create(document.get());
        ui.SetMarker(marker.get());
    }
    CZorSlidePage* Slide(size_t index) { return presentation->GetSlides().GetAt(index).Get(); }
    static const Stsa::CNextTransitionInfo* TransitionOf(CZorSlidePage* slide)
    {
        return dynamic_cast<const Stsa::CNextTransitionInfo*>(slide->GetTransition());
    }

    CZorDocumentPtr document = CreateDocument();
    PresentationModel* presentation = nullptr;
    QelRefHolder<CZorMarker> marker;
    CZorFrameUIDocument ui;
};

TEST_F(FrameUIDocument, GalleryPicksBecomeTheSetsOfTheirKind)
{
    const auto setIdOf = [](IQelParameterSet* set) {
        CQelParameterSet held;
        held.Attach(set);
        return held ? held->GetSetId() : DWORD(0);
    };
    // Eighteen gradients in two variants, 48 hatches: past the end nothing.
    EXPECT_EQ(setIdOf(ui.GradientEntry(0, true)), Qel::Shape::ParameterSet::GradientSetId);
    EXPECT_EQ(setIdOf(ui.GradientEntry(17, false)), Qel::Shape::ParameterSet::GradientSetId);
    EXPECT_EQ(setIdOf(ui.GradientEntry(18, true)), 0u);
    EXPECT_EQ(setIdOf(ui.HatchEntry(47)), Qel::Shape::ParameterSet::HatchSetId);
    EXPECT_EQ(setIdOf(ui.HatchEntry(48)), 0u);
    // Shadows in groups of nine (the third holds five), then reflection,
    // glow and soft edge.
    const struct
    {
        int kind, entry;
        DWORD setId;
    } effects[] = {{0, 0, 0x8014}, {0, 22, 0x8014}, {0, 23, 0}, {1, 0, 0x8017}, {2, 0, 0x8015},
                   {3, 0, 0x8016}, {3, 99, 0},      {4, 0, 0},  {0, -1, 0}};
    for (const auto& c : effects)
        EXPECT_EQ(setIdOf(ui.EffectEntry(c.kind, c.entry)), c.setId) << c.kind << " " << c.entry;
    // A recolour preset out of range is the first one.
    CQelParameterSet first, outside;
    first.Attach(ui.RecolorPreset(0));
    outside.Attach(ui.RecolorPreset(14));
    ASSERT_TRUE(first && outside);
    EXPECT_EQ(first->GetSetId(), Qel::Shape::ParameterSet::DuotoneSetId);
    EXPECT_TRUE(first->IsEqual(outside.Get(), nullptr));
    CQelParameterSet picked;
    picked.Attach(ui.RecolorFromColor(CQelColor(Qel::Shape::Color::FromRgb(200, 20, 20))));
    ASSERT_TRUE(picked);
    EXPECT_FALSE(first->IsEqual(picked.Get(), nullptr));
    EXPECT_EQ(ui.RecolorFromColor(CQelColor()), nullptr);
}

TEST_F(FrameUIDocument, TransitionsGoIntoEverySelectedSlideWithUndo)
{
    // The view edits slides.
    marker->SetCurrentPagesKind(kZorPagesSlides);
    IZorDocPages* slides = marker->GetPages(kZorPagesSlides);
    ASSERT_NE(slides, nullptr);
    slides->Select(0, TRUE);
    slides->Select(2, FALSE);
    EXPECT_EQ(ui.GetCurrentPageType(), ZorFrameUIPageType::Slide);
    EXPECT_EQ(ui.GetSelectedSlideCount(), 2);
    EXPECT_EQ(ui.GetSelectedPageCount(), 2);

    ZorFrameUITransition fade = ZorFrameUITransitionEntry(0, 3);
    ASSERT_TRUE(ui.ApplyTransition(fade, false));
    for (size_t i : {size_t(0), size_t(2)}) {
        const Stsa::CNextTransitionInfo* settings = TransitionOf(Slide(i));
        ASSERT_NE(settings, nullptr) << i;
        EXPECT_EQ(settings->transitionId, 1);
        EXPECT_EQ(settings->option, 1);
        // Without the extension library every transition lasts a second.
        EXPECT_EQ(settings->durationMs, 1000);
    }
    EXPECT_EQ(TransitionOf(Slide(1)), nullptr);
    EXPECT_TRUE(document->IsModified());
    // A second pick keeps what else the settings held.
    const_cast<Stsa::CNextTransitionInfo*>(TransitionOf(Slide(0)))->advanceOnClick = 0;
    ASSERT_TRUE(ui.ApplyTransition(ZorFrameUITransitionEntry(1, 2), false));
    EXPECT_EQ(TransitionOf(Slide(0))->transitionId, 3);
    EXPECT_EQ(TransitionOf(Slide(0))->advanceOnClick, 0);
    // The first entry of the first group takes them away; each slide's
    // change is an undo step of its own.
    ZorFrameUITransition none = ZorFrameUITransitionEntry(0, 0);
    none.remove = true;
    ASSERT_TRUE(ui.ApplyTransition(none, false));
    EXPECT_EQ(TransitionOf(Slide(0)), nullptr);
    EXPECT_EQ(TransitionOf(Slide(2)), nullptr);
    CZorUndoManager* undo = marker->GetUndoManager();
    ASSERT_NE(undo, nullptr);
    (void)undo->Undo(marker.get(), 1);
    EXPECT_EQ(TransitionOf(Slide(0)), nullptr);
    ASSERT_NE(TransitionOf(Slide(2)), nullptr);
    EXPECT_EQ(TransitionOf(Slide(2))->transitionId, 3);
}

namespace {

int SkinOfTheme(int type)
{
    return type * 10;
}

int HalfSecondTransitions(int)
{
    return 500;
}

} // namespace

// The extension library's functions answer only while the process has the
// library loaded.
TEST_F(FrameUIDocument, TheExtensionLibraryIsAskedOnlyWhileLoaded)
{
    HMODULE library = QelRegisterModule(u"QelExtRuzu.dll");
    QelRegisterModuleProc(library, "GetThemeSkinID", reinterpret_cast<FARPROC>(&SkinOfTheme));
    QelRegisterModuleProc(library, "GetDefaultDurationByType",
                          reinterpret_cast<FARPROC>(&HalfSecondTransitions));
    EXPECT_EQ(ExtRuzuModuleHandle(), nullptr);
    ASSERT_TRUE(ui.SetThemeRuzu(5));
    EXPECT_EQ(document->GetPresentationProperties()->GetThemeRuzu()->themeSkinType, 0);

    CQelStringW path;
    GetExtRuzuDllPath(path);
    ASSERT_EQ(LoadLibraryW(path.GetString()), library);
    EXPECT_EQ(ExtRuzuModuleHandle(), library);
    ASSERT_TRUE(ui.SetThemeRuzu(5));
    EXPECT_EQ(document->GetPresentationProperties()->GetThemeRuzu()->themeSkinType, 50);
    EXPECT_EQ(document->GetPresentationProperties()->GetThemeRuzu()->themeTransitionType, 0); // no export
    marker->SetCurrentPagesKind(kZorPagesSlides);
    marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
    ASSERT_TRUE(ui.ApplyTransition(ZorFrameUITransitionEntry(0, 3), false));
    EXPECT_EQ(TransitionOf(Slide(0))->durationMs, 500);
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(ExtRuzuModuleHandle(), nullptr);
    QelRegisterModuleProc(library, "GetThemeSkinID", nullptr);
    QelRegisterModuleProc(library, "GetDefaultDurationByType", nullptr);
}

TEST_F(FrameUIDocument, ThemeShowViewOptionAndFontQueries)
{
    ASSERT_TRUE(ui.SetThemeRuzu(5));
    const ThemeRuzuSettings* theme = document->GetPresentationProperties()->GetThemeRuzu();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->themeRuzuType, 5);
    // Without the extension library the theme's looks are none.
    EXPECT_EQ(theme->themeSkinType, 0);
    EXPECT_EQ(theme->themeTransitionType, 0);
    EXPECT_EQ(theme->attrType, 0);
    ASSERT_TRUE(ui.SetThemeRuzu(0));
    EXPECT_EQ(document->GetPresentationProperties()->GetThemeRuzu()->themeRuzuType, 0);

    ASSERT_TRUE(ui.SetViewOption(2));
    EXPECT_EQ(marker->GetViewOption(), 2);

    EXPECT_NE(ui.GetFaceScriptFlags(u"DejaVu Sans"), 0u);
    EXPECT_EQ(ui.GetFaceScriptFlags(u""), 0u);
    // Wingdings characters map to another face than the round bullet.
    EXPECT_NE(ui.GetBulletFontMapping(0x75), ui.GetBulletFontMapping(0x2022));
    EXPECT_FLOAT_EQ(float(ui.UnitsToPoints(Qel::Shape::PointsToUnits(18.0f))), 18.0f);
}

struct EditingPane final : IZorView
{
    int GetViewKind() override { return 1; }
    void Update(int, const Qel::Shape::OptRectF*) override {}
};

// A view whose selection is the given forms and whose selection's property
// bag is the given one.
class SelectionView final : public EditingTest::SiteBase<EditingPane>, public IZorShapeScan
{
public:
    IZorShapeScan* GetSelection() override { return this; }
    void GetSelectionBounds(Qel::Shape::OptRectF& out) override { out = {}; }
    void SiteCommand(int, int) override {}
    void StepForward() override {}
    void GetSiteProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out) override { out = bag; }
    int GetCount() override { return int(forms.size()); }
    Qel::Shape::Form* GetFormAt(int index) override { return forms[size_t(index)]; }

    std::vector<Qel::Shape::Form*> forms;
    Qel::Property::PropertyBagPtr bag;
};

TEST_F(FrameUIDocument, TheTableRuleKeepsALockedTableAtItsLeastHeight)
{
    using Qel::Shape::Table::Table;
    SelectionView view;
    marker->SetSite(&view);
    // Two rows at their least height: the frame is as tall as the rows need.
    std::unique_ptr<Table> table = Table::CreateSizedTable(
        2, 2, Qel::Shape::Transformation(Qel::Shape::OptRectF{true, 0, 0, 4000000, 100}, {}), {}, {}, false,
        true);
    ASSERT_NE(table, nullptr);
    Qel::Shape::Table::TableLayout layout(table.get());
    const float least = layout.RowContentHeight(0) + layout.RowContentHeight(1);
    Qel::Shape::Transformation frame = table->GetTransform();
    frame.frame.height = least;
    table->SetTransform(frame);
    view.forms.push_back(table.get());
    const double width = table->GetTransform().frame.width;

    // Proportions kept and no row to give: a smaller size is refused, for a
    // width as for a height; a larger one goes through.
    table->SetLocked(Qel::Shape::LockNoChangeAspect, true);
    EXPECT_FALSE(ui.TableSizeAllowed(true, width / 2));
    EXPECT_FALSE(ui.TableSizeAllowed(false, least / 2));
    EXPECT_TRUE(ui.TableSizeAllowed(true, width * 2));
    // Without the lock, or with rows taller than they need, it goes through.
    table->SetLocked(Qel::Shape::LockNoChangeAspect, false);
    EXPECT_TRUE(ui.TableSizeAllowed(true, width / 2));
    table->SetLocked(Qel::Shape::LockNoChangeAspect, true);
    frame.frame.height = least * 3;
    table->SetTransform(frame);
    EXPECT_TRUE(ui.TableSizeAllowed(false, least * 2));

    // The boxes read the selection's frame back from its property bag.
    EXPECT_FALSE(ui.GetSelectionFrameWidth());
    view.bag = Qel::Property::PropertyBag::CreateShared(false);
    auto placement = Qel::Property::PropertyBag::CreateShared(false);
    placement->SetValue<float>(Qel::Shape::FormBagKey::PlacementWidth, 1234.0f, 1);
    view.bag->SetValue<Qel::Property::PropertyBagPtr>(Qel::Shape::FormBagKey::Placement, placement, 1);
    ASSERT_TRUE(ui.GetSelectionFrameWidth());
    EXPECT_DOUBLE_EQ(*ui.GetSelectionFrameWidth(), 1234.0);
    EXPECT_FALSE(ui.GetSelectionFrameHeight());
    marker->SetSite(nullptr);
}

TEST_F(FrameUIDocument, ToolsAndTablePenNeedAView)
{
    // The marker has no editing view: nothing starts and the table engine's
    // pen stays.
    Qel::Shape::Table::TableEngine* engine = Qel::Shape::Table::TableEngine::Instance();
    const bool eraser = engine->IsEraserMode();
    EXPECT_FALSE(ui.SetTablePenStyle(-1));
    EXPECT_EQ(engine->IsEraserMode(), eraser);
    EXPECT_FALSE(ui.StartPresetShape(300, false));
    EXPECT_FALSE(ui.StartLine(0, false, true, false));
    ZorFrameUITool tool;
    ASSERT_TRUE(ui.GetCurrentTool(tool));
    EXPECT_EQ(tool.tool, 0);
    // Charts and word art need a selection.
    EXPECT_FALSE(ui.SetChartType(1, 0, 0));
    EXPECT_FALSE(ui.IsWordArtSelected());

    // The engine road answers for the marker it is given.
    CZorEngineFrameUIRoad road([this] { return static_cast<IZorMarker*>(marker.get()); }, nullptr);
    EXPECT_EQ(road.Document(nullptr), nullptr);
    auto* answered = dynamic_cast<CZorFrameUIDocument*>(road.Document(marker.get()));
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->GetMarker(), marker.get());
}

} // namespace FrameUIDocumentTest

#include "shape/form/shape.h"

#include "shape/form/formsloader.h"
#include "shape/form/holders.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/style/coloreffects.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/pen.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"

#include "platform/win/module.h"
#include "platform/win/resource.h"

#include "tests/shape/form/formtesthelpers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

std::unique_ptr<Shape> ShapeNewShape()
{
    return Shape::Create(UniquePtr<Brush>(), UniquePtr<Pen>(), UniquePtr<Effects>(), UniquePtr<Scene3D>(),
                         UniquePtr<Sp3D>());
}

// Yields two shapes: one without paths (locked against moving) and one with.
class ShapeLoader : public FormsLoader
{
public:
    void Load(const StreamDataPtr&) override
    {
        ++loads;
        auto bare = ShapeNewShape();
        bare->SetTransform(Transformation(0, OptRectF{1, 5, 5, 10, 10}, 30));
        bare->SetLocked(LockNoMove, true);
        bare->SetLocked(LockNoRot, true);
        forms.push_back(SharePtr<Form>::Adopt(std::move(bare)));
        forms.push_back(SharePtr<Form>::Adopt(Shape::CreateInFrame(OptRectF{1, 1, 2, 30, 40}, 0)));
    }
    void LoadFile(const CQelStringW&) override {}
    unsigned GetCount() override { return static_cast<unsigned>(forms.size()); }
    SharePtr<Form> GetAt(unsigned i) override { return forms.at(i); }
    std::vector<SharePtr<Form>> forms;
    int loads = 0;
};

} // namespace

TEST(Shape, BlackWhiteModesAndLocks)
{
    auto s = ShapeNewShape();
    EXPECT_EQ(s->GetBlackWhiteMode(BlackWhiteContextBlackWhite), BlackWhiteBlackWhite);
    EXPECT_EQ(s->GetBlackWhiteMode(BlackWhiteContextGray), BlackWhiteBlackGray);
    EXPECT_EQ(s->GetBlackWhiteMode(BlackWhiteContextColor), BlackWhiteColor);
    s->SetBlackWhiteMode(BlackWhiteInverseGray);
    EXPECT_EQ(s->GetBlackWhiteMode(BlackWhiteContextGray), BlackWhiteInverseGray);

    s->SetLocked(LockNoCrop, false);
    EXPECT_TRUE(s->IsLocked(LockNoCrop));
    s->SetLocked(14, true);
    EXPECT_FALSE(s->IsLocked(14));
    // Indexes 63 and above are no locks: nothing is stored for them.
    for (unsigned index : {62u, 63u, 70u}) {
        s->SetLocked(index, true);
        EXPECT_EQ(s->IsLocked(index), index == 62u) << index;
    }
    EXPECT_TRUE(s->CanFitFrameToContents());
    s->SetLocked(LockNoResize, true);
    EXPECT_FALSE(s->CanFitFrameToContents());

    // The constructors' placements and paths.
    EXPECT_EQ(s->GetTransform().flags, 1);
    EXPECT_FALSE(s->GetShapeProperties().geometry.pathList.Get());
    auto grey = Shape::CreateInFrame(OptRectF{1, 0, 0, 200, 100}, 45);
    OptRectF child;
    grey->GetChildFrame(child);
    EXPECT_EQ(child, (OptRectF{1, 0, 0, 200, 100}));
    EXPECT_EQ(grey->GetShapeProperties().fill->GetType(), Brush::kSolid);
    OptRectF text;
    grey->GetTextRect(text);
    EXPECT_EQ(text, (OptRectF{1, 0, 0, 200, 100}));
    s->GetChildFrame(child);
    EXPECT_EQ(child.valid, 0);
}

TEST(Shape, TransformUnderLocksNotifiesAndRelaysOut)
{
    auto s = Shape::CreateInFrame(OptRectF{1, 0, 0, 100, 100}, 0);
    FormTest::RecordingListener listener;
    s->SetListener(&listener);
    auto contents = std::make_unique<FormTest::CountingContents>();
    FormTest::CountingContents* text = contents.get();
    s->SetContents(std::move(contents));

    s->SetLocked(LockNoMove, true);
    s->SetTransform(Transformation(0, OptRectF{1, 50, 50, 20, 20}, 0));
    EXPECT_EQ(s->GetTransform().frame, (OptRectF{1, 0, 0, 20, 20}));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.last, FormChangeTransform);
    EXPECT_EQ(text->relayouts, 1);

    s->SetLocked(LockSilent, true);
    s->SetLocked(LockContentsFrozen, true);
    s->SetTransform(Transformation(0, OptRectF{1, 0, 0, 30, 30}, 0));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(text->relayouts, 1);
    s->SetLocked(LockContentsFrozen, false); // thawing lays the text out at once
    EXPECT_EQ(text->relayouts, 2);

    // Fitting to a rectangle of zero width changes nothing.
    s->SetLocked(LockSilent, false);
    s->FitFrameToContents(OptRectF{1, 0, 0, 0, 10});
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(s->GetTransform().frame.width, 30.0f);
    // A text rectangle of the whole frame: the frame takes the rectangle.
    s->SetLocked(LockNoMove, true);
    s->FitFrameToContents(OptRectF{1, 10, 20, 60, 50});
    EXPECT_EQ(s->GetTransform().frame, (OptRectF{1, 10, 20, 60, 50}));
    EXPECT_TRUE(s->IsLocked(LockNoMove)); // put back after the guarded change
}

// A box fitted to its text as measured for drawing keeps, for a save, the
// placement it had before, while nothing else places it; an edit's fit, a
// move and new properties make the placement the shape's own (a fit measured
// after a move keeps the moved placement).
TEST(Shape, AFitToMeasuredTextKeepsThePlacementToSave)
{
    const OptRectF read{1, 0, 0, 100, 100};
    const OptRectF moved{1, 5, 5, 60, 40};
    struct Case
    {
        const char* name;
        void (*after)(Shape&);
        std::optional<OptRectF> saved; // none: the shape's own placement
    };
    const Case cases[] = {
        {"measured twice",
         [](Shape& s) {
             s.FitFrameToMeasuredContents(OptRectF{1, 0, 0, 70, 30});
         },
         read},
        {"copied", [](Shape&) {}, read},
        {"edited",
         [](Shape& s) {
             s.FitFrameToContents(OptRectF{1, 0, 0, 80, 20});
         },
         std::nullopt},
        {"moved",
         [](Shape& s) {
             s.SetTransform(Transformation(0, OptRectF{1, 5, 5, 60, 40}, 0));
         },
         std::nullopt},
        {"moved, then measured",
         [](Shape& s) {
             s.SetTransform(Transformation(0, OptRectF{1, 5, 5, 60, 40}, 0));
             s.FitFrameToMeasuredContents(OptRectF{1, 5, 5, 70, 30});
         },
         moved},
        {"given new properties",
         [](Shape& s) {
             FormShapeProperties properties = s.GetShapeProperties();
             properties.transformation.frame = OptRectF{1, 1, 1, 50, 50};
             s.SetShapeProperties(properties);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Shape::CreateInFrame(read, 0);
        s->SetContents(std::make_unique<FormTest::CountingContents>());
        EXPECT_EQ(s->GetPlacementToSave().frame, read);
        s->FitFrameToMeasuredContents(OptRectF{1, 0, 0, 60, 40});
        EXPECT_EQ(s->GetTransform().frame, (OptRectF{1, 0, 0, 60, 40})); // drawn as measured
        EXPECT_EQ(s->GetPlacementToSave().frame, read);
        std::unique_ptr<Form> copy = s->Clone();
        Shape& shape = static_cast<Shape&>(*copy);
        c.after(shape);
        EXPECT_EQ(shape.GetPlacementToSave().frame, c.saved ? *c.saved : shape.GetTransform().frame);
    }
}

TEST(Shape, ClonesCompareAndShareTheirText)
{
    auto s = Shape::CreateInFrame(OptRectF{1, 0, 0, 100, 100}, 0);
    s->SetContents(std::make_unique<FormTest::CountingContents>());
    s->SetId(7);
    auto a = s->Clone();
    auto b = s->Clone();
    EXPECT_TRUE(a->Equals(*b));
    EXPECT_TRUE(a->Equals(*s));
    SharePtr<Contents> ca, cs;
    static_cast<Shape&>(*a).GetContents(ca);
    s->GetContents(cs);
    EXPECT_EQ(ca.Get(), cs.Get());
    a->SetName(CQelStringW(u"changed"));
    EXPECT_FALSE(a->Equals(*b));
    b->SetTransform(Transformation(0, OptRectF{1, 1, 0, 100, 100}, 0));
    EXPECT_FALSE(b->Equals(*s));

    // The owner takes no part; another class of form is never equal.
    auto c = s->Clone();
    c->SetOwner(a.get());
    EXPECT_TRUE(c->Equals(*s));
}

TEST(Shape, DefaultNamesFromTheCatalog)
{
    ShapeEngine* engine = ShapeEngine::Instance();
    HMODULE names = QelRegisterModule(u"shapenames.dll");
    QelRegisterStringResource(names, PresetCatalog::NameStringId(300), u"Rectangle");
    engine->Initialize(SharePtr<FormsLoader>(), 914400, CQelStringW(u"/nowhere"), names);
    auto s = Shape::CreateInFrame(OptRectF{1, 0, 0, 1, 1}, 0);
    s->GetShapeProperties().geometry.presetType = 300;
    s->SetId(1);
    EXPECT_EQ(s->GetName(), CQelStringW(u"Rectangle 0"));
    s->SetId(5);
    EXPECT_EQ(s->GetName(), CQelStringW(u"Rectangle 0")); // kept once made
    engine->Uninitialize();
}

TEST(Shape, ShapePropertiesRecord)
{
    auto fill = UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(1, 2, 3)));
    FormShapeProperties a(Transformation(0, OptRectF{1, 0, 0, 5, 5}, 0), nullptr, fill, UniquePtr<Pen>(),
                          UniquePtr<Effects>(), UniquePtr<Scene3D>(), UniquePtr<Sp3D>());
    FormShapeProperties b = a;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.fill.Get(), b.fill.Get()); // shared
    const auto& sameB = b;
    b = sameB;
    EXPECT_TRUE(a == b);
    b.fill = UniquePtr<Brush>();
    EXPECT_FALSE(a == b);
    a.Swap(b);
    EXPECT_TRUE(a.fill.IsEmpty());
    EXPECT_FALSE(b.fill.IsEmpty());
    a.line = UniquePtr<Pen>::Adopt(Pen::CreateDefault());
    FormShapeProperties c = a;
    EXPECT_TRUE(a == c);
    EXPECT_EQ(a.line.Get(), c.line.Get());
    c.line = UniquePtr<Pen>();
    EXPECT_FALSE(a == c);

    ShapeGeometry g1(PathList::CreateEmpty());
    ShapeGeometry g2(PathList::CreateEmpty());
    EXPECT_TRUE(g1 == g2); // no connection sites on either side, equal empty path lists
    g2.textRect = SharePtr<GuideRect>();
    EXPECT_FALSE(g1 == g2);
    g2.Swap(g1);
    EXPECT_TRUE(g2.textRect.Get());
}

TEST(PresetCatalog, CreateFormClonesAndFallsBack)
{
    ShapeEngine* engine = ShapeEngine::Instance();
    auto loader = SharePtr<FormsLoader>::Adopt(std::make_unique<ShapeLoader>());
    auto* fake = static_cast<ShapeLoader*>(loader.Get());

    // No catalog library: a default shape each time, the catalog still empty.
    engine->Initialize(loader, 914400, CQelStringW(u"/nowhere"), nullptr);
    for (int i = 0; i < 3; ++i) {
        auto f = engine->catalog->CreateForm(100, nullptr);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->GetTransform().flags, 1);
    }
    EXPECT_EQ(fake->loads, 0);
    EXPECT_EQ(engine->catalog->GetCount(), 0u);

    // An empty catalog is read again by every request, so a library that
    // turns up later is found without a new initialisation.
    HMODULE lib = QelRegisterModule(u"catalog.dll");
    QelRegisterResourceData(lib, u"XML_BINARY", MAKEINTRESOURCEW(101), "<x/>", 4);
    // Preset 100 is the form without paths: a one-inch square at the origin,
    // unrotated, whatever its locks; the locks stay.
    auto square = engine->catalog->CreateForm(100, nullptr);
    EXPECT_EQ(fake->loads, 1);
    EXPECT_EQ(square->GetTransform().frame, (OptRectF{1, 0, 0, 914400, 914400}));
    EXPECT_EQ(square->GetTransform().rotation.Value(), 0.0f);
    EXPECT_TRUE(square->IsLocked(LockNoMove));
    EXPECT_TRUE(square->IsLocked(LockNoRot));
    // Preset 101 has paths: cloned as it is.
    auto framed = engine->catalog->CreateForm(101, nullptr);
    EXPECT_EQ(framed->GetTransform().frame, (OptRectF{1, 1, 2, 30, 40}));
    // An index past the catalog's end gives a default shape.
    auto beyond = engine->catalog->CreateForm(1005, nullptr);
    EXPECT_EQ(beyond->GetTransform().flags, 1);
    EXPECT_EQ(fake->loads, 1);

    // Made for a theme, the form takes the theme's object defaults where it
    // has no value of its own; without a theme it stays as the catalog has it.
    const UniquePtr<Brush> red = UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(255, 0, 0)));
    auto set = DefaultProperty::Create();
    set->SetFill(red);
    auto defaults = ObjectDefaults::Create();
    defaults->SetShapeDefaults(SharePtr<DefaultProperty>::Adopt(std::move(set)));
    std::unique_ptr<Theme> theme = Theme::CreateDefault(false);
    theme->SetObjectDefaults(std::move(defaults));
    auto plain = engine->catalog->CreateForm(100, nullptr);
    EXPECT_TRUE(ShapeHolder(*plain).Get()->GetShapeProperties().fill.IsEmpty());
    auto themed = engine->catalog->CreateForm(100, theme.get());
    EXPECT_EQ(ShapeHolder(*themed).Get()->GetShapeProperties().fill.Get(), red.Get());
    // Preset 101 keeps the fill it has.
    auto ownFill = engine->catalog->CreateForm(101, theme.get());
    EXPECT_NE(ShapeHolder(*ownFill).Get()->GetShapeProperties().fill.Get(), red.Get());
    EXPECT_FALSE(ShapeHolder(*ownFill).Get()->GetShapeProperties().fill.IsEmpty());
    engine->Uninitialize();
    QelRegisterResourceFile(lib, u"XML_BINARY", MAKEINTRESOURCEW(101), nullptr);
}

TEST(Shape, ConnectionSitesOnThePage)
{
    auto s = Shape::CreateInFrame(OptRectF{1, 100, 100, 200, 100}, 90);
    auto sites = Qel::Memory::SharePtr<ConnectionSiteList>::Adopt(ConnectionSiteList::Create());
    sites->sites.push_back(Qel::Memory::SharePtr<ConnectionSite>::Adopt(
        ConnectionSite::Create(GuidePoint::FromNames(CQelStringW(u"r"), CQelStringW(u"vc")), Variable(0))));
    s->GetShapeProperties().geometry.connectionSites = sites;
    const Transformation t = GetWorldTransform(*s);
    // The right edge's middle, turned by 90 degrees about the centre (200, 150).
    const PointF p = ConnectionSiteWorldPosition(*s, 0, t);
    EXPECT_NEAR(p.x, 200, 0.01);
    EXPECT_NEAR(p.y, 250, 0.01);
    EXPECT_NEAR(ConnectionSiteWorldAngle(*s, 0), 90, 1e-4);
    // No such site: the centre, and no direction.
    const PointF c = ConnectionSiteWorldPosition(*s, 3, t);
    EXPECT_NEAR(c.x, 200, 0.01);
    EXPECT_NEAR(c.y, 150, 0.01);
    EXPECT_EQ(ConnectionSiteWorldAngle(*s, 3), 0.0f);
    // Mirrored horizontally: the direction turns around.
    s->SetTransform(Transformation(0, OptRectF{1, 300, 100, -200, 100}, 0));
    EXPECT_NEAR(ConnectionSiteWorldAngle(*s, 0), 180, 1e-4);

    // A site whose guide fails (it refers to itself) is taken as the centre,
    // without direction.
    auto guides = Qel::Memory::SharePtr<GuideValueTable>::Adopt(std::make_unique<GuideValueTable>());
    guides->Append(Qel::Memory::SharePtr<Guide>::Adopt(
        Guide::Create(GuideKindFormula, CQelStringW(u"bad"), CQelStringW(u"+- bad 1 0"))));
    s->GetShapeProperties().geometry.guideValues = guides;
    sites->sites.push_back(Qel::Memory::SharePtr<ConnectionSite>::Adopt(
        ConnectionSite::Create(GuidePoint::FromNames(CQelStringW(u"bad"), CQelStringW(u"vc")), Variable(0))));
    s->SetTransform(Transformation(0, OptRectF{1, 100, 100, 200, 100}, 0));
    const PointF failed = ConnectionSiteWorldPosition(*s, 1, GetWorldTransform(*s));
    EXPECT_NEAR(failed.x, 200, 0.01);
    EXPECT_NEAR(failed.y, 150, 0.01);
}

TEST(Shape, ContentsAlphaFromTheFixedAlphaEffect)
{
    auto s = Shape::CreateInFrame(OptRectF{1, 0, 0, 10, 10}, 0);
    EXPECT_EQ(s->GetContentsAlpha(nullptr), 1.0f);
    auto effects = Effects::Create();
    effects->Set(SharePtr<Effect>::Adopt(AlphaModFix::Create(0.4f)));
    s->GetShapeProperties().effects = UniquePtr<Effects>::Adopt(std::move(effects));
    EXPECT_FLOAT_EQ(s->GetContentsAlpha(nullptr), 0.4f);
    auto copy = s->Clone();
    EXPECT_TRUE(copy->Equals(*s));
    static_cast<Shape&>(*copy).GetShapeProperties().effects = UniquePtr<Effects>();
    EXPECT_FALSE(copy->Equals(*s));
}

// The text's background and transparency follow what the shape is drawn
// with: a fill and effects lent by its render source count as its own.
TEST(Shape, ContentsBackgroundAndAlphaFromTheLentLook)
{
    auto s = Shape::Create(UniquePtr<Brush>(), UniquePtr<Pen>(), UniquePtr<Effects>(), UniquePtr<Scene3D>(),
                           UniquePtr<Sp3D>(), UniquePtr<Style>());
    OptionalColor background;
    s->GetContentsBackground(background, nullptr);
    EXPECT_FALSE(background.set);

    FormTest::Lender lender;
    lender.fill = UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(200, 10, 20)));
    auto effects = Effects::Create();
    effects->Set(SharePtr<Effect>::Adopt(AlphaModFix::Create(0.25f)));
    lender.effects = UniquePtr<Effects>::Adopt(std::move(effects));
    s->SetRenderSource(&lender);
    s->GetContentsBackground(background, nullptr);
    ASSERT_TRUE(background.set);
    EXPECT_TRUE(background.color == Color::FromRgb(200, 10, 20));
    EXPECT_FLOAT_EQ(s->GetContentsAlpha(nullptr), 0.25f);

    // An own fill wins over the lent one.
    s->SetFill(UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(0, 0, 255))));
    s->GetContentsBackground(background, nullptr);
    ASSERT_TRUE(background.set);
    EXPECT_TRUE(background.color == Color::FromRgb(0, 0, 255));
}

TEST(Shape, ValueSettersStoreAndNotify)
{
    auto s = Shape::CreateInFrame(OptRectF{1, 0, 0, 100, 100}, 0);
    FormTest::RecordingListener listener;
    s->SetListener(&listener);
    s->SetPathCache(SharePtr<PathList>::Adopt(PathList::CreateWith(
        SharePtr<PathCommandList>::Adopt(PathCommandList::CreateRect(OptRectF{1, 0, 0, 10, 10})))));

    const UniquePtr<Effects> effects = UniquePtr<Effects>::Adopt(Effects::Create());
    const UniquePtr<Scene3D> scene = UniquePtr<Scene3D>::Adopt(Scene3D::Create());
    const UniquePtr<Sp3D> sp3D = UniquePtr<Sp3D>::Adopt(Sp3D::Create(1.0f, 2.0f, 3.0f));
    s->SetFill(UniquePtr<Brush>());
    EXPECT_EQ(listener.last, FormChangeFill);
    s->SetEffects(effects);
    EXPECT_EQ(listener.last, FormChangeEffects);
    s->SetScene3D(scene);
    EXPECT_EQ(listener.last, FormChangeScene3D);
    s->SetSp3D(sp3D);
    EXPECT_EQ(listener.last, FormChangeSp3D);
    EXPECT_EQ(listener.calls, 4);
    const FormShapeProperties& own = s->GetShapeProperties();
    EXPECT_TRUE(own.fill.IsEmpty());
    EXPECT_EQ(own.effects.Get(), effects.Get());
    EXPECT_EQ(own.scene3D.Get(), scene.Get());
    EXPECT_EQ(own.sp3D.Get(), sp3D.Get());
    EXPECT_EQ(s->GetPathCache()->GetAt(0).GetCount(), 0u); // the cached paths were dropped

    // A silent shape changes and drops its caches without telling anyone.
    s->SetLocked(LockSilent, true);
    s->SetFill(UniquePtr<Brush>::Adopt(EmptyBrush::Create()));
    EXPECT_EQ(listener.calls, 4);
    EXPECT_EQ(s->GetShapeProperties().fill->GetType(), Brush::kEmpty);
}

TEST(Shape, LineUnderTheArrowheadLockKeepsArrowheads)
{
    auto s = Shape::CreateInFrame(OptRectF{1, 0, 0, 100, 100}, 0);
    auto arrowed = Pen::CreateDefault();
    arrowed->SetHeadArrowStyle(Render::ArrowDiamond);
    s->SetLine(UniquePtr<Pen>::Adopt(std::move(arrowed)));
    s->SetLocked(LockNoChangeArrowheads, true);

    auto plain = Pen::CreateDefault();
    plain->SetWidth(5000.0f);
    s->SetLine(UniquePtr<Pen>::Adopt(std::move(plain)));
    const Pen& line = *s->GetShapeProperties().line;
    EXPECT_EQ(line.GetHeadArrowStyle(), Render::ArrowDiamond);
    EXPECT_FLOAT_EQ(line.GetWidth(), 5000.0f);
    s->SetLine(UniquePtr<Pen>());
    EXPECT_TRUE(s->GetShapeProperties().line.IsEmpty());

    // Without the lock the new line is stored as it is; styles compare.
    auto other = Shape::CreateInFrame(OptRectF{1, 0, 0, 100, 100}, 0);
    EXPECT_TRUE(other->Equals(*Shape::CreateInFrame(OptRectF{1, 0, 0, 100, 100}, 0)));
    other->SetStyle(UniquePtr<Style>::Adopt(Style::Create(nullptr, nullptr, nullptr, nullptr)));
    EXPECT_FALSE(other->Equals(*Shape::CreateInFrame(OptRectF{1, 0, 0, 100, 100}, 0)));
}

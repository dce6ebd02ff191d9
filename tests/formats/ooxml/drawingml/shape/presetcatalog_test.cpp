// The preset shape catalogue as the program loads it: the data file through
// the catalogue library, the OOXML forms loader and the shape engine.
#include "app/startup/engines.h"
#include "document/model/docengine.h"
#include "formats/ooxml/drawingml/shape/drawinggeometry.h"
#include "formats/ooxml/drawingml/shape/ooxmlformsloader.h"
#include "formats/ooxml/drawingml/shape/presettypes.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "ooxml/ooxmlids.h"
#include "platform/base/convert.h"
#include "shape/core/streamdata.h"
#include "shape/form/connection.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/shapegeometry.h"
#include "tests/shape/form/drawtesthelpers.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;

namespace {

// The engines are started with this many units to the inch, which makes one shape unit equal to
// one EMU.
constexpr float kInch = 914400.0f;
// The size of a pixel at 96 to the inch, 9525 units. The drawing test lays its frame out in these.
constexpr float kPresetCatalogPx = kInch / 96.0f;

// The preset ids in use, with both ends of each range included. They add up to 10 + 9 + 49 + 32 +
// 6 + 28 + 20 + 16 + 12 + 6 = 188 forms, the count the tests expect. A preset added to the data
// file needs its id here and the count changed.
const int kRanges[][2] = {{100, 109}, {200, 208}, {300, 348}, {400, 431}, {500, 505},
                          {600, 627}, {700, 719}, {800, 815}, {900, 911}, {1000, 1005}};

// Starts the engines once for the whole suite, so its tests work on one catalogue. A test that
// altered a catalogue form would change what later tests see, which is why geometries are copied
// before they are given other values.
class PresetCatalogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartShapeEngines(kInch); }
    static void TearDownTestSuite() { ShapeEngine::Instance()->Uninitialize(); }

    static PresetCatalog& Catalog() { return *ShapeEngine::Instance()->catalog; }

    // A new form of the preset as a shape.
    std::unique_ptr<Form> Make(int id, Shape*& shape)
    {
        // The caller gets the form as owner and the shape as a view into it. The view is good only
        // while the returned form lives, and it is null when the form is not a Shape.
        std::unique_ptr<Form> form = Catalog().CreateForm(id, nullptr);
        shape = dynamic_cast<Shape*>(form.get());
        return form;
    }
};

// Evaluates every guide, the text rectangle, the handles' positions and the
// paths of a geometry laid out in the frame; false (with the reason) when
// anything throws or gives a number that is not finite.
bool Evaluates(const ShapeGeometry& g, const OptRectF& frame, std::string& why)
{
    // Works on a copy, since the table may be the one shared with the catalogue, and setting a
    // size and evaluating would leave their traces in it. A geometry without guides gets an empty
    // table, so the steps below need no special case.
    GuideValueTable guides = g.guideValues.Get() ? GuideValueTable(*g.guideValues) : GuideValueTable();
    // The size has to be set before anything is evaluated, because guide formulas can refer to the
    // width and height of the shape.
    guides.SetSize(SizeF{frame.width, frame.height});
    try {
        for (size_t i = 0; i < guides.GetCount(); ++i)
            if (!std::isfinite(guides.EvaluateAt(i))) throw std::invalid_argument("guide");
        if (g.textRect.Get()) {
            const int last = guides.LastIndex();
            for (const Variable* v :
                 {&g.textRect->left, &g.textRect->top, &g.textRect->right, &g.textRect->bottom})
                if (!std::isfinite(v->Evaluate(&guides, last))) throw std::invalid_argument("text rectangle");
        }
        if (g.adjustHandles.Get())
            for (const auto& h : g.adjustHandles->handles) {
                const PointF p = h->GetPosition(guides);
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw std::invalid_argument("handle");
            }
        if (!g.pathList.Get() || g.pathList->GetCount() == 0) throw std::invalid_argument("no paths");
        // Laying out writes the computed coordinates into the points of the path list, so it is
        // done on a clone and the geometry passed in stays as it was.
        std::unique_ptr<PathList> paths = g.pathList->Clone();
        paths->LayoutInFrame(&guides, frame, 0.0f);
        // Looks at all three points of every command, also for commands that need fewer, so an
        // unused point must hold a finite number too.
        for (const auto& path : paths->paths)
            for (const auto& c : path->commands)
                for (const GuidePoint* p : {&c->p1, &c->p2, &c->p3})
                    if (!std::isfinite(p->x.value) || !std::isfinite(p->y.value))
                        throw std::invalid_argument("point");
    } catch (const std::exception& e) {
        // Exceptions from the evaluator and the ones thrown above for numbers that are not finite
        // end up here alike. On success the text is not touched and may still hold an earlier
        // reason.
        why = e.what();
        return false;
    }
    return true;
}

// The geometry with one adjust value set to the value of a handle's bound.
ShapeGeometry WithAdjust(const ShapeGeometry& g, const CQelStringW& name, const Variable& bound,
                         const OptRectF& frame)
{
    // Copying the geometry still leaves it with the original's guide table; the line before the
    // return replaces that with the changed copy, so the original keeps its values.
    ShapeGeometry out = g;
    auto guides = std::make_unique<GuideValueTable>(*g.guideValues);
    guides->SetSize(SizeF{frame.width, frame.height});
    // The bound may itself be a formula over other guides, so it is worked out at the frame's size
    // while the adjust values are still the preset's own.
    const float value = bound.Evaluate(guides.get(), guides->LastIndex());
    const int32_t index = guides->FindIndex(0, name);
    // A name that is not in the table changes nothing, and the geometry returned then has the same
    // values as the one passed in.
    if (index >= 0) {
        // Evaluating the bound can leave computed results in the table. They are reset so that
        // guides depending on the adjust value are worked out again from the new number.
        guides->ResetStates();
        guides->GetGuide(size_t(index)).formula.SetLiteral(value);
    }
    out.guideValues = Qel::Memory::SharePtr<GuideValueTable>::Adopt(std::move(guides));
    return out;
}

} // namespace

TEST_F(PresetCatalogTest, AllFormsLoadInCatalogueOrderWithTheirPresetIds)
{
    Shape* shape = nullptr;
    Make(200, shape); // the catalogue is read on the first request
    ASSERT_EQ(Catalog().GetCount(), 188u);
    for (const auto& range : kRanges) {
        for (int id = range[0]; id <= range[1]; ++id) {
            // Ids have gaps between the ranges while the entries are numbered without gaps, so an
            // id must go through IndexOfPreset before it can be used as an index.
            auto entry = Catalog().GetEntry(PresetCatalog::IndexOfPreset(id));
            ASSERT_FALSE(entry.IsEmpty()) << id;
            auto* s = dynamic_cast<Shape*>(entry.Get());
            ASSERT_TRUE(s) << id;
            EXPECT_EQ(s->GetShapeProperties().geometry.presetType, id);
            EXPECT_FALSE(s->GetStyle().IsEmpty()) << id;
        }
    }
    // Names come from the program's string table.
    EXPECT_EQ(Catalog().GetPresetName(330).Compare(u"Heart"), 0);
    EXPECT_EQ(Catalog().GetPresetName(600).Compare(u"Flowchart: Process"), 0);
    EXPECT_TRUE(Catalog().GetPresetName(99).IsEmpty());
    // Ids outside the table make the form at index 0 (a line).
    std::unique_ptr<Form> other = Make(99, shape);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->GetShapeProperties().geometry.presetType, 100);
}

TEST_F(PresetCatalogTest, EveryGeometryEvaluatesAtThreeSizesAndWithAdjustValuesAtTheirBounds)
{
    // A square, a wide and a tall frame, because many formulas depend on the shorter side or on
    // the ratio of the sides and could fail in only one of them.
    const OptRectF frames[] = {
        {1, 0, 0, kInch, kInch}, {1, 0, 0, 4 * kInch, kInch}, {1, 0, 0, kInch, 4 * kInch}};
    int checked = 0;
    for (const auto& range : kRanges) {
        for (int id = range[0]; id <= range[1]; ++id) {
            Shape* shape = nullptr;
            std::unique_ptr<Form> form = Make(id, shape);
            ASSERT_TRUE(shape) << id;
            const ShapeGeometry g = shape->GetShapeProperties().geometry;
            for (const OptRectF& frame : frames) {
                std::string why;
                EXPECT_TRUE(Evaluates(g, frame, why))
                    << id << " " << frame.width << "x" << frame.height << ": " << why;
                if (!g.adjustHandles.Get()) continue;
                for (const auto& h : g.adjustHandles->handles) {
                    // One row for each axis: the key of the adjust value a handle drives, then the
                    // keys of its lower and upper bound.
                    const LONG refs[2][3] = {{AdjustKeyRefX, AdjustKeyMinX, AdjustKeyMaxX},
                                             {AdjustKeyRefY, AdjustKeyMinY, AdjustKeyMaxY}};
                    for (const auto& r : refs) {
                        // A handle may move along one axis only, and then it has no reference for
                        // the other one. Bounds are optional in the same way and are skipped one
                        // by one.
                        if (!h->HasValue(r[0])) continue;
                        for (LONG bound : {r[1], r[2]}) {
                            if (!h->HasValue(bound)) continue;
                            // Sets only the adjust value this handle axis drives; the others keep
                            // the preset's values, so bounds are tried one at a time and not in
                            // combination.
                            const ShapeGeometry adjusted =
                                WithAdjust(g, h->GetGuideRef(r[0]).name, h->GetBound(bound), frame);
                            EXPECT_TRUE(Evaluates(adjusted, frame, why))
                                << id << " bound " << bound << ": " << why;
                            ++checked;
                        }
                    }
                }
            }
        }
    }
    // Guards against a test that passes by checking nothing: if the handles or their bounds were
    // not loaded, the loops above would skip everything without an error.
    EXPECT_GT(checked, 500);
}

TEST_F(PresetCatalogTest, DrawnFormsShowTheirShape)
{
    // A form drawn in a 96 x 96 pixel frame at (2, 2).
    const auto draw = [&](int id, DrawTest::Canvas& canvas) {
        // The ASSERT here leaves only the lambda. If no shape is made the canvas stays empty, and
        // the checks for filled pixels that follow fail as well.
        Shape* shape = nullptr;
        std::unique_ptr<Form> form = Make(id, shape);
        ASSERT_TRUE(shape);
        // The frame runs from pixel 2 to pixel 98 on a canvas of 100, which puts the centre at
        // (50, 50) and leaves a margin of two pixels.
        shape->SetTransform(Transformation(0,
                                           OptRectF{1, 2 * kPresetCatalogPx, 2 * kPresetCatalogPx,
                                                    96 * kPresetCatalogPx, 96 * kPresetCatalogPx},
                                           0.0f));
        shape->Draw(*canvas.surface, Qel::Type::Flag());
    };
    // Reads the colour as alpha, red, green, blue from the top byte down. Filled means nearly
    // opaque with a fair amount of blue and not much red, which fits the fill colour of the
    // presets without naming an exact value.
    const auto filled = [](Qel::Gdiplus::ARGB c) {
        return (c >> 24) > 200 && (c & 0xFF) > 100 && ((c >> 16) & 0xFF) < 120;
    };
    // Nearly transparent. A half-covered edge pixel can be neither filled nor blank, so the points
    // tested should lie well off the outlines.
    const auto blank = [](Qel::Gdiplus::ARGB c) { return (c >> 24) < 30; };
    {
        // A right arrow: its tip at the right middle, nothing at the right corners.
        DrawTest::Canvas canvas(100, 100);
        // With both adjust values at 50000 the shaft covers the middle half, y 26 to 74, and the
        // head runs from x 50 to the tip at 98. At x 94 the head is only about 4 pixels high to
        // each side of the middle, so (94, 50) is inside and (94, 8) is not.
        draw(400, canvas);
        EXPECT_TRUE(filled(canvas.Pixel(94, 50)));
        EXPECT_TRUE(blank(canvas.Pixel(94, 8)));
        EXPECT_TRUE(blank(canvas.Pixel(94, 92)));
        EXPECT_TRUE(filled(canvas.Pixel(10, 50)));
        EXPECT_TRUE(blank(canvas.Pixel(10, 10)));
    }
    {
        // A donut: a ring with a hole.
        DrawTest::Canvas canvas(100, 100);
        // The outer circle has a radius of 48 around (50, 50). (50, 12) is 38 away from the centre
        // and lies in the ring; (5, 5) is about 64 away and lies outside.
        draw(325, canvas);
        EXPECT_TRUE(blank(canvas.Pixel(50, 50)));
        EXPECT_TRUE(filled(canvas.Pixel(50, 12)));
        EXPECT_TRUE(filled(canvas.Pixel(12, 50)));
        EXPECT_TRUE(blank(canvas.Pixel(5, 5)));
    }
    {
        // A heart: the notch at the top middle, the lobes beside it, the point below.
        DrawTest::Canvas canvas(100, 100);
        draw(330, canvas);
        EXPECT_TRUE(blank(canvas.Pixel(50, 10)));
        EXPECT_TRUE(filled(canvas.Pixel(28, 28)));
        EXPECT_TRUE(filled(canvas.Pixel(72, 28)));
        EXPECT_TRUE(filled(canvas.Pixel(50, 85)));
        EXPECT_TRUE(blank(canvas.Pixel(8, 90)));
    }
}

TEST_F(PresetCatalogTest, APresetShapeWritesTheCatalogueFullAdjustList)
{
    // The markup gives only adj2. The value of adj1 has to come from the preset when the shape is
    // loaded.
    auto sp = FormatsTest::Parse(El::p_sp, "<p:sp><p:spPr><a:prstGeom prst=\"rightArrow\"><a:avLst>"
                                           "<a:gd name=\"adj2\" fmla=\"val 30000\"/></a:avLst></a:prstGeom>"
                                           "</p:spPr></p:sp>");
    ShapeLoader loader;
    Qel::Memory::SharePtr<Form> form = loader.Load(sp.get());
    auto* shape = dynamic_cast<Shape*>(form.Get());
    ASSERT_TRUE(shape);
    const ShapeGeometry& g = shape->GetShapeProperties().geometry;
    EXPECT_EQ(g.presetType, 400);
    ASSERT_TRUE(g.pathList.Get());
    auto out = FormatsTest::Make(El::p_spPr);
    WriteGeometry(out.get(), g);
    const CSDObject* avLst = out->GetFirstChild(El::a_prstGeom)->GetFirstChild(El::a_avLst);
    // The count is asserted because both children are read next. Their order is that of the
    // catalogue, adj1 before adj2, although the file named only the second.
    ASSERT_EQ(avLst->GetChildCount(), 2u);
    EXPECT_EQ(FormatsTest::Attr(avLst->GetChildAt(0), At::name), "adj1");
    EXPECT_EQ(FormatsTest::Attr(avLst->GetChildAt(0), At::fmla), "val 50000");
    EXPECT_EQ(FormatsTest::Attr(avLst->GetChildAt(1), At::name), "adj2");
    EXPECT_EQ(FormatsTest::Attr(avLst->GetChildAt(1), At::fmla), "val 30000");
    // The catalogue's own form is unchanged.
    Shape* fresh = nullptr;
    // A newly made form shows what the catalogue holds now. If loading had written 30000 into the
    // shared table, it would turn up here.
    std::unique_ptr<Form> made = Make(400, fresh);
    EXPECT_EQ(
        fresh->GetShapeProperties().geometry.guideValues->GetGuide(1).formula.text.Compare(u"val 50000"), 0);
}

// Shapes whose adjust values are the preset's own share the catalogue's
// guides (evaluated for each shape's size in turn); any other adjust value
// gives the shape guides of its own and leaves the catalogue's as they were.
TEST_F(PresetCatalogTest, ShapesShareThePresetsGuidesWhileTheirAdjustValuesAreItsOwn)
{
    Shape* fresh = nullptr;
    const std::unique_ptr<Form> made = Make(400, fresh);
    // Kept as a plain pointer to compare identities with. The form in made stays alive through the
    // test and keeps the table alive with it.
    const GuideValueTable* catalogue = fresh->GetShapeProperties().geometry.guideValues.Get();
    ASSERT_TRUE(catalogue);
    ASSERT_EQ(catalogue->GetGuide(0).formula.text.Compare(u"val 50000"), 0);
    ASSERT_EQ(catalogue->GetGuide(1).formula.text.Compare(u"val 50000"), 0);
    const size_t count = catalogue->GetCount();
    // Sharing depends on the values, not on how they are written: an absent list, an empty one,
    // and one naming the preset's values in another order all share. A name unknown to the preset,
    // adj9, is added as one more guide, so that shape needs its own table of count + 1.
    const struct
    {
        const char* list;
        bool shared;
        const char* adj2;
        size_t guides;
    } cases[] = {
        {"", true, "val 50000", count},
        {"<a:avLst/>", true, "val 50000", count},
        {"<a:avLst><a:gd name=\"adj2\" fmla=\"val 50000\"/><a:gd name=\"adj1\" fmla=\"val "
         "50000\"/></a:avLst>",
         true, "val 50000", count},
        {"<a:avLst><a:gd name=\"adj2\" fmla=\"val 30000\"/></a:avLst>", false, "val 30000", count},
        {"<a:avLst><a:gd name=\"adj1\" fmla=\"val 50000\"/><a:gd name=\"adj9\" fmla=\"val 1\"/></a:avLst>",
         false, "val 50000", count + 1},
    };
    for (const auto& c : cases) {
        const std::string xml =
            std::string("<p:sp><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" "
                        "cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rightArrow\">") +
            c.list + "</a:prstGeom></p:spPr></p:sp>";
        auto sp = FormatsTest::Parse(El::p_sp, xml.c_str());
        ShapeLoader loader;
        Qel::Memory::SharePtr<Form> form = loader.Load(sp.get());
        auto* shape = dynamic_cast<Shape*>(form.Get());
        ASSERT_TRUE(shape) << c.list;
        const ShapeGeometry& g = shape->GetShapeProperties().geometry;
        ASSERT_TRUE(g.guideValues.Get()) << c.list;
        // Compares addresses, since a copy with equal values would be the very thing this test is
        // meant to catch.
        EXPECT_EQ(g.guideValues.Get() == catalogue, c.shared) << c.list;
        EXPECT_EQ(g.guideValues->GetCount(), c.guides) << c.list;
        // Looks the guide up by name, so the check does not depend on where an added guide such as
        // adj9 is put.
        const int32_t adj2 = g.guideValues->FindIndex(0, CQelStringW(u"adj2"));
        ASSERT_GE(adj2, 0) << c.list;
        EXPECT_EQ(g.guideValues->GetGuide(size_t(adj2)).formula.text.Compare(QelUtf8ToUtf16(c.adj2).c_str()),
                  0)
            << c.list;
    }
    EXPECT_EQ(catalogue->GetGuide(1).formula.text.Compare(u"val 50000"), 0);
    EXPECT_EQ(catalogue->GetCount(), count);

    // Two shapes sharing the guides lay out in their own sizes, one after
    // the other and back.
    const auto load = [](long cx) {
        const std::string xml = "<p:sp><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
                                std::to_string(cx) +
                                "\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rightArrow\"><a:avLst/>"
                                "</a:prstGeom></p:spPr></p:sp>";
        auto sp = FormatsTest::Parse(El::p_sp, xml.c_str());
        ShapeLoader loader;
        return loader.Load(sp.get());
    };
    // Takes the largest x of all points of the laid-out path. For a right arrow that is its tip,
    // so the result equals the shape's width; with no paths it stays at -1 and the comparison
    // fails.
    const auto rightmost = [](Form& form) {
        Qel::Memory::SharePtr<PathList> paths;
        dynamic_cast<Shape&>(form).GetGeometryPath(paths);
        float right = -1;
        if (paths.Get())
            for (const auto& path : paths->paths)
                for (const auto& command : path->commands)
                    for (const GuidePoint* p : {&command->p1, &command->p2, &command->p3})
                        right = std::max(right, p->x.value);
        return right;
    };
    Qel::Memory::SharePtr<Form> narrow = load(914400), wide = load(2743200);
    ASSERT_TRUE(narrow.Get() && wide.Get());
    // Makes sure first that both shapes really use one table. With a table each, the widths below
    // would come out right without showing anything about sharing.
    ASSERT_EQ(dynamic_cast<Shape&>(*narrow).GetShapeProperties().geometry.guideValues.Get(),
              dynamic_cast<Shape&>(*wide).GetShapeProperties().geometry.guideValues.Get());
    EXPECT_NEAR(rightmost(*narrow), 914400.0f, 1.0f);
    // Drops the narrow shape's cached layout, so its second call has to evaluate the shared guides
    // again after the wide shape has used them with its own width. With the cache still there, the
    // last check could pass without touching the table.
    dynamic_cast<Shape&>(*narrow).ReleaseDrawingCaches();
    EXPECT_NEAR(rightmost(*wide), 2743200.0f, 1.0f);
    EXPECT_NEAR(rightmost(*narrow), 914400.0f, 1.0f);
}

// The engine start-up also starts the document engine: without its binary
// cache every object embedded in a file read was left out as unreadable.
TEST_F(PresetCatalogTest, StartUpGivesTheDocumentEngineItsBinaryCache)
{
    EXPECT_NE(GetBinaryCache(), nullptr);
}

TEST_F(PresetCatalogTest, ConnectorPresetsMakeConnectors)
{
    for (int id = 100; id <= 109; ++id) {
        // CreateForm gives something that casts to Shape for these ids too, as the tests above
        // rely on; a connector that can be attached comes from CreateConnection.
        std::unique_ptr<Form> connector = Catalog().CreateConnection(id, nullptr);
        ASSERT_TRUE(connector) << id;
        Connection* c = ConnectionHolder(connector.get()).Get();
        ASSERT_TRUE(c) << id;
        EXPECT_EQ(c->GetShapeProperties().geometry.presetType, id);
        EXPECT_FALSE(c->GetStart().IsAttached());
    }
    // Outside 100 to 109 there is no connector, and the result is null. CreateForm differs here:
    // for an unknown id it falls back to the first form.
    EXPECT_FALSE(Catalog().CreateConnection(110, nullptr));
    EXPECT_FALSE(Catalog().CreateConnection(99, nullptr));
    // Other presets are shapes, not connectors.
    std::unique_ptr<Form> rectangle = Catalog().CreateForm(200, nullptr);
    EXPECT_TRUE(ShapeHolder(rectangle.get()).Get());
    EXPECT_FALSE(ConnectionHolder(rectangle.get()).Get());
}

namespace {

Qel::Shape::StreamDataPtr CatalogBytes(const std::string& text)
{
    // The length goes along with the pointer, so an empty text becomes a stream of zero bytes,
    // which one of the indexing cases uses.
    return Qel::Shape::CreateStreamDataFromBytes(reinterpret_cast<const BYTE*>(text.data()),
                                                 ULONG(text.size()));
}

// The preset type, path count and guide count of a form that is a shape or
// connector (-1 for anything else).
std::array<int, 3> Outline(const Qel::Memory::SharePtr<Form>& form)
{
    // Points into the form and is not kept beyond the call; only the numbers taken from it are
    // returned.
    const ShapeGeometry* g = nullptr;
    if (Shape* s = ShapeHolder(form.Get()).Get())
        g = &s->GetShapeProperties().geometry;
    else if (Connection* c = ConnectionHolder(form.Get()).Get())
        g = &c->GetShapeProperties().geometry;
    // Two forms that are neither shape nor connector have equal outlines, so a comparison alone
    // can pass on two wrong forms. The tests therefore also check the preset type.
    if (!g) return {-1, -1, -1};
    return {g->presetType, g->pathList.Get() ? int(g->pathList->GetCount()) : 0,
            g->guideValues.Get() ? int(g->guideValues->GetCount()) : 0};
}

} // namespace

TEST_F(PresetCatalogTest, FormsMadeOneAtATimeMatchTheWholeReading)
{
    // Opened in binary mode so that the loaders get the file's bytes unchanged, with no conversion
    // of line ends.
    FILE* f = std::fopen(QEL_SAMPLES_DIR "/../data/catalog/presets.xml", "rb");
    ASSERT_TRUE(f);
    std::string xml;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        xml.append(chunk, n);
    std::fclose(f);

    // Two loaders over the same bytes: one builds all forms at once, the other only notes where
    // each form lies and builds it when Make asks for it.
    OOXmlFormsLoader whole, indexed;
    whole.Load(CatalogBytes(xml));
    ASSERT_EQ(whole.GetCount(), 188u);
    ASSERT_EQ(indexed.Index(CatalogBytes(xml)), 188u);
    EXPECT_EQ(indexed.GetCount(), 0u); // nothing is made while indexing
    // Made out of order, each form is the one the whole reading gives.
    for (unsigned i = 188; i-- > 0;) {
        const auto made = indexed.Make(i);
        ASSERT_FALSE(made.IsEmpty()) << i;
        EXPECT_EQ(Outline(made), Outline(whole.GetAt(i))) << i;
        // Rules out that both sides agree only because neither is a shape or connector.
        EXPECT_NE(Outline(made)[0], -1) << i;
    }
    // The index one past the last gives an empty pointer, so a caller may ask beyond the end.
    EXPECT_TRUE(indexed.Make(188).IsEmpty());
}

TEST_F(PresetCatalogTest, IndexingFindsTheTreesFormsOrReadsTheDrawingWhole)
{
    // The start tag inside the comment must not be counted as a form. The two property elements of
    // the tree come before the forms and must not be counted either.
    const std::string head = R"(<?xml version="1.0"?><!-- <p:sp> in a comment -->)"
                             R"(<zp:drawing xmlns:zp="urn:pellimore-viewer:ooxml:2010:main")"
                             R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
                             R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">)"
                             R"(<zp:body><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/></p:nvGrpSpPr>)"
                             R"(<p:grpSpPr/>)";
    // The name holds a bare > inside an attribute value, which XML allows. A search that ended the
    // tag at the first > would split this form in the wrong place.
    const std::string rect = R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="a > b"/><p:cNvSpPr/><p:nvPr/>)"
                             R"(</p:nvSpPr><p:spPr><a:prstGeom prst="rect"/></p:spPr></p:sp>)";
    // A connector element with the line preset, which is expected as type 100, while the rectangle
    // above is expected as 200.
    const std::string line = R"(<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="3" name=""/><p:cNvCxnSpPr/><p:nvPr/>)"
                             R"(</p:nvCxnSpPr><p:spPr><a:prstGeom prst="line"/></p:spPr></p:cxnSp>)";
    const std::string tail = "</p:spTree></zp:body></zp:drawing>";
    struct Case
    {
        const char* what;
        std::string xml;
        unsigned count;
        std::vector<int> types; // the preset types the forms are made with
    };
    // The largest unsigned number, used as a mark and not as a count; the loop replaces it with
    // the number of forms the whole reading gives.
    constexpr unsigned kWhole = ~0u; // as many as reading the bytes whole gives
    const Case cases[] = {
        {"two forms after the tree's own properties", head + rect + line + tail, 2, {200, 100}},
        {"an empty element among the forms is no form",
         head + rect + "<p:extLst/>" + line + tail,
         2,
         {200, 100}},
        {"an empty tree", head + tail, 0, {}},
        // Bytes that cannot be split are read whole: the parser decides.
        {"a tag left open", head + rect + "<p:sp", kWhole, {}},
        {"no shape tree", R"(<zp:drawing xmlns:zp="urn:pellimore-viewer:ooxml:2010:main"/>)", 0, {}},
        {"no bytes", "", 0, {}},
    };
    for (const Case& c : cases) {
        // Adds the case's description to every failure message in this pass, since the checks
        // below print no more than an index.
        SCOPED_TRACE(c.what);
        OOXmlFormsLoader loader, whole;
        whole.Load(CatalogBytes(c.xml));
        // For markup that cannot be split the expected count is not fixed here, only that both
        // ways of reading agree on it. The next check then holds by itself for such a case, and
        // the one on Index does the work.
        const unsigned count = c.count == kWhole ? whole.GetCount() : c.count;
        EXPECT_EQ(whole.GetCount(), count);
        ASSERT_EQ(loader.Index(CatalogBytes(c.xml)), count);
        // Runs over the listed types only. Cases without a list are covered by the comparison with
        // the whole reading that follows.
        for (unsigned i = 0; i < c.types.size(); ++i)
            EXPECT_EQ(Outline(loader.Make(i))[0], c.types[i]) << i;
        for (unsigned i = 0; i < count; ++i)
            EXPECT_EQ(Outline(loader.Make(i)), Outline(whole.GetAt(i))) << i;
        EXPECT_TRUE(loader.Make(count).IsEmpty());
    }
}

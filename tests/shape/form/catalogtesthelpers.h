// A preset catalog for tests: the connector presets 100 to 109 built from
// the DrawingML preset definitions (guides, handles and paths in a short
// text form), the picture frame 200 as a plain rectangle, and rectangles
// with the four side sites that connectors attach to.
#pragma once

#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "shape/form/connection.h"
#include "shape/form/formsloader.h"
#include "shape/form/shapeengine.h"
#include "shape/render/adjust.h"
#include "tests/shape/form/formtesthelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CatalogTest {

using Qel::Memory::SharePtr;

// guides "name=formula;..."; handles "x y refX refY;..." ("-": none);
// sites "x y angle;..."; path "M x y;L x y;C x1 y1 x2 y2 x y".
struct PresetText
{
    // Copied into the geometry's presetType. The rectangle of SitedBox uses 0, so it does not pass
    // for a catalog preset.
    int id;
    // Default adjust values, in the same "name=formula" form as the guides but stored under their
    // own guide kind. The values are parts of 100000, so 50000 means one half.
    const char16_t* adjust;
    // Entries stand in dependency order: a formula names only adjust values, built-in names such
    // as w or vc, and guides to its left. For preset 103 with a width of 200, x1 is 200 * 50000 /
    // 100000 = 100, which puts the upright of the elbow half-way.
    const char16_t* guides;
    // Each entry needs all four parts, because GeometryOf reads them by index. "x2 y2 - adj2" is a
    // handle at (x2, y2) that changes adj2 vertically and nothing horizontally.
    const char16_t* handles;
    const char16_t* sites;
    // Coordinates are guide names, not numbers, so one path serves any frame size. Letters other
    // than M, L and C are skipped without an error.
    const char16_t* path;
};

// From the standard's preset shape definitions.
inline const PresetText kConnectorPresets[] = {
    {100, u"", u"", u"", u"l t cd4;r b 3cd4", u"M l t;L r b"},
    {101, u"", u"", u"", u"", u"M l t;L r b"},
    {102, u"", u"", u"", u"", u"M l t;L r t;L r b"},
    {103, u"adj1=val 50000", u"x1=*/ w adj1 100000", u"x1 vc adj1 -", u"", u"M l t;L x1 t;L x1 b;L r b"},
    {104, u"adj1=val 50000;adj2=val 50000",
     u"x1=*/ w adj1 100000;x2=+/ x1 r 2;y2=*/ h adj2 100000;y1=+/ t y2 2", u"x1 y1 adj1 -;x2 y2 - adj2", u"",
     u"M l t;L x1 t;L x1 y2;L r y2;L r b"},
    {105, u"adj1=val 50000;adj2=val 50000;adj3=val 50000",
     u"x1=*/ w adj1 100000;x3=*/ w adj3 100000;x2=+/ x1 x3 2;y2=*/ h adj2 100000;y1=+/ t y2 2;y3=+/ b y2 2",
     u"x1 y1 adj1 -;x2 y2 - adj2;x3 y3 adj3 -", u"", u"M l t;L x1 t;L x1 y2;L x3 y2;L x3 b;L r b"},
    {106, u"", u"", u"", u"", u"M l t;C wd2 t r hd2 r b"},
    {107, u"adj1=val 50000", u"x2=*/ w adj1 100000;x1=+/ l x2 2;x3=+/ r x2 2;y3=*/ h 3 4", u"x2 vc adj1 -",
     u"", u"M l t;C x1 t x2 hd4 x2 vc;C x2 y3 x3 b r b"},
    {108, u"adj1=val 50000;adj2=val 50000",
     u"x2=*/ w adj1 100000;x1=+/ l x2 2;x3=+/ r x2 2;x4=+/ x2 x3 2;x5=+/ x3 r 2;y4=*/ h adj2 100000;y1=+/ t "
     u"y4 "
     u"2;y2=+/ t y1 2;y3=+/ y1 y4 2;y5=+/ b y4 2",
     u"x2 y1 adj1 -;x3 y4 - adj2", u"", u"M l t;C x1 t x2 y2 x2 y1;C x2 y3 x4 y4 x3 y4;C x5 y4 r y5 r b"},
    {109, u"adj1=val 50000;adj2=val 50000;adj3=val 50000",
     u"x3=*/ w adj1 100000;x6=*/ w adj3 100000;x1=+/ x3 x6 2;x2=+/ l x3 2;x4=+/ x3 x1 2;x5=+/ x6 x1 2;x7=+/ "
     u"x6 r "
     u"2;y4=*/ h adj2 100000;y1=+/ t y4 2;y2=+/ t y1 2;y3=+/ y1 y4 2;y5=+/ b y4 2;y6=+/ y5 y4 2;y7=+/ y5 b 2",
     u"x3 y1 adj1 -;x1 y4 - adj2;x6 y5 adj3 -", u"",
     u"M l t;C x2 t x3 y2 x3 y1;C x3 y3 x4 y4 x1 y4;C x5 y4 x6 y6 x6 y5;C x6 y7 x7 b r b"},
};

// Empty parts are dropped, so an empty text gives an empty list and doubled or trailing separators
// do no harm. That is how a preset with u"" for its handles or sites ends up with none. The text
// must end in a null character and must not be a null pointer.
inline std::vector<std::u16string> Split(const char16_t* text, char16_t separator)
{
    std::vector<std::u16string> parts;
    std::u16string current;
    for (const char16_t* p = text; *p; ++p) {
        if (*p == separator) {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    // The last part has no separator after it, so it is added here.
    if (!current.empty()) parts.push_back(current);
    return parts;
}

inline CQelStringW Text(const std::u16string& s)
{
    return CQelStringW(s.c_str());
}

// Both coordinates stay symbolic: the point holds names such as "x1" or "vc" that refer to the
// guides or the shape's frame.
inline Qel::Shape::GuidePoint Point(const std::u16string& x, const std::u16string& y)
{
    return Qel::Shape::GuidePoint::FromNames(Text(x), Text(y));
}

// The geometry of a preset given as text.
inline Qel::Shape::ShapeGeometry GeometryOf(const PresetText& preset)
{
    using namespace Qel::Shape;
    // Connectors are open lines, so the path starts out unfilled; SitedBox switches the fill back
    // on for its rectangle.
    auto path = PathCommandList::Create(SizeF{0, 0}, kPathFillNone, true, true);
    for (const std::u16string& command : Split(preset.path, u';')) {
        // The first part is the command letter and the rest are coordinates: two for M and L, six
        // for C, with the end point last.
        const std::vector<std::u16string> t = Split(command.c_str(), u' ');
        if (t[0] == u"M") path->MoveTo(Point(t[1], t[2]));
        if (t[0] == u"L") path->LineTo(Point(t[1], t[2]));
        if (t[0] == u"C") path->CubicBezTo(Point(t[1], t[2]), Point(t[3], t[4]), Point(t[5], t[6]));
    }
    // The path is moved into the geometry here, so all its commands have to be added before this
    // line.
    ShapeGeometry geometry(PathList::CreateWith(PathCommandListPtr::Adopt(std::move(path))));
    geometry.presetType = preset.id;
    auto table = GuideValueTable::Create();
    auto addGuides = [&table](const char16_t* list, int32_t kind) {
        for (const std::u16string& entry : Split(list, u';')) {
            const size_t eq = entry.find(u'=');
            table->Append(
                GuidePtr::Adopt(Guide::Create(kind, Text(entry.substr(0, eq)), Text(entry.substr(eq + 1)))));
        }
    };
    // Adjust values go in ahead of the formulas that refer to them, such as x1 using adj1. The two
    // kinds share one table.
    addGuides(preset.adjust, GuideKindAdjust);
    addGuides(preset.guides, GuideKindFormula);
    geometry.guideValues = SharePtr<GuideValueTable>::Adopt(std::move(table));
    auto handles = AdjustList::Create();
    for (const std::u16string& entry : Split(preset.handles, u';')) {
        const std::vector<std::u16string> t = Split(entry.c_str(), u' ');
        auto handle = XYAdjust::Create(Point(t[0], t[1]));
        // A dash leaves this axis without a guide reference and without bounds, so the handle
        // works along the other axis alone.
        if (t[2] != u"-") {
            handle->SetGuideRef(AdjustKeyRefX, Text(t[2]));
            // The bounds are wide enough not to hold the handle inside the frame, as a connector's
            // bend may lie outside it.
            handle->SetBound(AdjustKeyMinX, Variable(-2147483647.0f));
            handle->SetBound(AdjustKeyMaxX, Variable(2147483647.0f));
        }
        if (t[3] != u"-") {
            handle->SetGuideRef(AdjustKeyRefY, Text(t[3]));
            handle->SetBound(AdjustKeyMinY, Variable(-2147483647.0f));
            handle->SetBound(AdjustKeyMaxY, Variable(2147483647.0f));
        }
        handles->handles.push_back(AdjustPtr::Adopt(std::move(handle)));
    }
    // An empty list is not attached, so a preset without handles keeps the member as the
    // geometry's constructor left it. The sites below are treated alike.
    if (handles->GetCount()) geometry.adjustHandles = SharePtr<AdjustList>::Adopt(std::move(handles));
    auto sites = ConnectionSiteList::Create();
    for (const std::u16string& entry : Split(preset.sites, u';')) {
        const std::vector<std::u16string> t = Split(entry.c_str(), u' ');
        // The literal 0 becomes a number, while angles such as cd4 or 3cd4 are looked up by name.
        const Variable angle = t[2] == u"0" ? Variable(0) : Variable::FromName(Text(t[2]));
        sites->sites.push_back(ConnectionSitePtr::Adopt(ConnectionSite::Create(Point(t[0], t[1]), angle)));
    }
    if (sites->GetCount()) geometry.connectionSites = SharePtr<ConnectionSiteList>::Adopt(std::move(sites));
    return geometry;
}

// A rectangle at the frame with sites 0 top, 1 left, 2 bottom and 3 right,
// facing outwards.
inline SharePtr<Qel::Shape::Form> SitedBox(const Qel::Shape::OptRectF& frame,
                                           const Qel::Memory::UniquePtr<Qel::Shape::Brush>& fill, uint32_t id)
{
    SharePtr<Qel::Shape::Form> box = FormTest::Box(frame, fill);
    // The order of the sites fixes the indexes that the tests pass to connection ends, so it must
    // not change. The angles 3cd4, cd2, cd4 and 0 are 270, 180, 90 and 0 degrees, measured
    // clockwise from the right.
    static const PresetText rect{
        0, u"", u"", u"", u"hc t 3cd4;l vc cd2;hc b cd4;r vc 0", u"M l t;L r t;L r b;L l b"};
    Qel::Shape::ShapeGeometry geometry = GeometryOf(rect);
    // The text form has no close command and its path stops at the lower left corner; closing it
    // draws the left side.
    geometry.pathList->GetAt(0).Close();
    geometry.pathList->GetAt(0).fillMode = Qel::Shape::kPathFillNormal;
    // The cast is unchecked and relies on FormTest::Box returning a Shape.
    static_cast<Qel::Shape::Shape&>(*box).SetGeometry(geometry);
    // A connection end keeps a form only if the form's id equals the id it links to, so tests must
    // give this same id to ConnectionEnd::Set.
    box->SetId(id);
    return box;
}

// Yields the connector presets (catalog indexes 0 to 9) and a rectangle for
// the picture frame (index 10).
class PresetLoader : public Qel::Shape::FormsLoader
{
public:
    // The stream is ignored, since the presets come from the table above.
    void Load(const Qel::Shape::StreamDataPtr&) override
    {
        // A repeated load starts afresh, which keeps the indexes at 0 to 10.
        forms.clear();
        for (const PresetText& preset : kConnectorPresets) {
            auto connector = Qel::Shape::Connection::Create();
            connector->SetGeometry(GeometryOf(preset));
            forms.push_back(
                SharePtr<Qel::Shape::Form>::Adopt(std::unique_ptr<Qel::Shape::Form>(std::move(connector))));
        }
        // Must come after the connectors, because its index of 10 is what makes it the picture
        // frame.
        forms.push_back(SitedBox(FormTest::Frame(0, 0, 96, 96), {}, 0));
    }
    void LoadFile(const CQelStringW&) override {}
    unsigned GetCount() override { return static_cast<unsigned>(forms.size()); }
    // Hands out the stored form itself, not a clone. An index past the end throws
    // std::out_of_range.
    SharePtr<Qel::Shape::Form> GetAt(unsigned i) override { return forms.at(i); }
    std::vector<SharePtr<Qel::Shape::Form>> forms;
};

// Initialises the shape engine with the test catalog for the test's time.
class CatalogFixture : public ::testing::Test
{
protected:
    // Runs before each test. The engine is reached through a single shared instance, so every test
    // sets it up and takes it down again.
    void SetUp() override
    {
        HMODULE library = QelRegisterModule(u"catalog.dll");
        // The content is a mere four bytes, counted without the terminating null, as PresetLoader
        // does not read it.
        QelRegisterResourceData(library, u"XML_BINARY", MAKEINTRESOURCEW(101), "<x/>", 4);
        Qel::Shape::ShapeEngine::Instance()->Initialize(
            SharePtr<Qel::Shape::FormsLoader>::Adopt(std::make_unique<PresetLoader>()), 914400.0f,
            CQelStringW(u"/catalog"), nullptr);
    }
    // Undoes SetUp in reverse: the engine goes first, then the resource entry. The module name,
    // type and number must match those registered in SetUp.
    void TearDown() override
    {
        Qel::Shape::ShapeEngine::Instance()->Uninitialize();
        QelRegisterResourceFile(QelRegisterModule(u"catalog.dll"), u"XML_BINARY", MAKEINTRESOURCEW(101),
                                nullptr);
    }
};

} // namespace CatalogTest

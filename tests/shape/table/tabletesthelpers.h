// What the table tests share: a stand-in cell text that needs a given size
// and paints a block where it was laid out, its factory, the table engine set
// up for a test (and put back afterwards), and builders of table styles.
#pragma once

#include "shape/editor/editorengine.h"
#include "shape/form/contents.h"
#include "shape/style/brush.h"
#include "shape/style/pen.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/table/style/tablestyle.h"
#include "shape/table/style/tablestylelist.h"
#include "shape/table/table.h"
#include "shape/table/tableengine.h"
#include "shape/table/tablelayout.h"
#include "tests/shape/form/formtesthelpers.h"

#include <memory>

namespace TableTest {

using namespace Qel::Shape;
using namespace Qel::Shape::Table;
using FormTest::kPx;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
// The table form (its namespace has the same name).
using TableForm = Qel::Shape::Table::Table;

constexpr float kInch = 914400.0f;

// Cell text needing a fixed size; drawing paints a small block of its colour
// at the top left of the frame it was laid out in.
class FakeText final : public Contents
{
public:
    explicit FakeText(SizeF size = {0, 0}) : need(size) {}

    void Draw(Surface& surface, const Qel::Type::Flag&) override
    {
        ++draws;
        if (!frame.valid || !surface.GetImpl()) return;
        const Render::SolidBrush brush(
            Render::ResolvedColor::FromRgb(BYTE(ink >> 16), BYTE(ink >> 8), BYTE(ink)));
        const OptRectF block{1, frame.x / kPx + 8, frame.y / kPx + 6, 10, 8};
        surface.GetImpl()->FillRect(block, brush.GetImpl());
    }
    void Relayout(int) override {}
    OptRectF GetTextBounds() const override { return OptRectF{1, 0, 0, need.width, need.height}; }
    bool IsFlatText() const override { return true; }
    std::unique_ptr<Contents> Clone() const override { return std::make_unique<FakeText>(*this); }
    void SetHost(ContentsSite* site) override { host = site; }
    void LayoutInFrame(const OptRectF& rect) override
    {
        frame = rect;
        laidOut = true;
    }
    bool HasCustomInsets() const override { return laidOut; }

    SizeF need;
    OptRectF frame;
    bool laidOut = false;
    ContentsSite* host = nullptr;
    int draws = 0;
    uint32_t ink = 0x202020;
};

class FakeTextFactory final : public ContentsFactory
{
public:
    std::unique_ptr<Contents> Create(ContentsSite& site) override
    {
        auto text = std::make_unique<FakeText>();
        text->host = &site;
        return text;
    }
};

// The table engine initialised for one test with a style list of its own
// (no loader) and, when asked, the stand-in text factory; put back to an
// uninitialised engine without factory afterwards.
class EngineScope
{
public:
    explicit EngineScope(bool withText = true)
    {
        EditorEngine::Instance()->Initialize();
        SharePtr<ContentsFactory> factory;
        if (withText) factory = SharePtr<ContentsFactory>::Adopt(std::make_unique<FakeTextFactory>());
        TableEngine::Instance()->Init(SharePtr<TableStylesLoader>(), CQelStringW(u"/nonexistent"), nullptr,
                                      factory);
        list = TableStyleList::Create(SharePtr<TableStylesLoader>(), CQelStringW());
        list->loaded = true;
        TableEngine::Instance()->SetStyleList(list);
    }
    ~EngineScope()
    {
        TableEngine::Instance()->Init(SharePtr<TableStylesLoader>(), CQelStringW(), nullptr, {});
        TableEngine::Instance()->Term();
        EditorEngine::Instance()->Terminate();
    }
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

    TableStyleListPtr list;
};

// The form tests' own: a unity batch with tests of both finds one of each.
using FormTest::Line;
using FormTest::Solid;

inline std::unique_ptr<BrushInfo> FillValue(BYTE r, BYTE g, BYTE b)
{
    return BrushInfo::CreateValue(Solid(r, g, b));
}

inline std::unique_ptr<PenInfo> LineValue(BYTE r, BYTE g, BYTE b, float widthPx)
{
    return PenInfo::CreateValue(Line(r, g, b, widthPx));
}

// A part with a fill and the given borders (key, line) and, optionally, a
// text style with bold on.
struct PartSpec
{
    using Borders = std::vector<std::pair<LONG, std::unique_ptr<PenInfo>>>;
    PartSpec(std::unique_ptr<BrushInfo> f = nullptr, Borders b = {}, bool isBold = false)
        : fill(std::move(f)), borders(std::move(b)), bold(isBold)
    {}

    std::unique_ptr<BrushInfo> fill;
    Borders borders;
    bool bold = false;
    UniquePtr<Color> textColor;
};

inline CellPropertyPtr MakePart(PartSpec spec)
{
    auto cellStyle = std::make_unique<TableCellStyle>();
    if (spec.fill) cellStyle->SetFill(std::move(spec.fill));
    for (auto& [key, line] : spec.borders)
        cellStyle->SetBorder(key, std::move(line));
    std::unique_ptr<TableTextStyle> text;
    if (spec.bold || spec.textColor.Get()) {
        text = std::make_unique<TableTextStyle>();
        if (spec.bold) text->SetBold(kOnOffOn);
        text->SetColor(spec.textColor);
    }
    return CellPropertyPtr::Adopt(std::make_unique<CellProperty>(std::move(cellStyle), std::move(text)));
}

inline GUID StyleId(uint32_t n)
{
    GUID id{};
    id.Data1 = n;
    return id;
}

} // namespace TableTest

// preset_sheet: draws every form of the preset shape catalogue onto one page
// with its name underneath and saves it as a PNG, so that a person can check
// the catalogue by eye.
//
//   preset_sheet OUTPUT.png [default|min|max] [wide|tall|square]
//
// The forms are made by the shape engine's catalogue in preset-id order.
// "min" and "max" set every adjust value to the lower or upper bound its
// handle allows (where the handle gives literal bounds); the frame shape
// picks the aspect of the cells' frames. Program data comes from
// $QEL_DATA_DIR, else the program's data folder.
#include "app/startup/engines.h"
#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/form/form.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/renderengine.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "shape/style/shapesurface.h"
#include "tools/toolsupport.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Qel::Shape;

namespace {

// The layout is worked out in pixels and multiplied by this only when a shape's transform is set.
constexpr float kUnitsPerPixel = kEmuPerPixelF;
constexpr int kColumns = 14;
constexpr int kCellWidth = 124;
// The form's frame takes 8 to 92, and the label starts at 98 with up to three lines of 10 pixels,
// ending at 128 of the 136.
constexpr int kCellHeight = 136;
constexpr int kFrame = 84; // the longer side of a form's frame, in pixels

// First and last id of each run, both included. The ids have gaps between the runs, so a cell's
// position comes from the collected list and not from the id.
const int kPresetRanges[][2] = {{100, 109}, {200, 208}, {300, 348}, {400, 431}, {500, 505},
                                {600, 627}, {700, 719}, {800, 815}, {900, 911}, {1000, 1005}};

// Sets every adjust value that a handle drives to the handle's literal bound.
void SetAdjustValuesToBounds(Shape& shape, bool maximum)
{
    ShapeGeometry& g = shape.GetShapeProperties().geometry;
    if (!g.guideValues.Get() || !g.adjustHandles.Get()) return;
    // The changes are made on a copy of the table, which replaces the shape's own at the end;
    // anyone else sharing the old table keeps its values.
    auto guides = std::make_unique<GuideValueTable>(*g.guideValues);
    for (const auto& handle : g.adjustHandles->handles) {
        if (!handle.Get()) continue;
        // Each row holds the lower and then the upper bound key of one axis, x first.
        const LONG bounds[2][2] = {{AdjustKeyMinX, AdjustKeyMaxX}, {AdjustKeyMinY, AdjustKeyMaxY}};
        for (int axis = 0; axis < 2; ++axis) {
            const LONG ref = axis == 0 ? AdjustKeyRefX : AdjustKeyRefY;
            const LONG key = bounds[axis][maximum ? 1 : 0];
            // An axis is left at its default when it drives no guide or lacks this bound, and
            // likewise when the bound is itself a guide or the guide's name is not in the table.
            if (!handle->HasValue(ref) || !handle->HasValue(key)) continue;
            const Variable bound = handle->GetBound(key);
            if (bound.HasGuide()) continue;
            const int32_t index = guides->FindIndex(0, handle->GetGuideRef(ref).name);
            if (index < 0) continue;
            Guide& guide = guides->GetGuide(static_cast<size_t>(index));
            // A new guide with the same kind and name takes the entry, with the bound as a literal
            // formula. If two handles drive one guide, the later one decides.
            auto changed = Guide::Create(guide.kind, guide.name, CQelStringW());
            changed->formula.SetLiteral(bound.value);
            guides->SetAt(static_cast<size_t>(index), GuidePtr::Adopt(std::move(changed)));
        }
    }
    g.guideValues = Qel::Memory::SharePtr<GuideValueTable>::Adopt(std::move(guides));
    // The shape is told of the change after the new table is in place.
    shape.Changed(0, true);
}

// Draws the text in at most three centred lines below `top`. Without a font or string format the
// label is left out, while the form itself still appears.
void DrawLabel(Surface& surface, const CQelStringW& text, float centreX, float top)
{
    Render::ImplFactory* factory = Render::GetRenderEngine()->GetImplFactory();
    if (!factory || text.IsEmpty()) return;
    std::unique_ptr<Render::FontImplBase> font = Render::CreateFont(u"DejaVu Sans", 6.0f, 0);
    std::unique_ptr<Render::StringFormatImplBase> format(factory->CreateStringFormatImpl());
    Render::SolidBrush black(Render::ResolvedColor::FromRgb(0, 0, 0));
    if (!font || !format) return;
    // Long names break at their last blank before the middle.
    std::u16string rest(text.GetString(), size_t(text.GetLength()));
    float y = top;
    // Text left over after the third line is dropped.
    for (int line = 0; line < 3 && !rest.empty(); ++line) {
        std::u16string part = rest;
        if (part.size() > 22) {
            // The search goes back from index 22, so a line has at most 22 characters. With blanks
            // at 3, 11 and 23 it breaks at 11. Without a usable blank the line is cut at 22; a
            // blank at 0 must not count, as it would give an empty line and no progress.
            const size_t blank = part.rfind(u' ', 22);
            part = part.substr(0, blank == std::u16string::npos || blank == 0 ? 22 : blank);
        }
        rest.erase(0, part.size());
        while (!rest.empty() && rest.front() == u' ')
            rest.erase(0, 1);
        OptRectF box;
        surface.GetImpl()->MeasureString(part.c_str(), int(part.size()), font.get(), PointF{0, 0},
                                         format.get(), box);
        surface.GetImpl()->DrawString(part.c_str(), int(part.size()), font.get(),
                                      PointF{centreX - box.width / 2, y}, black.GetImpl(), format.get());
        y += 10.0f;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (QelTool::AsksForHelp(argc, argv)) {
        std::printf("usage: %s OUTPUT.png [default|min|max] [wide|tall|square]\n", argv[0]);
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [default|min|max] [wide|tall|square]\n", argv[0]);
        return 2;
    }
    const std::string output = QelTool::FromCurrentFolder(argv[1]);
    // Any other word, "default" included, leaves both flags false and the adjust values untouched.
    const bool setMin = argc > 2 && std::strcmp(argv[2], "min") == 0;
    const bool setMax = argc > 2 && std::strcmp(argv[2], "max") == 0;
    // The named aspect shortens one side, so the longer one stays at kFrame: wide is 84 by 33.6
    // pixels, tall 33.6 by 84.
    float aspectW = 1.0f, aspectH = 1.0f;
    if (argc > 3 && std::strcmp(argv[3], "wide") == 0) aspectH = 0.4f;
    if (argc > 3 && std::strcmp(argv[3], "tall") == 0) aspectW = 0.4f;

    // Comes before the catalogue is fetched from the shape engine.
    StartEngines();
    int result = 1;
    {
        PresetCatalog* catalog = ShapeEngine::Instance()->catalog.get();
        std::vector<int> ids;
        for (const auto& range : kPresetRanges)
            for (int id = range[0]; id <= range[1]; ++id)
                ids.push_back(id);
        // Rounds up: the 188 ids give (188 + 13) / 14 = 14 rows, a page of 1736 by 1904 pixels.
        const int rows = (int(ids.size()) + kColumns - 1) / kColumns;
        const Render::SizeI size{kColumns * kCellWidth, rows * kCellHeight};
        auto surface = std::make_unique<Surface>(size, PointF{0, 0}, nullptr, nullptr);
        if (catalog && surface->GetImpl()) {
            Render::SolidBrush white(Render::ResolvedColor::FromRgb(255, 255, 255));
            surface->GetImpl()->FillRect(OptRect{1, 0, 0, size.width, size.height}, white.GetImpl());
            for (size_t i = 0; i < ids.size(); ++i) {
                const float cellX = float(int(i) % kColumns * kCellWidth);
                const float cellY = float(int(i) / kColumns * kCellHeight);
                std::unique_ptr<Form> form = catalog->CreateForm(ids[i], nullptr);
                // When an id yields no shape the cell keeps its label, so the gap can be seen. The
                // form owns the shape and lives to the end of the loop step.
                if (Shape* found = ShapeHolder(form.get()).Get()) {
                    Shape& shape = *found;
                    if (setMin || setMax) SetAdjustValuesToBounds(shape, setMax);
                    const float w = kFrame * aspectW, h = kFrame * aspectH;
                    // Centres the form in the cell's width and in the square frame below the top
                    // margin. A wide form starts 20 pixels in and 8 + 25.2 = 33.2 down.
                    const float x = cellX + (kCellWidth - w) / 2, y = cellY + 8 + (kFrame - h) / 2;
                    // Bounds are set before the transform and both before Draw, which takes the
                    // shape as it then stands.
                    shape.SetTransform(Transformation(0,
                                                      OptRectF{1, x * kUnitsPerPixel, y * kUnitsPerPixel,
                                                               w * kUnitsPerPixel, h * kUnitsPerPixel},
                                                      0.0f));
                    shape.Draw(*surface, Qel::Type::Flag());
                }
                CQelStringW name = catalog->GetPresetName(ids[i]);
                char number[16];
                std::snprintf(number, sizeof number, "%d ", ids[i]);
                const std::u16string label =
                    QelUtf8ToUtf16(number) + std::u16string(name.GetString(), size_t(name.GetLength()));
                DrawLabel(*surface, CQelStringW(label.c_str()), cellX + kCellWidth / 2.0f,
                          cellY + kFrame + 14);
            }
            // The surface is given up to make the image, so all drawing has to be finished by
            // here.
            std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
            if (image &&
                image->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(output).c_str()), kImagePng, 96.0f))
                result = 0;
        }
    }
    // The forms, surface and image ended with the block, before the engines stop and the render
    // engine is released.
    StopEngines();
    Render::ReleaseRenderEngine();
    if (result != 0) std::fprintf(stderr, "%s: could not write %s\n", argv[0], output.c_str());
    return result;
}

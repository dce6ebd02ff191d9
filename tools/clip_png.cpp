// clip_png: draws the clip figures of every reveal effect and direction at a
// few progress values, so that what the clip geometry builds can be looked
// at. One row per effect and direction; the columns are the progress values.
// Each cell shows the target rectangle's outline and, filled, what the clip
// figures let through of it.
//
//   clip_png OUTPUT.png
#include "animation/core/animationsite.h"
#include "animation/core/clipgeometry.h"
#include "app/startup/engines.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "platform/gdiplus/text.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace Qel::Gdiplus;

namespace {

// The figures as one path, filled by the non-zero rule so that overlapping
// figures unite as a clip does.
class PathClip final : public Stsa::IClipPolyPolygon
{
public:
    PathClip() : path(FillMode::Winding) {}
    void AddRect(int l, int t, int r, int b) override
    {
        // RectF takes a width and a height, so the right and bottom edges become differences: l =
        // 10 and r = 40 give a width of 30. The ellipse below turns its bounding box the same way.
        path.AddRectangle(RectF{float(l), float(t), float(r - l), float(b - t)});
    }
    void AddEllipse(int l, int t, int r, int b) override
    {
        path.AddEllipse(RectF{float(l), float(t), float(r - l), float(b - t)});
    }
    void AddPolygon(const POINT* points, int count) override
    {
        std::vector<PointF> list;
        for (int i = 0; i < count; ++i)
            list.push_back(PointF{float(points[i].x), float(points[i].y)});
        // Fewer than three points enclose no area, so such a call adds nothing to the path.
        if (count >= 3) path.AddPolygon(list.data(), count);
    }
    void Clear() override { path.Reset(); }
    GraphicsPath path;
};

// One line of the picture: the label, the geometry function and the direction handed to it. All
// the functions share one signature (target, progress, direction, figures), so main can call them
// through the pointer without telling the effects apart.
struct Row
{
    const char* name;
    int (*build)(const RECT&, double, int, Stsa::IClipPolyPolygon*);
    int direction;
};

// The order here is the order from top to bottom in the picture. main takes the row count from the
// array's size, so a new entry makes the bitmap 90 pixels higher without any other change.
const Row kRows[] = {
    {"wipe 1", Stsa::ClipWipeGeometry, 1},
    {"wipe 4", Stsa::ClipWipeGeometry, 4},
    {"wipe 16", Stsa::ClipWipeGeometry, 16},
    {"wipe 128", Stsa::ClipWipeGeometry, 128},
    {"vsplit 256", Stsa::ClipVerticalSplitGeometry, 256},
    {"vsplit 512", Stsa::ClipVerticalSplitGeometry, 512},
    {"hsplit 256", Stsa::ClipHorzSplitGeometry, 256},
    {"hsplit 512", Stsa::ClipHorzSplitGeometry, 512},
    {"boxes 256", Stsa::ClipFourBoxGeometry, 256},
    {"cross 512", Stsa::ClipFourBoxGeometry, 512},
    {"blinds 1024", Stsa::ClipBlindsGeometry, 1024},
    {"blinds 2048", Stsa::ClipBlindsGeometry, 2048},
    {"brush 1024", Stsa::ClipBrushGeometry, 1024},
    {"brush 2048", Stsa::ClipBrushGeometry, 2048},
    {"stairs 16", Stsa::ClipStairGeometry, 16},
    {"stairs 32", Stsa::ClipStairGeometry, 32},
    {"circle", Stsa::ClipCircleGeometry, 0},
    {"diamond", Stsa::ClipDiamondGeometry, 0},
    {"clockwise", Stsa::ClipClockwiseGeometry, 0},
    {"V", Stsa::ClipVGeometry, 0},
    {"mosaic 1024", Stsa::ClipMosaicGeometry, 1024},
    {"mosaic 2048", Stsa::ClipMosaicGeometry, 2048},
    {"clock wipe 16", Stsa::ClipClockWipeGeometry, 16},
    {"clock wipe 128", Stsa::ClipClockWipeGeometry, 128},
    {"scatter", Stsa::ClipScatterGeometry, 0},
    {"thread 1024", Stsa::ClipThreadGeometry, 1024},
    {"thread 2048", Stsa::ClipThreadGeometry, 2048},
    {"wave 4", Stsa::ClipWaveGeometry, 4},
    {"wave 8", Stsa::ClipWaveGeometry, 8},
    {"square 256", Stsa::ClipSquareGeometry, 256},
    {"square 512", Stsa::ClipSquareGeometry, 512},
};

// The last column stops just short of 1, so it shows the figures of a nearly finished effect, not
// of a finished one.
constexpr double kProgress[] = {0.0, 0.25, 0.5, 0.75, 0.999};
// A cell holds the target with even margins: 15 + 120 + 15 = 150 across and 10 + 70 + 10 = 90
// down. main writes the margins 15 and 10 as plain numbers, so they must change along with these
// sizes.
constexpr int kCellWidth = 150, kCellHeight = 90, kLabelWidth = 110, kTargetWidth = 120, kTargetHeight = 70;

} // namespace

// Gives 0 when the picture was saved, 1 when the graphics, the encoder or the saving failed, and 2
// when no output path was given.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const int rows = int(sizeof(kRows) / sizeof(kRows[0]));
    const int columns = int(sizeof(kProgress) / sizeof(kProgress[0]));
    StartEngines();
    // Stays 1 unless the save at the end succeeds, so every earlier failure is reported without a
    // branch of its own.
    int result = 1;
    {
        // The enclosing block makes the bitmap, font, brushes and pen go before StopEngines runs;
        // drawing-layer objects must not outlive the engine they were made under.
        Bitmap bitmap(kLabelWidth + columns * kCellWidth, rows * kCellHeight);
        std::unique_ptr<Graphics> graphics(Graphics::FromImage(&bitmap));
        if (graphics) {
            graphics->Clear(0xFFFFFFFF);
            graphics->SetSmoothingMode(SmoothingMode::AntiAlias);
            const FontFamily family = FontFamily::GenericSansSerif();
            const Font font(&family, 11, FontStyleRegular, Unit::Pixel);
            SolidBrush ink(0xFF000000), reveal(0xFF3070C0);
            Pen outline(0xFF909090, 1);
            for (int r = 0; r < rows; ++r) {
                const std::u16string name = QelUtf8ToUtf16(kRows[r].name);
                graphics->DrawString(name.c_str(), int(name.size()), &font,
                                     RectF{4, float(r * kCellHeight + 36), float(kLabelWidth - 8), 20},
                                     nullptr, &ink);
                for (int c = 0; c < columns; ++c) {
                    // The first cell gives left = 110 + 0 + 15 = 125 and top = 10.
                    const LONG left = kLabelWidth + c * kCellWidth + 15, top = r * kCellHeight + 10;
                    // The far edges are the last pixels inside: the first cell's target is 125,
                    // 10, 244, 79 for an area of 120 by 70. The clip and the outline below
                    // therefore use the size constants, not right - left, which would be one
                    // short.
                    const RECT target{left, top, left + kTargetWidth - 1, top + kTargetHeight - 1};
                    // A new clip for each cell, so no figures carry over from the cell before.
                    PathClip clip;
                    kRows[r].build(target, kProgress[c], kRows[r].direction, &clip);
                    // Figures may reach beyond the target; the clip keeps them out of the
                    // neighbouring cells and the labels.
                    graphics->SetClip(RectF{float(target.left), float(target.top), float(kTargetWidth),
                                            float(kTargetHeight)});
                    graphics->FillPath(&reveal, &clip.path);
                    // The clip must go before the outline is drawn, since the right and bottom
                    // lines lie on the clip's edge and would be cut.
                    graphics->ResetClip();
                    graphics->DrawRectangle(&outline, RectF{float(target.left), float(target.top),
                                                            float(kTargetWidth), float(kTargetHeight)});
                }
            }
            // Drawing on the bitmap has to be finished before it is encoded, so the graphics is
            // released ahead of the save.
            graphics.reset();
            CLSID png{};
            if (FindEncoderByMimeType(u"image/png", &png) && bitmap.Save(argv[1], &png) == Status::Ok)
                result = 0;
        }
    }
    StopEngines();
    if (result != 0) std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[1]);
    return result;
}

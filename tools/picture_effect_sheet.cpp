// picture_effect_sheet: a contact sheet of the picture effects. Each cell is
// one picture drawn through one effect: first the colour effects (greyscale,
// washed-out grey, duotone, colour change, black and white, brightness and
// contrast, transparency), then the fifteen artistic effects at their
// default parameters, each labelled with its name.
//
//   picture_effect_sheet OUTPUT.png [PICTURE]
//
// The picture is a garden drawn here unless a picture file is given. The
// texturizer takes its texture from the program's data folder ($QEL_DATA_DIR
// when set).
#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/startup.h"
#include "platform/gdiplus/text.h"
#include "shape/effects/imageeffect.h"
#include "shape/render/renderengine.h"
#include "shape/render/surface.h"
#include "shape/style/arttexture.h"
#include "shape/style/renderconverters.h"
#include "tools/toolsupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Qel::Shape;
namespace Gdi = Qel::Gdiplus;

namespace {

constexpr int kSheetColumns = 6;
// The garden has exactly this size, so it is drawn unscaled; a picture file is fitted into it.
constexpr int kSheetPictureWidth = 192, kSheetPictureHeight = 128;
// A cell is its picture area plus margins and label: 8 + 192 + 8 = 208 across, and 4 + 128 + 4 +
// 20 = 156 down. Changing one of these numbers means changing the offsets in main too.
constexpr int kSheetCellWidth = 208, kSheetCellHeight = 156;

// The garden of the sample deck: sky, sun, hills, a house and a tree.
uint32_t SheetGarden(int x, int y)
{
    // Packs an opaque pixel with alpha in the top byte, then red, green and blue, the layout of
    // the 32-bit ARGB bitmaps in main.
    auto rgb = [](int r, int g, int b) {
        return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    };
    auto disc = [&](int cx, int cy, int r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
    // The tests run from front to back and the first match wins, so the house hides the hills
    // behind it. Door and window are tested inside the house before its wall colour is returned.
    if (x >= 108 && x < 148 && y >= 62 && y < 96) {
        if (x >= 120 && x < 132 && y >= 76) return rgb(90, 60, 40);
        if (x >= 136 && x < 144 && y >= 68 && y < 78) return rgb(170, 210, 240);
        return rgb(235, 225, 200);
    }
    // The roof widens by 1.2 pixels per row on each side of x = 128: at y = 50 it reaches from 116
    // to 140, at y = 61 from 103 to 153.
    if (x >= 102 && x < 154 && y >= 40 && y < 62 && std::abs(x - 128) <= (y - 40) * 1.2)
        return rgb(180, 50, 40);
    // The trunk comes before the crown and so shows in front of it where they overlap, from y = 64
    // to 70.
    if (x >= 44 && x < 50 && y >= 64 && y < 100) return rgb(100, 70, 40);
    // The remainder varies the green between 120 and 159, which gives the crown a texture for the
    // effects to work on.
    if (disc(47, 52, 18)) return rgb(40, 120 + (x * 3 + y * 5) % 40, 50);
    // The near hill is a chequerboard of 12-pixel squares that darkens downwards. At (0, 96) the
    // sum is 0 + 8, which is even, so the colour is (80, 146, 70).
    if (y > 88 + 10 * std::sin(x / 20.0))
        return (x / 12 + y / 12) % 2 ? rgb(60, 150 - y / 4, 60) : rgb(80, 170 - y / 4, 70);
    if (y > 70 + 14 * std::sin(x / 30.0 + 1)) return rgb(110, 160, 90);
    if (disc(160, 24, 12)) return rgb(255, 220, 90);
    // The sky runs from (70, 130, 230) in row 0 to (130, 170, 210) at y = 45. Row 0 is exactly the
    // source colour that SheetEffects gives to the colour change, so the two must be changed
    // together.
    const double t = y / 90.0;
    return rgb(int(70 + 120 * t), int(130 + 80 * t), int(230 - 40 * t));
}

// Makes a new image from the words, which must number w * h. Effects work on the pixels in place,
// so each cell needs its own copy of the picture. Returns an empty pointer when the engine cannot
// make the bitmap.
Render::ImagePtr SheetPictureOf(const std::vector<uint32_t>& words, int32_t w, int32_t h)
{
    Render::ImageImplBase* impl =
        Render::GetRenderEngine()->GetImplFactory()->CreateBitmapImageImpl(Render::SizeI{w, h});
    if (!impl) return Render::ImagePtr();
    Render::ImagePtr image = Render::ImagePtr::Adopt(std::make_unique<Render::Image>(impl));
    Render::Pixels pixels(image);
    // The words are copied as one run, row after row with no padding between rows.
    if (DWORD* bits = pixels.GetBits()) std::copy(words.begin(), words.end(), bits);
    return pixels.Detach();
}

// One cell of the sheet. A null effect means the picture is shown unchanged. The label is not
// owned, so it has to be a string that lasts, as the literals below do.
struct SheetEntry
{
    const char* label;
    std::unique_ptr<Render::ImageEffect> effect;
};

// Builds the cells in the order they appear on the sheet. The texture goes to the texturizer
// alone.
std::vector<SheetEntry> SheetEffects(const Render::ImagePtr& texture)
{
    using namespace Render;
    const ResolvedColor navy = ResolvedColor::FromRgb(0x1F, 0x3A, 0x5F),
                        cream = ResolvedColor::FromRgb(0xFF, 0xE6, 0x99);
    const ResolvedColor sky = ResolvedColor::FromRgb(70, 130, 230),
                        orange = ResolvedColor::FromRgb(255, 150, 40);
    std::vector<SheetEntry> list;
    // Entries own their effect and cannot be copied, which filling the vector from an initialiser
    // list would require; so they are pushed one by one.
    list.push_back({"As it is", nullptr});
    list.push_back({"Greyscale", std::make_unique<Grayscale>(false)});
    list.push_back({"Washed-out grey", std::make_unique<Grayscale>(true)});
    list.push_back({"Duotone", std::make_unique<Duotone>(navy, cream)});
    list.push_back({"Colour change (top of the sky)", std::make_unique<ColorChange>(sky, orange, false)});
    list.push_back({"Black and white", std::make_unique<BiLevel>(0.5f)});
    list.push_back({"Brighter", std::make_unique<Luminance>(0.3f, -0.2f)});
    list.push_back({"More contrast", std::make_unique<Luminance>(0.0f, 0.6f)});
    // The grey board that main paints under each picture is what makes this transparency visible.
    list.push_back({"Half transparent", std::make_unique<AlphaModFix>(0.5f)});
    // The artistic styles in their order, with the parameters a new effect of
    // each style has.
    list.push_back({"Marker", std::make_unique<Marker>(3, 0.0f)});
    list.push_back({"Paint brush", std::make_unique<PaintBrush>(2, 0.0f)});
    list.push_back({"Glow diffused", std::make_unique<GlowDiffused>(5, 40, 0.0f)});
    list.push_back({"Blur", std::make_unique<Blur>(10)});
    list.push_back({"Patchwork", std::make_unique<Patchwork>(4, 2, 0.0f)});
    list.push_back({"Film grain", std::make_unique<FilmGrain>(40, 0.0f)});
    list.push_back({"Texturizer", std::make_unique<Texturizer>(34, 0.0f, texture)});
    list.push_back({"Photocopy", std::make_unique<Photocopy>(3, 0.0f)});
    list.push_back({"Glow edges", std::make_unique<GlowEdges>(3, 0.0f)});
    list.push_back({"Motion", std::make_unique<MotionalMoment>(10, 45, 0.0f)});
    list.push_back({"Aging printout", std::make_unique<AgingPrintout>(10, 0.0f)});
    list.push_back({"Watercolour", std::make_unique<Watercolor>(6, 50, 0.0f)});
    list.push_back({"Afterimage", std::make_unique<Afterimage>(10, 45, 0.0f)});
    list.push_back({"Sketch", std::make_unique<Sketch>(2, 0.0f)});
    list.push_back({"Soft portrait", std::make_unique<SoftPortrait>(5, 10, 0.0f)});
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    if (QelTool::AsksForHelp(argc, argv) || argc < 2) {
        // Asking for help prints to stdout and returns 0; a missing output name prints the same
        // line to stderr and returns 1.
        std::fprintf(argc < 2 ? stderr : stdout, "usage: %s OUTPUT.png [PICTURE]\n", argv[0]);
        return argc < 2 ? 1 : 0;
    }
    const std::string output = QelTool::FromCurrentFolder(argv[1]);
    // Stays 1 until the sheet has been saved, so a failure to make the graphics or find the
    // encoder ends in the message at the bottom.
    int result = 1;
    {
        // The picture: a file's bitmap, or the garden.
        std::vector<uint32_t> words;
        int32_t w = kSheetPictureWidth, h = kSheetPictureHeight;
        if (argc > 2) {
            const std::u16string path = QelUtf8ToUtf16(QelTool::FromCurrentFolder(argv[2]));
            Render::ImagePtr loaded = Render::LoadImageFile(CQelStringW(path.c_str()));
            Render::Pixels pixels(loaded);
            const DWORD* bits = pixels.GetBits();
            // No bits means the picture could not be read; this ends with 2, apart from the 1 of a
            // failed save.
            if (!bits) {
                std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[2]);
                return 2;
            }
            w = int32_t(pixels.GetWidth());
            h = int32_t(pixels.GetHeight());
            // The words are copied out because `pixels` ends with this branch. The sizes are
            // widened before multiplying so that a large picture does not overflow an int.
            words.assign(bits, bits + size_t(w) * size_t(h));
        } else {
            // Rows are the outer loop, so pixel (x, y) lands at y * w + x, as in a bitmap.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    words.push_back(SheetGarden(x, y));
        }
        const std::u16string texturePath = TexturizerTexturePath(CQelStringW());
        std::vector<SheetEntry> entries =
            SheetEffects(Render::LoadImageFile(CQelStringW(texturePath.c_str())));

        // Cells hold the picture scaled to the cell's picture area.
        const float fit =
            std::min(float(kSheetPictureWidth) / float(w), float(kSheetPictureHeight) / float(h));
        // Rounds up so that a part-filled row counts: 24 entries give (24 + 5) / 6 = 4 rows.
        const int rows = int(entries.size() + kSheetColumns - 1) / kSheetColumns;
        Gdi::Bitmap sheet(kSheetColumns * kSheetCellWidth, rows * kSheetCellHeight);
        std::unique_ptr<Gdi::Graphics> graphics(Gdi::Graphics::FromImage(&sheet));
        if (graphics) {
            graphics->Clear(0xFFFFFFFF);
            const Gdi::FontFamily family = Gdi::FontFamily::GenericSansSerif();
            const Gdi::Font font(&family, 12, Gdi::FontStyleRegular, Gdi::Unit::Pixel);
            Gdi::SolidBrush ink(0xFF000000);
            Gdi::SolidBrush board(0xFFD0D0D0);
            for (size_t i = 0; i < entries.size(); ++i) {
                // The column is the remainder and the row the quotient: entry 7 is in column 1,
                // row 1, with its picture at (216, 160).
                const float left = float(int(i) % kSheetColumns * kSheetCellWidth) + 8;
                const float top = float(int(i) / kSheetColumns * kSheetCellHeight) + 4;
                Render::ImagePtr picture = SheetPictureOf(words, w, h);
                Render::Pixels pixels(picture);
                // The effect runs on the full-size picture, and the result is scaled when drawn.
                // The same parameters can therefore look finer on a large picture file than on the
                // garden.
                if (entries[i].effect) entries[i].effect->Apply(pixels, OptRect{1, 0, 0, w, h}, SizeF{1, 1});
                const DWORD* bits = pixels.GetBits();
                const Gdi::RectF area{left, top, w * fit, h * fit};
                // A grey board shows where the picture lets it through.
                graphics->FillRectangle(&board, area);
                if (bits) {
                    // The bitmap is laid over the bits of `pixels`, with w * 4 bytes to a row.
                    // `pixels` lives to the end of the loop step and so outlasts the drawing.
                    Gdi::Bitmap cell(w, h, w * 4, Gdi::PixelFormat32bppARGB,
                                     reinterpret_cast<const BYTE*>(bits));
                    graphics->DrawImage(&cell, area);
                }
                const std::u16string label = QelUtf8ToUtf16(entries[i].label);
                graphics->DrawString(
                    reinterpret_cast<const WCHAR*>(label.c_str()), int(label.size()), &font,
                    Gdi::RectF{left, top + kSheetPictureHeight + 4, float(kSheetPictureWidth), 20}, nullptr,
                    &ink);
            }
            // The graphics is let go before the sheet is saved, so nothing is still drawing into
            // the bitmap.
            graphics.reset();
            CLSID png{};
            if (Gdi::FindEncoderByMimeType(u"image/png", &png) &&
                sheet.Save(output.c_str(), &png) == Gdi::Status::Ok)
                result = 0;
        }
    }
    // The block above has ended, so the pictures, effects, fonts and sheet are already destroyed
    // when the engine and the caches are released.
    Render::ReleaseRenderEngine();
    Gdi::ReleaseCaches();
    if (result != 0) std::fprintf(stderr, "%s: could not write %s\n", argv[0], output.c_str());
    return result;
}

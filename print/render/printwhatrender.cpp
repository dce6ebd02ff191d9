/*
 * Works out the geometry of printed pages and draws slides onto a device context.
 * ComputePrintPageSetup derives the scale first, because the origin is computed from it, then
 * reads the colour level, the frame and the preset choice from the settings; a page renderer hands
 * the result to DrawSlidePage. DrawSlideInRect ends in the same method but finds its own origin
 * and zoom from a rectangle. Lengths pass through three measures: document units (Resolution() to
 * the inch), 96-dpi pixels, and device pixels, which are 96-dpi pixels times the device factor.
 */
#include "print/render/printwhatrender.h"

#include "document/model/pageplacement.h"
#include "document/pages/baseslide.h"
#include "document/pages/document.h"
#include "document/pages/slidebackground.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "formats/marker/izorprintproperty.h"
#include "platform/win/dc.h"
#include "shape/core/emu.h"
#include "shape/core/units.h"
#include "shape/form/shapeengine.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qel::Shape;

namespace {

// Device technologies whose page is the physical page of the device.
constexpr int DT_RASCAMERA = 3;
constexpr int DT_CHARSTREAM = 4;
constexpr int DT_METAFILE = 5;
constexpr int DT_DISPFILE = 6;

// Draw flags of printed pages.
constexpr uint32_t kPrintBackgroundWord1 = 0x10000;
constexpr uint32_t kPrintFormsWord0 = 0xE00;
constexpr uint32_t kPrintFormsWord1 = 0x20;

// Callers divide by this rate, so a missing engine or a rate of zero or less is replaced by
// kEmuPerInch.
double Resolution()
{
    const ShapeEngine* engine = ShapeEngine::Instance();
    return engine && engine->unitsPerInch > 0.0f ? engine->unitsPerInch : Qel::Shape::kEmuPerInch;
}

// Device pixels to document units at the device factor (0 counts as 1).
float DevicePixelsToUnits(double pixels, double factor)
{
    if (factor == 0.0) factor = 1.0;
    // At 600 dpi the factor is 6.25, so 4960 device pixels become 793.6 pixels at 96 dpi, the
    // units of about 8.27 inches.
    return float(pixels / factor * Resolution() / 96.0);
}

// Document units to whole 96-dpi pixels, halves away from zero.
double WholePixels(double units)
{
    return std::round(units * 96.0 / Resolution());
}

// The vertical resolution stands for both axes, so widths are divided by it too. A reported 0
// becomes 1 because callers divide by the result.
double DeviceFactorOf(HDC dc)
{
    if (GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY) return 1.0;
    const double factor = GetDeviceCaps(dc, LOGPIXELSY) / 96.0;
    return factor == 0.0 ? 1.0 : factor;
}

// A count of whole pixels as the page placement takes it.
int32_t PixelCount(double pixels)
{
    // The clamp has to come before the cast, since converting a double outside the range of
    // int32_t is undefined. Clamping would let NaN through, so NaN and the infinities are turned
    // into 0 first.
    return std::isfinite(pixels) ? int32_t(std::clamp(pixels, -2147483648.0, 2147483647.0)) : 0;
}

} // namespace

int CZorPrintWhatRender::GetPageSlide(uint32_t)
{
    return -1;
}

bool CZorPrintWhatRender::GetPageSlides(uint32_t, std::vector<uint32_t>&)
{
    return false;
}

CZorDocument* CZorPrintWhatRender::GetDocument() const
{
    IZorDocument* site = m_settings ? m_settings->GetDocumentSite() : nullptr;
    return site ? site->GetDocument() : nullptr;
}

void CZorPrintWhatRender::DrawSlidePage(HDC dc, const PointF& origin, float zoom, uint32_t index, int level,
                                        bool frame, bool printPreset348)
{
    CZorDocument* document = GetDocument();
    if (!document || index >= document->GetSlideCount()) return;
    const Qel::Memory::SharePtr<CZorSlidePage> slide = document->GetSlideAt(index);
    if (!slide.Get()) return;
    // Loading precedes every read of the slide's theme, colour map, background and forms below.
    slide->EnsureLoaded();

    // Only the zoom carries the device factor; the origin stays in 96-dpi pixels. At 600 dpi a
    // zoom of 0.5 becomes 3.125.
    const float zoomDevice = GetDeviceFactor(dc) * zoom;
    // The surface is given a raw theme pointer. Declared before the surface, this reference is
    // destroyed after it and keeps the theme alive for the whole drawing.
    const Qel::Memory::SharePtr<Theme> theme = slide->GetTheme();
    std::unique_ptr<Qel::Shape::Surface> surface =
        CreateDcSurface(dc, origin, zoomDevice, slide->GetColorMap(), theme.Get());
    if (!surface || !surface->GetImpl()) return;

    float width = 0.0f, height = 0.0f;
    document->GetSlideSizeF(width, height);
    const OptRectF bounds{1, 0.0f, 0.0f, width, height};
    Render::Path clip;
    if (clip.GetImpl()) {
        clip.GetImpl()->AddRectangle(UnitsToPixelsRect(bounds));
        surface->GetImpl()->SetClip(clip.GetImpl());
    }

    // A slide may have no background. The call below is still made then, with a null pointer and
    // the unset black-and-white mode.
    const std::unique_ptr<SlideBackground> background = slide->GetBackground();
    const int bwMode = background ? background->bwMode : BlackWhiteUnset;
    DrawSlideBackground(*surface, background.get(), bounds, PrintBackgroundMode(bwMode, level),
                        Qel::Type::Flag(0, kPrintBackgroundWord1));

    // The level bits repeat those of PrintFormsFlags, so a change to them belongs in both places.
    // Word 1 differs: it gains the skip bit when the caller does not want the preset 348 shapes.
    uint32_t word0 = kPrintFormsWord0;
    if (level == kPrintLevelGray) word0 |= kRenderGrayscale;
    if (level == kPrintLevelBlackWhite) word0 |= kRenderBlackWhite;
    const uint32_t word1 = kPrintFormsWord1 | (printPreset348 ? 0u : uint32_t(kDrawSkipPreset348));
    std::unique_ptr<Forms> forms = slide->GetDrawForms();
    if (forms) DrawFormsClipped(*surface, Qel::Type::Flag(word0, word1), *forms);
    // The clip ends before the frame is drawn, so that it cannot trim the outline running along
    // the slide's edge.
    surface->GetImpl()->ResetClip();
    // What the slide's forms cached for drawing is not kept for every page
    // of the print.
    slide->ReleaseDrawingCaches();

    if (frame) DrawRectOutline(*surface, bounds, 1.0f);
}

void CZorPrintWhatRender::DrawSlideInRect(Render::Surface& surface, uint32_t slide, int level, bool frame,
                                          bool printPreset348, const OptRectF& rect)
{
    CZorDocument* document = GetDocument();
    if (!document) return;
    float width = 0.0f, height = 0.0f;
    document->GetSlideSizeF(width, height);
    if (!rect.valid) return;
    HDC dc = surface.GetDC();
    // There is no early return after this point, so a context that was obtained is handed back at
    // the end even when the slide does not fit or DrawSlidePage draws nothing.
    if (!dc) return;
    const double res = Resolution();
    // The page's zoom in 96-dpi pixels: the surface's scale without the
    // device factor of a printer.
    const double pageZoom = surface.GetZoom() / DeviceFactorOf(dc);
    // The rectangle in whole pixels at that zoom, and the zoom that fits the
    // slide into them.
    const PixelPair pixels{PixelCount(std::round(rect.width * 96.0 / res * pageZoom)),
                           PixelCount(std::round(rect.height * 96.0 / res * pageZoom))};
    // For example, a rectangle of 5 by 4 inches at page zoom 1 gives 480 by 384 pixels. A slide of
    // 10 by 7.5 inches (960 by 720 pixels) fits at zoom 0.5 as 480 by 360, which leaves 24 pixels
    // of height, 12 of them above the slide.
    const SizeF slideSize{width, height};
    const float zoom = FitZoom(pixels, PixelPair{}, slideSize);
    if (zoom > 0.0f) {
        // The rectangle's corner where the page surface puts it, and half the
        // room the slide leaves in the rectangle (the placement of the slide
        // in an area of those pixels), so the slide is centred.
        const PointF offset = surface.GetOffset();
        const double cornerX = (rect.x * 96.0 / res + offset.x) * pageZoom;
        const double cornerY = (rect.y * 96.0 / res + offset.y) * pageZoom;
        OptRectF area;
        PlacePageInView(slideSize, PixelPair{}, pixels, area, zoom);
        const PointF spare = UnitsToPixelsF(-area.x, -area.y, zoom);
        // The new surface multiplies its origin by its zoom, while the corner already includes the
        // page zoom, so the corner is divided by the slide's zoom: a corner at 100 pixels with
        // zoom 0.5 needs an origin of 200.
        const PointF origin{float(cornerX / zoom + spare.x), float(cornerY / zoom + spare.y)};
        // DrawSlidePage multiplies the zoom by the device factor itself, which is why the factor
        // was divided out of pageZoom above.
        DrawSlidePage(dc, origin, zoom, slide, level, frame, printPreset348);
    }
    surface.ReleaseDC(dc);
}

// Paper that the device already reports as landscape is not swapped again. With landscape false
// the reported size is kept, even when it is wider than high.
SizeF GetPrintPaperSizeTurned(HDC dc, bool landscape)
{
    SizeF paper = GetPrintPaperSize(dc);
    if (landscape && paper.height > paper.width) std::swap(paper.width, paper.height);
    return paper;
}

// The fallback 0 is also the index of the first slide, so a caller that must tell the two apart
// has to check the page against the count.
int PageSlideOf(const std::vector<uint32_t>& pages, uint32_t page)
{
    return page < pages.size() ? int(pages[page]) : 0;
}

SizeF GetPrintPaperSize(HDC dc)
{
    const double res = Resolution();
    SizeF paper{float(res * 210.0 / kMillimetresPerInch), float(res * 297.0 / kMillimetresPerInch)};
    switch (GetDeviceCaps(dc, TECHNOLOGY)) {
    case DT_PLOTTER:
    case DT_RASPRINTER:
    case DT_RASCAMERA:
    case DT_CHARSTREAM:
    case DT_METAFILE:
    case DT_DISPFILE: {
        const double factor = DeviceFactorOf(dc);
        // The physical size covers the whole sheet, including the edges the device cannot print
        // on; ComputePageOrigin subtracts the physical offset for that reason.
        paper.width = DevicePixelsToUnits(GetDeviceCaps(dc, PHYSICALWIDTH), factor);
        paper.height = DevicePixelsToUnits(GetDeviceCaps(dc, PHYSICALHEIGHT), factor);
        break;
    }
    default:
        break;
    }
    return paper;
}

// ComputeFitToPaperScale takes this off once per axis, so the 14 mm are shared by the two opposite
// sides of the sheet.
SizeF GetPrintMargin()
{
    const float margin = float(Resolution() * 14.0 / kMillimetresPerInch);
    return SizeF{margin, margin};
}

float GetDeviceFactor(HDC dc)
{
    return float(DeviceFactorOf(dc));
}

// Without settings the page prints in colour at scale 1, unframed and with the preset 348 shapes.
PrintPageSetup ComputePrintPageSetup(CZorPrintWhatRender& renderer, HDC dc)
{
    IZorPrintProperty* settings = renderer.GetSettings();
    PrintPageSetup setup;
    if (settings && settings->GetScaleToFitPaper()) setup.scale = ComputeFitToPaperScale(renderer, dc);
    setup.origin = ComputePageOrigin(dc, renderer, setup.scale);
    setup.level = PrintColorLevelOf(settings ? settings->GetColorMode() : kPrintColor);
    setup.frame = settings && settings->GetFrameSlides() != 0;
    setup.preset348 = !settings || settings->GetPrintPreset348Shapes() != 0;
    return setup;
}

float ComputeFitToPaperScale(CZorPrintWhatRender& renderer, HDC dc)
{
    // Both sizes come from the renderer's virtual methods, so a turn to landscape made there is
    // already included.
    const SizeF paper = renderer.PaperSize(dc);
    const SizeF margin = GetPrintMargin();
    // One margin per axis in total, in whole pixels like the paper.
    return FitZoom(PixelPair{PixelCount(WholePixels(paper.width)), PixelCount(WholePixels(paper.height))},
                   PixelPair{PixelCount(WholePixels(margin.width)), PixelCount(WholePixels(margin.height))},
                   renderer.SlideSize());
}

PointF ComputePageOrigin(HDC dc, CZorPrintWhatRender& renderer, float scale)
{
    const double res = Resolution();
    const double factor = DeviceFactorOf(dc);
    const double offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX) / factor * res / 96.0;
    const double offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY) / factor * res / 96.0;
    const SizeF paper = renderer.PaperSize(dc);
    const SizeF content = renderer.SlideSize();
    // Drawing coordinates start at the printable area, hence the subtraction of the offset below.
    // With paper 10 inches wide, content 8 inches wide at scale 1 and an offset of a quarter inch,
    // x is 1 inch and the result 0.75 inch, or 72 pixels.
    const double x = paper.width / 2.0 - content.width * scale / 2.0;
    const double y = paper.height / 2.0 - content.height * scale / 2.0;
    return PointF{float((x - offsetX) * 96.0 / res), float((y - offsetY) * 96.0 / res)};
}

Qel::Type::Flag PrintFormsFlags(int level)
{
    uint32_t word0 = kPrintFormsWord0;
    if (level == kPrintLevelGray) word0 |= kRenderGrayscale;
    if (level == kPrintLevelBlackWhite) word0 |= kRenderBlackWhite;
    return Qel::Type::Flag(word0, kPrintFormsWord1);
}

void DrawPrintPageBackground(Qel::Shape::Surface& surface, CZorBaseSlide& page, float width, float height,
                             int level)
{
    const std::unique_ptr<SlideBackground> background = page.GetBackground();
    const int bwMode = background ? background->bwMode : BlackWhiteUnset;
    DrawSlideBackground(surface, background.get(), OptRectF{1, 0.0f, 0.0f, width, height},
                        PrintBackgroundMode(bwMode, level), Qel::Type::Flag(0, kPrintBackgroundWord1));
}

int PrintColorLevelOf(int colorMode)
{
    if (colorMode == kPrintBlackWhite) return kPrintLevelBlackWhite;
    if (colorMode == kPrintGray) return kPrintLevelGray;
    return kPrintLevelColor;
}

ColorOutputMode PrintBackgroundMode(int blackWhiteMode, int level)
{
    const uint32_t word0 = level == kPrintLevelGray         ? uint32_t(kRenderGrayscale)
                           : level == kPrintLevelBlackWhite ? uint32_t(kRenderBlackWhite)
                                                            : 0u;
    return BackgroundColorOutputMode(blackWhiteMode, word0);
}

PrintDcState::PrintDcState(HDC dc)
    : m_dc(dc), m_display(GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY), m_saved(SaveDC(dc))
{
    // The context was saved in the initialiser list, before this change, so restoring it also
    // brings back the caller's mapping mode.
    if (m_display) SetMapMode(dc, MM_TEXT);
}

// SaveDC returns 0 on failure, and then nothing is restored. Clearing m_saved lets the destructor
// run after an explicit End without restoring twice.
void PrintDcState::End()
{
    if (m_saved != 0) (void)RestoreDC(m_dc, m_saved);
    m_saved = 0;
}

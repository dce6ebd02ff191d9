// Print-what renderers: each turns the document into printed pages of one
// kind (slides, handouts, notes pages, the outline). The page set-up of a
// print run makes one for the settings, hands it the slides to print, and
// the print job asks it for the page count and lets it draw each page on the
// printer's device context.
//
// What every renderer shares lives here: the page geometry (paper size in
// document units, the print margin, the fit-to-paper scale, the page centred
// on the paper), the device-context state of a page, the colour levels and
// the drawing of a slide as a whole page.
//
// Positions and sizes are floats in document units (the shape engine's
// units per inch); pixels are 96 per inch; a device factor turns 96-dpi
// pixels into device pixels.
#pragma once

#include "foundation/type/uncopyable.h"
#include "platform/base/wintypes.h"
#include "shape/core/coloroutputmode.h"
#include "shape/core/flag.h"
#include "shape/core/matrix3.h"
#include "shape/core/optrect.h"

#include <cstdint>
#include <memory>
#include <vector>

class CZorBaseSlide;
class CZorDocument;
namespace Qel::Shape::Render {
class Surface;
}
namespace Qel::Shape {
class Surface;
}
struct IZorPrintProperty;

// Colour levels of printed pages.
enum PrintColorLevel : int
{
    kPrintLevelColor = 0,
    kPrintLevelGray = 1,
    kPrintLevelBlackWhite = 2,
};

class CZorPrintWhatRender : Qel::Type::Uncopyable
{
public:
    explicit CZorPrintWhatRender(IZorPrintProperty* settings) : m_settings(settings) {}
    virtual ~CZorPrintWhatRender() = default;

    // Builds the page list from the slide indices (0-based, in print order).
    virtual void Paginate(HDC dc, const std::vector<uint32_t>& slides) = 0;
    // Draws a page (from 0); a page at or past PageCount draws nothing.
    virtual void PrintPage(HDC dc, uint32_t page) = 0;
    virtual uint32_t PageCount() = 0;
    // The slide shown alone on the page; -1 for pages of several slides or
    // of text.
    virtual int GetPageSlide(uint32_t page);
    // The slides (indexes) the page draws, into slides; false when the
    // renderer cannot tell which slides a page reads (an outline reads them
    // all for every page).
    virtual bool GetPageSlides(uint32_t page, std::vector<uint32_t>& slides);
    // The paper in document units, turned to landscape when the page content
    // is landscape.
    virtual Qel::Shape::SizeF PaperSize(HDC dc) = 0;
    // The page content in document units.
    virtual Qel::Shape::SizeF SlideSize() = 0;

    // An extra zoom the page set-up writes before every page.
    void SetPrintScale(float scale) { m_printScale = scale; }
    float GetPrintScale() const { return m_printScale; }
    IZorPrintProperty* GetSettings() const { return m_settings; }
    // The document through the settings' document site; null without one.
    CZorDocument* GetDocument() const;

    // Draws the slide at the index as a page: a surface on the device
    // context with the origin (96-dpi pixels) and zoom (times the device
    // factor), clipped to the slide, its background and its forms at the
    // colour level, optionally framed by a one-device-pixel black outline.
    // An index that names no slide draws nothing.
    void DrawSlidePage(HDC dc, const Qel::Shape::PointF& origin, float zoom, uint32_t slide, int level,
                       bool frame, bool printPreset348);
    // Draws the slide at the index as large as fits into the rectangle
    // (document units on the surface's page), centred in it, through the
    // surface's device context: for pages of several slides or of a slide
    // and its notes, whose surface exists already.
    void DrawSlideInRect(Qel::Shape::Render::Surface& surface, uint32_t slide, int level, bool frame,
                         bool printPreset348, const Qel::Shape::OptRectF& rect);

private:
    IZorPrintProperty* m_settings;
    float m_printScale = 1.0f;
};

// A4 (in the program's millimetres, kMillimetresPerInch to the inch), replaced by the physical page
// on printers, plotters, cameras, character streams, metafiles and display
// files; a display keeps A4.
Qel::Shape::SizeF GetPrintPaperSize(HDC dc);
// That paper turned to landscape (a portrait paper's sides swapped) when
// landscape is true.
Qel::Shape::SizeF GetPrintPaperSizeTurned(HDC dc, bool landscape);
// The slide of a page of renderers that print one slide a page (the page's
// entry of the list); 0 for a page past the end.
int PageSlideOf(const std::vector<uint32_t>& pages, uint32_t page);
// 14 mm on both axes.
Qel::Shape::SizeF GetPrintMargin();
// 1 on a display, else LOGPIXELSY / 96.
float GetDeviceFactor(HDC dc);
// The scale that fits the renderer's content into its paper less one margin
// per axis; 0 when nothing fits.
float ComputeFitToPaperScale(CZorPrintWhatRender& renderer, HDC dc);
// The top-left corner of the content, scaled and centred on the paper,
// relative to the printable area, in 96-dpi pixels.
Qel::Shape::PointF ComputePageOrigin(HDC dc, CZorPrintWhatRender& renderer, float scale);
// What a page of one slide prints with, from the renderer's settings: the
// fit-to-paper scale (1 unless asked for), the page's origin, the colour
// level and whether slides are framed and take-off shapes printed.
struct PrintPageSetup
{
    float scale = 1.0f;
    Qel::Shape::PointF origin;
    int level = 0;
    bool frame = false;
    bool preset348 = true;
};
PrintPageSetup ComputePrintPageSetup(CZorPrintWhatRender& renderer, HDC dc);
// The draw flags of a printed page's forms at the colour level: {0xE00 plus
// the grey or black-and-white bit, 0x20}.
Qel::Type::Flag PrintFormsFlags(int level);
// Draws the page's effective background over (0, 0, width, height) at the
// colour level.
void DrawPrintPageBackground(Qel::Shape::Surface& surface, CZorBaseSlide& page, float width, float height,
                             int level);
// Colour mode 0 (black and white) gives level 2, 1 (grey) level 1, anything
// else level 0.
int PrintColorLevelOf(int colorMode);
// The colour output mode of a background of that black-and-white mode at
// the level.
Qel::Shape::ColorOutputMode PrintBackgroundMode(int blackWhiteMode, int level);

// The state of a device context while a page is drawn: saved at the start
// (a display is put into MM_TEXT) and restored when it ends or goes.
class PrintDcState : Qel::Type::Uncopyable
{
public:
    explicit PrintDcState(HDC dc);
    ~PrintDcState() { End(); }
    void End();

private:
    HDC m_dc;
    bool m_display;
    int m_saved;
};

// The pages of handouts and the outline are drawn on the presentation's
// handout master: its background, then its header, footer, date and page
// number placeholders (each only where the master's header and footer
// record shows it), then the renderer's own content. A presentation without
// a handout master gets the default one for the print run only.
#pragma once

#include "print/render/printadditions.h"
#include "print/render/printwhatrender.h"

namespace Qel::Shape {
class Forms;
}

// The base of the handout renderers: the handout page, the notes page's
// paper and size, and the master lent for the run.
class CZorPrintWhatHandoutRender : public CZorPrintWhatRender
{
public:
    // Print scale 1; a presentation without a handout master gets one.
    explicit CZorPrintWhatHandoutRender(IZorPrintProperty* settings);

    // The master layer, then DrawPageContent on its surface; a page past the
    // end gets the master layer alone.
    void PrintPage(HDC dc, uint32_t page) override;
    // Turned to landscape when the notes page is landscape.
    Qel::Shape::SizeF PaperSize(HDC dc) override;
    // The presentation's notes page size; 0 x 0 without a document.
    Qel::Shape::SizeF SlideSize() override;
    // Draws the page's slides and note areas.
    virtual void DrawPageContent(Qel::Shape::Surface& surface, uint32_t page) = 0;

    CZorPrintAdditions& GetAdditions() { return m_additions; }

private:
    CZorPrintAdditions m_additions;
};

// The notes page's paper and size of the handout family and the outline.
Qel::Shape::SizeF HandoutPaperSize(CZorPrintWhatRender& renderer, HDC dc);
Qel::Shape::SizeF HandoutPageSize(CZorPrintWhatRender& renderer);

// The master's background and the forms FilterHandoutMasterForms keeps for
// the page, on a new surface that is returned for the content; null without
// a handout master.
[[nodiscard]] std::unique_ptr<Qel::Shape::Surface> DrawHandoutPageLayer(HDC dc, CZorPrintWhatRender& renderer,
                                                                        const Qel::Shape::PointF& origin,
                                                                        float zoom, uint32_t page);
// A new list of the master's forms to draw on the page (the master itself is
// left alone): header, footer and date placeholders only where the master's
// record shows them, header and footer not while they show their prompt; the
// first slide-number placeholder replaced by a copy showing page + 1, drawn
// last. Empty without a master.
[[nodiscard]] std::unique_ptr<Qel::Shape::Forms> FilterHandoutMasterForms(CZorPrintWhatRender& renderer,
                                                                          uint32_t page);
// The notes page less 360000 units on every side.
Qel::Shape::OptRectF GetHandoutContentArea(CZorPrintWhatRender& renderer);

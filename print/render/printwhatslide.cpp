/*
 * Prints one slide per page from the list that Paginate stores; drawing, the page count and the
 * slide queries all read that list, so Paginate has to come first. PrintPage gets its geometry
 * from ComputePrintPageSetup, which calls back into PaperSize and SlideSize here.
 */
#include "print/render/printwhatslide.h"

#include "document/pages/document.h"
#include "formats/marker/izorprintproperty.h"

#include <new>
#include <utility>

using Qel::Shape::SizeF;

std::unique_ptr<CZorPrintWhatSlideRender> CZorPrintWhatSlideRender::Create(IZorPrintProperty* settings)
{
    return std::unique_ptr<CZorPrintWhatSlideRender>(new (std::nothrow) CZorPrintWhatSlideRender(settings));
}

void CZorPrintWhatSlideRender::Paginate(HDC, const std::vector<uint32_t>& slides)
{
    m_pages = slides;
}

void CZorPrintWhatSlideRender::PrintPage(HDC dc, uint32_t page)
{
    if (page >= m_pages.size()) return;
    const PrintPageSetup setup = ComputePrintPageSetup(*this, dc);
    // Restores the context when PrintPage returns, after the slide has been drawn.
    PrintDcState state(dc);
    DrawSlidePage(dc, setup.origin, GetPrintScale() * setup.scale, m_pages[page], setup.level, setup.frame,
                  setup.preset348);
}

int CZorPrintWhatSlideRender::GetPageSlide(uint32_t page)
{
    return PageSlideOf(m_pages, page);
}

SizeF CZorPrintWhatSlideRender::PaperSize(HDC dc)
{
    IZorPrintProperty* settings = GetSettings();
    return GetPrintPaperSizeTurned(dc, settings && settings->IsSlideLandscape() == 1);
}

SizeF CZorPrintWhatSlideRender::SlideSize()
{
    SizeF size;
    if (CZorDocument* document = GetDocument()) document->GetSlideSizeF(size.width, size.height);
    return size;
}

bool CZorPrintWhatSlideRender::GetPageSlides(uint32_t page, std::vector<uint32_t>& slides)
{
    // Appends without clearing the vector. A page past the end adds nothing yet still gives true,
    // because its slides are known to be none.
    if (page < m_pages.size()) slides.push_back(m_pages[page]);
    return true;
}

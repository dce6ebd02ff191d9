#include "print/render/printwhatslide.h"

#include "document/document.h"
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
    IZorPrintProperty* settings = GetSettings();
    float scale = 1.0f;
    if (settings && settings->GetScaleToFitPaper()) scale = ComputeFitToPaperScale(*this, dc);
    const Qel::Shape::PointF origin = ComputePageOrigin(dc, *this, scale);
    const int level = PrintColorLevelOf(settings ? settings->GetColorMode() : kPrintColor);
    const bool frame = settings && settings->GetFrameSlides() != 0;
    const bool preset348 = !settings || settings->GetPrintPreset348Shapes() != 0;
    PrintDcState state(dc);
    DrawSlidePage(dc, origin, GetPrintScale() * scale, m_pages[page], level, frame, preset348);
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

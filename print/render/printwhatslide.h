// The slide renderer: one slide per page, scaled to the paper when the
// settings ask for it, centred on the paper, with an optional thin frame.
// The paper follows the slide's orientation.
#pragma once

#include "print/render/printwhatrender.h"

class CZorPrintWhatSlideRender final : public CZorPrintWhatRender
{
public:
    // Print scale 1 and no pages; null when memory runs out.
    [[nodiscard]] static std::unique_ptr<CZorPrintWhatSlideRender> Create(IZorPrintProperty* settings);
    explicit CZorPrintWhatSlideRender(IZorPrintProperty* settings) : CZorPrintWhatRender(settings) {}

    // One page per slide index; a slide named twice prints twice.
    void Paginate(HDC dc, const std::vector<uint32_t>& slides) override;
    void PrintPage(HDC dc, uint32_t page) override;
    uint32_t PageCount() override { return uint32_t(m_pages.size()); }
    // The page's slide; 0 for a page past the end.
    int GetPageSlide(uint32_t page) override;
    // The page's slide; none past the end.
    bool GetPageSlides(uint32_t page, std::vector<uint32_t>& slides) override;
    // Turned to landscape when the slide is landscape.
    Qel::Shape::SizeF PaperSize(HDC dc) override;
    // The presentation's slide size; 0 x 0 without a document.
    Qel::Shape::SizeF SlideSize() override;

private:
    std::vector<uint32_t> m_pages;
};

// The notes page renderer: one notes page per slide, the slide's notes slide
// with its background and forms and the slide itself drawn into the
// slide-image placeholder. A slide without a notes slide gets one made from
// the notes master, and a presentation without a notes master the default
// one; both are lent for the print run only (CZorPrintAdditions). The paper
// follows the notes page's orientation.
#pragma once

#include "print/render/printadditions.h"
#include "print/render/printwhatrender.h"

class CZorPrintWhatSlideNoteRender final : public CZorPrintWhatRender
{
public:
    // Print scale 1, no pages; a presentation without a notes master gets
    // the default one. Null when memory runs out.
    [[nodiscard]] static std::unique_ptr<CZorPrintWhatSlideNoteRender> Create(IZorPrintProperty* settings);
    explicit CZorPrintWhatSlideNoteRender(IZorPrintProperty* settings);

    // One page per slide index.
    void Paginate(HDC dc, const std::vector<uint32_t>& slides) override;
    void PrintPage(HDC dc, uint32_t page) override;
    uint32_t PageCount() override { return uint32_t(m_pages.size()); }
    // The page's slide; 0 for a page past the end.
    int GetPageSlide(uint32_t page) override;
    // The page's slide; none past the end.
    bool GetPageSlides(uint32_t page, std::vector<uint32_t>& slides) override;
    // Turned to landscape when the notes page is landscape.
    Qel::Shape::SizeF PaperSize(HDC dc) override;
    // The presentation's notes page size; 0 x 0 without a document.
    Qel::Shape::SizeF SlideSize() override;

    // Draws the notes page of the slide at the index; nothing for a slide
    // that is missing or whose notes slide cannot be made.
    void DrawNotesPage(HDC dc, uint32_t slide, const Qel::Shape::PointF& origin, float zoom, int level,
                       bool frame, bool printPreset348);
    CZorPrintAdditions& GetAdditions() { return m_additions; }

private:
    std::vector<uint32_t> m_pages;
    CZorPrintAdditions m_additions;
};

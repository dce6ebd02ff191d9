// The handout layouts: 1, 2, 3, 4, 6 or 9 slides on a handout page. Each
// groups the printed slides into pages, places them in cells of the page's
// content area (the notes page less its margin) and, with note lines, rules
// note areas beside or below them; the 3-slide layout always gives each
// slide a ruled area of its own.
//
// All measures are document units on the notes page. g, the gap between
// cells, is 540000, or 120000 with note lines. A slide is fitted to its slot
// (the cell, or 0.7 of its width where a layout leaves room for lines
// beside it) keeping its proportions.
#pragma once

#include "print/render/printwhathandout.h"

#include <memory>
#include <vector>

namespace Qel::Shape::Render {
class Surface;
}

// What the six layouts share: the page list, the page's content (slides,
// then the ruled note areas) and the settings they read.
class CZorPrintWhatHandoutLayoutRender : public CZorPrintWhatHandoutRender
{
public:
    // Groups the slides in order into pages of SlidesPerPage; a last,
    // shorter group is the last page. No slides, no pages.
    void Paginate(HDC dc, const std::vector<uint32_t>& slides) override;
    uint32_t PageCount() override { return uint32_t(m_pages.size()); }
    // The page's slides in the cells of ComputeHandoutSlideRects, then the
    // note areas of the cells that hold a slide; a page past the end draws
    // nothing.
    void DrawPageContent(Qel::Shape::Surface& surface, uint32_t page) override;
    // The page's slides; none past the end.
    bool GetPageSlides(uint32_t page, std::vector<uint32_t>& slides) override;

    // The slide rectangles of a full page, one per cell in fill order.
    virtual std::vector<Qel::Shape::OptRectF> ComputeHandoutSlideRects() = 0;
    // The ruled note areas, one per cell, or none.
    virtual std::vector<Qel::Shape::OptRectF> ComputeHandoutNoteAreas() = 0;

    int SlidesPerPage() const { return m_perPage; }
    const std::vector<std::vector<uint32_t>>& GetPages() const { return m_pages; }

protected:
    CZorPrintWhatHandoutLayoutRender(IZorPrintProperty* settings, int perPage);

    // The rectangle kept free of lines around the slide rectangle, and the
    // distance between the lines of the area. By default the slide and
    // 120000 on every side, lines every 250000.
    virtual Qel::Shape::OptRectF NoteExclusion(const Qel::Shape::OptRectF& slide);
    virtual float NoteSpacing(const Qel::Shape::OptRectF& area);

    bool HasNoteLines() const;
    // 1: cells are filled column by column, else row by row.
    int FillOrder() const;
    // The presentation's slide size; 0 x 0 without one.
    Qel::Shape::SizeF SlideSizeOfDeck() const;

private:
    int m_perPage;
    std::vector<std::vector<uint32_t>> m_pages;
};

class CZorPrintWhatHandout1Render final : public CZorPrintWhatHandoutLayoutRender
{
public:
    // Null when memory runs out.
    [[nodiscard]] static std::unique_ptr<CZorPrintWhatHandout1Render> Create(IZorPrintProperty* settings);
    explicit CZorPrintWhatHandout1Render(IZorPrintProperty* settings)
        : CZorPrintWhatHandoutLayoutRender(settings, 1)
    {}
    // Without note lines the slide as large as fits, centred; with them the
    // slide at the top left, 0.7 of the width on a landscape page, and the
    // whole content area ruled around it.
    std::vector<Qel::Shape::OptRectF> ComputeHandoutSlideRects() override;
    std::vector<Qel::Shape::OptRectF> ComputeHandoutNoteAreas() override;

protected:
    Qel::Shape::OptRectF NoteExclusion(const Qel::Shape::OptRectF& slide) override;
};

class CZorPrintWhatHandout2Render final : public CZorPrintWhatHandoutLayoutRender
{
public:
    [[nodiscard]] static std::unique_ptr<CZorPrintWhatHandout2Render> Create(IZorPrintProperty* settings);
    explicit CZorPrintWhatHandout2Render(IZorPrintProperty* settings)
        : CZorPrintWhatHandoutLayoutRender(settings, 2)
    {}
    // Without note lines two cells one above the other (portrait) or side
    // by side (landscape), slides centred; with them always one above the
    // other, slides at the top left and each half of the page ruled.
    std::vector<Qel::Shape::OptRectF> ComputeHandoutSlideRects() override;
    std::vector<Qel::Shape::OptRectF> ComputeHandoutNoteAreas() override;

protected:
    Qel::Shape::OptRectF NoteExclusion(const Qel::Shape::OptRectF& slide) override;
};

class CZorPrintWhatHandout3Render final : public CZorPrintWhatHandoutLayoutRender
{
public:
    [[nodiscard]] static std::unique_ptr<CZorPrintWhatHandout3Render> Create(IZorPrintProperty* settings);
    explicit CZorPrintWhatHandout3Render(IZorPrintProperty* settings)
        : CZorPrintWhatHandoutLayoutRender(settings, 3)
    {}
    // Without note lines three slides in a column (portrait) or a row
    // (landscape), each with a ruled area of its own size beside (below) it;
    // with them full-width strips (full-height columns) ruled around the
    // slides at their top left.
    std::vector<Qel::Shape::OptRectF> ComputeHandoutSlideRects() override;
    std::vector<Qel::Shape::OptRectF> ComputeHandoutNoteAreas() override;

protected:
    // Without note lines seven lines to an area.
    float NoteSpacing(const Qel::Shape::OptRectF& area) override;
};

class CZorPrintWhatHandout4Render final : public CZorPrintWhatHandoutLayoutRender
{
public:
    [[nodiscard]] static std::unique_ptr<CZorPrintWhatHandout4Render> Create(IZorPrintProperty* settings);
    explicit CZorPrintWhatHandout4Render(IZorPrintProperty* settings)
        : CZorPrintWhatHandoutLayoutRender(settings, 4)
    {}
    // A 2 x 2 grid in fill order.
    std::vector<Qel::Shape::OptRectF> ComputeHandoutSlideRects() override;
    std::vector<Qel::Shape::OptRectF> ComputeHandoutNoteAreas() override;
};

class CZorPrintWhatHandout6Render final : public CZorPrintWhatHandoutLayoutRender
{
public:
    [[nodiscard]] static std::unique_ptr<CZorPrintWhatHandout6Render> Create(IZorPrintProperty* settings);
    explicit CZorPrintWhatHandout6Render(IZorPrintProperty* settings)
        : CZorPrintWhatHandoutLayoutRender(settings, 6)
    {}
    // 2 columns x 3 rows (portrait) or 3 x 2 (landscape) in fill order.
    std::vector<Qel::Shape::OptRectF> ComputeHandoutSlideRects() override;
    std::vector<Qel::Shape::OptRectF> ComputeHandoutNoteAreas() override;
};

class CZorPrintWhatHandout9Render final : public CZorPrintWhatHandoutLayoutRender
{
public:
    [[nodiscard]] static std::unique_ptr<CZorPrintWhatHandout9Render> Create(IZorPrintProperty* settings);
    explicit CZorPrintWhatHandout9Render(IZorPrintProperty* settings)
        : CZorPrintWhatHandoutLayoutRender(settings, 9)
    {}
    // A 3 x 3 grid in fill order.
    std::vector<Qel::Shape::OptRectF> ComputeHandoutSlideRects() override;
    std::vector<Qel::Shape::OptRectF> ComputeHandoutNoteAreas() override;
};

// The layout for the print-what value (kPrintHandout1 ... kPrintHandout9);
// null for any other value or when memory runs out.
[[nodiscard]] std::unique_ptr<CZorPrintWhatHandoutLayoutRender>
CreateHandoutLayoutRender(IZorPrintProperty* settings, int printWhat);

// Rules the area with horizontal black lines one device pixel thick, every
// spacing from its top (none on the top edge, the last may lie on the
// bottom edge), leaving out what falls in the exclusion rectangle. Nothing
// for an invalid area or a spacing that is not positive.
void DrawRuledLines(const Qel::Shape::OptRectF& area, Qel::Shape::Surface& surface,
                    const Qel::Shape::OptRectF& exclusion, float spacing);

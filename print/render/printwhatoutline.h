// The outline renderer: the text of the printed slides, each with its
// number, a small outline icon, its title and the text of its body
// placeholders (indented by level, with bullets and numbers), wrapped to the
// page and running over as many pages as it needs. Every page is a handout
// page: the handout master's layer first (lent for the run when the
// presentation has no handout master), then the text.
//
// Layout units are 96-dpi pixels on a display and device pixels at zoom 1 on
// a printer. The layout is made again for the page count and for every page;
// only what falls on the requested page is drawn.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "print/render/printadditions.h"
#include "print/render/printwhatrender.h"
#include "shape/render/surface.h"

#include <vector>

namespace Qel::Shape::Render {
class FontImplBase;
}

class CZorPrintWhatOutlineRender final : public CZorPrintWhatRender
{
public:
    // Null when memory runs out.
    [[nodiscard]] static std::unique_ptr<CZorPrintWhatOutlineRender> Create(IZorPrintProperty* settings);
    explicit CZorPrintWhatOutlineRender(IZorPrintProperty* settings);
    ~CZorPrintWhatOutlineRender() override;

    void Paginate(HDC dc, const std::vector<uint32_t>& slides) override;
    void PrintPage(HDC dc, uint32_t page) override;
    uint32_t PageCount() override { return m_pageCount; }
    Qel::Shape::SizeF PaperSize(HDC dc) override;
    Qel::Shape::SizeF SlideSize() override;

    // The slide's title: the text of its first title or centred-title
    // placeholder; empty while that shows its prompt or without one.
    CQelStringW GetOutlineTitle(uint32_t slide);
    // One text per body, subtitle or object placeholder with text (not its
    // prompt), in form order: each paragraph indented by four blanks per
    // level, after its bullet or number and a blank, ended by a carriage
    // return.
    std::vector<CQelStringW> GetOutlineBodyTexts(uint32_t slide);
    // Cuts the line to the width: the line keeps what fits up to the last
    // blank, tab or wide character, which begins the remainder.
    void WrapOutlineLine(Qel::Shape::Surface& surface, CQelStringW& line, CQelStringW& remainder,
                         float width);

private:
    struct Layout
    {
        Qel::Shape::Surface* surface = nullptr;
        int target = -1;
        int pageCounter = 0;
        float y = 0.0f;
        Qel::Shape::OptRectF area;
        float lineHeight = 0.0f;
        float numberWidth = 0.0f;
        float iconWidth = 0.0f;
        float gap = 0.0f;
    };
    // The layout's measures on the surface, from the top of the area.
    Layout StartLayout(Qel::Shape::Surface& surface, int target);
    uint32_t CountOutlinePages(Qel::Shape::Surface& surface);
    void LayOutOutlineSlide(Layout& layout, uint32_t slide);
    float LayOutOutlineText(Layout& layout, const CQelStringW& text, float x, float width);
    float MeasureWidth(Qel::Shape::Surface& surface, const WCHAR* text, int length);
    void DrawText(Layout& layout, const CQelStringW& text, float x, float y);

    Qel::Shape::Render::ImagePtr m_icon;
    std::unique_ptr<Qel::Shape::Render::FontImplBase> m_font;
    std::unique_ptr<Qel::Shape::Render::SolidBrush> m_brush;
    std::unique_ptr<Qel::Shape::Render::StringFormat> m_format;
    std::vector<uint32_t> m_slides;
    uint32_t m_pageCount = 1;
    float m_deviceFactor = 1.0f;
    CZorPrintAdditions m_additions;
};

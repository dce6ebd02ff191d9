// The page set-up of one print run: it turns the settings into the ordered
// list of slides to print (by range and hidden-slide rules), makes the
// renderer for the print-what value, lets it paginate on the printer's
// device context and hands each page to it.
#pragma once

#include "platform/base/wintypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CZorPrintWhatRender;
struct IZorPrintProperty;

class CZorPrintPageSetup
{
public:
    explicit CZorPrintPageSetup(IZorPrintProperty* settings);
    ~CZorPrintPageSetup();
    CZorPrintPageSetup(const CZorPrintPageSetup&) = delete;
    CZorPrintPageSetup& operator=(const CZorPrintPageSetup&) = delete;

    // Whether the slide at the index is hidden from the show (a missing
    // document hides nothing).
    bool IsSlideHidden(int index);
    // Fills the slide list from the range (left as it is without a range).
    // Range text: comma-separated numbers and spans counted from the
    // presentation's first slide number; a span runs down when its start is
    // the larger, and a span without an end runs to the last slide.
    void BuildSlideList();
    // Builds the slide list, makes the renderer for the print-what value
    // (none for a value it has no renderer for) and paginates.
    void Paginate(HDC dc);
    // Draws a page at the extra scale; always 1.
    int PrintPage(HDC dc, uint32_t page, float scale);

    const std::vector<uint32_t>& GetSlideList() const { return m_slides; }
    CZorPrintWhatRender* GetRenderer() const { return m_renderer.get(); }

private:
    void AddSlide(int index);
    void AddRangeText();

    IZorPrintProperty* m_settings;
    std::vector<uint32_t> m_slides;
    std::unique_ptr<CZorPrintWhatRender> m_renderer;
};

/*
 * Prints notes pages in two steps: Paginate keeps the slide indices, and PrintPage looks up the
 * page's index there, works out origin, scale and frame for the device context and passes them to
 * DrawNotesPage. That method draws background, forms and slide picture on a surface built with the
 * notes slide's own colour map and theme. What the presentation lacks is lent through m_additions:
 * the master in the constructor, a notes slide when its page is drawn.
 */
#include "print/render/printwhatnotes.h"

#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "formats/marker/izorprintproperty.h"
#include "shape/style/shapesurface.h"

#include <new>
#include <utility>

using Qel::Shape::OptRectF;
using Qel::Shape::SizeF;

std::unique_ptr<CZorPrintWhatSlideNoteRender>
CZorPrintWhatSlideNoteRender::Create(IZorPrintProperty* settings)
{
    return std::unique_ptr<CZorPrintWhatSlideNoteRender>(new (std::nothrow)
                                                             CZorPrintWhatSlideNoteRender(settings));
}

CZorPrintWhatSlideNoteRender::CZorPrintWhatSlideNoteRender(IZorPrintProperty* settings)
    : CZorPrintWhatRender(settings), m_additions(GetDocument())
{
    CZorDocument* document = GetDocument();
    // The master has to exist before the first page is drawn, because the notes slides lent later
    // are made from it.
    if (document && !document->GetNotesMasterAt(0).Get()) m_additions.EnsureNotesMaster();
}

void CZorPrintWhatSlideNoteRender::Paginate(HDC, const std::vector<uint32_t>& slides)
{
    m_pages = slides;
}

void CZorPrintWhatSlideNoteRender::PrintPage(HDC dc, uint32_t page)
{
    if (page >= m_pages.size()) return;
    const PrintPageSetup setup = ComputePrintPageSetup(*this, dc);
    PrintDcState state(dc);
    DrawNotesPage(dc, m_pages[page], setup.origin, GetPrintScale() * setup.scale, setup.level, setup.frame,
                  setup.preset348);
}

void CZorPrintWhatSlideNoteRender::DrawNotesPage(HDC dc, uint32_t index, const Qel::Shape::PointF& origin,
                                                 float zoom, int level, bool frame, bool printPreset348)
{
    CZorDocument* document = GetDocument();
    if (!document || index >= document->GetSlideCount()) return;
    const Qel::Memory::SharePtr<CZorSlidePage> slide = document->GetSlideAt(index);
    if (!slide.Get()) return;
    slide->EnsureLoaded();
    if (!slide->GetNotesSlide()) m_additions.EnsureNotesSlide(index);
    // Asked for again after EnsureNotesSlide, whose result is not used; null here means none could
    // be made, and the page stays blank.
    CZorNotesSlide* notes = slide->GetNotesSlide();
    if (!notes) return;
    notes->EnsureLoaded();

    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = notes->GetTheme();
    std::unique_ptr<Qel::Shape::Surface> surface =
        CreateDcSurface(dc, origin, GetDeviceFactor(dc) * zoom, notes->GetColorMap(), theme.Get());
    if (!surface || !surface->GetImpl()) return;

    float width = 0.0f, height = 0.0f;
    document->GetNotesSizeF(width, height);
    DrawPrintPageBackground(*surface, *notes, width, height, level);

    const Qel::Type::Flag flags = PrintFormsFlags(level);
    std::unique_ptr<Qel::Shape::Forms> forms = notes->GetDrawForms();
    if (forms) {
        // Forms are drawn in list order, so the slide picture takes its place among them: later
        // forms lie over it, earlier ones under it.
        for (const Qel::Shape::Forms::FormPtr& form : *forms) {
            if (!form.Get()) continue;
            CZorPlaceholder* placeholder = AsPlaceholder(form.Get());
            if (placeholder && placeholder->GetType() == kPhSlideImage) {
                // The placeholder's box: its drawn bounds would take in the
                // line and whatever its inherited geometry says.
                DrawSlideInRect(*surface, index, level, false, printPreset348,
                                placeholder->GetTransform().frame);
            } else {
                DrawFormClipped(*surface, flags, *form.Get());
            }
        }
    }
    // Drawn last so that no form covers the line; it runs along the edge of the notes page, not of
    // the paper.
    if (frame) DrawRectOutline(*surface, OptRectF{1, 0.0f, 0.0f, width, height}, 1.0f);
}

int CZorPrintWhatSlideNoteRender::GetPageSlide(uint32_t page)
{
    return PageSlideOf(m_pages, page);
}

SizeF CZorPrintWhatSlideNoteRender::PaperSize(HDC dc)
{
    IZorPrintProperty* settings = GetSettings();
    // Only the value 1 turns the paper; any other value, or missing settings, leaves it unturned.
    return GetPrintPaperSizeTurned(dc, settings && settings->IsNotesPageLandscape() == 1);
}

SizeF CZorPrintWhatSlideNoteRender::SlideSize()
{
    SizeF size;
    if (CZorDocument* document = GetDocument()) document->GetNotesSizeF(size.width, size.height);
    return size;
}

bool CZorPrintWhatSlideNoteRender::GetPageSlides(uint32_t page, std::vector<uint32_t>& slides)
{
    // The index is appended and the vector is not cleared, so the caller must pass an empty one to
    // get this page alone. The result is true even for a page past the end.
    if (page < m_pages.size()) slides.push_back(m_pages[page]);
    return true;
}

/*
 * Draws a handout page in two layers: the handout master's background and forms, then the content
 * supplied through DrawPageContent. PrintPage works out scale and origin, DrawHandoutPageLayer
 * creates the surface and paints the master on it, and the content goes onto that same surface.
 * Without a handout master there is no surface and nothing is drawn, which is why the constructor
 * adds one where it is missing. The free functions take the base renderer, so renderers outside
 * this class can share them.
 */
#include "print/render/printwhathandout.h"

#include "document/pages/baseslide.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/render/sliderender.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "formats/marker/izorprintproperty.h"
#include "shape/form/forms.h"
#include "shape/style/shapesurface.h"
#include "text/model/textobject.h"

#include <utility>

using Qel::Shape::Forms;
using Qel::Shape::OptRectF;
using Qel::Shape::SizeF;

namespace {

// Null when the contents are missing or not text. The pointer is borrowed: the local reference
// ends on return, so the placeholder has to keep its contents meanwhile.
CZorTextObject* HandoutPlaceholderText(CZorPlaceholder& placeholder)
{
    Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
    placeholder.GetContents(contents);
    return dynamic_cast<CZorTextObject*>(contents.Get());
}

// One pass over the list: placeholders of the type go when drop says so;
// those without a text object stay.
template <class Drop>
void HandoutDropPlaceholders(Forms& forms, int32_t type, Drop drop)
{
    for (int i = 0; i < forms.GetCount();) {
        CZorPlaceholder* placeholder = AsPlaceholder(forms.GetAt(i).Get());
        CZorTextObject* text =
            placeholder && placeholder->GetType() == type ? HandoutPlaceholderText(*placeholder) : nullptr;
        // A removal moves the next form to index i, so i advances only when the form stays.
        if (text && drop(*text))
            forms.RemoveAt(i);
        else
            ++i;
    }
}

} // namespace

CZorPrintWhatHandoutRender::CZorPrintWhatHandoutRender(IZorPrintProperty* settings)
    : CZorPrintWhatRender(settings), m_additions(GetDocument())
{
    CZorDocument* document = GetDocument();
    if (document && !document->GetHandoutMasterAt(0).Get()) m_additions.EnsureHandoutMaster();
}

void CZorPrintWhatHandoutRender::PrintPage(HDC dc, uint32_t page)
{
    IZorPrintProperty* settings = GetSettings();
    // Stays 1 when fitting is off or there are no settings. Origin and zoom must use the same
    // value, or the page would be placed for one size and drawn at another.
    float scale = 1.0f;
    if (settings && settings->GetScaleToFitPaper()) scale = ComputeFitToPaperScale(*this, dc);
    const Qel::Shape::PointF origin = ComputePageOrigin(dc, *this, scale);
    PrintDcState state(dc);
    std::unique_ptr<Qel::Shape::Surface> surface =
        DrawHandoutPageLayer(dc, *this, origin, GetPrintScale() * scale, page);
    if (surface) DrawPageContent(*surface, page);
}

SizeF CZorPrintWhatHandoutRender::PaperSize(HDC dc)
{
    return HandoutPaperSize(*this, dc);
}

SizeF CZorPrintWhatHandoutRender::SlideSize()
{
    return HandoutPageSize(*this);
}

SizeF HandoutPaperSize(CZorPrintWhatRender& renderer, HDC dc)
{
    IZorPrintProperty* settings = renderer.GetSettings();
    // Only a value of exactly 1 turns the paper; without settings it is not turned.
    return GetPrintPaperSizeTurned(dc, settings && settings->IsNotesPageLandscape() == 1);
}

SizeF HandoutPageSize(CZorPrintWhatRender& renderer)
{
    SizeF size;
    if (CZorDocument* document = renderer.GetDocument()) document->GetNotesSizeF(size.width, size.height);
    return size;
}

std::unique_ptr<Qel::Shape::Surface> DrawHandoutPageLayer(HDC dc, CZorPrintWhatRender& renderer,
                                                          const Qel::Shape::PointF& origin, float zoom,
                                                          uint32_t page)
{
    CZorDocument* document = renderer.GetDocument();
    const Qel::Memory::SharePtr<CZorHandoutMaster> master =
        document ? document->GetHandoutMasterAt(0) : Qel::Memory::SharePtr<CZorHandoutMaster>();
    if (!master.Get()) return nullptr;
    master->EnsureLoaded();
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = master->GetTheme();
    std::unique_ptr<Qel::Shape::Surface> surface =
        CreateDcSurface(dc, origin, GetDeviceFactor(dc) * zoom, master->GetColorMap(), theme.Get());
    if (!surface || !surface->GetImpl()) return nullptr;
    IZorPrintProperty* settings = renderer.GetSettings();
    const int level = PrintColorLevelOf(settings ? settings->GetColorMode() : kPrintColor);
    const SizeF size = HandoutPageSize(renderer);
    DrawPrintPageBackground(*surface, *master, size.width, size.height, level);
    if (std::unique_ptr<Forms> forms = FilterHandoutMasterForms(renderer, page))
        DrawFormsClipped(*surface, PrintFormsFlags(level), *forms);
    return surface;
}

std::unique_ptr<Forms> FilterHandoutMasterForms(CZorPrintWhatRender& renderer, uint32_t page)
{
    auto forms = std::make_unique<Forms>();
    CZorDocument* document = renderer.GetDocument();
    const Qel::Memory::SharePtr<CZorHandoutMaster> master =
        document ? document->GetHandoutMasterAt(0) : Qel::Memory::SharePtr<CZorHandoutMaster>();
    if (!master.Get()) return forms;
    // The new list takes the master's form pointers, so removals below shorten this list and leave
    // the master's own unchanged.
    for (const Forms::FormPtr& form : master->GetContent().GetForms())
        forms->Append(Qel::Shape::IdPolicy::Keep, form);

    // Without a settings record all four flags are false, so all four kinds of placeholder count
    // as switched off.
    const HeaderFooterSettings* record = master->GetOwnHeaderFooter();
    const bool header = record && record->header != 0;
    const bool footer = record && record->footer != 0;
    const bool date = record && record->date != 0;
    const bool number = record && record->slideNumber != 0;
    // Header and footer also go when the flag is on but the text object reports that its
    // placeholder text is showing, so that a prompt is not printed. The date depends on its flag
    // alone.
    HandoutDropPlaceholders(*forms, kPhHeader,
                            [&](CZorTextObject& text) { return !header || text.IsPlaceholderTextShown(); });
    HandoutDropPlaceholders(*forms, kPhFooter,
                            [&](CZorTextObject& text) { return !footer || text.IsPlaceholderTextShown(); });
    HandoutDropPlaceholders(*forms, kPhDate, [&](CZorTextObject&) { return !date; });

    for (int i = 0; i < forms->GetCount(); ++i) {
        CZorPlaceholder* placeholder = AsPlaceholder(forms->GetAt(i).Get());
        if (!placeholder || placeholder->GetType() != kPhSlideNumber) continue;
        if (!number) {
            // The decrement cancels the loop's increment, so the form that moved into this place
            // is looked at too. Here even a placeholder without a text object goes.
            forms->RemoveAt(i--);
            continue;
        }
        // The first one shows the page's own number and is drawn last.
        auto copy = std::make_unique<CZorPlaceholder>(*placeholder);
        // The number is written to a copy, because the original belongs to the master and serves
        // the other pages too. Page indexes start at 0, so page 0 shows 1.
        CZorTextObject* text = HandoutPlaceholderText(*copy);
        if (text && text->HasSlideNumberField()) text->SetSlideNumber(int(page) + 1);
        copy->ResetInherited(0x22);
        forms->RemoveAt(i);
        forms->Append(Qel::Shape::IdPolicy::Keep,
                      Forms::FormPtr::Adopt(std::unique_ptr<Qel::Shape::Form>(std::move(copy))));
        // Stopping here leaves further number placeholders as they are and keeps the loop from
        // reaching the copy now at the end.
        break;
    }
    return forms;
}

OptRectF GetHandoutContentArea(CZorPrintWhatRender& renderer)
{
    const SizeF size = HandoutPageSize(renderer);
    // A margin of 360000 on each side takes 720000 off both dimensions: a 6858000 x 9144000 page
    // leaves 6138000 x 8424000.
    return OptRectF{1, 360000.0f, 360000.0f, size.width - 720000.0f, size.height - 720000.0f};
}

/*
 * Builds stand-alone notes and handout masters from the built-in defaults and resizes them for one
 * presentation. Both makers take the same path: create the page through its package part, then
 * scale its shapes from the catalogue's page size to the notes size. The caller supplies the
 * theme, for which MakeDefaultTheme can be used.
 */
#include "formats/filter/fallbackmasters.h"

#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/presentation.h"
#include "document/pages/sizeupdater.h"
#include "formats/ooxml/package/notesmasterparts.h"
#include "formats/ooxml/package/themeparts.h"
#include "shape/style/theme.h"

namespace {

// The catalogue's masters are laid out on a portrait page of the first preset.
SlideSizeRecord FallbackMastersSourceSize()
{
    // Must match the page the catalogue is drawn on, since it is the base of the scaling.
    const SlideSizeExtent extent = SlideSizePreset(0, true);
    return SlideSizeRecord{extent.cx, extent.cy, 0};
}

// Scales the page from the catalogue's size to the presentation's notes size.
void FallbackMastersFit(CZorBaseSlide& page, PresentationModel& presentation)
{
    SlideSizeRecord notes;
    presentation.GetNotesSize(notes);
    const SlideSizeRecord source = FallbackMastersSourceSize();
    // Equal sizes need no scaling, so the shapes keep their exact positions.
    if (!(notes == source)) SizeUpdator::Instance()->ScaleShapes(source, notes, &page);
}

} // namespace

Qel::Memory::SharePtr<Qel::Shape::Theme> MakeDefaultTheme()
{
    return CreateDefaultTheme();
}

Qel::Memory::SharePtr<CZorNotesMaster>
MakeFallbackNotesMaster(CZorDocument* document, const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme)
{
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    if (!presentation) return {};
    Qel::Memory::SharePtr<CZorNotesMaster> page;
    {
        CNotesMasterPart part;
        page = part.CreateDefaultNotesMaster(document, theme);
    }
    if (!page.Get()) return {};
    FallbackMastersFit(*page, *presentation);
    // Comes after the scaling, which could otherwise change the image's proportions again when
    // notes and catalogue pages differ in shape.
    SizeUpdator::Instance()->FitNotesSlideImages(page.Get(), presentation->SlideSize());
    return page;
}

Qel::Memory::SharePtr<CZorHandoutMaster>
MakeFallbackHandoutMaster(CZorDocument* document, const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme)
{
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    if (!presentation) return {};
    Qel::Memory::SharePtr<CZorHandoutMaster> page;
    {
        CHandoutMasterPart part;
        page = part.CreateDefaultHandoutMaster(document, theme);
    }
    if (!page.Get()) return {};
    // Handouts need only the scaling; the slide image step is for notes.
    FallbackMastersFit(*page, *presentation);
    return page;
}

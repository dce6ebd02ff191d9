/*
 * Builds a stand-alone presentation for one page. Extraction is tried first, since it brings the
 * page with its layout and master; when there is no page or extraction yields nothing, the result
 * is a presentation without pages that carries only the sizes and default text style.
 */
#include "document/operations/pagesnapshot.h"

#include "document/model/textservices.h"
#include "document/operations/pageextract.h"
#include "document/pages/presentation.h"

Qel::Memory::SharePtr<PresentationModel> BuildPageSnapshot(PresentationModel* presentation,
                                                           CZorBaseSlide* page)
{
    if (!presentation) return {};
    // The page leaves the presentation as a presentation of its own, with
    // the masters and layouts it is drawn on.
    if (page) {
        ExtractedPage extracted = ExtractPageAsPresentation(presentation, *page);
        if (extracted.presentation)
            return Qel::Memory::SharePtr<PresentationModel>::Adopt(std::move(extracted.presentation));
    }
    auto snapshot = std::make_unique<PresentationModel>();
    snapshot->SetSlideSize(presentation->SlideSize());
    SlideSizeRecord notes;
    presentation->GetNotesSize(notes);
    snapshot->SetNotesSize(notes);
    // The style is cloned so that the snapshot has its own and does not share the source
    // presentation's.
    if (IZorTextStyles* style = presentation->GetDefaultTextStyle())
        snapshot->SetDefaultTextStyle(style->Clone());
    return Qel::Memory::SharePtr<PresentationModel>::Adopt(std::move(snapshot));
}

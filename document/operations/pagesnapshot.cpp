#include "document/operations/pagesnapshot.h"

#include "document/model/textservices.h"
#include "document/pages/presentation.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"

Qel::Memory::SharePtr<PresentationModel> BuildPageSnapshot(PresentationModel* presentation,
                                                           CZorBaseSlide* page)
{
    if (!presentation) return {};
    auto snapshot = std::make_unique<PresentationModel>();
    snapshot->SetSlideSize(presentation->SlideSize());
    SlideSizeRecord notes;
    presentation->GetNotesSize(notes);
    snapshot->SetNotesSize(notes);
    if (IZorTextStyles* style = presentation->GetDefaultTextStyle())
        snapshot->SetDefaultTextStyle(style->Clone());
    if (page) {
        if (page->GetPageType() == kPageSlide) {
            auto copy = CZorSlidePage::Clone(*static_cast<CZorSlidePage*>(page));
            if (copy) snapshot->AddSlide(Qel::Memory::SharePtr<CZorSlidePage>::Adopt(std::move(copy)));
        } else if (page->GetPageType() == kPageSlideMaster) {
            auto copy = CZorSlideMaster::Clone(*static_cast<CZorSlideMaster*>(page));
            if (copy) snapshot->AddMaster(Qel::Memory::SharePtr<CZorSlideMaster>::Adopt(std::move(copy)));
        }
    }
    return Qel::Memory::SharePtr<PresentationModel>::Adopt(std::move(snapshot));
}

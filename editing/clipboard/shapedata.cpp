#include "editing/clipboard/shapedata.h"

#include "document/animationrecords.h"
#include "document/docpages.h"
#include "document/insertshapes.h"
#include "document/pageplaceholders.h"
#include "document/presentation.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/shapetrees.h"
#include "document/slidelayout.h"
#include "document/slidemaster.h"
#include "document/slidepage.h"
#include "editing/markersite.h"
#include "formats/marker/izormarker.h"
#include "shape/form/editresults.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"

using Qel::Memory::SharePtr;

namespace {

CZorBaseSlide* ShapeDataCurrentPage(IZorMarker* marker)
{
    IZorDocPages* pages = marker ? marker->GetCurrentPages() : nullptr;
    return pages ? pages->GetCurrentPage() : nullptr;
}

} // namespace

CZorBaseSlide* CZorClipboardShapeData::GetContentPage()
{
    PresentationModel* presentation = PrivatePresentation();
    if (!presentation || presentation->GetSlides().GetCount() == 0) return nullptr;
    return presentation->GetSlides().GetAt(0).Get();
}

bool CZorClipboardShapeData::CapturePage(IZorMarker* marker, bool withAnimation)
{
    CZorBaseSlide* page = ShapeDataCurrentPage(marker);
    if (!page || page->GetPageType() != kPageSlide) return false;
    auto* slide = static_cast<CZorSlidePage*>(page);
    slide->EnsureLoaded();
    CZorSlideLayout* layout = slide->GetLayout();
    CZorSlideMaster* master = layout ? layout->GetMaster() : nullptr;
    if (!master) return false;
    layout->EnsureLoaded();
    PresentationModel* presentation = PrivatePresentation();
    // The master's shell and the layout keep the look the shapes had.
    std::unique_ptr<CZorSlideMaster> shell = CZorSlideMaster::CreateMasterLike(*master);
    if (!shell) return false;
    CZorSlideMaster* holder = shell.get();
    presentation->AddMaster(SharePtr<CZorSlideMaster>::Adopt(std::move(shell)));
    std::unique_ptr<CZorSlideLayout> layoutCopy = CZorSlideLayout::CopyFrom(holder, *layout);
    if (!layoutCopy) return false;
    CZorSlideLayout* contentLayout = layoutCopy.get();
    holder->AddLayout(SharePtr<CZorSlideLayout>::Adopt(std::move(layoutCopy)));
    auto content = std::make_unique<CZorSlidePage>(contentLayout);
    if (withAnimation) {
        if (slide->GetTimeline()) content->SetTimeline(slide->GetTimeline()->Clone());
        if (slide->GetTransition()) content->SetTransition(slide->GetTransition()->Clone());
    }
    presentation->AddSlide(SharePtr<CZorSlidePage>::Adopt(std::move(content)));
    return true;
}

bool CZorClipboardShapeData::CaptureShapes(IZorMarker* marker)
{
    CZorBaseSlide* content = GetContentPage();
    IZorShapeScan* selection = marker->GetSelection();
    if (!content || !selection) return false;
    Qel::Shape::Forms& forms = content->GetContent().GetForms();
    for (int i = 0; i < selection->GetCount(); ++i) {
        Qel::Shape::Form* form = selection->GetFormAt(i);
        if (!form) continue;
        std::unique_ptr<Qel::Shape::Form> copy = form->Clone();
        if (copy)
            forms.Append(Qel::Shape::IdPolicy::Keep, Qel::Shape::Forms::FormPtr::Adopt(std::move(copy)));
    }
    return forms.GetCount() > 0;
}

CZorClipboardData* CZorClipboardShapeData::Capture(IZorMarker* marker)
{
    if (!marker || !ResetDocument(marker)) return nullptr;
    if (!CapturePage(marker, true) || !CaptureShapes(marker)) return nullptr;
    return this;
}

int CZorClipboardShapeData::Paste(IZorMarker* marker)
{
    CZorBaseSlide* page = ShapeDataCurrentPage(marker);
    CZorBaseSlide* content = GetContentPage();
    if (!page || !content) return 0;
    content->EnsureLoaded();
    page->EnsureLoaded();
    const Qel::Shape::Forms& source = content->GetContent().GetForms();
    Qel::Shape::Forms pasted;
    std::unique_ptr<CZorInsertShapes> rules = CreateInsertShapes(content->GetPageType(), page, 1);
    if (!rules) return 0;
    rules->InsertShapes(pasted, source);
    if (pasted.GetCount() == 0) return 0;
    Qel::Shape::Forms& target = page->GetContent().GetForms();
    const Qel::Shape::Forms before = target;
    for (const auto& form : pasted)
        if (form.Get()) target.Append(Qel::Shape::IdPolicy::AssignTree, form);
    OffsetPastedForms(before, pasted);
    if (auto* active = dynamic_cast<CZorActiveSlide*>(page)) active->UpdateForms();
    if (page->GetPlaceholderSync()) UpdatePlaceholders(*page, 35);
    marker->SetModified(1);
    return 1;
}

bool CZorClipboardSlideInkData::CaptureShapes(IZorMarker* marker)
{
    CZorBaseSlide* content = GetContentPage();
    IZorShapeScan* selection = marker->GetEditorSelection();
    if (!content || !selection || selection->GetCount() == 0) return false;
    Qel::Shape::Forms& inks = static_cast<CZorSlidePage*>(content)->GetInk();
    for (int i = 0; i < selection->GetCount(); ++i) {
        Qel::Shape::Form* form = selection->GetFormAt(i);
        if (!form) continue;
        std::unique_ptr<Qel::Shape::Form> copy = form->Clone();
        if (copy) inks.Append(Qel::Shape::IdPolicy::Keep, Qel::Shape::Forms::FormPtr::Adopt(std::move(copy)));
    }
    return inks.GetCount() > 0;
}

CZorClipboardData* CZorClipboardSlideInkData::Capture(IZorMarker* marker)
{
    if (!marker || !ResetDocument(marker)) return nullptr;
    if (!CapturePage(marker, false) || !CaptureShapes(marker)) return nullptr;
    return this;
}

int CZorClipboardSlideInkData::Paste(IZorMarker* marker)
{
    CZorBaseSlide* page = ShapeDataCurrentPage(marker);
    CZorBaseSlide* content = GetContentPage();
    if (!page || !content || page->GetPageType() != kPageSlide) return 0;
    const Qel::Shape::Forms& source = static_cast<CZorSlidePage*>(content)->GetInk();
    if (source.GetCount() == 0) return 0;
    Qel::Shape::Forms& inks = static_cast<CZorSlidePage*>(page)->GetInk();
    for (const auto& ink : source)
        if (ink.Get())
            inks.Append(Qel::Shape::IdPolicy::AssignTree, Qel::Shape::Forms::FormPtr::Adopt(ink->Clone()));
    marker->SetModified(1);
    return 1;
}

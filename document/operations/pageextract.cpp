/*
 * Builds a new presentation around one page by copying the page's parents first, because each copy
 * has to be attached to a parent that already belongs to the new presentation. A slide leads to
 * its layout and a layout to its master. The copies are then inserted from the master downwards,
 * each at position 0.
 */
#include "document/operations/pageextract.h"

#include "document/model/textservices.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"

using Qel::Memory::SharePtr;

namespace {

// A master like the layout's (or the master itself) as master 0.
CZorSlideMaster* InsertMasterCopy(PresentationModel& target, CZorSlideMaster& master)
{
    SharePtr<CZorSlideMaster> copy =
        SharePtr<CZorSlideMaster>::Adopt(CZorSlideMaster::CreateMasterLike(master));
    // The local share ends with this function, so the raw pointer handed back relies on the target
    // holding its own share from this insertion.
    target.InsertMaster(copy, 0);
    return copy.Get();
}

// A copy of the layout on a copy of its master, as that master's layout 0.
CZorSlideLayout* InsertLayoutCopy(PresentationModel& target, CZorSlideLayout& layout)
{
    layout.EnsureLoaded();
    CZorSlideMaster* master = layout.GetMaster();
    // Without a master nothing has been inserted yet, so the target stays without pages and the
    // caller gets null.
    if (!master) return nullptr;
    CZorSlideMaster* newMaster = InsertMasterCopy(target, *master);
    SharePtr<CZorSlideLayout> copy = SharePtr<CZorSlideLayout>::Adopt(CZorSlideLayout::Clone(layout));
    // The clone is pointed at the new master before it is inserted, so that it does not refer to
    // the source's master.
    CZorSlideLayout::SetMaster(*copy, newMaster);
    newMaster->InsertLayout(copy, 0);
    return copy.Get();
}

} // namespace

ExtractedPage ExtractPageAsPresentation(PresentationModel* source, CZorBaseSlide& page)
{
    ExtractedPage out;
    if (!source) return out;
    out.presentation = std::make_unique<PresentationModel>();
    PresentationModel& target = *out.presentation;
    target.firstSlideNum = source->firstSlideNum;
    SlideSizeRecord size;
    source->GetSlideSize(size);
    // The size record is used twice, so the slide size must be stored before the notes size
    // overwrites it.
    target.SetSlideSize(size);
    source->GetNotesSize(size);
    target.SetNotesSize(size);
    if (IZorTextStyles* style = source->GetDefaultTextStyle()) target.SetDefaultTextStyle(style->Clone());
    if (CommentAuthorList* authors = source->GetCommentAuthors())
        target.SetCommentAuthors(std::make_unique<CommentAuthorList>(*authors));

    // The kind is recorded before any copying, so it is set even when no page could be inserted.
    out.pageKind = page.GetPageType();
    switch (out.pageKind) {
    case kPageSlideMaster:
        InsertMasterCopy(target, static_cast<CZorSlideMaster&>(page));
        break;
    case kPageLayout:
        InsertLayoutCopy(target, static_cast<CZorSlideLayout&>(page));
        break;
    case kPageSlide: {
        auto& slide = static_cast<CZorSlidePage&>(page);
        slide.EnsureLoaded();
        CZorSlideLayout* layout = slide.GetLayout() ? InsertLayoutCopy(target, *slide.GetLayout()) : nullptr;
        // A slide with no layout, or whose layout has no master, is not copied: the presentation
        // comes back with its settings but without pages.
        if (!layout) break;
        SharePtr<CZorSlidePage> copy = SharePtr<CZorSlidePage>::Adopt(CZorSlidePage::Clone(slide));
        CZorSlidePage::SetLayout(*copy, layout);
        target.InsertSlide(copy, 0);
        break;
    }
    default:
        break;
    }
    return out;
}

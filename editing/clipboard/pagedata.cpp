/*
 * Copies the selected slides, masters or layouts into a payload's private document and later
 * inserts copies of them next to the selection of the target. Capture takes the selected pages in
 * ascending order, skips pages of other types and points embedded objects at the private document.
 * Paste first opens an undo step, lets the marker's view mode decide whether and how to paste, and
 * makes fresh copies, so the payload can be pasted again. Slides, layouts and masters enter the
 * target through its presentation actor, which may refuse one; a refused page is skipped and the
 * rest go on. After a successful paste the views are told.
 */
#include "editing/clipboard/pagedata.h"

#include "document/operations/commentmerge.h"
#include "document/operations/pagequeries.h"
#include "document/pages/commentauthors.h"
#include "document/pages/docpages.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "formats/marker/izoractors.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "shape/render/surface.h"
#include "shape/style/theme.h"

#include <algorithm>
#include <map>

using Qel::Memory::SharePtr;

namespace {

// Selection order does not matter to a capture: pages picked as 5, 2, 3 are copied as 2, 3, 5.
std::vector<int32_t> PageDataSortedSelection(IZorDocPages& pages)
{
    std::vector<int32_t> selection = pages.GetSelection();
    std::sort(selection.begin(), selection.end());
    return selection;
}

// A missing marker or site gives 0, a mode that none of the Paste methods accepts, so they can
// rely on a non-null marker once the mode has matched.
int PageDataViewKind(IZorMarker* marker)
{
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    return site ? site->GetViewMode() : 0;
}

// The anchor of a slide paste: the largest selected index, else the last
// slide; -1 when there is neither.
int PageDataAnchor(IZorDocPages& pages, IZorPresentation& actor)
{
    // With 2 and 5 selected the anchor is 5 and the paste starts at 6. With nothing selected and 8
    // slides it is 7. The callers turn -1 away, so slides are not pasted into a presentation that
    // has none.
    const std::vector<int32_t> selection = pages.GetSelection();
    if (!selection.empty()) return *std::max_element(selection.begin(), selection.end());
    return static_cast<int>(actor.GetSlideList().GetCount()) - 1;
}

// A copy of the slide carrying its content, on the layout.
SharePtr<CZorSlidePage> PageDataCopySlideOnto(CZorSlidePage& slide, CZorSlideLayout* layout)
{
    std::unique_ptr<CZorSlidePage> copy = CZorSlidePage::Clone(slide);
    if (!copy) return {};
    // The notes are taken off because they hang on a notes master of the document they came from;
    // CopyNotesToSlide builds new ones for the target.
    copy->SetNotesSlide(nullptr);
    CZorSlidePage::SetLayout(*copy, layout);
    copy->EnsureLoaded();
    return SharePtr<CZorSlidePage>::Adopt(std::move(copy));
}

// The layout of the target master that a pasted slide's layout becomes: a
// compatible one of the same type, else a copy added at the end.
CZorSlideLayout* PageDataLayoutInMaster(IZorMarker* marker, IZorPresentation& actor, CZorSlideLayout& layout,
                                        CZorSlideMaster& master)
{
    // Looking first keeps the master from gaining another layout when it already has one that
    // fits.
    if (CZorSlideLayout* found = FindCompatibleLayout(layout, master)) return found;
    std::unique_ptr<CZorSlideLayout> copy = CZorSlideLayout::CopyFrom(&master, layout);
    if (!copy) return nullptr;
    RelinkOleObjects(marker, *copy);
    SharePtr<CZorSlideLayout> shared = SharePtr<CZorSlideLayout>::Adopt(std::move(copy));
    // The layout count as index appends the copy, so the positions of the existing layouts stay as
    // they are. A refusal gives null, and the caller then leaves out the slide.
    if (!actor.InsertLayout(shared, static_cast<int>(master.GetLayouts().GetCount()), &master))
        return nullptr;
    return shared.Get();
}

// The objects of a master copy and of its layouts belong to the document.
void PageDataRelinkMaster(CZorDocument* document, CZorSlideMaster& master)
{
    // Loading comes before relinking, which walks the forms of the content and could not reach
    // objects that are not loaded yet.
    master.EnsureLoaded();
    RelinkOleObjects(document, master.GetContent().GetForms());
    for (const SharePtr<CZorSlideLayout>& layout : master.GetLayouts().GetItems())
        if (layout.Get()) {
            layout->EnsureLoaded();
            RelinkOleObjects(document, layout->GetContent().GetForms());
        }
}

// A successful paste of slides: the pasted slides' thumbnails are drawn
// anew; of masters or layouts: the current page's state. Then every view
// of the marker is told.
void PageDataTellViews(IZorMarker& marker, bool slides)
{
    IZorPasteViews* views = GetZorPasteViews();
    if (!views) return;
    if (slides)
        views->RefreshSelectedPages(marker);
    else
        views->UpdateCurrentPageState(marker);
    views->UpdateAllViews(marker, 0);
}

} // namespace

void CopyNotesToSlide(PresentationModel& target, CZorSlidePage& slide, CZorNotesSlide* sourceNotes)
{
    // Null notes are allowed, so callers can pass GetNotesSlide() of a slide without notes
    // straight on.
    if (!sourceNotes) return;
    // A presentation without a notes master takes a copy of the notes page's
    // own, so that the notes are not lost.
    if (target.GetNotesMasters().GetCount() == 0) {
        CZorNotesMaster* own = sourceNotes->GetNotesMaster();
        if (!own) return;
        target.AddNotesMaster(SharePtr<CZorNotesMaster>::Adopt(std::make_unique<CZorNotesMaster>(*own)));
    }
    // An existing notes master of the target wins over the source's: the notes are rebuilt on the
    // first one in the list, and the source's own is used only if the list was empty.
    CZorNotesMaster* master = target.GetNotesMasters().GetAt(0).Get();
    if (!master) return;
    auto notes = std::make_unique<CZorNotesSlide>(master, *sourceNotes);
    // The plain pointer is taken before the move, since the unique_ptr is empty afterwards and the
    // placeholders are updated only once the notes belong to the slide.
    CZorNotesSlide* placed = notes.get();
    slide.SetNotesSlide(std::move(notes));
    if (placed->GetPlaceholderSync()) UpdatePlaceholders(*placed, 0x22);
}

CZorClipboardData* CZorClipboardSlidePageData::Capture(IZorMarker* marker)
{
    if (!marker || !marker->GetPagesContainer() || !ResetDocument(marker)) return nullptr;
    PresentationModel* target = PrivatePresentation();
    CZorFacadeDocPages pages(PageDataViewKind(marker), *marker->GetPagesContainer());
    if (!pages.GetWrapped()) return this;
    // Maps each source master to its copy, so that slides sharing a master also share it in the
    // private document: two slides on one master and a third on another give two masters.
    std::map<CZorSlideMaster*, CZorSlideMaster*> masters;
    int position = 0;
    for (int32_t index : PageDataSortedSelection(pages)) {
        // The selection may hold indices outside the container's pages; they are passed over.
        if (index < 0 || index >= pages.GetCount()) continue;
        CZorBaseSlide* page = pages.GetPageAt(index);
        if (!page || page->GetPageType() != kPageSlide) continue;
        auto* slide = static_cast<CZorSlidePage*>(page);
        slide->EnsureLoaded();
        CZorSlideLayout* layout = slide->GetLayout();
        if (!layout) continue;
        layout->EnsureLoaded();
        CZorSlideMaster* master = layout->GetMaster();
        if (!master) continue;
        CZorSlideMaster* copyMaster = nullptr;
        if (auto it = masters.find(master); it != masters.end()) {
            copyMaster = it->second;
        } else {
            std::unique_ptr<CZorSlideMaster> copy = CZorSlideMaster::Clone(*master);
            if (!copy) continue;
            copyMaster = copy.get();
            PageDataRelinkMaster(GetDocument(), *copyMaster);
            target->AddMaster(SharePtr<CZorSlideMaster>::Adopt(std::move(copy)));
            // Entered only after the copy was made and added. When cloning fails there is no
            // entry, and the next slide of that master tries again.
            masters.emplace(master, copyMaster);
        }
        // The cloned master brought its own layouts, so the slide's layout is looked up among them
        // rather than copied. A slide whose layout has no match there is left out.
        CZorSlideLayout* copyLayout = FindLayoutByTypeAndName(*layout, *copyMaster);
        if (!copyLayout) continue;
        SharePtr<CZorSlidePage> copy = PageDataCopySlideOnto(*slide, copyLayout);
        if (!copy.Get()) continue;
        RelinkOleObjects(GetDocument(), copy->GetContent().GetForms());
        if (CZorNotesSlide* notes = slide->GetNotesSlide()) CopyNotesToSlide(*target, *copy, notes);
        // The comments' authors travel with the slides.
        if (!copy->GetComments().empty()) {
            // The author list is made only when the first slide with comments comes along.
            if (!target->GetCommentAuthors())
                target->SetCommentAuthors(std::make_unique<CommentAuthorList>());
            MergeSlideComments(*copy, *target->GetCommentAuthors());
        }
        // The position counts inserted slides, not selected ones, so a skipped slide leaves no
        // gap: of pages 2, 5 and 7 with 5 skipped, page 7 lands at position 1.
        target->InsertSlide(copy, static_cast<UINT>(position++));
    }
    return this;
}

// Shows the first captured slide alone, however many there are, and ignores the colour. Without
// slides the result is an empty pointer.
SharePtr<Qel::Shape::Render::Image>
CZorClipboardSlidePageData::RenderPicture(const Qel::Shape::Render::ResolvedColor*)
{
    PresentationModel* presentation = PrivatePresentation();
    if (!presentation || presentation->GetSlides().GetCount() == 0) return {};
    CZorSlidePage* slide = presentation->GetSlides().GetAt(0).Get();
    if (!slide) return {};
    const Qel::Shape::SizeF size{static_cast<float>(presentation->SlideSize().cx),
                                 static_cast<float>(presentation->SlideSize().cy)};
    return RenderSlideToImage(size, *slide, 0.5f, Qel::Type::Flag(0, kRenderSlideThumbnail));
}

int CZorClipboardSlidePageData::Paste(IZorMarker* marker)
{
    // Must stay a named local declared first: it lives until the method returns, so the masters,
    // layouts and slides inserted below join one undo step.
    const CZorPasteUndoStep step(marker);
    if (!marker) return 0;
    int pasted = 0;
    switch (PageDataViewKind(marker)) {
    case 1:
    case 2:
    case 7:
    case 9:
    case 10:
        // PASTE_TEXT_ONLY matches neither branch, so in these views it pastes nothing and the
        // result is 0.
        if (pasteMode == PASTE_KEEP_SOURCE)
            pasted = PasteSlidesKeepingSource(marker);
        else if (pasteMode == PASTE_USE_DESTINATION)
            pasted = PasteSlidesUsingDestination(marker);
        break;
    case 4:
    case 11:
        // In these views only the masters of the captured slides are added, whatever pasteMode
        // says; the slides themselves are not.
        pasted = PasteMasters(marker);
        break;
    default:
        break;
    }
    if (pasted) PageDataTellViews(*marker, true);
    return pasted;
}

// The pasted slides take the look of the anchor slide: each one's layout is swapped for a matching
// layout of the anchor's master. Until the selection is cleared nothing has been changed, so the
// checks before that can give up freely.
int CZorClipboardSlidePageData::PasteSlidesUsingDestination(IZorMarker* marker)
{
    PresentationModel* source = PrivatePresentation();
    IZorPresentation* actor = marker->GetPresentationActor();
    PresentationModel* targetPresentation = marker->GetPresentation();
    if (!source || !actor || !targetPresentation || !marker->GetPagesContainer()) return 0;
    CZorFacadeDocPages pages(PageDataViewKind(marker), *marker->GetPagesContainer());
    if (!pages.GetWrapped()) return 0;
    const int anchor = PageDataAnchor(pages, *actor);
    if (anchor < 0 || anchor >= pages.GetCount()) return 0;
    CZorBaseSlide* anchorPage = pages.GetPageAt(anchor);
    if (!anchorPage || anchorPage->GetPageType() != kPageSlide) return 0;
    CZorSlideLayout* anchorLayout = static_cast<CZorSlidePage*>(anchorPage)->GetLayout();
    if (!anchorLayout) return 0;
    anchorLayout->EnsureLoaded();
    CZorSlideMaster* master = anchorLayout->GetMaster();
    // The master has to be one the actor lists, since layouts may be inserted into it below.
    if (!master || SharePtrListOps::IndexOf(actor->GetMasterList(), master) < 0) return 0;

    // Cleared only after the anchor was read from it; from here on the selection is rebuilt out of
    // the pasted slides.
    pages.ClearSelection();
    int insertAt = anchor + 1;
    bool first = true;
    int themesDiffer = 0;
    const Qel::Shape::Theme* anchorTheme = anchorPage->GetTheme().Get();
    for (const auto& slide : source->GetSlides().GetItems()) {
        if (!slide.Get() || !slide->GetLayout()) continue;
        // One differing theme settles the question, so later slides are not compared. Two themes
        // are compared by value; if one side has none they differ, and if both have none they
        // count as equal.
        if (!themesDiffer) {
            slide->GetLayout()->EnsureLoaded();
            CZorSlideMaster* sourceMaster = slide->GetLayout()->GetMaster();
            const Qel::Shape::Theme* theme = sourceMaster ? sourceMaster->GetTheme().Get() : nullptr;
            if (theme && anchorTheme ? !(*theme == *anchorTheme) : theme != anchorTheme) themesDiffer = 1;
        }
        CZorSlideLayout* layout = PageDataLayoutInMaster(marker, *actor, *slide->GetLayout(), *master);
        if (!layout) continue;
        SharePtr<CZorSlidePage> copy = PageDataCopySlideOnto(*slide, layout);
        if (!copy.Get()) continue;
        RelinkOleObjects(marker, *copy);
        // Notes are attached before the slide is inserted, so the actor receives the slide
        // complete.
        CopyNotesToSlide(*targetPresentation, *copy, slide->GetNotesSlide());
        if (!actor->InsertSlide(copy, insertAt)) continue;
        pages.Select(insertAt, first ? TRUE : FALSE);
        first = false;
        // Advances only past an inserted slide, which keeps the pasted ones adjacent. With anchor
        // 3 and three slides they land at 4, 5 and 6, and insertAt - 1 = 6 names the last one for
        // the button.
        ++insertAt;
    }
    RegisterSlidePasteOptions(marker, insertAt - 1, themesDiffer);
    return 1;
}

void CZorClipboardSlidePageData::RegisterSlidePasteOptions(IZorMarker*, int lastIndex, int themesDiffer)
{
    IZorPasteOptions* options = GetZorPasteOptions();
    if (!options) return;
    // The ownership flag was set by whoever made the payload: PasteDocument sets 1 and gives the
    // payload away, while the default 0 leaves it with its present owner.
    options->SetTarget(this, ownedByPasteOptions, PasteOptionsWanted(themesDiffer) ? 1 : 0);
    options->SetIndex(lastIndex);
}

// The anchor supplies only the position here, so unlike in the destination mode its layout and
// master are not looked at. The look comes along with copies of the source masters.
int CZorClipboardSlidePageData::PasteSlidesKeepingSource(IZorMarker* marker)
{
    PresentationModel* source = PrivatePresentation();
    IZorPresentation* actor = marker->GetPresentationActor();
    PresentationModel* targetPresentation = marker->GetPresentation();
    if (!source || !actor || !targetPresentation || !marker->GetPagesContainer()) return 0;
    CZorFacadeDocPages pages(PageDataViewKind(marker), *marker->GetPagesContainer());
    if (!pages.GetWrapped()) return 0;
    const int anchor = PageDataAnchor(pages, *actor);
    if (anchor < 0 || anchor >= pages.GetCount() || !pages.GetPageAt(anchor)) return 0;

    pages.ClearSelection();
    // Maps each private master to the copy added to the target, so that several slides of one
    // master bring it in once.
    std::map<CZorSlideMaster*, CZorSlideMaster*> pasted;
    int insertAt = anchor + 1;
    bool first = true;
    for (const auto& slide : source->GetSlides().GetItems()) {
        if (!slide.Get() || !slide->GetLayout()) continue;
        CZorSlideMaster* sourceMaster = slide->GetLayout()->GetMaster();
        if (!sourceMaster) continue;
        CZorSlideMaster* master = nullptr;
        if (auto it = pasted.find(sourceMaster); it != pasted.end()) {
            master = it->second;
        } else {
            // CopyMasterForPaste takes a non-const list to name the copy apart from its masters.
            // The list is not extended through this reference; the copy joins by AddMaster below,
            // which can refuse it.
            auto& targets = const_cast<Qel::Memory::SharePtrList<CZorSlideMaster>&>(actor->GetMasterList());
            SharePtr<CZorSlideMaster> copy = CopyMasterForPaste(*sourceMaster, targets);
            if (!copy.Get()) continue;
            RelinkMasterOleObjects(marker, *copy);
            if (!actor->AddMaster(copy)) continue;
            master = copy.Get();
            // Recorded only once the actor has accepted the master, so no slide is built on a
            // master that is not in the target.
            pasted.emplace(sourceMaster, master);
        }
        // The layout is looked for in the master just copied, which came with its layouts; a
        // further copy is added only if none of them is compatible.
        CZorSlideLayout* layout = PageDataLayoutInMaster(marker, *actor, *slide->GetLayout(), *master);
        if (!layout) continue;
        SharePtr<CZorSlidePage> copy = PageDataCopySlideOnto(*slide, layout);
        if (!copy.Get()) continue;
        RelinkOleObjects(marker, *copy);
        CopyNotesToSlide(*targetPresentation, *copy, slide->GetNotesSlide());
        if (!actor->InsertSlide(copy, insertAt)) continue;
        pages.Select(insertAt, first ? TRUE : FALSE);
        first = false;
        ++insertAt;
    }
    return 1;
}

// Takes the selected masters from the marker's current pages, each cloned with its layouts and
// relinked before it joins the private presentation. Selected layouts are skipped as pages of
// their own.
CZorClipboardData* CZorClipboardSlideMasterData::Capture(IZorMarker* marker)
{
    if (!marker || !ResetDocument(marker)) return nullptr;
    IZorDocPages* pages = marker->GetCurrentPages();
    if (!pages) return this;
    for (int32_t index : PageDataSortedSelection(*pages)) {
        if (index < 0 || index >= pages->GetCount()) continue;
        CZorBaseSlide* page = pages->GetPageAt(index);
        if (!page || page->GetPageType() != kPageSlideMaster) continue;
        std::unique_ptr<CZorSlideMaster> copy = CZorSlideMaster::Clone(*static_cast<CZorSlideMaster*>(page));
        if (!copy) continue;
        PageDataRelinkMaster(GetDocument(), *copy);
        PrivatePresentation()->AddMaster(SharePtr<CZorSlideMaster>::Adopt(std::move(copy)));
    }
    return this;
}

int CZorClipboardSlideMasterData::Paste(IZorMarker* marker)
{
    const CZorPasteUndoStep step(marker);
    const int view = PageDataViewKind(marker);
    // A null marker ends here too, because its view kind is 0.
    if (view != 4 && view != 11) return 0;
    const int result = PasteMasters(marker);
    RegisterPasteOptions(marker);
    if (result) PageDataTellViews(*marker, false);
    return result;
}

CZorClipboardData* CZorClipboardSlideLayoutData::Capture(IZorMarker* marker)
{
    if (!marker || !ResetDocument(marker)) return nullptr;
    // Layouts are stored under a master, so an empty one is made to hold them. The local reference
    // and the presentation share this object, and layouts added through the holder are therefore
    // part of the private document.
    auto holder = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>());
    PrivatePresentation()->AddMaster(holder);
    IZorDocPages* pages = marker->GetCurrentPages();
    if (!pages) return this;
    for (int32_t index : PageDataSortedSelection(*pages)) {
        if (index < 0 || index >= pages->GetCount()) continue;
        CZorBaseSlide* page = pages->GetPageAt(index);
        if (!page || page->GetPageType() != kPageLayout) continue;
        // Loaded first so that the copy is made from the full content.
        page->EnsureLoaded();
        std::unique_ptr<CZorSlideLayout> copy =
            CZorSlideLayout::CopyFrom(holder.Get(), *static_cast<CZorSlideLayout*>(page));
        if (copy) holder->AddLayout(SharePtr<CZorSlideLayout>::Adopt(std::move(copy)));
    }
    return this;
}

int CZorClipboardSlideLayoutData::Paste(IZorMarker* marker)
{
    const CZorPasteUndoStep step(marker);
    const int view = PageDataViewKind(marker);
    PresentationModel* source = PrivatePresentation();
    IZorPresentation* actor = marker ? marker->GetPresentationActor() : nullptr;
    if ((view != 4 && view != 11) || !source || !actor || !marker->GetPagesContainer()) return 0;
    CZorFacadeDocPages pages(view, *marker->GetPagesContainer());
    if (!pages.GetWrapped()) return 0;
    const std::vector<int32_t> selection = pages.GetSelection();
    // A selection is required here; there is no falling back on the last page as with slides.
    if (selection.empty()) return 0;
    const int anchor = *std::max_element(selection.begin(), selection.end());
    if (anchor < 0 || anchor >= pages.GetCount()) return 0;
    CZorBaseSlide* anchorPage = pages.GetPageAt(anchor);
    if (!anchorPage) return 0;
    CZorSlideMaster* master = nullptr;
    // Stays 0 when the anchor is a master, so the pasted layouts come before those it already has.
    int index = 0;
    if (anchorPage->GetPageType() == kPageLayout) {
        auto* layout = static_cast<CZorSlideLayout*>(anchorPage);
        layout->EnsureLoaded();
        master = layout->GetMaster();
        if (!master) return 0;
        const int position = IndexOfMatchingLayout(*master, *layout, false);
        index = LayoutsOfType(*master, layout->layoutType).empty() ? 1 : position + 1;
    } else if (anchorPage->GetPageType() == kPageSlideMaster) {
        master = static_cast<CZorSlideMaster*>(anchorPage);
    } else {
        return 0;
    }
    pages.ClearSelection();
    int total = 0;
    for (const auto& holder : source->GetMasters().GetItems()) {
        if (!holder.Get()) continue;
        for (const auto& layout : holder->GetLayouts().GetItems()) {
            if (!layout.Get()) continue;
            std::unique_ptr<CZorSlideLayout> copy = CZorSlideLayout::CopyFrom(master, *layout);
            if (!copy) continue;
            RelinkOleObjects(marker, *copy);
            // The name is checked against the master's list as it stands now, which includes
            // layouts inserted in earlier turns, so two pasted layouts of the same type and name
            // are told apart as well.
            if (FindLayoutByTypeAndName(*copy, *master)) {
                std::vector<CZorBaseSlide*> names;
                for (const auto& existing : master->GetLayouts().GetItems())
                    if (existing.Get()) names.push_back(existing.Get());
                copy->SetName(MakeUniqueName(names, copy->GetName()));
            }
            if (actor->InsertLayout(SharePtr<CZorSlideLayout>::Adopt(std::move(copy)), index, master)) {
                // Moves on only after an accepted insertion, so the layouts keep their captured
                // order without gaps.
                ++index;
                ++total;
            }
        }
    }
    // The target master's placeholders take the pasted layouts' changes.
    if (master->GetPlaceholderSync()) UpdatePlaceholders(*master, 0x23);
    // The pasted layouts directly follow the anchor among the pages: anchor 4 and three layouts
    // select pages 5, 6 and 7. The total counts accepted layouts only, so none beyond them is
    // selected.
    for (int i = 1; i <= total; ++i)
        pages.Select(anchor + i, i == 1 ? TRUE : FALSE);
    RegisterPasteOptions(marker);
    PageDataTellViews(*marker, false);
    return 1;
}

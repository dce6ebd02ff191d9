/*
 * Edits the masters, layouts, slides and general settings of the marker's presentation. A change
 * to a list or setting checks its arguments, records itself if there is an undo recorder, changes
 * the model and then refreshes placeholders or renumbers slides where needed. InsertSlide and
 * InsertSlides run PrepareTitleSlide before a slide goes in and FinishInsertedSlide after it;
 * InsertSlidePlain leaves out the second step. CreateSlideFromSlide puts nothing into the
 * presentation's list: it fills a new slide through CopySlideContent and hands it to the caller,
 * who still has to insert it.
 */
#include "editing/actors/presentationactor.h"

#include "document/model/textservices.h"
#include "document/operations/commentmerge.h"
#include "document/operations/pageoperations.h"
#include "document/operations/pagequeries.h"
#include "document/operations/slidefromlayout.h"
#include "document/pages/commentauthors.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/slidebackground.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/comment.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "editing/services/markeredits.h"
#include "editing/services/markertext.h"
#include "editing/undo/backgroundundoitems.h"
#include "editing/undo/undorecorder.h"
#include "formats/marker/markersite.h"
#include "shape/form/form.h"

using Qel::Memory::SharePtr;

namespace {
// Placeholder refresh after a master or slide was placed, and after a layout.
constexpr uint32_t kPresentationActorRefreshPage = 0x22;
constexpr uint32_t kPresentationActorRefreshLayout = 0x23;

// The list's own handle on a page (empty when it is not listed).
template <class T>
SharePtr<T> PresentationActorShareOf(const Qel::Memory::SharePtrList<T>& list, const T* page)
{
    for (const SharePtr<T>& entry : list.GetItems())
        if (entry.Get() == page) return entry;
    return {};
}
} // namespace

// The marker is neither owned nor counted and may be null; the three small accessors below turn a
// null marker into a missing presentation, site or recorder.
CZorPresentationActor::CZorPresentationActor(IZorMarkerEdits* marker) : m_marker(marker) {}

CZorPresentationActor::~CZorPresentationActor() = default;

// Offers no interface at all, and clears the caller's pointer so that it holds no stale value
// after the failure.
HRESULT CZorPresentationActor::QueryInterface(REFIID, void** out)
{
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

PresentationModel* CZorPresentationActor::Presentation() const
{
    return m_marker ? m_marker->GetPresentation() : nullptr;
}

void CZorPresentationActor::NotifySite() const
{
    if (m_marker) m_marker->NotifySite();
}

CZorUndoRecorder* CZorPresentationActor::Recorder() const
{
    return m_marker ? m_marker->GetUndoRecorder() : nullptr;
}

// The empty list is a member rather than a local, so the returned reference stays valid after the
// call. The other list getters work the same way.
const Qel::Memory::SharePtrList<CZorSlideMaster>& CZorPresentationActor::GetMasterList()
{
    PresentationModel* presentation = Presentation();
    return presentation ? presentation->GetMasters() : m_noMasters;
}

int CZorPresentationActor::AddMaster(const SharePtr<CZorSlideMaster>& master)
{
    PresentationModel* presentation = Presentation();
    if (!presentation || !master.Get()) return 0;
    // Recording must come before the add: the current count is then the index the master is about
    // to get. With 2 masters listed, 2 is recorded; after the add it would be 3.
    if (CZorUndoRecorder* recorder = Recorder())
        recorder->RecordInsertSlideMaster(master, static_cast<int>(presentation->GetMasters().GetCount()));
    presentation->AddMaster(master);
    // The refresh waits until the master is in the presentation, and runs only for a master that
    // has placeholder sync on.
    if (master->GetPlaceholderSync()) UpdatePlaceholders(*master, kPresentationActorRefreshPage);
    return 1;
}

int CZorPresentationActor::InsertMaster(const SharePtr<CZorSlideMaster>& master, int index)
{
    PresentationModel* presentation = Presentation();
    // A negative index is refused here because the cast below would turn it into a huge unsigned
    // number.
    if (!presentation || !master.Get() || index < 0) return 0;
    if (CZorUndoRecorder* recorder = Recorder()) recorder->RecordInsertSlideMaster(master, index);
    presentation->InsertMaster(master, static_cast<UINT>(index));
    if (master->GetPlaceholderSync()) UpdatePlaceholders(*master, kPresentationActorRefreshPage);
    return 1;
}

SharePtr<CZorSlideMaster> CZorPresentationActor::RemoveMasterAt(int index)
{
    PresentationModel* presentation = Presentation();
    if (!presentation) return {};
    NotifySite();
    // An index outside the list holds no master: nothing is removed.
    if (index < 0 || static_cast<UINT>(index) >= presentation->GetMasters().GetCount()) return {};
    // This share keeps the master alive while the removal is recorded and carried out.
    const SharePtr<CZorSlideMaster> master = presentation->GetMasters().GetAt(static_cast<UINT>(index));
    if (!master.Get()) return {};
    if (CZorUndoRecorder* recorder = Recorder()) recorder->RecordRemoveSlideMaster(master);
    return presentation->RemoveMasterAt(static_cast<UINT>(index));
}

SharePtr<CZorSlideMaster> CZorPresentationActor::RemoveMaster(const SharePtr<CZorSlideMaster>& master)
{
    PresentationModel* presentation = Presentation();
    if (!presentation || !master.Get()) return {};
    NotifySite();
    // A master that is not listed leaves no undo item behind, as the check comes before the
    // recording.
    if (SharePtrListOps::IndexOf(presentation->GetMasters(), master.Get()) < 0) return {};
    if (CZorUndoRecorder* recorder = Recorder()) recorder->RecordRemoveSlideMaster(master);
    return presentation->RemoveMaster(master);
}

int CZorPresentationActor::InsertLayout(const SharePtr<CZorSlideLayout>& layout, int index,
                                        CZorSlideMaster* master)
{
    PresentationModel* presentation = Presentation();
    if (!presentation || !layout.Get() || !master || index < 0) return 0;
    // The layout's placeholders follow the new master's; the master places
    // and renumbers the layout (a layout of another master is refused).
    if (layout->GetMaster() != master) {
        // A placeholder the new master has no counterpart for keeps the look
        // it inherits now rather than losing it with its parent.
        for (CZorPlaceholder* placeholder : layout->OwnPlaceholders())
            if (placeholder->GetParentPlaceholder() && !master->FindPlaceholder(*placeholder))
                placeholder->BakeInheritedLook();
        // The loop above must come first: it reads the look through the parents that belong to the
        // old master.
        CZorSlideLayout::SetMaster(*layout, master);
    }
    // Looked up before the insert, since afterwards the layout would be found in any case. A
    // layout the master already lists is not recorded, as it is not a new one.
    const bool listed = SharePtrListOps::IndexOf(master->GetLayouts(), layout.Get()) >= 0;
    if (CZorUndoRecorder* recorder = Recorder(); recorder && !listed)
        recorder->RecordInsertSlideLayout(
            layout, PresentationActorShareOf(presentation->GetMasters(), master), index);
    // A refusal by the master ends the call here, before placeholders are relinked or refreshed.
    if (!master->InsertLayout(layout, static_cast<UINT>(index))) return 0;
    layout->RelinkPlaceholders();
    if (layout->GetPlaceholderSync()) UpdatePlaceholders(*layout, kPresentationActorRefreshLayout);
    return 1;
}

int CZorPresentationActor::SetSlideVisible(CZorSlidePage* slide, int flag)
{
    PresentationModel* presentation = Presentation();
    if (!presentation || !slide) return 0;
    // The recorder needs a share, which only the presentation's list can supply for a bare
    // pointer. A slide outside the list is still changed, but without an undo item.
    if (CZorUndoRecorder* recorder = Recorder())
        if (const SharePtr<CZorSlidePage> share = PresentationActorShareOf(presentation->GetSlides(), slide);
            share.Get())
            recorder->RecordHideSlide(share, 0, 0);
    slide->EnsureLoaded();
    // Any non-zero flag is stored as 1, so 5 becomes 1 and 0 stays 0.
    slide->ruzu = flag ? 1 : 0;
    return 1;
}

const Qel::Memory::SharePtrList<CZorSlidePage>& CZorPresentationActor::GetSlideList()
{
    PresentationModel* presentation = Presentation();
    return presentation ? presentation->GetSlides() : m_noSlides;
}

void CZorPresentationActor::PrepareTitleSlide(CZorSlidePage& slide)
{
    // Only a setting of 0 leads to a removal. Callers run this before they record the insert, so
    // the recorded slide has already lost these placeholders.
    if (GetRuzuSpecialPlaceholders() != 0) return;
    CZorSlideLayout* layout = slide.GetLayout();
    if (layout && IsFirstLayoutOfMaster(*layout)) RemoveHeaderFooterPlaceholders(slide);
}

void CZorPresentationActor::FinishInsertedSlide(CZorSlidePage& slide)
{
    // A placeholder that is a plain shape without a text gets one of its
    // own, made for the slide, so that it shows its prompt and takes typing.
    for (CZorPlaceholder* placeholder : slide.OwnPlaceholders())
        if (placeholder && ClassifyShape(placeholder) == kShapeKindShape &&
            !ZorMarkerText::TextAt(placeholder, 0) && CreatePageText(*placeholder, slide))
            placeholder->UpdatePromptText();
    // The missing texts are made above first, so that the refresh finds them in place.
    if (slide.GetPlaceholderSync()) UpdatePlaceholders(slide, kPresentationActorRefreshPage);
    PresentationModel* presentation = Presentation();
    if (!presentation) return;
    if (!presentation->GetCommentAuthors() && !slide.GetComments().empty())
        presentation->SetCommentAuthors(std::make_unique<CommentAuthorList>());
    // An author list is made only for a slide that brings comments, but once there is one, every
    // slide finished here is merged against it.
    if (CommentAuthorList* authors = presentation->GetCommentAuthors()) MergeSlideComments(slide, *authors);
}

int CZorPresentationActor::InsertSlide(const SharePtr<CZorSlidePage>& slide, int index)
{
    PresentationModel* presentation = Presentation();
    // A slide already in the presentation is refused, so the same slide cannot be listed twice
    // through this method.
    if (!presentation || !slide.Get() || index < 0 || presentation->ContainsSlide(slide)) return 0;
    PrepareTitleSlide(*slide);
    if (CZorUndoRecorder* recorder = Recorder()) recorder->RecordInsertSlidePage(slide, index);
    presentation->InsertSlide(slide, static_cast<UINT>(index));
    FinishInsertedSlide(*slide);
    // Numbering starts again from the first slide, whatever the index of the new one.
    presentation->RenumberSlidesFrom(0);
    return 1;
}

int CZorPresentationActor::InsertSlides(const std::vector<SharePtr<CZorSlidePage>>& slides, int index)
{
    PresentationModel* presentation = Presentation();
    if (!presentation || index < 0) return 0;
    // Counts the slides really inserted, not the entries visited, so skipped entries leave no gap.
    // For A, null, B at index 3, A goes to 3 and B to 4.
    int position = 0;
    for (const SharePtr<CZorSlidePage>& slide : slides) {
        // The check runs against the growing list, so a slide that occurs twice in the vector goes
        // in once; its second occurrence is skipped.
        if (!slide.Get() || presentation->ContainsSlide(slide)) continue;
        PrepareTitleSlide(*slide);
        if (CZorUndoRecorder* recorder = Recorder()) recorder->RecordInsertSlidePage(slide, index + position);
        presentation->InsertSlide(slide, static_cast<UINT>(index + position));
        FinishInsertedSlide(*slide);
        ++position;
    }
    // One renumbering after the loop covers all the new slides. The answer is 1 even if every
    // entry was skipped.
    presentation->RenumberSlidesFrom(0);
    return 1;
}

SharePtr<CZorSlidePage> CZorPresentationActor::RemoveSlide(const SharePtr<CZorSlidePage>& slide)
{
    PresentationModel* presentation = Presentation();
    if (!presentation || !slide.Get()) return {};
    // The site is notified before the slide is looked up, so a call for an unlisted slide notifies
    // it too, as in the master removals.
    NotifySite();
    if (!presentation->ContainsSlide(slide)) return {};
    if (CZorUndoRecorder* recorder = Recorder()) recorder->RecordRemoveSlidePage(slide);
    // The share goes back to the caller, who can thus keep the slide alive or insert it again.
    SharePtr<CZorSlidePage> removed = presentation->RemoveSlide(slide);
    presentation->RenumberSlidesFrom(0);
    return removed;
}

int CZorPresentationActor::InsertSlidePlain(const SharePtr<CZorSlidePage>& slide, int index)
{
    PresentationModel* presentation = Presentation();
    if (!presentation || !slide.Get() || index < 0) return 0;
    PrepareTitleSlide(*slide);
    // Unlike InsertSlide, a slide that is already listed is accepted: it keeps its place and gets
    // no undo item, but its text layout is still invalidated and the slides are renumbered.
    if (!presentation->ContainsSlide(slide)) {
        if (CZorUndoRecorder* recorder = Recorder()) recorder->RecordInsertSlidePage(slide, index);
        presentation->InsertSlide(slide, static_cast<UINT>(index));
    }
    slide->InvalidateTextLayout(0);
    presentation->RenumberSlidesFrom(0);
    return 1;
}

std::unique_ptr<CZorSlidePage> CZorPresentationActor::CreateSlideFromSlide(CZorSlidePage* source,
                                                                           CZorSlideLayout* layout, int flag)
{
    if (!m_marker || !layout || !source) return nullptr;
    std::unique_ptr<CZorSlidePage> slide = CreateSlideFromLayout(layout, m_marker->GetDocument());
    if (!slide) return nullptr;
    // The content is taken from a temporary clone, which keeps the caller's slide out of the
    // merge; the clone is destroyed when this method returns.
    std::unique_ptr<CZorSlidePage> clone = CZorSlidePage::Clone(*source);
    if (!clone) return nullptr;
    CopySlideContent(slide.get(), clone.get(), flag);
    CZorSlidePage::SetLayout(*slide, layout);
    if (PresentationModel* presentation = Presentation())
        if (IZorTextStyles* style = presentation->GetDefaultTextStyle()) style->ClearLevels();
    return slide;
}

int CZorPresentationActor::CopySlideContent(CZorSlidePage* target, CZorSlidePage* source, int flag)
{
    // A slide cannot be copied onto itself, as the steps below replace parts of the target while
    // still reading the source.
    if (!m_marker || !target || !source || target == source) return 0;
    source->EnsureLoaded();
    target->EnsureLoaded();
    // The target's timeline and transition are replaced, not merged: a source without one leaves
    // the target without one.
    target->SetTimeline(source->GetTimeline() ? source->GetTimeline()->Clone() : nullptr);
    target->SetTransition(source->GetTransition() ? source->GetTransition()->Clone() : nullptr);

    ZorSiteOrigin origin;
    m_marker->GetSiteOrigin(origin);
    // Links the merge to the animations. The cloned timeline still names the source's shapes, so
    // the ids gathered during the merge are needed afterwards to point it at the target's shapes.
    ShapeIdMap idMap;
    MergeSlideContent(target, source, static_cast<float>(origin.x), flag, idMap,
                      GetRuzuSpecialPlaceholders() == 0);
    if (target->GetTimeline())
        if (IZorShapeAnimationActor* animations = m_marker->GetShapeAnimationActor())
            animations->RemapShapeIds(target, idMap);

    // Built apart and then moved over the target's list, so the target's former comments are
    // dropped. Each comment is a clone, and empty entries are left out.
    std::vector<SharePtr<Comment>> comments;
    for (const SharePtr<Comment>& comment : source->GetComments())
        if (comment.Get()) comments.push_back(SharePtr<Comment>::Adopt(comment->Clone()));
    target->GetComments() = std::move(comments);
    target->ruzu = source->ruzu;
    target->ruzuMasterShapes = source->ruzuMasterShapes;
    target->ruzuMasterAnimations = source->ruzuMasterAnimations;
    // Ink is appended, so forms the target already has stay. The clones come in under AssignTree
    // rather than simply keeping the source's ids.
    Qel::Shape::Forms& ink = target->GetInk();
    for (const auto& form : source->GetInk())
        if (form.Get())
            ink.Append(Qel::Shape::IdPolicy::AssignTree, Qel::Shape::Forms::FormPtr::Adopt(form->Clone()));
    // A source without a notes slide leaves the target's own notes as they are.
    if (CZorNotesSlide* notes = source->GetNotesSlide()) target->SetNotesSlide(CZorNotesSlide::Clone(*notes));
    // The source's own tree settings (its background, its name) go along;
    // without them the target's forms take its own background again.
    if (source->GetContent().GetBackground()) {
        target->GetContent().SetName(source->GetContent().GetName());
        target->SetBackground(source->GetContent().CloneBackground());
    } else if (target->GetContent().GetForms().GetCount() > 0) {
        target->UpdateForms();
    }
    // A source without a colour map of its own clears the target's, so both then count as having
    // none.
    if (const Qel::Shape::ColorMap* map = source->GetOwnColorMap())
        target->SetColorMap(*map);
    else
        target->ClearColorMap();
    return 1;
}

const Qel::Memory::SharePtrList<CZorNotesMaster>& CZorPresentationActor::GetNotesMasterList()
{
    PresentationModel* presentation = Presentation();
    return presentation ? presentation->GetNotesMasters() : m_noNotesMasters;
}

const Qel::Memory::SharePtrList<CZorHandoutMaster>& CZorPresentationActor::GetHandoutMasterList()
{
    PresentationModel* presentation = Presentation();
    return presentation ? presentation->GetHandoutMasters() : m_noHandoutMasters;
}

// When the answer is 0, the caller's record has not been written.
int CZorPresentationActor::GetSlideSize(SlideSizeRecord& out)
{
    PresentationModel* presentation = Presentation();
    if (!presentation) return 0;
    presentation->GetSlideSize(out);
    return 1;
}

// The change is recorded first: undo gives the size back and lays the
// pages out again from the new size to the old one, the inverse of the page
// setup that lays them out for the new size.
int CZorPresentationActor::SetSlideSize(const SlideSizeRecord& size)
{
    PresentationModel* presentation = Presentation();
    if (!presentation) return 0;
    if (CZorUndoRecorder* recorder = Recorder())
        recorder->RecordSetupPage(CZorUndoItemSetupPage::kSlideSize, 142, 13098);
    presentation->SetSlideSize(size);
    return 1;
}

int CZorPresentationActor::GetNotesSize(SlideSizeRecord& out)
{
    PresentationModel* presentation = Presentation();
    if (!presentation) return 0;
    presentation->GetNotesSize(out);
    return 1;
}

// Works in the same order as SetSlideSize, recorded under its own kind so that undo can tell the
// two sizes apart.
int CZorPresentationActor::SetNotesSize(const SlideSizeRecord& size)
{
    PresentationModel* presentation = Presentation();
    if (!presentation) return 0;
    if (CZorUndoRecorder* recorder = Recorder())
        recorder->RecordSetupPage(CZorUndoItemSetupPage::kNotesSize, 143, 13099);
    presentation->SetNotesSize(size);
    return 1;
}

int CZorPresentationActor::GetFirstSlideNumber()
{
    PresentationModel* presentation = Presentation();
    // The 0 for a missing presentation looks the same as a first number of 0.
    return presentation ? presentation->firstSlideNum : 0;
}

int CZorPresentationActor::SetFirstSlideNumber(int number)
{
    PresentationModel* presentation = Presentation();
    if (!presentation) return 0;
    if (CZorUndoRecorder* recorder = Recorder())
        recorder->RecordSetupPage(CZorUndoItemSetupPage::kFirstNumber, 144, 13100);
    // Must be set before the renumbering, which would otherwise still count from the old number.
    presentation->firstSlideNum = number;
    presentation->RenumberSlidesFrom(0);
    return 1;
}

// Without a presentation the answer equals the setting 0. CopySlideContent needs only a marker, so
// in that case it passes true to the merge.
int CZorPresentationActor::GetRuzuSpecialPlaceholders()
{
    PresentationModel* presentation = Presentation();
    return presentation ? presentation->ruzuSpecialPlsOnTitleSld : 0;
}

int CZorPresentationActor::SetRuzuSpecialPlaceholders(int flag)
{
    PresentationModel* presentation = Presentation();
    if (!presentation) return 0;
    if (CZorUndoRecorder* recorder = Recorder()) recorder->RecordRuzuOnTitleSlide();
    // Stored as given, not reduced to 0 or 1. Slides already in the presentation are not touched
    // here; the value counts for slides prepared or copied later.
    presentation->ruzuSpecialPlsOnTitleSld = flag;
    return 1;
}

int CZorPresentationActor::GetCommentAuthorId(const CQelStringW& name, const CQelStringW& initials)
{
    PresentationModel* presentation = Presentation();
    if (!presentation) return -1;
    // The author list is made on demand, so asking for an id can change the presentation. No undo
    // item is recorded for it.
    if (!presentation->GetCommentAuthors())
        presentation->SetCommentAuthors(std::make_unique<CommentAuthorList>());
    return AddCommentAuthor(name, initials, *presentation->GetCommentAuthors());
}

CommentAuthor* CZorPresentationActor::FindCommentAuthor(int id)
{
    PresentationModel* presentation = Presentation();
    // The leading :: is needed: inside the class the plain name would find this one-argument
    // method instead of the free function. The author list passed on may be null.
    return presentation ? ::FindCommentAuthor(presentation->GetCommentAuthors(), id) : nullptr;
}

const std::vector<SharePtr<CustomRuzu>>& CZorPresentationActor::GetCustomRuzuList()
{
    PresentationModel* presentation = Presentation();
    return presentation ? presentation->GetCustomShows() : m_noCustomShows;
}

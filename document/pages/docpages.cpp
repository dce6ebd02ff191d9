/*
 * Presents a presentation's slides, notes, masters and handouts as indexed page collections with a
 * current page and a selection. The collections store no pages: each call asks the document's
 * presentation model again, so counts and indexes follow the model. The base class works out
 * current page and selection from the virtual count and page look-up. The container builds the
 * five collections, and facades choose one by view kind. Visitor-based holders then recover the
 * concrete collection for callers that need slides, masters or layouts.
 */
#include "document/pages/docpages.h"

#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "shape/form/form.h"
#include "text/layout/viewmode.h"

#include <algorithm>

using Qel::Memory::SharePtr;

namespace {

PresentationModel* PresentationOf(CZorDocument* document)
{
    return document ? document->GetPresentation() : nullptr;
}

Qel::Shape::SizeF& SlideSizeOf(CZorDocument* document, Qel::Shape::SizeF& out)
{
    // Reset first, so that without a document the caller gets a default size and not what its
    // variable held before.
    out = Qel::Shape::SizeF();
    if (document) document->GetSlideSizeF(out.width, out.height);
    return out;
}

Qel::Shape::SizeF& NotesSizeOf(CZorDocument* document, Qel::Shape::SizeF& out)
{
    out = Qel::Shape::SizeF();
    if (document) document->GetNotesSizeF(out.width, out.height);
    return out;
}

// The page of a list of kinds 1, 4 and 5: null for an empty list, the list's
// range error past the end of a non-empty one.
template <class T>
CZorBaseSlide* ListPageAt(const Qel::Memory::SharePtrList<T>& list, int index)
{
    if (list.GetCount() == 0) return nullptr;
    // A negative index becomes a very large unsigned one and so ends in the same range error. The
    // raw pointer outlives this local handle because the list holds the page as well.
    const SharePtr<T> page = list.GetAt(static_cast<UINT>(index));
    return page.Get();
}

int PageTypeAt(IZorDocPages& pages, int index)
{
    CZorBaseSlide* page = pages.GetPageAt(index);
    return page ? page->GetPageType() : 0;
}

} // namespace

// ---- CZorDocPages ----

CZorDocPages::CZorDocPages(CZorDocument* document)
    : m_document(document), m_current(CurrentIndex::Adopt(std::make_unique<int32_t>(0))),
      m_selection(Selection::Adopt(std::make_unique<std::vector<int32_t>>()))
{}

// Takes over handles made elsewhere: collections built with the same two handles move their
// current index and selection together.
CZorDocPages::CZorDocPages(CZorDocument* document, const CurrentIndex& current, const Selection& selection)
    : m_document(document), m_current(current), m_selection(selection)
{}

CZorDocPages::~CZorDocPages() = default;

int CZorDocPages::IndexOf(CZorBaseSlide* page)
{
    // Needed beyond speed: a slide without notes gives a null page, so a search for null would
    // otherwise return that slide's index.
    if (!page) return -1;
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (GetPageAt(i) == page) return i;
    return -1;
}

std::vector<int32_t> CZorDocPages::GetSelection()
{
    // A copy, so a caller can walk it while changing the selection.
    return *m_selection;
}

bool CZorDocPages::IsSelected(int index) const
{
    return std::find(m_selection->begin(), m_selection->end(), index) != m_selection->end();
}

void CZorDocPages::AddToSelection(int index)
{
    // Keeps indexes unique and in the order they were added. ToggleSelection relies on both: it
    // erases one entry and takes the one before it as the new current page.
    if (!IsSelected(index)) m_selection->push_back(index);
}

void CZorDocPages::Select(int index, BOOL makeCurrent)
{
    AddToSelection(index);
    if (makeCurrent) SetCurrent(index);
}

void CZorDocPages::SelectPage(CZorBaseSlide* page, BOOL makeCurrent)
{
    const int index = IndexOf(page);
    if (index != -1) Select(index, makeCurrent);
}

void CZorDocPages::ClearSelection()
{
    m_selection->clear();
}

int CZorDocPages::GetCurrentIndex()
{
    // The collections are not told when pages go; a current index left past
    // the end moves back to the last page that remains.
    int32_t& current = *m_current;
    const int count = GetCount();
    // With 5 pages left, a current index of 7 becomes 4, and the corrected value is stored for all
    // collections sharing it. With no pages the index is left unchanged, so it may not name a
    // page.
    if (count > 0 && current >= count) current = count - 1;
    return current;
}

CZorBaseSlide* CZorDocPages::GetCurrentPage()
{
    const int current = GetCurrentIndex();
    // The unsigned comparison rejects negative indexes together with those past the end: -1 turns
    // into 4294967295. It also covers an empty collection, where the index is not corrected.
    return static_cast<uint32_t>(current) < static_cast<uint32_t>(GetCount()) ? GetPageAt(current) : nullptr;
}

void CZorDocPages::SetCurrent(int index)
{
    // Fetched before the index is overwritten. The call also pulls a stale index back into range,
    // so the comparison below sees the corrected value.
    CZorBaseSlide* leaving = GetCurrentPage();
    if (leaving && index != *m_current) {
        // The page is loaded before its forms are read; each form of the page being left is then
        // told of a change. Setting the same index again skips this.
        leaving->EnsureLoaded();
        for (const Qel::Shape::Forms::FormPtr& form : leaving->GetContent().GetForms())
            if (form.Get()) form->Changed(0, true);
    }
    *m_current = index;
}

void CZorDocPages::SetSingleSelection(int index)
{
    // The page is changed before the selection is rebuilt, which ends up holding this one index.
    SetCurrent(index);
    ClearSelection();
    AddToSelection(index);
}

void CZorDocPages::ToggleSelection(int index, BOOL allowRemoval)
{
    auto& selection = *m_selection;
    const auto it = std::find(selection.begin(), selection.end(), index);
    const int current = GetCurrentIndex();
    // An index not yet selected is added and becomes current. One already selected, when removal
    // is not allowed, just becomes current, as AddToSelection ignores duplicates.
    if (it == selection.end() || !allowRemoval) {
        AddToSelection(index);
        SetCurrent(index);
        return;
    }
    int next = current;
    if (index == current) {
        const size_t position = static_cast<size_t>(it - selection.begin());
        // With selection 2, 5, 7 and current 5, toggling 5 makes 2 current and leaves 2, 7. The
        // first entry has none before it, so its own index is kept. This must be read before the
        // erase, which shifts the entries.
        next = selection[position == 0 ? 0 : position - 1];
    }
    selection.erase(it);
    SetCurrent(next);
}

void CZorDocPages::SelectRange(int index)
{
    const uint32_t a = static_cast<uint32_t>(GetCurrentIndex()), b = static_cast<uint32_t>(index);
    const uint32_t lo = std::min(a, b), hi = std::max(a, b);
    ClearSelection();
    // Indexes go in ascending whichever end is current: from current 6 to index 3 the selection is
    // 3, 4, 5, 6, and 6 stays current. The 64-bit counter lets the loop end even if hi is the
    // largest 32-bit value, where a 32-bit one would wrap to 0.
    for (uint64_t i = lo; i <= hi; ++i)
        m_selection->push_back(static_cast<int32_t>(i));
}

// ---- the five collections ----

Qel::Shape::SizeF& CZorDocSlidePages::GetPageSize(Qel::Shape::SizeF& out)
{
    return SlideSizeOf(m_document, out);
}

int CZorDocSlidePages::GetCount()
{
    PresentationModel* presentation = PresentationOf(m_document);
    return presentation ? static_cast<int>(presentation->GetSlides().GetCount()) : 0;
}

CZorBaseSlide* CZorDocSlidePages::GetPageAt(int index)
{
    PresentationModel* presentation = PresentationOf(m_document);
    return presentation ? ListPageAt(presentation->GetSlides(), index) : nullptr;
}

Qel::Shape::SizeF& CZorDocNotesSlidePages::GetPageSize(Qel::Shape::SizeF& out)
{
    return NotesSizeOf(m_document, out);
}

int CZorDocNotesSlidePages::GetCount()
{
    PresentationModel* presentation = PresentationOf(m_document);
    // Counts slides, not notes, so that an index means the same slide here as in the slide
    // collection, with which the container shares current index and selection.
    return presentation ? static_cast<int>(presentation->GetSlides().GetCount()) : 0;
}

CZorBaseSlide* CZorDocNotesSlidePages::GetPageAt(int index)
{
    PresentationModel* presentation = PresentationOf(m_document);
    if (!presentation) return nullptr;
    auto* slide = static_cast<CZorSlidePage*>(ListPageAt(presentation->GetSlides(), index));
    // Null for a slide without notes; its index still counts, so callers must expect gaps.
    return slide ? slide->GetNotesSlide() : nullptr;
}

Qel::Shape::SizeF& CZorDocNotesMasterPages::GetPageSize(Qel::Shape::SizeF& out)
{
    return NotesSizeOf(m_document, out);
}

int CZorDocNotesMasterPages::GetCount()
{
    PresentationModel* presentation = PresentationOf(m_document);
    return presentation ? static_cast<int>(presentation->GetNotesMasters().GetCount()) : 0;
}

CZorBaseSlide* CZorDocNotesMasterPages::GetPageAt(int index)
{
    PresentationModel* presentation = PresentationOf(m_document);
    return presentation ? ListPageAt(presentation->GetNotesMasters(), index) : nullptr;
}

Qel::Shape::SizeF& CZorDocHandoutMasterPages::GetPageSize(Qel::Shape::SizeF& out)
{
    return NotesSizeOf(m_document, out);
}

int CZorDocHandoutMasterPages::GetCount()
{
    PresentationModel* presentation = PresentationOf(m_document);
    return presentation ? static_cast<int>(presentation->GetHandoutMasters().GetCount()) : 0;
}

CZorBaseSlide* CZorDocHandoutMasterPages::GetPageAt(int index)
{
    PresentationModel* presentation = PresentationOf(m_document);
    return presentation ? ListPageAt(presentation->GetHandoutMasters(), index) : nullptr;
}

// ---- masters with their layouts in one flat index ----

Qel::Shape::SizeF& CZorDocSlideMasterPages::GetPageSize(Qel::Shape::SizeF& out)
{
    return SlideSizeOf(m_document, out);
}

int CZorDocSlideMasterPages::GetCount()
{
    PresentationModel* presentation = PresentationOf(m_document);
    if (!presentation) return 0;
    int count = 0;
    // Each master takes one index, followed by its layouts. Two masters with 3 and 2 layouts give
    // 4 + 3 = 7 pages: masters at 0 and 4, layouts at 1 to 3 and 5 to 6. Null masters take no
    // index, and MasterAt and LayoutAt must skip them in the same way.
    for (const auto& master : presentation->GetMasters().GetItems())
        if (master.Get()) count += 1 + static_cast<int>(master->GetLayouts().GetCount());
    return count;
}

SharePtr<CZorSlideMaster> CZorDocSlideMasterPages::MasterAt(int index)
{
    PresentationModel* presentation = PresentationOf(m_document);
    if (!presentation || index < 0) return {};
    int start = 0;
    for (const auto& master : presentation->GetMasters().GetItems()) {
        if (!master.Get()) continue;
        if (index == start) return master;
        start += 1 + static_cast<int>(master->GetLayouts().GetCount());
        // The index lies before the next master's start, so it belongs to a layout. With masters
        // at 0 and 4, index 2 stops here after the first master.
        if (index < start) return {};
    }
    return {};
}

SharePtr<CZorSlideLayout> CZorDocSlideMasterPages::LayoutAt(int index)
{
    PresentationModel* presentation = PresentationOf(m_document);
    if (!presentation || index < 0) return {};
    int start = 0;
    for (const auto& master : presentation->GetMasters().GetItems()) {
        if (!master.Get()) continue;
        const int layouts = static_cast<int>(master->GetLayouts().GetCount());
        // For index 6, with 3 and 2 layouts, the first master fails the test and start becomes 4.
        // Then 6 is within 4 + 2, and 6 - 4 - 1 = 1 picks the second layout.
        if (index > start && index <= start + layouts)
            return master->GetLayouts().GetAt(static_cast<UINT>(index - start - 1));
        if (index == start) return {};
        start += layouts + 1;
    }
    return {};
}

CZorBaseSlide* CZorDocSlideMasterPages::GetPageAt(int index)
{
    // At most one of the two look-ups matches an index. Negative indexes and those past the end
    // give null here, unlike the collections built on ListPageAt, which raise the list's range
    // error.
    if (const SharePtr<CZorSlideMaster> master = MasterAt(index); master.Get()) return master.Get();
    return LayoutAt(index).Get();
}

void CZorDocSlideMasterPages::ToggleSelection(int index, BOOL allowRemoval)
{
    CZorBaseSlide* page = GetPageAt(index);
    CZorBaseSlide* current = GetCurrentPage();
    // Keeps a selection from mixing page types: a page whose type differs from the current page's
    // is ignored, as is an index without a page.
    if (!page || !current || page->GetPageType() != current->GetPageType()) return;
    CZorDocPages::ToggleSelection(index, allowRemoval);
}

void CZorDocSlideMasterPages::SelectRange(int index)
{
    CZorBaseSlide* current = GetCurrentPage();
    // The current page's type filters the range, so from one master to the next the layouts
    // between them are left out if they report another type. The current index itself does not
    // move.
    const int type = current ? current->GetPageType() : 0;
    const uint32_t a = static_cast<uint32_t>(GetCurrentIndex()), b = static_cast<uint32_t>(index);
    const uint32_t lo = std::min(a, b), hi = std::max(a, b);
    ClearSelection();
    // Bounds the page look-ups below.
    const uint32_t count = static_cast<uint32_t>(GetCount());
    for (uint64_t i = lo; i <= hi; ++i) {
        // Indexes past the pages hold none, which counts as type 0.
        const int pageType = i < count ? PageTypeAt(*this, static_cast<int>(i)) : 0;
        if (pageType == type) m_selection->push_back(static_cast<int32_t>(i));
    }
}

// ---- the container ----

CZorDocPagesContainer::CZorDocPagesContainer(CZorDocument* document)
{
    Fill(document);
}

CZorDocPagesContainer::~CZorDocPagesContainer() = default;

HRESULT CZorDocPagesContainer::QueryInterface(REFIID, void** out)
{
    // No interface is offered; the out pointer is nulled, as COM expects of a refusal.
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

CZorDocPages* CZorDocPagesContainer::GetNext(int& position) const
{
    // Positions are one-based and 0 means the end. Start with 1: with five collections the calls
    // return entries 0 to 4, the fifth sets the position to 0, and a further call returns null.
    if (position < 1 || position > GetCount()) {
        position = 0;
        return nullptr;
    }
    CZorDocPages* pages = m_pages[static_cast<size_t>(position - 1)].Get();
    position = position < GetCount() ? position + 1 : 0;
    return pages;
}

CZorDocPages* CZorDocPagesContainer::GetPages(int kind) const
{
    for (const auto& pages : m_pages)
        if (pages.Get() && pages->GetKind() == kind) return pages.Get();
    return nullptr;
}

void CZorDocPagesContainer::Fill(CZorDocument* document)
{
    m_pages.clear();
    // One index and one selection go to both the slide and the notes collection, so moving in one
    // moves the other. The three master collections each make their own. Filling again starts with
    // index 0 and an empty selection.
    const auto current = CZorDocPages::CurrentIndex::Adopt(std::make_unique<int32_t>(0));
    const auto selection = CZorDocPages::Selection::Adopt(std::make_unique<std::vector<int32_t>>());
    m_pages.push_back(
        SharePtr<CZorDocPages>::Adopt(std::make_unique<CZorDocSlidePages>(document, current, selection)));
    m_pages.push_back(SharePtr<CZorDocPages>::Adopt(
        std::make_unique<CZorDocNotesSlidePages>(document, current, selection)));
    m_pages.push_back(SharePtr<CZorDocPages>::Adopt(std::make_unique<CZorDocSlideMasterPages>(document)));
    m_pages.push_back(SharePtr<CZorDocPages>::Adopt(std::make_unique<CZorDocNotesMasterPages>(document)));
    m_pages.push_back(SharePtr<CZorDocPages>::Adopt(std::make_unique<CZorDocHandoutMasterPages>(document)));
}

// ---- facades and holders ----

int CZorFacadeDocPages::KindOfView(int viewKind)
{
    // Several views map to one kind and thus to the same collection, including its current page
    // and selection.
    switch (viewKind) {
    case ZorViewSlide:
    case ZorViewSlideList:
    case ZorViewSlideOther:
    case ZorViewSlideOther2:
    case ZorViewOutline:
    case ZorViewSlideListAlt:
        return kZorPagesSlides;
    case ZorViewNotesPage:
        return kZorPagesNotesSlides;
    case ZorViewMaster:
    case ZorViewMasterList:
        return kZorPagesSlideMasters;
    case ZorViewHandoutMaster:
        return kZorPagesHandoutMaster;
    case ZorViewNotesMaster:
        return kZorPagesNotesMaster;
    default:
        return 0;
    }
}

int CZorFacadeDocPages::KindOfViewForCommands(int viewKind)
{
    // A range test on the numeric view kinds, so it depends on their order in the enumeration.
    // Views outside the range give 0, even those for which KindOfView knows a collection.
    return viewKind >= ZorViewSlide && viewKind <= ZorViewSlideOther ? KindOfView(viewKind) : 0;
}

CZorFacadeDocPages::CZorFacadeDocPages(int viewKind, const CZorDocPagesContainer& container)
    : m_pages(container.GetPages(KindOfView(viewKind)))
{}

// The unnamed tag argument serves just to pick this constructor, which uses the narrower mapping
// for commands.
CZorFacadeDocPages::CZorFacadeDocPages(ViewCommands, int viewKind, const CZorDocPagesContainer& container)
    : m_pages(container.GetPages(KindOfViewForCommands(viewKind)))
{}

void CZorDocSlidePagesHolder::VisitSlidePages(CZorDocSlidePages* pages)
{
    m_held = pages;
}

CZorDocSlidePages* CZorDocSlidePagesHolder::GetSlidePages() const
{
    // The cast back is valid because VisitSlidePages stored a pointer of this very type.
    return static_cast<CZorDocSlidePages*>(m_held);
}

void CZorDocSlideMasterPagesHolder::VisitSlideMasterPages(CZorDocSlideMasterPages* pages)
{
    m_held = pages;
}

CZorDocSlideMasterPages* CZorDocSlideMasterPagesHolder::GetMasterPages() const
{
    return static_cast<CZorDocSlideMasterPages*>(m_held);
}

CZorDocSlidePages* AsSlidePages(IZorDocPages* pages)
{
    CZorDocSlidePagesHolder holder;
    // The collection's own Accept chooses the visit function, so no dynamic cast is needed. Null
    // pages skip the visit, and the holder is then asked in its initial state.
    if (pages) pages->Accept(holder);
    return holder.GetSlidePages();
}

CZorDocSlideMasterPages* AsSlideMasterPages(IZorDocPages* pages)
{
    CZorDocSlideMasterPagesHolder holder;
    if (pages) pages->Accept(holder);
    return holder.GetMasterPages();
}

SharePtr<CZorSlidePage> SlideAt(const CZorFacadeDocPages& facade, int index)
{
    CZorDocSlidePages* pages = AsSlidePages(facade.GetWrapped());
    if (!pages || !pages->GetDocument()) return {};
    // Asks the document and not the collection, since a shared handle is wanted and GetPageAt
    // gives a raw pointer.
    return pages->GetDocument()->GetSlideAt(static_cast<UINT>(index));
}

SharePtr<CZorSlideMaster> MasterAt(const CZorFacadeDocPages& facade, int index)
{
    CZorDocSlideMasterPages* pages = AsSlideMasterPages(facade.GetWrapped());
    // A facade that wraps another kind of collection, or none, gives an empty handle.
    return pages ? pages->MasterAt(index) : SharePtr<CZorSlideMaster>();
}

SharePtr<CZorSlideLayout> LayoutAt(const CZorFacadeDocPages& facade, int index)
{
    CZorDocSlideMasterPages* pages = AsSlideMasterPages(facade.GetWrapped());
    return pages ? pages->LayoutAt(index) : SharePtr<CZorSlideLayout>();
}

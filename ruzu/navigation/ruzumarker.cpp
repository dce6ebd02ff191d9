/*
 * Decides which page of a running show is current. Documents own their pages and list the ones to
 * play; the playlist arranges these as sections of entries, with the end page, if there is one,
 * last, and holds a position in the selected section. The marker owns the documents, moves the
 * position and then takes the page found there as current, remembering the one before. A jump to a
 * page outside the playlist leaves the position behind, and the next step returns to it. Playlist
 * entries are bare pointers, valid only while the marker keeps the documents.
 */
#include "ruzu/navigation/ruzumarker.h"

#include "document/pages/animationrecords.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/pages/slidetransition.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "ruzu/navigation/pageinklayer.h"
#include "ruzu/navigation/ruzudocumentbuilder.h"
#include "ruzu/navigation/ruzupage.h"

namespace Stsa {

// ---- CZorRuzuDocument ----------------------------------------------------

CZorRuzuDocument::CZorRuzuDocument(std::vector<std::unique_ptr<CZorRuzuPage>> pages,
                                   std::unique_ptr<CZorRuzuPage> endPage)
    : m_pages(std::move(pages)), m_endPage(std::move(endPage)), m_range(std::make_unique<RuzuSlideRange>())
{}

CZorRuzuDocument::CZorRuzuDocument(const CQelStringW& title, const CQelStringW& path,
                                   std::vector<std::unique_ptr<CZorRuzuPage>> pages,
                                   std::unique_ptr<CZorRuzuPage> endPage,
                                   std::unique_ptr<RuzuSlideRange> range)
    : m_title(title), m_path(path), m_pages(std::move(pages)), m_endPage(std::move(endPage)),
      m_range(std::move(range))
{}

// There is no end page here, so the page itself is the last entry of its section, and FirstShown
// and LastShown, which leave out the last entry, do not report it.
CZorRuzuDocument::CZorRuzuDocument(std::unique_ptr<CZorRuzuPage> page)
    : m_range(std::make_unique<RuzuSlideRange>())
{
    m_pages.push_back(std::move(page));
}

CZorRuzuDocument::~CZorRuzuDocument() = default;

void CZorRuzuDocument::SetThemeRuzuSettings(std::unique_ptr<ThemeRuzuSettings> settings)
{
    if (settings.get() != m_settings.get()) m_settings = std::move(settings);
}

CZorRuzuPage* CZorRuzuDocument::GetPageAt(int index) const
{
    return index >= 0 && size_t(index) < m_pages.size() ? m_pages[size_t(index)].get() : nullptr;
}

int CZorRuzuDocument::IndexOfPage(const CZorRuzuPage* page) const
{
    if (!page) return -1;
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].get() == page) return int(i);
    return -1;
}

std::vector<CZorRuzuPage*> CZorRuzuDocument::GetPagesToShow() const
{
    std::vector<CZorRuzuPage*> pages;
    // A missing range counts as kind 0, which plays every page; a kind not handled below plays
    // none.
    const int kind = m_range ? m_range->kind : 0;
    if (kind == 0) {
        for (const std::unique_ptr<CZorRuzuPage>& page : m_pages)
            if (page) pages.push_back(page.get());
    } else if (kind == 1) {
        // Indices outside the list and absent pages are skipped.
        for (int i = std::max(m_range->first, 0); i <= m_range->last && size_t(i) < m_pages.size(); ++i)
            if (CZorRuzuPage* page = GetPageAt(i)) pages.push_back(page);
    } else if (kind == 2) {
        // Order and repeats are kept: with four pages, the list 2, 0, 2, 9 gives pages 2, 0, 2.
        for (int i : m_range->pages)
            if (CZorRuzuPage* page = GetPageAt(i)) pages.push_back(page);
    }
    return pages;
}

// ---- CZorRuzuPlaylist ----------------------------------------------------

void CZorRuzuPlaylist::Clear()
{
    m_sections.clear();
    m_section = 0;
    m_position = 0;
    // The loop flag goes too, which is why StartDocument sets it after its reset. A show begun by
    // StartRuzuList does not loop until FollowRunOptions says so.
    m_loop = 0;
}

void CZorRuzuPlaylist::AddDocument(CZorRuzuDocument* document)
{
    if (!document) return;
    auto section = std::make_shared<RuzuPlaylistSection>();
    section->title = document->GetTitle();
    section->path = document->GetPath();
    for (CZorRuzuPage* page : document->GetPagesToShow())
        section->entries.push_back({document, page});
    // The end page must be the last entry, because FirstShown and LastShown stop one short of the
    // end to leave it out.
    if (document->GetEndPage()) section->entries.push_back({document, document->GetEndPage()});
    m_sections.push_back(std::move(section));
}

void CZorRuzuPlaylist::AddCombined(const std::vector<CZorRuzuDocument*>& documents)
{
    auto section = std::make_shared<RuzuPlaylistSection>();
    CZorRuzuDocument* last = nullptr;
    for (CZorRuzuDocument* document : documents) {
        if (!document) continue;
        for (CZorRuzuPage* page : document->GetPagesToShow())
            section->entries.push_back({document, page});
        last = document;
    }
    // Only the last document contributes its end page, so no end page interrupts the run: decks of
    // 3 and 2 pages make 6 entries.
    if (last && last->GetEndPage()) section->entries.push_back({last, last->GetEndPage()});
    m_sections.push_back(std::move(section));
}

const RuzuPlaylistSection* CZorRuzuPlaylist::GetSection(int index) const
{
    return index >= 0 && size_t(index) < m_sections.size() ? m_sections[size_t(index)].get() : nullptr;
}

int CZorRuzuPlaylist::GetEntryCount() const
{
    // Counts the selected section alone, end page included.
    const RuzuPlaylistSection* section = GetSection(m_section);
    return section ? int(section->entries.size()) : 0;
}

const RuzuPlaylistEntry* CZorRuzuPlaylist::GetEntry(int index) const
{
    const RuzuPlaylistSection* section = GetSection(m_section);
    if (!section || index < 0 || size_t(index) >= section->entries.size()) return nullptr;
    return &section->entries[size_t(index)];
}

CZorRuzuPage* CZorRuzuPlaylist::GetPageAt(int index) const
{
    const RuzuPlaylistEntry* entry = GetEntry(index);
    return entry ? entry->page : nullptr;
}

bool CZorRuzuPlaylist::EntryShown(const RuzuPlaylistEntry& entry)
{
    // An entry without a page counts as shown, so the scans do not step over it.
    return !entry.page || entry.page->IsShown();
}

int CZorRuzuPlaylist::FirstShown() const
{
    const int n = GetEntryCount();
    // Stopping at n - 2 leaves out the end page: with 5 slides n is 6 and i runs from 0 to 4. The
    // result is -1 when all of them are hidden.
    for (int i = 0; i <= n - 2; ++i)
        if (EntryShown(*GetEntry(i))) return i;
    return -1;
}

int CZorRuzuPlaylist::LastShown() const
{
    // Starts just before the end page: with 6 entries and entry 4 hidden, the result is 3.
    for (int i = GetEntryCount() - 2; i >= 0; --i)
        if (EntryShown(*GetEntry(i))) return i;
    return -1;
}

bool CZorRuzuPlaylist::Next()
{
    const int n = GetEntryCount();
    const int last = LastShown();
    // A looping show wraps from its last shown slide without reaching the end page: with slides 0
    // to 4, Next at 4 goes to 0. The comparison is >= so that hidden slides after the last shown
    // one, and the end page, wrap as well. While a slide is shown, looping also keeps the show
    // inside its section.
    if (m_loop && last != -1 && m_position >= last) {
        const int first = FirstShown();
        if (first == -1) return false;
        m_position = first;
        return true;
    }
    // From the last entry the show moves to the next section, and fails when there is none.
    if (m_position >= n - 1) return m_section < GetSectionCount() - 1 && SelectSection(m_section + 1);
    // Unlike FirstShown and LastShown, this scan includes the end page.
    for (int i = m_position + 1; i < n; ++i)
        if (EntryShown(*GetEntry(i))) {
            m_position = i;
            return true;
        }
    return false;
}

bool CZorRuzuPlaylist::Previous()
{
    // Going back neither wraps nor enters an earlier section. When all slides are hidden
    // FirstShown gives -1 and the scan below fails instead.
    if (FirstShown() >= m_position) return false;
    for (int i = m_position - 1; i >= 0; --i)
        if (const RuzuPlaylistEntry* entry = GetEntry(i); entry && EntryShown(*entry)) {
            m_position = i;
            return true;
        }
    return false;
}

bool CZorRuzuPlaylist::SelectSection(int index)
{
    // Selecting the section that is already selected fails and leaves the position alone.
    if (index < 0 || index >= GetSectionCount() || index == m_section) return false;
    m_section = index;
    const int first = FirstShown();
    // With all slides hidden the section opens on its last entry. An empty section gives -1, for
    // which GetPageAt answers null.
    m_position = first != -1 ? first : GetEntryCount() - 1;
    return true;
}

bool CZorRuzuPlaylist::SetPosition(int position)
{
    // Only the bounds are tested, so hidden entries are accepted; GoNextHidden relies on this.
    if (position < 0 || position > GetEntryCount() - 1) return false;
    m_position = position;
    return true;
}

bool CZorRuzuPlaylist::SetPositionFirst()
{
    const int first = FirstShown();
    return first != -1 && SetPosition(first);
}

bool CZorRuzuPlaylist::SetPositionLast()
{
    // The section's last shown slide (in a list of decks played as one,
    // the last deck's).
    const int last = LastShown();
    return last != -1 && SetPosition(last);
}

bool CZorRuzuPlaylist::FindPage(const CZorRuzuPage* page)
{
    const int n = GetEntryCount();
    // The search runs from the position onwards and then backwards, so a repeated page resolves to
    // its occurrence at or after the position: for a page at 1 and 6, position 3 moves to 6. When
    // the page is not in the selected section the position stays.
    for (int i = std::max(m_position, 0); i < n; ++i)
        if (GetEntry(i)->page == page) return SetPosition(i);
    for (int i = std::min(m_position, n - 1); i >= 0; --i)
        if (GetEntry(i)->page == page) return SetPosition(i);
    return false;
}

void NotifyRuzuTimelinesChanged()
{
    IZorEngine* engine = GetZorEngine();
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    int notice = kRuzuTimelinesChangedNotice;
    if (site) site->RunFrameCommand(&notice);
}

// ---- CZorRuzuMarker ------------------------------------------------------

CZorRuzuMarker::CZorRuzuMarker(IZorMarker* owner) : m_owner(owner) {}

CZorRuzuMarker::~CZorRuzuMarker()
{
    // The body runs before the members are destroyed, so the slides can still be reached through
    // m_documents.
    RestoreSlideTimelines();
}

int CZorRuzuMarker::RestoreSlideTimelines()
{
    int restored = 0;
    for (const std::unique_ptr<CZorRuzuDocument>& document : m_documents)
        for (const std::unique_ptr<CZorRuzuPage>& page : document->GetPages()) {
            CZorSlidePage* slide = page ? page->GetSlidePage() : nullptr;
            // A missing timeline, or one of another type, gives null here and is passed over.
            auto* timeline = slide ? dynamic_cast<AnimationTimeline*>(slide->GetTimeline()) : nullptr;
            if (timeline && timeline->RestoreBackup()) ++restored;
        }
    // One notice covers all restored timelines, and none is sent when nothing was restored.
    if (restored) NotifyRuzuTimelinesChanged();
    return restored;
}

void CZorRuzuMarker::Reset()
{
    // Must come before the documents are cleared, since the slides are found through them.
    RestoreSlideTimelines();
    m_playlist.Clear();
    m_current = m_previous = nullptr;
    m_documents.clear();
    // The theme settings and the timings flag survive a reset; StartDocument sets the flag anew
    // and replaces the settings when the document brings its own.
    m_startKind = 0;
}

void CZorRuzuMarker::StartDocument(std::unique_ptr<CZorRuzuDocument> document, const RuzuRunOptions& options)
{
    // Tested before Reset, so a null document leaves the running show as it was.
    if (!document) return;
    Reset();
    if (const ThemeRuzuSettings* settings = document->GetThemeRuzuSettings()) m_settings = settings->Clone();
    m_documents.push_back(std::move(document));
    m_playlist.AddDocument(m_documents.front().get());
    m_playlist.SetLoop(options.loop);
    m_useTimings = options.useTimings;
    // A start position outside the playlist leaves no current page and a start kind of 0;
    // StartCustomRuzu handles that case itself.
    if (options.startPosition >= 0 && options.startPosition < m_playlist.GetEntryCount()) {
        GoToPosition(options.startPosition);
        // A start on a hidden page moves on at once. The hidden page then becomes the previous
        // one, so GoBack can return to it.
        if (m_current && m_current->IsHidden()) GoNext();
        m_startKind = 1;
    }
}

void CZorRuzuMarker::StartRuzuList(std::vector<std::unique_ptr<CZorRuzuDocument>> documents, int combined)
{
    if (documents.empty()) return;
    Reset();
    // The documents must not be null, because RestoreSlideTimelines and FindPageBySlide
    // dereference them untested.
    m_documents = std::move(documents);
    std::vector<CZorRuzuDocument*> list;
    for (const std::unique_ptr<CZorRuzuDocument>& document : m_documents)
        list.push_back(document.get());
    // Combined decks form one section that GoNext walks straight through; otherwise each deck is a
    // section of its own, with its own end page.
    if (combined)
        m_playlist.AddCombined(list);
    else
        for (CZorRuzuDocument* document : list)
            m_playlist.AddDocument(document);
    // Reset left the position at 0, so taking entry 0 keeps page and position in step.
    MakeCurrent(m_playlist.GetPageAt(0));
    if (m_current && m_current->IsHidden()) GoNext();
    m_startKind = 3;
}

void CZorRuzuMarker::FollowRunOptions(const RuzuRunOptions& options)
{
    // Applies to the show already running, so the start position in the options is ignored.
    m_playlist.SetLoop(options.loop);
    m_useTimings = options.useTimings;
}

void CZorRuzuMarker::StartSinglePage(std::unique_ptr<CZorRuzuPage> page)
{
    if (!page) return;
    Reset();
    m_documents.push_back(std::make_unique<CZorRuzuDocument>(std::move(page)));
    m_playlist.AddDocument(m_documents.front().get());
    MakeCurrent(m_playlist.GetPageAt(0));
    m_startKind = 2;
}

void CZorRuzuMarker::MakeCurrent(CZorRuzuPage* page)
{
    // Only one earlier page is remembered, so GoBack has no longer history to follow.
    m_previous = m_current;
    m_current = page;
}

bool CZorRuzuMarker::InStep() const
{
    // Having no current page counts as out of step, so GoNext then shows the entry at the position
    // without advancing.
    return m_current && m_current == GetPageAtPosition();
}

CZorRuzuPage* CZorRuzuMarker::GetPageAtPosition() const
{
    return m_playlist.GetPageAt(m_playlist.GetPosition());
}

int CZorRuzuMarker::GoFirst()
{
    // The position moves first and the page is read from it; when the move fails both stay
    // unchanged.
    if (!m_playlist.SetPositionFirst()) return 0;
    MakeCurrent(GetPageAtPosition());
    return 1;
}

int CZorRuzuMarker::GoLast()
{
    if (!m_playlist.SetPositionLast()) return 0;
    MakeCurrent(GetPageAtPosition());
    return 1;
}

int CZorRuzuMarker::GoNext()
{
    if (!m_playlist.GetEntryCount()) return 0;
    // A page reached off the playlist's order (a slide number, a link)
    // returns to the entry at the position instead of advancing.
    if (InStep() && !m_playlist.Next()) return 0;
    // Next may have crossed into another section, in which case this reads the page from the new
    // one.
    MakeCurrent(GetPageAtPosition());
    return 1;
}

int CZorRuzuMarker::GoPrevious()
{
    if (!m_playlist.GetEntryCount()) return 0;
    // The same rule as in GoNext: after a jump from position 4 to a page outside the playlist,
    // this shows entry 4 again, not 3.
    if (InStep() && !m_playlist.Previous()) return 0;
    MakeCurrent(GetPageAtPosition());
    return 1;
}

int CZorRuzuMarker::GoNextHidden()
{
    const int position = m_playlist.GetPosition();
    // In step the candidate is the entry after the position, out of step the entry at it. Either
    // way it must be a hidden slide; the end page has no slide and is refused.
    if (InStep()) {
        CZorRuzuPage* next = m_playlist.GetPageAt(position + 1);
        if (!next || !next->GetSlide() || !next->IsHidden()) return 0;
        // SetPosition is used because Next would step over the hidden entry.
        m_playlist.SetPosition(position + 1);
    } else {
        CZorRuzuPage* here = GetPageAtPosition();
        if (!here || !here->GetSlide() || !here->IsHidden()) return 0;
    }
    MakeCurrent(GetPageAtPosition());
    return 1;
}

int CZorRuzuMarker::GoToPosition(int position)
{
    if (!m_playlist.SetPosition(position)) return 0;
    MakeCurrent(GetPageAtPosition());
    return 1;
}

int CZorRuzuMarker::GoToSlide(int index)
{
    // The index counts the pages of the document at the position, not playlist entries, so in
    // combined decks it refers to the deck now playing.
    const RuzuPlaylistEntry* entry = m_playlist.GetEntry(m_playlist.GetPosition());
    CZorRuzuPage* page = entry && entry->document ? entry->document->GetPageAt(index) : nullptr;
    if (!page) return 0;
    // The result is ignored on purpose of the step rule: a page outside the playlist leaves the
    // position where it was, and GoNext later returns there.
    m_playlist.FindPage(page);
    MakeCurrent(page);
    return 1;
}

void CZorRuzuMarker::SetSlideTransition(int index, std::unique_ptr<IZorSlideTransition> transition)
{
    // The page resolves as for GoToSlide; without one the settings go.
    const RuzuPlaylistEntry* entry = m_playlist.GetEntry(m_playlist.GetPosition());
    CZorRuzuPage* page = entry && entry->document ? entry->document->GetPageAt(index) : nullptr;
    if (CZorSlidePage* slide = page ? page->GetSlide() : nullptr) slide->SetTransition(std::move(transition));
}

int CZorRuzuMarker::GoBack()
{
    if (!m_previous) return 0;
    m_playlist.FindPage(m_previous);
    // Swapping lets a second call return to the page the first one left.
    std::swap(m_current, m_previous);
    return 1;
}

int CZorRuzuMarker::SelectSection(int index)
{
    if (!m_playlist.SelectSection(index)) return 0;
    MakeCurrent(GetPageAtPosition());
    return 1;
}

int CZorRuzuMarker::CanGoFirst() const
{
    if (!m_playlist.GetEntryCount()) return 0;
    if (!InStep()) return 1;
    const int first = m_playlist.FirstShown();
    // With entry 0 hidden the first shown entry is 1, so at position 1 the answer is 0.
    return first != -1 && first != m_playlist.GetPosition() ? 1 : 0;
}

int CZorRuzuMarker::CanGoLast() const
{
    if (!m_playlist.GetEntryCount()) return 0;
    if (!InStep()) return 1;
    const int last = m_playlist.LastShown();
    // On the end page the answer is 1, since the last shown slide lies before it.
    return last != -1 && last != m_playlist.GetPosition() ? 1 : 0;
}

int CZorRuzuMarker::CanGoNext() const
{
    if (!m_playlist.GetEntryCount()) return 0;
    if (!InStep()) return 1;
    // The end page counts as a step: with 5 slides, position 4 gives 1 and position 5 gives 0.
    return m_playlist.GetPosition() < m_playlist.GetEntryCount() - 1 ? 1 : 0;
}

int CZorRuzuMarker::CanGoPrevious() const
{
    if (!m_playlist.GetEntryCount()) return 0;
    if (!InStep()) return 1;
    const int first = m_playlist.FirstShown();
    // The same comparison Previous makes before it scans.
    return first != -1 && first < m_playlist.GetPosition() ? 1 : 0;
}

int CZorRuzuMarker::IsNextHidden() const
{
    // Looks at the entry GoNextHidden would choose, without moving.
    const CZorRuzuPage* page =
        InStep() ? m_playlist.GetPageAt(m_playlist.GetPosition() + 1) : GetPageAtPosition();
    return page && page->GetSlidePage() && page->IsHidden() ? 1 : 0;
}

CZorRuzuPage* CZorRuzuMarker::FindPageBySlide(const CZorSlidePage* slide) const
{
    if (!slide) return nullptr;
    // Searches the pages of all documents, including those the playlist leaves out.
    for (const std::unique_ptr<CZorRuzuDocument>& document : m_documents)
        for (const std::unique_ptr<CZorRuzuPage>& page : document->GetPages())
            if (page && page->GetSlide() == slide) return page.get();
    return nullptr;
}

int CZorRuzuMarker::GetSectionTitles(std::vector<CQelStringW>& titles) const
{
    titles.clear();
    // Titles are in section order, so an index into the list can be given to SelectSection.
    for (int i = 0; i < m_playlist.GetSectionCount(); ++i)
        titles.push_back(m_playlist.GetSection(i)->title);
    return int(titles.size());
}

int CZorRuzuMarker::GetSectionPaths(std::vector<CQelStringW>& paths) const
{
    // Runs parallel to GetSectionTitles: the same index means the same section.
    paths.clear();
    for (int i = 0; i < m_playlist.GetSectionCount(); ++i)
        paths.push_back(m_playlist.GetSection(i)->path);
    return int(paths.size());
}

int CZorRuzuMarker::CanAutoAdvance() const
{
    // The end page has no slide and so never advances by time.
    if (!m_useTimings || !m_current || !m_current->GetSlide()) return 0;
    // The cast gives null for a missing transition or one of another type, and both mean no
    // automatic advance.
    const auto* transition = dynamic_cast<const CNextTransitionInfo*>(m_current->GetSlide()->GetTransition());
    return transition && transition->hasAdvanceTime ? 1 : 0;
}

IZorRuzuPage* CZorRuzuMarker::GetCurrentPage()
{
    return m_current;
}

int CZorRuzuMarker::IsInkVisible()
{
    return m_current ? m_current->IsInkVisible() : 0;
}

void CZorRuzuMarker::SetInkVisible(int visible)
{
    // Set on the pages of the whole section, not just the current one, so the choice holds as the
    // show moves on.
    for (int i = 0; i < m_playlist.GetEntryCount(); ++i)
        if (CZorRuzuPage* page = m_playlist.GetPageAt(i)) page->SetInkVisible(visible);
    // The ink the slides keep is shown or hidden with it, in the document
    // too (the frame's slide view shows what the show left).
    const int shown = visible ? 1 : 0;
    // The flag was reduced to 0 or 1 above so that this comparison works for a value such as 5;
    // the owner is called only when its state would change.
    if (m_owner && m_owner->AreInksShown() != shown) m_owner->RuzuInks(shown);
}

namespace {

// The page's ink layer holds strokes drawn in the show, or, with stored,
// ink the slide keeps.
bool PageHoldsInk(CZorRuzuPage* page, bool stored)
{
    // A missing page or ink layer counts as holding no ink.
    CZorRuzuPageInkLayer* ink = page ? page->GetInkLayer() : nullptr;
    return ink && (ink->GetStrokeCount() > 0 || (stored && ink->GetStoredCount() > 0));
}

} // namespace

int CZorRuzuMarker::HasAnnotations(int currentOnly) const
{
    // Ink drawn in the show or kept with the slide (what the ink command
    // shows and hides).
    if (currentOnly) return PageHoldsInk(m_current, true) ? 1 : 0;
    for (int i = 0; i < m_playlist.GetEntryCount(); ++i)
        if (PageHoldsInk(m_playlist.GetPageAt(i), true)) return 1;
    return 0;
}

int CZorRuzuMarker::HasInk(int currentOnly) const
{
    // The same search as HasAnnotations, but ink kept with the slides does not count.
    if (currentOnly) return PageHoldsInk(m_current, false) ? 1 : 0;
    for (int i = 0; i < m_playlist.GetEntryCount(); ++i)
        if (PageHoldsInk(m_playlist.GetPageAt(i), false)) return 1;
    return 0;
}

void CZorRuzuMarker::ClearInk()
{
    if (m_current) m_current->ClearInk();
}

int CZorRuzuMarker::HasStamps() const
{
    return m_current && m_current->CountDrawings(2) ? 1 : 0;
}

void CZorRuzuMarker::ClearStamps()
{
    if (m_current) m_current->RemoveStamps();
}

int CZorRuzuMarker::StartCustomRuzu(int customRuzuId)
{
    PresentationModel* presentation = m_owner ? m_owner->GetPresentation() : nullptr;
    const CustomRuzu* custom =
        presentation ? FindCustomShow(presentation->GetCustomShows(), customRuzuId) : nullptr;
    // Until StartDocument is called the running show is untouched, so this early return leaves it
    // playing.
    if (!custom) return 0;
    const CZorDocument* source = RuzuDocumentOfMarker(m_owner);
    std::unique_ptr<CZorRuzuDocument> document = BuildCustomRuzuDocument(
        presentation->GetSlides(), custom->name, source ? source->GetPath() : CQelStringW(),
        float(presentation->SlideSize().cx), float(presentation->SlideSize().cy), custom);
    if (!document->GetRange()) return 0;
    // The custom show goes with the presentation's theme show settings.
    CZorDocument* owner = RuzuDocumentOfMarker(m_owner);
    GiveThemeRuzuSettings(document.get(), owner ? owner->GetPresentationProperties() : nullptr);
    RuzuRunOptions options;
    // Loop and timings carry over from the running show. They must be read before StartDocument,
    // whose reset clears the loop flag.
    options.loop = m_playlist.GetLoop();
    options.useTimings = m_useTimings;
    StartDocument(std::move(document), options);
    // StartDocument sets no current page when the start position is outside the playlist, so the
    // first entry is tried here; without one the call reports 0.
    if (!m_current) MakeCurrent(m_playlist.GetPageAt(0));
    return m_current ? 1 : 0;
}

} // namespace Stsa

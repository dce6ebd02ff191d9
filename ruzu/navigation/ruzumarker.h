// The show's navigator: the documents of a run, the playlist made from them
// (sections of entries, one entry per page to show) and the cursor that says
// which page is current. It also keeps the run state the show commands
// toggle (pause, automatic advance held, pointer mode). It never draws and
// never touches the animation engine or the documents' timelines.
#pragma once

#include "commands/ruzuhost.h"
#include "foundation/string/qelstring.h"

#include <memory>
#include <vector>

class IZorMarker;
class IZorSlideTransition;
class ThemeRuzuSettings;

namespace Stsa {

class CZorRuzuPage;

// Which pages of a document a run shows.
struct RuzuSlideRange
{
    int kind = 0; // 0 all slides, 1 first to last, 2 the listed pages
    int first = 0;
    int last = 0;
    std::vector<int> pages; // kind 2: indices into the pages, in show order
};

struct RuzuRunOptions
{
    int startPosition = 0; // index into the playlist section
    int loop = 0;
    int useTimings = 1;
};

// A document of a run: its title and path, one page per slide, the end page
// and the range to show.
class CZorRuzuDocument
{
public:
    CZorRuzuDocument(std::vector<std::unique_ptr<CZorRuzuPage>> pages, std::unique_ptr<CZorRuzuPage> endPage);
    CZorRuzuDocument(const CQelStringW& title, const CQelStringW& path,
                     std::vector<std::unique_ptr<CZorRuzuPage>> pages, std::unique_ptr<CZorRuzuPage> endPage,
                     std::unique_ptr<RuzuSlideRange> range);
    // A document around one page, without an end page.
    explicit CZorRuzuDocument(std::unique_ptr<CZorRuzuPage> page);
    ~CZorRuzuDocument();
    CZorRuzuDocument(const CZorRuzuDocument&) = delete;
    CZorRuzuDocument& operator=(const CZorRuzuDocument&) = delete;

    const CQelStringW& GetTitle() const { return m_title; }
    const CQelStringW& GetPath() const { return m_path; }
    const std::vector<std::unique_ptr<CZorRuzuPage>>& GetPages() const { return m_pages; }
    CZorRuzuPage* GetEndPage() const { return m_endPage.get(); }
    const RuzuSlideRange* GetRange() const { return m_range.get(); }
    // The pages the range shows, in show order (hidden slides included).
    std::vector<CZorRuzuPage*> GetPagesToShow() const;
    // The page at the index of the whole page list; null past the end.
    CZorRuzuPage* GetPageAt(int index) const;
    int IndexOfPage(const CZorRuzuPage* page) const;

    const ThemeRuzuSettings* GetThemeRuzuSettings() const { return m_settings.get(); }
    void SetThemeRuzuSettings(std::unique_ptr<ThemeRuzuSettings> settings);

private:
    CQelStringW m_title;
    CQelStringW m_path;
    std::vector<std::unique_ptr<CZorRuzuPage>> m_pages;
    std::unique_ptr<CZorRuzuPage> m_endPage;
    std::unique_ptr<RuzuSlideRange> m_range;
    std::unique_ptr<ThemeRuzuSettings> m_settings;
};

struct RuzuPlaylistEntry
{
    CZorRuzuDocument* document = nullptr;
    CZorRuzuPage* page = nullptr;
};

struct RuzuPlaylistSection
{
    CQelStringW title;
    CQelStringW path;
    std::vector<RuzuPlaylistEntry> entries;
};

// The notice that tells the program's frame that slides' animation
// timelines changed (what lists a slide's animations is drawn again).
constexpr int kRuzuTimelinesChangedNotice = 53258;
void NotifyRuzuTimelinesChanged();

// Sections of entries and the cursor. The last entry of a section made from
// a document is its end page; the first- and last-shown searches never count
// it.
class CZorRuzuPlaylist
{
public:
    void Clear();
    void AddDocument(CZorRuzuDocument* document);
    // One section of every document's pages and the last one's end page.
    void AddCombined(const std::vector<CZorRuzuDocument*>& documents);

    int GetSectionCount() const { return int(m_sections.size()); }
    int GetSectionIndex() const { return m_section; }
    int GetPosition() const { return m_position; }
    void SetLoop(int loop) { m_loop = loop; }
    int GetLoop() const { return m_loop; }
    const RuzuPlaylistSection* GetSection(int index) const;
    // Entries of the current section; 0 without one.
    int GetEntryCount() const;
    // The entry of the current section at the index; null outside it.
    const RuzuPlaylistEntry* GetEntry(int index) const;
    CZorRuzuPage* GetPageAt(int index) const;
    int FirstShown() const;
    int LastShown() const;

    bool Next();
    bool Previous();
    bool SelectSection(int index);
    bool SetPosition(int position);
    bool SetPositionFirst();
    bool SetPositionLast();
    // Moves the cursor to the page: forward from the position first, then
    // backward. False (the cursor unchanged) when the section lacks it.
    bool FindPage(const CZorRuzuPage* page);

private:
    static bool EntryShown(const RuzuPlaylistEntry& entry);

    std::vector<std::shared_ptr<RuzuPlaylistSection>> m_sections;
    int m_section = 0;
    int m_position = 0;
    int m_loop = 0;
};

struct RuzuToolSettings
{
    int values[3] = {255, 10, 0};
};

class CZorRuzuMarker final : public IZorRuzuMarker
{
public:
    explicit CZorRuzuMarker(IZorMarker* owner);
    ~CZorRuzuMarker();
    CZorRuzuMarker(const CZorRuzuMarker&) = delete;
    CZorRuzuMarker& operator=(const CZorRuzuMarker&) = delete;

    IZorMarker* GetOwnerMarker() const { return m_owner; }
    // Each start resets first; a null argument does nothing.
    void StartRuzuList(std::vector<std::unique_ptr<CZorRuzuDocument>> documents, int combined);
    void StartSinglePage(std::unique_ptr<CZorRuzuPage> page);
    void StartDocument(std::unique_ptr<CZorRuzuDocument> document, const RuzuRunOptions& options);
    // Makes a run started from a list follow the show settings of its one
    // document: the loop flag and whether slide timings advance. The start
    // position is not used (the run is already on its first page).
    void FollowRunOptions(const RuzuRunOptions& options);
    // Empties the playlist, drops the documents and the current and previous
    // pages. The documents' own data is never written, so nothing needs to
    // be put back.
    void Reset();
    // Gives every slide of the show back the timeline it had before the
    // show prepared it, and tells the frame when one was given back; the
    // number of slides given back.
    int RestoreSlideTimelines();
    int GetStartKind() const { return m_startKind; }

    // Moves: 1 when the current page changed, 0 when nothing changed.
    int GoFirst();
    int GoLast();
    int GoNext();
    int GoPrevious();
    int GoNextHidden();
    int GoToPosition(int position);
    int GoToSlide(int index);
    // The transition settings go to the slide of the page GoToSlide would
    // show for the index; without such a page they are dropped.
    void SetSlideTransition(int index, std::unique_ptr<IZorSlideTransition> transition);
    int GoBack();
    int SelectSection(int index);
    int CanGoFirst() const;
    int CanGoLast() const;
    int CanGoNext() const;
    int CanGoPrevious() const;
    int IsNextHidden() const;

    CZorRuzuPage* GetRuzuPage() const { return m_current; }
    CZorRuzuPage* GetPreviousPage() const { return m_previous; }
    CZorRuzuPage* GetPageAtPosition() const;
    CZorRuzuPage* GetPageAt(int index) const { return m_playlist.GetPageAt(index); }
    // The pages the first- and last-page jumps reach (null when none is shown).
    CZorRuzuPage* GetFirstShownPage() const { return m_playlist.GetPageAt(m_playlist.FirstShown()); }
    CZorRuzuPage* GetLastShownPage() const { return m_playlist.GetPageAt(m_playlist.LastShown()); }
    CZorRuzuPage* FindPageBySlide(const CZorSlidePage* slide) const;
    int GetPageCount() const { return m_playlist.GetEntryCount(); }
    int GetPosition() const { return m_playlist.GetPosition(); }
    int GetSectionCount() const { return m_playlist.GetSectionCount(); }
    int GetSectionIndex() const { return m_playlist.GetSectionIndex(); }
    int GetSectionTitles(std::vector<CQelStringW>& titles) const;
    // Every section's path, into the emptied list; their number.
    int GetSectionPaths(std::vector<CQelStringW>& paths) const;
    const std::vector<std::unique_ptr<CZorRuzuDocument>>& GetDocuments() const { return m_documents; }
    int GetDocumentCount() override { return int(m_documents.size()); }
    // The owner's presentation's custom show, with the show's loop and
    // timings.
    int StartCustomRuzu(int customRuzuId) override;

    int UsesTimings() const { return m_useTimings; }
    int CanAutoAdvance() const;
    void HoldAutoAdvance() { m_held = 1; }
    int IsAutoAdvanceHeld() const { return m_held; }
    void ReleaseAutoAdvance() { m_held = 0; }
    void Pause() { m_paused = 1; }
    void Resume() { m_paused = 0; }
    void SetPointerMode(int mode) { m_pointerMode = mode; }
    int GetPointerMode() const { return m_pointerMode; }
    std::shared_ptr<RuzuToolSettings> GetToolSettings() const { return m_tools; }
    int HasAnnotations(int currentOnly) const;
    int HasInk(int currentOnly) const;
    void ClearInk();
    int HasStamps() const;
    void ClearStamps();
    const ThemeRuzuSettings* GetThemeSettings() const { return m_settings.get(); }

    // IZorRuzuMarker (what the commands read and do).
    int GetCurrentPageIndex() override { return GetPosition(); }
    int GetCurrentDocumentIndex() override { return GetSectionIndex(); }
    int CanGoToNextPage() override { return CanGoNext(); }
    int CanGoToPreviousPage() override { return CanGoPrevious(); }
    int CanGoToFirstPage() override { return CanGoFirst(); }
    int CanGoToLastPage() override { return CanGoLast(); }
    int CanGoToFollowingPage() override { return IsNextHidden(); }
    IZorRuzuPage* GetCurrentPage() override;
    int GetMode() override { return m_startKind; }
    int HasInkOrStamps(int scope) override { return HasAnnotations(scope); }
    int HasInkOnPage(int scope) override { return HasInk(scope); }
    int HasStampsOnPage() override { return HasStamps(); }
    int IsInkVisible() override;
    int GetArrowMode() override { return m_pointerMode; }
    ZorRuzuRunSettings* GetRuzuSettings() override { return &m_runSettings; }
    int CanAdvanceAutomatically() override { return CanAutoAdvance(); }
    int IsAutoAdvanceEnabled() override { return m_held ? 0 : 1; }
    int IsPaused() override { return m_paused; }
    int GoToNextPage() override { return GoNext(); }
    int GoToPreviousPage() override { return GoPrevious(); }
    int GoToFirstPage() override { return GoFirst(); }
    int GoToLastPage() override { return GoLast(); }
    int GoToFollowingPage() override { return GoNextHidden(); }
    int GoToPageAt(int position) override { return GoToPosition(position); }
    int GetPageTotal() override { return GetPageCount(); }
    void SetPaused(int paused) override { m_paused = paused ? 1 : 0; }
    int GoToPage(int index) override { return GoToPosition(index); }
    int GoToDocument(int index) override { return SelectSection(index); }
    int GoToDocumentPage(int index) override { return GoToSlide(index); }
    int GoToLastViewedPage() override { return GoBack(); }
    void EnableAutoAdvance() override { ReleaseAutoAdvance(); }
    void DisableAutoAdvance() override { HoldAutoAdvance(); }
    void SetArrowMode(int mode) override { SetPointerMode(mode); }
    void SetInkVisible(int visible) override;
    void EraseInk() override { ClearInk(); }
    void EraseStamps() override { ClearStamps(); }

private:
    bool InStep() const;
    void MakeCurrent(CZorRuzuPage* page);

    IZorMarker* m_owner;
    std::vector<std::unique_ptr<CZorRuzuDocument>> m_documents;
    CZorRuzuPlaylist m_playlist;
    CZorRuzuPage* m_current = nullptr;
    CZorRuzuPage* m_previous = nullptr;
    std::shared_ptr<RuzuToolSettings> m_tools = std::make_shared<RuzuToolSettings>();
    int m_useTimings = 1;
    int m_held = 0;
    int m_paused = 0;
    int m_pointerMode = 0;
    ZorRuzuRunSettings m_runSettings;
    std::unique_ptr<ThemeRuzuSettings> m_settings;
    int m_startKind = 0;
};

} // namespace Stsa

/*
 * Keeps the presentation's page lists and the bindings that go with membership. Adding a master
 * sets its back-reference before it is listed, while removing one clears that link. Loaded slides
 * get their text styles when they enter the list, and their numbers follow from list position plus
 * the first slide number. Custom shows hold plain slide pointers, so each path that takes a slide
 * out of the list also purges them. The rest covers slide size presets and the records behind the
 * presentation properties, which are handed over as unique pointers and then held through shared
 * handles.
 */
#include "document/pages/presentation.h"

#include "document/model/textservices.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "foundation/file/filenames.h"
#include "platform/win/module.h"
#include "shape/render/surface.h"
#include "shape/style/color.h"

#include <algorithm>
#include <stdexcept>

using Qel::Memory::SharePtr;

namespace {

// The presets in the order of the slide size types. The hagaki card is the
// Japanese postcard, 100 x 148 mm.
constexpr SlideSizeExtent kSlideSizePresets[kSlideSizeTypeCount] = {
    {9144000, 6858000},  {9144000, 6858000},  {9906000, 6858000}, {10287000, 6858000},
    {9144000, 6858000},  {7315200, 914400},   {9144000, 6858000}, {12179300, 9134475},
    {12801600, 9601200}, {10826750, 8120063}, {7169150, 5376863}, {10826750, 8120063},
    {7169150, 5376863},  {3600000, 5328000},  {9144000, 5143500}, {9144000, 5715000},
};

// Placeholder flags of a master's binding and refresh.
constexpr uint32_t kBindFlags = kPhChangeRebindStyles;
// The two sets differ only in bit 0x01: 0x22 goes to a notes or handout master just added, 0x23 to
// the refresh of masters already listed.
constexpr uint32_t kNewMasterFlags = 0x22;
constexpr uint32_t kMasterRefreshFlags = 0x23;

// Copies the values into a record of its own, so setting a size never writes into a record that
// someone else still shares.
SharePtr<SlideSizeRecord> NewSize(const SlideSizeRecord& size)
{
    return SharePtr<SlideSizeRecord>::Adopt(std::make_unique<SlideSizeRecord>(size));
}

} // namespace

SlideSizeExtent SlideSizePreset(int32_t type, bool portrait)
{
    // The range check guards the table index; callers see an unknown type as a zero size. Portrait
    // merely swaps the row: the banner's 7315200 x 914400 becomes 914400 x 7315200.
    if (type < 0 || type >= kSlideSizeTypeCount) return {};
    const SlideSizeExtent row = kSlideSizePresets[type];
    return portrait ? SlideSizeExtent{row.cy, row.cx} : row;
}

int32_t SlideSizeTypeOf(const SlideSizeExtent& size)
{
    // Several types share one extent, so the lowest wins: 9144000 x 6858000, or the same turned
    // round, gives 0 although rows 1, 4 and 6 match as well. A type read from a file can therefore
    // not be recovered from its size alone.
    for (int32_t type = 0; type < kSlideSizeTypeCount; ++type) {
        const SlideSizeExtent& row = kSlideSizePresets[type];
        if ((row.cx == size.cx && row.cy == size.cy) || (row.cx == size.cy && row.cy == size.cx)) return type;
    }
    return kSlideSizeCustom;
}

namespace SharePtrListOps {

// RemoveAt and SetAt call this before they touch the list, so a bad index leaves the list
// unchanged. The text names the failed operation.
void ThrowRange(const char* what)
{
    throw std::out_of_range(what);
}

} // namespace SharePtrListOps

// ---- PresentationModel ----

PresentationModel::PresentationModel()
{
    // A new presentation starts with landscape 9144000 x 6858000 slides and portrait 6858000 x
    // 9144000 notes. The size records and the three holders below are created at once; the default
    // text style stays empty until it is set.
    const SlideSizeExtent slide = SlideSizePreset(kSlideSizeScreen4x3, false);
    const SlideSizeExtent notes = SlideSizePreset(kSlideSizeScreen4x3, true);
    m_slideSize = NewSize(SlideSizeRecord{slide.cx, slide.cy, 0});
    m_notesSize = NewSize(SlideSizeRecord{notes.cx, notes.cy, 0});
    m_kinsoku = SharePtr<KinsokuHolder>::Adopt(std::make_unique<KinsokuHolder>());
    m_commentAuthors = SharePtr<CommentAuthorList>::Adopt(std::make_unique<CommentAuthorList>());
    m_thumbnails = SharePtr<ThumbnailStore>::Adopt(std::make_unique<ThumbnailStore>());
}

PresentationModel::~PresentationModel()
{
    for (const SharePtr<CZorSlidePage>& slide : m_slides.GetItems()) {
        if (!slide.Get()) continue;
        if (CZorNotesSlide* notes = slide->GetNotesSlide()) notes->SetPendingLoader(0, nullptr);
        // The qualified name calls the base class version directly, even if the slide class
        // overrides it; the notes slide was dealt with separately just above.
        slide->CZorBaseSlide::SetPendingLoader(0, nullptr);
    }
    // Pages still held elsewhere (undo steps, the clipboard) no longer refer
    // to this presentation.
    for (const SharePtr<CZorSlideMaster>& master : m_masters.GetItems())
        if (master.Get() && master->GetPresentation() == this) master->AttachToPresentation(nullptr);
    for (const SharePtr<CZorNotesMaster>& master : m_notesMasters.GetItems())
        if (master.Get() && master->GetPresentation() == this) master->SetPresentation(nullptr);
    for (const SharePtr<CZorHandoutMaster>& master : m_handoutMasters.GetItems())
        if (master.Get() && master->GetPresentation() == this) master->SetPresentation(nullptr);
    m_thumbnails.Release();
    m_commentAuthors.Release();
    m_defaultTextStyle.Release();
    m_kinsoku.Release();
    m_customShows.clear();
    m_slides.GetItems().clear();
    m_handoutMasters.GetItems().clear();
    m_notesMasters.GetItems().clear();
    m_masters.GetItems().clear();
    m_notesSize.Release();
    m_slideSize.Release();
}

void PresentationModel::SetSlideSize(const SlideSizeRecord& size)
{
    m_slideSize = NewSize(size);
}

void PresentationModel::SetNotesSize(const SlideSizeRecord& size)
{
    m_notesSize = NewSize(size);
}

void PresentationModel::SetDefaultTextStyle(std::unique_ptr<IZorTextStyles> style)
{
    AdoptUnlessHeld(m_defaultTextStyle, std::move(style));
}

void PresentationModel::SetCommentAuthors(std::unique_ptr<CommentAuthorList> authors)
{
    AdoptUnlessHeld(m_commentAuthors, std::move(authors));
}

// ---- Slide masters ----

bool PresentationModel::ContainsMaster(const SharePtr<CZorSlideMaster>& master) const
{
    return SharePtrListOps::IndexOf(m_masters, master.Get()) >= 0;
}

void PresentationModel::AddMaster(const SharePtr<CZorSlideMaster>& master)
{
    InsertMaster(master, m_masters.GetCount());
}

// An index past the end appends: index 5 in a list of two makes the master the third. A null or
// already listed master changes nothing in the list, but pending layouts are loaded all the same.
void PresentationModel::InsertMaster(const SharePtr<CZorSlideMaster>& master, UINT index)
{
    if (master.Get() && !ContainsMaster(master)) {
        master->AttachToPresentation(this);
        SharePtrListOps::InsertAt(m_masters, index, master);
    }
    LoadPendingLayouts();
}

SharePtr<CZorSlideMaster> PresentationModel::RemoveMaster(const SharePtr<CZorSlideMaster>& master)
{
    const int index = SharePtrListOps::IndexOf(m_masters, master.Get());
    // A master that is not listed is handed back as it came, with its presentation link untouched.
    if (index < 0) {
        LoadPendingLayouts();
        return master;
    }
    return RemoveMasterAt(static_cast<UINT>(index));
}

SharePtr<CZorSlideMaster> PresentationModel::RemoveMasterAt(UINT index)
{
    SharePtr<CZorSlideMaster> removed = SharePtrListOps::RemoveAt(m_masters, index);
    // The link is cleared only if it still points here, so a master meanwhile attached to another
    // presentation keeps that binding.
    if (removed.Get() && removed->GetPresentation() == this) removed->AttachToPresentation(nullptr);
    LoadPendingLayouts();
    return removed;
}

CZorSlideMaster* PresentationModel::FirstMaster() const
{
    return m_masters.GetCount() ? m_masters.GetItems().front().Get() : nullptr;
}

void PresentationModel::LoadPendingLayouts()
{
    for (const SharePtr<CZorSlideMaster>& master : m_masters.GetItems())
        if (master.Get()) master->LoadPendingLayouts();
}

// ---- Slides ----

bool PresentationModel::ContainsSlide(const SharePtr<CZorSlidePage>& slide) const
{
    return SharePtrListOps::IndexOf(m_slides, slide.Get()) >= 0;
}

int PresentationModel::IndexOfSlide(const CZorSlidePage* slide) const
{
    return SharePtrListOps::IndexOf(m_slides, slide);
}

void PresentationModel::ApplySlideTextStyles(CZorSlidePage& slide)
{
    slide.AttachTextSites(GetDefaultTextStyle(), slide.GetTextStyle(kTextStyleOther));
}

void PresentationModel::AddSlide(const SharePtr<CZorSlidePage>& slide)
{
    if (!slide.Get() || ContainsSlide(slide)) return;
    m_slides.GetItems().push_back(slide);
    // A pending slide is only listed: it gets neither text styles nor a number here, and nothing
    // is loaded. A loaded one is numbered by its place, so the fourth slide gets 4 when the first
    // number is 1.
    if (slide->IsPending()) return;
    ApplySlideTextStyles(*slide);
    const int index = IndexOfSlide(slide.Get());
    if (index >= 0) RenumberSlidesFrom(static_cast<UINT>(index));
}

void PresentationModel::InsertSlide(const SharePtr<CZorSlidePage>& slide, UINT index)
{
    // Runs before the checks, so pending slides are read even when the new slide is then refused.
    LoadPendingSlides();
    if (!slide.Get() || ContainsSlide(slide)) return;
    SharePtrListOps::InsertAt(m_slides, index, slide);
    if (!slide->IsPending()) ApplySlideTextStyles(*slide);
    // The index is clamped to match where InsertAt really put the slide: index 9 in a list of two
    // appends at 2, and min(9, 2) renumbers from there. The slides behind an insertion in the
    // middle move up by one number.
    RenumberSlidesFrom(std::min<UINT>(index, m_slides.GetCount() - 1));
}

void PresentationModel::ReplaceSlideAt(const SharePtr<CZorSlidePage>& slide, UINT index)
{
    LoadPendingSlides();
    if (!slide.Get() || ContainsSlide(slide)) return;
    // Checked here as well as in SetAt because the old slide is fetched first.
    if (index >= m_slides.GetCount()) SharePtrListOps::ThrowRange("SetAt");
    // This handle keeps the replaced slide alive until the custom shows have dropped their plain
    // pointers to it.
    SharePtr<CZorSlidePage> old = m_slides.GetAt(index);
    SharePtrListOps::SetAt(m_slides, index, slide);
    if (old.Get() && old.Get() != slide.Get()) EraseFromCustomShows(old.Get());
    ApplySlideTextStyles(*slide);
}

void PresentationModel::EraseFromCustomShows(const CZorSlidePage* slide)
{
    // Takes out every occurrence, so a slide that a show presents twice loses both entries. The
    // cast only matches the element type; the slide itself is not changed.
    for (const SharePtr<CustomRuzu>& show : m_customShows)
        if (show.Get()) std::erase(show->slides, const_cast<CZorSlidePage*>(slide));
}

SharePtr<CZorSlidePage> PresentationModel::RemoveSlide(const SharePtr<CZorSlidePage>& slide)
{
    LoadPendingSlides();
    const int index = IndexOfSlide(slide.Get());
    // For a slide that is not listed, the custom shows stay as they are and the same handle is
    // returned.
    if (index < 0) return slide;
    EraseFromCustomShows(slide.Get());
    return SharePtrListOps::RemoveAt(m_slides, static_cast<UINT>(index));
}

SharePtr<CZorSlidePage> PresentationModel::RemoveSlideAt(UINT index)
{
    LoadPendingSlides();
    SharePtr<CZorSlidePage> removed = SharePtrListOps::RemoveAt(m_slides, index);
    // Custom shows refer to slides without holding them: no entry may outlive
    // the slide's place in the list.
    EraseFromCustomShows(removed.Get());
    return removed;
}

void PresentationModel::RenumberSlidesFrom(UINT index)
{
    auto& slides = m_slides.GetItems();
    // A null entry still uses up a number, and an index past the end does nothing. With a first
    // number of 0, the third slide gets 2.
    for (size_t i = index; i < slides.size(); ++i)
        if (slides[i].Get()) CZorSlidePage::SetSlideNumber(*slides[i], static_cast<int>(i) + firstSlideNum);
}

void PresentationModel::LoadPendingSlides()
{
    for (const SharePtr<CZorSlidePage>& slide : m_slides.GetItems()) {
        if (!slide.Get()) continue;
        CZorBaseSlide::FinishLoading(*slide);
        // The notes slide is asked for after its slide has finished loading, so notes that the
        // loading attached are read too.
        if (CZorNotesSlide* notes = slide->GetNotesSlide()) CZorBaseSlide::FinishLoading(*notes);
    }
}

// ---- Notes and handout masters ----

namespace {

// Binds a notes or handout master and lists it once.
template <class Master>
void AddDesignPage(PresentationModel& presentation, Qel::Memory::SharePtrList<Master>& list,
                   const SharePtr<Master>& master)
{
    if (!master.Get() || SharePtrListOps::IndexOf(list, master.Get()) >= 0) return;
    // The presentation is set first, then the text styles and the placeholder binding, and only
    // then is the master listed. The refresh comes last and is skipped while the master's
    // placeholder sync is off.
    master->SetPresentation(&presentation);
    master->AttachTextSites(presentation.GetDefaultTextStyle(), nullptr);
    uint32_t flags = kBindFlags;
    master->PropagatePlaceholderChange(flags, nullptr);
    list.GetItems().push_back(master);
    if (master->GetPlaceholderSync()) UpdatePlaceholders(*master, kNewMasterFlags);
}

} // namespace

void PresentationModel::AddNotesMaster(const SharePtr<CZorNotesMaster>& master)
{
    AddDesignPage(*this, m_notesMasters, master);
}

void PresentationModel::AddHandoutMaster(const SharePtr<CZorHandoutMaster>& master)
{
    AddDesignPage(*this, m_handoutMasters, master);
}

void PresentationModel::UpdateMasterPlaceholders()
{
    for (const SharePtr<CZorSlideMaster>& master : m_masters.GetItems())
        if (master.Get() && master->GetPlaceholderSync()) UpdatePlaceholders(*master, kMasterRefreshFlags);
    for (const SharePtr<CZorNotesMaster>& master : m_notesMasters.GetItems())
        if (master.Get() && master->GetPlaceholderSync()) UpdatePlaceholders(*master, kMasterRefreshFlags);
    for (const SharePtr<CZorHandoutMaster>& master : m_handoutMasters.GetItems())
        if (master.Get() && master->GetPlaceholderSync()) UpdatePlaceholders(*master, kMasterRefreshFlags);
}

// ---- Presentation properties ----

RuzuSettings::RuzuSettings() = default;
RuzuSettings::~RuzuSettings() = default;

// Copies field by field, so a new field must be added here too. As the three records are shared, a
// change made inside one through a getter shows in the original as well.
std::unique_ptr<RuzuSettings> RuzuSettings::Clone() const
{
    auto copy = std::make_unique<RuzuSettings>();
    copy->loop = loop;
    copy->ruzuNarration = ruzuNarration;
    copy->ruzuAnimation = ruzuAnimation;
    copy->useTimings = useTimings;
    copy->m_type = m_type;
    copy->m_selection = m_selection;
    copy->m_penColor = m_penColor;
    return copy;
}

void RuzuSettings::SetRuzuType(std::unique_ptr<RuzuTypeSettings> settings)
{
    AdoptUnlessHeld(m_type, std::move(settings));
}

void RuzuSettings::SetSlideSelection(std::unique_ptr<RuzuSlideSelection> selection)
{
    AdoptUnlessHeld(m_selection, std::move(selection));
}

void RuzuSettings::SetPenColor(std::unique_ptr<Qel::Shape::Color> color)
{
    AdoptUnlessHeld(m_penColor, std::move(color));
}

ThemeRuzuSettings::ThemeRuzuSettings() = default;
ThemeRuzuSettings::~ThemeRuzuSettings() = default;

std::unique_ptr<ThemeRuzuSettings> ThemeRuzuSettings::Clone() const
{
    // Uses the copy constructor, so added fields are carried over without a change here.
    return std::make_unique<ThemeRuzuSettings>(*this);
}

SharePtr<Qel::Shape::Render::Image> ThemeRuzuSettings::GetSkinImage() const
{
    return m_skinImage;
}

void ThemeRuzuSettings::SetSkinImage(const SharePtr<Qel::Shape::Render::Image>& image)
{
    m_skinImage.Assign(image);
}

RecentColorList::RecentColorList() = default;
// Defined where the colour class is complete: the header only declares it, and destroying the
// vector of unique pointers needs the full type.
RecentColorList::~RecentColorList() = default;

PresentationProperties::PresentationProperties() = default;

PresentationProperties::~PresentationProperties()
{
    m_themeRuzu.Release();
    m_recentColors.Release();
    m_ruzu.Release();
    m_print.Release();
}

void PresentationProperties::SetPrintSettings(std::unique_ptr<PrintSettings> settings)
{
    AdoptUnlessHeld(m_print, std::move(settings));
}

void PresentationProperties::SetRuzuSettings(std::unique_ptr<RuzuSettings> settings)
{
    AdoptUnlessHeld(m_ruzu, std::move(settings));
}

void PresentationProperties::SetRecentColors(std::unique_ptr<RecentColorList> colors)
{
    AdoptUnlessHeld(m_recentColors, std::move(colors));
}

void PresentationProperties::SetThemeRuzu(std::unique_ptr<ThemeRuzuSettings> settings)
{
    AdoptUnlessHeld(m_themeRuzu, std::move(settings));
}

bool SharedColorEquals(const SharePtr<Qel::Shape::Color>& handle, const Qel::Shape::Color* color)
{
    if (!color) return handle.IsEmpty();
    const Qel::Shape::Color* held = handle.Get();
    // An empty handle fails the first test, so it never equals a given colour. The same object
    // passes without a comparison of values.
    return held && (held == color || *held == *color);
}

CustomRuzu* FindCustomShow(const std::vector<Qel::Memory::SharePtr<CustomRuzu>>& shows, int id)
{
    // Negative ids stop here: -1 marks a show without a number, and as an unsigned position it
    // would be huge.
    if (id < 0) return nullptr;
    bool numbered = false;
    for (const Qel::Memory::SharePtr<CustomRuzu>& show : shows) {
        if (!show.Get() || show->id < 0) continue;
        numbered = true;
        if (show->id == id) return show.Get();
    }
    // A single numbered show switches off the look-up by position. With shows numbered 3 and 7, id
    // 1 finds nothing; with two unnumbered shows it finds the second.
    if (numbered || size_t(id) >= shows.size()) return nullptr;
    return shows[size_t(id)].Get();
}

HMODULE ExtRuzuModuleHandle()
{
    CQelStringW path;
    GetExtRuzuDllPath(path);
    // Only looks the module up and adds no reference, so the caller must not free the handle, and
    // it holds only while the library stays loaded.
    return GetModuleHandleW(path.GetString());
}

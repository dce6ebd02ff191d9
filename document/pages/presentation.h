// PresentationModel: the presentation-wide state a presentation part carries
// (slide and notes sizes, the presentation attributes, the ordered lists of
// slide masters, notes masters, handout masters and slides, custom shows,
// kinsoku settings, the default text style, comment authors and the page
// thumbnails), and PresentationProperties, the print, show, recent-colour and
// theme-show settings of the presentation-properties part.
//
// The list operations keep three things true: a page is listed at most once;
// a listed page is bound to the presentation (back-reference, text styles,
// placeholder refresh); and before the slide list changes shape every slide
// whose part is still waiting to be read is read first.
#pragma once

#include "document/model/shareutil.h"
#include "document/pages/baseslide.h"
#include "document/shapes/comment.h"
#include "foundation/memory/shareptr.h"
#include "foundation/memory/shareptrlist.h"
#include "foundation/string/qelstring.h"
#include "platform/base/qelassert.h"
#include "platform/base/wintypes.h"
#include "text/layout/linebreakrule.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace Qel::Shape {
class Color;
namespace Render {
class Image;
}
} // namespace Qel::Shape

class CZorSlideMaster;
class CZorNotesMaster;
class CZorHandoutMaster;
class CZorSlidePage;

// {cx, cy} in EMU and the slide size type (a row of the preset table).
struct SlideSizeRecord
{
    int32_t cx = 0;
    int32_t cy = 0;
    int32_t type = 0;

    bool operator==(const SlideSizeRecord&) const = default;
};

struct SlideSizeExtent
{
    int32_t cx = 0;
    int32_t cy = 0;

    bool operator==(const SlideSizeExtent&) const = default;
};

// The slide size types in the order of the file format's size type list.
enum SlideSizeType : int32_t
{
    kSlideSizeScreen4x3 = 0,
    kSlideSizeLetter = 1,
    kSlideSizeA4 = 2,
    kSlideSize35mm = 3,
    kSlideSizeOverhead = 4,
    kSlideSizeBanner = 5,
    kSlideSizeCustom = 6,
    kSlideSizeLedger = 7,
    kSlideSizeA3 = 8,
    kSlideSizeB4Iso = 9,
    kSlideSizeB5Iso = 10,
    kSlideSizeB4Jis = 11,
    kSlideSizeB5Jis = 12,
    kSlideSizeHagakiCard = 13,
    kSlideSizeScreen16x9 = 14,
    kSlideSizeScreen16x10 = 15,
    kSlideSizeTypeCount = 16,
};

// The preset row of a type (0 to 15; any other type gives {0, 0}), the two
// values exchanged when portrait is set.
SlideSizeExtent SlideSizePreset(int32_t type, bool portrait);
// The first type whose preset equals the size either way round; custom (6)
// when none does.
int32_t SlideSizeTypeOf(const SlideSizeExtent& size);

// The presentation's line-breaking character rules (p:kinsoku) are the text
// engine's line-break rule record: its own-sets flag says that the element
// was read, and its two strings are the characters that may not start and
// may not end a line.
using KinsokuSettings = LineBreakRuleRecord;

// The owning holder the presentation shares its kinsoku settings through,
// with the language the settings were given for ("ko-KR" when empty).
struct KinsokuHolder
{
    KinsokuSettings settings;
    CQelStringW language;
};

// A custom show: a name and the slides it presents, in show order. Entries
// refer to slides of this presentation by identity and hold no reference.
struct CustomRuzu
{
    CQelStringW name;
    std::vector<CZorSlidePage*> slides;
    // The number the file knows the show by (hyperlinks and the show
    // settings name shows by it); -1 for a show the file did not number.
    int32_t id = -1;
    // What the file gave the show beside its slides (its extensions),
    // written back as read.
    Qel::Shape::KeptMarkupPtr kept;
};

// The show a hyperlink or the show settings name by number: the show of that
// number, or, in a list whose shows carry no number of their own, the show
// at that position; null when there is none.
CustomRuzu* FindCustomShow(const std::vector<Qel::Memory::SharePtr<CustomRuzu>>& shows, int id);

// The comment authors of a presentation, in the order of addition.
struct CommentAuthorList
{
    CommentAuthorList() { authors.reserve(20); }
    std::vector<Qel::Memory::SharePtr<CommentAuthor>> authors;
};

class PresentationModel
{
public:
    PresentationModel();
    PresentationModel(const PresentationModel&) = delete;
    PresentationModel& operator=(const PresentationModel&) = delete;
    // Drops the part loaders of the slides and their notes first, then the
    // rest in reverse order of the fields.
    ~PresentationModel();

    void GetSlideSize(SlideSizeRecord& out) const { out = *m_slideSize; }
    void GetNotesSize(SlideSizeRecord& out) const { out = *m_notesSize; }
    const SlideSizeRecord& SlideSize() const { return *m_slideSize; }
    // Replace the shared record (a copy taken earlier keeps its values).
    void SetSlideSize(const SlideSizeRecord& size);
    void SetNotesSize(const SlideSizeRecord& size);
    const Qel::Memory::SharePtr<SlideSizeRecord>& GetSlideSizeRef() const { return m_slideSize; }

    // Presentation attributes (flags stored as 0 or 1).
    int32_t autoCompressPictures = 1;
    int32_t saveSubsetFonts = 0;
    int32_t embedTrueTypeFonts = 0;
    int32_t firstSlideNum = 1;
    int32_t ruzuSpecialPlsOnTitleSld = 1;
    int32_t removePersonalInfoOnSave = 0;
    int32_t rtl = 0;
    int32_t serverZoom = 50000;
    int32_t compatMode = 0;
    int32_t strictFirstAndLastChars = 1;
    // Legacy (VML) drawings made by the save under way; numbers their shape id
    // blocks (each save starts again from 0).
    int32_t legacyDrawingCounter = 0;
    // The next id of an ink shape the save under way writes.
    static constexpr int32_t kFirstLegacyInkShapeId = 1026;
    int32_t legacyInkShapeId = kFirstLegacyInkShapeId;
    // What the presentation element gave that the model does not hold
    // (embedded fonts, custom data, smart tags, extensions such as slide
    // sections and guides), written back with it.
    Qel::Shape::KeptMarkupPtr kept;

    // The default text style; null when none. Kept unless it is the held one.
    IZorTextStyles* GetDefaultTextStyle() const { return m_defaultTextStyle.Get(); }
    void SetDefaultTextStyle(std::unique_ptr<IZorTextStyles> style);
    CommentAuthorList* GetCommentAuthors() const { return m_commentAuthors.Get(); }
    void SetCommentAuthors(std::unique_ptr<CommentAuthorList> authors);
    const Qel::Memory::SharePtr<KinsokuHolder>& GetKinsokuHolder() const { return m_kinsoku; }
    KinsokuSettings* GetKinsoku() const { return m_kinsoku.IsEmpty() ? nullptr : &m_kinsoku->settings; }
    void SetKinsokuSettings(const Qel::Memory::SharePtr<KinsokuHolder>& holder) { m_kinsoku.Assign(holder); }
    ThumbnailStore* GetThumbnailStore() const { return m_thumbnails.Get(); }
    std::vector<Qel::Memory::SharePtr<CustomRuzu>>& GetCustomShows() { return m_customShows; }

    // Slide masters.
    Qel::Memory::SharePtrList<CZorSlideMaster>& GetMasters() { return m_masters; }
    bool ContainsMaster(const Qel::Memory::SharePtr<CZorSlideMaster>& master) const;
    void AddMaster(const Qel::Memory::SharePtr<CZorSlideMaster>& master);
    void InsertMaster(const Qel::Memory::SharePtr<CZorSlideMaster>& master, UINT index);
    // The removed master no longer refers to this presentation.
    Qel::Memory::SharePtr<CZorSlideMaster> RemoveMaster(const Qel::Memory::SharePtr<CZorSlideMaster>& master);
    // std::out_of_range "Remove" past the end.
    Qel::Memory::SharePtr<CZorSlideMaster> RemoveMasterAt(UINT index);
    CZorSlideMaster* FirstMaster() const;
    void LoadPendingLayouts();

    // Slides.
    Qel::Memory::SharePtrList<CZorSlidePage>& GetSlides() { return m_slides; }
    const Qel::Memory::SharePtrList<CZorSlidePage>& GetSlides() const { return m_slides; }
    bool ContainsSlide(const Qel::Memory::SharePtr<CZorSlidePage>& slide) const;
    void AddSlide(const Qel::Memory::SharePtr<CZorSlidePage>& slide);
    void InsertSlide(const Qel::Memory::SharePtr<CZorSlidePage>& slide, UINT index);
    // std::out_of_range "SetAt" past the end.
    void ReplaceSlideAt(const Qel::Memory::SharePtr<CZorSlidePage>& slide, UINT index);
    // Both removals also take the slide out of every custom show; neither
    // renumbers (the caller calls RenumberSlidesFrom).
    Qel::Memory::SharePtr<CZorSlidePage> RemoveSlide(const Qel::Memory::SharePtr<CZorSlidePage>& slide);
    // std::out_of_range "Remove" past the end.
    Qel::Memory::SharePtr<CZorSlidePage> RemoveSlideAt(UINT index);
    void RenumberSlidesFrom(UINT index);
    void LoadPendingSlides();
    // The index of the slide in the list; -1 when it is not listed.
    int IndexOfSlide(const CZorSlidePage* slide) const;

    // Notes and handout masters.
    Qel::Memory::SharePtrList<CZorNotesMaster>& GetNotesMasters() { return m_notesMasters; }
    Qel::Memory::SharePtrList<CZorHandoutMaster>& GetHandoutMasters() { return m_handoutMasters; }
    void AddNotesMaster(const Qel::Memory::SharePtr<CZorNotesMaster>& master);
    void AddHandoutMaster(const Qel::Memory::SharePtr<CZorHandoutMaster>& master);

    // Every master whose placeholder sync is on refreshes its placeholders.
    void UpdateMasterPlaceholders();

private:
    // Text styles of kinds 0 and 3 for a loaded slide.
    void ApplySlideTextStyles(CZorSlidePage& slide);
    void EraseFromCustomShows(const CZorSlidePage* slide);

    Qel::Memory::SharePtr<SlideSizeRecord> m_slideSize;
    Qel::Memory::SharePtr<SlideSizeRecord> m_notesSize;
    Qel::Memory::SharePtrList<CZorSlideMaster> m_masters;
    Qel::Memory::SharePtrList<CZorNotesMaster> m_notesMasters;
    Qel::Memory::SharePtrList<CZorHandoutMaster> m_handoutMasters;
    Qel::Memory::SharePtrList<CZorSlidePage> m_slides;
    std::vector<Qel::Memory::SharePtr<CustomRuzu>> m_customShows;
    Qel::Memory::SharePtr<KinsokuHolder> m_kinsoku;
    Qel::Memory::SharePtr<IZorTextStyles> m_defaultTextStyle;
    Qel::Memory::SharePtr<CommentAuthorList> m_commentAuthors;
    Qel::Memory::SharePtr<ThumbnailStore> m_thumbnails;
};

// The list operations the presentation uses on top of GetAt.
namespace SharePtrListOps {

// The item is not listed yet (the presentation's insertions check it: a page
// is listed at most once).
template <class T>
void InsertAt(Qel::Memory::SharePtrList<T>& list, UINT index, const Qel::Memory::SharePtr<T>& item)
{
    auto& items = list.GetItems();
    QEL_ASSERT(std::none_of(items.begin(), items.end(), [&](const Qel::Memory::SharePtr<T>& listed) {
        return listed.Get() == item.Get();
    }));
    if (index < items.size())
        items.insert(items.begin() + index, item);
    else
        items.push_back(item);
}

[[noreturn]] void ThrowRange(const char* what);

template <class T>
Qel::Memory::SharePtr<T> RemoveAt(Qel::Memory::SharePtrList<T>& list, UINT index)
{
    auto& items = list.GetItems();
    if (index >= items.size()) ThrowRange("Remove");
    Qel::Memory::SharePtr<T> removed = std::move(items[index]);
    items.erase(items.begin() + index);
    return removed;
}

template <class T>
void SetAt(Qel::Memory::SharePtrList<T>& list, UINT index, const Qel::Memory::SharePtr<T>& item)
{
    auto& items = list.GetItems();
    if (index >= items.size()) ThrowRange("SetAt");
    items[index].Assign(item);
}

// The position of the object in the list; -1 when it is not listed.
template <class T>
int IndexOf(const Qel::Memory::SharePtrList<T>& list, const T* object)
{
    const auto& items = list.GetItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Get() == object) return static_cast<int>(i);
    return -1;
}

} // namespace SharePtrListOps

// The print settings of the presentation properties.
struct PrintSettings
{
    int32_t prnWhat = 0;
    int32_t clrMode = 2;
    int32_t hiddenSlides = 0;
    int32_t scaleToFitPaper = 0;
    int32_t frameSlides = 0;
};

struct RuzuTypeSettings
{
    int32_t type = 0;          // 0 speaker, 1 browsed by an individual, 2 kiosk
    int32_t ruzuScrollbar = 1; // with type 1
    int32_t restart = 300000;  // with type 2: idle milliseconds before a restart
};

struct RuzuSlideSelection
{
    int32_t kind = 0; // 0 all slides, 1 a range, 2 a custom show
    int32_t first = 0;
    int32_t last = 0;
    int32_t customRuzuId = 0;
};

// The slide-show settings.
class RuzuSettings
{
public:
    RuzuSettings();
    ~RuzuSettings();
    // The flags copied, the three handles shared.
    [[nodiscard]] std::unique_ptr<RuzuSettings> Clone() const;

    void SetRuzuType(std::unique_ptr<RuzuTypeSettings> settings);
    void SetSlideSelection(std::unique_ptr<RuzuSlideSelection> selection);
    void SetPenColor(std::unique_ptr<Qel::Shape::Color> color);
    RuzuTypeSettings* GetRuzuType() const { return m_type.Get(); }
    RuzuSlideSelection* GetSlideSelection() const { return m_selection.Get(); }
    Qel::Shape::Color* GetPenColor() const { return m_penColor.Get(); }

    int32_t loop = 0;
    int32_t ruzuNarration = 0;
    int32_t ruzuAnimation = 1;
    int32_t useTimings = 1;

private:
    Qel::Memory::SharePtr<RuzuTypeSettings> m_type;
    Qel::Memory::SharePtr<RuzuSlideSelection> m_selection;
    Qel::Memory::SharePtr<Qel::Shape::Color> m_penColor;
};

// The theme-show settings (the program's extension of the presentation
// properties). The type values are kept as read; the show player reads them.
class ThemeRuzuSettings
{
public:
    ThemeRuzuSettings();
    ~ThemeRuzuSettings();
    // Every field copied; the sound name and the skin image shared.
    [[nodiscard]] std::unique_ptr<ThemeRuzuSettings> Clone() const;

    CQelStringW GetSoundName() const { return m_soundName; }
    void SetSoundName(const CQelStringW& name) { m_soundName = name; }
    Qel::Memory::SharePtr<Qel::Shape::Render::Image> GetSkinImage() const;
    void SetSkinImage(const Qel::Memory::SharePtr<Qel::Shape::Render::Image>& image);

    int32_t themeRuzuType = 1;
    int32_t themeSkinType = 1;
    int32_t themeTransitionType = 1;
    int32_t useThemeTransition = 1;
    int32_t byMouseClick = 1;
    int32_t delayed = 0;
    int32_t delayedMsec = 0;
    int32_t attrType = 1;
    int32_t dur = 2000;
    int32_t useSnd = 0;
    int32_t useSndIndex = 0;
    int32_t sndIndex = 0;
    int32_t repeatSnd = 0;

private:
    CQelStringW m_soundName;
    Qel::Memory::SharePtr<Qel::Shape::Render::Image> m_skinImage;
};

// The recently used colours, in element order.
struct RecentColorList
{
    RecentColorList();
    ~RecentColorList();
    std::vector<std::unique_ptr<Qel::Shape::Color>> colors;
};

class PresentationProperties
{
public:
    PresentationProperties();
    ~PresentationProperties();

    // Each takes the record unless it is the one already held.
    void SetPrintSettings(std::unique_ptr<PrintSettings> settings);
    void SetRuzuSettings(std::unique_ptr<RuzuSettings> settings);
    void SetRecentColors(std::unique_ptr<RecentColorList> colors);
    void SetThemeRuzu(std::unique_ptr<ThemeRuzuSettings> settings);

    PrintSettings* GetPrintSettings() const { return m_print.Get(); }
    RuzuSettings* GetRuzuSettings() const { return m_ruzu.Get(); }
    RecentColorList* GetRecentColors() const { return m_recentColors.Get(); }
    ThemeRuzuSettings* GetThemeRuzu() const { return m_themeRuzu.Get(); }

    // What the file gave the properties beside the settings above (web
    // publishing settings, extensions of other programs), written back as
    // read.
    Qel::Shape::KeptMarkupPtr kept;

private:
    Qel::Memory::SharePtr<PrintSettings> m_print;
    Qel::Memory::SharePtr<RuzuSettings> m_ruzu;
    Qel::Memory::SharePtr<RecentColorList> m_recentColors;
    Qel::Memory::SharePtr<ThemeRuzuSettings> m_themeRuzu;
};

// The extended-transition library when the process has it loaded (at the
// path the transition engine uses); null otherwise.
HMODULE ExtRuzuModuleHandle();

// Colour handle helpers of the records above and of the text styles.
// True when the handle is empty and the colour null, or the handle holds
// that colour or an equal one.
bool SharedColorEquals(const Qel::Memory::SharePtr<Qel::Shape::Color>& handle,
                       const Qel::Shape::Color* color);

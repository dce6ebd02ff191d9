// CZorBaseSlide: what every page of a presentation has (slide pages, layouts,
// slide masters, notes slides, notes masters, handout masters): its content
// (background, forms, name), colour map, header/footer switches, thumbnail
// index, placeholder-sync flag, the loader of a part not read yet and the
// legacy drawing layout, and the virtual operations through which the rest of
// the system reads a page without knowing its kind. Most getters answer with
// the page's own value and otherwise ask the page above it, so that the chain
// slide page, layout, slide master (notes slide, notes master) yields the
// effective value.
//
// CZorActiveSlide adds an owned animation timeline and transition settings.
#pragma once

#include "document/pages/slidebackground.h"
#include "document/shapes/placeholderpage.h"
#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "shape/core/keptmarkup.h"
#include "shape/form/forms.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Qel::Shape {
class Color;
class ColorMap;
class Theme;
class ThemeOverride;
namespace Render {
class Image;
class ImageSource;
} // namespace Render
} // namespace Qel::Shape

class CZOR_UserExtensionLst;
class CZorBaseSlide;
class CZorPlaceholder;
class IZorTextStyles;
struct KinsokuHolder;

// A presentation's page thumbnails; the keys are the pages' thumbnail
// indexes, 0 to count - 1 without gaps.
using ThumbnailStore = std::map<int32_t, Qel::Memory::SharePtr<Qel::Shape::Render::Image>>;

// What the package import leaves behind: in a page whose part it has not
// read yet, the loader that reads it (installed with the page's pending
// flag), and in the document, a handler that keeps the package reachable.
// The package layer supplies the loaders.
class CZorSerializeHandler
{
public:
    virtual ~CZorSerializeHandler() = default;
    // Reads the pending part into the page now; false when it could not be
    // read. A handler that reads nothing answers true.
    virtual bool LoadNow() { return true; }
    // Whether the part, read once, can be read again into the emptied page
    // and give the same page: the handler still holds the part and its
    // package, and the first read left the part's bytes as the file has them.
    virtual bool CanLoadAgain() const { return false; }
};

// An active slide's animation sequence and its next-transition settings. The
// animation engine supplies the concrete records; the page owns at most one
// of each and copies them with itself.
class IZorSlideTimeline
{
public:
    virtual ~IZorSlideTimeline() = default;
    [[nodiscard]] virtual std::unique_ptr<IZorSlideTimeline> Clone() const = 0;
};

class IZorSlideTransition
{
public:
    virtual ~IZorSlideTransition() = default;
    [[nodiscard]] virtual std::unique_ptr<IZorSlideTransition> Clone() const = 0;
};

// Markup of a page's file element that the program reads no model from (the
// animation timing tree of a slide opened from a file): the file format
// keeps it as read and writes it back while the page has nothing of its own
// in its place. Opaque to the document; the page copies it with itself.
class IZorKeptMarkup
{
public:
    virtual ~IZorKeptMarkup() = default;
    [[nodiscard]] virtual std::unique_ptr<IZorKeptMarkup> Clone() const = 0;
};

// The shape-layout record of a page's legacy (VML) drawing, made and read by
// the VML import and export; the page shares it.
class LegacyDrawingLayout
{
public:
    virtual ~LegacyDrawingLayout() = default;
};

// The header/footer switches of a page, each 0 hidden or 1 shown.
struct HeaderFooterSettings
{
    int32_t date = 0;
    int32_t footer = 0;
    int32_t header = 0;
    int32_t slideNumber = 0;

    bool operator==(const HeaderFooterSettings&) const = default;
    // A heap copy of the record (null stays null).
    [[nodiscard]] static std::unique_ptr<HeaderFooterSettings> Clone(const HeaderFooterSettings* settings)
    {
        return settings ? std::make_unique<HeaderFooterSettings>(*settings) : nullptr;
    }
};

// A new box holding the parent (null allowed).
ParentLinkRef NewParentLink(CZorBaseSlide* parent);

// Results of EnsureLoaded.
enum PageLoadResult : int
{
    kPageLoadFailed = -1, // the part could not be read; the page keeps no content of it
    kPageLoadNothing = 0, // not pending, or no loader
    kPageLoadRead = 1,
};

// The head of every page: its own background, its top-level forms in drawing
// order (back to front) and its name.
class SlideContent
{
public:
    SlideContent();
    // The background and every form copied.
    SlideContent(const SlideContent& other);
    SlideContent& operator=(const SlideContent&) = delete;
    ~SlideContent();

    [[nodiscard]] std::unique_ptr<SlideBackground> CloneBackground() const;
    void SetBackground(std::unique_ptr<SlideBackground> background) { m_background = std::move(background); }
    void ClearBackground() { m_background.reset(); }
    SlideBackground* GetBackground() const { return m_background.get(); }
    // The own background exists and has a fill record.
    bool HasFill() const { return m_background && m_background->HasFill(); }

    Qel::Shape::Forms& GetForms() { return m_forms; }
    const Qel::Shape::Forms& GetForms() const { return m_forms; }
    void RemoveForm(const Qel::Shape::Forms::FormPtr& form);
    void RemoveFormAt(int index);

    const CQelStringW& GetName() const { return m_name; }
    void SetName(const CQelStringW& name) { m_name = name; }

    // Backgrounds (none, or equal), forms and names equal.
    bool Equals(const SlideContent& other) const;
    // Every inherited form that is no placeholder, in the inherited order,
    // then every own form.
    [[nodiscard]] std::unique_ptr<Qel::Shape::Forms> MergeDrawForms(const Qel::Shape::Forms& inherited) const;

private:
    friend class CZorBaseSlide;
    std::unique_ptr<SlideBackground> m_background;
    Qel::Shape::Forms m_forms{true};
    CQelStringW m_name;
};

// Holds back the text relayouts pages are asked for while it lives (an undo
// or redo step of many edits on one page asks once per edit): when the
// outermost hold ends, each page asked lays its own texts out once for each
// reason it got, in the order asked. Pages that forward the request to
// dependent pages (a master to its layouts, a layout to its slides) still
// forward at once; the dependents are held back the same way. A page
// destroyed before the hold ends is dropped from it.
class TextLayoutHold
{
public:
    TextLayoutHold();
    ~TextLayoutHold();
    TextLayoutHold(const TextLayoutHold&) = delete;
    TextLayoutHold& operator=(const TextLayoutHold&) = delete;

    // Lays the page's texts out now even while a hold lives, for an edit
    // that goes on to use the fresh layout.
    static void RelayoutNow(CZorBaseSlide& page, int reason);

private:
    friend class CZorBaseSlide;
    using HeldPages = std::vector<std::pair<CZorBaseSlide*, std::vector<int>>>;
    // Keeps the page's relayout for the end of the outermost hold; false
    // when no hold lives.
    static bool Hold(CZorBaseSlide* page, int reason);
    static void Forget(const CZorBaseSlide* page);

    HeldPages m_pages;
    static thread_local TextLayoutHold* t_outermost;
    static thread_local HeldPages* t_flushing;
};

class CZorBaseSlide : public IZorPlaceholderPage
{
public:
    // Takes over the background and the colour map (either may be null).
    CZorBaseSlide(std::unique_ptr<SlideBackground> background,
                  std::unique_ptr<Qel::Shape::ColorMap> colorMap);
    // Content, colour map and header/footer copied; thumbnail index -1; sync
    // flag and shape counter copied; no loader, no legacy drawing layout.
    CZorBaseSlide(const CZorBaseSlide& other);
    CZorBaseSlide& operator=(const CZorBaseSlide&) = delete;
    virtual ~CZorBaseSlide();

    // The effective background, an owned copy (null when none).
    [[nodiscard]] virtual std::unique_ptr<SlideBackground> GetBackground();
    // The effective colour map (borrowed).
    virtual const Qel::Shape::ColorMap* GetColorMap() = 0;
    virtual CZorBaseSlide* GetParent() { return nullptr; }
    virtual ParentLinkRef GetParentLink() { return ParentLinkRef(); }
    CZorBaseSlide* GetSlide() override { return this; }
    int GetPageType() override = 0;

    virtual bool HasHeaderFooter() { return m_headerFooter != nullptr; }
    [[nodiscard]] virtual std::unique_ptr<HeaderFooterSettings> GetHeaderFooter();
    // Takes the record (null allowed) as the page's own.
    void SetHeaderFooter(std::unique_ptr<HeaderFooterSettings> settings)
    {
        m_headerFooter = std::move(settings);
    }
    virtual int32_t GetRuzuDate();
    void SetRuzuDate(int32_t on);
    virtual int32_t GetRuzuFooter();
    void SetRuzuFooter(int32_t on);
    virtual int32_t GetRuzuHeader();
    void SetRuzuHeader(int32_t on);
    virtual int32_t GetRuzuSlideNumber();
    void SetRuzuSlideNumber(int32_t on);
    // Gives the page an own record: a copy of the effective one, else all off.
    void EnsureHeaderFooter();

    // Drops the background and all forms.
    virtual void ClearContent();
    virtual CQelStringW GetName() { return m_content.GetName(); }
    virtual void SetName(const CQelStringW& name) { m_content.SetName(name); }

    // Stores the picture in the thumbnail store under the page's index
    // (taking the next free index the first time).
    virtual void SetThumbnail(const Qel::Memory::SharePtr<Qel::Shape::Render::Image>& picture);
    // The forms to draw: the parent's inherited non-placeholder forms first
    // (when the page shows master shapes), then the page's own.
    [[nodiscard]] virtual std::unique_ptr<Qel::Shape::Forms> GetDrawForms();
    virtual bool ShowsMasterShapes() { return false; }
    // The own placeholder that answers a placeholder key: the first of the
    // key's type, a title for a centred-title key, or a body for a body-like
    // key, whichever comes first.
    CZorPlaceholder* FindPlaceholder(const CZorPlaceholder& key) override;
    int HasPlaceholder(const CZorPlaceholder& key, const CZorPlaceholder* except) override;
    // The effective theme holder (an empty handle when there is none).
    virtual const Qel::Memory::SharePtr<Qel::Shape::Theme>& GetTheme() = 0;
    // The GUID of the page's master.
    GUID GetMasterId() override = 0;
    IZorTextStyles* GetTextStyle(int kind) override = 0;
    virtual ThumbnailStore* GetThumbnailStore() = 0;
    // The presentation's kinsoku holder (empty when none).
    virtual Qel::Memory::SharePtr<KinsokuHolder> GetKinsoku() = 0;
    // The picture a slide-image placeholder shows (document units, colour
    // mode 0 colour, 1 greyscale, 2 black and white); empty by default.
    Qel::Memory::SharePtr<Qel::Shape::Render::Image> RenderSlideImage(float width, float height,
                                                                      int colorMode) override;
    // The prompt of pages/pageplaceholders.h for this page's kind.
    int GetPromptOf(int placeholderType, CQelStringW& out) override;
    // Passes the change on through the pages' placeholder propagation
    // (NotifyPlaceholderChanged, pages/pageplaceholders.h).
    void PlaceholderChanged(uint32_t flags, CZorPlaceholder* placeholder) override;
    // Binds the text of the forms to the default and other text styles and
    // gives every form the presentation's kinsoku rules.
    virtual void AttachTextSites(IZorTextStyles* defaultStyle, IZorTextStyles* otherStyle);
    // Lays the texts of the page's forms out again (held back while a
    // TextLayoutHold lives); masters and layouts pass it on to their pages.
    virtual void InvalidateTextLayout(int reason);
    // Lets the page's own forms (group members and table cells too) go of
    // what they cached while they were drawn: their texts' layouts and body
    // settings, their laid-out paths and cached layers. A printed page is
    // not drawn again soon; the next draw makes them again.
    void ReleaseDrawingCaches();
    void ResetPlaceholderFontScale();
    virtual void RelinkPlaceholders();
    // Passes a placeholder change on to the dependent pages; nothing here.
    virtual void PropagatePlaceholderChange(uint32_t& flags, CZorPlaceholder* placeholder);
    // The own placeholders that inherit from the parent placeholder.
    virtual std::vector<CZorPlaceholder*> FindDependentPlaceholders(const CZorPlaceholder& parent);
    virtual int IsPending() { return 0; }
    virtual int EnsureLoaded() { return kPageLoadNothing; }
    // The page's notification that what it shows changed (the argument says
    // how); nothing here. A layout passes it on to its slides, a notes master
    // to its notes pages (PropagatePageNotification).
    virtual void PageNotification(int /*argument*/) {}

    // Whether the page's part failed to load: the page then holds nothing of
    // it and must not be saved from its content (the loader keeps the part).
    bool HasLoadFailed() const { return m_loadFailed; }
    CZorSerializeHandler* GetPartLoader() const { return m_loader.get(); }
    // Installs (or, with null, removes) the page's loader and pending flag.
    void SetPendingLoader(int32_t pending, std::unique_ptr<CZorSerializeHandler> loader);
    // Deletes the part loader, unless the part failed to load.
    void DropPartLoader();
    // Reads a pending part now, then drops the loader.
    static void FinishLoading(CZorBaseSlide& slide);
    // Lets go of everything the page's part gave the page (its forms, its
    // background, what it keeps for a save, its timing and transition) and
    // makes the page pending again: its next use reads the part again. Only
    // a loaded slide or notes slide whose loader can read its part again is
    // let go; false (the page kept as it is) for any other. Whatever the
    // page holds that its part does not give (comments, the theme override,
    // the notes slide of a slide) stays. The caller answers for nothing
    // else holding the page's forms and for the page being unchanged since
    // it was read.
    bool ReleaseToPending();
    // Whether the page was let go and the read that followed failed: the
    // page then shows nothing of what it showed before.
    bool HasReloadFailed() const { return m_released && m_loadFailed; }

    SlideContent& GetContent() { return m_content; }
    const SlideContent& GetContent() const { return m_content; }
    [[nodiscard]] std::unique_ptr<SlideBackground> CloneBackground() const
    {
        return m_content.CloneBackground();
    }
    const Qel::Shape::ColorMap* GetOwnColorMap() const { return m_colorMap.get(); }
    void SetColorMap(const Qel::Shape::ColorMap& map);
    void ClearColorMap() { m_colorMap.reset(); }
    const HeaderFooterSettings* GetOwnHeaderFooter() const { return m_headerFooter.get(); }
    int32_t GetThumbnailIndex() const { return m_thumbnailIndex; }
    int32_t GetPlaceholderSync() const { return m_placeholderSync; }
    void SetPlaceholderSync(int32_t on) { m_placeholderSync = on; }
    // The page's id in its list in the file read (p:sldId, p:sldMasterId,
    // p:sldLayoutId), kept for the next save; 0 for a page made here.
    ULONG listId = 0;
    // What the page's file gave that the page does not hold (custom data,
    // controls and extensions of its content, with the parts they name),
    // written back with it; copies of the page share it.
    const Qel::Shape::KeptMarkupPtr& GetKeptMarkup() const { return m_kept; }
    void SetKeptMarkup(Qel::Shape::KeptMarkupPtr kept) { m_kept = std::move(kept); }
    const Qel::Memory::SharePtr<LegacyDrawingLayout>& GetLegacyDrawingLayout() const
    {
        return m_legacyLayout;
    }
    void SetLegacyDrawingLayout(const Qel::Memory::SharePtr<LegacyDrawingLayout>& layout)
    {
        m_legacyLayout = layout;
    }
    int32_t& LegacyShapeCounter() { return m_legacyShapeCounter; }

    // Contents, colour maps and header/footer records equal.
    static bool Equals(CZorBaseSlide& a, CZorBaseSlide& b);
    // The source's background, forms (copied), name and colour map into the
    // target; then the target's shapes are told their master.
    static void CopySlideContent(CZorBaseSlide& target, const CZorBaseSlide& source);

    // The placeholders among the own forms, in list order.
    std::vector<CZorPlaceholder*> OwnPlaceholders();

    // The theme override of slide pages, layouts and notes slides: the
    // override's own schemes as a record (null without one), and a new
    // override theme over the current one taking a record's schemes (a null
    // record drops the override).
    [[nodiscard]] std::unique_ptr<Qel::Shape::ThemeOverride> GetThemeOverride();
    void ApplyThemeOverride(std::unique_ptr<Qel::Shape::ThemeOverride> record);
    const Qel::Memory::SharePtr<Qel::Shape::Theme>& GetOwnThemeOverride() const { return m_themeOverride; }
    void SetThemeOverride(const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);

protected:
    // EnsureLoaded of pages that may be pending (slide pages, layouts, notes
    // slides).
    int LoadPendingPart();
    // Whether the page kind may be let go and read again (ReleaseToPending),
    // and what that drops: exactly what reading the part puts into the page.
    // Masters and layouts are never let go: other pages lean on them.
    virtual bool CanReleaseToPending() { return false; }
    virtual void DropPartContent() {}
    // An empty theme holder for pages without one.
    static const Qel::Memory::SharePtr<Qel::Shape::Theme>& NoTheme();

    int32_t m_pending = 0;
    Qel::Memory::SharePtr<Qel::Shape::Theme> m_themeOverride;

private:
    SlideContent m_content;
    std::unique_ptr<Qel::Shape::ColorMap> m_colorMap;
    std::unique_ptr<HeaderFooterSettings> m_headerFooter;
    int32_t m_thumbnailIndex = -1;
    int32_t m_placeholderSync = 1;
    std::unique_ptr<CZorSerializeHandler> m_loader;
    Qel::Memory::SharePtr<LegacyDrawingLayout> m_legacyLayout;
    Qel::Shape::KeptMarkupPtr m_kept;
    int32_t m_legacyShapeCounter = 0;
    bool m_loadFailed = false;
    bool m_released = false;
    // The pictures of a page that was let go: they stay decoded, so that the
    // page read again shares them, and a printed PDF that refers to them
    // never has them copied out (a picture painted on a PDF page is copied
    // when it is destroyed).
    std::vector<Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource>> m_keptPictures;
};

// The colour of the page's background used for automatic colours; white
// when the background has none.
Qel::Shape::Color GetSlideBackgroundColor(CZorBaseSlide& slide, const Qel::Shape::Theme* theme);

class CZorActiveSlide : public CZorBaseSlide
{
public:
    CZorActiveSlide(std::unique_ptr<SlideBackground> background,
                    std::unique_ptr<Qel::Shape::ColorMap> colorMap);
    // The base copy, then copies of the timeline, the kept markup and the
    // transition.
    CZorActiveSlide(const CZorActiveSlide& other);
    ~CZorActiveSlide() override;

    // Also deletes the timeline, the kept markup and the transition.
    void ClearContent() override;

    // Replaces the own background, then tells the forms the background colour.
    void SetBackground(std::unique_ptr<SlideBackground> background);
    // Drops an own background that has a fill (the undo of a background change).
    void ResetBackground();
    // Every form gets the page's background colour for automatic colours.
    void UpdateForms();

    IZorSlideTimeline* GetTimeline() const { return m_timeline.get(); }
    // A timeline of the page's own replaces the kept timing markup.
    void SetTimeline(std::unique_ptr<IZorSlideTimeline> timeline);
    // The timing markup the file gave, kept while the page has no timeline.
    const IZorKeptMarkup* GetKeptTiming() const { return m_keptTiming.get(); }
    void SetKeptTiming(std::unique_ptr<IZorKeptMarkup> timing) { m_keptTiming = std::move(timing); }
    // The extensions of the page's root element that the program does not
    // interpret, kept from load to save (null when there were none).
    const CZOR_UserExtensionLst* GetExtensionList() const { return m_extensions.get(); }
    void SetExtensionList(std::unique_ptr<CZOR_UserExtensionLst> list);
    IZorSlideTransition* GetTransition() const { return m_transition.get(); }
    void SetTransition(std::unique_ptr<IZorSlideTransition> transition)
    {
        m_transition = std::move(transition);
    }

    // CopySlideContent, then copies of the source's timeline, kept timing
    // and transition where it has them.
    static void CopyAnimationFrom(CZorActiveSlide& target, const CZorActiveSlide& source);

private:
    std::unique_ptr<IZorSlideTimeline> m_timeline;
    std::unique_ptr<IZorKeptMarkup> m_keptTiming;
    std::unique_ptr<CZOR_UserExtensionLst> m_extensions;
    std::unique_ptr<IZorSlideTransition> m_transition;
};

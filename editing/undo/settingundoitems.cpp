/*
 * Implements undo items that each hold one recorded value and exchange it with the live one.
 * Create copies the present value before an edit, OnRecorded runs a page's pending load where the
 * item depends on a page, and Apply puts the kept value in place while storing the replaced one,
 * so the same call serves undo and redo alike. Apply ignores its undo argument, which means that
 * calls must strictly alternate with the edit's states. Two registered interfaces, the slide-show
 * options and the animation preview, are shared by the whole program through static pointers and
 * may be null. Most items switch back to the recorded view mode first, while the transition and
 * timeline items notify the program's frame afterwards.
 */
#include "editing/undo/settingundoitems.h"

#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "editing/services/pageviews.h"
#include "editing/services/selectionqueries.h"
#include "editing/undo/formundoitem.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "shape/form/form.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/theme.h"
#include "text/edit/texteditor.h"
#include "text/model/textobject.h"

using Qel::Memory::SharePtr;

namespace {

// Returns a reference to the static pointer, so the setter assigns through it and the getter reads
// it. The pointer is null until something registers and is not owned here, so the registered
// object must outlive its use.
IZorRuzuOptions*& SettingItemRuzuOptions()
{
    static IZorRuzuOptions* options = nullptr;
    return options;
}

IZorDocumentAnimationPreview*& SettingItemAnimationPreview()
{
    static IZorDocumentAnimationPreview* preview = nullptr;
    return preview;
}

// Tells the program's frame that a slide's animation or transition changed
// and the page views that the first page list changed; false when the
// program has no frame.
bool SettingItemNotifyFrame(IZorMarker& marker, int notice)
{
    IZorEngine* engine = GetZorEngine();
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    if (!site) return false;
    int command = notice;
    // The command number is passed by address, hence the local copy instead of the parameter's
    // constant value at the call site.
    site->RunFrameCommand(&command);
    NotifyOutlineViews(marker, std::vector<int32_t>{0});
    return true;
}

} // namespace

// Passing null takes the preview out again; the timeline item then skips its stopping step. The
// object stays the caller's.
void SetZorDocumentAnimationPreview(IZorDocumentAnimationPreview* preview)
{
    SettingItemAnimationPreview() = preview;
}

// Changing the registration does not touch items already recorded: one created without options
// keeps m_hasOptions false and never exchanges any, even if options are registered later.
void SetZorRuzuOptions(IZorRuzuOptions* options)
{
    SettingItemRuzuOptions() = options;
}

IZorRuzuOptions* GetZorRuzuOptions()
{
    return SettingItemRuzuOptions();
}

// Hidden slide.

QelRefHolder<CZorUndoItemHideSlide> CZorUndoItemHideSlide::Create(const SharePtr<CZorSlidePage>& slide,
                                                                  int viewMode, int code,
                                                                  const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemHideSlide> item(new CZorUndoItemHideSlide);
    item->SetLabel(viewMode, code, description);
    item->m_slide = slide;
    // The load comes before the read, so that the flag recorded is the one of the loaded page.
    // Without a slide the item is still returned, but its Apply gives 0.
    if (slide.Get()) {
        slide->EnsureLoaded();
        item->m_shown = slide->ruzu;
    }
    return item;
}

void CZorUndoItemHideSlide::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorEnsurePageLoaded(m_slide.Get());
}

int CZorUndoItemHideSlide::Apply(IZorMarker* marker, int)
{
    if (!marker || m_slide.IsEmpty()) return 0;
    EnsureViewMode(marker, m_viewMode);
    m_slide->EnsureLoaded();
    // With 1 recorded and 0 set by the edit, undo leaves 1 on the slide and 0 in the item; redo
    // swaps them back. The load above must come first, or a pending load could still replace the
    // swapped value.
    std::swap(m_shown, m_slide->ruzu);
    RefreshAllPages(*marker, false);
    UpdateAllViews(*marker, 1);
    return 1;
}

// Hyperlink.

CZorUndoItemHyperlink::CZorUndoItemHyperlink() = default;
CZorUndoItemHyperlink::~CZorUndoItemHyperlink() = default;

// The view mode comes from the marker's site, or is 0 without one, as the caller passes none. The
// item is returned in every case; whether it can do anything depends on m_form being set.
QelRefHolder<CZorUndoItemHyperlink> CZorUndoItemHyperlink::Create(IZorMarker& marker, int code,
                                                                  const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemHyperlink> item(new CZorUndoItemHyperlink);
    IZorMarkerSite* site = marker.GetSite();
    item->SetLabel(site ? site->GetViewMode() : 0, code, description);
    IZorShapeScan* scan = GetSelectionScan(&marker);
    if (!scan || scan->GetCount() != 1) return item;
    IZorDocPages* pages = ZorViewPages(marker);
    item->m_pageIndex = pages ? pages->GetCurrentIndex() : 0;
    // The scan gives only a bare pointer. It is matched against the current page's own forms to
    // obtain a shared handle; a form not listed there leaves m_form empty, and no link is
    // recorded.
    Qel::Shape::Form* form = scan->GetFormAt(0);
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : nullptr;
    // The page's handle on the form keeps it alive with the item.
    if (page && form)
        for (const SharePtr<Qel::Shape::Form>& held : page->GetContent().GetForms())
            if (held.Get() == form) item->m_form = held;
    // The link is cloned, so later edits of the shape's link do not reach the recorded one. A
    // shape without a link leaves m_hyperlink empty, which Apply takes as "no link".
    if (IZorShape* shape = AsZorShape(item->m_form.Get()))
        if (HyperlinkInfo* link = shape->GetHyperlink())
            item->m_hyperlink = SharePtr<HyperlinkInfo>::Adopt(link->Clone());
    return item;
}

void CZorUndoItemHyperlink::OnRecorded(IZorMarker* marker)
{
    if (!marker) return;
    // Pages are noted by index, not by handle, so the index is checked against the present count
    // before use: with 3 pages only 0 to 2 pass.
    IZorDocPages* pages = ZorViewPages(*marker);
    if (pages && m_pageIndex >= 0 && m_pageIndex < pages->GetCount())
        ZorEnsurePageLoaded(pages->GetPageAt(m_pageIndex));
}

int CZorUndoItemHyperlink::Apply(IZorMarker* marker, int)
{
    if (!marker) return 0;
    EnsureViewMode(marker, m_viewMode);
    if (IZorDocPages* pages = ZorViewPages(*marker)) {
        // Clearing first leaves the recorded page as the only one selected, which matters below,
        // where only the selected pages are refreshed.
        pages->ClearSelection();
        pages->Select(m_pageIndex, TRUE);
    }
    IZorShape* shape = AsZorShape(m_form.Get());
    if (!shape) return 0;
    SharePtr<HyperlinkInfo> previous;
    // The live link must be copied before SetHyperlink replaces it. If the edit added a link to a
    // shape that had none, undo sets null and keeps a copy of the new link; redo sets a clone of
    // that copy and leaves the item empty again.
    if (HyperlinkInfo* link = shape->GetHyperlink()) previous = SharePtr<HyperlinkInfo>::Adopt(link->Clone());
    shape->SetHyperlink(m_hyperlink.IsEmpty() ? nullptr : m_hyperlink->Clone());
    m_hyperlink = previous;
    marker->SiteRefresh();
    RefreshSelectedPages(*marker);
    UpdateAllViews(*marker, 0);
    return 1;
}

// Object defaults.

CZorUndoItemDefaultProperty::CZorUndoItemDefaultProperty() = default;
CZorUndoItemDefaultProperty::~CZorUndoItemDefaultProperty() = default;

// Unlike the other items here, this one is not created at all when its source is missing, so
// callers must be ready for a null result.
QelRefHolder<CZorUndoItemDefaultProperty> CZorUndoItemDefaultProperty::Create(IZorMarker& marker,
                                                                              int viewMode, int code,
                                                                              const CQelStringW& description)
{
    Qel::Shape::Theme* theme = marker.GetCurrentTheme();
    if (!theme) return nullptr;
    QelRefHolder<CZorUndoItemDefaultProperty> item(new CZorUndoItemDefaultProperty);
    item->SetLabel(viewMode, code, description);
    item->m_defaults = SharePtr<Qel::Shape::ObjectDefaults>::Adopt(
        Qel::Shape::ObjectDefaults::Clone(theme->GetObjectDefaults(true)));
    return item;
}

int CZorUndoItemDefaultProperty::Apply(IZorMarker* marker, int)
{
    if (!marker) return 0;
    EnsureViewMode(marker, m_viewMode);
    // The theme is looked up anew and not remembered from Create, so the exchange is right only
    // while the same theme is current as when the item was made.
    Qel::Shape::Theme* theme = marker->GetCurrentTheme();
    if (!theme) return 0;
    SharePtr<Qel::Shape::ObjectDefaults> previous = SharePtr<Qel::Shape::ObjectDefaults>::Adopt(
        Qel::Shape::ObjectDefaults::Clone(theme->GetObjectDefaults(true)));
    // The theme receives its own clone; the item's copy is then replaced by the defaults read just
    // before, so neither side shares an object with the other.
    theme->SetObjectDefaults(Qel::Shape::ObjectDefaults::Clone(m_defaults.Get()));
    m_defaults = previous;
    return 1;
}

// Header and footer.

CZorUndoItemHeaderFooter::CZorUndoItemHeaderFooter() = default;
CZorUndoItemHeaderFooter::~CZorUndoItemHeaderFooter() = default;

namespace {

// The page's own settings as the item keeps them: a page without its own
// (a layout using its master's) keeps none, so that it gets none back.
std::unique_ptr<HeaderFooterSettings> SettingItemOwnHeaderFooter(CZorBaseSlide& page)
{
    return HeaderFooterSettings::Clone(page.GetOwnHeaderFooter());
}

} // namespace

QelRefHolder<CZorUndoItemHeaderFooter>
CZorUndoItemHeaderFooter::Create(CZorBaseSlide* page, int viewMode, int code, const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemHeaderFooter> item(new CZorUndoItemHeaderFooter);
    item->SetLabel(viewMode, code, description);
    // Only a bare pointer is kept, so the page must stay alive as long as the item may be applied.
    item->m_page = page;
    if (page) item->m_settings = SettingItemOwnHeaderFooter(*page);
    return item;
}

void CZorUndoItemHeaderFooter::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorEnsurePageLoaded(m_page);
}

int CZorUndoItemHeaderFooter::Apply(IZorMarker* marker, int)
{
    if (!marker || !m_page) return 0;
    EnsureViewMode(marker, m_viewMode);
    // The present settings are copied before SetHeaderFooter replaces them. The kept ones can be
    // moved instead of cloned, because m_settings is refilled on the next line. Null travels both
    // ways: a page that had no settings of its own gets null back.
    std::unique_ptr<HeaderFooterSettings> present = SettingItemOwnHeaderFooter(*m_page);
    m_page->SetHeaderFooter(std::move(m_settings));
    m_settings = std::move(present);
    RefreshAllPages(*marker, false);
    UpdateAllViews(*marker, 1);
    return 1;
}

// Transition and timeline.

CZorUndoItemTransition::CZorUndoItemTransition() = default;
// Defined here because the header only forward-declares the transition type, and destroying a
// unique_ptr needs the complete type.
CZorUndoItemTransition::~CZorUndoItemTransition() = default;

QelRefHolder<CZorUndoItemTransition> CZorUndoItemTransition::Create(CZorActiveSlide* slide, int viewMode,
                                                                    int code, const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemTransition> item(new CZorUndoItemTransition);
    item->SetLabel(viewMode, code, description);
    item->m_slide = slide;
    // A slide without a transition leaves m_transition null, and Apply then sets null to remove
    // whatever the edit added.
    if (slide && slide->GetTransition()) item->m_transition = slide->GetTransition()->Clone();
    return item;
}

void CZorUndoItemTransition::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorEnsurePageLoaded(m_slide);
}

int CZorUndoItemTransition::Apply(IZorMarker* marker, int)
{
    if (!marker || !m_slide) return 0;
    // Copied before SetTransition, since the live object may be gone after it. No view mode is
    // restored here, unlike in most other items.
    std::unique_ptr<IZorSlideTransition> present =
        m_slide->GetTransition() ? m_slide->GetTransition()->Clone() : nullptr;
    m_slide->SetTransition(m_transition ? m_transition->Clone() : nullptr);
    m_transition = std::move(present);
    return SettingItemNotifyFrame(*marker, 53260) ? 1 : 0;
}

CZorUndoItemTimeline::CZorUndoItemTimeline() = default;
CZorUndoItemTimeline::~CZorUndoItemTimeline() = default;

QelRefHolder<CZorUndoItemTimeline> CZorUndoItemTimeline::Create(CZorActiveSlide* slide, int viewMode,
                                                                int code, const CQelStringW& description,
                                                                std::unique_ptr<ShapeEditForms> selection)
{
    QelRefHolder<CZorUndoItemTimeline> item(new CZorUndoItemTimeline);
    item->SetLabel(viewMode, code, description);
    item->m_slide = slide;
    if (slide && slide->GetTimeline()) item->m_timeline = slide->GetTimeline()->Clone();
    if (slide && slide->GetKeptTiming()) item->m_keptTiming = slide->GetKeptTiming()->Clone();
    // The item takes over the selection. It may be null, in which case Apply leaves the selection
    // as it is.
    item->m_selection = std::move(selection);
    return item;
}

void CZorUndoItemTimeline::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorEnsurePageLoaded(m_slide);
}

int CZorUndoItemTimeline::Apply(IZorMarker* marker, int)
{
    if (!marker || !m_slide) return 0;
    // The animations a preview of the document plays stop before their
    // timeline changes.
    if (IZorDocumentAnimationPreview* preview = SettingItemAnimationPreview();
        preview && preview->IsPreviewRunning(*marker)) {
        // Text editing is ended only when a preview is running; otherwise an open edit is left
        // alone.
        IZorMarkerSite* site = marker->GetSite();
        if (IZorTextEditController* controller = site ? site->GetTextEditController() : nullptr;
            controller && controller->IsEditing()) {
            CZorTextEditor* editor = controller->GetEditor();
            CZorTextObject* edited = editor ? editor->GetTextObject() : nullptr;
            // The host is looked up while the editor is still active, because the prompt update
            // after EndEdit needs it. Hosts other than placeholders give null and are skipped.
            auto* placeholder = edited ? dynamic_cast<CZorPlaceholder*>(edited->GetHost()) : nullptr;
            controller->EndEdit(0, 1);
            // A placeholder left empty shows its prompt again.
            if (placeholder) placeholder->UpdatePromptText();
        }
        preview->StopAllAnimations();
        preview->EndPreview(*marker);
    }
    // Both copies are taken before either setter runs, so replacing the timeline cannot alter the
    // kept timing about to be saved. The kept timing is also set last, so it ends as recorded
    // whatever SetTimeline does to it.
    std::unique_ptr<IZorSlideTimeline> present =
        m_slide->GetTimeline() ? m_slide->GetTimeline()->Clone() : nullptr;
    std::unique_ptr<IZorKeptMarkup> presentKept =
        m_slide->GetKeptTiming() ? m_slide->GetKeptTiming()->Clone() : nullptr;
    m_slide->SetTimeline(m_timeline ? m_timeline->Clone() : nullptr);
    m_slide->SetKeptTiming(m_keptTiming ? m_keptTiming->Clone() : nullptr);
    m_timeline = std::move(present);
    m_keptTiming = std::move(presentKept);
    // The selection is not exchanged: undo and redo both restore the one given to Create, once the
    // timeline is in place.
    if (m_selection) m_selection->Restore();
    return SettingItemNotifyFrame(*marker, 53258) ? 1 : 0;
}

// Show setup.

CZorUndoItemSetupRuzu::CZorUndoItemSetupRuzu() = default;
CZorUndoItemSetupRuzu::~CZorUndoItemSetupRuzu() = default;

QelRefHolder<CZorUndoItemSetupRuzu> CZorUndoItemSetupRuzu::Create(const RuzuSettings* settings, int viewMode,
                                                                  int code, const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemSetupRuzu> item(new CZorUndoItemSetupRuzu);
    item->SetLabel(viewMode, code, description);
    if (settings) item->m_settings = settings->Clone();
    // Values are pushed in index order, so entry i of each vector belongs to option i.
    // m_hasOptions records that the vectors are filled with 13 numbers and 2 texts.
    if (IZorRuzuOptions* options = GetZorRuzuOptions()) {
        item->m_hasOptions = true;
        for (int i = 0; i < IZorRuzuOptions::kNumbers; ++i)
            item->m_numbers.push_back(options->GetNumber(i));
        for (int i = 0; i < IZorRuzuOptions::kTexts; ++i)
            item->m_texts.push_back(options->GetText(i));
    }
    return item;
}

int CZorUndoItemSetupRuzu::Apply(IZorMarker* marker, int)
{
    if (!marker) return 0;
    EnsureViewMode(marker, m_viewMode);
    IZorDocument* face = marker->GetDocumentInterface();
    CZorDocument* document = face ? face->GetDocument() : nullptr;
    PresentationProperties* properties = document ? document->GetPresentationProperties() : nullptr;
    // Without presentation properties the kept show settings stay in the item untouched, but the
    // global options below are still exchanged and the result is still 1.
    if (properties) {
        std::unique_ptr<RuzuSettings> present =
            properties->GetRuzuSettings() ? properties->GetRuzuSettings()->Clone() : nullptr;
        properties->SetRuzuSettings(std::move(m_settings));
        m_settings = std::move(present);
    }
    IZorRuzuOptions* options = GetZorRuzuOptions();
    // Both conditions are needed: options may have been registered after Create, and then the
    // vectors are empty and indexing them would run out of range.
    if (options && m_hasOptions) {
        for (int i = 0; i < IZorRuzuOptions::kNumbers; ++i) {
            // Read before writing, so the old value is not lost: with 5 kept and 8 live, the
            // option becomes 5 and the item holds 8.
            const int present = options->GetNumber(i);
            options->SetNumber(i, m_numbers[size_t(i)]);
            m_numbers[size_t(i)] = present;
        }
        for (int i = 0; i < IZorRuzuOptions::kTexts; ++i) {
            const CQelStringW present = options->GetText(i);
            options->SetText(i, m_texts[size_t(i)]);
            m_texts[size_t(i)] = present;
        }
    }
    return 1;
}

// Custom shows.

namespace {

// Copies the shows themselves and not just their handles, so changing a show in place does not
// alter the recorded list. Null entries stay null, which keeps count and positions equal.
std::vector<SharePtr<CustomRuzu>> SettingItemCopyShows(const std::vector<SharePtr<CustomRuzu>>& shows)
{
    std::vector<SharePtr<CustomRuzu>> copy;
    for (const SharePtr<CustomRuzu>& show : shows)
        copy.push_back(show.Get() ? SharePtr<CustomRuzu>::Adopt(std::make_unique<CustomRuzu>(*show))
                                  : SharePtr<CustomRuzu>());
    return copy;
}

} // namespace

QelRefHolder<CZorUndoItemCustomRuzu> CZorUndoItemCustomRuzu::Create(PresentationModel& presentation,
                                                                    int viewMode, int code,
                                                                    const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemCustomRuzu> item(new CZorUndoItemCustomRuzu);
    item->SetLabel(viewMode, code, description);
    item->m_shows = SettingItemCopyShows(presentation.GetCustomShows());
    return item;
}

int CZorUndoItemCustomRuzu::Apply(IZorMarker* marker, int)
{
    PresentationModel* presentation = marker ? marker->GetPresentation() : nullptr;
    if (!presentation) return 0;
    EnsureViewMode(marker, m_viewMode);
    // The live list is copied before the assignment overwrites it. GetCustomShows is assigned
    // through directly, so the whole list is replaced, including shows added or removed by the
    // edit.
    std::vector<SharePtr<CustomRuzu>> present = SettingItemCopyShows(presentation->GetCustomShows());
    presentation->GetCustomShows() = SettingItemCopyShows(m_shows);
    m_shows = std::move(present);
    return 1;
}

// Layout type and title-slide setting.

QelRefHolder<CZorUndoItemSetSlideLayoutType> CZorUndoItemSetSlideLayoutType::Create(CZorSlideLayout* layout,
                                                                                    int viewMode)
{
    QelRefHolder<CZorUndoItemSetSlideLayoutType> item(new CZorUndoItemSetSlideLayoutType);
    item->SetLabel(viewMode, 164, ZorUndoDescription(13092));
    item->m_layout = layout;
    // Without a layout, m_type keeps its initial value, which is never used because Apply returns
    // 0.
    if (layout) {
        layout->EnsureLoaded();
        item->m_type = layout->layoutType;
    }
    return item;
}

int CZorUndoItemSetSlideLayoutType::Apply(IZorMarker* marker, int)
{
    if (!marker || !m_layout) return 0;
    EnsureViewMode(marker, m_viewMode);
    // Loading precedes the swap, so that a load still pending cannot overwrite the type just set.
    m_layout->EnsureLoaded();
    std::swap(m_type, m_layout->layoutType);
    return 1;
}

QelRefHolder<CZorUndoItemRuzuOnTitleSlide>
CZorUndoItemRuzuOnTitleSlide::Create(PresentationModel& presentation, int viewMode)
{
    QelRefHolder<CZorUndoItemRuzuOnTitleSlide> item(new CZorUndoItemRuzuOnTitleSlide);
    item->SetLabel(viewMode, 171, ZorUndoDescription(13107));
    item->m_value = presentation.ruzuSpecialPlsOnTitleSld;
    return item;
}

int CZorUndoItemRuzuOnTitleSlide::Apply(IZorMarker* marker, int)
{
    // The presentation given to Create is not kept; the marker's present one receives the value,
    // so both must be the same presentation.
    PresentationModel* presentation = marker ? marker->GetPresentation() : nullptr;
    if (!presentation) return 0;
    EnsureViewMode(marker, m_viewMode);
    std::swap(m_value, presentation->ruzuSpecialPlsOnTitleSld);
    return 1;
}

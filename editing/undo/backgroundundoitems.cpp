/*
 * Undo items for page backgrounds, theme schemes, theme overrides, page setup and placeholder
 * properties. Create captures the present state, so it has to run before the edit. Apply mostly
 * exchanges that state with the document's, which lets one item serve undo and redo in turn; the
 * original-background item instead keeps its capture and reads the direction. Where an item has
 * OnRecorded, it loads pages the step concerns. Apply returns 0 when something it needs is absent,
 * and 1 after the change is made and the views are refreshed.
 */
#include "editing/undo/backgroundundoitems.h"

#include "document/model/textservices.h"
#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/sizeupdater.h"
#include "document/pages/slidebackground.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "document/shapes/shapefactory.h"
#include "editing/services/pageviews.h"
#include "editing/undo/formundoitem.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "shape/core/colormap.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/shapeuiengine.h"
#include "shape/form/worldtransform.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"

namespace {

// A null map stays null, which the items read as a page without a colour map of its own.
std::unique_ptr<Qel::Shape::ColorMap> BackgroundItemCopyMap(const Qel::Shape::ColorMap* map)
{
    return map ? std::make_unique<Qel::Shape::ColorMap>(*map) : nullptr;
}

} // namespace

// Page backgrounds.

CZorUndoItemPageBackground::CZorUndoItemPageBackground() = default;
CZorUndoItemPageBackground::~CZorUndoItemPageBackground() = default;

// Shared by the Create methods of both background items and to be called before the edit, as it
// takes copies of the present state. With a null page the background and map stay empty and Apply
// later returns 0.
void CZorUndoItemPageBackground::Fill(IZorMarker& marker, CZorBaseSlide* page, int viewMode, int code,
                                      const CQelStringW& description)
{
    SetLabel(viewMode, code, description);
    m_page = page;
    if (page) {
        m_background = page->CloneBackground();
        m_colorMap = BackgroundItemCopyMap(page->GetOwnColorMap());
    }
    if (IZorDocPages* pages = ZorViewPages(marker)) {
        m_selection = pages->GetSelection();
        m_current = pages->GetCurrentIndex();
    }
}

void CZorUndoItemPageBackground::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorEnsurePageLoaded(m_page);
}

// Puts a background and a colour map on the page. Null means none: the page's own is cleared, so
// the previous one does not linger. The arguments stay the caller's, since the page gets copies;
// that lets one item move new values into its members afterwards and the other reuse its capture.
void CZorUndoItemPageBackground::PutOnPage(CZorBaseSlide& page, const SlideBackground* background,
                                           const Qel::Shape::ColorMap* map)
{
    std::unique_ptr<SlideBackground> copy =
        background ? std::make_unique<SlideBackground>(*background) : nullptr;
    // An active slide takes a background through its own setter and then gets UpdateForms, after a
    // clear as well; other pages are changed through their content directly.
    if (auto* active = dynamic_cast<CZorActiveSlide*>(&page)) {
        if (copy)
            active->SetBackground(std::move(copy));
        else
            active->GetContent().ClearBackground();
        active->UpdateForms();
    } else {
        if (copy)
            page.GetContent().SetBackground(std::move(copy));
        else
            page.GetContent().ClearBackground();
    }
    if (map)
        page.SetColorMap(*map);
    else
        page.ClearColorMap();
}

// Dereferences m_page, so both Apply methods test it before calling. With allPages every page is
// refreshed, otherwise the selected ones and, for a slide master, the master itself.
void CZorUndoItemPageBackground::Notify(IZorMarker& marker, bool allPages)
{
    ZorMarkPageStateChanged(marker);
    if (allPages) {
        RefreshAllPages(marker, false);
    } else {
        // A master's change shows on its layouts and their slides too.
        if (m_page->GetPageType() == kPageSlideMaster) RefreshPage(*m_page);
        RefreshSelectedPages(marker);
    }
    UpdateAllViews(marker, 1);
}

QelRefHolder<CZorUndoItemSetBackgroundStyle>
CZorUndoItemSetBackgroundStyle::Create(IZorMarker& marker, CZorBaseSlide* page, int viewMode, int code,
                                       const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemSetBackgroundStyle> item(new CZorUndoItemSetBackgroundStyle);
    item->Fill(marker, page, viewMode, code, description);
    return item;
}

// An exchange, so the direction argument is not needed: with blue stored and red on the page, undo
// puts blue back and stores red, and redo does the reverse. Running it twice leaves page and item
// as they were.
int CZorUndoItemSetBackgroundStyle::Apply(IZorMarker* marker, int)
{
    if (!marker || !m_page) return 0;
    EnsureViewMode(marker, m_viewMode);
    ZorPageSelectionFrame frame(*marker);
    // The page's state must be copied before PutOnPage overwrites it, or the next redo would have
    // nothing to return to.
    std::unique_ptr<SlideBackground> present = m_page->CloneBackground();
    std::unique_ptr<Qel::Shape::ColorMap> presentMap = BackgroundItemCopyMap(m_page->GetOwnColorMap());
    PutOnPage(*m_page, m_background.get(), m_colorMap.get());
    m_background = std::move(present);
    m_colorMap = std::move(presentMap);
    // Restored before Notify, which refreshes the selected pages: the refresh then works on the
    // recorded selection.
    frame.Restore(m_selection, m_current);
    Notify(*marker, false);
    RestoreEditState(marker);
    return 1;
}

QelRefHolder<CZorUndoItemOriginalBackground>
CZorUndoItemOriginalBackground::Create(IZorMarker& marker, CZorBaseSlide* page, int viewMode, int code,
                                       const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemOriginalBackground> item(new CZorUndoItemOriginalBackground);
    item->Fill(marker, page, viewMode, code, description);
    return item;
}

// Reads the direction instead of exchanging: undo puts the captured background and map back, redo
// clears both, which is the edit itself. The capture is never given up, so undo and redo can
// alternate any number of times.
int CZorUndoItemOriginalBackground::Apply(IZorMarker* marker, int undo)
{
    if (!marker || !m_page) return 0;
    EnsureViewMode(marker, m_viewMode);
    ZorPageSelectionFrame frame(*marker);
    if (undo)
        PutOnPage(*m_page, m_background.get(), m_colorMap.get());
    else
        PutOnPage(*m_page, nullptr, nullptr);
    frame.Restore(m_selection, m_current);
    Notify(*marker, true);
    RestoreEditState(marker);
    return 1;
}

// Theme schemes.

CZorUndoItemThemeScheme::CZorUndoItemThemeScheme() = default;
CZorUndoItemThemeScheme::~CZorUndoItemThemeScheme() = default;

// The code decides which one scheme is cloned: 112 format, 113 font, 116 colour. Other codes, a
// null page or a page without a theme give an item with no scheme, whose Apply returns 0.
QelRefHolder<CZorUndoItemThemeScheme>
CZorUndoItemThemeScheme::Create(CZorBaseSlide* page, int viewMode, int code, const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemThemeScheme> item(new CZorUndoItemThemeScheme);
    item->SetLabel(viewMode, code, description);
    item->m_page = page;
    const Qel::Shape::Theme* theme = page ? page->GetTheme().Get() : nullptr;
    if (!theme) return item;
    switch (code) {
    case 112:
        item->m_format = Qel::Shape::FormatScheme::Clone(theme->GetFormatScheme(false));
        break;
    case 113:
        item->m_font = Qel::Shape::FontScheme::Clone(theme->GetFontScheme(false));
        break;
    case 116:
        item->m_color = Qel::Shape::ColorScheme::Clone(theme->GetColorScheme(false));
        break;
    default:
        break;
    }
    return item;
}

int CZorUndoItemThemeScheme::Apply(IZorMarker* marker, int)
{
    if (!marker) return 0;
    EnsureViewMode(marker, m_viewMode);
    Qel::Shape::Theme* theme = m_page ? m_page->GetTheme().Get() : nullptr;
    if (!theme) return 0;
    switch (m_code) {
    case 112: {
        if (!m_format) return 0;
        // The clone is taken first because SetFormatScheme replaces the original. Moving m_format
        // out leaves it empty, so it must be refilled below or a following redo would stop at the
        // test above. The font and colour cases work the same way.
        std::unique_ptr<Qel::Shape::FormatScheme> present =
            Qel::Shape::FormatScheme::Clone(theme->GetFormatScheme(false));
        theme->SetFormatScheme(std::move(m_format));
        m_format = std::move(present);
        break;
    }
    case 113: {
        if (!m_font) return 0;
        std::unique_ptr<Qel::Shape::FontScheme> present =
            Qel::Shape::FontScheme::Clone(theme->GetFontScheme(false));
        theme->SetFontScheme(std::move(m_font));
        m_font = std::move(present);
        // The text font manager resolves the theme font references of the
        // page's master by the theme's fonts as they are now; then the page's
        // texts are laid out again with them.
        if (ZorTextServices* text = GetTextServices()) text->RegisterThemeFonts(theme, m_page->GetMasterId());
        m_page->InvalidateTextLayout(0);
        break;
    }
    case 116: {
        if (!m_color) return 0;
        std::unique_ptr<Qel::Shape::ColorScheme> present =
            Qel::Shape::ColorScheme::Clone(theme->GetColorScheme(false));
        theme->SetColorScheme(std::move(m_color));
        m_color = std::move(present);
        break;
    }
    default:
        return 0;
    }
    // The effect gallery reads the theme material again on its next use.
    if (Qel::Shape::UI::EffectSchemeGallery* effects =
            Qel::Shape::ShapeUIEngine::Instance()->GetEffectSchemeGallery())
        effects->Clear();
    ZorMarkPageStateChanged(*marker);
    RefreshAllPages(*marker, false);
    UpdateAllViews(*marker, 0);
    RestoreEditState(marker);
    return 1;
}

// Theme overrides.

CZorUndoItemThemeOverride::CZorUndoItemThemeOverride() = default;
CZorUndoItemThemeOverride::~CZorUndoItemThemeOverride() = default;

// Only slides, layouts and notes slides are captured. For another page type, or none, m_page stays
// unset and Apply returns 0 without changes.
QelRefHolder<CZorUndoItemThemeOverride>
CZorUndoItemThemeOverride::Create(CZorBaseSlide* page, int viewMode, int code, const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemThemeOverride> item(new CZorUndoItemThemeOverride);
    item->SetLabel(viewMode, code, description);
    const int type = page ? page->GetPageType() : 0;
    if (type == kPageSlide || type == kPageLayout || type == kPageNotesSlide) {
        item->m_page = page;
        item->m_override = page->GetThemeOverride();
    }
    return item;
}

void CZorUndoItemThemeOverride::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorEnsurePageLoaded(m_page);
}

int CZorUndoItemThemeOverride::Apply(IZorMarker* marker, int)
{
    if (!marker || !m_page) return 0;
    EnsureViewMode(marker, m_viewMode);
    // Taken before the override is cleared below, since it is what the item holds after the
    // exchange.
    std::unique_ptr<Qel::Shape::ThemeOverride> present = m_page->GetThemeOverride();
    // The override is laid over the page's inherited theme.
    m_page->SetThemeOverride(Qel::Memory::SharePtr<Qel::Shape::Theme>());
    m_page->ApplyThemeOverride(std::move(m_override));
    m_override = std::move(present);
    if (Qel::Shape::UI::ColorSchemeGallery* colors =
            Qel::Shape::ShapeUIEngine::Instance()->GetColorSchemeGallery())
        colors->MarkForReload();
    ZorMarkPageStateChanged(*marker);
    RefreshAllPages(*marker, false);
    UpdateAllViews(*marker, 1);
    return 1;
}

// Page setup.

QelRefHolder<CZorUndoItemSetupPage> CZorUndoItemSetupPage::Create(IZorMarker& marker, int mask, int viewMode,
                                                                  int code, const CQelStringW& description)
{
    // All three values are captured whatever the mask says; the mask decides later which of them
    // Apply exchanges.
    QelRefHolder<CZorUndoItemSetupPage> item(new CZorUndoItemSetupPage);
    item->SetLabel(viewMode, code, description);
    item->m_mask = mask;
    if (PresentationModel* presentation = marker.GetPresentation()) {
        presentation->GetSlideSize(item->m_slideSize);
        presentation->GetNotesSize(item->m_notesSize);
        item->m_firstNumber = presentation->firstSlideNum;
    }
    return item;
}

void CZorUndoItemSetupPage::OnRecorded(IZorMarker* marker)
{
    PresentationModel* presentation = marker ? marker->GetPresentation() : nullptr;
    if (!presentation) return;
    // A new slide size rescales slides, layouts and masters and refits the images of notes and
    // handout masters, so these are loaded as the step is recorded.
    if (m_mask & kSlideSize) {
        presentation->LoadPendingSlides();
        presentation->LoadPendingLayouts();
        for (const auto& master : presentation->GetMasters().GetItems())
            ZorEnsurePageLoaded(master.Get());
        for (const auto& handout : presentation->GetHandoutMasters().GetItems())
            ZorEnsurePageLoaded(handout.Get());
        for (const auto& master : presentation->GetNotesMasters().GetItems())
            ZorEnsurePageLoaded(master.Get());
    }
    if (m_mask & kNotesSize) {
        presentation->LoadPendingSlides();
        for (const auto& master : presentation->GetNotesMasters().GetItems())
            ZorEnsurePageLoaded(master.Get());
    }
}

// Exchanges each value the mask names with the presentation's, so one item serves both directions.
// Shapes are scaled from the present size to the stored one, and the parts run in the order slide
// size, notes size, first number.
int CZorUndoItemSetupPage::Apply(IZorMarker* marker, int)
{
    PresentationModel* presentation = marker ? marker->GetPresentation() : nullptr;
    if (!presentation) return 0;
    EnsureViewMode(marker, m_viewMode);
    IZorMarkerSite* site = marker->GetSite();
    SizeUpdator& sizes = *SizeUpdator::Instance();

    if (m_mask & kSlideSize) {
        // A separate copy of the size now in force is needed as the scaling base, because
        // SetSlideSize overwrites it before the shapes are visited.
        SlideSizeRecord present;
        presentation->GetSlideSize(present);
        // The view's area becomes the new slide and its guides keep their
        // places in proportion to it (a side of no length moves none).
        if (MarkerSiteRecord* record = site ? site->GetSiteRecord() : nullptr) {
            record->valid = 1;
            record->area[0] = record->area[1] = 0;
            record->area[2] = float(m_slideSize.cx);
            record->area[3] = float(m_slideSize.cy);
            for (MarkerSiteRecord::Entry& entry : record->entries) {
                // The flag tells whether an entry is measured against the width or the height.
                // With a width going from 960 to 1280, a flagged entry at 480 moves to 480 / 960 *
                // 1280 = 640.
                const float from = float(entry.flag ? present.cx : present.cy);
                const float to = float(entry.flag ? m_slideSize.cx : m_slideSize.cy);
                if (from != 0) entry.position = entry.position / from * to;
            }
        }
        if (!(present == m_slideSize)) {
            presentation->SetSlideSize(m_slideSize);
            for (const auto& slide : presentation->GetSlides().GetItems()) {
                sizes.ScaleShapes(present, m_slideSize, slide.Get());
                // This part leaves the notes size alone, so on a notes page only the slide image
                // is fitted to the new slide; its shapes are not scaled.
                if (CZorNotesSlide* notes = slide.Get() ? slide->GetNotesSlide() : nullptr)
                    sizes.FitNotesSlideImages(notes, m_slideSize);
            }
            for (const auto& master : presentation->GetMasters().GetItems()) {
                if (!master.Get()) continue;
                for (const auto& layout : master->GetLayouts().GetItems())
                    sizes.ScaleShapes(present, m_slideSize, layout.Get());
                sizes.ScaleShapes(present, m_slideSize, master.Get());
                master->PageNotification(0);
            }
            // The notes masters' slide images take the new proportions, as
            // the notes pages' do.
            for (const auto& master : presentation->GetNotesMasters().GetItems())
                if (master.Get()) {
                    sizes.FitNotesSlideImages(master.Get(), m_slideSize);
                    master->PageNotification(0);
                }
            // So do the handout masters' slide frames.
            for (const auto& handout : presentation->GetHandoutMasters().GetItems())
                if (handout.Get()) {
                    sizes.FitNotesSlideImages(handout.Get(), m_slideSize);
                    handout->PageNotification(0);
                }
        }
        // Stored only now, because the loops above read m_slideSize as the target size.
        m_slideSize = present;
    }
    // A notes size leaves the slides themselves alone. When both sizes are in the mask, this part
    // works on pages whose slide images were already fitted above.
    if (m_mask & kNotesSize) {
        SlideSizeRecord present;
        presentation->GetNotesSize(present);
        if (!(present == m_notesSize)) {
            presentation->SetNotesSize(m_notesSize);
            for (const auto& master : presentation->GetNotesMasters().GetItems())
                sizes.ScaleShapes(present, m_notesSize, master.Get());
            for (const auto& slide : presentation->GetSlides().GetItems())
                if (CZorNotesSlide* notes = slide.Get() ? slide->GetNotesSlide() : nullptr)
                    sizes.ScaleShapes(present, m_notesSize, notes);
            for (const auto& handout : presentation->GetHandoutMasters().GetItems())
                sizes.ScaleShapes(present, m_notesSize, handout.Get());
        }
        m_notesSize = present;
    }
    if (m_mask & kFirstNumber) {
        // The swap makes this part reversible: with 1 stored and 5 in force, the presentation gets
        // 1 and the item keeps 5. The renumbering has to follow it to use the new first number.
        std::swap(m_firstNumber, presentation->firstSlideNum);
        presentation->RenumberSlidesFrom(0);
    }
    // The slide view lays itself out for the new page setup.
    if (site && site->GetViewMode() == 1) RunViewCommand(kPageSetupViewCommand, marker);
    RefreshAllPages(*marker, false);
    UpdateAllViews(*marker, 1);
    return 1;
}

namespace ZorPlaceholderUndo {

void PutRecord(CZorPlaceholder& placeholder, const PlaceholderRecord& record)
{
    if (placeholder.GetType() != record.type) placeholder.SetType(record.type);
    placeholder.SetIndex(record.idx);
    placeholder.SetOrientation(record.orient);
    placeholder.SetSize(record.sz);
    placeholder.SetHasCustomPrompt(record.hasCustomPrompt);
}

// A placement of the placeholder's own (an inherited one is flagged).
bool HasOwnPlacement(const CZorPlaceholder& placeholder)
{
    return placeholder.GetTransform().flags == 0;
}

} // namespace ZorPlaceholderUndo

CZorUndoItemPlaceholderProperty::CZorUndoItemPlaceholderProperty() = default;
CZorUndoItemPlaceholderProperty::~CZorUndoItemPlaceholderProperty() = default;

// Returns null when the form is no placeholder, so a caller must test the result. The masks select
// what is stored, and Apply exchanges those parts only.
QelRefHolder<CZorUndoItemPlaceholderProperty>
CZorUndoItemPlaceholderProperty::Create(const Qel::Memory::SharePtr<Qel::Shape::Form>& holder, int stateMask,
                                        int captureMask, std::unique_ptr<ShapeEditForms> selection,
                                        int pageIndex, int viewMode, int code, const CQelStringW& description)
{
    CZorPlaceholder* placeholder = AsPlaceholder(holder.Get());
    if (!placeholder) return nullptr;
    QelRefHolder<CZorUndoItemPlaceholderProperty> item(new CZorUndoItemPlaceholderProperty);
    item->SetLabel(viewMode, code, description);
    item->m_holder = holder;
    item->m_stateMask = stateMask;
    item->m_captureMask = captureMask;
    item->m_pageIndex = pageIndex;
    if (captureMask & kWholeCopy) {
        std::unique_ptr<Qel::Shape::Form> copy = placeholder->Clone();
        // AsPlaceholder gives a second pointer to the clone, not a new object. The first owner
        // lets go only if the cast succeeded; otherwise it deletes the clone at the end of the
        // block. Without the release both owners would delete it.
        item->m_copy.reset(AsPlaceholder(copy.get()));
        if (item->m_copy) copy.release();
    }
    if (item->KeepsPlacement()) {
        item->m_ownPlacement = ZorPlaceholderUndo::HasOwnPlacement(*placeholder) ? 1 : 0;
        if (item->m_ownPlacement) item->m_placement = placeholder->GetTransform();
    }
    if (captureMask & kRecord) item->m_record = placeholder->GetRecord();
    if (item->KeepsWrappedForm()) item->m_wrapped = placeholder->GetWrappedForm();
    // When the selection is to be kept, the forms passed in are dropped and Apply neither clears
    // nor restores the editor's selection.
    if (!(captureMask & kKeepSelection)) item->m_selection = std::move(selection);
    return item;
}

void CZorUndoItemPlaceholderProperty::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorLoadViewPageAt(*marker, m_pageIndex);
}

// Grows the area by the selection's bounds and by what the held form draws. It adds to the area
// rather than setting it, so Apply can call it twice on the same one.
void CZorUndoItemPlaceholderProperty::UniteBounds(IZorMarker& marker, Qel::Shape::OptRectF& area) const
{
    Qel::Shape::OptRectF bounds;
    marker.GetSelectionBounds(bounds);
    Qel::Shape::OptRectF::Unite(area, bounds);
    if (Qel::Shape::Form* form = m_holder.Get()) {
        Qel::Shape::OptRectF drawn;
        form->GetDrawnBounds(drawn, marker.GetCurrentTheme(), Qel::Type::Flag());
        Qel::Shape::OptRectF::Unite(area, drawn);
    }
}

// The step stays in the view it is shown in: the item keeps no view mode.
int CZorUndoItemPlaceholderProperty::Apply(IZorMarker* marker, int)
{
    CZorPlaceholder* placeholder = AsPlaceholder(m_holder.Get());
    if (!marker || !placeholder) return 0;
    // What the placeholder covers before and after the exchange is repainted.
    Qel::Shape::OptRectF area;
    UniteBounds(*marker, area);
    const bool selection = !(m_captureMask & kKeepSelection);
    IZorMarkerSite* site = marker->GetSite();
    if (selection)
        if (Qel::Shape::Editor::EditorSelection* editor = site ? site->GetEditorSelection() : nullptr)
            editor->Clear(true, true);
    // Kept across the exchange, in which the record or the wrapped form may be replaced, and set
    // again below so that the placeholder keeps its id.
    const uint32_t id = placeholder->GetId();
    if ((m_captureMask & kWholeCopy) && m_copy) {
        // The present state is cloned before it is overwritten. Only the copy's record and wrapped
        // form go into the placeholder, which stays the same object, so pointers to it remain
        // valid.
        std::unique_ptr<Qel::Shape::Form> present = placeholder->Clone();
        CZorPlaceholder* now = AsPlaceholder(present.get());
        if (now) {
            present.release();
            ZorPlaceholderUndo::PutRecord(*placeholder, m_copy->GetRecord());
            placeholder->SetWrappedForm(m_copy->GetWrappedForm());
            m_copy.reset(now);
        }
    }
    if (KeepsPlacement()) {
        const int ownNow = ZorPlaceholderUndo::HasOwnPlacement(*placeholder) ? 1 : 0;
        const Qel::Shape::Transformation now = placeholder->GetTransform();
        {
            Qel::Shape::LockGuard unlocked(*placeholder);
            // Example: a placeholder with an inherited placement was moved. The item holds 0, so
            // undo puts the default transformation on it and keeps the moved one with flag 1; redo
            // then finds 1 and puts the moved one back.
            placeholder->SetTransform(m_ownPlacement ? m_placement
                                                     : Qel::Shape::Transformation::NewShapeDefault(1));
        }
        m_placement = now;
        m_ownPlacement = ownNow;
    }
    if (m_captureMask & kRecord) {
        const PlaceholderRecord now = placeholder->GetRecord();
        ZorPlaceholderUndo::PutRecord(*placeholder, m_record);
        m_record = now;
    }
    if (KeepsWrappedForm()) {
        const Qel::Memory::SharePtr<Qel::Shape::Form> now = placeholder->GetWrappedForm();
        placeholder->SetWrappedForm(m_wrapped);
        m_wrapped = now;
    }
    placeholder->SetId(id);
    // Runs after the last exchange, so it works on the placeholder's final type, record and
    // placement.
    placeholder->ResetInherited(3);
    if (selection && m_selection) m_selection->Restore();
    // The second call adds the new place to the old one, and both are invalidated together below.
    UniteBounds(*marker, area);
    UpdateCurrentPageState(*marker, true);
    InvalidateViewsArea(*marker, area);
    marker->SiteRefresh();
    RestoreEditState(marker);
    return 1;
}

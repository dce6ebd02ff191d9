#include "editing/undo/backgroundundoitems.h"

#include "document/baseslide.h"
#include "document/docpages.h"
#include "document/notesmaster.h"
#include "document/notesslide.h"
#include "document/presentation.h"
#include "document/sizeupdater.h"
#include "document/slidebackground.h"
#include "document/slidelayout.h"
#include "document/slidemaster.h"
#include "document/slidepage.h"
#include "editing/marker.h"
#include "editing/pageviews.h"
#include "shape/core/colormap.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"

namespace {

std::unique_ptr<Qel::Shape::ColorMap> BackgroundItemCopyMap(const Qel::Shape::ColorMap* map)
{
    return map ? std::make_unique<Qel::Shape::ColorMap>(*map) : nullptr;
}

} // namespace

// Page backgrounds.

CZorUndoItemPageBackground::CZorUndoItemPageBackground() = default;
CZorUndoItemPageBackground::~CZorUndoItemPageBackground() = default;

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

void CZorUndoItemPageBackground::PutOnPage(CZorBaseSlide& page, const SlideBackground* background,
                                           const Qel::Shape::ColorMap* map)
{
    std::unique_ptr<SlideBackground> copy =
        background ? std::make_unique<SlideBackground>(*background) : nullptr;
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

void CZorUndoItemPageBackground::Notify(CZorMarker& marker, bool allPages)
{
    ZorMarkPageStateChanged(marker);
    if (allPages) {
        RefreshAllPages(marker, false);
    } else {
        if (m_page->GetPageType() == kPageSlideMaster) m_page->PageNotification(0);
        RefreshSelectedPages(marker);
    }
    UpdateAllViews(marker, 1);
}

CZorUndoItemSetBackgroundStyle* CZorUndoItemSetBackgroundStyle::Create(IZorMarker& marker,
                                                                       CZorBaseSlide* page, int viewMode,
                                                                       int code,
                                                                       const CQelStringW& description)
{
    auto* item = new CZorUndoItemSetBackgroundStyle;
    item->Fill(marker, page, viewMode, code, description);
    return item;
}

int CZorUndoItemSetBackgroundStyle::Apply(CZorMarker* marker, int)
{
    if (!marker || !m_page) return 0;
    EnsureViewMode(marker, m_viewMode);
    ZorPageSelectionFrame frame(*marker);
    std::unique_ptr<SlideBackground> present = m_page->CloneBackground();
    std::unique_ptr<Qel::Shape::ColorMap> presentMap = BackgroundItemCopyMap(m_page->GetOwnColorMap());
    PutOnPage(*m_page, m_background.get(), m_colorMap.get());
    m_background = std::move(present);
    m_colorMap = std::move(presentMap);
    frame.Restore(m_selection, m_current);
    Notify(*marker, false);
    return 1;
}

CZorUndoItemOriginalBackground* CZorUndoItemOriginalBackground::Create(IZorMarker& marker,
                                                                       CZorBaseSlide* page, int viewMode,
                                                                       int code,
                                                                       const CQelStringW& description)
{
    auto* item = new CZorUndoItemOriginalBackground;
    item->Fill(marker, page, viewMode, code, description);
    return item;
}

int CZorUndoItemOriginalBackground::Apply(CZorMarker* marker, int undo)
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
    return 1;
}

// Theme schemes.

CZorUndoItemThemeScheme::CZorUndoItemThemeScheme() = default;
CZorUndoItemThemeScheme::~CZorUndoItemThemeScheme() = default;

CZorUndoItemThemeScheme* CZorUndoItemThemeScheme::Create(CZorBaseSlide* page, int viewMode, int code,
                                                         const CQelStringW& description)
{
    auto* item = new CZorUndoItemThemeScheme;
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

int CZorUndoItemThemeScheme::Apply(CZorMarker* marker, int)
{
    if (!marker) return 0;
    EnsureViewMode(marker, m_viewMode);
    Qel::Shape::Theme* theme = m_page ? m_page->GetTheme().Get() : nullptr;
    if (!theme) return 0;
    switch (m_code) {
    case 112: {
        if (!m_format) return 0;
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
    ZorMarkPageStateChanged(*marker);
    RefreshAllPages(*marker, false);
    UpdateAllViews(*marker, 0);
    return 1;
}

// Theme overrides.

CZorUndoItemThemeOverride::CZorUndoItemThemeOverride() = default;
CZorUndoItemThemeOverride::~CZorUndoItemThemeOverride() = default;

CZorUndoItemThemeOverride* CZorUndoItemThemeOverride::Create(CZorBaseSlide* page, int viewMode, int code,
                                                             const CQelStringW& description)
{
    auto* item = new CZorUndoItemThemeOverride;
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

int CZorUndoItemThemeOverride::Apply(CZorMarker* marker, int)
{
    if (!marker || !m_page) return 0;
    EnsureViewMode(marker, m_viewMode);
    std::unique_ptr<Qel::Shape::ThemeOverride> present = m_page->GetThemeOverride();
    // The override is laid over the page's inherited theme.
    m_page->SetThemeOverride(Qel::Memory::SharePtr<Qel::Shape::Theme>());
    m_page->ApplyThemeOverride(std::move(m_override));
    m_override = std::move(present);
    ZorMarkPageStateChanged(*marker);
    RefreshAllPages(*marker, false);
    UpdateAllViews(*marker, 1);
    return 1;
}

// Page setup.

CZorUndoItemSetupPage* CZorUndoItemSetupPage::Create(IZorMarker& marker, int mask, int viewMode, int code,
                                                     const CQelStringW& description)
{
    auto* item = new CZorUndoItemSetupPage;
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
    if (m_mask & kSlideSize) {
        presentation->LoadPendingSlides();
        presentation->LoadPendingLayouts();
        for (const auto& master : presentation->GetMasters().GetItems())
            ZorEnsurePageLoaded(master.Get());
        for (const auto& handout : presentation->GetHandoutMasters().GetItems())
            ZorEnsurePageLoaded(handout.Get());
    }
    if (m_mask & kNotesSize) {
        presentation->LoadPendingSlides();
        for (const auto& master : presentation->GetNotesMasters().GetItems())
            ZorEnsurePageLoaded(master.Get());
    }
}

int CZorUndoItemSetupPage::Apply(CZorMarker* marker, int)
{
    PresentationModel* presentation = marker ? marker->GetPresentation() : nullptr;
    if (!presentation) return 0;
    EnsureViewMode(marker, m_viewMode);
    SizeUpdator& sizes = *SizeUpdator::Instance();

    if (m_mask & kSlideSize) {
        SlideSizeRecord present;
        presentation->GetSlideSize(present);
        if (!(present == m_slideSize)) {
            presentation->SetSlideSize(m_slideSize);
            for (const auto& slide : presentation->GetSlides().GetItems()) {
                sizes.ScaleShapes(present, m_slideSize, slide.Get());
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
            for (const auto& handout : presentation->GetHandoutMasters().GetItems())
                if (handout.Get()) {
                    sizes.FitNotesSlideImages(handout.Get(), m_slideSize);
                    handout->PageNotification(0);
                }
        }
        m_slideSize = present;
    }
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
        std::swap(m_firstNumber, presentation->firstSlideNum);
        presentation->RenumberSlidesFrom(0);
    }
    RefreshAllPages(*marker, false);
    UpdateAllViews(*marker, 1);
    return 1;
}

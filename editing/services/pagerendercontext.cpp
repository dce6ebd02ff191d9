/*
 * Gathers what lies beneath a page's own forms, so that the page can be painted again without
 * collecting it anew. BuildPageRenderContext empties the context and refills it from the
 * collection's current page; DrawBackground then paints from the stored parts alone. The theme and
 * the colour map are copies, while the page is a plain pointer that the context does not own.
 */
#include "editing/services/pagerendercontext.h"

#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/slidebackground.h"
#include "document/render/sliderender.h"
#include "shape/core/colormap.h"
#include "shape/form/forms.h"
#include "shape/render/surface.h"
#include "shape/style/theme.h"

CZorPageRenderContext::CZorPageRenderContext() = default;
CZorPageRenderContext::~CZorPageRenderContext() = default;

void CZorPageRenderContext::Clear()
{
    m_page = nullptr;
    m_showsMasterShapes = false;
    m_theme.reset();
    m_colorMap.reset();
    m_viewMode = 0;
    m_background.reset();
    m_inherited.reset();
}

void CZorPageRenderContext::DrawBackground(Qel::Shape::Surface& surface, const Qel::Shape::OptRectF& rect,
                                           const Qel::Type::Flag& options) const
{
    DrawSlideBackground(surface, m_background.get(), rect,
                        BackgroundColorOutputMode(m_background ? m_background->bwMode : 0, options.Word(0)),
                        options);
    if (m_inherited) DrawFormsClipped(surface, options, *m_inherited);
}

void BuildPageRenderContext(CZorPageRenderContext& context, CZorDocPages& pages, int viewMode)
{
    // Clearing first means that a collection without a current page leaves nothing of the former
    // page behind; only the view mode is set then.
    context.Clear();
    context.m_viewMode = viewMode;
    CZorBaseSlide* page = pages.GetCurrentPage();
    if (!page) return;
    RefreshPage(*page);
    page->EnsureLoaded();
    context.m_page = page;
    context.m_showsMasterShapes = page->ShowsMasterShapes();
    if (const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = page->GetTheme(); theme.Get())
        context.m_theme = std::make_unique<Qel::Shape::Theme>(*theme);
    if (const Qel::Shape::ColorMap* map = page->GetColorMap())
        context.m_colorMap = std::make_unique<Qel::Shape::ColorMap>(*map);
    context.m_background = page->GetBackground();
    // The page draws what it inherits first, then its own forms.
    std::unique_ptr<Qel::Shape::Forms> drawn = page->GetDrawForms();
    // The page's own forms end the drawn list, so the ones before them are inherited: with 7 drawn
    // and 4 own, indexes 0 to 2 are kept.
    const int own = page->GetContent().GetForms().GetCount();
    context.m_inherited = std::make_unique<Qel::Shape::Forms>(false);
    if (drawn)
        for (int i = 0; i + own < drawn->GetCount(); ++i)
            context.m_inherited->Append(Qel::Shape::IdPolicy::Keep, drawn->GetAt(i));
}

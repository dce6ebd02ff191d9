// What a marker keeps to draw its current page in a view: the page, whether
// it shows its master's shapes, its theme and colour map (copies), the view
// mode, and its background, which is what lies behind the page's own forms:
// the background the page draws and, when it shows them, the shapes it
// inherits from the pages above it. The marker rebuilds it for its current
// page before it draws that page's thumbnail.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/core/flag.h"

#include <memory>

class CZorBaseSlide;
class CZorDocPages;
class SlideBackground;
namespace Qel::Shape {
class ColorMap;
class Forms;
class Surface;
class Theme;
struct OptRectF;
} // namespace Qel::Shape

class CZorPageRenderContext
{
public:
    CZorPageRenderContext();
    ~CZorPageRenderContext();
    CZorPageRenderContext(const CZorPageRenderContext&) = delete;
    CZorPageRenderContext& operator=(const CZorPageRenderContext&) = delete;

    // Back to holding no page.
    void Clear();

    CZorBaseSlide* GetPage() const { return m_page; }
    bool ShowsMasterShapes() const { return m_showsMasterShapes; }
    const Qel::Shape::Theme* GetTheme() const { return m_theme.get(); }
    const Qel::Shape::ColorMap* GetColorMap() const { return m_colorMap.get(); }
    int GetViewMode() const { return m_viewMode; }
    const SlideBackground* GetBackground() const { return m_background.get(); }

    // Draws the background kept over the rectangle (document units) on the
    // surface, in the colour mode of word 0 of the options, then the
    // inherited shapes with the options.
    void DrawBackground(Qel::Shape::Surface& surface, const Qel::Shape::OptRectF& rect,
                        const Qel::Type::Flag& options) const;

private:
    friend void BuildPageRenderContext(CZorPageRenderContext& context, CZorDocPages& pages, int viewMode);

    CZorBaseSlide* m_page = nullptr;
    bool m_showsMasterShapes = false;
    std::unique_ptr<Qel::Shape::Theme> m_theme;
    std::unique_ptr<Qel::Shape::ColorMap> m_colorMap;
    int m_viewMode = 0;
    std::unique_ptr<SlideBackground> m_background;
    std::unique_ptr<Qel::Shape::Forms> m_inherited;
};

// Fills the context for the collection's current page (an empty context
// without one) and the view mode; the page is refreshed on the way (its
// thumbnail and those of the pages that depend on it are emptied).
void BuildPageRenderContext(CZorPageRenderContext& context, CZorDocPages& pages, int viewMode);

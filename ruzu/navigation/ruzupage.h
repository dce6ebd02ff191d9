// Stsa::CZorRuzuPage: one page of a running show. It holds its slide (none
// for the end page after the last slide), the page size, the show shapes the
// view builds for it, the pen strokes (in its ink layer) and stamps the
// presenter adds and whether they are shown. The page draws two things itself: the black end
// page and the slide's background.
#pragma once

#include "commands/ruzuhost.h"
#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"

#include <memory>
#include <vector>

class CZorSlidePage;
namespace Qel::Shape {
class Surface;
}
namespace Qel::Shape::Render {
class ImageSource;
}

namespace Stsa {

class CZorRuzuShapeContainer;
class CZorRuzuPageInkLayer;
class CZorTextAnimationContainerList;
class CZorRuzuTextUnits;

// Deletes the show shapes a page owns. The shapes are the render layer's
// (ruzu/render/ruzushapecontainer.h), which defines this deleter: the page
// owns them without knowing more of them than their name.
struct RuzuShapeContainerDelete
{
    void operator()(CZorRuzuShapeContainer* shapes) const;
};

// A drawing laid over a show page (pen strokes, stamps): it draws itself on
// the page's surface (page pixels) and tells its bounds.
class IZorDynamicDraw
{
public:
    virtual ~IZorDynamicDraw() = default;
    virtual void Draw(Qel::Shape::Surface& surface, int inkVisible) = 0;
    virtual RECT GetBounds() const = 0;
    // 1 for a pen stroke, 2 for a stamp.
    virtual int GetKind() const = 0;
};

class CZorRuzuPage final : public IZorRuzuPage
{
public:
    // The slide is held for the page's life; an empty handle makes the end
    // page. The size is the presentation's page size in document units.
    CZorRuzuPage(const Qel::Memory::SharePtr<CZorSlidePage>& slide, float width, float height);
    ~CZorRuzuPage();
    CZorRuzuPage(const CZorRuzuPage&) = delete;
    CZorRuzuPage& operator=(const CZorRuzuPage&) = delete;

    // IZorRuzuPage.
    CZorSlidePage* GetSlide() override { return m_slide.Get(); }
    CZorSlidePage* GetSlidePage() const { return m_slide.Get(); }

    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    // Whether the show stops on the page: the end page always, a slide when
    // it is not hidden (the slide finishes loading first).
    bool IsShown() const;
    bool IsHidden() const { return !IsShown(); }

    // The show shapes (the page owns them); replaced by the view per visit.
    CZorRuzuShapeContainer* GetRuzuShapes() const { return m_shapes.get(); }
    void SetRuzuShapes(std::unique_ptr<CZorRuzuShapeContainer>&& shapes);

    // The animated texts laid out for the page's shapes, and the animation
    // engine's view of them.
    CZorTextAnimationContainerList& GetTextContainers() { return *m_texts; }
    CZorRuzuTextUnits& GetTextUnits() { return *m_textUnits; }

    // Made on first use from the slide's stored ink; none for the end page.
    CZorRuzuPageInkLayer* GetInkLayer();
    // A finished pen stroke: the ink layer keeps it and it joins the page's
    // drawings; without an ink layer (the end page) it is dropped (false).
    bool AddInk(std::unique_ptr<IZorDynamicDraw> stroke);
    // A stamp: the page's stamp list keeps it and it joins the page's
    // drawings (the end page takes stamps too); the stamp kept, or null.
    IZorDynamicDraw* AddStamp(std::unique_ptr<IZorDynamicDraw> stamp);
    // The strokes leave the drawings (the others keep their order), then
    // the ink layer deletes them; the slide's stored ink stays.
    void ClearInk();
    // The same for the stamps and the stamp list.
    void RemoveStamps();
    int CountDrawings(int kind) const;
    // The pen strokes and stamps drawn over the page, in the order they
    // were added (the ink layer and the stamp list own them).
    const std::vector<IZorDynamicDraw*>& GetDrawings() const { return m_drawings; }
    int GetStampCount() const { return int(m_stamps.size()); }
    int IsInkVisible() const { return m_inkVisible; }
    void SetInkVisible(int visible) { m_inkVisible = visible ? 1 : 0; }

    // The text of the slide's title placeholder, control characters as
    // blanks, trimmed; empty for the end page.
    CQelStringW GetSlideTitle() const;

    // The picture of the slide's background fill when it has more than one
    // frame; empty otherwise (and for the end page).
    Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource> GetAnimatedBackgroundImage() const;
    int HasAnimatedBackground() const;

    // The end page: the page rectangle in black (nothing for a page with a
    // slide). The surface draws in document units.
    void DrawEndPage(Qel::Shape::Surface& surface) const;
    // The slide's background, one 96-dpi pixel larger each way so that no
    // seam shows at the right and bottom edges (nothing for the end page).
    void DrawSlideBackground(Qel::Shape::Surface& surface) const;

private:
    Qel::Memory::SharePtr<CZorSlidePage> m_slide;
    float m_width;
    float m_height;
    std::unique_ptr<CZorRuzuShapeContainer, RuzuShapeContainerDelete> m_shapes;
    std::unique_ptr<CZorTextAnimationContainerList> m_texts;
    std::unique_ptr<CZorRuzuTextUnits> m_textUnits;
    std::unique_ptr<CZorRuzuPageInkLayer> m_ink;
    std::vector<std::unique_ptr<IZorDynamicDraw>> m_stamps;
    std::vector<IZorDynamicDraw*> m_drawings;
    int m_inkVisible = 1;
};

} // namespace Stsa

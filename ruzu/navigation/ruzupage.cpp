/*
 * Holds what a show keeps for one page: an optional slide, the page size, and the ink and stamps
 * added during the run. Without a slide the object acts as the end page, which counts as shown,
 * takes no ink and draws itself black. The drawing list mixes strokes and stamps as plain pointers
 * in the order they were added, while the ink layer and the stamp list hold the objects. Whatever
 * removes drawings must therefore clean that list before the objects go.
 */
#include "ruzu/navigation/ruzupage.h"

#include "animation/core/ruzutext.h"
#include "animation/text/textunitops.h"
#include "document/operations/pagequeries.h"
#include "document/pages/slidebackground.h"
#include "document/pages/slidepage.h"
#include "ruzu/navigation/pageinklayer.h"
#include "shape/form/shapeengine.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"

#include <algorithm>

namespace Stsa {

// The text units are built on the raw pointer of the text container list, so that list must be
// initialized first and outlive them.
CZorRuzuPage::CZorRuzuPage(const Qel::Memory::SharePtr<CZorSlidePage>& slide, float width, float height)
    : m_slide(slide), m_width(width), m_height(height),
      m_texts(std::make_unique<CZorTextAnimationContainerList>()),
      m_textUnits(std::make_unique<CZorRuzuTextUnits>(m_texts.get()))
{}

CZorRuzuPage::~CZorRuzuPage() = default;

bool CZorRuzuPage::IsShown() const
{
    CZorSlidePage* slide = m_slide.Get();
    if (!slide) return true;
    slide->EnsureLoaded();
    return slide->ruzu != 0;
}

// A different container replaces and destroys the old one, and null empties the page. When both
// pointers are equal, the argument is left unreleased.
void CZorRuzuPage::SetRuzuShapes(std::unique_ptr<CZorRuzuShapeContainer>&& shapes)
{
    if (shapes.get() != m_shapes.get()) m_shapes.reset(shapes.release());
}

// The layer is made on first use from the loaded slide's ink and then reused; a page without a
// slide gets null.
CZorRuzuPageInkLayer* CZorRuzuPage::GetInkLayer()
{
    if (!m_ink && m_slide.Get()) {
        m_slide->EnsureLoaded();
        m_ink = std::make_unique<CZorRuzuPageInkLayer>(m_slide->GetInk());
    }
    return m_ink.get();
}

// The list records the pointer the layer returns, since the stroke has been moved away by then.
// False means nothing was recorded: a null stroke, no layer, or a layer that returned null.
bool CZorRuzuPage::AddInk(std::unique_ptr<IZorDynamicDraw> stroke)
{
    CZorRuzuPageInkLayer* ink = stroke ? GetInkLayer() : nullptr;
    IZorDynamicDraw* kept = ink ? ink->AppendStroke(std::move(stroke)) : nullptr;
    if (!kept) return false;
    m_drawings.push_back(kept);
    return true;
}

// The pointer stays valid when the stamp vector grows, because only the owning pointers move. It
// is good until RemoveStamps.
IZorDynamicDraw* CZorRuzuPage::AddStamp(std::unique_ptr<IZorDynamicDraw> stamp)
{
    if (!stamp) return nullptr;
    m_stamps.push_back(std::move(stamp));
    m_drawings.push_back(m_stamps.back().get());
    return m_drawings.back();
}

void CZorRuzuPage::ClearInk()
{
    // GetKind is called through each pointer, so this must run before the strokes are cleared.
    std::erase_if(m_drawings, [](const IZorDynamicDraw* d) { return d->GetKind() == 1; });
    if (m_ink) m_ink->ClearStrokes();
}

void CZorRuzuPage::RemoveStamps()
{
    // Same order as for ink: clearing the stamps first would leave dangling pointers to read here.
    std::erase_if(m_drawings, [](const IZorDynamicDraw* d) { return d->GetKind() == 2; });
    m_stamps.clear();
}

int CZorRuzuPage::CountDrawings(int kind) const
{
    return int(std::count_if(m_drawings.begin(), m_drawings.end(),
                             [kind](const IZorDynamicDraw* d) { return d->GetKind() == kind; }));
}

CQelStringW CZorRuzuPage::GetSlideTitle() const
{
    CZorSlidePage* slide = m_slide.Get();
    if (!slide) return CQelStringW();
    slide->EnsureLoaded();
    std::u16string text = GetSlideTitleText(*slide).GetString();
    // Each control character or line separator becomes one space, so a tab, "Intro", CR, LF,
    // "Part" ends as "Intro", two spaces, "Part": only the ends are trimmed.
    for (char16_t& c : text)
        if (c < 0x20 || c == 0x0B || c == 0x2028 || c == 0x2029) c = u' ';
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return CQelStringW();
    const size_t last = text.find_last_not_of(u' ');
    return CQelStringW(text.substr(first, last - first + 1).c_str());
}

Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource> CZorRuzuPage::GetAnimatedBackgroundImage() const
{
    CZorSlidePage* slide = m_slide.Get();
    const std::unique_ptr<SlideBackground> background = slide ? slide->GetBackground() : nullptr;
    if (!background) return {};
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = slide->GetTheme();
    const Qel::Memory::UniquePtr<Qel::Shape::Brush> brush = background->ResolveBrush(theme.Get());
    const auto* image = dynamic_cast<const Qel::Shape::ImageBrush*>(brush.Get());
    Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource> source =
        image ? image->GetImageSource() : Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource>();
    // A single-frame image counts as not animated. The shared pointer keeps the source alive after
    // the local brush is gone.
    return source.Get() && source->GetFrameCount() > 1
               ? source
               : Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource>();
}

int CZorRuzuPage::HasAnimatedBackground() const
{
    return GetAnimatedBackgroundImage().Get() ? 1 : 0;
}

void CZorRuzuPage::DrawEndPage(Qel::Shape::Surface& surface) const
{
    using namespace Qel::Shape;
    if (m_slide.Get() || !surface.GetImpl()) return;
    const OptRectF whole{1, 0.0f, 0.0f, m_width, m_height};
    std::unique_ptr<Render::PathImplBase> path = Render::CreateRectanglePath(whole);
    if (!path) return;
    const Render::SolidBrush black(Render::ResolvedColor::FromRgb(0, 0, 0));
    surface.GetImpl()->FillPath(path.get(), black.GetImpl());
    // The outline is 1/36 inch wide, for example 2 units at 72 units per inch. If no pen is made,
    // the fill alone remains.
    const float resolution = ShapeEngine::Instance()->unitsPerInch;
    std::unique_ptr<Render::PenImplBase> pen = Render::CreateSolidPen(
        Render::ResolvedColor::FromRgb(0, 0, 0), Render::LineParameters(resolution / 36.0f));
    if (pen) surface.GetImpl()->DrawPath(path.get(), pen.get());
}

void CZorRuzuPage::DrawSlideBackground(Qel::Shape::Surface& surface) const
{
    using namespace Qel::Shape;
    CZorSlidePage* slide = m_slide.Get();
    if (!slide || !surface.GetImpl()) return;
    slide->EnsureLoaded();
    const std::unique_ptr<SlideBackground> background = slide->GetBackground();
    // One 96th of an inch, so 2 units at 192 per inch, is added to the right and bottom edges. The
    // call below needs its leading colons, as the member of the same name would otherwise hide the
    // free function.
    const float pixel = ShapeEngine::Instance()->unitsPerInch / 96.0f;
    const OptRectF rect{1, 0.0f, 0.0f, m_width + pixel, m_height + pixel};
    ::DrawSlideBackground(surface, background.get(), rect, kColorOutputAsIs,
                          Qel::Type::Flag(0, kRenderWhiteUnderlay));
}

} // namespace Stsa

/*
 * Stores what a slide background is filled with, turns that into a brush and paints it. A fill
 * record holds a brush or a theme reference, and the reference is looked up only when ResolveBrush
 * gets a theme, so the same background can paint differently under another theme.
 * DrawSlideBackground takes the theme from the surface, lets the render flags replace or suppress
 * the brush, and hands the result to FillRect. Copies and comparisons work on the contents of the
 * fill record, not on its address.
 */
#include "document/pages/slidebackground.h"

#include "document/pages/presentation.h"
#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/render/surface.h"
#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/style.h"
#include "shape/style/theme.h"

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

BackgroundFill::BackgroundFill() = default;

BackgroundFill::BackgroundFill(const BackgroundFill& other)
    : brush(other.brush), themeRef(StyleRef::Clone(other.themeRef.get()))
{}

BackgroundFill::~BackgroundFill() = default;

// The same pointer, or null on both sides, counts as equal without a look inside; null on one side
// only is unequal; otherwise the brushes compare by value.
bool BackgroundFill::operator==(const BackgroundFill& other) const
{
    const Brush* a = brush.Get();
    const Brush* b = other.brush.Get();
    if (a != b && (!a || !b || !a->Equals(*b))) return false;
    return StyleRefsEqual(themeRef.get(), other.themeRef.get());
}

SlideBackground::SlideBackground() = default;

SlideBackground::SlideBackground(const SlideBackground& other)
    : bwMode(other.bwMode), effects(other.effects), reserved(other.reserved)
{
    // The fill record is the background's own: a copy gets a copy.
    if (other.fill.Get())
        fill = SharePtr<BackgroundFill>::Adopt(std::make_unique<BackgroundFill>(*other.fill));
}

SlideBackground::~SlideBackground() = default;

// The record is made even for an empty brush, so HasFill is true while ResolveBrush returns an
// empty brush.
std::unique_ptr<SlideBackground> SlideBackground::FromBrush(const UniquePtr<Brush>& brush)
{
    auto background = std::make_unique<SlideBackground>();
    auto record = std::make_unique<BackgroundFill>();
    record->brush = brush;
    background->fill = SharePtr<BackgroundFill>::Adopt(std::move(record));
    return background;
}

// The brush stays unset, which is what makes ResolveBrush go on to the reference; no theme is
// needed yet.
std::unique_ptr<SlideBackground> SlideBackground::FromStyleRef(int32_t index, const Color& color)
{
    auto background = std::make_unique<SlideBackground>();
    auto record = std::make_unique<BackgroundFill>();
    record->themeRef = StyleRef::Create(index, color);
    background->fill = SharePtr<BackgroundFill>::Adopt(std::move(record));
    return background;
}

bool SlideBackground::operator==(const SlideBackground& other) const
{
    if (bwMode != other.bwMode || reserved != other.reserved) return false;
    const BackgroundFill* a = fill.Get();
    const BackgroundFill* b = other.fill.Get();
    if (a != b && (!a || !b || !(*a == *b))) return false;
    const Effects* ea = effects.Get();
    const Effects* eb = other.effects.Get();
    return ea == eb || (ea && eb && *ea == *eb);
}

UniquePtr<Brush> SlideBackground::ResolveBrush(const Theme* theme) const
{
    const BackgroundFill* record = fill.Get();
    if (!record) return UniquePtr<Brush>();
    // An own brush wins over a reference and needs no theme, so a null theme matters only for
    // backgrounds that have just the reference.
    if (record->brush.Get()) return record->brush;
    if (record->themeRef && theme) return ResolveStyleFill(theme, *record->themeRef);
    return UniquePtr<Brush>();
}

namespace {

void FillRect(Surface& surface, const Brush& brush, const OptRectF& rect, ColorOutputMode outputMode)
{
    std::unique_ptr<PathList> paths =
        PathList::CreateWith(PathCommandListPtr::Adopt(PathCommandList::CreateRect(rect)));
    if (!paths) return;
    brush.Fill(surface, *paths, nullptr, nullptr, {}, PathSubset::kFilledPaths, outputMode);
}

// All three channels must be exactly 255; 254 in one of them is already not white.
bool IsWhite(const Render::ResolvedColor& c)
{
    const Rgb rgb = c.GetRgb();
    return rgb.red == 255 && rgb.green == 255 && rgb.blue == 255;
}

} // namespace

void DrawSlideBackground(Surface& surface, const SlideBackground* background, const OptRectF& rect,
                         ColorOutputMode outputMode, const Qel::Type::Flag& options)
{
    // Written as negated comparisons so that a NaN width or height also returns here.
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
    const uint32_t flags = options.Word(1);
    // Comes before the brush is chosen, so the underlay stays even when the background turns out
    // empty or is skipped. It ends one unit short at the right and bottom (720 x 540 gives 719 x
    // 539) and ignores outputMode, which keeps it white.
    if (flags & kRenderWhiteUnderlay) {
        SolidBrush white(Color::FromRgb(255, 255, 255));
        OptRectF inner = rect;
        inner.width -= 1.0f;
        inner.height -= 1.0f;
        FillRect(surface, white, inner, kColorOutputAsIs);
    }
    UniquePtr<Brush> brush;
    // Takes precedence over the background, which may then be null.
    if (flags & kRenderPlainWhiteBackground)
        brush = UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(255, 255, 255)));
    else if (background)
        brush = background->ResolveBrush(surface.GetTheme());
    if (!brush.Get() || brush->GetType() == Brush::kEmpty) return;
    // The test uses the colour as it is before outputMode: one that only the output mode would
    // turn white is still painted. Gradients and other brush types are never skipped, nor is a
    // solid colour that fails to resolve. The type check is also what permits the cast to
    // SolidBrush.
    if ((flags & kRenderSkipWhiteBackground) && brush->GetType() == Brush::kSolid) {
        const SchemeColorContext context = surface.GetColorContext();
        Render::ResolvedColor resolved;
        if (static_cast<const SolidBrush&>(*brush).ResolvePaintColor(&context, kColorOutputAsIs, resolved) &&
            IsWhite(resolved))
            return;
    }
    FillRect(surface, *brush, rect, outputMode);
}

// SlideBackground: the background of a slide, layout or master (its own
// brush, or a reference into the theme's background fill styles), how it
// resolves to a brush against a theme, and how it is drawn onto a surface.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "shape/core/colormap.h"
#include "shape/core/coloroutputmode.h"
#include "shape/core/flag.h"
#include "shape/core/optrect.h"

#include <memory>

namespace Qel::Shape {
class Brush;
class Color;
class Effects;
class Surface;
class Theme;
struct StyleRef;
} // namespace Qel::Shape

// The fill of a background: an own brush, or (when it has none) a reference
// {style index, colour} into the theme's style matrix.
struct BackgroundFill
{
    BackgroundFill();
    BackgroundFill(const BackgroundFill& other);
    BackgroundFill& operator=(const BackgroundFill&) = delete;
    ~BackgroundFill();

    bool operator==(const BackgroundFill& other) const;

    Qel::Memory::UniquePtr<Qel::Shape::Brush> brush;
    std::unique_ptr<Qel::Shape::StyleRef> themeRef;
};

class SlideBackground
{
public:
    SlideBackground();
    SlideBackground(const SlideBackground& other);
    SlideBackground& operator=(const SlideBackground&) = delete;
    ~SlideBackground();

    // A background of an own brush, or of a theme reference.
    [[nodiscard]] static std::unique_ptr<SlideBackground>
    FromBrush(const Qel::Memory::UniquePtr<Qel::Shape::Brush>& brush);
    static std::unique_ptr<SlideBackground> FromStyleRef(int32_t index, const Qel::Shape::Color& color);

    bool operator==(const SlideBackground& other) const;
    // A fill record is present (a background of only a black-and-white mode
    // has none and counts as no background).
    bool HasFill() const { return !fill.IsEmpty(); }

    // The brush the background paints with: its own, else the theme's
    // background fill style the reference names (0 and 1000 the empty brush,
    // 1 to 999 a fill style, above 1000 a background fill style), with the
    // reference's colour; empty without fill, or with a reference but no theme.
    [[nodiscard]] Qel::Memory::UniquePtr<Qel::Shape::Brush>
    ResolveBrush(const Qel::Shape::Theme* theme) const;

    Qel::Shape::BlackWhiteMode bwMode = Qel::Shape::BlackWhiteUnset;
    Qel::Memory::SharePtr<BackgroundFill> fill;
    Qel::Memory::UniquePtr<Qel::Shape::Effects> effects;
    int32_t reserved = 0;
};

// Word 1 bits of the render options that the background drawing reads.
enum SlideRenderOption : uint32_t
{
    kRenderPlainWhiteBackground = 0x2000,
    kRenderWhiteUnderlay = 0x4000,
    kRenderSkipWhiteBackground = 0x10000,
    kRenderPageFrame = 0x40000,
};

// Draws the background over the rectangle (document units): optionally a
// white underlay first, then the resolved brush in the colour output mode.
// A rectangle without area draws nothing.
void DrawSlideBackground(Qel::Shape::Surface& surface, const SlideBackground* background,
                         const Qel::Shape::OptRectF& rect, Qel::Shape::ColorOutputMode outputMode,
                         const Qel::Type::Flag& options);

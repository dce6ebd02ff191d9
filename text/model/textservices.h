// The seams between the text object and the parts of the text engine that
// lay text out, paint it and edit it. The text object reaches them through
// these interfaces, registered once at start-up; until they are, the text
// object lays nothing out and draws nothing, and the formatting it would save
// or apply by class id is reported as not done.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>

class CQelParameterSet;
class CZorTextObject;
class FaceNameTable;
class IZorTextPainter;

namespace Qel::Shape {
class ColorMap;
class Surface;
class Theme;
} // namespace Qel::Shape
namespace Qel::Type {
class Flag;
}

// A drawing of the text in one colour (ARGB), the show's emphasis of a text:
// every paragraph (-1) or one alone, the others left undrawn.
struct TextHighlight
{
    int paragraph = -1;
    DWORD argb = 0;
};

// Painters, the formatter and the drawer of laid-out text.
class IZorTextEngineServices
{
public:
    virtual ~IZorTextEngineServices() = default;
    // A painter on the screen, for measuring.
    [[nodiscard]] virtual std::unique_ptr<IZorTextPainter> CreateScreenPainter(FaceNameTable* table) = 0;
    // A painter drawing on a render surface with the draw flags.
    [[nodiscard]] virtual std::unique_ptr<IZorTextPainter>
    CreateSurfacePainter(Qel::Shape::Surface& surface, FaceNameTable* table,
                         const Qel::Type::Flag& flags) = 0;
    // A text-animation container painter on the surface's device context.
    virtual std::unique_ptr<IZorTextPainter>
    CreateAnimationContainerPainter(Qel::Shape::Surface& surface, FaceNameTable* table, void* context) = 0;
    // Lays the text out with the painter (the process-wide formatter).
    virtual int Format(CZorTextObject& text, IZorTextPainter& painter, int a, int b, int c, int d) = 0;
    virtual bool IsFormatterBusy() = 0;
    // Paints the laid-out lines (mode 0 everything, 1 with the range of
    // characters selected), colours resolved with the theme and colour map;
    // with a highlight, in its colour alone.
    virtual void DrawLaidOutText(CZorTextObject& text, IZorTextPainter& painter,
                                 const Qel::Shape::Theme* theme, const Qel::Shape::ColorMap* colorMap,
                                 const Qel::Type::Flag& flags, POINT deviceOffset, int mode, int first,
                                 int count, const TextHighlight* highlight) = 0;
};

// The text edit operations that save, apply and collect formatting by class
// id (brush 0x30C8, font 0x30CD, paragraph data 0x30CB, document settings
// 0x30D5, further text properties 0x307A).
class IZorTextEditServices
{
public:
    virtual ~IZorTextEditServices() = default;
    [[nodiscard]] virtual int SaveByClass(CZorTextObject& text, CQelParameterSet& holder, DWORD classId) = 0;
    virtual int ApplyByClass(CZorTextObject& text, const CQelParameterSet& holder, DWORD classId) = 0;
    virtual int CollectRange(CZorTextObject& text, int first, int last, CQelParameterSet& holder,
                             DWORD classId) = 0;
};

// Registered by their owners at start-up (not owned here); null until then.
void SetTextEngineServices(IZorTextEngineServices* services);
IZorTextEngineServices* GetTextEngineServices();
// The registered services for a caller that cannot go on without them: when
// none are registered, "text engine services" is reported as a missing
// service (platform/base/missingservice.h) and the result is null.
IZorTextEngineServices* NeededTextEngineServices();
void SetTextEditServices(IZorTextEditServices* services);
IZorTextEditServices* GetTextEditServices();

// The maker of the text animation container painter: a painter on the
// surface's device that records the text into the container (the animation
// engine's record of a text) instead of drawing it. The animation engine
// registers it; until then no text is recorded.
using TextAnimationPainterFactory = std::unique_ptr<IZorTextPainter> (*)(Qel::Shape::Surface& surface,
                                                                         FaceNameTable* table,
                                                                         void* container);
void SetTextAnimationPainterFactory(TextAnimationPainterFactory factory);
TextAnimationPainterFactory GetTextAnimationPainterFactory();

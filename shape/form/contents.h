// The interfaces through which a shape meets the objects it hosts or is lent
// values by: its text body (contents), the listener told of its changes, and
// the render source of a placeholder that lends it inherited values. The text
// model and the slide shapes implement them.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "shape/core/colormap.h"
#include "shape/core/flag.h"
#include "shape/core/optrect.h"

#include <memory>

namespace Qel::Shape {

class ContentsSite;
class Brush;
class Effects;
class Pen;
class PathList;
class Scene3D;
class ShapeGeometry;
class Sp3D;
class Style;
class Surface;

// A hosted text body.
class Contents
{
public:
    virtual ~Contents() = default;
    // Paints the text in the host's frame.
    virtual void Draw(Surface& surface, const Qel::Type::Flag& drawFlags) = 0;
    // Lays the text out again in the host's frame (argument 0).
    virtual void Relayout(int argument) = 0;
    // The laid-out text's bounds in the host's local space.
    virtual OptRectF GetTextBounds() const = 0;
    // The text stays flat in a 3-D scene.
    virtual bool IsFlatText() const = 0;
    // A deep copy (undo snapshots keep one of the text they replace); null
    // when it cannot be made.
    [[nodiscard]] virtual std::unique_ptr<Contents> Clone() const = 0;
    // Tells the contents which host holds them now (a copied table cell
    // hands its copied text to itself).
    virtual void SetHost(ContentsSite*) {}
    // Lays the contents out in a rectangle of the host (document units): a
    // table cell's area. Contents that follow their host's frame ignore it.
    virtual void LayoutInFrame(const OptRectF&) {}
    // Whether the contents carry a layout box of their own; false while they
    // still have the default one (a cell's text until its table lays it out).
    virtual bool HasCustomInsets() const { return true; }
    // Moves the other text's paragraphs to the end of this one, leaving the
    // other empty (merged table cells gather their texts so); nothing when
    // the other text is empty or of another kind.
    virtual void AppendText(Contents&) {}
};

// The observer of a form, told the change bits (FormChangeMask) of each change.
class FormListener
{
public:
    virtual void OnChanged(const Qel::Type::Flag& mask) = 0;

protected:
    ~FormListener() = default;
};

enum FormChangeMask : uint32_t
{
    FormChangeTransform = 0x1,
    FormChangeGeometry = 0x2,
    FormChangeFill = 0x4,
    FormChangeLine = 0x8,
    FormChangeEffects = 0x10,
    FormChangeScene3D = 0x20,
    FormChangeSp3D = 0x40,
    FormChangeStyle = 0x80,
};

// Lends a shape the values it lacks (a placeholder's parent). The value
// operations get the shape's own value and style and answer the value to use.
class RenderRef
{
public:
    virtual BlackWhiteMode GetBlackWhiteMode() = 0;
    virtual void GetFill(Memory::UniquePtr<Brush>& out, const Memory::UniquePtr<Brush>& own,
                         const Memory::UniquePtr<Style>& style) = 0;
    virtual void GetLine(Memory::UniquePtr<Pen>& out, const Memory::UniquePtr<Pen>& own,
                         const Memory::UniquePtr<Style>& style) = 0;
    virtual void GetEffects(Memory::UniquePtr<Effects>& out, const Memory::UniquePtr<Effects>& own,
                            const Memory::UniquePtr<Style>& style) = 0;
    virtual void GetScene3D(Memory::UniquePtr<Scene3D>& out, const Memory::UniquePtr<Scene3D>& own,
                            const Memory::UniquePtr<Style>& style) = 0;
    virtual void GetSp3D(Memory::UniquePtr<Sp3D>& out, const Memory::UniquePtr<Sp3D>& own,
                         const Memory::UniquePtr<Style>& style) = 0;
    virtual void GetStyle(Memory::UniquePtr<Style>& out, const Memory::UniquePtr<Style>& own) = 0;
    // The inherited geometry; a source without one throws std::invalid_argument.
    virtual PathList* GetPathList() = 0;
    virtual ShapeGeometry* GetGeometry() = 0;

protected:
    ~RenderRef() = default;
};

} // namespace Qel::Shape

namespace Qel::Shape {

class Theme;
class Transformation;
struct OptionalColor;

// The host of a text body (a shape, or a table cell).
class ContentsSite
{
public:
    virtual BlackWhiteMode GetBlackWhiteMode(int context) const = 0;
    // Resizes the host so that its text rectangle gets the rectangle's size.
    virtual void FitFrameToContents(const OptRectF& rect) = 0;
    // The same for text measured to be drawn, not edited: a host may tell
    // the two apart (a shape keeps the placement it had for a save).
    virtual void FitFrameToMeasuredContents(const OptRectF& rect) { FitFrameToContents(rect); }
    virtual void GetWorldTransform(Transformation& out) const = 0;
    virtual void GetTextRect(OptRectF& out) = 0;
    virtual void GetContents(Memory::SharePtr<Contents>& out) const = 0;
    virtual void SetContents(std::unique_ptr<Contents> contents) = 0;
    virtual int GetFontReference() const = 0;
    // Text defaults a host gives its text (a table cell from its table style).
    virtual int32_t GetTextDefaultFontRef() const = 0;
    virtual int32_t GetTextDefaultColor() const = 0;
    virtual int32_t GetTextDefaultBold() const = 0;
    virtual int32_t GetTextDefaultItalic() const = 0;
    virtual void GetContentsBackground(OptionalColor& out, const Theme* theme) = 0;
    virtual float GetFrameHeight() const = 0;
    virtual bool CanFitFrameToContents() const = 0;
    virtual float GetContentsAlpha(const Theme* theme) = 0;

protected:
    ~ContentsSite() = default;
};

// Makes the contents (a text body) a new host gets when it is built without
// any: a table cell asks the table engine's factory, which the text engine
// registers.
class ContentsFactory
{
public:
    virtual ~ContentsFactory() = default;
    // New empty contents hosted by the site; null when none can be made.
    [[nodiscard]] virtual std::unique_ptr<Contents> Create(ContentsSite& host) = 0;
};

} // namespace Qel::Shape

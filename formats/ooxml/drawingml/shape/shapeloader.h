// The shape library's loaders of DrawingML shape elements: one loader turns
// one element (p:sp, a:sp, xdr:sp, dsp:sp and their connector, picture,
// group and graphic-frame siblings) into one form, filled from the element's
// shape properties, style and non-visual properties. The presentation
// derives its own loaders and overrides the virtual steps to read what only
// a slide has (placeholders, text bodies, hyperlinks).
//
// Loaders live on the stack for one element. A failed load returns an empty
// form pointer and the caller drops the element; a missing or partial style,
// or missing non-visual properties, only leave the form without them. A
// picture that cannot be decoded keeps its form, its bytes and its place and
// draws as the missing-picture placeholder.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "foundation/type/uncopyable.h"
#include "ooxml/sdobject.h"
#include "shape/core/colormap.h"

#include <memory>

namespace Qel::Shape {
class Form;
class FormShapeProperties;
class Style;
} // namespace Qel::Shape

namespace Qel::Shape::OOXml {

// What the non-visual steps of one load get: the shape element and its
// non-visual properties element (nvSpPr, nvCxnSpPr ...).
struct LoadContext
{
    const OOXML::CSDObject* element = nullptr;
    const OOXML::CSDObject* nonVisual = nullptr;
};

// The children of a shape element the loaders look up, by the element's
// kind (0 where the kind has none).
struct ShapeElementKind
{
    DWORD element;
    DWORD shapeProperties; // spPr, grpSpPr
    DWORD style;
    DWORD nonVisual;    // nvSpPr, nvCxnSpPr, nvPicPr, nvGrpSpPr, nvGraphicFramePr
    DWORD drawingProps; // cNvPr
    DWORD kindProps;    // cNvSpPr, cNvCxnSpPr, cNvPicPr, cNvGrpSpPr, cNvGraphicFramePr
    DWORD pictureFill;  // blipFill of pictures
    DWORD textBody;     // txBody of shapes
};
// The table entry of an element's kind; null for any other element.
const ShapeElementKind* FindShapeElementKind(const OOXML::CSDObject* element);

// The black-and-white modes of bwMode (ST_BlackWhiteMode positions), both
// ways; auto and values outside the table are 0 (unset).
BlackWhiteMode BlackWhiteModeFromFile(int value);
int BlackWhiteModeToFile(BlackWhiteMode mode);

// The shape properties of an spPr: the placement (xfrm, else a one-inch
// square at the origin marked unset), the geometry (the program's preset
// extension, else prstGeom then custGeom), the black-and-white mode, fill,
// line and effects. Null when memory runs out.
std::unique_ptr<FormShapeProperties> ReadShapeProperties(const OOXML::CSDObject* shapeProperties);
// The style of a style element: all four references must read, else none.
Memory::UniquePtr<Style> ReadShapeStyle(const OOXML::CSDObject* style);
// id, descr, name and hidden of a cNvPr (and, with withType, the preset the
// program's catalogue stores with a form) into the form.
void ReadDrawingPropsInto(const OOXML::CSDObject* cNvPr, Form& form, bool withType);

// The cNvPr of a load's non-visual element into the form (see
// ReadDrawingPropsInto); false without an element kind or form.
bool ReadDrawingPropsOf(const LoadContext& context, Form* form, bool withType);
// The kind's own element of a load's non-visual element (cNvSpPr,
// cNvCxnSpPr, cNvPicPr, cNvGrpSpPr, cNvGraphicFramePr); null without one.
const OOXML::CSDObject* FindKindProps(const LoadContext& context);

// Whether a preset is drawn flat: its forms lose 3-D values on loading.
bool IsNo3DPreset(int presetId);

// The loaders' child dispatcher: the form of a shape, connector, picture,
// group or graphic-frame element (p:, a: and xdr: schemas) made by a fresh
// loader of its kind; empty for any other element or a failed load.
Memory::SharePtr<Form> LoadChild(const OOXML::CSDObject* child);

class ShapeLoader : Qel::Type::Uncopyable
{
public:
    virtual ~ShapeLoader();
    // The form of a shape element, or empty when it cannot be loaded.
    virtual Memory::SharePtr<Form> Load(const OOXML::CSDObject* element);
    // A new shape with default data.
    virtual std::unique_ptr<Form> CreateForm(const OOXML::CSDObject* element);
    virtual bool ReadDrawingProps(const LoadContext& context);
    virtual bool ReadShapeProps(const LoadContext& context);
    virtual bool ReadApplicationProps(const LoadContext& context);
    virtual bool ReadContents(const OOXML::CSDObject* element);
    virtual bool Finish(const OOXML::CSDObject* element);

    const Memory::SharePtr<Form>& GetForm() const { return m_form; }

protected:
    Memory::SharePtr<Form> m_form;
};

// Connectors: a shape with two ends that may be attached to connection sites
// of other forms (cxnSp).
class ConnectionLoader : Qel::Type::Uncopyable
{
public:
    virtual ~ConnectionLoader();
    virtual Memory::SharePtr<Form> Load(const OOXML::CSDObject* element);
    virtual std::unique_ptr<Form> CreateForm(const OOXML::CSDObject* element);
    virtual bool ReadDrawingProps(const LoadContext& context);
    virtual bool ReadConnectorProps(const LoadContext& context);
    virtual bool ReadApplicationProps(const LoadContext& context);

    const Memory::SharePtr<Form>& GetForm() const { return m_form; }

protected:
    Memory::SharePtr<Form> m_form;
};

// Groups: the group's placement, child frame, fill and effects, and a form
// for every child element that loads.
class GroupLoader : Qel::Type::Uncopyable
{
public:
    virtual ~GroupLoader();
    virtual Memory::SharePtr<Form> Load(const OOXML::CSDObject* element);
    virtual std::unique_ptr<Form> CreateForm(const OOXML::CSDObject* element);
    virtual bool ReadDrawingProps(const LoadContext& context);
    virtual bool ReadGroupProps(const LoadContext& context);
    virtual bool ReadApplicationProps(const LoadContext& context);
    // The form of one child element (the base dispatcher).
    virtual Memory::SharePtr<Form> LoadChild(const OOXML::CSDObject* child);

    const Memory::SharePtr<Form>& GetForm() const { return m_form; }

protected:
    Memory::SharePtr<Form> m_form;
};

// Pictures: the picture fill (blipFill) as the picture's image, then the
// shape properties like a shape.
class PictureLoader : Qel::Type::Uncopyable
{
public:
    virtual ~PictureLoader();
    virtual Memory::SharePtr<Form> Load(const OOXML::CSDObject* element);
    // A new picture without an image source.
    virtual std::unique_ptr<Form> CreateForm(const OOXML::CSDObject* element);
    virtual bool ReadDrawingProps(const LoadContext& context);
    virtual bool ReadPictureProps(const LoadContext& context);
    virtual bool ReadApplicationProps(const LoadContext& context);

    const Memory::SharePtr<Form>& GetForm() const { return m_form; }

protected:
    Memory::SharePtr<Form> m_form;
};

} // namespace Qel::Shape::OOXml

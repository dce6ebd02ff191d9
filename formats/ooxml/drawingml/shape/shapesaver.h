// The shape library's savers of DrawingML shape elements, the counterparts
// of the loaders: one saver writes one form into an element its caller made
// (p:sp under a p:spTree, xdr:pic under an anchor ...). The saver creates the
// element's children in schema order and fills them from the form: the
// non-visual properties, the shape properties, the style and, for groups,
// one element per child form. The presentation derives its own savers and
// overrides the virtual steps to write what only a slide has (p:nvPr,
// placeholders, text bodies, hyperlinks).
//
// Savers live on the stack for one element. A false result leaves what was
// written in the element; missing optional parts (fill, line, effects, 3-D,
// style, connector ends, locks) write nothing.
#pragma once

#include "formats/ooxml/drawingml/shape/convertermap.h"
#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "foundation/type/uncopyable.h"
#include "ooxml/sdobject.h"

namespace Qel::Shape {
class Form;
class FormShapeProperties;
class Style;
class Transformation;
} // namespace Qel::Shape

namespace Qel::Shape::OOXml {

class PictureExportContext;

// The children of one element being written, made by the saver's steps
// (null until made, or where the element's kind has none).
struct SaveContext
{
    OOXML::CSDObject* element = nullptr;
    OOXML::CSDObject* nonVisual = nullptr;    // nvSpPr, nvCxnSpPr, nvPicPr, nvGrpSpPr, nvGraphicFramePr
    OOXML::CSDObject* drawingProps = nullptr; // cNvPr
    OOXML::CSDObject* kindProps = nullptr;    // cNvSpPr, cNvCxnSpPr, cNvPicPr, cNvGrpSpPr, cNvGraphicFramePr
    OOXML::CSDObject* applicationProps = nullptr; // p:nvPr (p: elements only)
    OOXML::CSDObject* shapeProperties = nullptr;  // spPr, grpSpPr
    OOXML::CSDObject* style = nullptr;
    OOXML::CSDObject* transform = nullptr; // the xfrm of graphic frames
    OOXML::CSDObject* graphic = nullptr;   // the a:graphic of graphic frames
    OOXML::CSDObject* pictureFill = nullptr;
};

// Writes the shape properties into an spPr: bwMode (unless unset), the
// placement (unless marked unset), the geometry (with writeGeometry, when it
// has paths), fill, line, effects and 3-D values, each when present. A
// placement given is written in place of the properties' own.
void WriteShapeProperties(const FormShapeProperties& properties, OOXML::CSDObject* spPr, bool writeGeometry,
                          PictureExportContext* context, const Transformation* placement = nullptr);
// Writes the four references of a style into a style element.
void WriteShapeStyle(const Style& style, OOXML::CSDObject* element);

class ShapeSaver : Qel::Type::Uncopyable
{
public:
    // A shape, connection or picture form; writeGeometry decides whether
    // prstGeom or custGeom is written.
    explicit ShapeSaver(const Memory::SharePtr<Form>& form = {}, bool writeGeometry = true);
    virtual ~ShapeSaver();
    // Writes the form into a p:sp, xdr:sp or word-art element; false when
    // the form is no shape or a required child cannot be made.
    virtual bool Save(OOXML::CSDObject* element, PictureExportContext* context);
    virtual bool WriteDrawingProps(SaveContext& context);
    virtual bool WriteShapeProps(SaveContext& context);
    virtual bool WriteApplicationProps(SaveContext& context);
    virtual bool WriteContents(SaveContext& context);
    virtual bool Finish(SaveContext& context);

    void SetForm(const Memory::SharePtr<Form>& form) { m_form = form; }
    const Memory::SharePtr<Form>& GetForm() const { return m_form; }
    void SetWriteGeometry(bool writeGeometry) { m_writeGeometry = writeGeometry; }
    bool GetWriteGeometry() const { return m_writeGeometry; }

protected:
    Memory::SharePtr<Form> m_form;
    bool m_writeGeometry;
};

class ConnectionSaver : Qel::Type::Uncopyable
{
public:
    explicit ConnectionSaver(const Memory::SharePtr<Form>& form = {});
    virtual ~ConnectionSaver();
    // Writes a connection into a p:cxnSp or xdr:cxnSp.
    virtual bool Save(OOXML::CSDObject* element, PictureExportContext* context);
    virtual bool WriteDrawingProps(SaveContext& context);
    // The locks and the attached ends (stCxn, endCxn) of the connector.
    virtual bool WriteConnectorProps(SaveContext& context);
    virtual bool WriteApplicationProps(SaveContext& context);
    virtual bool WriteContents(SaveContext& context);
    virtual bool Finish(SaveContext& context);

    void SetForm(const Memory::SharePtr<Form>& form) { m_form = form; }
    const Memory::SharePtr<Form>& GetForm() const { return m_form; }

protected:
    Memory::SharePtr<Form> m_form;
};

class PictureSaver : Qel::Type::Uncopyable
{
public:
    explicit PictureSaver(const Memory::SharePtr<Form>& form = {});
    virtual ~PictureSaver();
    // Writes a picture into a p:pic or xdr:pic: its picture fill as the
    // blipFill, then the shape properties.
    virtual bool Save(OOXML::CSDObject* element, PictureExportContext* context);
    virtual bool WriteDrawingProps(SaveContext& context);
    virtual bool WritePictureProps(SaveContext& context);
    virtual bool WriteApplicationProps(SaveContext& context);
    virtual bool WriteContents(SaveContext& context);
    virtual bool Finish(SaveContext& context);

    void SetForm(const Memory::SharePtr<Form>& form) { m_form = form; }
    const Memory::SharePtr<Form>& GetForm() const { return m_form; }

protected:
    Memory::SharePtr<Form> m_form;
};

class GroupSaver : Qel::Type::Uncopyable
{
public:
    explicit GroupSaver(const Memory::SharePtr<Form>& form = {});
    virtual ~GroupSaver();
    // Writes a group into a p:grpSp or xdr:grpSp: its placement with the
    // child frame, fill and effects, then one element per child.
    virtual bool Save(OOXML::CSDObject* element, PictureExportContext* context);
    virtual bool WriteDrawingProps(SaveContext& context);
    virtual bool WriteGroupProps(SaveContext& context);
    virtual bool WriteApplicationProps(SaveContext& context);
    // Writes one child form as a new element of its kind under the group
    // element, with a fresh base saver.
    virtual bool SaveChild(OOXML::CSDObject* group, const Memory::SharePtr<Form>& child,
                           PictureExportContext* context);
    virtual bool Finish(SaveContext& context);

    void SetForm(const Memory::SharePtr<Form>& form) { m_form = form; }
    const Memory::SharePtr<Form>& GetForm() const { return m_form; }

protected:
    Memory::SharePtr<Form> m_form;
};

class GraphicFrameSaver : Qel::Type::Uncopyable
{
public:
    explicit GraphicFrameSaver(const Memory::SharePtr<Form>& form = {});
    virtual ~GraphicFrameSaver();
    // Writes a graphic frame into a p:graphicFrame or xdr:graphicFrame: the
    // non-visual properties, the placement, and the graphic through the
    // graphic saver registered for its uri; false without one.
    virtual bool Save(OOXML::CSDObject* element, PictureExportContext* context);
    virtual bool WriteDrawingProps(SaveContext& context);
    virtual bool WriteFrameProps(SaveContext& context);
    virtual bool WriteApplicationProps(SaveContext& context);

    void SetForm(const Memory::SharePtr<Form>& form) { m_form = form; }
    const Memory::SharePtr<Form>& GetForm() const { return m_form; }

protected:
    Memory::SharePtr<Form> m_form;
};

// Writes the graphic of a frame into its a:graphicData (tables, charts and
// embedded objects, registered by uri in GraphicSaverMap).
class GraphicSaver : Qel::Type::Uncopyable
{
public:
    virtual ~GraphicSaver() = default;
    virtual bool Save(OOXML::CSDObject* graphicData, Form& graphic, PictureExportContext* context) = 0;
};

using GraphicSaverMap = ConverterMap<GraphicSaver>;
// The one map of the process (shapesaver.cpp), declared before any use.
template <>
GraphicSaverMap* GraphicSaverMap::Instance();

} // namespace Qel::Shape::OOXml

// A page's forms written as its p:spTree, in list order, through the
// presentation's savers: the shape library's savers with what only a slide
// shape has (hyperlinks in cNvPr, the p:nvPr data with the placeholder
// binding, the preserved extension list). Graphic frames go out through the
// graphic savers the presentation registers for the part before each frame
// (tables, charts, embedded objects).
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/drawingml/shape/shapesaver.h"

class CCommonSlidePartBase;
class CPartBase;
class CZorBaseSlide;
namespace Qel::Shape {
class Forms;
}

class CZorConnectionSaver : public Qel::Shape::OOXml::ConnectionSaver
{
public:
    CZorConnectionSaver(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, CPartBase* part)
        : ConnectionSaver(form), m_part(part)
    {}
    bool WriteDrawingProps(Qel::Shape::OOXml::SaveContext& context) override;
    bool WriteApplicationProps(Qel::Shape::OOXml::SaveContext& context) override;
    bool Finish(Qel::Shape::OOXml::SaveContext& context) override;

private:
    CPartBase* m_part;
};

class CZorPictureSaver : public Qel::Shape::OOXml::PictureSaver
{
public:
    CZorPictureSaver(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, CPartBase* part)
        : PictureSaver(form), m_part(part)
    {}
    bool WriteDrawingProps(Qel::Shape::OOXml::SaveContext& context) override;
    bool WriteApplicationProps(Qel::Shape::OOXml::SaveContext& context) override;
    bool Finish(Qel::Shape::OOXml::SaveContext& context) override;

private:
    CPartBase* m_part;
};

class CZorGroupSaver : public Qel::Shape::OOXml::GroupSaver
{
public:
    CZorGroupSaver(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, CPartBase* part)
        : GroupSaver(form), m_part(part)
    {}
    bool WriteDrawingProps(Qel::Shape::OOXml::SaveContext& context) override;
    bool WriteApplicationProps(Qel::Shape::OOXml::SaveContext& context) override;
    // Each child through the presentation's saver of its kind.
    bool SaveChild(OOXML::CSDObject* group, const Qel::Memory::SharePtr<Qel::Shape::Form>& child,
                   Qel::Shape::OOXml::PictureExportContext* context) override;
    bool Finish(Qel::Shape::OOXml::SaveContext& context) override;

private:
    CPartBase* m_part;
};

// A graphic frame of a slide: after its graphic, the extension list it was
// read with.
class CZorGraphicFrameSaver : public Qel::Shape::OOXml::GraphicFrameSaver
{
public:
    CZorGraphicFrameSaver(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, CPartBase* part)
        : GraphicFrameSaver(form), m_part(part)
    {}
    bool Save(OOXML::CSDObject* element, Qel::Shape::OOXml::PictureExportContext* context) override;
    bool WriteDrawingProps(Qel::Shape::OOXml::SaveContext& context) override;
    bool WriteApplicationProps(Qel::Shape::OOXml::SaveContext& context) override;

private:
    CPartBase* m_part;
};

// The slide's own data of a written form: the slide shape's hyperlinks in
// cNvPr (false without cNvPr), the p:nvPr data (false without p:nvPr or for
// a form that is no slide shape) and the preserved extension list.
bool WriteSlideDrawingProps(Qel::Shape::OOXml::SaveContext& context, Qel::Shape::Form* form, CPartBase* part);
bool WriteSlideApplicationProps(Qel::Shape::OOXml::SaveContext& context, Qel::Shape::Form* form,
                                CPartBase* part);
bool WriteSlideExtensions(Qel::Shape::OOXml::SaveContext& context, Qel::Shape::Form* form);

// Registers the presentation's table, chart and object savers for the part
// (replacing those of an earlier frame).
void RegisterPresentationGraphicSavers(CPartBase& part);

// Writes one form as a new child of the parent (p:spTree, or p:grpSp with
// inGroup set) by its kind; a form of no known kind writes nothing. A saver
// that fails leaves what it wrote. Charts and objects become pictures in
// the picture modes (framepicture.h).
void ExportTreeChild(OOXML::CSDObject* parent, const Qel::Memory::SharePtr<Qel::Shape::Form>& form,
                     CPartBase& part, bool inGroup = false);

// Fills p:spTree: the tree's own group properties (id 1, no name, an
// all-zero placement), then every form in list order. Always 1.
int ExportShapeTree(OOXML::CSDObject* tree, const Qel::Shape::Forms& forms, CPartBase& part);

// Graphic frames of a page's shape tree (p:graphicFrame, a:graphicFrame):
// the frame becomes a slide shape (or placeholder) over a graphic frame form
// whose content the graphic loader registered for its a:graphicData uri
// makes. Before each frame the presentation registers its own loaders,
// holding the part being read: tables (looking their style ids up in the
// document's own styles first), charts and embedded objects. A diagram
// frame is read from its drawing part instead (diagram.h).
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"
#include "formats/ooxml/drawingml/shape/graphicloader.h"

#include "document/shapes/zorshape.h"
#include "shape/core/keptmarkup.h"

#include <memory>

class CCommonSlidePartBase;
class CPartBase;

extern const char16_t kCompatibilityGraphicDataUri[];

// A shape element the program draws from elsewhere (a compatibility frame
// drawn from its legacy VML shape; a control drawn from its preview) kept as
// the file gave it, to be written back in its place. Without an element the
// shape writes nothing: the page keeps its source with its own markup.
class KeptFrameElement final : public ZorKeptSource
{
public:
    explicit KeptFrameElement(const OOXML::CSDObject* element);
    ~KeptFrameElement() override;
    KeptFrameElement(const KeptFrameElement&) = delete;
    KeptFrameElement& operator=(const KeptFrameElement&) = delete;
    // A copy of the element appended to the parent (nothing without one).
    bool WriteInto(OOXML::CSDObject* parent) const;

private:
    OOXML::CSDObjectPtr m_copy;
};

// A kept copy of the element (none for a null element).
std::shared_ptr<const ZorKeptSource> KeepFrameElement(const OOXML::CSDObject* element);

// An element of a shape tree the model does not read (a content part of
// another program: ink, for one), kept with the parts it names: the shape
// standing in its place writes it back as it came.
class KeptTreeElement final : public ZorKeptSource
{
public:
    explicit KeptTreeElement(const OOXML::CSDObject* element);
    ~KeptTreeElement() override;
    KeptTreeElement(const KeptTreeElement&) = delete;
    KeptTreeElement& operator=(const KeptTreeElement&) = delete;
    // The element appended to the parent, the parts it names related from
    // the parent's part.
    void WriteInto(OOXML::CSDObject* parent) const;

private:
    Qel::Shape::KeptMarkupPtr m_kept;
};

// The frame loader of slides: the frame is wrapped as a slide shape or a
// placeholder and reads the slide's non-visual properties.
class CZorGraphicFrameLoader : public Qel::Shape::OOXml::GraphicFrameLoader
{
public:
    explicit CZorGraphicFrameLoader(CPartBase* part) : m_part(part) {}
    std::unique_ptr<Qel::Shape::Form> CreateForm(const OOXML::CSDObject* element) override;
    bool ReadDrawingProps(const Qel::Shape::OOXml::LoadContext& context) override;
    bool ReadApplicationProps(const Qel::Shape::OOXml::LoadContext& context) override;

private:
    CPartBase* m_part;
};

// Registers the presentation's table, chart and object loaders for the part
// (replacing those of an earlier frame).
void RegisterPresentationGraphicLoaders(CPartBase& part);

// The frame of the shape tree added to the part's page, keeping its id; 0
// when it could not be loaded (a uri no loader knows, a graphic that could
// not be read). A diagram frame always answers 1. A compatibility frame is
// drawn as the picture of the legacy drawing's shape it names.
int ImportGraphicFrame(OOXMLElement* frame, CCommonSlidePartBase& part);
// The frame of a group: the diagram's group, else the loaded frame; empty
// when neither could be loaded.
Qel::Memory::SharePtr<Qel::Shape::Form> LoadGraphicFrameChild(const OOXMLElement* frame, CPartBase* part);
// a:graphic, the root of the drawing part of the drawing clipboard format:
// its a:graphicData (a failed read raises the part's status to 2).
class CZORD_GraphicalObject : public CSDImportHelper<CZORD_GraphicalObject>
{
public:
    CZORD_GraphicalObject(OOXMLElement* source, CCommonSlidePartBase& part);
    void RegisterHandlers() override;

private:
    int ReadGraphicData(OOXMLElement* data);
    CCommonSlidePartBase& m_slidePart;
};

// a:graphicData of a clipboard drawing: the shapes of a locked canvas, or a
// table; charts, objects and diagrams standing alone are not read.
class CZORD_GraphicalObjectData : public CSDImportHelper<CZORD_GraphicalObjectData>
{
public:
    CZORD_GraphicalObjectData(OOXMLElement* source, CCommonSlidePartBase& part);
    void RegisterHandlers() override;

private:
    int ReadLockedCanvas(OOXMLElement* canvas);
    int ReadTable(OOXMLElement* table);
    CCommonSlidePartBase& m_slidePart;
};

// a:graphic of a clipboard drawing: the frame of its a:graphicData added to
// the part's page. 0 without an element or when no frame could be made; 1
// without a:graphicData.
int ImportGraphicFrameFromGraphic(OOXMLElement* graphic, CCommonSlidePartBase& part);

// The children every slide-like root shares: p:cSld (the page's name,
// background and shape tree), p:hf (the four header and footer switches of
// masters and layouts) and the colour maps (p:clrMap of masters,
// p:clrMapOvr of slides, layouts and notes slides), in both directions.
//
// The background and the legacy VML drawing go through the readers and
// writers registered for them (PartElementReaders::background,
// legacyDrawing ...); without them the page keeps its master's background and
// no ink, and everything else is still read.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"

class CZorBaseSlide;
namespace Qel::Shape {
class Forms;
}

// p:cSld: the background and the shape tree of the page.
class CZOR_CommonSlideData : public CSDImportHelper<CZOR_CommonSlideData>
{
public:
    CZOR_CommonSlideData(OOXMLElement* source, CCommonSlidePartBase* part, CZorBaseSlide& page);
    void RegisterHandlers() override;

private:
    int ReadBackground(OOXMLElement* element);
    int ReadShapeTree(OOXMLElement* element);
    int ReadControls(OOXMLElement* element);

    CCommonSlidePartBase* m_slidePart;
    CZorBaseSlide& m_page;
};

// p:clrMapOvr: an override map becomes the page's own; p:masterClrMapping
// leaves the page on its master's map.
class CZOR_ColorMappingOverride : public CSDImportHelper<CZOR_ColorMappingOverride>
{
public:
    CZOR_ColorMappingOverride(OOXMLElement* source, CPartBase* part, CZorBaseSlide& page);
    void RegisterHandlers() override;

private:
    int ReadOverride(OOXMLElement* element);

    CZorBaseSlide& m_page;
};

// Reads p:cSld into the page: its name (not for a slide master, whose name is
// its theme's), the background and the shape tree, then, when that went
// well, the part's legacy drawing. A failure raises the part's status to 2;
// the answer is always 1 (what was read stays).
int ImportCommonSlideData(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page);
// p:hf: the four switches into the page's own record (absent ones on).
int ImportHeaderFooter(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page);
// p:clrMap (a master's own map); 0 when the element is missing.
int ImportColorMap(OOXMLElement* element, CZorBaseSlide& page);
// p:clrMapOvr; a failed walk raises the part's status to 2.
int ImportColorMapOverride(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page);

// Connector ends that name a form by id are bound to that form of the list.
void BindConnectorEnds(Qel::Shape::Forms& forms);

// Writes p:cSld as a child of the root: the page's name, its background, its
// shape tree. 0 when the shape tree could not be written.
int ExportCommonSlideData(OOXMLElement* root, CPartBase& part, CZorBaseSlide& page);
// Writes p:hf with the page's switches (its own record, else the effective one).
int ExportHeaderFooter(OOXMLElement* root, CPartBase& part, CZorBaseSlide& page);
// p:clrMap of a master: only when the page has its own map.
void ExportColorMap(OOXMLElement* root, CZorBaseSlide& page);
// p:clrMapOvr of a slide, layout or notes slide: the page's own map, else
// p:masterClrMapping.
void ExportColorMapOverride(OOXMLElement* root, CZorBaseSlide& page);

// Registers p:cSld and p:hf in the part element readers and writers.
void RegisterCommonSlideDataReaders(PartElementReaders& readers);
void RegisterCommonSlideDataWriters(PartElementWriters& writers);

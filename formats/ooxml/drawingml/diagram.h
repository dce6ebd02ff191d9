// Diagram frames (a:graphicData of the diagram uri): the diagram is drawn
// from the drawing part the file carries with it (dsp:drawing, the shapes
// its author's program laid out), read as one group of slide shapes placed
// in the frame. The drawing is found through the diagram's data part: the
// data part "data1" of a folder selects the drawing "drawing1" of it.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"
#include "shape/style/transformation.h"

class CCommonSlidePartBase;
namespace Qel::Shape {
class Form;
}

extern const char16_t kDiagramGraphicDataUri[];

// dsp:spTree into the group: each shape placed in the frame (its offset
// added to the frame's) and numbered by the part's shape id counter, which
// holds the largest id in use and is advanced before each number.
class CZOR_DiagramGroupShape : public CSDImportHelper<CZOR_DiagramGroupShape>
{
public:
    CZOR_DiagramGroupShape(OOXMLElement* tree, CPartBase* part, const Qel::Shape::Transformation& frame);
    void RegisterHandlers() override;
    // Builds the group over the frame and walks the tree (a failed walk
    // raises the part's status to 2); the group is numbered after its
    // shapes. Answers the walk's result.
    int ImportDiagram();
    const Qel::Memory::SharePtr<Qel::Shape::Form>& GetGroup() const { return m_group; }

private:
    int ReadShape(OOXMLElement* element);
    int ReadGroup(OOXMLElement* element);
    void Append(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, bool placeInFrame);

    Qel::Memory::SharePtr<Qel::Shape::Form> m_group;
    Qel::Shape::Transformation m_frame;
};

// The diagram drawing of a frame (its dsp:spTree), or null: the last
// diagram drawing related to the frame's part whose name holds the data
// part's name with "data" replaced by "drawing".
OOXMLElement* FindDiagramDrawing(const OOXMLElement* frame);

// Writes a diagram's group read by ImportDiagramFrame back as the diagram
// frame it came from: the frame with the group's id, name and placement, and
// the diagram's data, layout, style, colour and drawing parts as the file
// had them. False when the form keeps no diagram.
bool ExportDiagramFrame(OOXMLElement* parent, Qel::Shape::Form& form, CPartBase& part);

// A diagram frame of the shape tree: its group added to the part's page,
// keeping ids. A frame without drawing or placement adds nothing. Always 1.
int ImportDiagramFrame(OOXMLElement* frame, CCommonSlidePartBase& part);
// A diagram frame inside a group: the group, or empty.
Qel::Memory::SharePtr<Qel::Shape::Form> LoadDiagramFrame(const OOXMLElement* frame, CPartBase& part);

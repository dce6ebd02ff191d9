// The VML island reader: the drawings of one VML island (the markup of a
// "gte vml 1" conditional comment, parsed as XML) read into drawing nodes of
// the HTML model, with the shape types the page defines collected for the
// shapes that refer to them.
#pragma once

#include "formats/html/htmlnode.h"
#include "formats/html/vml/vmlelement.h"
#include "formats/html/vml/vmlshapes.h"

#include <pugixml.hpp>

#include <string>
class CZorHtmlReader;

// Element numbers of VML local names (VmlElementNumber; 0 for others).
enum VmlElementNumber : int
{
    kVmlShape = 1,
    kVmlRect = 2,
    kVmlRoundRect = 3,
    kVmlLine = 4,
    kVmlPolyline = 5,
    kVmlOval = 6,
    kVmlImage = 7,
    kVmlGroup = 10,
    kVmlShapetype = 11,
    kVmlTextbox = 24,
};
// The number of a local name, ASCII case ignored.
int VmlElementNumberOf(std::u16string_view localName);

// How deep the island reader goes into nested groups and shapes.
constexpr int kVmlMaxDepth = 64;

class VmlIslandReader
{
public:
    VmlIslandReader(CZorHtmlReader& reader, const pugi::xml_node& shapeTypes);

    // Reads the root's element children below parent; the first child that
    // is no drawing ends the island. 1.
    int ReadIsland(const pugi::xml_node& root, HtmlNodePosition parent);
    int ReadElement(const pugi::xml_node& element, HtmlNodePosition parent, const VmlGroupTransform* mapping);
    int ReadChildren(const pugi::xml_node& element, HtmlNodePosition node, const VmlGroupTransform* mapping);

    // The collected shape type whose id equals the text (ASCII case ignored).
    pugi::xml_node FindShapetype(std::u16string_view id) const;
    // 0 no picture frame, 1 a frame without image data, 2 one with it.
    static int ClassifyPictureFrame(const pugi::xml_node& shapeType, const pugi::xml_node& element);
    // 0 for a drawing canvas holding at most one drawing (its first shape is
    // then removed), else 1.
    static int IsRealGroup(pugi::xml_node element);

private:
    // The element context of a kind reader: the element's attributes and
    // style, the tree, the parent and the enclosing group's mapping.
    CZorVmlElementContext MakeContext(const pugi::xml_node& element, HtmlNodePosition parent,
                                      const VmlGroupTransform* mapping);
    // After the kind reader made the node: the wrap and the outline and,
    // with fillAndChildren, the interior and the element's children below
    // the node (in the mapping given).
    int FinishKind(const pugi::xml_node& element, CZorHtmlNode* node, bool fillAndChildren,
                   const VmlGroupTransform* mapping);
    int ReadKind(const pugi::xml_node& element, CZorHtmlNode* (*reader)(CZorVmlElementContext&),
                 HtmlNodePosition parent, const VmlGroupTransform* mapping, bool fillAndChildren);
    int ReadVmlImage(const pugi::xml_node& element, HtmlNodePosition parent,
                     const VmlGroupTransform* mapping);
    int ReadVmlShape(const pugi::xml_node& element, HtmlNodePosition parent,
                     const VmlGroupTransform* mapping);
    int ReadVmlEmptyFrame(const pugi::xml_node& element, HtmlNodePosition parent,
                          const VmlGroupTransform* mapping);
    int ReadGroup(pugi::xml_node element, HtmlNodePosition parent, const VmlGroupTransform* mapping);
    int ReadVmlShapetype(const pugi::xml_node& element);
    int ReadVmlTextbox(const pugi::xml_node& element, HtmlNodePosition shape);

    CZorHtmlReader& m_reader;
    pugi::xml_node m_shapeTypes;
    int m_depth = 0;
};

// The wrap of the element's w:wrap child into the layout node.
void ReadVmlWrap(const pugi::xml_node& element, const CZorHtmlNode& layout);
// For shapes that can hold text (665 to 670): the layout's HasTextBox set and a
// new text box node appended; the end position for other kinds.
HtmlNodePosition AddTextboxNode(HtmlContext& context, HtmlNodePosition shape);
void SetFitShapeToText(int flag, HtmlNodePosition shape);

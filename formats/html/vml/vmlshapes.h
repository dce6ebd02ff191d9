// The VML elements of clipboard HTML that become one drawing node each, and
// the steps every element reader and writer shares: a reader makes the node
// of its kind with its box (712), stroke (714) and fill (620) companions,
// reads the element's attributes and style properties into them, hangs the
// node under a paragraph or a group and maps it by the enclosing group's
// transform; a writer writes the node's own attributes, the style of its
// box, and its outline and interior, always from the node as it is (the
// model it writes stays unchanged).
#pragma once

#include "formats/html/css/cssdeclarations.h"
#include "formats/html/htmlnode.h"
#include "formats/html/vml/vmlelement.h"
#include "formats/html/vml/vmlpath.h"

#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

// What an element reader gets, and the fields the kinds that need more fill
// in or read.
struct CZorVmlElementContext
{
    // The element's attributes with the properties of its style attribute
    // (ReadElementDeclarations).
    CssDeclarationMap attributes;
    // The tree the node goes into and the node it goes under: a paragraph
    // (612) or a group (663) with its place in that tree.
    HtmlNodeTree* tree = nullptr;
    const CZorHtmlNode* parent = nullptr;
    // The mapping of the enclosing group (scale 0: not in a group).
    VmlGroupTransform transform;
    // The element read (v:shape and v:roundrect readers use it).
    pugi::xml_node element;

    // v:shape: the preset number of its shapetype, that shapetype (or none)
    // and the conversion of its outline.
    int32_t presetId = 0;
    pugi::xml_node shapetype;
    VmlPathConverter converter;
    // v:roundrect: the arc size in percent.
    int32_t arcSize = 0;
    // v:group: the mapping the group's children are read with.
    VmlGroupTransform childTransform;
};

// A node of a kind with its companions, as a reader makes them before they
// go into the tree.
struct VmlShapeNodes
{
    explicit VmlShapeNodes(int kind);
    HtmlNodeHolder shape;
    HtmlNodeHolder box;
    HtmlNodeHolder stroke;
    HtmlNodeHolder fill; // lines and pictures have none
    bool hasFill = true;

    VmlPropertyBundle Bundle() const;
};

// Whether a node of this kind carries a fill.
bool VmlKindHasFill(int kind);
// A node with its own copy of the attribute set (a plain copy shares it).
CZorHtmlNode CloneHtmlNode(const CZorHtmlNode& node);
// Appends a copy of node under the context's parent and copies of the
// companions under it; null (nothing appended) when the parent is no
// paragraph or group or there is no tree.
CZorHtmlNode* AttachVmlShape(const CZorVmlElementContext& context, const CZorHtmlNode& node,
                             const VmlShapeNodes& companions);
// Appends copies of the companions under an attached node.
void AttachVmlCompanions(HtmlNodeTree& tree, const CZorHtmlNode& node, const VmlShapeNodes& companions);

// Text to (x, y): split at commas and blanks, each piece a length truncated
// to an integer; a missing piece is 0. ParseIntPair reads coordorigin and
// coordsize the same way.
std::pair<int32_t, int32_t> ParsePointPair(std::u16string_view text);
std::pair<int32_t, int32_t> ParseIntPair(std::u16string_view text);
// Pairs of lengths; a lone last value is dropped.
std::vector<VmlPoint> ParsePointList(std::u16string_view text);
// The smallest and largest coordinates of the points ((0, 0) without points),
// and the points moved by (dx, dy).
VmlPoint PointsMin(const std::vector<VmlPoint>& points);
VmlPoint PointsMax(const std::vector<VmlPoint>& points);
void OffsetPoints(std::vector<VmlPoint>& points, int32_t dx, int32_t dy);

// The readers: the node in the tree, or null.
CZorHtmlNode* ReadVmlLine(CZorVmlElementContext& context);
CZorHtmlNode* ReadVmlRect(CZorVmlElementContext& context);
CZorHtmlNode* ReadVmlOval(CZorVmlElementContext& context);
CZorHtmlNode* ReadVmlPolyline(CZorVmlElementContext& context);
// Also sets the context's childTransform for the group's children.
CZorHtmlNode* ReadVmlGroup(CZorVmlElementContext& context);

// The writers take the node with its place in the tree (its companions are
// its children), the element it is written under and whether that is a
// v:group; they return the appended element, or an empty node (nothing
// appended) when the node has no box.
pugi::xml_node WriteVmlLine(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup);
pugi::xml_node WriteVmlRect(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup);
pugi::xml_node WriteVmlOval(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup);
pugi::xml_node WriteVmlArc(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup);
pugi::xml_node WriteVmlPolyline(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup);
pugi::xml_node WriteVmlCurve(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup);
// The new v:group, into which the caller writes the children.
pugi::xml_node WriteVmlGroup(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup);

// The common end of every writer: the element (already appended, with the
// kind's attributes) gets its style from box, then its outline and, except
// for lines, its interior. Removes the element and returns an empty node
// without a box.
pugi::xml_node FinishVmlElement(pugi::xml_node parent, pugi::xml_node element, const CZorHtmlNode& node,
                                const CZorHtmlNode* box, bool inGroup);
// Sets (or replaces) an attribute.
void SetVmlAttribute(pugi::xml_node element, const char* name, const std::string& value);
// The shape's box child, or null.
const CZorHtmlNode* FindVmlBox(const CZorHtmlNode& node);
// A fraction value / whole as a 16.16 fixed-point text ("6554f" for 10 of
// 100): the smallest that reads back as the value; "0f" for 0 or less.
std::string VmlFixedText(int32_t value, int32_t whole);
// The "id" of a writer: the box's element id when it has one.
void WriteVmlId(pugi::xml_node element, const CZorHtmlNode* box);
// The colour settings of a picture node on its v:imagedata element, in this
// order: grayscale "t" for greyscale (colour mode 1) and black and white (2),
// bilevel "t" for black and white, the contrast as a gain and the
// brightness as a black level, both 16.16 numbers with the suffix f
// (nothing for 0).
void WriteVmlImageSettings(pugi::xml_node data, const CZorHtmlNode& picture);

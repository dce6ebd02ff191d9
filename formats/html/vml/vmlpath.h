// VML paths into drawing nodes of the HTML model: a v:shape's coordsize,
// adj, v:formulas and path are read, the path's commands followed with a
// current point, and the outline cut into lines (664), polylines (668) and
// curves (669) with their box, fill and stroke companions. Arcs and
// quadrants become runs of short line pieces.
#pragma once

#include "formats/html/htmlnode.h"
#include "formats/html/vml/vmlguides.h"

#include <string>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
}

using VmlPoint = std::pair<int32_t, int32_t>;

struct VmlPathCommand
{
    std::u16string word;
    bool stroke = true;
    bool fill = true;
    bool strokeClearedBack = false; // cleared by a walk back from an "ns"
    bool fillClearedBack = false;
    std::vector<int32_t> args;
};

struct VmlPathSegment
{
    int kind = kHtmlLine; // kHtmlLine: two points; kHtmlFreeform: a cubic curve of four
    bool startsFigure = false;
    std::vector<VmlPoint> points;
};

// A drawing node made from a path with its companions.
struct VmlDrawingElement
{
    explicit VmlDrawingElement(int kind);
    HtmlNodeHolder node;
    HtmlNodeHolder box;
    HtmlNodeHolder fill;
    HtmlNodeHolder stroke;
};

struct VmlPathConverter
{
    // Set by the caller: the shape's size in hundredths of a point, and the
    // shape's own adj when the geometry comes from its shapetype.
    int32_t width = 0;
    int32_t height = 0;
    std::u16string instanceAdj;
    bool hasInstanceAdj = false;

    // The coordinate space (origin and limits stay 0: no reader sets them).
    int32_t coordWidth = 0;
    int32_t coordHeight = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t limitX = 0;
    int32_t limitY = 0;
    VmlGeometryContext context;
    std::u16string pathText;
    std::vector<VmlPathCommand> commands;
    std::vector<VmlPathSegment> segments;
    std::vector<VmlDrawingElement> output;
};

// Converts the element's outline; false without element or path, when a v:f
// has no eqn or the path holds no command. The drawing elements are in the
// converter's output.
bool ConvertVmlShapePath(const pugi::xml_node& element, VmlPathConverter& converter);
// The steps of the conversion, for callers that have the texts at hand.
void ParseVmlPathCommands(VmlPathConverter& converter);
void MarkVmlNoFillNoStroke(std::vector<VmlPathCommand>& commands);
void BuildVmlPathSegments(VmlPathConverter& converter);
void BuildVmlDrawingElements(VmlPathConverter& converter);

// The point of an ellipse at a whole-degree angle (from the x axis towards
// y), with centre and axis vectors u and v; rounded half away from zero.
VmlPoint EllipsePointAtAngle(int angle, VmlPoint centre, VmlPoint u, VmlPoint v);
// The points of an arc every 2 degrees from start over sweep, and its end.
void ArcToPolyline(VmlPoint centre, int32_t rx, int32_t ry, int start, int sweep, std::vector<VmlPoint>& out);
// The angle in whole degrees from the ray centre-(x1, y1) to the ray
// centre-(x2, y2), in -179 .. 180.
int VmlAngleBetween(int32_t x1, int32_t y1, int32_t cx, int32_t cy, int32_t x2, int32_t y2);

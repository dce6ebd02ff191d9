/*
 * Converts between VML drawing elements and the drawing nodes of an HTML tree, in both directions.
 * A reader fills a VmlShapeNodes with defaults, lets DispatchVmlProperties put the declared values
 * over them, derives geometry from the element's own attributes, appends the result through
 * AttachVmlShape and only then maps it by the enclosing group. A writer starts an element, sets
 * the attributes of its kind and leaves style, stroke and fill to FinishVmlElement. Line ends and
 * polyline points are stored relative to the box's top left corner, so readers subtract that
 * corner and writers add it back. A group has to be read before its children, because ReadVmlGroup
 * produces the transform they are read with.
 */
#include "formats/html/vml/vmlshapes.h"

#include "formats/html/css/cssvalues.h"
#include "formats/html/htmltext.h"
#include "formats/html/vml/vmlstrokefill.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "platform/base/convert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace VmlShapesImpl {

// Truncates toward zero (-2.7 gives -2) and saturates at the 32-bit limits. The range has to be
// cut before the cast, since casting a double outside the target range, or a NaN, is undefined in
// C++. Callers therefore add, subtract and scale in double and narrow only here.
int32_t ToInt(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Any fraction the parsed length has is cut off, not rounded, because the result goes through
// ToInt.
int32_t Length(std::u16string_view text)
{
    return ToInt(ParseCssLength(TrimHtmlSpace(text)));
}

// The lengths of a list cut at commas and white space.
std::vector<int32_t> Lengths(std::u16string_view text)
{
    std::vector<CQelStringW> pieces;
    // Comma, blank, tab and line breaks all separate, so "10,20" and "10 20" are cut at the same
    // place.
    SplitText(std::u16string(text).c_str(), pieces, u", \t\r\n");
    std::vector<int32_t> lengths;
    lengths.reserve(pieces.size());
    for (const CQelStringW& piece : pieces)
        lengths.push_back(
            Length(std::u16string_view(piece.GetString(), static_cast<size_t>(piece.GetLength()))));
    return lengths;
}

// The pointer refers to the string inside the context's map, so it must not be used after that
// entry is erased. Null means the attribute is absent; a present but empty one gives a pointer to
// an empty string.
const std::u16string* Attribute(const CZorVmlElementContext& context, std::u16string_view name)
{
    const auto it = context.attributes.find(std::u16string(name));
    return it == context.attributes.end() ? nullptr : &it->second;
}

// The name comes from the "id" attribute; an absent or empty one leaves node.text as it was.
void TakeName(const CZorVmlElementContext& context, CZorHtmlNode& node)
{
    if (const std::u16string* id = Attribute(context, u"id"); id && !id->empty()) node.text = *id;
}

// value / 100 as a 32-bit float with two decimals, as the points of a style.
std::string Points(int32_t hundredths)
{
    // 1250 gives "12.50". The value passes through a float, so very large numbers lose their
    // decimals: 2147483647 gives "21474836.00".
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(static_cast<float>(hundredths / 100.0)));
    return text;
}

// A plain number of a written element, with its sign (a child partly
// outside its group has negative coordinates in the group's space).
std::string Number(int32_t v)
{
    return std::to_string(v);
}

// A coordinate of a written element: a plain number of the group's space in a
// group, points otherwise.
std::string Coordinate(int32_t v, bool inGroup)
{
    // 1250 becomes "1250" inside a group and "12.50pt" outside one.
    return inGroup ? Number(v) : Points(v) + "pt";
}

// The product is formed in float and then truncated: 15 at scale 0.5 gives 7, and -15 gives -7.
int32_t Scaled(int32_t v, float scale)
{
    return ToInt(static_cast<double>(static_cast<float>(v) * scale));
}

// A scale of 0 marks a shape outside any group. An infinite or NaN scale is treated the same way,
// so the coordinates stay as they are instead of collapsing to 0 or to the integer limits.
bool InGroupTransform(const VmlGroupTransform& t)
{
    return t.scale != 0.0f && std::isfinite(t.scale);
}

} // namespace VmlShapesImpl

// -- nodes --------------------------------------------------------------------

bool VmlKindHasFill(int kind)
{
    // Both the constructor of VmlShapeNodes and FinishVmlElement ask this, so reading and writing
    // agree on which kinds have a fill.
    return kind != kHtmlLine && kind != kHtmlPicture;
}

// Defaults go in before any attribute is dispatched; set later, they could overwrite what the
// element declares. The fill holder exists for every kind, but without hasFill it gets no
// defaults, is not put into the bundle and is never attached.
VmlShapeNodes::VmlShapeNodes(int kind)
    : shape(kind), box(kHtmlLayout), stroke(kHtmlStroke), fill(kHtmlShading), hasFill(VmlKindHasFill(kind))
{
    SetDrawingLayoutDefaults(box);
    SetDrawingLineDefaults(stroke, kind);
    if (hasFill) SetDrawingFillDefaults(fill, kind);
}

// The pointers lead into this object, so it must outlive the bundle. The last member is the
// in-group flag, which is false for readers because they apply the group's mapping separately,
// after attaching.
VmlPropertyBundle VmlShapeNodes::Bundle() const
{
    return {&box.node, hasFill ? &fill.node : nullptr, &stroke.node, false};
}

// Clears the tree position, since the copy is not part of the tree the original stands in. The
// attribute set is cloned because a plain copy would share it: WriteVmlLine removes entries from
// its copy, and with a shared set they would vanish from the model too.
CZorHtmlNode CloneHtmlNode(const CZorHtmlNode& node)
{
    CZorHtmlNode copy = node;
    copy.place = nullptr;
    copy.placeFlag = false;
    if (node.attributes) {
        CQelParameterSet set;
        set.Attach(node.attributes->Clone());
        copy.attributes = set.Get();
    }
    return copy;
}

// The companions become children of the node, where FirstChildWithId later finds them by their
// kind.
void AttachVmlCompanions(HtmlNodeTree& tree, const CZorHtmlNode& node, const VmlShapeNodes& companions)
{
    tree.AppendChild(node, companions.box.node);
    tree.AppendChild(node, companions.stroke.node);
    if (companions.hasFill) tree.AppendChild(node, companions.fill.node);
}

// Every check on the parent comes before the first append, so a refused shape leaves nothing
// behind in the tree. The result points to the tree's own node, not to the one passed in. Readers
// still change n.box.node after this call, which relies on the appended copy sharing its attribute
// set.
CZorHtmlNode* AttachVmlShape(const CZorVmlElementContext& context, const CZorHtmlNode& node,
                             const VmlShapeNodes& companions)
{
    if (!context.tree || !context.parent || !context.parent->place) return nullptr;
    const int parentKind = context.parent->elementId;
    if (parentKind != kHtmlParagraph && parentKind != kHtmlGroup) return nullptr;
    CZorHtmlNode* attached = context.tree->AppendChild(*context.parent, node).Value();
    if (!attached) return nullptr;
    AttachVmlCompanions(*context.tree, *attached, companions);
    return attached;
}

const CZorHtmlNode* FindVmlBox(const CZorHtmlNode& node)
{
    return FirstChildWithId(node, kHtmlLayout);
}

// -- texts --------------------------------------------------------------------

std::pair<int32_t, int32_t> ParsePointPair(std::u16string_view text)
{
    // Pieces after the second are ignored: three lengths 10, 20 and 30 give (10, 20), and a single
    // 10 gives (10, 0).
    const std::vector<int32_t> lengths = VmlShapesImpl::Lengths(text);
    return {lengths.size() > 0 ? lengths[0] : 0, lengths.size() > 1 ? lengths[1] : 0};
}

std::pair<int32_t, int32_t> ParseIntPair(std::u16string_view text)
{
    return ParsePointPair(text);
}

std::vector<VmlPoint> ParsePointList(std::u16string_view text)
{
    const std::vector<int32_t> lengths = VmlShapesImpl::Lengths(text);
    std::vector<VmlPoint> points;
    points.reserve(lengths.size() / 2);
    // The test on i + 1 keeps the second index in range: five lengths give two points and the
    // fifth is left out.
    for (size_t i = 0; i + 1 < lengths.size(); i += 2)
        points.emplace_back(lengths[i], lengths[i + 1]);
    return points;
}

// Each axis is taken by itself, so the result is the top left corner of the bounding box and need
// not be one of the points: (5, 1) and (2, 9) give (2, 1).
VmlPoint PointsMin(const std::vector<VmlPoint>& points)
{
    if (points.empty()) return {0, 0};
    VmlPoint m = points.front();
    for (const VmlPoint& p : points)
        m = {std::min(m.first, p.first), std::min(m.second, p.second)};
    return m;
}

// The opposite corner of the bounding box, again axis by axis: (5, 1) and (2, 9) give (5, 9).
VmlPoint PointsMax(const std::vector<VmlPoint>& points)
{
    if (points.empty()) return {0, 0};
    VmlPoint m = points.front();
    for (const VmlPoint& p : points)
        m = {std::max(m.first, p.first), std::max(m.second, p.second)};
    return m;
}

// The sums are formed in double, so a point near the 32-bit limit stops there instead of
// overflowing.
void OffsetPoints(std::vector<VmlPoint>& points, int32_t dx, int32_t dy)
{
    for (VmlPoint& p : points)
        p = {VmlShapesImpl::ToInt(static_cast<double>(p.first) + dx),
             VmlShapesImpl::ToInt(static_cast<double>(p.second) + dy)};
}

// -- readers ------------------------------------------------------------------

CZorHtmlNode* ReadVmlLine(CZorVmlElementContext& context)
{
    using VmlShapesImpl::ToInt;
    VmlShapeNodes n(kHtmlLine);
    // The dispatch has to come before the ends are handled. It may put a position and size from
    // the style into the box, which the values derived from the ends then replace, and the flip
    // flags tested further down are read from that box.
    DispatchVmlProperties(context.attributes, n.Bundle());
    VmlShapesImpl::TakeName(context, n.shape.node);
    const std::u16string* fromText = VmlShapesImpl::Attribute(context, u"from");
    const std::u16string* toText = VmlShapesImpl::Attribute(context, u"to");
    auto [x1, y1] = fromText ? ParsePointPair(*fromText) : std::pair<int32_t, int32_t>{0, 0};
    auto [x2, y2] = toText ? ParsePointPair(*toText) : std::pair<int32_t, int32_t>{0, 0};
    const CZorHtmlNode& box = n.box.node;
    // The box is the bounding box of the two ends. From (30, 10) to (10, 50) gives left 10, top
    // 10, width 20 and height 40, with the start stored as (20, 0) and the end as (0, 40). A
    // missing "from" or "to" counts as (0, 0).
    const int32_t left = std::min(x1, x2);
    const int32_t top = std::min(y1, y2);
    HtmlSetInt(box, HtmlShapeLayoutKey::Width, ToInt(std::fabs(static_cast<double>(x2) - x1)));
    HtmlSetInt(box, HtmlShapeLayoutKey::Height, ToInt(std::fabs(static_cast<double>(y2) - y1)));
    HtmlSetInt(box, HtmlShapeLayoutKey::Left, left);
    HtmlSetInt(box, HtmlShapeLayoutKey::Top, top);
    // A flipped line is stored with its ends exchanged instead.
    if (HtmlGetInt(box, HtmlShapeLayoutKey::FlipX, 0) != 0) {
        std::swap(x1, x2);
        // The flag is cleared because the exchanged ends now express the flip; left set, it would
        // flip the line a second time. In the example above the exchange gives a start of (0, 0)
        // and an end of (20, 40), while the box stays the same.
        HtmlSetInt(box, HtmlShapeLayoutKey::FlipX, 0, PARAM_UINT8);
    }
    if (HtmlGetInt(box, HtmlShapeLayoutKey::FlipY, 0) != 0) {
        std::swap(y1, y2);
        HtmlSetInt(box, HtmlShapeLayoutKey::FlipY, 0, PARAM_UINT8);
    }
    const CZorHtmlNode& line = n.shape.node;
    HtmlSetInt(line, HtmlLineKey::StartX, ToInt(static_cast<double>(x1) - left));
    HtmlSetInt(line, HtmlLineKey::StartY, ToInt(static_cast<double>(y1) - top));
    HtmlSetInt(line, HtmlLineKey::EndX, ToInt(static_cast<double>(x2) - left));
    HtmlSetInt(line, HtmlLineKey::EndY, ToInt(static_cast<double>(y2) - top));

    CZorHtmlNode* node = AttachVmlShape(context, n.shape.node, n);
    if (!node) return nullptr;
    // The box takes the full mapping of the group. The ends are relative to the box, so the
    // group's origin does not concern them and they are only multiplied by the scale.
    ApplyGroupTransform(box, context.transform);
    if (VmlShapesImpl::InGroupTransform(context.transform))
        for (HtmlLineKey key :
             {HtmlLineKey::StartX, HtmlLineKey::StartY, HtmlLineKey::EndX, HtmlLineKey::EndY})
            HtmlSetInt(*node, key, VmlShapesImpl::Scaled(HtmlGetInt(*node, key, 0), context.transform.scale));
    return node;
}

CZorHtmlNode* ReadVmlRect(CZorVmlElementContext& context)
{
    VmlShapeNodes n(kHtmlRect);
    VmlShapesImpl::TakeName(context, n.shape.node);
    // The arc size is taken out of the map before the dispatch, so DispatchVmlProperties does not
    // get to see it; an empty value is dropped as well. The erase also changes the caller's
    // context.
    if (const auto it = context.attributes.find(u"arcsize"); it != context.attributes.end()) {
        if (!it->second.empty()) {
            // The fraction becomes whole percent: 0.25 is stored as 25, and 1.5 is cut to 100. The
            // clamp also keeps the number within the 8-bit type it is stored with.
            const int32_t percent = VmlShapesImpl::ToInt(ParseCssLength(TrimHtmlSpace(it->second)) * 100.0);
            HtmlSetInt(n.shape.node, HtmlRectKey::ArcSize, std::clamp(percent, 0, 100), PARAM_UINT8);
        }
        context.attributes.erase(it);
    }
    DispatchVmlProperties(context.attributes, n.Bundle());
    CZorHtmlNode* node = AttachVmlShape(context, n.shape.node, n);
    // The box is mapped after the attach, and only when a node was really appended.
    if (node) ApplyGroupTransform(n.box.node, context.transform);
    return node;
}

CZorHtmlNode* ReadVmlOval(CZorVmlElementContext& context)
{
    VmlShapeNodes n(kHtmlOval);
    VmlShapesImpl::TakeName(context, n.shape.node);
    DispatchVmlProperties(context.attributes, n.Bundle());
    CZorHtmlNode* node = AttachVmlShape(context, n.shape.node, n);
    if (node) ApplyGroupTransform(n.box.node, context.transform);
    return node;
}

// The points decide the box here, so they are evaluated after the dispatch and replace a position
// and size from the style. Without usable points the box keeps what the dispatch left in it, and
// no count or point array is written.
CZorHtmlNode* ReadVmlPolyline(CZorVmlElementContext& context)
{
    VmlShapeNodes n(kHtmlPolyline);
    DispatchVmlProperties(context.attributes, n.Bundle());
    VmlShapesImpl::TakeName(context, n.shape.node);
    if (const auto it = context.attributes.find(u"points"); it != context.attributes.end()) {
        std::vector<VmlPoint> points = ParsePointList(it->second);
        if (!points.empty()) {
            // Moves the outline to the origin and keeps the distance in the box. Points (10, 20),
            // (30, 5) and (50, 40) have the corner (10, 5) and become (0, 15), (20, 0) and (40,
            // 35), so the box is 40 wide and 35 high.
            const VmlPoint corner = PointsMin(points);
            OffsetPoints(points, -corner.first, -corner.second);
            const VmlPoint extent = PointsMax(points);
            const CZorHtmlNode& box = n.box.node;
            HtmlSetInt(box, HtmlShapeLayoutKey::Left, corner.first);
            HtmlSetInt(box, HtmlShapeLayoutKey::Top, corner.second);
            HtmlSetInt(box, HtmlShapeLayoutKey::Width, std::max(extent.first, 0));
            HtmlSetInt(box, HtmlShapeLayoutKey::Height, std::max(extent.second, 0));
            // The count and the array describe the same list and have to be changed together. The
            // scaling below writes the array alone because the number of points stays the same.
            HtmlSetInt(n.shape.node, HtmlPolylineKey::PointCount, static_cast<LONG>(points.size()),
                       PARAM_ULONG);
            WriteHtmlPointArray(n.shape.node, points);
        }
        context.attributes.erase(it);
    }
    CZorHtmlNode* node = AttachVmlShape(context, n.shape.node, n);
    if (!node) return nullptr;
    ApplyGroupTransform(n.box.node, context.transform);
    if (VmlShapesImpl::InGroupTransform(context.transform)) {
        std::vector<VmlPoint> points;
        // Works on the tree's node and scales without the group's origin, as the points are
        // relative to the box, which has been mapped already.
        if (ReadHtmlPointArray(*node, points) > 0) {
            for (VmlPoint& p : points)
                p = {VmlShapesImpl::Scaled(p.first, context.transform.scale),
                     VmlShapesImpl::Scaled(p.second, context.transform.scale)};
            WriteHtmlPointArray(*node, points);
        }
    }
    return node;
}

CZorHtmlNode* ReadVmlGroup(CZorVmlElementContext& context)
{
    VmlShapeNodes n(kHtmlGroup);
    DispatchVmlProperties(context.attributes, n.Bundle());
    CZorHtmlNode* node = AttachVmlShape(context, n.shape.node, n);
    if (!node) return nullptr;
    // The size is read before the group's own box is mapped by its parent. Read afterwards, it
    // could already contain the parent's scale, which is multiplied in again below.
    const int32_t width = HtmlGetInt(n.box.node, HtmlShapeLayoutKey::Width, 0);
    const int32_t height = HtmlGetInt(n.box.node, HtmlShapeLayoutKey::Height, 0);
    ApplyGroupTransform(n.box.node, context.transform);

    const std::u16string* origin = VmlShapesImpl::Attribute(context, u"coordorigin");
    const std::u16string* size = VmlShapesImpl::Attribute(context, u"coordsize");
    // A group without "coordsize" uses its own size as the space, which gives a scale of 1 when
    // its width is positive.
    const auto [ox, oy] = origin ? ParseIntPair(*origin) : std::pair<int32_t, int32_t>{0, 0};
    const auto [cw, ch] = size ? ParseIntPair(*size) : std::pair<int32_t, int32_t>{width, height};
    (void)ch; // the horizontal ratio maps both axes
    // A coordinate space without a positive width (or a group without one)
    // maps at scale 1 rather than dividing by zero.
    float scale = cw > 0 ? static_cast<float>(width) / static_cast<float>(cw) : 1.0f;
    // Also catches a group with zero or negative width. A scale of 0 must not reach the children,
    // since InGroupTransform would take them for shapes outside any group.
    if (!std::isfinite(scale) || scale <= 0.0f) scale = 1.0f;
    // Scales multiply through nested groups: a width of 200 over a space of 1000 gives 0.2, and
    // inside a parent of scale 0.5 the children get 0.1.
    if (VmlShapesImpl::InGroupTransform(context.transform)) scale *= context.transform.scale;
    // The origin stays in the units of this group's own space. The transform is set only once the
    // group is in the tree; on a null result the context keeps its former one.
    context.childTransform = {ox, oy, scale};
    return node;
}

// -- writers ------------------------------------------------------------------

void SetVmlAttribute(pugi::xml_node element, const char* name, const std::string& value)
{
    // An attribute that exists keeps its place and gets the new value; a new one goes to the end.
    // The order of the calls is therefore the order in the written element.
    pugi::xml_attribute a = element.attribute(name);
    if (!a) a = element.append_attribute(name);
    a.set_value(value.c_str());
}

// Accepts a null box, so writers can call it before FinishVmlElement decides whether the element
// stays.
void WriteVmlId(pugi::xml_node element, const CZorHtmlNode* box)
{
    if (!box) return;
    if (const WCHAR* id = HtmlGetString(*box, HtmlShapeLayoutKey::Id))
        SetVmlAttribute(element, "id", QelUtf16ToUtf8(std::u16string_view(id)));
}

// The parent must be the node the element was appended to, otherwise the removal finds nothing to
// remove. A missing stroke or fill child is simply not written, and so is a style for which
// WriteVmlStyle returns no text.
pugi::xml_node FinishVmlElement(pugi::xml_node parent, pugi::xml_node element, const CZorHtmlNode& node,
                                const CZorHtmlNode* box, bool inGroup)
{
    if (!box) {
        parent.remove_child(element);
        return {};
    }
    const CZorHtmlNode* stroke = FirstChildWithId(node, kHtmlStroke);
    // A line or picture gets no fill even if a shading child hangs under it.
    const CZorHtmlNode* fill =
        VmlKindHasFill(node.elementId) ? FirstChildWithId(node, kHtmlShading) : nullptr;
    VmlStyleContext style;
    style.element = &element;
    const VmlPropertyBundle bundle{box, fill, stroke, inGroup};
    if (const std::optional<std::string> text = WriteVmlStyle(style, bundle)) {
        // The style comes right after the kind's own attributes.
        SetVmlAttribute(element, "style", *text);
    }
    if (stroke) WriteVmlStroke(element, *stroke);
    if (fill) WriteVmlFill(element, *fill);
    return element;
}

namespace VmlShapesImpl {

// An empty parent gives an empty element, which each writer answers by returning an empty node at
// once.
pugi::xml_node Begin(pugi::xml_node parent, const char* name)
{
    return parent ? parent.append_child(name) : pugi::xml_node();
}

} // namespace VmlShapesImpl

pugi::xml_node WriteVmlLine(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup)
{
    pugi::xml_node element = VmlShapesImpl::Begin(parent, "v:line");
    if (!element) return {};
    const CZorHtmlNode* box = FindVmlBox(node);
    // Nothing can be placed without a box; the call with null takes the element just begun out
    // again.
    if (!box) return FinishVmlElement(parent, element, node, nullptr, inGroup);
    // The ends carry the position, so the style written has none; the
    // node's own box keeps it.
    const CZorHtmlNode styleBox = CloneHtmlNode(*box);
    // Read before the loop removes them: the position is still needed to turn the relative ends
    // into absolute ones. The entries are removed from the copy's set only.
    const int32_t left = HtmlGetInt(styleBox, HtmlShapeLayoutKey::Left, 0);
    const int32_t top = HtmlGetInt(styleBox, HtmlShapeLayoutKey::Top, 0);
    if (styleBox.attributes)
        for (HtmlShapeLayoutKey key : {HtmlShapeLayoutKey::Left, HtmlShapeLayoutKey::Top,
                                       HtmlShapeLayoutKey::Width, HtmlShapeLayoutKey::Height})
            styleBox.attributes->RemoveItem(HtmlKey(key));
    // Adds the box's corner to a relative end. With left and top at 1000, a start of (2000, 0) is
    // written as "3000, 1000" in a group and as "30.00pt, 10.00pt" elsewhere.
    auto point = [&](HtmlLineKey xKey, HtmlLineKey yKey) {
        using VmlShapesImpl::Coordinate;
        using VmlShapesImpl::ToInt;
        return Coordinate(ToInt(static_cast<double>(HtmlGetInt(node, xKey, 0)) + left), inGroup) + ", " +
               Coordinate(ToInt(static_cast<double>(HtmlGetInt(node, yKey, 0)) + top), inGroup);
    };
    SetVmlAttribute(element, "from", point(HtmlLineKey::StartX, HtmlLineKey::StartY));
    SetVmlAttribute(element, "to", point(HtmlLineKey::EndX, HtmlLineKey::EndY));
    WriteVmlId(element, box);
    // The style comes from the reduced copy, while stroke and fill are still looked up under the
    // original node, because the copy is only a box.
    return FinishVmlElement(parent, element, node, &styleBox, inGroup);
}

pugi::xml_node WriteVmlRect(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup)
{
    // The arc size alone picks the element name, and it is stored in percent: 25 writes a
    // v:roundrect with arcsize "16384f", and 0 writes a plain v:rect.
    const int32_t arc = HtmlGetInt(node, HtmlRectKey::ArcSize, 0);
    pugi::xml_node element = VmlShapesImpl::Begin(parent, arc != 0 ? "v:roundrect" : "v:rect");
    if (!element) return {};
    if (arc != 0) SetVmlAttribute(element, "arcsize", VmlFixedText(arc, 100));
    const CZorHtmlNode* box = FindVmlBox(node);
    WriteVmlId(element, box);
    return FinishVmlElement(parent, element, node, box, inGroup);
}

pugi::xml_node WriteVmlOval(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup)
{
    pugi::xml_node element = VmlShapesImpl::Begin(parent, "v:oval");
    if (!element) return {};
    const CZorHtmlNode* box = FindVmlBox(node);
    WriteVmlId(element, box);
    return FinishVmlElement(parent, element, node, box, inGroup);
}

pugi::xml_node WriteVmlArc(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup)
{
    pugi::xml_node element = VmlShapesImpl::Begin(parent, "v:shape");
    if (!element) return {};
    const CZorHtmlNode* box = FindVmlBox(node);
    using VmlShapesImpl::Number;
    // The coordinate space has the size of the box, so one path unit equals one unit of the stored
    // box and the arc's numbers need no scaling.
    if (box)
        SetVmlAttribute(element, "coordsize",
                        Number(HtmlGetInt(*box, HtmlShapeLayoutKey::Width, 0)) + "," +
                            Number(HtmlGetInt(*box, HtmlShapeLayoutKey::Height, 0)));
    // Held in 64 bits so that centre minus or plus radius cannot overflow; the pair helper narrows
    // the result and saturates it.
    const int64_t cx = HtmlGetInt(node, HtmlArcKey::CentreX, 0);
    const int64_t cy = HtmlGetInt(node, HtmlArcKey::CentreY, 0);
    const int64_t rx = HtmlGetInt(node, HtmlArcKey::RadiusX, 0);
    const int64_t ry = HtmlGetInt(node, HtmlArcKey::RadiusY, 0);
    std::string path = "wr";
    auto pair = [&path](int64_t x, int64_t y) {
        path += std::to_string(VmlShapesImpl::ToInt(static_cast<double>(x))) + ", " +
                std::to_string(VmlShapesImpl::ToInt(static_cast<double>(y))) + ",";
    };
    // The path command takes the ellipse's bounding box first, then the start and end points.
    // Centre (100, 50), radii 100 and 50, start (200, 50) and end (100, 100) give "wr0, 0,200,
    // 100,200, 50,100, 100,e".
    pair(cx - rx, cy - ry);
    pair(cx + rx, cy + ry);
    pair(HtmlGetInt(node, HtmlArcKey::StartX, 0), HtmlGetInt(node, HtmlArcKey::StartY, 0));
    pair(HtmlGetInt(node, HtmlArcKey::EndX, 0), HtmlGetInt(node, HtmlArcKey::EndY, 0));
    path += "e";
    SetVmlAttribute(element, "path", path);
    return FinishVmlElement(parent, element, node, box, inGroup);
}

pugi::xml_node WriteVmlPolyline(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup)
{
    pugi::xml_node element = VmlShapesImpl::Begin(parent, "v:polyline");
    if (!element) return {};
    const CZorHtmlNode* box = FindVmlBox(node);
    std::vector<VmlPoint> points;
    if (box && ReadHtmlPointArray(node, points) > 0) {
        // Turns the relative points back into absolute ones, undoing the shift made in
        // ReadVmlPolyline. Only the local vector moves; the node keeps its relative points.
        OffsetPoints(points, HtmlGetInt(*box, HtmlShapeLayoutKey::Left, 0),
                     HtmlGetInt(*box, HtmlShapeLayoutKey::Top, 0));
        std::string text;
        for (const VmlPoint& p : points) {
            text += VmlShapesImpl::Coordinate(p.first, inGroup) + ", ";
            text += VmlShapesImpl::Coordinate(p.second, inGroup) + ", ";
        }
        // The loop above leaves ", " after the last number. Blanks have to go first, because the
        // comma stands before them: "10, 20, " ends as "10, 20".
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        while (!text.empty() && text.back() == ',')
            text.pop_back();
        if (!text.empty()) SetVmlAttribute(element, "points", text);
    }
    WriteVmlId(element, box);
    return FinishVmlElement(parent, element, node, box, inGroup);
}

pugi::xml_node WriteVmlCurve(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup)
{
    pugi::xml_node element = VmlShapesImpl::Begin(parent, "v:shape");
    if (!element) return {};
    std::vector<VmlPoint> points;
    ReadHtmlPointArray(node, points);
    std::vector<int32_t> commands;
    ReadHtmlIntArray(node, HtmlFreeformKey::SegmentKinds, commands);
    // The largest coordinates span the space the path is written in; without points this is "0,0"
    // and no path follows.
    const VmlPoint extent = PointsMax(points);
    SetVmlAttribute(element, "coordsize",
                    VmlShapesImpl::Number(extent.first) + "," + VmlShapesImpl::Number(extent.second));
    if (!points.empty()) {
        auto xy = [&points](size_t i) {
            return std::to_string(points[i].first) + "," + std::to_string(points[i].second);
        };
        std::string path = "m" + xy(0);
        size_t j = 1;
        // The first point is the move, so j starts at 1. Command 0 uses one point and command 1
        // three; other values are passed over without using a point. The path stops at the first
        // command that lacks points: with commands 0 and 1, five points give a line and a curve,
        // but four give only the line.
        for (int32_t command : commands) {
            if (command == 0) {
                if (j + 1 > points.size()) break;
                path += "l" + xy(j);
                j += 1;
            } else if (command == 1) {
                if (j + 3 > points.size()) break;
                path += "c" + xy(j) + "," + xy(j + 1) + "," + xy(j + 2);
                j += 3;
            }
        }
        path += "e";
        SetVmlAttribute(element, "path", path);
    }
    return FinishVmlElement(parent, element, node, FindVmlBox(node), inGroup);
}

pugi::xml_node WriteVmlGroup(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup)
{
    pugi::xml_node element = VmlShapesImpl::Begin(parent, "v:group");
    if (!element) return {};
    const CZorHtmlNode* box = FindVmlBox(node);
    // The space starts at 0 and is as large as the box, so the children's stored coordinates can
    // be written as plain numbers without conversion.
    if (box) {
        using VmlShapesImpl::Number;
        SetVmlAttribute(element, "coordsize",
                        Number(HtmlGetInt(*box, HtmlShapeLayoutKey::Width, 0)) + ", " +
                            Number(HtmlGetInt(*box, HtmlShapeLayoutKey::Height, 0)));
        SetVmlAttribute(element, "coordorigin", "0, 0");
    }
    WriteVmlId(element, box);
    return FinishVmlElement(parent, element, node, box, inGroup);
}

// For 33 of 100 the exact value is 21626.88. Rounded up, 21627 reads back as 33.0002 and truncates
// to 33, while 21626 would read back as 32.9987 and truncate to 32.
std::string VmlFixedText(int32_t value, int32_t whole)
{
    // The smallest 16.16 fixed-point number that reads back as the value: a
    // truncated one would read back one less.
    if (value <= 0 || whole <= 0) return "0f";
    const double fixed = std::ceil(static_cast<double>(value) * 65536.0 / whole);
    return VmlShapesImpl::Number(VmlShapesImpl::ToInt(fixed)) + "f";
}

void WriteVmlImageSettings(pugi::xml_node data, const CZorHtmlNode& picture)
{
    const LONG mode = HtmlGetInt(picture, HtmlPictureKey::ColourMode, 0);
    if (mode == 1 || mode == 2) SetVmlAttribute(data, "grayscale", "t");
    if (mode == 2) SetVmlAttribute(data, "bilevel", "t");
    char text[32];
    // A gain below 1 lowers the contrast, one above raises it; a contrast of
    // 100 is the largest gain.
    const LONG contrast = std::clamp<LONG>(HtmlGetInt(picture, HtmlPictureKey::Contrast, 0), -100, 100);
    if (contrast != 0) {
        // Contrast -50 gives a gain of 32768 (one half), 50 gives 131072 (double) and -100 gives
        // 0. The value 100 needs its own case because the last formula would divide by zero. The
        // clamp above keeps the gain from going negative, which the unsigned output depends on.
        const int64_t gain = contrast < 0      ? (int64_t(contrast) + 100) * 65536 / 100
                             : contrast == 100 ? 0x7FFFFFFF
                                               : 6553600 / (100 - int64_t(contrast));
        std::snprintf(text, sizeof text, "%uf", uint32_t(gain));
        SetVmlAttribute(data, "gain", text);
    }
    // Clamped to 100 either way, so the product stays within 32700 of zero. It is printed signed
    // because a darker picture gives a negative level: -50 is written as "-16350f".
    const LONG brightness = std::clamp<LONG>(HtmlGetInt(picture, HtmlPictureKey::Brightness, 0), -100, 100);
    if (brightness != 0) {
        std::snprintf(text, sizeof text, "%df", int32_t(brightness * 327));
        SetVmlAttribute(data, "blacklevel", text);
    }
}

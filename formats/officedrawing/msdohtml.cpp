/*
 * Turns a parsed drawing into nodes of the HTML tree. Control runs from the file reader through
 * the frame builder to a walk over the top group, where shapes are dispatched by type number and
 * nested groups recurse. A converter appends its element first and then hangs stroke, box and, for
 * some kinds, fill and text under the node the tree gave back, so the append must succeed before
 * the children are made. Position, size, rotation and insets come from one shared style routine,
 * which other steps read back. Shapes and the drawing are passed as mutable because picture and
 * payload files are made on first use.
 */
#include "formats/officedrawing/msdohtml.h"

#include "formats/html/vml/vmlimagedata.h"

#include "formats/officedrawing/msdoblipfiles.h"
#include "formats/officedrawing/msdoproperties.h"
#include "formats/rtf/rtfreader.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/readfile.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// Converters test this before appending, so a shape met under another element adds nothing there.
// The paragraph is the parent of top-level shapes and the group element that of nested ones.
bool IsMsdoParent(const CZorHtmlNode& parent)
{
    return parent.elementId == kHtmlParagraph || parent.elementId == kHtmlGroup;
}

// The clamp comes before the cast because converting a double outside the range of LONG is
// undefined. Truncation goes towards zero, so 0.72 and -0.72 both give 0.
LONG MsdoAnchorUnits(double value)
{
    return LONG(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}

// Answers the node in the tree, or null when the append failed. Children and later items must go
// to this node, not to the local one passed in.
CZorHtmlNode* AppendMsdo(HtmlContext& document, const CZorHtmlNode& parent, const CZorHtmlNode& node)
{
    return document.Tree().AppendChild(parent, node).Value();
}

void AppendMsdoBox(const CMSDOShape& shape, HtmlContext& document, const CZorHtmlNode& element)
{
    CZorHtmlNode box(kHtmlLayout);
    MsdoShapeStyle(shape, box);
    AppendMsdo(document, element, box);
}

void AppendMsdoStroke(const CMSDOShape& shape, const CMSDODrawing& drawing, HtmlContext& document,
                      const CZorHtmlNode& element)
{
    CZorHtmlNode stroke(kHtmlStroke);
    MsdoShapeStroke(shape, drawing, stroke);
    AppendMsdo(document, element, stroke);
}

// The drawing is not const because a picture fill may have to make the picture's file, which
// updates the blip entry.
void AppendMsdoFill(const CMSDOShape& shape, CMSDODrawing& drawing, HtmlContext& document,
                    const CZorHtmlNode& element)
{
    CZorHtmlNode fill(kHtmlShading);
    MsdoShapeFill(shape, drawing, fill);
    AppendMsdo(document, element, fill);
}

// The ten adjust values (0 when absent).
std::vector<int32_t> MsdoAdjustValues(const CMSDOShape& shape)
{
    std::vector<int32_t> values;
    // Ids 327 to 336 are read in order so that a value's place in the list is its adjust number
    // less one. The cast keeps negative values: 0xFFFFFFFF becomes -1.
    for (uint32_t id = 327; id <= 336; ++id)
        values.push_back(int32_t(GetMsdoPropertyValue(shape, id)));
    return values;
}

// Rectangles, ovals and preset shapes: the element with its text box (when
// the shape has text), stroke, box and fill.
int ConvertMsdoFilled(CMSDODrawing& drawing, CMSDOShape& shape, HtmlContext& document,
                      const CZorHtmlNode& parent, CZorHtmlNode element, bool textAnchor)
{
    // Both early exits come before any child is made; after them the element is in the tree and
    // the answer is 1, even if a child could not be added.
    if (!IsMsdoParent(parent)) return 0;
    CZorHtmlNode* made = AppendMsdo(document, parent, element);
    if (!made) return 0;
    const bool hasText = shape.text.Present();
    if (hasText) {
        CZorHtmlNode* textBox = AppendMsdo(document, *made, CZorHtmlNode(kHtmlTextContainer));
        // A text box that cannot be added costs only the text; the stroke, box and fill still
        // follow.
        if (textBox) {
            // The view borrows the shape's own bytes and carries their length, so the text needs
            // no terminating zero, but the shape must outlive the read.
            const std::string_view rtf(reinterpret_cast<const char*>(shape.text.data), shape.text.length);
            ReadMsdoRtfText(rtf, document, *textBox);
            if (GetMsdoPropertyValue(shape, 136) == 1)
                HtmlSetInt(*textBox, HtmlContainerKey::Flow, 2, PARAM_UINT8);
        }
    }
    AppendMsdoStroke(shape, drawing, document, *made);
    CZorHtmlNode box(kHtmlLayout);
    MsdoShapeStyle(shape, box);
    if (hasText) {
        HtmlSetInt(box, HtmlShapeLayoutKey::HasTextBox, 1, PARAM_UINT8);
        // The sense is inverted: a stored 0 means wrapped and gives 1, any other value gives 0.
        HtmlSetInt(box, HtmlShapeLayoutKey::Wrapped, GetMsdoPropertyValue(shape, 133) == 0 ? 1 : 0,
                   PARAM_UINT8);
        // The whole property value is compared, not a single bit, so another combination of flags
        // gives 0.
        HtmlSetInt(box, HtmlShapeLayoutKey::FitShapeToText,
                   GetMsdoPropertyValue(shape, 191) == 0x000F0002 ? 1 : 0, PARAM_UINT8);
        // The dispatcher passes true for types 1 and 202 alone; other shapes with text get no
        // anchor items.
        if (textAnchor) MsdoTextAnchor(shape, box);
    }
    AppendMsdo(document, *made, box);
    AppendMsdoFill(shape, drawing, document, *made);
    return 1;
}

// A line has no flip items of its own here: the flips are expressed by which corners of the box it
// joins.
int ConvertMsdoLine(CMSDODrawing& drawing, CMSDOShape& shape, HtmlContext& document,
                    const CZorHtmlNode& parent)
{
    if (!IsMsdoParent(parent)) return 0;
    CZorHtmlNode line(kHtmlLine);
    CZorHtmlNode box(kHtmlLayout);
    MsdoShapeStyle(shape, box);
    // The size is read back from the styled box rather than from the anchor, because the style
    // routine exchanges width and height for shapes turned on their side. The box is therefore
    // filled first, though it is appended last.
    const LONG width = HtmlGetInt(box, HtmlShapeLayoutKey::Width, 0);
    const LONG height = HtmlGetInt(box, HtmlShapeLayoutKey::Height, 0);
    const bool flipH = (shape.Flags() & 0x40) != 0;
    const bool flipV = (shape.Flags() & 0x80) != 0;
    // Each flip moves the start to the far side of its axis and the end to the near side. With
    // width 400 and height 100, a horizontal flip alone gives a line from (400, 0) to (0, 100).
    HtmlSetInt(line, HtmlLineKey::StartX, flipH ? width : 0, PARAM_INT32);
    HtmlSetInt(line, HtmlLineKey::StartY, flipV ? height : 0, PARAM_INT32);
    HtmlSetInt(line, HtmlLineKey::EndX, flipH ? 0 : width, PARAM_INT32);
    HtmlSetInt(line, HtmlLineKey::EndY, flipV ? 0 : height, PARAM_INT32);
    CZorHtmlNode* made = AppendMsdo(document, parent, line);
    if (!made) return 0;
    AppendMsdoStroke(shape, drawing, document, *made);
    AppendMsdo(document, *made, box);
    return 1;
}

int ConvertMsdoFreeform(CMSDODrawing& drawing, CMSDOShape& shape, HtmlContext& document,
                        const CZorHtmlNode& parent)
{
    if (!IsMsdoParent(parent)) return 0;
    const CMSDOPropertyTable* table = shape.properties.get();
    const auto* segmentsEntry = GetMsdoProperty(table, 326);
    const auto* verticesEntry = GetMsdoProperty(table, 325);
    // Both the segment and the vertex entry must be there with a value other than zero; otherwise
    // nothing is appended.
    if (!segmentsEntry || !verticesEntry || !segmentsEntry->value || !verticesEntry->value) return 0;
    std::vector<std::pair<int32_t, int32_t>> vertices;
    std::vector<int> segments;
    ReadMsdoVertices(vertices, table);
    ReadMsdoSegments(segments, table);
    CZorHtmlNode curve(kHtmlFreeform);
    // The count is written even when the vertices came out empty; the array is then left off, so a
    // reader must take a count of 0 as no array.
    HtmlSetInt(curve, HtmlFreeformKey::PointCount, LONG(vertices.size()), PARAM_ULONG);
    if (!vertices.empty()) WriteHtmlPointArray(curve, vertices);
    if (!segments.empty())
        WriteHtmlIntArray(curve, HtmlFreeformKey::SegmentKinds,
                          std::vector<int32_t>(segments.begin(), segments.end()));
    CZorHtmlNode* made = AppendMsdo(document, parent, curve);
    if (!made) return 0;
    AppendMsdoStroke(shape, drawing, document, *made);
    AppendMsdoBox(shape, document, *made);
    AppendMsdoFill(shape, drawing, document, *made);
    return 1;
}

// The kind comes from the dispatcher, as the type number decides it; the ends come from the page's
// connector rules, not from the shape.
int ConvertMsdoConnector(CMSDODrawing& drawing, CMSDOShape& shape, HtmlContext& document,
                         const CZorHtmlNode& parent, LONG kind)
{
    if (!IsMsdoParent(parent)) return 0;
    CZorHtmlNode* made = AppendMsdo(document, parent, CZorHtmlNode(kHtmlConnector));
    if (!made) return 0;
    AppendMsdoStroke(shape, drawing, document, *made);
    AppendMsdoBox(shape, document, *made);
    // The element already has its stroke and box at this point. Without a page or a rule for this
    // shape id it stays in the tree, but gets no kind, ends or adjust values.
    const CMSDORule* rule = drawing.page ? FindMsdoConnectorRule(shape.ShapeId(), *drawing.page) : nullptr;
    if (!rule) return 0;
    HtmlSetInt(*made, HtmlConnectorKey::Kind, kind, PARAM_INT32);
    HtmlSetInt(*made, HtmlConnectorKey::StartShape, LONG(rule->Field(1)), PARAM_INT32);
    HtmlSetInt(*made, HtmlConnectorKey::EndShape, LONG(rule->Field(2)), PARAM_INT32);
    HtmlSetInt(*made, HtmlConnectorKey::StartSite, LONG(rule->Field(4)), PARAM_INT32);
    HtmlSetInt(*made, HtmlConnectorKey::EndSite, LONG(rule->Field(5)), PARAM_INT32);
    WriteHtmlIntArray(*made, HtmlConnectorKey::Adjustments, MsdoAdjustValues(shape));
    return 1;
}

int ConvertMsdoControl(CMSDOShape& shape, HtmlContext& document, const CZorHtmlNode& parent)
{
    if (!IsMsdoParent(parent)) return 0;
    CZorHtmlNode control(kHtmlImportedDrawing);
    // The payload file is made only after the parent was accepted. When there is no payload the
    // path is empty, and the control is still added with its box.
    HtmlSetString(control, HtmlImportedDrawingKey::Path, QelUtf8ToUtf16(GetMsdoOlePath(shape)));
    CZorHtmlNode* made = AppendMsdo(document, parent, control);
    if (!made) return 0;
    AppendMsdoBox(shape, document, *made);
    return 1;
}

int ConvertMsdoPicture(CMSDODrawing& drawing, CMSDOShape& shape, HtmlContext& document,
                       const CZorHtmlNode& parent)
{
    // Without a blip store there is nothing to look a picture up in, so a plain rectangle with the
    // same box holds its place.
    if (!drawing.group || !drawing.group->hasBlipStore) {
        CZorHtmlNode* rect = AppendMsdo(document, parent, CZorHtmlNode(kHtmlRect));
        if (rect) AppendMsdoBox(shape, document, *rect);
        return 1;
    }
    const uint32_t index = GetMsdoPropertyValue(shape, 260);
    // 0, or an index past the blip store, names no picture.
    if (index == 0 || index > drawing.group->blips.size()) return 0;
    // Stored picture numbers count from 1, so number 1 is blips[0]; the test above keeps the
    // subtraction from wrapping at 0.
    const std::string path = GetMsdoBlipPath(drawing.group->blips[index - 1]);
    CZorHtmlNode picture(kHtmlPicture);
    HtmlSetString(picture, HtmlPictureKey::Path, QelUtf8ToUtf16(path));
    HtmlSetInt(picture, HtmlPictureKey::Carried02, 1, PARAM_UINT8);
    LONG width = 0, height = 0;
    // The crops are fractions of the picture's own size, so a picture that cannot be measured is
    // dropped before anything is appended.
    if (!MeasureVmlPicture(path, width, height)) return 0;
    MsdoPictureAdjust(shape, picture, width, height);
    if (!IsMsdoParent(parent)) return 0;
    CZorHtmlNode* made = AppendMsdo(document, parent, picture);
    if (!made) return 0;
    AppendMsdoBox(shape, document, *made);
    AppendMsdoStroke(shape, drawing, document, *made);
    return 1;
}

} // namespace

// The shape's own anchor wins over the child anchor, and the choice also picks the scale. With
// neither readable the result stays all zeros.
MsdoAnchor MsdoShapeAnchor(const CMSDOShape& shape)
{
    MsdoAnchor out;
    int32_t rect[4] = {};
    bool child = false;
    if (!CMSDOShape::ReadRect(shape.anchor, rect)) {
        if (!CMSDOShape::ReadRect(shape.childAnchor, rect)) return out;
        child = true;
    }
    // A child anchor is multiplied by 12, so 10 gives 120. Other anchors go through millimetres,
    // at 283.465 hundredths of a point each: 10000 gives 2.54 mm and then 720.
    const auto units = [child](double v) {
        return MsdoAnchorUnits(child ? v * 12.0 : v * 2.54 / 10000.0 * 283.465);
    };
    out.left = units(rect[0]);
    out.top = units(rect[1]);
    out.right = units(rect[2]);
    out.bottom = units(rect[3]);
    // The difference is taken in double because two 32-bit edges can lie further apart than an
    // int32_t holds. It is scaled by itself and so can differ from right less left: edges 10 and
    // 20 become 0 and 1, while the width 0.72 becomes 0.
    out.width = units(double(rect[2]) - double(rect[0]));
    out.height = units(double(rect[3]) - double(rect[1]));
    return out;
}

LONG MsdoRotation(uint32_t value)
{
    const double degrees = std::trunc(FixedToDegrees(value));
    // Only the low sixteen bits count, read as signed: 65446 becomes -90, and the next step makes
    // that 270. One turn is added at most, and angles above 359 are not reduced.
    LONG rotation = int16_t(uint16_t(uint32_t(degrees)));
    if (rotation < 0) rotation += 360;
    return rotation;
}

LONG MsdoTextInset(uint32_t emu)
{
    // Adding a half before the truncation rounds to the nearest millimetre. 91440 EMU is 2.54 mm
    // and becomes 3, which ends as 850; 45720 is 1.27 mm, becomes 1 and ends as 283.
    const int64_t millimetres = int64_t(double(emu) / 36000.0 + 0.5);
    // The product needs 64 bits: the largest inset is about 119305 mm, which passes 32 bits here
    // long before the division brings it back down.
    const int64_t product = millimetres * 100 * 283465;
    // Rounded half away from zero, as a multiply-divide does.
    return LONG(std::min<int64_t>((product + 50000) / 100000, INT32_MAX));
}

void MsdoTextAnchor(const CMSDOShape& shape, const CZorHtmlNode& box)
{
    // Indexed by the stored anchor: 0, 1 and 2 are the three vertical places, 3 to 5 repeat them
    // centred, and the last four use only the first and third place. Anchor 4 gives vertical 1 and
    // horizontal 3; anchor 7 gives 2 and 1.
    static constexpr LONG kVertical[] = {0, 1, 2, 0, 1, 2, 0, 2, 0, 2};
    const uint32_t anchor = GetMsdoPropertyValue(shape, 135);
    // This also keeps the index inside the ten-entry table.
    if (anchor > 9) return;
    const bool centred = anchor == 3 || anchor == 4 || anchor == 5 || anchor == 8 || anchor == 9;
    HtmlSetInt(box, HtmlShapeLayoutKey::TextAnchorVertical, kVertical[anchor], PARAM_ULONG);
    HtmlSetInt(box, HtmlShapeLayoutKey::TextAnchorHorizontal, centred ? 3 : 1, PARAM_ULONG);
}

void MsdoShapeStyle(const CMSDOShape& shape, CZorHtmlNode& box)
{
    // The shape id travels as the node's entry number, not as an item.
    box.entryNumber = int(shape.ShapeId());
    const MsdoAnchor anchor = MsdoShapeAnchor(shape);
    const LONG rotation = MsdoRotation(GetMsdoPropertyValue(shape, 4));
    // Within 45 degrees of a quarter or three-quarter turn, width and height change places. An
    // anchor of 400 by 100 at 90 degrees gives Width 100 and Height 400; at 44 degrees it keeps
    // 400 by 100.
    const bool turned = (rotation >= 45 && rotation <= 134) || (rotation >= 225 && rotation <= 314);
    HtmlSetInt(box, HtmlShapeLayoutKey::Width, turned ? anchor.height : anchor.width, PARAM_INT32);
    HtmlSetInt(box, HtmlShapeLayoutKey::Height, turned ? anchor.width : anchor.height, PARAM_INT32);
    HtmlSetInt(box, HtmlShapeLayoutKey::Inline, 0, PARAM_UINT8);
    HtmlSetInt(box, HtmlShapeLayoutKey::VerticalRelative, 0, PARAM_UINT8);
    HtmlSetInt(box, HtmlShapeLayoutKey::HorizontalRelative, 0, PARAM_UINT8);
    HtmlSetInt(box, HtmlShapeLayoutKey::Rotation, rotation, PARAM_UINT16);
    HtmlSetInt(box, HtmlShapeLayoutKey::Top, anchor.top, PARAM_INT32);
    HtmlSetInt(box, HtmlShapeLayoutKey::Left, anchor.left, PARAM_INT32);
    HtmlSetInt(box, HtmlShapeLayoutKey::FontDirection, LONG(GetMsdoPropertyValue(shape, 137)), PARAM_ULONG);
    HtmlSetInt(box, HtmlShapeLayoutKey::TextInsetLeft, MsdoTextInset(GetMsdoPropertyValue(shape, 129)),
               PARAM_INT32);
    HtmlSetInt(box, HtmlShapeLayoutKey::TextInsetRight, MsdoTextInset(GetMsdoPropertyValue(shape, 131)),
               PARAM_INT32);
    HtmlSetInt(box, HtmlShapeLayoutKey::TextInsetTop, MsdoTextInset(GetMsdoPropertyValue(shape, 130)),
               PARAM_INT32);
    HtmlSetInt(box, HtmlShapeLayoutKey::TextInsetBottom, MsdoTextInset(GetMsdoPropertyValue(shape, 132)),
               PARAM_INT32);
}

// Only a picture's answer is passed on; the other kinds answer 1 even when their converter added
// nothing. The group and page walks ignore the answer, so one shape that fails does not stop the
// rest.
int ConvertMsdoShape(CMSDODrawing& drawing, CMSDOShape& shape, HtmlContext& document,
                     const CZorHtmlNode& parent)
{
    const uint32_t type = shape.ShapeType();
    switch (type) {
    case 0:
        ConvertMsdoFreeform(drawing, shape, document, parent);
        return 1;
    case 1:
    case 202:
        ConvertMsdoFilled(drawing, shape, document, parent, CZorHtmlNode(kHtmlRect), true);
        return 1;
    case 2:
        ConvertMsdoFilled(drawing, shape, document, parent, CZorHtmlNode(kHtmlRect), false);
        return 1;
    case 3:
        ConvertMsdoFilled(drawing, shape, document, parent, CZorHtmlNode(kHtmlOval), false);
        return 1;
    case 20:
        ConvertMsdoLine(drawing, shape, document, parent);
        return 1;
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
        // Type 32 gives kind 0, types 33 to 36 give 1, and 37 to 40 give 2.
        ConvertMsdoConnector(drawing, shape, document, parent, type == 32 ? 0 : type <= 36 ? 1 : 2);
        return 1;
    case 75:
        return ConvertMsdoPicture(drawing, shape, document, parent);
    case 201:
        ConvertMsdoControl(shape, document, parent);
        return 1;
    default: {
        // A type without a case of its own keeps its number as the preset, so it still yields an
        // element and is not lost.
        CZorHtmlNode preset(kHtmlPresetShape);
        HtmlSetInt(preset, HtmlPresetShapeKey::Preset, LONG(type), PARAM_ULONG);
        WriteHtmlIntArray(preset, HtmlPresetShapeKey::Adjustments, MsdoAdjustValues(shape));
        ConvertMsdoFilled(drawing, shape, document, parent, preset, false);
        return 1;
    }
    }
}

int ConvertMsdoGroup(CMSDODrawing& drawing, CMSDOGroup* group, HtmlContext& document,
                     const CZorHtmlNode& parent)
{
    if (!group) return 0;
    CZorHtmlNode* element = AppendMsdo(document, parent, CZorHtmlNode(kHtmlGroup));
    // When the group element cannot be added its children are skipped too, as they would have no
    // parent.
    if (!element) return 1;
    for (size_t i = 0; i < group->children.size(); ++i) {
        CMSDOElement* child = group->children[i].get();
        if (i == 0) {
            // The group's own shape record: the group's stroke and box.
            if (child->IsShape()) {
                const auto& own = static_cast<const CMSDOShape&>(*child);
                AppendMsdoStroke(own, drawing, document, *element);
                AppendMsdoBox(own, document, *element);
            }
            // The first child is never converted as a shape of its own, whatever it is; drawing
            // starts with the second.
            continue;
        }
        if (child->IsShape())
            ConvertMsdoShape(drawing, static_cast<CMSDOShape&>(*child), document, *element);
        else
            ConvertMsdoGroup(drawing, static_cast<CMSDOGroup*>(child), document, *element);
    }
    return 1;
}

int BuildMsdoHtml(CMSDODrawing& drawing, HtmlContext& document)
{
    HtmlNodeTree& tree = document.Tree();
    // A tree that already has a root is kept, and the new body is added under it.
    if (tree.Empty()) tree.SetRoot(CZorHtmlNode(kHtmlRoot));
    CZorHtmlNode* root = document.Root();
    if (!root) return 1;
    CZorHtmlNode* body = tree.AppendChild(*root, CZorHtmlNode(kHtmlPresentationBody)).Value();
    CZorHtmlNode* paragraph = body ? tree.AppendChild(*body, CZorHtmlNode(kHtmlParagraph)).Value() : nullptr;
    if (!paragraph || !drawing.page || !drawing.page->group) return 1;
    // Unlike in nested groups, the first child goes to the converter like the others. A shape of
    // type 0 without vertices adds nothing.
    for (const auto& child : drawing.page->group->children) {
        if (child->IsShape())
            ConvertMsdoShape(drawing, static_cast<CMSDOShape&>(*child), document, *paragraph);
        else
            ConvertMsdoGroup(drawing, static_cast<CMSDOGroup*>(child.get()), document, *paragraph);
    }
    return 1;
}

int ReadMsdoClipboardFile(const std::string& path, CMSDODrawing& drawing, HtmlContext& document)
{
    std::vector<BYTE> bytes;
    const HRESULT read = QelReadRegularFile(path, kMaxMsdoClipboardFile, bytes);
    if (FAILED(read)) {
        QelSetError(DWORD(read));
        return 0;
    }
    // The drawing takes over the bytes. Success is judged by the page and its top group, and that
    // test comes before the build so that a failed read leaves the document as it was.
    drawing.Parse(std::move(bytes));
    if (!drawing.page || !drawing.page->group) return 0;
    return BuildMsdoHtml(drawing, document);
}

/*
 * Builds a DrawingML group as text from a legacy v:group and parses that text into an element tree
 * for the caller. ImportLegacyGroupDrawing finds the group by its spid and hands it to
 * GroupWriter, which walks the children depth first and writes markup for the kinds it draws;
 * TextWriter does the same for the content of a text box. A child that draws nothing yields an
 * empty string, and that emptiness travels upwards: a group without drawn children is empty too,
 * and an empty top group becomes null. Shape ids come from the part's counter, which advances with
 * each element written.
 */
#include "formats/ooxml/vml/vmlgroupdrawing.h"

#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/vml/vmlimport.h"
#include "formats/ooxml/vml/vmlvalues.h"
#include "foundation/text/xmlescape.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/saxreader.h"
#include "platform/base/convert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace El = OOXML::El;
namespace At = OOXML::At;
using OOXML::CSDObject;
using Qel::Shape::Color;
using Qel::Shape::OptRectF;
using Qel::Shape::PointF;

// Helpers in a namespace of the file's own (the library builds as one unit).
namespace vmlgroupdrawing {

// Child coordinates are written this many times their VML value, so that a
// small coordinate space keeps its fractions in whole numbers.
constexpr double kCoordinateScale = 100.0;
// Nesting beyond this is not followed.
constexpr int kMaxDepth = 16;

// A null element, a missing attribute and an empty one all come back as an empty view, so callers
// need only test empty(). Nothing is copied: the view wraps the pointer that GetAttributeText
// returns.
std::string_view Text(const CSDObject* e, DWORD attribute)
{
    const char* text = e ? e->GetAttributeText(attribute) : nullptr;
    return text ? std::string_view(text) : std::string_view();
}

// Only ASCII letters change. The bytes of a multi-byte UTF-8 character lie outside A to Z and pass
// through untouched.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// ST_TrueFalse: "t", "true" (also "on", "1") are true; fallback when absent.
bool Flag(const CSDObject* e, DWORD attribute, bool fallback)
{
    const std::string value = Lower(Text(e, attribute));
    if (value.empty()) return fallback;
    return value == "t" || value == "true" || value == "on" || value == "1";
}

// The value of one key of a CSS-like style ("key:value;..."); empty when absent.
std::string StyleValue(std::string_view style, std::string_view key)
{
    // The key must be given in lower case, since only the name found in the style is lowered. The
    // first match wins and the value keeps its case. With "width:10pt; Flip:x" and the key "flip",
    // the second item is cut at its first colon into " Flip" and "x"; the name is trimmed,
    // matches, and "x" is returned.
    size_t at = 0;
    while (at < style.size()) {
        size_t end = style.find(';', at);
        if (end == std::string_view::npos) end = style.size();
        std::string_view item = style.substr(at, end - at);
        at = end + 1;
        const size_t colon = item.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = item.substr(0, colon);
        std::string_view value = item.substr(colon + 1);
        auto trim = [](std::string_view& s) {
            while (!s.empty() &&
                   (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
                s.remove_prefix(1);
            while (!s.empty() &&
                   (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
                s.remove_suffix(1);
        };
        trim(name);
        trim(value);
        if (Lower(name) == key) return std::string(value);
    }
    return std::string();
}

// Six upper-case digits without a leading #, as srgbClr takes them: red 255, green 128, blue 0
// gives FF8000. Alpha is not included; Fill writes it separately.
std::string Hex(const Color& color)
{
    const auto rgb = color.GetRgb();
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", unsigned(rgb.red), unsigned(rgb.green),
                  unsigned(rgb.blue));
    return buffer;
}

std::string Escape(std::string_view text)
{
    return XmlEscaped(text, kXmlEscapeQuote);
}

// Rounds to the nearest whole number for use in markup. std::llround has no defined result for a
// value beyond the range of long long, so the value is clamped first. A NaN, which clamping would
// let through, becomes 0, and so does an infinity.
long long Whole(double value)
{
    if (!std::isfinite(value)) return 0;
    return std::llround(std::clamp(value, -1.0e15, 1.0e15));
}

// EMUs of a length with a unit (document units from the value reader).
long long Emu(float documentUnits)
{
    return Qel::Shape::OOXml::UnitsToEmu(std::isfinite(documentUnits) ? documentUnits : 0.0f);
}

// The DrawingML text of a VML text box's HTML-like content.
class TextWriter
{
public:
    // The paragraphs of the text box; empty when it holds no text.
    std::string Paragraphs(const CSDObject* textbox)
    {
        // Block closes a paragraph only where a div or p begins or ends, so text after the last of
        // these is still in m_paragraph and needs the closing call that follows. The writer keeps
        // its output, so one TextWriter serves one text box.
        Block(textbox, 0);
        EndParagraph();
        return m_out;
    }

private:
    // The formatting in force at one element. It is handed down by value through Styled and
    // Inline, so what an element sets holds for its own subtree and does not reach its siblings.
    struct RunStyle
    {
        std::string colour; // RRGGBB, empty for the default
        std::string face;
        int size = 0; // hundredths of a point, 0 for the default
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };

    static std::string Name(const CSDObject* e)
    {
        return Lower(QelUtf16ToUtf8(e->GetLocalName().GetString()));
    }

    static std::string Attribute(const CSDObject* e, const char* name)
    {
        CQelStringW value;
        return e->GetUnknownAttribute("", name, &value) ? QelUtf16ToUtf8(value.GetString()) : std::string();
    }

    // HTML's font sizes 1 to 7 in points.
    static int FontTagSize(const std::string& size)
    {
        static const int points[] = {8, 10, 12, 14, 18, 24, 36};
        // Sizes count from 1 and the table from 0: size 3 reads points[2], 12 points, and returns
        // 1200. Text that is no number reads as 0 and, like any size outside 1 to 7, returns 0,
        // which leaves the inherited size in place.
        const int n = std::atoi(size.c_str());
        return n >= 1 && n <= 7 ? points[n - 1] * 100 : 0;
    }

    // Starts from the parent's style and changes only what this element sets. Tag names and font
    // attributes are read first and the style attribute after them, so where both give a size,
    // colour or face, the style attribute wins.
    static RunStyle Styled(const CSDObject* e, const std::string& name, RunStyle style)
    {
        if (name == "b" || name == "strong") style.bold = true;
        if (name == "i" || name == "em") style.italic = true;
        if (name == "u") style.underline = true;
        if (name == "font") {
            if (const std::string face = Attribute(e, "face"); !face.empty())
                style.face = face.substr(0, face.find(','));
            if (const int size = FontTagSize(Attribute(e, "size")); size > 0) style.size = size;
            if (const std::string colour = Attribute(e, "color"); !colour.empty())
                style.colour = Hex(Qel::Shape::Vml::ParseVmlColor(colour));
        }
        const std::string css = Attribute(e, "style");
        if (const std::string size = StyleValue(css, "font-size"); !size.empty()) {
            const float units = Qel::Shape::Vml::ParseVmlLength(size);
            // 12700 EMUs make one point: a font-size of 12pt is 152400 EMUs, so 12 points, stored
            // as 1200. A size that is not positive, or is 4000 points or more, is dropped and the
            // earlier one stays.
            const float points = float(Qel::Shape::OOXml::UnitsToEmu(units)) / 12700.0f;
            if (points > 0 && points < 4000) style.size = int(std::lround(points * 100.0f));
        }
        if (const std::string colour = StyleValue(css, "color"); !colour.empty())
            style.colour = Hex(Qel::Shape::Vml::ParseVmlColor(colour));
        if (const std::string face = StyleValue(css, "font-family"); !face.empty()) {
            std::string first = face.substr(0, face.find(','));
            first.erase(std::remove(first.begin(), first.end(), '\''), first.end());
            first.erase(std::remove(first.begin(), first.end(), '"'), first.end());
            if (!first.empty()) style.face = first;
        }
        const std::string weight = Lower(StyleValue(css, "font-weight"));
        if (weight == "bold" || std::atoi(weight.c_str()) >= 600) style.bold = true;
        if (Lower(StyleValue(css, "font-style")) == "italic") style.italic = true;
        return style;
    }

    // Splits the box's direct children into paragraphs. A div or p closes what came before it,
    // sets the alignment for its own content and closes again; other children add their runs to
    // the open paragraph. Each child starts from a fresh RunStyle, and everything below this level
    // is walked by Inline.
    void Block(const CSDObject* e, int depth)
    {
        if (depth > kMaxDepth) return;
        for (const CSDObject* child : e->GetChildList()) {
            const std::string name = Name(child);
            if (name == "div" || name == "p") {
                EndParagraph();
                std::string align = Lower(Attribute(child, "align"));
                if (const std::string css = StyleValue(Attribute(child, "style"), "text-align"); !css.empty())
                    align = Lower(css);
                m_align = align == "center"    ? "ctr"
                          : align == "right"   ? "r"
                          : align == "justify" ? "just"
                                               : "";
                Inline(child, Styled(child, name, RunStyle{}), depth + 1);
                EndParagraph();
            } else {
                Inline(child, Styled(child, name, RunStyle{}), depth + 1);
            }
        }
        if (!e->GetTextUtf8().empty()) Run(e->GetTextUtf8(), RunStyle{});
    }

    // Appends the runs of an element's subtree to the open paragraph, each in the style its
    // ancestors built up. A br becomes a break and its children are not visited. The depth check
    // bounds the recursion on deeply nested content.
    void Inline(const CSDObject* e, const RunStyle& style, int depth)
    {
        if (depth > kMaxDepth) return;
        if (Name(e) == "br") {
            m_paragraph += "<a:br/>";
            return;
        }
        // The element's own text first: its children (formatting of parts
        // of it) follow.
        Run(e->GetTextUtf8(), style);
        for (const CSDObject* child : e->GetChildList())
            Inline(child, Styled(child, Name(child), style), depth + 1);
    }

    void Run(std::string_view text, const RunStyle& style)
    {
        // White space as HTML shows it: runs of it are one blank.
        std::string shown;
        // A blank is only remembered here and written when the next visible character arrives, so
        // a row of them gives one: "a", line break, tab, "b" becomes "a b".
        bool blank = false;
        for (const char c : text) {
            const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
            if (space) {
                blank = true;
                continue;
            }
            if (blank && !shown.empty()) shown += ' ';
            blank = false;
            shown += c;
        }
        // White space alone writes no run. That keeps m_paragraph empty for blank content, on
        // which EndParagraph relies, and through it Shape's choice whether to write a text body at
        // all.
        if (shown.empty()) return;
        std::string properties = "<a:rPr lang=\"en-US\"";
        if (style.size > 0) properties += " sz=\"" + std::to_string(style.size) + "\"";
        if (style.bold) properties += " b=\"1\"";
        if (style.italic) properties += " i=\"1\"";
        if (style.underline) properties += " u=\"sng\"";
        properties += ">";
        properties += "<a:solidFill><a:srgbClr val=\"" + (style.colour.empty() ? "000000" : style.colour) +
                      "\"/></a:solidFill>";
        if (!style.face.empty()) properties += "<a:latin typeface=\"" + Escape(style.face) + "\"/>";
        properties += "</a:rPr>";
        m_paragraph += "<a:r>" + properties + "<a:t>" + Escape(shown) + "</a:t></a:r>";
    }

    void EndParagraph()
    {
        if (m_paragraph.empty()) return;
        m_out += "<a:p>" + (m_align.empty() ? std::string() : "<a:pPr algn=\"" + m_align + "\"/>") +
                 m_paragraph + "</a:p>";
        m_paragraph.clear();
        m_align.clear();
    }

    std::string m_out;
    std::string m_paragraph;
    std::string m_align;
};

// The preset geometry of a VML shape type number (o:spt); empty for one
// that is not drawn.
const char* PresetOfType(int type)
{
    // The empty string, not null, stands for a type that is not drawn: Child tests its first
    // character and leaves the shape out. Names containing "Connector", and "line", send the shape
    // to Connector instead of Shape.
    switch (type) {
    case 1:
    case 202: // a text box
        return "rect";
    case 2:
        return "roundRect";
    case 3:
        return "ellipse";
    case 20:
        return "line";
    case 32:
        return "straightConnector1";
    case 33:
        return "bentConnector2";
    case 34:
        return "bentConnector3";
    case 35:
        return "bentConnector4";
    default:
        return "";
    }
}

// The shape type number of a v:shape: its o:spt, else the number its type
// reference ("#_x0000_t34") ends with; -1 without one.
int ShapeTypeOf(const CSDObject* shape)
{
    // For "#_x0000_t34" the last t is found and "34" is left, read as 34. Reading stops at the
    // first character that is no digit, so text that does not start with one gives 0. Neither 0
    // nor -1 is a case of PresetOfType, so such a shape is not drawn. Longer text than six
    // characters is refused, which keeps n from overflowing.
    std::string_view type = Text(shape, At::o_spt);
    if (type.empty()) {
        type = Text(shape, At::type);
        const size_t t = type.rfind('t');
        type = t == std::string_view::npos ? std::string_view() : type.substr(t + 1);
    }
    if (type.empty() || type.size() > 6) return -1;
    int n = 0;
    for (const char c : type) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Writes shapes, connectors and nested groups as markup. Positions stay in the coordinate space of
// the parent group; offsets, extents and child spaces are all multiplied by kCoordinateScale, so
// their ratios hold. A new place that writes coordinates must apply the same factor. The class
// holds only the part, for its id counter.
class GroupWriter
{
public:
    explicit GroupWriter(CPartBase& part) : m_part(part) {}

    // The group's markup: its own frame in its parent's space (scaled), its
    // child space from its coordinates; empty when nothing of it draws.
    std::string Group(const CSDObject* group, const OptRectF& frame, int depth)
    {
        if (depth > kMaxDepth) return std::string();
        const std::optional<PointF> origin = Qel::Shape::Vml::ParseVmlPair(Text(group, At::coordorigin));
        std::optional<PointF> size = Qel::Shape::Vml::ParseVmlPair(Text(group, At::coordsize));
        // Without a coordsize the space is 1000 by 1000, the same size ImportLegacyGroupDrawing
        // falls back to for the frame. The two must agree, or the top group would scale its
        // children.
        if (!size) size = PointF{1000.0f, 1000.0f};
        const PointF o = origin.value_or(PointF{0.0f, 0.0f});
        // Children are built before the group's own properties: a group that draws nothing can
        // then return before NonVisual takes an id from the counter. It also means a group's id is
        // higher than those of its children.
        std::string children;
        for (const CSDObject* child : group->GetChildList())
            children += Child(child, depth + 1);
        if (children.empty()) return std::string();
        // The extents of the child space are made positive and at least 1, since mapping children
        // to the frame divides by them. A coordsize of 21600 by 21600 with the origin 0,0 gives
        // chOff 0,0 and chExt 2160000 by 2160000.
        return "<p:grpSp><p:nvGrpSpPr>" + NonVisual(group, "Group") +
               "<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>" + Place(frame) + "<a:chOff x=\"" +
               std::to_string(Whole(o.x * kCoordinateScale)) + "\" y=\"" +
               std::to_string(Whole(o.y * kCoordinateScale)) + "\"/><a:chExt cx=\"" +
               std::to_string(std::max(1LL, Whole(std::fabs(size->x) * kCoordinateScale))) + "\" cy=\"" +
               std::to_string(std::max(1LL, Whole(std::fabs(size->y) * kCoordinateScale))) +
               "\"/></a:xfrm></p:grpSpPr>" + children + "</p:grpSp>";
    }

private:
    std::string Child(const CSDObject* e, int depth)
    {
        const DWORD type = e->GetType();
        if (type == El::v_group) return Group(e, Frame(e), depth);
        if (type == El::v_line) return Line(e);
        const char* preset = "";
        std::string adjust;
        if (type == El::v_rect) {
            preset = "rect";
        } else if (type == El::v_roundrect) {
            preset = "roundRect";
            // arcsize: the corners' radius as a part of half the shorter side.
            const std::optional<float> arc = Qel::Shape::Vml::ParseVmlOpacity(Text(e, At::arcsize));
            // An arcsize of 0.2, which is also the value taken without one, gives adj 0.2 * 50000
            // = 10000. At 50000 the preset's corners reach half the shorter side.
            const float part = arc.value_or(0.2f);
            adjust =
                "<a:gd name=\"adj\" fmla=\"val " + std::to_string(Whole(double(part) * 50000.0)) + "\"/>";
        } else if (type == El::v_oval) {
            preset = "ellipse";
        } else if (type == El::v_shape) {
            preset = PresetOfType(ShapeTypeOf(e));
            if (std::string_view(preset).find("Connector") != std::string_view::npos)
                return Connector(e, preset);
            if (std::string_view(preset) == "line") return Connector(e, "line");
        }
        if (!*preset) return std::string();
        return Shape(e, preset, adjust);
    }

    // Writes a p:sp, with a text body only when the text box yields a paragraph. The order inside
    // spPr is part of the format: transform, geometry, fill, then line.
    std::string Shape(const CSDObject* e, const char* preset, const std::string& adjust)
    {
        const std::string style(Text(e, At::style));
        std::string out = "<p:sp><p:nvSpPr>" + NonVisual(e, "Shape") +
                          "<p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" + Transform(e, Frame(e)) +
                          "<a:prstGeom prst=\"" + preset + "\"><a:avLst>" + adjust +
                          "</a:avLst></a:prstGeom>" + Fill(e) + Stroke(e, false) + "</p:spPr>";
        if (const CSDObject* textbox = e->GetFirstChild(El::v_textbox)) {
            const std::string paragraphs = TextWriter().Paragraphs(textbox);
            if (!paragraphs.empty()) {
                // Insets: VML's defaults are a tenth of an inch at the sides and
                // half that at the top and bottom.
                const float insets[4] = {0.1f, 0.05f, 0.1f, 0.05f};
                std::vector<std::string_view> parts;
                // The parts are left, top, right and bottom, in the order of the defaults, and one
                // that is empty or missing takes its default. ",0,," splits into "", "0", "" and
                // "", giving lIns 91440, tIns 0, rIns 91440 and bIns 45720.
                const std::string_view inset = Text(textbox, At::inset);
                size_t at = 0;
                for (int i = 0; i < 4 && at <= inset.size(); ++i) {
                    size_t end = inset.find(',', at);
                    if (end == std::string_view::npos) end = inset.size();
                    parts.push_back(inset.substr(at, end - at));
                    at = end + 1;
                }
                long long emu[4];
                for (int i = 0; i < 4; ++i) {
                    const bool given = i < int(parts.size()) && !parts[size_t(i)].empty();
                    emu[i] = given ? Emu(Qel::Shape::Vml::ParseVmlLength(parts[size_t(i)]))
                                   : Whole(double(insets[i]) * 914400.0);
                }
                const std::string anchor = Lower(StyleValue(style, "v-text-anchor"));
                // A value such as "middle-center" holds both directions: its beginning picks the
                // vertical anchor, and "center" anywhere in it the horizontal centring. Without a
                // value the text starts at the top.
                const char* a = anchor.rfind("middle", 0) == 0   ? "ctr"
                                : anchor.rfind("bottom", 0) == 0 ? "b"
                                                                 : "t";
                const bool centred = anchor.find("center") != std::string::npos;
                out += "<p:txBody><a:bodyPr wrap=\"square\" lIns=\"" + std::to_string(emu[0]) + "\" tIns=\"" +
                       std::to_string(emu[1]) + "\" rIns=\"" + std::to_string(emu[2]) + "\" bIns=\"" +
                       std::to_string(emu[3]) + "\" anchor=\"" + a + "\"" +
                       (centred ? " anchorCtr=\"1\"" : "") + "/><a:lstStyle/>" + paragraphs + "</p:txBody>";
            }
        }
        return out + "</p:sp>";
    }

    // A line from a point to another, in the parent's space.
    std::string Line(const CSDObject* e)
    {
        const PointF from = Point(Text(e, At::from));
        const PointF to = Point(Text(e, At::to));
        // The frame is the box around both points, and the flips say which diagonal the line
        // follows and from which end. From 30,10 to 10,40 gives x 10, y 10, width 20 and height 30
        // with flipH, since the line starts at the right.
        const OptRectF frame{1, std::min(from.x, to.x), std::min(from.y, to.y), std::fabs(to.x - from.x),
                             std::fabs(to.y - from.y)};
        return Connection(e, "line", frame, to.x < from.x, to.y < from.y, 0.0);
    }

    // A connector shape placed by its style.
    std::string Connector(const CSDObject* e, const char* preset)
    {
        const std::string style(Text(e, At::style));
        const std::string flip = Lower(StyleValue(style, "flip"));
        return Connection(e, preset, Frame(e), flip.find('x') != std::string::npos,
                          flip.find('y') != std::string::npos,
                          std::atof(StyleValue(style, "rotation").c_str()));
    }

    // Common end of Line and Connector, with the rotation in degrees. Stroke is told that this is
    // a line, so that it may add an arrow head.
    std::string Connection(const CSDObject* e, const char* preset, const OptRectF& frame, bool flipH,
                           bool flipV, double rotation)
    {
        std::string attributes = Turn(rotation, flipH, flipV);
        std::string adjust;
        if (std::string_view(preset) == "bentConnector3") {
            // adj: the bend's place along the connector, in 21600ths.
            const std::string_view adj = Text(e, At::adj);
            if (!adj.empty()) {
                // Only the value before the first comma is used. An adj of 10800 is 10800 / 21600
                // = 0.5, written as 50000, the middle. Without an adj no guide is written and the
                // preset's own default holds.
                const double value = std::atof(std::string(adj.substr(0, adj.find(','))).c_str());
                adjust = "<a:gd name=\"adj1\" fmla=\"val " +
                         std::to_string(Whole(value / 21600.0 * 100000.0)) + "\"/>";
            }
        }
        return "<p:cxnSp><p:nvCxnSpPr>" + NonVisual(e, "Connector") +
               "<p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr>"
               "<p:spPr><a:xfrm" +
               attributes + ">" + Place(frame) + "</a:xfrm><a:prstGeom prst=\"" + preset + "\"><a:avLst>" +
               adjust + "</a:avLst></a:prstGeom><a:noFill/>" + Stroke(e, true) + "</p:spPr></p:cxnSp>";
    }

    // A point of a line ("10,20" in the parent's space, or lengths with units).
    static PointF Point(std::string_view text)
    {
        const size_t comma = text.find(',');
        if (comma == std::string_view::npos) return PointF{0.0f, 0.0f};
        return PointF{Qel::Shape::Vml::ParseVmlLength(text.substr(0, comma)),
                      Qel::Shape::Vml::ParseVmlLength(text.substr(comma + 1))};
    }

    // The frame starts at zero and ParseVmlStyle fills it from the style. It stays in the parent's
    // coordinate space, which the parent group's chOff and chExt describe.
    static OptRectF Frame(const CSDObject* e)
    {
        OptRectF frame{1, 0.0f, 0.0f, 0.0f, 0.0f};
        Qel::Shape::Vml::ParseVmlStyle(Text(e, At::style), frame);
        return frame;
    }

    static std::string Place(const OptRectF& frame)
    {
        return "<a:off x=\"" + std::to_string(Whole(frame.x * kCoordinateScale)) + "\" y=\"" +
               std::to_string(Whole(frame.y * kCoordinateScale)) + "\"/><a:ext cx=\"" +
               std::to_string(Whole(std::fabs(frame.width) * kCoordinateScale)) + "\" cy=\"" +
               std::to_string(Whole(std::fabs(frame.height) * kCoordinateScale)) + "\"/>";
    }

    static std::string Transform(const CSDObject* e, const OptRectF& frame)
    {
        const std::string style(Text(e, At::style));
        const std::string flip = Lower(StyleValue(style, "flip"));
        return "<a:xfrm" +
               Turn(std::atof(StyleValue(style, "rotation").c_str()), flip.find('x') != std::string::npos,
                    flip.find('y') != std::string::npos) +
               ">" + Place(frame) + "</a:xfrm>";
    }

    // The xfrm attributes of a VML shape's rotation and flips. VML mirrors
    // the shape as turned (about its centre, in its parent's axes), DrawingML
    // mirrors it before turning it: a mirror in one direction turns the other
    // way round, so the rotation changes sign; mirrored both ways (a half
    // turn) it stays.
    static std::string Turn(double rotation, bool flipH, bool flipV)
    {
        // A rotation of 90 with flipH alone becomes -90, then 270, written as 16200000 in 60000ths
        // of a degree. With both flips it stays 90, written as 5400000.
        std::string attributes;
        if (flipH != flipV) rotation = -rotation;
        if (std::isfinite(rotation)) {
            double degrees = std::fmod(rotation, 360.0);
            if (degrees < 0) degrees += 360.0;
            // The remainder catches rounding up to a full turn: 359.999999 degrees times 60000
            // rounds to 21600000, which becomes 0 and so writes no rot.
            const long long rot = Whole(degrees * 60000.0) % 21600000;
            if (rot != 0) attributes += " rot=\"" + std::to_string(rot) + "\"";
        }
        if (flipH) attributes += " flipH=\"1\"";
        if (flipV) attributes += " flipV=\"1\"";
        return attributes;
    }

    // VML fills shapes white unless told otherwise.
    static std::string Fill(const CSDObject* e)
    {
        const CSDObject* fill = e->GetFirstChild(El::v_fill);
        if (!Flag(e, At::filled, true) || (fill && !Flag(fill, At::on, true))) return "<a:noFill/>";
        const std::string_view colour = Text(e, At::fillcolor);
        const Color c =
            colour.empty() ? Color::FromRgb(255, 255, 255) : Qel::Shape::Vml::ParseVmlColor(colour);
        std::string alpha;
        if (fill)
            if (const std::optional<float> opacity =
                    Qel::Shape::Vml::ParseVmlOpacity(Text(fill, At::opacity));
                opacity && *opacity < 1.0f)
                alpha = "<a:alpha val=\"" + std::to_string(Whole(double(*opacity) * 100000.0)) + "\"/>";
        return "<a:solidFill><a:srgbClr val=\"" + Hex(c) + "\">" + alpha + "</a:srgbClr></a:solidFill>";
    }

    // VML strokes in black, three quarters of a point wide, unless told otherwise.
    static std::string Stroke(const CSDObject* e, bool line)
    {
        const CSDObject* stroke = e->GetFirstChild(El::v_stroke);
        if (!Flag(e, At::stroked, true) || (stroke && !Flag(stroke, At::on, true)))
            return "<a:ln><a:noFill/></a:ln>";
        const std::string_view colour = Text(e, At::strokecolor);
        const Color c = colour.empty() ? Color::FromRgb(0, 0, 0) : Qel::Shape::Vml::ParseVmlColor(colour);
        const std::string_view weight = Text(e, At::strokeweight);
        const long long width = weight.empty() ? 9525 : Emu(Qel::Shape::Vml::ParseVmlLength(weight));
        std::string ends;
        // Arrow heads are for lines and connectors only. An endarrow of any kind but none becomes
        // a triangle at the tail end, which in DrawingML is where the path ends.
        if (line && stroke) {
            const std::string arrow = Lower(Text(stroke, At::endarrow));
            if (!arrow.empty() && arrow != "none") ends = "<a:tailEnd type=\"triangle\"/>";
        }
        return "<a:ln w=\"" + std::to_string(std::clamp(width, 0LL, 20116800LL)) +
               "\"><a:solidFill><a:srgbClr val=\"" + Hex(c) + "\"/></a:solidFill>" + ends + "</a:ln>";
    }

    // Takes the next id from the part's counter, so it must be called once for each element
    // written. The name is the element's id attribute or, without one, the kind and the number, as
    // in "Shape 12".
    std::string NonVisual(const CSDObject* e, const char* kind)
    {
        const ULONG id = ++m_part.shapeIdCounter;
        std::string name(Text(e, At::id));
        if (name.empty()) name = std::string(kind) + " " + std::to_string(id);
        return "<p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + Escape(name) + "\"/>";
    }

    CPartBase& m_part;
};

} // namespace vmlgroupdrawing

// Returns null for an empty spid, for one that names no v:group, for a group with nothing drawn
// and for markup that does not parse. The caller owns the returned tree; the VML elements are only
// read.
std::unique_ptr<CSDObject> ImportLegacyGroupDrawing(const CQelStringW& spid, CPartBase& part)
{
    using namespace vmlgroupdrawing;
    if (spid.IsEmpty()) return nullptr;
    const CSDObject* root = FindLegacyDrawingRoot(part.GetPackagePart());
    const CSDObject* group = FindLegacyShape(root, spid);
    if (!group || group->GetType() != El::v_group) return nullptr;
    // The group's own frame is its coordinate space: the caller places it.
    OptRectF space{1, 0.0f, 0.0f, 1000.0f, 1000.0f};
    if (const std::optional<PointF> size = Qel::Shape::Vml::ParseVmlPair(Text(group, At::coordsize))) {
        const std::optional<PointF> origin = Qel::Shape::Vml::ParseVmlPair(Text(group, At::coordorigin));
        // Group writes this frame as off and ext and the same coordinates as chOff and chExt, so
        // the top group maps its children one to one until the caller gives it another frame.
        space = OptRectF{1, origin ? origin->x : 0.0f, origin ? origin->y : 0.0f, size->x, size->y};
    }
    const std::string markup = GroupWriter(part).Group(group, space, 0);
    if (markup.empty()) return nullptr;
    // The first characters of the markup are cut off and written again with the two namespace
    // declarations. Only the outermost element needs them, since nested elements inherit the
    // prefixes.
    const std::string xml = "<p:grpSp xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                            "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"" +
                            markup.substr(std::string_view("<p:grpSp").size());
    std::unique_ptr<CSDObject> tree = CSDObject::Create(El::p_grpSp);
    OOXML::COOXMLSaxReader reader;
    if (!tree || !reader.ParseMemory(xml.data(), xml.size(), tree.get())) return nullptr;
    return tree;
}

/*
 * Turns the path text of a shape into drawing elements in passes over one VmlPathConverter.
 * ParseVmlPathCommands splits the text into commands with scaled arguments, MarkVmlNoFillNoStroke
 * clears flags on them, BuildVmlPathSegments follows them with a current point and makes lines and
 * cubic curves, and BuildVmlDrawingElements joins each run of segments into one node with its box.
 * ConvertVmlShapePath fills the geometry context before that, because parsing already needs the
 * scales and formulas. The passes append to the converter's vectors and never clear them, so a
 * converter serves one conversion.
 */
#include "formats/html/vml/vmlpath.h"

#include "formats/html/css/cssdeclarations.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "platform/base/convert.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace VmlPathImpl {

// The group size steers the zero padding in Complete: "l" takes 2, so four numbers after it are
// two lines. A 0 means that nothing is padded.
struct CommandWord
{
    const char16_t* word;
    int group; // arguments per group
};

// Serves both as the padding table and as the list of two-letter words the parser accepts.
// One-letter words are recognised through a string of their own in ParseVmlPathCommands, so a new
// one has to go in both places.
constexpr CommandWord kWords[] = {
    {u"m", 2},  {u"l", 2},  {u"c", 6},  {u"x", 0},  {u"e", 0},  {u"t", 2},  {u"r", 2},
    {u"v", 6},  {u"nf", 0}, {u"ns", 0}, {u"ae", 6}, {u"al", 6}, {u"at", 8}, {u"ar", 8},
    {u"wa", 8}, {u"wr", 8}, {u"qx", 2}, {u"qy", 2}, {u"qb", 4}, {u"ha", 0}, {u"hb", 0},
    {u"hc", 0}, {u"hd", 0}, {u"he", 0}, {u"hf", 0}, {u"hg", 0}, {u"hh", 0}, {u"hi", 0},
};

// Bounds on what one path may produce (outside input).
constexpr size_t kMaxArguments = 1 << 20;
// Needed besides the argument limit because few numbers can make many segments: a single arc group
// can add 180 lines.
constexpr size_t kMaxSegments = 1 << 18;

int GroupOf(std::u16string_view word)
{
    // A word that is not in the table gives 0 like a word without arguments, so Complete leaves
    // both alone.
    for (const CommandWord& w : kWords)
        if (word == w.word) return w.group;
    return 0;
}

bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int32_t ToInt(double v)
{
    // std::clamp passes NaN through, and casting NaN or an out-of-range double to an integer is
    // undefined, hence the test and the limits.
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Reads a sign and the digits after it and ignores the rest: "-12ab" gives -12, and text without
// leading digits gives 0. The running value is capped at 2^40, so a long row of digits cannot
// overflow, and ToInt then brings it into 32 bits.
int32_t LeadingInt(std::u16string_view t)
{
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    int64_t v = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i)
        v = std::min<int64_t>(v * 10 + (t[i] - u'0'), int64_t{1} << 40);
    return ToInt(static_cast<double>(negative ? -v : v));
}

// Fills the last group of a command with zeros (one whole group when it has
// no arguments).
void Complete(VmlPathCommand& c)
{
    const int group = GroupOf(c.word);
    if (group == 0) return;
    // The first pair after "qb" stands outside the groups of four: 2 arguments are complete as
    // they are, while 3 are padded to 6.
    const size_t skip = c.word == u"qb" && c.args.size() >= 2 ? 2 : 0;
    // The loop below would leave an empty list empty, since 0 is a multiple of every group. With
    // this step an "m" without numbers becomes a move to 0,0.
    if (c.args.empty()) {
        c.args.assign(static_cast<size_t>(group), 0);
        return;
    }
    while ((c.args.size() - skip) % static_cast<size_t>(group) != 0)
        c.args.push_back(0);
}

// Whether the argument at this position is an angle of "ae" or "al" (those
// stay in 1/65536 degree, unscaled).
bool IsAngleArgument(const VmlPathCommand& c)
{
    // Has to be asked before the argument is pushed, while the size of the list is still the index
    // of that argument; 4 and 5 of each six are the angles.
    return (c.word == u"ae" || c.word == u"al") && c.args.size() % 6 >= 4;
}

VmlPoint Add(VmlPoint a, VmlPoint b)
{
    // Added as doubles, so a sum beyond 32 bits stops at the limit instead of overflowing.
    return {ToInt(static_cast<double>(a.first) + b.first), ToInt(static_cast<double>(a.second) + b.second)};
}

// Carries the state from one path command to the next: cp is the current point, start the point
// "x" closes to, and figure tells whether the next segment made by LineTakingFlag or Curve opens a
// new drawing element.
struct Walker
{
    VmlPathConverter& converter;
    VmlPoint cp{0, 0};
    // An x of -1 stands for no start yet; "x" then draws nothing.
    VmlPoint start{-1, -1};
    bool figure = false;

    bool Full() const { return converter.segments.size() >= kMaxSegments; }

    void Line(VmlPoint from, VmlPoint to, bool startsFigure)
    {
        if (Full()) return;
        converter.segments.push_back({kHtmlLine, startsFigure, {from, to}});
    }
    // Uses up the flag, so only the first line after a move opens a figure and the following ones
    // join it.
    void LineTakingFlag(VmlPoint from, VmlPoint to)
    {
        Line(from, to, figure);
        figure = false;
    }
    void Curve(VmlPoint p0, VmlPoint p1, VmlPoint p2, VmlPoint p3)
    {
        if (Full()) return;
        converter.segments.push_back({kHtmlFreeform, figure, {p0, p1, p2, p3}});
        figure = false;
    }
    void Arc(VmlPoint centre, int32_t rx, int32_t ry, int s, int w)
    {
        // ArcToPolyline corrects an angle by one turn at most, so the start has to lie in 0 .. 359
        // here. Callers pass no less than -359.
        if (s < 0) s += 360;
        std::vector<VmlPoint> points;
        ArcToPolyline(centre, rx, ry, s, w, points);
        // A single point gives no line. The first line opens a figure whatever the flag says, so
        // each arc begins a drawing element of its own.
        for (size_t i = 1; i < points.size(); ++i)
            Line(points[i - 1], points[i], i == 1);
    }
};

} // namespace VmlPathImpl

VmlDrawingElement::VmlDrawingElement(int kind)
    : node(kind), box(kHtmlLayout), fill(kHtmlShading), stroke(kHtmlStroke)
{
    SetDrawingLayoutDefaults(box);
    HtmlSetInt(box.node, HtmlShapeLayoutKey::MayOverlap, 1, PARAM_UINT8);
    SetDrawingFillDefaults(fill, kind);
    SetDrawingLineDefaults(stroke, kind);
}

int VmlAngleBetween(int32_t x1, int32_t y1, int32_t cx, int32_t cy, int32_t x2, int32_t y2)
{
    // Widened before the subtraction, so points far apart do not overflow. atan2 gives 0 for a
    // point that lies on the centre.
    const double a1 = std::atan2(static_cast<double>(y1) - cy, static_cast<double>(x1) - cx);
    const double a2 = std::atan2(static_cast<double>(y2) - cy, static_cast<double>(x2) - cx);
    double d = (a2 - a1) * 180.0 / std::numbers::pi;
    // Takes the short way round: rays at 170 and -170 degrees differ by -340, which becomes 20.
    while (d > 180.0)
        d -= 360.0;
    while (d <= -180.0)
        d += 360.0;
    return static_cast<int>(std::lround(d));
}

VmlPoint EllipsePointAtAngle(int angle, VmlPoint centre, VmlPoint u, VmlPoint v)
{
    // The angle is the direction of the ray from the centre, not the parameter of the ellipse, so
    // results of VmlAngleBetween fit. With axes of 200 and 100 at 45 degrees, r is about 126.5 and
    // the point lies 89,89 from the centre; the parameter form would give 141,71.
    if (angle < 0) angle += 360;
    const double a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double lu = std::hypot(u.first, u.second);
    const double lv = std::hypot(v.first, v.second);
    double x;
    double y;
    // The general formula divides by both axis lengths, so a zero axis needs a way of its own.
    if (lu == 0.0 || lv == 0.0) {
        // A flat ellipse: the point on the axis that is left.
        x = centre.first + c * u.first + s * v.first;
        y = centre.second + c * u.second + s * v.second;
    } else {
        const double r = 1.0 / std::sqrt(s * s / (lv * lv) + c * c / (lu * lu));
        x = centre.first + r * (c * u.first / lu + s * v.first / lv);
        y = centre.second + r * (c * u.second / lu + s * v.second / lv);
    }
    return {VmlPathImpl::ToInt(std::round(x)), VmlPathImpl::ToInt(std::round(y))};
}

void ArcToPolyline(VmlPoint centre, int32_t rx, int32_t ry, int start, int sweep, std::vector<VmlPoint>& out)
{
    // More than a full turn draws the turn once.
    sweep = std::clamp(sweep, -360, 360);
    // The step takes the sign of the sweep, so n is never negative. A sweep of 91 gives 45 points
    // at 0 to 88 degrees and then the end; a sweep of 1 gives the end alone, which draws nothing.
    const int step = sweep < 0 ? -2 : 2;
    const int n = sweep / step;
    auto wrap = [](int a) { return a < 0 ? a + 360 : (a >= 360 ? a - 360 : a); };
    for (int i = 0; i < n; ++i)
        out.push_back(EllipsePointAtAngle(wrap(start + i * step), centre, {rx, 0}, {0, ry}));
    // Added apart from the loop so that the arc ends exactly at start + sweep, also when the sweep
    // is odd.
    out.push_back(EllipsePointAtAngle(wrap(start + sweep), centre, {rx, 0}, {0, ry}));
}

void ParseVmlPathCommands(VmlPathConverter& converter)
{
    using VmlPathImpl::IsDigit;
    const std::u16string text = NormaliseVmlCommas(converter.pathText);
    std::vector<VmlPathCommand>& commands = converter.commands;
    size_t arguments = 0;
    // Called before the push, so the size is the index of the coming argument: even places are
    // scaled as x, odd ones as y.
    auto scaleAt = [&](const VmlPathCommand& c) {
        if (VmlPathImpl::IsAngleArgument(c)) return 1.0f;
        return c.args.size() % 2 == 0 ? converter.context.scaleX : converter.context.scaleY;
    };
    // A command can be completed only when the next word begins, since until then more numbers may
    // follow. The last command keeps its list as read, and BuildVmlPathSegments passes over a
    // group that is not whole.
    auto begin = [&](std::u16string word) {
        if (!commands.empty()) VmlPathImpl::Complete(commands.back());
        VmlPathCommand c;
        c.word = std::move(word);
        commands.push_back(std::move(c));
    };
    for (size_t i = 0; i < text.size();) {
        const char16_t ch = text[i];
        // A minus sign also ends the number before it, so "10-5" is the two arguments 10 and -5.
        if (IsDigit(ch) || ch == u'-') {
            size_t j = i + 1;
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            // A number before the first command has no owner and is dropped. Over the limit the
            // digits are still consumed, so the words behind them are read.
            if (!commands.empty() && arguments < VmlPathImpl::kMaxArguments) {
                VmlPathCommand& c = commands.back();
                const double value = VmlPathImpl::LeadingInt(std::u16string_view(text).substr(i, j - i));
                // Cut towards zero after scaling: at a scale of 0.5, 7 becomes 3 and -7 becomes
                // -3.
                c.args.push_back(VmlPathImpl::ToInt(std::trunc(value * scaleAt(c))));
                ++arguments;
            }
            i = j;
        } else if (ch == u'@' && i + 1 < text.size() && IsDigit(text[i + 1])) {
            size_t j = i + 1;
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            if (!commands.empty() && arguments < VmlPathImpl::kMaxArguments) {
                VmlPathCommand& c = commands.back();
                const int32_t n = VmlPathImpl::LeadingInt(std::u16string_view(text).substr(i + 1, j - i - 1));
                // The result counts as one argument and gets the scale a plain number at this
                // place would get.
                c.args.push_back(VmlFormulaEvaluator(converter.context, n, scaleAt(c)));
                ++arguments;
            }
            i = j;
        } else if (VmlPathImpl::IsLetter(ch)) {
            const std::u16string one(1, ch);
            // Single letters are tried first, so "xe" is "x" and then "e". No two-letter word of
            // the table begins with one of these letters; one that did would never be found.
            if (std::u16string_view(u"mlcxetrv").find(ch) != std::u16string_view::npos) {
                begin(one);
                ++i;
            } else if (i + 1 < text.size() && VmlPathImpl::IsLetter(text[i + 1]) && [&] {
                           const std::u16string two = one + text[i + 1];
                           for (const VmlPathImpl::CommandWord& w : VmlPathImpl::kWords)
                               if (two == w.word) return true;
                           return false;
                       }()) {
                begin(one + text[i + 1]);
                i += 2;
            } else {
                // Skips just this letter and tries the next one afresh. Numbers that follow an
                // unknown letter go to the command before it.
                ++i;
            }
        } else {
            ++i;
        }
    }
}

void MarkVmlNoFillNoStroke(std::vector<VmlPathCommand>& commands)
{
    // In "m l ns x e" the "ns" clears stroke on the "x" behind it, on itself and on the "l", then
    // stops at the "m", which keeps its flags and still sets the current point.
    for (size_t i = 1; i < commands.size(); ++i) {
        const bool noFill = commands[i].word == u"nf";
        const bool noStroke = commands[i].word == u"ns";
        if (!noFill && !noStroke) continue;
        if (i + 1 < commands.size() && commands[i + 1].word == u"x") {
            if (noFill) commands[i + 1].fill = false;
            if (noStroke) commands[i + 1].stroke = false;
        }
        // Back to the figure's start; a walk stops where an earlier walk of
        // the same kind ended, which had cleared everything before it.
        for (size_t k = i + 1; k-- > 0;) {
            VmlPathCommand& c = commands[k];
            if (k < i && (c.word == u"m" || c.word == u"e")) break;
            if (noFill) {
                // Saves walking the same commands again for each "nf" of a long figure, which
                // would take quadratic time. The word itself is exempt through k < i.
                if (k < i && c.fillClearedBack) break;
                c.fill = false;
                c.fillClearedBack = true;
            } else {
                if (k < i && c.strokeClearedBack) break;
                c.stroke = false;
                c.strokeClearedBack = true;
            }
        }
    }
}

void BuildVmlPathSegments(VmlPathConverter& converter)
{
    VmlPathImpl::Walker w{converter};
    for (const VmlPathCommand& c : converter.commands) {
        // A command without stroke makes no segment and does not move the current point either.
        // The fill flag plays no part here.
        if (!c.stroke || w.Full()) continue;
        const std::vector<int32_t>& a = c.args;
        const std::u16string& word = c.word;
        auto pairAt = [&](size_t i) { return VmlPoint{a[i], a[i + 1]}; };
        if (word == u"m") {
            w.figure = true;
            // Each pair overwrites the one before, so the last one counts and no line is drawn
            // between them.
            for (size_t i = 0; i + 1 < a.size(); i += 2)
                w.cp = w.start = pairAt(i);
        } else if (word == u"l") {
            for (size_t i = 0; i + 1 < a.size(); i += 2) {
                w.LineTakingFlag(w.cp, pairAt(i));
                w.cp = pairAt(i);
            }
        } else if (word == u"c") {
            for (size_t i = 0; i + 5 < a.size(); i += 6) {
                w.Curve(w.cp, pairAt(i), pairAt(i + 2), pairAt(i + 4));
                w.cp = pairAt(i + 4);
            }
        } else if (word == u"x") {
            // Passing false keeps the closing line in the drawing element at hand. A figure that
            // already ends at its start needs no line.
            if (w.cp != w.start && w.start.first != -1) w.Line(w.cp, w.start, false);
        } else if (word == u"e") {
            w.figure = false;
            w.start = {0, 0};
        } else if (word == u"t") {
            w.figure = true;
            for (size_t i = 0; i + 1 < a.size(); i += 2) {
                const VmlPoint next = VmlPathImpl::Add(w.cp, pairAt(i));
                // The first pair is the relative move itself. Each later pair draws a line from
                // the point before it, and the first of these lines opens a figure.
                if (i == 0) {
                    w.cp = w.start = next;
                } else {
                    w.Line(w.cp, next, i == 2);
                    w.cp = next;
                }
            }
        } else if (word == u"r") {
            for (size_t i = 0; i + 1 < a.size(); i += 2) {
                const VmlPoint next = VmlPathImpl::Add(w.cp, pairAt(i));
                w.LineTakingFlag(w.cp, next);
                w.cp = next;
            }
        } else if (word == u"v") {
            for (size_t i = 0; i + 5 < a.size(); i += 6) {
                // All three points are offsets from the point where the curve begins, not from
                // each other, so cp may move only after the curve is made.
                const VmlPoint end = VmlPathImpl::Add(w.cp, pairAt(i + 4));
                w.Curve(w.cp, VmlPathImpl::Add(w.cp, pairAt(i)), VmlPathImpl::Add(w.cp, pairAt(i + 2)), end);
                w.cp = end;
            }
        } else if (word == u"ae" || word == u"al") {
            w.figure = false;
            for (size_t i = 0; i + 5 < a.size(); i += 6) {
                const VmlPoint centre = pairAt(i);
                const int32_t rx = a[i + 2];
                const int32_t ry = a[i + 3];
                // The upper 16 bits are the whole degrees: 5898240 >> 16 is 90.
                const int s = a[i + 4] >> 16;
                const int sweep = a[i + 5] >> 16;
                const VmlPoint p0 = EllipsePointAtAngle(s, centre, {rx, 0}, {0, ry});
                // "ae" is joined to its arc by a line from the current point; "al" begins its
                // first arc without one, but later groups are joined in both.
                if (word == u"ae" || i > 0) w.Line(w.cp, p0, false);
                if (i == 0 && w.start == VmlPoint{0, 0}) w.start = p0;
                // The sweep is applied with its sign turned, so the arc ends at s - sweep: from 0
                // with a sweep of 90 it ends at -90, the point ry less than the centre in y.
                w.cp = EllipsePointAtAngle(
                    static_cast<int>(std::clamp<int64_t>(int64_t{s} - sweep, -360, 720) % 360), centre,
                    {rx, 0}, {0, ry});
                w.Arc(centre, rx, ry, s % 360, -sweep);
            }
        } else if (word == u"at" || word == u"wa" || word == u"ar" || word == u"wr") {
            const bool clockwise = word == u"wa" || word == u"wr";
            const bool moves = word == u"ar" || word == u"wr";
            // Arc opens its own figure, so this flag concerns what follows: after "ar" and "wr"
            // the next line or curve begins a new element, after "at" and "wa" it continues the
            // arc's.
            w.figure = moves;
            for (size_t i = 0; i + 7 < a.size(); i += 8) {
                const VmlPoint p3 = pairAt(i + 4);
                const VmlPoint p4 = pairAt(i + 6);
                if (moves && i == 0)
                    w.start = p3;
                else if (!moves)
                    w.Line(w.cp, p3, false);
                // The point named in the path becomes current, not the computed end of the arc;
                // they differ when p4 is off the ellipse.
                w.cp = p4;
                const auto half = [](int32_t p, int32_t q) {
                    return VmlPathImpl::ToInt(std::trunc((static_cast<double>(p) + q) / 2));
                };
                // The first four arguments are two opposite corners of the ellipse's box: 0,0 and
                // 200,100 give the centre 100,50 and the radii 100 and 50.
                const VmlPoint centre{half(a[i], a[i + 2]), half(a[i + 1], a[i + 3])};
                const int32_t rx = VmlPathImpl::ToInt(std::trunc((static_cast<double>(a[i + 2]) - a[i]) / 2));
                const int32_t ry =
                    VmlPathImpl::ToInt(std::trunc((static_cast<double>(a[i + 3]) - a[i + 1]) / 2));
                const int start =
                    VmlAngleBetween(VmlPathImpl::ToInt(static_cast<double>(centre.first) + rx), centre.second,
                                    centre.first, centre.second, p3.first, p3.second);
                int sweep =
                    VmlAngleBetween(p3.first, p3.second, centre.first, centre.second, p4.first, p4.second);
                // VmlAngleBetween gives the short way, while the word fixes the direction: from 0
                // to 90 degrees "wa" and "wr" sweep 90, "at" and "ar" sweep -270.
                if (!clockwise && sweep > 0) sweep -= 360;
                if (clockwise && sweep < 0) sweep += 360;
                w.Arc(centre, rx, ry, start, sweep);
            }
        } else if (word == u"qx" || word == u"qy") {
            w.figure = false;
            // Consecutive pairs alternate between the two kinds of quadrant, beginning with the
            // kind the word names, so one "qx" with four pairs can round a full ellipse.
            for (size_t i = 0, k = 0; i + 1 < a.size(); i += 2, ++k) {
                const VmlPoint p = w.cp;
                const VmlPoint q = pairAt(i);
                w.cp = q;
                const bool firstKind = (k % 2 == 0) == (word == u"qx");
                // For "qx" from 0,0 to 10,10 the centre is 0,10; the arc starts at -90 degrees,
                // sweeps 90 and so leaves its first point along x. "qy" takes the centre 10,0 and
                // leaves along y.
                const VmlPoint centre = firstKind ? VmlPoint{p.first, q.second} : VmlPoint{q.first, p.second};
                const int32_t rx = VmlPathImpl::ToInt(std::fabs(static_cast<double>(p.first) - q.first));
                const int32_t ry = VmlPathImpl::ToInt(std::fabs(static_cast<double>(p.second) - q.second));
                const int start =
                    VmlAngleBetween(VmlPathImpl::ToInt(static_cast<double>(centre.first) + rx), centre.second,
                                    centre.first, centre.second, p.first, p.second);
                int sweep =
                    VmlAngleBetween(p.first, p.second, centre.first, centre.second, q.first, q.second);
                if (sweep > 90) sweep -= 360;
                if (sweep < -90) sweep += 360;
                w.Arc(centre, rx, ry, start, sweep);
            }
        }
    }
}

void BuildVmlDrawingElements(VmlPathConverter& converter)
{
    const std::vector<VmlPathSegment>& segments = converter.segments;
    for (size_t i = 0; i < segments.size();) {
        size_t end = i + 1;
        // The run goes on to the next segment that opens a figure; the very first segment begins a
        // run even without the mark.
        while (end < segments.size() && !segments[end].startsFigure)
            ++end;
        bool curve = false;
        std::vector<VmlPoint> points;
        std::vector<int32_t> kinds;
        for (size_t k = i; k < end; ++k) {
            const VmlPathSegment& s = segments[k];
            curve = curve || s.kind == kHtmlFreeform;
            // Later segments leave out their first point, which is taken to be the end of the one
            // before: two lines give three points, and a curve adds three.
            points.insert(points.end(), s.points.begin() + (k == i ? 0 : 1), s.points.end());
            kinds.push_back(s.kind == kHtmlFreeform ? 1 : 0);
        }
        // One curve makes the whole run a freeform, whose straight parts are then told apart by
        // kinds.
        const int kind = curve ? kHtmlFreeform : (end - i >= 2 ? kHtmlPolyline : kHtmlLine);
        VmlDrawingElement element(kind);
        // Held in 64 bits because the distance between two 32-bit coordinates may not fit in 32;
        // ToInt caps it below.
        int64_t left = std::numeric_limits<int64_t>::max();
        int64_t top = std::numeric_limits<int64_t>::max();
        for (const VmlPoint& p : points) {
            left = std::min<int64_t>(left, p.first);
            top = std::min<int64_t>(top, p.second);
        }
        int64_t right = 0;
        int64_t bottom = 0;
        for (VmlPoint& p : points) {
            // Makes the points relative to the corner of the box: a line from 100,200 to 150,260
            // gets a box at 100,200 of 50 by 60 and the points 0,0 and 50,60.
            p = {VmlPathImpl::ToInt(static_cast<double>(p.first - left)),
                 VmlPathImpl::ToInt(static_cast<double>(p.second - top))};
            right = std::max<int64_t>(right, p.first);
            bottom = std::max<int64_t>(bottom, p.second);
        }
        HtmlSetInt(element.box.node, HtmlShapeLayoutKey::Left, static_cast<LONG>(left));
        HtmlSetInt(element.box.node, HtmlShapeLayoutKey::Top, static_cast<LONG>(top));
        HtmlSetInt(element.box.node, HtmlShapeLayoutKey::Width, static_cast<LONG>(right));
        HtmlSetInt(element.box.node, HtmlShapeLayoutKey::Height, static_cast<LONG>(bottom));
        const CZorHtmlNode& node = element.node.node;
        if (kind == kHtmlLine) {
            HtmlSetInt(node, HtmlLineKey::StartX, points[0].first);
            HtmlSetInt(node, HtmlLineKey::StartY, points[0].second);
            HtmlSetInt(node, HtmlLineKey::EndX, points[1].first);
            HtmlSetInt(node, HtmlLineKey::EndY, points[1].second);
        } else {
            const LONG count = static_cast<LONG>(points.size());
            if (kind == kHtmlFreeform)
                HtmlSetInt(node, HtmlFreeformKey::PointCount, count, PARAM_ULONG);
            else
                HtmlSetInt(node, HtmlPolylineKey::PointCount, count, PARAM_ULONG);
            WriteHtmlPointArray(node, points);
            // Tells how many points each segment takes after the first point, one for 0 and three
            // for 1. PiecesPath in vmlpreset.cpp reads the array by the same rule.
            if (kind == kHtmlFreeform) WriteHtmlIntArray(node, HtmlFreeformKey::SegmentKinds, kinds);
        }
        converter.output.push_back(std::move(element));
        i = end;
    }
}

bool ConvertVmlShapePath(const pugi::xml_node& element, VmlPathConverter& converter)
{
    if (!element) return false;
    // Runs of commas and blanks part the two numbers ("21600, 21600").
    const std::u16string coordsize = QelUtf8ToUtf16(element.attribute("coordsize").value());
    std::vector<CQelStringW> sizes;
    SplitText(coordsize.c_str(), sizes, u", ");
    auto size = [&](size_t i) {
        return i < sizes.size() ? VmlPathImpl::LeadingInt(std::u16string_view(
                                      sizes[i].GetString(), static_cast<size_t>(sizes[i].GetLength())))
                                : 0;
    };
    // Stored before the path is looked for, so the caller has the size even when there is no path.
    // A missing number counts as 0.
    converter.coordWidth = size(0);
    converter.coordHeight = size(1);
    VmlGeometryContext& context = converter.context;
    context.SetScales(converter.width, converter.height, converter.coordWidth, converter.coordHeight);
    context.SetNamedValues(converter.width, converter.height, converter.originX, converter.originY,
                           converter.coordWidth, converter.coordHeight, converter.limitX, converter.limitY);
    const pugi::xml_attribute path = element.attribute("path");
    if (!path) return false;
    converter.pathText = QelUtf8ToUtf16(path.value());
    if (const pugi::xml_attribute adj = element.attribute("adj"))
        ReadVmlAdjust(QelUtf8ToUtf16(adj.value()), context, true);
    // Read after the element's own adj, so that the values of the shape go over those of its
    // shapetype.
    if (converter.hasInstanceAdj) ReadVmlAdjust(converter.instanceAdj, context, false);
    context.ApplyScale();
    if (!ReadVmlFormulas(element, context)) return false;
    // Arguments such as "@3" are evaluated while parsing, so adjust values, scales and formulas
    // have to be in the context by now.
    ParseVmlPathCommands(converter);
    if (converter.commands.empty()) return false;
    MarkVmlNoFillNoStroke(converter.commands);
    BuildVmlPathSegments(converter);
    BuildVmlDrawingElements(converter);
    // The result is true even when the commands drew nothing, and output may then be empty.
    return true;
}

/*
 * Turns path text into path commands in two loops, one per grammar, that share one kind of state.
 * Each loop pulls tokens: a command letter updates the state, and a number waits as an x until the
 * next number completes the pair. A completed pair is a move, a line or one of a curve's three
 * points, and the third point emits the curve. The current point stays in document units, so
 * relative pairs add up before anything is converted.
 */
#include "shape/render/pathparser.h"

#include "shape/core/numbertext.h"
#include "shape/render/pathtokenizer.h"

#include <cmath>

namespace Qel::Shape {

namespace {

// Closing a figure has no value here because it takes no numbers; it sets a flag on the last
// command instead.
enum class Command
{
    MoveTo,
    LineTo,
    Curve,
};

// The state shared by both grammars.
struct ParseState
{
    Command command = Command::MoveTo;
    bool relative = false;
    int index = 0; // next point of a curve: 1, 2 or 3; 0 outside curves
    bool waitingX = false;
    float pendingX = 0;
    PointF current;
    PointF control1;
    PointF control2;

    // Drops an x still waiting for its y, so numbers never pair up across a restart. The current
    // point is kept because relative commands count from it.
    void Start(Command c, bool rel)
    {
        command = c;
        relative = rel;
        index = c == Command::Curve ? 1 : 0;
        waitingX = false;
    }
};

// Sums of huge numbers must not carry an infinity into a path.
float Finite(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

PointF Add(PointF a, PointF b)
{
    return {Finite(a.x + b.x), Finite(a.y + b.y)};
}

void Append(PathCommandVector& out, std::unique_ptr<PathCommand> c)
{
    out.push_back(PathCommandPtr::Adopt(std::move(c)));
}

void CloseLast(PathCommandVector& out)
{
    // A close that comes before any command is ignored.
    if (!out.empty() && out.back().Get()) out.back()->closesFigure = true;
}

float TokenNumber(const CQelStringW& token)
{
    return Qel::Util::ParseLeadingFloat(token.GetString(), token.GetLength());
}

std::unique_ptr<PathCommandVector> NewVector()
{
    auto v = std::make_unique<PathCommandVector>();
    v->reserve(20);
    return v;
}

} // namespace

std::unique_ptr<PathCommandVector> MotionPathParser(const CQelStringW& text)
{
    auto out = NewVector();
    // E is not a delimiter, so it acts as a letter only when it stands alone; in 1E5 it stays
    // inside the number token.
    PathStringTokenizer tokens(CQelStringW(), u",; ", u"MLCZmlcz", text, false);
    ParseState s;
    CQelStringW token;
    while (tokens.Next(token)) {
        const WCHAR c = token.GetLength() == 1 ? token[0] : 0;
        switch (c) {
        case u'M':
        case u'm':
            s.Start(Command::MoveTo, c == u'm');
            continue;
        case u'L':
        case u'l':
            s.Start(Command::LineTo, c == u'l');
            continue;
        case u'C':
        case u'c':
            s.Start(Command::Curve, c == u'c');
            continue;
        case u'Z':
        case u'z':
            CloseLast(*out);
            s.Start(Command::MoveTo, c == u'z');
            continue;
        case u'E':
        case u'e':
            // Changes only how later pairs are read: the command, the curve position and a waiting
            // x all survive.
            s.relative = c == u'e';
            continue;
        default:
            break;
        }
        const float v = TokenNumber(token);
        if (!s.waitingX) {
            s.pendingX = v;
            s.waitingX = true;
            continue;
        }
        s.waitingX = false;
        const PointF pair{s.pendingX, v};
        // The control points leave s.current alone, so all three points of a relative curve count
        // from the point before it. After M 1 1, the text c 1 0 2 0 3 0 gives controls (2,1) and
        // (3,1) and the end (4,1).
        const PointF origin = s.relative ? s.current : PointF{0, 0};
        if (s.command == Command::MoveTo || s.command == Command::LineTo) {
            const PointF p = Add(origin, pair);
            const GuidePoint gp = GuidePoint::FromDocumentUnits(p);
            Append(*out, s.command == Command::MoveTo ? PathCommand::MoveTo(gp) : PathCommand::LineTo(gp));
            s.current = p;
        } else if (s.index == 3) {
            const PointF end = Add(origin, pair);
            Append(*out, PathCommand::CubicBezTo(GuidePoint::FromDocumentUnits(Add(origin, s.control1)),
                                                 GuidePoint::FromDocumentUnits(Add(origin, s.control2)),
                                                 GuidePoint::FromDocumentUnits(end)));
            s.current = end;
        }
        if (s.index == 1) {
            s.control1 = pair;
            s.index = 2;
        } else if (s.index == 2) {
            s.control2 = pair;
            s.index = 3;
        } else {
            // Further pairs after a move or a finished curve are lines: M 0 0 5 5 moves to (0,0),
            // then draws to (5,5). The relative flag is kept.
            s.command = Command::LineTo;
            s.index = 0;
        }
    }
    return out;
}

std::unique_ptr<PathCommandVector> VmlPathParser(const CQelStringW& text)
{
    auto out = NewVector();
    // Left-out numbers count as 0 here, so m,5 moves to (0,5).
    PathStringTokenizer tokens(CQelStringW(u"0"), u",", u"mlcxev", text, true);
    ParseState s;
    CQelStringW token;
    while (tokens.Next(token)) {
        const WCHAR c = token.GetLength() == 1 ? token[0] : 0;
        switch (c) {
        case u'm':
        case u'e':
            s.Start(Command::MoveTo, false);
            continue;
        case u'l':
            s.Start(Command::LineTo, false);
            continue;
        case u'c':
            s.Start(Command::Curve, false);
            continue;
        case u'v':
            s.Start(Command::Curve, true);
            continue;
        case u'x':
            CloseLast(*out);
            s.Start(Command::MoveTo, false);
            continue;
        default:
            break;
        }
        const float v = token.IsEmpty() ? 0.0f : TokenNumber(token);
        if (!s.waitingX) {
            s.pendingX = v;
            s.waitingX = true;
            continue;
        }
        s.waitingX = false;
        const PointF pair{s.pendingX, v};
        if (s.command == Command::MoveTo || s.command == Command::LineTo) {
            const GuidePoint gp = GuidePoint::FromDocumentUnits(pair);
            Append(*out, s.command == Command::MoveTo ? PathCommand::MoveTo(gp) : PathCommand::LineTo(gp));
            s.current = pair;
        } else if (s.index == 3) {
            const PointF origin = s.relative ? s.current : PointF{0, 0};
            const PointF end = Add(origin, pair);
            Append(*out, PathCommand::CubicBezTo(GuidePoint::FromDocumentUnits(Add(origin, s.control1)),
                                                 GuidePoint::FromDocumentUnits(Add(origin, s.control2)),
                                                 GuidePoint::FromDocumentUnits(end)));
            s.current = end;
        }
        if (s.index == 1) {
            s.control1 = pair;
            s.index = 2;
        } else if (s.index == 2) {
            s.control2 = pair;
            s.index = 3;
        } else {
            // A curve wraps round to its first point, so six more numbers make another curve
            // without a new letter. The index also cycles after moves and lines, without effect,
            // because the command is tested first and Start sets the index again.
            s.index = 1;
        }
    }
    return out;
}

} // namespace Qel::Shape

/*
 * Evaluates the named formulas that give a geometry its coordinates, and solves for the adjust
 * value that brings a target guide to a wanted value. A request runs from a Variable through its
 * GuideHolder to the table, where Guide::Evaluate caches the result and calls
 * GuideFormula::Evaluate, which asks the formula's own Variables in turn. The table supplies the
 * shape size and the list in which names are found, and each Guide carries its index into that
 * list. Cached values hold until ResetStates, so it has to run after a size or formula changes.
 */
#include "shape/render/guide.h"

#include "shape/core/guidtext.h"
#include "shape/core/numbertext.h"
#include "shape/core/shapeenvironment.h"
#include "shape/core/transformgeometry.h"
#include "shape/render/pathtokenizer.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace Qel::Shape {

// A const at namespace scope has internal linkage unless an earlier declaration says extern, so
// the header's declarations have to be visible here for other sources to link to these.
const char* const kGuideWrongArgumentCount = "인자 갯수가 맞지 않음";
const char* const kGuideDivisionByZero = "0으로 나눔";
const char* const kGuideUnknownOperator = "알수없는 함수 스타일";
const char* const kGuideRecursion = "재귀적으로 호출됨";
const char* const kGuideNoTable = "유효하지 않은 guides";
const char* const kGuideNotFinite = "유효하지 않은 값";

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Guides nested deeper than this (one evaluating the next) fail instead of
// exhausting the stack; real geometries stay far below it.
constexpr int kMaxGuideDepth = 256;
// Rounds of the adjust-value bisection.
constexpr int kMaxSolverRounds = 64;

struct OperatorInfo
{
    const char16_t* text;
    int length;
    int arguments; // the "+-" operator takes at least this many
};

// The position in this array is the operator number. It has to match GuideOperator, because
// FindOperator returns the index and Evaluate uses op to read the argument count back.
constexpr OperatorInfo kOperators[17] = {
    {u"*/", 2, 3},   {u"+-", 2, 3},  {u"+/", 2, 3},   {u"?:", 2, 3},  {u"abs", 3, 1}, {u"at2", 3, 2},
    {u"cat2", 4, 3}, {u"cos", 3, 2}, {u"max", 3, 2},  {u"min", 3, 2}, {u"mod", 3, 3}, {u"pin", 3, 3},
    {u"sat2", 4, 3}, {u"sin", 3, 2}, {u"sqrt", 4, 1}, {u"tan", 3, 2}, {u"val", 3, 1},
};

float GuideFloat(double v)
{
    return static_cast<float>(v);
}

// A result that is not a finite float fails the evaluation, so that no
// infinity or NaN ever reaches a path.
float CheckedResult(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(FLT_MAX)) throw GuideError(kGuideNotFinite);
    return static_cast<float>(v);
}

// Counts one more level of nested guide evaluation for the table.
class DepthGuard
{
public:
    explicit DepthGuard(int& depth) : m_depth(depth)
    {
        // Throwing before the increment keeps the count right: the destructor does not run for an
        // object whose constructor threw, so nothing would take the level back.
        if (m_depth >= kMaxGuideDepth) throw GuideError(kGuideRecursion);
        ++m_depth;
    }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_depth;
};

float Clamp(float v, float low, float high)
{
    if (low > v) return low;
    if (high < v) return high;
    return v;
}

} // namespace

// ---- Evaluation of the path model's references ----

float GuideHolder::Evaluate(GuideValueTable& table, int start)
{
    // The position found is stored in the holder, so later evaluations skip the search and follow
    // the position, not the name. An unknown name evaluates to 0 and is searched for again next
    // time.
    if (!builtIn && index == -1) {
        index = table.FindIndex(start, name);
        if (index == -1) return 0.0f;
    }
    return EvaluateShared(table, start);
}

// Looks the name up without storing the position, so the holder stays unchanged. For a built-in,
// index is the number of the built-in value instead of a table position.
float GuideHolder::EvaluateShared(GuideValueTable& table, int start) const
{
    if (builtIn) return BuiltInGuideValue(index, table);
    const int32_t at = index != -1 ? index : table.FindIndex(start, name);
    if (at == -1) return 0.0f;
    // A reference that no longer fits the table it is evaluated with fails
    // like any other guide, not as a misuse of the table.
    if (at < 0 || static_cast<size_t>(at) >= table.GetCount() || !table.guides[static_cast<size_t>(at)].Get())
        throw GuideError("GetAt");
    return table.EvaluateAt(static_cast<size_t>(at));
}

// Finds the guide behind the reference without evaluating it, storing the position as Evaluate
// does. Built-ins have no Guide object and yield null, as do unknown names and positions outside
// the table.
Guide* GuideHolder::Resolve(GuideValueTable& table, int start)
{
    if (builtIn) return nullptr;
    if (index == -1) index = table.FindIndex(start, name);
    if (index < 0 || static_cast<size_t>(index) >= table.GetCount()) return nullptr;
    return table.guides[static_cast<size_t>(index)].Get();
}

float Variable::Evaluate(GuideValueTable* table, int start) const
{
    // Without a guide this is a literal number and needs no table; a reference, even to a
    // built-in, throws without one.
    if (!guide) return value;
    if (!table) throw GuideError(kGuideNoTable);
    return guide->Evaluate(*table, start);
}

Guide* Variable::Resolve(GuideValueTable* table, int start) const
{
    if (!guide || !table) return nullptr;
    return guide->Resolve(*table, start);
}

PointF GuidePoint::Evaluate(GuideValueTable* table) const
{
    // Starting at the last guide makes the backward search prefer the latest definition of a
    // repeated name.
    const int start = table ? table->LastIndex() : 0;
    return {EmuToDocumentUnits(x.Evaluate(table, start)), EmuToDocumentUnits(y.Evaluate(table, start))};
}

// ---- GuideFormula ----

GuideFormula::GuideFormula(const CQelStringW& formulaText) : text(formulaText) {}

// Exactly as many places as arguments: every shape of a preset holds a copy
// of each of its formulas.
GuideFormula::GuideFormula(const GuideFormula& other)
    : text(other.text), op(other.op), arguments(other.arguments)
{}

GuideFormula& GuideFormula::operator=(const GuideFormula& other)
{
    if (this != &other) {
        // The copy is complete before anything is assigned, so a failure while copying leaves this
        // formula as it was.
        GuideFormula copy(other);
        text = copy.text;
        op = copy.op;
        arguments.swap(copy.arguments);
    }
    return *this;
}

// Compares the length and then the characters, so case matters and a prefix does not match. Parse
// drops the first token even when it is no operator: "foo 5" gives 5, while "5" alone leaves no
// argument and fails the count check in Evaluate.
int32_t GuideFormula::FindOperator(const WCHAR* token, int length)
{
    if (!token || length <= 0) return GuideOpVal;
    for (int32_t i = 0; i < 17; ++i)
        if (kOperators[i].length == length &&
            std::char_traits<char16_t>::compare(kOperators[i].text, token, static_cast<size_t>(length)) == 0)
            return i;
    return GuideOpVal;
}

// Collects the arguments in a local list and swaps them in at the end, so an exception on the way
// leaves the old operator and arguments in place.
void GuideFormula::Parse()
{
    SpaceSplitter tokens(text.GetString(), text.GetLength());
    int length = 0;
    const WCHAR* token = tokens.Next(&length);
    const int32_t newOp = FindOperator(token, token ? length : 0);
    std::vector<Variable> args;
    args.reserve(3); // no operator but "+-" takes more
    if (token) {
        while ((token = tokens.Next(&length)) != nullptr) {
            if (Qel::Util::IsNumberToken(length, token))
                args.emplace_back(Qel::Util::ParseLeadingFloat(token, length));
            else
                args.push_back(Variable::FromName(length, token));
        }
    }
    op = newOp;
    arguments.swap(args);
}

float GuideFormula::Evaluate(GuideValueTable& table, int start)
{
    // Parsing waits until first use, with empty arguments as the sign that it is due. Code that
    // changes text later has to call Parse itself, since filled arguments are not compared with
    // the text.
    if (arguments.empty()) Parse();
    if (op < 0 || op > 16) throw GuideError(kGuideUnknownOperator);
    const size_t n = arguments.size();
    const size_t want = static_cast<size_t>(kOperators[op].arguments);
    if (op == GuideOpAddSub ? n < want : n != want) throw GuideError(kGuideWrongArgumentCount);

    double v[3] = {0, 0, 0};
    // The arguments are evaluated before the operator is applied, so in "?:" a failure in the
    // branch not chosen still fails the formula.
    for (size_t i = 0; i < n && i < 3; ++i)
        v[i] = arguments[i].Evaluate(&table, start);
    // Evaluate any further "+-" arguments too, so that their failures show.
    for (size_t i = 3; i < n; ++i)
        arguments[i].Evaluate(&table, start);
    const double x = v[0], y = v[1], z = v[2];

    double r = 0;
    switch (op) {
    // A zero divisor gives 0: the standard's own preset geometries divide by
    // zero at adjust values their handles allow (a parallelogram without
    // slant), and such a shape must still draw.
    case GuideOpMulDiv:
        r = x == 0 || y == 0 || z == 0 ? 0 : x * y / z;
        break;
    case GuideOpAddSub:
        r = x + y - z;
        break;
    case GuideOpAddDiv:
        r = (x == 0 && y == 0) || z == 0 ? 0 : (x + y) / z;
        break;
    case GuideOpIfElse:
        // Zero counts as false: 0, 10, 20 gives 20.
        r = x > 0 ? y : z;
        break;
    case GuideOpAbs:
        r = std::fabs(x);
        break;
    case GuideOpAt2:
        // The angle is handled as degrees and scaled to 60000ths, so 45 becomes 2700000.
        r = static_cast<double>(VectorAngle(GuideFloat(x), GuideFloat(y))) * 60000;
        break;
    case GuideOpCat2:
        r = x == 0 ? 0
                   : x * std::cos(Qel::Util::Degree(VectorAngle(GuideFloat(y), GuideFloat(z))).Value() *
                                  kRadiansPerDegree);
        break;
    case GuideOpCos:
        // With x = 100 and y = 3600000 the angle is 60 degrees and the result about 50. The angle
        // is rounded to float at both steps; removing either rounding can shift results slightly.
        r = x * std::cos(GuideFloat(GuideFloat(y / 60000) * kRadiansPerDegree));
        break;
    case GuideOpMax:
        r = y > x ? y : x;
        break;
    case GuideOpMin:
        r = x > y ? y : x;
        break;
    case GuideOpMod:
        r = std::sqrt(x * x + y * y + z * z);
        break;
    case GuideOpPin:
        // Holds y between x and z, testing the lower limit first: 0, 150, 100 gives 100, and 10,
        // 5, 3 gives 10 although that is above z.
        r = x > y ? x : (y > z ? z : y);
        break;
    case GuideOpSat2:
        r = x == 0 ? 0
                   : x * std::sin(Qel::Util::Degree(VectorAngle(GuideFloat(y), GuideFloat(z))).Value() *
                                  kRadiansPerDegree);
        break;
    case GuideOpSin:
        r = x * std::sin(GuideFloat(GuideFloat(y / 60000) * kRadiansPerDegree));
        break;
    // The root of a negative number (a rounding below zero in the circular
    // arrows' formulas at their thinnest) is 0.
    case GuideOpSqrt:
        r = x > 0 ? std::sqrt(x) : 0;
        break;
    case GuideOpTan:
        r = x * GuideFloat(std::tan(GuideFloat(GuideFloat(y / 60000) * kRadiansPerDegree)));
        break;
    case GuideOpVal:
        r = x;
        break;
    }
    return CheckedResult(r);
}

void GuideFormula::SetLiteral(float x)
{
    // Evaluate reads the argument and not the text, so the fraction survives: 12.7 is shown as
    // "val 12" and evaluates to 12.7. Calling Parse afterwards would reduce it to 12.
    op = GuideOpVal;
    std::vector<Variable> args;
    args.emplace_back(x);
    arguments.swap(args);
    // The text shows the value truncated toward zero (the value itself stays).
    const double t = std::trunc(static_cast<double>(x));
    // Converting an out-of-range double to int is undefined, so NaN and infinities are shown as 0
    // and large values are pinned to the int limits first.
    const int shown = !std::isfinite(t) ? 0
                      : t >= INT_MAX    ? INT_MAX
                      : t <= INT_MIN    ? INT_MIN
                                        : static_cast<int>(t);
    text.Format(u"%s %d", kOperators[GuideOpVal].text, shown);
}

// Follows references without evaluating them, so states and cached values stay as they are. It can
// still fill in arguments and stored positions, because it parses and resolves on the way.
bool GuideFormula::DependsOn(GuideValueTable& table, int start, const Guide* other)
{
    std::unordered_set<const Guide*> visited;
    return DependsOn(table, start, other, visited, 0);
}

bool GuideFormula::DependsOn(GuideValueTable& table, int start, const Guide* other,
                             std::unordered_set<const Guide*>& visited, int depth)
{
    // Chains deeper than any real geometry are not followed to the end.
    if (depth >= kMaxGuideDepth) return false;
    if (arguments.empty()) Parse();
    for (const Variable& a : arguments) {
        if (!a.guide || a.guide->builtIn) continue;
        Guide* g = a.guide->Resolve(table, start);
        if (!g) continue;
        if (g == other) return true;
        // Each guide is followed once, so cycles and shared sub-guides end.
        if (!visited.insert(g).second) continue;
        // Names in the nested formula are looked up from that guide's own index, as in
        // Guide::Evaluate, so both find the same guide when a name is repeated.
        if (g->formula.DependsOn(table, g->index, other, visited, depth + 1)) return true;
    }
    return false;
}

// A formula that has not been parsed yet has no arguments, so it differs from a parsed one with
// the same text and some arguments.
bool GuideFormula::operator==(const GuideFormula& other) const
{
    if (!(text == other.text) || op != other.op || arguments.size() != other.arguments.size()) return false;
    for (size_t i = 0; i < arguments.size(); ++i)
        if (arguments[i] != other.arguments[i]) return false;
    return true;
}

// ---- Guide ----

Guide::Guide(int32_t guideKind, const CQelStringW& guideName, const CQelStringW& formulaText)
    : kind(guideKind), name(guideName), formula(formulaText)
{}

Guide::Guide(const Guide& other)
    : kind(other.kind), name(other.name), formula(other.formula), index(other.index)
{}

std::unique_ptr<Guide> Guide::Create(int32_t guideKind, const CQelStringW& guideName,
                                     const CQelStringW& formulaText)
{
    return std::make_unique<Guide>(guideKind, guideName, formulaText);
}

// Meeting the being-evaluated state means the formulas have led back to this guide. An exception
// from the formula leaves that state in place, so ResetStates has to run before the guide can be
// evaluated again. The depth guard comes before the state change, so a refusal there does not mark
// this guide.
float Guide::Evaluate(GuideValueTable& table)
{
    if (state == GuideBeingEvaluated) throw GuideError(kGuideRecursion);
    if (state == GuideEvaluated) return value;
    DepthGuard depth(table.m_depth);
    state = GuideBeingEvaluated;
    value = formula.Evaluate(table, index);
    state = GuideEvaluated;
    return value;
}

// Guides that already used the old value keep their cached results, so the states have to be reset
// before those are read again. A reset does not lose a finite x, because the new formula yields it
// again.
void Guide::SetValue(float x)
{
    formula.SetLiteral(x);
    value = x;
    state = GuideEvaluated;
}

bool Guide::DependsOn(const Guide* other, GuideValueTable& table)
{
    if (this == other) return true;
    return formula.DependsOn(table, index, other);
}

// Relies on the target only rising or only falling between b and c. It measures both ends on a
// copy of the table, takes an end when a lies outside them, and otherwise halves a bracket. With a
// target of twice the adjust value, a = 60, bounds 0 to 100 and the adjust value at 10, the
// bracket is 10 to 100 and the tries are 55, 32.5, 21.25, closing in on 30. Both guides have to
// sit in the table at their own index. If an evaluation throws, this guide's formula is still the
// old one.
void Guide::SolveAdjustValue(GuideValueTable& table, Guide& target, float a, float b, float c, float d,
                             float e)
{
    if (&target == this) {
        SetValue(Clamp(a, b, c));
        return;
    }
    const float g = target.Evaluate(table);
    // Close enough already: returning here keeps the present formula instead of replacing it with
    // a literal.
    if (d > std::fabs(a - g)) return;

    table.ResetStates();
    GuideValueTable copy(table);
    copy.ResetStates();
    Guide& targetCopy = copy.GetGuide(static_cast<size_t>(target.index));
    Guide& adjustCopy = copy.GetGuide(static_cast<size_t>(index));
    const float current = adjustCopy.Evaluate(copy);

    adjustCopy.SetValue(Clamp(b, b, c));
    const float posLow = targetCopy.Evaluate(copy);
    // SetValue touches only the adjust guide. Without this reset the target would return the
    // position cached for the previous try.
    copy.ResetStates();
    adjustCopy.SetValue(Clamp(c, b, c));
    const float posHigh = targetCopy.Evaluate(copy);
    copy.ResetStates();

    // A target that does not react gives equal ends and counts as increasing; one of the two tests
    // below then returns, so the bisection starts with distinct end positions.
    const bool increasing = posHigh >= posLow;
    const float hiPos = posHigh >= posLow ? posHigh : posLow;
    const float loPos = posHigh >= posLow ? posLow : posHigh;
    if (a >= hiPos) {
        SetValue(increasing ? c : b);
        return;
    }
    if (a <= loPos) {
        SetValue(increasing ? b : c);
        return;
    }

    float lower, upper;
    // The current value is known to give g, so it replaces one bound: the lower one if the adjust
    // value has to grow to reach a, the upper one if it has to shrink.
    if ((increasing && g < a) || (!increasing && g > a)) {
        lower = current;
        upper = c;
    } else {
        lower = b;
        upper = current;
    }
    float mid = lower + (upper - lower) * 0.5f;
    adjustCopy.SetValue(Clamp(mid, b, c));
    // Bisection; rounds are counted because in single precision the bracket
    // may never shrink below the value tolerance (huge bounds).
    for (int round = 0; round < kMaxSolverRounds; ++round) {
        const float pos = targetCopy.Evaluate(copy);
        if (d > std::fabs(a - pos)) break;
        if (e > std::fabs(upper - lower)) break;
        if ((increasing && pos < a) || (!increasing && a < pos)) {
            lower = mid;
            mid = mid + (upper - mid) * 0.5f;
        } else {
            upper = mid;
            mid = mid - (mid - lower) * 0.5f;
        }
        copy.ResetStates();
        adjustCopy.SetValue(Clamp(mid, b, c));
    }
    // The other guides of the real table were reset above, so they pick up the new value when next
    // evaluated.
    SetValue(Clamp(mid, b, c));
}

bool Guide::operator==(const Guide& other) const
{
    return kind == other.kind && name == other.name && formula == other.formula && index == other.index &&
           state == other.state;
}

// ---- GuideValueTable ----

GuideValueTable::GuideValueTable()
    : width(ShapeEnvironment::Instance()->unitsPerInch), height(ShapeEnvironment::Instance()->unitsPerInch)
{
    guides.reserve(20);
}

// The copied guides keep their index, which stays valid because the list keeps its order and its
// empty places. The nesting count is not copied and starts at 0.
GuideValueTable::GuideValueTable(const GuideValueTable& other)
    : guides(CopyGuideList(other.guides)), width(other.width), height(other.height)
{}

std::unique_ptr<GuideValueTable> GuideValueTable::Create()
{
    return std::make_unique<GuideValueTable>();
}

void GuideValueTable::SetSize(SizeF size)
{
    // Cached values may derive from the old width and height through the built-in guides, so they
    // are dropped along with the size.
    ResetStates();
    width = std::fabs(size.width);
    height = std::fabs(size.height);
}

void GuideValueTable::ResetStates()
{
    // The old numbers stay in value but are ignored once the state is cleared. This also releases
    // guides that an exception left in the being-evaluated state.
    for (GuidePtr& g : guides)
        if (g.Get()) g->state = GuideNotEvaluated;
}

void GuideValueTable::Append(const GuidePtr& guide)
{
    if (!guide.Get()) return;
    guides.push_back(guide);
    // The index lives in the guide itself, so one Guide object can serve only one position in one
    // table.
    guide->index = static_cast<int32_t>(guides.size() - 1);
}

void GuideValueTable::AddOrReplace(const GuidePtr& guide)
{
    if (!guide.Get()) return;
    // The search from 0 finds the first guide of that name. Its replacement takes the same
    // position, so references that have stored the position still reach the right name.
    const int32_t found = FindIndex(0, guide->name);
    if (found < 0) {
        Append(guide);
        return;
    }
    guide->index = found;
    SetAt(static_cast<size_t>(found), guide);
}

int32_t GuideValueTable::FindIndex(int32_t start, const CQelStringW& name) const
{
    const size_t count = guides.size();
    // The cast turns a negative start into a huge number, so one test rejects it together with a
    // start past the end; in an empty table every start fails.
    if (static_cast<uint32_t>(start) >= count) return -1;
    // Start itself is looked at first: in a, b, a, c, a search for a from 3 finds 2. A formula
    // that names its own guide therefore reaches itself and fails as recursion.
    for (int32_t i = start; i >= 0; --i)
        if (guides[static_cast<size_t>(i)].Get() && guides[static_cast<size_t>(i)]->name == name) return i;
    for (size_t i = static_cast<size_t>(start) + 1; i < count; ++i)
        if (guides[i].Get() && guides[i]->name == name) return static_cast<int32_t>(i);
    return -1;
}

// An empty place is returned as an empty pointer, whereas GetGuide throws on it.
GuidePtr GuideValueTable::GetAt(size_t index) const
{
    if (index >= guides.size()) throw std::out_of_range("GetAt");
    return guides[index];
}

Guide& GuideValueTable::GetGuide(size_t index) const
{
    if (index >= guides.size() || !guides[index].Get()) throw std::out_of_range("GetAt");
    return *guides[index];
}

// Leaves the guide's index alone; AddOrReplace sets it before calling.
void GuideValueTable::SetAt(size_t index, const GuidePtr& guide)
{
    if (index >= guides.size()) throw std::out_of_range("SetAt");
    if (guides[index].Get() == guide.Get()) return;
    guides[index] = guide;
}

float GuideValueTable::EvaluateAt(size_t index)
{
    return GetGuide(index).Evaluate(*this);
}

bool GuideValueTable::operator==(const GuideValueTable& other) const
{
    if (width != other.width || height != other.height || guides.size() != other.guides.size()) return false;
    for (size_t i = 0; i < guides.size(); ++i) {
        const Guide* a = guides[i].Get();
        const Guide* b = other.guides[i].Get();
        // The same object in both tables, or an empty place in both, needs no further comparison.
        if (a == b) continue;
        if (!a || !b || !(*a == *b)) return false;
    }
    return true;
}

float BuiltInGuideValue(int number, const GuideValueTable& table)
{
    const double w = DocumentUnitsToEmu(table.width);
    const double h = DocumentUnitsToEmu(table.height);
    // The shorter and the longer side: for 300 by 120, ss is 120 and ls is 300, so case 19 gives
    // 120 and case 21 gives 30.
    const double ss = w > h ? h : w;
    const double ls = h > w ? h : w;
    double v = 0;
    switch (number) {
    // The large constants are angles and ignore the size: at 60000 to the degree, 16200000 is 270
    // degrees.
    case 0:
        v = 16200000;
        break;
    case 1:
        v = 8100000;
        break;
    case 2:
        v = 13500000;
        break;
    case 3:
        v = 18900000;
        break;
    case 4:
        v = h;
        break;
    case 5:
        v = 10800000;
        break;
    case 6:
        v = 5400000;
        break;
    case 7:
        v = 2700000;
        break;
    case 8:
        v = h;
        break;
    case 9:
        v = w * 0.5;
        break;
    case 10:
        v = h * 0.5;
        break;
    case 11:
        v = h / 3;
        break;
    case 12:
        v = h * 0.25;
        break;
    case 13:
        v = h / 5;
        break;
    case 14:
        v = h / 6;
        break;
    case 15:
        v = h * 0.125;
        break;
    case 16:
        v = 0;
        break;
    case 17:
        v = ls;
        break;
    case 18:
        v = w;
        break;
    case 19:
        v = ss;
        break;
    case 20:
        v = ss * 0.5;
        break;
    case 21:
        v = ss * 0.25;
        break;
    case 22:
        v = ss / 6;
        break;
    case 23:
        v = ss * 0.125;
        break;
    case 24:
        v = ss * 0.0625;
        break;
    case 25:
        v = ss * 0.03125;
        break;
    case 26:
        v = 0;
        break;
    case 27:
        v = h * 0.5;
        break;
    case 28:
        v = w;
        break;
    case 29:
        v = w * 0.5;
        break;
    case 30:
        v = w / 3;
        break;
    case 31:
        v = w * 0.25;
        break;
    case 32:
        v = w / 5;
        break;
    case 33:
        v = w / 6;
        break;
    case 34:
        v = w * 0.125;
        break;
    case 35:
        v = w / 10;
        break;
    case 36:
        v = w / 12;
        break;
    case 37:
        v = w * 0.03125;
        break;
    default:
        v = 0;
        break;
    }
    return static_cast<float>(v);
}

std::vector<GuidePtr> CopyGuideList(const std::vector<GuidePtr>& guides)
{
    std::vector<GuidePtr> out;
    out.reserve(guides.size());
    // Empty places are copied as empty so that later guides keep their positions. Each guide
    // becomes a new object, which lets the solver change its copy without touching the original.
    for (const GuidePtr& g : guides)
        out.push_back(g.Get() ? GuidePtr::Adopt(std::make_unique<Guide>(*g)) : GuidePtr());
    return out;
}

} // namespace Qel::Shape

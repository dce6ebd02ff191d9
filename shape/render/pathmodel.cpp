/*
 * Builds, copies, compares and queries paths made of move, line, curve and arc commands whose
 * coordinates are numbers or guide names. A name is matched against the built-in table as soon as
 * its GuideHolder is made; other names start unresolved at index -1. Positions given in document
 * units are stored as EMU through the units per inch of the shared ShapeEnvironment, while path
 * sizes stay in document units. Lists hold commands and paths by shared handles: adding a handle
 * shares the object behind it, copying a list clones it. An entry may be an empty handle, which
 * copies preserve and queries skip.
 */
#include "shape/render/pathmodel.h"

#include "shape/core/emu.h"
#include "shape/core/shapeenvironment.h"
#include "shape/render/pathparser.h"

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace Qel::Shape {

namespace {

// The built-in guide names in the order of their numbers (every name a
// formula refers to is looked up here when the formula is parsed).
constexpr std::u16string_view kBuiltInNames[] = {
    u"3cd4", u"3cd8", u"5cd8", u"7cd8", u"b",     u"cd2",   u"cd4",  u"cd8",  u"h", u"hc",
    u"hd2",  u"hd3",  u"hd4",  u"hd5",  u"hd6",   u"hd8",   u"l",    u"ls",   u"r", u"ss",
    u"ssd2", u"ssd4", u"ssd6", u"ssd8", u"ssd16", u"ssd32", u"t",    u"vc",   u"w", u"wd2",
    u"wd3",  u"wd4",  u"wd5",  u"wd6",  u"wd8",   u"wd10",  u"wd12", u"wd32",
};

// Text of the std::invalid_argument that GetCommand throws when the slot exists but its handle is
// empty.
constexpr const char* kBadEntry = "유효하지 않은 포인터가 컨테이너에 존재함";

// Turns sole ownership into a shared handle, so the factories can return unique_ptr while the
// lists store SharePtr.
template <class T>
Memory::SharePtr<T> PathModelShare(std::unique_ptr<T> p)
{
    return Memory::SharePtr<T>::Adopt(std::move(p));
}

PathCommandVector CopyCommands(const PathCommandVector& from)
{
    // Exactly the commands copied: every drawn shape keeps a laid-out copy
    // of its paths.
    PathCommandVector out;
    out.reserve(from.size());
    for (const PathCommandPtr& c : from)
        out.push_back(c.Get() ? PathModelShare(std::make_unique<PathCommand>(*c)) : PathCommandPtr());
    return out;
}

} // namespace

// Rounds to float after the division and again after the product; multiplying first could change
// the last bits. With 72 units per inch, 36 becomes 0.5 and then 457200.
float DocumentUnitsToEmu(float v)
{
    const float r = ShapeEnvironment::Instance()->unitsPerInch;
    return static_cast<float>(static_cast<float>(v / r) * kEmuPerInch);
}

// Undoes DocumentUnitsToEmu in reverse order, up to float rounding: with 72 units per inch, 457200
// becomes 0.5 and then 36.
float EmuToDocumentUnits(float v)
{
    const float r = ShapeEnvironment::Instance()->unitsPerInch;
    return static_cast<float>(static_cast<float>(v / kEmuPerInch) * r);
}

namespace {

// For each ASCII character, the numbers of the built-in names that start
// with it lie in [first, end).
struct BuiltInRange
{
    int first = 0;
    int end = 0;
};

// Runs at compile time, so the ranges follow the name table without being kept by hand. Keep names
// with the same first character next to each other: a stray one would stretch its range across
// unrelated names. 'h' gets [8, 16), from "h" to "hd8".
constexpr std::array<BuiltInRange, 128> MakeBuiltInRanges()
{
    std::array<BuiltInRange, 128> ranges{};
    for (int i = 0; i < static_cast<int>(std::size(kBuiltInNames)); ++i) {
        BuiltInRange& r = ranges[static_cast<size_t>(kBuiltInNames[i][0])];
        // An end of 0 marks a character not met yet; the test works for name 0 too, because its
        // end becomes 1.
        if (r.end == 0) r.first = i;
        r.end = i + 1;
    }
    return ranges;
}

constexpr std::array<BuiltInRange, 128> kBuiltInRanges = MakeBuiltInRanges();

} // namespace

// Scans just the names sharing the first character. "wd" is compared with numbers 28 to 37 and
// gives -1, since a prefix is no match; "wd2" gives 29.
int BuiltInGuideNumber(const WCHAR* name, int length)
{
    // No built-in name is longer than five characters.
    if (!name || length <= 0 || length > 5 || name[0] >= 128) return -1;
    const std::u16string_view wanted(name, static_cast<size_t>(length));
    // A character that starts no built-in name has the range [0, 0), so the loop does not run.
    const BuiltInRange r = kBuiltInRanges[static_cast<size_t>(name[0])];
    for (int i = r.first; i < r.end; ++i)
        if (kBuiltInNames[i] == wanted) return i;
    return -1;
}

// ---- GuideHolder ----

GuideHolder::GuideHolder(const CQelStringW& n) : name(n)
{
    TestBuiltIn();
}

// A null pointer or a count of 0 or less gives an empty name, which is not built in and stays at
// index -1.
GuideHolder::GuideHolder(int count, const WCHAR* chars) : name(chars, count > 0 && chars ? count : 0)
{
    TestBuiltIn();
}

// Changes the fields on a match alone, so any other name keeps builtIn false and index -1. It runs
// in the constructors; assigning name later does not repeat the test.
void GuideHolder::TestBuiltIn()
{
    const int n = BuiltInGuideNumber(name.GetString(), name.GetLength());
    if (n >= 0) {
        builtIn = true;
        index = n;
    }
}

std::unique_ptr<GuideHolder> GuideHolder::Create(const CQelStringW& n)
{
    return std::make_unique<GuideHolder>(n);
}

std::unique_ptr<GuideHolder> GuideHolder::Create(int count, const WCHAR* chars)
{
    return std::make_unique<GuideHolder>(count, chars);
}

bool GuideHolder::operator==(const GuideHolder& other) const
{
    if (builtIn != other.builtIn) return false;
    // Two resolved positions are compared without looking at the names, so custom references must
    // have been looked up in the same guide table for this to mean the same guide.
    if (index != -1 && other.index != -1) return index == other.index;
    return name == other.name;
}

// Custom names sort before built-in ones. Within a group, two resolved references go by index and
// otherwise the names decide.
bool GuideHolder::operator<(const GuideHolder& other) const
{
    if (builtIn != other.builtIn) return !builtIn;
    if (index != -1 && other.index != -1)
        return static_cast<uint32_t>(index) < static_cast<uint32_t>(other.index);
    return name < other.name;
}

// ---- Variable ----

Variable::Variable(const Variable& other)
    : value(other.value), guide(other.guide ? std::make_unique<GuideHolder>(*other.guide) : nullptr)
{}

Variable& Variable::operator=(const Variable& other)
{
    if (this != &other) {
        value = other.value;
        guide = other.guide ? std::make_unique<GuideHolder>(*other.guide) : nullptr;
    }
    return *this;
}

Variable::~Variable() = default;

// The text is taken as a guide name whatever it looks like: "5" becomes a reference to a guide
// called 5, not the number 5. The value stays 0.
Variable Variable::FromName(const CQelStringW& name)
{
    Variable v;
    v.guide = GuideHolder::Create(name);
    return v;
}

Variable Variable::FromName(int count, const WCHAR* chars)
{
    Variable v;
    v.guide = GuideHolder::Create(count, chars);
    return v;
}

std::unique_ptr<Variable> Variable::CreateLiteral(float value)
{
    return std::make_unique<Variable>(value);
}

std::unique_ptr<Variable> Variable::CreateFromName(const CQelStringW& name)
{
    return std::make_unique<Variable>(FromName(name));
}

std::unique_ptr<Variable> Variable::CreateFromName(int count, const WCHAR* chars)
{
    return std::make_unique<Variable>(FromName(count, chars));
}

bool Variable::operator!=(const Variable& other) const
{
    if (value != other.value) return true;
    // Catches the case of one literal and one reference, so the line below can dereference both
    // holders once guide is set.
    if (!guide != !other.guide) return true;
    return guide && *guide != *other.guide;
}

bool Variable::operator<(const Variable& other) const
{
    if (!guide && !other.guide) return value < other.value;
    // Exactly one side has a guide here, and the side without one is the smaller.
    if (!guide || !other.guide) return !guide;
    return *guide < *other.guide;
}

// ---- GuidePoint ----

GuidePoint GuidePoint::FromDocumentUnits(PointF p)
{
    return FromDocumentUnitsXY(p.x, p.y);
}

GuidePoint GuidePoint::FromDocumentUnitsXY(float px, float py)
{
    return GuidePoint(Variable(DocumentUnitsToEmu(px)), Variable(DocumentUnitsToEmu(py)));
}

GuidePoint GuidePoint::FromNames(const CQelStringW& xName, const CQelStringW& yName)
{
    return GuidePoint(Variable::FromName(xName), Variable::FromName(yName));
}

std::unique_ptr<GuidePoint> GuidePoint::Create(const Variable& px, const Variable& py)
{
    return std::make_unique<GuidePoint>(px, py);
}

// Swapping moves the variables, so the guide holders change owner without being copied.
void GuidePoint::Swap(GuidePoint& other)
{
    std::swap(x, other.x);
    std::swap(y, other.y);
}

bool GuidePoint::Differs(const GuidePoint& other) const
{
    return x != other.x || y != other.y;
}

// ---- PathCommand ----

namespace {

// Leaves closesFigure and quadratic false; a caller that needs either sets it on the result.
std::unique_ptr<PathCommand> MakeCommand(PathCommandType type, const GuidePoint& p1, const GuidePoint& p2,
                                         const GuidePoint& p3)
{
    auto c = std::make_unique<PathCommand>();
    c->type = type;
    c->p1 = p1;
    c->p2 = p2;
    c->p3 = p3;
    return c;
}

} // namespace

std::unique_ptr<PathCommand> PathCommand::MoveTo(const GuidePoint& p)
{
    return MakeCommand(PathCommandType::MoveTo, p, GuidePoint(), GuidePoint());
}

std::unique_ptr<PathCommand> PathCommand::LineTo(const GuidePoint& p)
{
    return MakeCommand(PathCommandType::LineTo, p, GuidePoint(), GuidePoint());
}

std::unique_ptr<PathCommand> PathCommand::CubicBezTo(const GuidePoint& control1, const GuidePoint& control2,
                                                     const GuidePoint& end)
{
    // The end goes into p1, ahead of the controls, so that p1 is the target for moves, lines and
    // curves alike.
    return MakeCommand(PathCommandType::CubicBezTo, end, control1, control2);
}

std::unique_ptr<PathCommand> PathCommand::ArcTo(const Variable& wR, const Variable& hR, const Variable& stAng,
                                                const Variable& swAng)
{
    // The four arc values are packed into two points, so p1 of an arc is a pair of radii and not a
    // position. A quarter turn from angle 0 has p2 = (0, 5400000), as 90 * 60000 = 5400000.
    return MakeCommand(PathCommandType::ArcTo, GuidePoint(wR, hR), GuidePoint(stAng, swAng), GuidePoint());
}

// The quadratic flag takes no part: a curve read as quadratic equals a cubic one with the same
// points. All three points are compared, including those the type does not use, which the
// factories leave at literal 0.
bool PathCommand::operator==(const PathCommand& other) const
{
    return closesFigure == other.closesFigure && type == other.type && !p1.Differs(other.p1) &&
           !p2.Differs(other.p2) && !p3.Differs(other.p3);
}

bool PathCommand::IsLiteral() const
{
    switch (type) {
    case PathCommandType::MoveTo:
    case PathCommandType::LineTo:
        return !p1.HasGuide();
    case PathCommandType::CubicBezTo:
        return !p1.HasGuide() && !p2.HasGuide() && !p3.HasGuide();
    // An arc counts as not literal even when its radii and angles are plain numbers, which makes
    // any list holding one not literal as well.
    default:
        return false;
    }
}

// ---- PathCommandList ----

PathCommandList::PathCommandList()
{
    commands.reserve(20);
}

PathCommandList::PathCommandList(const PathCommandList& other)
    : fillMode(other.fillMode), stroke(other.stroke), extrusionOk(other.extrusionOk), width(other.width),
      height(other.height), commands(CopyCommands(other.commands))
{}

PathCommandList& PathCommandList::operator=(const PathCommandList& other)
{
    if (this != &other) {
        // Everything that can throw happens while copying; the swaps then exchange the contents,
        // so a failed copy leaves this list as it was.
        PathCommandList copy(other);
        std::swap(fillMode, copy.fillMode);
        std::swap(stroke, copy.stroke);
        std::swap(extrusionOk, copy.extrusionOk);
        std::swap(width, copy.width);
        std::swap(height, copy.height);
        commands.swap(copy.commands);
    }
    return *this;
}

PathCommandList::~PathCommandList() = default;

std::unique_ptr<PathCommandList> PathCommandList::Create(SizeF size, int32_t fill, bool strokeFlag,
                                                         bool extrusionFlag)
{
    auto p = std::make_unique<PathCommandList>();
    p->width = size.width;
    p->height = size.height;
    p->fillMode = fill;
    p->stroke = strokeFlag;
    p->extrusionOk = extrusionFlag;
    return p;
}

// The size stays in document units while the corners become EMU. With 72 units per inch, a 72 by
// 36 rectangle at (0, 0) has size 72 by 36 and its far corner at (914400, 457200). Three lines are
// enough, because Close stands for the fourth side.
std::unique_ptr<PathCommandList> PathCommandList::CreateRect(const OptRectF& r)
{
    auto p = Create({r.width, r.height}, kPathFillNormal, true, true);
    p->MoveTo(GuidePoint::FromDocumentUnitsXY(r.x, r.y));
    p->LineTo(GuidePoint::FromDocumentUnitsXY(r.x + r.width, r.y));
    p->LineTo(GuidePoint::FromDocumentUnitsXY(r.x + r.width, r.y + r.height));
    p->LineTo(GuidePoint::FromDocumentUnitsXY(r.x, r.y + r.height));
    p->Close();
    return p;
}

std::unique_ptr<PathCommandList> PathCommandList::CreateLine(const GuidePoint& from, const GuidePoint& to,
                                                             float w, float h)
{
    auto p = Create({w, h}, kPathFillNormal, true, true);
    p->MoveTo(from);
    p->LineTo(to);
    return p;
}

std::unique_ptr<PathCommandList> PathCommandList::CreateFromString(const CQelStringW& text, uint8_t grammar,
                                                                   int32_t fill, float w, float h)
{
    std::unique_ptr<PathCommandVector> parsed = grammar ? MotionPathParser(text) : VmlPathParser(text);
    auto p = Create({w, h}, fill, true, true);
    // Takes over the parsed commands without cloning them. A null result from the parser leaves a
    // path without commands that still has its size and fill mode.
    if (parsed) p->commands.swap(*parsed);
    return p;
}

void PathCommandList::MoveTo(const GuidePoint& p)
{
    commands.push_back(PathModelShare(PathCommand::MoveTo(p)));
}

void PathCommandList::LineTo(const GuidePoint& p)
{
    commands.push_back(PathModelShare(PathCommand::LineTo(p)));
}

void PathCommandList::CubicBezTo(const GuidePoint& control1, const GuidePoint& control2,
                                 const GuidePoint& end)
{
    commands.push_back(PathModelShare(PathCommand::CubicBezTo(control1, control2, end)));
}

void PathCommandList::ArcTo(const Variable& wR, const Variable& hR, const Variable& stAng,
                            const Variable& swAng)
{
    commands.push_back(PathModelShare(PathCommand::ArcTo(wR, hR, stAng, swAng)));
}

// Sets a flag on the last command instead of adding one, so call it right after the command that
// ends the figure. It does nothing when the list is empty or its last handle is.
void PathCommandList::Close()
{
    if (!commands.empty() && commands.back().Get()) commands.back()->closesFigure = true;
}

// Compares the number of figures started with the number closed. Move, line, closing line gives 1
// and 1, so closed; one more line after that starts a second figure and gives 2 and 1. A close is
// followed by a new start if anything follows, so closes cannot exceed starts.
bool PathCommandList::IsClosed() const
{
    size_t starts = 0, closes = 0;
    // Starts as true so that a first command other than MoveTo still counts as starting a figure.
    bool previousClosed = true;
    for (const PathCommandPtr& c : commands) {
        if (!c.Get()) continue;
        if (c->type == PathCommandType::MoveTo || previousClosed) ++starts;
        if (c->closesFigure) ++closes;
        previousClosed = c->closesFigure;
    }
    return starts == closes;
}

// Each side is chosen on its own, and a negative stored side is returned as it is. A path of 0 by
// 50 with defaults (-200, 100) gives 200 by 50.
SizeF PathCommandList::GetSize(float defaultWidth, float defaultHeight) const
{
    return {width == 0 ? std::fabs(defaultWidth) : width, height == 0 ? std::fabs(defaultHeight) : height};
}

bool PathCommandList::IsLiteral() const
{
    for (const PathCommandPtr& c : commands)
        if (c.Get() && !c->IsLiteral()) return false;
    return true;
}

bool PathCommandList::HasArc() const
{
    for (const PathCommandPtr& c : commands)
        if (c.Get() && c->type == PathCommandType::ArcTo) return true;
    return false;
}

// The reference is to the shared command itself, so a change made through it is seen by every
// holder of that handle, even though the method is const.
PathCommand& PathCommandList::GetCommand(size_t index) const
{
    if (index >= commands.size()) throw std::out_of_range("GetAt");
    PathCommand* c = commands[index].Get();
    if (!c) throw std::invalid_argument(kBadEntry);
    return *c;
}

// Stores the handle without cloning the command. An empty handle is accepted, but GetCommand will
// throw for that slot.
void PathCommandList::InsertAt(size_t index, const PathCommandPtr& command)
{
    if (index >= commands.size())
        commands.push_back(command);
    else
        commands.insert(commands.begin() + static_cast<std::ptrdiff_t>(index), command);
}

PathCommandPtr PathCommandList::RemoveAt(size_t index)
{
    if (index >= commands.size()) throw std::out_of_range("Remove");
    // Keeps a handle before the erase so that the command outlives its slot; later commands move
    // down by one index.
    PathCommandPtr removed = commands[index];
    commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(index));
    return removed;
}

void PathCommandList::SetAt(size_t index, const PathCommandPtr& command)
{
    if (index >= commands.size()) throw std::out_of_range("SetAt");
    commands[index] = command;
}

// With commands a b c d e f, pivot 3, first 1 and last 5, the result is a d e b c f. A pivot equal
// to first or last keeps the order and still returns true.
bool PathCommandList::RotateRange(size_t pivot, size_t first, size_t last)
{
    // These bounds also keep last - first from wrapping around in the reserve below.
    if (!(first <= pivot && pivot <= last && last <= commands.size())) return false;
    PathCommandVector moved;
    moved.reserve(last - first);
    for (size_t i = pivot; i < last; ++i)
        moved.push_back(commands[i]);
    for (size_t i = first; i < pivot; ++i)
        moved.push_back(commands[i]);
    // Written back only after both parts are collected, since writing directly would overwrite
    // handles still to be read.
    for (size_t i = 0; i < moved.size(); ++i)
        SetAt(first + i, moved[i]);
    return true;
}

// ---- PathList ----

PathList::PathList()
{
    paths.reserve(20);
}

// Shares the caller's path object, unlike the copy constructor, which clones; later changes to the
// path show on both sides.
PathList::PathList(const PathCommandListPtr& path) : PathList()
{
    if (path.Get()) paths.push_back(path);
}

PathList::PathList(const PathList& other)
{
    paths.reserve(other.paths.size());
    for (const PathCommandListPtr& p : other.paths)
        paths.push_back(p.Get() ? PathModelShare(std::make_unique<PathCommandList>(*p))
                                : PathCommandListPtr());
}

// Replaces the path objects with fresh clones, so handles taken from this list earlier no longer
// refer to its paths. Use Assign to keep them.
PathList& PathList::operator=(const PathList& other)
{
    if (this != &other) {
        PathList copy(other);
        paths.swap(copy.paths);
    }
    return *this;
}

PathList::~PathList() = default;

std::unique_ptr<PathList> PathList::CreateWith(const PathCommandListPtr& path)
{
    return std::make_unique<PathList>(path);
}

std::unique_ptr<PathList> PathList::CreateEmpty()
{
    return std::make_unique<PathList>();
}

std::unique_ptr<PathList> PathList::Clone() const
{
    return std::make_unique<PathList>(*this);
}

void PathList::Assign(PathList& target) const
{
    // Without this test the clear below would empty the very paths being copied.
    if (&target == this) return;
    // With differing counts the paths cannot be paired by index, so target gets new path objects
    // and handles held elsewhere keep the old ones.
    if (target.paths.size() != paths.size()) {
        PathList copy(*this);
        target.paths.swap(copy.paths);
        return;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        PathCommandList* src = paths[i].Get();
        if (!target.paths[i].Get()) {
            target.paths[i] =
                src ? PathModelShare(std::make_unique<PathCommandList>(*src)) : PathCommandListPtr();
            continue;
        }
        PathCommandList& dst = *target.paths[i];
        dst.commands.clear();
        // An empty source entry leaves target's path object in place without commands, so its
        // holders stay connected to the list.
        if (!src) continue;
        dst.fillMode = src->fillMode;
        dst.stroke = src->stroke;
        dst.extrusionOk = src->extrusionOk;
        dst.width = src->width;
        dst.height = src->height;
        // The path object survives but its commands are new clones, so do not keep handles to
        // single commands across an Assign.
        dst.commands = CopyCommands(src->commands);
    }
}

// Keeps the path objects with their sizes and flags, so GetCount does not change; Clear drops the
// paths themselves.
void PathList::ClearCommands()
{
    for (PathCommandListPtr& p : paths)
        if (p.Get()) p->commands.clear();
}

void PathList::Clear()
{
    std::vector<PathCommandListPtr> empty;
    empty.reserve(20);
    // The old handles go to the local vector and are released at the end of the method, while the
    // list keeps fresh room for 20 paths.
    paths.swap(empty);
}

PathCommandList& PathList::GetAt(size_t index) const
{
    // An empty handle is reported as out of range too, unlike in GetCommand, which has a separate
    // exception for it.
    if (index >= paths.size() || !paths[index].Get()) throw std::out_of_range("GetAt");
    return *paths[index];
}

bool PathList::AnyExtrusionOk() const
{
    for (const PathCommandListPtr& p : paths)
        if (p.Get() && p->extrusionOk) return true;
    return false;
}

// True for a list without paths as well, as are IsLiteral and IsClosed, while AnyExtrusionOk is
// false there.
bool PathList::AllEmpty() const
{
    for (const PathCommandListPtr& p : paths)
        if (p.Get() && !p->commands.empty()) return false;
    return true;
}

bool PathList::IsLiteral() const
{
    for (const PathCommandListPtr& p : paths)
        if (p.Get() && !p->IsLiteral()) return false;
    return true;
}

bool PathList::IsClosed() const
{
    for (const PathCommandListPtr& p : paths)
        if (p.Get() && !p->IsClosed()) return false;
    return true;
}

// Width and height are maximised separately, so the result may match no single path: 100 by 20 and
// 40 by 80 give 100 by 80. The defaults come in through paths with a side of 0; a list without
// paths gives 0 by 0, and negative sides never win over the starting 0.
SizeF PathList::GetMaxSize(float defaultWidth, float defaultHeight) const
{
    SizeF r{0, 0};
    for (const PathCommandListPtr& p : paths) {
        if (!p.Get()) continue;
        const SizeF s = p->GetSize(defaultWidth, defaultHeight);
        if (s.width > r.width) r.width = s.width;
        if (s.height > r.height) r.height = s.height;
    }
    return r;
}

} // namespace Qel::Shape

// The custom-geometry path model: coordinates that are literal numbers or
// references to named guides, points of two such coordinates, path commands,
// one path (DrawingML path) and the paths of a geometry (DrawingML pathLst).
//
// Coordinates are EMU held as floats; angles are 60000ths of a degree in the
// same fields. A path's coordinate-space size is in document units. Document
// units become EMU as float(float(v / unitsPerInch) * 914400).
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "shape/core/points.h"
#include "shape/render/guideerror.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qel::Shape {

class Guide;
class GuideValueTable;
struct Matrix3;

float DocumentUnitsToEmu(float v);
float EmuToDocumentUnits(float v);

// One of the 38 built-in guide names ("w", "h", "ss", "cd4" ...): its number,
// or -1 for any other name. Exact and case-sensitive.
int BuiltInGuideNumber(const WCHAR* name, int length);

// A reference to a guide by name. For a built-in name, index is its number in
// the built-in table; otherwise the guide's position in the geometry's guide
// table once looked up (-1 while unresolved).
class GuideHolder
{
public:
    explicit GuideHolder(const CQelStringW& name);
    GuideHolder(int count, const WCHAR* chars);
    [[nodiscard]] static std::unique_ptr<GuideHolder> Create(const CQelStringW& name);
    static std::unique_ptr<GuideHolder> Create(int count, const WCHAR* chars);

    // Equal built-in flags, then equal indexes when both are resolved,
    // otherwise equal names.
    bool operator==(const GuideHolder& other) const;
    bool operator!=(const GuideHolder& other) const { return !(*this == other); }
    bool operator<(const GuideHolder& other) const;

    // The guide's value in the table, looked up from start (an unknown name
    // gives 0); built-in names give their built-in value.
    float Evaluate(GuideValueTable& table, int start);
    // The same value without keeping the looked-up position: for references
    // of a path that shapes with tables of their own share.
    float EvaluateShared(GuideValueTable& table, int start) const;
    // The named guide of the table, or null for a built-in or unknown name.
    Guide* Resolve(GuideValueTable& table, int start);

    bool builtIn = false;
    CQelStringW name;
    int32_t index = -1;

private:
    void TestBuiltIn();
};

// A coordinate, a handle bound or any guide-valued number: a literal value,
// or (value 0 and) a guide reference owned by the variable.
class Variable
{
public:
    Variable(float literal = 0.0f) : value(literal) {}
    Variable(const Variable& other);
    Variable& operator=(const Variable& other);
    Variable(Variable&&) noexcept = default;
    Variable& operator=(Variable&&) noexcept = default;
    ~Variable();

    static Variable FromName(const CQelStringW& name);
    static Variable FromName(int count, const WCHAR* chars);
    [[nodiscard]] static std::unique_ptr<Variable> CreateLiteral(float value);
    static std::unique_ptr<Variable> CreateFromName(const CQelStringW& name);
    [[nodiscard]] static std::unique_ptr<Variable> CreateFromName(int count, const WCHAR* chars);

    bool HasGuide() const { return guide != nullptr; }
    // Values differ, only one names a guide, or the guides differ.
    bool operator!=(const Variable& other) const;
    bool operator==(const Variable& other) const { return !(*this != other); }
    // A literal before a guide reference; literals by value, guides by name.
    bool operator<(const Variable& other) const;

    // The literal, or the named guide's value; a guide reference without a
    // table throws GuideError.
    float Evaluate(GuideValueTable* table, int start) const;
    Guide* Resolve(GuideValueTable* table, int start) const;

    float value = 0.0f;
    std::unique_ptr<GuideHolder> guide;
};

class GuidePoint
{
public:
    GuidePoint() = default;
    GuidePoint(const Variable& px, const Variable& py) : x(px), y(py) {}
    static GuidePoint FromDocumentUnits(PointF p);
    static GuidePoint FromDocumentUnitsXY(float px, float py);
    static GuidePoint FromNames(const CQelStringW& xName, const CQelStringW& yName);
    [[nodiscard]] static std::unique_ptr<GuidePoint> Create(const Variable& x, const Variable& y);

    void CopyTo(GuidePoint& target) const { target = *this; }
    void Swap(GuidePoint& other);
    bool Differs(const GuidePoint& other) const;
    bool HasGuide() const { return x.HasGuide() || y.HasGuide(); }
    // The point in document units; names are looked up from the table's last
    // guide.
    PointF Evaluate(GuideValueTable* table) const;
    // Moves a literal point by (dx, dy) document units; a point with a guide
    // reference stays.
    void Translate(float dx, float dy);

    Variable x;
    Variable y;
};

enum class PathCommandType : int32_t
{
    MoveTo = 0,
    LineTo = 1,
    CubicBezTo = 2,
    ArcTo = 3,
};

// Fill modes of outline paths: 0 normal, 1 darken, 2 darken less, 3 lighten,
// 4 lighten less, 5 no fill.
enum PathFillMode : int32_t
{
    kPathFillNormal = 0,
    kPathFillDarken = 1,
    kPathFillDarkenLess = 2,
    kPathFillLighten = 3,
    kPathFillLightenLess = 4,
    kPathFillNone = 5,
};

class PathCommand;
using PathCommandPtr = Memory::SharePtr<PathCommand>;
using PathCommandVector = std::vector<PathCommandPtr>;

// One command of a path. p1 is the target of MoveTo and LineTo, the end point
// of CubicBezTo and (wR, hR) of ArcTo; p2 is the first control point of a
// curve and (stAng, swAng) of an arc; p3 the second control point.
class PathCommand
{
public:
    [[nodiscard]] static std::unique_ptr<PathCommand> MoveTo(const GuidePoint& p);
    static std::unique_ptr<PathCommand> LineTo(const GuidePoint& p);
    [[nodiscard]] static std::unique_ptr<PathCommand>
    CubicBezTo(const GuidePoint& control1, const GuidePoint& control2, const GuidePoint& end);
    [[nodiscard]] static std::unique_ptr<PathCommand> ArcTo(const Variable& wR, const Variable& hR,
                                                            const Variable& stAng, const Variable& swAng);

    bool operator==(const PathCommand& other) const;
    bool operator!=(const PathCommand& other) const { return !(*this == other); }
    // True when no point the command uses names a guide; an arc never is.
    bool IsLiteral() const;
    void SetP1(PointF p) { p1 = GuidePoint::FromDocumentUnits(p); }
    void SetP2(PointF p) { p2 = GuidePoint::FromDocumentUnits(p); }
    void SetP3(PointF p) { p3 = GuidePoint::FromDocumentUnits(p); }

    // The current point after the command, in document units; (0, 0) for an arc.
    PointF EndPoint(GuideValueTable* table) const;
    void Translate(float dx, float dy);
    // Replaces the points by their literal images under the matrix; an arc
    // stays. An image that is not finite throws std::invalid_argument.
    void Transform(const Matrix3& m, GuideValueTable* table);
    // Appends the lines and curves that draw the arc from the current point c.
    static void ConvertArcTo(GuideValueTable* table, PointF c, const PathCommand& arc,
                             PathCommandVector& out);

    bool closesFigure = false;
    // A curve read as a quadratic one (p2 and p3 both its control point):
    // written as a quadratic curve again. A cubic curve whose two control
    // points are the same stays cubic.
    bool quadratic = false;
    PathCommandType type = PathCommandType::MoveTo;
    int32_t reserved = 0;
    GuidePoint p1;
    GuidePoint p2;
    GuidePoint p3;
};

class PathCommandList
{
public:
    PathCommandList();
    PathCommandList(const PathCommandList& other);
    PathCommandList& operator=(const PathCommandList& other);
    ~PathCommandList();

    [[nodiscard]] static std::unique_ptr<PathCommandList> Create(SizeF size, int32_t fillMode, bool stroke,
                                                                 bool extrusionOk);
    // A closed rectangle path of the rectangle's size, corners as given.
    [[nodiscard]] static std::unique_ptr<PathCommandList> CreateRect(const OptRectF& rect);
    static std::unique_ptr<PathCommandList> CreateLine(const GuidePoint& from, const GuidePoint& to,
                                                       float width, float height);
    // grammar non-zero: motion-path grammar; 0: VML path grammar.
    [[nodiscard]] static std::unique_ptr<PathCommandList>
    CreateFromString(const CQelStringW& text, uint8_t grammar, int32_t fillMode, float width, float height);

    void MoveTo(const GuidePoint& p);
    void LineTo(const GuidePoint& p);
    void CubicBezTo(const GuidePoint& control1, const GuidePoint& control2, const GuidePoint& end);
    void ArcTo(const Variable& wR, const Variable& hR, const Variable& stAng, const Variable& swAng);
    // Marks the last command as closing its figure.
    void Close();

    // Every figure that is started is closed (an empty path is closed).
    bool IsClosed() const;
    // The coordinate size; a side of exactly 0 takes |default|.
    SizeF GetSize(float defaultWidth, float defaultHeight) const;
    bool IsLiteral() const;
    bool HasArc() const;

    size_t GetCount() const { return commands.size(); }
    // Throws std::out_of_range("GetAt") outside the list, std::invalid_argument
    // for an entry without a command.
    PathCommand& GetCommand(size_t index) const;
    // Inserts before index; at or past the end appends.
    void InsertAt(size_t index, const PathCommandPtr& command);
    // Throws std::out_of_range("Remove") outside the list.
    PathCommandPtr RemoveAt(size_t index);
    // Throws std::out_of_range("SetAt") outside the list.
    void SetAt(size_t index, const PathCommandPtr& command);
    // Makes the commands pivot..last-1 come first, then first..pivot-1, in
    // the slots first..last-1. False (nothing changed) unless
    // first <= pivot <= last <= count.
    bool RotateRange(size_t pivot, size_t first, size_t last);

    void Translate(float dx, float dy);
    void Transform(const Matrix3& m, GuideValueTable* table);
    // Replaces every arc by the lines and curves that draw it.
    void ConvertArcs(GuideValueTable* table);

    int32_t fillMode = 0; // PathFillMode
    bool stroke = true;
    bool extrusionOk = true;
    float width = 0.0f;
    float height = 0.0f;
    PathCommandVector commands;
};

using PathCommandListPtr = Memory::SharePtr<PathCommandList>;

class PathList
{
public:
    PathList();
    // A list holding that one path, shared; empty for an empty handle.
    explicit PathList(const PathCommandListPtr& path);
    PathList(const PathList& other); // deep
    PathList& operator=(const PathList& other);
    ~PathList();

    [[nodiscard]] static std::unique_ptr<PathList> CreateWith(const PathCommandListPtr& path);
    static std::unique_ptr<PathList> CreateEmpty();
    [[nodiscard]] std::unique_ptr<PathList> Clone() const;
    // Copies this list into target, refreshing target's paths in place when
    // both hold as many paths (so their holders keep them).
    void Assign(PathList& target) const;
    void ClearCommands();
    void Clear();

    size_t GetCount() const { return paths.size(); }
    // Throws std::out_of_range("GetAt") outside the list.
    PathCommandList& GetAt(size_t index) const;
    bool AnyExtrusionOk() const;
    bool AllEmpty() const;
    bool IsLiteral() const;
    bool IsClosed() const;
    SizeF GetMaxSize(float defaultWidth, float defaultHeight) const;

    void Transform(const Matrix3& m, GuideValueTable* table);
    void ConvertArcs(GuideValueTable* table);

    // Brings every path into the frame (document units; a negative side is a
    // flip) turned by rotation degrees about its centre: arcs become curves,
    // guide-named points literal, and each path's laid-out size (its width
    // and height) becomes the frame's absolute size. The guides are reset for
    // that size when it changed. Guide failures, and points that do not stay
    // finite in the frame, throw GuideError.
    void LayoutInFrame(GuideValueTable* guides, const OptRectF& frame, float rotation);
    // Makes target what a copy of this list laid out in the frame would be,
    // this list unchanged (its guide references keep no positions). Target
    // keeps its path objects when it holds as many paths (as with Assign).
    // Throws as LayoutInFrame; target is then left part done.
    void LayoutCopyInFrame(PathList& target, GuideValueTable* guides, const OptRectF& frame,
                           float rotation) const;
    // The same in each path's own coordinate space.
    void LayoutAtOwnSize(GuideValueTable* guides);

    std::vector<PathCommandListPtr> paths;
};

} // namespace Qel::Shape

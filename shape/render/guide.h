// Guide formulas of DrawingML geometries: adjust values (avLst) and guides
// (gdLst), each a named formula of one of 17 operators over literal numbers,
// built-in guide names and the names of other guides, evaluated lazily for a
// shape size; and the solver that finds the adjust value that moves a handle
// to the pointer.
//
// Lengths are EMU and angles 60000ths of a degree, all as floats. A division
// by zero gives 0, and so does the square root of a negative number.
// Evaluation failures throw GuideError (an invalid-argument error) with the
// formula messages (wrong argument count, unknown operator, recursion, guide
// reference without a table or outside it, a result that is not a finite
// number); the table's own index errors throw std::out_of_range
// ("GetAt", "SetAt").
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "shape/render/pathmodel.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace Qel::Shape {

enum GuideKind : int32_t
{
    GuideKindAdjust = 0,  // a guide of avLst
    GuideKindFormula = 1, // a guide of gdLst
};

enum GuideOperator : int32_t
{
    GuideOpMulDiv = 0, // "*/"
    GuideOpAddSub = 1, // "+-"
    GuideOpAddDiv = 2, // "+/"
    GuideOpIfElse = 3, // "?:"
    GuideOpAbs = 4,
    GuideOpAt2 = 5,
    GuideOpCat2 = 6,
    GuideOpCos = 7,
    GuideOpMax = 8,
    GuideOpMin = 9,
    GuideOpMod = 10,
    GuideOpPin = 11,
    GuideOpSat2 = 12,
    GuideOpSin = 13,
    GuideOpSqrt = 14,
    GuideOpTan = 15,
    GuideOpVal = 16,
};

enum GuideState : int32_t
{
    GuideNotEvaluated = 0,
    GuideBeingEvaluated = 1,
    GuideEvaluated = 2,
};

// The messages of evaluation failures.
extern const char* const kGuideWrongArgumentCount;
extern const char* const kGuideDivisionByZero;
extern const char* const kGuideUnknownOperator;
extern const char* const kGuideRecursion;
extern const char* const kGuideNoTable;
extern const char* const kGuideNotFinite;

class Guide;
using GuidePtr = Memory::SharePtr<Guide>;

class GuideFormula
{
public:
    explicit GuideFormula(const CQelStringW& formulaText = CQelStringW());
    GuideFormula(const GuideFormula& other);
    GuideFormula& operator=(const GuideFormula& other);

    // Fills op and arguments from the text: the first space-separated token
    // names the operator ("val" when it names none), each further token is a
    // number or a guide name.
    void Parse();
    // The value for the table; names are looked up from start (the owning
    // guide's index).
    float Evaluate(GuideValueTable& table, int start);
    // Makes the formula "val x" (the text shows x truncated to an integer).
    void SetLiteral(float x);
    // True when some argument names other, directly or through other guides.
    bool DependsOn(GuideValueTable& table, int start, const Guide* other);
    static int32_t FindOperator(const WCHAR* token, int length);

    bool operator==(const GuideFormula& other) const;

    CQelStringW text;
    int32_t op = GuideOpVal;
    std::vector<Variable> arguments;

private:
    bool DependsOn(GuideValueTable& table, int start, const Guide* other,
                   std::unordered_set<const Guide*>& visited, int depth);
    friend class Guide;
};

class Guide
{
public:
    Guide(int32_t kind, const CQelStringW& name, const CQelStringW& formula);
    // Kind, name, formula and index; state and value start at 0.
    Guide(const Guide& other);
    [[nodiscard]] static std::unique_ptr<Guide> Create(int32_t kind, const CQelStringW& name,
                                                       const CQelStringW& formula);

    // The value, evaluated once per reset; a guide met again while it is
    // being evaluated throws (the state then stays 1 until the next reset).
    float Evaluate(GuideValueTable& table);
    // Makes the guide the literal x, evaluated.
    void SetValue(float x);
    bool DependsOn(const Guide* other, GuideValueTable& table);
    // Called on the adjust value a handle drives: sets it so that the target
    // guide's value comes within positionTolerance of targetValue, within
    // [lowest, highest] (bisection, at most 64 rounds).
    void SolveAdjustValue(GuideValueTable& table, Guide& target, float targetValue, float lowest,
                          float highest, float positionTolerance, float valueTolerance);

    // Kind, name, formula, index and state; the value is not compared.
    bool operator==(const Guide& other) const;

    int32_t kind;
    CQelStringW name;
    GuideFormula formula;
    int32_t index = -1;
    int32_t state = GuideNotEvaluated;
    float value = 0.0f;
};

// The guides of one geometry with the shape size they are evaluated for.
class GuideValueTable
{
public:
    // Empty, one inch square.
    GuideValueTable();
    // Every guide copied (not evaluated); the size copied.
    GuideValueTable(const GuideValueTable& other);
    GuideValueTable& operator=(const GuideValueTable&) = delete;
    [[nodiscard]] static std::unique_ptr<GuideValueTable> Create();

    // Resets the states and takes the absolute size (document units).
    void SetSize(SizeF size);
    void ResetStates();
    void Append(const GuidePtr& guide);
    // Replaces the guide of the same name, or appends.
    void AddOrReplace(const GuidePtr& guide);
    // The position of the named guide, looking back from start first, then
    // forward; -1 when none or when start is not inside the table.
    int32_t FindIndex(int32_t start, const CQelStringW& name) const;
    GuidePtr GetAt(size_t index) const;
    Guide& GetGuide(size_t index) const;
    void SetAt(size_t index, const GuidePtr& guide);
    float EvaluateAt(size_t index);
    size_t GetCount() const { return guides.size(); }
    // The index coordinates are looked up from: the last guide (0 when empty).
    int32_t LastIndex() const { return guides.empty() ? 0 : static_cast<int32_t>(guides.size() - 1); }

    bool operator==(const GuideValueTable& other) const;

    std::vector<GuidePtr> guides;
    float width;
    float height;

private:
    friend class Guide;
    int m_depth = 0; // guides being evaluated, one inside the other
};

// The value of a built-in guide (its number, 0 to 37) for the table's size.
float BuiltInGuideValue(int number, const GuideValueTable& table);
// New guides copied from the list (state 0, value 0).
std::vector<GuidePtr> CopyGuideList(const std::vector<GuidePtr>& guides);

} // namespace Qel::Shape

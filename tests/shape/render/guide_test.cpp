/*
 * Checks guide formulas from their text up to solved adjust values. A formula text goes into a
 * guide, guides are appended to a table, and evaluating one by index pulls in the guides and
 * built-in names it refers to. Results and failures stay with the guides, so a test that changes
 * an input calls ResetStates before it evaluates again. The later tests cover name lookup, cycles
 * and deep chains, and the search for an adjust value that brings a dependent guide to a target.
 */
#include "shape/render/guide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

using namespace Qel::Shape;

namespace {

GuidePtr MakeGuide(const char16_t* name, const char16_t* formula, int32_t kind = GuideKindFormula)
{
    return GuidePtr::Adopt(Guide::Create(kind, CQelStringW(name), CQelStringW(formula)));
}

float Eval(const char16_t* formula)
{
    GuideValueTable table;
    table.Append(MakeGuide(u"g", formula));
    return table.EvaluateAt(0);
}

// Catches GuideError alone, so an exception of another type fails the test instead of passing for
// a formula error.
std::string Error(const char16_t* formula)
{
    try {
        Eval(formula);
    } catch (const GuideError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(GuideFormula, Operators)
{
    // Angles count 60000 to the degree, and at2 takes x before y: (1, -1) gives -45 * 60000 =
    // -2700000, but (0, -1) gives 270 degrees, 16200000, not -90.
    struct Case
    {
        const char16_t* formula;
        // For pin with crossed bounds the low one wins: 15 between 20 and 10 gives 20.
        float value;
    } cases[] = {
        {u"*/ 0 5 0", 0},
        {u"*/ 5 0 0", 0},
        {u"*/ 6 4 3", 8},
        {u"+/ 0 0 0", 0},
        {u"+/ 1 2 3", 1},
        {u"+- 1 2 3 4", 0},
        {u"?: 1 2 3", 2},
        {u"?: 0 2 3", 3},
        {u"abs -4", 4},
        {u"at2 1 -1", -2700000},
        {u"at2 0 -1", 16200000},
        {u"at2 -1 0", 10800000},
        {u"sat2 10 0 -1", -10},
        {u"max 1 2", 2},
        {u"min 1 2", 1},
        {u"mod 3 4 12", 13},
        {u"pin 0 5 10", 5},
        {u"pin 0 15 10", 10},
        {u"pin 20 15 10", 20},
        {u"sqrt 16", 4},
        {u"foo 7", 7},
        {u"val 1e5", 0},
        {u"  val   -3.5  ", -3.5f},
        {u"cos 10 5400000", 10 * std::cos(1.5707964f)},
        {u"sin 10 5400000", 10},
        {u"tan 10 2700000", 10},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Eval(c.formula), c.value, 1e-3) << std::string(c.formula, c.formula + 8);
    EXPECT_NEAR(Eval(u"cat2 10 0 -1"), 0.0f, 1e-4);
}

TEST(GuideFormula, Failures)
{
    // A zero divisor and the root of a negative number give 0.
    EXPECT_EQ(Eval(u"*/ 5 5 0"), 0.0f);
    EXPECT_EQ(Eval(u"+/ 1 0 0"), 0.0f);
    EXPECT_EQ(Eval(u"sqrt -1"), 0.0f);
    EXPECT_EQ(Error(u"*/ 1 2 3 4"), kGuideWrongArgumentCount);
    EXPECT_EQ(Error(u"val"), kGuideWrongArgumentCount);
    // A lone number is no formula: an operator has to come before the operands.
    EXPECT_EQ(Error(u"5"), kGuideWrongArgumentCount);
    EXPECT_EQ(Error(u""), kGuideWrongArgumentCount);
    // Results that are no finite number fail instead of reaching a path.
    EXPECT_EQ(Error(u"*/ 300000000000000000000000000000000000000 1000 1"), kGuideNotFinite);
    // The operand 3e38 still fits below the float maximum of about 3.4e38; the huge tangent near
    // 90 degrees takes the product past it.
    EXPECT_EQ(Error(u"tan 300000000000000000000000000000000000000 5400000"), kGuideNotFinite);

    GuideFormula bad(CQelStringW(u"val 1"));
    bad.Parse();
    // Set after Parse so that the text does not decide it. The text is valid, which leaves the
    // operator number as the only cause of the throw.
    bad.op = 17;
    GuideValueTable table;
    EXPECT_THROW(bad.Evaluate(table, 0), GuideError);
}

TEST(GuideValueTable, BuiltInGuidesOnAFixedFrame)
{
    GuideValueTable table;
    // The negative height shows that guides use magnitudes: h and ss are both 914400.
    table.SetSize({1828800, -914400}); // 2 x 1 inch
    struct Case
    {
        const char16_t* name;
        // Whole numbers below 2^24 are exact in a float, so these are compared for equality: wd3
        // is 1828800 / 3 = 609600, ssd32 is 914400 / 32 = 28575.
        float value;
    } cases[] = {
        {u"w", 1828800}, {u"h", 914400},    {u"ss", 914400},   {u"ls", 1828800},  {u"wd3", 609600},
        {u"hc", 914400}, {u"vc", 457200},   {u"l", 0},         {u"t", 0},         {u"r", 1828800},
        {u"b", 914400},  {u"cd4", 5400000}, {u"ssd32", 28575}, {u"wd10", 182880},
    };
    for (const Case& c : cases) {
        GuideHolder h{CQelStringW(c.name)};
        EXPECT_EQ(h.Evaluate(table, 0), c.value) << std::string(c.name, c.name + 2);
    }
    // The built-in numbers run from 0 to 37; the first one past them gives 0 and does not throw.
    EXPECT_EQ(BuiltInGuideValue(38, table), 0.0f);
}

// Every built-in name has its own number; names that only start like one, or
// run longer, name formula guides.
TEST(GuideValueTable, BuiltInNamesAndTheirNumbers)
{
    // The position in this list is the expected number, so the order matters.
    const char16_t* const names[] = {
        u"3cd4", u"3cd8", u"5cd8", u"7cd8", u"b",     u"cd2",   u"cd4",  u"cd8",  u"h", u"hc",
        u"hd2",  u"hd3",  u"hd4",  u"hd5",  u"hd6",   u"hd8",   u"l",    u"ls",   u"r", u"ss",
        u"ssd2", u"ssd4", u"ssd6", u"ssd8", u"ssd16", u"ssd32", u"t",    u"vc",   u"w", u"wd2",
        u"wd3",  u"wd4",  u"wd5",  u"wd6",  u"wd8",   u"wd10",  u"wd12", u"wd32",
    };
    for (int i = 0; i < int(std::size(names)); ++i) {
        const std::u16string_view n(names[i]);
        EXPECT_EQ(BuiltInGuideNumber(n.data(), int(n.size())), i) << std::string(n.begin(), n.end());
    }
    // U+0177 has the low byte 0x77, the code of w, so a lookup that dropped the high byte would
    // match it by mistake.
    for (const char16_t* other : {u"ssd", u"ssd64", u"wd1", u"ww", u"adj", u"x1", u"cd44", u"hd32x",
                                  u"qelDgmTxL", u"\u0177", u"W", u"3"}) {
        const std::u16string_view n(other);
        EXPECT_EQ(BuiltInGuideNumber(n.data(), int(n.size())), -1) << std::string(n.begin(), n.end());
    }
    EXPECT_EQ(BuiltInGuideNumber(u"w", 0), -1);
    EXPECT_EQ(BuiltInGuideNumber(nullptr, 1), -1);
}

TEST(GuideValueTable, LookupOrderAndReplacement)
{
    // No size is set, so the default frame applies: a = 914400 * 50000 / 100000 = 457200.
    GuideValueTable table;
    table.Append(MakeGuide(u"adj", u"val 50000", GuideKindAdjust));
    table.Append(MakeGuide(u"a", u"*/ w adj 100000"));
    table.Append(MakeGuide(u"b", u"+- a 0 unknown"));
    // A start index outside the table finds nothing, while a start at 0 still finds b further on.
    EXPECT_EQ(table.FindIndex(5, CQelStringW(u"adj")), -1);
    EXPECT_EQ(table.FindIndex(-1, CQelStringW(u"adj")), -1);
    EXPECT_EQ(table.FindIndex(0, CQelStringW(u"b")), 2);
    EXPECT_EQ(table.EvaluateAt(2), 457200.0f); // unknown names are 0

    GuideValueTable copy(table);
    // The copy starts unevaluated although the original was evaluated, so the replaced adj reaches
    // b without a reset.
    EXPECT_EQ(copy.GetGuide(2).state, GuideNotEvaluated);
    copy.AddOrReplace(MakeGuide(u"adj", u"val 100000", GuideKindAdjust));
    EXPECT_EQ(copy.GetGuide(0).formula.text, CQelStringW(u"val 100000"));
    EXPECT_EQ(copy.EvaluateAt(2), 914400.0f);
    EXPECT_EQ(copy.GetCount(), 3u);
    EXPECT_THROW(copy.GetAt(3), std::out_of_range);
    EXPECT_THROW(copy.SetAt(3, GuidePtr()), std::out_of_range);

    Guide& adj = table.GetGuide(0);
    adj.SetValue(-2.5f);
    // The text drops the fraction, but the guide keeps -2.5 even through a reset.
    EXPECT_EQ(adj.formula.text, CQelStringW(u"val -2"));
    table.ResetStates();
    EXPECT_EQ(table.EvaluateAt(0), -2.5f);

    // Coordinates are looked up from the last guide.
    GuidePoint p = GuidePoint::FromNames(CQelStringW(u"a"), CQelStringW(u"hd2"));
    table.GetGuide(0).SetValue(50000);
    table.ResetStates();
    EXPECT_EQ(p.Evaluate(&table), (PointF{457200, 457200}));
}

TEST(GuideValueTable, RecursionCyclesAndDepthFailSafely)
{
    GuideValueTable self;
    self.Append(MakeGuide(u"g", u"+- g 1 0"));
    EXPECT_THROW(self.EvaluateAt(0), GuideError);
    EXPECT_THROW(self.EvaluateAt(0), GuideError); // stays failed until a reset

    GuideValueTable cycle;
    cycle.Append(MakeGuide(u"ga", u"+- gb 1 0"));
    cycle.Append(MakeGuide(u"gb", u"+- ga 1 0"));
    EXPECT_THROW(cycle.EvaluateAt(1), GuideError);
    EXPECT_TRUE(cycle.GetGuide(0).DependsOn(&cycle.GetGuide(1), cycle));
    GuidePtr outsider = MakeGuide(u"x", u"val 1");
    EXPECT_FALSE(cycle.GetGuide(0).DependsOn(outsider.Get(), cycle)); // ends despite the cycle

    // A long chain, each guide naming the one before: fails instead of
    // exhausting the stack.
    GuideValueTable chain;
    // Each guide adds 1 to the one before, so g100 is 101.
    chain.Append(MakeGuide(u"g0", u"val 1"));
    for (int i = 1; i < 5000; ++i) {
        CQelStringW name, formula;
        EXPECT_TRUE(name.Format(u"g%d", i));
        EXPECT_TRUE(formula.Format(u"+- g%d 1 0", i - 1));
        chain.Append(GuidePtr::Adopt(Guide::Create(GuideKindFormula, name, formula)));
    }
    EXPECT_THROW(chain.EvaluateAt(4999), GuideError);
    chain.ResetStates();
    EXPECT_EQ(chain.EvaluateAt(100), 101.0f);
    // False can therefore also mean that the search gave up, not that the guides are independent.
    EXPECT_FALSE(chain.GetGuide(4999).DependsOn(&chain.GetGuide(0), chain)); // too deep to follow
    EXPECT_TRUE(chain.GetGuide(200).DependsOn(&chain.GetGuide(0), chain));

    // A reference that found its guide in a larger table fails as a guide
    // error in a table where that place is missing or empty.
    GuideValueTable large;
    large.Append(MakeGuide(u"a", u"val 1"));
    large.Append(MakeGuide(u"g", u"val 2"));
    // The reference remembers index 1 from the large table, so it fails in the small one even
    // though a g stands there at index 0.
    const Variable ref = Variable::FromName(CQelStringW(u"g"));
    EXPECT_EQ(ref.Evaluate(&large, 1), 2.0f);
    GuideValueTable small;
    small.Append(MakeGuide(u"g", u"val 3"));
    EXPECT_THROW(ref.Evaluate(&small, 0), GuideError);
    large.SetAt(1, GuidePtr());
    EXPECT_THROW(ref.Evaluate(&large, 1), GuideError);
}

TEST(GuideSolver, AdjustValuesFollowTheHandle)
{
    GuideValueTable table;
    table.SetSize({914400, 914400});
    table.Append(MakeGuide(u"adj", u"val 25000", GuideKindAdjust));
    table.Append(MakeGuide(u"x1", u"*/ w adj 100000"));
    Guide& adj = table.GetGuide(0);
    Guide& x1 = table.GetGuide(1);

    // Here the guide to move is adj itself, so the target 70000 is simply held to the upper bound.
    adj.SolveAdjustValue(table, adj, 70000, 0, 50000, 0, 0);
    EXPECT_EQ(adj.value, 50000.0f);

    // x1 = w * adj / 100000: to reach 300000 EMU adj must be about 32808.
    adj.SolveAdjustValue(table, x1, 300000, 0, 100000, 4762.5f, 10);
    // Without the reset x1 could still report the value from before adj changed.
    table.ResetStates();
    EXPECT_NEAR(table.EvaluateAt(1), 300000, 4762.5);
    // Beyond the reach of the bounds: the nearer bound.
    adj.SolveAdjustValue(table, x1, 2000000, 0, 100000, 4762.5f, 10);
    EXPECT_EQ(adj.value, 100000.0f);
    adj.SolveAdjustValue(table, x1, -5, 0, 100000, 4762.5f, 10);
    EXPECT_EQ(adj.value, 0.0f);

    // Bounds far beyond what a float bracket can narrow: the rounds are counted.
    table.GetGuide(1).formula = GuideFormula(CQelStringW(u"*/ adj 1 1"));
    adj.SetValue(2e9f);
    table.ResetStates();
    // Near 3.3e9 neighbouring floats lie 256 apart, so only an end within the bounds is asked for,
    // not an exact hit.
    adj.SolveAdjustValue(table, x1, 3.3e9f, 1e9f, 1e10f, 0, 0);
    EXPECT_GE(adj.value, 1e9f);
    EXPECT_LE(adj.value, 1e10f);
}

/*
 * Checks VML guide formulas. The adjust list and the eqn strings go into a VmlGeometryContext, and
 * VmlFormulaEvaluator works out a formula by its index, following @ to other formulas and # to
 * adjust slots. Make builds the context in the order the code needs: named values, scales, adjust
 * list, scaling, then formulas. Later tests cover references that lead nowhere, long chains, comma
 * repair and formulas read from an element.
 */
#include "formats/html/vml/vmlguides.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace VmlGuidesTest {

// A context with the adjust values and formulas, scales 1 unless given.
VmlGeometryContext Make(const char16_t* adj, std::initializer_list<const char16_t*> eqns, float scale = 1.0f)
{
    VmlGeometryContext c;
    c.SetNamedValues(10000, 20000, 0, 0, 21600, 21600, 0, 0);
    c.scaleX = c.scaleY = scale;
    // ApplyScale works on values already in the context, so the list is read before it. Formulas
    // come last, because parsing drops one whose # reference lies past the values read.
    ReadVmlAdjust(adj, c, true);
    c.ApplyScale();
    for (const char16_t* e : eqns)
        ParseVmlFormula(e, c);
    return c;
}

TEST(VmlGuides, FormulaTable)
{
    struct Case
    {
        const char16_t* adj;
        const char16_t* eqn;
        float scale;
        int32_t value;
    };
    // At scale 0.5 product leaves its constants alone, 1000 * 2 / 4 = 500, while prod scales each
    // one, 500 * 1 / 2 = 250. A scaled 1 truncates to 0, which makes prod 1000 1 1 zero. A zero
    // divisor counts as 1, so 7 * 3 stays 21. Angles are degrees times 65536: 90 is 5898240.
    const Case cases[] = {
        {u"5400", u"sum #0 10800 0", 1, 16200},
        {u"5400", u"sum #0 0 10800", 1, -5400},
        {u"", u"val 1000", 0.5f, 500},
        {u"", u"product 1000 2 4", 0.5f, 500},
        {u"", u"prod 1000 2 4", 0.5f, 250},
        {u"", u"prod 1000 1 1", 0.5f, 0},
        {u"", u"product 7 3 0", 1, 21},
        {u"", u"if 0 5 7", 1, 7},
        {u"", u"if 1 5 7", 1, 5},
        {u"0", u"sumangle #0 90 0", 1, 5898240},
        {u"5898240", u"cos 10800 #0", 1, 0},
        {u"0", u"cos 10800 #0", 0.5f, 5400},
        {u"5898240", u"sin 100 #0", 1, 100},
        {u"", u"mid 10 15", 1, 12},
        {u"", u"abs -5", 1, 0}, // a negative constant reads 0
        {u"", u"val -5", 1, 0},
        {u"", u"max 3 8", 1, 8},
        {u"", u"min 3 8", 1, 3},
        {u"", u"mod 3 4 0", 1, 5},
        {u"", u"sqrt 16", 1, 4},
        {u"", u"atan2 0 1", 1, 5898240},
        {u"", u"ellipse 0 10 7", 1, 7},
        {u"", u"ellipse 20 10 7", 1, 0},
        {u"", u"cosatan2 10 1 0", 1, 10},
        {u"", u"val w", 1, 10000},
        {u"", u"val height", 1, 20000},
        {u"", u"val xcenter", 0.5f, 5400},
        {u"", u"val pixelHeight", 1, 1},
        {u"", u"bogus 5", 1, 0},
    };
    for (const Case& c : cases) {
        VmlGeometryContext context = Make(c.adj, {c.eqn}, c.scale);
        ASSERT_EQ(context.formulas.size(), 1u);
        EXPECT_EQ(VmlFormulaEvaluator(context, 0, c.scale), c.value)
            << std::string(c.eqn, c.eqn + std::char_traits<char16_t>::length(c.eqn));
    }
}

TEST(VmlGuides, FormulasReferToEarlierOnes)
{
    VmlGeometryContext c = Make(u"5400", {u"sum #0 10800 0", u"prod @0 1 2", u"mid @0 @1"});
    EXPECT_EQ(VmlFormulaEvaluator(c, 0, 1), 16200);
    EXPECT_EQ(VmlFormulaEvaluator(c, 1, 1), 8100);
    EXPECT_EQ(VmlFormulaEvaluator(c, 2, 1), 12150);

    // Two operators in one eqn make two formulas; an adjust reference past
    // the values read drops its formula and the next takes its number.
    VmlGeometryContext two = Make(u"1,2", {u"val 5 sum @0 1 0", u"sum #3 0 0", u"val 9"});
    ASSERT_EQ(two.formulas.size(), 3u);
    EXPECT_EQ(two.formulas[0], (std::vector<std::u16string>{u"val", u"5", u"0", u"0"}));
    EXPECT_EQ(VmlFormulaEvaluator(two, 1, 1), 6);
    EXPECT_EQ(VmlFormulaEvaluator(two, 2, 1), 9);
}

TEST(VmlGuides, BadReferencesEndAndReadZero)
{
    // Formulas that refer to themselves or to each other, numbers outside
    // the list and adjust slots outside the ten.
    VmlGeometryContext c =
        Make(u"7", {u"sum @0 1 0", u"sum @2 1 0", u"sum @1 1 0", u"val @99", u"val #9", u"val @4294967296"});
    // A reference back to a formula still being worked out reads 0, so formula 0 is 0 + 1. Formula
    // 1 asks for formula 2, which reads 0 for formula 1 and gives 1, so formula 1 is 2.
    EXPECT_EQ(VmlFormulaEvaluator(c, 0, 1), 1);
    EXPECT_EQ(VmlFormulaEvaluator(c, 1, 1), 2);
    EXPECT_EQ(VmlFormulaEvaluator(c, 3, 1), 0);
    EXPECT_EQ(VmlFormulaEvaluator(c, -1, 1), 0);
    EXPECT_EQ(VmlFormulaEvaluator(c, 100, 1), 0);
    EXPECT_EQ(VmlTokenValue(u"#12", c, false, 1), 0);
    EXPECT_EQ(VmlTokenValue(u"#0", c, false, 1), 7);

    // A long chain and a doubling chain end quickly.
    VmlGeometryContext chain;
    ParseVmlFormula(u"val 1", chain);
    for (int i = 1; i < 3000; ++i) {
        const std::string e = "sum @" + std::to_string(i - 1) + " @" + std::to_string(i - 1) + " 0";
        ParseVmlFormula(std::u16string(e.begin(), e.end()), chain);
    }
    // A link doubles the one before, so formula 20 is 2^20. Formula 2999 would need about 2^2999
    // steps if both references were followed anew at each link. Its value is beyond int32_t, so
    // the test asks just that the call returns.
    EXPECT_EQ(VmlFormulaEvaluator(chain, 20, 1), 1 << 20);
    VmlFormulaEvaluator(chain, 2999, 1);
}

TEST(VmlGuides, AdjustListsAndScaling)
{
    VmlGeometryContext c;
    ReadVmlAdjust(u"1,,-3,x", c, true);
    EXPECT_EQ(c.adjustCount, 4);
    EXPECT_EQ(c.adjust[1], 0);
    EXPECT_EQ(c.adjust[2], -3);
    // With false the values overwrite the slots from the first on and the count stays 4. With true
    // the list sets the count, up to ten.
    ReadVmlAdjust(u"9", c, false);
    EXPECT_EQ(c.adjustCount, 4);
    EXPECT_EQ(c.adjust[0], 9);
    ReadVmlAdjust(u"1,2,3,4,5,6,7,8,9,10,11,12", c, true);
    EXPECT_EQ(c.adjustCount, 10);

    VmlGeometryContext s;
    s.SetScales(10000, 5000, 21600, 0); // no height in the coordsize: scale 1
    EXPECT_FLOAT_EQ(s.scaleX, 10000.0f / 21600.0f);
    EXPECT_FLOAT_EQ(s.scaleY, 1.0f);
    s.SetNamedValues(10000, 5000, 0, 0, 21600, 0, 0, 0);
    ReadVmlAdjust(u"21600,5898240", s, true);
    s.ApplyScale();
    // 21600 times the float 10000 / 21600 lands just below 10000 and truncates. The second value,
    // 90 degrees as an angle, must not be scaled like a length.
    EXPECT_EQ(s.adjust[0], 9999);
    EXPECT_EQ(s.adjust[1], 5898240);
    EXPECT_EQ(s.named[2], 4999);

    // A missing number becomes 0 before a comma, between two commas and between a comma and a
    // letter, while a comma at the end is dropped.
    EXPECT_EQ(NormaliseVmlCommas(u"m,5,,7,l"), u"m0,5,0,7,0l");
    EXPECT_EQ(NormaliseVmlCommas(u"l1,7,"), u"l1,7");
}

TEST(VmlGuides, FormulasOfAnElement)
{
    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_string("<v:shapetype><v:formulas><v:f eqn='val 3'/><v:f eqn='sum @0 1 0'/>"
                        "</v:formulas></v:shapetype><bad><v:formulas><v:f/></v:formulas></bad><none/>"));
    VmlGeometryContext c;
    EXPECT_TRUE(ReadVmlFormulas(doc.child("v:shapetype"), c));
    EXPECT_EQ(VmlFormulaEvaluator(c, 1, 1), 4);
    // A v:f without eqn fails the read; an element without v:formulas succeeds, as there is
    // nothing to parse.
    EXPECT_FALSE(ReadVmlFormulas(doc.child("bad"), c));
    EXPECT_TRUE(ReadVmlFormulas(doc.child("none"), c));
}

} // namespace VmlGuidesTest

// The kept boxes of short strings: a box measured before is given again only
// when nothing the drawing layer reads to measure it has changed.
#include "text/paint/stringboxcache.h"

#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Qel::Gdiplus;

namespace {

bool SameBox(const RectF& a, const RectF& b)
{
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

// One measure: the graphics' page, the font and the format as a case sets
// them.
struct Measure
{
    std::u16string text = u"r";
    const WCHAR* family = u"Arial";
    float size = 20;
    INT style = FontStyleRegular;
    INT flags = StringFormatFlagsMeasureTrailingSpaces;
    StringAlignment align = StringAlignment::Near;
    Unit pageUnit = Unit::Pixel;
    float pageScale = 1;
};

class StringBoxes : public ::testing::Test
{
protected:
    void SetUp() override { ClearStringBoxes(); }
    void TearDown() override { ClearStringBoxes(); }

    // The box through the kept boxes and the drawing layer's own, each on a
    // graphics of its own.
    std::pair<Status, RectF> Kept(const Measure& m) { return Run(m, true); }
    std::pair<Status, RectF> Direct(const Measure& m) { return Run(m, false); }

private:
    std::pair<Status, RectF> Run(const Measure& m, bool kept)
    {
        std::unique_ptr<Graphics> graphics(Graphics::FromImage(&bitmap));
        graphics->SetPageUnit(m.pageUnit);
        graphics->SetPageScale(m.pageScale);
        const FontFamily family(m.family);
        const Font font(&family, m.size, m.style, Unit::Pixel);
        StringFormat format(m.flags);
        format.SetAlignment(m.align);
        RectF box;
        const Status status =
            kept ? MeasureStringBox(*graphics, m.text.c_str(), int(m.text.size()), font, &format, box)
                 : graphics->MeasureString(m.text.c_str(), INT(m.text.size()), &font, RectF{}, &format, &box);
        return {status, box};
    }

    Bitmap bitmap{40, 40};
};

TEST_F(StringBoxes, EveryInputOfTheMeasureKeepsItsOwnBox)
{
    const Measure base;
    const auto first = Kept(base);
    ASSERT_EQ(first.first, Status::Ok);
    ASSERT_GT(first.second.Width, 0);
    EXPECT_TRUE(SameBox(first.second, Direct(base).second));
    // Asked again, the kept box is the same.
    EXPECT_TRUE(SameBox(Kept(base).second, first.second));

    // Each case changes one input after the base was kept: its box must be
    // its own (the drawing layer's), which differs from the base's.
    struct Case
    {
        const char* what;
        std::function<void(Measure&)> change;
    };
    const Case cases[] = {
        {"characters", [](Measure& m) { m.text = u"i"; }},
        {"more characters", [](Measure& m) { m.text = u"rr"; }},
        {"family", [](Measure& m) { m.family = u"MS Gothic"; }},
        {"size", [](Measure& m) { m.size = 31; }},
        {"style", [](Measure& m) { m.style = FontStyleBold; }},
        {"vertical lines", [](Measure& m) { m.flags |= StringFormatFlagsDirectionVertical; }},
        {"alignment", [](Measure& m) { m.align = StringAlignment::Center; }},
        {"page unit", [](Measure& m) { m.pageUnit = Unit::Point; }},
        {"page scale", [](Measure& m) { m.pageScale = 2; }},
    };
    for (const Case& c : cases) {
        Measure m;
        c.change(m);
        const auto direct = Direct(m);
        ASSERT_EQ(direct.first, Status::Ok) << c.what;
        ASSERT_FALSE(SameBox(direct.second, first.second)) << c.what << ": the case changes nothing";
        const auto kept = Kept(m);
        EXPECT_EQ(kept.first, Status::Ok) << c.what;
        EXPECT_TRUE(SameBox(kept.second, direct.second)) << c.what;
        // Both stay kept side by side.
        EXPECT_TRUE(SameBox(Kept(m).second, direct.second)) << c.what;
        EXPECT_TRUE(SameBox(Kept(base).second, first.second)) << c.what;
    }
}

TEST_F(StringBoxes, LongStringsAndFailuresAreMeasuredEachTime)
{
    Measure longer;
    longer.text = u"Wide words";
    const auto direct = Direct(longer);
    ASSERT_EQ(direct.first, Status::Ok);
    EXPECT_TRUE(SameBox(Kept(longer).second, direct.second));
    EXPECT_TRUE(SameBox(Kept(longer).second, direct.second));

    // A font of no installed family fails every time, and keeps nothing that
    // a later measure would take.
    Measure missing;
    missing.family = u"No Such Family Here";
    EXPECT_EQ(Kept(missing).first, Direct(missing).first);
    EXPECT_NE(Kept(missing).first, Status::Ok);
    EXPECT_NE(Kept(missing).first, Status::Ok);
}

} // namespace

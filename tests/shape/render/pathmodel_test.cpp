/*
 * Checks the path model from single guide references up to lists of paths, and the two text
 * parsers that fill it. Commands are reached through pointers, so many checks compare addresses to
 * tell an object that was moved or kept from one that was copied. Parser results are flattened to
 * a short text by a local helper, which lets whole paths be compared as strings. The tests share
 * no state and can run in any order.
 */
#include "shape/render/pathmodel.h"
#include "shape/render/pathparser.h"
#include "shape/style/brush.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Qel::Shape;

namespace {

// Builds a line for every type other than MoveTo, so it suits only tests that need those two
// kinds.
PathCommandPtr Cmd(PathCommandType type, float x, float y, bool closes = false)
{
    auto c = type == PathCommandType::MoveTo ? PathCommand::MoveTo(GuidePoint::FromDocumentUnitsXY(x, y))
                                             : PathCommand::LineTo(GuidePoint::FromDocumentUnitsXY(x, y));
    c->closesFigure = closes;
    return PathCommandPtr::Adopt(std::move(c));
}

// "M x y", "L x y", "C x1 y1 x2 y2 x y" per command (points in EMU), "Z" after a closing one.
std::string Describe(const PathCommandVector& v)
{
    std::string s;
    auto num = [](float f) {
        std::string t = std::to_string(f);
        // std::to_string writes six decimals, so 0.5 arrives as "0.500000" and is cut to "0.5".
        // For 10 the trimming stops at the point, "10.", which the next step removes; the zero of
        // the 10 itself is never reached.
        t.erase(t.find_last_not_of('0') + 1);
        if (t.back() == '.') t.pop_back();
        return t;
    };
    auto pt = [&](const GuidePoint& p) { return num(p.x.value) + "," + num(p.y.value); };
    for (const PathCommandPtr& c : v) {
        if (!s.empty()) s += " ";
        switch (c->type) {
        case PathCommandType::MoveTo:
            s += "M" + pt(c->p1);
            break;
        case PathCommandType::LineTo:
            s += "L" + pt(c->p1);
            break;
        case PathCommandType::CubicBezTo:
            // The end point is stored in p1 but written last, in the order of the path text.
            s += "C" + pt(c->p2) + ";" + pt(c->p3) + ";" + pt(c->p1);
            break;
        case PathCommandType::ArcTo:
            s += "A";
            break;
        }
        if (c->closesFigure) s += "Z";
    }
    return s;
}

} // namespace

TEST(PathModel, GuideHoldersAndVariables)
{
    GuideHolder w(CQelStringW(u"wd2"));
    EXPECT_TRUE(w.builtIn);
    EXPECT_EQ(w.index, 29);
    // The length limits the name to the first three characters, so the text need not end there.
    GuideHolder named(3, u"adj1 rest");
    EXPECT_FALSE(named.builtIn);
    EXPECT_EQ(std::u16string(named.name.GetString()), u"adj");
    EXPECT_FALSE(GuideHolder(CQelStringW(u"W")).builtIn); // case matters

    GuideHolder a(CQelStringW(u"g")), b(CQelStringW(u"g"));
    a.index = 1;
    b.index = 2;
    // Two different set indexes make the holders unequal although the names match; once one index
    // is -1 the comparison rests on the name.
    EXPECT_FALSE(a == b);
    b.index = -1;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(b < w); // other names order before built-in ones
    EXPECT_FALSE(w < b);

    Variable lit(5.0f);
    Variable ref = Variable::FromName(CQelStringW(u"g"));
    Variable copy = ref;
    EXPECT_NE(copy.guide.get(), ref.guide.get()); // deep copy
    EXPECT_TRUE(copy == ref);
    EXPECT_TRUE(lit != ref);
    EXPECT_TRUE(lit < ref);
    // A named value needs a table to be looked up in and throws without one; a literal gives its
    // number without touching the table.
    EXPECT_THROW(ref.Evaluate(nullptr, 0), GuideError);
    EXPECT_EQ(lit.Evaluate(nullptr, 0), 5.0f);
}

TEST(PathModel, RectangleLineAndSizes)
{
    auto rect = PathCommandList::CreateRect(MakeRect(0, 0, 1828800, 914400));
    // The closing flag sits on the third line, so there is no fourth line back to the start.
    EXPECT_EQ(Describe(rect->commands), "M0,0 L1828800,0 L1828800,914400 L0,914400Z");
    EXPECT_EQ(rect->width, 1828800.0f);
    EXPECT_TRUE(rect->IsLiteral());
    EXPECT_TRUE(rect->IsClosed());

    auto p = PathCommandList::Create({0, 3}, kPathFillNone, true, false);
    // The path's own width is 0, so the argument -5 stands in and its magnitude is returned; the
    // height 3 is the path's own and the 7 goes unused.
    EXPECT_EQ(p->GetSize(-5, 7), (SizeF{5, 3}));
    EXPECT_TRUE(p->IsClosed()); // empty
    p->Close();                 // nothing to close
    p->ArcTo(Variable(1), Variable(1), Variable(0), Variable(0));
    EXPECT_FALSE(p->IsLiteral()); // arcs never are

    auto line =
        PathCommandList::CreateLine(GuidePoint::FromNames(CQelStringW(u"l"), CQelStringW(u"t")),
                                    GuidePoint::FromNames(CQelStringW(u"r"), CQelStringW(u"b")), 10, 10);
    EXPECT_FALSE(line->IsLiteral());
    EXPECT_EQ(line->GetCount(), 2u);
}

TEST(PathModel, ClosedFigures)
{
    using T = PathCommandType;
    struct Case
    {
        std::vector<std::pair<T, bool>> cmds;
        bool closed;
    } cases[] = {
        {{{T::MoveTo, false}, {T::LineTo, false}, {T::MoveTo, false}, {T::LineTo, true}}, false},
        {{{T::MoveTo, false}, {T::LineTo, true}, {T::LineTo, true}}, true},
        {{{T::LineTo, false}, {T::LineTo, true}}, true},
        {{{T::MoveTo, false}, {T::LineTo, true}, {T::MoveTo, false}}, false},
    };
    // A figure left open by a following MoveTo counts against the whole path, and so does a
    // trailing MoveTo that starts a figure nobody closes. Lines after a closing command, or with
    // no MoveTo before them, still count as closed when the last one closes.
    for (const Case& c : cases) {
        PathCommandList p;
        for (auto [t, closes] : c.cmds)
            p.commands.push_back(Cmd(t, 1, 1, closes));
        EXPECT_EQ(p.IsClosed(), c.closed);
    }
}

TEST(PathModel, IndexOperationsAndRotation)
{
    PathCommandList p;
    for (int i = 0; i < 4; ++i)
        p.commands.push_back(Cmd(PathCommandType::LineTo, static_cast<float>(i), 0));
    // The addresses identify the commands, since rotation must move the same objects and not make
    // new ones.
    std::vector<PathCommand*> k;
    for (auto& c : p.commands)
        k.push_back(c.Get());
    // Index 2 becomes the front of the range from 0 to 4, so 0 1 2 3 turns into 2 3 0 1. A first
    // index outside the range is refused with false.
    EXPECT_TRUE(p.RotateRange(2, 0, 4));
    EXPECT_EQ(p.commands[0].Get(), k[2]);
    EXPECT_EQ(p.commands[1].Get(), k[3]);
    EXPECT_EQ(p.commands[2].Get(), k[0]);
    EXPECT_EQ(p.commands[3].Get(), k[1]);
    EXPECT_FALSE(p.RotateRange(5, 0, 4));

    EXPECT_THROW(p.GetCommand(4), std::out_of_range);
    EXPECT_THROW(p.RemoveAt(4), std::out_of_range);
    EXPECT_THROW(p.SetAt(4, PathCommandPtr()), std::out_of_range);
    // An empty pointer may be stored; reading that slot then throws a different exception from the
    // one for a bad index.
    p.SetAt(0, PathCommandPtr());
    EXPECT_THROW(p.GetCommand(0), std::invalid_argument);
    // Unlike the other index operations, an insert past the end does not throw. The list is now
    // empty, k[3], k[0], k[1] and the new command, so index 1 gives k[3].
    p.InsertAt(99, Cmd(PathCommandType::MoveTo, 9, 9));
    EXPECT_EQ(p.GetCount(), 5u);
    PathCommandPtr removed = p.RemoveAt(1);
    EXPECT_EQ(removed.Get(), k[3]);
}

TEST(PathModel, ListsCopyDeeplyAndAssignInPlace)
{
    EXPECT_EQ(PathList(PathCommandListPtr()).GetCount(), 0u);
    PathList two;
    two.paths.push_back(PathCommandListPtr::Adopt(PathCommandList::CreateRect(MakeRect(0, 0, 10, 10))));
    two.paths.push_back(PathCommandListPtr::Adopt(PathCommandList::CreateRect(MakeRect(0, 0, 20, 5))));
    auto clone = two.Clone();
    ASSERT_EQ(clone->GetCount(), 2u);
    EXPECT_NE(clone->paths[0].Get(), two.paths[0].Get());
    clone->GetAt(0).GetCommand(0).SetP1({3, 3});
    EXPECT_EQ(two.GetAt(0).GetCommand(0).p1.x.value, 0.0f);
    // Width and height are taken separately, 20 from the second path and 10 from the first, so no
    // single path need have this size.
    EXPECT_EQ(two.GetMaxSize(0, 0), (SizeF{20, 10}));

    PathList target(*clone);
    PathCommandList* kept = target.paths[1].Get();
    // The object called is the source and the argument is overwritten: target held 3 from the
    // changed clone and now reads 0.
    two.Assign(target);
    EXPECT_EQ(target.paths[1].Get(), kept); // same count: refreshed in place
    EXPECT_EQ(target.GetAt(0).GetCommand(0).p1.x.value, 0.0f);
    PathList three(two);
    three.paths.push_back(PathCommandListPtr::Adopt(PathCommandList::CreateRect(MakeRect(0, 0, 1, 1))));
    PathCommandList* old = three.paths[0].Get();
    // Three paths against two: with differing counts the target's paths are replaced, not
    // refreshed.
    two.Assign(three);
    EXPECT_EQ(three.GetCount(), 2u);
    EXPECT_NE(three.paths[0].Get(), old);

    EXPECT_THROW(two.GetAt(2), std::out_of_range);
    EXPECT_TRUE(two.IsClosed());
    EXPECT_TRUE(two.AnyExtrusionOk());
    two.ClearCommands();
    EXPECT_TRUE(two.AllEmpty());
    two.Clear();
    EXPECT_EQ(two.GetCount(), 0u);

    OptRectF r = MakeRect(0, 0, -100, 50);
    // A negative width grows away from its origin: the span from 0 to -100 becomes 10 to -110, so
    // x rises by 10 while the width drops by 20. The positive height grows the usual way.
    InflateRect(r, 10, 10);
    EXPECT_EQ(r.x, 10.0f);
    EXPECT_EQ(r.width, -120.0f);
    EXPECT_EQ(r.y, -10.0f);
    EXPECT_EQ(r.height, 70.0f);
}

TEST(PathParsers, MotionPaths)
{
    struct Case
    {
        const char16_t* text;
        const char* expected; // in EMU at 914400 units per inch
    } cases[] = {
        {u"M 0 0 L 0.5 0 E", "M0,0 L0.5,0"},
        {u"m 1 1 l 1 0", "M1,1 L2,1"},
        {u"M0,0L1,1", "M0,0 L1,1"},
        {u"M 0 0 1 1 2 2", "M0,0 L1,1 L2,2"},
        {u"M 0 0 C 1 1 2 2 3 3 4 4", "M0,0 C1,1;2,2;3,3 L4,4"},
        {u"M 0 0 C 1 1 2 2 3 3 4 4 5 5 6", "M0,0 C1,1;2,2;3,3 L4,4 L5,5"},
        {u"M 0 0 L 1 1 Z", "M0,0 L1,1Z"},
        {u"Z M 1 1", "M1,1"},
        {u"m 1 1 c 1 0 1 1 0 1", "M1,1 C2,1;2,2;1,2"},
        {u"M 1 1 L e 1 1", "M1,1 L2,2"},
        {u"M 1 1 e L 1 1", "M1,1 L1,1"},
        {u"", ""},
    };
    // Further points after M become lines, and points left over from C that cannot fill another
    // curve do too; a lone last number is dropped. Lower-case commands count from the current
    // point, and all three points of a curve use the same base: from (1, 1), "1 0 1 1 0 1" gives
    // (2, 1), (2, 2), (1, 2). An e inside the text does not end it but makes the following points
    // relative until the next command letter.
    for (const Case& c : cases)
        EXPECT_EQ(Describe(*MotionPathParser(CQelStringW(c.text))), c.expected) << std::string(c.expected);

    // A relative step that overflows a float does not carry an infinity into the path.
    auto huge = MotionPathParser(CQelStringW(u"M 3e38 3e38 l 3e38 3e38"));
    // 3e38 + 3e38 exceeds the largest float, about 3.4e38; the command is still added, with 0 as
    // its coordinate.
    ASSERT_EQ(huge->size(), 2u);
    EXPECT_EQ((*huge)[1]->p1.x.value, 0.0f);
}

TEST(PathParsers, VmlPaths)
{
    struct Case
    {
        const char16_t* text;
        const char* expected;
    } cases[] = {
        {u"m0,0l10,0,10,10,0,10xe", "M0,0 L10,0 L10,10 L0,10Z"},
        {u"m,5", "M0,5"},
        {u"m0,0c1,1,2,2,3,3,4,4,5,5,6,6", "M0,0 C1,1;2,2;3,3 C4,4;5,5;6,6"},
        {u"m0,0t10,10", "M0,0"},
        {u"m5,5v1,0,1,1,0,1", "M5,5 C6,5;6,6;5,6"},
        {u"m1,1v1,0,1,1,0,1,1,0,1,1,0,1", "M1,1 C2,1;2,2;1,2 C2,2;2,3;1,3"},
    };
    // A missing coordinate counts as 0. The letter t does not split the text, so "0t10" reads as 0
    // and the last 10 has no partner and is dropped. Each repeated v curve starts from the end of
    // the one before: from (1, 2) the second gives (2, 2), (2, 3), (1, 3).
    for (const Case& c : cases)
        EXPECT_EQ(Describe(*VmlPathParser(CQelStringW(c.text))), c.expected) << c.expected;

    auto path = PathCommandList::CreateFromString(CQelStringW(u"m0,0l5,5"), 0, kPathFillNone, 10, 10);
    EXPECT_EQ(path->fillMode, kPathFillNone);
    EXPECT_EQ(path->GetCount(), 2u);
    EXPECT_TRUE(path->stroke);
}

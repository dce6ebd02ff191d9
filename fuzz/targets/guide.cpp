// Guide formulas: one guide a line ("name formula"; the first lines are
// adjust values, as many as the first byte says), evaluated for a shape size,
// then used by a path laid out in the shape's frame and by the handle solver.
// Every value is finite or its evaluation fails.
#include "../fuzzpaths.h"

#include "shape/render/guide.h"

#include <vector>

using namespace Qel::Shape;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QelFuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    float w = 914400, h = 685800;
    if (mode & 1) {
        w = in.Float();
        h = in.Float();
        if (!std::isfinite(w) || !std::isfinite(h)) return 0;
    }
    const size_t adjusts = (mode >> 1) & 7;

    GuideValueTable table;
    std::vector<CQelStringW> names;
    const std::string text(reinterpret_cast<const char*>(in.Rest()), in.Remaining());
    for (size_t pos = 0; pos < text.size() && names.size() < 64;) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, std::min<size_t>(end - pos, 256));
        pos = end + 1;
        const size_t space = line.find(' ');
        if (space == std::string::npos || space == 0) continue;
        CQelStringW name(QelFuzz::Input::Widen(line.substr(0, space)).c_str());
        CQelStringW formula(QelFuzz::Input::Widen(line.substr(space + 1)).c_str());
        auto guide =
            Guide::Create(names.size() < adjusts ? GuideKindAdjust : GuideKindFormula, name, formula);
        guide->formula.Parse();
        table.Append(GuidePtr::Adopt(std::move(guide)));
        names.push_back(name);
    }
    table.SetSize(SizeF{std::fabs(w), std::fabs(h)});
    for (size_t i = 0; i < table.GetCount(); ++i) {
        try {
            QEL_FUZZ_CHECK(std::isfinite(table.EvaluateAt(i)));
        } catch (const std::invalid_argument&) {}
    }
    if (names.empty()) return 0;

    // A path whose every coordinate names a guide (built-in names among them).
    const CQelStringW builtIn[] = {CQelStringW(u"w"), CQelStringW(u"hc"), CQelStringW(u"ss"),
                                   CQelStringW(u"cd4")};
    auto name = [&](size_t i) -> const CQelStringW& {
        return i % 5 == 4 ? builtIn[i / 5 % 4] : names[i % names.size()];
    };
    auto point = [&](size_t i) { return GuidePoint::FromNames(name(i), name(i + 1)); };
    auto path = PathCommandList::Create(SizeF{0, 0}, 0, true, true);
    path->MoveTo(point(0));
    path->LineTo(point(2));
    path->ArcTo(Variable::FromName(name(4)), Variable::FromName(name(5)), Variable::FromName(name(6)),
                Variable::FromName(name(7)));
    path->CubicBezTo(point(8), point(10), point(12));
    path->Close();
    PathList paths(PathCommandListPtr::Adopt(std::move(path)));
    QelFuzz::LayOut(paths, &table, OptRectF{1, 0, 0, w, h}, float(mode >> 4) * 30.0f);

    // A handle that drives the first adjust value to move the last guide.
    if (adjusts > 0 && table.GetCount() > 1) {
        try {
            table.GetGuide(0).SolveAdjustValue(table, table.GetGuide(table.GetCount() - 1), w / 2, -100000,
                                               100000, 1, 1);
            QEL_FUZZ_CHECK(std::isfinite(table.GetGuide(0).value));
        } catch (const std::invalid_argument&) {}
    }
    return 0;
}

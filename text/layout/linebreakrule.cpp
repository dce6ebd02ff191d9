/*
 * Classifies one UTF-16 unit at a time for line breaking, by a linear search of two fixed sets or
 * of a record's own, or by plain comparisons for Western text. No state is kept, so calls may come
 * in any order.
 */
#include "text/layout/linebreakrule.h"

#include <string_view>

namespace {

// 39 units: CJK and full-width closing marks and signs, then ASCII.
constexpr WCHAR kLineStart[] =
    u"\u3001\u3002\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF01\u2019\u201D\uFF09\u3015\uFF3D"
    u"\uFF5D\u3009\u300B\u300D\u300F\u3011\u00B0\u2032\u2033\u2103\uFFE0\uFF05"
    u"!%),.:;?]}'\">'";
// 22 units: opening marks and currency signs.
constexpr WCHAR kLineEnd[] = u"\u2018\u201C\uFF08\u3014\uFF3B\uFF5B\u3008\u300A\u300C\u300E\u3010\uFFE5\uFF04"
                             u"\\\uFFE6\uFFE1([{<$'";
static_assert(std::size(kLineStart) - 1 == 39 && std::size(kLineEnd) - 1 == 22);

bool Contains(const WCHAR* set, WCHAR code)
{
    return set && std::u16string_view(set).find(code) != std::u16string_view::npos;
}

} // namespace

const WCHAR* DefaultLineStartProhibited()
{
    return kLineStart;
}

const WCHAR* DefaultLineEndProhibited()
{
    return kLineEnd;
}

int CheckLineBreakRule(WCHAR code, const LineBreakRuleRecord& rule)
{
    // Own sets replace the defaults rather than add to them, so an empty own string prohibits
    // nothing on its side.
    const WCHAR* start = rule.ownSets ? rule.lineStartProhibited.GetString() : kLineStart;
    const WCHAR* end = rule.ownSets ? rule.lineEndProhibited.GetString() : kLineEnd;
    // The ASCII apostrophe is in both default sets; this order makes it 1, not 2.
    if (Contains(start, code)) return 1;
    if (Contains(end, code)) return 2;
    return 0;
}

int IsBreakAfterWestern(WCHAR code)
{
    if (code == 9 || code == 10 || code == 44 || code == 46 || code == 58 || code == 59 || code > 255)
        return 1;
    return QelIsWideSpace(code) ? 1 : 0;
}

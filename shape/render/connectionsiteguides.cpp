/*
 * Gives an edited shape a connection site for each path command by writing the command's point as
 * a pair of formula guides. A formula scales the point's share of the path size by the shape's
 * current width or height. Points are evaluated against the same table that the new guides are
 * appended to.
 */
#include "shape/render/connectionsiteguides.h"

#include "shape/render/adjust.h"
#include "shape/render/guide.h"
#include "shape/render/pathmodel.h"

#include <cmath>
#include <limits>

namespace Qel::Shape {

namespace {

// EMU as an integer, truncated; values beyond the int range are held at its
// ends.
int truncatedEmu(float documentUnits)
{
    const float emu = DocumentUnitsToEmu(documentUnits);
    // Only NaN differs from itself; it has no integer value and becomes 0.
    if (!(emu == emu)) return 0;
    // The int maximum rounds up to 2147483648 as a float, so equality must be caught too before
    // the cast.
    if (emu >= float(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (emu <= float(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(emu);
}

CQelStringW numbered(const WCHAR* stem, int n)
{
    CQelStringW name;
    name.Format(u"%s%d", stem, n);
    return name;
}

GuidePtr appendGuide(GuideValueTable& guides, const CQelStringW& name, const CQelStringW& formula)
{
    GuidePtr guide = GuidePtr::Adopt(Guide::Create(GuideKindFormula, name, formula));
    guides.Append(guide);
    return guide;
}

} // namespace

int AddConnectionSitesFromPaths(ConnectionSiteList& sites, GuideValueTable& guides, const PathList& paths)
{
    const size_t count = paths.GetCount();
    // Runs on across paths, so guide names don't repeat within a call.
    int n = 0;
    for (size_t p = 0; p < count; ++p) {
        const PathCommandList& path = paths.GetAt(p);
        const int width = truncatedEmu(path.width), height = truncatedEmu(path.height);
        for (size_t c = 0; c < path.GetCount(); ++c) {
            const PathCommand& command = path.GetCommand(c);
            const PointF at =
                command.type == PathCommandType::ArcTo ? PointF{0, 0} : command.p1.Evaluate(&guides);
            const CQelStringW xName = numbered(u"connsiteX", n), yName = numbered(u"connsiteY", n);
            CQelStringW xFormula, yFormula;
            xFormula.Format(u"*/ %d w %d", truncatedEmu(at.x), width);
            yFormula.Format(u"*/ %d h %d", truncatedEmu(at.y), height);
            appendGuide(guides, xName, xFormula);
            appendGuide(guides, yName, yFormula);
            sites.sites.push_back(ConnectionSitePtr::Adopt(
                ConnectionSite::Create(GuidePoint::FromNames(xName, yName), Variable(0.0f))));
            ++n;
        }
    }
    return int(count);
}

} // namespace Qel::Shape

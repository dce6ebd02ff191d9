// Re-shapes connectors so that they run from a start point to an end point:
// with an attached end and a routed kind, the number of bends and their
// places are chosen so that the connector leaves each attached form in the
// direction its connection site faces, with the bends that pass a form kept
// 0.15 inch outside it; the family member with that many adjust values is
// then placed and its handles driven to the bends. Otherwise the connector
// becomes its family's plain member on the straight line between the points.
#pragma once

#include "shape/core/points.h"
#include "shape/form/forms.h"

namespace Qel::Shape {

class Connection;
class ConnectionEnd;

class ConnectorRouter
{
public:
    // Changes the connector's geometry and transformation (page points),
    // never its ends. When the preset catalog has no form of the kind the
    // route needs, the connector stays as it was.
    static void Reroute(Connection& connection, PointF start, PointF end);
    // Attaches both ends to the pair of sites of their forms that lie
    // closest on the page (the first such pair, start sites major). Throws
    // std::out_of_range, changing nothing, when an end has no form with
    // connection sites.
    static void ChooseClosestSites(ConnectionEnd& start, ConnectionEnd& end);
};

// Re-routes every connector in the range's trees that has an attached end to
// the current page positions of the sites it is attached to; an end whose
// form is not resolved yet is looked up by id in the range. With chooseSites
// the ends attached at both sides first move to the closest pair of sites.
// An end whose form cannot be found keeps its current point.
void UpdateConnectorsInRange(bool chooseSites, Forms::const_iterator begin, Forms::const_iterator end);

} // namespace Qel::Shape

// Connection sites for a custom shape whose points were edited: one site at
// every point of its paths, placed by guides relative to the shape's width
// and height so that the sites follow the shape when it is resized.
#pragma once

namespace Qel::Shape {

class ConnectionSiteList;
class GuideValueTable;
class PathList;

// For the n-th command over all paths (counting from 0) appends the guides
// "connsiteXn" = "*/ x w W" and "connsiteYn" = "*/ y h H" (the command's first
// point and the path's size, in EMU truncated to integers; an arc counts as
// (0, 0)) to the guide table and a site at (connsiteXn, connsiteYn) with angle
// 0 to the list. Returns the number of paths.
int AddConnectionSitesFromPaths(ConnectionSiteList& sites, GuideValueTable& guides, const PathList& paths);

} // namespace Qel::Shape

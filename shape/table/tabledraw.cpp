// Drawing a table: the background and cell fills, the diagonals, the
// vertical and horizontal border lines with their joins, the cell texts, the
// editing guides and the cell selection. A table with background effects is
// drawn into an offscreen image that the render pipeline composes with the
// effects; one without, and any table on a printer, is drawn straight.
#include "shape/core/drawflags.h"
#include "shape/core/units.h"
#include "shape/form/formhelpers.h"
#include "shape/form/formtree.h"
#include "shape/form/holders.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/pathmodel.h"
#include "shape/render/renderbrush.h"
#include "shape/style/brush.h"
#include "shape/style/effect.h"
#include "shape/style/effectgroups.h"
#include "shape/style/effectlist.h"
#include "shape/style/filloverlay.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/shapesurface.h"
#include "shape/table/cellrange.h"
#include "shape/table/style/appliedstylegrid.h"
#include "shape/table/tableengine.h"
#include "shape/table/tablelayout.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Qel::Shape::Table {

using Memory::SharePtr;
using Memory::UniquePtr;
using Render::CachedRenderImagePtr;

namespace {

// The largest offscreen table image: 3780 x 3780 pixels.
constexpr double kLargeImageArea = 14288400.0;
// Draw shrinks an oversized table image so that its longer side comes to this many pixels, the
// side of the square behind kLargeImageArea.
constexpr double kLargeImageSide = 3780.0;
// The longest side an image surface of the drawing library holds: a longer
// image is drawn at a reduced scale like a large one.
constexpr double kLongestImageSide = 32767.0;

// What the line and fill passes share for one target. It holds references only, so the table, the
// grid and the surface must outlive it, and a replaced surface needs a new context.
struct DrawContext
{
    Table& table;
    const AppliedStyleGrid& grid;
    Surface& surface;
    // Fills paint with colorMode and strokes with lineMode; the two are derived separately from
    // the same black-and-white mode.
    ColorOutputMode colorMode;
    ColorOutputMode lineMode;
};

OptRectF TableDrawRectOf(TableLayout& layout, uint32_t r, uint32_t c)
{
    return layout.GetCellRect(r, c).Normalized();
}

std::unique_ptr<PathList> RectPath(const OptRectF& rect)
{
    return PathList::CreateWith(PathCommandListPtr::Adopt(PathCommandList::CreateRect(rect)));
}

void StrokeLine(const Pen& pen, Surface& surface, PointF from, PointF to, ColorOutputMode lineMode)
{
    // Leaving early here lets callers pass a border pen that is present but invisible without
    // testing it first.
    if (pen.DrawsNothing()) return;
    auto line =
        PathCommandList::CreateLine(GuidePoint::FromDocumentUnits(from), GuidePoint::FromDocumentUnits(to),
                                    std::fabs(to.x - from.x), std::fabs(to.y - from.y));
    const PathList paths(PathCommandListPtr::Adopt(std::move(line)));
    pen.Stroke(surface, paths, nullptr, lineMode, false);
}

bool HasColorEffect(const Effects* effects, int32_t first, int32_t last)
{
    // Both ends of the range count, and a missing effect list has no colour effect.
    if (!effects) return false;
    for (const auto& entry : effects->GetEffects())
        if (entry.first >= first && entry.first <= last) return true;
    return false;
}

// The grid-line pen of a line mode: 1/96 inch, solid, half transparent.
UniquePtr<Pen> GridLinePen(ColorOutputMode lineMode)
{
    // The order of the tests matters: mode 0 keeps this light grey, mode 5 gives white, modes
    // above 6 mid grey, and the rest, such as 1 or 6, fall through to black.
    Color color(192, 192, 192, 0.5f);
    if (lineMode == 5)
        color = Color(255, 255, 255, 0.5f);
    else if (lineMode > 6)
        color = Color(128, 128, 128, 0.5f);
    else if (lineMode != 0)
        color = Color(0, 0, 0, 0.5f);
    return UniquePtr<Pen>::Adopt(Pen::Create(color, ShapeEngine::Instance()->unitsPerInch * 0.010416667f,
                                             Render::CompoundSingle, Render::DashSolid, Render::CapFlat,
                                             Render::JoinRound, Render::ArrowNone,
                                             Render::ArrowSizeMediumMedium, Render::ArrowNone,
                                             Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
}

// The fill a group fill of the table stands for, and where it lies: the
// fill of the group that supplies group fills to the table's frame and that
// group's placement; false outside a group with a fill of its own.
bool GroupFillOf(Table& table, UniquePtr<Brush>& fill, Transformation& placement)
{
    Form* owner = table.GetOwner();
    // The search starts at the owner when that is a graphic frame, and otherwise at the table
    // itself.
    Form& start = owner && GraphicFrameHolder(owner).Get() ? *owner : static_cast<Form&>(table);
    Form* source = FindGroupFillSource(start);
    if (!source) return false;
    fill = GetFormFill(*source);
    // By this point fill may already have been overwritten, while placement is still untouched, so
    // callers must go by the return value and not by whether fill is set.
    if (!fill.Get() || fill->GetType() == Brush::kGroup) return false;
    placement = GetWorldTransform(*source);
    return true;
}

bool SamePen(const UniquePtr<Pen>& a, const UniquePtr<Pen>& b)
{
    return UniquePtr<Pen>::Equals(a, b.Get());
}

// The pen a segment shows in a pass: its border pen, or, in the guides pass,
// the grid-line pen where no visible border is (never on the outer edges).
UniquePtr<Pen> PassPen(const UniquePtr<Pen>& effective, bool guides, bool outer,
                       const UniquePtr<Pen>& gridPen)
{
    // The ordinary pass hands the border pen on even when it is empty or invisible; the line loops
    // skip an empty one and StrokeLine drops an invisible one.
    if (!guides) return effective;
    // A guide needs a pen that is present but draws nothing. A segment with no pen at all gets no
    // guide, just like a visible border or an outer edge.
    if (outer || !effective.Get() || !effective->DrawsNothing()) return UniquePtr<Pen>();
    return gridPen;
}

// Paints the background first, then the plain and group fills cell by cell, and the tiled pictures
// last, once all their cells are known.
void DrawFills(DrawContext& d, const Transformation& world)
{
    Table& table = d.table;
    TableLayout& layout = table.GetLayout();
    // Group fills paint with the enclosing group's fill, placed over the
    // whole group.
    UniquePtr<Brush> groupFill;
    Transformation groupPlacement;
    const bool inGroup = GroupFillOf(table, groupFill, groupPlacement);
    if (UniquePtr<Brush> background = table.GetBackgroundFill(d.surface.GetTheme()); background.Get()) {
        const OptRectF frame = world.frame.Normalized();
        const bool grouped = background->GetType() == Brush::kGroup;
        // A background that refers to a group fill paints nothing when no enclosing group supplies
        // one; other backgrounds are placed over the table's own frame.
        if (!grouped || inGroup) {
            const Transformation& placement = grouped ? groupPlacement : world;
            (grouped ? groupFill : background)
                ->Fill(d.surface, *RectPath(frame), &placement.frame, &placement, {},
                       PathSubset::kFilledPaths, d.colorMode);
        }
    }
    std::unique_ptr<Render::SurfaceRestorerImplBase> restore = d.surface.SaveState();
    // With smoothing off, neighbouring cells meet on whole pixels instead of each blending into
    // the shared edge and leaving a faint seam. The saved state brings the setting back when the
    // function returns.
    if (d.surface.GetImpl()) d.surface.GetImpl()->SetAntialias(false);
    // Tiled pictures paint all their cells at once so that their tiles line up.
    std::map<const Brush*, std::pair<UniquePtr<Brush>, std::vector<OptRectF>>> tiled;
    for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
        for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
            if (table.CellAt(r, c).IsMergeContinuation()) continue;
            const UniquePtr<Brush>& fill = d.grid.GetCellFill(r, c);
            if (!fill.Get()) continue;
            const OptRectF rect = TableDrawRectOf(layout, r, c);
            if (fill->GetType() == Brush::kImage &&
                static_cast<const ImageBrush*>(fill.Get())->GetTileStyle() != Render::TileNone) {
                // The key is the address of the fill object, so cells share one tiling only when
                // the style grid gives them the same object; equal fills held in separate objects
                // are painted separately.
                auto& entry = tiled[fill.Get()];
                entry.first = fill;
                entry.second.push_back(rect);
                continue;
            }
            if (fill->GetType() == Brush::kGroup) {
                if (inGroup)
                    groupFill->Fill(d.surface, *RectPath(rect), &groupPlacement.frame, &groupPlacement, {},
                                    PathSubset::kFilledPaths, d.colorMode);
                continue;
            }
            // The cell's own rectangle is the placement, so a gradient or stretched picture spans
            // the cell and starts afresh in the next one.
            const Transformation placement(0, rect, Util::Degree(0));
            fill->Fill(d.surface, *RectPath(rect), &placement.frame, &placement, {}, PathSubset::kFilledPaths,
                       d.colorMode);
        }
    }
    for (auto& [key, entry] : tiled) {
        auto paths = PathList::CreateEmpty();
        for (const OptRectF& rect : entry.second)
            paths->paths.push_back(PathCommandListPtr::Adopt(PathCommandList::CreateRect(rect)));
        // The whole table frame is the placement here, which gives all cells of the group a common
        // tile origin.
        const OptRectF frame = world.frame.Normalized();
        entry.first->Fill(d.surface, *paths, &frame, &world, {}, PathSubset::kFilledPaths, d.colorMode);
    }
}

// Strokes up to two diagonals for each cell that is not a merge continuation. A cell may have
// both, and then the one rising to the right is drawn over the other.
void DrawDiagonals(DrawContext& d)
{
    Table& table = d.table;
    TableLayout& layout = table.GetLayout();
    for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
        for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
            if (table.CellAt(r, c).IsMergeContinuation()) continue;
            const AppliedCellStyle& record = d.grid.At(r, c);
            const OptRectF rect = TableDrawRectOf(layout, r, c);
            const float right = rect.x + rect.width, bottom = rect.y + rect.height;
            if (const Pen* down = record.pens[kPenTlToBr].Get())
                StrokeLine(*down, d.surface, {rect.x, rect.y}, {right, bottom}, d.lineMode);
            if (const Pen* up = record.pens[kPenBlToTr].Get())
                StrokeLine(*up, d.surface, {rect.x, bottom}, {right, rect.y}, d.lineMode);
        }
    }
}

// Walks the grid lines from the table's start edge, one more than there are columns. Along each
// line, neighbouring rows with the same pen are joined into one stroke, so a dash pattern restarts
// only where the pen changes. With guides set, the same walk draws grid-line pens instead of
// borders.
void DrawVerticalLines(DrawContext& d, const std::vector<float>& heights, bool guides)
{
    Table& table = d.table;
    const uint32_t rows = table.GetRowCount(), columns = table.GetColumnCount();
    const bool rtl = table.GetStyleSettings().GetFlag(kOptionRtl);
    const float top = GetWorldTransform(table).frame.y;
    const UniquePtr<Pen> gridPen = guides ? GridLinePen(d.lineMode) : UniquePtr<Pen>();
    float x = TableStartX(table, rtl);
    for (uint32_t i = 0; i <= columns; ++i) {
        // Columns are laid out in reading order. Widths 100 and 50 give lines at 0, 100 and 150
        // from a start of 0, or at 150, 50 and 0 in a right-to-left table starting at 150.
        if (i > 0) x += rtl ? -table.GetData().grid[i - 1] : table.GetData().grid[i - 1];
        const bool outer = i == 0 || i == columns;
        const uint32_t column = i == 0 ? 0 : std::min(i, columns) - 1;
        const int side = i == 0 ? kPenLeft : kPenRight;
        const auto penAt = [&](uint32_t row) {
            return PassPen(d.grid.GetEdgePen(GridLine{rows, columns, row, i, true, false}), guides, outer,
                           gridPen);
        };
        float y = top;
        for (uint32_t j = 0; j < rows;) {
            const UniquePtr<Pen> pen = penAt(j);
            uint32_t last = j;
            float length = heights[j];
            // Extends the run while the pen stays the same. Pens A, A, B over three rows give one
            // stroke for rows 0 and 1 and another for row 2.
            while (last + 1 < rows && SamePen(penAt(last + 1), pen)) {
                ++last;
                length += heights[last];
            }
            if (pen.Get()) {
                float start = 0, end = 0;
                // Only the outer edges are adjusted at their joints; inner vertical lines keep the
                // exact length of their run, and the horizontal lines make the allowance where
                // they cross them.
                if (outer) {
                    const float own = d.grid.PenWidthAt(j, column, side);
                    // The first row is compared with itself, so the widths are equal and the
                    // stroke starts exactly at the table's top.
                    const float up = d.grid.PenWidthAt(j > 0 ? j - 1 : j, column, side);
                    const AppliedCellStyle& above = d.grid.At(j > 0 ? j - 1 : j, column);
                    const float crossing = above.pens[kPenTop].Get() || above.pens[kPenBottom].Get()
                                               ? d.grid.PenWidthAt(j > 0 ? j - 1 : j, column, kPenBottom)
                                               : 0.0f;
                    // The thicker piece takes the joint and the thinner one gives way by the same
                    // amount. With widths 1 above and 3 below and a crossing border of 2, the
                    // lower piece starts 1 early and the upper one ends 1 early, so they meet
                    // without a gap or overlap.
                    if (own > up) start = -crossing / 2;
                    if (own < up) start = crossing / 2;
                    const float ownEnd = d.grid.PenWidthAt(last, column, side);
                    // The last row is likewise compared with itself, which leaves the end at the
                    // table's bottom.
                    const float after = d.grid.PenWidthAt(last + 1 < rows ? last + 1 : last, column, side);
                    const float crossingEnd = d.grid.PenWidthAt(last, column, kPenBottom);
                    if (ownEnd > after) end = crossingEnd / 2;
                    if (ownEnd < after) end = -crossingEnd / 2;
                }
                StrokeLine(*pen, d.surface, {x, y + start}, {x, y + length + end}, d.lineMode);
            }
            // Runs without a pen still advance the position, so the segments after a gap stay in
            // place.
            y += length;
            j = last + 1;
        }
    }
}

// The counterpart of DrawVerticalLines for the lines between rows, with the same joining of equal
// pens. Here inner lines are adjusted at their joints too, because their ends have to fit the
// vertical borders they meet.
void DrawHorizontalLines(DrawContext& d, const std::vector<float>& heights, bool guides)
{
    Table& table = d.table;
    const uint32_t rows = table.GetRowCount(), columns = table.GetColumnCount();
    const bool rtl = table.GetStyleSettings().GetFlag(kOptionRtl);
    const float direction = rtl ? -1.0f : 1.0f;
    const std::vector<float>& grid = table.GetData().grid;
    const UniquePtr<Pen> gridPen = guides ? GridLinePen(d.lineMode) : UniquePtr<Pen>();
    float y = GetWorldTransform(table).frame.y;
    const float startX = TableStartX(table, rtl);
    for (uint32_t i = 0; i <= rows; ++i) {
        if (i > 0) y += heights[i - 1];
        const bool outer = i == 0 || i == rows;
        const uint32_t above = i == 0 ? 0 : i - 1;
        // At the table's top and bottom, above and below name the same row, so the lookups stay
        // inside the grid.
        const uint32_t below = i == rows ? rows - 1 : i;
        const int ownSide = i == 0 ? kPenTop : kPenBottom;
        const auto penAt = [&](uint32_t column) {
            return PassPen(d.grid.GetEdgePen(GridLine{rows, columns, i, column, false, false}), guides, outer,
                           gridPen);
        };
        // The width of the vertical pens meeting a joint after column c (the
        // table's start edge for c = -1).
        const auto crossingAfter = [&](int c) {
            // The wider of the borders above and below the line decides, so that a joint allows
            // for the thicker of the two vertical pieces.
            if (c < 0)
                return std::max(d.grid.PenWidthAt(above, 0, kPenLeft), d.grid.PenWidthAt(below, 0, kPenLeft));
            return std::max(d.grid.PenWidthAt(above, uint32_t(c), kPenRight),
                            d.grid.PenWidthAt(below, uint32_t(c), kPenRight));
        };
        float x = startX;
        for (uint32_t j = 0; j < columns;) {
            const UniquePtr<Pen> pen = penAt(j);
            uint32_t last = j;
            float length = grid[j];
            while (last + 1 < columns && SamePen(penAt(last + 1), pen)) {
                ++last;
                length += grid[last];
            }
            if (pen.Get()) {
                // Start joint.
                const float g0 = d.grid.PenWidthAt(above, j, ownSide);
                // The first column has no neighbour, so its own width stands in; that makes the
                // widths equal and leads to the table-edge case below.
                const float r0 = j > 0 ? d.grid.PenWidthAt(above, j - 1, ownSide) : g0;
                const float q0 = crossingAfter(int(j) - 1);
                // A positive value lengthens the stroke past the joint and a negative one shortens
                // it. The thicker neighbour runs through the crossing border and the thinner one
                // stops at its side; equal widths at an inner joint meet in its middle. At the
                // table's edge, with a side border of 4, an outer line reaches 2 further to fill
                // the corner, while an inner line starts 2 inside it.
                float start = 0;
                if (g0 > r0)
                    start = q0 / 2;
                else if (g0 < r0)
                    start = -q0 / 2;
                else if (j == 0)
                    start = outer ? q0 / 2 : -q0 / 2;
                // End joint.
                const float g1 = d.grid.PenWidthAt(above, last, ownSide);
                const float r1 = last + 1 < columns ? d.grid.PenWidthAt(above, last + 1, ownSide) : g1;
                const float q1 = crossingAfter(int(last));
                // The end follows the same rule, measured against the next column, or against the
                // table's far edge after the last one.
                float end = 0;
                if (g1 > r1)
                    end = q1 / 2;
                else if (g1 < r1)
                    end = -q1 / 2;
                else if (last + 1 == columns)
                    end = outer ? q1 / 2 : -q1 / 2;
                // Multiplying by the direction keeps lengthening outward in both layouts: with x
                // at 150 and start at 2, the stroke begins at 148 from left to right and at 152
                // from right to left.
                const float from = x - direction * start;
                const float to = x + direction * (length + end);
                StrokeLine(*pen, d.surface, {from, y}, {to, y}, d.lineMode);
            }
            x += direction * length;
            j = last + 1;
        }
    }
}

void DrawTexts(Table& table, Surface& surface, const Qel::Type::Flag& flags)
{
    TableLayout& layout = table.GetLayout();
    for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
        for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
            const CellPtr cell = table.GetCell(r, c);
            if (cell->IsMergeContinuation() || !cell->HasText()) continue;
            // Contents without custom insets get their frame size from the current layout just
            // before drawing, so text follows a changed row height or column width.
            if (!cell->contents->HasCustomInsets()) SetCellFrameSize(*cell, layout.GetCellRect(r, c));
            // This share keeps the contents alive until Draw returns, even if the cell lets go of
            // them meanwhile.
            const SharePtr<Contents> text = cell->contents;
            text->Draw(surface, flags);
        }
    }
}

void DrawSelection(Table& table, Surface& surface, const CellSelection& selection)
{
    Render::SurfaceImplBase* impl = surface.GetImpl();
    if (!impl) return;
    TableLayout& layout = table.GetLayout();
    // The current cell is compared by its span, so a current position anywhere inside a merged
    // cell still puts the marker on that cell.
    const CellArea markerArea = table.GetCellSpan(selection.currentRow, selection.currentColumn);
    const Render::SolidBrush fill(Render::ResolvedColor::FromRgb(150, 171, 233, 192));
    const CellRangeIterator end = CellRangeIterator::End(table, selection);
    for (CellRangeIterator it = CellRangeIterator::Begin(table, selection); it != end; it.Next()) {
        const CellArea area = table.GetCellSpan(it.Row(), it.Column());
        const OptRectF rect = layout.GetCellRect(area.firstRow, area.firstColumn).Normalized();
        if (!rect.valid) continue;
        // From here on the work is in pixels, because it goes directly to the surface
        // implementation; the marker sizes below are therefore pixels too.
        const OptRectF px = UnitsToPixelsRect(rect);
        impl->FillRect(px, fill.GetImpl());
        if (!(area == markerArea)) continue;
        const float cx = px.x + px.width / 2, cy = px.y + px.height / 2;
        Render::Path outer, inner;
        if (!outer.GetImpl() || !inner.GetImpl()) continue;
        outer.GetImpl()->AddEllipse(OptRectF{1, cx - 6, cy - 6, 12, 12});
        inner.GetImpl()->AddEllipse(OptRectF{1, cx - 4, cy - 4, 5, 5});
        Render::LineParameters line(3.0f);
        line.miterLimit = 10.0f;
        std::unique_ptr<Render::PenImplBase> white =
            Render::CreateSolidPen(Render::ResolvedColor::FromRgb(255, 255, 255), line);
        const bool marker = selection.marker;
        const Render::SolidBrush outerFill(marker ? Render::ResolvedColor::FromRgb(128, 0, 0)
                                                  : Render::ResolvedColor::FromRgb(128, 128, 128));
        const Render::SolidBrush innerFill(marker ? Render::ResolvedColor::FromRgb(255, 0, 0)
                                                  : Render::ResolvedColor::FromRgb(192, 192, 192));
        // The outline goes first and the disc covers its inner half, so the 3-pixel white pen
        // leaves a ring of about 1.5 pixels around the disc.
        impl->DrawPath(outer.GetImpl(), white.get());
        impl->FillPath(outer.GetImpl(), outerFill.GetImpl());
        impl->FillPath(inner.GetImpl(), innerFill.GetImpl());
    }
}

} // namespace

// The drawn bounds: the world frame grown by half the widest outer border on
// each side.
static OptRectF ComputeTableDrawnBounds(Table& table, const AppliedStyleGrid& grid)
{
    ShapeRenderCache& cache = table.GetRenderCache();
    // Bounds already in the render cache win over a fresh computation; a result worked out below
    // is returned but not stored here.
    if (cache.bounds.valid) return cache.bounds;
    OptRectF bounds = GetWorldTransform(table).frame.Normalized();
    if (bounds.width == 0 && bounds.height == 0) return bounds;
    // At least one row and one column are required, since the last index is found by subtracting 1
    // from an unsigned count. Both callers turn empty tables away first.
    const uint32_t rows = table.GetRowCount(), columns = table.GetColumnCount();
    float left = 0, right = 0, top = 0, bottom = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        left = std::max(left, grid.PenWidthAt(r, 0, kPenLeft));
        right = std::max(right, grid.PenWidthAt(r, columns - 1, kPenRight));
    }
    for (uint32_t c = 0; c < columns; ++c) {
        top = std::max(top, grid.PenWidthAt(0, c, kPenTop));
        bottom = std::max(bottom, grid.PenWidthAt(rows - 1, c, kPenBottom));
    }
    // A border is centred on its edge, so half of it lies outside. A left border of 4 and a right
    // one of 2 move x by -2 and widen a frame of 100 to 103.
    bounds.x -= left / 2;
    bounds.y -= top / 2;
    bounds.width += (left + right) / 2;
    bounds.height += (top + bottom) / 2;
    return bounds;
}

// Draws fills, diagonals, vertical lines and then horizontal lines, so that borders lie over fills
// and horizontal lines win at crossings. Cell texts are left to Table::Draw.
static void DrawTablePlain(Table& table, const AppliedStyleGrid& grid, Surface& surface, int mode)
{
    DrawContext d{table, grid, surface, BlackWhiteModeToColorMode(mode), BlackWhiteModeToLineColorMode(mode)};
    DrawFills(d, GetWorldTransform(table));
    const std::vector<float> heights = table.GetLayout().GetRowHeights();
    DrawDiagonals(d);
    DrawVerticalLines(d, heights, false);
    DrawHorizontalLines(d, heights, false);
}

// Draws the table without its texts into an image and returns that image with its device offset
// from the bounds. An empty result means that some step failed, and Draw then paints the table
// directly.
static CachedRenderImagePtr RenderTableImage(Table& table, const AppliedStyleGrid& grid, Surface& surface,
                                             const OptRectF& bounds, int mode, bool reuse)
{
    ShapeRenderCache& cache = table.GetRenderCache();
    // The cached image is taken without comparing scale or mode, so it relies on Draw having
    // cleared the cache when either changed.
    if (reuse) {
        const CachedRenderImagePtr cached = cache.GetBaseImage();
        if (cached.Get() && cached->HasImage()) return cached;
    }
    // The saved state is put back on every return path, so the caller's surface does not keep the
    // transform change made next.
    std::unique_ptr<Render::SurfaceRestorerImplBase> restore = surface.SaveState();
    KeepScaleAndTranslation(surface);
    const SizeF scale = surface.GetScale();
    if (scale.width == 0 || scale.height == 0 || !bounds.valid) return {};
    const OptRectF px = UnitsToPixelsRect(bounds);
    LONG width = 0, height = 0;
    // The extra 2 leaves a margin of one device pixel on each side. A width of 100.3 pixels at
    // scale 2 becomes 201 after rounding up, then 203.
    if (!ToPixelCount(std::ceil(double(px.width) * scale.width) + 2, width) ||
        !ToPixelCount(std::ceil(double(px.height) * scale.height) + 2, height))
        return {};
    // Moves the origin out by one device pixel, which is 1/scale in unscaled pixels, to match that
    // margin.
    const PointF origin{px.x - 1.0f / scale.width, px.y - 1.0f / scale.height};
    std::unique_ptr<Surface> offscreen =
        surface.CreateCompatibleSurface(origin, Render::SizeI{width, height});
    if (!offscreen || !offscreen->GetImpl() || !offscreen->GetImpl()->IsValid()) return {};

    DrawContext d{table, grid, *offscreen, BlackWhiteModeToColorMode(mode),
                  BlackWhiteModeToLineColorMode(mode)};
    DrawFills(d, GetWorldTransform(table));
    const UniquePtr<Effects> effects = table.GetBackgroundEffect(surface.GetTheme());
    if (Render::HasPictureEffects(effects.Get())) {
        // Colour effects change the fills' pixels; the lines are drawn over
        // the result.
        std::unique_ptr<Render::Image> drawn = Render::Surface::DetachSurfaceImage(std::move(offscreen));
        if (!drawn) return {};
        Render::ImagePtr image = Render::ImagePtr::Adopt(std::move(drawn));
        // A fill overlay lays its fill over the table's frame; a group fill
        // there is the enclosing group's fill.
        const Render::FillOverlayRenderer overlay =
            [&](const FillOverlay& given, const ColorContext*,
                ColorOutputMode outputMode) -> std::unique_ptr<Render::ImageEffect> {
            // The overlay is handed in as const, so the enclosing group's fill is put into a copy.
            FillOverlay used(given);
            const UniquePtr<Brush> fill = given.GetFill();
            if (fill.Get() && fill->GetType() == Brush::kGroup) {
                UniquePtr<Brush> groupFill;
                Transformation placement;
                // Without a group fill to stand in, no overlay effect is made.
                if (!GroupFillOf(table, groupFill, placement)) return nullptr;
                used.SetFill(groupFill);
            }
            const OptRectF frame = GetWorldTransform(table).frame.Normalized();
            return MakeFormFillOverlay(used, surface, px, *RectPath(frame), PathSubset::kFilledPaths,
                                       outputMode);
        };
        {
            Render::Pixels pixels(image);
            Render::ApplyPictureEffects(surface, effects.Get(), pixels, BlackWhiteModeToColorMode(mode),
                                        overlay);
            image = pixels.Detach();
        }
        if (image.IsEmpty() || !image->GetImpl()) return {};
        // Detaching the image used up the first surface, so the changed pixels get a new one with
        // the same origin and size, and the lines land where they would have before.
        auto owned = std::make_unique<Render::Image>(image->ReleaseImpl());
        offscreen = surface.CreateCompatibleSurface(origin, Render::SizeI{width, height}, std::move(owned));
        if (!offscreen || !offscreen->GetImpl() || !offscreen->GetImpl()->IsValid()) return {};
    }
    // A new context is needed because d may still refer to the surface that was given up for the
    // colour effects.
    DrawContext lines{table, grid, *offscreen, d.colorMode, d.lineMode};
    const std::vector<float> heights = table.GetLayout().GetRowHeights();
    DrawDiagonals(lines);
    DrawVerticalLines(lines, heights, false);
    DrawHorizontalLines(lines, heights, false);

    std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(offscreen));
    if (!image || !image->GetImpl()) return {};
    const OptRect device = DeviceRectOf(bounds, surface);
    const Point at = DevicePointOf(origin, surface);
    return CachedRenderImagePtr::Adopt(Render::CachedRenderImage::Create(
        at.x - device.x, at.y - device.y, Render::ImagePtr::Adopt(std::move(image))));
}

// Chooses between drawing the table directly and composing it from an offscreen image, then adds
// texts, guides and selection directly on the surface in both cases. Those three are never part of
// the cached image, so a changed selection needs no new one.
void Table::Draw(Surface& surface, const Qel::Type::Flag& flags)
{
    // Layout comes first, as the row heights, cell rectangles and bounds used below depend on it.
    EnsureTableLaidOut(*this);
    const uint32_t f = flags.Word(0);
    const int mode = GetBlackWhiteMode(BlackWhiteContextOf(f));
    if (mode == BlackWhiteHidden || IsHidden()) return;
    if (GetRowCount() == 0 || GetColumnCount() == 0) return;
    const Theme* theme = surface.GetTheme();
    const SharePtr<AppliedStyleGrid> grid = GetAppliedStyleGrid(theme);
    const UniquePtr<Effects> effects = GetBackgroundEffect(theme);
    const bool hasEffects = effects.Get() && effects->GetCount() != 0 && !(f & kDrawFlagPlain);
    const bool printer = surface.GetImpl() && surface.GetImpl()->IsPrinter();

    bool stop = false;
    if (!hasEffects && (printer || (f & kDrawFlagNoCache))) {
        DrawTablePlain(*this, *grid, surface, mode);
    } else {
        const OptRectF drawn = ComputeTableDrawnBounds(*this, *grid);
        const SizeF scale = surface.GetScale();
        // A surface scaled to nothing ends the whole draw, including texts and selection, and
        // keeps the divisions by scale and size from running.
        if (scale.width == 0 || scale.height == 0) {
            stop = true;
        } else {
            const double w = double(UnitsToDevice(drawn.width, scale.width)) + 2;
            const double h = double(UnitsToDevice(drawn.height, scale.height)) + 2;
            // A table of 5000 by 4000 device pixels is too large by area (20,000,000). One of
            // 40000 by 10 has a small area but is too long for an image surface.
            const bool large = w * h > kLargeImageArea || std::max(w, h) > kLongestImageSide;
            if (large && !hasEffects) {
                if (!(f & kDrawFlagLayersOnly)) DrawTablePlain(*this, *grid, surface, mode);
            } else {
                // An image made for another scale or black-and-white mode cannot be reused, so the
                // whole cache goes before anything reads it.
                if (m_renderCache.baseImage.Get() &&
                    (m_renderCacheScale != scale || m_renderCacheMode != mode))
                    m_renderCache.Clear();
                ShapeRenderCache temporary;
                // An uncached draw gives the pipeline a throwaway cache and leaves the table's own
                // cache as it was.
                ShapeRenderCache& cache = (f & kDrawFlagNoCache) ? temporary : m_renderCache;
                bool drew = false;
                {
                    std::unique_ptr<Render::SurfaceRestorerImplBase> restore = surface.SaveState();
                    if (large) {
                        // Shrinks both directions alike: for 5000 by 4000 the factor is 0.756,
                        // which gives about 3780 by 3024. The saved state ends with this block, so
                        // the fallback below draws at full scale again.
                        const double factor = kLargeImageSide / std::max(w, h);
                        surface.SetScale(float(scale.width * factor), float(scale.height * factor));
                    }
                    const CachedRenderImagePtr image =
                        RenderTableImage(*this, *grid, surface, drawn, mode, !(f & kDrawFlagNoCache));
                    if (image.Get() && image->HasImage()) {
                        // The extra flag goes into a copy; f keeps the caller's flags, which the
                        // fallback test after this block still needs.
                        uint32_t renderFlags = f;
                        if (large && !(f & kDrawFlagTranslucent) &&
                            !HasColorEffect(effects.Get(), 1000, 1998) &&
                            !HasColorEffect(effects.Get(), 2000, 2998))
                            renderFlags |= kDrawFlagLayersOnly;
                        ShapeRenderArgs args;
                        args.cache = &cache;
                        args.surface = &surface;
                        args.baseImage = image;
                        args.drawFlags = &renderFlags;
                        args.colorMode = BlackWhiteModeToColorMode(mode);
                        args.destination = DeviceRectOf(drawn, surface);
                        const UniquePtr<Effects> counted = hasEffects ? effects : UniquePtr<Effects>();
                        drew = ShapeRenderPipeline(drawn, counted, args);
                        if (&cache == &m_renderCache) {
                            if (!m_renderCache.baseImage.Get()) m_renderCache.baseImage = image;
                            // Stores the surface's own scale and not the reduced one, because the
                            // next draw compares against the scale it finds on the surface.
                            m_renderCacheScale = scale;
                            m_renderCacheMode = mode;
                        }
                    }
                }
                // Covers both a failed image and a pipeline that reports nothing drawn. A caller
                // asking only for layers gets no table body here.
                if (!drew && !(f & kDrawFlagLayersOnly)) DrawTablePlain(*this, *grid, surface, mode);
            }
        }
    }
    if (stop) return;

    if (!(f & kDrawFlagLayersOnly)) DrawTexts(*this, surface, flags);
    // A second pass over the same lines, now with guides set, so only invisible inner borders are
    // stroked. It needs an active table and the engine's guide setting, and flag 0x800 turns it
    // off.
    if (m_data->active && TableEngine::Instance()->ShowsCellGuides() && !(f & 0x800)) {
        DrawContext d{*this, *grid, surface, BlackWhiteModeToColorMode(mode),
                      BlackWhiteModeToLineColorMode(mode)};
        const std::vector<float> heights = m_layout->GetRowHeights();
        DrawVerticalLines(d, heights, true);
        DrawHorizontalLines(d, heights, true);
    }
    // The selection goes last so that it covers texts and borders; flag 0x400 leaves it out.
    if (m_data->selection.valid && !(f & 0x400)) DrawSelection(*this, surface, m_data->selection);
}

void Table::GetDrawnBounds(OptRectF& out, const Theme* theme, const Qel::Type::Flag& flags)
{
    EnsureTableLaidOut(*this);
    // An empty table has no border cells to measure, so its plain frame is the answer.
    if (GetRowCount() == 0 || GetColumnCount() == 0) {
        out = GetWorldTransform(*this).frame;
        return;
    }
    const SharePtr<AppliedStyleGrid> grid = GetAppliedStyleGrid(theme);
    const OptRectF drawn = ComputeTableDrawnBounds(*this, *grid);
    const UniquePtr<Effects> effects = GetBackgroundEffect(theme);
    const uint32_t f = flags.Word(0);
    // Effects count under the same condition as in Draw, so the reported bounds grow only for
    // effects that Draw would apply.
    const UniquePtr<Effects> counted =
        effects.Get() && effects->GetCount() != 0 && !(f & kDrawFlagPlain) ? effects : UniquePtr<Effects>();
    if (!counted.Get()) {
        out = drawn;
        return;
    }
    out = GetEffectExtents(drawn, m_renderCache, counted, f, nullptr, nullptr, 0.0f, UniquePtr<Sp3D>(),
                           UniquePtr<Scene3D>());
}

} // namespace Qel::Shape::Table

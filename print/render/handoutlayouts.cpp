/*
 * Works out where slides and ruled note lines go on handout pages of one, two, three, four, six or
 * nine slides, and draws them. The shared base cuts the slide list into pages; for each page it
 * asks the concrete layout for slide rectangles and note areas, draws the slides and then rules
 * lines around them. The two lists are matched by index, so a layout has to return both in the
 * same order. Geometry is computed anew from the content area, the deck's slide size and the
 * settings on each request.
 */
#include "print/render/handoutlayouts.h"

#include "document/pages/document.h"
#include "document/render/sliderender.h"
#include "formats/marker/izorprintproperty.h"
#include "shape/core/units.h"
#include "shape/render/renderbrush.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "shape/style/shapesurface.h"

#include <algorithm>
#include <cmath>
#include <new>

using Qel::Shape::OptRect;
using Qel::Shape::OptRectF;
using Qel::Shape::SizeF;

namespace {

// Gaps between cells, without and with note lines; the room around a slide
// that its note lines keep free; the distance of the lines.
constexpr double kHandoutGap = 540000.0;
constexpr double kHandoutGapNoteLines = 120000.0;
constexpr float kHandoutLineMargin = 120000.0f;
constexpr float kHandoutLineSpacing = 250000.0f;
// The part of a cell's width a slide takes where lines run beside it.
constexpr double kHandoutSlotPart = 0.7;

// The slide's size fitted to the slot keeping its proportions (the width's
// ratio when both are equal); 0 x 0 without a slide size or room.
SizeF HandoutFit(double slotWidth, double cellHeight, const SizeF& slide)
{
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones.
    if (!(slide.width > 0.0f) || !(slide.height > 0.0f)) return SizeF{};
    const double rx = slotWidth / slide.width;
    const double ry = cellHeight / slide.height;
    // The smaller ratio makes both sides fit. A 1000 x 500 slide in a slot of 700 x 600 has ratios
    // 0.7 and 1.2, so it becomes 700 x 350.
    const double r = rx <= ry ? rx : ry;
    // A cell whose gaps use up the whole area has a size of zero or less, which ends here as 0 x 0
    // instead of a mirrored rectangle.
    if (!(r > 0.0) || !std::isfinite(r)) return SizeF{};
    return SizeF{float(slide.width * r), float(slide.height * r)};
}

OptRectF HandoutTopLeft(double x, double y, const SizeF& size)
{
    // The leading 1 sets the valid flag, without which DrawRuledLines ignores a rectangle.
    return OptRectF{1, float(x), float(y), size.width, size.height};
}

OptRectF HandoutCentred(double x, double y, double width, double height, const SizeF& size)
{
    // Half of the spare room goes on each side: a slide 400 wide in a cell 1000 wide starts 300
    // in.
    return OptRectF{1, float(x + (width - size.width) / 2.0), float(y + (height - size.height) / 2.0),
                    size.width, size.height};
}

// A grid of cols x rows cells filling the area with gaps g; cell i in fill
// order (order 1 down the columns, else along the rows).
struct HandoutGrid
{
    // Gaps lie only between cells, so there is one fewer than there are columns or rows: a width
    // of 1000 with three columns and a gap of 50 gives cells (1000 - 100) / 3 = 300 wide.
    HandoutGrid(const OptRectF& area, int columns, int rowCount, double gap)
        : a(area), cols(columns), rows(rowCount), g(gap), cw((area.width - (columns - 1) * gap) / columns),
          ch((area.height - (rowCount - 1) * gap) / rowCount)
    {}
    OptRectF Cell(int i, int order) const
    {
        // With 2 columns and 3 rows, cell 3 is column 1, row 0 when the order is 1 (3 / 3 and 3 %
        // 3), and column 1, row 1 otherwise (3 % 2 and 3 / 2).
        const int col = order == 1 ? i / rows : i % cols;
        const int row = order == 1 ? i % rows : i / cols;
        return OptRectF{1, float(a.x + col * (cw + g)), float(a.y + row * (ch + g)), float(cw), float(ch)};
    }

    OptRectF a;
    int cols, rows;
    double g, cw, ch;
};

// The slides of a grid at the top left of their cells, fitted to the slot
// (the cell width times slotPart) and the cell height.
std::vector<OptRectF> HandoutGridSlides(const HandoutGrid& grid, int order, double slotPart,
                                        const SizeF& slide)
{
    std::vector<OptRectF> rects;
    // All cells are equal, so one fitted size serves the whole grid. A rectangle is made for every
    // cell, and DrawPageContent ignores those beyond the page's slides.
    const SizeF size = HandoutFit(grid.cw * slotPart, grid.ch, slide);
    for (int i = 0; i < grid.cols * grid.rows; ++i) {
        const OptRectF cell = grid.Cell(i, order);
        rects.push_back(HandoutTopLeft(cell.x, cell.y, size));
    }
    return rects;
}

// The grid and order must match those given to HandoutGridSlides, or the lines of cell i would be
// ruled around another cell's slide.
std::vector<OptRectF> HandoutGridCells(const HandoutGrid& grid, int order)
{
    std::vector<OptRectF> cells;
    for (int i = 0; i < grid.cols * grid.rows; ++i)
        cells.push_back(grid.Cell(i, order));
    return cells;
}

} // namespace

// ---- what the layouts share ----

CZorPrintWhatHandoutLayoutRender::CZorPrintWhatHandoutLayoutRender(IZorPrintProperty* settings, int perPage)
    : CZorPrintWhatHandoutRender(settings), m_perPage(perPage)
{}

// The device context is not needed, as pages depend only on the number of slides: seven slides at
// three per page make pages of 3, 3 and 1.
void CZorPrintWhatHandoutLayoutRender::Paginate(HDC, const std::vector<uint32_t>& slides)
{
    m_pages.clear();
    for (uint32_t slide : slides) {
        // The empty test has to come first, because back() on an empty vector is undefined.
        if (m_pages.empty() || int(m_pages.back().size()) >= m_perPage) m_pages.emplace_back();
        m_pages.back().push_back(slide);
    }
}

void CZorPrintWhatHandoutLayoutRender::DrawPageContent(Qel::Shape::Surface& surface, uint32_t page)
{
    if (page >= m_pages.size()) return;
    const std::vector<uint32_t>& slides = m_pages[page];
    IZorPrintProperty* settings = GetSettings();
    // Without settings the page is drawn in colour, without frames and with preset348 on.
    const int level = PrintColorLevelOf(settings ? settings->GetColorMode() : kPrintColor);
    const bool frame = settings && settings->GetFrameSlides() != 0;
    const bool preset348 = !settings || settings->GetPrintPreset348Shapes() != 0;

    const std::vector<OptRectF> rects = ComputeHandoutSlideRects();
    // The last page may hold fewer slides than the layout has places, so the loop ends at the
    // shorter list.
    for (size_t i = 0; i < slides.size() && i < rects.size(); ++i)
        DrawSlideInRect(surface, slides[i], level, frame, preset348, rects[i]);
    // Only cells that hold a slide are ruled.
    const std::vector<OptRectF> areas = ComputeHandoutNoteAreas();
    // With no note areas the loop does not run. The free rectangle comes from the slide's own
    // rectangle, which ties areas[i] to rects[i].
    for (size_t i = 0; i < slides.size() && i < areas.size() && i < rects.size(); ++i)
        DrawRuledLines(areas[i], surface, NoteExclusion(rects[i]), NoteSpacing(areas[i]));
}

bool CZorPrintWhatHandoutLayoutRender::GetPageSlides(uint32_t page, std::vector<uint32_t>& slides)
{
    // Adds to whatever the caller's vector already holds. A page past the end adds nothing, and
    // the answer is still true.
    if (page < m_pages.size()) slides.insert(slides.end(), m_pages[page].begin(), m_pages[page].end());
    return true;
}

OptRectF CZorPrintWhatHandoutLayoutRender::NoteExclusion(const OptRectF& slide)
{
    // The margin is added on all four sides, hence twice in the width and height: a slide from
    // 1000000 to 3000000 keeps 880000 to 3120000 free.
    return OptRectF{1, slide.x - kHandoutLineMargin, slide.y - kHandoutLineMargin,
                    slide.width + 2 * kHandoutLineMargin, slide.height + 2 * kHandoutLineMargin};
}

float CZorPrintWhatHandoutLayoutRender::NoteSpacing(const OptRectF&)
{
    // A fixed distance whatever the area; the three-slide layout overrides it.
    return kHandoutLineSpacing;
}

bool CZorPrintWhatHandoutLayoutRender::HasNoteLines() const
{
    IZorPrintProperty* settings = GetSettings();
    return settings && settings->GetHandoutNoteLines() != 0;
}

int CZorPrintWhatHandoutLayoutRender::FillOrder() const
{
    IZorPrintProperty* settings = GetSettings();
    // HandoutGrid::Cell takes 1 as down the columns and any other value, such as the 0 used
    // without settings, as along the rows.
    return settings ? settings->GetHandoutOrder() : 0;
}

SizeF CZorPrintWhatHandoutLayoutRender::SlideSizeOfDeck() const
{
    SizeF size;
    if (CZorDocument* document = GetDocument()) document->GetSlideSizeF(size.width, size.height);
    return size;
}

// ---- one slide ----

std::unique_ptr<CZorPrintWhatHandout1Render> CZorPrintWhatHandout1Render::Create(IZorPrintProperty* settings)
{
    // If the allocation fails the result is an empty pointer, not an exception; CZorPrintPageSetup
    // tests its renderer before each use.
    return std::unique_ptr<CZorPrintWhatHandout1Render>(new (std::nothrow)
                                                            CZorPrintWhatHandout1Render(settings));
}

std::vector<OptRectF> CZorPrintWhatHandout1Render::ComputeHandoutSlideRects()
{
    const OptRectF a = GetHandoutContentArea(*this);
    const SizeF slide = SlideSizeOfDeck();
    if (!HasNoteLines())
        return {HandoutCentred(a.x, a.y, a.width, a.height, HandoutFit(a.width, a.height, slide))};
    // In a landscape or square area the slide gets at most 70% of the width and lines run beside
    // it; in a portrait area it may take the full width and the lines go below.
    const double slot = a.width >= a.height ? kHandoutSlotPart * a.width : a.width;
    OptRectF rect = HandoutTopLeft(a.x, a.y, HandoutFit(slot, a.height, slide));
    // A slide that leaves no room for a line below (beside) it takes the
    // whole height (width); it is drawn centred in what it takes.
    const float room = kHandoutLineMargin + kHandoutLineSpacing;
    // room is 120000 + 250000 = 370000. In an area 6000000 high, a slide 5700000 high would need
    // 6070000, so its rectangle grows to the full height. NoteExclusion is built from that
    // rectangle, so no line is squeezed in below the slide.
    if (a.height < rect.height + room) rect.height = a.height;
    if (a.width < rect.width + room) rect.width = a.width;
    return {rect};
}

std::vector<OptRectF> CZorPrintWhatHandout1Render::ComputeHandoutNoteAreas()
{
    if (!HasNoteLines()) return {};
    // The whole content area is ruled, and NoteExclusion cuts the slide out of it.
    return {GetHandoutContentArea(*this)};
}

OptRectF CZorPrintWhatHandout1Render::NoteExclusion(const OptRectF& slide)
{
    // The slide sits in the area's top left corner, so a margin is needed only to its right and
    // below it.
    return OptRectF{1, slide.x, slide.y, slide.width + kHandoutLineMargin, slide.height + kHandoutLineMargin};
}

// ---- two slides ----

std::unique_ptr<CZorPrintWhatHandout2Render> CZorPrintWhatHandout2Render::Create(IZorPrintProperty* settings)
{
    return std::unique_ptr<CZorPrintWhatHandout2Render>(new (std::nothrow)
                                                            CZorPrintWhatHandout2Render(settings));
}

std::vector<OptRectF> CZorPrintWhatHandout2Render::ComputeHandoutSlideRects()
{
    const OptRectF a = GetHandoutContentArea(*this);
    const SizeF slide = SlideSizeOfDeck();
    std::vector<OptRectF> rects;
    if (!HasNoteLines()) {
        const double g = kHandoutGap;
        // A portrait area stacks the two slides; a landscape or square one sets them side by side.
        // c is the cell's length in that direction: a height of 10540000 gives two cells of
        // 5000000, the second starting 5540000 down.
        if (a.width < a.height) {
            const double c = (a.height - g) / 2.0;
            const SizeF size = HandoutFit(a.width, c, slide);
            for (int i = 0; i < 2; ++i)
                rects.push_back(HandoutCentred(a.x, a.y + i * (c + g), a.width, c, size));
        } else {
            const double c = (a.width - g) / 2.0;
            const SizeF size = HandoutFit(c, a.height, slide);
            for (int i = 0; i < 2; ++i)
                rects.push_back(HandoutCentred(a.x + i * (c + g), a.y, c, a.height, size));
        }
        return rects;
    }
    const double g = kHandoutGapNoteLines;
    const double c = (a.height - g) / 2.0;
    // With note lines the slides are stacked in both orientations. A portrait area reserves 30% of
    // the width for lines. In a landscape one the half height usually limits the slide: in 9000000
    // x 6120000, c is 3000000, so a 4:3 slide is 4000000 wide and leaves 5000000 beside it.
    const double slot = a.width < a.height ? kHandoutSlotPart * a.width : a.width;
    const SizeF size = HandoutFit(slot, c, slide);
    for (int i = 0; i < 2; ++i)
        rects.push_back(HandoutTopLeft(a.x, a.y + i * (c + g), size));
    return rects;
}

std::vector<OptRectF> CZorPrintWhatHandout2Render::ComputeHandoutNoteAreas()
{
    if (!HasNoteLines()) return {};
    const OptRectF a = GetHandoutContentArea(*this);
    // The halves meet without a gap, while the slides keep one of 120000 between their cells. The
    // second slide therefore starts 60000 below the top of its half: (h - 120000) / 2 + 120000 = h
    // / 2 + 60000.
    const float half = a.height / 2.0f;
    return {OptRectF{1, a.x, a.y, a.width, half}, OptRectF{1, a.x, a.y + half, a.width, half}};
}

OptRectF CZorPrintWhatHandout2Render::NoteExclusion(const OptRectF& slide)
{
    return OptRectF{1, slide.x, slide.y, slide.width + kHandoutLineMargin, slide.height + kHandoutLineMargin};
}

// ---- three slides ----

std::unique_ptr<CZorPrintWhatHandout3Render> CZorPrintWhatHandout3Render::Create(IZorPrintProperty* settings)
{
    return std::unique_ptr<CZorPrintWhatHandout3Render>(new (std::nothrow)
                                                            CZorPrintWhatHandout3Render(settings));
}

std::vector<OptRectF> CZorPrintWhatHandout3Render::ComputeHandoutSlideRects()
{
    const OptRectF a = GetHandoutContentArea(*this);
    const SizeF slide = SlideSizeOfDeck();
    const bool portrait = a.width < a.height;
    std::vector<OptRectF> rects;
    if (!HasNoteLines()) {
        // Two columns of three (two rows of three): the slides in the first,
        // their notes beside them.
        const HandoutGrid grid(a, portrait ? 2 : 3, portrait ? 3 : 2, kHandoutGap);
        const SizeF size = HandoutFit(grid.cw, grid.ch, slide);
        for (int i = 0; i < 3; ++i) {
            // Cells are counted along the rows here, whatever the handout order says: 0, 2 and 4
            // are the left column of the portrait grid, and 0, 1 and 2 the top row of the
            // landscape one.
            const OptRectF cell = grid.Cell(portrait ? 2 * i : i, 0);
            rects.push_back(HandoutCentred(cell.x, cell.y, cell.width, cell.height, size));
        }
        return rects;
    }
    const double g = kHandoutGapNoteLines;
    // Portrait puts the slides in three rows with lines to their right. Landscape puts them in
    // three columns and holds each slide to the upper half, so the lines have room below.
    if (portrait) {
        const double height = (a.height - 2 * g) / 3.0;
        const SizeF size = HandoutFit(kHandoutSlotPart * a.width, height, slide);
        for (int i = 0; i < 3; ++i)
            rects.push_back(HandoutTopLeft(a.x, a.y + i * (height + g), size));
    } else {
        const double width = (a.width - 2 * g) / 3.0;
        const SizeF size = HandoutFit(width, a.height / 2.0, slide);
        for (int i = 0; i < 3; ++i)
            rects.push_back(HandoutTopLeft(a.x + i * (width + g), a.y, size));
    }
    return rects;
}

// Unlike the other layouts here, this one returns areas without the note-lines setting too,
// because its plain form already has a ruled box for each slide.
std::vector<OptRectF> CZorPrintWhatHandout3Render::ComputeHandoutNoteAreas()
{
    const OptRectF a = GetHandoutContentArea(*this);
    const bool portrait = a.width < a.height;
    std::vector<OptRectF> areas;
    if (!HasNoteLines()) {
        // The neighbouring cell, as large as the slide and centred in it.
        const HandoutGrid grid(a, portrait ? 2 : 3, portrait ? 3 : 2, kHandoutGap);
        // Must be the same grid and fit as in ComputeHandoutSlideRects, so that each box matches
        // its slide in size and position.
        const SizeF size = HandoutFit(grid.cw, grid.ch, SlideSizeOfDeck());
        for (int i = 0; i < 3; ++i) {
            // The partners of the slide cells: 1, 3 and 5 form the right column in portrait, and
            // 3, 4 and 5 the bottom row in landscape.
            const OptRectF cell = grid.Cell(portrait ? 2 * i + 1 : i + 3, 0);
            areas.push_back(HandoutCentred(cell.x, cell.y, cell.width, cell.height, size));
        }
        return areas;
    }
    const double g = kHandoutGapNoteLines;
    if (portrait) {
        const double height = (a.height - 2 * g) / 3.0;
        for (int i = 0; i < 3; ++i)
            areas.push_back(OptRectF{1, a.x, float(a.y + i * (height + g)), a.width, float(height)});
    } else {
        const double width = (a.width - 2 * g) / 3.0;
        for (int i = 0; i < 3; ++i)
            areas.push_back(OptRectF{1, float(a.x + i * (width + g)), a.y, float(width), a.height});
    }
    return areas;
}

float CZorPrintWhatHandout3Render::NoteSpacing(const OptRectF& area)
{
    // In the plain form a seventh of the height gives seven lines, the last on the box's lower
    // edge. The slide's free margin of 120000 does not reach the box, which lies at least the
    // 540000 gap away.
    return HasNoteLines() ? kHandoutLineSpacing : area.height / 7.0f;
}

// ---- four, six and nine slides ----

std::unique_ptr<CZorPrintWhatHandout4Render> CZorPrintWhatHandout4Render::Create(IZorPrintProperty* settings)
{
    return std::unique_ptr<CZorPrintWhatHandout4Render>(new (std::nothrow)
                                                            CZorPrintWhatHandout4Render(settings));
}

std::vector<OptRectF> CZorPrintWhatHandout4Render::ComputeHandoutSlideRects()
{
    const OptRectF a = GetHandoutContentArea(*this);
    const bool lines = HasNoteLines();
    const HandoutGrid grid(a, 2, 2, lines ? kHandoutGapNoteLines : kHandoutGap);
    // Width is reserved for lines only when they are on and the area is not portrait; in a
    // portrait area they use the height left under each slide.
    return HandoutGridSlides(grid, FillOrder(), lines && a.width >= a.height ? kHandoutSlotPart : 1.0,
                             SlideSizeOfDeck());
}

std::vector<OptRectF> CZorPrintWhatHandout4Render::ComputeHandoutNoteAreas()
{
    if (!HasNoteLines()) return {};
    // The same gap and fill order as for the slides, so cell i surrounds slide i.
    return HandoutGridCells(HandoutGrid(GetHandoutContentArea(*this), 2, 2, kHandoutGapNoteLines),
                            FillOrder());
}

std::unique_ptr<CZorPrintWhatHandout6Render> CZorPrintWhatHandout6Render::Create(IZorPrintProperty* settings)
{
    return std::unique_ptr<CZorPrintWhatHandout6Render>(new (std::nothrow)
                                                            CZorPrintWhatHandout6Render(settings));
}

namespace {

// Shared by the slide and note computations so that both work on one grid: 2 x 3 in portrait, 3 x
// 2 otherwise.
HandoutGrid HandoutSixGrid(const OptRectF& a, bool lines)
{
    const bool portrait = a.width < a.height;
    return HandoutGrid(a, portrait ? 2 : 3, portrait ? 3 : 2, lines ? kHandoutGapNoteLines : kHandoutGap);
}

} // namespace

std::vector<OptRectF> CZorPrintWhatHandout6Render::ComputeHandoutSlideRects()
{
    // The slot is the full cell width in both orientations, so no strip beside the slide is set
    // aside for lines.
    return HandoutGridSlides(HandoutSixGrid(GetHandoutContentArea(*this), HasNoteLines()), FillOrder(), 1.0,
                             SlideSizeOfDeck());
}

std::vector<OptRectF> CZorPrintWhatHandout6Render::ComputeHandoutNoteAreas()
{
    if (!HasNoteLines()) return {};
    return HandoutGridCells(HandoutSixGrid(GetHandoutContentArea(*this), true), FillOrder());
}

std::unique_ptr<CZorPrintWhatHandout9Render> CZorPrintWhatHandout9Render::Create(IZorPrintProperty* settings)
{
    return std::unique_ptr<CZorPrintWhatHandout9Render>(new (std::nothrow)
                                                            CZorPrintWhatHandout9Render(settings));
}

std::vector<OptRectF> CZorPrintWhatHandout9Render::ComputeHandoutSlideRects()
{
    const OptRectF a = GetHandoutContentArea(*this);
    const bool lines = HasNoteLines();
    // In a landscape area 9240000 wide with note lines, each cell is (9240000 - 240000) / 3 =
    // 3000000 wide and its slide gets at most 2100000 of that.
    const HandoutGrid grid(a, 3, 3, lines ? kHandoutGapNoteLines : kHandoutGap);
    return HandoutGridSlides(grid, FillOrder(), lines && a.width >= a.height ? kHandoutSlotPart : 1.0,
                             SlideSizeOfDeck());
}

std::vector<OptRectF> CZorPrintWhatHandout9Render::ComputeHandoutNoteAreas()
{
    if (!HasNoteLines()) return {};
    return HandoutGridCells(HandoutGrid(GetHandoutContentArea(*this), 3, 3, kHandoutGapNoteLines),
                            FillOrder());
}

std::unique_ptr<CZorPrintWhatHandoutLayoutRender> CreateHandoutLayoutRender(IZorPrintProperty* settings,
                                                                            int printWhat)
{
    switch (printWhat) {
    case kPrintHandout1:
        return CZorPrintWhatHandout1Render::Create(settings);
    case kPrintHandout2:
        return CZorPrintWhatHandout2Render::Create(settings);
    case kPrintHandout3:
        return CZorPrintWhatHandout3Render::Create(settings);
    case kPrintHandout4:
        return CZorPrintWhatHandout4Render::Create(settings);
    case kPrintHandout6:
        return CZorPrintWhatHandout6Render::Create(settings);
    case kPrintHandout9:
        return CZorPrintWhatHandout9Render::Create(settings);
    // Any other value has no handout layout, including the -1 that CZorPrintPageSetup passes
    // without settings.
    default:
        return nullptr;
    }
}

// ---- ruled lines ----

void DrawRuledLines(const OptRectF& area, Qel::Shape::Surface& surface, const OptRectF& exclusion,
                    float spacing)
{
    if (!area.valid || !(spacing > 0.0f) || !(area.width > 0.0f) || !(area.height > 0.0f) ||
        !surface.GetImpl())
        return;
    // A spacing that divides the height (a seventh of it) keeps its last
    // line whatever the rounding of the division.
    const double count = std::floor(double(area.height) / spacing + 1e-4);
    // An area lower than one spacing gets no line.
    if (!(count >= 1.0)) return;

    // Each line is stroked as one-pixel segments in device pixels, around
    // the rectangle it leaves free (the slide beside it).
    std::unique_ptr<Qel::Shape::Render::PenImplBase> pen = Qel::Shape::Render::CreateSolidPen(
        Qel::Shape::Render::ResolvedColor::FromRgb(0, 0, 0), Qel::Shape::Render::LineParameters(1.0f));
    if (!pen) return;
    auto segment = [&](float left, float right, float y) {
        // Dropping segments without length lets the loop pass the ends it computes without
        // checking them, such as the left part when the slide starts at the area's left edge.
        if (right > left) DrawLineSegment(surface, {left, y}, {right, y}, pen.get());
    };
    const float right = area.x + area.width;
    // Counting from 1 puts the first line one spacing below the top edge: a height of 1000000 at
    // 250000 gives lines at 250000, 500000, 750000 and 1000000. Multiplying by k keeps rounding
    // errors from adding up.
    for (int k = 1; k <= int(count); ++k) {
        const float y = float(area.y + double(k) * spacing);
        // The lower end is exclusive, so a line exactly on it runs the full width.
        if (exclusion.valid && y >= exclusion.y && y < exclusion.y + exclusion.height) {
            // For an area from 0 to 1000 and a free part from 300 to 700, the line becomes 0 to
            // 300 and 700 to 1000. min and max keep both parts within the area when the free
            // rectangle reaches past it.
            segment(area.x, std::min(right, exclusion.x), y);
            segment(std::max(area.x, exclusion.x + exclusion.width), right, y);
        } else {
            segment(area.x, right, y);
        }
    }
}

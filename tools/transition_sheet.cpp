// transition_sheet: a contact sheet of every slide transition of the
// catalogue. One row per transition (built-in kinds in id order with the
// first direction they take, then the extended set), five columns at
// progress 0, 0.25, 0.5, 0.75 and 1; each cell is the frame a show would
// draw from two sample pages, scaled down.
//
//   transition_sheet OUTPUT.png
//
// With QEL_DATA_DIR set the rows carry the built-in transitions' names.
#include "animation/core/animationrandom.h"
#include "animation/transitions/slidetransitionplayer.h"
#include "animation/transitions/transitioncatalog.h"
#include "document/pages/slidetransition.h"
#include "platform/base/convert.h"
#include "platform/win/resource.h"
#include "tools/toolsupport.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A cell takes its page size plus one gap, so columns repeat every 200 pixels and rows every 116.
constexpr int kSheetPageW = 192, kSheetPageH = 108, kSheetLabelW = 190, kSheetGap = 8;
constexpr double kSheetProgress[] = {0.0, 0.25, 0.5, 0.75, 1.0};

// A sample page: a coloured ground, a title bar and a large letter.
cairo_surface_t* SheetPage(bool old)
{
    // The caller owns the returned surface and must destroy it; the cairo_destroy below releases
    // only the drawing context.
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSheetPageW, kSheetPageH);
    cairo_t* cr = cairo_create(page);
    if (old)
        cairo_set_source_rgb(cr, 0.12, 0.23, 0.38);
    else
        cairo_set_source_rgb(cr, 0.95, 0.90, 0.78);
    cairo_paint(cr);
    if (old)
        cairo_set_source_rgb(cr, 0.95, 0.55, 0.15);
    else
        cairo_set_source_rgb(cr, 0.20, 0.55, 0.30);
    cairo_rectangle(cr, 0, 0, kSheetPageW, 18);
    cairo_fill(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 72);
    if (old)
        cairo_set_source_rgb(cr, 1, 1, 1);
    else
        cairo_set_source_rgb(cr, 0.60, 0.10, 0.10);
    // The letters stand on opposite sides, A from x = 30 and B from x = 110, so a partly finished
    // transition can show pieces of both.
    cairo_move_to(cr, old ? 30 : 110, 95);
    cairo_show_text(cr, old ? "A" : "B");
    cairo_destroy(cr);
    return page;
}

struct SheetRow
{
    int id;
    // A single bit of the transition's option mask, or 0 if the mask is empty.
    int option;
    std::string label;
};

// Collects built-in and extension rows separately so that only the former are sorted, then joins
// them. The random entry and ids without info are skipped, so there can be fewer rows than
// catalogue entries.
std::vector<SheetRow> SheetRows(bool named)
{
    Stsa::CTransitionCatalog* catalog = Stsa::CTransitionCatalog::Instance();
    std::vector<SheetRow> builtIn, extended;
    for (int i = 0; i < catalog->Count(); ++i) {
        const int id = catalog->IdAt(i);
        Stsa::TransitionInfo info;
        if (id == catalog->GetRandomId() || !Stsa::GetTransitionInfo(id, &info, catalog)) continue;
        // Keeps the lowest set bit: a mask of 12 (binary 1100) gives 4, and a mask of 0 stays 0.
        // With id 5, a mask of 12 makes the label "5/4".
        const int option = info.optionMask & -info.optionMask;
        std::string label = std::to_string(id);
        if (option) label += "/" + std::to_string(option);
        // Extension names are looked up even when the string table did not load; built-in rows
        // then show numbers only.
        if (named || info.kind == Stsa::TransitionInfo::kExtension)
            label += " " + QelUtf16ToUtf8(Stsa::GetTransitionName(id, catalog));
        (info.kind == Stsa::TransitionInfo::kExtension ? extended : builtIn).push_back({id, option, label});
    }
    std::sort(builtIn.begin(), builtIn.end(),
              [](const SheetRow& a, const SheetRow& b) { return a.id < b.id; });
    // The extended rows keep the order in which the catalogue lists them.
    builtIn.insert(builtIn.end(), extended.begin(), extended.end());
    return builtIn;
}

} // namespace

int main(int argc, char** argv)
{
    // A missing argument is an error, with usage on stderr and exit code 2; a help request prints
    // to stdout and exits with 0.
    if (QelTool::AsksForHelp(argc, argv) || argc < 2) {
        std::fprintf(argc < 2 ? stderr : stdout, "usage: %s OUTPUT.png\n", argv[0]);
        return argc < 2 ? 2 : 0;
    }
    const std::string output = QelTool::FromCurrentFolder(argv[1]);
    // A failed load is not fatal and only shortens the labels.
    const bool named = QelLoadProgramStringTable() != 0;
    const std::vector<SheetRow> rows = SheetRows(named);
    const int columns = int(sizeof(kSheetProgress) / sizeof(kSheetProgress[0]));
    const int cellW = kSheetPageW + kSheetGap, cellH = kSheetPageH + kSheetGap;
    // Five columns give a width of 190 + 5 * 200 = 1190. Ten rows give a height of 10 * 116 + 8 =
    // 1168, the extra gap being the top margin.
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetLabelW + columns * cellW,
                                                        int(rows.size()) * cellH + kSheetGap);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_surface_t* oldPage = SheetPage(true);
    cairo_surface_t* newPage = SheetPage(false);
    // One frame surface serves every cell, so each result must be painted onto the sheet before
    // the next is drawn.
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSheetPageW, kSheetPageH);
    Stsa::CAnimationRandom random(1);
    for (size_t r = 0; r < rows.size(); ++r) {
        const double top = kSheetGap + double(r) * cellH;
        // Must be set again for each row, because the cells of the previous row leave the frame
        // surface as the source.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 12);
        cairo_move_to(cr, 6, top + kSheetPageH / 2.0);
        cairo_show_text(cr, rows[r].label.c_str());
        for (int c = 0; c < columns; ++c) {
            Stsa::CNextTransitionInfo settings;
            settings.transitionId = rows[r].id;
            settings.option = rows[r].option;
            Stsa::DrawSlideTransitionFrame(settings, oldPage, newPage, frame, kSheetProgress[c], random);
            // The last column starts at 190 + 4 * 200 = 990 and ends at 1182, leaving one gap at
            // the right edge. Outside the frame the source is transparent, so an unclipped paint
            // leaves the other cells alone.
            cairo_set_source_surface(cr, frame, kSheetLabelW + c * cellW, top);
            cairo_paint(cr);
        }
    }
    cairo_surface_destroy(frame);
    cairo_surface_destroy(oldPage);
    cairo_surface_destroy(newPage);
    cairo_destroy(cr);
    // Cairo errors stick to a surface, so a sheet that could not be created is also reported here
    // as a failed write. The result is kept so that cleanup runs on both outcomes.
    const bool written = cairo_surface_write_to_png(sheet, output.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    // Cairo requires every object using its caches to be gone before this call, so it follows the
    // last destroy.
    cairo_debug_reset_static_data();
    if (!written) {
        std::fprintf(stderr, "%s: could not write %s\n", argv[0], output.c_str());
        return 1;
    }
    return 0;
}

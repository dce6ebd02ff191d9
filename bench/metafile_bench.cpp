// Metafile playback: an enhanced metafile of 500 records (the mix a chart or
// a clip-art picture carries: objects, polygons, curves, paths, text,
// hatches, clip changes and small bitmaps) decoded and drawn onto a
// 1920 x 1080 bitmap, and its EMF+ twin drawn antialiased. Reports the
// process's peak resident size (run one benchmark per process for a peak
// that belongs to it alone). Each playback also runs beside its floor: the
// same shapes, text and pictures drawn with cairo directly (no records to
// read), alternately with ours (CPU times, benchratio.h). RepeatedWidens
// draws a small file that widens one path 300 times.
#include "bench/benchratio.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "tests/platform/gdiplus/metafile_builder.h"
#include "tests/support/boundeddecks.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <memory>
#include <sys/resource.h>

using namespace Qel::Gdiplus;
using namespace Qel::Gdiplus::Test;

namespace {

// Shapes are placed modulo kWidth - 200 and kHeight - 150, so the sizes must stay above 200 and
// 150. kRecords counts state and object records too, not just drawings.
constexpr int kWidth = 1920, kHeight = 1080, kRecords = 500;

double PeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

Bytes textRecord(int x, int y, std::u16string_view s)
{
    Bytes b;
    // The string offset of 76 counts from the start of the record: 8 bytes of type and size in
    // front of this body, 28 of bounds, mode and scales, and 40 of text fields. A field added
    // before the string would move it. The padding is there because record sizes are multiples of
    // four.
    b.words({0, 0, -1, -1}).u32(1).f32(0).f32(0);
    b.i32(x).i32(y).u32(uint32_t(s.size())).u32(76).u32(0).words({0, 0, -1, -1}).u32(0).utf16(s).pad4();
    return b;
}

// 500 drawing and state records, cycling through the common kinds.
std::vector<uint8_t> GdiMetafile()
{
    Emf e(kWidth, kHeight);
    Bytes font;
    // A negative height asks for a character height of 24 rather than a cell height, in line with
    // the floor's cairo font size of 24. The face name fills a fixed field of 32 units.
    font.i32(-24).i32(0).i32(0).i32(0).i32(400).u32(0).u32(0).utf16(u"Liberation Sans", 32);
    e.rec(82, Bytes().u32(1).append(font)).rec(37, {1});
    Bytes dib = Dib32(8, 8, {});
    // The first 40 bytes are the bitmap's header and stay as built; those after them get a
    // pattern, byte 40 for instance 40 * 37 = 1480, which modulo 256 is 200.
    for (size_t i = 40; i < dib.size(); ++i)
        dib.b[i] = uint8_t(i * 37);
    int records = 2;
    // Counts records, not steps: ten steps add 29. From the font's 2 records, 17 rounds of ten
    // steps reach 495, step 170 adds 4 and step 171 adds 1, so the loop ends at exactly 500. A
    // case that gains or loses a record must change its count here and in FloorGdi.
    for (int i = 0; records < kRecords; ++i) {
        const int x = (i * 97) % (kWidth - 200), y = (i * 61) % (kHeight - 150);
        const int32_t colour = int32_t((i * 0x3A5F17) & 0xFFFFFF);
        switch (i % 10) {
        case 0: // a solid brush and a pen of their own
            // Brushes take object slots from 2 and pens from 30; slot 1 is the font. No other step
            // selects a pen, so this one draws the outlines until the same step of the next round.
            e.rec(39, {2 + i % 20, 0, colour, 0}).rec(37, {2 + i % 20});
            e.rec(38, {30 + i % 20, 0, 1 + i % 4, 0, colour ^ 0xFFFFFF}).rec(37, {30 + i % 20});
            records += 4;
            break;
        case 1: { // a polygon of 24 points
            Bytes p;
            p.words({0, 0, 0, 0}).u32(24);
            // 0.2618 is a 24th of a full turn in radians, so the points go once round an ellipse
            // with radii 70 and 60 about (x + 80, y + 70). The count written before them must
            // match the loop.
            for (int k = 0; k < 24; ++k)
                p.i16(int(x + 80 + 70 * std::cos(k * 0.2618))).i16(int(y + 70 + 60 * std::sin(k * 0.2618)));
            e.rec(86, p);
            ++records;
            break;
        }
        case 2: // rectangles and ellipses
            e.rec(43, {x, y, x + 150, y + 90}).rec(42, {x + 20, y + 10, x + 130, y + 80});
            records += 2;
            break;
        case 3: { // a polyline of Béziers
            Bytes p;
            p.words({0, 0, 0, 0}).u32(13);
            // One start point and three more for each of four curves make 13; another number of
            // curves needs 3n + 1 points.
            for (int k = 0; k < 13; ++k)
                p.i16(x + k * 15).i16(y + ((k % 3) == 1 ? 0 : 100));
            e.rec(85, p);
            ++records;
            break;
        }
        case 4: // text
            e.rec(24, {colour}).rec(18, {1}).rec(84, textRecord(x, y, u"Quarterly figures 2024"));
            records += 3;
            break;
        case 5: // a hatched fill
            e.rec(39, {60 + i % 6, 2, colour, i % 6}).rec(37, {60 + i % 6}).rec(43, {x, y, x + 120, y + 60});
            records += 3;
            break;
        case 6: // a path, filled and stroked
            // The path is begun, drawn, closed, ended and then painted, in this order, since it
            // can be painted only once it has ended. The curve goes on from the current point, so
            // its record has three points, not four.
            e.rec(59).rec(27, {x, y + 100}).rec(54, {x + 60, y});
            e.rec(88, Bytes()
                          .words({0, 0, 0, 0})
                          .u32(3)
                          .i16(x + 120)
                          .i16(y)
                          .i16(x + 140)
                          .i16(y + 100)
                          .i16(x + 60)
                          .i16(y + 120));
            e.rec(61).rec(60).rec(63, {0, 0, 0, 0});
            records += 7;
            break;
        case 7: // clipped drawing
            // Without the save and restore the clip would stay and cut the later shapes. The
            // circle has a radius of 100 about the centre of the clip square, whose corners are
            // some 71 away, so it covers the whole square.
            e.rec(33)
                .rec(30, {x, y, x + 100, y + 100})
                .rec(42, {x - 50, y - 50, x + 150, y + 150})
                .rec(34, {-1});
            records += 4;
            break;
        case 8: { // a small bitmap, enlarged
            Bytes s;
            // Offsets count from the record's start: 8 bytes of type and size and 72 of fields put
            // the bitmap's header at 80, and its 40 bytes put the pixels at 120. The 8 x 8 source
            // is stretched to 64 x 64.
            s.words({0, 0, 0, 0})
                .words({x, y, 0, 0, 8, 8})
                .u32(80)
                .u32(40)
                .u32(120)
                .u32(uint32_t(dib.size() - 40));
            s.u32(0).u32(0xCC0020).words({64, 64}).append(dib);
            e.rec(81, s);
            ++records;
            break;
        }
        default: // lines
            e.rec(27, {x, y}).rec(54, {x + 200, y + 40}).rec(54, {x + 100, y + 140});
            records += 3;
            break;
        }
    }
    return e.bytes();
}

// The same kinds of drawing as EMF+ records.
std::vector<uint8_t> PlusMetafile()
{
    EmfPlus p;
    p.header(false);
    // Comes before the shapes, since the setting applies to the records after it. This record, the
    // header and the end record are the three that the loop leaves out of its count.
    p.rec(0x401E, (4 << 1) | 1);
    for (int i = 0; i < kRecords - 3; ++i) {
        const float x = float((i * 97) % (kWidth - 200)), y = float((i * 61) % (kHeight - 150));
        // The top byte is the alpha: 0xC0 of 255, about 75 %, the same share that FloorPlus passes
        // to cairo.
        const uint32_t colour = 0xC0000000u | ((uint32_t(i) * 0x3A5F17u) & 0xFFFFFF);
        switch (i % 3) {
        case 0:
            p.rec(0x400E, 0x8000, Bytes().u32(colour).floats({x, y, 150, 90}));
            break;
        case 1: {
            Bytes d;
            d.u32(colour).u32(24);
            for (int k = 0; k < 24; ++k)
                d.f32(x + 80 + 70 * std::cos(k * 0.2618f)).f32(y + 70 + 60 * std::sin(k * 0.2618f));
            p.rec(0x400C, 0x8000, d);
            break;
        }
        default:
            p.rec(0x400A, 0x8000, Bytes().u32(colour).u32(1).floats({x, y, 120, 60}));
            break;
        }
    }
    p.endOfFile();
    return Emf(kWidth, kHeight).plus(p).bytes();
}

void Draw(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    // Declared before the graphics that draws on it, so it is destroyed after it. Both outlive the
    // loop, so a picture is drawn over the one before.
    Bitmap target(kWidth, kHeight);
    std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
    for (auto _ : state) {
        std::unique_ptr<Image> picture(Image::FromMemory(bytes.data(), bytes.size()));
        if (!picture || g->DrawImage(picture.get(), RectF{0, 0, float(kWidth), float(kHeight)}) != Status::Ok)
            state.SkipWithError("drawing failed");
        // Inside the loop, so that any drawing still waiting counts in this iteration.
        g->Flush();
    }
    state.counters["bytes"] = double(bytes.size());
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_DrawEmf500Records1920x1080(benchmark::State& state)
{
    Draw(state, GdiMetafile());
}

void BM_DrawEmfPlus500Records1920x1080(benchmark::State& state)
{
    Draw(state, PlusMetafile());
}

// A file of 2.5 KB that widens one path 300 times, each time the outline of
// the last.
void BM_DrawRepeatedWidens1920x1080(benchmark::State& state)
{
    Draw(state, OOXMLTest::EmfWithRepeatedWidens(300));
}

// ---- the floors: the drawing of the metafiles with cairo directly ----

void SetColour(cairo_t* cr, uint32_t rgb, double alpha = 1)
{
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          alpha);
}

// The GDI metafile's shapes: fills and outlines without antialiasing, text in
// the same face and size, a hatch as a repeated tile, the bitmap enlarged.
void FloorGdi(cairo_t* cr, cairo_surface_t* tile, cairo_surface_t* bitmap)
{
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 24);
    uint32_t fill = 0xFFFFFF, line = 0;
    double width = 1;
    int records = 2;
    // Adds the same counts as GdiMetafile, so both stop after step 171 with the same positions and
    // colours.
    for (int i = 0; records < kRecords; ++i) {
        const int x = (i * 97) % (kWidth - 200), y = (i * 61) % (kHeight - 150);
        const uint32_t colour = uint32_t((i * 0x3A5F17) & 0xFFFFFF);
        // The fill keeps the path so that the outline can use it, and the stroke then clears it.
        // The next shape relies on that: the polygon's first cairo_line_to acts as a move only
        // when there is no current point.
        auto paint = [&] {
            SetColour(cr, fill);
            cairo_fill_preserve(cr);
            SetColour(cr, line);
            cairo_set_line_width(cr, width);
            cairo_stroke(cr);
        };
        switch (i % 10) {
        case 0:
            // These hold until the same step of the next round; at i = 10 the width is 1 + 10 % 4
            // = 3.
            fill = colour;
            line = colour ^ 0xFFFFFF;
            width = 1 + i % 4;
            records += 4;
            break;
        case 1:
            for (int k = 0; k < 24; ++k)
                cairo_line_to(cr, int(x + 80 + 70 * std::cos(k * 0.2618)),
                              int(y + 70 + 60 * std::sin(k * 0.2618)));
            cairo_close_path(cr);
            paint();
            ++records;
            break;
        case 2:
            cairo_rectangle(cr, x, y, 150, 90);
            paint();
            cairo_save(cr);
            // A unit circle is scaled to radii of 55 and 35. The scale is undone before paint(),
            // because cairo applies the matrix in force at the stroke to the line width and would
            // stretch the outline too.
            cairo_translate(cr, x + 75, y + 45);
            cairo_scale(cr, 55, 35);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            paint();
            records += 2;
            break;
        case 3:
            cairo_move_to(cr, x, y + 100);
            for (int k = 1; k + 2 < 13; k += 3)
                cairo_curve_to(cr, x + k * 15, y + ((k % 3) == 1 ? 0 : 100), x + (k + 1) * 15,
                               y + ((k + 1) % 3 == 1 ? 0 : 100), x + (k + 2) * 15,
                               y + ((k + 2) % 3 == 1 ? 0 : 100));
            // The width is not set here: it is the one paint() left in steps 1 and 2 of the same
            // round.
            SetColour(cr, line);
            cairo_stroke(cr);
            ++records;
            break;
        case 4:
            SetColour(cr, colour);
            // cairo puts the baseline at this point, while metafile text hangs from its top by
            // default, hence the 24 further down.
            cairo_move_to(cr, x, y + 24);
            cairo_show_text(cr, "Quarterly figures 2024");
            records += 3;
            break;
        case 5: {
            cairo_pattern_t* hatch = cairo_pattern_create_for_surface(tile);
            cairo_pattern_set_extend(hatch, CAIRO_EXTEND_REPEAT);
            cairo_rectangle(cr, x, y, 120, 60);
            cairo_set_source(cr, hatch);
            cairo_fill(cr);
            cairo_pattern_destroy(hatch);
            records += 3;
            break;
        }
        case 6:
            cairo_move_to(cr, x, y + 100);
            cairo_line_to(cr, x + 60, y);
            cairo_curve_to(cr, x + 120, y, x + 140, y + 100, x + 60, y + 120);
            cairo_close_path(cr);
            paint();
            records += 7;
            break;
        case 7:
            cairo_save(cr);
            cairo_rectangle(cr, x, y, 100, 100);
            cairo_clip(cr);
            // The inner save undoes the scale before the outline is drawn; the outer one lifts the
            // clip, which further clipping could only shrink.
            cairo_save(cr);
            cairo_translate(cr, x + 50, y + 50);
            cairo_scale(cr, 100, 100);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            paint();
            cairo_restore(cr);
            records += 4;
            break;
        case 8:
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, 8, 8);
            cairo_set_source_surface(cr, bitmap, 0, 0);
            // The filter belongs to the source pattern just set, so it has to be set again after
            // each change of source.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_rectangle(cr, 0, 0, 8, 8);
            cairo_fill(cr);
            cairo_restore(cr);
            ++records;
            break;
        default:
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + 200, y + 40);
            cairo_line_to(cr, x + 100, y + 140);
            SetColour(cr, line);
            cairo_set_line_width(cr, width);
            cairo_stroke(cr);
            records += 3;
            break;
        }
    }
}

// The EMF+ metafile's antialiased fills.
void FloorPlus(cairo_t* cr)
{
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (int i = 0; i < kRecords - 3; ++i) {
        const double x = double((i * 97) % (kWidth - 200)), y = double((i * 61) % (kHeight - 150));
        SetColour(cr, (uint32_t(i) * 0x3A5F17u) & 0xFFFFFF, 0xC0 / 255.0);
        switch (i % 3) {
        case 0:
            cairo_rectangle(cr, x, y, 150, 90);
            break;
        case 1:
            for (int k = 0; k < 24; ++k)
                cairo_line_to(cr, x + 80 + 70 * std::cos(k * 0.2618f), y + 70 + 60 * std::sin(k * 0.2618f));
            cairo_close_path(cr);
            break;
        default:
            cairo_save(cr);
            cairo_translate(cr, x + 60, y + 30);
            cairo_scale(cr, 60, 30);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            break;
        }
        // Filling clears the path. Without that the shapes would pile up in one path and be filled
        // again at each step.
        cairo_fill(cr);
    }
}

void BesideFloor(benchmark::State& state, const std::vector<uint8_t>& bytes, bool plus)
{
    Bitmap target(kWidth, kHeight);
    std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_t* bitmap = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
    std::vector<double> ours, floor;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            double t = QelBench::CpuMs();
            // Decoding is timed together with drawing. The picture is freed at the end of the
            // round, after both samples are taken, so its release is in neither.
            std::unique_ptr<Image> picture(Image::FromMemory(bytes.data(), bytes.size()));
            if (!picture ||
                g->DrawImage(picture.get(), RectF{0, 0, float(kWidth), float(kHeight)}) != Status::Ok)
                state.SkipWithError("drawing failed");
            g->Flush();
            ours.push_back(QelBench::CpuMs() - t);
            t = QelBench::CpuMs();
            // A new context starts with cairo's default source, line width and clip, so nothing
            // carries over from the last round but the pixels on the surface.
            cairo_t* cr = cairo_create(surface);
            if (plus)
                FloorPlus(cr);
            else
                FloorGdi(cr, tile, bitmap);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            floor.push_back(QelBench::CpuMs() - t);
        }
    }
    cairo_surface_destroy(bitmap);
    cairo_surface_destroy(tile);
    cairo_surface_destroy(surface);
    QelBench::RatioCounters(state, ours, floor);
}

void BM_EmfVsFloor(benchmark::State& state)
{
    // The flag has to fit the bytes: false runs FloorGdi beside them, true FloorPlus.
    BesideFloor(state, GdiMetafile(), false);
}

void BM_EmfPlusVsFloor(benchmark::State& state)
{
    BesideFloor(state, PlusMetafile(), true);
}

} // namespace

BENCHMARK(BM_EmfVsFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EmfPlusVsFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DrawEmf500Records1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawEmfPlus500Records1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawRepeatedWidens1920x1080)->Unit(benchmark::kMillisecond)->Iterations(1);

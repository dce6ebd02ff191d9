// A text body laid out and drawn beside its floor: 200 paragraphs of Latin,
// Korean and Japanese runs in one text box 1,880 pixels wide, drawn through
// the shape pipeline onto a 1920 x 3072 bitmap, the layout dropped first
// each time. The floor does the same work with HarfBuzz and cairo directly:
// each run shaped in the face our text engine draws it with, the lines
// broken at the same width (at spaces, and anywhere in CJK text), each run
// drawn with one cairo_show_glyphs. Ours and the floor run alternately (CPU
// times, benchratio.h). The peak memory of each is that of a process of its
// own doing the work once (its growth from before the text is made, and its
// whole peak).
#include "bench/benchratio.h"
#include "bench/textbench.h"
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/form/formsloader.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/renderimpl.h"
#include "shape/style/brush.h"
#include "shape/style/pen.h"
#include "shape/style/shapesurface.h"
#include "text/edit/textengineservices.h"
#include "text/edit/textengineshutdown.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/layout/linebreakrule.h"
#include "text/model/textobject.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Builds the same 200 paragraphs twice, once as a shape holding a text object and once as glyph
// runs shaped, wrapped and drawn directly, and times the two in turn. The face names the engine
// reports are handed to the floor, so ours has to be built first. Both sides read their runs,
// sizes and box measures from the shared constants and helpers at the top. After the timing the
// benchmark starts this program again once per side with a mode argument; that child paints once
// and prints two resident sizes, which the parent reads through a pipe and turns into memory
// counters.
extern char** environ;

namespace TextBodyBench {

using namespace Qel::Shape;

// Works out at 9525 shape units per pixel, from 914400 units and 96 pixels to the inch.
constexpr float kUnitsPerPixel = 914400.0f / 96.0f;
constexpr int kParagraphs = 200;
constexpr int kSurfaceWidth = 1920, kSurfaceHeight = 3072;
// With the left edge at 20 this puts the right edge at 1900, a 20 pixel margin on both sides of
// the surface. The floor wraps at the same 20 + kBoxWidth.
constexpr float kBoxWidth = 1880;

struct BodyRun
{
    const char16_t* text;
    const WCHAR* language;
    const char16_t* face;
};

// The position in this array is the run kind: it indexes the floor's faces and the family names,
// and KindOf recovers it from an element's address. Adding a run also means changing the literal
// 3s that size and loop over those arrays.
constexpr BodyRun kBodyRuns[] = {
    {u"The quick brown fox jumps over the lazy dog while the band plays on. ", u"en-US", u"Calibri"},
    {u"다람쥐 헌 쳇바퀴에 타고파, 키스의 고유조건은 입술끼리 만나야 하고. ", u"ko-KR", u"Malgun Gothic"},
    {u"いろはにほへと ちりぬるを、色は匂へど散りぬるを。", u"ja-JP", u"MS Gothic"},
};

// The run of a paragraph: two runs each, in turn.
const BodyRun& RunOf(int paragraph, int index)
{
    // Paragraph 0 gets kinds 0 and 1, paragraph 1 kinds 1 and 2, paragraph 2 kinds 2 and 0, then
    // the pattern repeats. A paragraph therefore never has the same kind twice.
    return kBodyRuns[size_t(paragraph + index) % 3];
}

float SizeOf(int paragraph)
{
    // Alternates 9 and 10 points. The floor converts to pixels itself, giving 12 and about 13.33.
    return float(9 + paragraph % 2);
}

// ---- ours ----

struct OurBody
{
    // Passed to the text object by address, so it is declared ahead of the shape that owns that
    // object and outlives it.
    LineBreakRuleRecord rules;
    std::unique_ptr<Qel::Shape::Shape> shape;
    // Not owned: it points at the object the shape holds, and is good only while the shape lives.
    CZorTextObject* text = nullptr;

    OurBody()
    {
        // The engine and the text services are brought up before the shape and its text are made;
        // the destructor takes them down in the opposite order.
        ShapeEngine::Instance()->Initialize(Qel::Memory::SharePtr<FormsLoader>(), 914400.0f, CQelStringW(),
                                            nullptr);
        RegisterTextEngineServices();
        // Left 20 and top 8 are also where the floor starts. The height is 3072 - 16 = 3056
        // pixels, leaving 8 free above and below.
        shape = Shape::CreateInFrame(OptRectF{1, 20 * kUnitsPerPixel, 8 * kUnitsPerPixel,
                                              kBoxWidth * kUnitsPerPixel,
                                              float(kSurfaceHeight - 16) * kUnitsPerPixel},
                                     0);
        // A text box: no fill and no line, as the floor draws none.
        shape->SetFill(Qel::Memory::UniquePtr<Brush>::Adopt(EmptyBrush::Create()));
        shape->SetLine(Qel::Memory::UniquePtr<Pen>());
        FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
        auto made = CZorTextObject::Create(&table, shape.get(), &rules, 0, FaceTableKey());
        CZorTextString& string = *made->GetString();
        CZorTextDocument& document = *made->GetDocument();
        for (int p = 0; p < kParagraphs; ++p) {
            // Length() - 1 is the place just before the final mark, so the last paragraph is split
            // at its end and paragraph p becomes the new last one, ready for the inserts below.
            if (p > 0) document.SplitParagraph(p - 1, string.Length() - 1, nullptr, false);
            for (int r = 0; r < 2; ++r) {
                const BodyRun& run = RunOf(p, r);
                const std::u16string units(run.text);
                CZorTextFont font;
                font.SetSize(SizeOf(p));
                font.SetLanguage(run.language);
                font.SetFaceIndex(WORD(InternFaceName(CQelStringW(run.face), table, FaceTableKey())));
                string.InsertText(string.Length() - 1, units.data(), int(units.size()), font,
                                  CZorTextBrush(Color::FromRgb(20, 20, 20 + 60 * r)), 0);
                // The document keeps paragraph lengths apart from the string, so each insert has
                // to be matched here by the same number of UTF-16 units.
                document.AdjustLength(p, int(units.size()));
            }
        }
        // Taken before the move below, which leaves made empty.
        text = made.get();
        shape->SetContents(std::move(made));
    }
    ~OurBody()
    {
        // The shape, and the text object in it, goes while the text services and the engine are
        // still up.
        shape.reset();
        UnregisterTextEngineServices();
        ShutDownTextEngine();
        ShapeEngine::Instance()->Uninitialize();
    }
    // The layout dropped, then laid out and drawn.
    void Paint()
    {
        // Without these three calls a second Paint would draw the layout kept from the first, and
        // the timing would leave out the layout work.
        text->ClearParagraphSites();
        text->ClearCaches(0);
        text->SetLayoutDirty(1);
        auto surface = std::make_unique<Surface>(Render::SizeI{kSurfaceWidth, kSurfaceHeight}, PointF{0, 0},
                                                 nullptr, nullptr);
        shape->Draw(*surface, Qel::Type::Flag(0, 0));
        const std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
        benchmark::DoNotOptimize(image.get());
        // This sits inside the timed Paint, as the floor's own PNG writing does, so times taken
        // with the variable set include encoding the file.
        if (const char* folder = std::getenv("QEL_TEXT_BODY_PNG"); folder && image && image->GetImpl())
            image->GetImpl()->SaveToFile(
                CQelStringW(QelUtf8ToUtf16(std::string(folder) + "/ours.png").c_str()), kImagePng, 0);
    }
    // The family our text engine draws a character of the run with.
    std::string FamilyOf(int paragraph, int index)
    {
        const BodyRun& run = RunOf(paragraph, index);
        CZorTextFont font;
        font.SetLanguage(run.language);
        FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
        font.SetFaceIndex(WORD(InternFaceName(CQelStringW(run.face), table, FaceTableKey())));
        CQelStringW name;
        // The first character stands for the whole run: the engine is asked which face it would
        // use for that one, given the run's language and requested face.
        RunFaceNameForChar(name, font, table, run.text[0], FaceTableKey());
        std::string out;
        for (int i = 0; i < name.GetLength(); ++i)
            out += char(name[i] < 0x80 ? name[i] : '?');
        return out;
    }
};

// ---- the floor ----

struct FloorFace
{
    // Null when no font file could be opened; hb and cairo then stay null too.
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    cairo_font_face_t* cairo = nullptr;
};

struct FloorBody
{
    FT_Library library = nullptr;
    FloorFace faces[3];
    std::vector<std::vector<uint32_t>> codes[3]; // per run kind: the text as code points

    // The faces are those our engine names for the runs, found by fontconfig.
    explicit FloorBody(const std::string (&families)[3])
    {
        FT_Init_FreeType(&library);
        for (int k = 0; k < 3; ++k) {
            FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(families[k].c_str()));
            // The substitutions fill in the pattern before matching. FcFontMatch returns the
            // nearest font it has, which may belong to another family than the one asked for.
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result;
            FcPattern* match = FcFontMatch(nullptr, pattern, &result);
            FcChar8* file = nullptr;
            int index = 0;
            if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                // Picks the face within a collection file; it stays 0 if the pattern has no index.
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                // The file name belongs to the match pattern, so the face is opened before that
                // pattern is destroyed.
                FT_New_Face(library, reinterpret_cast<const char*>(file), index, &faces[k].ft);
            }
            if (match) FcPatternDestroy(match);
            FcPatternDestroy(pattern);
            if (!faces[k].ft) continue;
            // HarfBuzz's own tables read the font, as the drawing layer's do.
            faces[k].hb = hb_ft_font_create_referenced(faces[k].ft);
            hb_ot_font_set_funcs(faces[k].hb);
            // Positions come out as font units times 64, which Paint undoes. With 2048 units to
            // the em, an advance of 1024 units arrives as 65536, and at 12 pixels becomes 65536 *
            // 12 / 2048 / 64 = 6 pixels.
            const int scale = int(faces[k].ft->units_per_EM) * 64;
            hb_font_set_scale(faces[k].hb, scale, scale);
            faces[k].cairo = cairo_ft_font_face_create_for_ft_face(faces[k].ft, 0);
        }
    }
    ~FloorBody()
    {
        // The cairo and HarfBuzz objects refer to the FreeType face, so they go first, and the
        // library that owns the faces goes last.
        for (FloorFace& f : faces) {
            if (f.cairo) cairo_font_face_destroy(f.cairo);
            if (f.hb) hb_font_destroy(f.hb);
            if (f.ft) FT_Done_Face(f.ft);
        }
        if (library) FT_Done_FreeType(library);
    }
    // A copy would release the same handles a second time.
    FloorBody(const FloorBody&) = delete;
    FloorBody& operator=(const FloorBody&) = delete;

    // Works by address, so the argument must be a reference into kBodyRuns, as RunOf returns; a
    // copied BodyRun would give a meaningless number.
    static int KindOf(const BodyRun& run) { return int(&run - kBodyRuns); }

    // Shapes, breaks and draws the body.
    void Paint()
    {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSurfaceWidth, kSurfaceHeight);
        cairo_t* cr = cairo_create(surface);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        hb_buffer_t* buffer = hb_buffer_create();
        double y = 8;
        // The glyphs of one run that fall on one line. They share face, size and colour, so a
        // single cairo_show_glyphs draws them.
        struct Placed
        {
            int kind;
            double em;
            std::vector<cairo_glyph_t> glyphs;
            double colourBlue;
        };
        for (int p = 0; p < kParagraphs; ++p) {
            const double em = SizeOf(p) * 96.0 / 72.0;
            double x = 20, lineHeight = em * 1.2;
            std::vector<Placed> line;
            // Ends the line: moves y down to the new baseline, gives it to the waiting glyphs,
            // draws them and returns x to the left edge. For a 9 point paragraph the height is 12
            // * 1.2 = 14.4, so the first baseline is 8 + 14.4 = 22.4.
            auto flush = [&] {
                y += lineHeight;
                for (Placed& run : line) {
                    for (cairo_glyph_t& g : run.glyphs)
                        g.y = y;
                    const FloorFace& face = faces[run.kind];
                    cairo_set_font_face(cr, face.cairo);
                    cairo_set_font_size(cr, run.em);
                    cairo_set_source_rgb(cr, 20 / 255.0, 20 / 255.0, run.colourBlue);
                    cairo_show_glyphs(cr, run.glyphs.data(), int(run.glyphs.size()));
                }
                line.clear();
                x = 20;
            };
            for (int r = 0; r < 2; ++r) {
                const BodyRun& run = RunOf(p, r);
                const int kind = KindOf(run);
                const FloorFace& face = faces[kind];
                // No face was found for this kind, so the run is left out and takes no width.
                if (!face.hb) continue;
                const std::u16string units(run.text);
                // One buffer serves all the runs; the reset also clears the script and direction
                // guessed for the run before.
                hb_buffer_reset(buffer);
                hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(units.data()),
                                    int(units.size()), 0, int(units.size()));
                hb_buffer_guess_segment_properties(buffer);
                hb_shape(face.hb, buffer, nullptr, 0);
                unsigned count = 0;
                const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
                const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
                const double scale = em / double(face.ft->units_per_EM) / 64.0;
                Placed placed{kind, em, {}, (20 + 60 * r) / 255.0};
                for (unsigned i = 0; i < count; ++i) {
                    const double advance = pos[i].x_advance * scale;
                    // The text was added as UTF-16 from offset 0, so a cluster value is an index
                    // into units.
                    const char16_t unit = units[info[i].cluster];
                    // Units from 0x2E80 up take in kana, ideographs and Hangul syllables, so
                    // Korean too may break between any two syllables.
                    const bool breakable = unit == u' ' || unit >= 0x2E80;
                    // The breakable glyph that would pass 1900 opens the next line: at x = 1895 an
                    // advance of 12 reaches 1907 and breaks. Letters do not break, so a Latin word
                    // runs on until the next space.
                    if (breakable && x + advance > 20 + kBoxWidth && !placed.glyphs.empty()) {
                        // What has been placed so far must join the line before flush, or it would
                        // not be drawn. Flush also resets x, which the glyph below then uses.
                        line.push_back(std::move(placed));
                        placed = Placed{kind, em, {}, (20 + 60 * r) / 255.0};
                        flush();
                    }
                    placed.glyphs.push_back(cairo_glyph_t{info[i].codepoint, x + pos[i].x_offset * scale, 0});
                    x += advance;
                }
                // The rest of the run waits in the line unflushed, so the next run carries on from
                // the same x.
                if (!placed.glyphs.empty()) line.push_back(std::move(placed));
            }
            flush();
        }
        hb_buffer_destroy(buffer);
        cairo_destroy(cr);
        // Cairo asks for a flush before the pixels are read directly.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        if (const char* folder = std::getenv("QEL_TEXT_BODY_PNG");
            folder && std::getenv("QEL_TEXT_BODY_FACES"))
            for (const FloorFace& f : faces)
                std::fprintf(stderr, "floor face: %s\n", f.ft ? f.ft->family_name : "(none)");
        if (const char* folder = std::getenv("QEL_TEXT_BODY_PNG"))
            cairo_surface_write_to_png(surface, (std::string(folder) + "/floor.png").c_str());
        cairo_surface_destroy(surface);
    }
};

void Families(OurBody& ours, std::string (&out)[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = ours.FamilyOf(k, 0); // paragraph k's first run is run kind k
}

// A figure of /proc/self/status in KiB (VmRSS: now, VmHWM: the peak).
long ResidentKb(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long value = 0;
    // The field name carries its colon, so the number starts right after the prefix; atol skips
    // the blanks and stops at the unit. The result is 0 if the file or the field is missing.
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0) value = std::atol(line + length);
    std::fclose(status);
    return value;
}

std::string Self()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink writes no terminator, so the string is made from the returned length; it is empty
    // on failure.
    return length > 0 ? std::string(self, size_t(length)) : std::string();
}

// Runs this program doing one side once; its peak and its growth (KiB).
bool PeakOf(const std::vector<std::string>& arguments, long& peak, long& growth)
{
    std::vector<std::string> args{Self(), "--text-body-peak"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of args, so they are collected once args has stopped
    // growing.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipes[2];
    if (pipe(pipes) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipes[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or the read below would never see the end of
    // the pipe if the child died without writing.
    close(pipes[1]);
    if (spawned != 0) {
        close(pipes[0]);
        return false;
    }
    char buffer[128] = {};
    const ssize_t n = read(pipes[0], buffer, sizeof buffer - 1);
    close(pipes[0]);
    int status = 0;
    rusage usage{};
    // The wait comes before n is judged, so the child is reaped even when it wrote nothing.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || n <= 0)
        return false;
    // The child writes its resident size before the work and its high-water
    // mark after it (a spawned process's maximum counts its parent's).
    long start = 0, high = 0;
    if (std::sscanf(buffer, "%ld %ld", &start, &high) != 2) return false;
    peak = high;
    growth = high - start;
    return true;
}

void BM_TextBodyBesideFloor(benchmark::State& state)
{
    OurBody ours;
    std::string families[3];
    Families(ours, families);
    FloorBody floor(families);
    // One untimed paint of each side, so first-use costs stay out of the samples.
    ours.Paint();
    floor.Paint();
    std::vector<double> oursMs, floorMs;
    for (auto _ : state) {
        // Five pairs in each of the two iterations give ten samples per side.
        for (int round = 0; round < 5; ++round) {
            double t = QelBench::CpuMs();
            ours.Paint();
            oursMs.push_back(QelBench::CpuMs() - t);
            t = QelBench::CpuMs();
            floor.Paint();
            floorMs.push_back(QelBench::CpuMs() - t);
        }
    }
    QelBench::RatioCounters(state, oursMs, floorMs);
    state.counters["ours_min_ms"] = *std::min_element(oursMs.begin(), oursMs.end());
    state.counters["floor_min_ms"] = *std::min_element(floorMs.begin(), floorMs.end());
    long oursPeak = 0, oursGrowth = 0, floorPeak = 0, floorGrowth = 0;
    // The floor's process finds the faces by the names of the files found
    // here (it has none of the program's font rules).
    std::string found[3];
    // A missing face still passes an argument, so the child gets the six it checks for.
    for (int k = 0; k < 3; ++k)
        found[k] = floor.faces[k].ft && floor.faces[k].ft->family_name ? floor.faces[k].ft->family_name : "";
    // The memory counters appear only if both children succeed; the floor's is not started when
    // ours fails.
    if (PeakOf({"ours"}, oursPeak, oursGrowth) &&
        PeakOf({"floor", found[0], found[1], found[2]}, floorPeak, floorGrowth)) {
        state.counters["peak_MiB"] = double(oursPeak) / 1024.0;
        state.counters["floor_peak_MiB"] = double(floorPeak) / 1024.0;
        state.counters["growth_MiB"] = double(oursGrowth) / 1024.0;
        state.counters["floor_growth_MiB"] = double(floorGrowth) / 1024.0;
        state.counters["growth_ratio"] = floorGrowth > 0 ? double(oursGrowth) / double(floorGrowth) : 0.0;
    }
}
BENCHMARK(BM_TextBodyBesideFloor)->Unit(benchmark::kMillisecond)->Iterations(2);

// One side laid out and drawn once in a process of its own: writes the
// resident size before the text was made.
int PaintOnce(int argc, char** argv)
{
    // The caller has checked that argc is at least 3.
    const std::string side = argv[2];
    // Read before either side is built, so engine start-up and font loading count towards the
    // growth.
    const long before = ResidentKb("VmRSS:");
    if (side == "ours" && argc == 3) {
        OurBody ours;
        ours.Paint();
    } else if (side == "floor" && argc == 6) {
        const std::string families[3] = {argv[3], argv[4], argv[5]};
        FloorBody floor(families);
        floor.Paint();
    } else {
        return 1;
    }
    // The body is already destroyed here, but the high-water mark still holds its peak. PeakOf
    // parses these two numbers in this order from standard output.
    std::printf("%ld %ld\n", before, ResidentKb("VmHWM:"));
    return 0;
}

} // namespace TextBodyBench

int RunTextBodyPeakMode(int argc, char** argv)
{
    return argc >= 3 ? TextBodyBench::PaintOnce(argc, argv) : 1;
}

#include "animation/core/animationrandom.h"
#include "animation/transitions/cliptransitions.h"
#include "animation/transitions/crafttransitions.h"
#include "animation/transitions/slidetransitionplayer.h"
#include "animation/transitions/transitioncatalog.h"
#include "animation/transitions/transitiontable.h"
#include "document/model/exttransitions.h"
#include "document/pages/slidetransition.h"
#include "platform/base/convert.h"
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace TransitionsTest {

using namespace Stsa;

constexpr int kPageW = 400, kPageH = 100;

// The page images: the old page red with white bands along its left and top
// edges, the new page blue with yellow bands along its right and bottom
// edges, so that a pixel tells which page and which part of it shows.
cairo_surface_t* MakePage(bool old)
{
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPageW, kPageH);
    cairo_t* cr = cairo_create(page);
    cairo_set_source_rgb(cr, old ? 1 : 0, 0, old ? 0 : 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, old ? 1 : 0);
    if (old) {
        cairo_rectangle(cr, 0, 0, 10, kPageH);
        cairo_rectangle(cr, 0, 0, kPageW, 10);
    } else {
        cairo_rectangle(cr, kPageW - 10, 0, 10, kPageH);
        cairo_rectangle(cr, 0, kPageH - 10, kPageW, 10);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    return page;
}

// 'o' old page, 'O' its bands, 'n' new page, 'N' its bands, 'k' black, 'm'
// anything else (a blend).
char Classify(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const uint32_t pixel =
        *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface) + x * 4);
    switch (pixel) {
    case 0xFFFF0000:
        return 'o';
    case 0xFFFFFFFF:
        return 'O';
    case 0xFF0000FF:
        return 'n';
    case 0xFFFFFF00:
        return 'N';
    case 0xFF000000:
        return 'k';
    default:
        return 'm';
    }
}

struct Pages
{
    Pages()
        : old(MakePage(true)), fresh(MakePage(false)),
          target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPageW, kPageH))
    {}
    ~Pages()
    {
        cairo_surface_destroy(old);
        cairo_surface_destroy(fresh);
        cairo_surface_destroy(target);
    }
    // The old page on the target, as a show shows it when the transition
    // begins.
    void ShowOldPage()
    {
        cairo_t* cr = cairo_create(target);
        cairo_set_source_surface(cr, old, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    cairo_surface_t* old;
    cairo_surface_t* fresh;
    cairo_surface_t* target;
};

struct Probe
{
    int x, y;
    char expected;
};

// A transition of the process catalog drawn straight through a cairo site.
std::string DrawKind(int id, int option, double progress, std::initializer_list<Probe> probes)
{
    Pages pages;
    pages.ShowOldPage();
    CCairoTransitionSite site(pages.old, pages.fresh, pages.target);
    ITransition* transition = CTransitionCatalog::Instance()->Find(id);
    if (!transition) return "missing";
    transition->Begin(&site, option, nullptr);
    transition->OnProgress(progress);
    transition->OnEnd();
    std::string seen;
    for (const Probe& probe : probes)
        seen += Classify(pages.target, probe.x, probe.y);
    return seen;
}

std::string Expected(std::initializer_list<Probe> probes)
{
    std::string text;
    for (const Probe& probe : probes)
        text += probe.expected;
    return text;
}

TEST(Transitions, FramesOfEveryFamilyShowTheRightPageParts)
{
    struct Case
    {
        const char* what;
        int id, option;
        double progress;
        std::initializer_list<Probe> probes;
    };
    const Case cases[] = {
        // Push from the left at a quarter: the old page's left 300 columns
        // moved right by 100, the new page's right 100 columns on the left.
        {"push 1", 1, 1, 0.25, {{105, 50, 'O'}, {95, 50, 'N'}, {50, 50, 'n'}, {300, 50, 'o'}}},
        {"push 1 done", 1, 1, 1.0, {{5, 50, 'n'}, {395, 50, 'N'}}},
        {"push 8", 1, 8, 0.5, {{200, 25, 'o'}, {5, 25, 'O'}, {200, 75, 'n'}}},
        {"push other", 1, 16, 0.5, {{200, 50, 'o'}}},
        {"slide 16", 2, 16, 0.5, {{205, 80, 'O'}, {300, 80, 'o'}, {100, 80, 'n'}, {300, 25, 'n'}}},
        {"slide other", 2, 0, 0.5, {{100, 50, 'o'}, {300, 50, 'o'}}},
        {"slide done", 2, 1, 1.0, {{5, 50, 'n'}, {395, 50, 'N'}}},
        {"slide in 2", 3, 2, 0.5, {{100, 50, 'o'}, {198, 50, 'o'}, {300, 50, 'n'}}},
        {"slide in 128", 3, 128, 0.5, {{100, 25, 'o'}, {100, 75, 'n'}, {300, 75, 'o'}}},
        {"slide in done", 3, 1, 1.0, {{0, 50, 'n'}, {395, 50, 'N'}}},
        {"slide in 4 done", 3, 4, 1.0, {{200, 0, 'n'}, {200, 99, 'N'}}},
        {"dissolve 0", 12, 0, 0.0, {{200, 50, 'o'}}},
        {"dissolve half", 12, 0, 0.5, {{200, 50, 'm'}}},
        {"dissolve done", 12, 0, 1.0, {{200, 50, 'n'}}},
        {"fade in 0", 13, 0, 0.0, {{200, 50, 'k'}}},
        {"fade in done", 13, 0, 1.0, {{200, 50, 'n'}}},
        {"cut to back 0.2", 16, 0, 0.2, {{200, 50, 'k'}}},
        {"cut to back 0.21", 16, 0, 0.21, {{200, 50, 'n'}}},
        {"cut to back option", 16, 1, 0.5, {{200, 50, 'o'}}},
        // Clip kinds reveal the new page through their figures.
        // The wiped part reaches the page's last row and column.
        {"wipe 1", 4, 1, 0.5, {{100, 50, 'n'}, {100, 99, 'N'}, {300, 50, 'o'}}},
        {"wipe 2", 4, 2, 0.25, {{399, 50, 'N'}, {350, 99, 'N'}, {250, 50, 'o'}}},
        {"wipe done", 4, 1, 1.0, {{300, 50, 'n'}, {399, 99, 'N'}}},
        {"cut", 15, 0, 0.0, {{200, 50, 'n'}, {395, 50, 'N'}}},
        {"circle", 20, 0, 0.5, {{200, 50, 'n'}, {2, 2, 'O'}}},
        {"circle done", 20, 0, 1.0, {{2, 2, 'n'}, {395, 50, 'N'}}},
        {"zoom out", 24, 512, 0.5, {{200, 50, 'n'}, {2, 2, 'O'}}},
        {"zoom in", 24, 256, 0.5, {{200, 50, 'o'}, {2, 50, 'n'}}},
        // Both stroke sets of the comb in one frame: from the right in the
        // first half of each band, from the left in the second.
        {"comb 1024", 19, 1024, 0.5, {{300, 32, 'n'}, {100, 37, 'n'}, {100, 32, 'o'}, {300, 37, 'o'}}},
        {"comb 0", 19, 0, 0.5, {{100, 32, 'n'}, {300, 37, 'n'}}},
        // An extended transition fades.
        {"extended", 25, 0, 0.5, {{200, 50, 'm'}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawKind(c.id, c.option, c.progress, c.probes), Expected(c.probes)) << c.what;
    EXPECT_EQ(CClipTransition::GetPassCounter(), 0);
}

// A site, surface and lock that log the calls the transitions make.
class RecordingSite final : public ITransitionSite, public ITransitionSurface, public ITransitionLock
{
public:
    void Present(const RECT&) override { log += "present;"; }
    void GetUpdateRect(RECT* rect) override { *rect = RECT{0, 0, 99, 49}; }
    void GetPageRect(RECT* rect) override { *rect = RECT{0, 0, 99, 49}; }
    ITransitionSurface* GetSurface() override { return hasSurface ? this : nullptr; }
    void DrawImage(int target, int source) override { Image("draw", target, source); }
    void DrawBrushHorizontal(int target, int source) override { Image("brushH", target, source); }
    void DrawBrushVertical(int target, int source) override { Image("brushV", target, source); }
    void CopyRect(int, const RECT& to, int source, const RECT& from) override
    {
        log += "copy" + std::to_string(source) + "(" + std::to_string(from.left) + "-" +
               std::to_string(from.right) + ">" + std::to_string(to.left) + "-" + std::to_string(to.right) +
               ");";
    }
    void SetAlpha(float alpha) override { log += "alpha" + std::to_string(int(alpha * 100)) + ";"; }
    IClipPolyPolygon* GetClipPath() override { return &clip; }
    void SetClipPath(IClipPolyPolygon*) override
    {
        log += "clip" + std::to_string(int(clip.IsEmpty())) + ";";
    }
    void Lock() override { log += "L;"; }
    void Prepare() override { log += "P;"; }
    void Commit() override { log += "C;"; }
    void Unlock() override { log += "U;"; }

    void Image(const char* what, int target, int source)
    {
        log += std::string(what) + std::to_string(target) + "<" + std::to_string(source) + ";";
    }

    CCairoClipPath clip;
    bool hasSurface = true;
    std::string log;
};

TEST(Transitions, CallOrderAroundEachFrame)
{
    struct Case
    {
        int id, option;
        double progress;
        bool surface;
        const char* log;
    };
    const Case cases[] = {
        {1, 2, 0.5, true, "L;P;C;copy0(50-99>0-49);copy1(0-50>49-99);present;U;"},
        {12, 0, 0.25, true, "L;P;C;alpha100;draw10<0;alpha25;draw10<1;present;U;"},
        {100, 0, 0.5, true, "L;P;C;U;"},
        {4, 1, 0.5, true, "L;clip0;P;C;draw10<1;U;present;"},
        // At the end the clip stays empty and the whole page is drawn.
        {4, 1, 1.0, true, "C;draw10<1;U;present;"},
        {15, 0, 0.5, true, "L;clip1;P;C;draw10<1;U;present;"},
        {19, 2048, 0.5, true, "L;clip0;P;C;brushV10<1;U;L;clip0;P;C;brushV10<1;U;present;"},
        {19, 0, 0.5, true, "L;clip1;P;C;draw10<1;U;present;"},
        // Without a surface nothing is drawn or presented.
        {1, 1, 0.5, false, "L;P;C;U;"},
        {4, 1, 0.5, false, ""},
        {25, 0, 0.5, true, "L;P;C;alpha100;draw10<0;alpha50;draw10<1;present;U;"},
    };
    for (const Case& c : cases) {
        RecordingSite site;
        site.hasSurface = c.surface;
        ITransition* transition = CTransitionCatalog::Instance()->Find(c.id);
        ASSERT_TRUE(transition) << c.id;
        transition->Begin(&site, c.option, &site);
        transition->OnProgress(c.progress);
        transition->OnEnd();
        EXPECT_EQ(site.log, c.log) << c.id << " " << c.option << " " << c.progress;
        CClipTransition::SetPassCounter(0);
    }
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TransitionTrace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qel-trace-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
        path = folder + "/transitions.log";
    }
    void TearDown() override
    {
        SetTransitionTraceFile("");
        std::remove(path.c_str());
        std::remove((folder + "/other.log").c_str());
        rmdir(folder.c_str());
    }
    // Three steps of a dissolve without a site.
    static void Play(std::initializer_list<double> steps)
    {
        ITransition* transition = CTransitionCatalog::Instance()->Find(12);
        transition->Begin(nullptr, 0, nullptr);
        for (double p : steps)
            transition->OnProgress(p);
        transition->OnEnd();
    }
    std::string folder, path;
};

TEST_F(TransitionTrace, OffUnlessAskedThenAppendsStepsAndEnd)
{
    SetTransitionTraceFile("");
    Play({0.25, 0.5, 1.0});
    EXPECT_NE(access(path.c_str(), F_OK), 0);

    SetTransitionTraceFile(path);
    Play({0.25, 0.5, 1.0});
    EXPECT_EQ(ReadFile(path), "CTransitionBase::OnProgress(progress=0.250000, count=1)\n"
                              "CTransitionBase::OnProgress(progress=0.500000, count=2)\n"
                              "CTransitionBase::OnProgress(progress=1.000000, count=4)\n"
                              "CTransitionBase::OnEnd() LoopCount=4\n");
    // A first step at 0 gives no frame length; the trace writes 0.
    Play({0.0});
    EXPECT_NE(ReadFile(path).find("progress=0.000000, count=0)\nCTransitionBase::OnEnd() LoopCount=2\n"),
              std::string::npos);
}

TEST_F(TransitionTrace, StepsAfterTheEndKeepCounting)
{
    SetTransitionTraceFile(path);
    auto* transition = static_cast<CTransitionBase*>(CTransitionCatalog::Instance()->Find(13));
    transition->Begin(nullptr, 0, nullptr);
    transition->OnProgress(0.25);
    transition->OnProgress(0.5);
    transition->OnEnd();
    EXPECT_EQ(transition->OnProgress(1.0), 0);
    EXPECT_EQ(transition->GetStepCount(), 4);
    // The first progress of 0.25 still counts the frames.
    EXPECT_NE(ReadFile(path).find("LoopCount=3\nCTransitionBase::OnProgress(progress=1.000000, count=4)\n"),
              std::string::npos);
}

TEST_F(TransitionTrace, NeverFollowsALink)
{
    const std::string other = folder + "/other.log";
    {
        std::ofstream(other) << "kept\n";
    }
    ASSERT_EQ(symlink(other.c_str(), path.c_str()), 0);
    SetTransitionTraceFile(path);
    Play({0.5, 1.0});
    EXPECT_EQ(ReadFile(other), "kept\n");
}

// A table that adds two transitions, one with the id of a built-in kind.
class TwoExtraTable final : public ExtendedTransitionTable
{
public:
    int GetAdditionalTypeCount() const override { return 3; }
    int GetAdditionalTypeId(int index) const override { return index == 0 ? 99 : index == 1 ? 0 : 4; }
};

class TableScope
{
public:
    explicit TableScope(const ExtendedTransitionTable* table) : m_saved(GetExtendedTransitionTable())
    {
        SetExtendedTransitionTable(table);
    }
    ~TableScope() { SetExtendedTransitionTable(m_saved); }

private:
    const ExtendedTransitionTable* m_saved;
};

TEST(TransitionCatalog, BuiltInsExtendedKindsAndRandomPicks)
{
    {
        TableScope none(nullptr);
        CTransitionCatalog catalog;
        catalog.Build();
        ASSERT_EQ(catalog.Count(), 25);
        EXPECT_EQ(catalog.IdAt(0), 4);
        EXPECT_EQ(catalog.IdAt(24), 100);
        EXPECT_EQ(catalog.IdAt(25), 0);
        EXPECT_EQ(catalog.GetRandomId(), 100);
        EXPECT_EQ(catalog.Find(99), nullptr);
        for (int i = 0; i < catalog.Count(); ++i) {
            TransitionInfo info;
            ASSERT_TRUE(catalog.Find(catalog.IdAt(i))->GetInfo(&info));
            EXPECT_EQ(info.id, catalog.IdAt(i));
            EXPECT_EQ(info.frameCount, 30);
            EXPECT_EQ(info.nameId, 16000 + (info.descriptionId - 16500));
        }
        TransitionInfo comb;
        ASSERT_TRUE(GetTransitionInfo(19, &comb, &catalog));
        EXPECT_EQ(comb.kind, 1);
        EXPECT_EQ(comb.optionMask, 0xC00);
        EXPECT_EQ(catalog.Remove(99), 1);
        EXPECT_EQ(catalog.Count(), 25);

        CAnimationRandom random(7);
        for (int i = 0; i < 200; ++i) {
            const int id = catalog.PickRandom(random);
            EXPECT_NE(id, 100);
            EXPECT_NE(catalog.Find(id), nullptr);
        }
        while (catalog.IdAt(0) != 100)
            catalog.Remove(catalog.IdAt(0));
        EXPECT_EQ(catalog.PickRandom(random), 0);
    }
    {
        // The program's table adds its transitions from 25 first; the kinds
        // it only names for the files (10, 11) stay the built-in ones.
        CTransitionCatalog catalog;
        catalog.Build();
        ASSERT_EQ(catalog.Count(), 48);
        EXPECT_EQ(catalog.IdAt(0), 25);
        EXPECT_EQ(catalog.IdAt(23), 4);
        TransitionInfo info;
        ASSERT_TRUE(GetTransitionInfo(25, &info, &catalog));
        EXPECT_EQ(info.kind, 2);
        EXPECT_EQ(info.frameCount, 60);
        EXPECT_EQ(info.nameId, 0);
        ASSERT_TRUE(GetTransitionInfo(10, &info, &catalog));
        EXPECT_EQ(info.kind, 0);
        EXPECT_EQ(QelUtf16ToUtf8(GetTransitionName(44, &catalog)), "curtains");
        ASSERT_TRUE(QelLoadProgramStringTable());
        EXPECT_EQ(QelUtf16ToUtf8(GetTransitionName(4, &catalog)), "Wipe");
        for (int i = 0; i < catalog.Count(); ++i)
            EXPECT_FALSE(GetTransitionName(catalog.IdAt(i), &catalog).empty()) << catalog.IdAt(i);
    }
    {
        // An extended transition with a built-in's id comes first and wins;
        // an id of 0 is skipped.
        TwoExtraTable table;
        TableScope scope(&table);
        CTransitionCatalog catalog;
        catalog.Build();
        EXPECT_EQ(catalog.Count(), 27);
        TransitionInfo info;
        ASSERT_TRUE(GetTransitionInfo(4, &info, &catalog));
        EXPECT_EQ(info.kind, 2);
    }
}

TEST(SlideTransitionPlayer, ResolvesTheSlidesSettings)
{
    struct Option
    {
        int mask, option, played;
    };
    for (const Option& o :
         {Option{0xFF, 1, 1}, Option{0xFF, 3, 1}, Option{0xC00, 0, 0x400}, Option{0xC00, 2048, 2048},
          Option{0, 4, 0}, Option{0x300, 1024, 256}, Option{0x0C, 1, 4}}) {
        TransitionInfo info;
        info.optionMask = o.mask;
        EXPECT_EQ(ResolveTransitionOption(info, o.option), o.played) << o.mask << " " << o.option;
    }

    struct Case
    {
        const char* what;
        int id, option;
        int played, playedOption;
        double progress;
        std::initializer_list<Probe> probes;
    };
    const Case cases[] = {
        // No transition: the new page at once.
        {"none", 0, 0, 0, 0, 0.0, {{200, 50, 'n'}}},
        // An id the catalog does not have (a file's newsflash) fades.
        {"unknown", 4099, 17, 12, 0, 0.5, {{200, 50, 'm'}}},
        // The spokes a file gives the wheel are no direction of its own: it
        // still turns instead of cutting.
        {"wheel", 22, 4, 22, 0, 0.25, {{200, 10, 'n'}, {100, 90, 'o'}}},
        {"blinds without option", 18, 0, 18, 1024, 0.5, {{200, 2, 'n'}, {200, 12, 'o'}}},
        {"push", 1, 2, 1, 2, 0.5, {{300, 50, 'n'}, {100, 50, 'o'}}},
    };
    for (const Case& c : cases) {
        Pages pages;
        CNextTransitionInfo settings;
        settings.transitionId = c.id;
        settings.option = c.option;
        CAnimationRandom random(3);
        CSlideTransitionPlayer player(settings, pages.old, pages.fresh, pages.target, random);
        EXPECT_EQ(player.GetTransitionId(), c.played) << c.what;
        EXPECT_EQ(player.GetOption(), c.playedOption) << c.what;
        ASSERT_TRUE(player.DrawFrame(c.progress));
        std::string seen;
        for (const Probe& probe : c.probes)
            seen += Classify(pages.target, probe.x, probe.y);
        EXPECT_EQ(seen, Expected(c.probes)) << c.what;
    }

    // The random transition plays a kind of its own.
    Pages pages;
    CNextTransitionInfo random;
    random.transitionId = 100;
    for (uint32_t seed = 0; seed < 20; ++seed) {
        CAnimationRandom generator(seed);
        CSlideTransitionPlayer player(random, pages.old, pages.fresh, pages.target, generator);
        EXPECT_NE(player.GetTransitionId(), 100);
        EXPECT_NE(player.GetTransitionId(), 0);
    }
    // Surfaces that cannot be drawn on are refused.
    CAnimationRandom generator(1);
    CSlideTransitionPlayer broken(random, nullptr, pages.fresh, pages.target, generator);
    EXPECT_EQ(broken.DrawFrame(0.5), 0);
}

// The share of pixels that differ by more than a little.
double Difference(cairo_surface_t* a, cairo_surface_t* b)
{
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int stride = cairo_image_surface_get_stride(a);
    int differing = 0;
    for (int y = 0; y < kPageH; ++y)
        for (int x = 0; x < kPageW; ++x) {
            const uint8_t* pa = cairo_image_surface_get_data(a) + y * stride + x * 4;
            const uint8_t* pb = cairo_image_surface_get_data(b) + y * stride + x * 4;
            for (int k = 0; k < 4; ++k)
                if (std::abs(int(pa[k]) - int(pb[k])) > 40) {
                    ++differing;
                    break;
                }
        }
    return double(differing) / (kPageW * kPageH);
}

TEST(SlideTransitionPlayer, OneFrameLooksLikeThePlayedFrames)
{
    // The show may draw any frame on its own (a late tick, a repaint): it
    // must look like the frame reached by playing the frames before it. The
    // wave is left out: its edge moves sideways as it travels, and played
    // frames leave the trail of earlier crests.
    auto* catalog = CTransitionCatalog::Instance();
    for (int i = 0; i < TransitionRowCount(); ++i) {
        const TransitionRow& row = TransitionRowAt(i);
        if (row.id == 100 || row.id == 10) continue;
        for (int option = 0; option < 0x1000; option = option ? option << 1 : 1) {
            if (option && !(row.optionMask & option)) continue;
            if (!option && row.optionMask) continue;
            CNextTransitionInfo settings;
            settings.transitionId = row.id;
            settings.option = option;
            CAnimationRandom random(1);
            Pages played, single;
            {
                CSlideTransitionPlayer player(settings, played.old, played.fresh, played.target, random,
                                              catalog);
                for (int frame = 1; frame <= 12; ++frame)
                    player.DrawFrame(frame / 20.0);
            }
            ASSERT_TRUE(DrawSlideTransitionFrame(settings, single.old, single.fresh, single.target, 0.6,
                                                 random, catalog));
            EXPECT_LT(Difference(played.target, single.target), 0.01) << row.id << " " << option;
        }
    }
}

} // namespace TransitionsTest

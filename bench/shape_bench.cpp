// Shape library benchmarks.
#include "shape/core/colormap.h"
#include "shape/style/color.h"
#include "shape/style/colorcontext.h"

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

using namespace Qel::Shape;

namespace {

// A theme's colour scheme and the default colour map, as a drawing sees them.
class ThemeColorContext : public ColorContext
{
public:
    // Keys 0 to 11 follow the order of the table, so the table's order is the scheme's numbering:
    // index 4, the first accent, becomes 4F 81 BD.
    ThemeColorContext()
    {
        const Rgb colours[12] = {{0, 0, 0},          {255, 255, 255},    {0x1F, 0x49, 0x7D},
                                 {0xEE, 0xEC, 0xE1}, {0x4F, 0x81, 0xBD}, {0xC0, 0x50, 0x4D},
                                 {0x9B, 0xBB, 0x59}, {0x80, 0x64, 0xA2}, {0x4B, 0xAC, 0xC6},
                                 {0xF7, 0x96, 0x46}, {0x00, 0x00, 0xFF}, {0x80, 0x00, 0x80}};
        for (int i = 0; i < 12; ++i)
            m_scheme[i] = Color::FromRgb(colours[i].red, colours[i].green, colours[i].blue);
    }

protected:
    bool HasColorScheme() const override { return true; }
    // The pointer leads into m_scheme and stays valid as long as the context lives, because the
    // map is filled once and never changed. An index outside 0 to 11 gives null.
    const Color* FindSchemeColor(int index) const override
    {
        auto it = m_scheme.find(index);
        return it == m_scheme.end() ? nullptr : &it->second;
    }
    int MapIndex(int index) const override { return m_map.Map(index); }

private:
    std::map<int, Color> m_scheme;
    ColorMap m_map; // the default map
};

// One million scheme colours, each with three modifiers of the kinds theme
// styles and galleries use.
std::vector<Color> MakeColours()
{
    const ColorModifier lists[4][3] = {
        {{519, 0.6f}, {520, 0.4f}, {500, 0.8f}},
        {{522, 0.5f}, {516, 1.3f}, {500, 0.5f}},
        {{521, 0.75f}, {519, 1.1f}, {501, 0.9f}},
        {{522, 0.9f}, {521, 0.8f}, {516, 1.2f}},
    };
    std::vector<Color> colours;
    colours.reserve(1000000);
    // The indices run from 4 to 15, but m_scheme ends at 11, so 12 to 15 find a colour only once
    // MapIndex has turned them into a lower index. As 4 divides 12, an index always meets the same
    // modifier list: i = 0 and i = 12 both give index 4 with list 0.
    for (int i = 0; i < 1000000; ++i) {
        Color c = Color::FromScheme(4 + i % 12); // accent1 .. tx1
        // The list is moved into its colour, so each colour needs a new one.
        auto list = CreateModifierList();
        for (const ColorModifier& m : lists[i % 4])
            AddColorModifier(*list, m.id, m.value);
        c.SetModifiers(std::move(list));
        colours.push_back(std::move(c));
    }
    return colours;
}

void BM_ResolveThemeColours(benchmark::State& state)
{
    ThemeColorContext context;
    std::vector<Color> colours = MakeColours();
    for (auto _ : state) {
        // The sum may wrap around; it only gives the optimizer a result it cannot drop.
        DWORD sum = 0;
        for (const Color& c : colours)
            sum += c.Resolve(&context, kColorOutputAsIs).ToArgb();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(colours.size()));
}
BENCHMARK(BM_ResolveThemeColours)->Unit(benchmark::kMillisecond);

} // namespace

namespace {
// The same loop over the same indices without modifiers, so the difference to
// BM_ResolveThemeColours is what the modifiers cost.
void BM_ResolveThemeColoursNoModifiers(benchmark::State& state)
{
    ThemeColorContext context;
    std::vector<Color> colours;
    for (int i = 0; i < 1000000; ++i)
        colours.push_back(Color::FromScheme(4 + i % 12));
    for (auto _ : state) {
        DWORD sum = 0;
        for (const Color& c : colours)
            sum += c.Resolve(&context, kColorOutputAsIs).ToArgb();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(colours.size()));
}
BENCHMARK(BM_ResolveThemeColoursNoModifiers)->Unit(benchmark::kMillisecond);
} // namespace

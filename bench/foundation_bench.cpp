// Strings, interned values and property bags. Every benchmark reports the
// process's peak resident memory so far (peak_rss_kb). The *VsFloor
// benchmarks run each kind of work beside its floor in the standard library
// (std::u16string; an unordered map of shared values; ordered maps of
// variants merged to their common values), alternately with ours (CPU
// times, benchratio.h).
#include "bench/benchratio.h"
#include "foundation/memory/uniqueptr.h"
#include "foundation/property/propertybag.h"
#include "foundation/string/qelstring.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

using namespace Qel::Property;
using Qel::Memory::UniquePtr;

namespace {

// ru_maxrss is the highest resident size since the process started (in kilobytes on Linux), so it
// never falls: a benchmark that runs after a hungrier one reports the hungrier one's figure.
void reportPeak(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}

// Builds 40 sentences of 45 UTF-16 units: 1,800 units with 40 occurrences of "fox" for the
// replacing benchmarks.
CQelStringW paragraph()
{
    CQelStringW s;
    for (int i = 0; i < 40; ++i)
        s += u"The quick brown fox jumps over the lazy dog. ";
    return s;
}

void StringCopy(benchmark::State& state)
{
    const CQelStringW source = paragraph();
    for (auto _ : state) {
        CQelStringW copy(source);
        // Handing the buffer's address to the library keeps the compiler from dropping a copy that
        // nothing else uses.
        benchmark::DoNotOptimize(copy.GetString());
    }
    reportPeak(state);
}
BENCHMARK(StringCopy);

void StringAppend(benchmark::State& state)
{
    for (auto _ : state) {
        CQelStringW s;
        for (int i = 0; i < 1000; ++i)
            s += u"word ";
        benchmark::DoNotOptimize(s.GetString());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    reportPeak(state);
}
BENCHMARK(StringAppend);

void StringReplace(benchmark::State& state)
{
    const CQelStringW source = paragraph();
    for (auto _ : state) {
        // Replace edits the string in place, so each iteration needs its own copy; with a shared
        // string later iterations would meet text already changed. The time therefore includes the
        // copy.
        CQelStringW s(source);
        s.Replace(u"fox", u"wolverine");
        benchmark::DoNotOptimize(s.GetString());
    }
    reportPeak(state);
}
BENCHMARK(StringReplace);

struct Fill
{
    int colour;
    int alpha;
    bool operator==(const Fill& o) const { return colour == o.colour && alpha == o.alpha; }
    bool operator<(const Fill& o) const { return colour != o.colour ? colour < o.colour : alpha < o.alpha; }
};

// 100,000 values of which 10 % are distinct, all held at once, then released.
void UniquePtrIntern(benchmark::State& state)
{
    constexpr int kValues = 100000;
    constexpr int kDistinct = kValues / 10;
    std::vector<UniquePtr<Fill>> handles;
    // Reserved before the timing, and clear() keeps the capacity, so the vector does not grow
    // inside the loop.
    handles.reserve(kValues);
    for (auto _ : state) {
        // 7919 and 10,000 share no factor, so the first 10,000 values take each colour once in
        // scattered order (0, 7919, 5838, ...), and the same cycle then runs nine times more. The
        // largest product is about 792 million; above some 271,000 values it would overflow int.
        for (int i = 0; i < kValues; ++i)
            handles.push_back(
                UniquePtr<Fill>::Adopt(std::make_unique<Fill>(Fill{(i * 7919) % kDistinct, 255})));
        benchmark::DoNotOptimize(handles.data());
        handles.clear();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    reportPeak(state);
}
BENCHMARK(UniquePtrIntern)->Unit(benchmark::kMillisecond);

// Variants 0, 1 and 2 disagree on six keys: 603 holds 30, 31 or 32, and the bools 800 to 804 are
// inverted in variant 1 (800 is true, false, true). The other 20 of the 26 entries are the same in
// the three variants.
PropertyBagPtr shapeBag(int variant)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(false);
    for (int k = 0; k < 10; ++k)
        bag->SetValue<int>(600 + k, k * 10 + (k == 3 ? variant : 0), PropertyStateExplicit);
    for (int k = 0; k < 10; ++k)
        bag->SetValue<float>(700 + k, 0.5f * k, PropertyStateDefault);
    for (int k = 0; k < 5; ++k)
        bag->SetValue<bool>(800 + k, (k + variant) % 2 == 0, PropertyStateExplicit);
    bag->SetValue<CQelStringW>(PropertyKey(0, u"name"), CQelStringW(u"Rectangle"), PropertyStateExplicit);
    return bag;
}

// The common values of 100 selected shapes' bags, 26 entries each.
void PropertyBagMerge(benchmark::State& state)
{
    std::vector<PropertyBagPtr> bags;
    for (int i = 0; i < 100; ++i)
        bags.push_back(shapeBag(i % 3));
    for (auto _ : state) {
        // A new bag for each iteration, since merging gathers into it; the source bags are built
        // once, before the timing.
        PropertyBagPtr merged = PropertyBag::CreateShared(true);
        for (const PropertyBagPtr& bag : bags)
            merged->MergeFrom(*bag);
        benchmark::DoNotOptimize(merged.Get());
    }
    state.SetItemsProcessed(state.iterations() * 100);
    reportPeak(state);
}
BENCHMARK(PropertyBagMerge);

// An edited bag written back onto 100 shapes' bags.
void PropertyBagApply(benchmark::State& state)
{
    PropertyBagPtr edit = PropertyBag::CreateShared(false);
    // The five entries meet the targets in different ways: 603 exists with another value, 705
    // exists in the default state, 802 is explicit there but default here, 650 is absent, and 609
    // exists and comes with the remove state.
    edit->SetValue<int>(603, 99, PropertyStateExplicit);
    edit->SetValue<float>(705, 2.0f, PropertyStateExplicit);
    edit->SetValue<bool>(802, true, PropertyStateDefault);
    edit->SetValue<int>(650, 1, PropertyStateExplicit); // new key
    edit->SetValue<int>(609, 0, PropertyStateRemove);
    std::vector<PropertyBagPtr> bags;
    for (int i = 0; i < 100; ++i)
        bags.push_back(shapeBag(i % 3));
    for (auto _ : state) {
        // Apply writes into its target, so each iteration works on fresh clones, made with the
        // clock stopped. They are released at the end of the loop body, with the clock running, so
        // their release is in the figure.
        state.PauseTiming();
        std::vector<PropertyBagPtr> targets;
        for (const PropertyBagPtr& bag : bags)
            targets.push_back(bag->CloneShared());
        state.ResumeTiming();
        for (const PropertyBagPtr& target : targets)
            target->Apply(*edit, true);
        benchmark::DoNotOptimize(targets.data());
    }
    state.SetItemsProcessed(state.iterations() * 100);
    reportPeak(state);
}
BENCHMARK(PropertyBagApply);

// ---- beside the floors ----

template <class Ours, class Floor>
void Alternate(benchmark::State& state, Ours ours, Floor floor, int rounds)
{
    // Sample i of both lists comes from the same round, one run right after the other, so a change
    // in the machine's speed tends to touch both. Five rounds and three iterations give 15 pairs.
    // The lambdas passed in capture by reference, so their data must stay alive in the caller.
    std::vector<double> o, f;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            double t = QelBench::CpuMs();
            ours();
            o.push_back(QelBench::CpuMs() - t);
            t = QelBench::CpuMs();
            floor();
            f.push_back(QelBench::CpuMs() - t);
        }
    }
    QelBench::RatioCounters(state, o, f);
}

// 2,000 copies and replacements in a paragraph; 20 strings of 1,000 words
// appended one by one.
void StringsVsFloor(benchmark::State& state)
{
    const CQelStringW source = paragraph();
    const std::u16string floorSource(source.GetString(), size_t(source.GetLength()));
    constexpr int kTimes = 2000;
    auto ours = [&] {
        for (int i = 0; i < kTimes; ++i) {
            CQelStringW copy(source);
            benchmark::DoNotOptimize(copy.GetString());
            CQelStringW replaced(source);
            replaced.Replace(u"fox", u"wolverine");
            benchmark::DoNotOptimize(replaced.GetString());
        }
        for (int t = 0; t < kTimes / 100; ++t) {
            CQelStringW s;
            for (int i = 0; i < 1000; ++i)
                s += u"word ";
            benchmark::DoNotOptimize(s.GetString());
        }
    };
    auto floor = [&] {
        for (int i = 0; i < kTimes; ++i) {
            std::u16string copy(floorSource);
            benchmark::DoNotOptimize(copy.data());
            std::u16string replaced(floorSource);
            // The search resumes 9 units on, past the "wolverine" just written. The first "fox" is
            // at 16, so the search goes on at 25 and finds the next at 67 (16 + 45 + 6). The 3 and
            // the 9 must follow the lengths of the two words.
            for (size_t at = replaced.find(u"fox"); at != std::u16string::npos;
                 at = replaced.find(u"fox", at + 9))
                replaced.replace(at, 3, u"wolverine");
            benchmark::DoNotOptimize(replaced.data());
        }
        for (int t = 0; t < kTimes / 100; ++t) {
            std::u16string s;
            for (int i = 0; i < 1000; ++i)
                s += u"word ";
            benchmark::DoNotOptimize(s.data());
        }
    };
    Alternate(state, ours, floor, 5);
}
BENCHMARK(StringsVsFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

struct FillHash
{
    // For an alpha from 0 to 256 different fills give different numbers while the product fits an
    // int; the largest here is 9,999 * 257 + 255 = 2,569,998.
    size_t operator()(const Fill& f) const { return std::hash<int>()(f.colour * 257 + f.alpha); }
};

// 100,000 values, 10 % distinct, interned, held and released.
void InternVsFloor(benchmark::State& state)
{
    constexpr int kValues = 100000;
    constexpr int kDistinct = kValues / 10;
    std::vector<UniquePtr<Fill>> handles;
    handles.reserve(kValues);
    std::vector<std::shared_ptr<const Fill>> floorHandles;
    floorHandles.reserve(kValues);
    auto ours = [&] {
        for (int i = 0; i < kValues; ++i)
            handles.push_back(
                UniquePtr<Fill>::Adopt(std::make_unique<Fill>(Fill{(i * 7919) % kDistinct, 255})));
        benchmark::DoNotOptimize(handles.data());
        handles.clear();
    };
    auto floor = [&] {
        // The table lives for one run, so building and freeing it is timed. It holds weak
        // pointers, so the handles alone keep the values alive.
        std::unordered_map<Fill, std::weak_ptr<const Fill>, FillHash> interned;
        for (int i = 0; i < kValues; ++i) {
            const Fill value{(i * 7919) % kDistinct, 255};
            // A new key gets an empty weak pointer, whose lock() gives null: the first 10,000
            // values are made, the other 90,000 share them.
            std::weak_ptr<const Fill>& slot = interned[value];
            std::shared_ptr<const Fill> held = slot.lock();
            if (!held) {
                held = std::make_shared<const Fill>(value);
                slot = held;
            }
            floorHandles.push_back(std::move(held));
        }
        benchmark::DoNotOptimize(floorHandles.data());
        floorHandles.clear();
    };
    Alternate(state, ours, floor, 5);
}
BENCHMARK(InternVsFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// The common values of 100 bags of 26 entries: a key whose values differ is
// kept as mixed.
void BagMergeVsFloor(benchmark::State& state)
{
    using Value = std::variant<int, float, bool, std::u16string>;
    struct Entry
    {
        Value value;
        bool mixed = false;
    };
    std::vector<PropertyBagPtr> bags;
    std::vector<std::map<int, Value>> floorBags;
    for (int i = 0; i < 100; ++i) {
        bags.push_back(shapeBag(i % 3));
        std::map<int, Value> bag;
        for (int k = 0; k < 10; ++k)
            bag[600 + k] = k * 10 + (k == 3 ? i % 3 : 0);
        for (int k = 0; k < 10; ++k)
            bag[700 + k] = 0.5f * float(k);
        for (int k = 0; k < 5; ++k)
            bag[800 + k] = (k + i % 3) % 2 == 0;
        bag[900] = std::u16string(u"Rectangle");
        floorBags.push_back(std::move(bag));
    }
    constexpr int kTimes = 200;
    auto ours = [&] {
        for (int t = 0; t < kTimes; ++t) {
            PropertyBagPtr merged = PropertyBag::CreateShared(true);
            for (const PropertyBagPtr& bag : bags)
                merged->MergeFrom(*bag);
            benchmark::DoNotOptimize(merged.Get());
        }
    };
    auto floor = [&] {
        for (int t = 0; t < kTimes; ++t) {
            std::map<int, Entry> merged;
            bool first = true;
            for (const auto& bag : floorBags) {
                for (const auto& [key, value] : bag) {
                    auto it = merged.find(key);
                    if (it == merged.end()) {
                        // A key first met after the first bag was missing from an earlier one, so
                        // it starts as mixed. These bags share their 26 keys, so it does not
                        // happen here.
                        merged.emplace(key, Entry{value, !first});
                    } else if (!it->second.mixed && !(it->second.value == value)) {
                        // Six keys get here: 603, for instance, is 30 in the first bag and 31 in
                        // the second. Once mixed, an entry is not compared again.
                        it->second.mixed = true;
                    }
                }
                first = false;
            }
            benchmark::DoNotOptimize(merged.size());
        }
    };
    Alternate(state, ours, floor, 5);
}
BENCHMARK(BagMergeVsFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Strings, interned values and property bags. Every benchmark reports the
// process's peak resident memory so far (peak_rss_kb).
#include "foundation/memory/uniqueptr.h"
#include "foundation/property/propertybag.h"
#include "foundation/string/qelstring.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <vector>

using namespace Qel::Property;
using Qel::Memory::UniquePtr;

namespace {

void reportPeak(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}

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
    handles.reserve(kValues);
    for (auto _ : state) {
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
    edit->SetValue<int>(603, 99, PropertyStateExplicit);
    edit->SetValue<float>(705, 2.0f, PropertyStateExplicit);
    edit->SetValue<bool>(802, true, PropertyStateDefault);
    edit->SetValue<int>(650, 1, PropertyStateExplicit); // new key
    edit->SetValue<int>(609, 0, PropertyStateRemove);
    std::vector<PropertyBagPtr> bags;
    for (int i = 0; i < 100; ++i)
        bags.push_back(shapeBag(i % 3));
    for (auto _ : state) {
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

} // namespace

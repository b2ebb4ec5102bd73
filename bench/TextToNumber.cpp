// TextToNumber on typical field texts, next to the C library's strtod on the
// same texts as a yardstick.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "numeric/DecimalSeparator.h"
#include "numeric/Extended.h"
#include "numeric/Fpu.h"
#include "numeric/TextToNumber.h"

namespace {

const char* const kTexts[] = {"0", "1e-14", "-12.5", "0.69314718055995", "732122330792440268599"};

void BM_TextToNumber(benchmark::State& state) {
    simps::ResetFpu();
    simps::SetDecimalSeparator('.');
    const std::string text = kTexts[state.range(0)];
    state.SetLabel(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        simps::Extended v = simps::TextToNumber(text);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_TextToNumber)->DenseRange(0, 4);

void BM_Strtod(benchmark::State& state) {
    simps::ResetFpu();
    const std::string text = kTexts[state.range(0)];
    state.SetLabel(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        double v = std::strtod(text.c_str(), nullptr);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Strtod)->DenseRange(0, 4);

// All five texts in turn, as the calculate command converts its fields.
void BM_TextToNumberMix(benchmark::State& state) {
    simps::ResetFpu();
    simps::SetDecimalSeparator('.');
    for (auto _ : state) {
        for (const char* text : kTexts) {
            simps::Extended v = simps::TextToNumber(text);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_TextToNumberMix);

}  // namespace

BENCHMARK_MAIN();

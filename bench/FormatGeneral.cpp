// FormatGeneral on typical results of the calculate command: ns per conversion.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "numeric/FormatGeneral.h"
#include "numeric/Fpu.h"

namespace {

using simps::Extended;

// eps as "1e-2" and "1e-14" convert to; a result is an integer times eps.
const Extended kEps2 = Extended::FromBits(false, 0x3FF8, 0xA3D70A3D70A3D70Au);
// The biased exponent 0x3FD0 is 47 below the bias 0x3FFF, so the value is about 1.407 * 2^-47 =
// 1e-14.
const Extended kEps14 = Extended::FromBits(false, 0x3FD0, 0xB424DC35095CD80Fu);

Extended Times(std::int64_t k, Extended eps) {
    Extended factor = Extended::FromInteger(k);
    // Hides the factor from the optimizer, so the product is computed at run time instead of being
    // folded into a constant.
    benchmark::DoNotOptimize(factor);
    return factor * eps;
}

void Convert(benchmark::State& state, Extended value) {
    simps::ResetFpu();
    for (auto _ : state) {
        // A fresh copy each pass: DoNotOptimize makes the compiler assume it may have changed, so
        // the conversion can't be hoisted out of the loop.
        Extended v = value;
        benchmark::DoNotOptimize(v);
        std::string text = simps::FormatGeneral(v);
        benchmark::DoNotOptimize(text);
    }
}

void BM_Zero(benchmark::State& state) { Convert(state, Extended()); }
void BM_0_69(benchmark::State& state) { Convert(state, Times(69, kEps2)); }
void BM_0_69314718055995(benchmark::State& state) { Convert(state, Times(69314718055995, kEps14)); }
void BM_Minus0_03(benchmark::State& state) { Convert(state, Times(-3, kEps2)); }
void BM_1234567_89(benchmark::State& state) { Convert(state, Times(123456789, kEps2)); }
void BM_1_2345678E_7(benchmark::State& state) { Convert(state, Times(12345678, kEps14)); }
// 0x7FFE is the highest exponent below that of infinities and NaNs; with every significand bit set
// the value is about 1.19e4932.
void BM_LargestFinite(benchmark::State& state) {
    Convert(state, Extended::FromBits(false, 0x7FFE, 0xFFFFFFFFFFFFFFFFu));
}

// The six typical values in turn, as one mixed workload.
void BM_Mixed(benchmark::State& state) {
    simps::ResetFpu();
    // Built before the loop, so the multiplications stay out of the measured time.
    const Extended values[] = {Times(69, kEps2),        Times(69314718055995, kEps14), Times(-3, kEps2),
                               Times(123456789, kEps2), Times(12345678, kEps14),       Extended()};
    std::size_t i = 0;
    for (auto _ : state) {
        Extended v = values[i];
        benchmark::DoNotOptimize(v);
        std::string text = simps::FormatGeneral(v);
        benchmark::DoNotOptimize(text);
        // Wraps after index 5, the last of six values; the constant must follow the array's
        // length.
        i = i == 5 ? 0 : i + 1;
    }
}

BENCHMARK(BM_Zero);
BENCHMARK(BM_0_69);
BENCHMARK(BM_0_69314718055995);
BENCHMARK(BM_Minus0_03);
BENCHMARK(BM_1234567_89);
BENCHMARK(BM_1_2345678E_7);
BENCHMARK(BM_LargestFinite);
BENCHMARK(BM_Mixed);

}  // namespace

BENCHMARK_MAIN();

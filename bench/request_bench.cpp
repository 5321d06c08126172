// One whole request, five texts to six texts, against what a user might write instead:
// the same formulas in plain double precision with the C library's conversions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calc/request.h"

namespace {

const gearspan::TRequestTexts kTexts{"30", "1", "0", "0", "20"};

void BM_Request(benchmark::State& state) {
    std::string results[6];
    const gearspan::TDeliver deliver = [&](gearspan::TResultSlot slot, const std::string& text) {
        results[static_cast<int>(slot)] = text;
    };
    for (auto _ : state) {
        gearspan::RunCalculationRequest(kTexts, deliver);
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_Request);

// The baseline: no flag tests, no extended precision, printf rounding.
void BM_PlainDouble(benchmark::State& state) {
    std::string results[6];
    for (auto _ : state) {
        const int z = std::atoi(kTexts.ToothCountText.c_str());
        const double m = std::strtod(kTexts.ModuleText.c_str(), nullptr);
        const double beta = std::strtod(kTexts.HelixAngleText.c_str(), nullptr) * M_PI / 180;
        const double x = std::strtod(kTexts.ProfileShiftText.c_str(), nullptr);
        const double alpha = std::strtod(kTexts.PressureAngleText.c_str(), nullptr) * M_PI / 180;
        const double tanAlphaT = std::tan(alpha) / std::cos(beta);
        const double alphaT = std::atan(tanAlphaT);
        const double invAlphaT = tanAlphaT - alphaT;
        const double cosBetaB = std::cos(beta) * std::cos(alpha) / std::cos(alphaT);
        const double cosAlphaX = z * std::cos(alphaT) / (2 * x * std::cos(beta) + z);
        const double tanAlphaX = std::sqrt(1 - cosAlphaX * cosAlphaX) / cosAlphaX;
        const double a =
            z / M_PI * (tanAlphaX / (cosBetaB * cosBetaB) - 2 * x * std::tan(alpha) / z - invAlphaT);
        const int k = static_cast<int>(std::lround(a + 0.5 - 0.5));
        char buffer[32];
        int slot = 0;
        for (const int n : {k, k - 1, k + 1}) {
            const double w = m * std::cos(alpha) * (M_PI * (n - 0.5) + z * invAlphaT) +
                             2 * x * m * std::sin(alpha);
            std::snprintf(buffer, sizeof buffer, "%.4f", w);
            results[slot++] = buffer;
            std::snprintf(buffer, sizeof buffer, "%d", n);
            results[slot++] = buffer;
        }
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_PlainDouble);

}  // namespace

BENCHMARK_MAIN();

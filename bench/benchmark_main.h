// The shared end of every benchmark program's main: Google Benchmark run over the command
// line, with the repetitions of all series interleaved in random order unless the command
// line chooses. The ratio of two series is the figure that counts, and on a shared machine
// a core's speed drifts: two series run one after the other would each see another speed.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace gearspan::bench {

inline int RunBenchmarks(int argc, char** argv) {
    std::vector<char*> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    const bool chosen = std::any_of(arguments.begin(), arguments.end(), [](const char* argument) {
        return std::string_view(argument).starts_with("--benchmark_enable_random_interleaving");
    });
    if (!chosen)
        arguments.insert(arguments.begin() + 1, interleave);
    argc = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace gearspan::bench

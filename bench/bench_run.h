#pragma once

// How long a benchmark runs. With QUORVEL_BENCH_QUICK set (CI's run of every program, on a small venue)
// each benchmark makes a few iterations only: the run proves that the program still works, and its figures
// mean nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace quorvel::bench {

inline bool quickRun() {
    const char* given = std::getenv("QUORVEL_BENCH_QUICK");
    return given != nullptr && *given != '\0' && *given != '0';
}

// `full` iterations, or two in a quick run.
inline benchmark::IterationCount iterationsOr(benchmark::IterationCount full) {
    return quickRun() ? 2 : full;
}

} // namespace quorvel::bench

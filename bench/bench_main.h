#pragma once

// Every benchmark program's main: its application object, then the benchmarks registered in the file.
// A program with more than the core application draws widgets: offscreen, as the tests do.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <type_traits>

namespace quorvel::bench {

namespace detail {

// Set before the application object exists, which reads the platform once.
struct ScreenChoice {
    explicit ScreenChoice(bool draws) {
        if (draws) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
};

} // namespace detail

template <typename App> class BenchProgram : private detail::ScreenChoice {
public:
    BenchProgram(int& argc, char** argv)
        : detail::ScreenChoice(!std::is_same_v<App, QCoreApplication>), _app(argc, argv) {
        benchmark::Initialize(&argc, argv);
    }

    App& app() { return _app; }

    int run() {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }

private:
    App _app;
};

} // namespace quorvel::bench

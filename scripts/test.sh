#!/usr/bin/env bash
# The one test command: installs what is needed, builds what the run command builds (scripts/demo-build.sh), adds
# the tests and benchmarks to that build with g++, checks that each source file and header compiles on its own,
# runs every test, checks that the application code compiles for Windows and that every benchmark program runs,
# then the end-to-end tests on the run command's build, then builds the tests again with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them there too, then fuzzes.
# Ends with the time each phase took. QUORVEL_JOBS sets the parallel jobs (default: all cores).
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${QUORVEL_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen

# phase NAME COMMAND...: runs the command and keeps its wall, user and system seconds for the closing table.
exec 3>&1 4>&2
timings=()
phase() {
    local name="$1" took
    shift
    echo "== $name"
    took=$( { TIMEFORMAT="%R %U %S"; time "$@" 1>&3 2>&4; } 2>&1 )
    timings+=("$name $took")
}
print_timings() {
    printf '\n%-18s %9s %9s %9s\n' phase "wall s" "user s" "sys s"
    printf '%s\n' "${timings[@]}" | awk '{ printf "%-18s %9.1f %9.1f %9.1f\n", $1, $2, $3, $4; w += $2; u += $3; s += $4 }
        END { printf "%-18s %9.1f %9.1f %9.1f\n", "total", w, u, s }'
}

# Both builds compile in batches of 32 files (unity build) and run each test program whole, which keeps the
# CI's processor time in budget. The g++ build is the run command's own folder, built first exactly as the run
# command builds it, then with the tests and benchmarks added: its flags stay the same, so the program's code is
# compiled once, and the tests and the end-to-end tests run on the very program a user runs.
gcc_build() {
    cmake -S . -B build/demo -DQUORVEL_TESTS=ON -DQUORVEL_BENCH=ON -DQUORVEL_TEST_PER_CASE=OFF
    cmake --build build/demo -j "$jobs"
}
# Line tables are all that sanitizer reports need.
asan_build() {
    cmake -G Ninja -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
          -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF -DQUORVEL_FUZZ=ON -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
          -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=32
    cmake --build build/asan -j "$jobs"
}
# Each test program runs once: a test that fails once, under load or not, is a fault to find, never to rerun.
run_tests() {
    (cd "$1" && ctest -j "$jobs" --output-on-failure)
}

# The user's build first: the README's run command builds exactly this, so it cannot break unseen.
phase demo-build bash scripts/demo-build.sh
phase gcc-build gcc_build
# Each file of src/, tools/, tests/ and bench/ compiled alone, with the flags of the build that now holds them
# all (the tests and benchmarks need theirs): the batches hide a missing include.
phase compile-alone python3 scripts/compile_alone_check.py --build build/demo --jobs "$jobs"
phase gcc-tests run_tests build/demo
# The application code compiled for Windows with the MinGW-w64 cross compiler, syntax only: a call Windows
# lacks fails here. It reads the include folders of the g++ build.
phase windows-syntax python3 scripts/windows_syntax_check.py --build build/demo --jobs "$jobs"
# Every benchmark program once, on a small venue and for a few iterations: one that no longer runs fails
# here. Its figures are not looked at.
bench_smoke() {
    local program log failed=0
    log=$(mktemp)
    for program in build/demo/bench/*_bench; do
        if ! QUORVEL_BENCH_QUICK=1 QUORVEL_BENCH_TICKETS=2000 QUORVEL_BENCH_STAMPS=2000 \
             QUORVEL_BENCH_DOWNLOAD_TICKETS=500 "$program" --benchmark_min_time=0 >"$log" 2>&1 ||
           grep -q "ERROR OCCURRED" "$log"; then
            echo "$program did not run through:"
            cat "$log"
            failed=1
        fi
    done
    rm -f "$log"
    return "$failed"
}
if [ -d build/demo/bench ]; then
    phase benchmarks bench_smoke
fi
# The program and demo server of the run command's build as real processes on a virtual display, driven only by
# X input: the whole road from login to log-out, then the kill test. Screenshots and window titles stay in
# build/demo/e2e.
e2e_tests() {
    python3 tests/e2e/road.py --build build/demo --out build/demo/e2e/road
    python3 tests/e2e/kill.py --build build/demo --out build/demo/e2e/kill
}
phase e2e-tests e2e_tests
phase asan-build asan_build
# Also for what runs outside ctest's own environment: a frame used after its return is caught, as a callback
# that writes into a caller's local would be.
asan_tests() {
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_stack_use_after_return=1" run_tests build/asan
}
phase asan-tests asan_tests
if [ -x scripts/fuzz.sh ]; then
    phase fuzz bash scripts/fuzz.sh build/asan
fi
echo "== all tests passed"
print_timings

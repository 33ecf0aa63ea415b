#!/usr/bin/env bash
# The one test command: installs what is needed, builds with g++ and runs every test, then builds the tests
# again with clang under AddressSanitizer and UndefinedBehaviorSanitizer and runs them there too.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== g++ build"
cmake -G Ninja -S . -B build/gcc -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++
cmake --build build/gcc -j "$jobs"
(cd build/gcc && ctest -j "$jobs" --output-on-failure)

echo "== clang build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -G Ninja -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
      -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF -DQUORVEL_FUZZ=ON
cmake --build build/asan -j "$jobs"
(cd build/asan && ctest -j "$jobs" --output-on-failure)

if [ -x scripts/fuzz.sh ]; then
    echo "== fuzzing"
    bash scripts/fuzz.sh build/asan
fi
echo "== all tests passed"

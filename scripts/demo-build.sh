#!/usr/bin/env bash
# The build that scripts/run-demo.sh runs, and the only place that says how it is made: the program with the
# demo deployment configuration, and the demo server, in build/demo. scripts/test.sh calls it too, so that the
# tests build exactly what a user builds and its end-to-end tests run that program.
# Files are compiled in batches of 32 (unity build), lightly optimised with line-level debug information: the
# build takes minutes on two cores instead of half an hour. scripts/compile_alone_check.py then checks, from
# this build's own flags once test.sh has added the tests and benchmarks to it, that every file also compiles on
# its own.
# QUORVEL_JOBS sets the parallel build jobs (default: all cores). Expects the packages of install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

cmake -G Ninja -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
      -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=32 "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
      -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF -DQUORVEL_DEMO_SERVER=ON \
      "-DQUORVEL_DEPLOYMENT_CONFIG=$root/config/deployment.demo.json"
cmake --build build/demo -j "${QUORVEL_JOBS:-$(nproc)}" --target quorvel app quorvel-demo-server

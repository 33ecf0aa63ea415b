#!/usr/bin/env bash
# Runs the record-reader fuzz target for 60 seconds from the seed corpus. Any crash, leak, time-out or sanitizer
# report makes libFuzzer, and this script, fail; the input that caused it is kept beside the build as fuzz-*.
set -euo pipefail
build="${1:?usage: scripts/fuzz.sh <build-dir configured with clang and -DQUORVEL_FUZZ=ON>}"
root="$(cd "$(dirname "$0")/.." && pwd)"
fuzzer="$build/tests/fuzz/record_json_fuzzer"
if [ ! -x "$fuzzer" ]; then
    echo "fuzz target not found: $fuzzer (configure with clang++ and -DQUORVEL_FUZZ=ON)" >&2
    exit 1
fi

# Inputs found during the run go to a scratch copy, so the seed corpus in the repository stays as it is.
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp "$root"/tests/fuzz/corpus/* "$corpus"/

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$fuzzer" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$(cd "$build" && pwd)/fuzz-" "$corpus"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: Release, the fuzzers, the two-thread tests
# under ThreadSanitizer, then everything under ASan+UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
fuzz_seconds=${VANDRELL_FUZZ_SECONDS:-60}

scripts/build.sh release
ctest --preset release

scripts/build.sh asan
for fuzzer in build/asan/fuzz/*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    scripts/run-fuzzer.sh "$fuzzer" "$fuzz_seconds"
done
scripts/tsan.sh
ctest --preset asan

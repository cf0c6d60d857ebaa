#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: Release, the fuzzers, the two-thread tests
# under ThreadSanitizer, then everything under ASan+UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The three builds take about 12 GB; say so up front rather than failing at a link.
free_kb=$(df -Pk . | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -lt $((12 * 1024 * 1024)) ]; then
    echo "warning: only $((free_kb / 1024)) MB free here; the builds need about 12 GB" >&2
fi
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

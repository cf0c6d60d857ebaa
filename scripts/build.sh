#!/usr/bin/env bash
# Configures and builds one preset (release or asan): scripts/build.sh release [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}; shift || true
jobs=${VANDRELL_JOBS:-$(nproc)}
cmake --preset "$preset" >/dev/null
if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" -j "$jobs" --target "$@"
else
    cmake --build --preset "$preset" -j "$jobs"
fi

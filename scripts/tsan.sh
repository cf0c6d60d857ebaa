#!/usr/bin/env bash
# Builds the engine's two-thread stress test under ThreadSanitizer and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh tsan vandrell_engine_stress_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build/tsan/tests/engine/vandrell_engine_stress_tests

#!/usr/bin/env bash
# Builds the tests that run two threads at once under ThreadSanitizer and runs them: the engine's
# stress test, the parameter records and MIDI mapping, the preset manager's changed mark, and the
# synthesis core's setters and published sets.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh tsan vandrell_engine_stress_tests vandrell_parameters_tests vandrell_presets_tests vandrell_dsp_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
build/tsan/tests/engine/vandrell_engine_stress_tests
build/tsan/tests/parameters/vandrell_parameters_tests
build/tsan/tests/presets/vandrell_presets_tests
build/tsan/tests/dsp/vandrell_dsp_tests --gtest_filter='PublishedSet.*:DSPCore.SettersFromAnotherThreadWhileRendering'

#!/usr/bin/env bash
# Installs what is missing, builds the release, installs the factory content and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release
cmake --install build/release
exec build/release/tools/tonefile/vandrell-tone dump assets/BINARY/FallbackToneColor.tone

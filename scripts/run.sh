#!/usr/bin/env bash
# Installs what is missing, builds the release, installs the factory content, the program and the
# plug-ins (cmake --install), and starts the program. Without a display it runs on a private
# virtual one (Xvfb) until stopped with Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
$sudo_cmd cmake --install build/release
program=build/release/standalone/Vandrell_artefacts/Release/Vandrell
if [ -n "${DISPLAY:-}" ]; then
    exec "$program"
fi
echo "No display: running Vandrell on a virtual one (Ctrl+C stops it)."
exec tests/guisupport/run-with-display.sh "$program"

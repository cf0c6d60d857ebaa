#!/usr/bin/env bash
# Runs a command with its own JACK server on the dummy backend (no sound card needed); the
# server ends with the command.   with-jack.sh COMMAND [ARGS...]
set -euo pipefail
export JACK_DEFAULT_SERVER="vandrell-test-$$" JACK_NO_START_SERVER=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 512 >/dev/null 2>&1 &
jack=$!
trap 'kill $jack 2>/dev/null; wait $jack 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    jack_lsp >/dev/null 2>&1 && break
    kill -0 $jack 2>/dev/null || { echo "jackd did not start" >&2; exit 1; }
    sleep 0.05
done
"$@"

#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time: scripts/run-fuzzer.sh build/asan/fuzz/NAME SECONDS
# A target seeds its own corpus when given --write-seeds DIR (see tests' fuzz folders).
set -euo pipefail
fuzzer=$1; seconds=$2
name=$(basename "$fuzzer")
corpus=$(mktemp -d)
log="$corpus.log"
trap 'rm -rf "$corpus" "$log"' EXIT
artifacts="$(dirname "$fuzzer")/artifacts/$name"
# Each target's longest input, written beside it by vandrell_add_fuzzer.
max_len=$(cat "$fuzzer.max_len" 2>/dev/null || echo 65536)
mkdir -p "$artifacts"
"$fuzzer" --write-seeds "$corpus" >/dev/null 2>&1 || true
echo "fuzzing $name for ${seconds}s, inputs up to $max_len bytes"
status=0
ASAN_OPTIONS=detect_leaks=1 "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    # The finding's report and the input that caused it: the log's end alone shows neither.
    { sed -n '/==[0-9]*==[[:space:]]*ERROR/,/^SUMMARY/p' "$log" | head -n 80; } || true
    for unit in "$artifacts"/*; do
        if [ -f "$unit" ]; then
            echo "input $unit:"
            { head -c 2048 "$unit" | od -A d -c | head -n 40; } || true
        fi
    done
fi
tail -n 12 "$log"
exit "$status"

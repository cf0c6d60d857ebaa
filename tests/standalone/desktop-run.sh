#!/usr/bin/env bash
# The program as a desktop treats it, started as scripts/run.sh starts it, on a private display
# and JACK server (run-with-display.sh, with-jack.sh): JACK lists its ports as "Vandrell"; SIGTERM,
# SIGINT and SIGHUP quit it as its close button does, so a change made with the mouse is in the
# saved last state.
#   desktop-run.sh PROGRAM HOME_DIR
set -uo pipefail
program=$1
export HOME=$2
rm -rf "$HOME"
mkdir -p "$HOME/.config/Morvellan"
settings=$HOME/.config/Morvellan/Vandrell.prop
cat >"$settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="AudioSettings">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
EOF

failures=0
check() {   # check DESCRIPTION COMMAND...
    local what=$1; shift
    if "$@"; then echo "  ok   $what"; else echo "  FAIL $what"; failures=$((failures + 1)); fi
}

pid="" window=""
# Starts the program and waits for its main window, its JACK ports and the end of the splash
# screen, which lies over the window.
start() {
    "$program" >/dev/null 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || return 1
        [ -z "$window" ] && window=$(xdotool search --name '^Vandrell$' 2>/dev/null | head -1)
        [ -n "$window" ] && jack_lsp 2>/dev/null | grep -q '^Vandrell:' \
            && ! xdotool search --onlyvisible --name '^Welcome to Vandrell$' >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to ten seconds for the program to end; gives its exit status (124 if it did not end).
ended() {
    for _ in $(seq 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            return
        fi
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 124
}

last_state() {
    sed -n 's/.*name="LastState" val="\([0-9a-f]*\)".*/\1/p' "$settings" 2>/dev/null
}

# A press and a short drag on the morph pad moves its point: parameters of the instrument state.
move_morph_point() {   # move_morph_point X Y (window coordinates)
    xdotool mousemove --window "$window" "$1" "$2" mousedown 1 \
            mousemove --window "$window" $(($1 + 4)) $(($2 + 4)) mouseup 1
    sleep 0.3
}

ports_of_vandrell() {
    jack_lsp 2>/dev/null | grep '^Vandrell:'
}

# signal, then a point of the morph pad to move to: each row leaves another state behind.
signal_rows=(
    "TERM 430 120"
    "INT  520 130"
    "HUP  470 220"
)
for row in "${signal_rows[@]}"; do
    read -r signal x y <<<"$row"
    echo "SIG$signal"
    before=$(last_state)
    if ! start; then
        check "the program starts with its window and JACK ports" false
        kill -KILL "$pid" 2>/dev/null
        continue
    fi
    check "JACK lists the outputs as Vandrell:out_1 and Vandrell:out_2" \
        test "$(ports_of_vandrell | tr '\n' ' ')" = "Vandrell:out_1 Vandrell:out_2 "
    move_morph_point "$x" "$y"
    kill "-$signal" "$pid"
    ended
    check "SIG$signal ends the program with status 0" test $? -eq 0
    after=$(last_state)
    check "the last state is written and holds the change" test -n "$after" -a "$after" != "$before"
    check "and the device settings are kept" grep -q 'deviceType="JACK"' "$settings"
    check "its JACK ports are gone" test -z "$(ports_of_vandrell)"
done

echo "desktop run: $([ $failures -eq 0 ] && echo "every check passed" || echo "$failures checks failed")"
[ $failures -eq 0 ]

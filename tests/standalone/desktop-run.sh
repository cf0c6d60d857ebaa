#!/usr/bin/env bash
# The program as a desktop treats it, installed by "cmake --install" into a prefix of its own and
# started from there, on a private display and JACK server (run-with-display.sh, with-jack.sh):
# the desktop entry and the icon are in place; the window shows the icon; JACK lists the ports as
# "Vandrell"; SIGTERM, SIGINT and SIGHUP quit it as its close button does, and so does the end of
# its window from outside or of the display server, so a change made with the mouse is in the
# saved last state.
#   desktop-run.sh BUILD_DIR WORK_DIR
set -uo pipefail
work=$2
rm -rf "$work"
prefix=$work/prefix
export HOME=$work/home
mkdir -p "$HOME/.config/Morvellan"
here=$(cd "$(dirname "$0")" && pwd)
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

echo "cmake --install"
cmake --install "$1" --prefix "$prefix" --component program >/dev/null
program=$prefix/bin/Vandrell
entry=$prefix/share/applications/vandrell.desktop
icon=$prefix/share/icons/hicolor/256x256/apps/vandrell.png
check "the program is installed" test -x "$program"
check "the desktop entry is valid" desktop-file-validate "$entry"
check "it starts the installed program" grep -qx 'Exec=Vandrell' "$entry"
check "its icon is installed as a 256 x 256 picture" \
    test "$(grep -x 'Icon=.*' "$entry" | cut -d= -f2)" = vandrell -a "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = 256x256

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

# The window's _NET_WM_ICON against the installed picture: the same size and the same pixels.
window_shows_the_icon() {
    xprop -len 1000000 -id "$window" -notype 32c _NET_WM_ICON | python3 "$here/same-icon.py" "$icon"
}

# Quits the program with its mouse change, checks how it ended and what it left behind.
check_quit_after_change() {   # check_quit_after_change HOW X Y COMMAND (run with $pid and $window set)
    local how=$1 x=$2 y=$3 action=$4 before after
    before=$(last_state)
    if ! start; then
        check "the program starts with its window and JACK ports" false
        kill -KILL "$pid" 2>/dev/null
        return
    fi
    move_morph_point "$x" "$y"
    eval "$action"
    ended
    check "$how ends the program with status 0" test $? -eq 0
    after=$(last_state)
    check "the last state is written and holds the change" test -n "$after" -a "$after" != "$before"
    check "and the device settings are kept" grep -q 'deviceType="JACK"' "$settings"
    check "its JACK ports are gone" test -z "$(ports_of_vandrell)"
}

# The display goes away under the program: every connection to it is lost.
kill_display_server() {
    kill "$(tr -d ' ' <"/tmp/.X${DISPLAY#:}-lock")"
}

# Another client destroys the window, as a window manager or xdotool could.
destroy_window() {
    python3 - "$window" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x.XOpenDisplay(None))
x.XDestroyWindow(display, ctypes.c_ulong(int(sys.argv[1])))
x.XCloseDisplay(display)
PY
}

# signal, then a point of the morph pad to move to: each row leaves another state behind.
signal_rows=(
    "TERM 430 120"
    "INT  520 130"
    "HUP  470 220"
)
if start; then
    check "JACK lists the outputs as Vandrell:out_1 and Vandrell:out_2" \
        test "$(ports_of_vandrell | tr '\n' ' ')" = "Vandrell:out_1 Vandrell:out_2 "
    check "the window shows the program icon" window_shows_the_icon
    kill "$pid"
    ended
else
    check "the program starts with its window and JACK ports" false
fi

for row in "${signal_rows[@]}"; do
    read -r signal x y <<<"$row"
    echo "SIG$signal"
    check_quit_after_change "SIG$signal" "$x" "$y" "kill -$signal \$pid"
done

# How the window goes, then a point of the morph pad as above.
window_rows=(
    'xdotool-windowkill 440 140 xdotool windowkill $window'   # the server drops the program's connection
    'XDestroyWindow     500 200 destroy_window'               # only the window goes
    'Xvfb-killed        460 180 kill_display_server'          # last: no display after it
)
for row in "${window_rows[@]}"; do
    read -r how x y action <<<"$row"
    echo "$how"
    check_quit_after_change "$how" "$x" "$y" "$action"
done

echo "desktop run: $([ $failures -eq 0 ] && echo "every check passed" || echo "$failures checks failed")"
[ $failures -eq 0 ]

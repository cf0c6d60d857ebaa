#!/usr/bin/env bash
# Runs a command on a fresh Xvfb display. The display number is kept far from :0, which programs
# without DISPLAY fall back to, so other tests never reach this server by chance. With no window
# manager, JUCE windows need a few atoms to exist before they map, so they are interned first.
set -euo pipefail
xvfb=""
for display in $(shuf -i 140-239); do
    [ -e "/tmp/.X$display-lock" ] && continue
    Xvfb ":$display" -noreset -nolisten tcp -screen 0 1280x1024x24 2>/dev/null &
    xvfb=$!
    # Ours once its lock names our server and its socket exists.
    for _ in $(seq 50); do
        kill -0 $xvfb 2>/dev/null || break
        if [ "$(cat "/tmp/.X$display-lock" 2>/dev/null | tr -d ' ')" = "$xvfb" ] && [ -e "/tmp/.X11-unix/X$display" ]; then
            break 2
        fi
        sleep 0.1
    done
    kill $xvfb 2>/dev/null || true
    xvfb=""
done
[ -n "$xvfb" ] || { echo "no virtual display could be started" >&2; exit 1; }
# The server may be gone already (a test can end it on purpose).
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true' EXIT
export DISPLAY=":$display"
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_STATE WM_CHANGE_STATE \
            _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO _NET_WM_STATE \
            _NET_WM_STATE_HIDDEN _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_ABOVE; do
    xprop -root -f "$atom" 32a -set "$atom" ATOM
done
# Menus close when the process loses the focus, and without a window manager the focus can take
# a moment to settle under load: one failed run is tried again before it counts.
"$@" || { echo "run failed; trying once more on the same display" >&2; "$@"; }

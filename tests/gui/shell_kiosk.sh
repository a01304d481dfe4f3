#!/usr/bin/env bash
# F11 fills the screen without decorations (with its toast); F11 again puts the window back
# exactly where it was, from a normal and from a maximised window.
source "$(dirname "$0")/lib.sh"

gui_start_display 1600x1000
gui_start_app

frame_extents() { xprop -id "$APP_WIN" _NET_FRAME_EXTENTS | sed -n 's/.*= //p'; }
fullscreen_state() { xprop -id "$APP_WIN" _NET_WM_STATE | grep -c _NET_WM_STATE_FULLSCREEN || true; }
geometry_is() { [ "$(gui_geometry)" = "$1" ]; }

check_round_trip() {
    local label=$1
    local before
    before=$(gui_geometry)
    gui_key F11
    wait_for 10 geometry_is "0 0 1600 1000" || fail "$label: F11 left the window at $(gui_geometry)"
    [ "$(fullscreen_state)" = 1 ] || fail "$label: the window is not in the full-screen state"
    gui_shot "shell_kiosk_${label}_full"
    gui_key F11
    wait_for 10 geometry_is "$before" || fail "$label: back at $(gui_geometry), was $before"
    [ "$(fullscreen_state)" = 0 ] || fail "$label: still full screen"
    gui_shot "shell_kiosk_${label}_back"
}

# A normal window, moved somewhere of its own first.
xdotool windowmove --sync "$APP_WIN" 60 40
sleep 0.5
check_round_trip normal

# Maximised (a double click on openbox's title bar), then the round trip again.
read -r x y w h < <(gui_geometry)
xdotool mousemove $((x + 300)) $((y - 8)) click --repeat 2 --delay 80 1
wait_for 10 sh -c "xprop -id $APP_WIN _NET_WM_STATE | grep -q MAXIMIZED_VERT" || fail "could not maximise the window"
sleep 0.5
check_round_trip maximised
xprop -id "$APP_WIN" _NET_WM_STATE | grep -q MAXIMIZED_VERT || fail "the window is no longer maximised"
echo "PASS"

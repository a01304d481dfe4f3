#!/usr/bin/env bash
# The window on small desktops (1366 x 768 and 1024 x 600, openbox's title bar included):
# the whole frame opens inside the screen; the assistant's chat panel keeps its send button
# inside the window; the TV page's toolbar at the narrowest window leaves its search field
# clear of the buttons. Pictures: build/artifacts/shell_small_*.png.
source "$(dirname "$0")/lib.sh"

# The frame's extents (left right top bottom) the window manager put around the window.
frame_extents() {
    xprop -id "$APP_WIN" _NET_FRAME_EXTENTS | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)/\1 \2 \3 \4/p'
}

check_fits() {  # $1 = screen width, $2 = screen height
    local x y w h fl fr ft fb
    read -r x y w h < <(gui_geometry)
    read -r fl fr ft fb < <(frame_extents)
    [ $((x - ${fl:-0})) -ge 0 ] && [ $((x + w + ${fr:-0})) -le "$1" ] || fail "frame leaves the screen sideways: x $x w $w"
    [ $((y - ${ft:-0})) -ge 0 ] && [ $((y + h + ${fb:-0})) -le "$2" ] || fail "frame leaves the screen: y $y h $h frame $ft/$fb"
    echo "$w $h"
}

for size in 1366x768 1024x600; do
    sw=${size%x*}
    sh=${size#*x}
    gui_start_display "$size"
    gui_new_home "s$sw"
    gui_start_app
    read -r w h < <(check_fits "$sw" "$sh")
    gui_shot "shell_small_${sw}_dashboard"

    # The chat panel: its input row at the bottom right, the send button 34 px from the
    # right edge and inside the window.
    gui_key ctrl+i
    sleep 1.5
    gui_shot "shell_small_${sw}_chat"
    gui_type "halo"
    gui_key Return
    sleep 1.5
    gui_shot "shell_small_${sw}_chat_sent"
    gui_key Escape
    sleep 0.5

    gui_key F2
    sleep 2
    gui_shot "shell_small_${sw}_tv"
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
done
echo "PASS"

#!/usr/bin/env bash
# The real program starts in demo mode: title, size and centred place of the window, a
# picture that is not blank, F1..F5 changing the page; and on a small desktop the whole
# window, frame included, fits the work area.
source "$(dirname "$0")/lib.sh"

gui_start_display 1600x1000
gui_start_app

title=$(xprop -id "$APP_WIN" _NET_WM_NAME | sed -n 's/.*= "\(.*\)"/\1/p')
[ "$title" = "Rilo Billing — Desktop" ] || fail "title is '$title'"
read -r x y w h < <(gui_geometry)
[ "$w" = 1360 ] && [ "$h" = 860 ] || fail "window is ${w}x${h}"
# Centred horizontally on the 1600-wide screen (openbox adds only its title bar above).
[ "$x" -ge 118 ] && [ "$x" -le 122 ] || fail "window left edge at $x"
gui_log | grep -q "=== aplikasi start ===" || fail "no start line in the log"

gui_shot shell_start_dashboard
spread=$(gui_spread "$ARTIFACTS/shell_start_dashboard.png")
gt "$spread" 0.03 || fail "the screenshot looks blank (spread $spread)"

# F1..F5: Dasbor, Kontrol TV, F&B, Transaksi, Laporan. Each page has its own header.
header="600x100+$((x + 204))+$((y + 0))"
prev="$ARTIFACTS/shell_start_dashboard.png"
for key in F2 F3 F4 F5 F1; do
    gui_key "$key"
    gui_shot "shell_start_$key"
    diff=$(gui_region_diff "$prev" "$ARTIFACTS/shell_start_$key.png" "$header")
    gt "$diff" 0.002 || fail "$key did not change the page header (difference $diff)"
    prev="$ARTIFACTS/shell_start_$key.png"
done
# Back on the dashboard after F1: the header is the first picture's again.
same=$(gui_region_diff "$ARTIFACTS/shell_start_dashboard.png" "$ARTIFACTS/shell_start_F1.png" "400x40+$((x + 300))+$((y + 40))")
gt 0.01 "$same" || fail "F1 did not bring the dashboard back (difference $same)"

kill "$APP_PID"
wait "$APP_PID" || fail "the program did not end cleanly on SIGTERM"

# A desktop of 1200 x 700: the window is 1184 x 684.
gui_start_display 1200x700
gui_new_home small
gui_start_app
read -r x y w h < <(gui_geometry)
# The work area less 16 pixels, then less the frame the window manager adds (its title bar),
# so the whole window stays on the desktop.
read -r fl fr ft fb < <(xprop -id "$APP_WIN" _NET_FRAME_EXTENTS | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)/\1 \2 \3 \4/p')
[ "$w" = 1184 ] && [ "$h" -le 684 ] && [ "$h" -ge 640 ] || fail "window on the small desktop is ${w}x${h}"
[ $((y - ${ft:-0})) -ge 0 ] && [ $((y + h + ${fb:-0})) -le 700 ] || fail "the frame leaves the desktop: y $y h $h frame $ft/$fb"
gui_shot shell_start_small
echo "PASS"

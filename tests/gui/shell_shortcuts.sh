#!/usr/bin/env bash
# The shell's shortcuts in the real window: Ctrl+L locks (the PIN typed on the keyboard
# unlocks), Ctrl+K opens the palette and Esc closes it, Ctrl+Shift+G switches the rendering
# mode and stores it.
source "$(dirname "$0")/lib.sh"

gui_start_display 1600x1000
gui_start_app
read -r x y w h < <(gui_geometry)
middle="600x300+$((x + 400))+$((y + 250))"
settings="$GUI_HOME/data/RiloBilling/settings.json"

gui_shot shell_shortcuts_plain
changed() { gt "$(gui_region_diff "$ARTIFACTS/shell_shortcuts_plain.png" "$ARTIFACTS/$1.png" "$middle")" 0.02; }

gui_key ctrl+l
gui_shot shell_shortcuts_locked
changed shell_shortcuts_locked || fail "Ctrl+L showed no lock"
gui_key F2
xdotool type --delay 120 5826
sleep 0.8
gui_shot shell_shortcuts_unlocked
changed shell_shortcuts_unlocked && fail "the PIN did not unlock (or F2 got through the lock)"

gui_key ctrl+k
gui_shot shell_shortcuts_palette
changed shell_shortcuts_palette || fail "Ctrl+K showed no palette"
gui_key Escape
gui_shot shell_shortcuts_palette_closed
changed shell_shortcuts_palette_closed && fail "Esc did not close the palette"

gui_key ctrl+shift+g
wait_for 60 grep -q '"render_mode":2' "$settings" || fail "Ctrl+Shift+G stored no hardware mode: $(cat "$settings")"
gui_log | grep -q "mode hardware (GPU) aktif" || fail "no log line for the switch"
# The switch made a new window: send the next key to that one, and give a machine without a
# GPU time to draw in hardware mode.
sleep 1
gui_wait_window
gui_key ctrl+shift+g
wait_for 60 grep -q '"render_mode":1' "$settings" || fail "the second Ctrl+Shift+G stored no software mode"
gui_shot shell_shortcuts_software
gt "$(gui_spread "$ARTIFACTS/shell_shortcuts_software.png")" 0.03 || fail "nothing drawn after the switches"
echo "PASS"

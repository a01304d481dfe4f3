#!/usr/bin/env bash
# This PC's settings on the profile page, in the real window: the operator card opens the
# page, the receipt footer and the cashier PIN are typed into their fields and saved with
# "Simpan Struk & PIN"; settings.json then holds both, Ctrl+L locks, the old PIN is refused
# and the new one unlocks.
source "$(dirname "$0")/lib.sh"

gui_start_display 1600x1000
gui_start_app
read -r x y w h < <(gui_geometry)
SETTINGS="$GUI_HOME/data/RiloBilling/settings.json"

pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]\n" info:; }
amber_at() {
    local r g b
    read -r r g b < <(pixel "$1" "$2" "$3")
    [ "$r" -gt 200 ] && [ "$g" -gt 120 ] && [ "$g" -lt 190 ] && [ "$b" -lt 60 ]
}
type_slowly() {
    xdotool windowactivate --sync "$APP_WIN" >/dev/null 2>&1 || true
    xdotool type --delay 120 -- "$1"
    sleep 0.8
}
erase() {
    gui_key ctrl+a
    xdotool key --clearmodifiers --delay 20 --repeat "$1" BackSpace
    sleep 0.4
}

# The page: content from (230, 118), two columns of (W - 256 - 16) / 2 for the demo's
# administrator; the "Keamanan & Struk" card starts 52 + 290 + 16 below the content's top.
gui_shot profile_gui_dashboard
gui_click 100 $((h - 100))
sleep 1
gui_shot profile_gui_page
header="400x40+$((x + 300))+$((y + 40))"
diff=$(gui_region_diff "$ARTIFACTS/profile_gui_dashboard.png" "$ARTIFACTS/profile_gui_page.png" "$header")
gt "$diff" 0.01 || fail "the operator card did not open the profile page (difference $diff)"

card_y=$((118 + 52 + 290 + 16))
footer_y=$((card_y + 68 + 25))
pin_y=$((card_y + 130 + 25))
col_w=$(((w - 256 - 16) / 2))
pin_w=$((col_w - 48 - 160))
gui_click $((254 + 200)) "$footer_y"
erase 80
type_slowly "Sampai jumpa di Rilo"
gui_click $((254 + pin_w / 2)) "$pin_y"
erase 12
type_slowly "24x68"
gui_shot profile_gui_typed
gui_click $((254 + pin_w + 10 + 75)) "$pin_y"
sleep 0.5
gui_shot profile_gui_saved

wait_for 10 grep -q '"cashier_pin":"2468"' "$SETTINGS" || fail "the PIN was not stored: $(cat "$SETTINGS" 2>/dev/null)"
grep -q '"receipt_footer":"Sampai jumpa di Rilo"' "$SETTINGS" || fail "the footer was not stored: $(cat "$SETTINGS")"

# The lock takes the new PIN only.
lock_x=$((x + (w - 360) / 2))
lock_y=$((y + (h - 430) / 2))
gui_key ctrl+l
gui_shot profile_gui_locked
amber_at "$ARTIFACTS/profile_gui_locked.png" $((lock_x + 180)) $((lock_y + 1)) || fail "no lock card after Ctrl+L"
type_slowly 5826
gui_shot profile_gui_old_pin
amber_at "$ARTIFACTS/profile_gui_old_pin.png" $((lock_x + 180)) $((lock_y + 1)) || fail "the old PIN unlocked the window"
type_slowly 2468
gui_shot profile_gui_unlocked
amber_at "$ARTIFACTS/profile_gui_unlocked.png" $((lock_x + 180)) $((lock_y + 1)) && fail "the new PIN did not unlock"
echo "PASS"

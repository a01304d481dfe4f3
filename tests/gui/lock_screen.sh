#!/usr/bin/env bash
# The cashier lock in the real window: Ctrl+L covers the window with the PIN card, a wrong
# PIN typed on the keyboard shows the red message and leaves it locked, the right one
# (the default cashier PIN) unlocks it.
source "$(dirname "$0")/lib.sh"

gui_start_display 1600x1000
gui_start_app
read -r x y w h < <(gui_geometry)

# Root coordinates of a point on the lock card (card origin = ((W-360)/2, (H-430)/2)).
card_x=$((x + (w - 360) / 2))
card_y=$((y + (h - 430) / 2))
# "R G B" of one pixel, with the line end read needs.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]\n" info:; }
amber_at() {
    local r g b
    read -r r g b < <(pixel "$1" "$2" "$3")
    [ "$r" -gt 200 ] && [ "$g" -gt 120 ] && [ "$g" -lt 190 ] && [ "$b" -lt 60 ]
}
type_digits() {
    xdotool windowactivate --sync "$APP_WIN" >/dev/null 2>&1 || true
    xdotool type --delay 120 "$1"
    sleep 0.8
}

gui_shot lock_before
amber_at "$ARTIFACTS/lock_before.png" $((card_x + 180)) $((card_y + 1)) && fail "the card shows before locking"

gui_key ctrl+l
gui_shot lock_locked
amber_at "$ARTIFACTS/lock_locked.png" $((card_x + 180)) $((card_y + 1)) || fail "no lock card after Ctrl+L"
# The page under the card is dimmed almost to black.
read -r r g b < <(pixel "$ARTIFACTS/lock_locked.png" $((x + 100)) $((y + 118)))
[ $((r + g + b)) -lt 60 ] || fail "the window under the lock is not dimmed ($r $g $b)"

# Three digits fill three of the four dots (dot i centred at card_x + 132 + 32 i, card_y + 132).
type_digits 111
gui_shot lock_three_digits
for i in 0 1 2; do
    amber_at "$ARTIFACTS/lock_three_digits.png" $((card_x + 132 + 32 * i)) $((card_y + 132)) || fail "dot $i not filled"
done
amber_at "$ARTIFACTS/lock_three_digits.png" $((card_x + 132 + 96)) $((card_y + 132)) && fail "the fourth dot is filled early"

# The fourth digit checks: wrong, so the dots empty, the red line appears, the card stays.
type_digits 1
gui_shot lock_wrong
amber_at "$ARTIFACTS/lock_wrong.png" $((card_x + 132)) $((card_y + 132)) && fail "dots still filled after a wrong PIN"
amber_at "$ARTIFACTS/lock_wrong.png" $((card_x + 180)) $((card_y + 1)) || fail "a wrong PIN unlocked the window"
message="320x16+$((card_x + 20))+$((card_y + 150))"
diff=$(gui_region_diff "$ARTIFACTS/lock_three_digits.png" "$ARTIFACTS/lock_wrong.png" "$message")
gt "$diff" 0.01 || fail "no message line after a wrong PIN (difference $diff)"

# Keys other than digits and the pad's own do nothing: F2 does not change the page below.
gui_key F2
type_digits 5826
gui_shot lock_unlocked
amber_at "$ARTIFACTS/lock_unlocked.png" $((card_x + 180)) $((card_y + 1)) && fail "the right PIN did not unlock"
header="400x40+$((x + 300))+$((y + 40))"
same=$(gui_region_diff "$ARTIFACTS/lock_before.png" "$ARTIFACTS/lock_unlocked.png" "$header")
gt 0.01 "$same" || fail "a key pressed under the lock changed the page (difference $same)"
echo "PASS"

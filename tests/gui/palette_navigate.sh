#!/usr/bin/env bash
# The command palette in the real window: Ctrl+K opens it over the page, a typed query and
# Enter open "Laporan"; opened again, Up wraps from the first row to the eighth ("Laporan"
# with the empty query) and Enter opens it; Esc closes without a change.
source "$(dirname "$0")/lib.sh"

gui_start_display 1600x1000
gui_start_app
read -r x y w h < <(gui_geometry)

header="400x40+$((x + 300))+$((y + 40))"
# The panel's first row (py = 0.18 H, rows from py + 90) and the page area it covers.
panel="440x160+$((x + (w - 440) / 2))+$((y + h * 18 / 100 + 90))"
type_text() {
    xdotool windowactivate --sync "$APP_WIN" >/dev/null 2>&1 || true
    xdotool type --delay 120 "$1"
    sleep 0.8
}

gui_shot_still palette_dashboard "$header"
gui_key F5
gui_shot_still palette_reference_laporan "$header"
gui_key F1
gui_shot_still palette_back "$header"

gui_key ctrl+k
gui_shot_still palette_open "$panel"
diff=$(gui_region_diff "$ARTIFACTS/palette_dashboard.png" "$ARTIFACTS/palette_open.png" "$panel")
gt "$diff" 0.02 || fail "Ctrl+K showed no palette (difference $diff)"

type_text lapor
gui_shot palette_query
gui_key Return
gui_shot_still palette_after_enter "$header"
same=$(gui_region_diff "$ARTIFACTS/palette_reference_laporan.png" "$ARTIFACTS/palette_after_enter.png" "$header")
gt 0.01 "$same" || fail "Enter on \"Laporan\" did not open the report page (difference $same)"
closed=$(gui_region_diff "$ARTIFACTS/palette_reference_laporan.png" "$ARTIFACTS/palette_after_enter.png" "$panel")
gt 0.02 "$closed" || fail "the palette stayed open after Enter (difference $closed)"

gui_key F1
gui_key ctrl+k
gui_key Escape
gui_shot_still palette_escaped "$panel"
same=$(gui_region_diff "$ARTIFACTS/palette_dashboard.png" "$ARTIFACTS/palette_escaped.png" "$panel")
gt 0.02 "$same" || fail "Esc did not close the palette (difference $same)"

gui_key ctrl+k
gui_key Up
gui_shot palette_wrapped
gui_key Return
gui_shot_still palette_after_wrap "$header"
same=$(gui_region_diff "$ARTIFACTS/palette_reference_laporan.png" "$ARTIFACTS/palette_after_wrap.png" "$header")
gt 0.01 "$same" || fail "Up then Enter did not open the eighth row, \"Laporan\" (difference $same)"
echo "PASS"

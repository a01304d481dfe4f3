#!/usr/bin/env bash
# Demo mode reads the release description from the file RILO_DEMO_UPDATE names (here with a
# byte-order mark and an older, mandatory version): the dialog shows four seconds after
# start, Esc does not close it, a download from a closed loopback port fails with the
# download message, and "Tutup" closes the failure.
source "$(dirname "$0")/lib.sh"

gui_start_display 1600x1000

manifest="$GUI_TMP/demo-update.json"
printf '\xEF\xBB\xBF' >"$manifest"
cat >>"$manifest" <<'EOF'
{"version": "1.0.2", "mandatory": "ya", "released": "2025-03-07", "size_mb": 24.5,
 "url": "http://127.0.0.1:9/RiloBilling", "sha256": "00",
 "notes": "Laporan shift per kasir. Ok! Struk dicetak lebih cepat"}
EOF
export RILO_DEMO_UPDATE="$manifest"

gui_start_app
wait_for 60 sh -c "grep -q 'UPDATE\] versi 1.0.2 tersedia (wajib)' '$GUI_HOME/data/RiloBilling/rilo.log'" ||
    fail "the demo release was not shown: $(gui_log)"
# Three one-line entries from the notes (a three-character sentence counts): a 156 px list.
read -r wx wy W H <<<"$(gui_geometry)"
read -r cx cy cw ch primary_x later_x button_y <<<"$(awk -v W="$W" -v H="$H" 'BEGIN {
    cw = (W - 48 < 640) ? W - 48 : 640; ch = 156 + 288
    x0 = (W - cw) / 2; y0 = (H - ch) / 2; f = y0 + ch - 96
    printf "%d %d %d %d %d %d %d\n", x0, y0, cw, ch, x0 + cw - 208 + 90, x0 + cw - 332 + 56, f + 48 }')"
card="$((cw - 40))x$((ch - 120))+$((wx + cx + 20))+$((wy + cy + 20))"
gui_shot_still update_demo_dialog "$card"

# Mandatory: Esc leaves the card exactly where it was.
gui_key Escape
gui_shot update_demo_after_esc
diff=$(gui_region_diff "$ARTIFACTS/update_demo_dialog.png" "$ARTIFACTS/update_demo_after_esc.png" "$card")
gt 0.01 "$diff" || fail "Esc changed the mandatory dialog (difference $diff)"

gui_click "$primary_x" "$button_y"  # "Update Sekarang"
wait_for 60 sh -c "grep -q 'UPDATE\] gagal: Gagal mengunduh file update. Coba lagi nanti.' '$GUI_HOME/data/RiloBilling/rilo.log'" ||
    fail "no download failure: $(gui_log)"
sleep 0.8
gui_shot update_demo_failed

gui_click "$later_x" "$button_y"  # "Tutup"
gui_shot update_demo_closed
diff=$(gui_region_diff "$ARTIFACTS/update_demo_failed.png" "$ARTIFACTS/update_demo_closed.png" "$card")
gt "$diff" 0.02 || fail "the card is still there after Tutup (difference $diff)"
kill -0 "$APP_PID" || fail "the program ended"
echo "PASS"

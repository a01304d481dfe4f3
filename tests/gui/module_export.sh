#!/usr/bin/env bash
# The bookings' module page in the real window against the standalone fake cloud: signed in
# as the owner, "Booking" is opened from the command palette, the search field narrows the
# table, a category chip filters it, and "Ekspor CSV" saves every loaded row through the real
# save dialog (zenity, answered with xdotool); Python's csv module reads the file back.
source "$(dirname "$0")/lib.sh"

gui_start_cloud
cloud_count() { grep -c -- "$1" "$CLOUD_LOG" || true; }
cloud_count_above() { [ "$(cloud_count "$1")" -gt "$2" ]; }

gui_start_display 1600x1000
export RILO_DEMO=""
gui_start_app
read -r X Y W H < <(gui_geometry)
[ "$W" = 1360 ] && [ "$H" = 860 ] || fail "window is ${W}x${H}"
sleep 1
gui_key Tab
gui_type "owner"
gui_key Tab
gui_type "owner-sandi-1"
gui_key Return
wait_for 90 cloud_count_above "GET /mobile/api_native/badge_counts" 0 || fail "the sign-in did not reach the dashboard"
sleep 1.5

gui_key ctrl+k
gui_type "booking"
gui_key Return
wait_for 90 cloud_count_above "GET /mobile/api_native/booking" 0 ||
    fail "the module page did not load its list: $(tail -n 5 "$CLOUD_LOG")"
sleep 1.5
gui_shot module_export_list

# The page's rectangle starts at (CX, CY) and ends at CR; the toolbar row is 66 below its top.
CX=230 CY=118 CR=1334
T=$((CY + 66 + 17))
gui_click $((CX + 105)) $T
gui_type "rina"
sleep 0.8
gui_shot module_export_search
# One of the two bookings is Rina's: the second row of the table empties.
second="1104x60+$((X + CX))+$((Y + CY + 212))"
d=$(gui_region_diff "$ARTIFACTS/module_export_list.png" "$ARTIFACTS/module_export_search.png" "$second")
gt "$d" 0.01 || fail "the search did not narrow the table (difference $d)"
gui_key Escape
sleep 0.5

# The first category chip after "Semua" (the first booking's number, BKG-0091) keeps Agus.
gui_click 540 $T
sleep 0.8
gui_shot module_export_chip
d=$(gui_region_diff "$ARTIFACTS/module_export_list.png" "$ARTIFACTS/module_export_chip.png" "$second")
gt "$d" 0.01 || fail "the chip did not filter the table (difference $d)"
d=$(gui_region_diff "$ARTIFACTS/module_export_search.png" "$ARTIFACTS/module_export_chip.png" \
    "1104x60+$((X + CX))+$((Y + CY + 148))")
gt "$d" 0.01 || fail "the chip shows the same row as the search (difference $d)"
gui_click 470 $T

# "Ekspor CSV": the save dialog gets a full path.
OUT="$GUI_TMP/booking.csv"
gui_click $((CR - 94)) $T
wid=""
end=$((SECONDS + 90))
while [ -z "$wid" ]; do
    [ $SECONDS -lt $end ] || fail "no save dialog appeared"
    wid=$(xdotool search --onlyvisible --class zenity 2>/dev/null | head -1 || true)
    [ -n "$wid" ] || sleep 0.2
done
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid" || true
sleep 0.8
xdotool key ctrl+a
xdotool type --delay 40 "$OUT"
sleep 0.4
xdotool key Return
wait_for 60 test -s "$OUT" || fail "no CSV was written"
sleep 1
gui_shot module_export_done

python3 - "$OUT" <<'PY' || fail "the CSV does not read back: $(head -c 400 "$OUT")"
import csv, sys
raw = open(sys.argv[1], "rb").read()
assert raw.startswith(b"\xef\xbb\xbf"), "byte-order mark"
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8-sig")))
assert rows[0] == ["ID", "Judul / Nama", "Subjudul / Kategori", "Status", "Nominal (Rp/IDR)",
                   "Keterangan Tambahan"], rows[0]
# Every loaded row, in load order, whatever the search and chip showed.
names = [r[1] for r in rows[1:]]
assert names == ["Agus Wijaya", "Rina Marlina"], names
assert rows[1][0] == "1" and rows[1][2] == "BKG-0091" and rows[1][4] == "150000", rows[1]
assert all(len(r) == 6 for r in rows), rows
print("rows", len(rows) - 1)
PY
cp "$OUT" "$ARTIFACTS/module_export_gui.csv"
echo "PASS"

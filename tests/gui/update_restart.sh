#!/usr/bin/env bash
# Self-update of the real program: a copy of it in a private install folder, the fake cloud
# on 127.0.0.1 publishing version 1.0.19 whose file is a stand-in program. The dialog shows
# four seconds after start; "Update Sekarang" downloads and checks the file, "Restart &
# Pasang" puts it in place of the program and starts it in the same process, which the
# stand-in reports (its pid, its path, whether the single-instance lock was let go).
source "$(dirname "$0")/lib.sh"

gui_start_display 1600x1000

# The program runs from a copy, so the build's own binary is never the one replaced.
build_bin=$BIN
build_sum=$(sha256sum "$build_bin" | cut -d' ' -f1)
INSTALL="$GUI_TMP/install"
mkdir -p "$INSTALL"
cp "$build_bin" "$INSTALL/rilo-billing"
BIN="$INSTALL/rilo-billing"

release_file="$GUI_TMP/release/rilo-billing"
mkdir -p "$(dirname "$release_file")"
cp "$BUILD/tests/rilo-update-standin" "$release_file"
# Padding after the last section keeps it a runnable program above the 300,000-byte floor.
[ "$(stat -c %s "$release_file")" -ge 400000 ] || truncate -s 400000 "$release_file"
manifest="$GUI_TMP/release/manifest.json"
cat >"$manifest" <<'EOF'
{"released": "2025-03-07", "size_mb": 1.5,
 "highlights": [
   {"type": "baru", "title": "Laporan shift per kasir"},
   {"type": "fix", "title": "Timer TV tidak lagi meloncat"},
   "Struk dicetak lebih cepat"]}
EOF

"$BUILD/tests/rilo-fake-cloud" --port 0 --publish-release 1.0.19 --release-file "$release_file" \
    --release-manifest "$manifest" >"$GUI_TMP/cloud.port" 2>"$GUI_TMP/cloud.log" &
GUI_PIDS+=($!)
wait_for 20 test -s "$GUI_TMP/cloud.port" || fail "the fake cloud did not start: $(cat "$GUI_TMP/cloud.log")"
GUI_API_BASE="http://127.0.0.1:$(head -n1 "$GUI_TMP/cloud.port")/mobile/api_native"

export RILO_DEMO=""  # signed out: the check goes to the service
export RILO_STANDIN_REPORT="$GUI_TMP/standin.txt"
gui_start_app
wait_for 60 sh -c "grep -q 'UPDATE\] versi 1.0.19 tersedia' '$GUI_HOME/data/RiloBilling/rilo.log'" ||
    fail "no release announced: $(gui_log)"
sleep 1  # the card has risen
gui_shot update_restart_available

# The card's buttons, from the window's size: three one-line highlights make a 156 px list.
read -r _ _ W H <<<"$(gui_geometry)"
read -r primary_x primary_y <<<"$(awk -v W="$W" -v H="$H" 'BEGIN {
    cw = (W - 48 < 640) ? W - 48 : 640; ch = 156 + 288
    x0 = (W - cw) / 2; y0 = (H - ch) / 2; f = y0 + ch - 96
    printf "%d %d\n", x0 + cw - 208 + 90, f + 27 + 21 }')"

gui_click "$primary_x" "$primary_y"  # "Update Sekarang"
wait_for 60 sh -c "grep -q 'file versi 1.0.19 lolos pemeriksaan' '$GUI_HOME/data/RiloBilling/rilo.log'" ||
    fail "the download was not accepted: $(gui_log)"
sleep 0.5
gui_shot update_restart_ready
cmp -s "$INSTALL/rilo-billing" "$build_bin" || fail "the program changed before Restart & Pasang"
staging="$GUI_HOME/data/RiloBilling-update"
[ "$(stat -c %a "$staging")" = 700 ] || fail "the staging folder is not private: $(stat -c %a "$staging")"

gui_click "$primary_x" "$primary_y"  # "Restart & Pasang"
wait_for 60 test -s "$RILO_STANDIN_REPORT" || fail "the new program did not start: $(gui_log)"
report=$(cat "$RILO_STANDIN_REPORT")
echo "stand-in: $report"
[[ "$report" == "pid=$APP_PID exe=$INSTALL/rilo-billing lock=free args=" ]] ||
    fail "unexpected start of the new program: $report"
cmp -s "$INSTALL/rilo-billing" "$release_file" || fail "the installed program is not the release file"
[ "$(stat -c %a "$INSTALL/rilo-billing")" = 755 ] || fail "the program lost its mode"
[ -z "$(find "$INSTALL" -mindepth 1 ! -name rilo-billing)" ] || fail "leftovers beside the program: $(ls -a "$INSTALL")"
gui_log | grep -q 'UPDATE\] versi 1.0.19 terpasang' || fail "no install line in the log"
[ "$(sha256sum "$build_bin" | cut -d' ' -f1)" = "$build_sum" ] || fail "the build's binary changed"
echo "PASS"

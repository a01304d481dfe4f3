#!/usr/bin/env bash
# A file dialog never stops the program: signed in against the standalone fake cloud, the
# history's CSV export opens the real save dialog (zenity) and it stays open while a prepaid
# rental reaches its end (as long as the checks need, some 20 s). Meanwhile the badge polls
# keep reaching the service, the expiry guard stops the session there, and the window keeps
# drawing; the window's own clicks wait. Escape then closes the dialog as a cancel, and the
# page answers again. A second export named into a folder nothing can be written to says so
# as an error and leaves no file. Pictures: build/artifacts/shell_dialog_*.png.
source "$(dirname "$0")/lib.sh"
export NO_AT_BRIDGE=1 GTK_A11Y=none

gui_start_cloud
count() { grep -cE -- "$1" "$CLOUD_LOG" || true; }
badge_polls() { count "GET /mobile/api_native/badge_counts(\.php)?"; }
stops() { count "POST /mobile/api_native/unit_control(\.php)?\?action=stop"; }
unit_lists() { count "GET /mobile/api_native/tv( |\?|$)"; }
at_least() { [ "$(eval "$1")" -ge "$2" ]; }

gui_start_display 1600x1000
gui_new_home dialog
RILO_DEMO="" gui_start_app
read -r X Y W H < <(gui_geometry)
# PS 2's prepaid session ends 25 s from now: set just before signing in, so a slow start of
# the program cannot use up the time before the dialog opens.
cloud="http://127.0.0.1:$CLOUD_PORT"
curl -s "$cloud/_fake/table?name=tv_units" >"$GUI_TMP/units.json"
python3 - "$GUI_TMP/units.json" <<'PY' >"$GUI_TMP/units-new.json"
import json, sys, time
units = json.load(open(sys.argv[1]))
for u in units:
    if u["id"] == 2:
        u["session"]["target_epoch"] = int(time.time()) + 25
print(json.dumps(units))
PY
curl -s -X POST -H "Content-Type: application/json" "$cloud/_fake/table?name=tv_units" --data-binary @"$GUI_TMP/units-new.json" | grep -q true ||
    fail "the fake cloud did not take the units"

gui_key Tab
gui_type "owner"
gui_key Tab
gui_type "owner-sandi-1"
gui_key Return
wait_for 30 at_least unit_lists 1 || fail "no unit list after signing in: $(tail -n 5 "$CLOUD_LOG")"
gui_key F4
sleep 2.5

# "Ekspor CSV" in the history's toolbar, left of the refresh button.
gui_click $((W - 125)) 201
zenity_win=""
end=$((SECONDS + 60))
while [ -z "$zenity_win" ]; do
    [ $SECONDS -lt $end ] || fail "the save dialog did not open"
    zenity_win=$(xdotool search --onlyvisible --class zenity 2>/dev/null | head -n1 || true)
    [ -n "$zenity_win" ] || sleep 0.2
done
opened=$SECONDS
polls_before=$(badge_polls)
stops_before=$(stops)
[ "$stops_before" = 0 ] || fail "PS 2 ended before the dialog opened: the check needs it to end under the dialog"
gui_shot shell_dialog_open

# A click into the program's window while the dialog is open is dropped; frames go on.
xdotool mousemove --window "$APP_WIN" 100 300 click 1
wait_for 45 at_least stops $((stops_before + 1)) ||
    fail "the expiry guard sent no stop while the dialog was open: $(tail -n 10 "$CLOUD_LOG")"
# The badge polls keep their 5 s pace: four of them (some 20 s of the dialog) are enough to
# tell, however early the stop came.
wait_for 40 at_least badge_polls $((polls_before + 4)) ||
    fail "only $(($(badge_polls) - polls_before)) badge polls in $((SECONDS - opened)) s with the dialog open"
kill -0 "$APP_PID" || fail "the program ended"
xdotool search --onlyvisible --class zenity >/dev/null 2>&1 || fail "the dialog closed by itself"
gui_shot shell_dialog_after_end
polls=$(($(badge_polls) - polls_before))
held=$((SECONDS - opened))

# Escape closes the dialog (a cancel: no toast, no file); the window takes clicks again.
xdotool windowactivate --sync "$zenity_win" >/dev/null 2>&1 || xdotool windowfocus --sync "$zenity_win" || true
xdotool key Escape
wait_for 20 sh -c "! xdotool search --onlyvisible --class zenity >/dev/null 2>&1" || fail "Escape did not close the dialog"
sleep 1

# A second export, named into /proc (no file can be made there): an error toast naming the
# file, never the success line.
gui_click $((W - 125)) 201
wait_for 60 sh -c "xdotool search --onlyvisible --class zenity >/dev/null 2>&1" || fail "the second save dialog did not open"
zenity_win=$(xdotool search --onlyvisible --class zenity | head -n1)
sleep 1
xdotool windowactivate --sync "$zenity_win" >/dev/null 2>&1 || xdotool windowfocus --sync "$zenity_win" || true
xdotool key ctrl+a
xdotool type --delay 40 "/proc/hasil"
sleep 0.3
xdotool key Return
wait_for 30 grep -q "Gagal menulis file: /proc/hasil.csv" "$GUI_HOME/data/RiloBilling/rilo.log" ||
    fail "no failed write of /proc/hasil.csv: $(gui_log | tail -n 3)"
sleep 0.5
gui_shot shell_dialog_unwritable
[ ! -e /proc/hasil.csv ] || fail "a file appeared in /proc"
wait_for 20 sh -c "! xdotool search --onlyvisible --class zenity >/dev/null 2>&1" || fail "the second dialog stayed open"

lists=$(unit_lists)
gui_key F2
wait_for 20 at_least unit_lists $((lists + 1)) || fail "the window did not answer after the dialog closed"
sleep 2
gui_shot shell_dialog_closed
echo "PASS: $polls badge polls and the expiry stop in the $held s the dialog was open"

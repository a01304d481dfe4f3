#!/usr/bin/env bash
# A second start (even with --cpu) asks the running copy to come forward and ends with 0
# without touching the settings; the first window is restored and raised.
source "$(dirname "$0")/lib.sh"

gui_start_display 1600x1000
gui_start_app
first=$APP_PID
first_win=$APP_WIN
settings="$GUI_HOME/data/RiloBilling/settings.json"
before=$(cat "$settings" 2>/dev/null || echo "(none)")

xdotool windowminimize --sync "$first_win"
wait_for 10 sh -c "xwininfo -id $first_win | grep -q IsUnMapped" || fail "the window did not minimise"

gui_launch --cpu
second=$APP_PID
status=0
wait_for 30 sh -c "! kill -0 $second 2>/dev/null" || fail "the second start is still running"
wait "$second" || status=$?
[ "$status" = 0 ] || fail "the second start ended with $status"

wait_for 10 sh -c "xwininfo -id $first_win | grep -q IsViewable" || fail "the first window did not come back"
wait_for 10 sh -c "[ \"\$(xdotool getactivewindow)\" = $first_win ]" || fail "the first window is not the active one"
kill -0 "$first" || fail "the first copy ended"
after=$(cat "$settings" 2>/dev/null || echo "(none)")
[ "$before" = "$after" ] || fail "the second start changed the settings: $after"
[ "$(gui_log | grep -c '=== aplikasi start ===')" = 1 ] || fail "the second start wrote to the log"
APP_WIN=$first_win
gui_shot shell_single_instance_forward
echo "PASS"

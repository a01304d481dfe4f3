#!/usr/bin/env bash
# A fatal signal is written to the log as the CRASH line, after the start line.
source "$(dirname "$0")/lib.sh"

gui_start_display 1360x900
gui_start_app
kill -SEGV "$APP_PID"
status=0
wait "$APP_PID" || status=$?
[ "$status" != 0 ] || fail "the program survived SIGSEGV"
log=$(gui_log)
echo "$log" | grep -n "=== aplikasi start ===\|CRASH" >&2
start_line=$(echo "$log" | grep -n "=== aplikasi start ===" | head -n1 | cut -d: -f1)
crash_line=$(echo "$log" | grep -n "CRASH kode=0x0000000B alamat=" | head -n1 | cut -d: -f1)
[ -n "$start_line" ] || fail "no start line"
[ -n "$crash_line" ] || fail "no CRASH line: $log"
[ "$crash_line" -gt "$start_line" ] || fail "the CRASH line comes before the start line"
echo "PASS"

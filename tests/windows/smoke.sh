#!/usr/bin/env bash
# RiloBilling.exe under Wine on the Windows test step's X display: the program starts, shows
# its window "Rilo Billing — Desktop" on the sign-in page, the owner signs in against the
# fake cloud on loopback over plain http, and the dashboard loads its badge counts. Pictures
# of the sign-in page and the dashboard go to the artifacts folder.
#
#   smoke.sh <RiloBilling.exe> <fake cloud program (Linux build)> <artifacts folder>
#
# Run by ctest of the cross build (scripts/test_windows), which gives WINEPREFIX and DISPLAY.
set -euo pipefail

EXE=$1
CLOUD=$2
ARTIFACTS=$3
WINE=${RILO_WINE:-/usr/lib/wine/wine64}
mkdir -p "$ARTIFACTS"
: "${WINEPREFIX:?the Windows test step sets WINEPREFIX}"
: "${DISPLAY:?the Windows test step sets DISPLAY}"
[ -f "$EXE" ] || { echo "FAIL: no $EXE" >&2; exit 1; }
[ -x "$CLOUD" ] || { echo "FAIL: no fake cloud at $CLOUD (the Linux build makes it)" >&2; exit 1; }
export LC_ALL=C.UTF-8

TMP=$(mktemp -d "${TMPDIR:-/tmp}/rilo-winsmoke-XXXXXX")
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$TMP"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- program log:" >&2
    tail -n 20 "$DATA/rilo.log" >&2 2>/dev/null || true
    echo "--- Wine output:" >&2
    tail -n 20 "$TMP/app.log" >&2 2>/dev/null || true
    exit 1
}
wait_for() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.2
    done
}

# The program's data folder in this Wine user's profile, fresh, with the guided tour done
# (the tour would take the first keys after the sign-in).
LOCAL=$("$WINE" cmd.exe /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
DATA=$("$(dirname "$WINE")/winepath" -u "$LOCAL\\RiloBilling" 2>/dev/null || true)
[ -n "$DATA" ] || fail "no Unix path for $LOCAL"
rm -rf "$DATA"
mkdir -p "$DATA"
echo '{"tour_done": true}' >"$DATA/settings.json"

# The fake cloud on a free loopback port.
"$CLOUD" --port 0 --log >"$TMP/cloud.out" 2>"$TMP/cloud.log" &
PIDS+=($!)
wait_for 20 test -s "$TMP/cloud.out" || fail "the fake cloud did not start"
PORT=$(head -n1 "$TMP/cloud.out")
cloud_count() { grep -c -- "$1" "$TMP/cloud.log" || true; }
cloud_count_above() { [ "$(cloud_count "$1")" -gt "$2" ]; }

RILO_DEMO="" RILO_API_BASE="http://127.0.0.1:$PORT/mobile/api_native" RILO_DEMO_UPDATE="" \
    "$WINE" "$EXE" >"$TMP/app.log" 2>&1 &
APP=$!
PIDS+=($APP)

window() { xdotool search --onlyvisible --name "Rilo Billing" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window)" ]; }
wait_for 120 has_window || fail "no window appeared"
WIN=$(window)
TITLE=$(xdotool getwindowname "$WIN")
[ "$TITLE" = "Rilo Billing — Desktop" ] || fail "window title is '$TITLE'"
ready() { grep -q "tampilan siap" "$DATA/rilo.log" 2>/dev/null; }
wait_for 180 ready || fail "the first frame past the splash never came"
sleep 1.5
import -window root "$ARTIFACTS/windows_login.png"

key() {
    xdotool windowfocus "$WIN" >/dev/null 2>&1 || true
    xdotool key --window "$WIN" --clearmodifiers "$@" 2>/dev/null || xdotool key --clearmodifiers "$@"
    sleep 0.6
}
type_text() {
    xdotool windowfocus "$WIN" >/dev/null 2>&1 || true
    xdotool type --clearmodifiers --delay 40 -- "$1"
    sleep 0.3
}
key Tab
type_text owner
key Tab
type_text owner-sandi-1
key Return
wait_for 120 cloud_count_above "GET /mobile/api_native/badge_counts" 0 ||
    fail "the sign-in did not reach the dashboard: $(tail -n 5 "$TMP/cloud.log")"
grep -q "POST /mobile/api_native/auth" "$TMP/cloud.log" || fail "no sign-in request reached the cloud"
sleep 3
import -window root "$ARTIFACTS/windows_dashboard.png"
kill -0 "$APP" 2>/dev/null || fail "the program ended"
echo "PASS: RiloBilling.exe signed in and showed the dashboard"

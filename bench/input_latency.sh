#!/usr/bin/env bash
# Input latency of the real program after it has gone quiet: the demo dashboard under Xvfb +
# openbox, left alone until it draws only once a second, then a click on the top bar's
# search box (the command palette opens) and the Escape key (it closes) are injected with
# xdotool. Each is timed from just before the injection to the first frame the program
# presents after handling it, read from the program's frame log (RILO_FRAME_LOG: the wall
# clock of every presented frame and the input events handled before it). Prints the median
# and the worst of each over the tries. Run it on a Release build.
#
#   RILO_BUILD_DIR=build-rel bench/input_latency.sh [software|hardware] [tries]
set -euo pipefail
MODE=${1:-software}
TRIES=${2:-8}
QUIET=${QUIET:-3.5}  # seconds left alone before each injection (the program goes quiet after 2)
source "$(dirname "$0")/../tests/gui/lib.sh"

gui_start_display 1600x1000
gui_new_home latency
mkdir -p "$GUI_HOME/data/RiloBilling"
case "$MODE" in
hardware) echo '{"render_mode": 2, "tour_done": true}' >"$GUI_HOME/data/RiloBilling/settings.json" ;;
software) echo '{"render_mode": 1, "tour_done": true}' >"$GUI_HOME/data/RiloBilling/settings.json" ;;
*) fail "mode is hardware or software" ;;
esac
export RILO_FRAME_LOG="$GUI_TMP/frames.log"
: >"$RILO_FRAME_LOG"
gui_start_app
APP_WIN=$(xdotool search --onlyvisible --class rilo-billing | tail -n1)
gui_key Escape  # the demo's announcement
# The pointer rests on the search box from now on; only the button is pressed later.
xdotool mousemove --window "$APP_WIN" 1060 50

now_ms() { date +%s%3N; }
last_inputs() { tail -n1 "$RILO_FRAME_LOG" | awk '{print $2}'; }
# Frames presented in the last second (1 or 2 when the program is quiet).
recent_frames() { awk -v since="$(($(now_ms) - 1000))" '$1 >= since' "$RILO_FRAME_LOG" | wc -l; }

# Milliseconds from `start` to the first frame presented after more than `inputs` events.
latency_of() {
    local start=$1 inputs=$2 line=""
    for _ in $(seq 200); do
        line=$(awk -v s="$start" -v n="$inputs" '$1 >= s && $2 > n {print $1; exit}' "$RILO_FRAME_LOG")
        [ -n "$line" ] && break
        sleep 0.01
    done
    [ -n "$line" ] || fail "no frame showed the input injected at $start"
    echo $((line - start))
}

clicks=() keys=() busy=0
for i in $(seq "$TRIES"); do
    sleep "$QUIET"
    [ "$(recent_frames)" -le 2 ] || busy=$((busy + 1))
    inputs=$(last_inputs)
    start=$(now_ms)
    xdotool click 1
    clicks+=("$(latency_of "$start" "$inputs")")
    [ "$i" = 1 ] && { sleep 0.5; gui_shot latency_click; }

    sleep "$QUIET"
    [ "$(recent_frames)" -le 2 ] || busy=$((busy + 1))
    inputs=$(last_inputs)
    start=$(now_ms)
    xdotool key Escape
    keys+=("$(latency_of "$start" "$inputs")")
done

stats() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.1f ms, max %d ms over %d tries", m, v[NR], NR }'; }
echo "input latency $MODE, click (palette opens): $(stats "${clicks[@]}")  [${clicks[*]}]"
echo "input latency $MODE, key Escape (it closes): $(stats "${keys[@]}")  [${keys[*]}]"
[ "$busy" = 0 ] || echo "warning: the program was not quiet before $busy of the injections"

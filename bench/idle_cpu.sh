#!/usr/bin/env bash
# Idle cost of the real program: the demo dashboard under Xvfb + openbox, untouched, in the
# given drawing mode. Prints the share of one core the process used over the sample and its
# resident memory. Run it on a Release build (cmake -DCMAKE_BUILD_TYPE=Release -DRILO_BENCH=ON).
#
#   RILO_BUILD_DIR=build-rel bench/idle_cpu.sh [hardware|software] [seconds]
set -euo pipefail
MODE=${1:-hardware}
SAMPLE=${2:-20}
source "$(dirname "$0")/../tests/gui/lib.sh"

gui_start_display 1600x1000
gui_new_home idle
mkdir -p "$GUI_HOME/data/RiloBilling"
case "$MODE" in
hardware) echo '{"render_mode": 2, "tour_done": true}' >"$GUI_HOME/data/RiloBilling/settings.json" ;;
software) echo '{"render_mode": 1, "tour_done": true}' >"$GUI_HOME/data/RiloBilling/settings.json" ;;
*) fail "mode is hardware or software" ;;
esac
gui_start_app
# Past the entrance animations and the idle thresholds (2 s, and 30 s when the GPU path rests).
sleep "${SETTLE:-35}"

ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
s0=$(date +%s.%N)
sleep "$SAMPLE"
t1=$(ticks)
s1=$(date +%s.%N)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$APP_PID/status")
awk -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v hz="$hz" -v rss="$rss" -v mode="$MODE" 'BEGIN {
    printf "idle %s: %.1f %% of a core, %d MB resident\n", mode, 100 * (t1 - t0) / hz / (s1 - s0), rss / 1024 }'
grep -o "mode=[a-z]*" "$GUI_HOME/data/RiloBilling/rilo.log" | tail -n1

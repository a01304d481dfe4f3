#!/usr/bin/env bash
# Idle cost of the real program: a page under Xvfb + openbox, untouched, in the given drawing
# mode. Prints, per page and mode, the share of one core the process used over the sample,
# the frames it presented a second meanwhile and its resident memory. Run it on a Release
# build (cmake -DCMAKE_BUILD_TYPE=Release -DRILO_BENCH=ON).
#
#   RILO_BUILD_DIR=build-rel bench/idle_cpu.sh [PAGE|all] [hardware|software|both] [seconds]
#
# PAGE: dashboard, tv, denah (floor plan), fokus (focus mode), laporan (report), fnb,
# module (the voucher module page). The demo pages are reached the way a cashier would,
# through the command palette (ctrl+k, the page's name, Return). The TV page runs against the
# loopback fake cloud (build/tests/rilo-fake-cloud), its shop changed so that 20 units have a
# session counting down, signed in as the cashier. The old form `idle_cpu.sh MODE [seconds]`
# measures the dashboard.
set -euo pipefail
PAGES=${1:-dashboard}
MODES=${2:-hardware}
SAMPLE=${3:-20}
case "$PAGES" in hardware | software | both)
    SAMPLE=${2:-20}
    MODES=$PAGES
    PAGES=dashboard
    ;;
esac
[ "$PAGES" = all ] && PAGES="dashboard tv denah fokus laporan fnb module"
[ "$MODES" = both ] && MODES="software hardware"
# Past the page's entrance and the 2 s after the last key before the program goes quiet.
SETTLE=${SETTLE:-6}
source "$(dirname "$0")/../tests/gui/lib.sh"

RESULTS="$GUI_TMP/results"
: >"$RESULTS"

# The palette's words for each demo page.
palette_word() {
    case "$1" in
    dashboard) echo dasbor ;;
    denah) echo "denah rental" ;;
    fokus) echo "mode fokus" ;;
    laporan) echo laporan ;;
    fnb) echo "f&b" ;;
    module) echo voucher ;;
    *) fail "unknown page $1" ;;
    esac
}

settings_for() {
    mkdir -p "$GUI_HOME/data/RiloBilling"
    case "$1" in
    hardware) echo '{"render_mode": 2, "tour_done": true}' >"$GUI_HOME/data/RiloBilling/settings.json" ;;
    software) echo '{"render_mode": 1, "tour_done": true}' >"$GUI_HOME/data/RiloBilling/settings.json" ;;
    *) fail "mode is hardware, software or both" ;;
    esac
}

# The window the program draws in now (the GPU path may have replaced the first one).
current_window() {
    local wid=""
    for _ in $(seq 50); do
        wid=$(xdotool search --onlyvisible --class rilo-billing 2>/dev/null | tail -n1 || true)
        [ -n "$wid" ] && break
        sleep 0.2
    done
    [ -n "$wid" ] || fail "the program's window went away"
    APP_WIN=$wid
}

# One sample of the untouched program: CPU share, presented frames a second, resident memory.
sample() {
    local page=$1 mode=$2
    sleep "$SETTLE"
    local hz t0 t1 s0 s1 f0 f1 rss
    hz=$(getconf CLK_TCK)
    ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
    frames() { wc -l <"$RILO_FRAME_LOG"; }
    t0=$(ticks); f0=$(frames); s0=$(date +%s.%N)
    sleep "$SAMPLE"
    t1=$(ticks); f1=$(frames); s1=$(date +%s.%N)
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$APP_PID/status")
    # Why the frames of the sample were drawn (the program's frame log says it per frame).
    local why
    why=$(tail -n +"$((f0 + 1))" "$RILO_FRAME_LOG" | head -n "$((f1 - f0))" | awk '{print $3}' | sort | uniq -c |
        awk '{printf "%s%s %d", (NR > 1 ? ", " : ""), $2, $1}')
    gui_shot "idle_${page}_${mode}"
    awk -v p="$page" -v m="$mode" -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v hz="$hz" \
        -v f0="$f0" -v f1="$f1" -v rss="$rss" -v why="$why" 'BEGIN {
        printf "idle %-9s %-8s %5.1f %% of a core, %4.1f frames/s, %d MB resident (drawn for: %s)\n", p, m,
            100 * (t1 - t0) / hz / (s1 - s0), (f1 - f0) / (s1 - s0), rss / 1024, why }' | tee -a "$RESULTS"
}

stop_app() {
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
}

gui_start_display 1600x1000
for mode in $MODES; do
    demo_pages=""
    for page in $PAGES; do [ "$page" = tv ] || demo_pages+=" $page"; done
    if [ -n "$demo_pages" ]; then
        gui_new_home "demo-$mode"
        settings_for "$mode"
        export RILO_FRAME_LOG="$GUI_TMP/frames-demo-$mode.log"
        : >"$RILO_FRAME_LOG"
        gui_start_app
        current_window
        gui_log | grep -q "mode=$mode" || echo "warning: the program did not draw in $mode mode: $(gui_log | grep -o 'mode=[a-z]*' | tail -n1)"
        gui_key Escape  # the demo's announcement
        for page in $demo_pages; do
            gui_key ctrl+k
            gui_type "$(palette_word "$page")"
            gui_key Return
            sample "$page" "$mode"
        done
        stop_app
    fi
    case " $PAGES " in *" tv "*)
        # A Release build has no test peers: the fake cloud comes from the test build then.
        # One cloud serves both modes.
        if [ -z "${CLOUD_PORT:-}" ]; then
            kept_build=$BUILD
            [ -x "$BUILD/tests/rilo-fake-cloud" ] || BUILD=${RILO_CLOUD_BUILD_DIR:-$SOURCE/build}
            gui_start_cloud
            BUILD=$kept_build
        fi
        cloud="http://127.0.0.1:$CLOUD_PORT"
        # Twenty units with a session counting down (an hour and more left), the rest free.
        curl --noproxy '*' -sf "$cloud/_fake/table?name=tv_units" >"$GUI_TMP/units.json"
        python3 - "$GUI_TMP/units.json" <<'PY' >"$GUI_TMP/units-20.json"
import copy, json, sys, time
units = json.load(open(sys.argv[1]))
now = int(time.time())
template = next(u["session"] for u in units
                if u.get("session") and u["session"].get("status") == "active"
                and u["session"].get("jenis_paket") == "paket")
for i, u in enumerate(units):
    if i < 20:
        s = copy.deepcopy(template)
        s["trx_id"] = 90000 + i
        s["start_epoch"] = now - 600
        s["target_epoch"] = now + 3600 + 97 * i
        u["session"] = s
    else:
        u["session"] = None
print(json.dumps(units))
PY
        curl --noproxy '*' -sf -X POST -H "Content-Type: application/json" "$cloud/_fake/table?name=tv_units" \
            --data-binary @"$GUI_TMP/units-20.json" | grep -q true || fail "the fake cloud did not take the units"
        gui_new_home "tv-$mode"
        settings_for "$mode"
        export RILO_FRAME_LOG="$GUI_TMP/frames-tv-$mode.log"
        : >"$RILO_FRAME_LOG"
        RILO_DEMO="" gui_start_app
        current_window
        gui_key Tab
        gui_type "kasir"
        gui_key Tab
        gui_type "kasir-sandi-1"
        gui_key Return
        sleep 3
        gui_key F2
        sample tv "$mode"
        running=$(curl --noproxy '*' -sf "$cloud/_fake/table?name=tv_units" | jq '[.[] | select(.session != null)] | length' || true)
        [ "$running" = 20 ] || echo "warning: $running units had a session at the end, not 20"
        stop_app
        ;;
    esac
done
echo "---"
cat "$RESULTS"

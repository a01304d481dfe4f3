# Shared pieces of the shell's GUI tests (sourced, not run): a private X server with openbox,
# the real program in demo mode with its own folders, keys, window facts and screenshots.
#
#   source "$(dirname "$0")/lib.sh"
#   gui_start_display 1600x1000        # Xvfb + openbox; DISPLAY exported
#   gui_start_app                      # rilo-billing in demo mode; APP_PID, APP_WIN set
#   gui_key F2; gui_shot name          # key to the window; $ARTIFACTS/name.png
#   gui_start_cloud                    # rilo-fake-cloud on loopback; the program uses it
#
# Everything started here is ended by its process id when the script exits.
set -euo pipefail

BUILD=${RILO_BUILD_DIR:?RILO_BUILD_DIR must point at the build folder}
SOURCE=${RILO_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
BIN="$BUILD/src/rilo-billing"
ARTIFACTS="$BUILD/artifacts"
mkdir -p "$ARTIFACTS"
GUI_TMP=$(mktemp -d "${TMPDIR:-/tmp}/rilo-gui-XXXXXX")
GUI_PIDS=()

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# Keys and window titles are UTF-8 for the tools as well.
export LC_ALL=C.UTF-8
unset RILO_API_BASE RILO_DEMO_UPDATE

gui_cleanup() {
    local pid
    for ((i = ${#GUI_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${GUI_PIDS[i]}
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${GUI_PIDS[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done
    rm -rf "$GUI_TMP"
}
trap gui_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits until the command succeeds; $1 = seconds.
wait_for() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

# Xvfb of the given size on a display number it picks itself, then openbox on it. When many
# scripts start servers at once, openbox now and then finds no display behind the number it
# was given; the pair is then started afresh (three tries).
gui_start_display() {
    local size=${1:-1600x1000} attempt fifo xvfb wm
    for attempt in 1 2 3; do
        fifo="$GUI_TMP/display-${#GUI_PIDS[@]}"
        Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" 2>"$GUI_TMP/xvfb.log" &
        xvfb=$!
        GUI_PIDS+=($xvfb)
        wait_for 20 test -s "$fifo" || fail "Xvfb did not start: $(cat "$GUI_TMP/xvfb.log")"
        export DISPLAY=":$(head -n1 "$fifo")"
        openbox >"$GUI_TMP/openbox.log" 2>&1 &
        wm=$!
        GUI_PIDS+=($wm)
        # openbox announces itself on the root window once it manages windows; it ends at
        # once when it cannot open the display.
        wait_for 20 sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || ! kill -0 $wm" &&
            kill -0 "$wm" 2>/dev/null && return 0
        echo "openbox did not start on $DISPLAY (try $attempt): $(cat "$GUI_TMP/openbox.log")" >&2
        kill "$wm" "$xvfb" 2>/dev/null || true
        wait "$wm" "$xvfb" 2>/dev/null || true
    done
    fail "openbox did not start: $(cat "$GUI_TMP/openbox.log")"
}

# A fresh set of folders for one run of the program.
gui_new_home() {
    GUI_HOME="$GUI_TMP/home-$1"
    mkdir -p "$GUI_HOME/data" "$GUI_HOME/config" "$GUI_HOME/run"
    chmod 700 "$GUI_HOME/run"
    # An installation that has had its guided tour: the tour takes the first keys and clicks
    # after a sign-in. GUI_TOUR=fresh leaves it to start.
    if [ "${GUI_TOUR:-done}" != fresh ] && [ ! -e "$GUI_HOME/data/RiloBilling/settings.json" ]; then
        mkdir -p "$GUI_HOME/data/RiloBilling"
        echo '{"tour_done": true}' >"$GUI_HOME/data/RiloBilling/settings.json"
    fi
}

# Runs the program with the folders of gui_new_home (made when missing) and its arguments,
# in the background; APP_PID is its process id.
gui_launch() {
    [ -n "${GUI_HOME:-}" ] || gui_new_home main
    # GUI_APP_PATH: the program's own PATH (e.g. one without the desktop's opener).
    PATH=${GUI_APP_PATH:-$PATH} XDG_DATA_HOME="$GUI_HOME/data" XDG_CONFIG_HOME="$GUI_HOME/config" XDG_RUNTIME_DIR="$GUI_HOME/run" \
        RILO_DEMO=${RILO_DEMO-1} RILO_API_BASE=${GUI_API_BASE:-http://127.0.0.1:9/mobile/api_native} \
        "$BIN" "$@" >"$GUI_TMP/app-$#.log" 2>&1 &
    APP_PID=$!
    GUI_PIDS+=($APP_PID)
}

# The program's window; waits for it to be mapped.
gui_wait_window() {
    local wid=""
    local end=$((SECONDS + 60))
    while [ -z "$wid" ]; do
        [ $SECONDS -lt $end ] || fail "no window appeared"
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended early: $(cat "$GUI_TMP"/app-*.log)"
        wid=$(xdotool search --onlyvisible --class rilo-billing 2>/dev/null | head -n1 || true)
        [ -n "$wid" ] || sleep 0.2
    done
    APP_WIN=$wid
}

# How many times a program of this home has logged its first frame past the splash.
gui_ready_count() {
    local n
    n=$(grep -c "tampilan siap" "$GUI_HOME/data/RiloBilling/rilo.log" 2>/dev/null) || true
    echo "${n:-0}"
}
gui_ready_past() { [ "$(gui_ready_count)" -gt "$1" ]; }

gui_start_app() {
    [ -n "${GUI_HOME:-}" ] || gui_new_home main
    local before
    before=$(gui_ready_count)
    gui_launch "$@"
    gui_wait_window
    # Past the splash: the program logs its first frame without it. A loaded machine draws
    # slowly, so this waits for that line rather than for a fixed time.
    wait_for 180 gui_ready_past "$before" ||
        fail "the splash never ended: $(gui_log | tail -n 5)"
    # The page's own fade-in after the splash.
    sleep 1
}

gui_log() { cat "$GUI_HOME/data/RiloBilling/rilo.log" 2>/dev/null || true; }

# xdotool key names (F2, ctrl+k, ...), sent to the program's window with the focus on it.
gui_key() {
    xdotool windowactivate --sync "$APP_WIN" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers "$@"
    sleep 0.6
}

# Types text into the focused window, one character at a time.
gui_type() {
    xdotool windowactivate --sync "$APP_WIN" >/dev/null 2>&1 || true
    xdotool type --clearmodifiers --delay 40 -- "$1"
    sleep 0.3
}

# The standalone fake cloud on a free loopback port, logging every request it gets to
# $CLOUD_LOG; GUI_API_BASE (what gui_launch hands the program) and CLOUD_PORT point at it.
gui_start_cloud() {
    local cloud="$BUILD/tests/rilo-fake-cloud"
    [ -x "$cloud" ] || fail "no $cloud"
    CLOUD_LOG="$GUI_TMP/cloud.log"
    "$cloud" --port 0 --log >"$GUI_TMP/cloud.out" 2>"$CLOUD_LOG" &
    GUI_PIDS+=($!)
    wait_for 20 test -s "$GUI_TMP/cloud.out" || fail "the fake cloud did not start: $(cat "$CLOUD_LOG")"
    CLOUD_PORT=$(head -n1 "$GUI_TMP/cloud.out")
    GUI_API_BASE="http://127.0.0.1:$CLOUD_PORT/mobile/api_native"
}

gui_click() {
    xdotool mousemove --window "$APP_WIN" "$1" "$2" click 1
    sleep 0.6
}

gui_shot() {
    import -window root "$ARTIFACTS/$1.png"
}

# A picture once the region "WxH+X+Y" has stopped changing (a page's transition over), taken
# again every 0.4 s for at most the given seconds (default 20): a busy machine may be slow to
# draw the next page.
gui_shot_still() {
    local end=$((SECONDS + ${3:-20})) prev="$GUI_TMP/still-prev.png" d
    gui_shot "$1"
    while [ $SECONDS -lt $end ]; do
        sleep 0.4
        cp "$ARTIFACTS/$1.png" "$prev"
        gui_shot "$1"
        d=$(gui_region_diff "$prev" "$ARTIFACTS/$1.png" "$2")
        gt 0.002 "$d" && return 0
    done
    return 0
}

# Unit-list requests the fake cloud has seen so far.
gui_unit_lists() { grep -cE "GET /mobile/api_native/tv( |\?|$)" "$GUI_TMP/cloud.log" || true; }
gui_unit_lists_at_least() { [ "$(gui_unit_lists)" -ge "$1" ]; }

# Starts the program against the fake cloud (gui_start_cloud first) on a display of its own,
# signs in as the cashier and opens the TV page with F2; returns once the page has loaded its
# units and then waited the given seconds (default 3) for its entrance.
gui_open_tv_page() {
    gui_start_display 1600x1000
    gui_new_home online
    RILO_DEMO="" gui_start_app
    gui_key Tab
    gui_type "kasir"
    gui_key Tab
    gui_type "kasir-sandi-1"
    gui_key Return
    wait_for 20 gui_unit_lists_at_least 1 || fail "no unit list after signing in: $(cat "$GUI_TMP/cloud.log")"
    sleep 1.5
    gui_key F2
    wait_for 20 gui_unit_lists_at_least 2 || fail "opening the page did not reload the units"
    sleep "${1:-3}"
}

# Client-area geometry of the window: "X Y W H" in root coordinates.
gui_geometry() {
    xwininfo -id "$APP_WIN" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# Standard deviation of a picture's grey levels (0 for a blank one).
gui_spread() {
    convert "$1" -colorspace Gray -format "%[fx:standard_deviation]" info:
}

# Mean difference (0..1) between the same region of two pictures; region "WxH+X+Y".
gui_region_diff() {
    convert "$1" -crop "$3" +repage "$GUI_TMP/a.png"
    convert "$2" -crop "$3" +repage "$GUI_TMP/b.png"
    # compare exits with 1 when the pictures differ, which is the interesting case here.
    { compare -metric MAE "$GUI_TMP/a.png" "$GUI_TMP/b.png" null: 2>&1 || true; } | sed -n 's/.*(\(.*\)).*/\1/p'
}

# True when the first number is larger than the second.
gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# A press at ($2, $3) outside an open dialog, which owns the window while it is open: the
# press sends nothing and leaves the page (the sidebar's "Transaksi" would load the history);
# at most it closes the dialog as Esc does. Picture $1; succeeds while the dialog still shows
# in the region $4 as in the picture $5, fails once it has closed.
gui_press_outside_dialog() {
    local posts histories d
    posts=$(grep -c "^rilo-fake-cloud: POST " "$CLOUD_LOG" || true)
    histories=$(grep -c "GET /mobile/api_native/riwayat" "$CLOUD_LOG" || true)
    gui_click "$2" "$3"
    gui_shot_still "$1" "$4"
    [ "$(grep -c "^rilo-fake-cloud: POST " "$CLOUD_LOG" || true)" = "$posts" ] ||
        fail "$1: a press outside the dialog sent $(grep "POST " "$CLOUD_LOG" | tail -n 1)"
    [ "$(grep -c "GET /mobile/api_native/riwayat" "$CLOUD_LOG" || true)" = "$histories" ] ||
        fail "$1: a press outside the dialog left the page for Transaksi"
    d=$(gui_region_diff "$ARTIFACTS/$5.png" "$ARTIFACTS/$1.png" "$4")
    gt 0.03 "$d"
}

# A fake plug (device id, local key) on 127.0.0.2, protocol 3.4, announcing itself on one of
# three free loopback UDP ports the program's discovery listens on; its output (the TCP port
# first, then what it was told) in $PLUG_OUT. Sets the program's plug ports and broadcast.
gui_start_fake_plug() {
    read -r P1 P2 P3 < <(python3 -c '
import socket
s = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(3)]
for x in s: x.bind(("0.0.0.0", 0))
print(*[x.getsockname()[1] for x in s])')
    PLUG_OUT="$GUI_TMP/plug.out"
    "$BUILD/tests/rilo-fake-plug" --bind 127.0.0.2 --device-id "$1" --local-key "$2" \
        --discovery-port "$P2" --announce-ip 127.0.0.2 --version 3.4 >"$PLUG_OUT" 2>"$GUI_TMP/plug.err" &
    GUI_PIDS+=($!)
    wait_for 20 test -s "$PLUG_OUT" || fail "the fake plug did not start: $(cat "$GUI_TMP/plug.err")"
    export RILO_TUYA_TCP_PORT=$(head -n1 "$PLUG_OUT")
    export RILO_TUYA_BROADCAST=127.255.255.255 RILO_TUYA_UDP_PORTS="$P1,$P2,$P3"
}

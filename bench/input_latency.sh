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

# The injections come from one process that talks XTEST to the display directly (the X
# libraries through ctypes), so the time taken to start a tool is not counted: each try is
# timed from just before its events are sent.
python3 - "$RILO_FRAME_LOG" "$TRIES" "$QUIET" >"$GUI_TMP/latency.txt" <<'PY'
import ctypes, sys, time
log, tries, quiet = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
dpy = x11.XOpenDisplay(None)
if not dpy:
    sys.exit("no display")
escape = x11.XKeysymToKeycode(dpy, x11.XStringToKeysym(b"Escape"))

def frames():
    with open(log) as f:
        return [tuple(line.split()) for line in f if line.strip()]

def latency(send):
    before = frames()
    inputs = int(before[-1][1]) if before else 0
    # Quiet: at most two pictures in the second before.
    now_ms = time.time() * 1000
    quiet_before = sum(1 for fr in before if int(fr[0]) >= now_ms - 1000) <= 2
    start = int(time.time() * 1000)
    send()
    x11.XSync(dpy, 0)
    for _ in range(2000):
        for fr in frames():
            if int(fr[0]) >= start and int(fr[1]) > inputs:
                return int(fr[0]) - start, quiet_before, int(fr[3]) if len(fr) > 3 else 0
        time.sleep(0.002)
    sys.exit("no frame showed the input sent at %d" % start)

def click():
    xtst.XTestFakeButtonEvent(dpy, 1, 1, 0)
    xtst.XTestFakeButtonEvent(dpy, 1, 0, 0)

def key():
    xtst.XTestFakeKeyEvent(dpy, escape, 1, 0)
    xtst.XTestFakeKeyEvent(dpy, escape, 0, 0)

for _ in range(tries):
    for name, send in (("click", click), ("key", key)):
        time.sleep(quiet)
        ms, was_quiet, inside = latency(send)
        print(name, "%.1f" % ms, "quiet" if was_quiet else "busy", inside)
PY
clicks=() keys=() busy=0 inside=()
while read -r what ms state program; do
    [ "$what" = click ] && clicks+=("$ms") || keys+=("$ms")
    inside+=("$program")
    [ "$state" = quiet ] || busy=$((busy + 1))
done <"$GUI_TMP/latency.txt"
gui_shot latency_last

stats() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.1f ms, max %.1f ms over %d tries", m, v[NR], NR }'; }
echo "input latency $MODE, click (palette opens): $(stats "${clicks[@]}")  [${clicks[*]}]"
echo "input latency $MODE, key Escape (it closes): $(stats "${keys[@]}")  [${keys[*]}]"
echo "of that, from the loop taking the event to the presented frame: $(stats "${inside[@]}")"
[ "$busy" = 0 ] || echo "warning: the program was not quiet before $busy of the injections"

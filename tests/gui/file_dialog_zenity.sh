#!/usr/bin/env bash
# The real file chooser: rilo-dialog-probe opens the program's save and open dialogs through
# zenity under Xvfb, xdotool answers them like a person would, and the script checks what
# the program wrote or read, and that its frames kept running while the dialog was open.
set -euo pipefail
BUILD=${RILO_BUILD_DIR:?RILO_BUILD_DIR must point at the build folder}
PROBE="$BUILD/tests/rilo-dialog-probe"
[ -x "$PROBE" ] || { echo "missing $PROBE"; exit 1; }

work=$(mktemp -d /tmp/rilo-dialog-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/home"

cat > "$work/session.sh" <<'SESSION'
set -euo pipefail
probe=$1 work=$2
export HOME="$work/home" NO_AT_BRIDGE=1 GTK_A11Y=none
openbox >/dev/null 2>&1 &
sleep 0.5
cd "$work/files"

# Waits for the dialog window of the probe `pid` for as long as the probe runs (a loaded
# machine may take a while to start zenity), then sends it keys.
answer() {
  local pid=$1 wid=""
  shift
  while [ -z "$wid" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the probe ended without a dialog window"; return 1; }
    wid=$(xdotool search --onlyvisible --class zenity 2>/dev/null | head -1 || true)
    [ -n "$wid" ] || sleep 0.2
  done
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
  sleep 0.5
  "$@"
}

# Replaces the proposed name of a save dialog and confirms it.
save_as() {
  xdotool key ctrl+a
  xdotool type --delay 40 "$1"
  sleep 0.3
  xdotool key Return
}

# Types a full path into the chooser's location entry (opened first with Ctrl+L: a typed
# "/" opens it too, but swallows the keys that follow while it appears) and confirms it.
open_path() {
  xdotool key ctrl+l
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 40 "$1"
  sleep 0.5
  xdotool key Return
}

# Waits for the probe `pid` to end. When the chooser did not take the answer (it shows an
# error box, or it is still open long after the keys), the box goes and the keys are sent
# again: xdotool's keys can be lost while a loaded machine redraws the dialog.
finish() {
  local pid=$1 polls=0 windows wid
  shift
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.5
    polls=$((polls + 1))
    windows=$(xdotool search --onlyvisible --class zenity 2>/dev/null | wc -l || true)
    if [ "${windows:-0}" -gt 1 ] || [ $polls -ge 40 ]; then
      if [ "${windows:-0}" -gt 1 ]; then xdotool key Return; sleep 0.5; fi
      wid=$(xdotool search --onlyvisible --class zenity 2>/dev/null | head -1 || true)
      [ -n "$wid" ] || continue
      xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid" || true
      "$@"
      polls=0
    fi
  done
  wait "$pid" || true
}

# 1. Save: the proposed name is replaced by "hasil" (no extension: ".csv" is added).
"$probe" csv > "$work/csv.out" &
pid=$!
answer $pid save_as hasil
finish $pid save_as hasil
echo "csv: $(cat "$work/csv.out")"

# 2. Open: the picture is typed as a full path.
head -c 3000 /dev/urandom > "$work/files/foto.png"
"$probe" pick > "$work/pick.out" &
pid=$!
answer $pid open_path "$work/files/foto.png"
finish $pid open_path "$work/files/foto.png"
echo "pick: $(cut -c1-40 "$work/pick.out")"

# 3. Escape closes the dialog: a cancel.
"$probe" csv > "$work/cancel.out" &
pid=$!
answer $pid xdotool key Escape
finish $pid xdotool key Escape
echo "cancel: $(cat "$work/cancel.out")"
SESSION

xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/session.sh" "$PROBE" "$work"

fail=0
check() { if eval "$2"; then echo "ok   - $1"; else echo "FAIL - $1"; fail=1; fi; }

read -r status path frames < "$work/csv.out" || true
check "save dialog chose hasil.csv" '[ "$status" = ok ] && [ "$path" = "$work/files/hasil.csv" ]'
check "CSV holds BOM and UTF-8 text" \
  '[ "$(od -An -tx1 "$work/files/hasil.csv" | tr -d " \n")" = "$(printf "\xef\xbb\xbfNama;Total\nAn\xc3\xa9;5000\n" | od -An -tx1 | tr -d " \n")" ]'
check "frames kept running during the save dialog (${frames:-none})" '[ "${frames#frames=}" -gt 5 ]'

read -r status b64 frames < "$work/pick.out" || true
check "picture read as base64 -w0" '[ "$status" = ok ] && [ "$b64" = "$(base64 -w0 "$work/files/foto.png")" ]'
check "frames kept running during the open dialog (${frames:-none})" '[ "${frames#frames=}" -gt 5 ]'

read -r status frames < "$work/cancel.out" || true
check "Escape cancels" '[ "$status" = cancel ]'
exit $fail

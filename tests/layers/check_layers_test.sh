#!/usr/bin/env bash
# The layer check catches what it is for: a tree of planted faults, one per rule, each of
# which must be reported; and a clean tree, which must pass.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
check="$here/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

plant() {  # plant FILE LINE...
    local file=$1
    shift
    mkdir -p "$(dirname "$tree/$file")"
    printf '%s\n' "$@" >>"$tree/$file"
}

failed=0
expect() {  # expect OUTPUT PATTERN WHAT
    if ! grep -qF -- "$2" <<<"$1"; then
        echo "FAIL: not reported: $3 (looked for: $2)"
        failed=1
    fi
}

# ---- a clean tree passes ----
plant platform/clock.h '#include <cstdint>'
plant platform/linux/clock.cpp '#include "platform/clock.h"' '#include <unistd.h>' '#include <SDL2/SDL.h>'
plant foundation/storage.cpp '#include "platform/clock.h"' '#include <string>'
plant ui/renderer.cpp '#include "foundation/storage.h"' '#include "platform/draw_device.h"'
plant plugs/plug_cache.cpp '#include "foundation/storage.h"'
plant app/app.cpp '#include "ui/renderer.h"' '#include "plugs/plug_cache.h"' '#include "app/app.h"'
plant assistant/assistant.cpp '#include "app/app.h"' '#include "assistant/assistant.h"'
plant tv/tv_screen.cpp '#include "app/app.h"'
plant screens/fnb/qr.cpp '#include "app/screen.h"' '#include "screens/fnb/qr.h"'
plant main.cpp '#include "app/main_window.h"' '#include "assistant/assistant_registration.h"' '#include "tv/tv_registration.h"'
if ! out=$(bash "$check" "$tree" 2>&1); then
    echo "FAIL: a clean tree was refused:"
    echo "$out"
    failed=1
fi

# ---- every kind of fault is reported ----
plant foundation/format.cpp '#include "app/app.h"'
plant ui/widgets.cpp '#include "app/screen.h"'
plant plugs/plug_jobs.cpp '#include "app/app.h"'
plant platform/files.h '#include "foundation/storage.h"'
plant app/app_tv.cpp '#include "tv/tv_screen.h"'
plant app/app_assistant.cpp '  #  include "assistant/assistant.h"'
plant app/app_navigation.cpp '#include "screens/fnb/fnb_screen.h"'
plant ui/lan.cpp '#include "plugs/plug_cache.h"'
plant tv/tv_draw.cpp '#include "assistant/assistant.h"'
plant app/window.cpp '#include <SDL2/SDL.h>'
plant ui/text.cpp '#include <pango/pangocairo.h>'
plant foundation/http.cpp '#include <curl/curl.h>'
plant foundation/crypto.cpp '#include <openssl/evp.h>'
plant foundation/printing.cpp '#include <cups/cups.h>'
plant plugs/net.cpp '#include <sys/socket.h>'
plant app/files.cpp '#include <unistd.h>'
plant foundation/canvas.cpp '#include <cairo.h>'
plant ui/dev.cpp '#include "platform/linux/raster.h"'
plant widgets/thing.cpp '#include "app/app.h"'

if out=$(bash "$check" "$tree" 2>&1); then
    echo "FAIL: a tree with faults passed"
    failed=1
fi
expect "$out" 'foundation/format.cpp:1: "app/app.h" points up' "app/ from foundation"
expect "$out" 'ui/widgets.cpp:1: "app/screen.h" points up' "app/ from ui"
expect "$out" 'plugs/plug_jobs.cpp:1: "app/app.h" points up' "app/ from plugs"
expect "$out" 'platform/files.h:1: "foundation/storage.h" points up' "foundation from platform"
expect "$out" 'app/app_tv.cpp:1: "tv/tv_screen.h" points up' "tv/ from app"
expect "$out" 'app/app_assistant.cpp:1: "assistant/assistant.h" points up' "assistant/ from app, spaced"
expect "$out" 'app/app_navigation.cpp:1: "screens/fnb/fnb_screen.h" points up' "screens/ from app"
expect "$out" 'ui/lan.cpp:1: "plugs/plug_cache.h" reaches sideways' "plugs from ui"
expect "$out" 'tv/tv_draw.cpp:1: "assistant/assistant.h" reaches sideways' "assistant from tv"
expect "$out" 'app/window.cpp:1: <SDL2/SDL.h> outside src/platform' "SDL outside the OS layer"
expect "$out" 'ui/text.cpp:1: <pango/pangocairo.h> outside src/platform' "Pango outside the OS layer"
expect "$out" 'foundation/http.cpp:1: <curl/curl.h> outside src/platform' "curl outside the OS layer"
expect "$out" 'foundation/crypto.cpp:1: <openssl/evp.h> outside src/platform' "OpenSSL outside the OS layer"
expect "$out" 'foundation/printing.cpp:1: <cups/cups.h> outside src/platform' "CUPS outside the OS layer"
expect "$out" 'plugs/net.cpp:1: <sys/socket.h> outside src/platform' "POSIX sockets outside the OS layer"
expect "$out" 'app/files.cpp:1: <unistd.h> outside src/platform' "POSIX files outside the OS layer"
expect "$out" 'foundation/canvas.cpp:1: <cairo.h> outside src/platform' "Cairo outside the OS layer"
expect "$out" 'ui/dev.cpp:1: "platform/linux/raster.h" reaches into the Linux implementation' "platform/linux from ui"
expect "$out" 'widgets/thing.cpp: folder without a layer' "an unplaced folder"
expect "$out" '19 include fault(s)' "the count"
if grep -q "clock.cpp\|main.cpp\|tv_screen.cpp\|qr.cpp" <<<"$out"; then
    echo "FAIL: a sound include was reported:"
    grep "clock.cpp\|main.cpp\|tv_screen.cpp\|qr.cpp" <<<"$out"
    failed=1
fi

if ((failed)); then
    echo "--- the check said:"
    echo "$out"
    exit 1
fi
echo "the layer check reports every planted fault and nothing else"

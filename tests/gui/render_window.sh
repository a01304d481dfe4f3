#!/usr/bin/env bash
# The renderer in the real window: software and hardware presents, a resize, the picture
# saved to build/artifacts/render_window.png. Runs on its own X server.
set -euo pipefail
BUILD=${RILO_BUILD_DIR:?RILO_BUILD_DIR must point at the build folder}
mkdir -p "$BUILD/artifacts"
export SDL_AUDIODRIVER=dummy
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/tests/rilo-render-smoke" "$BUILD/artifacts/render_window.png"

#!/usr/bin/env bash
# The program's icon (resource 1) from its logo, in the sizes the desktop asks for. Needs
# ImageMagick. Run it again after the logo changes; the .ico is committed.
set -euo pipefail
cd "$(dirname "$0")"
convert ../../../resources/rcdata_2_logo.png -define icon:auto-resize=256,64,48,32,24,16 rilo_billing.ico

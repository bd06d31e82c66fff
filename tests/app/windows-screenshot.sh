#!/usr/bin/env bash
# The window sample (windows_sample): a window tree composed by the window
# manager into the back buffer of the running program, photographed and
# compared with its reviewed picture. The only text on the screen is the menu
# title, which matches exactly on the machine the picture was taken on;
# kAllowed leaves room for a few of its glyph edges. A missing mirror of the
# attached frame changes 720 pixels, a wrong channel inversion of the owned
# frame about 26000, a frame in the wrong place thousands.
#
#   windows-screenshot.sh PROGRAM REFERENCE.png [OUTPUT.png]
set -euo pipefail
program=$1
reference=$2
output=${3:-$(mktemp --suffix=.png)}
kAllowed=60

exec bash "$(dirname "$0")/screenshot.sh" --shot windows "$program" "$reference" "$output" "$kAllowed"

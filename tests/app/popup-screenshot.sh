#!/usr/bin/env bash
# The popup sample (popup_sample): a popup list window driven by keys and a
# click through the host's input entry, composed by the window manager into
# the back buffer of the running program, photographed and compared with its
# reviewed picture. The row labels are drawn with the interface font; on the
# machine the picture was taken on the photograph matches exactly, and
# kAllowed leaves room only for a few glyph edges. The cursor frame one row
# off changes about 1700 pixels, the list scrolled one row off about 12000.
#
#   popup-screenshot.sh PROGRAM REFERENCE.png [OUTPUT.png]
set -euo pipefail
program=$1
reference=$2
output=${3:-$(mktemp --suffix=.png)}
kAllowed=60

exec bash "$(dirname "$0")/screenshot.sh" --shot popup "$program" "$reference" "$output" "$kAllowed"

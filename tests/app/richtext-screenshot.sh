#!/usr/bin/env bash
# The rich-text sample (richtext_sample) photographed as the program is, and
# compared with its reviewed picture: the sample's glyphs come from the
# interface face, so the test is skipped (77) where that face covers no
# Japanese. On the machine the picture was taken on the photograph matches
# exactly; kAllowed leaves room only for anti-aliasing differences (a few
# glyph edges): one missing 11-point glyph already changes about 110 pixels,
# a misplaced line or a wrong colour several hundred.
#
#   richtext-screenshot.sh PROGRAM REFERENCE.png [OUTPUT.png]
set -euo pipefail
program=$1
reference=$2
output=${3:-$(mktemp --suffix=.png)}
kAllowed=60

status=0
"$program" --face-check || status=$?
[ "$status" -eq 0 ] || exit "$status"
exec bash "$(dirname "$0")/screenshot.sh" --shot richtext "$program" "$reference" "$output" "$kAllowed"

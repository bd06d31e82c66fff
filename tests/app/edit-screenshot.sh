#!/usr/bin/env bash
# The text-field sample (edit_sample): a multi-line field with a selection,
# the caret and an input-method composition drawn at the caret, photographed
# in the running program and compared with its reviewed picture. The glyphs
# come from the interface face, so the test is skipped (77) where that face
# covers no Japanese. kAllowed leaves room for anti-aliasing differences of a
# few glyph edges; a missing caret changes 63 pixels times the zoom, a missing
# selection highlight or composition several hundred.
#
#   edit-screenshot.sh PROGRAM REFERENCE.png [OUTPUT.png]
set -euo pipefail
program=$1
reference=$2
output=${3:-$(mktemp --suffix=.png)}
kAllowed=60

status=0
"$program" --face-check || status=$?
[ "$status" -eq 0 ] || exit "$status"
exec bash "$(dirname "$0")/screenshot.sh" --shot edit "$program" "$reference" "$output" "$kAllowed"

#!/usr/bin/env bash
# Compares a photograph with its reviewed picture: passes when at most ALLOWED
# pixels differ by more than 2 % (ImageMagick's absolute-error count).
#
#   compare-photo.sh PHOTO.png REFERENCE.png ALLOWED
set -euo pipefail
photo=$1
reference=$2
allowed=$3

differing=$(compare -metric AE -fuzz 2% "$reference" "$photo" null: 2>&1 || true)
echo "pixels differing from the reviewed picture: $differing (allowed $allowed); photograph: $photo"
[[ "$differing" =~ ^[0-9]+$ ]] && [ "$differing" -le "$allowed" ]

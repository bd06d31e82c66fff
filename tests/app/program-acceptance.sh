#!/usr/bin/env bash
# An acceptance test of the whole program: the acceptance driver
# (program_driver, the real program run from a script) on a virtual X display
# of its own through the screenshot harness, each of the script's photographs
# compared with its reviewed picture, and each file the run wrote compared
# with its expected copy byte for byte.
#
#   program-acceptance.sh [options] DRIVER SCRIPT
#
#   --out DIR         the run's folder, made anew: photos/ holds the
#                     photographs (NAME.png), work/ is the driver's working
#                     folder (inputs are copied there, relative paths of the
#                     script and the program's arguments are taken from there)
#   --data DIR        where the reviewed pictures are (default: the script's
#                     folder); the picture of `photo NAME` in SCRIPT.script
#                     is DIR/SCRIPT-NAME.png
#   --allow N         pixels of each photograph that may differ from the
#                     reviewed picture (glyph edges of the menu and interface
#                     texts, which depend on the installed fonts); default 0
#   --input FILE      copied into work/ before the run (repeatable)
#   --png NAME=WxH    a PNG of W x H opaque pixels of one colour made in
#                     work/NAME before the run (repeatable; needs python3):
#                     a large picture whose first render is slow, made
#                     here rather than kept
#   --arg ARGUMENT    an argument of the program, after the script (repeatable)
#   --file NAME=REF   after the run, work/NAME must equal REF (cmp; repeatable)
#   --data-file NAME=REF
#                     the same for data/NAME, the run's data folder
#                     (XDG_DATA_HOME: model lists under
#                     outlinecrafter/modellist/)
#   --settings SECTION=REF
#                     after the run, the keys of SECTION (e.g. QDXEditor) in
#                     the settings file the program wrote must equal REF, one
#                     "key=value" line each, sorted (repeatable);
#                     the file itself is kept as settings.ini in the run's
#                     folder
#   --timeout S       each step of the run (to a photograph, to the end)
#                     within S seconds (default 90; the harness's --timeout)
#   --retake S        how long an unlike photograph is retaken before it
#                     counts (default 20 s, times the harness's scale: a
#                     loaded X server can show a state late)
#   --wm              a window manager (openbox) on the display, for scripts
#                     that change the window's geometry (full screen)
#
# The photographs are the script's `photo NAME` lines, in order; the driver
# holds each state until the harness has photographed it. A script without
# one is run all the same (nothing is compared but the files).
#
# Exit status: 0 when the driver ran the whole script and ended well, every
# photograph is within the allowance and every file matches; 77 (skipped)
# without Xvfb or ImageMagick; 1 otherwise (2 for a usage error). A missing
# reviewed picture fails with the path of the photograph to review: once it
# shows what it should, copy it to the named place.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

out=""
data=""
allow=0
timeout_s=90
retake=()
inputs=()
pngs=()
args=()
files=()
sections=()
wm=()
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --allow) allow=$2; shift 2 ;;
    --input) inputs+=("$2"); shift 2 ;;
    --png) pngs+=("$2"); shift 2 ;;
    --arg) args+=("$2"); shift 2 ;;
    --file) files+=("work/$2"); shift 2 ;;
    --data-file) files+=("data/$2"); shift 2 ;;
    --settings) sections+=("$2"); shift 2 ;;
    --timeout) timeout_s=$2; shift 2 ;;
    --retake) retake=(--retake "$2"); shift 2 ;;
    --wm) wm=(--wm); shift ;;
    --*) echo "program-acceptance: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ -z "$out" ] || [ $# -ne 2 ]; then
  echo "usage: program-acceptance.sh --out DIR [options] DRIVER SCRIPT" >&2
  exit 2
fi
driver=$(realpath "$1")
script=$(realpath "$2")
[ -n "$data" ] || data=$(dirname "$script")
name=$(basename "$script" .script)
[[ "$allow" =~ ^[0-9]+$ ]] || { echo "program-acceptance: --allow takes a pixel count" >&2; exit 2; }

if ! command -v compare >/dev/null; then
  echo "SKIP: compare (ImageMagick) is not installed"
  exit 77
fi

# The photographs the script takes, in order.
mapfile -t photos < <(awk '$1 == "photo" { print $2 }' "$script")

rm -rf "$out"
mkdir -p "$out/work" "$out/photos" "$out/data"
out=$(realpath "$out")
for input in "${inputs[@]}"; do
  cp -- "$input" "$out/work/"
done
if [ ${#pngs[@]} -gt 0 ] && ! command -v python3 >/dev/null; then
  echo "SKIP: python3 is not installed (it makes the run's pictures)"
  exit 77
fi
for png in "${pngs[@]}"; do
  [[ "$png" =~ ^([A-Za-z0-9._-]+)=([0-9]+)x([0-9]+)$ ]] ||
    { echo "program-acceptance: --png takes NAME=WIDTHxHEIGHT, not $png" >&2; exit 2; }
  # One row of RGB pixels under filter 0, repeated: deflate keeps the file
  # small whatever its size in pixels.
  python3 - "$out/work/${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}" <<'PY'
import struct, sys, zlib
path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
row = b"\x00" + bytes((0x30, 0x50, 0xD0)) * width
packer = zlib.compressobj(6)
data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
with open(path, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
    out.write(chunk(b"IDAT", data))
    out.write(chunk(b"IEND", b""))
PY
done

harness=(bash "$here/xvfb-harness.sh" --out "$out/photos" --wait-exit --timeout "$timeout_s" "${wm[@]}" "${retake[@]}"
  --keep-settings "$out/settings.ini" --data-home "$out/data")
if [ ${#photos[@]} -gt 0 ]; then
  harness+=(--shots "$(IFS=,; echo "${photos[*]}")" --match-shots "$data/$name-" "$allow")
fi
status=0
(cd "$out/work" && "${harness[@]}" -- "$driver" "$script" "${args[@]}") || status=$?
if [ "$status" -ne 0 ]; then
  [ "$status" -eq 77 ] && exit 77
  echo "program-acceptance: $name: the run failed (status $status)"
  exit 1
fi

failed=0
if [ ${#photos[@]} -gt 0 ]; then
  bash "$here/compare-photo.sh" --each "$out/photos" "$data/$name-" "$allow" "${photos[@]}" || failed=1
fi
for pair in "${files[@]}"; do
  produced="$out/${pair%%=*}"
  expected="${pair#*=}"
  if [ ! -f "$produced" ]; then
    echo "program-acceptance: $name: the run wrote no ${pair%%=*}"
    failed=1
  elif ! cmp -- "$produced" "$expected"; then
    echo "program-acceptance: $name: $produced differs from $expected"
    failed=1
  else
    echo "program-acceptance: $name: ${pair%%=*} is as expected"
  fi
done
for pair in "${sections[@]}"; do
  section="${pair%%=*}"
  expected="${pair#*=}"
  if [ ! -f "$out/settings.ini" ]; then
    echo "program-acceptance: $name: the run wrote no settings file"
    failed=1
    continue
  fi
  # The section's own keys: from its header to the next header.
  awk -v header="[$section]" '{ sub(/^[ \t]+/, ""); sub(/\r$/, "") }
       /^\[/ { inside = ($0 == header); next } inside && NF { print }' \
    "$out/settings.ini" | LC_ALL=C sort >"$out/settings-$section.txt"
  if ! diff -u -- "$expected" "$out/settings-$section.txt"; then
    echo "program-acceptance: $name: the settings of $section differ from $expected"
    failed=1
  else
    echo "program-acceptance: $name: the settings of $section are as expected"
  fi
done
[ "$failed" -eq 0 ] && echo "program-acceptance: $name: passed"
exit "$failed"

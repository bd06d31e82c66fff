#!/usr/bin/env bash
# The acceptance driver fails loudly: a script that does not parse is refused
# before the program starts (status 2, with the line); under the screenshot
# harness, a run whose script fails (an expectation that does not hold, a
# script that ends while the program runs, an answer nobody asked for, the
# program ending before the script) ends the program, names the line and
# fails the harness; a good script passes. The acceptance runner
# (program-acceptance.sh) fails a photograph unlike its reviewed picture, a
# missing reviewed picture and a file unlike its expected copy.
#
#   driver-selftest.sh DRIVER SCRATCH-FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
driver=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"

failed=0

# expect NAME STATUS TEXT COMMAND...: the command ends with STATUS and says TEXT.
expect() {
  local name=$1 expected=$2 text=$3 status=0
  shift 3
  "$@" >"$scratch/$name.log" 2>&1 || status=$?
  if [ "$status" -ne "$expected" ] || ! grep -qF -- "$text" "$scratch/$name.log"; then
    echo "FAIL: $name: status $status (expected $expected), looked for: $text"
    sed 's/^/    /' "$scratch/$name.log"
    failed=1
  else
    echo "ok: $name"
  fi
}

script() {
  printf '%b' "$2" >"$scratch/$1.script"
  echo "$scratch/$1.script"
}

# Refused before anything starts: no display is needed.
expect syntax 2 "line 3: unknown key \"VK_NOSUCH\"" "$driver" "$(script syntax 'frames 1\n\nkey VK_NOSUCH\nquit\n')"
expect missing 2 "cannot read the script" "$driver" "$scratch/no-such.script"
expect usage 2 "usage:" "$driver"

for tool in Xvfb xauth import xwininfo xprop compare convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (the checks without a display ran)"
    [ "$failed" -eq 0 ] && exit 77
    exit 1
  fi
done

# run NAME STATUS TEXT SCRIPT-TEXT: the driver under the harness, which waits
# for the checkpoint "shown" (a failing script never reaches it).
run() {
  local name=$1 expected=$2 text=$3 path
  path=$(script "$name" "$4")
  expect "$name" "$expected" "$text" bash "$here/xvfb-harness.sh" --out "$scratch/$name.out" --shots shown \
    --wait-exit --timeout 40 -- "$driver" "$path"
}

run passes 0 "every command ran" \
  'frames 5\nphoto shown\nkey ctrl+Z\nclick 10 10\ndrag 5 5 40 40\nwheel 20 20 -1 shift\nchar a\nquit\n'
run expectation 1 "line 2: no message box saying \"nothing\"" 'frames 5\nexpect-box nothing\nquit\n'
run no-quit 1 "the script has ended and the program still runs" 'frames 5\n'
run unasked 1 "line 1: this answer was queued for a file dialog that never came" 'answer-file x.qdx\nframes 5\nquit\n'
run after-quit 1 "line 3: the program ended before the script reached this line" 'frames 5\nquit\nmenu 32780\n'

# The acceptance runner's comparisons, on a script that photographs the
# start-up window: a black picture is far from it, a missing one is named, a
# file compares with itself and not with another. A photograph that will
# never match is retaken only briefly.
path=$(script shot 'frames 5\nphoto shown\nquit\n')
mkdir -p "$scratch/black" "$scratch/none"
convert -size 1024x768 xc:black "$scratch/black/shot-shown.png"
printf 'one' >"$scratch/one.txt"
printf 'two' >"$scratch/two.txt"
acceptance() {
  bash "$here/program-acceptance.sh" --out "$scratch/$1.out" --allow 1500 --retake 1 --input "$scratch/one.txt" "${@:2}" \
    "$driver" "$path"
}
expect unlike-picture 1 "allowed 1500" acceptance unlike-picture --data "$scratch/black"
expect no-picture 1 "no reviewed picture $scratch/none/shot-shown.png" acceptance no-picture --data "$scratch/none"
expect same-file 1 "one.txt is as expected" acceptance same-file --data "$scratch/none" --file "one.txt=$scratch/one.txt"
expect other-file 1 "differs from $scratch/two.txt" acceptance other-file --data "$scratch/black" \
  --file "one.txt=$scratch/two.txt"

exit "$failed"

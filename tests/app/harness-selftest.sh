#!/usr/bin/env bash
# The screenshot harness itself: whatever way a run ends (the program never
# shows its window, it ends too early, it leaves a child behind, the harness
# is stopped from outside), the harness reports it as a failure and nothing
# it started is left running: not the server, not the program, not the
# program's own children.
#
#   harness-selftest.sh SCRATCH-FOLDER
set -euo pipefail
harness="$(dirname "$0")/xvfb-harness.sh"
scratch=$1
rm -rf "$scratch"
mkdir -p "$scratch"

for tool in Xvfb xauth import xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

failed=0

# A program that records its own process and a child it leaves running.
cat >"$scratch/program.sh" <<'PROGRAM'
#!/usr/bin/env bash
echo $$ >>"$1"
sleep 1000 &
echo $! >>"$1"
case $2 in
  hang) wait ;;
  end) exit 3 ;;
esac
PROGRAM

# Every process of the run: the program, its child, and the servers (found
# by the harness's folder on their command line while they ran).
alive() {
  local pid state
  for pid in "$@"; do
    state=$(ps -o stat= -p "$pid" 2>/dev/null || true)
    [ -n "$state" ] && [[ "$state" != Z* ]] && echo "$pid"
  done
  return 0
}

# check NAME EXPECTED-STATUS HARNESS-ARGUMENTS...
check() {
  local name=$1 expected=$2
  shift 2
  local pids="$scratch/$name.pids" status=0
  : >"$pids"
  bash "$harness" --out "$scratch/$name" "$@" >"$scratch/$name.log" 2>&1 || status=$?
  settle_and_check "$name" "$expected" "$status"
}

settle_and_check() {
  local name=$1 expected=$2 status=$3 left servers
  servers=$(pgrep -f -- "$scratch/$name/.harness" || true)
  left=$(alive $(cat "$scratch/$name.pids") $servers)
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $name: the harness ended with $status, not $expected"
    sed 's/^/    /' "$scratch/$name.log"
    failed=1
  fi
  if [ -n "$left" ]; then
    echo "FAIL: $name: left running: $(echo $left)"
    ps -o pid,pgid,stat,cmd -p "$(echo $left | tr ' ' ,)" || true
    failed=1
  fi
  if [ -e "$scratch/$name/.harness" ]; then
    echo "FAIL: $name: the harness's folder is left behind"
    failed=1
  fi
  [ "$failed" -ne 0 ] || echo "ok: $name (status $status, nothing left running)"
}

# No window ever: the harness's own time runs out.
check timeout 1 --timeout 4 -- bash "$scratch/program.sh" "$scratch/timeout.pids" hang
# The program ends before the checkpoint it was to reach.
check early-end 1 --shots never --timeout 20 -- bash "$scratch/program.sh" "$scratch/early-end.pids" end
# The harness stopped from outside (as a test run's own timeout would).
: >"$scratch/stopped.pids"
bash "$harness" --out "$scratch/stopped" --timeout 60 -- bash "$scratch/program.sh" "$scratch/stopped.pids" hang \
  >"$scratch/stopped.log" 2>&1 &
runner=$!
for _ in $(seq 100); do
  [ "$(wc -l <"$scratch/stopped.pids")" -ge 2 ] && break
  sleep 0.1
done
kill -TERM "$runner"
status=0
wait "$runner" || status=$?
settle_and_check stopped 1 "$status"

exit "$failed"

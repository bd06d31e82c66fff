#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite, then builds and
# runs it again with AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
oc_install_missing locales lld

# Documents must read the same whatever the process locale: one test reads
# numbers under a decimal-comma locale, which a fresh machine may lack.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "de_DE.UTF-8 not available: the locale test will be skipped"
fi

# An include from a higher layer fails at once, before the builds.
bash scripts/check-layers.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
export QT_QPA_PLATFORM=offscreen
start=$SECONDS

# Debug information is the slowest part of the build: none in the optimised
# build, line tables only (enough for sanitizer stack traces) in the other.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DOC_WERROR=ON
cmake --build build -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DOC_SANITIZE=ON
cmake --build build-asan -j "$jobs"
built=$SECONDS

# The two suites run side by side. The optimised build's spends much of its
# time waiting for the virtual displays of the screenshot and acceptance
# tests, the sanitizer build's keeps the processors busy meanwhile (one after
# the other, they left the processors idle for most of a minute); for the
# same reason the sanitizer suite runs twice as many tests at a time as there
# are processors. Its output comes as it runs; the optimised build's is kept
# and printed when both have ended.
release_log=build/test-suite.log
ctest --test-dir build -j "$jobs" --timeout 300 >"$release_log" 2>&1 &
release_pid=$!
trap 'kill "$release_pid" 2>/dev/null || true' EXIT

echo "== Test suite with AddressSanitizer + UndefinedBehaviorSanitizer =="
asan_status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$((2 * jobs))" --timeout 600 || asan_status=$?

release_status=0
wait "$release_pid" || release_status=$?
trap - EXIT
echo "== Test suite =="
cat "$release_log"

echo "== Builds $((built - start)) s, test suites $((SECONDS - built)) s =="
if [ "$release_status" -ne 0 ] || [ "$asan_status" -ne 0 ]; then
  [ "$release_status" -eq 0 ] || echo "The test suite failed."
  [ "$asan_status" -eq 0 ] || echo "The test suite with the sanitizers failed."
  exit 1
fi

# Sourced by test.sh and run.sh: installs the Debian packages the build needs,
# calling apt-get only when something is missing, and configures the trees.
oc_packages=(
  cmake ninja-build clang lld g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpixman-1-dev libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  libpng-dev libjpeg62-turbo-dev libwebp-dev
  qt6-base-dev qt6-translations-l10n libxcb1-dev
  webp pngcheck imagemagick libjpeg-turbo-progs xvfb xauth x11-utils x11-xkb-utils openbox xdotool
)

oc_install_missing() {
  local missing=()
  local p
  for p in "${oc_packages[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# The optimised tree (build/): run.sh builds and starts it, test.sh tests it.
# Both configure it with these options, so that neither rebuilds the other's.
# The benchmarks are part of it: test.sh builds them (never runs them), so one
# that no longer compiles fails the tests; run.sh builds only the program.
oc_release_options=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DOC_WERROR=ON -DOC_BENCH=ON)

# True when tree $1 was configured by a compiler other than clang (an older
# checkout's).
oc_other_compiler() {
  [ -f "$1/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$1/CMakeCache.txt"
}

# Configures tree $2 of the sources in $1 for clang with the options after
# them. A tree another compiler configured starts afresh: CMake would
# otherwise drop every other setting along with the cache it has to delete.
oc_clang_tree() {
  local fresh=()
  if oc_other_compiler "$2"; then
    fresh=(--fresh)
  fi
  cmake "${fresh[@]}" -S "$1" -B "$2" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${@:3}"
}

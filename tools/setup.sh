#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only the missing ones),
# then configures and builds. Sourced by ./run.sh and ./test.sh.
set -euo pipefail

PALLOMAR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Parallel build and test jobs: JOBS from the environment caps them (JOBS=4 ./test.sh),
# every core otherwise.
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
if ! [[ $JOBS =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a whole number of jobs, at least 1, not \"$JOBS\"" >&2
  exit 2
fi

PALLOMAR_PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libx11-dev libjpeg62-turbo-dev libpng-dev
  libfreetype-dev libfontconfig-dev
  fonts-dejavu-core fonts-liberation fonts-liberation2
  xvfb xdotool x11-utils xauth xdg-utils
  pgn-extract
  gettext appstream desktop-file-utils dpkg-dev fakeroot file lintian
)

# install_packages NAME...: apt-get install of those not yet installed, as root or
# through sudo.
install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build_tree DIR [CMAKE OPTIONS...] [-- TARGET...]: configure once, then build
# incrementally; only the targets named after --, when there are any.
build_tree() {
  local dir=$1; shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  for t in "$@"; do targets+=(--target "$t"); done
  if [ ! -f "$PALLOMAR_ROOT/$dir/CMakeCache.txt" ]; then
    cmake -S "$PALLOMAR_ROOT" -B "$PALLOMAR_ROOT/$dir" "${options[@]}"
  else
    cmake "$PALLOMAR_ROOT/$dir" "${options[@]}" >/dev/null
  fi
  cmake --build "$PALLOMAR_ROOT/$dir" -j "$JOBS" "${targets[@]}"
}

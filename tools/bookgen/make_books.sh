#!/usr/bin/env bash
# Builds resources/book/BOOKW.bin and BOOKB.bin. The source is the public-domain
# opening book of Debian's gnuchess-book package, turned into text lines (each
# book move with its share of the games) by polyglot's dump-book; bookgen keeps
# the well-trodden part of those lines. The source book itself is not committed.
#
#   tools/bookgen/make_books.sh [BUILD_DIR]      (default build-bookgen)
set -euo pipefail
source "$(dirname "$0")/../setup.sh"
install_packages polyglot gnuchess-book

build=${1:-build-bookgen}
[ "${build:0:1}" = / ] || build="$PALLOMAR_ROOT/$build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$PALLOMAR_ROOT" -B "$build" -DPALLOMAR_ENGINE_ONLY=ON -DPALLOMAR_TESTS=OFF -DPALLOMAR_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target bookgen -j "$JOBS"

source_book=/usr/share/games/gnuchess/book.bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for color in white black; do
  /usr/games/polyglot dump-book -bin "$source_book" -color "$color" -out "$work/$color.txt" >/dev/null
done

mkdir -p "$PALLOMAR_ROOT/resources/book"
"$build/tools/bookgen/bookgen" \
  --white-lines "$work/white.txt" --black-lines "$work/black.txt" \
  --weights "$PALLOMAR_ROOT/tools/bookgen/weights.txt" \
  --positions 4500 --plies 30 \
  --white-book "$PALLOMAR_ROOT/resources/book/BOOKW.bin" \
  --black-book "$PALLOMAR_ROOT/resources/book/BOOKB.bin"

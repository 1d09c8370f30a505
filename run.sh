#!/usr/bin/env bash
# Sets everything up and starts the game.
source "$(dirname "$0")/tools/setup.sh"
install_packages "${PALLOMAR_PACKAGES[@]}"
build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd "$PALLOMAR_ROOT/build/run"
if [ -x "$PALLOMAR_ROOT/build/app/pallomar" ]; then
  exec "$PALLOMAR_ROOT/build/app/pallomar" "$@"
fi
exec "$PALLOMAR_ROOT/build/engine/console/velmar" "$@"

#!/usr/bin/env bash
# Sets everything up, builds the three test configurations and runs the whole suite:
# the main build (warnings as errors), the whole tree under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target (only those are
# built in the fuzz configuration). --quick builds and tests the main build alone,
# for working between full runs. JOBS=N caps the parallel jobs.
source "$(dirname "$0")/tools/setup.sh"

quick=0
case "$#:${1-}" in
  0:) ;;
  1:--quick) quick=1 ;;
  *) echo "usage: $0 [--quick]   (the three configurations, or --quick: the main build only)" >&2
     exit 2 ;;
esac

install_packages "${PALLOMAR_PACKAGES[@]}"

if [ "$quick" -eq 0 ]; then
  build_tree build-asan -DCMAKE_BUILD_TYPE=Debug -DPALLOMAR_WERROR=ON \
    -DPALLOMAR_SANITIZE=ON -DPALLOMAR_ENGINE_ONLY=OFF -DPALLOMAR_BENCH=OFF
  build_tree build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALLOMAR_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPALLOMAR_BENCH=OFF -- fuzz_targets
fi
build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALLOMAR_WERROR=ON

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
if [ "$quick" -eq 0 ]; then
  (cd "$PALLOMAR_ROOT/build-asan" && ctest -j "$JOBS" --output-on-failure) || status=1
  (cd "$PALLOMAR_ROOT/build-fuzz" && ctest -j "$JOBS" --output-on-failure --no-tests=ignore) || status=1
fi
(cd "$PALLOMAR_ROOT/build" && ctest -j "$JOBS" --output-on-failure) || status=1
exit $status

#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer, warnings
# as errors and whole-structure checks on, and runs every test: unit tests, fuzz corpus replays and a short
# run of each benchmark; then the cross-thread tests under ThreadSanitizer, and the foundation's and the
# linguistic tools' tests in a build without sanitizers. Usage: scripts/test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build=build/asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DQUELIX_SANITIZE=ON -DQUELIX_WERROR=ON -DQUELIX_TESTS=ON -DQUELIX_BENCH=ON -DQUELIX_EXPENSIVE_ASSERTS=ON
cmake --build "$build"

# The cross-thread tests of the memory manager, of the linguistic tools
# manager, of lookups on one TM, of imports on several threads and of a link
# client waiting beside the serving thread run under ThreadSanitizer (only
# those test programs are built there). Then the programs of the tests that
# skip themselves under the sanitizers (an address-space cap, checks off) are
# built as the release build is (scripts/run.sh), tests on. Those builds run
# beside the sanitizer tests, whose last minutes keep few cores busy; their
# output is shown when they fail.
tsan=build/tsan
plain=build/rel-tests
tsan_log=$(mktemp)
# setsid: its own process group, so that an early exit stops the whole build.
setsid bash -c '
  cmake -S . -B "$0" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DQUELIX_TSAN=ON -DQUELIX_WERROR=ON -DQUELIX_TESTS=ON -DQUELIX_BENCH=OFF &&
    nice cmake --build "$0" --target memory_tests lingua_thread_tests tm_thread_tests basis_thread_tests \
      link_thread_tests &&
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELIX_TESTS=ON -DQUELIX_WERROR=ON \
    -DQUELIX_EXPENSIVE_ASSERTS=OFF -DQUELIX_BENCH=OFF &&
    nice cmake --build "$1" --target basis_tests lingua_tests' "$tsan" "$plain" > "$tsan_log" 2>&1 &
tsan_build=$!
trap 'kill -- -"$tsan_build" 2>/dev/null || true; rm -f "$tsan_log"' EXIT

# The run leaves the user's own settings byte for byte as they were: every
# test program, fuzz replay and benchmark writes into a folder of its own.
case ${XDG_CONFIG_HOME:-} in
  /*) user_config=$XDG_CONFIG_HOME/MORVEX/Quelix ;;
  *) user_config=$HOME/.config/MORVEX/Quelix ;;
esac
config_digest() {
  [ -d "$user_config" ] || return 0
  (cd "$user_config" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
}
config_before=$(config_digest)
# Beside each test program's own private folder, the whole run gets one, so a
# test script that starts a program without one cannot reach the user's.
run_config=$(mktemp -d)
trap 'kill -- -"$tsan_build" 2>/dev/null || true; rm -f "$tsan_log"; rm -rf "$run_config"' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest_status=0
XDG_CONFIG_HOME=$run_config ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || ctest_status=$?
if [ "$(config_digest)" != "$config_before" ]; then
  echo "the test run changed the user's settings in $user_config" >&2
  exit 1
fi
[ "$ctest_status" -eq 0 ] || exit "$ctest_status"

if ! wait "$tsan_build"; then
  cat "$tsan_log"
  echo "the ThreadSanitizer or the release-with-tests build failed" >&2
  exit 1
fi
# Where the sanitizers cannot watch: the whole programs of the tests that
# skip under them, in one process each as CTest runs them.
XDG_CONFIG_HOME=$run_config ctest --test-dir "$plain" --output-on-failure -j "$(nproc)" \
  -R '^(basis|lingua)_tests\.'
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  "$tsan/Foundation/Memory/memory_tests" --gtest_filter='CrossThread.*:OneProcessor.*:ThreadCache.*'
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  "$tsan/Foundation/Lingua/lingua_thread_tests"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 QUELIX_TEST_DATA="$PWD" \
  "$tsan/TranslationMemory/tm_thread_tests"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$tsan/Platform/Basis/basis_thread_tests"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$tsan/Platform/Basis/link_thread_tests"

#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer, warnings
# as errors, and runs every test: unit tests, fuzz corpus replays and a short
# run of each benchmark. Usage: scripts/test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build=build/asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DQUELIX_SANITIZE=ON -DQUELIX_WERROR=ON -DQUELIX_TESTS=ON -DQUELIX_BENCH=ON
cmake --build "$build"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"

# The cross-thread tests of the memory manager and of the linguistic tools
# manager under ThreadSanitizer (only those test programs are built there).
tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DQUELIX_TSAN=ON -DQUELIX_WERROR=ON -DQUELIX_TESTS=ON -DQUELIX_BENCH=OFF
cmake --build "$tsan" --target memory_tests lingua_thread_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  "$tsan/Foundation/Memory/memory_tests" --gtest_filter='CrossThread.*:OneProcessor.*'
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  "$tsan/Foundation/Lingua/lingua_thread_tests"

#!/usr/bin/env bash
# Long fuzzing run by hand: scripts/fuzz.sh <target> [seconds]
# Builds the fuzz targets with clang and libFuzzer (plus ASan and UBSan) and
# runs one of them on a copy of its corpus for the given time (default 300 s).
# A dictionary fuzz/<target>.dict is used when there is one. Findings land
# in build/fuzz/findings/<target>/; turn each into a corpus file
# and a regression test.
# Resident memory climbs by a few hundred MB over a long run: AddressSanitizer
# keeps freed blocks in its quarantine (256 MB by default) to catch late
# uses. That is not a leak; ASAN_OPTIONS=quarantine_size_mb=1 shows the
# target's own memory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
target=${1:?usage: scripts/fuzz.sh <target> [seconds]}
seconds=${2:-300}

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUELIX_FUZZ=ON -DQUELIX_SANITIZE=ON -DQUELIX_TESTS=OFF -DQUELIX_BENCH=OFF
cmake --build "$build" --target "$target"

work="$build/corpus/$target"
findings="$build/findings/$target"
mkdir -p "$work" "$findings"
cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
dict=()
[ -f fuzz/"$target".dict ] && dict=(-dict=fuzz/"$target".dict)
"$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 "${dict[@]}" -artifact_prefix="$findings/" "$work"

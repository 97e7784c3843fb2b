#!/usr/bin/env bash
# Builds everything (release with debug information) and runs the program.
# Until the application window exists it also runs the foundation probe, a
# short demonstration of what the libraries already do.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELIX_TESTS=OFF
cmake --build "$build"

"$build/GUI/quelix" "$@"
"$build/tools/qlx-basis-probe"

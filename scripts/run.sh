#!/usr/bin/env bash
# Builds everything (release with debug information) and runs the program.
# The application window does not exist yet, so after the program this shows
# what the libraries already do, and says what is still missing. Nothing here
# waits for a person: CI runs it headless (.ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELIX_TESTS=OFF
cmake --build "$build"

"$build/GUI/quelix" "$@"

echo
echo "== The foundation library at work"
"$build/tools/basis-probe/qlx-basis-probe"

echo
echo "== The tokens of a sentence, as a language's tool set cuts it"
"$build/tools/lingua-tokens/qlx-tokens" de "Am 24.12.2003 kostet es 12,50 DM."
"$build/tools/lingua-tokens/qlx-tokens" en "On 12/24/2003 Dr. Smith paid \$12.50."

echo
echo "== How an English date is recognised"
"$build/tools/lingua-recognise/qlx-recognise" en date "12/24/2003"

cat <<'TEXT'

== Not there yet
Quelix cannot yet be used for translation. The database (record files, key
index and identity map, the fuzzy index with its encoders, sentence and
trigram matrices, the matrix database with its locks, import, export and
reorganisation), the RTF library (document model, readers of whole
documents, TU markers, sentence segmentation, the stored-segment writer) and
the first pieces of the TM engine (TU record, setup block) exist as
libraries with their tests, but there is no TM to create, open or search
yet, no writing of whole RTF documents, no application window, no
word-processor link and no import or export of exchange formats.
TEXT

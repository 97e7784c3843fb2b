#!/usr/bin/env bash
# Builds everything (release with debug information, warnings as errors) and
# runs the program: with a display the main window opens, as a new user
# sees it, and the script goes on when it is closed; without one (CI runs
# this headless, .ci/run) the program only says how it is started. Then it
# shows what the libraries and the tools do from the command line, and says
# what is still missing; lines that show an error on purpose say so.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELIX_TESTS=OFF -DQUELIX_WERROR=ON \
  -DQUELIX_EXPENSIVE_ASSERTS=OFF
cmake --build "$build"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "== Quelix: the main window (close it to go on)"
  "$build/GUI/quelix" "$@"
else
  echo "== Quelix: no display here, so no window; with one, scripts/run.sh opens it"
  "$build/GUI/quelix" --help
fi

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

echo
echo "== A translation memory made, filled, searched and exported"
tm_dir=$(mktemp -d)
trap 'rm -rf "$tm_dir"' EXIT
qlx_tm="$build/tools/tm/qlx-tm"
"$qlx_tm" create "$tm_dir/coreutils" en-US de-DE
"$qlx_tm" import "$tm_dir/coreutils" bench/data/coreutils-de-pairs.tsv
"$qlx_tm" lookup "$tm_dir/coreutils" "%s: unable to determine maximum path name length"
"$qlx_tm" export "$tm_dir/coreutils" "$tm_dir/coreutils.tmx"
"$qlx_tm" create "$tm_dir/again" en-US de-DE
"$qlx_tm" import "$tm_dir/again" "$tm_dir/coreutils.tmx"
echo
echo "== What the TM tool refuses, shown on purpose (each line below is an error and meant to be)"
echo "an error, shown on purpose: create over the TM just filled, without --force"
"$qlx_tm" create "$tm_dir/coreutils" en-US de-DE || echo "(exit status $?: refused, the TM is kept)"
echo "an error, shown on purpose: the same pairs imported a second time"
"$qlx_tm" import "$tm_dir/coreutils" bench/data/coreutils-de-pairs.tsv || echo "(exit status $?: nothing new)"

if command -v soffice > /dev/null && command -v unopkg > /dev/null; then
  echo
  echo "== LibreOffice is installed: scripts/install-macros.sh adds the Quelix macros to Writer"
  echo "   (menu Quelix, Ctrl+Alt+O opens a sentence); $build/GUI/quelix TM answers them,"
  echo "   as does the headless $build/tools/link-server/qlx-link-server TM."
fi

cat <<'TEXT'

== Not there yet
Quelix is a desktop program (quelix): it creates, opens and closes TMs with
their logon, runs the TM, options and tool dialogs (Analyse, Translate,
Clean up, Trademark check, Concordance) in English and German, serves the
word-processor link and the automation objects; LibreOffice Writer's macros
translate a document against it. From the command line: qlx-tm (TMs:
create, import, look up, export, check, salvage), qlx-batch (count,
analyse, translate, clean up, trademark check) and qlx-batch-job (job
files of all four tools). What is still missing is listed in the README
under "Not there yet".
TEXT

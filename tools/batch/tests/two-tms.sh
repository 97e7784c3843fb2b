# Sourced by the refused-outputs tests of qlx-batch and qlx-batch-job: a
# fresh FOLDER (the current folder from then on) with the TMs T (the job's)
# and O (another), each holding the analysis fixture's units, the document
# doc.rtf, the failure count with fail(), and state(): the hash of the TMs'
# files and of the files named.
#   tm=QLX_TM folder=FOLDER data=ANALYSE_DATA . two-tms.sh
rm -rf "$folder" && mkdir -p "$folder/run" && chmod 700 "$folder/run" && cd "$folder" || exit 1
export XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/run"
for t in T O; do
  "$tm" create $t en-US de-DE --user ann > /dev/null && "$tm" import $t "$data/analyse-tm.tmx" --user ann > /dev/null || exit 1
done
cp "$data/golden-a.rtf" doc.rtf
state() { cat T.tmq T.iix T.mdf T.mtf T.mwf O.tmq O.iix O.mdf O.mtf O.mwf doc.rtf "$@" | sha256sum; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

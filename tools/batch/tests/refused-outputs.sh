#!/bin/sh
# Outputs of qlx-batch that would land on the job's TM, on another TM or on
# a listed document, and a project or analysis TM over an existing TM not
# asked to be replaced: each run is refused with status 1 and a message
# naming the file, before anything is written (the TMs, the documents, the
# log and its CSV all as they were; analyse opens the TM without writing
# to it). Asked to replace, the project TM replaces the other TM.
#   refused-outputs.sh QLX_BATCH QLX_TM FOLDER ANALYSE_DATA
set -u
tool=$1 tm=$2 folder=$3 data=$4
. "$(dirname "$0")/two-tms.sh"
cp "$data/golden-b.rtf" two.rtf
printf 'a;b\n' > doc.csv
before=$(state two.rtf doc.csv; ls | grep -v -x -e config -e run)

# case | what standard error says | the arguments after the TM
while IFS='|' read -r name said arguments; do
  [ -n "$name" ] || continue
  # shellcheck disable=SC2086
  "$tool" T --user ann $arguments doc.rtf two.rtf > out.txt 2> err.txt
  status=$?
  rm -f out.txt
  [ $status = 1 ] || fail "$name: exit status $status, not 1"
  grep -q -- "$said" err.txt || fail "$name: standard error lacks '$said': $(cat err.txt)"
  rm -f err.txt
  [ "$(state two.rtf doc.csv; ls | grep -v -x -e config -e run)" = "$before" ] || fail "$name: something changed"
done << 'EOF'
project TM over another TM|A TM exists at .*O: it is replaced only when|--mode analyse --log run.log --project-tm O
project TM over the job's TM|T is the TM of the job|--mode analyse --log run.log --project-tm T
project TM over the job's TM by its data file|T.tmq is the TM of the job|--mode analyse --log run.log --project-tm T.tmq --replace-tm
analysis TM over another TM|A TM exists at .*O: it is replaced only when|--mode analyse --log run.log --analysis-tm O
previous analysis in the job's TM|T is the TM of the job|--mode analyse --log run.log --analysis-tm T --previous
unknown phrases over another TM's data file|O.tmq is a file of a TM|--mode analyse --log run.log --unknown O.tmq --unknown-format tmwin
unknown phrases over another TM's index, upper case|O.MDF is a file of a TM|--mode analyse --log run.log --unknown O.MDF
unknown phrases over a document|doc.rtf is a document of the job|--mode analyse --log run.log --unknown doc.rtf
frequent phrases over the job's TM|T.iix is the TM of the job|--mode analyse --log run.log --frequent T.iix
log over a document|two.rtf is a document of the job|--mode analyse --log two.rtf
log over another TM's data file|O.tmq is a file of a TM|--mode analyse --log O.tmq
log over the job's TM|T.mwf is the TM of the job|--mode analyse --log T.mwf
log whose CSV is a document|doc.csv is a document of the job|--mode analyse --log doc.log doc.csv
EOF

# Asked to replace it, the project TM replaces the other TM.
"$tool" T --user ann --mode analyse --log run.log --project-tm O --replace-tm doc.rtf two.rtf > /dev/null 2>&1 ||
  fail "the project TM was not made over O with --replace-tm"
"$tm" info O --user ann | grep -q 'Translation units: [1-9]' || fail "O is not the project TM"
[ $failures = 0 ] && echo "outputs refused, nothing changed"

#!/bin/sh
# Analyze job files whose outputs would land on the job's TM, on another
# TM or on a listed document, or whose project TM would replace an existing
# TM without Replace=1: each job fails with status 1 and the refusal as the
# pending error, the TMs and the documents as they were. With Replace=1 the
# project TM replaces the other TM.
#   refused-outputs.sh QLX_BATCH_JOB QLX_TM FOLDER ANALYSE_DATA
set -u
tool=$1 tm=$2 folder=$3 data=$4
. "$(dirname "$0")/../../batch/tests/two-tms.sh"
before=$(state)
# A job: the log, then the task after the analysis (its keys, \n between).
job() {
  printf '[Analyze]\nTasks=2\nLogFile=%s\n[Task1]\nTask=Analyze\nFiles=1\nFile1=%s/doc.rtf\n[Task2]\n%b\n' \
    "$1" "$folder" "$2" > job.ini
}

# case | the pending error | the log | the second task's keys
while IFS='|' read -r name said log task; do
  [ -n "$name" ] || continue
  job "$folder/$log" "$(printf '%s' "$task" | sed "s|FOLDER|$folder|g")"
  "$tool" T job.ini Analyze --user ann > out.txt 2>&1
  status=$?
  [ $status = 1 ] || fail "$name: exit status $status, not 1"
  grep -q -- "^error $said" out.txt || fail "$name: no refusal '$said': $(cat out.txt)"
  [ "$(state)" = "$before" ] || fail "$name: a TM or the document changed"
done << 'EOF'
project TM over the job's TM|5 .*/T is the TM of the job|run.log|Task=CreateProjectTM\nFile=FOLDER/T\nReplace=1
project TM over another TM|80 A TM exists at .*/O: it is replaced only when|run.log|Task=CreateProjectTM\nFile=FOLDER/O
unknown phrases over another TM's data file|5 .*/O.tmq is a file of a TM|run.log|Task=ExportUnknown\nFile=FOLDER/O.tmq
unknown phrases over the document|5 .*/doc.rtf is a document of the job|run.log|Task=ExportUnknown\nFile=FOLDER/doc.rtf
log over the document|5 .*/doc.rtf is a document of the job|doc.rtf|Task=ExportFrequent\nFile=FOLDER/frequent.txt
log over the job's TM|5 .*/T.tmq is the TM of the job|T.tmq|Task=ExportFrequent\nFile=FOLDER/frequent.txt
EOF

job "$folder/run.log" "Task=CreateProjectTM\nFile=$folder/O\nReplace=1"
"$tool" T job.ini Analyze --user ann > out.txt 2>&1 || fail "Replace=1 did not make the project TM: $(cat out.txt)"
"$tm" info O --user ann | grep -q 'Translation units: [1-9]' || fail "O is not the project TM"
[ $failures = 0 ] && echo "outputs refused, nothing changed"

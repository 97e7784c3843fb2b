# Sourced by the document tests: fail(), a fresh FOLDER (the current folder
# from then on) with configuration and runtime folders of its own, an empty
# TM "tm" from en-US to de-DE, and pairs() that writes a TMX file of the
# pairs "source=target;source=target", run_job() that runs qlx-batch-job
# ($job) as an automation client would, counted() that says a count as the
# tools do, office() that runs LibreOffice, and three_tools() that runs
# Analyse, Translate and Clean up by qlx-batch ($tool).
#   tm=QLX_TM folder=FOLDER [job=QLX_BATCH_JOB] [tool=QLX_BATCH] . fresh-folder.sh
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$folder" && mkdir -p "$folder/run" && chmod 700 "$folder/run" && cd "$folder" || exit 1
export XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/run"
"$tm" create tm en-US de-DE > /dev/null || fail "no TM"
pairs() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header creationtool="t" creationtoolversion="1" segtype="sentence" o-tmf="t" adminlang="en-US" srclang="en-US" datatype="plaintext"/><body>\n'
  echo "$1" | tr ';' '\n' | while IFS='=' read -r source target; do
    printf '<tu><tuv xml:lang="en-US"><seg>%s</seg></tuv><tuv xml:lang="de-DE"><seg>%s</seg></tuv></tu>\n' "$source" "$target"
  done
  printf '</body></tmx>\n'
}
# run_job TOOL DOCUMENT: the tool (Analyze, Translate, Cleanup) over the
# one document, as a job file names it; the output in job.txt, the status
# qlx-batch-job's.
run_job() {
  case $1 in
  Analyze) printf '[Analyze]\nTasks=1\nLogFile=%s/job.log\n[Task1]\nTask=Analyze\nFiles=1\nFile1=%s/%s\n' "$folder" "$folder" "$2" ;;
  *) printf '[%s]\nFiles=1\nLogFile=%s/job.log\nFile1=%s/%s\nWhenChanged=0\n' "$1" "$folder" "$folder" "$2" ;;
  esac > job.ini
  "$job" tm job.ini "$1" > job.txt 2>&1
}
# counted N NOUN: the count as the tools write it, "1 segment", "2 segments".
counted() { if [ "$1" = 1 ]; then echo "1 $2"; else echo "$1 ${2}s"; fi; }
# office ARGUMENTS: LibreOffice headless, with a profile of its own in the
# folder (none of the user's), quiet; up to 300 s.
office() { timeout 300 soffice --headless "-env:UserInstallation=file://$folder/office" "$@" > /dev/null 2>&1; }
# three_tools DOCUMENT PREFIX ANALYSED WHY COUNTS: Analyse, Translate and
# Clean up by qlx-batch over the document in turn, logged to run.log; fails,
# PREFIX before the message, when one of them fails, when Analyse does not
# say ANALYSED (a grep pattern; WHY says what it means when not), or when
# Translate and Clean up do not say COUNTS then "translated" and "cleaned".
three_tools() {
  "$tool" tm --log run.log --mode analyse "$1" 2> err.txt || fail "$2analyse: $(cat err.txt)"
  grep -q "$3" err.txt || fail "$2$4: $(cat err.txt)"
  "$tool" tm --log run.log --mode translate "$1" 2> err.txt || fail "$2translate: $(cat err.txt)"
  grep -q "$5 translated" err.txt || fail "$2translate: $(cat err.txt)"
  "$tool" tm --log run.log --mode cleanup "$1" 2> err.txt || fail "$2clean up: $(cat err.txt)"
  grep -q "$5 cleaned" err.txt || fail "$2clean up: $(cat err.txt)"
}

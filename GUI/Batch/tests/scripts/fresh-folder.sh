# Sourced by the document tests: fail(), a fresh FOLDER (the current folder
# from then on) with configuration and runtime folders of its own, an empty
# TM "tm" from en-US to de-DE, and pairs() that writes a TMX file of the
# pairs "source=target;source=target", and run_job() that runs
# qlx-batch-job ($job) as an automation client would.
#   tm=QLX_TM folder=FOLDER [job=QLX_BATCH_JOB] . fresh-folder.sh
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

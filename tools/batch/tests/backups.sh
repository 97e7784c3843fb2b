#!/bin/sh
# The backups Translate keeps (KeepBackup, on by default), through qlx-batch
# and qlx-batch-job alike: a document's backup is "<name>.BAK"; two
# documents of one list that would share it (letter.rtf and letter.doc,
# however their paths are spelt, in either order) get "<name>.<ext>.BAK"
# each, so neither original is lost; a document listed twice keeps the
# backup of how it was before the run; a document named "<name>.BAK" is
# backed up beside itself. Each backup is the original, byte for byte.
#   backups.sh QLX_BATCH QLX_BATCH_JOB QLX_TM FOLDER
set -u
batch=$1 job=$2 tm=$3 folder=$4
rm -rf "$folder" && mkdir -p "$folder/run" && chmod 700 "$folder/run" && cd "$folder" || exit 1
export XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/run"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
printf '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header creationtool="t" creationtoolversion="1" segtype="sentence" o-tmf="t" adminlang="en-US" srclang="en-US" datatype="plaintext"/><body>\n<tu><tuv xml:lang="en-US"><seg>The printer is connected to the network.</seg></tuv><tuv xml:lang="de-DE"><seg>Der Drucker ist mit dem Netz verbunden.</seg></tuv></tu>\n</body></tmx>\n' > pairs.tmx
"$tm" create tm en-US de-DE --user ann > /dev/null && "$tm" import tm pairs.tmx --user ann > /dev/null || exit 1
# An RTF document whose last word tells which it is (an RTF file is RTF by
# its content, whatever its extension).
original() { printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0 The printer is connected to the network.\\par\\pard\\plain\\f0 File %s\\par}' "$1"; }

# row | the documents, as listed | the backups: name=document whose original it holds
while IFS='|' read -r row listed backups; do
  [ -n "$row" ] || continue
  for tool in batch job; do
    rm -rf docs && mkdir docs
    for d in $listed; do
      name=$(basename "$d")
      [ -e "docs/$name" ] || original "$name" > "docs/$name"
    done
    if [ $tool = batch ]; then
      # shellcheck disable=SC2086
      "$batch" tm --log run.log --mode translate $listed --user ann > out.txt 2>&1
    else
      {
        printf '[Translate]\nFiles=%s\nLogFile=%s/run.log\nWhenChanged=0\nMinMatch=70\n' "$(echo $listed | wc -w)" "$folder"
        n=1
        for d in $listed; do printf 'File%d=%s/%s\n' $n "$folder" "$d" && n=$((n + 1)); done
      } > job.ini
      "$job" tm job.ini Translate --user ann > out.txt 2>&1
    fi
    status=$?
    [ $status = 0 ] || fail "$row, $tool: status $status: $(cat out.txt)"
    for b in $backups; do
      name=${b%%=*} of=${b#*=}
      original "$of" | cmp -s - "docs/$name" || fail "$row, $tool: docs/$name is not the original of $of"
    done
    made=$(cd docs && for f in *BAK; do case " $listed " in *"/$f "*) ;; *) echo "$f" ;; esac; done | sort | tr '\n' ' ')
    want=$(for b in $backups; do echo "${b%%=*}"; done | sort | tr '\n' ' ')
    [ "$made" = "$want" ] || fail "$row, $tool: backups '$made', not '$want'"
    for d in $listed; do
      grep -q 'Drucker' "docs/$(basename "$d")" || fail "$row, $tool: $d is not translated"
    done
  done
done << 'EOF'
alone|docs/letter.rtf|letter.BAK=letter.rtf
a pair|docs/letter.rtf docs/letter.doc|letter.rtf.BAK=letter.rtf letter.doc.BAK=letter.doc
the pair reversed|docs/letter.doc docs/letter.rtf|letter.rtf.BAK=letter.rtf letter.doc.BAK=letter.doc
spelt apart|docs/letter.rtf ./docs/../docs/letter.doc|letter.rtf.BAK=letter.rtf letter.doc.BAK=letter.doc
listed twice|docs/letter.rtf ./docs/letter.rtf|letter.BAK=letter.rtf
named BAK|docs/letter.BAK|letter.BAK.BAK=letter.BAK
EOF
[ $failures = 0 ] && echo "every backup the original"

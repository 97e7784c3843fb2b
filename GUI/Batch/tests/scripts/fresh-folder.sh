# Sourced by the document tests: fail(), a fresh FOLDER (the current folder
# from then on) with configuration and runtime folders of its own, an empty
# TM "tm" from en-US to de-DE, and pairs() that writes a TMX file of the
# pairs "source=target;source=target".
#   tm=QLX_TM folder=FOLDER . fresh-folder.sh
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

#!/bin/sh
# An output that is there and is no regular file is never renamed over:
# qlx-convert writes into a FIFO or a character device as a shell's
# redirection would (each stays what it was), and refuses a folder;
# qlx-tm export, which puts its file in place whole, refuses a FIFO and a
# device. The device is one of the test's own (mknod, root only: without
# root that row is skipped and says so), never the machine's /dev/null.
#   device-outputs.sh QLX_CONVERT QLX_TM FOLDER
set -u
tool=$1 tm=$2 folder=$3
rm -rf "$folder" && mkdir -p "$folder/run" "$folder/folder.rtf" && chmod 700 "$folder/run" && cd "$folder" || exit 1
export XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/run"
printf '<html><body><p>The printer is ready.</p></body></html>\n' > p.html
"$tool" to-rtf p.html good.rtf || exit 1
"$tm" create tm en-US de-DE > /dev/null && printf 'The printer is ready.\tDer Drucker ist bereit.\n' > pairs.txt &&
  "$tm" import tm pairs.txt > /dev/null || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
root=no
[ "$(id -u)" = 0 ] && root=yes

# kind | the output | its test (test -p, -c, -d) | the command (OUT for the output) | what happens: written | refused MESSAGE
while IFS='|' read -r kind out check command outcome; do
  [ -n "$kind" ] || continue
  [ "$kind" = folder ] || rm -f "$out"
  rm -f got.txt err.txt
  case $kind in
  fifo) mkfifo "$out" ;;
  device)
    if [ $root = no ]; then
      echo "skipped: $command into a character device: not root, mknod needs root"
      continue
    fi
    mknod "$out" c 1 3 ;;  # a device of our own that discards, as /dev/null does
  esac
  reader=
  if [ "$kind" = fifo ]; then
    cat "$out" > got.txt &
    reader=$!
  fi
  # shellcheck disable=SC2086
  timeout 60 $(echo "$command" | sed "s|OUT|$out|; s|^convert|$tool|; s|^tm|$tm|") > /dev/null 2> err.txt
  status=$?
  if [ -n "$reader" ]; then
    # A refused output is never opened: the reader is let go.
    [ $status = 0 ] || { : > "$out" & } 2> /dev/null
    sleep 1
    kill "$reader" 2> /dev/null
    wait "$reader" 2> /dev/null
  fi
  test "$check" "$out" || fail "$kind, $command: $out is no longer what it was: $(ls -l "$out")"
  case $outcome in
  written)
    [ $status = 0 ] || fail "$kind, $command: exit status $status, not 0: $(cat err.txt)"
    [ "$kind" != fifo ] || grep -q 'The printer is ready\|printer' got.txt || fail "$kind, $command: nothing came out of the FIFO" ;;
  refused*)
    [ $status = 1 ] || fail "$kind, $command: exit status $status, not 1"
    grep -q -- "${outcome#refused }" err.txt || fail "$kind, $command: standard error lacks '${outcome#refused }': $(cat err.txt)" ;;
  esac
  [ -z "$(find . -maxdepth 1 -name '.*' ! -name .)$(find . -maxdepth 1 -name '*.qlxpart')" ] ||
    fail "$kind, $command: a temporary file was left: $(ls -A)"
done << 'EOF'
fifo|out.fifo|-p|convert from-rtf good.rtf OUT|written
fifo|out.fifo|-p|convert to-rtf p.html OUT|written
device|null.dev|-c|convert from-rtf good.rtf OUT|written
folder|folder.rtf|-d|convert to-rtf p.html OUT|refused folder.rtf is not a regular file
fifo|out.fifo|-p|tm export tm OUT --format tmx|refused out.fifo is not a regular file: nothing is put in its place
device|null.dev|-c|tm export tm OUT --format tmx|refused null.dev is not a regular file: nothing is put in its place
EOF
[ $failures = 0 ] && echo "devices and pipes kept"

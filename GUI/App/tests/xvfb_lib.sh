# shellcheck shell=bash
# What the Xvfb tests of the program share; sourced by them, outside the X
# server (the work folder, the configuration, the run on a server of its
# own, the report) and inside it (fail, the windows waited for, File, Exit).
#
# Inside, every wait is for a state (a window shown or gone, the program
# ended) polled each half second up to a generous limit: a sanitizer build
# beside a full build can take many times its quiet time, and a wait that
# ends early costs nothing.

# Where this file is, for the scripts that run on the X server.
QLX_XVFB_LIB=${BASH_SOURCE[0]}
QLX_XVFB_LIB=$(cd "$(dirname "$QLX_XVFB_LIB")" && pwd)/$(basename "$QLX_XVFB_LIB")
export QLX_XVFB_LIB

# --- Outside the X server ---------------------------------------------------

# Exits 77 (the test is skipped) when one of the tools is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" > /dev/null; then
      echo "SKIPPED: $tool is missing (the Xvfb tests need the packages xvfb, xdotool and imagemagick)"
      exit 77
    fi
  done
}

# Makes the test's work folder $work, removed when the script ends (a script
# that sets its own EXIT trap removes it there): an empty configuration
# folder and a private runtime folder, which the program is pointed at. The
# artefact folder $1 is made and emptied of an earlier run's pictures, logs
# and documents.
make_work() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/config/MORVEX/Quelix" "$work/runtime" "$1"
  chmod 700 "$work/runtime"
  rm -f "$1"/*.png "$1"/*.log "$1"/*.tmx "$1"/*.rtf
  export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
}

# A registry that knows the user $1, so a TM opens without asking; the lines
# $2... follow the user's (more values under Options, or further keys).
write_registry() {
  local user=$1
  shift
  {
    echo 'Quelix registry 1'
    echo 'key "HKEY_CURRENT_USER" "Software" "MORVEX" "Quelix" "Options"'
    echo "value \"Userid\" sz \"$user\""
    [ $# = 0 ] || printf '%s\n' "$@"
  } > "$work/config/MORVEX/Quelix/registry.txt"
}

# The registry as the program left it.
registry_holds() { grep -q -- "$1" "$work/config/MORVEX/Quelix/registry.txt" 2> /dev/null; }

# For a scenario's long import: $work/pairs.txt, 150,000 tab-separated
# pairs (the bench's pairs, each numbered 375 times), and the empty TM
# $work/$1 (English (US) -> German) that qlx-tm makes; a FAIL line in
# $failures when either cannot be made.
make_long_import() {
  awk -F'\t' 'NF == 2 { for (n = 1; n <= 375; ++n) print $1 " (" n ")\t" $2 " (" n ")" }' \
    "$QUELIX_TEST_DATA/bench/data/coreutils-de-pairs.tsv" > "$work/pairs.txt"
  [ "$(wc -l < "$work/pairs.txt")" = 150000 ] || failures+=$'\n'"FAIL: the import file does not hold 150,000 pairs"
  "$qlx_tm" create "$work/$1" en-US de-DE --user ANNA > /dev/null 2>&1 || failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

# Writes the script that runs on the X server, $work/inside.sh, from
# standard input: bash, strict, with this file sourced.
write_inside() {
  {
    echo '#!/usr/bin/env bash'
    echo '# Runs on the X server: prints one line per failed check.'
    echo 'set -uo pipefail'
    echo '. "$QLX_XVFB_LIB"'
    cat
  } > "$work/inside.sh"
  chmod +x "$work/inside.sh"
}

# Runs $work/inside.sh with the arguments $@ on an X server of its own
# (1024 x 768, or the size $QLX_SCREEN; the server takes the first free
# display number itself) and prints its FAIL lines.
on_xvfb() {
  "$(dirname "$QLX_XVFB_LIB")/../../../scripts/own-x-server.sh" -s "${QLX_SCREEN:-1024x768}" "$work/inside.sh" "$@" 2>&1 |
    grep '^FAIL' || true
}

# Prints the failures ($1, one a line) and exits 1, or says "passed"; $2
# says where the program's logs are.
report() {
  if [ -n "${1//$'\n'/}" ]; then
    echo "$1" | grep -v '^$'
    echo "logs of the program: $2"
    exit 1
  fi
  echo "passed"
}

# --- Inside the X server ----------------------------------------------------

fail() { echo "FAIL: $*"; }

# True when the pictures $1 and $2 differ in any pixel.
differ() {
  local n
  n=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  [ "${n%% *}" != "0" ]
}

# The first shown window whose title matches the pattern $1, waited for up
# to $2 half-seconds (120 s by default) or until the program (pid $3, when
# given) ends; empty when none came.
await_window() {
  local found="" _
  for _ in $(seq 1 "${2:-240}"); do
    found=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1)
    [ -n "$found" ] && break
    [ -z "${3:-}" ] || kill -0 "$3" 2> /dev/null || break
    sleep 0.5
  done
  echo "$found"
}

# Waits up to $2 half-seconds (60 s by default) until no window whose title
# matches $1 is shown; false when one still is.
window_gone() {
  local _
  for _ in $(seq 1 "${2:-120}"); do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2> /dev/null)" ] && return 0
    sleep 0.5
  done
  return 1
}

# The main window of the program (pid $1) whose title matches $2 (any title
# of the program by default), once the splash is gone: the program then
# shows that one window alone and takes the keyboard. Waits while it starts
# (a sanitizer build on a busy machine can take minutes); empty when it
# never comes or the program ends first.
main_window() {
  local pid=$1 window _
  window=$(await_window "${2:-^ MORVEX Lumivar}" 960 "$pid")
  if [ -n "$window" ]; then
    for _ in $(seq 1 240); do
      [ "$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | wc -l)" -le 1 ] && break
      sleep 0.5
    done
    # The splash's closing hands the keyboard back to the main window.
    sleep 1
  fi
  echo "$window"
}

# The number of windows the program (pid $1) shows.
shown_windows() { xdotool search --onlyvisible --pid "$1" 2> /dev/null | wc -l; }

# Runs the xdotool command $2... that opens a menu or pop-up menu of the
# program (pid $1) and waits until it is shown (one window more), up to
# 20 s, then a moment for it to take keys: a key sent before it is open goes
# to the window below and is lost. A menu missed by the count (a window
# that went at the same time) costs only the 20 s; what the keys then do is
# checked by the caller.
open_menu() {
  local pid=$1 before _
  shift
  before=$(shown_windows "$pid")
  xdotool "$@"
  for _ in $(seq 1 40); do
    [ "$(shown_windows "$pid")" -gt "$before" ] && break
    sleep 0.5
  done
  sleep 0.5
}

# Ends the program (pid $1) by its menu, File, Exit by default (the menu's
# key $3 and the item's $4 in another language), then waits up to 120 s for
# it to end with status 0; prints a FAIL line otherwise ($2 says when).
exit_by_menu() {
  local pid=$1 when=$2 keys="${3:-alt+f} ${4:-x}" status _
  open_menu "$pid" key "${keys% *}"
  xdotool key "${keys#* }"
  for _ in $(seq 1 240); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.5
  done
  if kill -0 "$pid" 2> /dev/null; then
    echo "FAIL: the menu ($keys) did not end the program ($when)"
    kill "$pid"
  fi
  wait "$pid"
  status=$?
  [ "$status" = 0 ] || echo "FAIL: the program ended with status $status ($when)"
}

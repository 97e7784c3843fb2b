#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, no window manager) and
# ends the server after it; exits with the command's status.
#
#   scripts/own-x-server.sh [-s WIDTHxHEIGHT] COMMAND [ARG...]
#
# The server takes the first free display number itself and says which once
# it accepts clients (Xvfb's -displayfd). Tests that start servers at the same
# moment therefore never race for one number, and a server still going down
# after an earlier test cannot take the number (or its socket) from under a
# new one; both happened with numbers picked from the lock files in /tmp.
# The server never resets (-noreset): by default it resets whenever its last
# client goes, and a client connecting meanwhile (the program starting while
# a test's poll disconnects) is refused.
# The command sees DISPLAY; nothing else of the caller's environment changes.
# Exit 1, with a line "FAIL: ..." on standard output that ends with the
# server's last messages, when no server comes up within a minute.
set -uo pipefail

size=1024x768
while getopts "s:" option; do
  case $option in
    s) size=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-s WIDTHxHEIGHT] COMMAND [ARG...]" >&2; exit 2; }

number_file=$(mktemp)
server_log=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3> "$number_file" > "$server_log" 2>&1 &
server=$!
trap 'kill "$server" 2> /dev/null; wait "$server" 2> /dev/null; rm -f "$number_file" "$server_log"' EXIT

# The number is written, with its line's end, once the server takes clients.
number=""
for _ in $(seq 1 240); do
  if [ "$(tail -c 1 "$number_file" | od -An -c | tr -d ' ')" = '\n' ]; then
    number=$(head -1 "$number_file")
    break
  fi
  kill -0 "$server" 2> /dev/null || break
  sleep 0.25
done
if [ -z "$number" ]; then
  echo "FAIL: the X server did not come up: $(tail -n 3 "$server_log" | tr '\n' ' ')"
  exit 1
fi

DISPLAY=:$number "$@"
status=$?
exit "$status"

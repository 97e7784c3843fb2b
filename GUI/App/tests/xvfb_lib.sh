# What the Xvfb tests of the program share; sourced by them (outside and
# inside the X server).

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

# The main window of the program (pid $1) after the splash's 3 s, waiting
# while it starts (a sanitizer build on a busy machine can take minutes);
# empty when it never comes or the program ends first.
main_window() {
  local window=""
  for _ in $(seq 1 480); do
    window=$(xdotool search --name "^ MORVEX Lumivar" 2> /dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$1" 2> /dev/null || break
    sleep 0.5
  done
  [ -n "$window" ] && sleep 4
  echo "$window"
}

# File, Exit by keyboard, then waits up to 30 s for the program (pid $1) to
# end with status 0; prints a FAIL line otherwise ($2 says when).
exit_by_menu() {
  local pid=$1 when=$2 status
  xdotool key alt+f
  sleep 1
  xdotool key x
  for _ in $(seq 1 60); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.5
  done
  if kill -0 "$pid" 2> /dev/null; then
    echo "FAIL: File, Exit did not end the program ($when)"
    kill "$pid"
  fi
  wait "$pid"
  status=$?
  [ "$status" = 0 ] || echo "FAIL: the program ended with status $status ($when)"
}

# Prints the failures ($1, one a line) and exits 1, or says "passed".
report() {
  if [ -n "${1//$'\n'/}" ]; then
    echo "$1" | grep -v '^$'
    echo "logs of the program: $2"
    exit 1
  fi
  echo "passed"
}

# Each Xvfb test asks xvfb-run for a display from its own starting number
# (-n 110, 120, … in the scripts): two tests that start at once and both
# look for the first free number would both take it, and one of them finds
# no server.

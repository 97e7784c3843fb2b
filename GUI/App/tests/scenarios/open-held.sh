# A TM that another program holds alone (qlx-tm, in a batch lookup that
# waits for its queries). The program's Open from the command line waits
# with the seconds left in the status line, painting meanwhile, and gives
# up by itself after the wait every program waits (shortened here through
# QUELIX_LOCK_WAIT_SECONDS) with an error, the window answering keys again;
# Esc gives up at once. An automation client's Open gives up the same way
# with 31001 naming who holds the TM and at which level. Once the TM is
# free, a client's Open in mode "M" holds it alone whether the password is
# left out or empty: another program's import is refused.
prepare() {
  "$qlx_tm" create "$work/Held" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
  printf 'A held sentence.\tEin gehaltener Satz.\n' > "$work/pair.tsv"
  cat > "$work/client.py" << 'CLIENT'
"""Opens the TM argv[1] as the user argv[2] in the running program with the
password argv[3] ("-": left out) and the mode argv[4] ("-": left out);
prints the seconds it took and "opened" or the error's code and text."""
import sys
import time

import quelix_auto

tm = quelix_auto.GetActiveObject("Quelix.Application").TranslationMemory
args = [quelix_auto.Missing if a == "-" else a for a in sys.argv[3:5]]
began = time.monotonic()
try:
    tm.Open(sys.argv[1], sys.argv[2], *args)
    outcome = "opened"
except quelix_auto.AutomationError as error:
    outcome = "%d %s" % (error.code, error.description)
print("%d %s" % (round(time.monotonic() - began), outcome), flush=True)
CLIENT
}

# Holds the TM $1 alone with qlx-tm as the user BORIS until hold_end: its
# queries come from a pipe that a sleeper alone keeps open (the programs
# started meanwhile must not inherit it); false when its holder note does
# not come.
hold() {
  rm -f "$work/queries"
  mkfifo "$work/queries"
  "$qlx_tm" lookup "$1" --batch - --out /dev/null --user BORIS < "$work/queries" > "$work/holder.log" 2>&1 &
  holder=$!
  sleep 600 > "$work/queries" &
  feeder=$!
  local _
  for _ in $(seq 1 60); do
    [ -s "$work/held.holder" ] && return 0
    sleep 0.5
  done
  fail "qlx-tm did not take the TM (holder.log: $(tr '\n' ' ' < "$work/holder.log"))"
  return 1
}

hold_end() {
  kill "$feeder"
  wait "$holder"
}

# Starts the program on the held TM with the wait bounded to $1 seconds.
start_waiting() {
  export QUELIX_LOCK_WAIT_SECONDS=$1
  start_quelix "$work/Held.tmq"
  unset QUELIX_LOCK_WAIT_SECONDS
}

# Waits up to $1 seconds for an error in the status line (a screenshot
# each second, the step named $2); false when none comes.
error_within() {
  local _
  for _ in $(seq 1 "$1"); do
    step "$2"
    status_is_error && return 0
    sleep 1
  done
  return 1
}

# The client's Open of the held TM (arguments $1 to $3: user, password,
# mode), its answer in $answer.
client_open() {
  answer=$(PYTHONPATH="$QLX_SOURCE/tools/automation" timeout 120 python3 "$work/client.py" "$work/Held.tmq" "$@" \
    2>> "$shots/client.log")
}

drive() {
  hold "$work/Held.tmq" || return

  # The wait from the command line: it paints, then gives up by itself.
  start_waiting 15
  local began=$SECONDS
  sleep 2
  step waiting
  cp "$shots/$(printf '%02d' "$step_number")-waiting.png" "$work/first.png"
  sleep 3
  step still-waiting
  differ "$work/first.png" "$shots/$(printf '%02d' "$step_number")-still-waiting.png" ||
    fail "the window did not paint while it waited (the countdown stood still)"
  status_is_error && fail "the wait ended before its 15 s"
  error_within 40 given-up || fail "the wait for the held TM showed no error within 40 s"
  [ $((SECONDS - began)) -le 40 ] || fail "the wait of 15 s took $((SECONDS - began)) s"
  [ "$(main_title)" = " MORVEX Lumivar" ] || fail "after the wait the title reads \"$(main_title)\""
  keys_reach_main after-wait "the wait"
  exit_by_menu "$pid" "after the wait"

  # File, Open through its file dialog: the same wait, painting, then an
  # error, the keys reaching the main window again.
  export QUELIX_LOCK_WAIT_SECONDS=15
  start_quelix
  unset QUELIX_LOCK_WAIT_SECONDS
  menu f o
  if [ -n "$(await_window "^Open Translation Memory$" 120 "$pid")" ]; then
    sleep 1
    xdotool type --delay 20 "$work/Held.tmq"
    xdotool key Return
    began=$SECONDS
    sleep 3
    step dialog-waiting
    cp "$shots/$(printf '%02d' "$step_number")-dialog-waiting.png" "$work/first.png"
    sleep 3
    step dialog-still-waiting
    differ "$work/first.png" "$shots/$(printf '%02d' "$step_number")-dialog-still-waiting.png" ||
      fail "the window did not paint while File, Open waited"
    error_within 40 dialog-given-up || fail "File, Open of the held TM showed no error within 40 s"
    [ $((SECONDS - began)) -le 40 ] || fail "File, Open's wait of 15 s took $((SECONDS - began)) s"
    [ "$(main_title)" = " MORVEX Lumivar" ] || fail "after File, Open's wait the title reads \"$(main_title)\""
    keys_reach_main after-dialog-wait "File, Open's wait"
  else
    fail "File, Open showed no file dialog (the program shows: $(shown_titles))"
  fi
  exit_by_menu "$pid" "after File, Open's wait"

  # Esc gives up a wait that would last five minutes.
  start_waiting 300
  sleep 3
  step esc-waiting
  xdotool key Escape
  error_within 10 esc-given-up || fail "Esc did not end the wait within 10 s"
  exit_by_menu "$pid" "after Esc"

  # An automation client's Open gives up as the menu's does, and says who
  # holds the TM.
  export QUELIX_LOCK_WAIT_SECONDS=6
  start_quelix
  unset QUELIX_LOCK_WAIT_SECONDS
  client_open CARL
  step client-given-up
  case "$answer" in
    *" 31001 "*"held by BORIS at level 4 (exclusive) in qlx-tm"*) ;;
    *) fail "the client's Open of the held TM answered \"$answer\" (see client.log)" ;;
  esac
  [ "${answer%% *}" -le 30 ] 2> /dev/null || fail "the client's Open with a wait of 6 s took ${answer%% *} s"
  hold_end

  # Mode "M" without a password, then with an empty one: held alone.
  local password
  for password in - ""; do
    client_open CARL "$password" M
    [ "${answer#* }" = opened ] || { fail "Open(\"$password\", M) of the free TM answered \"$answer\""; continue; }
    step "client-exclusive$password"
    QUELIX_LOCK_WAIT_SECONDS=2 "$qlx_tm" import "$work/Held" "$work/pair.tsv" --user DORA > "$work/import.log" 2>&1 &&
      fail "an import went into the TM a client opened with mode M and password \"$password\""
    grep -q "held by CARL at level [45]" "$work/import.log" ||
      fail "the refused import did not name the client's user: $(tr '\n' ' ' < "$work/import.log")"
    menu f c
  done
  exit_by_menu "$pid" "after the client's opens"
}

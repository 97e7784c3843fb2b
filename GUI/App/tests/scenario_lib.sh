# shellcheck shell=bash
# What the scenarios share on the X server, beside xvfb_lib.sh: the program
# started and ended, menus opened by their access keys, dialogs found by
# title and their controls reached by id through real input (a click at the
# control's place on the screen, keys typed into the control that has the
# focus), so a hidden or disabled control cannot be used; a screenshot at
# every step, put together on a contact sheet at the end.
#
# A control's place comes from its dialog's template in the resource
# sources ($QLX_SOURCE): dialog units turned into pixels with the dialog's
# base units, found from the dialog's size on the screen (with no window
# manager the window is the client area).
#
# Set by the runner: $quelix, $shots (the step pictures), $QLX_SOURCE.

step_number=0
pid=""
main=""

# A screenshot of the whole screen for the step $1 (a short name), the
# checks' picture; the contact sheet takes it cropped to the program's
# windows (crop/).
step() {
  step_number=$((step_number + 1))
  local name
  name=$(printf '%02d' "$step_number")-$1.png
  import -window root "$shots/$name"
  mkdir -p "$shots/crop"
  local box
  box=$(program_box)
  if [ -n "$box" ]; then
    convert "$shots/$name" -crop "$box" +repage "$shots/crop/$name"
  else
    cp "$shots/$name" "$shots/crop/$name"
  fi
}

# The rectangle (WxH+X+Y) around the program's windows on the screen, with
# a margin of 8 pixels, kept on the screen; empty without a shown window.
program_box() {
  [ -n "$pid" ] || return 0
  local window X Y WIDTH HEIGHT SCREEN WINDOW
  for window in $(xdotool search --onlyvisible --pid "$pid" 2> /dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$window" 2> /dev/null)" || continue
    [ "${WIDTH:-0}" -gt 1 ] && [ "${HEIGHT:-0}" -gt 1 ] && echo "$X $Y $((X + WIDTH)) $((Y + HEIGHT))"
  done | awk -v sw="${QLX_SCREEN%x*}" -v sh="${QLX_SCREEN#*x}" '
    NR == 1 { l = $1; t = $2; r = $3; b = $4 }
    { if ($1 < l) l = $1; if ($2 < t) t = $2; if ($3 > r) r = $3; if ($4 > b) b = $4 }
    END {
      if (NR == 0) exit
      l -= 8; t -= 8; r += 8; b += 8
      if (l < 0) l = 0; if (t < 0) t = 0; if (r > sw) r = sw; if (b > sh) b = sh
      if (r > l && b > t) printf "%dx%d+%d+%d\n", r - l, b - t, l, t
    }'
}

# Starts the program with the arguments $@ and waits for its main window
# ($main); fails and ends the scenario when none comes, saying how the
# program ended when it did and the last lines it wrote.
start_quelix() {
  "$quelix" "$@" >> "$shots/quelix.log" 2>&1 &
  pid=$!
  main=$(main_window "$pid")
  [ -n "$main" ] && return
  if kill -0 "$pid" 2> /dev/null; then
    fail "no main window (shown: $(shown_titles); see quelix.log)"
    stop_quelix
  else
    wait "$pid"
    fail "the program ended with status $? before its main window; quelix.log ends: $(grep -v '^$' "$shots/quelix.log" | tail -n 6 | tr '\n' ' ')"
  fi
  exit 0
}

# Ends the program by force, for a scenario that cannot go on.
stop_quelix() {
  kill "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
}

# The titles of the program's windows on the screen, separated by "; ".
shown_titles() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$pid" 2> /dev/null); do
    printf '"%s"; ' "$(xdotool getwindowname "$window" 2> /dev/null)"
  done
}

# The main window's title.
main_title() { xdotool getwindowname "$main"; }

# Opens the menu bar's menu by its access key $1 and chooses the item by its
# key $2 (and, for a submenu, $3...).
menu() {
  open_menu "$pid" key "alt+$1"
  shift
  local key
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.3
  done
}

# Waits for the dialog whose title matches $1 (a pattern) built from the
# template $2, and makes it the one the control functions use: $dialog,
# its corner and size ($dx $dy $dw $dh) and base units ($bx $by). False,
# with a failure, when it does not come.
use_dialog() {
  local title=$1
  dialog_template=$2
  dialog=$(await_window "$title" 60 "$pid")
  [ -n "$dialog" ] || { fail "no dialog titled \"$title\""; return 1; }
  sleep 1
  local X Y WIDTH HEIGHT SCREEN WINDOW size
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  dx=$X dy=$Y dw=$WIDTH dh=$HEIGHT
  size=$(template_lines "$dialog_template" | awk '$1 == "DIALOG" { print $5, $6; exit }')
  [ -n "$size" ] || { fail "no template $dialog_template in the resources"; return 1; }
  # The largest units whose rounding down gives the size shown (a dialog
  # may have grown below its template, never narrower).
  bx=$(((dw * 4 + 3) / ${size% *}))
  by=13
  [ $((${size#* } * by / 8)) -le "$dh" ] || fail "the dialog $dialog_template is lower than its template"
}

# The lines of the template $1 in the resource sources, DIALOG to END.
template_lines() {
  cat "$QLX_SOURCE"/Dialogs/*.rc "$QLX_SOURCE"/GUI/*/*.rc 2> /dev/null |
    awk -v name="$1" '$1 == "DIALOG" && $2 == name { on = 1 } on { print } on && $1 == "END" { exit }'
}

# The screen point of the middle of control $1 of the dialog in use, as
# "x y"; a combo box's middle is that of its closed box.
control_point() {
  local rect
  rect=$(template_lines "$dialog_template" |
    awk -v id="$1" '$1 == "CONTROL" && $3 == id { h = ($2 == "COMBOBOX") ? 12 : $NF; print $(NF-3), $(NF-2), $(NF-1), h; exit }')
  [ -n "$rect" ] || { fail "no control $1 in the template $dialog_template"; return 1; }
  read -r x y w h <<< "$rect"
  echo "$((dx + (x * 2 + w) * bx / 8)) $((dy + (y * 2 + h) * by / 16))"
}

# A click on control $1 of the dialog in use.
click() {
  local point
  point=$(control_point "$1") || return 1
  xdotool mousemove ${point} click 1
  sleep 0.5
}

# Types $2 into the edit control $1 in place of its text: a click gives it
# the focus, the keys select its text and type over it.
type_into() {
  click "$1" || return 1
  xdotool key End shift+Home
  xdotool type --delay 20 "$2"
  sleep 0.3
}

# The keys reach the main window (no window manager hands it the keyboard
# back when a dialog or box closes): File opens by Alt+F (or the access key
# $3) and Esc closes it ($1 names the step, $2 says after what).
keys_reach_main() {
  local before
  before=$(shown_windows "$pid")
  open_menu "$pid" key "alt+${3:-f}"
  step "$1"
  [ "$(shown_windows "$pid")" -gt "$before" ] || fail "after $2 Alt+F opened no menu: the keys reach no window"
  xdotool key Escape
  sleep 0.5
}

# Waits until the dialog in use is gone; false with a failure ($1 says
# after what) when it stays.
dialog_closed() {
  local _
  for _ in $(seq 1 120); do
    xdotool getwindowname "$dialog" > /dev/null 2>&1 || return 0
    [ -z "$(xdotool search --onlyvisible --name . 2> /dev/null | grep -x "$dialog")" ] && return 0
    sleep 0.5
  done
  fail "the dialog $dialog_template stayed open after $1"
  return 1
}

# True when the window $1 lies wholly on the screen ($2 wide, $3 high).
on_screen() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$2" ] && [ $((Y + HEIGHT)) -le "$3" ]
}

# The contact sheet of the scenario's steps, printed by the runner: each
# step's picture cropped to the program's windows, scaled into a tile of
# 480 x 400 at most and labelled with the step's name in a size one reads
# at the sheet's own scale.
contact_sheet() {
  local pictures
  pictures=$(find "$shots/crop" -maxdepth 1 -name '[0-9][0-9]-*.png' 2> /dev/null | sort)
  [ -n "$pictures" ] || return 0
  # shellcheck disable=SC2086
  montage -font DejaVu-Sans -pointsize 18 -label '%t' $pictures -tile 3x -geometry '480x400>+8+8' \
    -background white "$shots/contact-sheet.png"
}

# The first window the program shows beside the main window and the dialog
# in use (a message box, a file dialog), waited for up to $1 half-seconds
# (60 s by default); empty when none came.
other_window() {
  local found _
  for _ in $(seq 1 "${1:-120}"); do
    found=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | grep -vx "$main" | grep -vx "${dialog:-none}" | head -1)
    [ -n "$found" ] && break
    sleep 0.5
  done
  echo "$found"
}

# Waits up to $1 half-seconds until the program shows no window beside the
# main window and the dialog in use; false when one stays.
others_gone() {
  local _
  for _ in $(seq 1 "$1"); do
    [ -z "$(other_window 1)" ] && return 0
    sleep 0.5
  done
  return 1
}

# In the file dialog titled $1 (waited for) the file $2 is typed and the
# type $3 entries below the first chosen by keys; Enter is left to the
# caller. False, with a failure, when the dialog does not come.
choose_file() {
  [ -n "$(await_window "^$1\$" 60 "$pid")" ] || { fail "no file dialog \"$1\""; return 1; }
  sleep 1
  xdotool type --delay 20 "$2"
  xdotool key alt+t Home
  [ "$3" = 0 ] || xdotool key --repeat "$3" --delay 150 Down
  sleep 1
}

# File, Open of the TM $1 (a path typed into the file dialog), its Exclusive
# box ticked by its access key when $2 is "exclusive"; false, with a
# failure, when the title does not come to name the TM.
open_tm() {
  menu f o
  # On a loaded machine the first keys can come before the window takes the
  # keyboard; the user then clicks File in the menu bar and chooses Open.
  if [ -z "$(await_window "^Open Translation Memory$" 120 "$pid")" ]; then
    xdotool key Escape Escape
    sleep 1
    open_menu "$pid" mousemove --window "$main" 20 8 click 1
    xdotool key o
    if [ -z "$(await_window "^Open Translation Memory$" 120 "$pid")" ]; then
      step no-open-dialog
      fail "File, Open showed no file dialog (the program shows: $(shown_titles))"
      return 1
    fi
  fi
  sleep 1
  xdotool type --delay 20 "$1"
  [ "${2:-}" != exclusive ] || xdotool key alt+e
  step "open-$(basename "$1" .tmq)"
  xdotool key Return
  [ -n "$(await_window "^ MORVEX Lumivar - $(basename "$1")" 120 "$pid")" ] ||
    { fail "File, Open of $1 left the title \"$(main_title)\""; return 1; }
}

# Starts the program and File, Import of $work/pairs.txt (make_long_import)
# into the TM $work/$1.tmq, opened exclusively; the Import dialog's
# controls $2... are clicked first (and the dialog then shown in a step
# "dialog"). Returns once the file dialog has closed, the import under way;
# false, with a failure and the program ended, when a window does not come.
start_long_import() {
  start_quelix
  open_tm "$work/$1.tmq" exclusive || { stop_quelix; return 1; }
  shift
  menu f i
  use_dialog "^Import$" TMImport || { stop_quelix; return 1; }
  if [ $# -gt 0 ]; then
    local id
    for id in "$@"; do click "$id"; done
    step dialog
  fi
  click 1
  choose_file "Open Import File" "$work/pairs.txt" 6 || { stop_quelix; return 1; }
  xdotool key Return
  dialog_closed "the file was chosen" || { stop_quelix; return 1; }
  dialog=""
}

# True when the main window's status line shows an error (white on red)
# in the screenshot of the last step.
status_is_error() {
  local X Y WIDTH HEIGHT SCREEN WINDOW last red
  eval "$(xdotool getwindowgeometry --shell "$main")"
  last=$(find "$shots" -maxdepth 1 -name '[0-9][0-9]-*.png' | sort | tail -1)
  red=$(convert "$last" -crop "300x14+$((X + 4))+$((Y + HEIGHT - 20))" +repage \
    -fx 'r > 0.4 && g < 0.2 && b < 0.2' -format '%[fx:mean]' info:)
  awk -v red="$red" 'BEGIN { exit !(red > 0.2) }'
}

# True when File, Import opens its dialog (the TM is held alone); the
# dialog is cancelled again, or the menu closed when the item is grey.
import_offered() {
  menu f i
  if [ -n "$(await_window "^Import$" 10 "$pid")" ]; then
    xdotool key Escape
    window_gone "^Import$" 20 || fail "Esc left the Import dialog open"
    return 0
  fi
  xdotool key Escape Escape
  sleep 1
  return 1
}

# Goes through the $2 tabs of the property sheet the program shows now
# ($1 names the steps) by Ctrl+Tab, a screenshot of each, the sheet wholly
# on the screen; $sheet is the sheet's window. False when none is shown.
tabs_tour() {
  sheet=$(other_window 120)
  [ -n "$sheet" ] || { fail "no $1 sheet"; return 1; }
  sleep 1
  local X Y WIDTH HEIGHT SCREEN WINDOW tab
  eval "$(xdotool getwindowgeometry --shell "$sheet")"
  on_screen "$sheet" "${QLX_SCREEN%x*}" "${QLX_SCREEN#*x}" || fail "the $1 sheet lies at $X,$Y size ${WIDTH}x$HEIGHT, not on the screen"
  for tab in $(seq 1 "$2"); do
    step "$1-tab-$tab"
    cp "$shots/$(printf '%02d' "$step_number")-$1-tab-$tab.png" "$work/tab.png"
    xdotool key ctrl+Tab
    sleep 1
    import -window root "$work/next.png"
    differ "$work/tab.png" "$work/next.png" || fail "Ctrl+Tab did not leave tab $tab of the $1 sheet"
  done
}

# Every dialog the menus open, on a TM opened exclusively from a fresh
# configuration, lies wholly on the screen; Esc leaves each. (Help, About
# is left out: once its box has closed the keys reach no window here.)
dialogs_on_screen() {
  "$qlx_tm" create "$work/Placed" en-US de-DE --user ANNA > /dev/null 2>&1 || { fail "qlx-tm could not make the TM"; return; }
  start_quelix
  on_screen "$main" "${QLX_SCREEN%x*}" "${QLX_SCREEN#*x}" || fail "the main window lies off the screen"
  open_tm "$work/Placed.tmq" exclusive || { stop_quelix; return; }
  local keys shown X Y WIDTH HEIGHT SCREEN WINDOW
  for keys in "f n" "f o" "f p" "f s" "f i" "f e" "f a" "s p" "s f" "s t" "s n" "s u" "s l" \
    "o t" "o r" "o x" "t a" "t t" "t p" "t r" "t c"; do
    # shellcheck disable=SC2086
    menu $keys
    shown=$(other_window 60)
    if [ -z "$shown" ]; then
      fail "the menu keys $keys opened no window"
      xdotool key Escape Escape
      continue
    fi
    sleep 1
    step "${keys// /-}"
    eval "$(xdotool getwindowgeometry --shell "$shown")"
    on_screen "$shown" "${QLX_SCREEN%x*}" "${QLX_SCREEN#*x}" ||
      fail "\"$(xdotool getwindowname "$shown")\" (menu keys $keys) lies at $X,$Y size ${WIDTH}x$HEIGHT, off the screen"
    xdotool key Escape
    others_gone 20 || { fail "Esc did not leave the window of $keys"; xdotool key Escape; sleep 1; }
  done
  exit_by_menu "$pid" "after the dialogs"
}

# Runs the tool of the Tools menu key $1 (dialog title $2, template $3, file
# dialog title $4, start button's access key $5) on the document $6: Add...
# clicked, the path typed into the file dialog, the start button pressed by
# its access key. With $7 (the run's log) the run is waited for until the
# log says it ended, else for 10 s; then Esc closes the dialog.
run_tool() {
  menu t "$1"
  use_dialog "^$2" "$3" || return 1
  click 1017
  [ -n "$(await_window "^$4$" 60 "$pid")" ] || { fail "Add... of $2 showed no file dialog"; xdotool key Escape; return 1; }
  sleep 1
  xdotool type --delay 20 "$6"
  xdotool key Return
  window_gone "^$4$" || fail "the file dialog of $2 stayed open"
  sleep 1
  step "$3-ready"
  xdotool key "alt+$5"
  if [ -n "${7:-}" ]; then
    local _
    for _ in $(seq 1 240); do
      grep -q "^$3 \(finished\|aborted\)" "$7" 2> /dev/null && break
      sleep 0.5
    done
    grep -q "^$3 finished successfully" "$7" 2> /dev/null || fail "the $3 run did not finish successfully in its log $7"
    sleep 1
  else
    sleep 10
  fi
  step "$3-done"
  xdotool key Escape
  dialog_closed "Esc after the run"
}

# In the TM export dialog in use (File, Export, or Maintenance's
# Constraints...), the creation date (below the segments and the system
# fields' heading) chosen from the field list by keys, Add clicked and the
# criterion $1 typed.
creation_date_constraint() {
  xdotool key alt+f Home
  xdotool key --repeat 5 --delay 150 Down
  sleep 0.5
  click 1017
  type_into 1070 "$1"
  xdotool key Tab
  sleep 0.5
}

# After the export dialog's OK: the save dialog's file $1 typed and the
# type TMX chosen by keys, Enter. False, with a failure, when the save
# dialog does not come or stays.
save_export_as_tmx() {
  [ -n "$(await_window "^Create Export File$" 60 "$pid")" ] || { fail "Export's OK showed no save dialog"; return 1; }
  sleep 1
  xdotool type --delay 20 "$1"
  xdotool key alt+t Home
  xdotool key --repeat 3 --delay 150 Down
  sleep 1
  step save-as-tmx
  xdotool key Return
  window_gone "^Create Export File$" || { fail "the save dialog stayed open"; return 1; }
}

# File, Export of the units whose creation date meets the criterion $2 into
# the TMX file $1. False, with a failure, when a dialog does not come or
# stays.
export_by_creation_date() {
  menu f e
  use_dialog "^Export$" TMExport || return 1
  creation_date_constraint "$2"
  step export-constraint
  click 1
  save_export_as_tmx "$1" || return 1
  sleep 3
  step exported
}

# View, Toggle Menu: chosen by the mouse the menu bar goes and the panes
# take its room; Alt+F10, the key the item shows, brings the bar back
# without opening a menu; chosen by keys it goes again, and Alt+F10 brings
# it back once more, whole. Each time the bar is back File opens by Alt+F.
# The bar is compared in a strip at the top of the main window.
prepare() {
  "$qlx_tm" create "$work/Viewed" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

# The strip of the main window where the menu bar lies, into $work/$1.png.
bar_strip() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$main")"
  import -window root -crop "$((WIDTH - 8))x16+$((X + 4))+$((Y + 2))" +repage "$work/$1.png"
}

# Waits up to a minute until the bar strip differs from (when $1 is "differs")
# or equals (else) $work/bar.png; false when it does not come to.
bar_becomes() {
  local _
  for _ in $(seq 1 120); do
    bar_strip now
    if differ "$work/bar.png" "$work/now.png"; then
      [ "$1" = differs ] && return 0
    else
      [ "$1" = differs ] || return 0
    fi
    sleep 0.5
  done
  return 1
}

# Alt+F10 brings the bar back whole and opens no menu; File then opens by
# Alt+F ($1 says after what).
back_by_alt_f10() {
  local before
  before=$(shown_windows "$pid")
  xdotool key alt+F10
  bar_becomes equals || fail "Alt+F10 after $1 did not bring the menu bar back whole"
  sleep 0.5
  step "back-after-${1#the }"
  [ "$(shown_windows "$pid")" = "$before" ] || { fail "Alt+F10 after $1 opened a menu"; xdotool key Escape; sleep 0.5; }
  open_menu "$pid" key alt+f
  [ "$(shown_windows "$pid")" -gt "$before" ] || fail "after $1 and Alt+F10 Alt+F opened no menu"
  xdotool key Escape
  sleep 0.5
}

drive() {
  start_quelix "$work/Viewed.tmq"
  bar_strip bar
  step with-menu
  # By the mouse: View opened (File, then two menus to the right), the
  # item clicked at its place, the third of the menu's five.
  open_menu "$pid" key alt+f
  xdotool key Right Right
  sleep 1
  local popup X Y WIDTH HEIGHT SCREEN WINDOW
  popup=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | grep -vx "$main" | tail -1)
  if [ -z "$popup" ]; then
    fail "View shows no menu"
  else
    eval "$(xdotool getwindowgeometry --shell "$popup")"
    step view-menu
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    bar_becomes differs || fail "Toggle Menu by the mouse left the menu bar"
    sleep 0.5
    step off-by-mouse
    back_by_alt_f10 "the mouse"
  fi
  menu v m
  bar_becomes differs || fail "Toggle Menu by keys left the menu bar"
  sleep 0.5
  step off-by-keys
  back_by_alt_f10 "the keys"
  exit_by_menu "$pid" "after the toggles"
}

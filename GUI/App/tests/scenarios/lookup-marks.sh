# A lookup from the word processor while the program runs (the paragraph
# as RTF on the X clipboard, the link's Open request sent by qlx-link): the
# sentence differs from the TM's by one word, so the source pane shows its
# difference marks at once, without a repaint forced otherwise; the lookup's
# message in the status line is still there after a menu has been opened
# and closed.
prepare() {
  require_tools xclip python3
  cat > "$work/units.tmx" <<'TMX'
<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4">
<header creationtool="test" creationtoolversion="1" segtype="sentence" o-tmf="test" adminlang="en-US" srclang="en-US" datatype="plaintext"/>
<body>
<tu><tuv xml:lang="en-US"><seg>The printer in the office is ready for the next job.</seg></tuv><tuv xml:lang="de-DE"><seg>Der Drucker im Büro ist für den nächsten Auftrag bereit.</seg></tuv></tu>
<tu><tuv xml:lang="en-US"><seg>The paper tray is empty.</seg></tuv><tuv xml:lang="de-DE"><seg>Das Papierfach ist leer.</seg></tuv></tu>
</body></tmx>
TMX
  { "$qlx_tm" create "$work/Office" en-US de-DE --user ANNA && "$qlx_tm" import "$work/Office.tmq" "$work/units.tmx" --user ANNA; } \
    > /dev/null 2>&1 || failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

# The rectangle $1 (WIDTHxHEIGHT+X+Y, in the main window's client area) of
# the last step's picture, kept as $work/$2.png.
crop() {
  local X Y WIDTH HEIGHT SCREEN WINDOW w h x y last
  eval "$(xdotool getwindowgeometry --shell "$main")"
  IFS='x+' read -r w h x y <<< "$1"
  last=$(find "$shots" -maxdepth 1 -name '[0-9][0-9]-*.png' | sort | tail -1)
  convert "$last" -crop "${w}x$h+$((X + x))+$((Y + y))" +repage "$work/$2.png"
}

# The status line's message field, of the last step, as $work/$1.png.
status_field() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$main")"
  crop "300x14+4+$((HEIGHT - 20))" "$1"
}

drive() {
  start_quelix "$work/Office.tmq"
  [ -n "$(await_window "^ MORVEX Lumivar - Office.tmq \\(" 60 "$pid")" ] || { fail "the TM did not open (shown: $(shown_titles))"; stop_quelix; return; }
  step opened
  status_field opened

  # The word processor's Open of one paragraph, as its macro sends it.
  local rtf='{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\stylesheet{\s0 Normal;}{\*\cs10 \additive\v quelixMark;}}\_\{\}\_The printer in the lab is ready for the next job.\par}'
  printf '%s' "$rtf" | xclip -selection clipboard -t text/rtf > /dev/null 2>&1
  local _
  for _ in $(seq 1 120); do
    [ "$(xclip -o -selection clipboard -t text/rtf 2> /dev/null)" = "$rtf" ] && break
    sleep 0.5
  done
  local reply
  reply=$("$QLX_SOURCE/tools/link-probe/qlx-link" --timeout 120 request Quelix "203#Word9#English" "Open#1" 2>&1) ||
    fail "the link's Open was refused: $reply"
  sleep 2
  step looked-up
  # The source pane, above the TM pane, right of the info pane: the changed
  # word on yellow.
  crop "260x50+185+28" source
  local yellow
  yellow=$(convert "$work/source.png" -fx 'r > 0.9 && g > 0.9 && b < 0.2' -format '%[fx:mean]' info:)
  awk -v share="$yellow" 'BEGIN { exit !(share > 0.005) }' ||
    fail "the source pane shows no difference mark after the lookup (see the step looked-up)"
  status_field looked-up
  differ "$work/opened.png" "$work/looked-up.png" || fail "the lookup left no message in the status line"

  open_menu "$pid" key alt+v
  step menu-open
  xdotool key Escape
  sleep 1
  step menu-closed
  status_field menu-closed
  differ "$work/looked-up.png" "$work/menu-closed.png" &&
    fail "the status line's lookup message did not stay once a menu had opened and closed"
  exit_by_menu "$pid" "after the lookup"
}

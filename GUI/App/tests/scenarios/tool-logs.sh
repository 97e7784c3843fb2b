# The tools' log follows the TM that is open: Tools, Analyse with the TM
# Alpha open writes Alpha.log; File, Open of the TM Beta, then Analyse and
# Translate write Beta.log, and Alpha.log keeps its one run. On the way,
# File, Reorganise of Beta (over a thousand units) asks first, and the
# question's first line has no double blank: no gap between its words is
# much wider than the others (the box's text cannot be read otherwise).
prepare() {
  head -40 "$QUELIX_TEST_DATA/bench/data/coreutils-de-pairs.tsv" > "$work/alpha.txt"
  cat "$QUELIX_TEST_DATA/bench/data/coreutils-de-pairs.tsv" > "$work/beta.txt"
  local n
  for n in $(seq 1 800); do
    printf 'Printer number %d is ready.\tDrucker Nummer %d ist bereit.\n' "$n" "$n"
  done >> "$work/beta.txt"
  { "$qlx_tm" create "$work/Alpha" en-US de-DE --user ANNA && "$qlx_tm" import "$work/Alpha" "$work/alpha.txt" --user ANNA &&
    "$qlx_tm" create "$work/Beta" en-US de-DE --user ANNA && "$qlx_tm" import "$work/Beta" "$work/beta.txt" --user ANNA; } \
    > /dev/null 2>&1 || failures+=$'\n'"FAIL: qlx-tm could not make the TMs"
  mkdir -p "$work/docs"
  cp "$QUELIX_TEST_DATA/GUI/App/tests/data/exit-codes.rtf" "$work/docs/"
}

# The widths in pixels of the blank column runs between the dark ones in
# the first line of text of the picture $1, in order.
word_gaps() {
  local rows top bottom
  rows=$(convert "$1" -colorspace gray -threshold 50% -negate -scale "1x$(identify -format %h "$1")!" -threshold 0 txt:- |
    awk -F'[,:]' 'NR > 1 { split($0, a, "#"); print $2 + 0, (substr(a[2], 1, 2) != "00") }')
  top=$(awk '$2 == 1 { print $1; exit }' <<< "$rows")
  bottom=$(awk -v top="$top" '$1 > top && $2 == 0 { print $1; exit }' <<< "$rows")
  [ -n "$top" ] && [ -n "$bottom" ] || return 0
  convert "$1" -crop "x$((bottom - top))+0+$top" +repage -colorspace gray -threshold 50% -negate \
    -scale "$(identify -format %w "$1")x1!" -threshold 0 txt:- |
    awk -F'[,:]' 'NR > 1 { split($0, a, "#"); dark = substr(a[2], 1, 2) != "00"
      if (dark) { if (seen && gap > 0) print gap; seen = 1; gap = 0 } else if (seen) gap++ }'
}

drive() {
  local document="$work/docs/exit-codes.rtf"
  start_quelix "$work/Alpha.tmq"
  [ -n "$(await_window "^ MORVEX Lumivar - Alpha.tmq \\(" 60 "$pid")" ] || { fail "the TM did not open (shown: $(shown_titles))"; stop_quelix; return; }
  run_tool a "Analyse Files" Analyze "Files to Analyse" y "$document" "$work/Alpha.log"

  open_tm "$work/Beta.tmq" exclusive || { stop_quelix; return; }
  menu f r
  local box
  box=$(other_window 60)
  if [ -n "$box" ]; then
    sleep 1
    step reorganise-question
    # The text right of the question icon, in the box's upper half.
    local X Y WIDTH HEIGHT SCREEN WINDOW widest
    eval "$(xdotool getwindowgeometry --shell "$box")"
    convert "$(find "$shots" -maxdepth 1 -name '[0-9][0-9]-*.png' | sort | tail -1)" \
      -crop "$((WIDTH - 60))x$((HEIGHT / 2))+$((X + 55))+$((Y + 4))" +repage "$work/question.png"
    widest=$(word_gaps "$work/question.png" | sort -n | tail -2 | tr '\n' ' ')
    [ -n "$widest" ] || fail "the reorganise question shows no text"
    # One blank between words is 4 to 6 pixels here; two are 9 or more.
    awk -v w="$widest" 'BEGIN { split(w, g, " "); exit !(g[2] * 10 <= g[1] * 13) }' ||
      fail "the reorganise question has a gap between words far wider than the others (${widest% } pixels): a double blank"
    xdotool key Escape
    others_gone 20 || fail "Esc left the reorganise question open"
  else
    fail "File, Reorganise of 1200 units asked nothing"
  fi

  run_tool a "Analyse Files" Analyze "Files to Analyse" y "$document" "$work/Beta.log"
  run_tool t "Translate Files" Translate "Files to Translate" t "$document" "$work/Beta.log"
  # Once Translate's dialog has closed after a run the keys reach no window
  # here (no window manager gives the main window the keyboard back).
  stop_quelix
}

verify() {
  cp "$work"/*.log "$shots/" 2> /dev/null
  local runs
  runs=$(grep -c '^Start Analyze' "$work/Alpha.log" 2> /dev/null)
  [ "${runs:-0}" = 1 ] || failures+=$'\n'"FAIL: Alpha.log holds ${runs:-no} Analyse runs, not the one made with Alpha open"
  grep -q '^Start Translate' "$work/Alpha.log" 2> /dev/null && failures+=$'\n'"FAIL: Translate with Beta open wrote into Alpha.log"
  grep -q '^Translation Memory: .*Beta' "$work/Beta.log" 2> /dev/null || failures+=$'\n'"FAIL: Beta.log names no run over Beta"
  for tool in Analyze Translate; do
    grep -q "^Start $tool" "$work/Beta.log" 2> /dev/null || failures+=$'\n'"FAIL: $tool with Beta open did not write Beta.log"
  done
}

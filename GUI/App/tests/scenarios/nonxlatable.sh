# File, Setup, the Non Xlatable Text tab: the character style "Code" typed
# and added as external text, OK; then Tools, Translate on a document whose
# second sentence stands in that style. The TM knows both sentences: the
# first is translated, the one in "Code" is left as it was.
prepare() {
  sed -n '159,160p' "$QUELIX_TEST_DATA/bench/data/coreutils-de-pairs.tsv" > "$work/pairs.txt"
  { "$qlx_tm" create "$work/Styles" en-US de-DE --user ANNA && "$qlx_tm" import "$work/Styles" "$work/pairs.txt" --user ANNA; } \
    > /dev/null 2>&1 || failures+=$'\n'"FAIL: qlx-tm could not make the TM"
  mkdir -p "$work/docs"
  cat > "$work/docs/codes.rtf" <<'RTF'
{\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\fmodern Courier New;}}
{\stylesheet{\s0 Normal;}{\*\cs20 \additive\f1 Code;}}
\pard\plain \s0 Exit with a status code indicating success.\par
\pard\plain \s0 {\cs20\f1 Exit with a status code indicating failure.}\par
}
RTF
}

drive() {
  start_quelix
  open_tm "$work/Styles.tmq" exclusive || { stop_quelix; return; }
  menu f s
  sheet=$(other_window 120)
  [ -n "$sheet" ] || { fail "File, Setup showed no sheet"; stop_quelix; return; }
  local title
  title=$(xdotool getwindowname "$sheet")
  sleep 1
  # The sixth tab; its name field by the label's access key, the kind
  # External, then Add.
  xdotool key --repeat 5 --delay 300 ctrl+Tab
  sleep 1
  xdotool key alt+s
  xdotool type --delay 20 "Code"
  xdotool key alt+e alt+a
  sleep 1
  step style-added
  xdotool key alt+s Return
  window_gone "^$title$" || { fail "Enter left the setup open"; stop_quelix; return; }
  run_tool t "Translate Files" Translate "Files to Translate" t "$work/docs/codes.rtf" "$work/Styles.log"
  # Once Translate's dialog has closed after a run the keys reach no window
  # here (no window manager gives the main window the keyboard back).
  stop_quelix
}

verify() {
  cp "$work/docs/codes.rtf" "$shots/" 2> /dev/null
  grep -q 'Mit einem Status beenden, der Erfolg signalisiert.' "$work/docs/codes.rtf" 2> /dev/null ||
    failures+=$'\n'"FAIL: Translate did not translate the sentence in no special style"
  grep -q 'Misserfolg' "$work/docs/codes.rtf" 2> /dev/null &&
    failures+=$'\n'"FAIL: Translate translated the sentence in the non-translatable style \"Code\""
  grep -q 'Exit with a status code indicating failure.' "$work/docs/codes.rtf" 2> /dev/null ||
    failures+=$'\n'"FAIL: the sentence in the non-translatable style \"Code\" is gone from the document"
}

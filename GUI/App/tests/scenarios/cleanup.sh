# Tools, Clean Up through its dialog on a document Tools, Translate has
# just translated (both with Add..., the path typed, the start button by
# its access key), after the translator changed one translation in it;
# "Update TM" is the choice for changed translations (kept from the last
# session). The cleaned document holds the translations alone, without the
# units' markers and sources, and the TM holds the changed translation.
prepare() {
  write_registry ANNA 'key "HKEY_CURRENT_USER" "Software" "MORVEX" "Quelix" "Tools"' \
    'value "CleanupChangedTranslations" dword 2'
  sed -n '159,160p' "$QUELIX_TEST_DATA/bench/data/coreutils-de-pairs.tsv" > "$work/pairs.txt"
  { "$qlx_tm" create "$work/Clean" en-US de-DE --user ANNA && "$qlx_tm" import "$work/Clean" "$work/pairs.txt" --user ANNA; } \
    > /dev/null 2>&1 || failures+=$'\n'"FAIL: qlx-tm could not make the TM"
  mkdir -p "$work/docs"
  cat > "$work/docs/status.rtf" <<'RTF'
{\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
{\stylesheet{\s0 Normal;}}
\pard\plain \s0 Exit with a status code indicating success.\par
\pard\plain \s0 Exit with a status code indicating failure.\par
}
RTF
}

drive() {
  local document="$work/docs/status.rtf"
  start_quelix "$work/Clean.tmq"
  [ -n "$(await_window "^ MORVEX Lumivar - Clean.tmq \\(" 60 "$pid")" ] || { fail "the TM did not open (shown: $(shown_titles))"; stop_quelix; return; }
  run_tool t "Translate Files" Translate "Files to Translate" t "$document" "$work/Clean.log" || { stop_quelix; return; }
  grep -q '{0>' "$document" || fail "Translate left no unit markers to clean up"
  # The translator's own wording for one sentence, in the word processor.
  sed -i 's/der Erfolg signalisiert\./der Erfolg meldet./' "$document"
  # With no window manager the keyboard is not given back to the main
  # window when Translate's dialog closes: a click into it takes it.
  xdotool mousemove --window "$main" 300 150 click 1
  sleep 1
  run_tool p "Cleanup Files" Cleanup "Files to Clean" p "$document" "$work/Clean.log"
  stop_quelix
}

verify() {
  local document="$work/docs/status.rtf"
  cp "$document" "$shots/" 2> /dev/null
  # The markers as the document holds them: \{0>, <\}100\{>, <0\}.
  grep -q -e '{0>' -e '<0\\}' -e '<\\}[0-9]*\\{>' "$document" 2> /dev/null &&
    failures+=$'\n'"FAIL: the cleaned document still holds unit markers"
  grep -q 'Exit with a status code' "$document" 2> /dev/null && failures+=$'\n'"FAIL: the cleaned document still holds a source sentence"
  for target in "Mit einem Status beenden, der Erfolg meldet." "Mit einem Status beenden, der Misserfolg signalisiert."; do
    grep -q "$target" "$document" 2> /dev/null || failures+=$'\n'"FAIL: the cleaned document lacks \"$target\""
  done
  "$qlx_tm" export "$work/Clean" "$work/after.tmx" --user ANNA > /dev/null 2>&1
  grep -q 'der Erfolg meldet' "$work/after.tmx" 2> /dev/null ||
    failures+=$'\n'"FAIL: Clean Up with Update TM did not store the changed translation in the TM"
}

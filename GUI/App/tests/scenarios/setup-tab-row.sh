# File, Setup of a TM opened exclusively: the tab row shows all seven tabs,
# each label whole inside its tab (the rows wrap, none is cut or scrolled
# away), and the page under them has its frame, on every tab of a Ctrl+Tab
# tour; Access Rights, the last tab, opens by a click on its label. Options,
# Translation Memory Options, Substitution Localisation: a field reached by
# its label's access key may show its text selected, but no other field does
# (the one left before shows no selection).
prepare() {
  "$qlx_tm" create "$work/Tabbed" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

# The sheet window $1's place: "X Y WIDTH HEIGHT".
sheet_box() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# The tab labels of the sheet at $2 (X Y WIDTH HEIGHT) in the picture $1,
# one line each, top row first: "label LEFT RIGHT MIDDLE" (screen pixels),
# and a FAIL line for the page area without its frame or for a label that
# touches its tab's edge (cut). A tab row is a row of text with the tabs'
# edge just above each label; the page's own texts below end the rows.
tab_labels() {
  local x y w h
  read -r x y w h <<< "$2"
  convert "$1" -crop "${w}x$h+$x+$y" +repage -colorspace gray -depth 8 txt:- |
    awk -F'[,: ()]+' -v ox="$x" -v oy="$y" '
      NR > 1 { g[$1, $2] = $4; if ($1 + 1 > w) w = $1 + 1; if ($2 + 1 > h) h = $2 + 1 }
      # Edges and frames are mid grey; text is dark.
      function edge(v) { return v >= 100 && v < 200 }
      END {
        # The page frame: the first edge from each side half way down.
        m = int(h / 2)
        for (x0 = 0; x0 < w / 4 && !edge(g[x0, m]); x0++);
        for (xr = w - 1; xr > w * 3 / 4 && !edge(g[xr, m]); xr--);
        if (x0 >= w / 4 || xr <= w * 3 / 4) { print "FAIL: the page area of the sheet has no frame"; exit }
        for (y = 0; y < h / 2; y++) {
          dark = 0
          for (x = x0; x <= xr; x++) if (g[x, y] < 100) { dark = 1; break }
          if (dark && !inrow) { inrow = 1; r0 = y }
          if (!dark && inrow) { inrow = 0; if (!row(r0, y)) break }
        }
      }
      # The labels of the text row r0..r1 (words less than 10 pixels apart
      # make one label); false when a label has no tab edge above it.
      function row(r0, r1,   x, y, mid, l, r, bl, br, k, above, n) {
        mid = int((r0 + r1) / 2)
        delete col
        for (x = x0; x <= xr; x++) for (y = r0; y < r1; y++) if (g[x, y] < 100) col[x] = 1
        n = 0
        for (x = x0; x <= xr; x++) {
          if (!(x in col)) continue
          l = x; r = x
          while (1) { for (k = 1; k < 10 && !((r + k) in col); k++); if (k == 10) break; r += k }
          above = 0
          for (y = r0 - 1; y >= r0 - 8 && y >= 0 && !above; y--) {
            above = 1
            for (k = l - 2; k <= r + 2; k++) if (!edge(g[k, y])) { above = 0; break }
          }
          if (!above) return 0
          n++; lab[n] = l; rab[n] = r
          x = r
        }
        for (k = 1; k <= n; k++) {
          for (bl = lab[k] - 1; bl > 0 && !edge(g[bl, mid]); bl--);
          for (br = rab[k] + 1; br < w - 1 && !edge(g[br, mid]); br++);
          printf "label %d %d %d\n", ox + lab[k], ox + rab[k], oy + mid
          if (lab[k] - bl < 4 || br - rab[k] < 4)
            printf "FAIL: the tab label at x %d..%d touches its tab'"'"'s edge (%d..%d): it is cut\n", ox + lab[k], ox + rab[k], ox + bl, ox + br
        }
        return 1
      }'
}

# Checks the tab row of the sheet at $2 in the picture $1 ($3 names it):
# seven labels, each whole, the page framed; prints a FAIL line for each
# fault.
tab_row_whole() {
  local labels
  labels=$(tab_labels "$1" "$2")
  grep '^FAIL' <<< "$labels" | sed "s/\$/ ($3)/"
  [ "$(grep -c '^label' <<< "$labels")" = 7 ] ||
    fail "the tab row shows $(grep -c '^label' <<< "$labels") whole labels, not the 7 tabs ($3)"
}

last_step() { find "$shots" -maxdepth 1 -name '[0-9][0-9]-*.png' | sort | tail -1; }

# The number of patches of the selection colour (at least 20 pixels) in
# the last step's picture inside $1 (X Y WIDTH HEIGHT), and the top edge
# of the first, as "COUNT TOP".
selections() {
  local x y w h
  read -r x y w h <<< "$1"
  convert "$(last_step)" -crop "${w}x$h+$x+$y" +repage -fill black -fuzz 4% +opaque 'rgb(48,140,198)' \
    -fill white -opaque 'rgb(48,140,198)' -colorspace gray \
    -define connected-components:verbose=true -define connected-components:area-threshold=20 \
    -connected-components 8 null: 2> /dev/null |
    awk -v oy="$y" '/srgb\(255,255,255\)|gray\(255\)/ && $3 + 0 >= 20 { n++; if (top == "") { split($2, a, /[x+]/); top = oy + a[4] } }
      END { print n + 0, (top == "" ? -1 : top) }'
}

drive() {
  start_quelix
  open_tm "$work/Tabbed.tmq" exclusive || { stop_quelix; return; }
  menu f s
  # The sheet by its title: a search for any new window can still find
  # the File menu closing.
  [ -n "$(await_window "^Setup " 120 "$pid")" ] || { fail "File, Setup showed no sheet"; stop_quelix; return; }
  tabs_tour setup 7 || { stop_quelix; return; }
  local box title tab labels access point x y w h apart _
  box=$(sheet_box "$sheet")
  title=$(xdotool getwindowname "$sheet")
  for tab in $(seq 1 7); do
    tab_row_whole "$(find "$shots" -maxdepth 1 -name "[0-9][0-9]-setup-tab-$tab.png")" "$box" "tab $tab"
  done
  access=$(find "$shots" -maxdepth 1 -name '[0-9][0-9]-setup-tab-7.png')
  # The tour came round to the first tab; Access Rights by a click on the
  # last label of the top row.
  step setup-round
  tab_row_whole "$(last_step)" "$box" "after the tour"
  labels=$(tab_labels "$(last_step)" "$box")
  point=$(grep '^label' <<< "$labels" | awk 'NR == 1 { top = $4 } $4 == top { p = int(($2 + $3) / 2) " " $4 } END { print p }')
  if [ -n "$point" ]; then
    read -r x y w h <<< "$box"
    convert "$access" -crop "${w}x$h+$x+$y" +repage "$work/access-by-keys.png"
    # shellcheck disable=SC2086
    xdotool mousemove $point click 1
    # Waits until the sheet shows what Ctrl+Tab showed on Access Rights.
    for _ in $(seq 1 120); do
      import -window root "$work/now.png"
      convert "$work/now.png" -crop "${w}x$h+$x+$y" +repage "$work/access-by-click.png"
      apart=$(compare -metric AE "$work/access-by-keys.png" "$work/access-by-click.png" null: 2>&1)
      [ "${apart%% *}" -lt 200 ] 2> /dev/null && break
      sleep 0.5
    done
    step access-by-click
    [ "${apart%% *}" -lt 200 ] 2> /dev/null ||
      fail "a click on the top row's last label did not show Access Rights ($apart pixels differ from the tab reached by Ctrl+Tab)"
  fi
  xdotool key Escape
  window_gone "^$title$" || fail "Esc left the setup open"

  menu o t
  sheet=$(await_window "^Translation Memory Options$" 120 "$pid")
  [ -n "$sheet" ] || { fail "Options, Translation Memory Options showed no sheet"; stop_quelix; return; }
  sleep 1
  box=$(sheet_box "$sheet")
  step options
  xdotool key --repeat 2 --delay 500 ctrl+Tab
  # Waits until the third tab has replaced the first.
  for _ in $(seq 1 120); do
    import -window root "$work/now.png"
    differ "$(last_step)" "$work/now.png" && break
    sleep 0.5
  done
  sleep 1
  local n short long try
  xdotool key alt+s
  # Waits until the field taking the focus shows its selection.
  for try in $(seq 1 80); do
    sleep 0.5
    step short-date-focused
    read -r n short <<< "$(selections "$box")"
    { [ "$n" -ge 1 ] || [ "$try" = 80 ]; } && break
    rm -f "$(last_step)"
    step_number=$((step_number - 1))
  done
  [ "$n" -le 1 ] || fail "with the focus in Short Date $n fields show a selection, not at most that one"
  xdotool key alt+l
  # Waits until the selection has left Short Date (a loaded machine can
  # take a while to move the focus).
  for try in $(seq 1 80); do
    sleep 0.5
    step long-date-focused
    read -r n long <<< "$(selections "$box")"
    { [ "$long" != "$short" ] || [ "$try" = 80 ]; } && break
    rm -f "$(last_step)"
    step_number=$((step_number - 1))
  done
  [ "$n" -le 1 ] || fail "with the focus in Long Date $n fields show a selection, not at most that one"
  [ "$n" = 1 ] && [ "$short" = "$long" ] && fail "the selection stayed in Short Date when Long Date took the focus"
  xdotool key Escape
  window_gone "^Translation Memory Options$" || fail "Esc left the options open"
  exit_by_menu "$pid" "after the setup and the options"
}

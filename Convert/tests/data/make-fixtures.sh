#!/usr/bin/env bash
# Makes the conversion library's fixtures that other programs write; run by
# hand, the results are checked in:
#   libreoffice/*.html  LibreOffice Writer's HTML export of the text
#                       library's .fodt fixtures (a table, lists, footnotes,
#                       links, Japanese, Russian);
#   export.tmx, export-doctype.tmx
#                       a TM export of the small fixture TM, without and with
#                       the document type line (qlx-tmx-probe, built in
#                       build/asan);
#   po2tmx.tmx          translate-toolkit's po2tmx of a small catalog.
# Needs libreoffice-writer-nogui and translate-toolkit (installed when missing).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
need=()
for p in libreoffice-writer-nogui translate-toolkit; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" < /dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

docs="$root/Foundation/Text/tests/data/documents"
for f in libreoffice-writer file-walk/file-walk desktop-dialect japanese-cp932 russian-cp1251; do
  soffice --headless -env:UserInstallation=file://"$work/profile" --convert-to html --outdir "$work" \
    "$docs/$f.fodt" > /dev/null
  cp "$work/$(basename "$f").html" "$here/libreoffice/"
done

probe="$root/build/asan/tools/tmx-probe/qlx-tmx-probe"
"$probe" export-fixture "$here/export-doctype.tmx"
grep -v '^<!DOCTYPE' "$here/export-doctype.tmx" > "$here/export.tmx"

cat > "$work/catalog.po" <<'PO'
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

msgid "Open the file"
msgstr "Datei öffnen"

msgid "Save <b>all</b> & quit"
msgstr "<b>Alles</b> speichern & beenden"

msgid "Untranslated"
msgstr ""
PO
po2tmx -l de "$work/catalog.po" "$here/po2tmx.tmx" > /dev/null

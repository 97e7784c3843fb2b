#!/usr/bin/env bash
# TMX with other tools, by hand (not run in CI): scripts/tmx-interop.sh
#   1. the export of a small fixture TM validates against the TMX 1.4 DTD
#      (taken from Debian's omegat package without installing it; the DTD
#      stays out of the repository) and translate-toolkit reads its units;
#      so does the bilingual file qlx-convert writes for each HTML fixture;
#   2. OmegaT (console mode) loads that export as a project TM: a project
#      with the file in tm/auto/ and a source text holding the fixture's
#      source sentences, once with German and once with Japanese as its
#      target language; it lists the units it loaded, and its translated
#      text must hold the fixture's targets;
#   3. TMX written by other tools imports with its counts, every added TU
#      found under its identity key: po2tmx of an installed catalog, the
#      same file in UTF-16, tsv2tmx of the benchmark pairs.
# Needs (installed when missing): libxml2-utils, translate-toolkit,
# libxml-tmx-perl, gettext, unzip, omegat.
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
for p in libxml2-utils translate-toolkit libxml-tmx-perl gettext unzip omegat; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" < /dev/null
fi

build=build/asan
cmake --build "$build" --target qlx-tmx-probe qlx-convert
probe="$PWD/$build/tools/tmx-probe/qlx-tmx-probe"
convert="$PWD/$build/tools/convert/qlx-convert"
pages="$PWD/Convert/tests/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "== the DTD"
apt-get download omegat > /dev/null 2>&1
dpkg-deb -x omegat_*.deb omegat
unzip -q -o omegat/usr/share/omegat/OmegaT.jar schemas/tmx14.dtd
cp schemas/tmx14.dtd .

echo "== export of the fixture TM"
"$probe" export-fixture fixture.tmx
xmllint --noout --dtdvalid tmx14.dtd fixture.tmx && echo "valid TMX 1.4"
/usr/bin/python3 - <<'PY'
from translate.storage import tmx
f = tmx.tmxfile.parsefile("fixture.tmx")
for u in f.units:
    print("translate-toolkit:", repr(u.source), "->", repr(u.target))
assert len(f.units) == 3
PY

echo "== bilingual files of the HTML fixtures"
for page in "$pages"/page-1252.html "$pages"/libreoffice/*.html; do
  name=$(basename "$page" .html)
  "$convert" to-rtf "$page" "$name.rtf"
  "$convert" rtf-to-bif "$name.rtf" "$page" "$name.bif"
  xmllint --noout --dtdvalid tmx14.dtd "$name.bif" && echo "$name.bif: valid TMX 1.4"
done

echo "== OmegaT loads the export as a project TM"
# Lists the units of every TMX file the project loaded.
cat > list-tm.groovy <<'GROOVY'
if (eventType.toString() != 'LOAD') return
project.getTransMemories().each { name, tm ->
    tm.getEntries().each { e -> println "  loaded: ${e.source} => ${e.translation}" }
}
GROOVY
# omegat_project TARGET-LANGUAGE TOKENIZER EXPECTED-TEXT: a project whose
# tm/auto/ holds the export (OmegaT puts its exact matches into the
# translation), its source one sentence a paragraph, the last in no unit.
omegat_project() {
  local p="omegat-$1"
  mkdir -p "$p"/{source,target,tm/auto,glossary,dictionary,omegat,.config}
  cp fixture.tmx "$p/tm/auto/"
  printf 'Tom & Jerry < Spike > Tyke \xe2\x86\x92\n\nOpen the file.\n\nPress {Enter} to go on.\n\nNot in the memory.\n' \
    > "$p/source/text.txt"
  cat > "$p/omegat.project" <<XML
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<omegat>
    <project version="1.0">
        <source_dir>__DEFAULT__</source_dir>
        <target_dir>__DEFAULT__</target_dir>
        <tm_dir>__DEFAULT__</tm_dir>
        <glossary_dir>__DEFAULT__</glossary_dir>
        <glossary_file>__DEFAULT__</glossary_file>
        <dictionary_dir>__DEFAULT__</dictionary_dir>
        <source_lang>EN-US</source_lang>
        <target_lang>$1</target_lang>
        <source_tok>org.omegat.tokenizer.LuceneEnglishTokenizer</source_tok>
        <target_tok>org.omegat.tokenizer.$2</target_tok>
        <sentence_seg>false</sentence_seg>
        <support_default_translations>true</support_default_translations>
        <remove_tags>false</remove_tags>
    </project>
</omegat>
XML
  echo "-- target language $1"
  java -Djava.library.path=/usr/lib/jni -jar /usr/share/omegat/OmegaT.jar --mode=console-translate \
    --config-dir="$p/.config" --disable-project-locking --no-team --quiet --script="$PWD/list-tm.groovy" "$p" \
    > "$p/stdout.txt" 2> "$p/stderr.txt" || { tail -20 "$p/stderr.txt"; exit 1; }
  grep '^  loaded: ' "$p/stdout.txt"
  echo "  translated text:"
  sed 's/^./    &/' "$p/target/text.txt"
  if [ "$(cat "$p/target/text.txt")" != "$(printf '%b' "$3")" ]; then
    echo "OmegaT's translation is not the expected one" >&2
    exit 1
  fi
}
omegat_project DE-DE LuceneGermanTokenizer \
  'Tom & Jerry \xe2\x86\x92 Spike\n\n\xc3\x96ffnen Sie die Datei.\n\nDr\xc3\xbccken Sie {Enter}.\n\nNot in the memory.'
# The third unit has no Japanese: OmegaT takes its other target instead.
omegat_project JA LuceneJapaneseTokenizer \
  '\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\n\n\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\n\nDr\xc3\xbccken Sie {Enter}.\n\nNot in the memory.'
echo "OmegaT: every unit loaded, the exact matches translated"

echo "== po2tmx of coreutils' German catalog"
msgunfmt /usr/share/locale/de/LC_MESSAGES/coreutils.mo -o catalog.po
po2tmx -l de catalog.po catalog.tmx > /dev/null
"$probe" import catalog.tmx en de 2 large
echo "== the same in UTF-16"
sed 's/encoding="UTF-8"/encoding="UTF-16"/' catalog.tmx | iconv -f UTF-8 -t UTF-16 > catalog16.tmx
"$probe" import catalog16.tmx en de 2 large
echo "== tsv2tmx of the benchmark pairs"
tsv2tmx --sl en --tl de "$OLDPWD/bench/data/coreutils-de-pairs.tsv" > pairs.tmx 2> /dev/null
"$probe" import pairs.tmx en de 2

#!/usr/bin/env bash
# TMX with other tools, by hand (not run in CI): scripts/tmx-interop.sh
#   1. the export of a small fixture TM validates against the TMX 1.4 DTD
#      (taken from Debian's omegat package without installing it; the DTD
#      stays out of the repository) and translate-toolkit reads its units;
#   2. TMX written by other tools imports with its counts, every added TU
#      found under its identity key: po2tmx of an installed catalog, the
#      same file in UTF-16, tsv2tmx of the benchmark pairs.
# Needs (installed when missing): libxml2-utils, translate-toolkit,
# libxml-tmx-perl, gettext, unzip.
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
for p in libxml2-utils translate-toolkit libxml-tmx-perl gettext unzip; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" < /dev/null
fi

build=build/asan
cmake --build "$build" --target qlx-tmx-probe
probe="$PWD/$build/tools/tmx-probe/qlx-tmx-probe"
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

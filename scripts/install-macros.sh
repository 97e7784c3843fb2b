#!/usr/bin/env bash
# Installs the Quelix macros into LibreOffice Writer: packs the extension
# quelix.oxt from Macros/LibreOffice/ and adds it with unopkg (replacing an
# older one). Writer then has a "Quelix" menu and Ctrl+Alt shortcuts.
#
#   scripts/install-macros.sh [--pack-only] [OUTPUT.oxt] [-- UNOPKG-OPTIONS...]
#
# --pack-only writes the extension and stops. Options after "--" go to
# unopkg (for instance -env:UserInstallation=file:///path for another
# profile). Close LibreOffice first: a running Writer picks the extension
# up only after a restart.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pack_only=0
if [ "${1:-}" = "--pack-only" ]; then
  pack_only=1
  shift
fi
out=$root/build/quelix.oxt
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  out=$1
  shift
fi
[ "${1:-}" = "--" ] && shift
mkdir -p "$(dirname "$out")"
python3 - "$root/Macros/LibreOffice" "$out" <<'PY'
import os, sys, zipfile
source, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out + ".tmp", "w", zipfile.ZIP_DEFLATED) as oxt:
    for folder, dirs, files in os.walk(source):
        dirs[:] = sorted(d for d in dirs if d not in ("__pycache__", "tests"))
        for name in sorted(files):
            if not name.endswith(".pyc"):
                path = os.path.join(folder, name)
                oxt.write(path, os.path.relpath(path, source))
os.replace(out + ".tmp", out)
PY
echo "packed $out"
[ $pack_only -eq 1 ] && exit 0
if ! command -v unopkg > /dev/null; then
  echo "install-macros: unopkg not found; install LibreOffice Writer first" >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ] && [ $# -eq 0 ]; then
  echo "install-macros: unopkg refuses root for a user's profile; run this as the user of LibreOffice" >&2
  exit 1
fi
unopkg add --force "$@" "$out"
echo "installed: restart LibreOffice Writer to see the Quelix menu"

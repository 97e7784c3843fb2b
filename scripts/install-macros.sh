#!/usr/bin/env bash
# Installs the Quelix macros into LibreOffice Writer: packs the extension
# quelix.oxt from Macros/LibreOffice/ and adds it with unopkg (replacing an
# older one). Writer then has a "Quelix" menu and Ctrl+Alt shortcuts.
#
#   scripts/install-macros.sh [--pack-only] [FOLDER/quelix.oxt] [-- UNOPKG-OPTIONS...]
#
# --pack-only writes the extension and stops. Options after "--" go to
# unopkg (for instance -env:UserInstallation=file:///path for another
# profile). As root, where unopkg refuses a user's profile, the office's own
# extension manager adds it (scripts/office_extension.py; of the options
# only -env:UserInstallation counts). Close LibreOffice first: a running
# Writer picks the extension up only after a restart.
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
if [ "$(basename "$out")" != "quelix.oxt" ]; then
  # LibreOffice knows an extension by its file name, and the menu and the
  # shortcuts call the macros as quelix.oxt's.
  echo "install-macros: the extension must be named quelix.oxt, not $(basename "$out")" >&2
  exit 2
fi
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
if [ "$(id -u)" -eq 0 ]; then
  profile=""
  for option in "$@"; do
    case "$option" in -env:UserInstallation=*) profile=${option#-env:UserInstallation=} ;; esac
  done
  # The office's Python bridge belongs to the system's Python.
  python=python3
  [ -x /usr/bin/python3 ] && python=/usr/bin/python3
  "$python" "$root/scripts/office_extension.py" "$out" ${profile:+"$profile"}
else
  unopkg add --force "$@" "$out"
fi
echo "installed: restart LibreOffice Writer to see the Quelix menu"

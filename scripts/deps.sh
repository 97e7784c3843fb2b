#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Safe to run again: it does nothing when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libicu-dev libgtest-dev libgmock-dev libbenchmark-dev libmimalloc-dev liburing-dev
  clang libclang-rt-14-dev clang-format
  gettext libpcre2-dev units libexpat1-dev libgumbo-dev nlohmann-json3-dev
  python3 unrtf strace
  qt6-base-dev fonts-dejavu-core fonts-liberation2 fonts-ipafont-gothic xvfb xclip xdotool imagemagick
  # Writer for the macros' tests, headless and in a window under Xvfb (the
  # -nogui variant has no window), with Python-UNO and Python macros.
  libreoffice-writer python3-uno libreoffice-script-provider-python
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq < /dev/null
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" < /dev/null
fi

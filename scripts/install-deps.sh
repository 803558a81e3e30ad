#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need, and only
# those that are missing: nothing is done when all are there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libpulse-dev libsndfile1-dev libliquid-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  pulseaudio pulseaudio-utils xvfb xauth fonts-dejavu-core sox
  dpkg-dev lintian desktop-file-utils appstream man-db
  # The Windows build: the MinGW-w64 cross compiler, Wine to run its tests, GoogleTest's
  # sources to build for it, zip for the programs' archive, and xdotool to drive the
  # desktop program's window.
  g++-mingw-w64-x86-64 wine64 fonts-wine googletest zip xdotool
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}"

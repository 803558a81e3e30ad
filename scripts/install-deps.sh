#!/usr/bin/env bash
# Installs the Debian 12 packages of a set that are missing, and only those: nothing is done
# when all are there.
#   install-deps.sh program    what building the two programs and running the desktop
#                              program need (scripts/start.sh)
#   install-deps.sh [test]     that, and what the test-suite, the Debian package's checks and
#                              the Windows build need (scripts/test.sh); the default
#   install-deps.sh --list SET the set's packages, one a line, installed or not; nothing is
#                              installed
# An entry "a | b" is met by either package; when neither is there, the first is installed.
set -euo pipefail

program=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libpulse-dev libsndfile1-dev
  # A sound server to play on: a desktop has one of the two already, and they must not both
  # run. pulseaudio-utils has pactl and pacat, which show the server and play raw samples.
  "pulseaudio | pipewire-pulse" pulseaudio-utils
  # A font for the window's text: without one Qt draws every glyph as a box.
  fonts-dejavu-core
)
test_only=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # The tests' private sound servers are PulseAudio's own; their windows run offscreen or on
  # private Xvfb displays.
  pulseaudio xvfb xauth sox
  dpkg-dev lintian desktop-file-utils appstream man-db
  # The Windows build: the MinGW-w64 cross compiler, Wine to run its tests, GoogleTest's
  # sources to build for it, zip for the programs' archive, and xdotool to drive the
  # desktop program's window.
  g++-mingw-w64-x86-64 wine64 fonts-wine googletest zip xdotool
)

usage() {
  echo "usage: install-deps.sh [--list] [program|test]" >&2
  exit 2
}
list=false
if [ "${1:-}" = --list ]; then
  list=true
  shift
fi
[ $# -le 1 ] || usage
case ${1:-test} in
  program) packages=("${program[@]}") ;;
  test) packages=("${program[@]}" "${test_only[@]}") ;;
  *) usage ;;
esac
if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true)" = installed ]
}
missing=()
for entry in "${packages[@]}"; do
  met=false
  IFS='|' read -ra choices <<<"$entry"
  for p in "${choices[@]}"; do
    p=${p// /}
    if installed "$p"; then met=true; fi
  done
  first=${choices[0]// /}
  $met || [[ " ${missing[*]} " == *" $first "* ]] || missing+=("$first")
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

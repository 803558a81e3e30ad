#!/usr/bin/env bash
# What scripts/install-deps.sh would install, with dpkg-query and apt-get replaced
# (fake_dpkg.sh) so that nothing is: `program` installs what building the programs and
# running the desktop program need, and nothing only the test-suite needs; a sound server
# only where there is none; `test` (and no argument, for older callers) all of it.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$top/tests/scripts/fake_dpkg.sh"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# The packages `install-deps.sh ARGS` installs where FAKE_INSTALLED are the installed ones,
# one a line, sorted; "" when it installs nothing.
installs() {
  rm -f "$FAKE_APT_LOG"
  "$top/scripts/install-deps.sh" "$@" >/dev/null || { echo "exit status $?"; return; }
  [ -e "$FAKE_APT_LOG" ] || return 0
  head -n1 "$FAKE_APT_LOG" | grep -q "^update" || echo "no apt-get update first"
  sed -n 's/^install -y -q --no-install-recommends //p' "$FAKE_APT_LOG" | tr ' ' '\n' |
    LC_ALL=C sort
}
# The set's packages as --list gives them, the first of each choice, sorted.
listed() {
  "$top/scripts/install-deps.sh" --list "$1" | sed 's/ *|.*//' | LC_ALL=C sort -u
}

program=$(listed program)
everything=$(listed test)
test_only=(wine64 fonts-wine g++-mingw-w64-x86-64 googletest lintian xvfb xdotool
  libgtest-dev libgmock-dev libbenchmark-dev sox dpkg-dev appstream desktop-file-utils)
for p in "${test_only[@]}"; do
  grep -qx -- "$p" <<<"$program" && fail "the program's set holds $p, which only the tests need"
  grep -qx -- "$p" <<<"$everything" || fail "the test set lacks $p"
done
for p in g++ cmake ninja-build qt6-base-dev libpulse-dev pulseaudio fonts-dejavu-core; do
  grep -qx -- "$p" <<<"$program" || fail "the program's set lacks $p"
done
missing=$(LC_ALL=C comm -23 <(echo "$program") <(echo "$everything"))
[ -z "$missing" ] || fail "the test set lacks the program's $missing"

# A fresh machine: each set whole, the sound server as PulseAudio.
FAKE_INSTALLED=
[ "$(installs program)" = "$program" ] || fail "program on a fresh machine installs:
$(installs program)"
[ "$(installs test)" = "$everything" ] || fail "test on a fresh machine installs:
$(installs test)"
[ "$(installs)" = "$everything" ] || fail "no argument on a fresh machine installs:
$(installs)"

# A desktop on PipeWire keeps its sound server; one with everything installs nothing.
FAKE_INSTALLED="pipewire-pulse pulseaudio-utils fonts-dejavu-core"
expected=$(grep -vx -e pulseaudio -e pulseaudio-utils -e fonts-dejavu-core <<<"$program")
[ "$(installs program)" = "$expected" ] || fail "program beside PipeWire installs:
$(installs program)"
FAKE_INSTALLED=$(echo $everything)
[ -z "$(installs program)" ] && [ -z "$(installs test)" ] ||
  fail "with everything installed it installs: $(installs test)"

"$top/scripts/install-deps.sh" tests >/dev/null 2>&1 && fail "an unknown set is taken"
[ "$status" -eq 0 ] && echo "install-deps: all checks passed"
exit "$status"

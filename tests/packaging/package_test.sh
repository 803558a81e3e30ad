#!/usr/bin/env bash
# The Debian package as a user gets it: unpacked into a scratch root, its programs run from
# there, every file where it belongs and nothing else, the desktop entry, metadata, manual
# pages and completion accepted by their own tools, and no error from lintian.
# usage: package_test.sh BUILD_DIR VERSION APP_ID
# Exit status 77 (skipped) when BUILD_DIR holds no package, or one older than its programs:
# `cpack` in BUILD_DIR makes it.
set -euo pipefail
build=$1
version=$2
app_id=$3

deb=$build/kovra-dsc_${version}_$(dpkg --print-architecture).deb
if [ ! -e "$deb" ]; then
  echo "no package in $build: run cpack there"
  exit 77
fi
if [ "$deb" -ot "$build/cli/kovra-dsc-cli" ] || [ "$deb" -ot "$build/ui/kovra-dsc" ]; then
  echo "$deb is older than the programs: run cpack in $build again"
  exit 77
fi
for tool in dpkg-deb lintian desktop-file-validate appstreamcli man cmp; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/root"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# The control fields. libpulse is loaded with dlopen, so only the package's own field
# names it; the others come from the programs' shared libraries.
[ "$(dpkg-deb -f "$deb" Package)" = kovra-dsc ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-deb -f "$deb" Section)" = hamradio ] || fail "Section: $(dpkg-deb -f "$deb" Section)"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libpulse0 libqt6widgets6 libsndfile1 libc6; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends names no $package: $depends"
done

# Every file in its place, and no other.
expected="./usr/bin/kovra-dsc
./usr/bin/kovra-dsc-cli
./usr/share/applications/$app_id.desktop
./usr/share/bash-completion/completions/kovra-dsc-cli
./usr/share/doc/kovra-dsc/changelog.gz
./usr/share/doc/kovra-dsc/copyright
./usr/share/icons/hicolor/scalable/apps/$app_id.svg
./usr/share/man/man1/kovra-dsc-cli.1.gz
./usr/share/man/man1/kovra-dsc.1.gz
./usr/share/metainfo/$app_id.metainfo.xml"
files=$(cd "$root/root" && find . -type f | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "the files are not the expected ones:
$(diff <(echo "$expected") <(echo "$files") || true)"
share=$root/root/usr/share

# The installed programs run from the scratch root and make what the build's make.
cli=$root/root/usr/bin/kovra-dsc-cli
[ "$("$cli" --version)" = "kovra-dsc-cli $version" ] || fail "kovra-dsc-cli --version: $("$cli" --version)"
[ "$("$root/root/usr/bin/kovra-dsc" --version)" = "kovra-dsc $version" ] ||
  fail "kovra-dsc --version: $("$root/root/usr/bin/kovra-dsc" --version)"
"$cli" render 1 --utc 12:34 -o - >"$root/installed.raw" || fail "the installed render failed"
"$build/cli/kovra-dsc-cli" render 1 --utc 12:34 -o - >"$root/built.raw"
[ -s "$root/installed.raw" ] && cmp -s "$root/installed.raw" "$root/built.raw" ||
  fail "the installed render differs from the build's"

# What the package and the metadata say of the programs: both programs' parts, the four call
# groups of the window and the command line's receiver.
metainfo=$share/metainfo/$app_id.metainfo.xml
description=$(dpkg-deb -f "$deb" Description | tr -s ' \n' '  ')
metadata=$(tr -s ' \n' '  ' <"$metainfo")
for phrase in "urgency and safety" "routine group and individual" "automatic VHF" decode listen; do
  grep -qi "$phrase" <<<"$description" || fail "the package's description names no $phrase"
  grep -qi "$phrase" <<<"$metadata" || fail "the metadata's description names no $phrase"
done

# The release's date is its changelog entry's, in the source and so in the package, the
# metadata and the manual pages, whatever the day of the build.
source_changelog=$(dirname "$0")/../../packaging/changelog.in
released=$(sed -n "/^kovra-dsc ($version)/,/^ -- /s/^ -- .*  //p" "$source_changelog")
iso=
[ -n "$released" ] && iso=$(date -u -d "$released" +%Y-%m-%d) ||
  fail "packaging/changelog.in gives version $version no date"
changelog=$(gzip -dc "$share/doc/kovra-dsc/changelog.gz")
[[ $changelog == "kovra-dsc ($version) "* ]] ||
  fail "the package's changelog does not start with version $version"
grep -qx " -- .*  $released" <<<"$changelog" ||
  fail "the package's changelog entry is not dated $released"
grep -q "<release version=\"$version\" date=\"$iso\"/>" "$metainfo" ||
  fail "the metadata does not date release $version $iso: $(grep '<release ' "$metainfo")"
for page in kovra-dsc-cli kovra-dsc; do
  grep -q "^\.TH [^ ]* 1 \"$iso\"" <<<"$(gzip -dc "$share/man/man1/$page.1.gz")" ||
    fail "$page(1) is not dated $iso"
done

# The desktop entry, its icon and the metadata, as the desktop and software centres read them.
entry=$share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx "Exec=kovra-dsc" "$entry" || fail "the desktop entry does not start kovra-dsc"
grep -qx "Icon=$app_id" "$entry" || fail "the desktop entry names another icon"
grep -q "<svg" "$share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the icon is no SVG"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

# The manual pages: found by man in the root's manual folder, and set without a warning.
for page in kovra-dsc-cli kovra-dsc; do
  [ "$(man --manpath="$share/man" -w "$page")" = "$share/man/man1/$page.1.gz" ] ||
    fail "man finds no $page(1) in the package"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page(1) sets with warnings: $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$share/man/man1/$page.1.gz" 2>/dev/null | grep -q "^NAME" ||
    fail "$page(1) has no NAME"
done

# The completion registers itself for kovra-dsc-cli.
bash -c "source '$share/bash-completion/completions/kovra-dsc-cli' && complete -p kovra-dsc-cli" \
  >/dev/null || fail "the completion does not register for kovra-dsc-cli"

# lintian: its tags are shown; an error fails.
tags=$(lintian --fail-on error "$deb" 2>&1) && lintian_status=0 || lintian_status=$?
grep -v "running with root privileges" <<<"$tags" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

[ "$status" -eq 0 ] && echo "package $deb: all checks passed"
exit "$status"

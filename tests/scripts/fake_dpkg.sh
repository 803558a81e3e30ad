#!/usr/bin/env bash
# Sourced by the script tests: puts dpkg-query, apt-get, id and sudo in front of PATH, so
# that scripts/install-deps.sh sees the packages FAKE_INSTALLED names (space-separated) as
# the installed ones, runs as root, and only writes what apt-get would do to FAKE_APT_LOG,
# a line per call. Nothing is installed. Needs $scratch, a folder of the test's own.
mkdir -p "$scratch/fake-bin"
cat >"$scratch/fake-bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
# dpkg-query -W -f=FORMAT PACKAGE
for p in $FAKE_INSTALLED; do
  if [ "$p" = "${!#}" ]; then printf installed; exit 0; fi
done
exit 1
SH
cat >"$scratch/fake-bin/apt-get" <<'SH'
#!/usr/bin/env bash
echo "$*" >>"$FAKE_APT_LOG"
SH
printf '#!/bin/sh\necho 0\n' >"$scratch/fake-bin/id"
printf '#!/bin/sh\nexec "$@"\n' >"$scratch/fake-bin/sudo"
chmod +x "$scratch/fake-bin/"*
export PATH="$scratch/fake-bin:$PATH"
export FAKE_APT_LOG="$scratch/apt.log"
export FAKE_INSTALLED=

#!/usr/bin/env bash
# The programs that the README's examples pipe into come with the packages scripts/start.sh
# installs (install-deps.sh program), so that the examples work on a fresh machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
program=$("$top/scripts/install-deps.sh" --list program | tr '|' '\n' | tr -d ' ')
commands=$(awk '/^```sh/ { on = 1; next } /^```/ { on = 0 } on' "$top/README.md" |
  grep -o '| *[A-Za-z][A-Za-z0-9_.+-]*' | sed 's/^| *//' | LC_ALL=C sort -u)
status=0
for command in $commands; do
  [ "$command" = kovra-dsc-cli ] && continue
  path=$(command -v "$command") || { echo "FAIL: $command is not installed"; status=1; continue; }
  package=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null || true)
  package=${package%%:*}
  grep -qx -- "$package" <<<"$program" ||
    { echo "FAIL: $command comes with ${package:-no package}, which start.sh does not install"; status=1; }
done
[ "$status" -eq 0 ] && echo "README: every program an example pipes into comes with start.sh"
exit "$status"

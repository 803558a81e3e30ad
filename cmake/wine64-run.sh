#!/usr/bin/env bash
# Runs a Windows program under Debian's 64-bit Wine, quietly and without the Mono and
# Gecko installers' prompts; CTest runs every cross-built test through it. WINEPREFIX
# (default: Wine's own) names the prefix; scripts/test.sh makes a scratch one.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec /usr/lib/wine/wine64 "$@"

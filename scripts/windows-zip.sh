#!/usr/bin/env bash
# Makes out/kovra-dsc-VERSION-windows-x86_64.zip: the Windows programs, cross-built with
# MinGW-w64 (Release, stripped, linked statically, so no DLL goes with them), and a short
# read-me for the Windows user. BUILD_DIR (default build-windows-release/) keeps the build.
# usage: scripts/windows-zip.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-windows-release}
"$top/scripts/install-deps.sh" test
"$top/scripts/build.sh" "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKOVRA_BUILD_TESTS=OFF

version=$(sed -n 's/^project(kovra_dsc VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
name=kovra-dsc-$version-windows-x86_64
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/$name"
x86_64-w64-mingw32-strip -o "$scratch/$name/kovra-dsc.exe" "$build/win32/kovra-dsc.exe"
x86_64-w64-mingw32-strip -o "$scratch/$name/kovra-dsc-cli.exe" "$build/cli/kovra-dsc-cli.exe"

# Windows line ends, so that Notepad shows the lines.
sed 's/$/\r/' >"$scratch/$name/README.txt" <<EOF
KOVRA DSC Modulation Generator $version for 64-bit Windows
===========================================================

kovra-dsc.exe is the desktop program: it composes, frames and modulates the
VHF Digital Selective Calling calls of Recommendation ITU-R M.493 (the thirteen
distress-related calls, urgency and safety, routine, and automatic VHF calls)
and plays them on the default sound output, as 1200 bit/s AFSK at 48000 Hz; it
also plays the 1300, 1700 and 2100 Hz test tones and the dot pattern, sets the
output level and shows UTC. Press M.493, then a call group (Distress, Urgency
and Safety, Routine Group and Individual, Auto VHF); in its dialog fill in the
details, pick the call type in the tree, and press CALL.

kovra-dsc-cli.exe does the same from the command line, writes the calls and
signals as WAV files (PCM 16-bit, mono, 48000 Hz), and decodes calls from WAV
files and from the sound input. Neither program needs an
installation or any other file: keep this folder anywhere, double-click
kovra-dsc.exe, or run kovra-dsc-cli.exe from a Command Prompt or PowerShell
window opened in it.

  kovra-dsc-cli.exe calls                  the 37 call types and their options
  kovra-dsc-cli.exe symbols 1 --utc 12:34  the symbols of a distress alert
  kovra-dsc-cli.exe render 1 -o call.wav   the alert as a WAV file
  kovra-dsc-cli.exe render RoutineIndividual --to 247365000 --channel 06 -o call.wav
  kovra-dsc-cli.exe tone 1700 --seconds 2 -o tone.wav
  kovra-dsc-cli.exe play 1 --level 32768   plays the alert at half level and
                                           waits for its end
  kovra-dsc-cli.exe play tone 2100         a 4-second test tone
  kovra-dsc-cli.exe play dotting           the dot pattern
  kovra-dsc-cli.exe decode call.wav        a line per call in the file
  kovra-dsc-cli.exe listen --format nmea   each call from the default sound
                                           input as it ends, until Ctrl+C
  kovra-dsc-cli.exe devices                the sound outputs and inputs
  kovra-dsc-cli.exe --help                 all of it; every subcommand has --help

A file is written under a temporary name beside the target and replaces it only
when it is complete. -o - writes raw samples (signed 16-bit little-endian) to
standard output. --level sets the sound output's level for the play and puts
the previous level back at its end. The samples are bit for bit those of the
Linux build. decode reads WAV files of integer (8 to 32-bit) or float samples
at 48000 Hz, with any number of channels (--channel-index picks one), and raw
16-bit samples from standard input; a file at another rate is refused, since
this version has no resampler. listen --device takes an input's name as
devices lists it.

Exit status: 0 done; 2 a usage error or a field a dialog would refuse (one line
on standard error names it); 1 anything else, such as "Unable To Initialize
Sound Card" or a file that cannot be written.

Both programs were built with MinGW-w64 and tested under Wine.
EOF

mkdir -p "$top/out"
rm -f "$top/out/$name.zip"
(cd "$scratch" && zip -q -r -X "$top/out/$name.zip" "$name")
echo "windows-zip: out/$name.zip"

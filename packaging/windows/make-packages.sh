#!/bin/bash
# The Windows setup program and the portable zip, from the Windows build.
#   packaging/windows/make-packages.sh BUILD_FOLDER OUTPUT_FOLDER VERSION
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)" output="$2" version="$3"
mkdir -p "$output"
output="$(cd "$output" && pwd)"

# What both hold: the program without its symbols, its help, and the icon for the setup.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
x86_64-w64-mingw32-strip -o "$work/Smetko.exe" "$build/src/Smetko.exe"
cp "$build/src/help.chm" "$build/pictures/program.ico" "$work/"

makensis -V2 -DVERSION="$version" -DFILES="$work" -DOUTFILE="$output/Smetko-$version-setup.exe" \
    "$here/smetko.nsi"

# The zip: the program, its help and the read-me, with CRLF line ends for Notepad.
sed "s/@PROJECT_VERSION@/$version/; s/\$/\r/" "$here/cti-me.txt" >"$work/cti-me.txt"
rm -f "$output/Smetko-$version-win64.zip"
(cd "$work" && zip -q -X "$output/Smetko-$version-win64.zip" Smetko.exe help.chm cti-me.txt)


# The templates and their notes in the zip too.
cp -r "$here/policies" "$work/policies"
(cd "$work" && zip -q -X -r "$output/Smetko-$version-win64.zip" policies)

# The MSI for every user of a computer.
"$here/make-msi.sh" "$build" "$output" "$version"

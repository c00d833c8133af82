#!/bin/sh
# Builds help.chm from the help pages: the compiler reads Windows-1250, the pages are UTF-8.
#   help/build-chm.sh SOURCE_FOLDER OUTPUT_FOLDER
set -eu
source="$1" output="$2"
work="$output/help-chm"
rm -rf "$work"
mkdir -p "$work"
for file in help.hhp help.hhc help.hhk index.html kroky.html okna.html spravce.html smetko.css; do
    sed 's/<meta charset="utf-8">/<meta http-equiv="Content-Type" content="text\/html; charset=windows-1250">/' \
        "$source/$file" | iconv -f UTF-8 -t CP1250 >"$work/$file"
done
(cd "$work" && chmcmd help.hhp >chmcmd.log 2>&1) || { cat "$work/chmcmd.log" >&2; exit 1; }
cp "$work/help.chm" "$output/help.chm"

#!/bin/bash
# Deletion benchmark of the Windows program under Wine: Smetko.exe's engine (smetko-bench.exe
# empty, the selected-folder step) against `cmd /c rd /s /q` on identical fresh trees of empty
# files, in the same prefix, side by side. Both are timed inside Windows: the engine around its
# own step, rd from its start to its end less what starting cmd alone costs (the median of
# ROUNDS runs of `cmd /c rem`). Prints the median ratio. Everything lies in a fresh sandbox in
# the build tree: HOME, the XDG folders, TMPDIR and the Wine prefix, whose z: drive (which maps
# "/") is removed; b: maps the folder of the trees.
#   bench/wine.sh [ROUNDS] [FOLDERS] [FILES]      (default 5 200 100)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
exe="$here/../build/windows/bench/smetko-bench.exe"
make_tree="$here/../build/linux/bench/smetko-make-tree"
rounds="${1:-5}" folders="${2:-200}" files="${3:-100}"
if [ ! -f "$exe" ] || [ ! -x "$make_tree" ]; then
    echo "build first: make build-linux build-windows" >&2
    exit 1
fi

# shellcheck source=scripts/sandbox.sh
. "$here/../scripts/sandbox.sh"
sandbox="$(mktemp -d "$here/../build/windows/bench-sandbox.XXXXXX")"
finish() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$sandbox"
}
trap finish EXIT
sandbox_enter "$sandbox"
mkdir -p "$sandbox/trees"
sandbox_wine "$sandbox"
ln -sfn "$sandbox/trees" "$WINEPREFIX/dosdevices/b:"
mkdir -p "$WINEPREFIX/drive_c/bench"
cp "$exe" "$WINEPREFIX/drive_c/bench/"
export SMETKO_BENCH_SANDBOX="B:\\"
bench() { wine 'C:\bench\smetko-bench.exe' "$@" </dev/null 2>/dev/null | tr -d '\r'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "tree: $folders folders x $files empty files = $((folders * files)) files"
starts=() ratios=() engine=() system=()
for round in $(seq "$rounds"); do
    starts+=("$(bench cmd)")
done
start="$(printf '%s\n' "${starts[@]}" | median)"
for round in $(seq "$rounds"); do
    rm -rf "$sandbox/trees/smetko" "$sandbox/trees/rd"
    "$make_tree" "$sandbox/trees/smetko" "$folders" "$files" 0
    "$make_tree" "$sandbox/trees/rd" "$folders" "$files" 0
    sync
    if [ $((round % 2)) -eq 1 ]; then
        rd_s="$(bench rd 'B:\rd')"
        read -r sm_s removed < <(bench empty 'B:\smetko')
    else
        read -r sm_s removed < <(bench empty 'B:\smetko')
        rd_s="$(bench rd 'B:\rd')"
    fi
    [ -z "$(find "$sandbox/trees/smetko" -mindepth 1 | head -n 1)" ] || { echo "smetko-bench.exe left items" >&2; exit 1; }
    [ ! -e "$sandbox/trees/rd" ] || { echo "rd left items" >&2; exit 1; }
    net="$(awk -v a="$rd_s" -v b="$start" 'BEGIN { printf "%.4f", a - b }')"
    engine+=("$sm_s") system+=("$net")
    ratios+=("$(awk -v a="$sm_s" -v b="$net" 'BEGIN { printf "%.3f", a / b }')")
    echo "  round $round: engine ${sm_s} s ($removed items), rd ${rd_s} s less ${start} s for cmd"
done
printf 'median: engine %s s, rd /s /q %s s, ratio %s\n' "$(printf '%s\n' "${engine[@]}" | median)" \
    "$(printf '%s\n' "${system[@]}" | median)" "$(printf '%s\n' "${ratios[@]}" | median)"

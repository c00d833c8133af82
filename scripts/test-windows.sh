#!/bin/bash
# Runs the Windows program's tests under Wine, inside a fresh sandbox in the build tree:
# its own HOME, XDG folders, TMPDIR and Wine prefix (the same ones cmake/testing.cmake gives
# every test command). The prefix's z: drive, which maps "/", is removed; p: maps the build
# tree, so a fault in a Windows test can reach nothing else of the Linux file system.
set -euo pipefail

build="$(cd "${1:-build/windows}" && pwd)"
sandbox="$build/sandbox"

if [ -z "${SMETKO_INSIDE_XVFB:-}" ]; then
    export SMETKO_INSIDE_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "${@:2}"
fi

if [ -d "$sandbox" ]; then
    chmod -R u+rwX "$sandbox" 2>/dev/null || true
    rm -rf "$sandbox"
fi
# shellcheck source=scripts/sandbox.sh
. "$(dirname "$0")/sandbox.sh"
sandbox_enter "$sandbox"
export SMETKO_SANDBOX="$sandbox"

stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
sandbox_wine "$sandbox"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1

# The web link's handler: winebrowser runs this script, which notes the address it was given.
cat >"$sandbox/browser.sh" <<'SCRIPT'
#!/bin/sh
printf '%s\n' "$1" >>"$(dirname "$0")/browser.log"
SCRIPT
chmod +x "$sandbox/browser.sh"
wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$sandbox/browser.sh" /f </dev/null >/dev/null 2>&1
export SMETKO_BROWSER_LOG='P:\sandbox\browser.log'

# Wine makes no links itself: links to a folder, to a file and to a file outside every drive
# for the Windows link test, made from here.
fixture="$WINEPREFIX/drive_c/smetko-link-fixture"
mkdir -p "$fixture/target" "$fixture/outside/dir"
echo "keep" >"$fixture/outside/dir/keep.txt"
echo "plain" >"$fixture/target/plain.txt"
ln -s ../outside/dir "$fixture/target/link-out"
ln -s ../outside/dir/keep.txt "$fixture/target/file-link"
echo "outside every drive" >"$sandbox/beyond.txt"
# A folder of the prefix that leads out of it, as a temporary folder might: to /var/tmp (only
# checked, by the test of Unix folders through a drive).
ln -sfn /var/tmp "$fixture/out-of-prefix"
ln -s "$sandbox/beyond.txt" "$fixture/target/beyond-link"
# A folder outside the tree a Windows test empties, and a link to it beside that tree's folder
# "sub". While the test's file "race-on" stands, a swapper here exchanges the two again and again
# (Wine cannot swap a link itself); without it, it puts them back and says so in "race-paused".
mkdir -p "$fixture/race-outside/inner" "$fixture/race-target/sub"
for n in 1 2 3 4 5; do echo "keep" >"$fixture/race-outside/keep-$n.txt"; done
echo "keep" >"$fixture/race-outside/inner/keep.txt"
ln -s ../race-outside "$fixture/race-target/swap"
cat >"$sandbox/swap.c" <<'C'
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
int main(int argc, char** argv) {
    if (argc != 4) return 2;
    for (;;) {
        struct stat sub;
        if (access(argv[3], F_OK) == 0) {
            renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE);
            usleep(1000);  /* the pace of a shell loop of renames */
            continue;
        }
        if (lstat(argv[1], &sub) == 0 && S_ISLNK(sub.st_mode))
            renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE);
        close(open("race-paused", O_CREAT | O_WRONLY, 0644));
        usleep(5000);
    }
}
C
gcc -O2 -o "$sandbox/swap" "$sandbox/swap.c"
(cd "$fixture" && exec "$sandbox/swap" race-target/sub race-target/swap race-on) </dev/null >/dev/null 2>&1 &
swapper=$!
stop_swapper() { kill "$swapper" 2>/dev/null || true; }
trap 'stop_swapper; stop_wine' EXIT
ln -sfn "$build" "$WINEPREFIX/dosdevices/p:"

cd "$build"
ctest --output-on-failure -j1 -E 'ThroughADrive' "${@:2}"

# The checks of Unix folders that a drive maps, alone and last in a whole run, with y: mapping
# "/" for them only (they check, and empty nothing); no other test ever sees that drive.
[ $# -gt 1 ] && exit 0
ln -sfn / "$WINEPREFIX/dosdevices/y:"
status=0
ctest --output-on-failure -j1 -R 'ThroughADrive' || status=$?
rm -f "$WINEPREFIX/dosdevices/y:"
exit "$status"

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
ln -s "$sandbox/beyond.txt" "$fixture/target/beyond-link"
ln -sfn "$build" "$WINEPREFIX/dosdevices/p:"

cd "$build"
ctest --output-on-failure -j1 "${@:2}"

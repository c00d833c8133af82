#!/bin/bash
# Tests of the three packages in build/packages (make package), with the real tools:
# the .deb's layout, lintian, the validators and a run of the unpacked program in a sandbox; the
# zip's content; the setup program under Wine in the test prefix (tests/packaging).
#   scripts/test-packages.sh VERSION
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/sandbox.sh
. scripts/sandbox.sh
version="${1:?usage: scripts/test-packages.sh VERSION}"  # the project's, as make gives it
packages="$PWD/build/packages"
deb="$packages/smetko_${version}-1_amd64.deb"
zip="$packages/Smetko-${version}-win64.zip"
setup="$packages/Smetko-${version}-setup.exe"
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

echo "== $deb"
id="$(sed -n 's/^set(SMETKO_WEB_ADDRESS "[a-z]*:\/\/\([^/:"]*\).*/\1/p' CMakeLists.txt |
      awk -F. '{ for (i = NF; i > 0; i--) printf "%s.", $i; print "Smetko" }')"
expected="./usr/bin/smetko
./usr/share/applications/$id.desktop
./usr/share/doc/smetko/changelog.Debian.gz
./usr/share/doc/smetko/copyright
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/man/cs/man1/smetko.1.gz
./usr/share/man/man1/smetko.1.gz
./usr/share/metainfo/$id.metainfo.xml
./usr/share/smetko/help/index.html
./usr/share/smetko/help/kroky.html
./usr/share/smetko/help/okna.html
./usr/share/smetko/help/spravce.html
./usr/share/smetko/autostart/Smetko.desktop
./usr/share/smetko/help/smetko.css"
for size in 16 22 24 32 48 64 128 256; do
    expected="$expected
./usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
done
files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"
[ "$files" = "$(echo "$expected" | sort)" ] || { fail "the package's files differ"; diff <(echo "$files") <(echo "$expected" | sort) || true; }
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in xdg-utils qt6-qpa-plugins; do
    grep -q "$needed" <<<"$depends" || fail "no dependency on $needed: $depends"
done
recommends="$(dpkg-deb -f "$deb" Recommends)"
for wanted in qt6-translations-l10n qt6-gtk-platformtheme; do
    grep -q "$wanted" <<<"$recommends" || fail "$wanted not recommended: $recommends"
done
lintian_output="$(lintian --allow-root "$deb" 2>&1 || true)"
echo "$lintian_output"
! grep -q '^E:' <<<"$lintian_output" || fail "lintian reports errors"

work="$(mktemp -d "$PWD/build/linux/unpacked.XXXXXX")"
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
installed="$work/installed"  # the package's /, unpacked
dpkg-deb -x "$deb" "$installed"
desktop-file-validate "$installed/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
desktop-file-validate "$installed/usr/share/smetko/autostart/Smetko.desktop" || fail "desktop-file-validate (logon)"
grep -qx 'Exec=/usr/bin/smetko /u1' "$installed/usr/share/smetko/autostart/Smetko.desktop" || fail "the logon template runs no profile"
appstreamcli validate --no-net "$installed/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
[ -f "$installed/usr/bin/../share/smetko/help/index.html" ] || fail "no help beside the program"
grep -qx 'TryExec=smetko' "$installed/usr/share/applications/$id.desktop" || fail "no TryExec in the menu entry"

# The command line's answers, with no display at all: a window would fail to open.
if ! (sandbox_enter "$work/sandbox-cli" && unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM &&
        [ "$("$installed/usr/bin/smetko" --version)" = "Smetko $version" ] &&
        "$installed/usr/bin/smetko" --help | grep -q '^Použití: smetko \[/u1 | /u2\]$'); then
    fail "smetko --version or --help"
fi

# The unpacked program runs a profile and ends by itself, in a sandbox of its own.
if ! (sandbox_enter "$work/sandbox" &&
        QT_QPA_PLATFORM=offscreen timeout 30 "$installed/usr/bin/smetko" /u1); then
    fail "the unpacked program did not end by itself"
fi

echo "== $zip"
content="$(unzip -Z1 "$zip" | sort | tr '\n' ' ')"
expected_zip="Smetko.exe cti-me.txt help.chm policies/ policies/Smetko.admx policies/cs-CZ/ policies/cs-CZ/Smetko.adml policies/en-US/ policies/en-US/Smetko.adml policies/for-administrators.txt "
[ "$content" = "$expected_zip" ] || fail "the zip holds: $content"

echo "== $setup"
mkdir -p build/windows/installer
cp "$setup" build/windows/installer/
# The MSI, over an older one made from the same build (version 1.0.0).
msi="$packages/Smetko-${version}-x64.msi"
echo "== $msi"
cp "$msi" build/windows/installer/
# A newer package removes every older one of the same upgrade code before it installs.
upgrade="$(msiinfo export "$msi" Upgrade | tail -n +4)"
grep -qP "^\{617CFCBB-FAFA-4BBA-AAB3-FF9D35287998\}\t\t$version\t\t1\t\tWIX_UPGRADE_DETECTED" <<<"$upgrade" ||
    fail "no upgrade of older versions: $upgrade"
msiinfo export "$msi" InstallExecuteSequence | grep -qP '^RemoveExistingProducts\t\t1401' ||
    fail "older versions are not removed"
packaging/windows/make-msi.sh build/windows build/windows/installer/older 1.0.0
SMETKO_SETUP="P:\\installer\\$(basename "$setup")" \
SMETKO_MSI="P:\\installer\\$(basename "$msi")" \
SMETKO_MSI_OLDER="P:\\installer\\older\\Smetko-1.0.0-x64.msi" \
    scripts/test-windows.sh build/windows -R '^Installer\.' --output-on-failure ||
    fail "the setup programs' test"

exit "$failed"

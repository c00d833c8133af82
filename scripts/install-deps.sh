#!/bin/sh
# Installs the Debian packages that building and testing Smetko needs; does nothing when they
# are all present. Debian packages only; nothing else is downloaded.
set -eu

packages="cmake ninja-build make g++ pkg-config googletest libgtest-dev libgmock-dev
g++-mingw-w64-x86-64-posix wine wine64 fonts-wine xvfb xauth imagemagick librsvg2-bin
qt6-base-dev qt6-translations-l10n fp-utils xdg-utils time fonts-dejavu-core desktop-file-utils
clang-14 clang-tidy-14 libclang-rt-14-dev
nsis lintian appstream dpkg-dev file zip unzip strace wixl msitools"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing:$missing"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null

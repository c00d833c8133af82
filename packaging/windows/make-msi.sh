#!/bin/bash
# The MSI for every user of a computer, from the Windows build: Smetko-VERSION-x64.msi.
#   packaging/windows/make-msi.sh BUILD_FOLDER OUTPUT_FOLDER VERSION
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)" output="$2" version="$3"
mkdir -p "$output"
output="$(cd "$output" && pwd)"

# What it installs: the program without its symbols, its help, the icon of the list of apps.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
x86_64-w64-mingw32-strip -o "$work/Smetko.exe" "$build/src/Smetko.exe"
cp "$build/src/help.chm" "$build/pictures/program.ico" "$work/"

# The MSI, per machine, with the administrative templates and their notes beside the program.
mkdir -p "$work/policies"
cp -r "$here/policies/." "$work/policies/"
msi="$output/Smetko-$version-x64.msi"
rm -f "$msi"
web="$(sed -n 's/^set(SMETKO_WEB_ADDRESS "\([^"]*\)".*/\1/p' "$here/../../CMakeLists.txt")"
(cd "$work" && wixl -a x64 -D Version="$version" -D Files=. -D WebAddress="$web" -o "$msi" \
    "$here/smetko.wxs")
# What the .wxs cannot say: the conditions of the logon-run features; the shortcuts in the folders
# of all users (a per-machine installation's own, set explicitly for installers that keep the
# user's); LOGONRUN kept from the last installation when not given; both properties passed to
# the installation's server side.
folders='[CommonAppDataFolder]Microsoft\Windows\Start Menu\Programs\'
msibuild "$msi" \
    -q "CREATE TABLE \`Condition\` (\`Feature_\` CHAR(38) NOT NULL, \`Level\` SHORT NOT NULL, \`Condition\` CHAR(255) PRIMARY KEY \`Feature_\`, \`Level\`)" \
    -q "INSERT INTO \`Condition\` (\`Feature_\`, \`Level\`, \`Condition\`) VALUES ('LogonRun1', 1, 'LOGONRUN = \"1\" OR REMOVE')" \
    -q "INSERT INTO \`Condition\` (\`Feature_\`, \`Level\`, \`Condition\`) VALUES ('LogonRun2', 1, 'LOGONRUN = \"2\" OR REMOVE')" \
    -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('AllUsersStartup', 51, 'StartupFolder', '${folders}Startup\\')" \
    -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('AllUsersMenu', 51, 'ProgramMenuFolder', '${folders}')" \
    -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('KeepLogonRun', 51, 'LOGONRUN', '[LOGONRUN_SAVED]')" \
    -q "UPDATE \`Property\` SET \`Value\` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;LOGONRUN;LOGONRUN_SAVED' WHERE \`Property\` = 'SecureCustomProperties'"
for sequence in InstallExecuteSequence InstallUISequence; do
    msibuild "$msi" \
        -q "INSERT INTO \`$sequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('KeepLogonRun', 'NOT LOGONRUN AND LOGONRUN_SAVED', 760)" \
        -q "INSERT INTO \`$sequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('AllUsersStartup', 'ALLUSERS', 950)" \
        -q "INSERT INTO \`$sequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('AllUsersMenu', 'ALLUSERS', 951)"
done

# shellcheck shell=bash
# Sourced by the scripts that run Smetko, its tests or its benchmarks: every location the program
# resolves lies inside one sandbox folder.

# sandbox_enter FOLDER: makes FOLDER's home, XDG, runtime and temporary folders, and points HOME,
# XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR and TMPDIR into
# them.
sandbox_enter() {
    local root="$1"
    mkdir -p "$root"/{home/.config,home/.local/share,home/.local/state,home/.cache,run,tmp}
    chmod 700 "$root/run"
    export HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config"
    export XDG_DATA_HOME="$root/home/.local/share" XDG_CACHE_HOME="$root/home/.cache"
    export XDG_STATE_HOME="$root/home/.local/state"
    export XDG_RUNTIME_DIR="$root/run" TMPDIR="$root/tmp" XDG_CONFIG_DIRS="$root/etc/xdg"
}

# sandbox_wine FOLDER: a fresh 64-bit Wine prefix in FOLDER/wineprefix that never prompts, its
# server started (stop it with `wineserver -k`), without the z: drive that maps "/".
sandbox_wine() {
    export WINEPREFIX="$1/wineprefix" WINEARCH=win64 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    mkdir -p "$WINEPREFIX"
    # Server and prefix first, detached from the caller's pipes (else whatever reads them waits).
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot -i </dev/null >"$1/wineboot.log" 2>&1
    rm -f "$WINEPREFIX/dosdevices/z:"
}

#!/usr/bin/env bash
# The Wine test harness: a 32-bit prefix of its own inside the build tree, its own Xvfb display,
# a running wineserver and a keep-alive process, so that each test exe starts in a fraction of a
# second. `start` brings everything up, `stop` takes down everything that `start` started.
#
# usage: harness.sh start|stop|env HARNESS_DIR [KEEPALIVE_EXE]
set -euo pipefail

command=$1
dir=$(realpath -m "$2")  # Wine takes only an absolute prefix path
keepalive=${3:-}

template="$dir/template"
prefix="$dir/prefix"

wine_env() {
    export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
    # A fixed locale, so that the system's ANSI code page is Windows-1252 on every machine.
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    export WINEDLLOVERRIDES="mscoree,mshtml="
    if [ -f "$dir/display" ]; then export DISPLAY; DISPLAY=$(cat "$dir/display"); fi
}

start_xvfb() {
    if [ -n "${TK_TEST_DISPLAY:-}" ]; then
        echo "$TK_TEST_DISPLAY" >"$dir/display"
        return
    fi
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/xvfb.pid"
    echo ":$n" >"$dir/display"
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && return
        sleep 0.05
    done
    echo "harness: Xvfb :$n did not come up" >&2
    exit 1
}

# Booted once, then copied for every run: a copy takes about a second, a boot about ten.
# Bump when the template's settings change, so that existing build trees boot a new one.
template_version=4

make_template() {
    [ "$(cat "$template/.booted" 2>/dev/null)" = "$template_version" ] && return
    rm -rf "$template"
    mkdir -p "$template"
    (
        export WINEPREFIX="$template" WINEARCH=win32 WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8
        export WINEDLLOVERRIDES="mscoree,mshtml="
        wineboot -i >/dev/null 2>&1
        # Visible windows without a window manager close in 0.1 s instead of 2 s.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        # A fresh prefix knows no .exe class, so every exe would get the document icon.
        wine reg add 'HKCR\.exe' /ve /d exefile /f >/dev/null 2>&1
        # A test program that crashes ends at once (the fault shows on its output) instead of
        # waiting in the debugger until the test's time-out: the "debugger" is a command that ends.
        wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d 'cmd.exe /c exit' /f >/dev/null 2>&1
        wineserver -w
    )
    # Debian's Wine does not register its own TrueType fonts (Tahoma, Marlett for the caption
    # buttons); a prefix finds them in its Fonts folder.
    cp -n /usr/share/wine/fonts/*.ttf "$template/drive_c/windows/Fonts/" 2>/dev/null || true
    echo "$template_version" >"$template/.booted"
}

case "$command" in
start)
    mkdir -p "$dir"
    "$0" stop "$dir" || true
    start_xvfb
    make_template
    rm -rf "$prefix"
    cp -a "$template" "$prefix"
    wine_env
    # Everything started here writes to /dev/null in a session of its own: ctest waits for
    # whoever holds its output pipe.
    setsid wineserver -p </dev/null >/dev/null 2>&1 &
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    if [ -n "$keepalive" ]; then
        # Wine starts its desktop process from whichever program reaches the desktop first, and
        # that process keeps the starter's error output: started from a test program, it holds
        # ctest's pipe until the wineserver ends. So no test starts before the keep-alive has
        # the desktop (it makes the ready file then; Z: is the host's root).
        rm -f "$dir/keepalive.ready"
        setsid wine "$keepalive" "Z:${dir//\//\\}\\keepalive.ready" </dev/null >/dev/null 2>&1 &
        for _ in $(seq 1200); do
            [ -e "$dir/keepalive.ready" ] && break
            sleep 0.05
        done
        if [ ! -e "$dir/keepalive.ready" ]; then
            echo "harness: the keep-alive program did not reach the desktop within a minute" >&2
            exit 1
        fi
    fi
    echo "harness: prefix $prefix, display $DISPLAY"
    ;;
stop)
    if [ -d "$prefix" ]; then
        WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -f "$dir/xvfb.pid" ]; then
        kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
        rm -f "$dir/xvfb.pid"
    fi
    rm -f "$dir/display" "$dir/keepalive.ready"
    ;;
env)
    wine_env
    env | grep -E '^(WINE|DISPLAY|LANG|LC_ALL)'
    ;;
*)
    echo "usage: $0 start|stop|env HARNESS_DIR [KEEPALIVE_EXE]" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Builds TovrinKits.exe and starts it under Wine, in a Wine prefix of its own that persists between
# runs (so the menu and the settings survive), inside Wine's virtual desktop so that the
# notification area shows. With no DISPLAY it runs in a private Xvfb, saves a screenshot and ends.
# Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)

bash scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target TovrinKits

program="$root/build/win32/TovrinKits/TovrinKits.exe"
export WINEPREFIX="${TK_RUN_PREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/tovrinkits/wineprefix}"
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Bump when the prefix's settings change, so that an existing prefix gets them too.
prefix_version=2
if [ "$(cat "$WINEPREFIX/.tovrinkits-ready" 2>/dev/null)" != "$prefix_version" ]; then
    echo "run: preparing the Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    # The virtual desktop with its taskbar, where the notification area shows.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops\Default' /v EnableShell /t REG_DWORD /d 1 /f >/dev/null 2>&1
    # A fresh prefix knows no .exe class, so every program would get the document icon.
    wine reg add 'HKCR\.exe' /ve /d exefile /f >/dev/null 2>&1
    wineserver -w
    echo "$prefix_version" >"$WINEPREFIX/.tovrinkits-ready"
fi

# Wine's own TrueType fonts (Tahoma, and Marlett for the caption buttons) are not registered by
# Debian's build; a prefix finds them in its Fonts folder.
cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true

if [ -n "${DISPLAY:-}" ]; then
    exec wine "$program" "$@"
fi

# No screen: a private Xvfb, the program inside the virtual desktop, a screenshot, the end.
n=50
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n"
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done

wine "$program" "$@" >/dev/null 2>&1 &
for _ in $(seq 200); do
    xdotool search --name 'Wine desktop' >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 3  # let the desktop, the taskbar and the window finish drawing
shot="$root/build/screenshot.png"
import -window root "$shot"
echo "run: no DISPLAY, so the program ran in Xvfb; screenshot saved to $shot"
# Ask the program to close as a user would, then stop whatever is left of this prefix.
wine taskkill /im TovrinKits.exe >/dev/null 2>&1 || true
for _ in $(seq 50); do pgrep -f 'TovrinKits.exe' >/dev/null || break; sleep 0.1; done

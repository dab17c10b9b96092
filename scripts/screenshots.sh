#!/usr/bin/env bash
# Renders the editor and the launcher menu in both of its forms for a sample menu of nested entries
# (folders, files, programs, web sites, pictures), under Wine in a virtual desktop on its own Xvfb,
# to docs/editor-tree.png, docs/editor-window.png (the pointer on a toolbar button: its tooltip and
# its status-bar hint), docs/launcher-tray.png, docs/launcher-edit.png, docs/tray-menu.png (the
# tray form popped up by a right click on the tray icon, over the desktop's notification area),
# docs/item-dialog-folder.png, docs/item-dialog-file.png and docs/item-dialog-website.png (the item
# details dialog for each kind of entry) and docs/settings-dialog.png (Options > Settings).
#
# usage: scripts/screenshots.sh [BUILD_DIR]     (BUILD_DIR defaults to build/win32)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build/win32}
[ -f "$build/CMakeCache.txt" ] || cmake --preset win32 -B "$build" >/dev/null
cmake --build "$build" --target tk_showcase >/dev/null
build=$(cd "$build" && pwd)

harness="$build/screenshot-harness"
markers="$harness/markers"
trap 'tests/harness/harness.sh stop "$harness"' EXIT
tests/harness/harness.sh start "$harness" >/dev/null
eval "$(tests/harness/harness.sh env "$harness" | sed 's/^/export /')"
# A virtual desktop of its own, with the shell's taskbar and its notification area: Wine then draws
# the windows' frames and captions itself, and the program's tray icon sits in the taskbar (the
# harness's desktop was made before these settings, so it is a new desktop by name).
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d TrayShot /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v TrayShot /d 1024x768 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops\TrayShot' /v EnableShell /t REG_DWORD /d 1 /f >/dev/null 2>&1
windows_markers="Z:$(echo "$markers" | tr / '\\')"

wait_for() {  # a marker file of the showcase, with a deadline
    for _ in $(seq 600); do
        [ -e "$markers/$1" ] && return
        sleep 0.1
    done
    echo "screenshots: no '$1' from the showcase" >&2
    exit 1
}

shoot() {  # the virtual desktop's top left part, where the editor and its menus are
    import -window root -crop "$2" +repage "$root/docs/$1"
    echo "docs/$1"
}

start_showcase() {
    rm -rf "$markers"
    mkdir -p "$markers"
    wine "$build/tools/tk_showcase.exe" "$1" "$windows_markers" </dev/null >/dev/null 2>&1 &
    showcase=$!
}

finish_showcase() {
    touch "$markers/done"
    wait "$showcase" || true
}

mkdir -p docs

# The editor, then its editing form: a right click in the tree, and a submenu opened by keyboard.
start_showcase tree
wait_for ready
shoot editor-tree.png 400x500+0+0
xdotool mousemove 117 97  # the "Save Menu" button
sleep 1.2  # the hint shows at once, the tooltip after the system's delay
shoot editor-window.png 400x500+0+0
xdotool mousemove 120 250 click 3
wait_for menu
xdotool key --delay 120 Down Down Down Down Down Right
wait_for cascade
sleep 0.3  # let the submenu finish drawing
shoot launcher-edit.png 520x500+0+0
finish_showcase

# The tray form, popped up beside the editor, with a submenu open.
start_showcase tray
wait_for menu
xdotool mousemove 700 500 key --delay 120 Down Down Down Down Down Right
wait_for cascade
sleep 0.3
shoot launcher-tray.png 660x500+0+0
finish_showcase

# The editor closed to the tray; a right click on its icon, the taskbar's last one (1024 x 768).
start_showcase systray
wait_for ready
sleep 1  # the taskbar draws the icon
xdotool mousemove 1013 758 click 3
wait_for menu
# The pointer over "Programs" opens its submenu (the menu opens upwards from the icon).
xdotool mousemove 945 660 sleep 0.2 mousemove 950 665
wait_for cascade
sleep 0.4
shoot tray-menu.png 400x260+624+508
finish_showcase

# The item details dialog for each kind, where the editor opened it.
for kind in folder file website; do
    start_showcase "dialog-$kind"
    wait_for dialog
    sleep 0.5  # the preview and the list's pictures finish drawing
    shoot "item-dialog-$kind.png" "$(cat "$markers/dialog")"
    finish_showcase
done
# The settings dialog, opened from the editor's Options menu, with a margin around it.
start_showcase settings
wait_for dialog
sleep 0.5  # let the dialog finish drawing
IFS='x+' read -r width height left top <"$markers/dialog" || true  # one line without a line end
shoot settings-dialog.png "$((width + 16))x$((height + 16))+$((left - 8))+$((top - 8))"
finish_showcase

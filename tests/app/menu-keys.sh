#!/usr/bin/env bash
# The menus from the keyboard (menukeys_sample): the real window, menu bar
# and editor under the screenshot harness and a window manager (openbox),
# keys pressed on the X server with xdotool as a keyboard presses them. Alt
# and a menu's underlined letter must open that menu (under a US and a
# Japanese layout), its items must answer Down, Enter and Escape, Alt alone
# and F10 must open nothing and F10 must still reach the editor, Alt+Enter
# must still toggle full screen and Alt+F4 close the window; no key that
# works a menu may reach the editor. The photograph file-menu.png in the
# output folder shows the open ファイル menu. Skipped (77) without xdotool,
# setxkbmap or the harness's tools.
#
#   menu-keys.sh PROGRAM OUTPUT-FOLDER
set -euo pipefail
program=$1
out=$2

for tool in xdotool setxkbmap; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
rm -rf "$out"
exec bash "$(dirname "$0")/xvfb-harness.sh" --wm --out "$out" --shots file-menu,done --wait-exit -- "$program"

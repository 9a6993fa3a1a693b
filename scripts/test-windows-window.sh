#!/usr/bin/env bash
# The window kestrova.exe under Wine, driven with xdotool on the Xvfb display
# that test-windows.sh started (DISPLAY, WINEPREFIX and the KESTROVA_* folders
# come from there). kestrova-probe.exe reads the window's state from inside
# Windows. Screenshots go to the build folder: window.png, error-box.png.
set -uo pipefail
build=$KESTROVA_BUILD
work=$KESTROVA_WORK
report=$KESTROVA_DRIVE/Marlune.txt
expected=$KESTROVA_EXPECTED_GBK
probe=$build/tests/kestrova-probe.exe
source "$(dirname "$0")/wine-lib.sh"
reports() { [ -f "$report" ] && cmp -s "$report" <(for _ in $(seq 1 "$1"); do cat "$expected"; done); }
notepad_started() { pgrep -f -i '^notepad' >/dev/null; }
close_notepad() {
  pkill -f -i '^notepad' 2>/dev/null || true
  wait_for 10 '! notepad_started' || true
}
# Types any text into the focused field `field` through the clipboard:
# xdotool's own typing drops Chinese characters under Wine. xclip stays in the
# background to serve the clipboard, so it must not hold our output open.
paste_text() {
  local field=$1 text=$2
  for _ in 1 2 3; do
    printf '%s' "$text" | xclip -selection clipboard >/dev/null 2>&1
    wait_for 5 "[ \"\$(xclip -o -selection clipboard 2>/dev/null)\" = '$text' ]"
    # An edit control knows no Ctrl+A: select the text with Home, Shift+End.
    xdotool key Home shift+End ctrl+v
    if wait_for 5 "[ \"\$(wine '$probe' text $field | tr -d '\r')\" = '$text' ]"; then return 0; fi
  done
  return 1
}

rm -f "$report"
# The first start in a fresh prefix loads the fonts: start_window allows it two minutes.
start_window kestrova.exe Kestrova ""
check "the window appears" "[ -n '$window' ]"
if [ -z "$window" ]; then
  echo "     X windows named Kestrova: $(xdotool search --name Kestrova 2>&1 | tr '\n' ' ')"
  echo "     probe: $(wine "$probe" client-size 2>&1 | tr '\n' ' ') (status $?)"
  echo "     processes: $(pgrep -a -f -i 'kestrova|explorer' | tr '\n' ';')"
  import -window root "$build/window-missing.png" 2>/dev/null
  exit 1
fi
sleep 1
check "its client area is 686x193 at 96 dpi" "[ \"\$(wine '$probe' client-size | tr -d '\r')\" = 686x193 ]"
check "the focus is on Command4 at start" "[ \"\$(wine '$probe' focus | tr -d '\r')\" = Command4 ]"
focus_window
screenshot window.png
check "a screenshot of the window is kept" "[ -s '$build/window.png' ]"

xdotool key space
check "Space on the focused button appends the report, GBK with CR LF, byte for byte" "wait_for 30 'reports 1'"
check "and starts notepad" "wait_for 20 notepad_started"
check "notepad was given d:\\Marlune.txt" "pgrep -a -f -i '^notepad' | grep -q -i 'd:.Marlune.txt'"
close_notepad
focus_window
xdotool key Return
check "Enter on the focused button appends a second report" "wait_for 30 'reports 2'"
check "and starts notepad again" "wait_for 20 notepad_started"
close_notepad

# A library with a Chinese name, pasted in.
cp "$work/挂轮库.txt" "$work/齿轮库.txt"
focus_window
xdotool key Tab
check "a Chinese name pasted into Text1 stands there" "paste_text Text1 齿轮库.txt"
xdotool key shift+Tab
xdotool key Return
check "a library with a Chinese name is found" "wait_for 30 'reports 3'"
close_notepad

# A missing library: the error box, dismissed with Enter; the window stays.
focus_window
xdotool key Tab
paste_text Text1 "缺少.txt"
xdotool key shift+Tab
xdotool key Return
check "a missing library shows the error box" "wait_for 20 \"wine '$probe' message-box >/dev/null 2>&1\""
box_text=$(wine "$probe" message-box 2>/dev/null | tr -d '\r')
echo "     the box says: $box_text"
check "naming the file that is missing" "grep -q '找不到“缺少.txt”' <<<'$box_text'"
screenshot error-box.png
xdotool key Return
check "Enter dismisses the box" "wait_for 10 \"! wine '$probe' message-box >/dev/null 2>&1\""
check "the window is still there" "xdotool search --onlyvisible --name '^Kestrova$' >/dev/null"
check "the focus is in Text1, the field at fault" "wait_for 5 \"[ \\\"\\\$(wine '$probe' focus | tr -d '\r')\\\" = Text1 ]\""
check "the report is unchanged" "reports 3"
paste_text Text1 "挂轮库.txt"
xdotool key shift+Tab
xdotool key Return
check "a second press succeeds" "wait_for 30 'reports 4'"
close_notepad

pkill -f "kestrova.exe" 2>/dev/null || true
pkill -x xclip 2>/dev/null || true
[ $failures -eq 0 ]

#!/usr/bin/env bash
# The window kestrova-setup.exe (机床调整) under Wine, driven with xdotool on
# the Xvfb display that test-windows.sh started, as an operator would: a
# press writes the set-up sheet and starts the browser (a fake xdg-open,
# which Wine's winebrowser calls), and a failure shows the box and keeps the
# window. kestrova-probe.exe --setup reads the window's state from inside.
set -uo pipefail
build=$KESTROVA_BUILD
work=$KESTROVA_WORK
drive=$KESTROVA_DRIVE
scratch=$KESTROVA_SCRATCH
probe=$build/tests/kestrova-probe.exe
source "$(dirname "$0")/wine-lib.sh"
sheets() { find "$drive" -maxdepth 1 -name '调整卡-57齿-*.html' | wc -l; }

browser_log=$scratch/browser.log
fake_browser "$browser_log"
# The example machine without its feed chain: a prime the box cannot index
# then fails with the gear to buy, instead of being indexed differentially.
sed '/^feed_/d' "$(dirname "$0")/../examples/机床.toml" >"$work/机床.toml"

start_window kestrova-setup.exe 机床调整 --setup
check "the window 机床调整 appears" "[ -n '$window' ]"
[ -n "$window" ] || exit 1
sleep 1
check "the focus is on the button at start" "[ \"\$(wine '$probe' --setup focus | tr -d '\r')\" = Command1 ]"
check "the hands offer 右 at start" "[ \"\$(wine '$probe' --setup text Combo1 | tr -d '\r')\" = 右 ]"
focus_window
screenshot setup-window.png

# z typed into its field (after 验算, 机床文件 and its 浏览…), then back to the button and Enter.
xdotool key Tab Tab Tab Tab
check "Tab goes to the tooth count's field" "[ \"\$(wine '$probe' --setup focus | tr -d '\r')\" = Text2 ]"
xdotool type --delay 100 57
check "57 stands in the field" "wait_for 5 \"[ \\\"\\\$(wine '$probe' --setup text Text2 | tr -d '\r')\\\" = 57 ]\""
for _ in $(seq 20); do xdotool key Tab; done
check "Tab reaches the button last" "[ \"\$(wine '$probe' --setup focus | tr -d '\r')\" = Command1 ]"
xdotool key Return
check "Enter writes the sheet beside d:\\Marlune.txt" "wait_for 30 '[ \$(sheets) -eq 1 ]'"
# winebrowser hands over a file:// address, percent-encoded.
check "and the browser is started on it" \
  "wait_for 30 'grep -q -E \"调整卡-57齿-.*html|%E8%B0%83%E6%95%B4%E5%8D%A1-57%E9%BD%BF-.*html\" \"$browser_log\"'"
echo "     the browser was given: $(head -1 "$browser_log")"
sheet=$(find "$drive" -maxdepth 1 -name '调整卡-57齿-*.html' | head -1)
check "the sheet holds both trains" "grep -q '20/25 × 30/57' '$sheet' && grep -q '20/95 × 34/100' '$sheet'"

# A workpiece the box cannot index: the box names the gear to buy; the window stays.
wine "$probe" --setup set-text Text2 113
focus_window
xdotool key Return
check "z = 113 shows the error box" "wait_for 20 \"wine '$probe' --setup message-box >/dev/null 2>&1\""
box_text=$(wine "$probe" --setup message-box 2>/dev/null | tr -d '\r')
echo "     the box says: $box_text"
check "with the gear to buy in full" "grep -q '添一个 113 齿的挂轮即可' <<<'$box_text'"
screenshot setup-error-box.png
xdotool key Return
check "Enter dismisses the box" "wait_for 10 \"! wine '$probe' --setup message-box >/dev/null 2>&1\""
check "the window is still there" "xdotool search --onlyvisible --name '^机床调整$' >/dev/null"
check "the focus is in the tooth count's field" \
  "wait_for 5 \"[ \\\"\\\$(wine '$probe' --setup focus | tr -d '\r')\\\" = Text2 ]\""
check "no second sheet was written" "[ \$(sheets) -eq 1 ]"

# A grade the standard has not got: the box names it, the focus goes to 精度等级.
wine "$probe" --setup set-text Text2 57
wine "$probe" --setup set-text Text11 13
wine "$probe" --setup click Command1
check "grade 13 shows the error box" "wait_for 20 \"wine '$probe' --setup message-box >/dev/null 2>&1\""
box_text=$(wine "$probe" --setup message-box 2>/dev/null | tr -d '\r')
check "naming the grade's range" "grep -q '精度等级“13”须为 0 到 12 的整数' <<<'$box_text'"
xdotool key Return
check "the focus is in 精度等级" \
  "wait_for 5 \"[ \\\"\\\$(wine '$probe' --setup focus | tr -d '\r')\\\" = Text11 ]\""

# 验算: the shop example's rank 1 typed back writes the check's sheet.
checks() { find "$drive" -maxdepth 1 -name '验算-57齿-*.html' | wc -l; }
wine "$probe" --setup set-text Text11 7
wine "$probe" --setup set-text Text13 '20/25*30/57'
wine "$probe" --setup set-text Text14 36/36
wine "$probe" --setup set-text Text16 '20/95*34/100'
wine "$probe" --setup click Command3
check "验算 writes the check's sheet" "wait_for 30 '[ \$(checks) -eq 1 ]'"
check_sheet=$(find "$drive" -maxdepth 1 -name '验算-57齿-*.html' | head -1)
check "which says the set-up is right" "grep -q '对，挂得上，挂轮都在库里' '$check_sheet'"
screenshot setup-check-window.png

pkill -f "kestrova-setup.exe" 2>/dev/null || true
[ $failures -eq 0 ]

#!/usr/bin/env bash
# The window kestrova-jobs.exe (调整总表) under Wine, driven with xdotool on
# the Xvfb display that test-windows.sh started: a press writes the overview
# of the example job list and starts the browser (a fake xdg-open, which
# Wine's winebrowser calls); a list that cannot be read shows the box, keeps
# the window and takes the focus to 工件清单. kestrova-probe.exe --jobs reads
# the window's state from inside.
set -uo pipefail
build=$KESTROVA_BUILD
work=$KESTROVA_WORK
drive=$KESTROVA_DRIVE
scratch=$KESTROVA_SCRATCH
probe=$build/tests/kestrova-probe.exe
root="$(dirname "$0")/.."
source "$(dirname "$0")/wine-lib.sh"
overviews() { find "$drive" -maxdepth 1 -name '调整总表-*.html' | wc -l; }
probe() { wine "$probe" --jobs "$@" 2>/dev/null | tr -d '\r'; }

browser_log=$scratch/jobs-browser.log
fake_browser "$browser_log"
cp "$root/examples/机床.toml" "$root/examples/挂轮库.txt" "$root/examples/工件清单.csv" "$work/"

start_window kestrova-jobs.exe 调整总表 --jobs
check "the window 调整总表 appears" "[ -n '$window' ]"
[ -n "$window" ] || exit 1
sleep 1
check "the focus is on the button at start" "[ \"\$(probe focus)\" = Command1 ]"
check "工件清单 starts with the example's name" "[ \"\$(probe text Text2)\" = 工件清单.csv ]"
focus_window
screenshot jobs-window.png
for _ in 1 2 3 4 5; do xdotool key Tab; done
check "Tab goes round: 机床文件, 浏览…, 工件清单, 浏览…, the button" "[ \"\$(probe focus)\" = Command1 ]"

xdotool key Return
check "Enter writes the overview beside d:\\Marlune.txt" "wait_for 60 '[ \$(overviews) -eq 1 ]'"
check "and the browser is started on it" \
  "wait_for 30 'grep -q -E \"调整总表-.*html|%E8%B0%83%E6%95%B4%E6%80%BB%E8%A1%A8-.*html\" \"$browser_log\"'"
overview=$(find "$drive" -maxdepth 1 -name '调整总表-*.html' | head -1)
check "the overview holds the twelve jobs, 113 by differential indexing" \
  "grep -q 'JX-112 大齿圈' '$overview' && grep -q 'JX-103 输出轴齿轮' '$overview' && grep -q '差动分齿' '$overview'"

# A list that is not there: the box, then the focus in 工件清单.
wine "$probe" --jobs set-text Text2 没有.csv
focus_window
xdotool key Return
check "a missing list shows the error box" "wait_for 20 \"wine '$probe' --jobs message-box >/dev/null 2>&1\""
box_text=$(probe message-box)
echo "     the box says: $box_text"
check "naming the list" "grep -q '没有.csv' <<<'$box_text'"
screenshot jobs-error-box.png
xdotool key Return
check "Enter dismisses the box" "wait_for 10 \"! wine '$probe' --jobs message-box >/dev/null 2>&1\""
check "the window is still there" "xdotool search --onlyvisible --name '^调整总表$' >/dev/null"
check "the focus is in 工件清单" "wait_for 5 \"[ \\\"\\\$(probe focus)\\\" = Text2 ]\""
check "no second overview was written" "[ \$(overviews) -eq 1 ]"

# A long list, off the window's thread: 1,000 different jobs, most by
# differential indexing. The progress moves (the probe's PBM_GETPOS is
# answered by the window's own thread, so it is not blocked); keys typed
# meanwhile change nothing and start no second run; 取消 stops the run and
# leaves no file.
{
  echo "名称,齿数,模数,螺旋角,齿宽"
  primes=(101 103 107 109 113 127 131 137 139 149 151 157 163 167 173 179 181 191 193 197)
  for ((i = 0; i < 1000; i++)); do echo "长-$i,${primes[$((i % 20))]},3,15,$((20 + i))"; done
} >"$work/长清单.csv"
running() { [ "$(probe enabled Command4)" = 1 ] && [ "$(probe enabled Command1)" = 0 ]; }
idle() { [ "$(probe enabled Command4)" = 0 ] && [ "$(probe enabled Command1)" = 1 ]; }
moving() {
  local at
  at=$(probe progress Progress1)
  [ "${at%/*}" -gt 0 ] 2>/dev/null && [ "${at%/*}" -lt "${at#*/}" ]
}
wine "$probe" --jobs set-text Text2 长清单.csv
focus_window
xdotool key Tab Tab  # from 工件清单, past its 浏览…, to the button
check "the focus is on the button again" "wait_for 5 \"[ \\\"\\\$(probe focus)\\\" = Command1 ]\""
xdotool key Return
check "the long run starts: 取消 takes input, the fields and the button none" \
  "wait_for 20 running && [ \"\$(probe enabled Text2)\" = 0 ]"
first=$(probe progress Progress1)
check "the window answers during the run, its progress moving ($first)" "wait_for 30 moving"
screenshot jobs-running.png
xdotool type --delay 50 123
xdotool key Return
second=$(probe progress Progress1)
echo "     progress: $first, then $second"
wine "$probe" --jobs click Command4
check "取消 ends the run" "wait_for 60 idle"
check "取消 leaves no file" "[ \$(overviews) -eq 1 ]"
check "the keys typed during the run changed nothing" "[ \"\$(probe text Text2)\" = 长清单.csv ]"
check "no box over a cancelled run" "! wine '$probe' --jobs message-box >/dev/null 2>&1"
check "the focus is back on the button" "wait_for 5 \"[ \\\"\\\$(probe focus)\\\" = Command1 ]\""

pkill -f "kestrova-jobs.exe" 2>/dev/null || true
[ $failures -eq 0 ]

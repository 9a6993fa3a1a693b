#!/usr/bin/env bash
# Checks the Windows installer under Wine, as a shop's IT would use it:
#  - setup.exe /S installs the files into Program Files\Kestrova, the
#    Start-menu shortcuts for all users and the uninstall entry (64-bit view);
#  - the installed kestrova-cli.exe, started in the install folder, writes the
#    reference report to d:\Marlune.txt;
#  - a second install of the same version leaves the same files;
#  - the Start-menu shortcuts start the programs with --user-folder; so
#    started, kestrova.exe works in Documents\Kestrova with copies of the
#    examples, and a press writes the report from the user's own edited box,
#    which stays as the user left it;
#  - the uninstaller with /S leaves no program file, shortcut or entry
#    behind, and keeps a file the user saved in the folder, and the user's
#    Documents\Kestrova.
# Usage: check-installer.sh SETUP.EXE
set -euo pipefail
setup=$(realpath "$1")
scratch=$(mktemp -d)
xvfb=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
source "$(dirname "$0")/wine-lib.sh"
# Wine links a prefix's Documents to the home's, when it has one: a home of
# our own keeps every file this writes in the scratch folder.
export HOME=$scratch/home
mkdir -p "$HOME"
# A private display for the window, there before Wine's desktop process starts.
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$scratch/display")
new_wine_prefix "$scratch"

folder="$WINEPREFIX/drive_c/Program Files/Kestrova"
files=(kestrova.exe kestrova-setup.exe kestrova-jobs.exe kestrova-cli.exe 挂轮库.txt 机床.toml 工件清单.csv 使用说明.txt
       LICENSE libcsv.dll libcsv-LICENSE.txt uninstall.exe)
key='Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrova'

fail() { echo "FAIL $*"; exit 1; }
shortcuts() { find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name '*.lnk' -path '*Kestrova*' | sort; }
# reg.exe writes in the console's code page, 936 here.
entry() { wine reg query "HKLM\\$key" /reg:64 2>/dev/null | iconv -f GBK -t UTF-8 -c | tr -d '\r' || true; }

echo "== silent install"
wine "$setup" /S
wineserver -w
for file in "${files[@]}"; do
  [ -f "$folder/$file" ] || fail "not installed: $file"
done
echo "ok   files: ${files[*]}"
shortcuts | sed 's|.*/Start Menu/|  Start Menu/|'
shortcuts | grep -q '挂轮计算.lnk' || fail "no Start-menu shortcut 挂轮计算.lnk"
shortcuts | grep -q '机床调整.lnk' || fail "no Start-menu shortcut 机床调整.lnk"
shortcuts | grep -q '调整总表.lnk' || fail "no Start-menu shortcut 调整总表.lnk"
entry | sed 's/^/  /'
for value in DisplayName DisplayVersion Publisher DisplayIcon UninstallString QuietUninstallString; do
  entry | grep -q "^ *$value " || fail "the uninstall entry lacks $value"
done
entry | grep -q 'QuietUninstallString.*uninstall.exe" /S' || fail "QuietUninstallString is not silent"
entry | grep -q 'DisplayName *REG_SZ *Kestrova 挂轮计算$' || fail "DisplayName is not Kestrova 挂轮计算"
echo "ok   shortcuts for all users and the uninstall entry"

echo "== the installed kestrova-cli.exe in its folder"
(cd "$folder" && wine ./kestrova-cli.exe >"$scratch/out.txt")
grep -q '第一名a2/b2\*c2/d2=20/95\*34/100' "$scratch/out.txt" || fail "not the reference report: $(cat "$scratch/out.txt")"
iconv -f GBK -t UTF-8 "$scratch/drive-d/Marlune.txt" | grep -q '第一名a2/b2\*c2/d2=20/95\*34/100' ||
  fail "d:\\Marlune.txt lacks the reference report"
echo "ok   wrote the reference report to d:\\Marlune.txt"

echo "== the shortcuts start the programs in the user's Documents\\Kestrova"
for link in 挂轮计算 机床调整 调整总表; do
  lnk=$(shortcuts | grep "$link.lnk")
  python3 -c 'import sys; sys.exit(0 if "--user-folder".encode("utf-16-le") in open(sys.argv[1], "rb").read() else 1)' \
    "$lnk" || fail "the shortcut $link.lnk does not start its program with --user-folder"
done
echo "ok   the three shortcuts give --user-folder"
documents=$(find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 \( -name Documents -o -name 'My Documents' \) | head -1)
[ -n "$documents" ] || fail "no Documents folder in the Wine prefix"
# The user has already edited the box in Documents\Kestrova: four gears of their own.
mkdir -p "$documents/Kestrova"
printf '我的挂轮库\r\n4\r\n齿数\r\n30\r\n40\r\n50\r\n60\r\n' | iconv -f UTF-8 -t GBK >"$documents/Kestrova/挂轮库.txt"
sha256sum "$documents/Kestrova/挂轮库.txt" >"$scratch/box.sha"
rm -f "$scratch/drive-d/Marlune.txt"
# As the shortcut does: the program, --user-folder, started in the install folder.
(cd "$folder" && wine "$folder/kestrova.exe" --user-folder >/dev/null 2>&1) &
window=""
for _ in $(seq 1 240); do
  window=$(xdotool search --onlyvisible --name '^Kestrova$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || fail "kestrova.exe --user-folder shows no window"
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.3
xdotool key Return
for _ in $(seq 1 150); do [ -s "$scratch/drive-d/Marlune.txt" ] && break; sleep 0.2; done
xdotool windowclose "$window" 2>/dev/null || true
wineserver -k 2>/dev/null || true  # the window and the Notepad it started
[ -s "$scratch/drive-d/Marlune.txt" ] || fail "the press wrote no report to d:\\Marlune.txt"
iconv -f GBK -t UTF-8 "$scratch/drive-d/Marlune.txt" | grep -q '第一名a2/b2\*c2/d2=30/50\*40/60' ||
  fail "the report is not from the user's own box: $(iconv -f GBK -t UTF-8 "$scratch/drive-d/Marlune.txt")"
[ -f "$documents/Kestrova/机床.toml" ] || fail "Documents\\Kestrova lacks the example 机床.toml"
[ -f "$documents/Kestrova/工件清单.csv" ] || fail "Documents\\Kestrova lacks the example 工件清单.csv"
sha256sum -c --quiet "$scratch/box.sha" || fail "the user's edited 挂轮库.txt was changed"
ls "$documents/Kestrova" | sed 's/^/  Documents\\Kestrova\\/'
echo "ok   kestrova.exe --user-folder works in Documents\\Kestrova; the user's own box gave the report and stayed untouched"

echo "== a second install of the same version"
(cd "$folder" && sha256sum "${files[@]}") >"$scratch/first.sha"
wine "$setup" /S
wineserver -w
(cd "$folder" && sha256sum "${files[@]}") >"$scratch/second.sha"
cmp -s "$scratch/first.sha" "$scratch/second.sha" || fail "the second install changed the files"
[ "$(ls "$folder" | wc -l)" -eq "${#files[@]}" ] || fail "the second install left other files: $(ls "$folder")"
echo "ok   the same files"

echo "== silent uninstall"
printf '自己的挂轮库\r\n4\r\n齿数\r\n30\r\n40\r\n50\r\n60\r\n' >"$folder/我的挂轮库.txt"
wine "$folder/uninstall.exe" /S
wineserver -w
# The uninstaller runs a copy of itself from the temporary folder; wait for it.
for _ in $(seq 1 50); do
  [ -f "$folder/kestrova.exe" ] || break
  sleep 0.2
done
for file in "${files[@]}"; do
  [ ! -e "$folder/$file" ] || fail "left behind: $file"
done
[ -f "$folder/我的挂轮库.txt" ] || fail "the user's own file was removed"
[ -z "$(shortcuts)" ] || fail "shortcuts left behind: $(shortcuts)"
sha256sum -c --quiet "$scratch/box.sha" || fail "the uninstaller touched the user's Documents\\Kestrova"
entry | grep -q DisplayName && fail "the uninstall entry is still there: $(entry)"
echo "ok   no program file, shortcut or entry left; the user's 我的挂轮库.txt and Documents\\Kestrova kept"

#!/usr/bin/env bash
# Checks the Windows installer under Wine, as a shop's user and its IT would
# use it:
#  - the installer asks for the highest rights the user has, never for an
#    administrator's;
#  - setup.exe /S installs for the current user: the files into
#    %LOCALAPPDATA%\Programs\Kestrova, the shortcuts (网页版 among them) into
#    the user's Start menu and the uninstall entry under HKCU, nothing into
#    Program Files or HKLM;
#  - the installed kestrova-cli.exe, started in the install folder, writes the
#    reference report to d:\Marlune.txt;
#  - a second install of the same version leaves the same files;
#  - the Start-menu shortcuts start the programs with --user-folder; so
#    started, kestrova.exe works in Documents\Kestrova with copies of the
#    examples, and a press writes the report from the user's own edited box,
#    which stays as the user left it;
#  - the uninstaller with /S leaves no program file, shortcut or entry
#    behind, and keeps a file the user saved in the folder, and the user's
#    Documents\Kestrova;
#  - setup.exe /S /AllUsers installs for all users, into Program Files, the
#    common Start menu and HKLM; its own quiet uninstall string removes it.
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

machine_folder="$WINEPREFIX/drive_c/Program Files/Kestrova"
files=(kestrova.exe kestrova-setup.exe kestrova-jobs.exe kestrova-cli.exe 挂轮库.txt 机床.toml 工件清单.csv 使用说明.txt
       LICENSE libcsv.dll libcsv-LICENSE.txt kestrova.html uninstall.exe)
links=(挂轮计算 机床调整 调整总表 网页版 使用说明 "卸载 Kestrova")
key='Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrova'

fail() { echo "FAIL $*"; exit 1; }
shortcuts() { find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name '*.lnk' -path '*Kestrova*' | sort; }
# reg.exe writes in the console's code page, 936 here.
entry() { wine reg query "$1\\$key" /reg:64 2>/dev/null | iconv -f GBK -t UTF-8 -c | tr -d '\r' || true; }
# The checks of an install: its files, its shortcuts (under `users` for one
# user, `ProgramData` for all) and its uninstall entry in `hive`.
check_install() {
  local folder=$1 menu=$2 hive=$3 mode=$4
  for file in "${files[@]}"; do
    [ -f "$folder/$file" ] || fail "not installed into $folder: $file"
  done
  echo "ok   files in ${folder#"$WINEPREFIX"/}: ${files[*]}"
  shortcuts | sed 's|.*/drive_c/|  |'
  for link in "${links[@]}"; do
    shortcuts | grep "/$menu/" | grep -q "/$link.lnk" || fail "no Start-menu shortcut $link.lnk under $menu"
  done
  entry "$hive" | sed 's/^/  /'
  for value in DisplayName DisplayVersion Publisher DisplayIcon UninstallString QuietUninstallString; do
    entry "$hive" | grep -q "^ *$value " || fail "the uninstall entry in $hive lacks $value"
  done
  entry "$hive" | grep -q "QuietUninstallString.*uninstall.exe\" /S /$mode" || fail "QuietUninstallString is not silent for $mode"
  entry "$hive" | grep -q 'DisplayName *REG_SZ *Kestrova 挂轮计算$' || fail "DisplayName is not Kestrova 挂轮计算"
  echo "ok   shortcuts in the Start menu under $menu and the uninstall entry in $hive"
}

# Uninstalls silently in `mode` and checks that no program file, shortcut or
# entry in `hive` is left.
uninstall() {
  local folder=$1 mode=$2 hive=$3
  wine "$folder/uninstall.exe" /S "/$mode"
  wineserver -w
  # The uninstaller runs a copy of itself from the temporary folder; wait for it.
  for _ in $(seq 1 50); do
    [ -f "$folder/kestrova.exe" ] || break
    sleep 0.2
  done
  for file in "${files[@]}"; do
    [ ! -e "$folder/$file" ] || fail "left behind in ${folder#"$WINEPREFIX"/}: $file"
  done
  [ -z "$(shortcuts)" ] || fail "shortcuts left behind: $(shortcuts)"
  entry "$hive" | grep -q DisplayName && fail "the uninstall entry is still under $hive: $(entry "$hive")"
  return 0
}

echo "== the rights the installer asks for"
grep -aq 'level="highestAvailable"' "$setup" || fail "the installer's manifest does not ask for the highest available rights"
grep -aq 'requireAdministrator' "$setup" && fail "the installer requires an administrator"
echo "ok   highestAvailable: a user without administrator rights is not asked for them"

echo "== silent install for the current user"
wine "$setup" /S
wineserver -w
local_app_data=$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -path '*/AppData/Local' -type d | head -1)
[ -n "$local_app_data" ] || fail "no AppData\\Local in the Wine prefix"
folder="$local_app_data/Programs/Kestrova"
check_install "$folder" users HKCU CurrentUser
[ ! -e "$machine_folder" ] || fail "the install for one user wrote into Program Files"
entry HKLM | grep -q DisplayName && fail "the install for one user wrote an entry under HKLM"
echo "ok   nothing in Program Files or under HKLM"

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
uninstall "$folder" CurrentUser HKCU
[ -f "$folder/我的挂轮库.txt" ] || fail "the user's own file was removed"
sha256sum -c --quiet "$scratch/box.sha" || fail "the uninstaller touched the user's Documents\\Kestrova"
echo "ok   no program file, shortcut or entry left; the user's 我的挂轮库.txt and Documents\\Kestrova kept"

echo "== silent install for all users"
wine "$setup" /S /AllUsers
wineserver -w
check_install "$machine_folder" ProgramData HKLM AllUsers
entry HKCU | grep -q DisplayName && fail "the install for all users wrote an entry under HKCU"
(cd "$machine_folder" && wine ./kestrova-cli.exe >"$scratch/out.txt")
grep -q '第一名a2/b2\*c2/d2=20/95\*34/100' "$scratch/out.txt" || fail "not the reference report: $(cat "$scratch/out.txt")"
echo "ok   kestrova-cli.exe runs from Program Files"
# As Windows' Apps list uninstalls it: the entry's own quiet string.
quiet=$(entry HKLM | sed -n 's/^ *QuietUninstallString *REG_SZ *//p')
[ "$quiet" = "\"C:\\Program Files\\Kestrova\\uninstall.exe\" /S /AllUsers" ] || fail "QuietUninstallString is $quiet"
uninstall "$machine_folder" AllUsers HKLM
echo "ok   uninstalled for all users: no file, shortcut or entry left"

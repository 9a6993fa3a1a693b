# Sourced by the scripts that test the Windows programs under Wine.

# A fresh Wine prefix in FOLDER/prefix whose ANSI code page is 936 (GBK) and
# whose drive D: is FOLDER/drive-d. Exports WINEPREFIX and the locale; a
# display, where one is needed, must be there before (Wine's desktop process
# stays with the display it started with).
new_wine_prefix() {
  local folder=$1
  export WINEPREFIX=$folder/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  wine wineboot -i >/dev/null 2>&1 || true
  wineserver -w  # the prefix (profile folders, temp folder) is complete only then
  mkdir -p "$folder/drive-d"
  ln -sfn "$folder/drive-d" "$WINEPREFIX/dosdevices/d:"
}

# check NAME CONDITION: says "ok" or "FAIL" and counts the failures.
failures=0
check() {
  if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}

# wait_for SECONDS CONDITION: polls the condition for up to that long.
wait_for() {
  local seconds=$1 condition=$2
  for _ in $(seq 1 $((seconds * 5))); do
    if eval "$condition"; then return 0; fi
    sleep 0.2
  done
  return 1
}

# For the window tests: the X window in $window gets the focus; a screenshot
# of the top left of the screen, where the window and its boxes are, goes to
# $build/NAME.
focus_window() { xdotool windowfocus --sync "$window" 2>/dev/null || true; sleep 0.3; }
screenshot() { import -window root -crop 1024x560+0+0 "$build/$1" 2>/dev/null; }

# fake_browser LOG: a PC with a browser opens .html pages with it; here Wine's
# winebrowser, which hands them to xdg-open: a fake one, first on PATH, that
# writes what it was given to LOG.
fake_browser() {
  local log=$1
  wine reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null 2>&1
  mkdir -p "$scratch/bin"
  : >"$log"
  printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$log" >"$scratch/bin/xdg-open"
  chmod +x "$scratch/bin/xdg-open"
  export PATH=$scratch/bin:$PATH
}

# start_window PROGRAM CAPTION PROBE_FLAG: starts PROGRAM (an .exe of the
# build) in $work and sets $window to its X window once kestrova-probe.exe
# (with PROBE_FLAG: --setup, --jobs or "" for Form6) reaches it, within two
# minutes; $window stays empty when it never shows.
start_window() {
  local program=$1 caption=$2 flag=$3
  (cd "$work" && wine "$build/src/win32/$program" >/dev/null 2>&1) &
  window=""
  local deadline=$((SECONDS + 120))
  while [ $SECONDS -lt $deadline ]; do
    window=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -1)
    [ -n "$window" ] && wine "$probe" $flag client-size >/dev/null 2>&1 && return
    window=""
    sleep 0.5
  done
}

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

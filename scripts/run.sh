#!/usr/bin/env bash
# `make run`: start the program from examples/, where the default library
# "挂轮库.txt" lies: the window where a display answers, kestrova-cli
# otherwise, saying why in one line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
[[ $build = /* ]] || build=$root/$build
window=$build/src/qt/kestrova
cli=$build/src/cli/kestrova-cli
cd "$root/examples"

# Where the report goes, as the program decides it.
report=${KESTROVA_DRIVE_D:-${HOME:-.}}/Marlune.txt

why=""
if [ ! -x "$window" ]; then
  why="the window was not built"
elif [ -n "${WAYLAND_DISPLAY:-}" ] && [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/$WAYLAND_DISPLAY" ]; then
  echo "Starting the window; each report is appended to $report"
  exec "$window"
elif [ -z "${DISPLAY:-}" ]; then
  why="no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
elif ! timeout 5 xdpyinfo >/dev/null 2>&1; then
  why="the display $DISPLAY does not answer"
else
  echo "Starting the window; each report is appended to $report"
  exec "$window"
fi

echo "Running kestrova-cli instead of the window: $why."
status=0
"$cli" || status=$?
[ $status -eq 0 ] && echo "The report was appended to $report"
exit $status

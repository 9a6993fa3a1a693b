#!/usr/bin/env bash
# `make run`: start the program from examples/, where the default library
# "挂轮库.txt" lies. The window where there is a display, the terminal front
# end otherwise.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/examples"
if [ -x "$root/$build/src/ui/kestrova" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$root/$build/src/ui/kestrova"
fi
if [ -x "$root/$build/src/cli/kestrova-cli" ]; then
  if [ -x "$root/$build/src/ui/kestrova" ]; then
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running kestrova-cli instead of the window."
  fi
  exec "$root/$build/src/cli/kestrova-cli"
fi
echo "Built. No front end exists yet: the library kestrova_core and its tests are all there is."

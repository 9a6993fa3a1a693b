#!/usr/bin/env bash
# `make run` with a display that does not answer falls back to kestrova-cli,
# says why, and says where the report went.
set -euo pipefail
root=$1
build=$2
drive=$(mktemp -d)
trap 'rm -rf "$drive"' EXIT
out=$(DISPLAY=:9999 WAYLAND_DISPLAY= KESTROVA_DRIVE_D="$drive" bash "$root/scripts/run.sh" "$build" 2>&1)
echo "$out"
grep -q "Running kestrova-cli instead of the window: the display :9999 does not answer" <<<"$out"
grep -q "第一名a2/b2\*c2/d2=20/95\*34/100" <<<"$out"
grep -q "The report was appended to $drive/Marlune.txt" <<<"$out"
[ -s "$drive/Marlune.txt" ]
echo "passed"

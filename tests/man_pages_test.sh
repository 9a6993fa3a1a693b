#!/usr/bin/env bash
# The manual pages render without warnings, lexgrog finds their NAME lines,
# and the formula reads as the README writes it.
set -euo pipefail
root=$1
formula=$(grep -o 'C·sin β / (mn·K)' "$root/README.md" | head -1)
[ -n "$formula" ] || { echo "the README lacks the formula"; exit 1; }
for page in "$root"/docs/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
  lexgrog "$page" >/dev/null || { echo "$page: lexgrog finds no NAME line"; exit 1; }
  LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | grep -qF "$formula" ||
    { echo "$page: the formula does not render as \"$formula\""; exit 1; }
done
echo "manual pages: all good"

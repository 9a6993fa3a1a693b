#!/usr/bin/env bash
# `make fuzz`: builds the libFuzzer targets with clang and runs each for a
# bounded time (FUZZ_SECONDS, default 60). New inputs go to a working corpus
# under the build folder; the seeds in fuzz/corpus stay as they are. Findings
# are written to build-fuzz/findings/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-"leading_number angle_text format_fixed gear_library calculation_run machine_profile job_list setup_run"}

(cd "$root" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz)

status=0
for target in $targets; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  echo "== $target: ${seconds}s"
  if ! "$build/fuzz/${target}_fuzz" "$corpus" "$root/fuzz/corpus/$target" \
      -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$findings/" -print_final_stats=1 2>"$build/$target.log"; then
    status=1
    echo "   FINDING: see $findings and $build/$target.log"
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$build/$target.log" || true
done
exit $status

#!/usr/bin/env bash
# Runs every fuzz target for the given seconds, a few at a time, each on its own working
# corpus (seeded from tests/fuzz/corpus and kept in the build folder between runs). Fails
# when a target found a crash, a leak or a timeout; prints the executions of each.
set -euo pipefail
build=${1:?build folder}
seconds=${2:-60}
jobs=${3:-$(nproc)}
here="$(cd "$(dirname "$0")" && pwd)"
targets=(records config_reader media_type url cmdline upload_file_name trust_store)

run_one() {
  local target=$1 rc=0
  local corpus="$build/corpus/$target" artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  cp -n "$here/corpus/$target"/* "$corpus"/ 2>/dev/null || true
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$build/fuzz-$target.log" 2>&1 ||
    rc=$?
  echo "${rc:-0}" >"$build/fuzz-$target.rc"
}

# In batches of `jobs`; a target's exit status shows in its findings below.
for ((first = 0; first < ${#targets[@]}; first += jobs)); do
  pids=()
  for target in "${targets[@]:first:jobs}"; do
    run_one "$target" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
done

status=0
for target in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$target.log" | tail -1)
  found=$(ls "$build/artifacts/$target" | wc -l)
  rc=$(cat "$build/fuzz-$target.rc")
  echo "fuzz_$target: ${runs:-?} executions in ${seconds} s, $found findings, exit $rc"
  if [ "$found" -gt 0 ] || [ "$rc" -ne 0 ]; then
    status=1
    tail -40 "$build/fuzz-$target.log"
  fi
done
exit $status

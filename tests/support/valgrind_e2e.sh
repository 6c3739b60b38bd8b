#!/usr/bin/env bash
# Runs the end-to-end suite with every clarid process it starts under memcheck: the test
# binary runs under valgrind with children traced (the test server and system tools
# skipped), in parallel shards, each process logging to a file of its own. Fails when a
# clarid process shows an invalid access, an uninitialised read, a leak or a crash.
# Under memcheck the program runs many times slower, so tests that pin down timing (the
# spinner's frames of a slow call) may see other screens: those are listed, not failed.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
logs="$(cd "$build" && pwd)/valgrind"
rm -rf "$logs"
mkdir -p "$logs"

suite="$build/tests/e2e/e2e_tests"
status=0
pids=()
for ((shard = 0; shard < jobs; shard++)); do
  GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard \
    valgrind --trace-children=yes \
    --trace-children-skip='*clarid-testserver*,/bin/*,/usr/*,/sbin/*' \
    --leak-check=full --errors-for-leak-kinds=definite,indirect --error-exitcode=99 \
    --log-file="$logs/%p.log" "$suite" --gtest_brief=1 >"$logs/shard-$shard.out" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

programs=0
bad=0
for log in "$logs"/*.log; do
  grep -q "^==[0-9]*== Command: .*/clarid\( \|$\)" "$log" || continue
  programs=$((programs + 1))
  if grep -q "ERROR SUMMARY: [1-9]\|definitely lost: [1-9]\|indirectly lost: [1-9]\|Invalid \(read\|write\)\|uninitialised\|terminating with default action" "$log"; then
    bad=$((bad + 1))
    echo "memcheck found a fault: $log"
    sed -n '1,60p' "$log"
  fi
done
if [ "$status" -ne 0 ]; then
  echo "tests whose screens differed at memcheck's pace (see $logs/shard-*.out):"
  grep -h "^\[  FAILED  \]" "$logs"/shard-*.out | sort -u || true
fi
echo "valgrind: $programs clarid runs checked, $bad with faults"
[ "$bad" -eq 0 ] && [ "$programs" -gt 0 ]

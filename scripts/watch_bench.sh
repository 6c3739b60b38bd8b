#!/usr/bin/env bash
# The watcher's figures on loopback: the delay from a push returning to the line of
# `clarid watch` (median and 99th percentile) and the messages per second one watcher
# receives, against the test server. Usage: scripts/watch_bench.sh [BUILD_DIR]
# LATENCY_MESSAGES (10000), LOAD_MESSAGES (20000) and PUSH_THREADS (4) change the run.
set -euo pipefail
build=${1:-build}
for tool in "$build/clarid-watch-bench" "$build/clarid" "$build/clarid-testserver"; do
  [ -x "$tool" ] || { echo "bench: $tool is missing; build first (make bench)" >&2; exit 1; }
done
echo "== clarid watch on loopback ($(nproc) cpus)"
"$build/clarid-watch-bench" --server "$build/clarid-testserver" --clarid "$build/clarid" \
  -n "${LATENCY_MESSAGES:-10000}" -m "${LOAD_MESSAGES:-20000}" -t "${PUSH_THREADS:-4}"
